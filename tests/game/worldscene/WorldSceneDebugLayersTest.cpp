// The debug layers over the 3-D view: what each layer puts in its stores,
// the stores' bounds, and how the lines reach the device.

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <fstream>
#include <sstream>
#include <functional>
#include <map>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

#include "../session/TestSession.h"
#include "../cities/PlainBuilding.h"
#include "../world/CmdObjectTestKinds.h"
#include "../ai/AITestKinds.h"
#include "game/ai/KVAIGoal.h"
#include "game/ai/KVAIPlan.h"
#include "game/ai/KVAIPlanManager.h"
#include "game/ai/KVAIPointOfInterest.h"
#include "game/ai/KVAISession.h"
#include "game/nav/KVCollisionSystem.h"
#include "game/routes/KVRaidNode.h"
#include "game/units/KVEntityUnit.h"
#include "game/units/KVEntityUnitType.h"
#include "game/units/KVUnitAction.h"
#include "game/routes/KVTradeRoute.h"
#include "game/world/KVTradeRoutePiece.h"
#include "rv3/3d/shader/RV3Shader.h"
#include "rv3/3d/shader/RV3ShaderManager.h"
#include "rv3/resources/RV3SharedIBChunk.h"
#include "rv3/resources/RV3SharedVBChunk.h"
#include "game/camera/CameraLogic.h"
#include "game/world/KVSessionConstants.h"
#include "game/world/KVWorldPatch.h"
#include "game/world/KVWorldPatchType.h"
#include "game/scenes/KVEntityWorldScene.h"
#include "game/nav/KVPressurePlate.h"
#include "game/nav/KVPressurePlateManager.h"
#include "game/session/KVGame.h"
#include "game/session/KVSessionSound.h"
#include "rv3/core/RV3QuadTree.h"
#include "platform/gfx9/CallLog.h"
#include "platform/gfx9/D3DXMath.h"
#include "platform/gfx9/null/NullBackend.h"
#include "platform/gfx9/null/NullDevice.h"
#include "rv3/2d/RV3LineSegment.h"
#include "rv3/2d/RV3StaticPoly.h"
#include "rv3/3d/RV3Camera.h"
#include "rv3/3d/terrain/RV3TerrainEngine.h"
#include "rv3/gui/text/RV3DebugFont.h"
#include "rv3/resources/RV3DynamicVBResource.h"
#include "rv3/resources/RV3ResourceManager.h"

