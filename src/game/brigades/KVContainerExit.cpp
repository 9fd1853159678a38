/*
 * Lays a row of exit spots across the way out of a container and passes a brigade's held-back
 * units through them. The constructor checks the ground and settles the spots; Update then walks
 * them in the order they were laid, the middle first, and empties a spot before trying to fill it,
 * so one call can both free a spot and hand it to the next unit. The brigade is held by a plain
 * pointer and has to outlive the exit, while container and units are looked up anew on each call.
 */
#include "game/brigades/KVContainerExit.h"

#include <cmath>
#include <string>
#include <utility>

#include "game/brigades/KVBrigade.h"
#include "game/nav/KVPathRegion.h"
#include "game/units/KVEntityUnit.h"
#include "game/world/KVWorldContext.h"
#include "game/world/KVWorldGround.h"
#include "rv3/core/RV3Exception.h"
#include "rv3/core/RV3StringUtils.h"

namespace {

// A unit that stepped this far (squared) from its spot has left it.
constexpr float kSpotLeftDistanceSquared = 0.05f;

// Ground a brigade may stand on: open, of its own kind (land or water).
bool Usable(const KVPathRegion* region, bool water) {
    return region && !region->IsBlocked() &&
           (region->GetFlags() & (water ? KVPathRegion::kWater : KVPathRegion::kLand)) != 0;
}

}  // namespace

KVContainerExit::KVContainerExit(KVBrigade& leaving, KVCmdObject::Ref from, const RV3Vector& at,
                                 const RV3Vector& facing, float lineWidth, float spacing)
    : brigade(&leaving), container(std::move(from)), point(at), direction(facing), width(lineWidth) {
    // Leaves before the ground check, so an exit without spots does not throw over bad ground, and
    // Update finds nothing to do.
    if (spacing <= 0.0f) return;
    KVWorldContext* world = leaving.GetWorld();
    const bool      water = leaving.IsWaterUnit();
    // Without a world there is no region, which Usable rejects, so the code after the throw can
    // rely on world being set.
    KVPathRegion*   region = world ? world->Ground().FindPathRegionAt(point) : nullptr;
    if (!Usable(region, water)) {
        std::string name;
        if (const KVCmdObject* left = container.Get()) ConvertWideToUTF8(left->GetDisplayName(), name);
        RV3_THROW(RV3Exception,
                  FormatString("Error initializing container exit. Path region is not valid. (%.2f, %.2f), Region: "
                               "%d, %d, Container: %s",
                               static_cast<double>(point.x), static_cast<double>(point.y),
                               region ? static_cast<int32_t>(region->GetId()) : -1,
                               region ? static_cast<int32_t>(region->GetFlags()) : 0, name.c_str()),
                  "KVBrigade");
    }
    spots.push_back({point, {}});
    // A quarter turn of the facing: (0, 1) gives (-1, 0). It is not normalised here, so the spots
    // stand `spacing` apart when direction has length 1.
    const RV3Vector across(-direction.y, direction.x);
    // Half a spacing stays free at each end: width 10 and spacing 2 give floor((5 - 1) / 2) = 2
    // pairs, 2 and 4 away from the middle. A line narrower than three spacings gets the middle
    // spot alone.
    const auto      pairs = static_cast<int32_t>(std::floor((width / 2.0f - spacing / 2.0f) / spacing));
    // Neighbouring spots mostly share a region: the last one found is tried before the ground is searched.
    const auto usableAt = [&](const RV3Vector& spot) {
        if (!region || !region->Contains(spot)) region = world->Ground().FindPathRegionAt(spot);
        return Usable(region, water);
    };
    for (int32_t i = 1; i <= pairs; ++i) {
        const float away = spacing * static_cast<float>(i);
        for (const RV3Vector& spot : {RV3Vector(point.x - across.x * away, point.y - across.y * away),
                                      RV3Vector(point.x + across.x * away, point.y + across.y * away)})
            if (usableAt(spot)) spots.push_back({spot, {}});
    }
}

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
