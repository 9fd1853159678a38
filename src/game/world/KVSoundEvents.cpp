/*
 * Maps sound event names to indices through one table, in which a name's position is its index.
 */
#include "game/world/KVSoundEvents.h"

namespace {

// Moving or inserting a name shifts the index of those after it. The count must match
// kSoundEventCount: one name too many does not compile, one too few leaves a null at the end,
// which the search cannot compare.
const std::array<const char*, kSoundEventCount> kSoundEventNames = {
    "idle", "run", "walk", "shuffle", "oxwalk", "oxshuffle", "catapultmove", "turretpivot", "cavalrywalk",
    "cavalryrun", "cavalryshuffle", "sheepwalk", "sheeprun", "sheepshuffle", "grasslongenter", "grassshortenter",
    "forestenter", "wateridle", "waterdeepwalk", "waterdeepsplash", "watershallowrun", "watershallowwalk",
    "watershallowsplash", "battlebackground", "battleactions", "battledeaths", "battlerouting", "taunting",
    "working", "armourshift", "campstart", "campbreak", "triremeidle", "triremeidlerough", "triremerowing",
    "triremefire", "merchantshipidle", "actionarmour", "actionweapons", "actionfootsteps", "actionwater",
    "actionvox", "actioncatapult", "actioncart", "campfire", "brazierfire", "flag", "mine", "city",
    "construction", "buildingfire", "farmfire", "miniatures", "riverrocks", "rivermouth",
};

}  // namespace

const std::array<const char*, kSoundEventCount>& GetSoundEventNames() { return kSoundEventNames; }

int32_t FindSoundEventIndex(std::string_view name) {
    // The first match wins: "walk" gives 2, while "Walk" runs through the table and gives
    // kNoSoundEvent.
    for (int32_t i = 0; i < kSoundEventCount; ++i)
        if (name == kSoundEventNames[static_cast<size_t>(i)]) return i;
    return kNoSoundEvent;
}
