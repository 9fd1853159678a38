// What the goals ask of a task force's brigades: strength, supply, reach,
// condition, morale and whether they sit together. Each walks the lists in
// order and looks only at the live brigades.
#include <algorithm>
#include <cstdint>

#include "game/brigades/KVBrigade.h"
#include "game/brigades/KVBrigadeType.h"
#include "game/factions/KVFactionTaskForce.h"
#include "game/world/KVCmdObject.h"
#include "game/world/KVWorldObject.h"

namespace {

using Captive = KVBrigade::BrigadeCaptiveState;
using Subclass = KVBrigadeType::Subclass;

// What a distance query answers when it looked at nothing.
constexpr float kNoDistance = 8999999488.0f;
// What the supply and speed queries start from or answer for nothing.
constexpr float kPlenty = 1000.0f;

// Fit to fight hand to hand (or at range): the attack, and not routing, surrendered or held.
bool Able(const KVBrigade& brigade, float attack) {
    const Captive captive = brigade.GetCaptiveState();
    // An attack of exactly zero fails, so a brigade without a type never passes: Melee and Missile
    // both answer 0 for it.
    return attack > 0.0f && captive != Captive::Routing && captive != Captive::Surrendered &&
           captive != Captive::Slave;
}
float Melee(const KVBrigade& brigade) {
    return brigade.GetBrigadeType() ? brigade.GetBrigadeType()->GetMeleeAttack() : 0.0f;
}
float Missile(const KVBrigade& brigade) {
    return brigade.GetBrigadeType() ? brigade.GetBrigadeType()->GetRangedAttack() : 0.0f;
}
bool WorkerOrSlave(const KVBrigade& brigade) {
    return brigade.IsOfSubclass(Subclass::Worker) || brigade.GetCaptiveState() == Captive::Slave;
}

// The outermost brigade that carries the brigade, or the brigade itself when nothing does.
const KVBrigade* TopCarrier(const KVBrigade& brigade) {
    // The search starts at the brigade itself, so callers compare the result with the brigade's
    // own address to learn whether another brigade carries it.
    const KVBrigade* top = &brigade;
    const KVCmdObject* at = &brigade;
    // Containers nest a few deep at most; the bound keeps a looped chain from hanging the game.
    for (int depth = 0; depth < 64; ++depth) {
        const KVCmdObject* next = at->GetContainer().IsValid() ? at->GetContainer().Get() : nullptr;
        if (!next) break;
        // Containers that are not brigades are stepped through without becoming the answer. A
        // brigade inside brigade A, with A inside a city, yields A; a brigade directly in a city
        // yields itself.
        if (next->IsKindOf(KVWorldObject::kTypeBrigade))
            if (const auto* carrier = dynamic_cast<const KVBrigade*>(next)) top = carrier;
        at = next;
    }
    return top;
}

// The direct container, one step up, or null when there is none. TopCarrier and
// GetOutermostContainer go further up, so the three can give different objects for one brigade.
const KVCmdObject* LiveContainer(const KVBrigade& brigade) {
    return brigade.GetContainer().IsValid() ? brigade.GetContainer().Get() : nullptr;
}

}  // namespace

// The walk behind nearly all the queries here. The visitor returns true to stop, and that becomes
// the answer; visitors that add up or seek a minimum return false so that the walk reaches each
// live brigade. Land comes before water, and a value of which other than kLand, kWater or kBoth
// visits nothing and answers false.
template <typename Visit>
bool KVFactionTaskForce::AnyBrigade(int which, Visit visit) const {
    const auto walk = [&](const std::list<BrigadeRef>& list) {
        // A list may still hold references to brigades that are gone, so each one is tested before
        // the visitor gets it. Visitors can therefore take a plain reference.
        for (const BrigadeRef& brigade : list)
            if (brigade.IsValid() && brigade.Get() && visit(*brigade)) return true;
        return false;
    };
    if (which == kLand || which == kBoth)
        if (walk(m_brigades[0])) return true;
    if (which == kWater || which == kBoth)
        if (walk(m_brigades[1])) return true;
    return false;
}

