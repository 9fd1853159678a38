// The defense manager's tasks: the goal that works a target's task, kept, cancelled or made;
// the requests of the pooled tasks; and the base each task is worked from.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <list>
#include <utility>
#include <vector>

#include "game/ai/KVAIForceDesc.h"
#include "game/ai/KVAIForceSelection.h"
#include "game/ai/KVAIGoalDefend.h"
#include "game/ai/KVAIGoalDefenseManager.h"
#include "game/ai/KVAIGoalOffense.h"
#include "game/ai/KVAIPointOfInterest.h"
#include "game/ai/KVAISession.h"
#include "game/brigades/KVBrigade.h"
#include "game/cities/KVCity.h"
#include "game/cities/KVEntityBuilding.h"
#include "game/factions/KVEntityFaction.h"
#include "game/factions/KVEntityFactionRelation.h"
#include "game/factions/KVEntityFactionType.h"
#include "game/nav/KVPathRegionGraph.h"
#include "game/nav/KVPathSearch.h"
#include "game/routes/KVRaidNode.h"
#include "game/routes/KVTradeRoute.h"
#include "game/world/KVCmdObject.h"
#include "game/world/KVWorldClock.h"
#include "game/world/KVWorldContext.h"
#include "game/world/KVWorldFactions.h"
#include "game/world/KVWorldGround.h"
#include "game/world/KVWorldObjects.h"
#include "game/world/KVWorldObject.h"
#include "game/world/KVWorldRules.h"
#include "platform/DebugOutput.h"
#include "rv3/core/RV3Exception.h"
#include "rv3/core/RV3StringUtils.h"

namespace {

// An offense task makes a new goal at most this often, in days.
constexpr float kOffenseSpacingDays = 20.0f;
// The AI's routes are built over days, as the player's are.
constexpr int32_t kAITradeRouteBuildFlag = 1;

// Both halves are needed: a reference must be valid and must also still lead to an object before
// it is dereferenced.
template <class Ref>
bool IsTaskLink(const Ref& ref) {
    return ref.IsValid() && ref.Get();
}

// Answers false for a goal that is not an offense goal, so callers need no cast of their own.
bool IsOffenseCommand(const KVAIGoal& goal, std::initializer_list<int32_t> commands) {
    const auto* offense = dynamic_cast<const KVAIGoalOffense*>(&goal);
    if (!offense) return false;
    const int32_t command = offense->GetCommand();
    return std::find(commands.begin(), commands.end(), command) != commands.end();
}

// Whether the live goal still works the task.
bool FitsTask(const KVAIGoal& goal, KVAIGoalDefenseManager::ManagedTask task) {
    using M = KVAIGoalDefenseManager;
    // StepManagedTask drops the live goal when this answers false, so a task and the commands
    // listed for it must agree with the command the goal was made with. Otherwise each new goal
    // would be dropped on the next step.
    const int32_t type = goal.GetGoalType();
    switch (task) {
        // A record without a task still keeps a raid goal that is under way; a goal of another
        // type is dropped.
        case M::kTaskNone:
        case M::kTaskRaid: return type == KVAIGoal::kGoalRaid;
        case M::kTaskDefend: return type == KVAIGoal::kGoalDefend;
        case M::kTaskCapture: return type == KVAIGoal::kGoalOffense && IsOffenseCommand(goal, {49, 57});
        case M::kTaskKill: return type == KVAIGoal::kGoalOffense && IsOffenseCommand(goal, {8});
        case M::kTaskBuild: return type == KVAIGoal::kGoalOffense && IsOffenseCommand(goal, {77});
        // Reinforce and mine share one command, so a change from one to the other keeps the same
        // goal.
        case M::kTaskReinforce:
        case M::kTaskMine: return type == KVAIGoal::kGoalOffense && IsOffenseCommand(goal, {55});
        // A trade route is created at once and has no goal to work it, so whatever goal the record
        // still holds is dropped.
        case M::kTaskTradeRoute: return false;
        default: return true;
    }
}

float SelectionStrength(const KVAIForceSelection& selection) { return selection.totals.GetTotal(); }

using ManagedRouteNode = RV3PtrListIterTypes::tracked_iterator<KVEntityBuilding>;

// The object's free node of the kind nearest the point, at which a route from it toward the point
// starts; empty when it has none.
ManagedRouteNode ManagedRouteEnd(KVCmdObject& object, const RV3Vector& point, bool naval) {
    // The search fills the node in place. A result that leads nowhere is turned into an empty
    // iterator, so that callers can test IsValid alone.
    ManagedRouteNode node;
    object.FindNearestRouteNode(node, point, naval);
    return node.IsValid() && node.Get() ? node : ManagedRouteNode();
}

// Whether a route could start at the object toward the point, over land or water.
bool ManagedHasRouteEnd(KVCmdObject& object, const RV3Vector& point) {
    return ManagedRouteEnd(object, point, false).IsValid() || ManagedRouteEnd(object, point, true).IsValid();
}

// A route node stands for the place it belongs to.
const KVCmdObject& ManagedPlaceOfNode(const KVEntityBuilding& node) {
    const KVCmdObject::Ref& container = node.GetContainer();
    if (container.IsValid() && container.Get()) return *container;
    return node;
}

}  // namespace

