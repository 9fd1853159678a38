/*
 * Builds a KVEntityWorldScene on a KVGame and checks how it serves the game's strategy map. The
 * scene makes itself the map's view when built and gives that up when destroyed, so the game is
 * declared first in both tests and outlives it. One test loads a one-sprite map and follows
 * footprint, camera distance and blend into the layer's buffer and the draw calls; the other
 * follows raised alerts into the list the map asks for.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "StrategyMapTestSupport.h"
#include "game/hud/KVAlertManager.h"
#include "game/strategymap/KVSpriteLayer.h"
#include "game/scenes/KVEntityWorldScene.h"
#include "game/session/KVGame.h"
#include "game/session/KVGameCamera.h"
#include "rv3/core/RV3PtrList.h"

namespace strategymaptest {

struct ZoomedCamera : KVGameCamera {
    bool MoveTo(RV3EntityGUIScene*, const RV3Vector&, bool, float, float, float) override { return true; }
    // The map's GetViewDistance must return this same 300, which shows the distance comes from the
    // camera logic.
    float GetZoom() const override { return 300.0f; }
    float GetAngle() const override { return 0.0f; }
    void WriteRow(const wchar_t*, RV3XMLTree&) override {}
    void ReadRow(const wchar_t*, const RV3XMLChildIndex&) override {}
};

struct ListedAlerts : KVAlertManager {
    void AlertUnitAttacked(KVCmdObject&) override {}
    void Raise(uint32_t group, const KVWorldObjects::WorldObjectRef& object, uint32_t type) {
        m_groups.at(group).push_back({object, type});
    }
};

class strategy_map_scene : public StrategyMapTest {};

TEST_F(strategy_map_scene, TheWorldSceneThinksAndDrawsTheGamesMapByItsBlend) {
    KVGame game(&app);
    game.SetCameraLogic(std::make_unique<ZoomedCamera>());
    auto scene = std::make_unique<KVEntityWorldScene>(nullptr, &game);
    KVVectorMap& gameMap = game.GetVectorMap();
    EXPECT_EQ(gameMap.GetView(), scene.get());
    memoryFiles->Add(L"map.xml", Document("<kestrion:maplayer kestrion:layertype=\"sprite\">"
                                          "<kestrion:sprite><pos>0 0 4 4</pos><coord>0 0 1 1</coord></kestrion:sprite>"
                                          "</kestrion:maplayer>"));
    gameMap.Load("map.xml");
    // The view rectangle reaches past the footprint: 0 to 10 on each axis becomes -5 to 15, 5
    // further out at both ends.
    scene->SetStrategyMapFootprint({0, 0, 10, 10});
    EXPECT_EQ(gameMap.GetViewRect(), (std::array<float, 4>{-5, -5, 15, 15}));
    EXPECT_EQ(gameMap.GetViewDistance(), 300.0f);
    const auto* layer = dynamic_cast<const KVSpriteLayer*>(gameMap.GetLayers().front().get());
    ASSERT_TRUE(layer);

    const struct {
        float blend;
        bool  buffered, drawn;
    } frames[] = {{0.75f, true, true}, {0.5f, false, false}, {0.75f, true, true}, {0.0f, false, false}};
    // The frames share one layer, so their order matters: 0.5 after 0.75 proves the buffer is
    // dropped, and the next 0.75 that it is built again.
    for (const auto& frame : frames) {
        SCOPED_TRACE(frame.blend);
        scene->SetStrategyMapBlend(frame.blend);
        scene->ThinkStrategyMap(16.0f);
        EXPECT_EQ(layer->GetBuffer() != nullptr, frame.buffered);
        const std::size_t before = Draws();
        scene->DrawStrategyMap();
        EXPECT_EQ(Draws() > before, frame.drawn);
    }
    scene.reset();
    EXPECT_EQ(gameMap.GetView(), nullptr);
}

TEST_F(strategy_map_scene, TheSceneHandsTheMapTheAlertsWhoseObjectsLive) {
    KVGame game(&app);
    ListedAlerts alerts;
    game.SetAlertManager(&alerts);
    KVEntityWorldScene scene(nullptr, &game);
    RV3PtrList<KVWorldObject> objects;
    KVWorldObjects::WorldObjectRef first(objects.PushBack(new MapCity(1, RV3Vector(1, 2))));
    KVWorldObjects::WorldObjectRef second(objects.PushBack(new MapCity(2, RV3Vector(3, 4))));
    alerts.Raise(1, first, 7);
    alerts.Raise(1, second, 9);
    // The second alert stays in the group with its reference, but its object is gone, so just one
    // of the two may be listed.
    objects.Erase(second);

    std::vector<KVStrategyMapView::Alert> listed;
    scene.ListAlerts(1, listed);
    ASSERT_EQ(listed.size(), 1u);
    EXPECT_EQ(listed[0].object, first.Get());
    EXPECT_EQ(listed[0].cell, 7u);
    listed.clear();
    scene.ListAlerts(0, listed);
    scene.ListAlerts(3, listed);
    EXPECT_TRUE(listed.empty());
}

}  // namespace strategymaptest
