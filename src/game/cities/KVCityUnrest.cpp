// The garrison a captor needs, the unrest the interface shows, the balance of a siege by the
// player's brigades and the under-attack test.

#include <algorithm>
#include <cmath>
#include <set>

#include "game/brigades/KVBrigade.h"
#include "game/cities/KVCity.h"
#include "game/factions/KVEntityFaction.h"
#include "game/world/KVWorldContext.h"
#include "game/world/KVWorldClock.h"
#include "game/world/KVWorldFactions.h"
#include "game/world/KVWorldRules.h"
#include "game/world/KVWorldPatch.h"

namespace {

// Threat that each available recruit adds to the defender before any brigade is counted.
constexpr float   kRecruitThreat    = 0.8f;
constexpr float   kDefenderFactor   = 1.5f;
constexpr float   kUnderAttackDays  = 2.0f;
// Both sides' consumption is worked out with the same set of supply bonuses, which keeps their
// days of supply comparable.
constexpr int32_t kAllSupplyBonuses = KVBrigade::kSupplyLogisticsBuff | KVBrigade::kSupplyGeneralLogistics |
                                      KVBrigade::kSupplyContainer;

struct UnrestStatus {
    uint32_t       text;
    const wchar_t* colour;
};
// By the unrest level 1 to 4.
constexpr UnrestStatus kUnrestStatus[] = {{3602, L"#ff0"}, {3603, L"#fa0"}, {3601, L"#f50"}, {3600, L"#f00"}};
// Shown for level 0, and also when unrest remains but the garrison is sufficient and supplied.
constexpr UnrestStatus kCalm = {3604, L"#fff"};

// UpdateSiegeBalance fills the defender's totals by position, so the order of these fields
// matters.
struct SiegeTotals {
    float supplies = 0.0f;
    float dailyUse = 0.0f;
    float threat   = 0.0f;
};

void AddToTotals(SiegeTotals& totals, const KVBrigade& brigade, const KVWorldContext& world) {
    totals.supplies += brigade.GetCargo(KVCmdObject::kCargoSupplies);
    // Consumption is per unit, hence the multiplication by the unit count.
    totals.dailyUse += brigade.GetUnitSupplyConsumption(kAllSupplyBonuses) * static_cast<float>(brigade.GetUnitCount());
    totals.threat += brigade.GetThreatFromTable(false, world.Rules().GetBrigadeThreatTable().data());
}

}  // namespace

// Scales the native population by hostility towards the captor and by the income tuning, then
// rounds up to a multiple of five. At hostility 0.5 the factor is 0.9 with a wall and 0.2 without,
// so an unwalled city asks for far fewer men.
uint32_t KVCity::ComputeRequiredGarrison(bool walled) const {
    KVWorldContext* world = GetWorld();
    if (!world) return 0;
    const int32_t captor   = GetCaptorFaction();
    // A captor of -1 must not reach the unsigned cast, so a middling hostility of 0.5 stands in
    // for it.
    const float   hostility = captor == -1 ? 0.5f
                                           : world->Factions().GetFactionRelation(static_cast<uint32_t>(GetOwnFactionIndex()),
                                                                       static_cast<uint32_t>(captor))
                                                 .hostility;
    // Floored at zero, since an unwalled city with hostility below 0.3 would otherwise give a
    // negative number to the unsigned conversion.
    const float fill = std::max(hostility + 0.4f - (walled ? 0.0f : 0.7f), 0.0f);
    const auto  n = static_cast<uint32_t>(m_nativePopulation * fill * world->Rules().GetTuning().incomePerCityPopPerDay);
    // 40 stays 40, 42 becomes 45 and 0 stays 0.
    return n % 5 == 0 ? n : n / 5 * 5 + 5;
}

// Zero means the city cannot rebel, and UpdateRebellion then finds any garrison large enough. A
// partly built wall already counts as walled.
uint32_t KVCity::GetRequiredGarrison() const {
    const int32_t captor = GetCaptorFaction();
    if (captor == -1 || captor == 0 || GetDontRebel() || IsHeldByAlly()) return 0;
    return ComputeRequiredGarrison(m_walls > 0.0f);
}

void KVCity::GetUnrestStatus(std::wstring& text, std::wstring& colour) const {
    const KVWorldContext* world = GetWorld();
    const float           full  = world ? world->Rules().GetTuning().cityRebelDays : 0.0f;
    const int32_t         level = GetRebellionLevel(m_unrest, full, 1.0f);
    const bool restless = m_garrison < GetRequiredGarrison() || GetSupplies() <= kOutOfSupply;
    // Level 0 must be ruled out before the table is indexed with level - 1. The table has four
    // rows, so the level may not exceed 4.
    const UnrestStatus& shown = level != 0 && !GetDontRebel() && restless ? kUnrestStatus[level - 1] : kCalm;
    text = GameText(shown.text);
    colour = shown.colour;
}

