// The goal's sense of a fight: the influence one brigade, city or fort exerts at a point.
#include <algorithm>
#include <array>
#include <cmath>

#include "game/ai/KVAIGoal.h"
#include "game/ai/KVAIPlan.h"
#include "game/ai/KVAIPointOfInterest.h"
#include "game/ai/KVAIPlanManager.h"
#include "game/brigades/KVBrigade.h"
#include "game/cities/KVCity.h"
#include "game/cities/KVEntityFort.h"
#include "game/factions/KVEntityFaction.h"
#include "game/world/KVWorldContext.h"
#include "game/world/KVWorldRules.h"
#include "rv3/2d/RV3PathSegment.h"
#include "rv3/core/RV3Exception.h"
#include "rv3/core/RV3StringUtils.h"
#include "platform/DebugOutput.h"

namespace {

// How much of a brigade's weight reaches distance d: all of it within its core, none beyond its
// reach, falling off evenly between. A reach not beyond the core leaves no band to fall off in
// (0/0 at the core, a weight above 1 that grows with distance below it): all within, none beyond.
float Falloff(float d, float core, float reach) {
    if (!(reach > core)) return d <= core ? 1.0f : 0.0f;
    // With a core of 4 and a reach of 12, distance 4 gives 1, distance 8 gives 0.5 and distance 12
    // or more gives 0.
    return 1.0f - std::min(std::max(d - core, 0.0f) / (reach - core), 1.0f);
}

// The garrisoned brigades of a habitation whose stores hold more than 0.45, weighed within 10.
float ContentsInfluence(const KVHabitation& place, bool friendly, float near, const float* table, const float* constants) {
    // Each brigade inside counts for half its threat, scaled by nearness: positive and multiplied
    // by constants[0] when friendly, negative when not. The caller computes near, which is 0 from
    // a distance of 10 on.
    float r = 0.0f;
    if (!(place.GetCargo(0) > 0.45f) || !(near > 0.0f)) return r;
    for (const KVCmdObject::Ref& content : place.GetContents()) {
        const auto* brigade = dynamic_cast<const KVBrigade*>(content.Get());
        if (!content.IsValid() || !brigade) continue;
        const float threat = brigade->GetThreatFromTable(false, table);
        r += friendly ? threat * near * 0.5f * constants[0] : -threat * near * 0.5f;
    }
    return r;
}

}  // namespace

// Signed weight of one object at a point: for brigades, friends add and others subtract. The
// object's position is passed separately, so a caller can ask about a place where the object is
// only expected to be. Missing AI constants throw, because no weight can be formed without them.
float KVAIGoal::GetCombatInfluence(const KVAISubPlan* subPlan, const RV3Vector& point, KVCmdObject& object,
                                   const RV3Vector& objectPoint) const {
    const float* constants = GetConstants();
    if (!constants) RV3_THROW(RV3Exception, "AI constants not found. Cannot calculate ai combat influence.", "KVAIGoal");
    // The plan's own agents travel along the path being judged and would otherwise count as
    // support for themselves.
    if (subPlan && subPlan->IsAgent(object.GetID())) return 0.0f;
    const KVWorldContext* world = GetWorld();
    // Stands in for the rules' table when there is no world, so the threat lookup gets a real
    // array of zeros and not a null pointer.
    static const std::array<float, 10> kNoThreat{};
    const float* table = world ? world->Rules().GetBrigadeThreatTable().data() : kNoThreat.data();
    const bool friendly = object.GetFactionIndex() == m_faction->GetIndex();
    const float dx = point.x - objectPoint.x, dy = point.y - objectPoint.y;
    // Distance is measured from the edge of the object's footprint; a point inside it counts as 0,
    // not as negative.
    const float d = std::max(0.0f, std::sqrt(dx * dx + dy * dy) - object.GetFootprintRadius());

    switch (object.GetObjectType()) {
    case KVWorldObject::kTypeBrigade: {
        const auto& brigade = static_cast<const KVBrigade&>(object);
        if (brigade.IsDummy() || !brigade.IsCombatant() || brigade.IsRoutingOrSurrendered() ||
            !(brigade.GetMorale() > 0.0f))
            return 0.0f;
        // The brigade the plan is aimed at is left out, or its own threat would count against
        // going there.
        if (subPlan && subPlan->target.IsValid() && subPlan->target->HasObject() &&
            subPlan->target->object->GetID() == brigade.GetID())
            return 0.0f;
        const float threat = brigade.GetThreatFromTable(false, table);
        const float reach = friendly ? constants[1] : constants[2];
        // An available brigade holds its full weight out to 4, any other only to 2. With a reach
        // of 12, a hostile available brigade of threat 6 at distance 8 gives -6 * 0.5 = -3.
        const float core = brigade.IsAvailable() ? 4.0f : 2.0f;
        const float f = Falloff(d, core, reach);
        return friendly ? f * threat * constants[0] : -threat * f;
    }
    case KVWorldObject::kTypeCity:
    case KVWorldObject::kTypeFort: {
        const auto* place = dynamic_cast<const KVHabitation*>(&object);
        if (!place) return 0.0f;
        const bool city = object.GetObjectType() == KVWorldObject::kTypeCity;
        // Defenders beyond the place's maximum garrison add nothing.
        const float garrison = static_cast<float>(std::min(place->GetMaxGarrison(), place->GetGarrison()));
        const bool stocked = place->GetCargo(0) > 0.45f;
        float count = 0.0f;
        if (city) {
            const auto* walled = dynamic_cast<const KVCity*>(place);
            // A city counts only with walls of at least 1: 10 for the walls, plus the garrison if
            // it has stores. A garrison of 5 gives 15 when stocked and 10 when not.
            if (walled && walled->GetWalls() >= 1.0f) count = stocked ? 10.0f + garrison : 10.0f;
        } else {
            const auto* fort = dynamic_cast<const KVEntityFort*>(place);
            // A fort has no base value; it must be finished and stocked, and then counts its
            // garrison alone.
            if (fort && fort->GetConstructionStage() >= 1.0f && stocked) count = garrison;
        }
        // No minus is applied for hostile places here, unlike for brigades, so the sign of their
        // weight has to come from the constants.
        const float weight = city ? (friendly ? constants[4] : constants[7]) : (friendly ? constants[10] : constants[12]);
        // Two ranges: the place itself fades out at 6, the brigades inside at 10. At distance 3
        // they are 0.5 and 0.7.
        const float near = 1.0f - std::min(d / 10.0f, 1.0f), close = 1.0f - std::min(d / 6.0f, 1.0f);
        return close * count * weight + ContentsInfluence(*place, friendly, near, table, constants);
    }
    default:
        return 0.0f;
    }
}

