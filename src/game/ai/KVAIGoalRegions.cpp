// The map regions a goal watches: grown breadth-first from its seed regions
// up to the reach its kind asks for, a few a call.
#include <cmath>
#include <cstdint>
#include <vector>

#include "game/ai/KVAIGoal.h"
#include "game/ai/KVAIRegion.h"
#include "game/factions/KVFactionTaskForce.h"
#include "game/nav/KVPathRegion.h"
#include "game/world/KVCmdObject.h"
#include "game/world/KVWorldContext.h"
#include "game/world/KVWorldGround.h"
#include "game/world/KVWorldObject.h"
#include "rv3/core/RV3Exception.h"
#include "rv3/core/RV3StringUtils.h"

namespace {

// Regions one call takes into the goal's set, so a set grows over several updates.
constexpr int kRegionsPerUpdate = 6;

// A brigade entering a watched region: the goal may want it.
void OnBrigadeEntered(uintptr_t goal, uintptr_t, KVRegionOccupant& brigade) {
    // The goal value is the `this` pointer that UpdateRegions registered with the region, so the
    // goal must outlive that registration. An occupant whose world object is not a KVCmdObject
    // fails the cast and is ignored.
    if (auto* object = dynamic_cast<KVCmdObject*>(KVWorldObject::Of(&brigade)))
        reinterpret_cast<KVAIGoal*>(goal)->ConsiderObject(object);
}

// Takes the root because steps are summed along a path, and squared lengths do not add up: steps
// of 3 and 4 make 7, while 9 + 16 = 25 would read as 5.
float StepLength(const RV3Vector& a, const RV3Vector& b) { return std::sqrt(a.DistanceSquared(b)); }

}  // namespace

// Returns true when the regions were seeded again. landAt and waterAt carry the positions of the
// last seeding between calls. The limit is a squared distance and the test is strict: with
// moveSquared 900, a force exactly 30 away from its old position does not count as moved. One side
// moving reseeds both sides.
bool KVAIGoal::RetakeForceRegions(KVFactionTaskForce& force, bool hasLand, bool hasWater, RV3Vector& landAt,
                                  RV3Vector& waterAt, float moveSquared) {
    const RV3Vector land = force.GetPosition(KVFactionTaskForce::kLand);
    const RV3Vector water = force.GetPosition(KVFactionTaskForce::kWater);
    const bool landMoved = hasLand && land.DistanceSquared(landAt) > moveSquared;
    const bool waterMoved = hasWater && water.DistanceSquared(waterAt) > moveSquared;
    if (!landMoved && !waterMoved) return false;
    // Comes before the seeds are added, because AddRegion ignores a region that is already in the
    // set or waiting.
    ClearRegionLinks();
    const KVWorldContext* world = GetWorld();
    if (hasLand) {
        KVPathRegion* region = world ? world->Ground().FindPathRegionAt(land) : nullptr;
        // A missing world ends here too, with the same message. landAt is stored after this check,
        // so a failed lookup leaves the old position in place.
        if (!region)
            RV3_THROW(RV3Exception,
                      FormatString("Region not found at (%.2f, %.2f) for Land force.", static_cast<double>(land.x),
                                   static_cast<double>(land.y)),
                      "KVAIGoal");
        AddRegion(region);
        landAt = land;
    }
    if (hasWater) {
        KVPathRegion* region = world ? world->Ground().FindPathRegionAt(water) : nullptr;
        if (!region)
            RV3_THROW(RV3Exception,
                      FormatString("Region not found at (%.2f, %.2f) for water force.", static_cast<double>(water.x),
                                   static_cast<double>(water.y)),
                      "KVAIGoal");
        AddRegion(region);
        waterAt = water;
    }
    return true;
}

// Queues a seed at distance 0 without an entry edge, which makes UpdateRegions measure its first
// steps from the region's centre. The pending set mirrors the queue for quick duplicate checks, so
// the two must be changed together.
void KVAIGoal::AddRegion(KVPathRegion* region) {
    if (!region) RV3_THROW(RV3Exception, "Cannot add NULL ai region to goal.", "KVAIGoal");
    if (m_regions.count(region) || !m_pendingRegionSet.insert(region).second) return;
    m_pendingRegions.push_back(new KVAIRegion(region, 0.0f, KVAIRegion::kNoEdge, nullptr));
}

