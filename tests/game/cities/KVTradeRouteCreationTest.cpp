// Creating a trade route from a place: the preview while the player aims it
// and the clicks that lay its way points and end it on a route node.

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "BuildingKinds.h"
#include "BuildingTestCommands.h"
#include "game/nav/KVPathRegion.h"
#include "game/nav/KVPathRegionGraph.h"
#include "game/nav/KVPathSearch.h"
#include "game/world/KVCommandPreviewView.h"
#include "game/world/KVWorldPatch.h"
#include "game/world/KVWorldPatchType.h"
#include "rv3/3d/terrain/RV3TerrainEngine.h"
#include "rv3/types/RV3MacroString.h"

using namespace kvbuildingtest;

namespace {

using Cmd = KVEntityCommandType;
using Var = KVEntityCommandType::KVCommandVariableType;
using NodeRef = RV3PtrListIterTypes::tracked_iterator<KVEntityBuilding>;

// A city whose route nodes are the buildings a test gives it, one for water and one for land.
struct NodeCity : TestCity {
    // KVWorldObject is a virtual base, so this class has to construct it itself. The initialiser
    // for it inside TestCity is ignored when a NodeCity is made.
    explicit NodeCity(RV3App* app) : KVWorldObject(app), TestCity(app) {}
    // Ignores the position and picks by the naval flag alone, so a test knows in advance which
    // node is found. A null pointer gives an empty reference, and a test takes a node away by
    // clearing water or land.
    void FindNearestRouteNode(NodeRef& out, const RV3Vector&, bool naval) override {
        KVEntityBuilding* node = naval ? water : land;
        out = node ? NodeRef(node->GetListRef()) : NodeRef();
    }
    KVEntityBuilding* water = nullptr;
    KVEntityBuilding* land = nullptr;
};

// Keeps captions by string index and errors by code, both in call order, so a test can compare the
// whole sequence and notice an extra call as well as a lacking one.
struct RecordingView : KVCommandPreviewView {
    void ShowCaption(const RV3MacroString& text) override { captions.push_back(text.StringIndex()); }
    void ShowCommandError(int32_t code) override { errors.push_back(code); }
    std::vector<int32_t> captions;
    std::vector<int32_t> errors;
};

// One call of the trade route maker. It holds the goals as plain positions and not the searches,
// because the maker gives the searches up before a test looks at the result.
struct MadeRoute {
    uint32_t              start = 0;
    uint32_t              end = 0;
    std::vector<RV3Vector> goals;
    int32_t               flag = 0;
};

// Sets up one terrain patch with three path regions and two cities, and catches finished routes in
// made instead of creating real ones.
class TradeRouteCreation : public ::testing::Test {
protected:
    TradeRouteCreation() {
        KVGame& game = *world.game;
        auto terrain = std::make_unique<RV3TerrainEngine>();
        // 33 samples a side leave 32 gaps of 0.36, which is 11.52 units, so the regions laid out
        // below up to 11 fit on the one patch.
        terrain->samplesX = terrain->samplesY = 33;
        terrain->spacing = 0.36f;
        terrain->bitsPerSample = 16;
        game.GetRegionIndex().SetTerrain(std::move(terrain));
        patchType.engine = game.GetTerrain();
        auto* patch = static_cast<KVWorldPatch*>(patchType.CreateInstance().release());
        game.GetTerrain()->AddPatch(0, 0, patch, false);
        // The patch is entered in the terrain and again in the region index under the key of the
        // same cell, 0,0.
        game.GetRegionIndex().GetWorldPatches()[KVGame::WorldPatchKey(0, 0)] = patch;
        // Land, water and a closed stretch of land side by side.
        AddRegion(*patch, 401, 0.0f, 4.0f, 0x01);
        AddRegion(*patch, 402, 4.0f, 8.0f, 0x02);
        // 0x11 is the land region's 0x01 with one more bit, so this stretch differs from open land
        // by that bit alone. Tests reach it with x = 9.
        AddRegion(*patch, 403, 8.0f, 11.0f, 0x11);
        graph = &game.MakePathRegionGraph();
        game.SetTradeRouteMaker(
            [this](uint32_t start, uint32_t end, std::list<KVPathSearch*> wayPoints, int32_t flag) {
                // The goals start empty and are filled from the searches in list order, so their
                // order is the order of the way points.
                MadeRoute route{start, end, {}, flag};
                for (KVPathSearch* search : wayPoints) {
                    // The goal is copied before the reference is given back, because the search
                    // may not outlive that release.
                    route.goals.push_back(search->goal);
                    search->ReleaseReference();
                }
                made.push_back(route);
            });

        home.SetID(10);
        other.SetID(20);
        world.game->GetCities().Insert(&home);
        world.game->GetCities().Insert(&other);
        home.SetOwnFaction(1);
        // The last two arguments are the node's id and its faction. The tests name nodes by these
        // ids: 11 and 12 for home, 21 and 22 for other.
        home.water = &world.Make<TestPlain>("harbour", "building", 11, 1);
        home.land = &world.Make<TestPlain>("barracks", "building", 12, 1);
        other.SetOwnFaction(1);
        other.water = &world.Make<TestPlain>("harbour", "building", 21, 2);  // another faction's harbour
        other.land = &world.Make<TestPlain>("barracks", "building", 22, 1);
        // Only the land nodes are placed. Their positions are the ends that the preview path is
        // checked against, and both lie in the open land region, where x runs from 0 to 4.
        static_cast<TestPlain*>(home.land)->Place(1.0f, 1.0f);
        static_cast<TestPlain*>(other.land)->Place(2.0f, 9.0f);
    }
    // The maker captured this, and made is destroyed before world because it is declared later.
    // Clearing the maker first means nothing can call into a half-destroyed fixture.
    ~TradeRouteCreation() override { world.game->SetTradeRouteMaker(nullptr); }

