// The settings file of groupplot as its reader reads it: a file it accepts
// holds a unit facing, finite coordinates within the limit, a unit count
// from 1 to 200 and a drag line of two distinct ends; it refuses everything
// else with std::runtime_error.

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <stdexcept>
#include <string>

#include "FuzzTargets.h"
#include "GroupPlotInput.h"

namespace {

[[noreturn]] void GroupPlotFinding(const char* what) {
    std::fprintf(stderr, "groupplot_input: %s\n", what);
    std::abort();
}

bool WithinLimit(const RV3Vector& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::fabs(v.x) <= GroupPlotSettings::kMaxCoordinate &&
           std::fabs(v.y) <= GroupPlotSettings::kMaxCoordinate;
}

}  // namespace

int FuzzGroupPlotInput(const uint8_t* data, std::size_t size) {
    std::istringstream file(std::string(reinterpret_cast<const char*>(data), size));
    GroupPlotSettings settings;
    try {
        settings = ReadGroupPlotSettings(file);
    } catch (const std::runtime_error&) {
        return 0;
    }
    if (!settings.hasPosition || !settings.hasFacing) GroupPlotFinding("accepted without position or facing");
    if (std::fabs(std::hypot(settings.facing.x, settings.facing.y) - 1.0f) > 1e-3f)
        GroupPlotFinding("a facing not of unit length");
    for (const RV3Vector* v : {&settings.position, &settings.goal, &settings.dragFrom, &settings.dragTo})
        if (!WithinLimit(*v)) GroupPlotFinding("a coordinate beyond the limit");
    if (settings.units < 1 || settings.units > GroupPlotSettings::kMaxUnits) GroupPlotFinding("a unit count out of range");
    if (settings.hasDrag && settings.dragFrom == settings.dragTo) GroupPlotFinding("an empty drag line");
    return 0;
}

#ifdef KESTRION_LIBFUZZER
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) { return FuzzGroupPlotInput(data, size); }
#endif
