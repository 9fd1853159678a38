// The debug layers over the 3-D view: what each layer puts in its stores,
// the stores' bounds, and how the lines reach the device.

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <functional>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

#include "../session/TestSession.h"
#include "../world/CmdObjectTestKinds.h"
#include "game/ai/KVAIGoal.h"
#include "game/ai/KVAIPlan.h"
#include "game/scenes/KVEntityWorldScene.h"
#include "game/session/KVGame.h"
#include "platform/gfx9/CallLog.h"
#include "platform/gfx9/D3DXMath.h"
#include "platform/gfx9/null/NullBackend.h"
#include "platform/gfx9/null/NullDevice.h"
#include "rv3/2d/RV3LineSegment.h"
#include "rv3/2d/RV3StaticPoly.h"
#include "rv3/3d/RV3Camera.h"
#include "rv3/3d/terrain/RV3TerrainEngine.h"
#include "rv3/resources/RV3DynamicVBResource.h"
#include "rv3/resources/RV3ResourceManager.h"

namespace debuglayers {

using gfx9::D3DXVECTOR3;

// A world scene that keeps what each layer hands to the drawing steps.
struct RecordingScene : KVEntityWorldScene {
    using KVEntityWorldScene::KVEntityWorldScene;
    void DrawDebugLines(const KVDebugLineVertex* vertices, uint32_t segments) override {
        lines.emplace_back(vertices, vertices + 2u * segments);
        KVEntityWorldScene::DrawDebugLines(vertices, segments);
    }
    void DrawDebugLabels(KVDebugLabel* labels, uint32_t count) override {
        KVEntityWorldScene::DrawDebugLabels(labels, count);
        this->labels.emplace_back(labels, labels + count);
    }
    std::vector<std::vector<KVDebugLineVertex>> lines;  // one entry per line draw
    std::vector<std::vector<KVDebugLabel>>      labels;
};

// A brigade shown in the 3-D view at a point, with a radius.
struct ShownBrigade : kvworldtest::TestBrigade {
    ShownBrigade(RV3App* app, KVBrigadeType* type, RV3Vector point, float radius)
        : KVWorldObject(app), TestBrigade(app, type), radius(radius) {
        at = point;
        MarkDrawn(1);
    }
    float GetFootprintRadius() const override { return radius; }
    float radius;
};

std::string FileText(const char* path) {
    std::ifstream     in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

kvtest::SessionSpec DebugSessionSpec() {
    kvtest::SessionSpec spec;
    spec.files = kvtest::SessionFiles::MemoryOverData;
    spec.dataFolder = KESTRION_TEST_DATA_DIR;
    spec.display = true;
    return spec;
}

class WorldSceneDebugLayersTest : public ::testing::Test {
public:
    WorldSceneDebugLayersTest() {
        session.memoryFiles->Add(
            L"resources\\shaders\\NodeLines.shd",
            FileText(KESTRION_TEST_DATA_DIR "/shaders/world/NodeLines.shd"));
        auto owned = std::make_unique<RV3TerrainEngine>();
        terrain = owned.get();
        terrain->camera = &camera;
        terrain->spacing = 1.0f;
        game.GetRegionIndex().SetTerrain(std::move(owned));
        LookDown(0.0f, 0.0f, 10.0f);
        scene = std::make_unique<RecordingScene>(nullptr, &game);
        scene->drawFlags = 0;
        scene->regionViewVB = session.GetResourceManager()->CreateDynamicVBResource(
            KVEntityWorldScene::kDebugLineFormat, KVEntityWorldScene::kRegionViewVertices, "Region View (NodeVB)");
    }

    // Straight down from height h over the map point (u, v), a 90-degree
    // square view with map u up the screen: the ground seen runs from
    // u - h to u + h and v - h to v + h.
    void LookDown(float u, float v, float h) {
        camera.SetPosition({v, h, u});
        camera.SetDirection({0.0f, -1.0f, 0.0f});
        camera.SetAspectRatio(1.0f);
        camera.SetFieldOfView(std::numbers::pi_v<float> / 2.0f);
        const D3DXVECTOR3 up{0.0f, 0.0f, 1.0f};
        camera.UpdateMatrices(&up);
    }
    gfx9::null::NullDevice& Device() { return *gfx9::null::AsNullDevice(session.GetDevice()); }
    ShownBrigade& AddBrigade(RV3Vector at, float radius) {
        auto* brigade = new ShownBrigade(&session, &troops, at, radius);
        game.AddBrigade(brigade);
        return *brigade;
    }
    // The segments of the only line draw, as (start, end) world points.
    const std::vector<KVDebugLineVertex>& OnlyLines() {
        EXPECT_EQ(1u, scene->lines.size());
        static const std::vector<KVDebugLineVertex> none;
        return scene->lines.empty() ? none : scene->lines.front();
    }

    kvtest::TestSession                 session{DebugSessionSpec()};
    KVGame&                             game = *session.game;
    RV3TerrainEngine*                   terrain = nullptr;
    RV3Camera                           camera{nullptr};
    kvworldtest::TestBrigadeType        troops{KVBrigadeType::Subclass::None, 1.0f};
    std::unique_ptr<RecordingScene>     scene;
};

constexpr float kTolerance = 1e-4f;

float Length(const KVDebugLineVertex& a, const KVDebugLineVertex& b) {
    return std::hypot(b.x - a.x, b.y - a.y, b.z - a.z);
}

std::vector<std::string> Texts(const std::vector<KVDebugLabel>& labels) {
    std::vector<std::string> out;
    for (const KVDebugLabel& label : labels) out.push_back(label.text);
    return out;
}

// Each layer's main case and its edges, one row each.
TEST_F(WorldSceneDebugLayersTest, EachLayerDrawsWhatItsFlagSelects) {
    struct Case {
        const char*                                            name;
        uint32_t                                               flags;
        std::function<void(WorldSceneDebugLayersTest&)>        setUp;
        std::function<void(const RecordingScene&)>             check;
    };
    const uint32_t red = 0xFFFF0000, yellow = 0xFFFFFF00, blue = 0xFF0000FF, cyan = 0xFF00FFFF;
    const std::vector<Case> cases = {
        {"grid: u from 10.2 to 13.7 gives the lines 10 to 13, labelled in whole numbers",
         KVEntityWorldScene::kDrawGrid,
         // Seen u runs from 12.1444 - 1.9444 to 12.1444 + 0.8 x 1.9444.
         [](auto& t) { t.LookDown(12.1444f, -0.5f, 1.9444f); },
         [&](const RecordingScene& s) {
             ASSERT_EQ(1u, s.lines.size());
             ASSERT_EQ(1u, s.labels.size());
             // u lines first (10..13), then v lines (-3..1).
             const std::vector<std::string> expected = {"10x", "11x", "12x", "13x", "-3y", "-2y", "-1y", "0y", "1y"};
             EXPECT_EQ(expected, Texts(s.labels[0]));
             ASSERT_EQ(2u * expected.size(), s.lines[0].size());
             for (int i = 0; i < 4; ++i) {
                 const KVDebugLineVertex& a = s.lines[0][2u * i];
                 EXPECT_FLOAT_EQ(10.0f + i, a.z);  // map u is world z
                 EXPECT_FLOAT_EQ(0.3f, a.y);
                 EXPECT_EQ(red, a.colour);
                 EXPECT_NEAR(-0.5f - 1.9444f, a.x, 1e-3f);
                 EXPECT_NEAR(-0.5f + 1.9444f, s.lines[0][2u * i + 1].x, 1e-3f);
                 // The u labels stand on the view centre's v.
                 EXPECT_NEAR(-0.5f, s.labels[0][i].position[0], 1e-3f);
             }
         }},
        {"supply grid: every eighth line is yellow and named by its eighth",
         KVEntityWorldScene::kDrawSupplyGrid,
         // s = 4: u from 30 to 37.2 gives 28, 32, 36; v from 34 to 42 gives 32, 36, 40.
         [](auto& t) { t.LookDown(34.0f, 38.0f, 4.0f); },
         [&](const RecordingScene& s) {
             ASSERT_EQ(1u, s.labels.size());
             EXPECT_EQ((std::vector<std::string>{"7x", "1x", "9x", "1y", "9y", "10y"}), Texts(s.labels[0]));
             ASSERT_EQ(12u, s.lines[0].size());
             const std::vector<uint32_t> colours = {red, yellow, red, yellow, red, red};
             for (size_t i = 0; i < colours.size(); ++i) EXPECT_EQ(colours[i], s.lines[0][2 * i].colour) << i;
         }},
        {"brigade circles: 16 blue segments through the radius, just above the ground",
         KVEntityWorldScene::kDrawUnitForces,
         [](auto& t) { t.AddBrigade({5.0f, 7.0f}, 2.0f); },
         [&](const RecordingScene& s) {
             ASSERT_EQ(1u, s.lines.size());
             ASSERT_EQ(32u, s.lines[0].size());
             const KVDebugLineVertex& first = s.lines[0][0];
             EXPECT_NEAR(7.0f, first.x, kTolerance);
             EXPECT_NEAR(7.0f, first.z, kTolerance);  // u = 5 + 2 cos 0
             EXPECT_FLOAT_EQ(0.01f, first.y);
             EXPECT_EQ(blue, first.colour);
             EXPECT_NEAR(2.0f * 2.0f * std::sin(std::numbers::pi_v<float> / 16.0f), Length(first, s.lines[0][1]),
                         kTolerance);
             // Closed: the last segment ends where the first began.
             EXPECT_NEAR(first.z, s.lines[0].back().z, kTolerance);
             EXPECT_NEAR(first.x, s.lines[0].back().x, kTolerance);
         }},
        {"flanking: a brigade without weights shows 16 cyan spokes of 0.5 and a red line to each attacker",
         KVEntityWorldScene::kDrawFlanking,
         [](auto& t) { t.AddBrigade({1.0f, 1.0f}, 1.0f); },
         [&](const RecordingScene& s) {
             ASSERT_EQ(1u, s.lines.size());
             ASSERT_EQ(32u, s.lines[0].size());
             for (size_t i = 0; i < 16; ++i) {
                 const KVDebugLineVertex& a = s.lines[0][2 * i];
                 const KVDebugLineVertex& b = s.lines[0][2 * i + 1];
                 EXPECT_NEAR(0.5f, Length(a, b), kTolerance) << i;
                 EXPECT_EQ(cyan, a.colour);
             }
             // Direction 0 points along -u (angle -pi).
             EXPECT_NEAR(0.5f, s.lines[0][1].z, kTolerance);
             EXPECT_NEAR(1.0f, s.lines[0][1].x, kTolerance);
         }},
        {"frustum: always ten segments, corner to corner and eye to corners",
         KVEntityWorldScene::kDrawFrustum,
         [](auto& t) {
             auto& frustum = t.camera.frustumCorners;
             for (int i = 0; i < 4; ++i) frustum.corners[i] = {float(i), 0.0f, 0.0f};
             frustum.eye = {0.0f, 9.0f, 0.0f};
         },
         [&](const RecordingScene& s) {
             const auto& v = s.lines.at(0);
             ASSERT_EQ(20u, v.size());
             EXPECT_EQ(2.0f, v[0].x);
             EXPECT_EQ(1.0f, v[1].x);  // c2-c1 first
             EXPECT_EQ(0xFF00FFFFu, v[0].colour);
             EXPECT_EQ(9.0f, v[12].y);  // the eye starts the last four
             EXPECT_EQ(0xFFFF00FFu, v[19].colour);
         }},
        {"boundary: of 600 points only the edges starting at points 0 to 499",
         KVEntityWorldScene::kDrawBoundary,
         [](auto& t) {
             auto polygon = std::make_unique<RV3StaticPoly>();
             for (int i = 0; i < 600; ++i) polygon->AddPoint(RV3Vector(float(i), 0.0f));
             t.game.SetBoundary(std::move(polygon));
         },
         [&](const RecordingScene& s) {
             const auto& v = s.lines.at(0);
             ASSERT_EQ(1000u, v.size());
             EXPECT_EQ(499.0f, v[998].z);
             EXPECT_EQ(500.0f, v[999].z);
             EXPECT_EQ(red, v[0].colour);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        scene->lines.clear();
        scene->labels.clear();
        while (game.GetBrigades().Begin().IsValid()) game.EraseBrigade(game.GetBrigades().Begin());
        game.SetBoundary(nullptr);
        LookDown(0.0f, 0.0f, 10.0f);
        c.setUp(*this);
        scene->drawFlags = c.flags;
        scene->DrawOverlays();
        c.check(*scene);
    }
}

}  // namespace debuglayers
