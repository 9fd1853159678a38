// The city's supplies, recruits, residents and burning, and the values its population and walls set.

#include <algorithm>
#include <cmath>

#include "game/cities/KVCity.h"
#include "game/cities/KVEntityBuilding.h"
#include "game/cities/KVEntityBuildingType.h"
#include "game/cities/KVEntityTurret.h"
#include "game/factions/KVEntityFaction.h"
#include "game/world/KVSelectionRefresh.h"
#include "game/world/KVTuning.h"
#include "game/world/KVWorldContext.h"
#include "game/world/KVWorldEvents.h"
#include "game/world/KVWorldFactions.h"
#include "game/world/KVWorldMessages.h"
#include "game/world/KVWorldRules.h"

namespace {

constexpr int32_t kOutOfSupplyBuff  = 4;
constexpr float   kSupplyOverCap    = 20.0f;
constexpr int32_t kTipOutOfRecruits = 7;
constexpr float   kCityFireRiseDays     = 0.2f;
constexpr float   kCityFireFallDays     = 1.5f;

const KVTuning& TuningOf(const KVWorldContext* world) {
    static const KVTuning kNone;
    return world ? world->Rules().GetTuning() : kNone;
}

int32_t RoundHalfUp(float x) { return static_cast<int32_t>(std::floor(x + 0.5f)); }

uint32_t NextMultipleOfFive(uint32_t n) { return n % 5 == 0 ? n : n / 5 * 5 + 5; }

}  // namespace

// The product is cut to a whole number before it is raised to a multiple of five: a size of 2 with
// 33 natives gives 13.2, then 13, then 15, while 10.4 gives 10.
uint32_t KVCity::GetGarrisonCapacity() const {
    const float size = TuningOf(GetWorld()).cityGarrisonSize;
    return NextMultipleOfFive(static_cast<uint32_t>(std::floor(size * m_nativePopulation / 5.0f)));
}

// Room for what a full garrison eats in a year, less the reduction, in steps of 50. One step is
// added even to an exact multiple: a need of 300 is 6 steps and gives 350.
float KVCity::GetSupplyCapacity() const {
    const KVTuning& tuning = TuningOf(GetWorld());
    const float     g      = static_cast<float>(GetGarrisonCapacity());
    const float     need   = g * tuning.unitSupplyConsumption * tuning.daysInYear /
                       (tuning.citySupplyReduction + 1.0f) / 50.0f;
    return (std::floor(need) + 1.0f) * 50.0f;
}

float KVCity::GetSightRadius() const { return TuningOf(GetWorld()).cityViewRange; }

float KVCity::GetMaxHitPoints() const {
    if (m_walls <= 0.0f) return 0.0f;
    // At least one native is counted, so an emptied city does not lose its maximum while walls
    // stand. With 50 natives, a wall value of 4, half-built walls and a multiplier of 1 this is 50
    // / 5 * 4 * 0.5 = 20.
    return std::max(m_nativePopulation, 1.0f) / 5.0f * TuningOf(GetWorld()).wallDefenseVal * m_walls *
           m_wallsDefenseMult;
}

float KVCity::GetWallDefense() const {
    return m_walls * (TuningOf(GetWorld()).wallDefenseVal * 10.0f) * m_wallsDefenseMult;
}

// Without supplies the city fires as ten units however large the garrison. Otherwise the garrison
// counts up to its capacity and ten are added: 20 units with room for 15 count as 25.
float KVCity::GetFiringRate() const {
    const float perUnit = TuningOf(GetWorld()).firingRatePerCityGarrisonUnit;
    if (GetSupplies() <= kOutOfSupply) return perUnit * 10.0f;
    return static_cast<float>(std::min(GetGarrisonCapacity(), m_garrison) + 10) * perUnit;
}

// Picks the ready turret whose last shot lies furthest back, so fire goes round; null means none
// is ready.
KVEntityTurret* KVCity::GetTurret() const {
    KVEntityTurret* chosen = nullptr;
    for (const TurretRef& ref : m_turrets) {
        KVEntityTurret* turret = ref.Get();
        if (turret && turret->IsReady() && (!chosen || turret->lastFireDay < chosen->lastFireDay)) chosen = turret;
    }
    return chosen;
}

int32_t KVCity::GetDailyIncome() const {
    const KVTuning& tuning  = TuningOf(GetWorld());
    const int32_t   natives = static_cast<int32_t>(m_nativePopulation);
    const int32_t   perHead = RoundHalfUp(tuning.incomePerCityPopPerDay);
    if (m_walls <= 0.0f) return natives * perHead;
    // Both rates are rounded before they are subtracted, so 2.4 per head and a wall cost of 0.6
    // leave 2 - 1 = 1 for each native.
    return natives * (perHead - RoundHalfUp(tuning.wallCost));
}

