#include "CrashReportReader.h"

#include <charconv>
#include <sstream>

namespace kvcrash {

namespace {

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

std::optional<ModuleOffset> FindModule(const CrashReport& report, uint64_t address) {
    for (const MappedModule& module : report.modules) {
        if (address < module.start || address >= module.end) continue;
        // Offsets count from where the file's first mapping puts its start:
        // the addresses the file's own symbols use, for programs and
        // libraries alike (both are position-independent).
        for (const MappedModule& first : report.modules)
            if (first.path == module.path && first.start >= first.offset)
                return ModuleOffset{module.path, address - (first.start - first.offset)};
    }
    return std::nullopt;
}

}  // namespace kvcrash