// Pooled tasks are put to the AI's pools as requests with a priority, while the others get a goal
// or a route directly. Capture is pooled for cities only; capturing anything else makes an offense
// goal.
bool KVAIGoalDefenseManager::IsPooledTask(const KVCmdObject* object, ManagedTask task) {
    if (task == kTaskRaid || task == kTaskBlockade) return true;
    return task == kTaskCapture && object && object->IsKindOf(KVWorldObject::kTypeCity);
}

// Takes one target a step further. It answers 2 when the point, record, world, an own base or a
// new offense goal is lacking, and 1 otherwise, also when it merely waits or a trade route could
// not be made. An unrecognized task raises an exception.
int KVAIGoalDefenseManager::StepManagedTask(const POIRef& poi) {
    if (!IsTaskLink(poi) || !poi->HasObject()) return 2;
    KVAITargetRecord* record = poi->GetTargetData(false);
    KVWorldContext* world = GetWorld();
    if (!record || !world) return 2;
    const float now = world->Clock().GetGameDay();

    // 1. A goal already at work: kept while it fits, else dropped.
    if (record->assignment == 0) {
        // Assignment 0 means that a goal is at work and 2 that none is. If the goal has gone, the
        // record is freed here and the same call goes on to look for a new way to work the task.
        if (!IsTaskLink(record->assignedGoal)) {
            record->assignment = 2;
        } else {
            KVAIGoal& goal = *record->assignedGoal;
            if (FitsTask(goal, record->task)) {
                // The confirm day moves on with every step that finds the goal alive. The spacing
                // of offense goals is therefore counted from the last day the goal was seen at
                // work, not from the day it was made.
                if (goal.GetGoalType() == kGoalDefend) record->defendConfirmDay = now;
                else if (goal.GetGoalType() == kGoalOffense) record->offenseConfirmDay = now;
                // A target that a goal already works must not compete in the pools as well.
                AI().Pools().WithdrawRequests(kPoolBoth, m_faction, poi);
                return 1;
            }
            // A defend goal belongs to a base and can hold several targets, so only this one is
            // taken out of it. Cancelling it would leave the base's other targets without their
            // goal. Other goals serve this target alone and are cancelled.
            if (auto* defend = goal.GetGoalType() == kGoalDefend ? dynamic_cast<KVAIGoalDefend*>(&goal) : nullptr)
                defend->RemoveTarget(poi->object->GetID());
            else goal.Cancel();
            record->assignedGoal.Reset();
            record->assignment = 2;
        }
    }

    if (record->task == kTaskNone) {
        record->assignment = 2;
        AI().Pools().WithdrawRequests(kPoolBoth, m_faction, poi);
        return 1;
    }

    const int32_t self = m_faction->GetIndex();
    if (IsPooledTask(poi->object.Get(), record->task)) {
        const POIRef base = FindTaskBase(*record);
        // FindTaskBase may come back empty. Then nothing is requested, and the next step searches
        // again.
        if (!IsTaskLink(base) || !base->HasObject() || base->object->GetFactionIndex() != self) return 2;
        KVCmdObject& baseObject = *base->object;
        const auto* city = baseObject.IsKindOf(KVWorldObject::kTypeCity) ? dynamic_cast<const KVCity*>(&baseObject)
                                                                         : nullptr;
        // What the base could send: the threat of the troops inside it plus, for a city, the
        // recruits it can still raise. A fort adds no recruits.
        const float forces = GetContainedThreat(baseObject, world->Rules().GetBrigadeThreatTable().data()) +
                             (city ? city->GetAvailableRecruits() : 0.0f);
        // The floor of 20 keeps a weakly defended target from inflating the ratio and rules out a
        // division by zero. With forces of 50 and a defense of 10 the ratio is 50 / 20 = 2.5, not
        // 5.
        const float ratio = forces / std::max(20.0f, record->defense);
        const int pool = record->playerOwned ? kPoolPlayer : kPoolOthers;
        if (record->task == kTaskRaid) {
            const float deterrence = world->Rules().GetAIDifficulty().threatRaidDeterrence;
            // A higher deterrence makes the defense count for less. A value of 60 against a
            // defense of 40 with deterrence 2 gives 60 - 20 = 40. The result is negative when the
            // defense outweighs the value, and so is the priority then.
            const float pressure = record->value - record->defense / deterrence;
            const int32_t player = world->Factions().GetPlayerFactionIndex();
            float hostility = 0.0f;
            // Without a player faction, or when this faction is the player's, hostility stays 0
            // and the raid keeps a quarter of its weight.
            if (player >= 0 && player != self)
                hostility = world->Factions()
                                .GetFactionRelation(static_cast<uint32_t>(player), static_cast<uint32_t>(self))
                                .hostility;
            // The force factor is 0 up to a ratio of 0.25, 1 at 1.5 and capped at 1.2 from 1.75
            // on. With hostility 0.5, pressure 40 and ratio 1.5 the priority is 0.625 * 40 * 1 =
            // 25.
            const float priority = (0.25f + 0.75f * hostility) * pressure *
                                   std::min(1.2f, std::max((ratio - 0.25f) / 1.25f, 0.0f));
            AI().Pools().UpdateRequest(pool, m_faction, poi, kTaskRaid, base->object, priority);
            return 1;
        }
        if (record->task == kTaskCapture) {
            // The curve is steeper than for a raid: 0 up to a ratio of 0.25, 1 at a ratio of 1,
            // and capped at 1.5 from 1.375 on.
            const float priority = record->value * std::min(1.5f, std::max((ratio - 0.25f) / 0.75f, 0.0f));
            AI().Pools().UpdateRequest(pool, m_faction, poi, kTaskCapture, base->object, priority);
            return 1;
        }
        RV3_THROW(RV3Exception, "Unknown managed task", "KVAIGoalDefenseManager");
    }

    // The target may have had a pooled task before. Its old requests are withdrawn so that the
    // pools do not act on a task it no longer has.
    AI().Pools().WithdrawRequests(kPoolBoth, m_faction, poi);
    switch (record->task) {
        case kTaskTradeRoute: {
            const POIRef base = FindTaskBase(*record);
            if (!IsTaskLink(base) || !base->HasObject() || base->object->GetFactionIndex() != self) return 2;
            // Once the route is made the task is cleared, or the next step would ask for another.
            // On failure the task stays and is tried again on a later step.
            if (MakeTradeRoute(*poi->object, *base->object)) {
                record->task = kTaskNone;
                record->assignment = 2;
            }
            return 1;
        }
        case kTaskDefend: {
            const POIRef base = FindTaskBase(*record);
            if (!IsTaskLink(base) || !base->HasObject() || base->object->GetFactionIndex() != self) return 2;
            // Defend goals are looked up by the base's ID, so targets defended from one base share
            // a goal, and a new one is made only when the base has none.
            auto* defend = dynamic_cast<KVAIGoalDefend*>(m_faction->FindDefendGoal(base->object->GetID()));
            if (!defend) defend = new KVAIGoalDefend(m_faction, m_self, base->object);
            defend->AddTarget(poi->object);
            m_managedGoals[static_cast<uint32_t>(defend->GetId())] = poi;
            record->assignedGoal = defend->GetSelf();
            record->assignment = 0;
            return 1;
        }
        case kTaskCapture:
        case kTaskKill:
        case kTaskBuild:
        case kTaskReinforce:
        case kTaskMine: {
            // The wait is tested before the base search, which is the costly part. A goal last
            // confirmed on day 100 blocks a new one through day 120. All five tasks share this one
            // day, so changing the task does not shorten the wait.
            if (!(now - record->offenseConfirmDay > kOffenseSpacingDays)) return 1;
            const int32_t command = record->task == kTaskCapture ? kCommandCapture
                                    : record->task == kTaskKill  ? kCommandAttack
                                    : record->task == kTaskBuild ? kCommandConstruct
                                                                 : kCommandEnter;
            const POIRef base = FindTaskBase(*record);
            if (!IsTaskLink(base) || !base->HasObject() || base->object->GetFactionIndex() != self) return 2;
            KVAIGoal* goal = MakeOffenseGoal(base->object, command, poi->object);
            if (!goal) return 2;
            m_managedGoals[static_cast<uint32_t>(goal->GetId())] = poi;
            record->assignedGoal = goal->GetSelf();
            record->assignment = 0;
            // Stamping the day here starts the spacing even if the goal ends before the next step
            // can confirm it.
            record->offenseConfirmDay = now;
            return 1;
        }
        default:
            RV3_THROW(RV3Exception, "Cannot create ai goal. Unrecognized task.", "KVAIGoalDefenseManager");
    }
}

