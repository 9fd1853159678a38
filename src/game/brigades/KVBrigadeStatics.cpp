/*
 * Maps threat classes to their text keys and back, and holds the one drop target that all brigades
 * share.
 */
#include <array>
#include <string>

#include "game/brigades/KVBrigade.h"
#include "rv3/core/RV3Base.h"
#include "rv3/core/RV3Exception.h"
#include "rv3/core/RV3StringUtils.h"

namespace {

// The index is the class number, so reordering renumbers classes: "lightmelee" is 1, "trireme" 9.
constexpr std::array<const char*, KVBrigade::kThreatClassCount> kThreatClassKeys = {
    "none", "lightmelee", "lightranged", "lightmixed", "heavy", "phalangite", "lightcavalry", "heavycavalry",
    "catapult", "trireme",
};

}  // namespace

// The match is exact and case-sensitive; an unknown key throws.
int32_t KVBrigade::FindThreatClass(std::string_view key) {
    for (std::size_t i = 0; i < kThreatClassKeys.size(); ++i)
        if (key == kThreatClassKeys[i]) return static_cast<int32_t>(i);
    RV3_THROW(RV3Exception, FormatString("Unknown threat class %s", std::string(key).c_str()), "KVBrigade");
}

// An out-of-range number gives null, not an exception.
const char* KVBrigade::ThreatClassKey(int32_t threatClass) {
    if (threatClass < 0 || threatClass >= kThreatClassCount) return nullptr;
    return kThreatClassKeys[static_cast<std::size_t>(threatClass)];
}

KVBrigade::DropTarget& KVBrigade::GetDropTarget() {
    static DropTarget target;
    return target;
}
