// The building lists by pass, the ground cover's fade runs, the crops over
// the year and the frame's missile batch.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <tuple>
#include <memory>
#include <string>
#include <vector>

#include "../scenes/WorldSceneTestSupport.h"
#include "WorldSceneDrawingSupport.h"
#include "game/units/KVEntityMissile.h"
#include "game/units/KVEntityMissileType.h"
#include "game/world/KVWorldPatch.h"
#include "platform/gfx9/CallLog.h"
#include "platform/gfx9/null/NullDevice.h"
#include "rv3/3d/mesh/RV3EntityObjectMeshType.h"
#include "rv3/3d/mesh/RV3VertexMap.h"
#include "rv3/3d/shader/RV3Shader.h"
#include "rv3/core/RV3Profiler.h"
#include "rv3/resources/RV3DynamicIBResource.h"
#include "rv3/resources/RV3DynamicVBResource.h"

namespace worldscenetest {
namespace {

using Scene = KVEntityWorldScene;

// A frame is compared with the first fade of its run, not with its neighbour, so a slow drift
// cannot stretch one run for ever. With 0.5, 0.508 and 0.516 each step is only 0.008, but the
// third frame lies 0.016 from the first and opens a run of its own.
TEST(world_scene_fade_runs, FramesOfOneFadeWithinAHundredthAreDrawnTogether) {
    const struct Case {
        const char*                 what;
        std::vector<float>          fades;
        // Both ends are inclusive frame indices: a single frame gives first equal to last, and the
        // next run begins at last + 1.
        std::vector<Scene::FadeRun> runs;
    } cases[] = {
        {"one frame", {0.5f}, {{0, 0, 0.5f}}},
        {"all alike", {1.0f, 1.0f, 1.0f}, {{0, 2, 1.0f}}},
        {"within 0.01 of the run's first", {0.5f, 0.509f, 0.501f}, {{0, 2, 0.5f}}},
        {"a drift that ends up beyond 0.01 starts a run", {0.5f, 0.508f, 0.516f}, {{0, 1, 0.5f}, {2, 2, 0.516f}}},
        {"a frame at exactly 0 breaks a run", {1.0f, 0.0f, 1.0f}, {{0, 0, 1.0f}, {1, 1, 0.0f}, {2, 2, 1.0f}}},
        {"faded out at the end", {0.3f, 0.3f, 0.0f, 0.0f}, {{0, 1, 0.3f}, {2, 3, 0.0f}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<Scene::FadeRun> runs = Scene::FadeRuns(c.fades);
        // This has to stop the test on a mismatch, since the loop below reads both lists with the
        // same index.
        ASSERT_EQ(runs.size(), c.runs.size());
        for (std::size_t i = 0; i < runs.size(); ++i) {
            EXPECT_EQ(runs[i].first, c.runs[i].first);
            EXPECT_EQ(runs[i].last, c.runs[i].last);
            EXPECT_FLOAT_EQ(runs[i].fade, c.runs[i].fade);
        }
    }
    EXPECT_TRUE(Scene::FadeRuns({}).empty());
}

// Ripening climbs from 0 to 1 over the third quarter and stays there while harvest climbs over the
// fourth; both drop to 0 when the year wraps. In a year of 360 days a quarter is 90, so day 225
// gives (225 - 180) / 90 = 0.5, and day 585 gives the same because it is day 225 of the second
// year.
TEST(world_scene_crops, CropsRipenInTheThirdQuarterAndAreHarvestedInTheFourth) {
    const struct {
        float day, ripening, harvest;
    } cases[] = {
        {0.0f, 0.0f, 0.0f},   {90.0f, 0.0f, 0.0f},  {179.0f, 0.0f, 0.0f}, {180.0f, 0.0f, 0.0f},
        {225.0f, 0.5f, 0.0f}, {270.0f, 1.0f, 0.0f}, {315.0f, 1.0f, 0.5f}, {359.0f, 1.0f, 89.0f / 90.0f},
        {360.0f, 0.0f, 0.0f}, {585.0f, 0.5f, 0.0f},  // the next year begins again
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.day);
        const auto [ripening, harvest] = Scene::CropSeason(c.day, 360.0f);
        EXPECT_NEAR(ripening, c.ripening, 1e-5f);
        EXPECT_NEAR(harvest, c.harvest, 1e-5f);
    }
    // A shorter year keeps its quarters.
    EXPECT_NEAR(Scene::CropSeason(75.0f, 100.0f)[1], 0.0f, 1e-6f);
    // Quarters are 25 days here: day 87.5 is 12.5 days into the fourth, hence half harvested.
    EXPECT_NEAR(Scene::CropSeason(87.5f, 100.0f)[1], 0.5f, 1e-6f);
}

TEST(world_scene_crops, PlotsAreHarvestedOneAfterAnotherAndNeverPastNinetyNineHundredths) {
    const struct {
        float harvest;
        float plots[4];
    } cases[] = {
        {0.0f, {0.0f, 0.0f, 0.0f, 0.0f}},
        {0.125f, {0.5f, 0.0f, 0.0f, 0.0f}},
        {0.5f, {0.99f, 0.99f, 0.0f, 0.0f}},
        {0.625f, {0.99f, 0.99f, 0.5f, 0.0f}},
        {89.0f / 90.0f, {0.99f, 0.99f, 0.99f, 0.95556f}},  // the last day of the year
        {1.0f, {0.99f, 0.99f, 0.99f, 0.99f}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.harvest);
        for (uint32_t j = 0; j < 4; ++j) EXPECT_NEAR(Scene::CropPlotHarvest(c.harvest, j, 4), c.plots[j], 1e-5f) << j;
    }
    EXPECT_EQ(Scene::CropPlotHarvest(0.5f, 0, 0), 0.0f) << "a farm without plots";
}

// The draw callback is a free function without access to the fixture, so it reports through this
// global. Whoever draws must clear it first, or entries of an earlier pass are counted again.
std::vector<uint32_t> g_cityFlags;
void RecordCity(void*, RV3EntityMesh*, RV3Shader*, const std::array<float, 3>& params) {
    // The flags travel as a float parameter; integers this small survive the round trip exactly.
    g_cityFlags.push_back(static_cast<uint32_t>(params[0]));
}

class world_scene_objects : public WorldSceneTest {
protected:
    world_scene_objects() {
        g_cityFlags.clear();
        RegisterGameShaderParams(*app.GetShaderManager());
        MakeScene();
        EXPECT_TRUE(scene->Init());
        // Resetting after Init drops whatever the set-up recorded. NewFrame must follow, as it
        // opens the frame whose tag FrameTag reads.
        RV3Profiler::Instance().Reset();
        RV3Profiler::Instance().SetRecording(true);
        RV3Profiler::Instance().NewFrame();
    }
    ~world_scene_objects() override {
        RV3Profiler::Instance().Reset();
        // Missiles point at types owned by missileTypes, a member destroyed after this body, so
        // they have to go first.
        game->GetMissiles().Clear();
        scene.reset();
    }
    std::string FrameTag() const { return RV3Profiler::Instance().Root().children.back().tag; }
    gfx9::null::NullDevice& Device() { return *gfx9::null::AsNullDevice(app.GetDevice()); }

    // A missile mesh of that many vertices and triangles, its texture
    // coordinates numbering the vertices.
    std::unique_ptr<RV3EntityObjectMeshType> MissileMesh(int32_t vertices, int32_t triangles) {
        auto mesh = std::make_unique<RV3EntityObjectMeshType>(&app, nullptr);
        mesh->vertexCount = vertices;
        mesh->faceCount = triangles;
        mesh->indices.reset(new uint16_t[3 * static_cast<std::size_t>(triangles)]);
        // Indices cycle through the vertices and so stay in range for any mesh size. Four vertices
        // and two triangles give 0, 1, 2, 3, 0, 1.
        for (int32_t i = 0; i < 3 * triangles; ++i) mesh->indices[i] = static_cast<uint16_t>(i % vertices);
        // The three maps hold 3, 3 and 2 floats per vertex, together the 8 floats of one vertex in
        // the batch.
        for (auto [id, dimensions] : {std::pair{1, 3}, std::pair{4, 3}, std::pair{6, 2}}) {
            auto map = std::make_unique<RV3VertexMap>("map", id, 0, dimensions, vertices);
            for (int32_t v = 0; v < vertices; ++v) map->FloatData()[v * dimensions] = static_cast<float>(v);
            mesh->vertexMaps.push_back(std::move(map));
        }
        return mesh;
    }
    KVEntityMissile& AddMissile(RV3EntityObjectMeshType& mesh, int32_t state, bool visible) {
        // Each missile gets a type of its own. The reference is to the heap object, not to the
        // vector's element, so it stays valid when later calls make the vector grow.
        auto& type = *missileTypes.emplace_back(std::make_unique<KVEntityMissileType>(&app, nullptr));
        type.meshType = &mesh;
        auto missile = std::make_unique<KVEntityMissile>(&app, &type);
        missile->state = state;
        missile->drawMatrix = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 10, 20, 30, 1};  // moved by (10, 20, 30)
        auto& patches = game->GetRegionIndex().GetWorldPatches();
        EXPECT_GE(patches.size(), 2u);
        // Visible and hidden missiles use different patches; with a shared one, the last missile
        // added would decide the visibility of both.
        KVWorldPatch* patch = visible ? patches.begin()->second : std::next(patches.begin())->second;
        patch->visible = visible ? 1 : 0;
        missile->worldPatch = patch;
        return *game->AddMissile(std::move(missile));
    }
    // The missile draws since the mark: (vertices, triangles) of each.
    std::vector<std::pair<std::string, std::string>> MissileDraws(uint64_t mark) {
        std::vector<std::pair<std::string, std::string>> out;
        // The log keeps arguments as text, with the vertex count at index 3 and the primitive
        // count at index 5, so expectations are strings too.
        for (const gfx9::CallRecord& call : Device().Log().Since(mark))
            if (call.method == "DrawIndexedPrimitive") out.emplace_back(call.args.at(3), call.args.at(5));
        return out;
    }

    std::vector<std::unique_ptr<KVEntityMissileType>> missileTypes;
};

TEST_F(world_scene_objects, ACityListDrawsEverythingInTheMainPassAndOnlyItsPassesEntriesElsewhere) {
    // Each entry's first parameter carries its flags, for the callback to report.
    for (uint32_t flags : {0u, 1u, 2u, 3u})
        scene->AddRenderObject(34, static_cast<int32_t>(flags), 0, RecordCity, nullptr, nullptr,
                               {static_cast<float>(flags), 0, 0}, flags);
    const struct {
        int                   passMask;
        // A mask of 0 selects every entry; any other mask selects those whose flags share a bit
        // with it. Mask 1 therefore takes flags 1 and 3.
        std::vector<uint32_t> drawn;
    } cases[] = {{0, {0, 1, 2, 3}}, {1, {1, 3}}, {2, {2, 3}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.passMask);
        g_cityFlags.clear();
        scene->DrawCities(34, c.passMask);
        std::vector<uint32_t> drawn = g_cityFlags;
        // Sorting keeps the order of drawing out of the comparison.
        std::sort(drawn.begin(), drawn.end());
        EXPECT_EQ(drawn, c.drawn);
        EXPECT_NE(FrameTag().find("Shader: " + scene->shaders[34]->GetFileName() +
                                  ", Num: " + std::to_string(c.drawn.size()) + "; "),
                  std::string::npos)
            << FrameTag();
    }
}

// One call to DrawMissiles yields at most one draw. A missile that would overfill the batch is
// skipped, not moved to a second one: 5,998 vertices plus 4 leaves the small mesh out. Skipping
// does not end the batch, since the small missile after the 6,000-index mesh is still drawn.
TEST_F(world_scene_objects, MissilesGoIntoOneBatchAndThoseThatDoNotFitOrShowAreLeftOut) {
    RV3Shader* shader = scene->shaders[Scene::kSlotMissiles];
    ASSERT_TRUE(shader);
    // The missile types keep just the addresses of these meshes, so the meshes are made outside
    // the loop and outlive every draw.
    const auto small = MissileMesh(4, 2);
    const auto huge = MissileMesh(5999, 1);
    const auto largest = MissileMesh(5998, 1);
    const auto manyTriangles = MissileMesh(3, 2000);  // 6,000 indices

    struct Case {
        const char*                                      what;
        std::vector<std::tuple<RV3EntityObjectMeshType*, int32_t, bool>> missiles;
        // An empty list means that no draw call at all is issued, not a call with zero triangles.
        std::vector<std::pair<std::string, std::string>> draws;
    } cases[] = {
        {"two batched", {{small.get(), 0, true}, {small.get(), 1, true}}, {{"8", "4"}}},
        {"a struck missile is not drawn", {{small.get(), 2, true}, {small.get(), 0, true}}, {{"4", "2"}}},
        {"nor one over a hidden patch", {{small.get(), 0, false}, {small.get(), 0, true}}, {{"4", "2"}}},
        {"5,999 vertices never fit", {{huge.get(), 0, true}}, {}},
        {"5,998 fit alone", {{largest.get(), 0, true}}, {{"5998", "1"}}},
        {"and leave no room", {{largest.get(), 0, true}, {small.get(), 0, true}}, {{"5998", "1"}}},
        {"6,000 indices never fit", {{manyTriangles.get(), 0, true}, {small.get(), 0, true}}, {{"4", "2"}}},
        {"nothing to draw", {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        game->GetMissiles().Clear();
        for (auto [mesh, state, visible] : c.missiles) AddMissile(*mesh, state, visible);
        // Marking after the missiles are added limits the comparison to the calls this draw makes.
        const uint64_t mark = Device().Log().Mark();
        scene->DrawMissiles(shader);
        EXPECT_EQ(MissileDraws(mark), c.draws);
    }
}

TEST_F(world_scene_objects, BatchedMissilesAreMovedByTheirMatricesAndIndexTheirOwnVertices) {
    const auto small = MissileMesh(4, 2);
    AddMissile(*small, 0, true);
    AddMissile(*small, 0, true);
    scene->DrawMissiles(scene->shaders[Scene::kSlotMissiles]);
    // Read what was written, without the discarding lock the scene uses.
    void* data = nullptr;
    gfx9::IndexBuffer* ib = scene->missileIB->GetBuffer();
    ASSERT_TRUE(ib && gfx9::SUCCEEDED(ib->Lock(0, 0, &data, 0)) && data);
    const auto* indices = static_cast<const uint16_t*>(data);
    // Two missiles of two triangles make 12 indices. The second missile's are raised by 4, the
    // vertex count of the first; without that offset both would draw the first one's vertices.
    EXPECT_EQ(std::vector<uint16_t>(indices, indices + 12), (std::vector<uint16_t>{0, 1, 2, 3, 0, 1, 4, 5, 6, 7, 4, 5}));
    ib->Unlock();
    gfx9::VertexBuffer* vb = scene->missileVB->GetBuffer();
    ASSERT_TRUE(vb && gfx9::SUCCEEDED(vb->Lock(0, 0, &data, 0)) && data);
    // Vertices are 8 floats apart, so vertex 5 starts at float 40. Its x is 1 + 10 = 11, while the
    // normal keeps its 1 because the translation must not touch directions.
    const auto* floats = static_cast<const float*>(data);
    // Vertex 5 is the second missile's vertex 1: position (1, 0, 0) moved, normal and coordinates as they were.
    EXPECT_EQ(std::vector<float>(floats + 5 * 8, floats + 6 * 8), (std::vector<float>{11, 20, 30, 1, 0, 0, 1, 0}));
    vb->Unlock();
}

}  // namespace
}  // namespace worldscenetest
