// What a goal's targets are worth, which brigade a city recruits for a force role, where a
// group meets its first enemy along a path, and the small tests the goal kinds share.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <list>
#include <vector>

#include "game/ai/KVAIGoal.h"
#include "game/ai/KVAIPlan.h"
#include "game/ai/KVAIPointOfInterest.h"
#include "game/brigades/KVBrigade.h"
#include "game/brigades/KVBrigadeType.h"
#include "game/cities/KVCity.h"
#include "game/cities/KVEntityBuilding.h"
#include "game/cities/KVEntityFarm.h"
#include "game/cities/KVEntityMine.h"
#include "game/cities/KVHabitation.h"
#include "game/commands/KVEntityCommand.h"
#include "game/commands/KVEntityCommandType.h"
#include "game/factions/KVEntityFaction.h"
#include "game/factions/KVFactionTaskForce.h"
#include "game/routes/KVTradeRoute.h"
#include "game/world/KVCmdObject.h"
#include "game/world/KVPathSamples.h"
#include "game/world/KVTuning.h"
#include "game/world/KVWorldContext.h"
#include "game/world/KVWorldRules.h"
#include "rv3/2d/RV3PathSegment.h"

namespace {

using Captive = KVBrigade::BrigadeCaptiveState;
using Subclass = KVBrigadeType::Subclass;

// 1 well below a, 0 well above b, one half halfway between.
float LogisticCurve(float a, float b, float x) { return 1.0f / (1.0f + std::exp(10.0f * (x - a) / (b - a) - 5.0f)); }

// Null covers both an empty target and a target point without an object, so callers need a single
// test.
KVCmdObject* TargetObject(const KVAISubPlan& step) {
    if (!step.target.IsValid() || !step.target->HasObject()) return nullptr;
    return step.target->object.Get();
}

// The order of the tests matters: what has become of the brigade outranks what kind it is. A
// surrendered or routing caravan gets the value of its state, and its trade route isn't looked at.
float BrigadeValue(const KVBrigade& brigade, const float* c) {
    const Captive captive = brigade.GetCaptiveState();
    // With 15 and 5 passed in falling order the curve rises with size, so larger surrendered
    // brigades are worth more. 5 units give about 0.21 times the constant, 10 units give 0.7 and
    // 15 units about 1.19.
    if (captive == Captive::Surrendered)
        return (LogisticCurve(15.0f, 5.0f, static_cast<float>(brigade.GetUnitCount())) + 0.2f) *
               c[KVAIGoal::kSurrenderedValue];
    if (captive == Captive::Routing) return c[KVAIGoal::kRoutingValue];
    if (brigade.IsOfSubclass(Subclass::Worker) || captive == Captive::Slave) return c[KVAIGoal::kWorkerValue];
    if (brigade.IsOfSubclass(Subclass::Migrant)) return c[KVAIGoal::kMigrantValue];
    if (brigade.IsOfSubclass(Subclass::Escort)) return 10.0f;
    // Past this line the brigade is a caravan, which the trade route lookup below relies on.
    if (brigade.IsOfSubclass(Subclass::Sheep) || !brigade.IsOfSubclass(Subclass::Caravan)) return 1.0f;
    const auto& route = brigade.GetTradeRoute();
    // A caravan without a route, or with a disrupted one, keeps a quarter of the oxcart value.
    const bool running = route.IsValid() && route.Get() && !route->IsDisrupted();
    return c[KVAIGoal::kOxcartValue] * (running ? 1.0f : 0.25f);
}

float FarmValue(const KVEntityFarm& farm, int commandKind, const float* c) {
    // A farm's stores are weighed in GetSupplyValue, so picking up cargo earns nothing here.
    if (commandKind == KVEntityCommandType::kPickupCargo) return 0.0f;
    // Burning pays nothing once the active burn is at its full 1.0 or more than three quarters are
    // already burnt; exactly 0.75 still counts.
    if (commandKind == KVEntityCommandType::kBurnCrops &&
        (farm.GetActiveBurnLevel() >= 1.0f || farm.GetBurnLevel() > 0.75f))
        return 0.0f;
    return c[KVAIGoal::kFarmValue];
}

float MineValue(const KVEntityMine& mine, const float* c) {
    const auto* type = dynamic_cast<const KVEntityMineType*>(mine.GetBuildingType());
    // A negative capacity is raised to 0 before the cast, as it would otherwise wrap to a huge
    // unsigned number. A missing type also ends as 0, which the next test catches before the
    // division.
    const uint32_t capacity = type ? static_cast<uint32_t>(std::max(type->GetUnitCapacity(), 0)) : 0u;
    // A mine that holds nobody is worth nothing to fill.
    if (capacity == 0) return 0.0f;
    // The value grows with how full the mine is: 30 contained units in a mine for 40 give 0.75 of
    // the constant, and an empty mine gives 0.
    return c[KVAIGoal::kMineValue] * static_cast<float>(mine.CountContainedUnits(false)) / static_cast<float>(capacity);
}

float CityValue(const KVCity& city, const float* c) {
    if (city.GetWalls() <= 0.0f) return c[KVAIGoal::kUndefendedCityValue];
    // While walls stand the city is worth at most three quarters of an undefended one, less the
    // more hit points it has. At 100 hit points the factor is 0.5 * 0.75 = 0.375, and from 200 up
    // it is 0.
    return c[KVAIGoal::kUndefendedCityValue] * std::max(1.0f - city.GetHitPoints() / 200.0f, 0.0f) * 0.75f;
}

// The tuning of the object's session; null without one.
const KVTuning* TuningOf(const KVCmdObject& object) {
    const KVWorldContext* world = object.GetWorld();
    return world ? &world->Rules().GetTuning() : nullptr;
}

}  // namespace

