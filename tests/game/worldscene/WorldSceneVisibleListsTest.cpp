// The scene's frame of visibility over the game's cities and buildings: which
// view each kind is marked for by the blend and the zoom, and what counts as
// near the camera.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>
#include <numbers>
#include <type_traits>

#include "../session/KVGameTestSupport.h"
#include "../session/SessionTestKinds.h"
#include "../world/CmdObjectTestKinds.h"
#include "game/nav/KVPathRegion.h"
#include "game/world/KVEntityCargoPile.h"
#include "game/world/KVEntityTerrainProp.h"
#include "game/scenes/KVEntityWorldScene.h"
#include "game/session/KVGame.h"
#include "game/session/KVGameCamera.h"
#include "platform/gfx9/D3DXMath.h"
#include "rv3/3d/RV3Camera.h"
#include "rv3/3d/mesh/RV3EntityObjectMesh.h"
#include "rv3/3d/terrain/RV3TerrainEngine.h"

namespace {

struct ZoomOnly : KVGameCamera {
    bool MoveTo(RV3EntityGUIScene*, const RV3Vector&, bool, float, float, float) override { return true; }
    float GetZoom() const override { return zoom; }
    float GetAngle() const override { return 0.0f; }
    void WriteRow(const wchar_t*, RV3XMLTree&) override {}
    void ReadRow(const wchar_t*, const RV3XMLChildIndex&) override {}
    float zoom = 100.0f;
};

struct PlacedBuilding : kvworldtest::TestBuilding {
    PlacedBuilding(RV3App* app, RV3Vector at) : KVWorldObject(app), TestBuilding(app, 1.0f, false) { m_position = at; }
};

// A camera 20 above the map point (30, 10) looking straight down over a
// 40 x 40 footprint, a city and a building in view and a city far off.
class WorldSceneVisibleListsTest : public ::testing::Test {
protected:
    WorldSceneVisibleListsTest() {
        camera.SetPosition({10.0f, 20.0f, 30.0f});
        camera.SetDirection({0.0f, -1.0f, 0.0f});
        camera.SetAspectRatio(1.0f);
        camera.SetFieldOfView(std::numbers::pi_v<float> / 2.0f);
        const gfx9::D3DXVECTOR3 up{0.0f, 0.0f, 1.0f};
        camera.UpdateMatrices(&up);
        auto terrain = std::make_unique<RV3TerrainEngine>();
        terrain->camera = &camera;
        game.GetRegionIndex().SetTerrain(std::move(terrain));
        auto logic = std::make_unique<ZoomOnly>();
        zoom = logic.get();
        game.SetCameraLogic(std::move(logic));
        scene = std::make_unique<KVEntityWorldScene>(nullptr, &game);

        // Map points (u, v); the footprint covers u 10 .. 50, v -10 .. 30.
        near = new sessiontest::TestCity(&world.app, {32.0f, 12.0f});
        ahead = new sessiontest::TestCity(&world.app, {48.0f, 5.0f});  // in view, 18 ahead of the eye
        away = new sessiontest::TestCity(&world.app, {600.0f, 600.0f});
        for (auto* city : {near, ahead, away}) {
            city->SetPosition(city->at);
            game.GetCities().Insert(city, true);
        }
        building = new PlacedBuilding(&world.app, {40.0f, 20.0f});
        game.GetBuildings().Insert(building, true);
    }
    ~WorldSceneVisibleListsTest() override { scene.reset(); }

    void Frame(float blend, float zoomDistance) {
        scene->SetStrategyMapBlend(blend);
        zoom->zoom = zoomDistance;
        scene->MakeVisibleLists(0.0f);
    }

