#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "KVAppTestSupport.h"
#include "../session/MapGameFixture.h"
#include "../session/SessionTestKinds.h"
#include "game/strategymap/KVVectorMap.h"
#include "game/session/KVGame.h"
#include "game/world/KVWorldPatch.h"
#include "rv3/entities/RV3ConfigNode.h"
#include "rv3/entities/RV3EntityManager.h"

namespace apptest {

class app_strategy_map : public AppFixture {
protected:
    // The program started, the small test map loaded into its game with a
    // control mesh of two groups, both the land of one city.
    KVGame& StartWithMap() {
        KVApp& app = Start();
        KVGame& game = *app.GetGame();
        auto maps = std::make_unique<FakeFileSystem>("MAPS");
        maps->Add(ToWide(std::string(MapLoadItem::kMapFile)), mapgametest::MapBytes(mapgametest::SmallDescription()));
        const std::string image =
            mapgametest::FileText(std::filesystem::path(KESTRION_TEST_DATA_DIR) / "images" / "dxt1_64.dds");
        maps->Add(L"resources\\images\\terrain\\terrainclr.dds", image);
        maps->Add(L"resources\\images\\terrain\\terrainatlas.dds", image);
        app.GetFileManager()->Mount(std::move(maps), RV3MakeId("MAPS"));
        KVMapLoadState state(MapLoadItem::kMapFile);
        while (state.step < KVMapLoadState::kLastStep) game.LoadMap(state);

        const std::string mesh = mapgametest::FileText(std::filesystem::path(KESTRION_TEST_DATA_DIR) / "strategymap" /
                                                       "MapMeshLayers.xnt");
        RV3ConfigNode root(&app, std::string(), 0);
        root.ParseText(mesh.c_str(), mesh.size());
        EXPECT_TRUE(dynamic_cast<RV3EntityManager*>(app.GetEntityManager())
                        ->LoadEntityType(root.Children().front().get(), false));
        game.GetVectorMap().Load(KVVectorMap::kDefaultFile);
        game.GetCities().Insert(sessiontest::Made<sessiontest::TestCity>(0x20, &app));
        game.GetControlLayerCities() = {{0, 0x20}, {1, 0x20}};
        return game;
    }
};

TEST_F(app_strategy_map, TheDataSetsStrategyMapLoads) {
    KVGame& game = StartWithMap();
    EXPECT_GT(game.GetVectorMap().GetLayers().size(), 0u);
    EXPECT_NE(game.GetVectorMap().GetControlMeshType(), nullptr);
}

TEST_F(app_strategy_map, AResetDeviceQueuesEveryPatchForItsFogAndRebuildsTheControlMesh) {
    KVGame& game = StartWithMap();
    ASSERT_GT(game.GetRegionIndex().GetWorldPatches().size(), 0u);
    EXPECT_EQ(game.GetVectorMap().GetControlVertexCount(), 0u);

    m_app->ResetDevice();
    for (const auto& [key, patch] : game.GetRegionIndex().GetWorldPatches()) {
        EXPECT_TRUE(patch->queued);
        EXPECT_EQ(std::count(game.GetFogRedrawQueue().begin(), game.GetFogRedrawQueue().end(), patch), 1);
    }
    const auto& area = game.GetFogRedrawArea();
    EXPECT_LT(area[0], area[2]);
    EXPECT_LT(area[1], area[3]);
    EXPECT_EQ(game.GetVectorMap().GetControlVertexCount(), 6u);
    // The game scene's think redraws the fog from the queue.
    EXPECT_TRUE(game.GetVectorMap().UpdateFogTexture());
}

}  // namespace apptest
