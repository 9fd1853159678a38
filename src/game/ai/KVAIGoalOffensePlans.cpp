// The offense goal's reasoning during a planning pass: the points it marks, the first stretch of
// its route, the enemies that matter and its mode, the force it needs, the plans against its
// target and the scoring of every offense plan.
#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "game/ai/KVAIConstants.h"
#include "game/ai/KVAIGoalOffense.h"
#include "game/ai/KVAIPlan.h"
#include "game/ai/KVAIPlanManager.h"
#include "game/ai/KVAIPointOfInterest.h"
#include "game/ai/KVPOIRoute.h"
#include "game/brigades/KVBrigade.h"
#include "game/brigades/KVBrigadeType.h"
#include "game/cities/KVCity.h"
#include "game/cities/KVEntityBuilding.h"
#include "game/cities/KVEntityMine.h"
#include "game/cities/KVHabitation.h"
#include "game/commands/KVEntityCommand.h"
#include "game/commands/KVEntityCommandType.h"
#include "game/factions/KVEntityFaction.h"
#include "game/factions/KVFactionTaskForce.h"
#include "game/nav/KVPathSearch.h"
#include "game/world/KVCmdObject.h"
#include "game/world/KVTarget.h"
#include "game/world/KVWorldContext.h"
#include "game/world/KVWorldFactions.h"
#include "game/world/KVWorldGround.h"
#include "game/world/KVWorldObject.h"
#include "game/world/KVWorldRules.h"
#include "platform/DebugOutput.h"
#include "rv3/2d/RV3PathSegment.h"
#include "rv3/app/RV3App.h"
#include "rv3/core/RV3Exception.h"
#include "rv3/core/RV3StringUtils.h"

namespace {

using Command = KVEntityCommandType;
using Data = KVAIGoalOffense::POIOffenseData;
using POIRef = KVAIGoal::POIRef;
using Role = KVAIForceDesc::Role;
using Var = KVEntityCommandType::KVCommandVariableData;

// Passed to CalcMovePath as the spacing of every route this code asks for itself, and handed to
// the steps built by MakeTargetPlans, whose own spacing ScorePlan then uses for their routes.
constexpr float kApproachOFP = 3.0f;
// ScanRoute samples the route at 0, 2, 4 and so on up to 18, since the loop stops before 20.
constexpr float kScanLengthOFP = 20.0f, kScanStepOFP = 2.0f;
// Compared with squared distances, so the limit is 10 units.
constexpr float kOnRouteSquaredOFP = 100.0f;
constexpr float kRouteContactOFP = 20.0f;
// Squared as well: 15 units between the nearest brigade of the force and the enemy.
constexpr float kTargetChaseSquaredOFP = 225.0f;
// Above this threat Assess stops fighting and withdraws once Phase() has reached 5; at exactly 400
// it still fights.
constexpr float kModeThreatOFP = 400.0f;
// A target brigade more than 10 units away along the route is first approached, to a point 2 units
// before the route's end.
constexpr float kMoveToEnemyOFP = 10.0f, kMoveShortOFP = 2.0f;
// Squared, so about 2.4 units. It must stay above the square of kMoveShortOFP: a "move to enemy"
// step that stops 2 units short lies at a squared distance of about 4 from the target, and
// ScorePlan would reject it under a smaller limit.
constexpr float kTargetBrigadeSquaredOFP = 6.0f;
// Squared, so the base city has to lie within about 44.7 units of the target for siege equipment
// to be asked for.
constexpr float kSiegeEquipmentSquaredOFP = 2000.0f;

bool IsLiveOFP(const POIRef& poi) { return poi.IsValid() && poi.Get(); }

// A brigade hands out its own self reference, while any other object fills one in through
// GetTrackedSelf. Commands aimed at an object take their reference from here.
KVCmdObject::Ref TrackedRefOFP(KVCmdObject& object) {
    if (auto* brigade = dynamic_cast<KVBrigade*>(&object)) return KVCmdObject::Ref(brigade->GetSelfRef());
    KVCmdObject::Ref ref;
    object.GetTrackedSelf(ref);
    return ref;
}

// A negative index is turned away before the casts, because as an unsigned number it would become
// a huge faction index. A faction is never hostile to itself here, and without a world nothing is
// hostile.
bool HostileOFP(KVWorldContext* world, int32_t a, int32_t b) {
    if (!world || a < 0 || b < 0 || a == b) return false;
    return world->Factions().AreFactionsHostile(static_cast<uint32_t>(a), static_cast<uint32_t>(b));
}

// The route's path once found: the search's own chain, which the route keeps.
const RV3PathSegment* PathOfOFP(const KVPOIRoute& route) {
    // The pointer is borrowed from the route's request and must not be kept longer than the route.
    // Null covers a route that isn't ready, one without a request and one whose search failed, so
    // callers have to test it.
    return route.state == KVPOIRoute::kPathReady && route.pathRequest && route.pathRequest->Succeeded()
               ? route.pathRequest->segments.get()
               : nullptr;
}

float PathLengthOFP(const KVPOIRoute& route) {
    // Without a found path the route's stored length stands in, so scoring still has a number to
    // work with.
    const RV3PathSegment* path = PathOfOFP(route);
    return path ? path->LengthToEnd() : route.length;
}

// The task force's brigades of both media.
template <typename Visit>
bool AnyBrigadeOFP(const KVFactionTaskForce& force, Visit visit) {
    // Stops at the first brigade that satisfies the visitor and skips dead references, so the
    // visitor may dereference its argument freely. An empty force gives false.
    for (const int side : {KVFactionTaskForce::kLand, KVFactionTaskForce::kWater})
        for (const auto& ref : force.GetBrigades(side))
            if (ref.IsValid() && ref.Get() && visit(*ref)) return true;
    return false;
}

// A brigade of the task force was attacked by the object, or attacked it.
bool AttackedByOFP(const KVFactionTaskForce& force, uint32_t id) {
    return AnyBrigadeOFP(force, [&](const KVBrigade& b) { return b.GetAttackerContacts().count(id) != 0; });
}
bool AttackedOFP(const KVFactionTaskForce& force, uint32_t id) {
    return AnyBrigadeOFP(force, [&](const KVBrigade& b) { return b.GetTargetContacts().count(id) != 0; });
}

// A brigade of the medium had contact (or fought in melee) within the days.
bool AnyContactWithinOFP(const KVFactionTaskForce& force, int side, float days) {
    for (const auto& ref : force.GetBrigades(side))
        if (ref.IsValid() && ref.Get() && ref->HadContactWithin(days)) return true;
    return false;
}
bool AnyEngagedWithinOFP(const KVFactionTaskForce& force, int side, float days) {
    for (const auto& ref : force.GetBrigades(side))
        if (ref.IsValid() && ref.Get() && ref->IsInCombat(days)) return true;
    return false;
}

// Looks at land troops only; a force with nothing but ships has no fighters for the capture and
// siege branches below.
bool HasFightersOFP(const KVFactionTaskForce& force) { return force.HasLandMelee() || force.HasLandMissile(); }

void SetSprintOFP(KVEntityCommand& command, bool sprint) {
    // Without sprint the variable is left unset rather than set to 0.
    if (!sprint) return;
    Var value{};
    value.i = 1;
    command.SetVariable(KVEntityCommandType::kSprint, value);
}

float InfluenceOFP(KVAIGoal* goal, void* context, const RV3Vector& point, const RV3Vector& direction, const POIRef& poi,
                   uintptr_t userValue) {
    // Adapter between the plain callback EvaluatePathInfluence takes and the goal's own method.
    // The context is the step being judged, or null when TargetPlan measures the direct route, so
    // GetPOIInfluence has to accept a null step.
    return goal->GetPOIInfluence(static_cast<const KVAISubPlan*>(context), point, direction, poi, userValue);
}

}  // namespace