// Picks the valuation by the target's object type, then confirms the class by cast, so an object
// whose type and class disagree mostly scores 0 instead of being misread. commandKind matters to
// farms alone and margin to shrines alone. Without a target object or constants the value is 0.
float KVAIGoal::GetTargetValue(const KVAISubPlan& step, int commandKind, float margin) const {
    KVCmdObject* target = TargetObject(step);
    const float* c = GetConstants();
    if (!target || !c) return 0.0f;
    switch (target->GetObjectType()) {
    case KVWorldObject::kTypeBrigade:
        if (const auto* brigade = dynamic_cast<const KVBrigade*>(target)) return BrigadeValue(*brigade, c);
        return 0.0f;
    case KVWorldObject::kTypeFarm:
        if (const auto* farm = dynamic_cast<const KVEntityFarm*>(target)) return FarmValue(*farm, commandKind, c);
        return 0.0f;
    case KVWorldObject::kTypeShrine: {
        const auto* shrine = dynamic_cast<const KVEntityBuilding*>(target);
        const float reach = shrine ? shrine->GetStageBuffRange() : 0.0f;
        // A shrine gets its full value when margin plus 5 exceeds its buff range, else a quarter.
        // For a range of 20, a margin of 16 gives full value and a margin of 15 does not, since
        // the comparison is strict.
        return c[kShrineValue] * (margin + 5.0f > reach ? 1.0f : 0.25f);
    }
    case KVWorldObject::kTypeMine:
        if (const auto* mine = dynamic_cast<const KVEntityMine*>(target)) return MineValue(*mine, c);
        return 0.0f;
    case KVWorldObject::kTypeFort:
        return 0.0f;
    case KVWorldObject::kTypeCity:
        if (const auto* city = dynamic_cast<const KVCity*>(target)) return CityValue(*city, c);
        return 0.0f;
    case KVWorldObject::kTypeOutpost:
        return c[kOutpostValue];
    default:
        return 0.0f;
    }
}

