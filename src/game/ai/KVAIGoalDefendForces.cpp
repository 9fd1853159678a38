// The defend goal's decisions: the enemies near its base and their threat per medium, the mode of
// each medium, the strength it needs before it goes out for a target, its requests for land
// brigades and ships, and the garrison of a city base.
#include "game/ai/KVAIGoalDefend.h"

#include <algorithm>
#include <cmath>
#include <list>
#include <vector>

#include <boost/math/special_functions/round.hpp>

#include "game/ai/KVAIForceDesc.h"
#include "game/ai/KVAIForceSelection.h"
#include "game/ai/KVAIGoalOffense.h"
#include "game/ai/KVAIPointOfInterest.h"
#include "game/brigades/KVBrigade.h"
#include "game/brigades/KVBrigadeType.h"
#include "game/cities/KVCity.h"
#include "game/commands/KVEntityCommand.h"
#include "game/commands/KVEntityCommandType.h"
#include "game/factions/KVEntityFaction.h"
#include "game/factions/KVFactionTaskForce.h"
#include "game/nav/KVPathRegion.h"
#include "game/world/KVCmdObject.h"
#include "game/world/KVWorldClock.h"
#include "game/world/KVWorldContext.h"
#include "game/world/KVWorldFactions.h"
#include "game/world/KVWorldObject.h"
#include "game/world/KVWorldRules.h"
#include "game/world/KVYearQuarterRamp.h"
#include "rv3/core/RV3Exception.h"

namespace {

using Role = KVAIForceDesc::Role;
using Subclass = KVBrigadeType::Subclass;
using Command = KVEntityCommandType;

// Start value for a nearest distance, far beyond every range tested here, so a medium with no
// enemy fails each nearness check.
constexpr float kFarDFF = 8999999488.0f;
// Doubles as the answer for a target in no trouble: land forces would need 100 times the enemy
// threat to go out on its account.
constexpr float kNoRatioDFF = 100.0f;
// Measured from the edge of the base's footprint, not from its centre.
constexpr float kEnemyReachDFF = 40.0f;
constexpr float kEngagedDaysDFF = 0.2f;
constexpr float kRecentCommandDaysDFF = 0.5f;
constexpr float kGarrisonDaysDFF = 3.0f;
constexpr float kFoodDaysDFF = 5.0f;
// The gap between the two lets a ranking loop stop at the first score below -500: refused brigades
// at -1000 fall under it, and so does an otherwise fit brigade more than about 500 away.
constexpr float kRefusedDFF = -1000.0f, kLowestTakenDFF = -500.0f;
// Compared with squared distances, which saves a square root; it stands for a reach of 50.
constexpr float kCityReachSquaredDFF = 2500.0f;
constexpr uint32_t kLandRequestFlagsDFF = 51;

bool IsLiveDFF(const KVAIGoal::POIRef& poi) { return poi.IsValid() && poi.Get(); }
// A live point can exist without an object, so code that reads the object must use this test and
// not the plain one.
bool IsLiveObjectDFF(const KVAIGoal::POIRef& poi) { return IsLiveDFF(poi) && poi->HasObject(); }

bool InContainerDFF(const KVCmdObject& object) {
    return object.GetContainer().IsValid() && object.GetContainer().Get();
}

// Some live brigade of the medium's list passes the test.
template <class Test>
bool AnyOfMediumDFF(const KVFactionTaskForce& force, int medium, Test test) {
    for (const auto& brigade : force.GetBrigades(medium))
        if (brigade.IsValid() && brigade.Get() && test(*brigade)) return true;
    return false;
}

// The command the object carries out, of that kind and given less than half a day ago.
bool RecentCommandDFF(const KVCmdObject& object, int32_t kind, float now) {
    // The time runs from the command's last progress, not from its start, so a long siege that
    // keeps advancing still counts as recent.
    const KVEntityCommand* command = object.GetRunningCommand();
    return command && command->GetCommandKind() == kind && now - command->GetLastProgressDay() < kRecentCommandDaysDFF;
}

// What the brigade eats in a city garrison, a day.
float GarrisonEatsDFF(float fullUnits, const KVTuning& tuning) {
    // The city reduction divides the ration, and the added 1 keeps a reduction of zero at the full
    // ration. With 100 units eating 0.5 each and a reduction of 1, the result is 100 * 0.5 / 2 =
    // 25 a day.
    return fullUnits * tuning.unitSupplyConsumption / (tuning.citySupplyReduction + 1.0f);
}

}  // namespace