// --- The points' records ---

KVAIGoalOffense::POIOffenseData* KVAIGoalOffense::OffenseData(const POIRef& poi, bool create) {
    // Gives the point's offense record, or null for a dead point or, with create off, for a point
    // that has none. The point owns the record; the returned pointer is only borrowed and goes
    // stale once ClearOffenseData erases it.
    if (!IsLiveOFP(poi)) return nullptr;
    if (auto* data = dynamic_cast<POIOffenseData*>(poi->GetUserData(kOffenseTag))) return data;
    if (!create) return nullptr;
    auto made = std::make_unique<POIOffenseData>();
    // The raw pointer is taken before the move, which leaves the unique_ptr empty.
    POIOffenseData* raw = made.get();
    poi->SetUserData(std::move(made));
    return raw;
}

void KVAIGoalOffense::ClearOffenseData() {
    for (auto it = m_pois.Begin(); it.IsValid(); ++it) it->userData.erase(kOffenseTag);
}

// Sorts the objects at the points by how hard they are to take. Answers 2 when there is no live
// force and 1 when done. It belongs before ScanRoute, which adds the route distances to these
// records.
int KVAIGoalOffense::MarkPOIs() {
    if (!ForceLive()) return 2;
    const int32_t own = m_faction->GetIndex();
    for (auto it = m_pois.Begin(); it.IsValid(); ++it) {
        KVAIPointOfInterest& poi = *it;
        if (!poi.HasObject()) continue;
        // The goal's own target and the brigades of the force get no record here; ScanRoute may
        // still create one for them later.
        if (IsLiveOFP(m_target) && m_target.Get() == &poi) continue;
        KVCmdObject& object = *poi.object;
        if (m_taskForce->ContainsBrigade(object.GetID())) continue;
        auto data = std::make_unique<POIOffenseData>();
        const auto* brigade = dynamic_cast<const KVBrigade*>(&object);
        // Ownership is tested first, so own forts and cities are neutral whatever their state.
        // Anything owned by another faction is classed below without asking whether it is hostile;
        // Assess makes that test itself. An object that fits no branch keeps the record's default
        // kind.
        if (object.GetFactionIndex() == own) data->kind = Data::kNeutral;
        else if (object.IsKindOf(KVWorldObject::kTypeFort)) {
            // A fort without a stage counts as stage 0. Stages from 0 up to but not including 1
            // are takeable, so 0.5 is takeable and 1.0 is a defended place.
            const float stage = object.GetBuiltStage().value_or(0.0f);
            data->kind = stage == 0.0f || (stage > 0.0f && stage < 1.0f) ? Data::kTakeable : Data::kDefendedPlace;
        } else if (const auto* city = dynamic_cast<const KVCity*>(&object))
            data->kind = city->GetWalls() < 0.5f ? Data::kTakeable : Data::kDefendedPlace;
        else if (object.IsKindOf(KVWorldObject::kTypeBuilding)) data->kind = Data::kTakeable;
        else if (brigade)
            data->kind = !brigade->IsCombatant() || brigade->IsRoutingOrSurrendered() ? Data::kTakeable : Data::kFighter;
        poi.SetUserData(std::move(data));
    }
    return 1;
}

