// A trade route's making, its ends, its faction rule, its states and its detaching.

#include <gtest/gtest.h>

#include "TradeRouteFixture.h"

namespace {

using kvroutetest::CountingStep;
using kvroutetest::Node;
using State = KVTradeRoute::RouteState;

// Builds routes between hand-placed nodes and checks who may trade with whom, what a route writes
// into its nodes, when it counts as trading and how it lets go of its ends. Make hands back a
// route that the game's route list then holds, or turns the constructor's exception into null and
// a message. RunToBuilt takes a route from Initializing to Building, a day on the clock and a
// Think take it on to Active, and MarkForDeletion and one more Think lead through Detaching to
// Delete. SetGameDay moves the calendar without thinking the route, so what changes after it is
// worked out when asked for.
class TradeRouteLifeCycle : public kvroutetest::TradeRouteTest {};

TEST_F(TradeRouteLifeCycle, ARefusedRouteLeavesNoTraceAndTheChecksRunInOrder) {
    kvsynth::City& home = AddCity(RV3Vector(5.0f, 5.0f), 0);
    kvsynth::City& rival = AddCity(RV3Vector(25.0f, 5.0f), 1);
    Node& mine = AddNode(RV3Vector(5.0f, 6.0f), 0, &home);
    Node& theirs = AddNode(RV3Vector(25.0f, 6.0f), 1, &rival);
    struct Case {
        const char* name;
        uint32_t start, end;
        std::string message;
    };
    // The rows count on 777, 778 and 779 naming no object. In the first row the shared ID is
    // unknown as well, so a constructor that looked nodes up before comparing them would report a
    // missing start node instead. The city in the fourth row does exist, yet it gets the same
    // message as an unknown ID because it is not itself a node.
    const Case cases[] = {
        {"equal IDs, before any lookup", 777, 777,
         "Error creating trade route. Start node and node cannot be the same. (777)"},
        {"no start node", 778, mine.GetID(), "Can't create trade route, start node not found (778)"},
        {"no end node", mine.GetID(), 779, "Can't create trade route, end node not found (779)"},
        {"a city's route ends on a node of the city", mine.GetID(), home.GetID(),
         "Can't create trade route, end node not found (" + std::to_string(home.GetID()) + ")"},
        {"ends of two factions", mine.GetID(), theirs.GetID(),
         "Error setting trade route faction. Start/End object factions don't match."},
    };
    // Counted after the cities and nodes are placed, so a larger number inside the loop can only
    // come from a refused route.
    const auto ids = game.GetObjectIds().size();
    for (const Case& c : cases) {
        std::string error;
        EXPECT_EQ(Make(c.start, c.end, &error), nullptr) << c.name;
        EXPECT_EQ(error, c.message) << c.name;
        EXPECT_TRUE(game.GetTradeRoutes().Empty()) << c.name;
        EXPECT_FALSE(mine.GetTradeRoute().IsValid()) << c.name;
        EXPECT_FALSE(theirs.GetTradeRoute().IsValid()) << c.name;
        EXPECT_EQ(game.GetObjectIds().size(), ids) << c.name << ": no ID is left taken";
    }
}

TEST_F(TradeRouteLifeCycle, ARouteJoinsItsNodesAndTakesTheFactionOfItsEnds) {
    // Faction 1 rather than the player's 0, because a route that simply kept a zero index would
    // pass unnoticed with faction 0.
    kvsynth::City& home = AddCity(RV3Vector(5.0f, 5.0f), 1);
    Node& harbour = AddNode(RV3Vector(5.0f, 6.0f), 1, &home);
    Node& farm = AddNode(RV3Vector(25.0f, 6.0f), 1, nullptr, false, KVWorldObject::kTypeFarm);
    Node& pit = AddNode(RV3Vector(25.0f, 26.0f), 1, nullptr, false, KVWorldObject::kTypeMine);
    Node& other = AddNode(RV3Vector(5.0f, 26.0f), 1);
    std::list<KVPathSearch*> searches = {
        game.GetPathRegionGraph()->RequestPath(harbour.at, farm.at, false, 1.0f, true, true, false, nullptr, "t")};
    KVPathSearch* handed = searches.front();
    // The constructor enters the route in the game's list, which the fixture clears at the end;
    // that is why this bare new has no matching delete. The list of searches is passed as a named
    // variable so that its emptying can be seen afterwards.
    auto* route = new KVTradeRoute(&session.app, harbour.GetID(), farm.GetID(), searches);

    EXPECT_TRUE(searches.empty()) << "the route takes the searches over";
    EXPECT_EQ(route->GetPathRequests(), (std::list<KVPathSearch*>{handed}));
    EXPECT_EQ(route->GetOwnFactionIndex(), 1);
    EXPECT_EQ(route->GetStartObject().Get(), &home) << "a node of a city trades for the city";
    EXPECT_EQ(route->GetEndObject().Get(), &farm) << "a node without an owner trades for itself";
    EXPECT_EQ(harbour.GetTradeRoute().Get(), route);
    EXPECT_EQ(farm.GetTradeRoute().Get(), route);
    EXPECT_EQ(game.GetTradeRoutes().Size(), 1u);
    EXPECT_NE(route->GetID(), 0u);
    EXPECT_EQ(route->GetState(), State::Initializing);
    EXPECT_FALSE(route->IsMineRoute()) << "a farm is no mine";

    // Both orders of the same two nodes, so a check of the start alone or of the end alone would
    // fail one of the passes. The second route is made while the first still stands, which the
    // constructor allows.
    for (auto [start, end] : {std::pair{&pit, &other}, std::pair{&other, &pit}}) {
        KVTradeRoute* mined = Make(start->GetID(), end->GetID());
        ASSERT_NE(mined, nullptr);
        EXPECT_TRUE(mined->IsMineRoute()) << "a mine at either end";
    }
}

// A city taken by capture keeps its own faction but is its holder's to command: its routes are
// the holder's, to the holder's farms, and no longer its own faction's.
TEST_F(TradeRouteLifeCycle, ACapturedCityTradesForItsHolder) {
    // The city's own faction is 1 and its captor is 0. The market node also belongs to faction 1,
    // but it trades for the city that contains it, so the captor decides.
    kvsynth::City& taken = AddCity(RV3Vector(5.0f, 5.0f), 1);
    taken.SetCaptorFaction(0);
    Node& market = AddNode(RV3Vector(5.0f, 6.0f), 1, &taken);
    Node& holders = AddNode(RV3Vector(25.0f, 6.0f), 0, nullptr, false, KVWorldObject::kTypeFarm);
    Node& natives = AddNode(RV3Vector(25.0f, 26.0f), 1, nullptr, false, KVWorldObject::kTypeFarm);

    std::string error;
    // Both ends carry faction 1 of their own here, and the route is still refused: the farm
    // answers 1 while the captured city answers 0.
    EXPECT_EQ(Make(natives.GetID(), market.GetID(), &error), nullptr);
    EXPECT_EQ(error, "Error setting trade route faction. Start/End object factions don't match.");
    for (auto [start, end] : {std::pair{&holders, &market}, std::pair{&market, &holders}}) {
        KVTradeRoute* route = Make(start->GetID(), end->GetID(), &error);
        ASSERT_NE(route, nullptr) << error;
        EXPECT_EQ(route->GetOwnFactionIndex(), 0);
        // Detaches the route so that both nodes are free again before the next pass joins them the
        // other way round.
        route->MarkForDeletion();
    }
}

TEST_F(TradeRouteLifeCycle, WithoutAMakerTheGameMakesTheRouteItselfAndARefusalLetsTheSearchesGo) {
    Node& from = AddNode(RV3Vector(5.0f, 6.0f), 0);
    Node& to = AddNode(RV3Vector(25.0f, 6.0f), 0);
    KVPathSearch* search =
        game.GetPathRegionGraph()->RequestPath(from.at, to.at, false, 1.0f, true, true, false, nullptr, "t");
    // The list given here is a temporary, so the reference count of the search is what shows that
    // the route took hold of it.
    game.CreateTradeRoute(from.GetID(), to.GetID(), {search}, 1);
    ASSERT_EQ(game.GetTradeRoutes().Size(), 1u);
    EXPECT_EQ(from.GetTradeRoute().Get(), &*game.GetTradeRoutes().Begin());
    EXPECT_EQ(search->references, 1) << "the route holds the search";

    KVPathSearch* refused =
        game.GetPathRegionGraph()->RequestPath(from.at, to.at, false, 1.0f, true, true, false, nullptr, "t");
    // The same node at both ends fails the first check of the constructor. The searches must be
    // released on that path too, since no route exists that could do it later.
    EXPECT_NE(kvworldtest::ThrownMessage([&] { game.CreateTradeRoute(from.GetID(), from.GetID(), {refused}, 1); }),
              "nothing raised");
    EXPECT_EQ(refused->references, 0) << "a refused route's searches are let go";
    EXPECT_EQ(game.GetTradeRoutes().Size(), 1u);
}

TEST_F(TradeRouteLifeCycle, TheOtherEndIsFoundFromEitherEndAndRefusedOtherwise) {
    kvsynth::City& a = AddCity(RV3Vector(5.0f, 5.0f), 0);
    kvsynth::City& b = AddCity(RV3Vector(25.0f, 5.0f), 0);
    Node& from = AddNode(RV3Vector(5.0f, 6.0f), 0, &a);
    Node& to = AddNode(RV3Vector(25.0f, 6.0f), 0, &b);
    // The ends that GetOtherEnd compares are the cities the nodes trade for, so the ID of a node
    // is refused there, while ReferencesObject accepts the IDs of nodes and cities alike.
    KVTradeRoute* route = Make(from.GetID(), to.GetID());
    ASSERT_NE(route, nullptr);
    EXPECT_EQ(route->GetOtherEnd(a.GetID()), &b);
    EXPECT_EQ(route->GetOtherEnd(b.GetID()), &a);
    EXPECT_EQ(kvworldtest::ThrownMessage([&] { route->GetOtherEnd(from.GetID()); }),
              "Error finding trade route object. Given id doesn't match start or end object.");
    EXPECT_TRUE(route->ReferencesObject(from.GetID()) && route->ReferencesObject(b.GetID()));
    // Detaching drops the references to both ends, so an ID that matched a moment ago now fails
    // with the other message, about ends that are no longer valid.
    route->MarkForDeletion();
    EXPECT_EQ(kvworldtest::ThrownMessage([&] { route->GetOtherEnd(a.GetID()); }),
              "Error finding trade route object. Trade route objects not valid.");
}

TEST_F(TradeRouteLifeCycle, ARouteTradesAndEarnsOnlyWhileActiveAndNeitherInterruptedNorInWinter) {
    KVTradeRoute& land = LandRoute(20.0f);
    KVTradeRoute& sea = WaterRoute(20.0f);
    game.SetGameDay(100.0f);  // summer
    EXPECT_FALSE(land.IsTradingFor(0)) << "initializing";
    game.EditTuning().tradeRouteBuildKmPerDay = 1000.0f;
    game.EditTuning().tradeRouteIncomePerDay = 2.5f;  // rounds to the nearest gold
    RunToBuilt(land);
    RunToBuilt(sea);
    ASSERT_EQ(land.GetState(), State::Building);
    EXPECT_FALSE(land.IsTradingFor(0)) << "building";
    EXPECT_EQ(land.GetIncome(), 0);
    // One day at 1000 a day is far more than a length of 20 needs, so a single Think finishes the
    // build. The clock moves once for both routes, and each then thinks for itself.
    Advance(1.0f);
    land.Think();
    sea.Think();
    ASSERT_EQ(land.GetState(), State::Active);
    ASSERT_EQ(sea.GetState(), State::Active);
    EXPECT_TRUE(land.IsTradingFor(0));
    EXPECT_FALSE(land.IsTradingFor(1)) << "another faction";
    EXPECT_TRUE(sea.IsTradingFor(0));
    // An income of 2.5 lies exactly between two whole numbers; the 3 shows that a half goes up and
    // not to the even 2.
    EXPECT_EQ(land.GetIncome(), 3);
    EXPECT_EQ(sea.GetIncome(), 3) << "every route earns the same";

    // With 360 days in the year a quarter has 90, so day 10 is in the first and day 100 in the
    // second. The sea route stays Active through the winter; it merely stops trading and earning.
    game.SetGameDay(10.0f);  // the first quarter: winter
    EXPECT_TRUE(sea.IsWinterBlocked());
    EXPECT_FALSE(sea.IsTradingFor(0));
    EXPECT_EQ(sea.GetIncome(), 0);
    EXPECT_FALSE(land.IsWinterBlocked()) << "winter closes only the seas";
    EXPECT_TRUE(land.IsTradingFor(0));

    game.SetGameDay(100.0f);
    // Stamps day 100. The block lasts five days and its end is exclusive: at day 105 exactly five
    // have passed and the route trades again.
    land.Interrupt();
    EXPECT_FALSE(land.IsTradingFor(0)) << "recently interrupted";
    EXPECT_EQ(land.GetIncome(), 0);
    game.SetGameDay(105.0f);
    EXPECT_TRUE(land.IsTradingFor(0)) << "five block days later";

    land.MarkForDeletion();
    EXPECT_FALSE(land.IsTradingFor(0)) << "detaching";
    land.Think();
    EXPECT_EQ(land.GetState(), State::Delete);
    EXPECT_FALSE(land.IsTradingFor(0)) << "deleted";
}

TEST_F(TradeRouteLifeCycle, AFreshRouteIsRecentlyInterruptedAtDayZeroOnlyWhenTheBlockLastsOverTenDays) {
    KVTradeRoute& route = LandRoute(20.0f);
    game.SetGameDay(0.0f);
    // With a block of 10 days the route is free at day zero and with 11 it is not, so a new
    // route's interruption stamp lies after day -11 and no later than day -10.
    game.EditTuning().tradeRouteBlockDays = 10.0f;
    EXPECT_FALSE(route.IsRecentlyInterrupted());
    game.EditTuning().tradeRouteBlockDays = 11.0f;
    EXPECT_TRUE(route.IsRecentlyInterrupted());
}

TEST_F(TradeRouteLifeCycle, DetachingClearsANodesRouteOnlyWhenItNamesThisRoute) {
    KVTradeRoute& first = LandRoute(20.0f);
    auto* start = dynamic_cast<KVEntityBuilding*>(first.GetStartNode().Get());
    auto* end = dynamic_cast<KVEntityBuilding*>(first.GetEndNode().Get());
    ASSERT_TRUE(start && end);
    Node& third = AddNode(RV3Vector(40.0f, 30.0f), 0);
    // The end node of the first route becomes the start of the second. Its single route reference
    // is overwritten, while the first route still names the node as its end.
    KVTradeRoute* second = Make(end->GetID(), third.GetID());
    ASSERT_NE(second, nullptr);
    ASSERT_EQ(end->GetTradeRoute().Get(), second) << "a node keeps one route: the newest";

    first.MarkForDeletion();
    EXPECT_FALSE(start->GetTradeRoute().IsValid());
    // Clearing this node without comparing would cut the second route off from a node it still
    // uses.
    EXPECT_EQ(end->GetTradeRoute().Get(), second) << "the node serves the other route";
    EXPECT_FALSE(first.GetStartObject().IsValid());
    EXPECT_FALSE(first.GetEndNode().IsValid());
    EXPECT_EQ(first.GetState(), State::Detaching);
}

TEST_F(TradeRouteLifeCycle, ANodeCapturedInEarnestTakesItsRouteDownAQuietCaptureKeepsIt) {
    // Mode 0 detaches and mode 3 does not. New nodes are placed in each pass, because the earlier
    // pair carries the outcome of its own capture.
    for (auto [mode, detaches] : {std::pair{0, true}, std::pair{3, false}}) {
        Node& from = AddNode(RV3Vector(5.0f, 6.0f), 0);
        Node& to = AddNode(RV3Vector(25.0f, 6.0f), 0);
        KVTradeRoute* route = Make(from.GetID(), to.GetID());
        ASSERT_NE(route, nullptr);
        from.Capture(1, mode);
        EXPECT_EQ(route->GetState() == State::Detaching, detaches) << mode;
        EXPECT_EQ(from.GetTradeRoute().IsValid(), !detaches) << mode;
        EXPECT_EQ(to.GetTradeRoute().IsValid(), !detaches) << mode << ": both nodes let the route go";
        game.GetTradeRoutes().Clear();
    }
}

TEST_F(TradeRouteLifeCycle, EachStateChangeAsksBothEndsWatchersOnce) {
    kvsynth::City& a = AddCity(RV3Vector(5.0f, 5.0f), 0);
    kvsynth::City& b = AddCity(RV3Vector(25.0f, 5.0f), 0);
    CountingStep atStart, atEnd;
    // The watchers are in place before the route is made, so the count of 1 after building also
    // shows that construction itself asks nobody.
    a.TradeRouteWatchers().push_back(&atStart);
    b.TradeRouteWatchers().push_back(&atEnd);
    Node& from = AddNode(RV3Vector(5.0f, 6.0f), 0, &a);
    Node& to = AddNode(RV3Vector(25.0f, 6.0f), 0, &b);
    KVTradeRoute* route = Make(from.GetID(), to.GetID());
    ASSERT_NE(route, nullptr);
    RunToBuilt(*route);
    ASSERT_EQ(route->GetState(), State::Building);
    EXPECT_EQ(atStart.evaluations, 1);
    EXPECT_EQ(atEnd.evaluations, 1);
    route->Think();  // still building: no change
    EXPECT_EQ(atStart.evaluations, 1);
    // The watchers are reached through the end objects, so they have to be told before those
    // references are cleared; the other way round both counts would stay at 1.
    route->MarkForDeletion();  // the ends are let go after the watchers hear of it
    EXPECT_EQ(atStart.evaluations, 2);
    EXPECT_EQ(atEnd.evaluations, 2);
    // The cities outlive this test body but the two counters are local variables, so their
    // pointers must leave the lists before the counters go.
    a.TradeRouteWatchers().clear();
    b.TradeRouteWatchers().clear();
}

TEST_F(TradeRouteLifeCycle, TheRoutesPlaceIsTheMiddleOfItsPathsBounds) {
    KVTradeRoute& route = LandRoute(20.0f);
    // The position comes from the path, which exists only after the search is done. The nodes
    // stand at (5, 11) and (25, 11), so the middle is (15, 11), with half a unit allowed for the
    // course the search takes.
    RunToBuilt(route);
    ASSERT_NE(route.GetPath(), nullptr);
    const RV3Vector centre = route.GetPosition();
    EXPECT_NEAR(centre.x, 15.0f, 0.5f);
    EXPECT_NEAR(centre.y, 11.0f, 0.5f);
}

}  // namespace