// Rates what the target's supplies would do for the step's whole group: nothing if the group is
// full or needs none, otherwise up to 10 points, with a farm able to add more for its yield. The
// target type then decides whether those points count.
float KVAIGoal::GetSupplyValue(const KVAISubPlan& step) const {
    KVCmdObject* target = TargetObject(step);
    if (!target || !GetConstants()) return 0.0f;
    const float held = target->GetCargo(KVCmdObject::kCargoSupplies);
    if (held <= 0.0f) return 0.0f;
    float supplies = 0.0f, capacity = 0.0f, need = 0.0f, days = 0.0f;
    step.GetSupplyState(supplies, capacity, need, days);
    // Room for less than one unit of supplies counts as full. The capacity test also guards the
    // division below.
    if (capacity <= 0.0f || capacity - supplies < 1.0f || need <= 0.0f) return 0.0f;
    const float taken = std::min(held, capacity - supplies);
    // The share of capacity that could be filled scores from 0 at one fifth to 10 at one half and
    // above. With capacity 100, 60 in stock and 50 held by the target, 40 can be taken: (0.4 -
    // 0.2) / 0.3 * 10 is about 6.7.
    const float value = std::min(std::max(taken / capacity - 0.2f, 0.0f), 0.3f) / 0.3f * 10.0f;
    switch (target->GetObjectType()) {
    case KVWorldObject::kTypeBrigade:
        return target->IsCombatant() ? 0.0f : value;
    case KVWorldObject::kTypeFarm: {
        const auto* farm = dynamic_cast<const KVEntityFarm*>(target);
        const float yield = farm ? farm->GetFoodRate() : 0.0f;
        // A farm whose food rate beats the group's daily need by more than 2 earns the excess on
        // top, without a cap: a rate of 9 against a need of 4 adds 3.
        return value + std::max(yield - need - 2.0f, 0.0f);
    }
    case KVWorldObject::kTypeFort:
        return target->GetFactionIndex() == m_faction->GetIndex() ? value : 0.0f;
    case KVWorldObject::kTypeCity: {
        const auto* city = dynamic_cast<const KVCity*>(target);
        if (!city) return 0.0f;
        // Another faction's city counts only while its walls are below 1; the faction's own city
        // counts whatever its walls.
        return city->GetWalls() < 1.0f || city->GetFactionIndex() == m_faction->GetIndex() ? value : 0.0f;
    }
    default:
        return 0.0f;
    }
}

// This doesn't just choose: on success the brigade has been created in the city. An empty
// reference is the answer for a home that is no city, for no recruits, or when no type qualifies.
RV3PtrListIterTypes::tracked_iterator<KVBrigade> KVAIGoal::SelectBrigadeForRole(const CmdObjectRef& home, int role) {
    using BrigadeRef = RV3PtrListIterTypes::tracked_iterator<KVBrigade>;
    if (!home.IsValid() || !home.Get() || !home->IsKindOf(KVWorldObject::kTypeCity)) return BrigadeRef();
    auto* city = dynamic_cast<KVCity*>(home.Get());
    if (!city || city->GetAvailableRecruits() <= 0.0f) return BrigadeRef();
    KVEntityFaction* owner = city->GetOwnFaction();
    const KVWorldContext* world = city->GetWorld();
    if (!owner || !world) return BrigadeRef();
    // Recruits already asked for are set aside, so this can be negative even though the raw count
    // passed the test above. A negative rest rules out each type that costs recruits.
    const float recruits = city->GetAvailableRecruits() - city->GetRecruitDemand();
    const KVWorldRules& rules = world->Rules();
    const bool phalangites = rules.CanBuild(KVWorldRules::kUnlockPhalangites);
    const bool catapults = rules.CanBuild(KVWorldRules::kUnlockCatapults);
    const std::vector<KVBrigadeType*>& types = owner->GetBrigadeTypes();
    int32_t best = -1;
    // Starting at 0 with a strict comparison below means a type must score above 0 for the role,
    // and on a tie the earlier type in the faction's list stays.
    float bestValue = 0.0f;
    for (size_t i = 0; i < types.size(); ++i) {
        const KVBrigadeType* type = types[i];
        // Skipped and null entries still use up their index, because the position in this list is
        // what CreateBrigade receives.
        if (!type || type->IsWaterUnit()) continue;
        if (!phalangites && type->GetDefinition().threatclass == KVBrigadeType::ThreatClass::Phalangite) continue;
        if (!catapults && type->GetSubclass() == Subclass::Catapult) continue;
        const int32_t units = type->GetBaseUnitCount();
        // The city needs recruits for a first batch, not the full brigade: a quarter of it rounded
        // up, but at least 5 men or the whole brigade if smaller. 40 units need 10, 12 units need
        // 5 and 3 units need 3.
        const int32_t batch = std::max(static_cast<int32_t>(std::ceil(static_cast<float>(units) * 0.25f)), std::min(units, 5));
        if (recruits < type->GetConstant(KVBrigadeType::kRecruitsPerMan) * static_cast<float>(batch)) continue;
        const float value = type->GetAIRoleScore(role);
        if (value > bestValue) {
            best = static_cast<int32_t>(i);
            bestValue = value;
        }
    }
    if (best < 0) return BrigadeRef();
    KVBrigade* made = city->CreateBrigade(static_cast<uint32_t>(best));
    if (!made) return BrigadeRef();
    // The city lists each brigade it makes among its home brigades.
    for (const BrigadeRef& brigade : city->GetHomeBrigades())
        if (brigade.IsValid() && brigade.Get() == made) return brigade;
    return BrigadeRef();
}