namespace debuglayers {

using gfx9::D3DXVECTOR3;

// A world scene that keeps what each layer hands to the drawing steps.
struct RecordingScene : KVEntityWorldScene {
    using KVEntityWorldScene::KVEntityWorldScene;
    void DrawLayerLines(const KVDebugLineVertex* vertices, uint32_t segments, LineSetup setup) override {
        lines.emplace_back(vertices, vertices + 2u * segments);
        KVEntityWorldScene::DrawLayerLines(vertices, segments, setup);
    }
    void DrawLayerLabels(KVDebugLabel* labels, uint32_t count) override {
        KVEntityWorldScene::DrawLayerLabels(labels, count);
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

// A plate with a place and a radius of its own.
struct RoundPlate : KVPressurePlate {
    RoundPlate(RV3Vector at, float radius) : at(at), radius(radius) {}
    const RV3Vector& GetOrigin() const override { return at; }
    float GetRadius() const override { return radius; }
    RV3Vector at;
    float     radius;
};

kvtest::SessionSpec DebugSessionSpec() {
    kvtest::SessionSpec spec;
    spec.files = kvtest::SessionFiles::MemoryOverData;
    spec.dataFolder = KESTRION_TEST_DATA_DIR "/resources";  // holds no shader: the test adds the one it wants
    spec.display = true;
    return spec;
}

class WorldSceneDebugLayersTest : public ::testing::Test {
public:
    explicit WorldSceneDebugLayersTest(bool withLineShader = true) {
        if (withLineShader)
            session.memoryFiles->Add(L"resources\\shaders\\NodeLines.shd",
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
        auto* brigade = new ShownBrigade(&session, troops.get(), at, radius);
        game.AddBrigade(brigade);
        return *brigade;
    }
    // A building in view holding a siege dummy for each length (a line
    // along u from 0) and a brigade without a siege path.
    void AddSiegePlace(const std::vector<float>& lengths) {
        auto* place = new PlainBuilding(&session);
        game.GetBuildings().Insert(place);
        auto& inView = game.GetBuildings().GetStateArray(KVObjectIndex<KVEntityBuilding>::kViewCurrent);
        inView.items[inView.count++] = place;
        uint32_t id = 100;
        for (float length : lengths) {
            siegePaths.push_back(std::make_unique<RV3LineSegment>());
            siegePaths.back()->SetPoints(0.0f, 0.0f, length, 0.0f);
            auto& dummy = objects.Add(new kvworldtest::TestBrigade(&session, troops.get()), ++id);
            dummy.SetPathSegment(siegePaths.back().get());
            place->AddContained(objects.Ref(id));
        }
        objects.Add(new kvworldtest::TestBrigade(&session, troops.get()), ++id);
        place->AddContained(objects.Ref(id));
    }

    kvtest::TestSession                 session{DebugSessionSpec()};
    KVGame&                             game = *session.game;
    RV3TerrainEngine*                   terrain = nullptr;
    RV3Camera                           camera{nullptr};
    std::unique_ptr<KVBrigadeType> troops = kvworldtest::BrigadeTypeOf(KVBrigadeType::Subclass::None, 1.0f);
    std::vector<std::unique_ptr<RV3LineSegment>> siegePaths;
    kvworldtest::TestWorld              objects{game};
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
        {"brigade circles: one only when all 16 segments fit (187 of 188 brigades)",
         KVEntityWorldScene::kDrawUnitForces,
         [](auto& t) {
             for (int i = 0; i < 188; ++i) t.AddBrigade({float(i), 0.0f}, 1.0f);
         },
         [&](const RecordingScene& s) {
             ASSERT_EQ(1u, s.lines.size());
             EXPECT_EQ(2u * 187 * 16, s.lines[0].size());
         }},
        {"siege lines: lengths 1.1 and 1.0 give 6 and 5 blue segments; other contents none",
         KVEntityWorldScene::kDrawSiegeLines,
         [](auto& t) { t.AddSiegePlace({1.1f, 1.0f}); },
         [&](const RecordingScene& s) {
             const auto& v = s.lines.at(0);
             ASSERT_EQ(2u * 11, v.size());
             // The tick: half a unit along the normal and the direction from the start.
             EXPECT_EQ(0.0f, v[0].z);
             EXPECT_NEAR(0.5f, v[1].z, kTolerance);
             EXPECT_NEAR(0.5f, std::fabs(v[1].x), kTolerance);
             // Samples every quarter below the length, then the end itself.
             const std::vector<float> ends = {0.25f, 0.5f, 0.75f, 1.0f, 1.1f, 0.0f, 0.25f, 0.5f, 0.75f, 1.0f};
             for (size_t i = 0; i < ends.size(); ++i) {
                 if (i == 5) continue;  // the second line's tick
                 EXPECT_NEAR(ends[i], v[2 * (i + 1) + 1].z, kTolerance) << i;
                 EXPECT_EQ(blue, v[2 * (i + 1)].colour);
             }
         }},
        {"pressure plates: a red octagon around each plate at its radius",
         KVEntityWorldScene::kDrawPressurePlates,
         [](auto& t) { t.game.GetPressurePlateManager().Plates().PushBack(new RoundPlate({3.0f, 4.0f}, 2.0f)); },
         [&](const RecordingScene& s) {
             const auto& v = s.lines.at(0);
             ASSERT_EQ(16u, v.size());
             // From (u - 0.35 r, v - r) to (u + 0.35 r, v - r), closed.
             EXPECT_NEAR(3.0f - 0.7f, v[0].z, kTolerance);
             EXPECT_NEAR(2.0f, v[0].x, kTolerance);
             EXPECT_NEAR(3.0f + 0.7f, v[1].z, kTolerance);
             EXPECT_EQ(v[0].z, v[15].z);
             EXPECT_EQ(v[0].x, v[15].x);
             EXPECT_EQ(red, v[0].colour);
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

// A goal whose debug operations append what the test asks, as far as the
// room they are given allows, and note the room.
struct ScriptedGoal : kvaitest::KindGoal {
    explicit ScriptedGoal(KVEntityFaction* faction) : KindGoal(faction, 0) {}
    struct Step {
        uint32_t labels = 0, segments = 0;
    };
    void Append(KVDebugLabel*& labels, uint32_t& labelCount, KVDebugLineVertex*& lines, uint32_t& segmentCount,
                KVDebugRoom room, Step step) {
        rooms.push_back(room);
        for (uint32_t i = 0; i < step.labels && i < room.labels; ++i, ++labelCount) (labels++)->text = "goal";
        for (uint32_t i = 0; i < step.segments && i < room.segments; ++i, ++segmentCount) {
            *lines++ = {0.0f, 0.0f, 0.0f, 0xFF123456};
            *lines++ = {1.0f, 0.0f, 0.0f, 0xFF123456};
        }
    }
    void DrawDebug(KVDebugLabel*& l, uint32_t& lc, KVDebugLineVertex*& v, uint32_t& vc, KVDebugRoom room) override {
        Append(l, lc, v, vc, room, steps[0]);
    }
    void GetDebugLabels(KVDebugLabel*& l, uint32_t& lc, KVDebugLineVertex*& v, uint32_t& vc, KVDebugRoom room) override {
        Append(l, lc, v, vc, room, steps[1]);
    }
    void GetDebugRegionLabels(KVDebugLabel*& l, uint32_t& lc, KVDebugLineVertex*& v, uint32_t& vc,
                              KVDebugRoom room) override {
        Append(l, lc, v, vc, room, steps[2]);
    }
    void DrawPlansDebug(KVDebugLabel*& l, uint32_t& lc, KVDebugLineVertex*& v, uint32_t& vc, KVDebugRoom room) override {
        Append(l, lc, v, vc, room, steps[3]);
    }
    std::array<Step, 4>       steps{};
    std::vector<KVDebugRoom> rooms;
};

struct ScriptedPlan : KVAIPlan {
    ScriptedPlan(const GoalRef& goal, std::string name, uint32_t labels, uint32_t segments)
        : KVAIPlan(nullptr, goal, name, 0), name(std::move(name)), labelsWanted(labels), segmentsWanted(segments) {}
    void GetDebugLabels(KVDebugLabel*& labels, uint32_t& count, uint32_t room) override {
        labelRoom = room;
        for (uint32_t i = 0; i < labelsWanted && i < room; ++i, ++count) (labels++)->text = name;
    }
    void DrawDebug(KVDebugLineVertex*& lines, uint32_t& count, uint32_t room) override {
        segmentRoom = room;
        for (uint32_t i = 0; i < segmentsWanted && i < room; ++i, ++count) {
            *lines++ = {0.0f, 0.0f, 0.0f, 0};
            *lines++ = {0.0f, 1.0f, 0.0f, 0};
        }
    }
    std::string name;
    uint32_t    labelsWanted, segmentsWanted;
    uint32_t    labelRoom = 0, segmentRoom = 0;
};

class WorldSceneAIActionsLayerTest : public WorldSceneDebugLayersTest {
public:
    WorldSceneAIActionsLayerTest() {
        scene->drawFlags = KVEntityWorldScene::kDrawAIActions;
        faction.SetAISession(&game.GetAISession());
        faction.SetPlanManager(&plans);
    }
    ScriptedGoal& AddGoal() {
        auto* goal = new ScriptedGoal(&faction);
        refs.emplace_back(goal->GetSelf());
        return *goal;
    }
    // The plan of the goal, handed to the goals' manager as the goals hand theirs.
    ScriptedPlan& AddPlan(std::size_t goal, std::string name, uint32_t labels, uint32_t segments) {
        auto* plan = new ScriptedPlan(refs[goal], std::move(name), labels, segments);
        plans.AddPlan(plan, false);
        return *plan;
    }
    // Outlives the faction, so that the plans go after their goals, as in a game.
    KVAIPlanManager                                              plans{nullptr};
    kvworldtest::TestFactionType                                 factionType{"raiders"};
    kvworldtest::TestFaction                                     faction{&factionType};
    std::vector<RV3PtrListIterTypes::tracked_iterator<KVAIGoal>> refs;
};

TEST_F(WorldSceneAIActionsLayerTest, OperationsGetTheRoomLeftAndOnlyTheDebugGoalsPlansAreAsked) {
    ScriptedGoal& goal = AddGoal();
    AddGoal();
    goal.steps = {{{0, 2990}, {5, 20}, {3000, 0}, {1, 1}}};
    ScriptedPlan& other = AddPlan(1, "other", 1, 1);
    ScriptedPlan& first = AddPlan(0, "first", 2, 5);
    AddPlan(0, "second", 1, 0);
    game.GetAISession().SetDebugGoal(refs[0]);
    scene->DrawOverlays();

    ASSERT_EQ(4u, goal.rooms.size());
    const std::vector<std::pair<uint32_t, uint32_t>> rooms = {{3000, 3000}, {3000, 10}, {2995, 0}, {0, 0}};
    for (size_t i = 0; i < rooms.size(); ++i) {
        EXPECT_EQ(rooms[i].first, goal.rooms[i].labels) << i;
        EXPECT_EQ(rooms[i].second, goal.rooms[i].segments) << i;
    }
    // The stores are full; the plans of the debug goal are still asked, with no room.
    EXPECT_EQ(0u, first.labelRoom);
    EXPECT_EQ(0u, first.segmentRoom);
    ASSERT_EQ(1u, scene->lines.size());
    EXPECT_EQ(2u * KVEntityWorldScene::kDebugSegments, scene->lines[0].size());
    ASSERT_EQ(1u, scene->labels.size());
    EXPECT_EQ(KVEntityWorldScene::kDebugLabels, scene->labels[0].size());
    EXPECT_EQ(0u, other.labelRoom + other.segmentRoom) << "a plan of another goal is not asked";
}

TEST_F(WorldSceneAIActionsLayerTest, ThePlanWalkStopsOnceMoreThan2995LabelsAreHeld) {
    ScriptedGoal& goal = AddGoal();
    goal.steps = {{{0, 0}, {2990, 0}, {0, 0}, {0, 0}}};
    AddPlan(0, "five", 5, 1);                      // 2995 held: not more, the walk goes on
    AddPlan(0, "one", 1, 1);                       // 2996: the walk stops after it
    ScriptedPlan& late = AddPlan(0, "late", 1, 1);
    game.GetAISession().SetDebugGoal(refs[0]);
    scene->DrawOverlays();
    ASSERT_EQ(1u, scene->labels.size());
    EXPECT_EQ(2996u, scene->labels[0].size());
    EXPECT_EQ("one", scene->labels[0].back().text);
    EXPECT_EQ(4u, scene->lines.at(0).size());
    EXPECT_EQ(0u, late.labelRoom);
}

TEST_F(WorldSceneAIActionsLayerTest, NothingOfAGoalThatIsGoneOrWasNeverChosen) {
    ScriptedGoal& goal = AddGoal();
    goal.steps = {{{1, 1}, {1, 1}, {1, 1}, {1, 1}}};
    scene->DrawOverlays();
    EXPECT_TRUE(goal.rooms.empty());
    game.GetAISession().SetDebugGoal(refs[0]);
    faction.GetGoals().Clear();
    scene->DrawOverlays();
    EXPECT_TRUE(scene->lines.empty());
    EXPECT_TRUE(scene->labels.empty());
}

// The lines reach the device through regionViewVB, one line-list draw a layer.
TEST_F(WorldSceneDebugLayersTest, LinesAreCopiedToTheRegionBufferAndDrawnOnceAsALineList) {
    auto polygon = std::make_unique<RV3StaticPoly>();
    for (RV3Vector p : {RV3Vector(0.0f, 0.0f), RV3Vector(4.0f, 0.0f), RV3Vector(0.0f, 4.0f)}) polygon->AddPoint(p);
    game.SetBoundary(std::move(polygon));
    scene->drawFlags = KVEntityWorldScene::kDrawBoundary;
    gfx9::CallLog& log = Device().Log();
    const uint64_t mark = log.Mark();
    scene->DrawOverlays();

    int draws = 0;
    for (const gfx9::CallRecord& call : log.Since(mark)) {
        if (call.method == "SetFVF") {
            EXPECT_EQ("0x42", call.args.at(0));
        }
        if (call.method != "DrawPrimitive") continue;
        ++draws;
        EXPECT_EQ("LINELIST", call.args.at(0));
        EXPECT_EQ("3", call.args.at(2));
    }
    EXPECT_EQ(1, draws);
    void* data = nullptr;
    auto* buffer = static_cast<RV3DynamicVBResource*>(scene->regionViewVB)->GetBuffer();
    ASSERT_EQ(gfx9::D3D_OK, buffer->Lock(0, 0, &data, 0));
    const auto* vertices = static_cast<const KVDebugLineVertex*>(data);
    EXPECT_EQ(4.0f, vertices[1].z);  // the first edge ends at u = 4
    EXPECT_EQ(4.0f, vertices[3].x);  // the second at v = 4
    buffer->Unlock();
}

TEST_F(WorldSceneDebugLayersTest, ABufferThatDoesNotLockDrawsNothingAndTheStrategyMapHidesEveryLayer) {
    game.SetBoundary(std::make_unique<RV3StaticPoly>());
    for (int i = 0; i < 3; ++i) const_cast<RV3StaticPoly*>(game.GetBoundary())->AddPoint(RV3Vector(float(i), 1.0f));
    scene->drawFlags = KVEntityWorldScene::kDrawBoundary | KVEntityWorldScene::kDrawGrid;
    gfx9::CallLog& log = Device().Log();

    gfx9::null::FailNext("Lock", gfx9::D3DERR_INVALIDCALL, 2);
    uint64_t mark = log.Mark();
    scene->DrawOverlays();
    EXPECT_EQ(0u, [&] {
        size_t n = 0;
        for (const auto& call : log.Since(mark)) n += call.method == "DrawPrimitive";
        return n;
    }()) << "an earlier layer's lines would be drawn again";
    // The grid's labels are drawn without its lines.
    EXPECT_EQ(1u, scene->labels.size());
    gfx9::null::ResetSettings();

    scene->labels.clear();
    scene->lines.clear();
    scene->strategyBlend = 0.01f;
    scene->drawFlags = 0xFFFFFFFF;
    scene->DrawOverlays();
    EXPECT_TRUE(scene->lines.empty());
    EXPECT_TRUE(scene->labels.empty());
}

TEST_F(WorldSceneDebugLayersTest, LabelsStandWithTheirTopLeftCornerAtTheProjectedPoint) {
    scene->debugFont = std::make_unique<RV3DebugFont>(session.GetDevice(), session.GetShaderManager(),
                                                      &session.GetFontManager());
    scene->drawFlags = KVEntityWorldScene::kDrawGrid;
    scene->DrawOverlays();
    ASSERT_EQ(1u, scene->labels.size());
    // The last label drawn is the last v line's, in white from its point.
    const KVDebugLabel& last = scene->labels[0].back();
    EXPECT_EQ(last.text, scene->debugFont->GetLastText());
    EXPECT_EQ(static_cast<int32_t>(last.screen[0]), scene->debugFont->GetLastRect().left);
    EXPECT_EQ(static_cast<int32_t>(last.screen[1]), scene->debugFont->GetLastRect().top);
    EXPECT_EQ(0xFFFFFFFFu, scene->debugFont->GetLastColour());
    // Looking down from 10 over (0, 0) on a 640 x 480 screen: the u = 0 label
    // (at v = 0) is the screen's centre, and u grows up the screen.
    const KVDebugLabel* atZero = nullptr;
    const KVDebugLabel* atFive = nullptr;
    for (const KVDebugLabel& label : scene->labels[0]) {
        if (label.text == "0x") atZero = &label;
        if (label.text == "5x") atFive = &label;
    }
    ASSERT_TRUE(atZero && atFive);
    EXPECT_NEAR(320.0f, atZero->screen[0], 0.01f);
    EXPECT_NEAR(240.0f, atZero->screen[1], 0.01f);
    EXPECT_NEAR(320.0f, atFive->screen[0], 0.01f);
    EXPECT_NEAR(240.0f - 240.0f * 5.0f / 9.7f, atFive->screen[1], 0.01f);
}

// A sound designer with environment layers and texts set by the test.
struct DebugSound : KVSessionSound {
    void PlayGUISound(int32_t) override {}
    void Think(float) override {}
    std::vector<DebugEnvironmentLayer> GetDebugEnvironmentLayers() const override { return layers; }
    std::string GetObjectDebugText(const KVWorldObject& object) const override {
        return "sound of " + std::to_string(object.GetID());
    }
    std::vector<DebugEnvironmentLayer> layers;
};

TEST_F(WorldSceneDebugLayersTest, TheAudioLayerShowsEnvironmentLayersTheirEmittersInViewAndObjectTexts) {
    DebugSound sound;
    game.SetSoundDesigner(&sound);
    // A tree split once about (0, 0): one emitter at the root (it straddles
    // the centre) and one in each of three quadrants. The view grown by 5
    // (u from -35 to -7) reaches only the quadrants below u = 0.
    LookDown(-20.0f, 0.0f, 10.0f);
    RV3QuadTree<KVSessionSound::DebugEmitter> tree(1.0f);
    std::vector<KVSessionSound::DebugEmitter> emitters = {{0, 0, 1}, {-6, -6, 1}, {6, -6, 1}, {500, 500, 1}};
    tree.Insert(-1, -1, 1, 1, &emitters[0]);
    tree.Insert(-7, -7, -5, -5, &emitters[1]);
    tree.Insert(5, -7, 7, -5, &emitters[2]);
    tree.Insert(499, 499, 501, 501, &emitters[3]);
    sound.layers.push_back({{0.0f, 1.0f, 0.0f, 1.0f}, {{{2.0f, 3.0f}, {4.0f, 5.0f}}}, &tree});
    ShownBrigade& brigade = AddBrigade({1.0f, 2.0f}, 1.0f);
    brigade.SetID(77);
    scene->drawFlags = KVEntityWorldScene::kDrawAudioEnv | KVEntityWorldScene::kDrawAudioUnits;
    scene->DrawOverlays();

    ASSERT_EQ(1u, scene->lines.size());
    const auto& v = scene->lines[0];
    ASSERT_EQ(2u * (8 + 2 * 8), v.size()) << "two corner squares and the octagons of the nodes reached";
    EXPECT_NEAR(2.0f - 0.25f, v[0].z, kTolerance);  // the first corner's square
    EXPECT_NEAR(3.0f - 0.25f, v[0].x, kTolerance);
    EXPECT_EQ(0xFF00FF00u, v[0].colour);
    // The root's emitter first, then the low quadrant's.
    EXPECT_NEAR(-1.0f, v[16].x, kTolerance);
    EXPECT_NEAR(-6.0f - 0.35f, v[32].z, kTolerance);
    ASSERT_EQ(1u, scene->labels.size());
    EXPECT_EQ((std::vector<std::string>{"sound of 77"}), Texts(scene->labels[0]));

    // The layer's store is the program's one: the next frame starts it empty.
    scene->lines.clear();
    scene->DrawOverlays();
    EXPECT_EQ(v.size(), scene->lines.at(0).size());
    game.SetSoundDesigner(nullptr);
}

// A camera controller that stays where the test puts it.
struct StillCamera : CameraLogic {
    using CameraLogic::CameraLogic;
    void LoadSettings() override {}
    void Update(float) override {}
    void UpdateTransform(int32_t, RV3EntityGUIScene*) override {}
    int32_t GetActionCursor() const override { return kNoCursor; }
    bool IsLocked() const override { return false; }
    bool MoveTo(RV3EntityGUIScene*, const RV3Vector&, bool, float, float, float) override { return true; }
};

// Patches of 5 x 5 samples one apart (2 x 2 cells of 2 x 2 samples, each
// patch 4 across), the focus at the origin.
TEST_F(WorldSceneDebugLayersTest, TheShadowMapShowsTheCellsShadedThisEighthOfTheYearInPatchesNearTheFocus) {
    terrain->samplesX = terrain->samplesY = 5;
    auto owned = std::make_unique<StillCamera>(&game, &game);
    StillCamera& still = *owned;
    game.SetCameraLogic(std::move(owned));
    KVWorldPatchType type(nullptr, nullptr);
    type.engine = terrain;
    // Two patches of 5 x 5 samples one apart (2 x 2 cells), centred at
    // (2, 2) and (2, 6); cells 0 and 2 shaded in the first eighth of the
    // year, cell 1 in the second.
    std::vector<std::unique_ptr<KVWorldPatch>> patches;
    for (uint16_t row = 0; row < 2; ++row) {
        patches.push_back(std::make_unique<KVWorldPatch>(&type));
        patches.back()->gridZ = row;
        patches.back()->seasonShadeMask = {0x01, 0x02, 0x01, 0x00};
        terrain->visiblePatches[terrain->visibleCount++] = patches.back().get();
    }
    scene->drawFlags = KVEntityWorldScene::kDrawShadowMap;
    struct Case {
        float    focusV, day;
        uint32_t squares;
    };
    const std::vector<Case> cases = {
        {-19.0f, 0.0f, 4},   // 21 and 25 from the focus: both patches, two cells each
        {-20.0f, 0.0f, 2},   // 22 and 26: only the first patch
        {2.0f, 45.0f, 2},    // day 45 of 360 is the second eighth: one cell of each
        {2.0f, 359.0f, 0},   // the last eighth: none
    };
    ASSERT_EQ(360.0f, game.GetTuning().daysInYear);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "focus v " << c.focusV << ", day " << c.day);
        scene->lines.clear();
        still.SetMapPosition(RV3Vector(2.0f, c.focusV));
        game.SetGameDay(c.day);
        scene->DrawOverlays();
        const size_t segments = scene->lines.empty() ? 0 : scene->lines[0].size() / 2;
        EXPECT_EQ(4u * c.squares, segments);
        if (c.squares == 4) {
            // A blue square from a quarter to 1.75 spacings inside the cell's corner.
            const KVDebugLineVertex& first = scene->lines[0][0];
            EXPECT_FLOAT_EQ(0.25f, first.z);
            EXPECT_FLOAT_EQ(0.25f, first.x);
            EXPECT_FLOAT_EQ(1.75f, scene->lines[0][1].z);
            EXPECT_EQ(0xFF0000FFu, first.colour);
        }
    }
    terrain->visibleCount = 0;
    game.SetCameraLogic(nullptr);
}

class WorldSceneDebugLayersWithoutLineShaderTest : public WorldSceneDebugLayersTest {
public:
    WorldSceneDebugLayersWithoutLineShaderTest() : WorldSceneDebugLayersTest(false) {}
};

TEST_F(WorldSceneDebugLayersWithoutLineShaderTest, LabelsAreDrawnWithoutTheLines) {
    scene->drawFlags = KVEntityWorldScene::kDrawGrid;
    gfx9::CallLog& log = Device().Log();
    const uint64_t mark = log.Mark();
    scene->DrawOverlays();
    for (const auto& call : log.Since(mark)) EXPECT_NE("DrawPrimitive", call.method);
    ASSERT_EQ(1u, scene->labels.size());
    EXPECT_FALSE(scene->labels[0].empty());
}

// A trade node building at a map point.
struct NodeBuilding : PlainBuilding {
    NodeBuilding(RV3App* app, RV3Vector at) : KVWorldObject(app), PlainBuilding(app) { m_position = at; }
};

// A route between two nodes, each its own end object, at the rate of its
// levels: two levels short of its highest trades 5 a day.
struct NodeRoute : KVTradeRoute {
    NodeRoute(RV3App* app, const NodeRef& start, const NodeRef& end) : KVWorldObject(app), KVTradeRoute(app) {
        m_startNode = start;
        m_endNode = end;
        m_startObject = Ref(start);
        m_endObject = Ref(end);
        m_maxUpgradeLevel = 2;
    }
    RouteState GetState() const override { return RouteState::Active; }
    KVCmdObject* GetOtherEnd(uint32_t) override { return nullptr; }
    bool ReferencesObject(uint32_t) const override { return false; }
    void MarkForDeletion() override {}
    bool IsWinterBlocked() const override { return false; }
    bool IsRecentlyInterrupted() const override { return false; }
    bool IsIdle() const override { return true; }
    uint32_t GetPortraitIndex() const override { return 0; }
    float GetFootprintRadius() const override { return 0.0f; }
    void GetTargetPoint(RV3Vector& out, int32_t) const override { out = RV3Vector(); }
    float GetSpeed() const override { return 0.0f; }
    bool IsInCombat(float) const override { return false; }
};

// A raid node placed by the test, with a landing shore or not and targets.
struct PlacedRaidNode : KVRaidNode {
    PlacedRaidNode(RV3App* app, RV3Vector at) : KVWorldObject(app), KVRaidNode(app) { m_position = at; }
    void Land(RV3Vector at, KVPathRegion* shore) {
        m_landingPoint = at;
        m_landingRegion = shore;
    }
    void Target(const Ref& target) { m_targets.push_back(target); }
    void Raided(float day) { m_lastRaid = day; }
    KVCmdObject::Ref self;
    bool IsIdle() const override { return true; }
    uint32_t GetPortraitIndex() const override { return 0; }
    float GetFootprintRadius() const override { return 0.0f; }
    void GetTargetPoint(RV3Vector& out, int32_t) const override { out = m_position; }
    float GetSpeed() const override { return 0.0f; }
    bool IsInCombat(float) const override { return false; }
};

// A faction goal of some kind that watches the objects given.
struct WatchingGoal : kvaitest::KindGoal {
    WatchingGoal(KVEntityFaction* faction, int32_t type) : KindGoal(faction, type) {}
    void Watch(const KVCmdObject::Ref& object) {
        InsertPOI(new KVAIPointOfInterest(this, object, object->GetPosition(), nullptr, false), true);
    }
};

class WorldSceneRouteLayersTest : public WorldSceneDebugLayersTest {
public:
    KVTradeRoute::NodeRef AddNode(RV3Vector at, bool shown) {
        auto* node = new NodeBuilding(&session, at);
        node->SetID(nextId++);
        if (shown) node->MarkDrawn(1);
        return game.GetBuildings().Insert(node);
    }
    PlacedRaidNode& AddRaidNode(RV3Vector at) {
        auto* node = new PlacedRaidNode(&session, at);
        node->SetID(nextId++);
        node->self = KVCmdObject::Ref(RV3PtrList<KVRaidNode>::iterator(game.GetRaidNodes().PushBack(node)));
        return *node;
    }
    uint32_t nextId = 700;
};

TEST_F(WorldSceneRouteLayersTest, EachRouteEndShownGetsItsTradeRateAboveItsNode) {
    const auto shownStart = AddNode({3.0f, 4.0f}, true), shownEnd = AddNode({6.0f, 7.0f}, true);
    const auto hiddenStart = AddNode({10.0f, 0.0f}, false), endOfHidden = AddNode({12.0f, 1.0f}, true);
    const auto startOfGone = AddNode({20.0f, 2.0f}, true), goneEnd = AddNode({22.0f, 3.0f}, true);
    game.GetTradeRoutes().PushBack(new NodeRoute(&session, shownStart, shownEnd));
    game.GetTradeRoutes().PushBack(new NodeRoute(&session, hiddenStart, endOfHidden));
    game.GetTradeRoutes().PushBack(new NodeRoute(&session, startOfGone, goneEnd));
    game.GetBuildings().Erase(goneEnd);

    scene->drawFlags = KVEntityWorldScene::kDrawSupplies;
    scene->DrawOverlays();
    EXPECT_TRUE(scene->lines.empty());
    ASSERT_EQ(1u, scene->labels.size());
    const std::vector<KVDebugLabel>& labels = scene->labels[0];
    // Both ends of the first route; of the second only the end, whose
    // start object is hidden; of the third only the start.
    EXPECT_EQ((std::vector<std::string>{"S 5.00", "E 5.00", "E 5.00", "S 5.00"}), Texts(labels));
    ASSERT_EQ(4u, labels.size());
    EXPECT_EQ((std::array<float, 3>{4.0f, 2.0f, 3.0f}), labels[0].position);  // 2 above the node
    EXPECT_EQ((std::array<float, 3>{1.0f, 2.0f, 12.0f}), labels[2].position);
}

TEST_F(WorldSceneRouteLayersTest, ARaidNodeShowsItsCrossLandingTargetsAndTheFactionsThatDefendIt) {
    auto& factionA = session.AddFaction("raiders");
    auto& factionB = session.AddFaction("settlers");
    auto& factionC = session.AddFaction("traders");

    PlacedRaidNode& bare = AddRaidNode({10.0f, 20.0f});
    PlacedRaidNode& coast = AddRaidNode({0.0f, 0.0f});
    KVPathRegion* shore = reinterpret_cast<KVPathRegion*>(&coast);  // only its presence is read
    coast.Land({3.0f, 0.0f}, shore);
    coast.Raided(12.5f);
    const auto target = AddNode({0.0f, 5.0f}, true), lostTarget = AddNode({9.0f, 9.0f}, true);
    coast.Target(KVCmdObject::Ref(target));
    coast.Target(KVCmdObject::Ref(lostTarget));
    game.GetBuildings().Erase(lostTarget);

    // The defense managers of A and C keep the coast, B's keeps nothing of
    // it, and A's raid goal before its defense manager keeps the bare node.
    for (auto* faction : {&factionA, &factionB, &factionC}) faction->SetAISession(&game.GetAISession());
    auto* raid = new WatchingGoal(&factionA, KVAIGoal::kGoalRaid);
    raid->Watch(bare.self);
    for (auto* faction : {&factionA, &factionB, &factionC}) {
        auto* defense = new WatchingGoal(faction, KVAIGoal::kGoalDefenseManager);
        if (faction != &factionB) defense->Watch(coast.self);
    }

    scene->drawFlags = KVEntityWorldScene::kDrawRaidRoutes;
    scene->DrawOverlays();
    ASSERT_EQ(1u, scene->lines.size());
    ASSERT_EQ(1u, scene->labels.size());
    const std::vector<KVDebugLineVertex>& v = scene->lines[0];
    // The bare node: its two white diagonals only.
    ASSERT_EQ(2u * (2 + 4), v.size());
    EXPECT_EQ(9.5f, v[0].z);
    EXPECT_EQ(19.5f, v[0].x);
    EXPECT_FLOAT_EQ(0.1f, v[0].y);
    EXPECT_EQ(10.5f, v[1].z);
    EXPECT_EQ(0xFFFFFFFFu, v[2].colour);
    EXPECT_EQ(20.5f, v[2].x);
    // The coast: its cross, a red line to the landing point, a blue line to the live target.
    EXPECT_EQ(0xFFFF0000u, v[8].colour);
    EXPECT_EQ(3.0f, v[9].z);
    EXPECT_EQ(0xFF0000FFu, v[10].colour);
    EXPECT_EQ(5.0f, v[11].x);
    EXPECT_FLOAT_EQ(0.1f, v[11].y);

    const std::string bareId = std::to_string(bare.GetID()), coastId = std::to_string(coast.GetID());
    EXPECT_EQ((std::vector<std::string>{bareId + " -100.00\n", coastId + " 12.50\nraiders\ntraders\n"}),
              Texts(scene->labels[0]));
    EXPECT_FLOAT_EQ(2.0f, scene->labels[0][0].position[1]);
}

TEST_F(WorldSceneRouteLayersTest, ARaidNodeThatDoesNotFitIsLeftOutWhole) {
    // 1,499 crosses take 2,998 segments: a node with its landing line and a
    // target needs 4 and no longer fits, though its cross alone would.
    for (int i = 0; i < 1499; ++i) AddRaidNode({float(i), 0.0f});
    PlacedRaidNode& last = AddRaidNode({0.0f, 50.0f});
    last.Land({1.0f, 50.0f}, reinterpret_cast<KVPathRegion*>(&last));
    last.Target(KVCmdObject::Ref(AddNode({2.0f, 50.0f}, true)));

    scene->drawFlags = KVEntityWorldScene::kDrawRaidRoutes;
    scene->DrawOverlays();
    ASSERT_EQ(1u, scene->lines.size());
    EXPECT_EQ(2u * 2998, scene->lines[0].size());
    EXPECT_EQ(1499u, scene->labels.at(0).size());
}

// A unit of a type given after it is made: only its current mode is read.
struct ModeUnit : KVEntityUnit {
    ModeUnit(RV3App* app, KVEntityUnitType* type) : KVWorldObject(app), KVEntityUnit(app) { m_type = type; }
};

// A unit on render list 0 facing +v from (2, 3) at height 1, with a mode
// whose normal shape is a circle of 0.3 and whose combat shape is a
// capsule 0.6 long, 0.2 wide, 0.1 ahead; its melee arc is closed (angle 1).
class WorldSceneUnitForcesTest : public WorldSceneDebugLayersTest {
public:
    WorldSceneUnitForcesTest() {
        auto mode = std::make_unique<KVUnitMode>(0);
        mode->blockShapes[0] = {0.3f, {0.0f, 0.0f}, 0.0f};
        mode->blockShapes[1] = {0.2f, {0.0f, 0.1f}, 0.6f};
        mode->meleeRange = 0.3f;
        mode->meleeAngle = 1.0f;
        unitType.modes[0] = std::move(mode);
        unit.position = {2.0f, 3.0f};
        unit.height = 1.0f;
        unit.direction = {0.0f, 1.0f};
        unit.targets.moveTarget = {2.0f, 5.0f};
        unit.targets.formationSpot = {4.0f, 3.0f};
        unit.targets.moveTargetDirection = {0.0f, 1.0f};
        unit.targets.moveTargetDistance = 2.0f;
        unit.targets.formationSpotDirection = {1.0f, 0.0f};  // weight 0: not drawn
        unit.pushes.separation = {-1.0f, 0.0f};
        unit.pushes.separationStrength = 0.5f;
        unit.MarkDrawn(1);
        scene->AddRenderObject(0, 0, 0, nullptr, &unit, nullptr, {}, 0);
        scene->drawFlags = KVEntityWorldScene::kDrawUnitForces;
    }
    ~WorldSceneUnitForcesTest() override { KVEntityWorldScene::debugFormationBrigade.Reset(); }

    KVEntityUnitType unitType{nullptr, nullptr};
    ModeUnit         unit{&session, &unitType};
};

TEST_F(WorldSceneUnitForcesTest, AUnitShowsItsTargetsWeightedSteeringBlockShapesAndMeleeReach) {
    scene->DrawOverlays();
    ASSERT_EQ(1u, scene->lines.size());
    const std::vector<KVDebugLineVertex>& v = scene->lines[0];
    // 2 target lines, 2 steering vectors of weight, 10 + 10 outline, 2 melee.
    ASSERT_EQ(2u * 26, v.size());
    auto at = [&](size_t vertex, float u, float vv, float h) {
        EXPECT_NEAR(u, v[vertex].z, kTolerance) << vertex;
        EXPECT_NEAR(vv, v[vertex].x, kTolerance) << vertex;
        EXPECT_NEAR(h, v[vertex].y, kTolerance) << vertex;
    };
    at(1, 2.0f, 5.0f, 1.01f);  // the move target, blue
    EXPECT_EQ(0xFF0000FFu, v[0].colour);
    at(3, 4.0f, 3.0f, 1.01f);  // the formation spot
    EXPECT_EQ(0xFF8080FFu, v[2].colour);
    at(5, 2.0f, 3.6f, 1.02f);  // 0.3 x 2 toward the move target, red
    EXPECT_EQ(0xFFFF0000u, v[4].colour);
    at(7, 1.85f, 3.0f, 1.01f);  // 0.3 x 0.5 of the separation, cyan
    EXPECT_EQ(0xFF00FFFFu, v[6].colour);
    // The normal shape starts at C - R N (N = (-1, 0) for this facing) and closes.
    at(8, 2.3f, 3.0f, 1.0f);
    EXPECT_EQ(0xFFFF0000u, v[8].colour);
    EXPECT_EQ(v[8].z, v[27].z);
    EXPECT_EQ(v[8].x, v[27].x);
    // The combat shape: from C + L D - R N with C 0.1 ahead, L 0.3, R 0.2;
    // its third corner is the tip, L + R ahead of C.
    at(28, 2.2f, 3.4f, 1.0f);
    at(32, 2.0f, 3.6f, 1.0f);
    EXPECT_EQ(0xFFFFFF00u, v[28].colour);
    for (size_t i = 28; i < 48; ++i) EXPECT_NEAR(0.2f + 0.3f, std::hypot(v[i].z - 2.0f, v[i].x - 3.1f), 0.21f);
    // A closed arc: both edges shrink to the point 0.5 x 0.6 + 0.2 + 0.3 ahead.
    for (size_t i = 48; i < 52; ++i) at(i, 2.0f, 3.8f, 1.0f);
    EXPECT_EQ(0xFFFF00FFu, v[48].colour);
}

TEST_F(WorldSceneUnitForcesTest, UnitsOutOfSightInsideOrDyingShowNothingAndNoUnitIsShownInPart) {
    KVUnitAction dying, dead;
    dying.type = KVUnitAction::Dying;
    dead.type = KVUnitAction::Dead;
    auto& inside = objects.Add(new kvworldtest::TestBrigade(&session, troops.get()), 900);
    objects.Add(new PlainBuilding(&session), 901).AddContained(objects.Ref(900));
    ASSERT_TRUE(inside.GetContainer().IsValid());
    struct Case {
        const char*                                  name;
        std::function<void(KVEntityUnit&)>           setUp;
        size_t                                       segments;
    };
    const std::vector<Case> cases = {
        {"out of view", [](KVEntityUnit& u) { u.ClearDrawState(); }, 0},
        {"its brigade in a container",
         [&](KVEntityUnit& u) { u.brigade = KVEntityUnit::BrigadeRef(objects.Ref(900)); }, 0},
        {"dying now", [&](KVEntityUnit& u) { u.currentAction = &dying; }, 0},
        {"dead next", [&](KVEntityUnit& u) { u.nextAction = &dead; }, 0},
        // 186 circles hold 2,976 segments: the unit's 24 would fit, the 28 it may add would not.
        {"no room for all it may add",
         [&](KVEntityUnit&) {
             for (int i = 0; i < 186; ++i) AddBrigade({float(i), 0.0f}, 1.0f);
         },
         2976},
        {"all four vectors weighted: 28",
         [](KVEntityUnit& u) {
             u.targets.moveTargetDistance = u.targets.formationSpotDistance = 1.0f;
             u.pushes.separationStrength = u.pushes.regionAvoidanceStrength = 1.0f;
         },
         28},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ModeUnit u(&session, &unitType);
        u.direction = {1.0f, 0.0f};
        u.MarkDrawn(1);
        c.setUp(u);
        scene->GetRenderList().Clear();
        scene->AddRenderObject(0, 0, 0, nullptr, &u, nullptr, {}, 0);
        scene->lines.clear();
        scene->DrawOverlays();
        ASSERT_EQ(1u, scene->lines.size());
        EXPECT_EQ(2 * c.segments, scene->lines[0].size());
        while (game.GetBrigades().Begin().IsValid()) game.EraseBrigade(game.GetBrigades().Begin());
    }
}

TEST_F(WorldSceneUnitForcesTest, TheChosenBrigadesCollisionSystemFollowsTheCircles) {
    scene->GetRenderList().Clear();
    KVCollisionSystem system(nullptr);
    system.AddObject(1, {10.0f, 20.0f}, nullptr, 0.5f, true, false);
    // A brigade shown with a collision system of its own.
    auto* forming = new ShownBrigade(&session, troops.get(), {10.0f, 20.0f}, 3.0f);
    forming->collisionSystem = &system;
    game.AddBrigade(forming);
    scene->DrawOverlays();
    ASSERT_EQ(2u * 16, scene->lines.at(0).size()) << "no brigade chosen: its circle only";

    for (auto it = game.GetBrigades().Begin(); it.IsValid(); ++it)
        if (&*it == forming) KVEntityWorldScene::debugFormationBrigade = it;
    scene->lines.clear();
    scene->DrawOverlays();
    const std::vector<KVDebugLineVertex>& v = scene->lines.at(0);
    ASSERT_EQ(2u * (16 + 16), v.size());
    // The system's circle of its object's radius comes after the brigade's.
    EXPECT_NEAR(0.5f, std::hypot(v[32].z - 10.0f, v[32].x - 20.0f), kTolerance);
    EXPECT_NEAR(0.01f, v[32].y, kTolerance);
}

// A route whose ribbon the test gives it when the patches ask for it: a
// vertex chunk of the ribbon's stream and an index chunk, both placed.
struct RibbonRoute : NodeRoute {
    RibbonRoute(RV3App* app, uint32_t vertices, uint32_t triangles, float alpha, bool layer)
        : KVWorldObject(app), NodeRoute(app, {}, {}), vertices(vertices), triangles(triangles) {
        m_routeAlpha = alpha;
        m_routeLayer = layer;
    }
    void BuildRouteMesh() override {
        if (HasRouteMesh() || !vertices) return;
        RV3ResourceManager* resources = RV3ResourceManager::Instance();
        RV3ShaderMeshStream stream;
        stream.signature = {0x00464661};  // position, texture coordinate, direction
        stream.chunk = resources->CreateSharedVBChunkBySize(vertices * 28, "Trade Route");
        stream.chunk->Cache();
        m_routeStreams.push_back(stream);
        m_routeIndexChunk = resources->CreateSharedIBChunk(3 * triangles, "Trade Route");
        m_routeIndexChunk->Cache();
        m_routeVertexCount = vertices;
        m_routeTriangleCount = triangles;
    }
    uint32_t vertices, triangles;
};

class WorldSceneTradeRibbonsTest : public WorldSceneRouteLayersTest {
public:
    WorldSceneTradeRibbonsTest() {
        session.memoryFiles->Add(L"resources\\shaders\\Roads.shd",
                                 FileText(KESTRION_DATA_DIR "/resources/shaders/Roads.shd"));
        scene->shaders[47] = session.GetShaderManager()->GetShader("Roads.shd");
        session.GetResourceManager()->CreateSharedVB(1u << 16);
        session.GetResourceManager()->CreateSharedIB(1u << 12);
        patchType.engine = terrain;
        patch.dirty = 0;
        terrain->visiblePatches[0] = &patch;
        terrain->visibleCount = 1;
    }
    ~WorldSceneTradeRibbonsTest() override {
        terrain->visibleCount = 0;
        patch.routePieces.clear();
    }
    RibbonRoute& AddRoute(uint32_t vertices, uint32_t triangles, float alpha, bool layer) {
        auto* route = new RibbonRoute(&session, vertices, triangles, alpha, layer);
        auto piece = std::make_unique<KVTradeRoutePiece>();
        piece->route = game.GetTradeRoutes().PushBack(route);
        piece->patch = &patch;
        patch.routePieces.push_back(std::move(piece));
        return *route;
    }
    // The ribbon draws of one call: vertex count, start index, triangles.
    std::vector<std::string> Draws(bool skipLayer) {
        gfx9::CallLog& log = Device().Log();
        const uint64_t mark = log.Mark();
        scene->DrawTradeRoutes(skipLayer);
        std::vector<std::string> draws;
        for (const gfx9::CallRecord& call : log.Since(mark))
            if (call.method == "DrawIndexedPrimitive")
                draws.push_back(call.args.at(3) + " " + call.args.at(4) + " " + call.args.at(5));
        return draws;
    }
    float Tint() {
        float* tint = nullptr;
        return session.GetShaderManager()->EditVectorParam(10, tint) && tint ? tint[0] : -1.0f;
    }
    KVWorldPatchType patchType{nullptr, nullptr};
    KVWorldPatch     patch{&patchType};
};

TEST_F(WorldSceneTradeRibbonsTest, EachOverlayDrawsTheRibbonsOfItsLayerThatAreBuiltAndPlaced) {
    RibbonRoute& first = AddRoute(12, 6, 0.5f, false);
    RibbonRoute& second = AddRoute(20, 10, 0.25f, false);
    AddRoute(8, 4, 1.0f, true);
    AddRoute(0, 0, 1.0f, false);  // never built: no ribbon
    RibbonRoute& unplaced = AddRoute(4, 2, 1.0f, false);
    scene->MakeVisibleLists(0.0f);
    ASSERT_EQ(5u, scene->CountVisibleRoutes());
    ASSERT_TRUE(first.HasRouteMesh());
    unplaced.GetRouteStreams().front().chunk->Evict();

    const std::string firstStart = std::to_string(first.GetRouteIndexChunk()->GetOffset());
    const std::string secondStart = std::to_string(second.GetRouteIndexChunk()->GetOffset());
    // The decal overlay's pass skips layer 1; the marker overlay's skips layer 0.
    EXPECT_EQ((std::vector<std::string>{"12 " + firstStart + " 6", "20 " + secondStart + " 10"}), Draws(true));
    EXPECT_EQ(0.25f, Tint());
    ASSERT_EQ(1u, Draws(false).size());
    EXPECT_EQ(1.0f, Tint());

    // A route that is gone since the patches listed it is passed over.
    game.GetTradeRoutes().Erase(KVWorldPatch::RouteRef(patch.routePieces.front()->route));
    EXPECT_EQ(1u, Draws(true).size());
}

TEST_F(WorldSceneTradeRibbonsTest, TheOverlayPassesDrawTheRibbonsOfBothLayers) {
    AddRoute(12, 6, 1.0f, false);
    AddRoute(8, 4, 1.0f, true);
    scene->MakeVisibleLists(0.0f);
    gfx9::CallLog& log = Device().Log();
    const uint64_t mark = log.Mark();
    scene->DrawTerrainOverlay(false);
    std::vector<std::string> vertexCounts;
    for (const gfx9::CallRecord& call : log.Since(mark))
        if (call.method == "DrawIndexedPrimitive") vertexCounts.push_back(call.args.at(3));
    EXPECT_EQ(std::vector<std::string>{"8"}, vertexCounts) << "the marker overlay's roads: layer 1";
}

}  // namespace debuglayers