// Finds what lies near the first stretch of the way to the target. The answers are 1 for done, 0
// while a path is still being searched, so the call has to be repeated, and 2 when the scan can't
// be made. An inactive task has nothing to scan and is done at once.
int KVAIGoalOffense::ScanRoute() {
    if (m_taskStatus != kActive) return 1;
    KVWorldContext* world = GetWorld();
    if (!ForceLive() || !IsLiveOFP(m_target) || !world) return 2;
    const POIRef leader = m_taskForce->GetFront(Medium());
    if (!IsLiveOFP(leader)) return 2;
    if (m_atTarget) {
        // At the target there is no way left to sample. Instead the routes from the other points
        // to the target are requested, which ScorePlan needs for side plans. The loop doesn't stop
        // at the first pending route, so all searches get started in one call; a route that fails
        // is ignored and doesn't hold up the answer.
        int answer = 1;
        // The references are gathered first, so the loop that asks for routes doesn't walk m_pois
        // while it does so.
        std::vector<POIRef> pois;
        for (auto it = m_pois.Begin(); it.IsValid(); ++it) pois.push_back(POIRef(it));
        for (const POIRef& poi : pois) {
            if (!IsLiveOFP(poi) || poi.Get() == m_target.Get()) continue;
            KVPOIRoute* route = poi->FindRoute(m_target, poi->IsWaterBrigade());
            if (route && route->CalcMovePath(*world, kApproachOFP) == 0) answer = 0;
        }
        return answer;
    }
    KVPOIRoute* route = leader->FindRoute(m_target, m_water);
    if (!route) return 2;
    if (const int answer = route->CalcMovePath(*world, kApproachOFP); answer != 1) return answer;
    const RV3PathSegment* path = PathOfOFP(*route);
    // Each sample measures the distance to every point with an object, and the record keeps the
    // smallest one seen so far.
    for (float d = 0.0f; d < kScanLengthOFP; d += kScanStepOFP) {
        // Starts from the head of the path for each sample and skips segments that end before d.
        // On a path 7 units long the samples 0, 2, 4 and 6 find a segment; later ones run off the
        // end and are skipped.
        const RV3PathSegment* segment = path;
        while (segment && segment->GetStartDistance() + segment->GetLength() < d) segment = segment->GetNext();
        if (!segment) continue;
        RV3Vector p;
        // PointAt counts from the start of its segment, so the segment's own start distance is
        // taken off d.
        segment->PointAt(d - segment->GetStartDistance(), p);
        for (auto it = m_pois.Begin(); it.IsValid(); ++it) {
            if (!it->HasObject()) continue;
            POIOffenseData* data = OffenseData(POIRef(it), true);
            // The record is created when absent, as for the target and the force's brigades that
            // MarkPOIs passed over.
            data->minDistSq = std::min(data->minDistSq, p.DistanceSquared(it->position));
            const float r = it->object->GetFootprintRadius();
            // Near means within the footprint radius plus 4 units, but never 10 or more. A radius
            // of 3 gives 7 units; a radius of 8 would give 12 and is held to 10. The flag is set
            // once, so routeDistance keeps the first sample at which the object was near, not the
            // closest one.
            if (!data->onRoute && data->minDistSq < kOnRouteSquaredOFP && (r + 4.0f) * (r + 4.0f) > data->minDistSq) {
                data->onRoute = true;
                data->routeDistance = d;
            }
        }
    }
    return 1;
}

// --- The enemies and the mode ---