// The result is in distance, as the return value is 1 on every path. It holds the first sampled
// distance at which an armed enemy is close enough, or -1 if there is no path, no contact, or the
// target is reached first.
int KVAIGoal::FindPathContact(float& distance, const RV3PathSegment* path, float reach,
                              const std::list<POIRef>& enemies, const POIRef& target) const {
    distance = -1.0f;
    if (!path) return 1;
    // The length runs from this segment to the end of the chain, so contacts beyond the first
    // segment are found too.
    const float length = path->GetLength() + (path->GetNext() ? path->GetNext()->LengthToEnd() : 0.0f);
    if (length <= 0.0f) return 1;
    const KVBrigade* aimed = target.IsValid() ? target->GetBrigade() : nullptr;
    const int64_t samples = KVPathSampleCount(0.0f, length, 1.0f);
    for (int64_t k = 0; k < samples; ++k) {
        const float c = static_cast<float>(k);
        RV3Vector at;
        if (!path->GetPointAtDistance(c, at)) continue;
        // The target is tested before the enemies at each sample, so an enemy in reach at the same
        // sample as the target is not reported.
        if (aimed) {
            const float near = reach + aimed->GetFootprintRadius();
            if (at.DistanceSquared(aimed->GetPosition()) < near * near) return 1;
        }
        for (const POIRef& enemy : enemies) {
            if (!enemy.IsValid() || (target.IsValid() && enemy.Get() == target.Get())) continue;
            const KVBrigade* brigade = enemy->GetBrigade();
            const KVBrigadeType* type = brigade ? brigade->GetBrigadeType() : nullptr;
            if (!brigade) continue;
            // Brigades that can't fight back don't count as contact: those without an attack
            // value, those routing, surrendered or enslaved, and those with no morale left.
            if (!type || (type->GetMeleeAttack() <= 0.0f && type->GetRangedAttack() <= 0.0f)) continue;
            const Captive captive = brigade->GetCaptiveState();
            if (captive == Captive::Routing || captive == Captive::Surrendered || captive == Captive::Slave) continue;
            if (brigade->GetMorale() <= 0.0f) continue;
            // Squared distances spare a root per sample. With a reach of 5 and a footprint of 3
            // the limit is 9, so contact needs a squared distance under 81.
            const float near = reach + brigade->GetFootprintRadius() + 1.0f;
            if (at.DistanceSquared(brigade->GetPosition()) < near * near) {
                distance = c;
                return 1;
            }
        }
    }
    return 1;
}

// When the holder has fewer than 10 supplies, brigades that eat from them count for about a third:
// a threat of 12 becomes 3.96. Brigades that consume none keep their full threat.
float GetContainedThreat(const KVCmdObject& holder, const float* table) {
    const float share = holder.GetCargo(KVCmdObject::kCargoSupplies) < 10.0f ? 0.33f : 1.0f;
    float threat = 0.0f;
    for (const KVCmdObject::Ref& object : holder.GetContents()) {
        if (!object.IsValid() || !object.Get() || !object->IsKindOf(KVWorldObject::kTypeBrigade)) continue;
        const auto* brigade = dynamic_cast<const KVBrigade*>(object.Get());
        if (!brigade) continue;
        threat += brigade->GetThreatFromTable(false, table) * (brigade->ConsumesSupplies() ? share : 1.0f);
    }
    return threat;
}