// --- The mode decision ---

void KVAIGoalDefend::UpdateModes() {
    // Works in three passes: measure the goal's own forces, add up the hostile brigades near the
    // base, then choose a mode per medium from the two. The enemy lists and threats it leaves
    // behind are what the requests for brigades and ships are sized by, so those should run after
    // it.
    const KVWorldContext* world = GetWorld();
    const float* table = GlobalThreatTable();
    const float now = Now();
    std::array<float, 2> strength{}, nearest{kFarDFF, kFarDFF};
    std::array<bool, 2> engaged{}, contact{};
    // Both media are cleared even when water is not defended, so no enemies linger from an earlier
    // pass. A medium without a live force keeps strength 0 and both flags false.
    for (int m = kLand; m <= kWater; ++m) {
        m_enemies[m].clear();
        m_threat[m] = 0.0f;
        if (!ForceLive(m)) continue;
        const KVFactionTaskForce& force = *m_taskForce[m];
        engaged[m] = AnyOfMediumDFF(force, m, [](const KVBrigade& b) { return b.IsInCombat(kEngagedDaysDFF); });
        contact[m] = AnyOfMediumDFF(force, m, [](const KVBrigade& b) { return b.HadContactWithin(kEngagedDaysDFF); });
        strength[m] = force.GetThreat(table, m);
    }
    // Both supply values matter only to the land choice between hold and retreat. The 0 for a
    // missing force has no effect there, since such a force is sent to retreat earlier.
    const float supplyDays = ForceLive(kLand) ? m_taskForce[0]->GetLandSupplyDays(255) : 0.0f;
    const bool starving = ForceLive(kLand) && m_taskForce[0]->IsAnyLandConsumerOutOfSupply();

    // Must come before the ratios and the empty-list test below, or a lost target would still
    // count as something to defend.
    m_targets.remove_if([](const POIRef& target) { return !IsLiveObjectDFF(target); });

    const int32_t own = m_faction->GetIndex();
    for (KVAIPointOfInterest& poi : m_pois) {
        if (!poi.HasObject()) continue;
        auto* brigade = dynamic_cast<KVBrigade*>(poi.object.Get());
        // Brigades inside a city or other container are passed over, and with the base gone
        // nothing is counted, as there is no point to measure from.
        if (!brigade || InContainerDFF(*brigade) || !BaseLive()) continue;
        const int32_t other = brigade->GetFactionIndex();
        // Negative indexes have to be dropped before the casts to unsigned below, where they would
        // turn into huge faction numbers.
        if (other == own || other < 0 || own < 0 || !world) continue;
        if (!const_cast<KVWorldContext*>(world)->Factions().AreFactionsHostile(static_cast<uint32_t>(own),
                                                                                static_cast<uint32_t>(other)))
            continue;
        const float t = brigade->GetThreatFromTable(false, table);
        bool media[2] = {true, false};
        // A land brigade threatens land only. A ship always threatens water, and land as well when
        // the region it is in has the lowest flag bit set, so one ship can be counted in both
        // media.
        if (brigade->IsWaterUnit()) {
            const KVPathRegion* region = KVAIPointOfInterest::RegionOf(*brigade);
            media[0] = region && (region->GetFlags() & 0x01u) != 0;
            media[1] = true;
        }
        // Distance to the edge of the base, held at 0 for a brigade standing inside the footprint.
        // At 18 from the centre of a base with radius 6, it is 12.
        const float d = std::max(std::sqrt(brigade->GetPosition().DistanceSquared(m_forceBase->GetPosition())) -
                                     m_forceBase->GetFootprintRadius(),
                                 0.0f);
        for (int m = kLand; m <= kWater; ++m) {
            if (!media[m] || (m == kWater && !m_defendWater) || !(d < kEnemyReachDFF)) continue;
            m_threat[m] += t;
            POIRef ref;
            // The list holds links to points of interest, so the brigade is looked up by ID. One
            // without a live point still adds its threat and distance but gets no list entry, and
            // the mode choice below judges the presence of enemies by the list.
            if (const auto found = m_objectIndex.find(brigade->GetID()); found != m_objectIndex.end()) ref = found->second;
            if (IsLiveDFF(ref)) m_enemies[m].push_back(ref);
            nearest[m] = std::min(nearest[m], d);
        }
    }

    // The target with the lowest ratio decides for all of them, so one city close to falling is
    // enough to send the land force out.
    float minRatio = kNoRatioDFF;
    for (const POIRef& target : m_targets) minRatio = std::min(minRatio, GetTargetRatio(target));

    const float daysInYear = world ? world->Rules().GetTuning().daysInYear : 360.0f;
    for (int m = 0; m < MediaCount(); ++m) {
        const bool land = m == kLand;
        // A task force that is live but has no brigades in either list is treated like a missing
        // one.
        const bool noForce = !ForceLive(m) || (m_taskForce[m]->GetBrigades(kLand).empty() &&
                                               m_taskForce[m]->GetBrigades(kWater).empty());
        const bool enemies = !m_enemies[m].empty();
        const float threat = m_threat[m];
        int32_t mode;
        // The first match wins, so the order matters. A force already fighting stays engaged
        // whatever the odds. Enemies closer than 12 need a ratio that grows with distance: at 5,
        // land needs 5 / 10 + 0.6 = 1.1 times their threat, water 5 / 20 + 0.6 = 0.85. Land that
        // does not engage holds only while supplied, untouched, not outmatched by more than 3 to
        // 1, and within 3 days of its last engagement. Water holds unless the year quarter ramp is
        // above 0.
        if (noForce) mode = kRetreat;
        else if (strength[m] > 0.0f && engaged[m]) mode = kEngage;
        else if (strength[m] <= 0.0f) mode = kRetreat;
        else if (m_targets.empty() && !enemies) mode = kRetreat;
        else if (land && enemies && (threat <= 0.0f || strength[0] / threat >= minRatio)) mode = kEngage;
        else if (enemies && nearest[m] < 12.0f &&
                 (threat <= 0.0f || strength[m] / threat >= nearest[m] / (land ? 10.0f : 20.0f) + 0.6f))
            mode = kEngage;
        else if (enemies && threat <= 0.0f && nearest[m] < (land ? 15.0f : 25.0f)) mode = kEngage;
        else if (land)
            mode = (!enemies || threat / std::max(strength[0], 1.0f) > 3.0f || nearest[0] > 30.0f || contact[0] ||
                    starving || supplyDays < 3.0f || now - m_engageDay[0] > 3.0f)
                       ? kRetreat
                       : kHold;
        else mode = YearQuarterRamp(now, daysInYear) > 0.0f ? kRetreat : kHold;
        // The chain above already sends a missing force to retreat; this check stops a later
        // change to the chain from giving orders to a force that is not there.
        if (mode != kRetreat && !ForceLive(m))
            RV3_THROW(RV3Exception, "Cannot set defend mode to non-retreat if there is no task force defined.",
                      "KVAIGoalDefend");
        m_mode[m] = mode;
        // Restarts the 3 days during which land may still hold after the fighting stops.
        if (mode == kEngage) m_engageDay[m] = now;
    }
}