    // Adds a rectangle from left to right in x and from 0 to 11 in z. The radius has to cover the
    // corners: for 0 to 4 the centre is (2, 5.5) and a corner is about 5.85 away, inside the 8 set
    // here.
    void AddRegion(KVWorldPatch& patch, int32_t id, float left, float right, uint32_t flags) {
        auto region = std::make_unique<KVPathRegion>(nullptr, id);
        region->SetFlags(flags);
        region->SetOutline({RV3Vector(left, 0.0f), RV3Vector(right, 0.0f), RV3Vector(right, 11.0f),
                            RV3Vector(left, 11.0f)});
        region->SetCentre(RV3Vector(0.5f * (left + right), 5.5f));
        region->SetRadius(8.0f);
        // The region index takes ownership, and the patch stores only the address of the region
        // that the index hands back.
        patch.pathRegions.push_back(&world.game->GetRegionIndex().AddPathRegion(std::move(region)));
    }

    // Sets the target and nothing else. Way-point flags, node ids and searches are added by the
    // test that needs them, so a variable found later was put there by the test or by the city.
    std::unique_ptr<KVEntityCommand> Command(const KVTarget& target) {
        auto command = std::make_unique<KVEntityCommand>(&routeType);
        command->SetTarget(target);
        return command;
    }
    std::unique_ptr<KVEntityCommand> AtGround(float x, float z) { return Command(KVTarget(RV3Vector(x, z))); }
    std::unique_ptr<KVEntityCommand> AtOther() { return Command(KVTarget(KVCmdObject::Ref(other.GetListRef()))); }
    // A way-point click at a ground point, holding the preview's search to it.
    std::unique_ptr<KVEntityCommand> WayPoint(float x, float z) {
        auto command = AtGround(x, z);
        // This variable marks the click as a way point. The commands from AtOther lack it, and
        // they end the route.
        command->SetIntVariable(Var::kWayPoint, 1);
        command->AddPathSearch(home.GetID(), Search(RV3Vector(x, z)));
        return command;
    }
    // The start is fixed at home's land node and the name is "test". A search with another start
    // or name was therefore requested by the city and not by a test.
    KVPathSearch* Search(const RV3Vector& goal) {
        return graph->RequestPath(RV3Vector(1.0f, 1.0f), goal, false, 1.0f, true, true, false, nullptr, "test");
    }
    uint32_t NodeId(const KVEntityCommand& command, Var variable) {
        // Throws when the variable is absent, so a lacking node id fails the test instead of being
        // read as 0.
        return command.GetVariableOrThrow(variable, nullptr).u;
    }
    // Gives null both for no search and for several, so one ASSERT_NE against null checks that
    // exactly one is stored.
    const KVPathSearch* OnlySearch(KVEntityCommand& command) {
        auto& searches = command.GetPathSearches(home.GetID());
        return searches.size() == 1 ? searches.front() : nullptr;
    }

