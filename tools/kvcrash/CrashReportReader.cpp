/*
 * Turns the text of a crash report into numbers, then answers which file and offset an address
 * falls in. ReadCrashReport walks the lines once, switching section at the two titles, and its
 * mappings are what ModuleIndex is built from. The constructor does the costly work, reducing
 * possibly overlapping mappings to sorted, disjoint ranges, so that Find needs just one binary
 * search. Ranges and biases refer to mappings by their index in the report, so that list must not
 * change while an index is in use.
 */
#include "CrashReportReader.h"

#include <algorithm>
#include <charconv>
#include <iterator>
#include <map>
#include <set>
#include <sstream>

namespace kvcrash {

namespace {

// The whole text must be hexadecimal digits: from_chars takes no "0x" itself, so the prefix is
// skipped, and "12zz" fails because parsing stops before the end.
bool ParseHex(const std::string& text, uint64_t& value) {
    const char* first = text.data();
    const char* last = first + text.size();
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) first += 2;
    if (first == last) return false;
    const auto [end, error] = std::from_chars(first, last, value, 16);
    return error == std::errc() && end == last;
}

// "start-end perms offset dev inode path", the path optional and possibly holding blanks.
std::optional<MappedModule> ParseMapsLine(const std::string& line) {
    std::istringstream in(line);
    std::string range, perms, offset, device, inode;
    if (!(in >> range >> perms >> offset >> device >> inode)) return std::nullopt;
    const std::size_t dash = range.find('-');
    if (dash == std::string::npos) return std::nullopt;
    MappedModule module;
    if (!ParseHex(range.substr(0, dash), module.start) || !ParseHex(range.substr(dash + 1), module.end) ||
        !ParseHex(offset, module.offset) || module.end <= module.start)
        return std::nullopt;
    // getline keeps the blanks inside a path, which >> would cut at. Names such as "[heap]" and
    // lines without a path are dropped here, as no file backs them.
    std::string path;
    std::getline(in >> std::ws, path);
    if (path.empty() || path[0] != '/') return std::nullopt;
    module.path = path;
    return module;
}

}  // namespace

std::optional<CrashReport> ReadCrashReport(const std::string& text) {
    std::istringstream in(text);
    CrashReport report;
    std::string line;
    enum class Section { Header, Frames, Maps } section = Section::Header;
    bool first = true, sawFrames = false, sawMaps = false;
    while (std::getline(in, line)) {
        if (first) {
            report.firstLine = line;
            first = false;
            continue;
        }
        // "Maps:" counts only after "Frames:"; before it, the line is kept as a header. Once in
        // the maps, neither title is looked for again.
        if (section != Section::Maps && line == "Frames:") {
            section = Section::Frames;
            sawFrames = true;
            continue;
        }
        if (section == Section::Frames && line == "Maps:") {
            section = Section::Maps;
            sawMaps = true;
            continue;
        }
        switch (section) {
        case Section::Header:
            report.headers.push_back(line);
            if (line.rfind("Instruction: ", 0) == 0) ParseHex(line.substr(13), report.instruction);
            break;
        case Section::Frames: {
            uint64_t address = 0;
            // A line that is not a number is skipped, so frames are numbered by the addresses that
            // were read.
            if (ParseHex(line, address)) report.frames.push_back(address);
            break;
        }
        case Section::Maps:
            if (std::optional<MappedModule> module = ParseMapsLine(line)) report.modules.push_back(*module);
            break;
        }
    }
    if (!sawFrames || !sawMaps) return std::nullopt;
    return report;
}

// Keeps a reference to the report, which must outlive the index because Find reads the paths from
// it.
ModuleIndex::ModuleIndex(const CrashReport& report, const std::set<std::string>& fixedAddressFiles)
    : m_report(report), m_loadBias(report.modules.size()) {
    const std::vector<MappedModule>& modules = report.modules;
    std::map<std::string, uint64_t> biasOfFile;
    for (const MappedModule& module : modules) {
        if (fixedAddressFiles.count(module.path) != 0)
            biasOfFile.emplace(module.path, 0);
        else if (module.start >= module.offset)
            biasOfFile.emplace(module.path, module.start - module.offset);
    }

    // Where mappings overlap, the earliest in the report wins: a sweep over
    // the bounds keeps the mappings open at each point and gives each stretch
    // between two bounds to the first of them.
    struct Bound {
        uint64_t    at;
        bool        opens;
        std::size_t module;
    };
    std::vector<Bound> bounds;
    for (std::size_t i = 0; i < modules.size(); ++i) {
        const auto bias = biasOfFile.find(modules[i].path);
        if (bias == biasOfFile.end()) continue;
        m_loadBias[i] = bias->second;
        bounds.push_back({modules[i].start, true, i});
        bounds.push_back({modules[i].end, false, i});
    }
    std::sort(bounds.begin(), bounds.end(), [](const Bound& a, const Bound& b) { return a.at < b.at; });
    std::set<std::size_t> open;
    // Mappings 0 at [0x2000, 0x3000) and 1 at [0x1000, 0x4000) give three ranges, owned by 1, 0
    // and 1. All bounds at one address are applied before a range is made, so their order among
    // themselves does not matter and no range is empty.
    for (std::size_t i = 0; i < bounds.size();) {
        const uint64_t at = bounds[i].at;
        for (; i < bounds.size() && bounds[i].at == at; ++i) {
            if (bounds[i].opens)
                open.insert(bounds[i].module);
            else
                open.erase(bounds[i].module);
        }
        if (open.empty() || i == bounds.size()) continue;
        const std::size_t first = *open.begin();
        // A bound of a mapping that does not own the stretch changes nothing, so the range is
        // extended instead of split.
        if (!m_ranges.empty() && m_ranges.back().end == at && m_ranges.back().module == first)
            m_ranges.back().end = bounds[i].at;
        else
            m_ranges.push_back({at, bounds[i].at, first});
    }
}

std::optional<ModuleOffset> ModuleIndex::Find(uint64_t address) const {
    // Finds the first range starting beyond the address; the one before it is the only candidate,
    // and the address may still lie in the gap after its end.
    auto after = std::upper_bound(m_ranges.begin(), m_ranges.end(), address,
                                  [](uint64_t value, const Range& range) { return value < range.start; });
    if (after == m_ranges.begin()) return std::nullopt;
    const Range& range = *std::prev(after);
    if (address >= range.end) return std::nullopt;
    return ModuleOffset{m_report.modules[range.module].path, address - m_loadBias[range.module]};
}

}  // namespace kvcrash