// Lower means more urgent: 0 sends the land force out at any strength as long as enemies are near,
// 1.5 asks for half as much again as their threat.
float KVAIGoalDefend::GetTargetRatio(const POIRef& target) const {
    if (!IsLiveObjectDFF(target)) return kNoRatioDFF;
    const KVCmdObject& object = *target->object;
    const float now = Now();
    if (object.IsKindOf(KVWorldObject::kTypeCity) || object.IsKindOf(KVWorldObject::kTypeFort)) {
        // A capture in progress is tested before combat, because the place is then about to be
        // lost and waiting for better odds gains nothing.
        if (RecentCommandDFF(object, Command::kCapture, now)) return 0.0f;
        if (object.IsInCombat(1.0f)) {
            const auto* place = dynamic_cast<const KVHabitation*>(&object);
            // Hit points divided by the damage rate give the days the walls will last. The first 3
            // days are taken off and the rest is capped at 8, so 6 days left give 1.5 * 3 / 5 =
            // 0.9, 3 or fewer give 0, and 11 or more give 2.4. A place in combat but taking no
            // siege damage gets a flat 1.5.
            const float rate = place ? place->GetIncomingSiegeDamage() : 0.0f;
            if (rate <= 0.0f) return 1.5f;
            return 1.5f * std::min(std::max(place->GetHitPoints() / rate - 3.0f, 0.0f), 8.0f) / 5.0f;
        }
    } else {
        // Outside cities and forts, only the capture of the base itself is worth going out for at
        // any odds.
        if (RecentCommandDFF(object, Command::kCapture, now))
            return BaseLive() && m_forceBase->GetID() == object.GetID() ? 0.0f : 1.5f;
        if (object.IsKindOf(KVWorldObject::kTypeFarm) && RecentCommandDFF(object, Command::kBurnCrops, now))
            return 1.0f;
    }
    // A farm with at least 5 supplies is worth protecting from foragers. The faction test here is
    // only for a different owner, not for hostility, so a neutral brigade in reach counts too.
    if (object.IsKindOf(KVWorldObject::kTypeFarm) && object.GetCargo(KVCmdObject::kCargoSupplies) >= 5.0f) {
        for (const KVAIPointOfInterest& poi : m_pois) {
            if (!poi.HasObject()) continue;
            auto* brigade = dynamic_cast<KVBrigade*>(poi.object.Get());
            if (brigade && brigade->GetFactionIndex() != m_faction->GetIndex() && brigade->ConsumesSupplies() &&
                object.IsInReach(brigade))
                return 1.5f;
        }
    }
    return kNoRatioDFF;
}

