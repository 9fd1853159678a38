#pragma once
// Reads the text crash report the game writes (see platform/CrashReport.h):
// the header lines, the raw return addresses under "Frames:" and the copy of
// the process's maps under "Maps:", and finds the module of an address.

#include <cstdint>
#include <optional>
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
// The file-backed mapping that holds the address, if any.
std::optional<ModuleOffset> FindModule(const CrashReport& report, uint64_t address);

}  // namespace kvcrash
