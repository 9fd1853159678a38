// What a trade route does over time: its path search, its building days, the
// goods flow between its ends, its interruptions and bombardment, and its caravans.

#include <gtest/gtest.h>

#include "TradeRouteFixture.h"
#include "game/cities/KVCity.h"
#include "game/world/KVWorldFactions.h"
#include "rv3/core/RV3Language.h"

namespace {

using kvroutetest::Node;
using State = KVTradeRoute::RouteState;

class TradeRouteThink : public kvroutetest::TradeRouteTest {
protected:
    // A route built and active, its build finished at once.
    KVTradeRoute& Active(KVTradeRoute& route) {
        const float rate = game.GetTuning().tradeRouteBuildKmPerDay;
        game.EditTuning().tradeRouteBuildKmPerDay = 1.0e6f;
        RunToBuilt(route);
        Advance(0.01f);
        route.Think();
        route.StampTime();
        game.EditTuning().tradeRouteBuildKmPerDay = rate;
        EXPECT_EQ(route.GetState(), State::Active);
        return route;
    }
    void ThinkAfter(KVTradeRoute& route, float days) {
        Advance(days);
        route.Think();
        route.StampTime();
    }
};

TEST_F(TradeRouteThink, AFailedSearchDetachesTheRouteAndTellsOnlyThePlayer) {
    for (int32_t faction : {1, 0}) {
        events->captions.clear();
        events->errors.clear();
        kvsynth::City& home = AddCity(RV3Vector(5.0f, 5.0f), faction);
        Node& from = AddNode(RV3Vector(5.0f, 6.0f), faction, &home);
        // A land node out at sea: no land path reaches it.
        Node& to = AddNode(RV3Vector(Shore() + 8.0f, 6.0f), faction);
        KVTradeRoute* route = Make(from.GetID(), to.GetID());
        ASSERT_NE(route, nullptr);
        RunToBuilt(*route);
        EXPECT_EQ(route->GetState(), State::Detaching) << faction;
        EXPECT_FALSE(from.GetTradeRoute().IsValid()) << faction;
        EXPECT_TRUE(route->GetPathRequests().empty()) << faction;
        if (faction == 1) {
            EXPECT_TRUE(events->captions.empty()) << "a computer faction's route goes silently";
            EXPECT_TRUE(events->errors.empty());
        } else {
            ASSERT_EQ(events->captions.size(), 1u);
            EXPECT_EQ(events->captions[0].StringIndex(), 5403) << "Formatting::ErrorNotice";
            EXPECT_EQ(events->errors, (std::vector<int32_t>{4})) << "cmderrpathnotfound";
        }
        route->Think();
        EXPECT_EQ(route->GetState(), State::Delete);
    }
}

TEST_F(TradeRouteThink, ARouteBuildsAtTheBuildRateOverItsLengthLimitedToTenToSixty) {
    struct Case {
        const char* name;
        bool water;
        float length;
        float perDay;  // of the build rate (6)
    };
    const Case cases[] = {
        {"long land route: 60", false, 62.0f, 6.0f / 60.0f},
        {"short land route: 10", false, 5.0f, 6.0f / 10.0f},
        {"land route of 30: its own length", false, 30.0f, 0.0f},
        {"short water route: twice as fast", true, 5.0f, 12.0f / 10.0f},
    };
    for (const Case& c : cases) {
        KVTradeRoute& route = c.water ? WaterRoute(c.length) : LandRoute(c.length);
        RunToBuilt(route);
        ASSERT_EQ(route.GetState(), State::Building) << c.name;
        EXPECT_NEAR(route.GetLength(), c.length, 0.5f) << c.name;
        const float perDay = c.perDay > 0.0f ? c.perDay : 6.0f / route.GetLength();
        ThinkAfter(route, 0.5f);
        EXPECT_NEAR(route.GetBuild(), 0.5f * perDay, 1e-4f) << c.name;
        game.GetTradeRoutes().Clear();
    }
}

TEST_F(TradeRouteThink, AFinishedRouteTurnsActiveAndTellsThePlayersLog) {
    KVTradeRoute& route = LandRoute(20.0f);
    RunToBuilt(route);
    ThinkAfter(route, 10.0f);
    EXPECT_EQ(route.GetState(), State::Active);
    EXPECT_FLOAT_EQ(route.GetBuild(), 1.0f);
    EXPECT_EQ(route.GetMaxUpgradeLevel(), 1u) << "length 20 is of class 1";
    EXPECT_EQ(route.GetUnitCost(), 10);
}

TEST_F(TradeRouteThink, TheFlowMovesTowardTwentyTimesThePressureDifferenceWithinTheRate) {
    struct Case {
        const char* name;
        float length;
        float endSupplies;  // of 100; the start is full
        float flow;
    };
    const Case cases[] = {
        {"pressure 0.5 asks 10, the rate 20 allows it", 12.0f, 50.0f, 10.0f},
        {"the rate 3 of a long unimproved route caps it", 50.0f, 50.0f, 3.0f},
        {"no difference, no flow", 12.0f, 100.0f, 0.0f},
    };
    for (const Case& c : cases) {
        KVTradeRoute& route = Active(LandRoute(c.length));
        auto* start = dynamic_cast<kvsynth::City*>(route.GetStartObject().Get());
        auto* end = dynamic_cast<kvsynth::City*>(route.GetEndObject().Get());
        ASSERT_TRUE(start && end);
        start->capacity = end->capacity = 100.0f;
        start->SetSupplies(100.0f);
        end->SetSupplies(c.endSupplies);
        route.UpdateFlow(10.0f);
        EXPECT_NEAR(route.GetFlow(), c.flow, 1e-4f) << c.name;
        game.GetTradeRoutes().Clear();
    }
}

TEST_F(TradeRouteThink, TheTransferMovesFlowTimesDaysOrAllTheSenderHas) {
    for (auto [has, moved] : {std::pair{100.0f, 6.0f}, std::pair{4.0f, 4.0f}}) {
        KVTradeRoute& route = Active(LandRoute(50.0f));
        auto* start = dynamic_cast<kvsynth::City*>(route.GetStartObject().Get());
        auto* end = dynamic_cast<kvsynth::City*>(route.GetEndObject().Get());
        start->capacity = end->capacity = 100.0f;
        start->SetSupplies(100.0f);
        end->SetSupplies(0.0f);
        route.UpdateFlow(10.0f);
        ASSERT_FLOAT_EQ(route.GetFlow(), 3.0f);
        start->SetSupplies(has);
        route.TransferGoods(2.0f);
        EXPECT_NEAR(start->GetSupplies(), has - moved, 1e-4f);
        EXPECT_NEAR(end->GetSupplies(), moved, 1e-4f);
        game.GetTradeRoutes().Clear();
    }
}

TEST_F(TradeRouteThink, TheRecoveryRisesFromHalfADayAfterAnInterruptionToItsEnd) {
    KVTradeRoute& route = LandRoute(20.0f);
    game.SetGameDay(50.0f);
    route.Interrupt();
    for (auto [after, fraction] : {std::pair{0.4f, 0.0f}, {2.75f, 0.5f}, {5.0f, 1.0f}, {9.0f, 1.0f}}) {
        game.SetGameDay(50.0f + after);
        EXPECT_NEAR(route.GetRecoveryFraction(), fraction, 1e-4f) << after;
    }
    route.MarkForDeletion();
    game.SetGameDay(60.0f);
    route.Interrupt();
    EXPECT_FLOAT_EQ(route.GetLastInterrupt(), 50.0f) << "a detaching route takes no interruption";
}

TEST_F(TradeRouteThink, CaravansSpawnOneFromTheOriginUpToTheSpacingsShare) {
    struct Case {
        const char* name;
        bool water;
        float length;
        uint32_t most;
    };
    const Case cases[] = {
        {"30 land units: 2", false, 30.0f, 2},
        {"10 water units: 1", true, 10.0f, 1},
        {"5 land units: at least 1", false, 5.0f, 1},
    };
    game.SetGameDay(200.0f);  // the third quarter: season factor 0.33
    for (const Case& c : cases) {
        KVTradeRoute& route = Active(c.water ? WaterRoute(c.length) : LandRoute(c.length));
        EXPECT_EQ(route.GetMaxCaravans(), c.most) << c.name;
        ThinkAfter(route, 0.1f);
        ASSERT_EQ(route.GetCaravans().size(), 1u) << c.name << ": a route without caravans spawns at once";
        const KVTradeCaravan& first = route.GetCaravans().front();
        EXPECT_FLOAT_EQ(first.pathPos, 1.0f) << c.name;
        EXPECT_EQ(first.lane, 1);
        EXPECT_EQ(first.state, KVTradeCaravan::CaravanState::Exiting);
        const float base = (c.water ? 200.0f : 50.0f) * 0.33f;
        EXPECT_GE(first.cargo, base * 0.25f) << c.name;
        EXPECT_LT(first.cargo, base * 1.0f) << c.name;
        game.GetTradeRoutes().Clear();
    }
}

TEST_F(TradeRouteThink, CaravanBrigadesMoveAlongThePathHaltWhileInterruptedAndLeaveAtTheEnd) {
    game.SetGameDay(200.0f);
    KVTradeRoute& route = Active(LandRoute(30.0f));
    ThinkAfter(route, 0.1f);
    ASSERT_EQ(route.GetCaravans().size(), 1u);
    KVTradeCaravan& caravan = route.GetCaravans().front();
    ASSERT_TRUE(caravan.brigade.IsValid()) << "the caravan has a brigade to carry its cargo";
    KVBrigade& brigade = *caravan.brigade;
    EXPECT_EQ(brigade.GetTradeRoute().Get(), &route);
    EXPECT_NEAR(brigade.GetSupplies(), caravan.cargo, 1e-3f);

    ThinkAfter(route, 2.0f);
    EXPECT_NEAR(caravan.pathPos, 1.0f + 1.5f * 2.0f, 1e-3f) << "1.5 a day away from the camera";
    route.Interrupt();
    ThinkAfter(route, 1.0f);
    EXPECT_NEAR(caravan.pathPos, 4.0f, 1e-3f) << "halted while interrupted";
    game.SetGameDay(game.GetGameDay() + 10.0f);
    ThinkAfter(route, 30.0f);  // the caravan reaches the far end in this pass
    ThinkAfter(route, 0.01f);
    for (const KVTradeCaravan& left : route.GetCaravans())
        EXPECT_LT(left.pathPos, 30.0f) << "one that arrived away from the camera is removed in the same pass";
    EXPECT_TRUE(brigade.IsPendingRemoval());
    EXPECT_FALSE(brigade.GetTradeRoute().IsValid());
}

TEST_F(TradeRouteThink, RetreatingOrResumingAnExitingCaravanIsRefusedAndChangesNothing) {
    KVTradeRoute& route = Active(LandRoute(30.0f));
    KVTradeCaravan caravan;
    EXPECT_EQ(kvworldtest::ThrownMessage([&] { route.RetreatCaravan(caravan); }),
              "Caravan cannot be paused while entering or exiting the route.");
    EXPECT_TRUE(caravan.forward);
    caravan.state = KVTradeCaravan::CaravanState::Normal;
    caravan.pathPos = 5.0f;
    route.RetreatCaravan(caravan);
    EXPECT_EQ(caravan.state, KVTradeCaravan::CaravanState::Retreating);
    EXPECT_FALSE(caravan.forward);
}

TEST_F(TradeRouteThink, TheThreatScanTestsOneCandidateEachThinkInThePatchesThePathCrosses) {
    KVTradeRoute& route = LandRoute(20.0f);  // along y 11, in the first row of patches
    RunToBuilt(route);
    kvsynth::City& near = AddCity(RV3Vector(9.0f, 8.0f), 1);
    kvsynth::City& across = AddCity(RV3Vector(8.0f, 13.0f), 1);  // in reach, but in a patch the path misses
    kvsynth::City& far = AddCity(RV3Vector(18.0f, 2.0f), 1);     // out of reach
    route.RestartThreatScan();
    size_t before = 0;
    for (int think = 0; think < 30; ++think) {
        route.ScanThreats();
        EXPECT_LE(route.GetThreats().size(), before + 1) << "one candidate a think";
        before = route.GetThreats().size();
    }
    std::vector<uint32_t> ids;
    for (const auto& threat : route.GetThreats()) ids.push_back(threat->GetID());
    std::sort(ids.begin(), ids.end());
    std::vector<uint32_t> expected = {route.GetStartObject()->GetID(), route.GetEndObject()->GetID(), near.GetID()};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(ids, expected) << "the route's own cities count too; the bombardment check skips them";
    (void)across;
    (void)far;
}

TEST_F(TradeRouteThink, BombardmentInterruptsOnlyForOrAgainstThePlayerFromStrongWalls) {
    struct Case {
        const char* name;
        int32_t routeFaction, cityFaction;
        float walls, hitPoints;
        bool interrupts;
    };
    const Case cases[] = {
        {"player's city against a computer's route", 1, 0, 1.0f, 100.0f, true},
        {"a computer's city against the player's route", 0, 1, 1.0f, 100.0f, true},
        {"the route's own faction", 0, 0, 1.0f, 100.0f, false},
        {"two computer factions", 1, 2, 1.0f, 100.0f, false},
        {"walls not finished", 1, 0, 0.9f, 100.0f, false},
        {"walls too weak", 1, 0, 1.0f, 99.0f, false},
    };
    for (const Case& c : cases) {
        KVTradeRoute& route = Active(LandRoute(20.0f, c.routeFaction));
        kvsynth::City& city = AddCity(RV3Vector(15.0f, 9.0f), c.cityFaction);
        city.SetWalls(c.walls);
        city.SetHitPoints(c.hitPoints);
        route.RestartThreatScan();
        for (int think = 0; think < 20; ++think) route.ScanThreats();
        game.SetGameDay(30.0f);
        route.CheckBombardment();
        EXPECT_EQ(route.GetLastInterrupt() == 30.0f, c.interrupts) << c.name;
        game.GetTradeRoutes().Clear();
    }
}

}  // namespace