float KVAIGoalDefend::GetRequestMultiplier() const {
    const KVWorldContext* world = GetWorld();
    const KVEntityFaction* player = world ? world->Factions().GetFaction(world->Factions().GetPlayerFactionIndex())
                                          : nullptr;
    // With no world or no player faction the count is 0 and the multiplier falls to 1. The limits
    // are exclusive: 10 cities still give 1, and 20 give 1.5.
    const std::size_t cities = player ? player->GetCities().size() : 0;
    return cities > 20 ? 2.0f : cities > 10 ? 1.5f : 1.0f;
}

// --- Requests for forces ---

void KVAIGoalDefend::RequestLandForces() {
    const float mult = GetRequestMultiplier();
    // Can fall below zero when the force is already over its limit, so it is raised to 0 before
    // the cast to unsigned; otherwise it would ask for billions of brigades.
    const int32_t count = RoundedConstant(kMaxBrigades) - static_cast<int32_t>(ForceSize(kLand));
    KVAIForceDesc have = ForceLive(kLand) ? m_taskForce[0]->GetForceDesc(GlobalThreatTable(), kLand) : KVAIForceDesc();
    KVAIForceDesc pending;
    // Reinforcements already on their way count as present, so repeated calls do not order the
    // same strength again.
    GetReinforcementForce(pending);
    have.Add(pending);
    KVAINeeds needs;
    // Half the scaled threat is the least it needs and the whole is what it would like. A threat
    // of 30 with a multiplier of 1.5 gives 22.5 required and 45 preferred, before what it has is
    // subtracted.
    needs.required.AddToRole(Role::kDefender, mult * m_threat[0] * 0.5f);
    needs.preferred.AddToRole(Role::kDefender, mult * m_threat[0]);
    RequestReinforcements(0, needs.Remaining(have), static_cast<uint32_t>(std::max(count, 0)),
                          BaseLive() ? m_forceBase : CmdObjectRef(), kLandRequestFlagsDFF);
    m_landRequestDay = Now();
    m_landRequestThreat = m_threat[0];
}

