// The faction's daily ledger: what its holdings earn and cost, recounted by
// source, and the rules that compare a cost with the daily budget.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "game/brigades/KVBrigade.h"
#include "game/brigades/KVBrigadeType.h"
#include "game/cities/KVCity.h"
#include "game/cities/KVEntityBuilding.h"
#include "game/cities/KVEntityMine.h"
#include "game/factions/KVEntityFaction.h"
#include "game/factions/KVFactionTable.h"
#include "game/routes/KVTradeRoute.h"
#include "game/world/KVTuning.h"
#include "game/world/KVWorldContext.h"
#include "game/world/KVWorldEvents.h"
#include "game/world/KVWorldFactions.h"
#include "game/world/KVWorldMessages.h"
#include "game/world/KVWorldRules.h"
#include "rv3/core/RV3Exception.h"
#include "rv3/core/RV3StringUtils.h"

namespace {

// The tip the player's first deficit brings up.
constexpr int32_t kDeficitTip = 6;
// The world-object flag that makes a city worth all to its own faction.
constexpr uint32_t kFlagPrizedCity = 16;
// Command errors of recruiting.
constexpr int32_t kRecruitNoBudget = 10;
constexpr int32_t kRecruitNoHarbour = 13;
constexpr int32_t kRecruitNoPhalangites = 14;
constexpr int32_t kRecruitNoCatapults = 15;
constexpr int32_t kRecruitNoTriremes = 16;

// Halves go up, towards positive infinity: 2.5 gives 3 and -2.5 gives -2.
int32_t Rounded(float value) { return static_cast<int32_t>(std::floor(value + 0.5f)); }

// Limits a 64-bit sum to the 32-bit range, where a plain cast would turn a large income into an
// unrelated, possibly negative number.
int32_t Clamped(int64_t value) {
    return static_cast<int32_t>(std::clamp<int64_t>(value, std::numeric_limits<int32_t>::min(),
                                                    std::numeric_limits<int32_t>::max()));
}

// The routes of an object, as many as it has slots for.
std::vector<KVTradeRoute*> RoutesOf(KVCmdObject& object) {
    // A negative slot count is raised to 0 first, since converted to size_t it would ask for a
    // huge vector.
    std::vector<KVTradeRoute*> routes(static_cast<std::size_t>(std::max(0, object.GetMaxRoutes())), nullptr);
    // Cutting the list to the count ListRoutes returns drops the unused null slots. The callers
    // dereference every entry without a test.
    routes.resize(static_cast<std::size_t>(
        std::max(0, object.ListRoutes(routes.data(), static_cast<int32_t>(routes.size())))));
    return routes;
}

}  // namespace

// The daily cost this faction bears for one brigade. It is 0 for a brigade of another faction, one
// that is routing or has surrendered, and one without a type, so RecalculateHoldings can add the
// result without checking these cases itself.
int32_t KVEntityFaction::GetBrigadeUpkeep(const KVBrigade& brigade) const {
    if (brigade.GetFactionIndex() != m_index) return 0;
    const KVBrigade::BrigadeCaptiveState state = brigade.GetCaptiveState();
    if (state == KVBrigade::BrigadeCaptiveState::Routing || state == KVBrigade::BrigadeCaptiveState::Surrendered)
        return 0;
    const KVBrigadeType* type = brigade.GetBrigadeType();
    if (!type) return 0;
    // The doubled rate needs all three: a captor faction is set, the type is not marked
    // buildForCaptor, and the holder is no ally. CanRecruit applies a matching rule to the city's
    // own faction, so the two should change together.
    const bool doubled =
        brigade.GetCaptorFaction() != -1 && !type->GetBuildValues().buildForCaptor && !brigade.IsHeldByAlly();
    return type->GetDailyCost(doubled);
}

int32_t KVEntityFaction::CanBuildBrigade(const KVBrigadeType& type, KVCity& city) { return CanRecruit(type, city); }

