#pragma once
// Reads the text crash report the game writes (see platform/CrashReport.h):
// the header lines, the raw return addresses under "Frames:" and the copy of
// the process's maps under "Maps:", and finds the module of an address.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace kvcrash {

struct MappedModule {
    uint64_t    start = 0;
    uint64_t    end = 0;     // one past the last byte
    uint64_t    offset = 0;  // of the mapping in its file
    std::string path;        // empty for anonymous memory
};

struct CrashReport {
    std::string                 firstLine;  // the failure's text
    std::vector<std::string>    headers;    // the lines before "Frames:", the first one excluded
    uint64_t                    instruction = 0;  // the faulting instruction, 0 when none
    std::vector<uint64_t>       frames;
    std::vector<MappedModule>   modules;    // mappings backed by a file, in the report's order
};

// A frame's place in its module: the file and the address relative to where
// the file is loaded (the address its symbols use).
struct ModuleOffset {
    std::string path;
    uint64_t    offset = 0;
};

// The report in text, or nullopt when it has no "Frames:" and "Maps:" sections.
std::optional<CrashReport> ReadCrashReport(const std::string& text);

// The report's mappings sorted for lookup, so that placing every frame costs
// the frames times the logarithm of the mappings. An address belongs to the
// first mapping in the report's order that holds it and whose file has a
// mapping to count offsets from: the file's first mapping in the report
// whose start is not below its file offset (the addresses the file's own
// symbols use, for programs and libraries alike). A file in fixedAddressFiles
// (a program linked to load at a fixed address) is placed by the address
// itself, since its symbols already use the addresses it runs at.
class ModuleIndex {
public:
    explicit ModuleIndex(const CrashReport& report, const std::set<std::string>& fixedAddressFiles = {});
    // The file and offset of the address, if a mapping holds it.
    std::optional<ModuleOffset> Find(uint64_t address) const;

private:
    // Addresses [start, end) that belong to one mapping; disjoint, by start.
    struct Range {
        uint64_t    start;
        uint64_t    end;
        std::size_t module;
    };
    const CrashReport&    m_report;
    std::vector<Range>    m_ranges;
    std::vector<uint64_t> m_loadBias;  // per mapping: its file's start minus that mapping's file offset
};

}  // namespace kvcrash