void KVAIGoalOffense::Assess() {
    // Rebuilds the list of enemies and their summed threat from nothing, then derives the mode
    // that TargetPlan and ScorePlan act on. It reads the contact flags left by ScanRoute, so the
    // scan has to come first.
    KVWorldContext* world = GetWorld();
    KVCmdObject* targetObject = TargetObject();
    const KVCmdObject* outer = targetObject;
    // For a brigade inside something, outer is the thing that holds it on the map; for any other
    // target it is the target itself.
    if (auto* brigade = dynamic_cast<KVBrigade*>(targetObject)) outer = brigade->GetOutermostContainer();
    const float* constants = GetConstants();
    // Leaves before the reset, so without constants the previous threat, enemies and mode all stay
    // in force.
    if (!constants) return;
    m_enemyThreat = 0.0f;
    m_enemies.clear();
    const int32_t own = m_faction->GetIndex();
    const bool forceLive = ForceLive();
    const float* table = world ? world->Rules().GetBrigadeThreatTable().data() : nullptr;
    for (auto it = m_pois.Begin(); it.IsValid(); ++it) {
        const POIRef poi(it);
        // The target's own point is left out of the enemies; GetForceRequirement adds its strength
        // separately through GetTargetStrength.
        if (!poi->HasObject() || (IsLiveOFP(m_target) && poi.Get() == m_target.Get())) continue;
        KVCmdObject& object = *poi->object;
        if (!HostileOFP(world, object.GetFactionIndex(), own)) continue;
        auto* brigade = dynamic_cast<KVBrigade*>(&object);
        if (!brigade) {
            const bool city = object.IsKindOf(KVWorldObject::kTypeCity);
            const bool fort = !city && object.IsKindOf(KVWorldObject::kTypeFort);
            // A city or fort counts only once it has attacked a brigade of the force. It adds to
            // the threat but is not put in m_enemies, so the threat can be above 0 while the list
            // is empty.
            if ((city || fort) && forceLive && AttackedByOFP(*m_taskForce, object.GetID()))
                m_enemyThreat += std::fabs(constants[city ? 7 : 12]);
            continue;
        }
        if (brigade->IsRoutingOrSurrendered() || !brigade->IsCombatant() || !table) continue;
        const float t = brigade->GetThreatFromTable(false, table);
        // Written as a negated comparison so that a NaN threat is dropped along with 0 and
        // negative ones.
        if (!(t > 0.0f)) continue;
        bool counts = false;
        if (targetObject) {
            // The group leader's container decides for the whole group, so a follower counts as
            // part of the target's garrison when its leader is inside the target.
            const KVBrigade* leader = brigade->GetGroupLeader(0);
            if (!leader) leader = brigade;
            if (leader->GetContainer().IsValid() && leader->GetContainer().Get() == targetObject) counts = true;
            if (!counts && (brigade == targetObject || brigade == outer) && m_command == Command::kAttack && forceLive &&
                m_taskForce->GetNearestDistanceSq(poi->position, KVFactionTaskForce::kBoth) < kTargetChaseSquaredOFP)
                counts = true;
        }
        // Only existing records are read. ScanRoute never stores a distance above 18, so every
        // brigade it flagged passes the limit of 20; the limit starts to matter if the scan is
        // made longer.
        if (!counts)
            if (const POIOffenseData* data = OffenseData(poi, false);
                data && data->onRoute && data->routeDistance < kRouteContactOFP)
                counts = true;
        // Contact counts in both directions: the enemy attacked a brigade of the force or was
        // attacked by one.
        if (!counts && forceLive &&
            (AttackedOFP(*m_taskForce, object.GetID()) || AttackedByOFP(*m_taskForce, object.GetID())))
            counts = true;
        if (!counts && forceLive) {
            // Last resort is plain nearness: an enemy with a radius of 2 counts when a brigade of
            // the force is closer than 7 units, compared as 49 squared.
            const float reach = object.GetFootprintRadius() + 5.0f;
            counts = m_taskForce->GetNearestDistanceSq(poi->position, KVFactionTaskForce::kBoth) < reach * reach;
        }
        if (!counts) continue;
        m_enemyThreat += t;
        m_enemies.push_back(poi);
    }
    const bool hasBrigades = forceLive && (!m_taskForce->GetBrigades(KVFactionTaskForce::kLand).empty() ||
                                           !m_taskForce->GetBrigades(KVFactionTaskForce::kWater).empty());
    // The mode when there is nobody to fight: advance while the task is active, otherwise go back.
    const int32_t idle = m_taskStatus != kActive ? kWithdraw : kAdvance;
    // The order of the tests matters. A force without brigades always withdraws. A threat of 450
    // is fought while Phase() is below 5 and withdrawn from at 5 or more. A threat that comes from
    // cities or forts alone, with no enemy listed, falls back to the idle mode because there is no
    // brigade to fight.
    if (!hasBrigades) m_mode = kWithdraw;
    else if (m_enemyThreat > 0.0f && (!(m_enemyThreat > kModeThreatOFP) || Phase() < 5))
        m_mode = m_enemies.empty() ? idle : kFight;
    else if (m_enemyThreat > 0.0f) m_mode = kWithdraw;
    else m_mode = idle;
    if (m_mode != kWithdraw && !forceLive)
        RV3_THROW(RV3Exception, "Cannot set offense mode to attack if there is no task force defined.",
                  "KVAIGoalOffense");
    // Runs in every mode, not only in a fight, with the flag telling which it is. An existing
    // combat goal is still passed on after the force has gone.
    if (forceLive || m_combatGoal.IsValid()) CreateCombatGoals(m_combatGoal, m_mode == kFight, m_taskForce, m_enemies);
}

// --- The force ---

float KVAIGoalOffense::GetTargetStrength() const {
    const KVCmdObject* object = TargetObject();
    const KVWorldContext* world = GetWorld();
    if (!object || !world) return 0.0f;
    // The threat of what the target contains comes first; a city or fort adds its own toughness
    // below.
    float v = GetContainedThreat(*object, world->Rules().GetBrigadeThreatTable().data());
    if (const auto* habitation = dynamic_cast<const KVHabitation*>(object);
        habitation && (object->IsKindOf(KVWorldObject::kTypeCity) || object->IsKindOf(KVWorldObject::kTypeFort))) {
        // Hit points are divided by the share of damage that gets through. With 1500 hit points
        // and a factor of 0.8 the place adds 1500 / 0.2 / 50 = 150. With only 50 supplies the
        // factor drops to 0.4 and it adds 1500 / 0.6 / 50 = 50.
        float g = habitation->GetDefenceFactor();
        const float s = habitation->GetSupplies();
        if (s < 100.0f) g *= s / 100.0f;
        // The factor is 0.9 at most (a full garrison), so the share of damage that gets through
        // is never 0.
        v += habitation->GetHitPoints() / (1.0f - g) / 50.0f;
    }
    return v;
}