namespace {

// The regions a troop stands in and beside: its nearby regions, which start from its own; a
// caravan keeps none, and stands in its own region alone.
std::vector<const KVPathRegion*> RegionsAround(const KVAIPointOfInterest& target, const KVBrigade& brigade) {
    const std::vector<KVPathRegion*>& nearby = brigade.GetNearbyRegions();
    std::vector<const KVPathRegion*> regions(nearby.begin(), nearby.end());
    // The point's own region stands in when the brigade reports none.
    KVPathRegion* own = brigade.GetPathRegion() ? brigade.GetPathRegion() : target.region;
    // The own region is added only when missing, so no region is listed twice, and it goes first
    // to keep the order from near to far.
    if (own && std::find(regions.begin(), regions.end(), own) == regions.end()) regions.insert(regions.begin(), own);
    return regions;
}

// Answers null for an empty reference and for an occupant that is not a command object; the
// caller's filter drops both.
KVCmdObject* OccupantObject(const KVPathRegion::ObjectRef& ref) {
    return ref.IsValid() ? dynamic_cast<KVCmdObject*>(KVWorldObject::Of(ref.Get())) : nullptr;
}

}  // namespace

void KVAIGoalDefenseManager::CollectTaskBaseCandidates(POITargetData& record, std::vector<POIRef>& out) {
    out.clear();
    KVAIPointOfInterest* target = record.owner;
    if (!target || !target->HasObject()) return;
    const int32_t self = m_faction->GetIndex();
    // A place can come up more than once, for instance through several neighbouring regions. This
    // list makes sure it is offered and scored once.
    std::vector<const KVCmdObject*> met;
    const auto consider = [&](KVCmdObject* candidate, bool known) {
        // The places a force can be gathered in and sent from.
        if (!candidate || candidate == target->object.Get() || candidate->GetFactionIndex() != self) return;
        if (!candidate->IsKindOf(KVWorldObject::kTypeCity) && !candidate->IsKindOf(KVWorldObject::kTypeFort)) return;
        if (std::find(met.begin(), met.end(), candidate) != met.end()) return;
        // Noted before its point is looked up, so a place without a point is not looked up again.
        met.push_back(candidate);
        KVCmdObject::Ref ref;
        candidate->GetTrackedSelf(ref);
        // A known place is only looked up and is left out when it has no point; the other case may
        // add a point for it.
        const POIRef poi = known ? FindPOI(candidate->GetID()) : AddObjectPOI(ref, false);
        if (IsTaskLink(poi)) out.push_back(poi);
    };
    if (const auto* brigade = dynamic_cast<const KVBrigade*>(target->object.Get())) {
        // A troop is worked from the places around it that the manager already knows.
        for (const KVPathRegion* region : RegionsAround(*target, *brigade)) {
            consider(OccupantObject(region->GetCity()), true);
            for (const KVPathRegion::ObjectRef& building : region->GetBuildings())
                consider(OccupantObject(building), true);
        }
        // A troop with no known place around it gets no candidates at all. It does not fall back
        // on the faction's whole list below.
        return;
    }
    for (const KVEntityFaction::CityRef& city : m_faction->GetCities())
        if (IsTaskLink(city)) consider(city.Get(), false);
    for (const KVEntityFaction::BuildingRef& building : m_faction->GetBuildings())
        if (IsTaskLink(building)) consider(building.Get(), false);
}