// Takes waiting regions in queue order and leaves the rest for the next call. A region keeps the
// distance of the path that queued it first, even if a shorter one turns up later.
void KVAIGoal::UpdateRegions(float maxDistance, POICallback callback, uintptr_t userValue) {
    const auto offer = [&](const KVPathRegion::ObjectRef& occupant) {
        if (!occupant.IsValid()) return;
        auto* object = dynamic_cast<KVCmdObject*>(KVWorldObject::Of(occupant.Get()));
        if (!object || !IsValidTarget(object)) return;
        CmdObjectRef ref;
        object->GetTrackedSelf(ref);
        AddObjectPOI(ref, false, callback, userValue);
    };
    const auto isPending = [&](const KVPathRegion* region) { return m_pendingRegionSet.count(region) != 0; };
    int added = 0;
    while (!m_pendingRegions.empty() && added < kRegionsPerUpdate) {
        KVAIRegion* record = m_pendingRegions.front();
        m_pendingRegions.pop_front();
        m_pendingRegionSet.erase(record->region);
        // A duplicate is dropped without using up any of this call's budget.
        if (m_regions.count(record->region)) {
            delete record;
            continue;
        }
        if (!m_regions.emplace(record->region, record).second) {
            delete record;
            RV3_THROW(RV3Exception, "Error adding ai region to goal. Region already found.", "KVAIGoal");
        }
        ++added;
        KVPathRegion& region = *record->region;
        // Brigades that arrive later reach the goal through this callback; those already present
        // are offered just below.
        if (!record->callback.IsValid())
            record->callback = KVAIRegion::CallbackRef(
                region.AddBrigadeCallback({&OnBrigadeEntered, reinterpret_cast<uintptr_t>(this), 0}));
        // Copies: a goal's interest in an object may change what the region lists.
        for (const auto& brigade : std::vector<KVPathRegion::ObjectRef>(region.GetBrigades())) offer(brigade);
        for (const auto& pile : std::vector<KVPathRegion::ObjectRef>(region.GetCargoPiles())) offer(pile);
        for (const auto& building : std::vector<KVPathRegion::ObjectRef>(region.GetBuildings())) offer(building);
        offer(region.GetCity());

        for (uint32_t i = 0; i < region.GetCount(); ++i) {
            KVPathRegion* n = region.GetEdge(i)->neighbour;
            if (!n || !(n->GetFlags() & KVPathRegion::kTerrainMask) || (n->GetFlags() & KVPathRegion::kBlocked) ||
                m_regions.count(n) || isPending(n))
                continue;
            // The neighbour's own edge back to this region is what gets stored, since entryEdge is
            // later looked up in the neighbour's edge list. A neighbour without a way back is
            // skipped.
            const KVPathRegionEdge* e = n->FindEdgeTo(&region);
            if (!e) continue;
            // The path runs from border to border: from the midpoint where it entered this region
            // to the midpoint where it leaves.
            const RV3Vector from = record->HasEntryEdge() ? region.GetEdge(record->entryEdge)->GetMidpoint()
                                                          : region.GetCentre();
            const float step = StepLength(e->GetMidpoint(), from);
            // The reach itself is excluded: with maxDistance 100 and 60 already covered, a step of
            // 39 passes and one of 40 does not. The negated form also rejects a distance that is
            // not a number.
            if (!(record->distance + step < maxDistance)) continue;
            // A city region gets its city offered but does not join the set, so growth stops
            // there. As it is not recorded, its city can be offered again from another bordering
            // region.
            if (n->GetFlags() & KVPathRegion::kCity) offer(n->GetCity());
            else {
                m_pendingRegions.push_back(new KVAIRegion(n, record->distance + step, static_cast<uint32_t>(e->index), nullptr));
                m_pendingRegionSet.insert(n);
            }
        }
    }
}