KVAINeeds KVAIGoalOffense::GetForceRequirement() const {
    // Fills a required part, the one NeedsReinforcement checks, and a preferred part. The first
    // matching case wins, so building at a city asks for builders, while any other command at a
    // city or fort asks for besiegers.
    KVAINeeds needs;
    const KVWorldContext* world = GetWorld();
    // The first entry of the threat table serves as the unit for the builder and miner amounts.
    // Without a world it is 0 and those multiples vanish.
    const float u = world ? world->Rules().GetBrigadeThreatTable()[0] : 0.0f;
    const KVCmdObject* object = TargetObject();
    const bool builds = m_command == Command::kConstruct || m_command == Command::kDestruct;
    const bool city = object && object->IsKindOf(KVWorldObject::kTypeCity);
    const bool fort = object && object->IsKindOf(KVWorldObject::kTypeFort);
    if (builds && city) {
        needs.required.AddToRole(Role::kBuilder, 10.0f * u);
        needs.preferred.AddToRole(Role::kBuilder, 60.0f * u);
    } else if (builds && object && object->IsKindOf(KVWorldObject::kTypeOutpost)) {
        needs.required.AddToRole(Role::kBuilder, 5.0f * u);
        needs.preferred.AddToRole(Role::kBuilder, 20.0f * u);
    } else if (builds) {
        needs.required.AddToRole(Role::kBuilder, 10.0f);
        needs.preferred.AddToRole(Role::kBuilder, 20.0f * u);
    } else if (m_command == Command::kEnter && object && object->IsKindOf(KVWorldObject::kTypeMine)) {
        const auto* mine = dynamic_cast<const KVEntityMine*>(object);
        const auto* type = mine ? dynamic_cast<const KVEntityMineType*>(mine->GetBuildingType()) : nullptr;
        const int64_t capacity = type ? type->GetUnitCapacity() : 0;
        // Worked out signed, so an overfull mine goes negative and is brought to 0 below instead
        // of wrapping round. A mine below stage 2 has no places at all.
        int64_t freePlaces = capacity - static_cast<int64_t>(object->CountContainedUnits(false));
        if (mine && mine->GetConstructionStage() < 2.0f) freePlaces = 0;
        const float c = static_cast<float>(std::max<int64_t>(freePlaces, 0));
        // At most ten places are required, while all free ones are preferred. With 30 places free
        // the required amount is 10 * u and the preferred 30 * u; with 6 free both are 6 * u.
        needs.required.AddToRole(Role::kMiner, std::min(c * u, 10.0f * u));
        needs.preferred.AddToRole(Role::kMiner, c * u);
    } else if (city || fort) {
        // Enemies on the way weigh half as much again as the target itself. A threat of 60 and a
        // strength of 50 give 140; the sum is held to 200 so a strong target doesn't claim
        // everything.
        const float s = std::min(1.5f * m_enemyThreat + GetTargetStrength(), 200.0f);
        float e = 0.0f;
        // Equipment is asked for only when the force is based in a city near the target; otherwise
        // e stays 0. With s at 140 and 900 hit points it is the smallest of 35, 40 and 30, so 30.
        if (m_forceBase.IsValid() && m_forceBase.Get() && m_forceBase->IsKindOf(KVWorldObject::kTypeCity) &&
            m_forceBase->GetPosition().DistanceSquared(object->GetPosition()) < kSiegeEquipmentSquaredOFP) {
            const auto* habitation = dynamic_cast<const KVHabitation*>(object);
            const float hp = habitation ? habitation->GetHitPoints() : 0.0f;
            e = std::min({s / 4.0f, 40.0f, hp / 30.0f});
        }
        // The required part is flat, so a strong target raises only the preferred force and does
        // not keep reinforcement going.
        needs.required.AddToRole(Role::kSieger, 10.0f);
        needs.preferred.AddToRole(Role::kSieger, s + 10.0f);
        needs.preferred.AddToRole(Role::kSiegeEquipment, e);
    } else {
        needs.required.AddToRole(Role::kOffenseSupport, 5.0f);
        // The added 5 keeps the preferred amount from falling below the required one when there is
        // neither threat nor strength.
        needs.preferred.AddToRole(Role::kOffenseSupport, m_enemyThreat + 5.0f + GetTargetStrength());
    }
    return needs;
}

// A lost force counts as needing reinforcement, provided the task is active and the target still
// exists. Missing constants or world give false, as nothing can be measured.
bool KVAIGoalOffense::NeedsReinforcement() const {
    if (m_taskStatus != kActive || !TargetObjectLive() || m_dontReinforce) return false;
    if (!ForceLive()) return true;
    const float* constants = GetConstants();
    const KVWorldContext* world = GetWorld();
    if (!constants || !world) return false;
    // Held to 0 before the cast; a negative constant would otherwise become an enormous limit.
    const auto most = static_cast<std::size_t>(std::max(std::lround(constants[kMaxBrigades]), 0L));
    // Both the count and the strength below take land brigades only, so ships neither fill the
    // limit nor help to meet the need.
    if (m_taskForce->GetBrigades(KVFactionTaskForce::kLand).size() >= most) return false;
    const KVAIForceDesc current =
        m_taskForce->GetForceDesc(world->Rules().GetBrigadeThreatTable().data(), KVFactionTaskForce::kLand);
    return current.IsBelow(GetForceRequirement().required);
}

// --- Plans against the target ---