// Returns 0 when the brigade may be recruited, otherwise the code of the first check that fails;
// the budget comes last, so a missing harbour or unlock is reported before a lack of money. A city
// the faction does not control raises instead of returning a code.
int32_t KVEntityFaction::CanRecruit(const KVBrigadeType& type, KVCity& city) {
    if (city.GetFactionIndex() != m_index)
        RV3_THROW(RV3Exception,
                  FormatString("Faction (%s) must control city (%s) to build brigades there.", GetTypeName().c_str(),
                               city.GetName().c_str()),
                  "KVFaction");
    KVWorldContext* world = World();
    // Without a world every unlock counts as given, and the alliance exception further down does
    // not apply.
    const auto allows = [&](uint32_t unlock) { return !world || world->Rules().CanBuild(unlock); };
    if (type.IsWaterUnit() && !city.IsCoastal()) return kRecruitNoHarbour;
    if (type.IsWaterUnit() && !allows(KVWorldRules::kUnlockTriremes)) return kRecruitNoTriremes;
    if (type.GetSubclass() == KVBrigadeType::Subclass::Catapult && !allows(KVWorldRules::kUnlockCatapults))
        return kRecruitNoCatapults;
    if (type.GetDefinition().threatclass == KVBrigadeType::ThreatClass::Phalangite &&
        !allows(KVWorldRules::kUnlockPhalangites))
        return kRecruitNoPhalangites;
    const int32_t owner = city.GetOwnFactionIndex();
    // The city's own faction can differ from the one controlling it. Recruiting in such a city
    // costs the doubled rate unless the type is marked buildForCaptor or the two factions are
    // allied.
    bool doubled = owner != m_index && !type.GetBuildValues().buildForCaptor;
    // The owner is tested for being negative before the cast, which would otherwise turn -1 into a
    // huge faction index.
    if (doubled && world && owner >= 0 &&
        world->Factions().GetFactionRelation(static_cast<uint32_t>(owner), static_cast<uint32_t>(m_index)).status ==
            FactionRelation::Status::Alliance)
        doubled = false;
    const int64_t cost = type.GetDailyCost(doubled);
    // The new upkeep must fit in the daily surplus, and an exact fit passes: income 500 and
    // expenses 450 allow a cost of 50 but not 51. The subtraction is done in 64 bits because both
    // totals may sit at the 32-bit limits.
    return int64_t{m_income} - int64_t{m_expenses} >= cost ? 0 : kRecruitNoBudget;
}

// Rates a city from its native population, capped at 1. With a population of 10, a city of the
// faction's own is worth 0.5 walled and 0.125 unwalled; any other city is worth 0.2 and 0.1. What
// counts is the city's own faction, not who controls it now.
float KVEntityFaction::GetCityValue(const KVCity& city) const {
    const float population = city.GetNativePopulation();
    const bool walled = city.GetWalls() >= 1.0f;
    float value = 0.0f;
    if (city.GetOwnFactionIndex() == m_index)
        value = (city.GetFlags() & kFlagPrizedCity) ? 1.0f : population / (walled ? 20.0f : 80.0f);
    else
        value = population / (walled ? 50.0f : 100.0f);
    return std::min(value, 1.0f);
}

