// Trade-route ends, the building's own commands and their availability.

#include <gtest/gtest.h>

#include <cmath>

#include "BuildingKinds.h"
#include "BuildingTestCommands.h"
#include "game/world/KVSelectionRefresh.h"
#include "game/world/KVWorldSelection.h"

using namespace kvbuildingtest;

namespace {

using Cmd = KVEntityCommandType;

// The routes are declared after the world and so are destroyed before it, while the buildings that
// refer to them still exist. The world also outlives each test body, so whatever a test places in
// it that points to locals has to be taken out before the body ends.
class BuildingCommands : public ::testing::Test {
protected:
    BuildingWorld world;
    RV3PtrList<KVTradeRoute> routes;

    // The ends are the IDs that the route's ReferencesObject accepts; no building learns of the
    // route until a test passes RefOf of it to SetTradeRoute.
    TestRoute& Route(std::vector<uint32_t> ends) {
        auto* route = new TestRoute(&world.app);
        route->ends = std::move(ends);
        routes.PushBack(route);
        return *route;
    }
    // A building takes its route as a list position, not a pointer, so the route is looked up by
    // address. A route that is not in the list gives an empty reference.
    KVEntityBuilding::RouteRef RefOf(TestRoute& route) {
        for (auto it = routes.Begin(); it.IsValid(); ++it)
            if (it.Get() == &route) return it;
        return {};
    }
};

TEST_F(BuildingCommands, CheckTradeRouteGivesTheFirstRuleThatApplies) {
    auto& landA = world.Make<TestPlain>("barracks", "building", 1, 1);
    auto& landB = world.Make<TestPlain>("barracks", "building", 2, 1);
    auto& foreign = world.Make<TestPlain>("barracks", "building", 3, 2);
    auto& water = world.Make<TestPlain>("harbour", "building", 4, 1);
    auto& farm = world.Make<TestFarm>("wheatfield", "farm", 5, 1);
    // Same definition as landA, so a land node too; just its kind makes it a mine, which the farm
    // rule counts like a second farm.
    auto& mine = world.Make<KindedBuilding>("barracks", "building", 6, 1, KVWorldObject::kTypeMine);
    auto& plain = world.Make<TestPlain>("market", "building", 7, 1);

    EXPECT_EQ(landA.CheckTradeRoute(landB), Cmd::kErrNone);
    EXPECT_EQ(landA.CheckTradeRoute(foreign), Cmd::kErrNotsupported);
    EXPECT_EQ(landA.CheckTradeRoute(plain), Cmd::kErrNotsupported);  // no trade node
    EXPECT_EQ(landA.CheckTradeRoute(landA), Cmd::kErrNotsupported);
    EXPECT_EQ(landA.CheckTradeRoute(water), Cmd::kErrTradedifferenttypes);
    EXPECT_EQ(farm.CheckTradeRoute(mine), Cmd::kErrTradetwofarms);
    EXPECT_EQ(farm.CheckTradeRoute(landA), Cmd::kErrNone);

    // Either sign of trouble refuses the route: a fire level of 0.1, or damage only 0.05 old. Each
    // is undone before the next check, and at a damage age of exactly 0.1 the building may trade
    // again.
    farm.SetBurnLevels(0.0f, 0.1f);
    EXPECT_EQ(landA.CheckTradeRoute(farm), Cmd::kErrTradefire);
    farm.SetBurnLevels(0.0f, 0.0f);
    landB.SetDamageAge(0.05f);
    EXPECT_EQ(landA.CheckTradeRoute(landB), Cmd::kErrTradefire);
    landB.SetDamageAge(0.1f);
    EXPECT_EQ(landA.CheckTradeRoute(landB), Cmd::kErrNone);

    // Neither asker's ID (1 and 5) is among the ends 2 and 9, so the refusal comes from landB
    // having a route at all, not from the pair being joined already.
    landB.SetTradeRoute(RefOf(Route({2, 9})));
    EXPECT_EQ(landA.CheckTradeRoute(landB), Cmd::kErrTradeunavailable);
    EXPECT_EQ(farm.CheckTradeRoute(landB), Cmd::kErrTradeunavailable);
}

// Cities that answer a route to the other's ID.
struct LinkedCity : TestCity {
    // KVWorldObject is a virtual base, so the most derived class has to construct it; the
    // initializer in TestCity is skipped here.
    explicit LinkedCity(RV3App* app) : KVWorldObject(app), TestCity(app) {}
    void GetRoute(RV3PtrListIterTypes::tracked_iterator<KVTradeRoute>& out, int32_t id) override {
        // An ID other than linkedTo yields an empty iterator, which means no route between the two
        // cities.
        out = static_cast<uint32_t>(id) == linkedTo ? route : RV3PtrListIterTypes::tracked_iterator<KVTradeRoute>();
    }
    uint32_t linkedTo = 0;
    RV3PtrListIterTypes::tracked_iterator<KVTradeRoute> route;
};

TEST_F(BuildingCommands, PartsOfCitiesTradeOnlyBetweenCitiesNotYetJoined) {
    // MakeCity builds plain TestCity objects, so these two are made by hand, with ID and faction
    // set before Insert as it does.
    auto* first = new LinkedCity(&world.app);
    auto* second = new LinkedCity(&world.app);
    first->SetID(20);
    second->SetID(21);
    first->SetOwnFaction(1);
    second->SetOwnFaction(1);
    world.game->GetCities().Insert(first);
    world.game->GetCities().Insert(second);
    auto& a = world.Make<TestPlain>("barracks", "building", 1, 1);
    auto& b = world.Make<TestPlain>("barracks", "building", 2, 1);
    auto& c = world.Make<TestPlain>("barracks", "building", 3, 1);
    first->AddContained(a.GetListRef());
    first->AddContained(b.GetListRef());
    second->AddContained(c.GetListRef());

    // Inside one city nothing trades, neither two parts nor a part with its own city; another city
    // or a part of it is a valid end.
    EXPECT_FALSE(KVEntityBuilding::CanTradeBetween(&a, &b));
    EXPECT_FALSE(KVEntityBuilding::CanTradeBetween(&a, first));
    EXPECT_TRUE(KVEntityBuilding::CanTradeBetween(&a, second));
    EXPECT_TRUE(KVEntityBuilding::CanTradeBetween(&a, &c));
    // Two barracks of one faction outside cities would pass this check, so the shared city is what
    // refuses them.
    EXPECT_EQ(a.CheckTradeRoute(b), Cmd::kErrNotsupported);
    EXPECT_EQ(a.CheckTradeRoute(c), Cmd::kErrNone);

    // Just the first city is given the link, so the answer of the asking building's city is enough
    // to refuse, though neither a nor c has a route of its own.
    first->linkedTo = 21;
    first->route = RefOf(Route({20, 21}));
    EXPECT_EQ(a.CheckTradeRoute(c), Cmd::kErrTradealreadyconnected);
}

TEST_F(BuildingCommands, TheBuildingIsItsOwnRouteNodeAndListsItsOneRoute) {
    auto& land = world.Make<TestPlain>("barracks", "building", 1, 1);
    auto& water = world.Make<TestPlain>("harbour", "building", 2, 1);
    auto& plain = world.Make<TestPlain>("market", "building", 3, 1);
    // The flag selects the kind of node: false finds the land node, true the water node. The
    // position is left at its default, as a single building has one node to offer.
    EXPECT_EQ(land.FindNearestRouteNode({}, false).Get(), &land);
    EXPECT_FALSE(land.FindNearestRouteNode({}, true).IsValid());
    EXPECT_EQ(water.FindNearestRouteNode({}, true).Get(), &water);
    EXPECT_FALSE(plain.FindNearestRouteNode({}, false).IsValid());

    KVTradeRoute* listed[2] = {};
    EXPECT_EQ(land.ListRoutes(listed, 2), 0);
    TestRoute& route = Route({1, 40, 41, 42});
    land.SetTradeRoute(RefOf(route));
    // A building holds one route, so once it has one it stops being a free node.
    EXPECT_FALSE(land.FindNearestRouteNode({}, false).IsValid());
    // The second argument is the room in the array: with none, the count is 0 even though a route
    // exists.
    EXPECT_EQ(land.ListRoutes(listed, 0), 0);
    EXPECT_EQ(land.ListRoutes(listed, 2), 1);
    EXPECT_EQ(listed[0], &route);
    // The ID 42 is the last of four ends, so the answer covers the whole list and not just the
    // first pair.
    EXPECT_TRUE(land.HasRoute(42));
    EXPECT_FALSE(land.HasRoute(43));
}

TEST_F(BuildingCommands, ARouteIsOfferedByABuiltNodeOfThePlayerWithoutOne) {
    auto& land = world.Make<TestPlain>("barracks", "building", 1, 1);
    auto& other = world.Make<TestPlain>("barracks", "building", 2, 2);
    // The first of the two stages is enough; at 0.5 no stage is complete and the offer goes.
    land.SetStage(1.0f);
    EXPECT_TRUE(land.OffersTradeRoute());
    land.SetStage(0.5f);
    EXPECT_FALSE(land.OffersTradeRoute());
    // Back to a finished building, so that the refusals below come from the highlighted object and
    // from the route, not from the stage.
    land.SetStage(2.0f);
    EXPECT_FALSE(other.OffersTradeRoute());  // not the player's
    world.game->GetSelection().Highlight(other.GetListRef(), false);
    EXPECT_FALSE(land.OffersTradeRoute());
    // Cleared so that the last refusal is due to the route alone.
    world.game->GetSelection().ClearHighlighted(0);
    land.SetTradeRoute(RefOf(Route({1})));
    EXPECT_FALSE(land.OffersTradeRoute());
}

// With the building selected, the right click is how the player lays that route: over another
// end it may trade with the order is on offer, over one of another faction or with a route of
// its own already, nothing is.
TEST_F(BuildingCommands, ARightClickOffersTheRouteWhenTheBuildingOffersOne) {
    auto& farm = world.Make<TestFarm>("wheatfield", "farm", 1, 1);
    auto& partner = world.Make<TestPlain>("barracks", "building", 2, 1);
    auto& foreign = world.Make<TestPlain>("barracks", "building", 3, 2);
    farm.SetStage(1.0f);
    const auto offered = [&](KVCmdObject* under) {
        // Without this the nullptr case, which highlights nothing itself, would still see the
        // partner from the call before.
        world.game->GetSelection().ClearHighlighted(0);
        if (under) world.game->GetSelection().Highlight(under->GetListRef(), false);
        KVCommandButtonInfo command;
        // Starts at -1 so that the check for 0 proves the slot is written even when no command is
        // offered.
        int32_t             slot = -1;
        farm.GetContextCommand(command, slot);
        EXPECT_EQ(0, slot);
        return command.name;
    };
    EXPECT_EQ("createtraderoute", offered(&partner));
    EXPECT_EQ("createtraderoute", offered(nullptr));
    EXPECT_EQ("", offered(&foreign));
    // The partner is still free, so the farm's own route is what withdraws the order.
    farm.SetTradeRoute(RefOf(Route({1})));
    EXPECT_EQ("", offered(&partner));
}

TEST_F(BuildingCommands, OrdersTheBuildingCarriesOutItself) {
    auto& land = world.Make<TestPlain>("barracks", "building", 1, 1);
    // The commands below keep pointing to these definitions, so the definitions are declared first
    // and destroyed last.
    CommandType deleteRoute(&world.app, Cmd::kDeleteTradeRoute), aiOn(&world.app, Cmd::kAIControlOn),
        aiOff(&world.app, Cmd::kAIControlOff), move(&world.app, Cmd::kMove);
    TestRoute& route = Route({1});
    land.SetTradeRoute(RefOf(route));
    KVSelectionRefresh& refresh = land.GetWorld()->Selection().GetSelectionRefresh();
    // Emptied first, so the full mask found below must come from dropping the route.
    refresh.SetMask(0);

    KVEntityCommand drop(&deleteRoute), on(&aiOn), off(&aiOff), go(&move);
    // The result is 1 for an order the building carries out and 0 for one it does not, such as the
    // move at the end. The test route merely notes its deletion mark and stays in the list, so the
    // empty reference shows that the building let go of it itself.
    EXPECT_EQ(land.ExecuteCommand(&drop), 1);
    EXPECT_TRUE(route.marked);
    EXPECT_FALSE(land.GetTradeRoute().IsValid());
    EXPECT_EQ(refresh.GetMask(), KVSelectionRefresh::kRefreshAll);
    EXPECT_EQ(land.ExecuteCommand(&on), 1);
    // Bit 0 of the flags holds AI control; the on and off orders set and clear it.
    EXPECT_EQ(land.GetFlags() & 1u, 1u);
    EXPECT_EQ(land.ExecuteCommand(&off), 1);
    EXPECT_EQ(land.GetFlags() & 1u, 0u);
    EXPECT_EQ(land.ExecuteCommand(&go), 0);
}

struct AbandonedBuilding : TestPlain {
    AbandonedBuilding(RV3App* app, const KVEntityBuildingType* type) : KVWorldObject(app), TestPlain(app, type) {}
    // Records the call without passing it on, so the building keeps its faction.
    void Capture(int32_t faction, int32_t mode) override { captures.push_back({faction, mode}); }
    std::vector<std::pair<int32_t, int32_t>> captures;
};

TEST_F(BuildingCommands, AbandoningHandsTheBuildingToNoOneUnlessItIsNoOnesAlready) {
    kvworldtest::TestFactionType nobody("nobody"), athens("athens");
    kvworldtest::TestFaction none(&nobody), owner(&athens);
    // The index in this list is the faction number: 0 is nobody, 1 the owner.
    world.game->GetFactions() = {&none, &owner};
    auto& kept = world.Make<AbandonedBuilding>("barracks", "building", 1, 0);
    auto& left = world.Make<AbandonedBuilding>("barracks", "building", 2, 1);
    CommandType abandon(&world.app, Cmd::kAbandon);
    KVEntityCommand order(&abandon);

    EXPECT_EQ(kept.ExecuteCommand(&order), 1);
    EXPECT_TRUE(kept.captures.empty());
    EXPECT_EQ(none.recounts, 0);
    EXPECT_EQ(left.ExecuteCommand(&order), 1);
    // Faction 0 with mode 2. As Capture does nothing but record here, the recount of the old owner
    // must come from the order itself.
    EXPECT_EQ(left.captures, (std::vector<std::pair<int32_t, int32_t>>{{0, 2}}));
    EXPECT_EQ(owner.recounts, 1);
    // The list points to locals of this test and the world outlives them. Checks above use EXPECT,
    // since a failed ASSERT would return before this line.
    world.game->GetFactions().clear();
}

TEST_F(BuildingCommands, AvailabilityOfTheBuildingOrders) {
    // The barracks have two stages: at 2.0 there is nothing left to build, at 1.5 building may go
    // on, and at 0.0 there is nothing left to dismantle.
    auto& houses = world.Make<TestPlain>("barracks", "building", 1, 1);
    EXPECT_EQ(houses.GetEnterAvailability(), Cmd::kErrUnknown);
    houses.SetStage(2.0f);
    EXPECT_EQ(houses.GetConstructAvailability(), Cmd::kErrWallsalreadybuilt);
    EXPECT_EQ(houses.GetDestructAvailability(), Cmd::kErrNone);
    houses.SetStage(1.5f);
    EXPECT_EQ(houses.GetConstructAvailability(), Cmd::kErrNone);
    houses.SetStage(0.0f);
    EXPECT_EQ(houses.GetDestructAvailability(), Cmd::kErrWallsalreadyruined);

    // Raised from 0 again, or the building would be refused as ruined before the brigade inside
    // could matter.
    houses.SetStage(1.0f);
    kvbrigadetest::UnitBrigade& inside = world.Make("levy");
    houses.AddContained(inside.Self());
    EXPECT_EQ(houses.GetDestructAvailability(), Cmd::kErrUnitsinside);
}

// The context orders ask any commandable object; a building answers with its own rules, and
// supplies are neither fetched from nor dropped at it.
TEST_F(BuildingCommands, TheCommandObjectsAvailabilityOperationsAnswerWithTheBuildingsRules) {
    auto& houses = world.Make<TestPlain>("barracks", "building", 1, 1);
    // Called through the base type, so the virtual operations are tested and not the building's
    // own getters.
    KVCmdObject& object = houses;
    houses.SetStage(2.0f);
    EXPECT_EQ(object.CanBeEnteredBy({}), Cmd::kErrUnknown);
    EXPECT_EQ(object.CanConstructDefences(), Cmd::kErrWallsalreadybuilt);
    EXPECT_EQ(object.CanDismantleDefences(), Cmd::kErrNone);
    houses.SetStage(0.0f);
    EXPECT_EQ(object.CanConstructDefences(), Cmd::kErrNone);
    EXPECT_EQ(object.CanDismantleDefences(), Cmd::kErrWallsalreadyruined);
    EXPECT_EQ(object.CanMoveSupplyRange(), Cmd::kErrNotsupported);
    EXPECT_EQ(object.CanDropCargo(), Cmd::kErrNotsupported);
}

TEST_F(BuildingCommands, ADrawnRouteIsDroppedOnceTheBuildingIsNoLongerSelected) {
    auto& land = world.Make<TestPlain>("barracks", "building", 1, 1);
    CommandType create(&world.app, Cmd::kCreateTradeRoute);
    land.SetPendingCommand(new KVEntityCommand(&create));
    // Both calls of ProcessPendingCommand are alike; the selection is the one thing that changes
    // between them.
    land.Select();
    land.ProcessPendingCommand();
    EXPECT_NE(land.GetPendingCommand(), nullptr);
    land.Deselect();
    land.ProcessPendingCommand();
    EXPECT_EQ(land.GetPendingCommand(), nullptr);
}

TEST_F(BuildingCommands, TheCameraLooksIntoTheEntranceAsATimedMove) {
    auto events = std::make_unique<CameraEvents>();
    // Taken before the move; the object stays where it is when its unique_ptr changes hands, so
    // the reference remains valid.
    CameraEvents& camera = *events;
    world.game->SetWorldEvents(std::move(events));
    auto& land = world.Make<TestPlain>("barracks", "building", 1, 1);
    land.Place(30.0f, 40.0f);
    land.SetEntranceDir(RV3Vector(0.0f, 1.0f));
    land.FocusCamera();
    ASSERT_EQ(camera.moves.size(), 1u);
    EXPECT_EQ(camera.moves[0].point, RV3Vector(30.0f, 40.0f));
    // The camera looks against the entrance direction: (0, 1) negated gives atan2(-1, -0), which
    // is -pi/2. The sink records a plain FocusCamera with heading 0 and the same jump and time
    // scale, so the heading tells the two calls apart.
    EXPECT_FLOAT_EQ(camera.moves[0].heading, std::atan2(-1.0f, -0.0f));
    EXPECT_TRUE(camera.moves[0].jump) << "a timed jump, not an instant move";
    EXPECT_EQ(camera.moves[0].timeScale, 1.0f);
}

TEST_F(BuildingCommands, SiegeProgressShowsWhileTheBuildingWasHitLately) {
    auto& land = world.Make<TestPlain>("barracks", "building", 1, 1);
    CommandType siege(&world.app, Cmd::kSiege), construct(&world.app, Cmd::kConstruct);
    land.SetRunningCommand(new KVEntityCommand(&siege));
    // The limit lies between the two ages: a hit 0.1 ago still shows the siege, one 0.3 ago does
    // not.
    land.SetDamageAge(0.1f);
    EXPECT_TRUE(land.HasCommandProgress());
    land.SetDamageAge(0.3f);
    EXPECT_FALSE(land.HasCommandProgress());
    // The damage age is still 0.3, so construction shows its progress however long ago the last
    // hit was.
    land.SetRunningCommand(new KVEntityCommand(&construct));
    EXPECT_TRUE(land.HasCommandProgress());
    // The command points to a local definition and the building outlives it, so the command is
    // taken out first.
    land.SetRunningCommand(nullptr);
}

}  // namespace