KVAIGoal::POIRef KVAIGoalDefenseManager::FindTaskBase(POITargetData& record) {
    KVAIPointOfInterest* target = record.owner;
    if (!target || !target->HasObject()) return {};
    // An own city works its tasks from itself without any scoring. A trade route is the exception,
    // since it needs a second place at its other end.
    if (target->object->GetFactionIndex() == m_faction->GetIndex() &&
        target->object->IsKindOf(KVWorldObject::kTypeCity) && record.task != kTaskTradeRoute)
        return target->self;
    std::vector<POIRef> candidates;
    CollectTaskBaseCandidates(record, candidates);
    POIRef best;
    // Starting from 0 with a strict comparison means that scores of 0 and below both refuse a
    // base, and that the first of two equal bases wins. When no base scores above 0 the result is
    // empty, which callers must test.
    float bestScore = 0.0f;
    for (const POIRef& poi : candidates) {
        const float score = ScoreTaskBase(record, poi);
        if (score > bestScore) {
            bestScore = score;
            best = poi;
        }
    }
    return best;
}

// Scores are comparable only between bases for the same task, since each task has its own scale. A
// refusal is 0 or -1, and FindTaskBase treats the two alike.
float KVAIGoalDefenseManager::ScoreTaskBase(POITargetData& record, const POIRef& base) {
    KVAIPointOfInterest* target = record.owner;
    KVWorldContext* world = GetWorld();
    if (!target || !IsTaskLink(base) || !base->HasObject() || !world) return 0.0f;
    KVCmdObject& baseObject = *base->object;
    const POITargetData* baseRecord = base->GetTargetData(false);
    // This is the straight line between the two points, not the length of a path.
    const float distance = std::sqrt(target->position.DistanceSquared(base->position));
    if (baseObject.IsKindOf(KVWorldObject::kTypeFort)) {
        const auto* fort = dynamic_cast<const KVEntityBuilding*>(&baseObject);
        // A fort still under construction cannot serve as a base for any task.
        if (fort && fort->GetConstructionStage() < 1.0f) return 0.0f;
    }
    // A base that is itself under a defend task is kept from sending its forces away. Only the
    // defend and trade route tasks ignore this.
    const bool baseDefends = baseRecord && baseRecord->task == kTaskDefend;
    auto* city = baseObject.IsKindOf(KVWorldObject::kTypeCity) ? dynamic_cast<KVCity*>(&baseObject) : nullptr;
    const float* threatTable = world->Rules().GetBrigadeThreatTable().data();
    // Measures what strength the base could provide for a role. The same worth is entered as
    // preferred and as required, and the total of the resulting selection is returned. The second
    // role is left out when its worth is not positive, as happens when a raid needs no more than
    // its base strength.
    const auto gather = [&](int32_t role, float worth, int32_t secondRole = 0, float secondWorth = 0.0f) {
        KVAINeeds needs;
        needs.preferred.AddToRole(role, worth);
        needs.required.AddToRole(role, worth);
        if (secondRole != 0 && secondWorth > 0.0f) {
            needs.preferred.AddToRole(secondRole, secondWorth);
            needs.required.AddToRole(secondRole, secondWorth);
        }
        return SelectionStrength(
            FindMostNeededRole(base->object, needs, std::numeric_limits<uint32_t>::max(), 0));
    };
    const int32_t self = m_faction->GetIndex();
    switch (record.task) {
        case kTaskDefend: return 1000.0f - distance;
        case kTaskCapture: {
            if (baseDefends) return -1.0f;
            // The strength the capture calls for: the recorded threat, a margin of 10, the troops
            // inside and a twentieth of a city's or fort's hit points. Threat 30, troops 20 and
            // 400 hit points give 30 + 10 + 20 + 20 = 80.
            float need = record.threat + 10.0f + (target->HasObject() ? GetContainedThreat(*target->object, threatTable)
                                                                     : 0.0f);
            if (target->HasObject() && (target->object->IsKindOf(KVWorldObject::kTypeCity) ||
                                        target->object->IsKindOf(KVWorldObject::kTypeFort)))
                if (const auto* place = dynamic_cast<const KVHabitation*>(target->object.Get()))
                    need += place->GetHitPoints() / 20.0f;
            // Supplies must cover five times the need, so a need of 80 calls for 400.
            if (baseObject.GetSupplies() < 5.0f * need) return -1.0f;
            // Twice the need is asked for, while the shortfall below is measured against the need
            // itself. With 60 gathered for a need of 80, 20 are lacking.
            const float gathered = gather(KVAIForceDesc::kSieger, 2.0f * need);
            const float lacking = need - gathered;
            if (!city) return -1.0f;
            // The recruits beyond the garrison's threat must cover half of what is lacking, here
            // 10 for a shortfall of 20. Only cities get this far, because a fort has no recruits
            // to fill the gap.
            if (city->GetAvailableRecruits() - city->GetGarrisonThreat() < 0.5f * lacking) return -1.0f;
            // Distance plays no part in this score. Supplies of 400 and 60 gathered give 80 + 60 =
            // 140, and the floor of 1 keeps a base that must recruit everything above zero.
            return baseObject.GetSupplies() / 5.0f + std::max(gathered, 1.0f);
        }
        case kTaskMine: {
            if (baseDefends) return -1.0f;
            // Either the base already has some miner strength, or the faction has at least 10 of
            // income to spare and the base is a city with 20 recruits to raise one.
            if (!(gather(KVAIForceDesc::kMiner, 40.0f) > 0.0f) &&
                !(m_faction->GetIncome() - m_faction->GetExpenses() >= 10 && city &&
                  city->GetAvailableRecruits() >= 20.0f))
                return -1.0f;
            return 1000.0f - distance;
        }
        case kTaskRaid: {
            if (!baseRecord || baseDefends) return 0.0f;
            auto* node = target->HasObject() && target->object->IsKindOf(KVWorldObject::kTypeRaidNode)
                             ? dynamic_cast<KVRaidNode*>(target->object.Get())
                             : nullptr;
            if (!node) RV3_THROW(RV3Exception, "Error raid task assigned to non-raid POI.", "KVAIGoalDefenseManager");
            // A node that already has a raid goal takes no second one, so every base scores 0 for
            // it.
            if (IsTaskLink(node->GetRaidGoal())) return 0.0f;
            const std::string baseName = ToUTF8(baseObject.GetDisplayName());
            plat::DebugOutput(FormatString("Evaluating raid base. Node: %d, Base: %d, %s\n",
                                           static_cast<int32_t>(node->GetID()),
                                           static_cast<int32_t>(baseObject.GetID()), baseName.c_str()));
            const KVTuning& tuning = world->Rules().GetTuning();
            const float daysInYear = tuning.daysInYear > 0.0f ? tuning.daysInYear : 360.0f;
            // The year is split into four equal parts and the value runs from 0 up to, but not
            // including, 4. In a year of 360 days, day 450 is day 90 of its year and gives 1.0.
            const float season = std::fmod(world->Clock().GetGameDay(), daysInYear) / (daysInYear / 4.0f);
            const float ratio = world->Rules().GetAIDifficulty().raidThreatRatio;
            // The clamp keeps the raid between 10 and 250 however weak or strong the node is. The
            // force wanted in full is this strength times the difficulty's ratio.
            const float strength = std::max(10.0f, std::min(node->GetThreat(), 250.0f));
            const float need = strength * ratio;
            const KVEntityFactionType* type = m_faction->GetType();
            const float baseSupply = baseObject.GetSupplies();
            // Food for the march grows with strength and travel time. Strength 40, travel 4 and a
            // consumption of 0.5 give 60 * 4 * 0.5 = 120.
            const auto minimumSupply = [&](float travel) {
                return std::max(1.5f * strength, 10.0f) * travel * tuning.unitSupplyConsumption;
            };
            // Where the march needs no food, or the raid no force, the base holds enough whatever
            // it holds: its share is full rather than 0 / 0, which would score the base as no
            // number and drop it.
            const auto supplyShare = [&](float minimum) {
                return minimum > 0.0f ? std::min(baseSupply / minimum, 1.5f) : 1.5f;
            };
            const auto forceShare = [&](float gathered) {
                return need > 0.0f ? std::min(gathered / need, 1.0f) : 1.0f;
            };
            const float garrison = city ? city->GetGarrisonThreat() : 0.0f;
            // The sea route is chosen whenever all of these hold, and each path in this block
            // returns. A refusal here is therefore final for the base, and the land raid below is
            // not tried instead.
            if (node->HasLandingPoint() && type && type->CanBuildTriremes() && city && city->IsCoastal()) {
                plat::DebugOutput(FormatString("\tAmphibious Raid. Dist: %.2f, Season %.2f\n",
                                               static_cast<double>(distance), static_cast<double>(season)));
                // Sailing is limited to the middle of the year: in a year of 360 days, from day 90
                // through day 315.
                if (season > 3.5f || season < 1.0f) return -1.0f;
                // A raid node is no faction's, so it cannot be what decides who sails: the ships
                // leave from the base, which must be held by this faction (as the raid's maker
                // requires of its home).
                if (baseObject.GetFactionIndex() != self) return -1.0f;
                // Ships are reckoned at three times the pace of the land march below: a distance
                // of 150 takes 10 here and would take 30 there.
                const float travel = distance / 15.0f;
                const float minimum = minimumSupply(travel);
                plat::DebugOutput(FormatString("\tTravel Time: %.2f, Min Food %.2f, Base Food: %.2f\n",
                                               static_cast<double>(travel), static_cast<double>(minimum),
                                               static_cast<double>(baseSupply)));
                if (baseSupply < minimum) return -1.0f;
                const float gathered = gather(KVAIForceDesc::kRaider, strength, KVAIForceDesc::kRaiderSupport,
                                              need - strength);
                // This turns negative when more was gathered than the strength calls for, and the
                // recruit test below then becomes easier to pass.
                const float toBuy = strength - gathered;
                if (city->GetAvailableRecruits() - garrison < 0.75f * toBuy) return -1.0f;
                // One ship is counted for each 30 of strength to buy, rounded up, less the
                // carriers already counted for the city. Buying 70 takes 3 ships; with 1 at hand,
                // 2 are missing. The floor of 0 keeps surplus carriers from lowering the costs
                // below.
                const float ships = std::max(std::ceil(toBuy / 30.0f) - static_cast<float>(CountMovingTroopCarriers(*city)),
                                             0.0f);
                // Each missing ship needs 75 of income above expenses and 10 recruits beyond the
                // garrison. For 2 ships that is 150 and 20.
                if (static_cast<float>(m_faction->GetIncome()) <
                        static_cast<float>(m_faction->GetExpenses()) + 75.0f * ships ||
                    city->GetAvailableRecruits() - garrison < 10.0f * ships)
                    return -1.0f;
                // Force gives up to 100 points, food up to 75 and nearness up to 50. Half the
                // needed force, exactly the minimum food and a distance of 200 give 50 + 50 + 25 =
                // 125. Beyond 400 the last part subtracts.
                const float score = forceShare(gathered) * 100.0f +
                                    supplyShare(minimum) * 50.0f + (400.0f - distance) / 400.0f * 50.0f;
                plat::DebugOutput(FormatString("\tScore: %.2f\n", static_cast<double>(score)));
                return score;
            }
            // A land raid reaches less than 100, while the sea raid above has no fixed limit and
            // only loses points with distance.
            if (distance >= 100.0f) return 0.0f;
            const int32_t gamePhase = static_cast<int32_t>(world->Rules().GetGamePhase());
            // Before game phase 5 only the faction with index 7 may raid over land.
            if (gamePhase < 5 && self != 7) return -1.0f;
            plat::DebugOutput(FormatString("\tLand Raid. Dist: %.2f\n", static_cast<double>(distance)));
            const float travel = distance / 5.0f;
            const float minimum = minimumSupply(travel);
            plat::DebugOutput(FormatString("\tTravel Time: %.2f, Min Food %.2f, Base Food: %.2f\n",
                                           static_cast<double>(travel), static_cast<double>(minimum),
                                           static_cast<double>(baseSupply)));
            if (baseSupply < minimum) return -1.0f;
            const float gathered =
                gather(KVAIForceDesc::kRaider, strength, KVAIForceDesc::kRaiderSupport, need - strength);
            const float toBuy = strength - gathered;
            plat::DebugOutput(FormatString("\tAvailable Forces: %.2f, ThreatToPurchase: %.2f, Budget: %d/%d\n",
                                           static_cast<double>(gathered), static_cast<double>(toBuy),
                                           m_faction->GetIncome(), m_faction->GetExpenses()));
            // A fort passes the earlier tests but is refused here, since the missing strength has
            // to come from a city's recruits.
            if (!city || city->GetAvailableRecruits() - garrison < 0.75f * toBuy) return -1.0f;
            float reach = distance;
            if (baseObject.GetFactionIndex() != self) {
                reach = 2.0f * distance;
                plat::DebugOutput("\tNot Controlled");
            }
            // The scale matches the sea raid except that nearness is measured against 100: a reach
            // of 40 gives 30 points.
            const float score = forceShare(gathered) * 100.0f +
                                supplyShare(minimum) * 50.0f + (100.0f - reach) / 100.0f * 50.0f;
            plat::DebugOutput(FormatString("\tScore: %.2f\n", static_cast<double>(score)));
            return score;
        }
        case kTaskTradeRoute: {
            if (!target->HasObject()) return 0.0f;
            RV3PtrListIterTypes::tracked_iterator<KVTradeRoute> linked;
            baseObject.GetRoute(linked, static_cast<int32_t>(target->object->GetID()));
            // One route between two places is enough, so a base already linked to the target is
            // refused.
            if (linked.IsValid() && linked.Get()) return 0.0f;
            // Asked before the base is chosen, so that a base with no free node toward the target
            // does not win and then fail in MakeTradeRoute.
            if (!ManagedHasRouteEnd(baseObject, target->object->GetPosition())) return 0.0f;
            return baseObject.GetFactionIndex() == self ? 1000.0f - distance : 250.0f - distance;
        }
        default:
            // Kill, build and reinforce are scored here by nearness alone, once the base is free
            // of a defend task.
            if (baseDefends) return 0.0f;
            return 1000.0f - (baseObject.GetFactionIndex() != self ? 1.5f * distance : distance);
    }
}