    KVWorldPatchType             patchType{nullptr, nullptr};  // outlives the game's terrain
    BuildingWorld                world;
    KVPathRegionGraph*           graph = nullptr;
    kvworldtest::TestCommandType routeType{Cmd::kCreateTradeRoute, "CreateTradeRoute"};
    // The game's list of cities owns them.
    NodeCity&                    home = *new NodeCity(&world.app);
    NodeCity&                    other = *new NodeCity(&world.app);
    RecordingView                view;
    std::vector<MadeRoute>       made;
};

// x = 9 falls in the closed region from 8 to 11. The node ids are set beforehand to show that the
// refusal removes them, and the preview is forced so that waiting cannot explain the lack of a
// path. The call still returns 1 although the command carries an error.
TEST_F(TradeRouteCreation, AGroundPointOnAClosedRegionIsRefusedAndForgetsTheNodes) {
    auto command = AtGround(9.0f, 5.0f);
    command->SetIntVariable(Var::kStartNodeId, 12);
    command->SetIntVariable(Var::kEndNodeId, 22);
    command->SetPreviewForced(true);
    EXPECT_EQ(home.PreviewCommand(view, command.get(), 1.0f), 1);
    EXPECT_EQ(command->GetErrorCode(), Cmd::kErrTerrainblocked);
    EXPECT_FALSE(command->HasVariable(Var::kStartNodeId));
    EXPECT_FALSE(command->HasVariable(Var::kEndNodeId));
    EXPECT_FALSE(command->HasPathSearches(home.GetID()));
}

// The harbours 11 and 21 belong to factions 1 and 2 and cannot be joined, so the answer is the
// barracks pair 12 and 22. A water failure leaves no error behind when the land pair works.
TEST_F(TradeRouteCreation, APlaceTakesTheLandPairWhenItsWaterNodesCannotBeJoined) {
    auto command = AtOther();
    home.PreviewCommand(view, command.get(), 0.0f);
    EXPECT_EQ(command->GetErrorCode(), Cmd::kErrNone);
    EXPECT_EQ(NodeId(*command, Var::kStartNodeId), 12u);
    EXPECT_EQ(NodeId(*command, Var::kEndNodeId), 22u);

    other.land = nullptr;  // nothing on land either: the land pair's failure is the answer
    auto refused = AtOther();
    home.PreviewCommand(view, refused.get(), 0.0f);
    EXPECT_EQ(refused->GetErrorCode(), Cmd::kErrTradeunavailable);
    EXPECT_FALSE(refused->HasVariable(Var::kStartNodeId));
}

TEST_F(TradeRouteCreation, ThePreviewPathWaitsForTheAimToRestLongerThanATenth) {
    auto command = AtOther();
    home.PreviewCommand(view, command.get(), 0.1f);
    EXPECT_FALSE(command->HasPathSearches(home.GetID()));
    // The limit is exclusive: 0.1 requested nothing, 0.11 does.
    home.PreviewCommand(view, command.get(), 0.11f);
    const KVPathSearch* search = OnlySearch(*command);
    ASSERT_NE(search, nullptr);
    EXPECT_EQ(search->start, RV3Vector(1.0f, 1.0f));
    EXPECT_EQ(search->goal, RV3Vector(2.0f, 9.0f));
    EXPECT_EQ(search->name, "Trade Route Preview");

    auto forced = AtOther();
    forced->SetPreviewForced(true);
    home.PreviewCommand(view, forced.get(), 0.0f);
    EXPECT_TRUE(forced->HasPathSearches(home.GetID())) << "a forced preview does not wait";
}

TEST_F(TradeRouteCreation, ANewEndPointDropsTheStoredPath) {
    auto command = AtGround(2.0f, 6.0f);
    home.PreviewCommand(view, command.get(), 1.0f);
    ASSERT_NE(OnlySearch(*command), nullptr);
    EXPECT_EQ(OnlySearch(*command)->goal, RV3Vector(2.0f, 6.0f));

    // The stored path still leads to (2, 6), which no longer matches the target (3, 7). That
    // mismatch is what makes it stale.
    command->SetTarget(KVTarget(RV3Vector(3.0f, 7.0f)));
    home.PreviewCommand(view, command.get(), 0.05f);  // dropped, and too soon for another
    EXPECT_FALSE(command->HasPathSearches(home.GetID()));
    home.PreviewCommand(view, command.get(), 0.2f);
    ASSERT_NE(OnlySearch(*command), nullptr);
    EXPECT_EQ(OnlySearch(*command)->goal, RV3Vector(3.0f, 7.0f));
}

TEST_F(TradeRouteCreation, APlaceThePlayerDoesNotControlNeverAsksForAPath) {
    home.SetOwnFaction(2);
    // Both land nodes change faction together with home, so the pair can still be joined and no
    // error is set. The lack of a path then comes from control alone, even with a forced preview
    // and a long rest.
    home.land->SetOwnFaction(2);
    other.land->SetOwnFaction(2);
    auto command = AtOther();
    command->SetPreviewForced(true);
    home.PreviewCommand(view, command.get(), 1.0f);
    EXPECT_EQ(command->GetErrorCode(), Cmd::kErrNone);
    EXPECT_FALSE(command->HasPathSearches(home.GetID()));

    command->AddPathSearch(home.GetID(), Search(RV3Vector(2.0f, 9.0f)));
    home.PreviewCommand(view, command.get(), 1.0f);
    EXPECT_FALSE(command->HasPathSearches(home.GetID())) << "a stored path is dropped too";
}

// Follows one route over three clicks. The first creates the pending command, the second adds a
// search to it and moves its target, and the click on the other city hands the collected searches
// to the maker and clears the pending command.
TEST_F(TradeRouteCreation, ClickingARouteNodeAfterTwoWayPointsMakesTheRouteFromThePendingPoints) {
    auto first = WayPoint(2.0f, 4.0f);
    first->SetIntVariable(Var::kStartNodeId, 12);
    EXPECT_EQ(home.ExecuteCommand(first.get()), 1);
    ASSERT_NE(home.GetPendingCommand(), nullptr);
    EXPECT_EQ(OnlySearch(*home.GetPendingCommand())->goal, RV3Vector(2.0f, 4.0f));

    auto second = WayPoint(3.0f, 6.0f);
    EXPECT_EQ(home.ExecuteCommand(second.get()), 1);
    KVEntityCommand* pending = home.GetPendingCommand();
    ASSERT_NE(pending, nullptr);
    EXPECT_EQ(pending->GetTarget().GetPosition(), RV3Vector(3.0f, 6.0f));
    const auto& searches = pending->GetPathSearches(home.GetID());
    ASSERT_EQ(searches.size(), 2u);
    // The helper's search began at (1, 1), but the stored one begins at the previous way point and
    // has the city's own name, so the leg was requested anew.
    EXPECT_EQ(searches.back()->start, RV3Vector(2.0f, 4.0f));
    EXPECT_EQ(searches.back()->name, "Player Create Trade Route");

    auto last = AtOther();
    last->AddPathSearch(home.GetID(), Search(RV3Vector(2.0f, 9.0f)));
    EXPECT_EQ(home.ExecuteCommand(last.get()), 1);
    EXPECT_EQ(home.GetPendingCommand(), nullptr);
    ASSERT_EQ(made.size(), 1u);
    EXPECT_EQ(made[0].start, 12u);
    EXPECT_EQ(made[0].end, 22u);
    EXPECT_EQ(made[0].flag, 1);
    // One goal for each click, in click order: the two way points, then the search that the last
    // command brought along.
    EXPECT_EQ(made[0].goals,
              (std::vector<RV3Vector>{RV3Vector(2.0f, 4.0f), RV3Vector(3.0f, 6.0f), RV3Vector(2.0f, 9.0f)}));
}

TEST_F(TradeRouteCreation, EndingARouteOnNodesThatHaveRoutesMarksThemForDeletion) {
    RV3PtrList<KVTradeRoute> routes;
    auto* old = new kvbuildingtest::TestRoute(&world.app);
    // The building holds a reference to an entry of the list, so routes has to stay alive while
    // the link is in use.
    home.land->SetTradeRoute(KVEntityBuilding::RouteRef(routes.PushBack(old)));
    auto command = AtOther();
    command->SetIntVariable(Var::kStartNodeId, 12);
    EXPECT_EQ(home.ExecuteCommand(command.get()), 1);
    EXPECT_TRUE(old->marked);
    EXPECT_FALSE(home.land->GetTradeRoute().IsValid());
    ASSERT_EQ(made.size(), 1u);
    // No way point was clicked and the command holds no search, so the route is made from its two
    // nodes alone.
    EXPECT_TRUE(made[0].goals.empty());

    auto missing = AtOther();
    // No building has id 99, so the click is turned down with 0.
    missing->SetIntVariable(Var::kStartNodeId, 99);
    EXPECT_EQ(home.ExecuteCommand(missing.get()), 0);
}

// The click in the closed region still returns 1. The cancellation shows at the next way point,
// which returns 0 although its own position is on open land, and leaves no pending command.
TEST_F(TradeRouteCreation, AWayPointInAClosedRegionCancelsTheRoute) {
    auto first = AtGround(9.0f, 4.0f);
    first->SetIntVariable(Var::kWayPoint, 1);
    first->SetIntVariable(Var::kStartNodeId, 12);
    EXPECT_EQ(home.ExecuteCommand(first.get()), 1);
    auto second = WayPoint(3.0f, 6.0f);
    EXPECT_EQ(home.ExecuteCommand(second.get()), 0);
    EXPECT_EQ(home.GetPendingCommand(), nullptr);
}

TEST_F(TradeRouteCreation, AFailedWayPointPathStepsBackOnePointWithTheCaption) {
    auto first = WayPoint(2.0f, 4.0f);
    first->SetIntVariable(Var::kStartNodeId, 12);
    home.ExecuteCommand(first.get());
    // The temporary command dies at the end of this statement, so what the next line reads has to
    // be the city's own pending command.
    home.ExecuteCommand(WayPoint(3.0f, 6.0f).get());
    KVEntityCommand* pending = home.GetPendingCommand();
    // Marks the second leg as failed by hand. The next preview, not the click, notices it, and
    // pending must not be used after that call because the city has dropped the command by then.
    pending->GetPathSearches(home.GetID()).back()->failed = true;

    auto aim = AtGround(3.0f, 8.0f);
    home.PreviewCommand(view, aim.get(), 1.0f);
    EXPECT_EQ(view.captions, (std::vector<int32_t>{3609}));
    EXPECT_EQ(view.errors, (std::vector<int32_t>{Cmd::kErrPathnotfound}));
    EXPECT_EQ(home.GetPendingCommand(), nullptr) << "no path is left to go on from";
    ASSERT_NE(OnlySearch(*aim), nullptr);
    EXPECT_EQ(OnlySearch(*aim)->start, RV3Vector(2.0f, 4.0f)) << "back at the failed search's start";
}

}  // namespace