void KVAIGoalOffense::TargetPlan() {
    // Makes the plans that deal with the target itself and then moves the goal on to kSidePlans.
    // In a fight it makes none and only moves the state on.
    KVWorldContext* world = GetWorld();
    const int side = Medium();
    // Without a force, a front point, agents or a world there is nobody to plan for, so the goal
    // goes to kWatch instead.
    if (!ForceLive() || !IsLiveOFP(m_taskForce->GetFront(side)) || m_taskForce->GetAgents(side).empty() || !world) {
        m_state = kWatch;
        return;
    }
    if (m_mode == kAdvance && IsLiveOFP(m_target)) {
        KVPOIRoute* route = m_taskForce->GetFront(side)->FindRoute(m_target, m_water);
        const int answer = route ? route->CalcMovePath(*world, kApproachOFP) : 2;
        // The path is still being searched. The state is left as it is, so the next call tries
        // again.
        if (answer == 0) return;
        const float* constants = GetConstants();
        // The threat projected along the direct route, kept in the member as the yardstick
        // ScorePlan holds side plans against. It has to be computed before those plans are scored.
        m_targetPlanThreat = 0.0f;
        const int projected =
            route && constants
                ? EvaluatePathInfluence(&m_targetPlanThreat, route->start, route->GetEndDirection(), PathOfOFP(*route),
                                        nullptr, constants[kEvalPlanDays], constants[kEvalPlanDaysDelta],
                                        &InfluenceOFP, 0)
                : 0;
        // Only an answer of 1 is accepted. A missing route or missing constants also arrive here,
        // as 0, and throw.
        if (projected != 1)
            RV3_THROW(RV3Exception, "calcpoiinfluences failed calculating target plan threat", "KVAIGoalOffense");
        MakeTargetPlans();
    } else if (m_mode == kWithdraw && IsLiveOFP(m_forceBasePOI)) {
        // Withdrawing means entering the base again, by water or land as the force travels.
        PlanRef made;
        MakeEnterPlan(made, m_taskForce, m_forceBasePOI, m_water ? kPlanWater : 0u, &ScorePlan, 0);
    }
    m_state = kSidePlans;
}

// Chooses by command, then by what the target is and who owns it, and makes plans for the one case
// that fits. When no case fits it returns without a plan.
void KVAIGoalOffense::MakeTargetPlans() {
    KVWorldContext* world = GetWorld();
    const int side = Medium();
    if (!ForceLive() || !IsLiveOFP(m_target) || !world || !m_planManager) return;
    KVFactionTaskForce& force = *m_taskForce;
    const POIRef leader = force.GetFront(side);
    if (!IsLiveOFP(leader)) return;
    RV3App* app = m_planManager->GetApp();
    RV3EntityManagerServices* entities = app ? app->GetEntityManager() : nullptr;
    if (!entities) return;
    const RV3Vector from = force.GetPosition(side);
    // Contact within the last 0.05 days makes the moves and captures below sprint.
    const bool contact = AnyContactWithinOFP(force, side, 0.05f);

    // One plan of one step straight at the target.
    const auto addPlan = [&](const char* commandName, const KVTarget& aim, bool sprint, const POIRef& destination,
                             const char* planName, const POIRef& lead, const std::list<POIRef>& agents, bool water) {
        // The command, the lead and the destination are checked before anything is allocated with
        // new, so an early return leaves nothing behind. The command itself then moves into the
        // step.
        std::unique_ptr<KVEntityCommand> command = KVEntityCommand::Create(*entities, commandName, aim);
        if (!command || !IsLiveOFP(lead) || !IsLiveOFP(destination)) return;
        SetSprintOFP(*command, sprint);
        auto* step = new KVAISubPlan(lead, agents, destination, std::move(command), water, kApproachOFP);
        auto* plan = new KVAIPlan(&KVAIGoalOffense::ScorePlan, m_self, planName, 1);
        m_planManager->AddPlan(plan, true);
        plan->AddSubPlan(step);
    };
    const auto addAt = [&](const char* commandName, const KVTarget& aim, bool sprint, const POIRef& destination,
                           const char* planName) {
        addPlan(commandName, aim, sprint, destination, planName, leader, force.GetAgents(side), m_water);
    };
    const auto approachOf = [&](KVCmdObject& object) {
        // The approach point is an offset from the object, reckoned from where the force stands,
        // and travels with the tracked reference.
        return KVTarget(TrackedRefOFP(object), object.GetApproachPoint(from, nullptr, m_water));
    };
    const auto siege = [&](KVCmdObject& place, const std::string& name) {
        PlanRef made;
        // The place gets a point of its own because it needn't be the goal's target: for a brigade
        // in a garrison the siege is laid to what holds it.
        const POIRef poi = AddObjectPOI(TrackedRefOFP(place), false);
        MakeSiegePlans(made, m_taskForce, poi, name, 0, &ScorePlan, 1);
    };
    const auto walled = [](const KVCmdObject& place) {
        // Any wall at all counts here, whereas MarkPOIs calls a city takeable below 0.5. A city
        // with walls of 0.3 is therefore marked takeable but still besieged. The same goes for a
        // fort at stage 0.4.
        if (const auto* city = dynamic_cast<const KVCity*>(&place)) return city->GetWalls() > 0.0f;
        return place.IsKindOf(KVWorldObject::kTypeFort) && place.GetBuiltStage().value_or(0.0f) > 0.0f;
    };

    KVCmdObject* object = TargetObject();
    // Handled before the null test on object, because a move may aim at a bare position.
    if (m_command == Command::kMove) {
        RV3Vector point = m_target->position;
        // For a city the destination is the approach point, not the centre. The offset is added by
        // hand since this target is a plain position without a tracked object.
        if (object && object->IsKindOf(KVWorldObject::kTypeCity)) {
            const RV3Vector approach = object->GetApproachPoint(from, nullptr, m_water);
            point = RV3Vector(object->GetPosition().x + approach.x, object->GetPosition().y + approach.y);
        }
        const POIRef destination = AddPositionPOI(point, world->Ground().FindPathRegionAt(point), true);
        addAt("move", KVTarget(point), contact, destination, "target move");
        return;
    }
    if (!object) return;
    if (auto* brigade = dynamic_cast<KVBrigade*>(object)) {
        // A brigade with no container stands for itself. When the outermost container is another
        // brigade, the target counts as being on the map and goes on to the route logic further
        // down.
        auto* outer = const_cast<KVCmdObject*>(brigade->GetOutermostContainer());
        if (!outer) outer = brigade;
        if (!dynamic_cast<KVBrigade*>(outer)) {
            if (!HasFightersOFP(force)) return;
            // Behind walls the place has to be besieged first; without walls the brigade inside
            // can be captured directly.
            if (walled(*outer) && (outer->IsKindOf(KVWorldObject::kTypeCity) || outer->IsKindOf(KVWorldObject::kTypeFort)))
                siege(*outer, "siege");
            else addAt("capture", approachOf(*brigade), contact, m_target, "target capture");
            return;
        }
        // A brigade on the map (or aboard a ship): far along the route it is first closed
        // with, near it is taken on.
        KVPOIRoute* route = leader->FindRoute(m_target, false);
        if (!route || route->CalcMovePath(*world, kApproachOFP) != 1) return;
        const RV3PathSegment* path = PathOfOFP(*route);
        const float length = path ? path->LengthToEnd() : 0.0f;
        // With a path of 30 units the force moves to the point 28 units along it. At 10 units or
        // less, or without a path, it goes straight to capture or attack.
        if (path && length > kMoveToEnemyOFP) {
            RV3Vector point;
            path->PositionAtDistance(length - kMoveShortOFP, point);
            const POIRef destination = AddPositionPOI(point, world->Ground().FindPathRegionAt(point), true);
            // Led by the land front with the land agents, to match the land route above, whatever
            // medium the goal itself uses. Early phases sprint even without contact.
            addPlan("move", KVTarget(point), contact || Phase() < 3, destination, "move to enemy",
                    force.GetFront(KVFactionTaskForce::kLand), force.GetAgents(KVFactionTaskForce::kLand), false);
        } else if (outer == brigade && m_command == Command::kCapture && HasFightersOFP(force)) {
            // A brigade carried by another can't be captured this way; it has to be on the map
            // itself.
            addAt("capture", approachOf(*brigade), contact, m_target, "target capture");
        } else if (m_command == Command::kAttack && force.HasLandMelee()) {
            addAt("attack", KVTarget(TrackedRefOFP(*brigade)), true, m_target, "target attack");
        }
        return;
    }
    // The commands that end in holding the target. Against a place of another faction they all
    // turn into a siege or a capture; once the place is the goal's own, enter, construct and
    // destruct take their real meaning below.
    const bool takes = m_command == Command::kEnter || m_command == Command::kConstruct ||
                       m_command == Command::kDestruct || m_command == Command::kSiege || m_command == Command::kCapture;
    if (object->GetFactionIndex() != m_faction->GetIndex()) {
        if (!takes) return;
        if (walled(*object) && (object->IsKindOf(KVWorldObject::kTypeCity) || object->IsKindOf(KVWorldObject::kTypeFort)))
            siege(*object, "siege");
        else if (HasFightersOFP(force))
            addAt("capture", approachOf(*object), contact, m_target, "target capture");
        return;
    }
    if (m_command == Command::kEnter) {
        PlanRef made;
        MakeEnterPlan(made, m_taskForce, m_target, m_water ? kPlanWater : 0u, &ScorePlan, 0);
        return;
    }
    if (m_command != Command::kConstruct && m_command != Command::kDestruct) return;
    const char* name = m_command == Command::kConstruct ? "construct" : "destruct";
    // Work on a fort or city goes through the siege planner under the name of the command; other
    // buildings get one plain step.
    if (object->IsKindOf(KVWorldObject::kTypeFort) || object->IsKindOf(KVWorldObject::kTypeCity)) siege(*object, name);
    else if (!force.GetBrigades(side).empty()) addAt(name, approachOf(*object), false, m_target, name);
}

