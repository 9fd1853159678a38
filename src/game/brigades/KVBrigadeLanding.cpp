#include <cstdint>

#include "base/RV3FourCC.h"
#include "game/brigades/KVBrigade.h"
#include "game/brigades/KVFormations.h"
#include "game/nav/KVCollisionManager.h"
#include "game/nav/KVCollisionObject.h"
#include "game/nav/KVCollisionSystem.h"
#include "game/nav/KVPathRegion.h"
#include "game/units/KVEntityUnit.h"
#include "game/world/KVWorldContext.h"
#include "game/world/KVWorldGround.h"
#include "rv3/2d/RV3VectorOps.h"
#include "rv3/core/RV3Base.h"
#include "rv3/core/RV3Exception.h"
#include "rv3/core/RV3StringUtils.h"

using namespace rv3geom;

namespace {

// Landing spots lie this far apart along the shore, and candidates are kept this far from an
// edge's ends.
constexpr float kSpotSpacing = 1.1f;
constexpr float kEdgeMargin = 0.2f;
// However the shore's edges are linked, the walk ends after this many edges.
constexpr int kMaxShoreSteps = 100000;

// Open to both ships and men, with land only (no water) across the edge.
bool IsLandingEdge(const KVPathRegionEdge& edge) {
    const uint32_t own = edge.region->GetFlags();
    const uint32_t across = edge.neighbour ? edge.neighbour->GetFlags() : 0u;
    return (own & KVPathRegion::kLand) && (own & KVPathRegion::kWater) && edge.neighbour &&
           (across & KVPathRegion::kLand) && !(across & KVPathRegion::kWater);
}

// A spot one unit to the water side of the edge at distance s from its start, facing the land;
// none when that point falls outside the shore region.
void TakeSpot(const KVPathRegionEdge& edge, float s, std::vector<KVBrigade::LandingSpot>& spots) {
    const RV3Vector position = edge.GetStartPoint() + s * edge.direction + Left(edge.direction);
    if (!edge.region->Contains(position)) return;
    spots.push_back({position, RV3Vector(edge.direction.y, -edge.direction.x), edge.neighbour});
}

}  // namespace

bool KVBrigade::GetLandingPositions(std::vector<LandingSpot>& spots, const std::vector<KVBrigade*>& brigades,
                                    const RV3Vector& point, KVPathRegion* region) {
    if (!region) RV3_THROW(RV3Exception, std::string("Error getting landing positions. Region is NULL"), "KVBrigade");
    KVPathRegionEdge* first = nullptr;
    for (uint32_t i = 0; i < region->GetCount() && !first; ++i)
        if (IsLandingEdge(*region->GetEdge(i))) first = region->GetEdge(i);
    if (!first)
        RV3_THROW(RV3Exception, FormatString("Error finding landing edge for region %d", static_cast<int>(region->GetId())),
                  "KVBrigade");

    const RV3Vector q = first->GetClosestPoint(point, kEdgeMargin);
    const float     t = Dot(first->direction, q - first->GetStartPoint());
    const size_t    wanted = brigades.size();
    if (spots.size() < wanted) TakeSpot(*first, t, spots);

    // Each direction stops on coming round to the first edge, so a closed shore whose candidates
    // all fall outside ends too.
    float             back = t - kSpotSpacing, forward = t + kSpotSpacing;
    KVPathRegionEdge* behind = first;
    KVPathRegionEdge* ahead = first;
    for (int steps = 0; spots.size() < wanted && steps < kMaxShoreSteps; ++steps) {
        if (behind) {
            while (behind && back < 0.0f && ++steps < kMaxShoreSteps) {
                behind = behind->FindShoreBackward();
                if (behind == first) behind = nullptr;
                if (behind) back += behind->length;
            }
            if (behind && back >= 0.0f) {
                TakeSpot(*behind, back, spots);
                back -= kSpotSpacing;
            }
        }
        if (!behind && !ahead) break;
        if (spots.size() >= wanted) break;
        while (ahead && ++steps < kMaxShoreSteps) {
            if (ahead->length >= forward) {
                TakeSpot(*ahead, forward, spots);
                forward += kSpotSpacing;
                break;
            }
            forward -= ahead->length;
            ahead = ahead->FindShoreForward();
            if (ahead == first) ahead = nullptr;
        }
    }
    return spots.size() == wanted;
}

KVCollisionSystem* KVBrigade::GetCollisionSystem() const { return m_collisionSystem.Get(); }

void KVBrigade::CreateCollisionSystem() {
    if (m_collisionSystem.IsValid()) return;
    // Asked first: a brigade without one (a dummy) must not be left holding an empty system.
    const KVEntityFormation* formation = GetFinalTargetFormation();
    KVWorldContext*          world = GetWorld();
    KVCollisionManager*      manager = world ? world->Ground().GetCollisionManager() : nullptr;
    if (!manager) return;
    m_collisionSystem = manager->CreateSystem();
    KVCollisionSystem& system = *m_collisionSystem;

    const float radius = formation->GetColSpace();
    const float facingSquared = m_goalFacing.x * m_goalFacing.x + m_goalFacing.y * m_goalFacing.y;
    const RV3Vector f = facingSquared >= 0.98f && facingSquared <= 1.02f ? m_goalFacing : RV3Vector(0.0f, -1.0f);

    if (AreUnitsCached()) {
        for (const UnitEntry& entry : m_units) {
            const KVEntityUnit* unit = entry.unit.Get();
            if (!unit) continue;
            KVCollisionObject& object =
                system.AddObject(static_cast<int32_t>(unit->GetID()), unit->position, unit->pathRegion, radius, true, false);
            object.AddAttractor(kFormAttractor, m_pos, 1.0f, 2.0f);
        }
    } else {
        KVPathRegion* own = GetPathRegion();
        const bool    water = IsWaterUnit();
        int32_t       id = 0;
        for (const KVEntityFormation::FormationPos& place : formation->GetPositions()) {
            const RV3Vector p = place.offset + place.jitter;
            const RV3Vector at = m_goal + p.y * f + p.x * Left(f);
            KVPathRegion*   region = own && own->Contains(at) ? own : (world ? world->Ground().FindPathRegionAt(at) : nullptr);
            const uint32_t  flags = region ? region->GetFlags() : 0u;
            const bool      open = region && (flags & (KVPathRegion::kLand | KVPathRegion::kWater)) &&
                              !(flags & (KVPathRegion::kBlocked | KVPathRegion::kCity)) &&
                              (flags & (water ? KVPathRegion::kWater : KVPathRegion::kLand));
            KVCollisionObject& object = system.AddObject(id++, open ? at : m_goal, region, radius, true, false);
            object.AddAttractor(kFormAttractor, m_pos, 1.0f, 2.0f);
        }
    }
    if (system.state == KVCollisionSystem::kIdle) system.state = KVCollisionSystem::kRelaxing;
}