// The distance is squared and ignores height: a brigade 3 off in x and 4 off in y gives 25.
// Compare it with a squared range. With no live brigade on the chosen side the answer is
// kNoDistance, which is also the most it can return.
float KVFactionTaskForce::GetNearestDistanceSq(const RV3Vector& point, int which) const {
    float nearest = kNoDistance;
    AnyBrigade(which, [&](const KVBrigade& brigade) {
        RV3Vector at;
        brigade.GetGroupPosition(at);
        const float dx = at.x - point.x, dy = at.y - point.y;
        nearest = std::min(nearest, dx * dx + dy * dy);
        return false;
    });
    return nearest;
}

bool KVFactionTaskForce::ContainsBrigade(uint32_t objectId) const {
    return AnyBrigade(kBoth, [&](const KVBrigade& brigade) { return brigade.GetID() == objectId; });
}

// Adds the daily siege damage of the combatants alone; a land list without any gives 0.
float KVFactionTaskForce::GetLandSiegeDamage() const {
    float damage = 0.0f;
    AnyBrigade(kLand, [&](const KVBrigade& brigade) {
        if (brigade.IsCombatant()) damage += brigade.GetSiegeDamagePerDay();
        return false;
    });
    return damage;
}

bool KVFactionTaskForce::HasLandFighterNotCatapult() const {
    return AnyBrigade(kLand, [](const KVBrigade& b) { return b.IsCombatant() && !b.IsOfSubclass(Subclass::Catapult); });
}

bool KVFactionTaskForce::HasLandWorkerOrSlave() const { return AnyBrigade(kLand, WorkerOrSlave); }

// Counts units, not brigades: a worker brigade of 20 and a held brigade of 5 give 25.
uint32_t KVFactionTaskForce::CountLandWorkerOrSlaveUnits() const {
    uint32_t units = 0;
    AnyBrigade(kLand, [&](const KVBrigade& brigade) {
        if (WorkerOrSlave(brigade)) units += brigade.GetUnitCount();
        return false;
    });
    return units;
}

bool KVFactionTaskForce::HasLandMelee() const {
    return AnyBrigade(kLand, [](const KVBrigade& b) { return Able(b, Melee(b)); });
}

// This walks the list itself because AnyBrigade passes over dead references, while here a dead one
// must make the answer false. An empty list is false too, so true means at least one fit melee
// brigade.
bool KVFactionTaskForce::AreAllLandMelee() const {
    if (m_brigades[0].empty()) return false;
    for (const BrigadeRef& brigade : m_brigades[0])
        if (!brigade.IsValid() || !brigade.Get() || !Able(*brigade, Melee(*brigade))) return false;
    return true;
}

bool KVFactionTaskForce::HasLandMissile() const {
    return AnyBrigade(kLand, [](const KVBrigade& b) { return Able(b, Missile(b)); });
}

bool KVFactionTaskForce::HasLandFighterNotShipOrCatapult() const {
    return AnyBrigade(kLand, [](const KVBrigade& b) {
        return b.IsCombatant() && !b.IsOfSubclass(Subclass::Trireme) && !b.IsOfSubclass(Subclass::Catapult);
    });
}

// A brigade without a type counts as a non-combatant, and that test comes first. This is not the
// plain opposite of IsCombatant, which is not asked here.
bool KVFactionTaskForce::HasLandNonCombatant() const {
    return AnyBrigade(kLand, [](const KVBrigade& b) {
        return !b.GetBrigadeType() || b.IsOfSubclass(Subclass::None) || b.IsOfSubclass(Subclass::Worker) ||
               b.IsOfSubclass(Subclass::Slave);
    });
}

// True as soon as one brigade's minimum in slot 0 lies under the level; an equal value does not
// count. The queries on slots 1 and 2 below compare in the same way.
bool KVFactionTaskForce::IsAnyBrigadeAboveFirstLevel(int which, float level) const {
    return AnyBrigade(which, [&](const KVBrigade& b) { return level > b.GetUnitConditionMinimum(0); });
}