// Adds up supplies, daily use and threat for the defenders and for the player's brigades nearby,
// stores the resulting balance and sets the day of the next check.
void KVCity::UpdateSiegeBalance() {
    KVWorldContext* world = GetWorld();
    if (!world) return;
    const float   day    = world->Clock().GetGameDay();
    const int32_t player = world->Factions().GetPlayerFactionIndex();
    const int32_t own    = GetFactionIndex();
    // A city the player holds has no siege by the player to weigh, so the balance is zero and the
    // next look is a day away.
    if (own == player) {
        m_siegeBalance = 0.0f;
        m_nextSiegeCheck = day + 1.0f;
        return;
    }
    // The defender starts with the city's own supplies and its recruits; the brigades inside are
    // added next.
    SiegeTotals defender{GetSupplies(), 0.0f, m_availableRecruits * kRecruitThreat};
    SiegeTotals attacker;
    float       siegeDamage = 0.0f;
    for (const Ref& content : GetContents())
        if (auto* brigade = content.IsValid() ? dynamic_cast<KVBrigade*>(content.Get()) : nullptr)
            AddToTotals(defender, *brigade, *world);

    // A patch lists the brigades in its sight first among its observers; a brigade seen from
    // several patches counts once.
    std::set<uint32_t> counted;
    for (const KVWorldPatch* patch : m_nearbyPatches) {
        if (!patch) continue;
        for (KVCmdObject* observer : patch->GetObservers()) {
            auto* brigade = observer && observer->IsKindOf(kTypeBrigade) ? dynamic_cast<KVBrigade*>(observer) : nullptr;
            // Brigades in a container are passed over here; those inside this city were already
            // added from its contents. Routing or surrendered ones count for neither side.
            if (!brigade || brigade->GetContainer().IsValid() || brigade->IsRoutingOrSurrendered()) continue;
            // The insert fails for an id already in the set, which is what skips the second
            // sighting.
            if (!counted.insert(brigade->GetID()).second) continue;
            if (brigade->GetFactionIndex() == player) {
                AddToTotals(attacker, *brigade, *world);
                // A catapult counts at twice the tuned damage, so a tuning of 10 adds 20 a day.
                siegeDamage += brigade->IsOfSubclass(KVBrigadeType::Subclass::Catapult)
                                   ? world->Rules().GetTuning().catapultSiegeDamage * 3.0f / 1.5f
                                   : brigade->GetSiegeDamagePerDay();
            } else if (brigade->GetFactionIndex() == own) {
                AddToTotals(defender, *brigade, *world);
            }
        }
    }
    m_siegeBalance = ComputeSiegeBalance(defender.supplies, defender.dailyUse, defender.threat, attacker.supplies,
                                         attacker.dailyUse, attacker.threat, siegeDamage, m_hitPoints);
    // With attackers in sight the balance is renewed every tenth of a day, otherwise once a day.
    m_nextSiegeCheck = day + (attacker.threat > 0.0f ? 0.1f : 1.0f);
}

// Returns attacker threat over the effort of the siege, at most 1. Take 10 days of defender
// supplies, 6 of attacker supplies and 8 days to breach: m1 is 8 and m2 is 6, so the effort is 0 +
// 2 * 16 + 6 * 8 = 80 plus 1.5 times the defender's threat. With defender threat 20 that makes
// 110, and attacker threat 55 gives 0.5.
float KVCity::ComputeSiegeBalance(float defenderSupplies, float defenderUse, float defenderThreat,
                                  float attackerSupplies, float attackerUse, float attackerThreat,
                                  float siegeDamage, float hitPoints) {
    if (attackerThreat <= 0.0f) return 0.0f;
    const float defenderDays = defenderSupplies / std::max(defenderUse, 1.0f);
    const float attackerDays = attackerSupplies / std::max(attackerUse, 1.0f);
    // The floor of three days keeps the effort above zero even when neither side has supplies, so
    // the final division holds. The inner floor of 1 covers attackers that do no siege damage.
    const float breachDays   = std::max(hitPoints / std::max(siegeDamage, 1.0f), 3.0f);
    const float m1 = std::min(breachDays, defenderDays);
    const float m2 = std::min(breachDays, attackerDays);
    const float threat = defenderThreat * kDefenderFactor;
    const float effort = m1 > m2 ? (breachDays - m1) * 4.0f + (m1 - m2) * 16.0f + m2 * 8.0f + threat
                                 : (breachDays - m2) * 16.0f + (m2 - m1) * 4.0f + m1 * 8.0f + threat;
    return std::min(attackerThreat / effort, 1.0f);
}

// Stays true for two days after a turret last had a target, so a target last held on day 10 counts
// until just before day 12.
bool KVCity::IsUnderAttack() const {
    const KVWorldContext* world = GetWorld();
    return world && world->Clock().GetGameDay() - m_lastTurretTargetTime < kUnderAttackDays;
}

// Sums the brigades inside the city only; unlike the defender's side of the siege balance, it
// leaves recruits out.
float KVCity::GetGarrisonThreat() const {
    const KVWorldContext* world = GetWorld();
    if (!world) return 0.0f;
    SiegeTotals garrison;
    for (const Ref& content : GetContents())
        if (auto* brigade = content.IsValid() ? dynamic_cast<KVBrigade*>(content.Get()) : nullptr)
            AddToTotals(garrison, *brigade, *world);
    return garrison.threat;
}
