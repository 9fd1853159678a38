// The strategy map's two planes fitted to a camera looking straight down
// over a map whose bordered area the view overhangs, and what the map's draw
// leaves out as the camera zooms further out.

#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

#include "../session/TestSession.h"
#include "game/strategymap/KVVectorMap.h"
#include "game/scenes/KVEntityWorldScene.h"
#include "game/session/KVGame.h"
#include "platform/gfx9/D3DXMath.h"
#include "rv3/3d/RV3Camera.h"
#include "rv3/3d/mesh/RV3EntityMesh.h"
#include "rv3/3d/shader/RV3ShaderManager.h"
#include "rv3/3d/shader/RV3ShaderParam.h"
#include "rv3/3d/terrain/RV3TerrainEngine.h"
#include "rv3/core/RV3StringUtils.h"
#include "rv3/3d/mesh/RV3EntityMeshType.h"

namespace {

struct PlaneType : RV3EntityMeshType {
    using RV3EntityMeshType::RV3EntityMeshType;
    std::unique_ptr<RV3EntityBase> CreateInstance() override { return nullptr; }
};

// A plane that records the shaders it is drawn with.
struct RecordingPlane : RV3EntityMesh {
    using RV3EntityMesh::RV3EntityMesh;
    int DrawWithShader(RV3Shader* shader, int32_t pass) override {
        draws.push_back({shader, pass});
        return 1;
    }
    std::vector<std::pair<RV3Shader*, int32_t>> draws;
};

// What a miniature's draw callback was handed, and the light it saw.
struct DrawnMiniature {
    RV3Shader*           shader;
    std::array<float, 4> lightDir;
};
std::vector<DrawnMiniature>* g_drawn = nullptr;
RV3ShaderManager*            g_shaders = nullptr;

void RecordMiniature(void*, RV3EntityMesh*, RV3Shader* shader, const std::array<float, 3>&) {
    std::array<float, 4> light{};
    float*               values = nullptr;
    if (g_shaders->EditVectorParam(14, values) && values) std::copy_n(values, 4, light.begin());
    g_drawn->push_back({shader, light});
}

kvtest::SessionSpec MapFiles() {
    kvtest::SessionSpec spec;
    spec.files = kvtest::SessionFiles::MemoryOverData;
    spec.display = true;
    return spec;
}

class WorldSceneStrategyMapTest : public ::testing::Test {
protected:
    WorldSceneStrategyMapTest() {
        auto terrain = std::make_unique<RV3TerrainEngine>();
        terrain->camera = &camera;
        session.game->GetRegionIndex().SetTerrain(std::move(terrain));
        scene = std::make_unique<KVEntityWorldScene>(nullptr, session.game);
        // At (10, 20, 30) looking straight down with a 90-degree view: the
        // ground under the screen runs from u 10 to 50 and from v -10 to 30.
        camera.SetPosition({10.0f, 20.0f, 30.0f});
        camera.SetDirection({0.0f, -1.0f, 0.0f});
        camera.SetAspectRatio(1.0f);
        camera.SetFieldOfView(std::numbers::pi_v<float> / 2.0f);
        const gfx9::D3DXVECTOR3 up{0.0f, 0.0f, 1.0f};
        camera.UpdateMatrices(&up);
        // A 40 x 30 map offset by (-20, 10) with a border of 2: its bordered
        // area starts at u 18 and v 8, inside the view.
        session.memoryFiles->Add(L"map.xml",
                                 "<kestrion:vectormap kestrion:backgroundsizex=\"40\" kestrion:backgroundsizey=\"30\" "
                                 "kestrion:backgroundoffsetx=\"-20\" kestrion:backgroundoffsety=\"10\" "
                                 "kestrion:bordersize=\"2\" kestrion:detailscale=\"10\" kestrion:tablescale=\"20\"/>");
        session.game->GetVectorMap().Load("map.xml");
        // The interface's shared shader, which the background plane borrows.
        std::ifstream plain(std::filesystem::path(KESTRION_TEST_DATA_DIR) / "shaders" / "world" / "UnitHighlight.shd");
        session.memoryFiles->Add(L"resources\\shaders\\GUIBasic.shd",
                                 std::string(std::istreambuf_iterator<char>(plain), {}));
        scene->mapPlane = std::make_unique<RecordingPlane>(&planeType);
        scene->mapBackgroundPlane = std::make_unique<RecordingPlane>(&planeType);
    }

    RecordingPlane& Plane() { return static_cast<RecordingPlane&>(*scene->mapPlane); }
    RecordingPlane& Background() { return static_cast<RecordingPlane&>(*scene->mapBackgroundPlane); }
    static std::vector<float> Values(RV3EntityMesh& plane, const std::string& name) {
        RV3ShaderParam* param = FindShaderParam(name, plane.shaderParams);
        if (!param || !param->Values()) return {};
        return std::vector<float>(param->Values(), param->Values() + param->ValueCount());
    }
    // Scale (sx, 1, sz) then translation (tx, 0, tz).
    static std::vector<float> Placed(float sx, float sz, float tx, float tz) {
        return {sx, 0, 0, 0, 0, 1, 0, 0, 0, 0, sz, 0, tx, 0, tz, 1};
    }
    static std::vector<float> Transposed(const std::vector<float>& m) {
        std::vector<float> out(16);
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 4; ++c) out[4 * r + c] = m[4 * c + r];
        return out;
    }
    static std::vector<float> Matrix(const RV3EntityMesh& plane) {
        return std::vector<float>(&plane.worldMatrix.m[0][0], &plane.worldMatrix.m[0][0] + 16);
    }

