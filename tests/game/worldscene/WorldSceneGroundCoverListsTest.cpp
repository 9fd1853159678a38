// The scene's frame over the visible patches' ground cover: the groups near
// enough to draw are listed by type, those that leave give up their
// instance data, and a group naming a type the game cannot hold stops the frame.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <numbers>
#include <string>

#include "../session/TestSession.h"
#include "TestHome.h"
#include "game/map/KVGroundCover.h"
#include "game/map/KVGroundCoverPatch.h"
#include "game/scenes/KVEntityWorldScene.h"
#include "game/session/KVGame.h"
#include "game/session/KVGameCamera.h"
#include "game/world/KVSessionConstants.h"
#include "game/world/KVWorldPatch.h"
#include "game/world/KVWorldPatchType.h"
#include "platform/gfx9/D3DXMath.h"
#include "rv3/3d/RV3Camera.h"
#include "rv3/3d/terrain/RV3TerrainEngine.h"
#include "rv3/core/RV3Exception.h"

namespace fs = std::filesystem;

namespace {

// Runs the scene's MakeVisibleLists over one hand-placed terrain patch and checks which
// ground-cover groups are listed, when their instance data is dropped and how a type index out of
// range fails. The fixture writes a type table to disk, loads it into a test session and puts the
// patch in the terrain's visible set itself. Tests then add groups, move the camera with Look and
// run frames, with each group's visible flag and bones carrying over between them.
struct CoverCameraZoom : KVGameCamera {
    bool MoveTo(RV3EntityGUIScene*, const RV3Vector&, bool, float, float, float) override { return true; }
    float GetZoom() const override { return 100.0f; }
    float GetAngle() const override { return 0.0f; }
    void WriteRow(const wchar_t*, RV3XMLTree&) override {}
    void ReadRow(const wchar_t*, const RV3XMLChildIndex&) override {}
};

// A data folder whose ground-cover table holds `count` types.
fs::path GroundCoverFolder(int count) {
    const fs::path folder =
        fs::path(KESTRION_TEST_HOME) / ("groundcover-" + std::to_string(count));
    fs::create_directories(folder / "resources" / "data");
    std::ofstream table(folder / "resources" / "data" / "groundcover.xnt");
    table << "<groundcover>\n";
    for (int i = 0; i < count; ++i) table << "  <gcpatch name=\"cover" << i << "\"/>\n";
    table << "</groundcover>\n";
    return folder;
}

// One visible patch at the map's corner (centre (5.76, 5.76)) under a camera
// looking straight down; the game holds 40 ground-cover types.
class WorldSceneGroundCoverTest : public ::testing::Test {
protected:
    WorldSceneGroundCoverTest()
        : session({.files = kvtest::SessionFiles::DataFolder, .dataFolder = GroundCoverFolder(40).string()}) {
        // Loads 40 types, eight more than the scene's 32 lists, so an index can be valid for the
        // game and still too high for the lists.
        game.LoadGroundCover();
        auto terrain = std::make_unique<RV3TerrainEngine>();
        // 33 samples make 32 steps, so a side is 32 * 0.36 = 11.52 and the centre lies at 5.76.
        terrain->samplesX = terrain->samplesY = 33;
        terrain->spacing = 0.36f;
        terrain->camera = &camera;
        game.GetRegionIndex().SetTerrain(std::move(terrain));
        patchType = std::make_unique<KVWorldPatchType>(&session, nullptr);
        patchType->engine = game.GetTerrain();
        patch.reset(static_cast<KVWorldPatch*>(patchType->CreateInstance().release()));
        patch->dirty = 0;
        game.GetTerrain()->visiblePatches[0] = patch.get();
        game.GetTerrain()->visibleCount = 1;
        game.SetCameraLogic(std::make_unique<CoverCameraZoom>());
        scene = std::make_unique<KVEntityWorldScene>(nullptr, &game);
        Look(10.0f);
    }
    // The scene's lists point at groups inside the patch, so the scene goes first. The count is
    // zeroed because the patch dies before the session's terrain, which holds a bare pointer to
    // it.
    ~WorldSceneGroundCoverTest() override {
        scene.reset();
        game.GetTerrain()->visibleCount = 0;
    }

