/*
 * Checks what a faction's recount of its holdings books as income and expense, and the answers
 * built around those numbers: the deficit ratio, whether a brigade may be recruited, the upkeep of
 * one brigade and the worth of one city. Most tests lay cities, buildings, routes, brigades or
 * relation costs into a FactionWorld, call RecalculateHoldings and then read the budget rows, the
 * totals or the error text. The recount must follow the laying and precede those reads, because
 * recruiting is judged against totals already counted. Upkeep and city value are asked of a single
 * brigade or city, without a recount.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <limits>
#include <string>

#include "../session/KVGameTestSupport.h"
#include "FactionWorld.h"
#include "game/factions/KVEntityFaction.h"
#include "game/session/KVGame.h"
#include "game/world/KVWorldObject.h"

namespace {

using kvfactiontest::CostedType;
using kvfactiontest::FactionWorld;
using kvticktest::TickBrigade;
using Faction = KVEntityFaction;
using Relation = KVEntityFaction::FactionRelation;
using Status = Relation::Status;
using State = KVBrigade::BrigadeCaptiveState;

// The ledger's constants: 2 gold a citizen, 1 a citizen for walls, 4 an outpost, 6 a shrine,
// 3 a trading route.
void SetLedgerTuning(KVGame& game) {
    // The fractional values bring rounding into the expected numbers: 1.6 is booked as 2, 0.6 as
    // 1, 3.5 as 4 and 2.5 as 3, while 6.0 is whole already. The amounts in the first test are
    // counted in these whole prices, so a changed value here moves them.
    KVTuning& tuning = game.EditTuning();
    tuning.incomePerCityPopPerDay = 1.6f;
    tuning.wallCost = 0.6f;
    tuning.outpostCostPerDay = 3.5f;
    tuning.shrineIncomePerDay = 6.0f;
    tuning.tradeRouteIncomePerDay = 2.5f;
}

// A case fills one row and expects zero in both columns of the other rows, so an amount booked
// twice or in the wrong row fails. Walls at 0.5 already cost the full 10 x 1 = 10 and an outpost
// at 0.5 the full 4, while an outpost at 0.0 costs nothing. A brigade captured from an enemy costs
// 2 x 3 = 6, but the plain 3 when its type builds for its captor or when it is held from an ally.
TEST(factionLedger, EachHoldingIsBookedInItsRowOfFactionOnesLedger) {
    CostedType troops(2.5f);       // 3 a day
    CostedType captors(2.5f);
    captors.SetBuildsForCaptor(true);
    const struct {
        const char* holding;
        // Runs on a world that is still empty. The route cases use cities of 0 people so that the
        // city row stays at zero, and the brigade cases capture the types by reference, which
        // works because the types are declared outside the loop and outlive each world.
        std::function<void(FactionWorld&)> lay;
        uint32_t row;
        int32_t  income;
        int32_t  expense;
    } cases[] = {
        {"base income", [](FactionWorld& w) { w.Faction(1).SetBaseIncome(50); }, Faction::kBudgetBase, 50, 0},
        {"own city", [](FactionWorld& w) { w.AddCity(1, 10.0f); }, Faction::kBudgetCity, 20, 0},
        {"own city with walls begun", [](FactionWorld& w) { w.AddCity(1, 10.0f, 0.5f); }, Faction::kBudgetCity, 20, 10},
        {"city held from faction 2", [](FactionWorld& w) { w.AddCity(1, 10.0f, 0.0f, 2); }, Faction::kBudgetCity, 20, 0},
        {"route between two own cities, once",
         [](FactionWorld& w) { w.AddRoute(w.AddCity(1, 0.0f), w.AddCity(1, 0.0f), 4, 2); }, Faction::kBudgetSupply, 3, 8},
        {"route started by faction 2's city",
         [](FactionWorld& w) { w.AddRoute(w.AddCity(2, 0.0f), w.AddCity(1, 0.0f), 4, 2); }, Faction::kBudgetSupply, 0, 0},
        {"shrine", [](FactionWorld& w) { w.AddBuilding(1, KVWorldObject::kTypeShrine); }, Faction::kBudgetShrine, 0, 6},
        {"outpost under way", [](FactionWorld& w) { w.AddBuilding(1, KVWorldObject::kTypeOutpost, 0.5f); },
         Faction::kBudgetWatch, 0, 4},
        {"outpost not begun", [](FactionWorld& w) { w.AddBuilding(1, KVWorldObject::kTypeOutpost, 0.0f); },
         Faction::kBudgetWatch, 0, 0},
        {"truce paid", [](FactionWorld& w) {
             Relation& r = w.game.GetFactionRelation(1, 2);
             r.status = Status::Truce;
             r.activeCost = 30;
         }, Faction::kBudgetTruce, 0, 30},
        {"truce paid to it", [](FactionWorld& w) {
             Relation& r = w.game.GetFactionRelation(1, 2);
             r.status = Status::Truce;
             r.activeCost = -20;
         }, Faction::kBudgetTruce, 20, 0},
        {"alliance paid", [](FactionWorld& w) {
             Relation& r = w.game.GetFactionRelation(0, 1);
             r.status = Status::Alliance;
             r.activeCost = 40;
         }, Faction::kBudgetAlliance, 0, 40},
        {"brigade", [&](FactionWorld& w) { w.AddBrigade(troops, 1); }, Faction::kBudgetNative, 0, 3},
        {"routing brigade", [&](FactionWorld& w) { w.AddBrigade(troops, 1).SetCaptive(State::Routing); },
         Faction::kBudgetNative, 0, 0},
        {"surrendered brigade", [&](FactionWorld& w) { w.AddBrigade(troops, 1).SetCaptive(State::Surrendered); },
         Faction::kBudgetNative, 0, 0},
        {"brigade captured from faction 2", [&](FactionWorld& w) { w.AddBrigade(troops, 2, 1); },
         Faction::kBudgetMerc, 0, 6},
        {"captured brigade of a type that builds for its captor", [&](FactionWorld& w) { w.AddBrigade(captors, 2, 1); },
         Faction::kBudgetNative, 0, 3},
        {"brigade held from an ally", [&](FactionWorld& w) {
             w.game.GetFactionRelation(1, 2).status = Status::Alliance;
             w.AddBrigade(troops, 2, 1).alliedControl = true;  // the test kind's answer to held-by-ally
         }, Faction::kBudgetAllied, 0, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.holding);
        // A new world for each case, since holdings left from the case before would show up in
        // rows that must be zero.
        FactionWorld world;
        SetLedgerTuning(world.game);
        c.lay(world);
        Faction& faction = world.Faction(1);
        faction.RecalculateHoldings();
        // Column 0 of a row is income and column 1 is expense.
        for (uint32_t row = 0; row < Faction::kBudgetSourceCount; ++row) {
            const bool asked = row == c.row;
            EXPECT_EQ(faction.GetBudget()[row][0], asked ? c.income : 0) << "income of row " << row;
            EXPECT_EQ(faction.GetBudget()[row][1], asked ? c.expense : 0) << "expense of row " << row;
        }
        // With one row filled, the totals must equal that row, which shows that the recount
        // carries row amounts over to the totals.
        EXPECT_EQ(faction.GetIncome(), c.income);
        EXPECT_EQ(faction.GetExpenses(), c.expense);
    }
}

// The sign of activeCost picks the column, not the side that pays. A cost of 25 is therefore an
// expense of 25 for faction 1 and for faction 2 as well, and neither books it as income.
TEST(factionLedger, BothSidesOfARelationBookItsRunningCostAlike) {
    FactionWorld world;
    Relation& truce = world.game.GetFactionRelation(1, 2);
    truce.status = Status::Truce;
    truce.activeCost = 25;
    world.Faction(1).RecalculateHoldings();
    world.Faction(2).RecalculateHoldings();
    EXPECT_EQ(world.Faction(1).GetExpenses(), 25);
    EXPECT_EQ(world.Faction(2).GetExpenses(), 25);
}

// The ratios fit four times the shortfall over the income: 8 against 10 gives 4 x 2 / 8 = 1, and 9
// against 10 gives 4 x 1 / 9. No income at all gives 1 instead of a division by zero. Faction 1,
// which is not the player here, keeps ratio 0 and gets no tip even with nothing coming in.
TEST(factionLedger, TheDeficitRatioAndTheTipFollowWhoIsShort) {
    CostedType troops(9.6f);  // 10 a day
    const struct {
        const char* who;
        int32_t faction;
        int32_t baseIncome;
        bool    scene;
        float   ratio;
        bool    tip;
    } cases[] = {
        {"the player covered", 0, 10, true, 0.0f, false},
        {"the player with no income", 0, 0, true, 1.0f, true},
        {"the player a little short", 0, 8, true, 1.0f, true},
        {"the player short by a ninth, no scene", 0, 9, false, 4.0f / 9.0f, false},
        {"a computer faction with no income", 1, 0, true, 0.0f, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.who);
        FactionWorld world;
        // Has to be set before the recount, because the tip is raised during it.
        world.events->scene = c.scene;
        Faction& faction = world.Faction(c.faction);
        faction.SetBaseIncome(c.baseIncome);
        world.AddBrigade(troops, c.faction);
        faction.RecalculateHoldings();
        EXPECT_FLOAT_EQ(faction.GetDeficitRatio(), c.ratio);
        // The whole list is compared, so a tip raised twice fails as surely as a missing one.
        EXPECT_EQ(world.events->tips, c.tip ? std::vector<int32_t>{6} : std::vector<int32_t>{});
    }
}

// The recount checks each holding against its faction before trusting it, and the text names the
// object's ID so that the bad entry can be found. Each block uses its own world because the state
// it leaves is broken on purpose.
TEST(factionLedger, ACityOrBuildingOrRouteOutOfPlaceStopsTheRecountWithItsText) {
    {
        FactionWorld world;
        kvsynth::City& city = world.AddCity(1, 4.0f);
        // The city was added under faction 1, so it stays among that faction's holdings while its
        // own record now says 2. The recount stops on exactly this disagreement.
        city.SetOwnFaction(2);
        EXPECT_EQ(kvtest::RaisedBy([&] { world.Faction(1).RecalculateHoldings(); }),
                  "Faction's city is not under faction's control. (" + std::to_string(city.GetID()) + ", faction1)");
    }
    {
        FactionWorld world;
        KVEntityBuilding& shrine = world.AddBuilding(1, KVWorldObject::kTypeShrine);
        shrine.SetOwnFaction(0);
        EXPECT_EQ(kvtest::RaisedBy([&] { world.Faction(1).RecalculateHoldings(); }),
                  "Faction's building is not under faction's control. (" + std::to_string(shrine.GetID()) +
                      ", faction1)");
    }
    {
        FactionWorld world;
        kvsynth::City& from = world.AddCity(2, 4.0f);
        kvsynth::City& to = world.AddCity(1, 4.0f);
        kvfactiontest::LedgerRoute& route = world.AddRoute(from, to, 1, 1);
        // Removes the start city from the place lookup but leaves the route itself on the
        // receiving city. Faction 1 would book nothing for a route begun by faction 2, yet its
        // recount still has to resolve the start object and stops when it can't.
        world.session.places.Erase(KVCmdObject::Ref(route.GetStartObject()));
        EXPECT_EQ(kvtest::RaisedBy([&] { world.Faction(1).RecalculateHoldings(); }),
                  "Invalid start object found on trade route (" + std::to_string(route.GetID()) + ") on city " +
                      std::to_string(to.GetID()));
    }
}

// Three costs of the highest 32-bit value add up to about three times what an int32_t holds. Both
// the row and the total must stop at the maximum, since a wrapped sum could turn a huge expense
// into a small or negative one.
TEST(factionLedger, RelationCostsNearThe32BitLimitsClampTheTotalsInsteadOfOverflowing) {
    FactionWorld world(4);
    for (uint32_t other : {0u, 2u, 3u}) {
        Relation& relation = world.game.GetFactionRelation(1, other);
        relation.status = Status::Truce;
        relation.activeCost = std::numeric_limits<int32_t>::max();
    }
    Faction& faction = world.Faction(1);
    faction.RecalculateHoldings();
    EXPECT_EQ(faction.GetExpenses(), std::numeric_limits<int32_t>::max());
    EXPECT_EQ(faction.GetBudget()[Faction::kBudgetTruce][1], std::numeric_limits<int32_t>::max());
    // The lowest value is the harder case: a negative cost is booked as income, and its negation
    // does not fit in an int32_t, so it can't simply be negated in 32 bits.
    for (uint32_t other : {0u, 2u, 3u}) world.game.GetFactionRelation(1, other).activeCost = std::numeric_limits<int32_t>::min();
    faction.RecalculateHoldings();
    EXPECT_EQ(faction.GetIncome(), std::numeric_limits<int32_t>::max());
    EXPECT_FLOAT_EQ(faction.GetDeficitRatio(), 0.0f);
}

// Each refusal has its own code: 13 for the harbour, 16, 15 and 14 for forbidden ships, engines
// and pikes, and 10 for the budget. Ships that are both inland and forbidden answer 13, so the
// harbour is asked about first. The levy costs 3 a day, which a surplus of 3 just covers and a
// surplus of 2 does not.
TEST(factionLedger, RecruitingAsksForTheHarbourTheUnlocksAndTheDailyBudgetInThatOrder) {
    CostedType levy(2.5f);
    CostedType ships(2.5f);
    ships.SetWater(true);
    CostedType engines(2.5f, KVBrigadeType::Subclass::Catapult);
    CostedType pikes(2.5f);
    pikes.SetThreatClass(KVBrigadeType::ThreatClass::Phalangite);
    const struct {
        const char* what;
        KVBrigadeType* type;
        bool coastal;
        bool unlocked;
        int32_t budget;  // income over expenses
        int32_t code;
    } cases[] = {
        {"ships inland", &ships, false, true, 100, 13},
        {"ships in a harbour, forbidden", &ships, true, false, 100, 16},
        {"ships inland, forbidden", &ships, false, false, 100, 13},
        {"engines forbidden", &engines, true, false, 100, 15},
        {"pikes forbidden", &pikes, true, false, 100, 14},
        {"levy within the budget", &levy, true, true, 3, 0},
        {"levy over the budget", &levy, true, true, 2, 10},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        FactionWorld world;
        // Switches the unlocks together, so the code that comes back depends on the brigade type
        // and not on which unlock was set.
        for (uint32_t unlock = 0; unlock < KVGame::kUnlockCount; ++unlock) world.game.SetCanBuild(unlock, c.unlocked);
        kvsynth::City& city = world.AddCity(1, 5.0f);
        city.SetCoastal(c.coastal);
        Faction& faction = world.Faction(1);
        faction.SetBaseIncome(c.budget);
        // The surplus comes from the base income alone. The city's 5 people must add nothing under
        // the tuning used here, or the case with a budget of 2 would pass.
        faction.RecalculateHoldings();
        EXPECT_EQ(faction.CanRecruit(*c.type, city), c.code);
        EXPECT_EQ(faction.CanBuildBrigade(*c.type, city), c.code);
    }
    // A city under another faction's control is treated as a caller's error: it raises an
    // exception instead of returning a refusal code.
    FactionWorld world;
    kvsynth::City& foreign = world.AddCity(2, 5.0f);
    foreign.name = "Kyme";
    EXPECT_EQ(kvtest::RaisedBy([&] { world.Faction(1).CanRecruit(levy, foreign); }),
              "Faction (faction1) must control city (Kyme) to build brigades there.");
}

// The type costs 3 a day. In a city held from an enemy that doubles to 6, which an income of 5
// can't carry, so the answer is 10; an alliance with the owner or a type that builds for its
// captor brings it back to 3.
TEST(factionLedger, RecruitingInAHeldCityCostsTwiceUnlessAlliedOrTheTypeBuildsForItsCaptor) {
    CostedType levy(2.5f);
    CostedType captors(2.5f);
    captors.SetBuildsForCaptor(true);
    const struct {
        const char* what;
        KVBrigadeType* type;
        Status status;
        int32_t code;
    } cases[] = {
        {"held from an enemy", &levy, Status::Hostile, 10},
        {"held from an ally", &levy, Status::Alliance, 0},
        {"a type that builds for its captor", &captors, Status::Hostile, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        FactionWorld world;
        world.game.GetFactionRelation(1, 2).status = c.status;
        // Controlled by faction 1 but owned by faction 2. It has no people, so the base income
        // below is the whole budget.
        kvsynth::City& city = world.AddCity(1, 0.0f, 0.0f, 2);
        world.Faction(1).SetBaseIncome(5);  // covers 3, not 6
        world.Faction(1).RecalculateHoldings();
        EXPECT_EQ(world.Faction(1).CanRecruit(*c.type, city), c.code);
    }
}

// Asks for one brigade at a time, seen from faction 1. Being routed or surrendered brings the
// upkeep to 0, and a captor of -1 means that nobody holds the brigade.
TEST(factionLedger, UpkeepIsOwedOnlyForTheFactionsOwnStandingBrigades) {
    CostedType troops(2.5f);
    // One world serves all the cases, because brigades left from earlier rows have no part in the
    // upkeep of the one asked about.
    FactionWorld world;
    const struct {
        const char* what;
        int32_t own;
        int32_t captor;
        State state;
        int32_t upkeep;
    } cases[] = {
        {"own", 1, -1, State::Normal, 3},
        {"another faction's", 2, -1, State::Normal, 0},
        {"routing", 1, -1, State::Routing, 0},
        {"surrendered", 1, -1, State::Surrendered, 0},
        {"captured from an enemy", 2, 1, State::Normal, 6},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TickBrigade& brigade = world.AddBrigade(troops, c.own, c.captor);
        brigade.SetCaptive(c.state);
        EXPECT_EQ(world.Faction(1).GetBrigadeUpkeep(brigade), c.upkeep);
    }
}

// The same 40 people without walls are worth 0.5 to the owner and 0.4 to a holder, and full walls
// lift the holder's value to 0.8. The value stops at 1, as the city of 100 people with walls
// shows, and flag 16 takes even a single citizen to 1.
TEST(factionLedger, ACityIsWorthItsPeopleAndWallsToItsOwnerAndLessToAHolder) {
    const struct {
        const char* what;
        float population;
        float walls;
        int32_t owner;
        uint32_t flags;
        float value;
    } cases[] = {
        {"own, open", 40.0f, 0.0f, 1, 0, 0.5f},
        {"own, walled", 10.0f, 1.0f, 1, 0, 0.5f},
        {"own, prized", 1.0f, 0.0f, 1, 16, 1.0f},
        {"own, more than it can be worth", 100.0f, 1.0f, 1, 0, 1.0f},
        {"held, open", 40.0f, 0.0f, 2, 0, 0.4f},
        {"held, walled", 40.0f, 1.0f, 2, 0, 0.8f},
    };
    FactionWorld world;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The owner argument is -2 when faction 1 owns the city itself, and a faction index when
        // it holds the city for another owner.
        kvsynth::City& city = world.AddCity(1, c.population, c.walls, c.owner == 1 ? -2 : c.owner);
        // Adds the flag to those the city already has, so that nothing set when it was added is
        // lost.
        city.SetFlags(city.GetFlags() | c.flags);
        EXPECT_FLOAT_EQ(world.Faction(1).GetCityValue(city), c.value);
    }
}

}  // namespace