// Rebuilds the whole ledger from zero, so it can be called again at any time without counting
// twice. Each row holds income at 0 and expense at 1. Holdings add to the local rows, store()
// publishes them, and the deficit ratio is then worked out from the stored totals.
void KVEntityFaction::RecalculateHoldings() {
    KVWorldContext* world = World();
    const KVTuning& tuning = KVTuning::Of(world);
    // The rows sum in 64 bits and are stored clamped: relation costs come from saved games.
    std::array<std::array<int64_t, 2>, kBudgetSourceCount> rows{};
    m_income = m_expenses = 0;
    m_budget = {};
    rows[kBudgetBase][0] = m_baseIncome;
    // Called before every raise below as well, so that a failed recount leaves the sums gathered
    // so far in the members, not the zeros set above. The deficit ratio then keeps its previous
    // value.
    const auto store = [&] {
        int64_t income = 0, expense = 0;
        for (uint32_t row = 0; row < kBudgetSourceCount; ++row) {
            m_budget[row] = {Clamped(rows[row][0]), Clamped(rows[row][1])};
            // The totals add the unclamped rows and are clamped once at the end, so a row cut to
            // the limit does not distort them.
            income += rows[row][0];
            expense += rows[row][1];
        }
        m_income = Clamped(income);
        m_expenses = Clamped(expense);
    };
    const auto countRoutes = [&](KVCmdObject& object) {
        for (KVTradeRoute* route : RoutesOf(object)) {
            // Only the object a route starts from books it, so a route listed at both of its ends
            // is not counted twice.
            if (route->GetStartObject().Get() != &object) continue;
            rows[kBudgetSupply][0] += route->GetIncome();
            rows[kBudgetSupply][1] += route->GetCurrentCost();
        }
    };
    // Step 2: the cities, their people and walls, and the routes they start.
    for (const CityRef& ref : m_cities) {
        KVCity* city = ref.Get();
        // The city lists hold references that may have lost their object; those are skipped, as
        // they are for buildings and brigades below.
        if (!city) continue;
        if (city->GetFactionIndex() != m_index) {
            store();
            RV3_THROW(RV3Exception,
                      FormatString("Faction's city is not under faction's control. (%d, %s)",
                                   static_cast<int>(city->GetID()), GetTypeName().c_str()),
                      "KVFaction");
        }
        // The population loses its fraction and the rate is rounded before they are multiplied:
        // 12.7 people at 2.4 earn 12 * 2 = 24, and a rate below 0.5 earns nothing.
        const auto population = static_cast<int64_t>(city->GetNativePopulation());
        rows[kBudgetCity][0] += population * Rounded(tuning.incomePerCityPopPerDay);
        // Any wall above 0 costs upkeep, whereas GetCityValue calls a city walled only from 1.
        if (city->GetWalls() > 0.0f) rows[kBudgetCity][1] += population * Rounded(tuning.wallCost);
        // All routes of the city are checked before countRoutes books the first, because
        // countRoutes would silently pass over a route whose start is gone.
        for (KVTradeRoute* route : RoutesOf(*city))
            if (!route->GetStartObject().IsValid()) {
                store();
                RV3_THROW(RV3Exception,
                          FormatString("Invalid start object found on trade route (%d) on city %d",
                                       static_cast<int>(route->GetID()), static_cast<int>(city->GetID())),
                          "KVFaction");
            }
        countRoutes(*city);
    }
    // Step 3: the buildings by kind.
    for (const BuildingRef& ref : m_buildings) {
        KVEntityBuilding* building = ref.Get();
        if (!building) continue;
        if (building->GetFactionIndex() != m_index) {
            store();
            RV3_THROW(RV3Exception,
                      FormatString("Faction's building is not under faction's control. (%d, %s)",
                                   static_cast<int>(building->GetID()), GetTypeName().c_str()),
                      "KVFaction");
        }
        // The first kind that matches decides, so a building is booked under one branch only, and
        // a building of no listed kind adds nothing.
        if (building->IsKindOf(KVWorldObject::kTypeFarm) || building->IsKindOf(KVWorldObject::kTypeFort)) {
            countRoutes(*building);
        } else if (building->IsKindOf(KVWorldObject::kTypeMine)) {
            countRoutes(*building);
            // The kind alone does not prove the class, so the cast is tested before the mine's
            // income is read.
            if (const auto* mine = dynamic_cast<const KVEntityMine*>(building)) rows[kBudgetMine][0] += mine->GetIncome();
        } else if (building->IsKindOf(KVWorldObject::kTypeShrine)) {
            rows[kBudgetShrine][1] += Rounded(tuning.shrineIncomePerDay);
        } else if (building->IsKindOf(KVWorldObject::kTypeOutpost)) {
            // An outpost costs nothing while its construction stage is 0.
            if (building->GetConstructionStage() > 0.0f) rows[kBudgetWatch][1] += Rounded(tuning.outpostCostPerDay);
        }
    }
    // Step 4: the brigades' upkeep by who holds them.
    for (const auto& [id, ref] : m_brigades) {
        const KVBrigade* brigade = ref.Get();
        if (!brigade) continue;
        const KVBrigadeType* type = brigade->GetBrigadeType();
        uint32_t row = kBudgetMerc;
        // Being held by an ally is tested first and wins over the other cases. A brigade with no
        // captor, or of a type marked buildForCaptor, goes to the native row; what remains stays
        // in the mercenary row.
        if (brigade->IsHeldByAlly()) row = kBudgetAllied;
        else if (brigade->GetCaptorFaction() == -1 || (type && type->GetBuildValues().buildForCaptor))
            row = kBudgetNative;
        rows[row][1] += GetBrigadeUpkeep(*brigade);
    }
    // Step 5: every relation of the faction, its own included; each side books the running cost.
    if (world && m_index >= 0) {
        KVWorldFactions& factions = world->Factions();
        const auto count = static_cast<uint32_t>(factions.GetFactions().size());
        for (uint32_t other = 0; other < count; ++other) {
            const FactionRelation& relation = factions.GetFactionRelation(static_cast<uint32_t>(m_index), other);
            // Every status other than alliance shares the truce row.
            const uint32_t row = relation.status == FactionRelation::Status::Alliance ? kBudgetAlliance : kBudgetTruce;
            // Widened to 64 bits so that negating the lowest 32-bit value cannot overflow. A
            // negative cost is income: -30 adds 30 to the income side.
            const int64_t cost = relation.activeCost;
            if (cost > 0) rows[row][1] += cost;
            else rows[row][0] += -cost;
        }
    }
    store();
    const bool player = world && world->Factions().GetPlayerFactionIndex() == m_index;
    // Step 7: the player's first deficit brings up its tip.
    if (player && m_expenses > m_income) {
        KVWorldEvents* events = world->Messages().GetWorldEvents();
        if (events && events->HasGameScene()) events->ShowTip(kDeficitTip);
    }
    // The player is never exempt. A computer faction is when the faction table says so, and so is
    // any faction without a world.
    const bool exempt = !player && (!world || world->Factions().GetFactionTable().IsComputerDeficitExempt());
    if (m_income >= m_expenses || exempt) m_deficitRatio = 0.0f;
    else if (m_income <= 0) m_deficitRatio = 1.0f;
    else
        m_deficitRatio = std::min(static_cast<float>(static_cast<double>(int64_t{m_expenses} - m_income) /
                                                     static_cast<double>(m_income) * 4.0),
                                  1.0f);
}
