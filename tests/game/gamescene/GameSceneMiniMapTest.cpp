/*
 * Runs UpdateMiniMap() and inspects the quads it leaves in the icon group, telling icons apart by
 * texture cell and the view marker by the direction of its top side. The fixture supplies what the
 * update reads: the sprites named MiniMap and MiniMapIcons, an alert manager that tests fill by
 * hand, a discovered area 1000 units a side and the panel flag. Look() adds the terrain camera and
 * the controller's camera, which the marker tests need. The icon test goes without it, so its
 * quads are icons alone.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "../world/CmdObjectTestKinds.h"
#include "GameSceneTestSupport.h"
#include "game/camera/CameraLogic.h"
#include "game/hud/KVAlertManager.h"
#include "game/world/KVWorldObjects.h"
#include "rv3/3d/RV3Camera.h"
#include "rv3/3d/terrain/RV3TerrainEngine.h"
#include "rv3/gui/RV3EntityGUISprite.h"
#include "rv3/gui/RV3EntityGUISpriteGroup.h"
#include "rv3/gui/RV3EntityGUISpriteGroupType.h"
#include "rv3/gui/RV3EntityGUISpriteType.h"

namespace {

using gamescenetest::GameSceneFixture;

struct TestAlerts : KVAlertManager {
    // Puts the object straight into the light's group. Nothing stops an object from standing under
    // several lights, and the icon test uses this to get two icons from one object.
    void Track(uint32_t light, const KVWorldObjects::WorldObjectRef& object) { m_groups[light].push_back({object, 0}); }
};

// An object at a map point.
struct Placed : kvworldtest::PlainObject {
    // KVWorldObject is a virtual base, so this most derived class has to initialise it itself. The
    // id matters to the tests, as its remainder by 3 picks the icon's variant.
    Placed(uint32_t id, float u, float v) : KVWorldObject(nullptr), kvworldtest::PlainObject(nullptr), at(u, v) { SetID(id); }
    RV3Vector GetPosition() const override { return at; }
    RV3Vector at;
};

// The camera controller's camera, looking where a test points it.
struct PointedCamera : CameraLogic {
    explicit PointedCamera(KVGame* game) : CameraLogic(game, game) {}
    RV3Camera* GetGameCamera() const override { return &view; }
    // Mutable because GetGameCamera() is const but hands out a pointer through which the camera
    // can be changed.
    mutable RV3Camera view{nullptr};
};

class GameSceneMiniMapTest : public GameSceneFixture {
protected:
    GameSceneMiniMapTest() {
        spriteType.AddInstance();
        Items().AddChild(std::make_unique<RV3EntityGUISprite>(&spriteType), "MiniMap", 0.0f);
        groupType.AddInstance();
        auto group = std::make_unique<RV3EntityGUISpriteGroup>(&groupType);
        // The plain pointer is taken before ownership moves away, as with the alerts below. Both
        // are valid only as long as their owners keep the objects.
        icons = group.get();
        Items().AddChild(std::move(group), "MiniMapIcons", 0.0f);
        auto owned = std::make_unique<TestAlerts>();
        alerts = owned.get();
        scene->SetAlertManager(std::move(owned));
        game->SetDiscoveredArea(RV3VRect{0.0f, 0.0f, 1000.0f, 1000.0f});
        scene->KVEntityWorldScene::panelFlags = KVEntityWorldScene::kPanelMiniMap;
    }
    ~GameSceneMiniMapTest() override {
        game->SetCameraLogic(nullptr);
        // Members of a derived class are destroyed before those of its base, so without this reset
        // the types would be gone while the scene still held sprites made from them.
        scene.reset();  // its sprites go before this fixture's sprite types
    }

    KVWorldObjects::WorldObjectRef Add(uint32_t id, float u, float v) {
        return KVWorldObjects::WorldObjectRef(objects.PushBack(new Placed(id, u, v)));
    }
    // The smallest texture coordinates of each quad, in drawing order.
    std::vector<std::pair<float, float>> QuadCorners() const {
        // The smallest u and v name the texture cell whatever order the quad's vertices come in.
        // Starting from 1, the upper end of the texture, lets any vertex inside it lower the
        // value.
        std::vector<std::pair<float, float>> corners;
        for (const RV3SpriteQuad& quad : icons->GetQuads()) {
            float u = 1.0f, v = 1.0f;
            for (const auto& uv : quad.uv) u = std::min(u, uv[0]), v = std::min(v, uv[1]);
            corners.emplace_back(u, v);
        }
        return corners;
    }
    // A terrain camera at that height over the middle of the map, looking
    // along the direction, and the controller's camera looking the same way.
    PointedCamera& Look(float height, const gfx9::D3DXVECTOR3& direction) {
        // Each call installs a new terrain and a new controller, so a returned reference lasts
        // until the next call. The matrices are updated last, once position and direction are set.
        auto terrain = std::make_unique<RV3TerrainEngine>();
        terrain->camera = &view;
        game->GetRegionIndex().SetTerrain(std::move(terrain));
        view.SetPosition(gfx9::D3DXVECTOR3(500.0f, height, 500.0f));
        view.LookAt(gfx9::D3DXVECTOR3(500.0f + direction.x, height + direction.y, 500.0f + direction.z));
        view.UpdateMatrices(nullptr);
        auto controller = std::make_unique<PointedCamera>(game);
        PointedCamera& made = *controller;
        // This camera is not positioned, so the bare direction serves as its target, while the
        // terrain camera above needs its own position added.
        made.view.LookAt(direction);
        game->SetCameraLogic(std::move(controller));
        return made;
    }
    // The texture is 16 cells across, and a cell's quad starts 1/1024 inside its border. Cell 11
    // gives 0.6875 + 0.0009765625 = 0.6884765625.
    static constexpr float Cell(uint32_t n) { return static_cast<float>(n) * 0.0625f + 1.0f / 1024.0f; }

    RV3EntityGUISpriteType      spriteType{nullptr, nullptr};
    RV3EntityGUISpriteGroupType groupType{nullptr, nullptr};
    RV3EntityGUISpriteGroup*    icons = nullptr;
    TestAlerts*                 alerts = nullptr;
    RV3PtrList<KVWorldObject>   objects;
    RV3Camera                   view{nullptr};
};

TEST_F(GameSceneMiniMapTest, WithThePanelHiddenTheRectangleIsEmpty) {
    scene->KVEntityWorldScene::panelFlags = 0;
    // Filled with other values first, so that the zeros can only come from the update.
    scene->miniMapRect = {1.0f, 2.0f, 3.0f, 4.0f};
    scene->UpdateMiniMap();
    EXPECT_EQ((std::array<float, 4>{0.0f, 0.0f, 0.0f, 0.0f}), scene->miniMapRect);
}

TEST_F(GameSceneMiniMapTest, IconsGoInLightOrderTwoZeroOneAndNeverOnTheRectanglesEdge) {
    // This first update works out the rectangle, whose left edge is needed to place an object
    // exactly on it.
    scene->UpdateMiniMap();
    const std::array<float, 4> r = scene->miniMapRect;
    ASSERT_LT(r[0], r[2]);
    const auto both = Add(4, 500.0f, 500.0f);  // variant 4 mod 3 = 1
    const auto edge = Add(6, r[0], 500.0f);
    // Tracked in the order 1, 2, 0, so drawing in the order of tracking would fail the checks
    // below.
    alerts->Track(1, both);
    alerts->Track(2, both);
    alerts->Track(0, edge);
    scene->UpdateMiniMap();
    const std::vector<std::pair<float, float>> corners = QuadCorners();
    ASSERT_EQ(2u, corners.size()) << "the object on the edge has none";
    EXPECT_FLOAT_EQ(Cell(11), corners[0].first) << "light 2, variant 1";
    EXPECT_FLOAT_EQ(Cell(3), corners[0].second);
    EXPECT_FLOAT_EQ(Cell(8), corners[1].first) << "light 1, variant 1";
    EXPECT_FLOAT_EQ(Cell(2), corners[1].second);
    EXPECT_FLOAT_EQ(0.0078125f, icons->GetClip().left);
    EXPECT_FLOAT_EQ(0.9875f, icons->GetClip().bottom);
}

TEST_F(GameSceneMiniMapTest, TheViewMarkerTurnsWithTheCameraAndGoesWhenTheViewIsWiderThanTheMap) {
    struct Case {
        gfx9::D3DXVECTOR3 direction;
        float             degrees;
    };
    const Case cases[] = {{{0.0f, -1.0f, 1.0f}, 90.0f}, {{1.0f, -1.0f, 0.0f}, 180.0f}};
    for (const Case& c : cases) {
        Look(2.0f, c.direction);
        scene->UpdateMiniMap();
        // One quad in the second case too, so an update replaces the quads of the one before and
        // does not add to them.
        ASSERT_EQ(1u, icons->GetQuads().size());
        const RV3SpriteQuad& marker = icons->GetQuads()[0];
        // The top side runs from the texture's top-left corner to its top-right one.
        int topLeft = 0, topRight = 0;
        for (int i = 0; i < 6; ++i) {
            if (marker.uv[i][0] < 0.38f && marker.uv[i][1] < 0.07f) topLeft = i;
            if (marker.uv[i][0] > 0.38f && marker.uv[i][1] < 0.07f) topRight = i;
        }
        const float dx = marker.position[topRight][0] - marker.position[topLeft][0];
        const float dy = marker.position[topRight][1] - marker.position[topLeft][1];
        const float side = std::hypot(dx, dy);
        EXPECT_NEAR(0.020625f, side, 1e-5f) << "a near view keeps the smallest marker";
        EXPECT_EQ(0xFF00FF00u, marker.colour[0]);
        float turned = std::atan2(dy, dx) * 57.2957763671875f;
        // atan2 gives -180 to 180 degrees, and negative angles are moved up by a full turn. This
        // matters for the second case, where a tiny negative dy yields about -180 instead of 180.
        if (turned < 0.0f) turned += 360.0f;
        EXPECT_NEAR(c.degrees, turned, 0.01f);
    }
    // A height 100 times the width of the map makes the view wider than the map. The empty group
    // also shows that the marker of the last case was removed.
    Look(100000.0f, {0.0f, -1.0f, 0.01f});
    scene->UpdateMiniMap();
    EXPECT_TRUE(icons->GetQuads().empty()) << "a view as wide as the map shows no marker";
}

}  // namespace