// Looks only at what the city contains, and counts troop-carrying water brigades that are free:
// not a dummy, not in a task force and not scripted.
int KVAIGoal::CountMovingTroopCarriers(const KVCity& city) const {
    int count = 0;
    for (const KVCmdObject::Ref& object : city.GetContents()) {
        if (!object.IsValid() || !object.Get() || !object->IsKindOf(KVWorldObject::kTypeBrigade)) continue;
        const auto* brigade = dynamic_cast<const KVBrigade*>(object.Get());
        if (!brigade || !brigade->IsWaterUnit() || brigade->IsDummy()) continue;
        if (brigade->GetTaskForce().IsValid() && brigade->GetTaskForce().Get()) continue;
        if (brigade->GetFlags() & KVBrigade::kFlagScripted) continue;
        const KVBrigadeType* type = brigade->GetBrigadeType();
        if (type && type->CarriesTroops()) ++count;
    }
    return count;
}

bool KVAIGoal::IsBrigadeRunByGoal(const KVBrigade& brigade) const {
    const auto& force = brigade.GetTaskForce();
    if (!force.IsValid() || !force.Get()) return false;
    // Membership runs from brigade to task force to goal, and goals are matched by id. A brigade
    // without a task force belongs to no goal.
    const GoalRef& goal = force->GetGoal();
    return goal.IsValid() && goal.Get() && goal->GetId() == m_id;
}

bool KVAIGoal::IsPOIRunByGoal(const POIRef& poi) const {
    const KVBrigade* brigade = poi.IsValid() ? poi->GetBrigade() : nullptr;
    return brigade && IsBrigadeRunByGoal(*brigade);
}

// --- The group of a plan step ---

namespace {

// The front's brigade, then each agent's whose point is not the front's.
template <class Visit>
void ForEachMember(const KVAISubPlan& step, bool withDummyFront, Visit&& visit) {
    // An agent sharing the front's point is skipped, so sums over the group don't count the front
    // twice. This holds even when the front itself was passed over as a dummy. A visitor returning
    // false ends the walk.
    const uint32_t frontId = step.front.IsValid() ? step.front->id : 0;
    if (step.front.IsValid())
        if (const KVBrigade* front = step.front->GetBrigade(); front && (withDummyFront || !front->IsDummy()))
            if (!visit(*front)) return;
    for (const KVAISubPlan::POIRef& agent : step.agents) {
        if (!agent.IsValid() || (step.front.IsValid() && agent->id == frontId)) continue;
        if (const KVBrigade* brigade = agent->GetBrigade())
            if (!visit(*brigade)) return;
    }
}

}  // namespace

void KVAISubPlan::GetSupplyState(float& supplies, float& capacity, float& dailyNeed, float& daysLeft) const {
    supplies = capacity = dailyNeed = 0.0f;
    // 1000 days stands for a group that needs no supplies, which also avoids dividing by zero at
    // the end.
    daysLeft = 1000.0f;
    ForEachMember(*this, true, [&](const KVBrigade& brigade) {
        supplies += brigade.GetSupplies();
        capacity += brigade.GetSupplyCapacity();
        const KVBrigadeType* type = brigade.GetBrigadeType();
        const KVTuning* tuning = TuningOf(brigade);
        // Need scales with head count and is divided by the skill total plus one: at a rate of
        // 0.02, 100 units with a total of 1 need 0.02 * 100 / 2 = 1 a day. Types that consume no
        // supplies still add their stock and capacity above.
        if (type && tuning && type->GetDefinition().consumesupplies)
            dailyNeed += tuning->unitSupplyConsumption * static_cast<float>(brigade.GetUnitCount()) /
                         (brigade.GetSkillTotal(1) + 1.0f);
        return true;
    });
    if (dailyNeed > 0.0f) daysLeft = supplies / dailyNeed;
}

bool KVAISubPlan::MoraleTest(float level, bool requireAll) const {
    // A group with no brigades to test passes when all are required and fails when any one would
    // do. A dummy front is left out, so its morale can't sway the answer.
    bool answer = requireAll;
    ForEachMember(*this, false, [&](const KVBrigade& brigade) {
        // Negative morale is read as 0, so a level of 0 is met by every brigade.
        const bool passes = std::max(brigade.GetMorale(), 0.0f) >= level;
        if (requireAll && !passes) {
            answer = false;
            return false;
        }
        if (!requireAll && passes) {
            answer = true;
            return false;
        }
        return true;
    });
    return answer;
}