// --- Scoring ---

int32_t KVAIGoalOffense::ScorePlan(KVAIPlan* plan) {
    // Callback given to each plan made here. It answers 1 when the score stands, 2 when the plan
    // is rejected and 0 while a path is still being searched, in which case scoring has to be
    // repeated.
    if (!plan) return 2;
    const KVAIPlan::GoalRef& owner = plan->GetGoal();
    auto* goal = owner.IsValid() && owner.Get() && owner->GetGoalType() == kGoalOffense
                     ? dynamic_cast<KVAIGoalOffense*>(owner.Get())
                     : nullptr;
    // The goal may have gone while the plan lived on, so the plan is marked as having no score.
    if (!goal) {
        plan->score = KVAIPlan::kNoScore;
        return 2;
    }
    const bool debugged = goal && goal->IsDebugged();
    if (debugged) plat::DebugOutput(FormatString("Plan: %d %s\n", plan->GetNumber(), plan->GetName().c_str()));
    // The scoring sits in a lambda so that each of its many early returns still reaches the debug
    // line after it.
    const int32_t answer = [&]() -> int32_t {
        KVWorldContext* world = goal->GetWorld();
        const float* constants = goal->GetConstants();
        const int side = goal->Medium();
        if (!goal->ForceLive() || !IsLiveOFP(goal->m_taskForce->GetFront(side)) || !constants || !world) return 2;
        // A plan equal to the one already running is turned down, but the running plan itself may
        // be scored again.
        if (const PlanRef active = goal->ActivePlan(); active.IsValid() && active.Get() != plan && *active == *plan)
            return 2;
        if (plan->GetSubPlans().Empty()) return 2;
        KVFactionTaskForce& force = *goal->m_taskForce;
        const float* table = world->Rules().GetBrigadeThreatTable().data();
        // Set to 0 on each call, so steps added before a call that ended on a pending path are not
        // counted twice. The returns above this line leave the old score in place.
        plan->score = 0.0f;
        for (auto it = plan->GetSubPlans().Begin(); it.IsValid(); ++it) {
            KVAISubPlan& step = *it;
            if (!IsLiveOFP(step.front) || !IsLiveOFP(step.target)) {
                plan->score = KVAIPlan::kNoScore;
                return 2;
            }
            KVPOIRoute* r1 = step.front->FindRoute(step.target, step.waterRoute);
            if (!r1) return 2;
            if (const int r = r1->CalcMovePath(*world, step.spacing); r != 1) return r;
            // Strength of the brigades taking the step. The front is often among the agents too,
            // so it is skipped in the loop to be counted once.
            float t = 0.0f;
            if (const KVBrigade* lead = step.front->GetBrigade()) t += lead->GetThreatFromTable(false, table);
            for (const POIRef& agent : step.agents)
                if (IsLiveOFP(agent) && agent.Get() != step.front.Get())
                    if (const KVBrigade* b = agent->GetBrigade()) t += b->GetThreatFromTable(false, table);
            switch (goal->m_mode) {
            case kAdvance: {
                if (!IsLiveOFP(goal->m_target)) return 2;
                KVPOIRoute* r2 = force.GetFront(side)->FindRoute(goal->m_target, goal->m_water);
                if (!r2) return 2;
                if (const int r = r2->CalcMovePath(*world, step.spacing); r != 1) return r;
                const float len2 = PathLengthOFP(*r2);
                const int32_t kind = step.command ? step.command->GetCommandKind() : -1;
                // A plan straight at the target is scored by distance alone: 25 units give 0.2, 5
                // units give 1.0, and the floor of 1 caps it at 5.
                if (plan->GetPlanType() == 1 || step.target.Get() == goal->m_target.Get()) {
                    if (goal->m_taskStatus != kActive) return 2;
                    const KVCmdObject* targetObject = goal->TargetObject();
                    // A move meant to close with a brigade is worthless once the brigade has gone
                    // elsewhere, so the destination must still be near its present position.
                    if (kind == Command::kMove && targetObject && dynamic_cast<const KVBrigade*>(targetObject) &&
                        step.target->position.DistanceSquared(goal->m_target->position) > kTargetBrigadeSquaredOFP)
                        return 2;
                    plan->score += 5.0f / std::max(len2, 1.0f);
                    break;
                }
                // What remains here are side plans, type 3. They have to earn the time they take,
                // and are dropped if any agent has fought or had contact lately.
                if (plan->GetPlanType() != 3) return 2;
                if (step.AnyAgentEngagedWithin(0.1f)) return 2;
                for (const POIRef& agent : step.agents)
                    if (IsLiveOFP(agent))
                        if (const KVBrigade* b = agent->GetBrigade(); b && b->HadContactWithin(0.3f)) return 2;
                const float d = goal->m_target->position.Distance(step.target->position);
                const float w = goal->GetTargetValue(step, kind, d) + goal->GetSupplyValue(step);
                if (!(w > 0.0f)) return 2;
                // The way on from the side target to the goal's target, needed to price the
                // detour.
                KVPOIRoute* r3 = step.target->FindRoute(goal->m_target, step.waterRoute);
                if (!r3) return 2;
                if (const int r = r3->CalcMovePath(*world, step.spacing); r != 1) return r;
                float projected = 0.0f;
                if (const int r = goal->EvaluatePathInfluence(&projected, r1->start, r1->GetEndDirection(),
                                                              PathOfOFP(*r1), &step, constants[kEvalPlanDays],
                                                              constants[kEvalPlanDaysDelta], &InfluenceOFP, 0);
                    r != 1)
                    return r;
                const float len1 = PathLengthOFP(*r1);
                // The extra distance of going by way of the side target. With 12 units to it, 20
                // on from there and 25 direct, the detour is 7. It is held to 0 so that a shorter
                // way round earns no bonus.
                const float detour = std::max(PathLengthOFP(*r3) + len1 - len2, 0.0f);
                const float danger = std::max(projected / std::max(t, 1.0f) - goal->m_targetPlanThreat, 0.0f);
                if (w - detour + 5.0f * danger < 0.0f) return 2;
                // Among accepted side plans the nearer one scores higher; its worth only decides
                // whether it is accepted.
                plan->score += 5.0f / std::max(len1, 1.0f);
                break;
            }
            case kFight:
                if (plan->GetPlanType() == 1) {
                    // The direct plan is refused while a brigade of the medium is in melee, so it
                    // can't pull the force out of it. Otherwise it gets 2 a step against 5 for
                    // type 2, which therefore wins at equal step counts.
                    if (AnyEngagedWithinOFP(force, side, 0.05f)) return 2;
                    plan->score += 2.0f;
                } else if (plan->GetPlanType() == 2) {
                    plan->score += 5.0f;
                } else {
                    return 2;
                }
                break;
            // Withdrawal lands here, and each step gets the same flat score whatever its length.
            default:
                plan->score += 5.0f;
                break;
            }
        }
        return 1;
    }();
    if (debugged) plat::DebugOutput(FormatString("\t=%.2f\n", static_cast<double>(plan->score)));
    return answer;
}