bool KVFactionTaskForce::IsAnyBrigadeOutsideRange(int which, float level) const {
    return AnyBrigade(which, [&](const KVBrigade& b) { return b.IsOutsideRange(level); });
}

bool KVFactionTaskForce::IsAnyBrigadeBelowSecondLevel(int which, float level) const {
    return AnyBrigade(which, [&](const KVBrigade& b) { return level > b.GetUnitConditionMinimum(1); });
}

bool KVFactionTaskForce::IsAnyBrigadeBelowThirdLevel(int which, float level) const {
    return AnyBrigade(which, [&](const KVBrigade& b) { return level > b.GetUnitConditionMinimum(2); });
}

float KVFactionTaskForce::GetTotalSupplies() const {
    float supplies = 0.0f;
    AnyBrigade(kBoth, [&](const KVBrigade& brigade) {
        supplies += brigade.GetSupplies();
        return false;
    });
    return supplies;
}

float KVFactionTaskForce::GetSupplyCapacity(int which) const {
    float capacity = 0.0f;
    AnyBrigade(which, [&](const KVBrigade& brigade) {
        capacity += brigade.GetSupplyCapacity();
        return false;
    });
    return capacity;
}

float KVFactionTaskForce::GetLandDailySupplyNeed(int32_t flags) const {
    float need = 0.0f;
    AnyBrigade(kLand, [&](const KVBrigade& brigade) {
        if (brigade.ConsumesSupplies())
            need += static_cast<float>(brigade.GetUnitCount()) * brigade.GetUnitSupplyConsumption(flags);
        return false;
    });
    return need;
}

bool KVFactionTaskForce::IsAnyLandConsumerOutOfSupply() const {
    // Out of supply means less than one whole point, so a consumer with 0.9 left already counts.
    return AnyBrigade(kLand, [](const KVBrigade& b) { return b.ConsumesSupplies() && b.GetSupplies() < 1.0f; });
}

// Stock divided by daily need: 30 supplies against a need of 10 a day last 3 days. When nothing
// consumes, the need is 0 and the answer is kPlenty, which also avoids the division by zero.
float KVFactionTaskForce::GetLandSupplyDays(int32_t flags) const {
    float supplies = 0.0f;
    AnyBrigade(kLand, [&](const KVBrigade& brigade) {
        // Stock counts before the consumer test, so brigades that eat nothing still contribute
        // what they carry.
        supplies += brigade.GetSupplies();
        if (!brigade.ConsumesSupplies()) return false;
        const KVCmdObject* container = LiveContainer(brigade);
        const KVBrigade* carrier = TopCarrier(brigade);
        // A carried land brigade may also draw on its direct container, provided the outermost
        // carrying brigade is a water unit.
        if (container && !brigade.IsWaterUnit() && carrier != &brigade && carrier->IsWaterUnit())
            supplies += container->GetSupplies();
        return false;
    });
    const float need = GetLandDailySupplyNeed(flags);
    return need > 0.0f ? supplies / need : kPlenty;
}

// With a null container, the first live brigade's outermost container becomes the one the rest
// must match. A given container is compared with outermost containers, so one that itself stands
// inside another never matches. A brigade in no container, or no live brigade at all, makes the
// answer false.
bool KVFactionTaskForce::AreAllInOneContainer(const KVCmdObject* container, int which) const {
    const KVCmdObject* shared = container;
    bool looked = false;
    const bool apart = AnyBrigade(which, [&](const KVBrigade& brigade) {
        looked = true;
        if (!LiveContainer(brigade)) return true;
        const KVCmdObject* top = brigade.GetOutermostContainer();
        if (!shared) shared = top;
        return top != shared;
    });
    return looked && !apart;
}

// Looks for a brigade that breaks the rule: its top carrier is no water unit, or is not in this
// task force. Without live land brigades there is none to find, so the answer is true.
bool KVFactionTaskForce::AreLandBrigadesAboardOwnShips() const {
    return !AnyBrigade(kLand, [&](const KVBrigade& brigade) {
        const KVBrigade* carrier = TopCarrier(brigade);
        return !carrier->IsWaterUnit() || !ContainsBrigade(carrier->GetID());
    });
}

