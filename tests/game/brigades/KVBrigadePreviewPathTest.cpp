// The path an order's preview asks for, on the small navigation map's open field.

#include <gtest/gtest.h>

#include <memory>

#include "../session/NavigationFixture.h"
#include "FormationTestSupport.h"
#include "RecordBrigade.h"
#include "game/commands/KVEntityCommand.h"
#include "game/nav/KVPathRegionGraph.h"
#include "game/nav/KVPathSearch.h"
#include "game/world/KVRenderList.h"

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
        auto* brigade = new RecordBrigade(&session, &NewType(KVBrigadeType::Subclass::None, 1.0f));
        brigade->AllocateID(KVWorldObject::kPlayIdAndMask, KVWorldObject::kPlayIdOrMask);
        brigade->SetUnitCount(10);
        brigade->SetRegionForTest(field);
        brigade->PlaceAt(RV3Vector(2.0f, 8.0f));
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

}  // namespace
