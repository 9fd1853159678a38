#include "game/brigades/KVContainerExit.h"

#include "game/brigades/KVBrigade.h"
#include "game/units/KVEntityUnit.h"

namespace {

// A unit that stepped this far (squared) from its spot has left it.
constexpr float kSpotLeftDistanceSquared = 0.05f;

}  // namespace

void KVContainerExit::Update() {
    const KVCmdObject* leaving = container.Get();
    for (Spot& spot : spots) {
        if (const KVEntityUnit* unit = spot.unit.Get()) {
            bool freed = unit->position.DistanceSquared(spot.position) > kSpotLeftDistanceSquared || unit->health <= 0.0f;
            // While the group's siege leader sits in the container being left, the spots hold nobody back.
            if (!freed && leaving && brigade) {
                const KVBrigade* leader = brigade->GetGroupLeader(0);
                const KVCmdObject* leaderContainer = leader ? leader->GetContainer().Get() : nullptr;
                freed = leader && leader->HasSiegePath() && leaderContainer && leaderContainer->GetID() == leaving->GetID();
            }
            if (freed) spot.unit.Reset();
        }
        if (!spot.unit.IsValid() && brigade) spot.unit = brigade->ReleaseUnitAt(spot.position, direction);
    }
}