// Dummies do not slow the group. If nothing else is there the answer is kPlenty, which also caps
// the result.
float KVFactionTaskForce::GetSlowestWalkSpeed(int side) const {
    float slowest = kPlenty;
    AnyBrigade(static_cast<int>(Side(side)), [&](const KVBrigade& brigade) {
        if (!brigade.IsDummy()) slowest = std::min(slowest, brigade.GetWalkSpeed());
        return false;
    });
    return slowest;
}

bool KVFactionTaskForce::MoraleTest(float level, bool all) const {
    const auto meets = [level](const KVBrigade& brigade) {
        // Negative morale counts as 0, so a level of 0 or less is met by each brigade tested.
        const float morale = brigade.GetMorale() > 0.0f ? brigade.GetMorale() : 0.0f;
        return morale >= level;
    };
    // Asking for all means searching for one that fails. With no brigades but dummies, this form
    // is true and the other one false.
    if (all) return !AnyBrigade(kLand, [&](const KVBrigade& b) { return !b.IsDummy() && !meets(b); });
    return AnyBrigade(kLand, [&](const KVBrigade& b) { return !b.IsDummy() && meets(b); });
}

// The group leader shared by all live brigades on the side. Null stands for several cases: leaders
// differ, an outermost container is no brigade, there is no live brigade, or the shared leader is
// itself null.
KVBrigade* KVFactionTaskForce::GetCommonLeader(int side) const {
    KVBrigade* leader = nullptr;
    bool looked = false;
    const bool apart = AnyBrigade(static_cast<int>(Side(side)), [&](const KVBrigade& brigade) {
        const KVCmdObject* outer = LiveContainer(brigade) ? brigade.GetOutermostContainer() : &brigade;
        const auto* head = outer->IsKindOf(KVWorldObject::kTypeBrigade) ? dynamic_cast<const KVBrigade*>(outer) : nullptr;
        if (!head) return true;
        KVBrigade* own = head->GetGroupLeader(0);
        // The looked flag, not a null leader, marks the first brigade, because null is a valid
        // leader to agree on.
        if (looked && own != leader) return true;
        leader = own;
        looked = true;
        return false;
    });
    return apart || !looked ? nullptr : leader;
}

// The siege is read from the group leader: it must lead one, and its direct container must be the
// object asked about. Dummies are passed over.
bool KVFactionTaskForce::IsBesieging(uint32_t objectId) const {
    return AnyBrigade(kLand, [&](const KVBrigade& brigade) {
        if (brigade.IsDummy()) return false;
        const KVBrigade* leader = brigade.GetGroupLeader(0);
        if (!leader || !leader->LeadsSiege()) return false;
        const KVCmdObject* held = LiveContainer(*leader);
        return held && held->GetID() == objectId;
    });
}

// Answers 0 when some brigade is short, 1 when none is, and 2 when there is no live brigade.
int32_t KVFactionTaskForce::GetReinforcementState() const {
    bool looked = false;
    const bool short_ = AnyBrigade(kBoth, [&](const KVBrigade& brigade) {
        looked = true;
        if (brigade.GetUnitCount() == 0) return true;
        // Being under strength counts only if the brigade is supplied and has no recruits pending.
        // With 15 of 20 units it gives 0; the same brigade with recruits pending does not count as
        // short.
        return brigade.GetUnitCount() < brigade.GetMaxUnits() && brigade.IsSupplied() &&
               !(brigade.GetFlags() & KVBrigade::kFlagRecruitsPending);
    });
    if (short_) return 0;
    return looked ? 1 : 2;
}

bool KVFactionTaskForce::HasBrigadeWithKey(uint32_t key, int which) const {
    return AnyBrigade(which, [&](const KVBrigade& b) { return b.GetAttackerContacts().count(key) != 0; });
}

bool KVFactionTaskForce::HasBrigadeWithKey2(uint32_t key, int which) const {
    return AnyBrigade(which, [&](const KVBrigade& b) { return b.GetTargetContacts().count(key) != 0; });
}