// Default influence of a point of interest, without regard to the direction or the user value.
// Points without an object have none.
float KVAIGoal::GetPOIInfluence(const KVAISubPlan* subPlan, const RV3Vector& point, const RV3Vector&, const POIRef& poi,
                                uintptr_t) {
    if (!poi.IsValid() || !poi->HasObject()) return 0.0f;
    KVCmdObject& object = *poi->object;
    if (subPlan && subPlan->IsAgent(object.GetID())) return 0.0f;
    // Uses the tracked position and not the object's present one. EvaluatePathInfluence advances
    // the tracking with each step, so the object is weighed where it is expected at that time.
    const RV3Vector objectPoint = poi->GetMoveTracking(true)->position;
    return GetCombatInfluence(subPlan, point, object, objectPoint);
}

// Walks the path in time steps, asks the evaluator about each point of interest at every step and
// adds the time average to *out. The caller has to initialise *out. With an end time of 3 and a
// step of 1 on a long path, samples fall at distances 0, 4 and 8.
int KVAIGoal::EvaluatePathInfluence(float* out, const RV3Vector& startPoint, const RV3Vector& startDirection,
                                    const RV3PathSegment* path, void* context, float endTime, float timeStep,
                                    PathEvaluator evaluate, uintptr_t userValue) {
    const bool debug = IsDebugged();
    const float length = path ? path->LengthToEnd() : 0.0f;
    RV3Vector p = startPoint, dir = startDirection;
    float travelled = 0.0f, t = timeStep;
    // The tracking data live on the points and outlast a call, so sums and positions from an
    // earlier evaluation must be cleared first.
    for (POIRef it = m_pois.Begin(); it.IsValid(); ++it)
        if (it->HasObject()) it->GetMoveTracking(true)->Reset();
    // A step not above 0 would never reach the end time: no step is run.
    if (timeStep > 0.0f && timeStep <= endTime) {
        const RV3PathSegment* segment = path;
        do {
            // The evaluator sees the point's position for this step; the tracking advances only
            // after its value has been added.
            for (POIRef it = m_pois.Begin(); it.IsValid(); ++it) {
                if (!it->HasObject()) continue;
                const float v = evaluate ? evaluate(this, context, p, dir, it, userValue) : 0.0f;
                if (!it.IsValid()) continue;  // the evaluation let the point go
                KVAIPointOfInterest& poi = *it;
                KVAIPointOfInterest::MoveTrackingData* tracking = poi.moveTracking ? poi.moveTracking : poi.GetMoveTracking(true);
                tracking->accumulated += timeStep * v;
                tracking->Advance(timeStep);
            }
            // The group is taken to cover 4 units of distance per unit of time and to stop at the
            // path's end. Without a path the length is 0 and it never moves.
            travelled = std::min(travelled + 4.0f * timeStep, length);
            while (segment && !(segment->GetStartDistance() + segment->GetLength() > travelled)) segment = segment->GetNext();
            if (segment) {
                // PointAt and DirectionAt take a distance within the segment, so its start is
                // subtracted. Once the segments run out, the last position and direction are kept
                // for the remaining steps.
                const float local = travelled - segment->GetStartDistance();
                segment->PointAt(local, p);
                segment->DirectionAt(local, dir);
            }
            t += timeStep;
        } while (t <= endTime);
    }
    // Nothing was sampled for such a step and t is not a usable divisor, so *out is left as it
    // came.
    if (!(timeStep > 0.0f)) return 1;
    for (const KVAIPointOfInterest& poi : m_pois) {
        const KVAIPointOfInterest::MoveTrackingData* tracking = poi.moveTracking;
        if (!tracking) continue;
        *out += tracking->accumulated / t;
        if (debug)
            plat::DebugOutput(FormatString("\t%.2f (%d)\n", static_cast<double>(tracking->accumulated),
                                           static_cast<int32_t>(poi.id)));
    }
    return 1;
}