void KVCity::UpdateSupply(float elapsed) {
    m_upkeep = GetUpkeep();
    m_supplyShortfall = GetSupplyShortfall();
    if (elapsed > 0.0f) {
        if (m_upkeep > 0.0f) RemoveCargo(kCargoSupplies, m_upkeep * GetFrameAge());
        RefreshSelectionIf(IsSelected(), KVSelectionRefresh::kRefreshStatusIcons);
    }
    SetSupplies(std::min(GetSupplies(), GetSupplyCapacity() + kSupplyOverCap));
    // Tested after consumption and the cap, so the buff goes by what is left now.
    if (GetSupplies() <= kOutOfSupply) {
        AddBuff(kOutOfSupplyBuff, 1.0f, -1.0f);
        // The player's hungry city lights the supply alert.
        KVWorldContext* world = GetWorld();
        KVWorldEvents*  events = world ? world->Messages().GetWorldEvents() : nullptr;
        if (events && world->Factions().IsPlayerFaction(GetFactionIndex())) events->AlertUpkeepUnpaid(*this);
    } else {
        RemoveBuff(kOutOfSupplyBuff);
    }
}

// The two biases add up rather than multiply: 0.1 and 0.2 give a factor of 1.3. The first belongs
// to the city's own faction, the second counts while the player holds the city.
float KVCity::GetRecruitRate() const {
    const KVWorldContext* world = GetWorld();
    if (!world) return 0.0f;
    const KVEntityFaction* own  = GetOwnFaction();
    const float            bias = own && own->GetType() ? own->GetType()->GetRecruitmentBias() : 0.0f;
    const float player = world->Factions().IsPlayerFaction(GetFactionIndex()) ? world->Factions().GetPlayerRecruitingBias() : 0.0f;
    return world->Factions().GetRecruitmentLevel() * m_nativePopulation * (1.0f + bias + player);
}

// Growth stops at the room "maxpop" gives but is capped by the natives: the two bounds differ on purpose.
void KVCity::UpdateRecruits(float days) {
    if (std::floor(m_availableRecruits) >= static_cast<float>(m_maxPopulation) * 10.0f) return;
    // With a maxpop of 40 and 30 natives, growth would stop at 400 but the cap holds it at 300.
    // The cap also pulls recruits down when the natives have dwindled.
    const float grown = std::min(m_availableRecruits + GetRecruitRate() * days, m_nativePopulation * 10.0f);
    if (std::floor(grown) != std::floor(m_availableRecruits))
        RefreshSelectionIf(IsSelected(), KVSelectionRefresh::kRefreshStatusIcons);
    m_availableRecruits = grown;
    if (grown < 1.0f)
        if (KVWorldContext* world = GetWorld(); world && world->Factions().IsPlayerFaction(GetFactionIndex()))
            world->Messages().ShowTip(kTipOutOfRecruits);
}

// A saved "maxpop" of 0 would divide by zero: a city with no room shows nobody.
float KVCity::GetResidentCount() const {
    if (m_residentialCapacity == 0 || m_maxPopulation == 0) return 0.0f;
    return std::ceil(m_nativePopulation / static_cast<float>(m_maxPopulation) *
                     static_cast<float>(m_residentialCapacity));
}

// Fills the parts in list order, each up to its stage count, until the residents run out: 7
// residents over three parts of 3 stages show 3, 3 and 1. Trade nodes and flagpoles take nobody; a
// node's stage tells whether it has a route.
void KVCity::DistributeResidents() {
    float left = GetResidentCount();
    for (const BuildingRef& ref : m_buildings) {
        KVEntityBuilding* part = ref.Get();
        if (!part) continue;
        const KVEntityBuildingType* type = part->GetBuildingType();
        if (type && type->GetTradeNode() != KVEntityBuildingType::TradeNode::None) {
            part->SetConstructionStage(part->GetTradeRoute().IsValid() ? 2.0f : 1.0f);
        } else if (type && type->GetTypeName() == "flagpole") {
            part->SetConstructionStage(1.0f);
        } else {
            const float stages = static_cast<float>(part->GetStageCount());
            const float shown  = std::min(left, stages);
            part->SetConstructionStage(shown);
            left -= shown;
        }
    }
}

// Fire grows while damage is fresh or the city rebels, holds between the two ages, then dies down:
// the active level from 1 to 0 in 3 days, the burn level in 10.
void KVCity::UpdateBurning(float days) {
    if (m_damageAge < kCityFireRiseDays || GetRebelling()) {
        m_activeBurnLevel = std::min(m_activeBurnLevel + days / 30.0f, 1.0f);
        // Without this test a burn level left high by an earlier fire would be pulled down to the
        // new fire's active level.
        if (m_burnLevel < m_activeBurnLevel) m_burnLevel = std::min(m_burnLevel + days, m_activeBurnLevel);
    } else if (m_damageAge > kCityFireFallDays) {
        m_activeBurnLevel = std::max(m_activeBurnLevel - days / 3.0f, 0.0f);
        m_burnLevel = std::max(m_burnLevel - days / 10.0f, 0.0f);
    }
}

void KVCity::Reset() {
    KVHabitation::Reset();
    ReleaseRenderCache();
    GetHomeBrigades().clear();
    // Far past kCityFireFallDays, so a reset city does not count as freshly damaged.
    m_damageAge = 100.0f;
    SetSupplies(0.0f);
    m_lastVolleyTime = 0.0f;
    m_siegeBalance = 0.0f;
    m_nextSiegeCheck = 0.0f;
    m_wallQuestTask = nullptr;
}
