// A crash report as kvcrash reads it: every frame it keeps must be found in
// the module the report maps it to, at an offset inside that mapping.

#include <cstdio>
#include <cstdlib>
#include <string>

#include "CrashReportReader.h"
#include "FuzzTargets.h"

namespace {

// The reader stands alone, so its finding is reported without the engine's helpers.
[[noreturn]] void CrashReportFinding(const char* what) {
    std::fprintf(stderr, "crash_report: %s\n", what);
    std::abort();
}

// The place of an address found the plain way: the mappings in the report's
// order, each file's offsets counted from its first mapping that can be.
std::optional<kvcrash::ModuleOffset> SearchModules(const kvcrash::CrashReport& report, uint64_t address) {
    for (const kvcrash::MappedModule& module : report.modules) {
        if (address < module.start || address >= module.end) continue;
        for (const kvcrash::MappedModule& first : report.modules)
            if (first.path == module.path && first.start >= first.offset)
                return kvcrash::ModuleOffset{module.path, address - (first.start - first.offset)};
    }
    return std::nullopt;
}

}  // namespace

int FuzzCrashReport(const uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    const std::optional<kvcrash::CrashReport> report = kvcrash::ReadCrashReport(text);
    if (!report) return 0;
    const kvcrash::ModuleIndex modules(*report);
    for (const uint64_t frame : report->frames) {
        const std::optional<kvcrash::ModuleOffset> module = modules.Find(frame);
        const std::optional<kvcrash::ModuleOffset> searched = SearchModules(*report, frame);
        if (module.has_value() != searched.has_value() ||
            (module && (module->path != searched->path || module->offset != searched->offset)))
            CrashReportFinding("the index places a frame unlike a search of the mappings");
        if (!module) continue;
        if (module->path.empty() || module->path[0] != '/') CrashReportFinding("a frame in a module without a path");
    }
    for (const kvcrash::MappedModule& module : report->modules)
        if (module.end <= module.start) CrashReportFinding("an empty mapping kept");
    return 0;
}

#ifdef KESTRION_LIBFUZZER
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) { return FuzzCrashReport(data, size); }
#endif