void KVAIGoalDefend::RequestShips() {
    if (!m_defendWater) return;
    const int32_t n = static_cast<int32_t>(m_enemies[1].size());
    const int32_t ships = static_cast<int32_t>(ForceSize(kWater));
    const int32_t wanted = n + 1;
    // Noted before the early return, so a check that finds enough ships also counts as a request
    // made.
    m_waterRequestDay = Now();
    m_waterRequestCount = static_cast<float>(n);
    // One ship more than the enemy has, less those present or coming, within the limit. With 3
    // enemies, 1 ship, 1 on the way and a limit of 5, it is min(4 - 1 - 1, 5 - 1) = 2.
    int32_t count = std::min(wanted - ships - CountMovingReinforcements(), RoundedConstant(kMaxShips) - ships);
    if (count <= 0) return;

    // Sources go from nearest to furthest: free ships at the base first, then whole fleets and
    // ships in cities within reach, and those only while the need is not met.
    if (BaseLive()) {
        std::list<BrigadeRef> taken;
        while (count > 0) {
            // The ships picked so far are handed to each search, because they are not added as
            // reinforcements until the loop ends.
            BrigadeRef ship = FindFreeBrigade(m_forceBase, taken, false);
            if (!ship.IsValid() || !ship.Get()) break;
            taken.push_back(ship);
            --count;
        }
        if (!taken.empty()) AddReinforcement(KVAIForceSelection(Role::kNavalCombat, taken));
    }
    if (count <= 0 || !IsLiveDFF(m_forceBasePOI)) return;

    // Every candidate rates alike, so they are taken in the order they were found.
    std::vector<KVAIForceSelection> candidates;
    const RV3Vector base = m_forceBasePOI->position;
    for (KVFactionTaskForce& force : m_faction->GetTaskForces()) {
        // Only fleets with no land brigades qualify; taking one that carries troops would drag
        // them along.
        if (force.GetBrigades(kWater).empty() || !force.GetBrigades(kLand).empty()) continue;
        const GoalRef& runner = force.GetGoal();
        // Fleets run by another defend goal or by a combat goal are left alone, so goals do not
        // pull ships out of each other's fights.
        if (runner.IsValid() && runner.Get() &&
            (runner->IsOrDescendsFromType(kGoalDefend) || runner->GetGoalType() == kGoalCombat))
            continue;
        if (!(force.GetPosition(kWater).DistanceSquared(base) < kCityReachSquaredDFF)) continue;
        std::list<BrigadeRef> fleet;
        for (const auto& ship : force.GetBrigades(kWater))
            if (ship.IsValid() && ship.Get()) fleet.push_back(ship);
        if (!fleet.empty()) candidates.emplace_back(Role::kTransport, fleet);
    }
    for (const auto& cityRef : m_faction->GetCities()) {
        if (!cityRef.IsValid() || !cityRef.Get()) continue;
        KVCity& city = *cityRef;
        if (!(city.GetPosition().DistanceSquared(base) < kCityReachSquaredDFF)) continue;
        std::list<KVCmdObject::Ref> inside;
        city.GetContainedBrigades(inside);
        std::list<BrigadeRef> fleet;
        for (const auto& held : inside) {
            // Limits what one city gives, but the need is not reduced while gathering, so several
            // cities may each offer that many; the loop at the end decides how many offers are
            // used.
            if (static_cast<int32_t>(fleet.size()) >= count) break;
            auto* ship = held.IsValid() ? dynamic_cast<KVBrigade*>(held.Get()) : nullptr;
            if (!ship || ship->IsDummy() || !ship->IsWaterUnit()) continue;
            // A ship in a task force was already considered with its fleet above, and taking it
            // here could list it twice.
            if (ship->GetTaskForce().IsValid() && ship->GetTaskForce().Get()) continue;
            fleet.push_back(BrigadeRef(held));
        }
        if (!fleet.empty()) candidates.emplace_back(Role::kTransport, fleet);
    }
    for (const KVAIForceSelection& candidate : candidates) {
        if (count <= 0) break;
        AddReinforcement(candidate);
        // A selection is taken whole, so the need can be overshot: with 2 still wanted, a fleet of
        // 5 leaves -3, and the loop then stops.
        count -= static_cast<int32_t>(candidate.entries.size());
    }
}

// --- The garrison of a city base ---

