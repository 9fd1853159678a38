// The visibility pass's check that patch and route buffers leave with their
// owners: more cached than in view stops the frame.

#include <gtest/gtest.h>

#include <memory>
#include <numbers>
#include <string>

#include "../session/TestSession.h"
#include "game/scenes/KVEntityWorldScene.h"
#include "game/session/KVGame.h"
#include "platform/gfx9/D3DXMath.h"
#include "rv3/3d/RV3Camera.h"
#include "rv3/3d/terrain/RV3TerrainEngine.h"
#include "rv3/core/RV3Exception.h"
#include "rv3/resources/RV3ResourceManager.h"

namespace {

// Runs the scene's visibility pass against buffers planted by name in the shared resource manager
// and reads the outcome from the exception text. The fixture hands the session's region index a
// terrain engine that looks through the fixture's camera, then builds the scene on that game. The
// test then alters only the terrain's visible count and the cached buffers, which pile up from
// step to step, so the order of its checks matters.
class WorldSceneBookkeepingTest : public ::testing::Test {
protected:
    WorldSceneBookkeepingTest() {
        camera.SetPosition({10.0f, 20.0f, 30.0f});
        camera.SetDirection({0.0f, -1.0f, 0.0f});
        camera.SetFieldOfView(std::numbers::pi_v<float> / 2.0f);
        // The view points straight down, so the up vector must lie in the ground plane; a vertical
        // one would be parallel to it and give no valid view matrix.
        const gfx9::D3DXVECTOR3 up{0.0f, 0.0f, 1.0f};
        camera.UpdateMatrices(&up);
        auto engine = std::make_unique<RV3TerrainEngine>();
        engine->camera = &camera;
        // Taken before the move below empties the pointer; the region index owns the engine from
        // then on.
        terrain = engine.get();
        session.game->GetRegionIndex().SetTerrain(std::move(engine));
        scene = std::make_unique<KVEntityWorldScene>(nullptr, session.game);
    }
    ~WorldSceneBookkeepingTest() override { scene.reset(); }

    // Gives an empty string when the frame completes. Other exception types pass through and fail
    // the test.
    std::string Raised() {
        try {
            scene->MakeVisibleLists(0.0f);
        } catch (const RV3Exception& e) {
            return e.what();
        }
        return "";
    }

    kvtest::TestSession                 session{{.display = true}};
    RV3Camera                           camera{nullptr};
    RV3TerrainEngine*                   terrain = nullptr;
    std::unique_ptr<KVEntityWorldScene> scene;
};

TEST_F(WorldSceneBookkeepingTest, MoreBuffersCachedThanThereIsInViewStopTheFrame) {
    RV3ResourceManager* resources = RV3ResourceManager::Instance();
    ASSERT_TRUE(resources);
    EXPECT_EQ("", Raised()) << "nothing cached, nothing in view";

    // Two buffers a visible patch; a third for one patch is one too many.
    terrain->visibleCount = 1;
    resources->CreateDynamicVBResourceBySize(64, "Patch (0, 0)");
    resources->CreateDynamicVBResourceBySize(64, "Patch (0, 0) skirt");
    resources->CreateDynamicVBResourceBySize(64, "Grass");  // neither kind
    EXPECT_EQ("", Raised());
    // Three patch buffers now exceed 2 x 1. With two patches in view the limit is 4, so the same
    // three pass.
    resources->CreateDynamicVBResourceBySize(64, "Patch (1, 0)");
    EXPECT_NE(std::string::npos, Raised().find("Num patch buffers doesn't match num visible patches. (3/1)"));
    terrain->visibleCount = 2;
    EXPECT_EQ("", Raised());

    // A route buffer with no route in view.
    resources->CreateDynamicVBResourceBySize(64, "Trade Route");
    // Two patches are still in view, so 3 of 4 patch buffers pass and the route check is reached.
    EXPECT_NE(std::string::npos,
              Raised().find("Num trade route buffers doesn't match num visible trade routes. (1/0)"));
    terrain->visibleCount = 0;  // the patches' check comes first
    EXPECT_NE(std::string::npos, Raised().find("Num patch buffers doesn't match num visible patches. (3/0)"));
}

}  // namespace