    kvtest::GameApp                     world;
    KVGame&                             game = *world.game;
    RV3Camera                           camera{nullptr};
    ZoomOnly*                           zoom = nullptr;
    std::unique_ptr<KVEntityWorldScene> scene;
    sessiontest::TestCity*              near = nullptr;
    sessiontest::TestCity*              ahead = nullptr;
    sessiontest::TestCity*              away = nullptr;
    PlacedBuilding*                     building = nullptr;
};

TEST_F(WorldSceneVisibleListsTest, TheBlendAndTheZoomChooseEachKindsView) {
    struct Case {
        const char* what;
        float       blend, zoom;
        int         cityLevel, buildingLevel;
    };
    const Case cases[] = {
        {"the 3-D view", 0.0f, 100.0f, 1, 1},
        {"just under half way is still the 3-D view", 0.49f, 100.0f, 1, 1},
        {"half way is the strategy map", 0.5f, 100.0f, 2, 2},
        {"buildings shown up to their zoom", 0.5f, 219.0f, 2, 2},
        {"buildings hidden at their zoom", 0.5f, KVEntityWorldScene::kObjectsHiddenZoom, 2, 0},
        {"cities shown up to their zoom", 1.0f, 649.0f, 2, 0},
        {"cities hidden at their zoom", 1.0f, KVEntityWorldScene::kCitiesHiddenZoom, 0, 0},
        {"back in the 3-D view at any zoom", 0.0f, 900.0f, 1, 1},
    };
    for (const Case& c : cases) {
        Frame(c.blend, c.zoom);
        for (auto* city : {near, ahead}) {
            EXPECT_EQ(c.cityLevel, city->GetDetailLevel()) << c.what;
            EXPECT_EQ(c.cityLevel ? 2 : 0, city->GetDrawState()) << c.what;
        }
        EXPECT_EQ(c.buildingLevel, building->GetDetailLevel()) << c.what;
        EXPECT_EQ(c.buildingLevel ? 2 : 0, building->GetDrawState()) << c.what;
        EXPECT_EQ(0, away->GetDrawState()) << c.what;
    }
}

TEST_F(WorldSceneVisibleListsTest, TheSquareAroundTheEyeIsNearWhateverTheView) {
    for (float blend : {0.0f, 1.0f}) {
        Frame(blend, 900.0f);
        EXPECT_EQ(2, near->GetNearState()) << blend;
        EXPECT_EQ(2, building->GetNearState()) << blend;
        EXPECT_EQ(0, away->GetNearState()) << blend;
    }
}

TEST_F(WorldSceneVisibleListsTest, ObjectsInViewHandTheirDrawablesToTheRenderList) {
    struct Drawn : PlacedBuilding {
        using PlacedBuilding::PlacedBuilding;
        void GetRenderObjects(KVRenderList& list) override {
            list.AddRenderObject(33, 0, 7, nullptr, this, nullptr, {}, 0);
        }
    };
    auto* drawn = new Drawn(&world.app, {20.0f, 0.0f});
    auto* hidden = new Drawn(&world.app, {700.0f, 700.0f});
    game.GetBuildings().Insert(drawn, true);
    game.GetBuildings().Insert(hidden, true);
    Frame(0.0f, 100.0f);
    scene->GetRenderObjects();
    const auto& entries = scene->GetRenderList().GetLayer(33);
    ASSERT_EQ(1u, entries.size());
    EXPECT_EQ(drawn, entries[0].owner);
}

// What the frame tells its drawables: the eye the close meshes are chosen by, the detail distance of
// the turrets and the scaffolds a city raising its walls stands its pieces in. A drawable reads them
// while it files, so the test reads them there too.
TEST_F(WorldSceneVisibleListsTest, DrawablesReadTheEyeTheDetailDistanceAndTheScaffoldsOfTheFrame) {
    struct Reading : PlacedBuilding {
        using PlacedBuilding::PlacedBuilding;
        void GetRenderObjects(KVRenderList& list) override { seen = list.GetView(); }
        KVRenderList::View seen;
    };
    auto* reading = new Reading(&world.app, {20.0f, 0.0f});
    game.GetBuildings().Insert(reading, true);
    scene->scaffoldMeshes[0] = std::make_unique<RV3EntityObjectMesh>(nullptr);
    scene->scaffoldMeshes[1] = std::make_unique<RV3EntityObjectMesh>(nullptr);
    world.app.SetDetailDistance(35.0f);
    Frame(0.0f, 100.0f);
    scene->GetRenderObjects();
    const KVRenderList::View& seen = reading->seen;
    EXPECT_EQ(10.0f, seen.camera[0]);
    EXPECT_EQ(20.0f, seen.camera[1]);
    EXPECT_EQ(30.0f, seen.camera[2]);
    EXPECT_EQ(35.0f, seen.detailDistance);
    EXPECT_EQ(scene->scaffoldMeshes[0].get(), seen.wallScaffolds[0]);
    EXPECT_EQ(scene->scaffoldMeshes[1].get(), seen.wallScaffolds[1]);
    world.app.SetDetailDistance(0.0f);
}

// A zoomed-out view of a large map holds more of each kind than the frame arrays first have room
// for (512 props, cities and piles, 1,024 buildings): the arrays grow, and the frame goes on.
TEST_F(WorldSceneVisibleListsTest, MoreObjectsInViewThanTheArraysFirstHoldAreAllShown) {
    kvworldtest::TestPileType pileType;
    const auto spot = [](uint32_t i) {
        return RV3Vector(15.0f + static_cast<float>(i % 30), -5.0f + static_cast<float>((i / 30) % 30));
    };
    for (uint32_t i = 0; i < 1100; ++i) game.GetBuildings().Insert(new PlacedBuilding(&world.app, spot(i)), true);
    for (uint32_t i = 0; i < 600; ++i) {
        auto* city = new sessiontest::TestCity(&world.app, spot(i));
        city->SetPosition(city->at);
        game.GetCities().Insert(city, true);
        auto* prop = new KVEntityTerrainProp(&world.app);
        prop->SetPlacement(spot(i), {1.0f, 1.0f, 1.0f}, 0.0f, 0.0f);
        game.GetTerrainProps().Insert(prop, true);
        auto* pile = new KVEntityCargoPile(&pileType, &world.app);
        pile->SetPlacement(spot(i), 0.0f);
        game.GetCargoPileIndex().Insert(pile, true);
    }
    Frame(0.0f, 100.0f);
    const auto shown = [](auto& index) {
        using Index = std::remove_reference_t<decltype(index)>;
        const auto& viewed = index.GetStateArray(Index::kViewCurrent);
        uint32_t drawn = 0;
        for (uint32_t i = 0; i < viewed.count; ++i) drawn += viewed.items[i]->GetDrawState() == 2 ? 1 : 0;
        return drawn;
    };
    EXPECT_EQ(shown(game.GetBuildings()), 1101u) << "the fixture's building too";
    EXPECT_EQ(shown(game.GetCities()), 602u) << "the fixture's two cities in view too";
    EXPECT_EQ(shown(game.GetTerrainProps()), 600u);
    EXPECT_EQ(shown(game.GetCargoPileIndex()), 600u);

    // The next frame elsewhere drops every mark the grown arrays held.
    camera.SetPosition({900.0f, 20.0f, 900.0f});
    const gfx9::D3DXVECTOR3 up{0.0f, 0.0f, 1.0f};
    camera.UpdateMatrices(&up);
    Frame(0.0f, 100.0f);
    EXPECT_EQ(shown(game.GetBuildings()), 0u);
    EXPECT_EQ(building->GetDrawState(), 0);
    game.GetCargoPileIndex().Clear();  // before their type goes
}

TEST_F(WorldSceneVisibleListsTest, WaterRegionsReachingTheFootprintAreListedUpToTheirCap) {
    // More regions than the list holds where the footprint is, and one far off.
    std::vector<std::unique_ptr<KVPathRegion>> regions;
    auto& tree = game.GetRegionIndex().GetRegionTrees()[KVWorldGround::kWaterRegionTree];
    for (uint32_t i = 0; i < KVEntityWorldScene::kMaxRegionsInView + 100; ++i) {
        regions.push_back(std::make_unique<KVPathRegion>(nullptr, static_cast<int32_t>(i)));
        tree.Insert(20.0f + 0.01f * static_cast<float>(i), 10.0f, 1.0f, regions.back().get());
    }
    auto far = std::make_unique<KVPathRegion>(nullptr, 9999);
    tree.Insert(1900.0f, 1900.0f, 1.0f, far.get());

    Frame(0.0f, 100.0f);
    const std::vector<KVPathRegion*>& found = scene->GetRegionsInView();
    ASSERT_EQ(found.size(), KVEntityWorldScene::kMaxRegionsInView);
    EXPECT_EQ(std::count(found.begin(), found.end(), far.get()), 0);
    // The water pass draws from the same regions.
    EXPECT_EQ(scene->regionsInView, found);
    // The full strategy map shows no terrain, so no region is in view.
    Frame(1.0f, 100.0f);
    EXPECT_TRUE(scene->GetRegionsInView().empty());
    tree.Clear();
}

}  // namespace