namespace {

using State = KVTradeRoute::RouteState;

class TradeRouteCommands : public kvroutetest::TradeRouteTest {
protected:
    int32_t Run(KVTradeRoute& route, int32_t kind) {
        kvworldtest::TestCommandType type(kind, "routecommand");
        KVEntityCommand command(&type);
        return route.ExecuteCommand(&command);
    }
    void ThinkAfter(KVTradeRoute& route, float days) {
        Advance(days);
        route.Think();
        route.StampTime();
    }
    kvworldtest::TestFaction& Faction(int32_t index) {
        return dynamic_cast<kvworldtest::TestFaction&>(*game.Factions().GetFaction(index));
    }
};

TEST_F(TradeRouteCommands, UpgradesRaiseTheRateUpToTheLengthClassAndRebuildTheRoute) {
    using Cmd = KVEntityCommandType;
    Faction(0).SetTotals(100, 0);
    game.EditTuning().tradeRouteBuildKmPerDay = 1.0e6f;
    KVTradeRoute& route = LandRoute(40.0f);
    RunToBuilt(route);
    ThinkAfter(route, 0.01f);
    ASSERT_EQ(route.GetState(), State::Active);
    ASSERT_EQ(route.GetMaxUpgradeLevel(), 2u) << "a length of 40 is of class 2";
    EXPECT_FLOAT_EQ(route.GetTradeRate(), 5.0f);
    EXPECT_EQ(route.GetUnitCost(), 20);
    EXPECT_EQ(route.GetCurrentCost(), 0);
    for (uint32_t level : {1u, 2u}) {
        EXPECT_EQ(Run(route, Cmd::kUpgradeTradeRoute), 1);
        EXPECT_EQ(route.GetUpgradeLevel(), level);
        EXPECT_EQ(route.GetState(), State::Building) << "a level change builds the route anew";
        EXPECT_FLOAT_EQ(route.GetBuild(), 0.0f);
        ThinkAfter(route, 0.01f);
    }
    EXPECT_FLOAT_EQ(route.GetTradeRate(), 20.0f);
    EXPECT_EQ(route.GetCurrentCost(), 40);
    EXPECT_FALSE(route.CanUpgrade()) << "a third upgrade is refused";
    Run(route, Cmd::kUpgradeTradeRoute);
    EXPECT_EQ(route.GetUpgradeLevel(), 2u);

    EXPECT_EQ(Run(route, Cmd::kDowngradeTradeRoute), 1);
    EXPECT_EQ(route.GetUpgradeLevel(), 1u);
    Faction(0).SetTotals(100, 81);  // 20 more would pass the income
    ThinkAfter(route, 0.01f);
    Run(route, Cmd::kUpgradeTradeRoute);
    EXPECT_EQ(route.GetUpgradeLevel(), 1u) << "an unaffordable upgrade changes nothing";
    EXPECT_EQ(route.GetState(), State::Active);

    EXPECT_EQ(Run(route, Cmd::kDeleteTradeRoute), 1);
    EXPECT_EQ(route.GetState(), State::Detaching);
    Run(route, Cmd::kDowngradeTradeRoute);
    EXPECT_EQ(route.GetUpgradeLevel(), 1u) << "a detaching route keeps its level";
}

}  // namespace
