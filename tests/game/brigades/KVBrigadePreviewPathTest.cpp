// The path an order's preview asks for, on the small navigation map's open field.

#include <gtest/gtest.h>

#include <memory>

#include "../session/NavigationFixture.h"
#include "FormationTestSupport.h"
#include "OrdersTestSupport.h"
#include "RecordBrigade.h"
#include "game/commands/KVEntityCommand.h"
#include "game/nav/KVPathRegionGraph.h"
#include "game/nav/KVPathSearch.h"
#include "game/world/KVRenderList.h"
#include "rv3/core/RV3Exception.h"

namespace {

using namespace kvbrigadetest;
using Kind = KVEntityCommandType::KVCommand;

struct PathOrderType : kvworldtest::TestCommandType {
    PathOrderType() : TestCommandType(Kind::kMove, "order") { m_usesPath = true; }
};

// The formation type outlives the brigades: the world derives from it first.
struct LineType {
    KVEntityFormationType lineType{nullptr, nullptr};
};

struct PreviewWorld : RecordTypes, LineType, kvtest::NavigationWorld {
    PreviewWorld() { game.MakePathRegionGraph(); }
    RecordBrigade& Make() {
        auto* brigade = new RecordBrigade(&session, NewType(KVBrigadeType::Subclass::None, 1.0f).get());
        brigade->AllocateID(KVWorldObject::kPlayIdAndMask, KVWorldObject::kPlayIdOrMask);
        brigade->SetUnitCount(10);
        brigade->SetRegionForTest(field);
        brigade->PlaceAt(RV3Vector(2.0f, 8.0f));
        // With its goal at its own place the brigade counts as standing still. The formation set
        // below is 1.5 wide, and that width is what the preview hands on as the search radius.
        brigade->SetGoal(RV3Vector(2.0f, 8.0f));
        brigade->SetOwnFaction(game.GetPlayerFactionIndex());  // the player's brigade
        brigade->GetGroupLinks().SetFormation(KVBrigade::FormationSlotLocalTarget,
                                              std::make_unique<kvformationtest::SizedFormation>(&lineType, 1.5f, 1.0f));
        return *brigade;
    }
};

TEST(brigadepreviewpath, APreviewAsksForItsPathOnceUntilTheTargetMovesAndABlockedTargetIsAnError) {
    PreviewWorld   world;
    PathOrderType  orderType;
    RecordBrigade& brigade = world.Make();
    KVRenderList   list;
    KVOrderOverlay view;
    view.list = &list;
    view.selectionCount = 1;
    {
        KVEntityCommand order(&orderType);
        order.SetTarget(KVTarget(RV3Vector(9.0f, 9.0f)));
        brigade.PlotRoutePreview(view, &order, 1.0f);
        ASSERT_TRUE(order.HasPathSearches(brigade.GetID()));
        const KVPathSearch* first = order.GetPathSearches(brigade.GetID()).front();
        EXPECT_EQ(first->name, "Brigade Preview");
        EXPECT_FLOAT_EQ(first->radius, 1.5f) << "the brigade's formation width";
        EXPECT_FLOAT_EQ(first->goal.x, 9.0f);
        EXPECT_EQ(order.GetErrorCode(), 0);

        // The same target next frame asks for nothing new; one moved by more than 0.01 does.
        for (const auto& [to, searches] : {std::pair{RV3Vector(9.0f, 9.0f), 1u}, std::pair{RV3Vector(9.009f, 9.0f), 1u},
                                           std::pair{RV3Vector(9.02f, 9.0f), 2u}}) {
            // A new frame number makes this the next frame's preview. 9.0 and 9.009 lie within
            // 0.01 of the first target and reuse its search; 9.02 is further off and adds a second
            // beside the first, so the count becomes 2.
            ++view.frame;
            order.SetTarget(KVTarget(to));
            brigade.PlotRoutePreview(view, &order, 1.0f);
            EXPECT_EQ(order.GetPathSearches(brigade.GetID()).size(), searches) << to.x;
        }
        // A brigade on its way from where the paths started drops them and asks anew.
        brigade.SetGoal(RV3Vector(2.2f, 8.0f));
        ++view.frame;
        brigade.PlotRoutePreview(view, &order, 1.0f);
        EXPECT_EQ(order.GetPathSearches(brigade.GetID()).size(), 1u);
    }
    {
        // A fresh order has no searches yet, so the check below shows that the blocked target is
        // refused before a path is asked for.
        KVEntityCommand order(&orderType);
        order.SetTarget(KVTarget(RV3Vector(1.5f, 2.5f)));  // water of the chain: no ground for foot
        ++view.frame;
        brigade.PlotRoutePreview(view, &order, 1.0f);
        EXPECT_FALSE(order.HasPathSearches(brigade.GetID()));
        EXPECT_EQ(order.GetErrorCode(), KVEntityCommandType::kErrTerrainblocked);
        order.SetErrorCode(KVEntityCommandType::kErrOutofbounds);
        ++view.frame;
        brigade.PlotRoutePreview(view, &order, 1.0f);
        EXPECT_EQ(order.GetErrorCode(), KVEntityCommandType::kErrOutofbounds) << "an earlier error stays";
    }
}

// A container that has no way out: the exit is asked of a kind that has none.
struct GatelessCity : kvorderstest::OrdersCity {
    // KVWorldObject is a virtual base, so the most derived class has to construct it; the call in
    // OrdersCity's constructor is then skipped.
    explicit GatelessCity(RV3App* app) : KVWorldObject(app), OrdersCity(app) {}
    // Notes the question in asked, then goes past OrdersCity's answer to KVCmdObject's, which has
    // no exit to offer.
    ExitPosition GetExitPosition(const RV3Vector& toward, bool water) override {
        asked.push_back({toward, water});
        return KVCmdObject::GetExitPosition(toward, water);
    }
};

// A city that answers the Enter order's availability with the code the test sets.
struct DoorCity : kvorderstest::OrdersCity {
    explicit DoorCity(RV3App* app) : KVWorldObject(app), OrdersCity(app) {}
    // Ignores who is asking, so a scenario can change the answer between two previews of one
    // order.
    int32_t CanBeEnteredBy(const std::list<Ref>&) override { return answer; }
    void GetTargetPoint(RV3Vector& out, int32_t) const override { out = at; }
    int32_t answer = KVEntityCommandType::kErrNone;
};

// The player's brigade in the orders world, selected, with a 2 wide formation.
struct ExitWorld : kvorderstest::OrdersWorld {
    // The view points at this object's own list, so an ExitWorld must not be copied.
    ExitWorld() {
        view.list = &list;
        view.selectionCount = 1;
    }
    // Makes this brigade the whole selection. The exit depends on it: with nothing selected, the
    // preview does not ask the city for one.
    RecordBrigade& Selected(RV3Vector at) {
        RecordBrigade& brigade = Make(Type(), at);
        brigade.SetOwnFaction(game.GetPlayerFactionIndex());
        GiveFormation(brigade, 2.0f, 2.0f);
        game.GetSelection().SetSelection({RefOf(brigade)}, false, false);
        return brigade;
    }
    PathOrderType  moveType;
    KVRenderList   list;
    KVOrderOverlay view;
};

// A missing variable is reported by its number, and the function still returns a point so that the
// caller's check can run.
RV3Vector PointVariable(const KVEntityCommand& command, KVEntityCommandType::KVCommandVariableType variable) {
    KVEntityCommandType::KVCommandVariableData data{};
    EXPECT_TRUE(command.GetVariable(variable, data)) << static_cast<int>(variable);
    return RV3Vector(data.point[0], data.point[1]);
}

TEST(brigadepreviewpath, ABrigadeInsideACityPreviewsItsWayFromTheGateTheCityOffersAndTheOrderKeepsThatExit) {
    using Var = KVEntityCommandType::KVCommandVariableType;
    ExitWorld world;
    auto& city = world.MakeObject<kvorderstest::OrdersCity>(RV3Vector(2.0f, 9.0f));
    // The gate lies at x 8 and the brigade at x 2, so the search's start shows which of the two it
    // was taken from.
    city.exit = {RV3Vector(8.0f, 9.0f), RV3Vector(1.0f, 0.0f), 3.0f, 2};
    RecordBrigade& brigade = world.Selected(RV3Vector(2.0f, 9.0f));
    city.AddContained(brigade.Ref());
    KVEntityCommand order(&world.moveType);
    order.SetTarget(KVTarget(RV3Vector(10.0f, 10.0f)));

    brigade.PlotRoutePreview(world.view, &order, 1.0f);
    ASSERT_EQ(city.asked.size(), 1u);
    EXPECT_FLOAT_EQ(city.asked[0].first.x, 10.0f) << "the exit towards the order's target";
    EXPECT_FALSE(city.asked[0].second) << "for a land brigade";
    // The city's answer is written onto the order, with a variable each for point, direction,
    // width and gate, so the order carries the exit that the preview used.
    EXPECT_FLOAT_EQ(PointVariable(order, Var::kExitPt).x, 8.0f);
    EXPECT_FLOAT_EQ(PointVariable(order, Var::kExitDir).x, 1.0f);
    EXPECT_FLOAT_EQ(order.GetFloatVariable(Var::kExitWidth), 3.0f);
    KVEntityCommandType::KVCommandVariableData gate{};
    ASSERT_TRUE(order.GetVariable(Var::kExitGate, gate));
    EXPECT_EQ(gate.i, 2);
    EXPECT_TRUE(brigade.GetFlags() & KVBrigade::kFlagInPreviewList) << "its formation previewed at the target";
    ASSERT_TRUE(order.HasPathSearches(brigade.GetID()));
    const KVPathSearch* search = order.GetPathSearches(brigade.GetID()).front();
    EXPECT_FLOAT_EQ(search->start.x, 8.0f) << "from the gate, not from inside the walls";
    EXPECT_FLOAT_EQ(search->start.y, 9.0f);

    // With nothing selected the exit is not known, and no way is previewed from inside.
    KVEntityCommand unselected(&world.moveType);
    // A second order is needed because the first already carries an exit. The city's count stays
    // at 1, so it was not asked again.
    unselected.SetTarget(KVTarget(RV3Vector(10.0f, 10.0f)));
    world.game.GetSelection().SetSelection({}, false, false);
    ++world.view.frame;
    brigade.PlotRoutePreview(world.view, &unselected, 1.0f);
    EXPECT_EQ(city.asked.size(), 1u);
    EXPECT_FALSE(unselected.HasVariable(Var::kExitPt));
    EXPECT_FALSE(unselected.HasPathSearches(brigade.GetID()));
}

TEST(brigadepreviewpath, APlaceWithoutAWayOutRaisesThatItsExitCannotBeFound) {
    ExitWorld world;
    auto& city = world.MakeObject<GatelessCity>(RV3Vector(2.0f, 9.0f));
    RecordBrigade& brigade = world.Selected(RV3Vector(2.0f, 9.0f));
    city.AddContained(brigade.Ref());
    KVEntityCommand order(&world.moveType);
    order.SetTarget(KVTarget(RV3Vector(10.0f, 10.0f)));
    EXPECT_EQ(kvworldtest::ThrownMessage([&] { brigade.PlotRoutePreview(world.view, &order, 1.0f); }),
              "Can't find container exit.");
    // The city was asked once before the error was raised, and the preview ended before it asked
    // for a path.
    EXPECT_EQ(city.asked.size(), 1u);
    EXPECT_FALSE(order.HasPathSearches(brigade.GetID()));
}

// An Enter order's preview is asked for anew while the place refuses the brigade; a place whose
// way in is only busy keeps it.
TEST(brigadepreviewpath, AnEnterPreviewAtAPlaceThatRefusesTheBrigadeIsDroppedEachFrame) {
    ExitWorld world;
    auto& city = world.MakeObject<DoorCity>(RV3Vector(9.0f, 9.0f));
    RecordBrigade& brigade = world.Selected(RV3Vector(2.0f, 8.0f));
    // The brigade has to stand still: one on its way drops its searches as well, which would hide
    // the effect of the city's answer.
    brigade.SetGoal(RV3Vector(2.0f, 8.0f));
    struct EnterType : kvworldtest::TestCommandType {
        EnterType() : TestCommandType(Kind::kEnter, "enter") { m_usesPath = true; }
    } enterType;
    struct Case {
        int32_t answer;
        bool    dropped;
    };
    for (const Case c : {Case{KVEntityCommandType::kErrNone, false}, Case{KVEntityCommandType::kErrExitbusy, false},
                         Case{KVEntityCommandType::kErrNotsupported, true}}) {
        SCOPED_TRACE(c.answer);
        KVEntityCommand order(&enterType);
        order.SetTarget(KVTarget(world.RefOf(city)));
        // The first preview is made while the city lets the brigade in, so each case begins with
        // one search. The answer under test is set after that.
        city.answer = KVEntityCommandType::kErrNone;
        ++world.view.frame;
        brigade.PlotRoutePreview(world.view, &order, 1.0f);
        ASSERT_TRUE(order.HasPathSearches(brigade.GetID()));
        // The count is 1 whether the search was kept or replaced, so the serial tells them apart.
        // After a refusal it differs; with no error or a busy exit it is the same.
        const int32_t first = order.GetPathSearches(brigade.GetID()).front()->serial;
        city.answer = c.answer;
        ++world.view.frame;
        brigade.PlotRoutePreview(world.view, &order, 1.0f);
        ASSERT_EQ(order.GetPathSearches(brigade.GetID()).size(), 1u);
        EXPECT_EQ(order.GetPathSearches(brigade.GetID()).front()->serial != first, c.dropped);
    }
}

// Once the search gives up, the order shows that no way was found; an earlier error stays.
TEST(brigadepreviewpath, APreviewWhosePathSearchFailedIsAnOrderWithoutAWay) {
    PreviewWorld   world;
    PathOrderType  orderType;
    RecordBrigade& brigade = world.Make();
    KVRenderList   list;
    KVOrderOverlay view;
    view.list = &list;
    view.selectionCount = 1;
    for (const int32_t earlier : {KVEntityCommandType::kErrNone, KVEntityCommandType::kErrOutofbounds}) {
        KVEntityCommand order(&orderType);
        // Unlike the water in the first scenario, this target is not refused at once: a search is
        // made, and the failure shows when it has run.
        order.SetTarget(KVTarget(RV3Vector(1.0f, 4.5f)));  // the dead end, which the field does not reach
        ++view.frame;
        brigade.PlotRoutePreview(view, &order, 1.0f);
        ASSERT_TRUE(order.HasPathSearches(brigade.GetID()));
        EXPECT_EQ(order.GetErrorCode(), KVEntityCommandType::kErrNone) << "still searching";
        // Searches are worked on in the graph's Think, and one call is enough for this one to give
        // up.
        world.game.GetPathRegionGraph()->Think(0.1f);
        ASSERT_TRUE(order.AnyPathSearchFailed());
        order.SetErrorCode(earlier);
        ++view.frame;
        // The failure reaches the order's error code with this next preview: kErrNone becomes
        // kErrPathnotfound, while kErrOutofbounds stays.
        brigade.PlotRoutePreview(view, &order, 1.0f);
        EXPECT_EQ(order.GetErrorCode(), earlier == KVEntityCommandType::kErrNone ? KVEntityCommandType::kErrPathnotfound
                                                                                : earlier);
    }
}

}  // namespace