// The caller files the new goal under its ID and keeps its self reference in the target's record,
// which is how later steps find it again.
KVAIGoal* KVAIGoalDefenseManager::MakeOffenseGoal(const CmdObjectRef& base, int32_t command,
                                                  const CmdObjectRef& target) {
    return new KVAIGoalOffense(m_faction, m_self, base, command, target);
}

// The route runs from the target's node nearest the base to the base's node nearest the target,
// both of one kind (land before water), along one path search, as the player's orders make one.
bool KVAIGoalDefenseManager::MakeTradeRoute(KVCmdObject& target, KVCmdObject& base) {
    KVWorldContext* world = GetWorld();
    if (!world) return false;
    const int32_t self = m_faction->GetIndex();
    // Land is tried first. Each failed test moves on to water, and the first kind that passes
    // makes the route and ends the loop, so one call makes at most one route.
    for (const bool naval : {false, true}) {
        const ManagedRouteNode start = ManagedRouteEnd(target, base.GetPosition(), naval);
        const ManagedRouteNode end = ManagedRouteEnd(base, target.GetPosition(), naval);
        // Both ends must exist for the same kind, and a single node cannot be both ends of a
        // route.
        if (!start.IsValid() || !end.IsValid() || start.Get() == end.Get()) continue;
        const KVCmdObject& from = ManagedPlaceOfNode(*start);
        const KVCmdObject& to = ManagedPlaceOfNode(*end);
        // Ownership is judged on the place that holds the node, not on the node itself, and both
        // places must be held by this faction.
        if (from.GetFactionIndex() != self || to.GetFactionIndex() != self) continue;
        // A route joins places of one own faction and refuses others by raising; a place the
        // faction captured keeps its natives as its own.
        if (from.GetOwnFactionIndex() != to.GetOwnFactionIndex()) continue;
        // The path may stay empty, when there is no region graph or the request yields no search.
        // The route is created all the same.
        std::list<KVPathSearch*> path;
        if (KVPathRegionGraph* graph = world->Ground().GetPathRegionGraph())
            // From gate to gate, as the route itself asks when it makes its own way: a node's own
            // place stands inside its building, where no path starts or ends.
            if (KVPathSearch* search = graph->RequestPath(start->GetExit(), end->GetExit(), naval, 1.0f, true,
                                                          true, true, nullptr, "AI Trade Route"))
                path.push_back(search);
        world->Objects().CreateTradeRoute(start->GetID(), end->GetID(), std::move(path), kAITradeRouteBuildFlag);
        return true;
    }
    // Neither kind worked. The caller leaves the task in place on this answer.
    return false;
}