    void Look(float height) {
        camera.SetPosition({5.76f, height, 5.76f});
        camera.SetDirection({0.0f, -1.0f, 0.0f});
        camera.SetAspectRatio(1.0f);
        camera.SetFieldOfView(std::numbers::pi_v<float> / 2.0f);
        // Up is +z because the usual +y would be parallel to the view direction and leave the
        // camera's sideways axis undefined.
        const gfx9::D3DXVECTOR3 up{0.0f, 0.0f, 1.0f};
        camera.UpdateMatrices(&up);
    }
    // The returned reference lasts until the patch's vector reallocates or is cleared. The bones
    // are filled so that a later false from HasBones shows the scene released them.
    KVGroundCoverGroup& AddGroup(uint32_t type) {
        KVGroundCoverPatch instance;
        instance.bones = {1.0f, 2.0f, 3.0f, 4.0f};
        patch->groundCover.emplace_back(type, std::vector<KVGroundCoverPatch>{instance});
        return patch->groundCover.back();
    }
    std::string FrameError() {
        try {
            scene->MakeVisibleLists(0.0f);
        } catch (const RV3Exception& e) {
            return std::string(e.what()) + " @" + e.SourceFile();
        }
        return "<nothing raised>";
    }

    kvtest::TestSession                 session;
    KVGame&                             game = *session.game;
    RV3Camera                           camera{nullptr};
    std::unique_ptr<KVWorldPatchType>   patchType;
    std::unique_ptr<KVWorldPatch>       patch;
    std::unique_ptr<KVEntityWorldScene> scene;
};

TEST_F(WorldSceneGroundCoverTest, GroupsInReachAreListedAndThoseThatLeaveGiveUpTheirInstanceData) {
    ASSERT_EQ(game.GetGroundCoverTypes().size(), 40u);
    // Reserved first, since both last and the pointer the scene lists would dangle if the vector
    // moved its groups.
    patch->groundCover.reserve(2);
    KVGroundCoverGroup& last = AddGroup(KVEntityWorldScene::kGroundCoverTypeCount - 1);
    scene->MakeVisibleLists(0.0f);
    ASSERT_EQ(scene->GetVisibleGroundCover(31).size(), 1u);
    EXPECT_EQ(scene->GetVisibleGroundCover(31)[0], &last);
    EXPECT_TRUE(last.visible);
    EXPECT_TRUE(last.instances[0].HasBones());

    // Still in reach a frame later: kept as it is.
    scene->MakeVisibleLists(0.0f);
    EXPECT_TRUE(last.instances[0].HasBones());

    // 10 above the patch's centre is within a type's reach of 13.52; 14 is not.
    Look(14.0f);
    // From 14 up the 90-degree view still covers the whole patch, so the group leaves by distance
    // and not by falling out of view.
    scene->MakeVisibleLists(0.0f);
    EXPECT_TRUE(scene->GetVisibleGroundCover(31).empty());
    EXPECT_FALSE(last.visible);
    EXPECT_FALSE(last.instances[0].HasBones());

    // The strategy map from half way on lists none.
    Look(10.0f);
    // The camera is back at 10, where the group was listed before, so the blend alone empties the
    // list.
    scene->SetStrategyMapBlend(0.5f);
    scene->MakeVisibleLists(0.0f);
    EXPECT_TRUE(scene->GetVisibleGroundCover(31).empty());
}

TEST_F(WorldSceneGroundCoverTest, AGroupOfATypeTheListsOrTheGameCannotHoldStopsTheFrame) {
    // Index 32 is within the game's 40 types, so it fails on the scene's lists, whose last index
    // is 31.
    AddGroup(KVEntityWorldScene::kGroundCoverTypeCount);
    EXPECT_EQ(FrameError(), "Groundcover layer index exceeds max ground cover types. (Index: 32) @KVWorldScene");
    patch->groundCover.clear();
    AddGroup(40);
    // 40 is too high for both limits, yet the message names the type array: the game's count is
    // tested before the scene's.
    EXPECT_EQ(FrameError(), "Groundcover layer index exceeds ground cover type array. (Index: 40) @KVWorldScene");
}

}  // namespace