    kvtest::TestSession                 session{MapFiles()};
    RV3Camera                           camera{nullptr};
    PlaneType                           planeType{&session, nullptr};
    std::unique_ptr<KVEntityWorldScene> scene;
};

TEST_F(WorldSceneStrategyMapTest, TheMapPlaneKeepsToTheBorderedMapWhileTheBackgroundCoversTheView) {
    scene->strategyBlend = 0.6f;
    scene->UpdateStrategyMapPlanes();
    // The view rectangle: the footprint grown by 5, 50 by 50 from (5, -15).
    EXPECT_EQ(session.game->GetVectorMap().GetViewRect(), (std::array<float, 4>{5, -15, 55, 35}));

    // Width 44 (the bordered map's 40 + 2 x 2, the view starting before it),
    // height 34, from the map corner (-2, -2) at world (u 18, v 8).
    const std::vector<float> plane = Placed(34, 44, 8, 18);
    EXPECT_EQ(Matrix(Plane()), plane);
    EXPECT_EQ(Values(Plane(), "WorldMat"), Transposed(plane));
    EXPECT_EQ(Values(Plane(), "BackgroundOffset"), (std::vector<float>{1.1f, 0.85f, -0.05f, -0.05f}));
    EXPECT_EQ(Values(Plane(), "DetailOffset"), (std::vector<float>{4.4f, 3.4f, -0.2f, -0.2f}));
    EXPECT_EQ(Values(Plane(), "Alpha"), (std::vector<float>{1, 1, 1, 0.6f}));

    const std::vector<float> background = Placed(50, 50, -15, 5);
    EXPECT_EQ(Matrix(Background()), background);
    EXPECT_EQ(Values(Background(), "WorldMat"), Transposed(background));
    EXPECT_EQ(Values(Background(), "TextureOffset"), (std::vector<float>{2.5f, 2.5f, 0.25f, -0.75f}));
    EXPECT_EQ(Values(Background(), "Alpha"), (std::vector<float>{1, 1, 1, 0.6f}));
}

TEST_F(WorldSceneStrategyMapTest, WithoutBothPlanesNothingIsFitted) {
    scene->mapBackgroundPlane.reset();
    scene->UpdateStrategyMapPlanes();
    EXPECT_EQ(session.game->GetVectorMap().GetViewRect(), (std::array<float, 4>{}));
    EXPECT_TRUE(Values(Plane(), "WorldMat").empty());
}

// The background borrows the interface's shared shader, which the interface's elements load:
// without its file (a data set that draws no interface element yet, or lacks it) the frame goes
// on without the background, where asking for it by name raised out of every frame's draw.
TEST_F(WorldSceneStrategyMapTest, WithoutTheInterfaceShadersFileTheFrameDrawsTheMapWithoutItsBackground) {
    session.memoryFiles->Remove(L"resources\\shaders\\GUIBasic.shd");
    RV3Shader* mapShader = scene->shaders[42] = reinterpret_cast<RV3Shader*>(uintptr_t{0x2000});
    scene->strategyBlend = 0.3f;
    scene->strategyDetailBlend = 0.0f;
    for (int frame = 0; frame < 2; ++frame) EXPECT_NO_THROW(scene->DrawStrategyMap());
    EXPECT_TRUE(Background().draws.empty());
    ASSERT_EQ(Plane().draws.size(), 2u);
    EXPECT_EQ(Plane().draws[1], std::make_pair(mapShader, -1));
}

TEST_F(WorldSceneStrategyMapTest, MiniaturesStandOnTheMapOnlyWhileItsDetailShows) {
    std::vector<DrawnMiniature> drawn;
    g_drawn = &drawn;
    g_shaders = session.GetShaderManager();
    ASSERT_TRUE(g_shaders);
    for (uint32_t slot : {23u, 24u, 25u}) {
        scene->shaders[slot] = reinterpret_cast<RV3Shader*>(static_cast<uintptr_t>(0x1000 + slot));
        scene->AddRenderObject(static_cast<int32_t>(slot), 0, 0, RecordMiniature, nullptr, nullptr, {}, 0);
    }
    RV3Shader* mapShader = scene->shaders[42] = reinterpret_cast<RV3Shader*>(uintptr_t{0x2000});
    scene->strategyBlend = 0.3f;

    scene->strategyDetailBlend = 0.0f;
    scene->DrawStrategyMap();
    EXPECT_TRUE(drawn.empty());
    // Both planes still show: the background with the interface's shader, the map with its own.
    ASSERT_EQ(Background().draws.size(), 1u);
    EXPECT_EQ(Background().draws[0], std::make_pair(g_shaders->GetShader("GUIBasic.shd"), -1));
    ASSERT_EQ(Plane().draws.size(), 1u);
    EXPECT_EQ(Plane().draws[0], std::make_pair(mapShader, -1));

    scene->strategyDetailBlend = 0.5f;
    scene->DrawStrategyMap();
    ASSERT_EQ(drawn.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i)
        EXPECT_EQ(drawn[i].shader, scene->shaders[23 + i]) << "list " << 23 + i;
    // The standing miniatures see the light vector itself, the shadows its derived direction.
    const gfx9::D3DXVECTOR3 light = session.game->GetTerrain()->GetInterpolatedLight(4);
    gfx9::D3DXVECTOR3       direction;
    KVComputeLightDirection(direction, light);
    EXPECT_EQ(drawn[0].lightDir, (std::array<float, 4>{light.x, light.y, light.z, 0.0f}));
    EXPECT_EQ(drawn[1].lightDir, (std::array<float, 4>{direction.x, direction.y, direction.z, 0.0f}));
    EXPECT_EQ(drawn[2].lightDir, drawn[1].lightDir);
    g_drawn = nullptr;
}

}  // namespace