float KVAIGoalDefend::ScoreGarrisonReinforcement(KVBrigade* brigade) const {
    if (!brigade || !BaseLive()) return kRefusedDFF;
    const KVBrigadeType* type = brigade->GetBrigadeType();
    // A brigade without any attack would fill a place in the garrison without helping to hold the
    // city.
    const bool fights = type && (type->GetMeleeAttack() > 0.0f || type->GetRangedAttack() > 0.0f);
    if (!fights || brigade->GetCaptiveState() == KVBrigade::BrigadeCaptiveState::Slave ||
        brigade->IsOfSubclass(Subclass::General) || brigade->IsOfSubclass(Subclass::Catapult) ||
        brigade->IsInCombat(0.05f))
        return kRefusedDFF;
    // Distance is subtracted at full weight, while hunger adds at most 6.25 for supplies of 0 or
    // more and low morale at most 7.5 for morale of 0 or more. With supplies 5, morale 0.25 and
    // distance 2, the score is 5 + 5 - 2 = 8; a brigade that is far off scores below zero even
    // when worn out.
    const float distance = std::sqrt(brigade->GetPosition().DistanceSquared(m_forceBase->GetPosition()));
    return 0.25f * std::max(25.0f - brigade->GetSupplies(), 0.0f) + 10.0f * std::max(0.75f - brigade->GetMorale(), 0.0f) -
           distance;
}

float KVAIGoalDefend::ScoreGarrisonRelease(KVBrigade* brigade) const {
    if (!brigade || !BaseLive()) return kRefusedDFF;
    const KVBrigadeType* type = brigade->GetBrigadeType();
    // Release means disbanding, so the type must allow it, and a brigade that eats nothing would
    // not relieve the food shortage.
    if (!type || !type->GetDefinition().disbandable || !type->GetDefinition().consumesupplies) return kRefusedDFF;
    // Only brigades inside this very base eat from its stores; those in another container are
    // refused.
    if (!InContainerDFF(*brigade) || brigade->GetContainer()->GetID() != m_forceBase->GetID()) return kRefusedDFF;
    // Counts missing units, not the share lost: 40 left of 100 scores 300, while 5 left of 20
    // scores 75.
    return 5.0f * (static_cast<float>(brigade->GetMaxUnits()) - static_cast<float>(brigade->GetUnitCount()));
}

void KVAIGoalDefend::ManageGarrison() {
    const float now = Now();
    // Both branches below change the garrison, so the wait gives earlier orders time to take
    // effect before it is judged again.
    if (!(now - m_garrisonDay >= kGarrisonDaysDFF) || !BaseLive()) return;
    auto* city = m_forceBase->IsKindOf(KVWorldObject::kTypeCity) ? dynamic_cast<KVCity*>(m_forceBase.Get()) : nullptr;
    if (!city) return;
    // Set only once the base has proved to be a city, and before any work, so a pass that changes
    // nothing also waits the full 3 days.
    m_garrisonDay = now;
    const KVWorldContext* world = GetWorld();
    static const KVTuning kNoTuning;
    const KVTuning& tuning = world ? world->Rules().GetTuning() : kNoTuning;

    const float size = static_cast<float>(city->GetGarrisonCapacity());
    const float required = static_cast<float>(city->GetRequiredGarrison());
    // Two sums are kept: the units alive now, and the number at full strength. Rations and
    // recruiting go by the second, so a depleted brigade counts as if it will be refilled.
    float units = 0.0f, full = 0.0f;
    std::list<KVCmdObject::Ref> inside;
    city->GetContainedBrigades(inside);
    for (const auto& held : inside) {
        auto* brigade = held.IsValid() ? dynamic_cast<KVBrigade*>(held.Get()) : nullptr;
        // Ships, generals and catapults are left out of both sums, so neither the required size
        // nor the food estimate takes them into account.
        if (!brigade || !brigade->IsCombatant() || brigade->IsWaterUnit() || brigade->IsOfSubclass(Subclass::General) ||
            brigade->IsOfSubclass(Subclass::Catapult))
            continue;
        units += static_cast<float>(brigade->GetUnitCount());
        full += static_cast<float>(brigade->GetMaxUnits());
    }
    const float food = city->GetSupplies();
    float consumption = GarrisonEatsDFF(full, tuning);
    // The floor of 0.1 keeps an empty garrison from dividing by zero. Food of 60 with 20 eaten a
    // day gives 3 days.
    float days = food / std::max(consumption, 0.1f);

    // Callers must have checked that the land force is live. The plus signs turn both lambdas into
    // plain function pointers of one type, which the conditional needs; as such they can capture
    // nothing, so the goal travels through the untyped pointer.
    const auto rank = [this](KVFactionTaskForce::Ranking& ranking, bool release) {
        m_taskForce[0]->RankBrigades(
            kLand, ranking,
            release ? +[](void* goal, float, KVBrigade* b) {
                return static_cast<KVAIGoalDefend*>(goal)->ScoreGarrisonRelease(b);
            }
                    : +[](void* goal, float, KVBrigade* b) {
                          return static_cast<KVAIGoalDefend*>(goal)->ScoreGarrisonReinforcement(b);
                      },
            this, 0.0f);
    };

    // Growing the garrison comes first: it applies when unrest is within 6 of the rebel threshold,
    // so above 44 for a threshold of 50, and the city is short of units or food. Disbanding is
    // considered only when this does not apply.
    if (city->GetUnrest() > city->GetRebelThreshold() - 6.0f && (units < required || food < 0.0f)) {
        if (food > 100.0f && !city->IsInCombat(1.0f) && full <= required) {
            while (full < required) {
                BrigadeRef recruit = SelectBrigadeForRole(m_forceBase, Role::kGarrison);
                if (!recruit.IsValid() || !recruit.Get()) break;
                // Each recruit counts at full strength at once, which is what brings the loop to
                // an end.
                full += static_cast<float>(recruit->GetMaxUnits());
            }
        }
        // Field brigades fill only what recruiting left open, as each one taken weakens the land
        // force.
        if (full < required && ForceLive(kLand)) {
            KVFactionTaskForce::Ranking ranking;
            rank(ranking, false);
            for (const auto& [score, brigadeRef] : ranking) {
                // Stopping at the first low score relies on the ranking running from best to
                // worst.
                if (!(full < required) || score < kLowestTakenDFF) break;
                if (!brigadeRef.IsValid() || !brigadeRef.Get()) continue;
                KVBrigade* brigade = brigadeRef.Get();
                // The brigade leaves the land force before it gets a task force of its own, so it
                // does not answer to two at once. A goal with the enter command then takes it into
                // the city.
                m_taskForce[0]->RemoveBrigade(brigade->GetID());
                const RV3Vector at = brigade->GetPosition();
                TaskForceRef alone = m_faction->MakeTaskForceFromBrigades(L"", {brigade}, at.x, at.y);
                auto* enter = new KVAIGoalOffense(m_faction, m_self, alone, Command::kEnter, m_forceBase);
                enter->SetDontReinforce(true);
                enter->SetDontLink(true);
                full += static_cast<float>(brigade->GetMaxUnits());
            }
        }
    } else if (days < kFoodDaysDFF && units > size && ForceLive(kLand)) {
        KVFactionTaskForce::Ranking ranking;
        rank(ranking, true);
        std::vector<KVBrigade*> disband;
        for (const auto& [score, brigadeRef] : ranking) {
            // Checked again before each brigade, so disbanding ends as soon as the food lasts 5
            // days or the garrison fits its capacity.
            if (!(days < kFoodDaysDFF) || !(units > size) || score < kLowestTakenDFF) break;
            if (!brigadeRef.IsValid() || !brigadeRef.Get()) continue;
            KVBrigade* brigade = brigadeRef.Get();
            units -= static_cast<float>(brigade->GetUnitCount());
            // Uses full strength as the first estimate did, so the two stay comparable. If food is
            // 60 and 20 is eaten a day, dropping a brigade that eats 10 raises the days from 3 to
            // 6 and the loop stops.
            consumption -= GarrisonEatsDFF(static_cast<float>(brigade->GetMaxUnits()), tuning);
            days = food / std::max(consumption, 0.1f);
            disband.push_back(brigade);
        }
        // Disbanded only once the ranking is left: it holds tracked links to the brigades.
        for (KVBrigade* brigade : disband) {
            // Taken out of the force first, so the force no longer lists the brigade when it is
            // disbanded.
            m_taskForce[0]->RemoveBrigade(brigade->GetID());
            brigade->Disband();
        }
    }
}
