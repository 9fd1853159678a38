#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "StrategyMapTestSupport.h"
#include "rv3/xml/RV3Color.h"

namespace strategymaptest {

// The "MapMeshLayers" fixture: group 0 the triangle of vertices 0, 1, 2,
// group 1 that of 1, 3, 2; vertex positions (250, -230), (260, -230),
// (250, -240), (260, -240).
class strategy_map_control : public StrategyMapTest {
protected:
    strategy_map_control() {
        Define(MeshFixtureText("../strategymap/MapMeshLayers.xnt"));
        LoadText(Document("<kestrion:maplayer kestrion:layertype=\"objects\" kestrion:objecttype=\"control\"/>"));
        red.colour = RV3Color(1, 0, 0, 1);
        blue.colour = RV3Color(0, 0, 1, 1);
        source.cities = {&red, &blue};
    }

    MapCity red{41, RV3Vector(0, 0)};
    MapCity blue{42, RV3Vector(0, 0)};
};

TEST_F(strategy_map_control, EachGroupTakesItsCitysFactionColoursOnTheGroundPlane) {
    source.table = {{0, 41}, {1, 42}};
    map.UpdateControlMesh();
    ASSERT_EQ(map.GetControlVertexCount(), 6u);
    const std::vector<KVMapObjectVertex> v = Vertices(map.GetControlBuffer(), 6);
    const struct {
        float    p, q;
        uint32_t colour;
    } expected[] = {{250, -230, 0xFFFF0000u}, {260, -230, 0xFFFF0000u}, {250, -240, 0xFFFF0000u},
                    {260, -230, 0xFF0000FFu}, {260, -240, 0xFF0000FFu}, {250, -240, 0xFF0000FFu}};
    for (std::size_t i = 0; i < 6; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(v[i].x, -expected[i].q);
        EXPECT_EQ(v[i].y, 0.0f);
        EXPECT_EQ(v[i].z, expected[i].p);
        EXPECT_EQ(v[i].colour, expected[i].colour);
        EXPECT_NEAR(v[i].u, (expected[i].p - 242.145f) / 1296.7429f, 1e-6f);
        EXPECT_NEAR(v[i].v, (-expected[i].q - 226.238f) / 1296.7429f, 1e-6f);
    }

    // A city changing hands changes its group's colour.
    blue.colour = RV3Color(0, 1, 0, 1);
    map.UpdateControlMesh();
    EXPECT_EQ(Vertices(map.GetControlBuffer(), 6)[3].colour, 0xFF00FF00u);
}

// A city that changes hands gives its land its new holder's colours on the map's next frame, with
// no rebuild asked for; a frame with no change keeps the areas as they are.
TEST_F(strategy_map_control, TheAreasFollowACityThatChangesHandsOnTheNextFrame) {
    source.table = {{0, 41}, {1, 42}};
    map.UpdateControlMesh();
    map.Think(16.0f);
    EXPECT_EQ(Vertices(map.GetControlBuffer(), 6)[3].colour, 0xFF0000FFu);
    blue.colour = RV3Color(0, 1, 0, 1);
    map.Think(16.0f);
    const std::vector<KVMapObjectVertex> v = Vertices(map.GetControlBuffer(), 6);
    EXPECT_EQ(v[3].colour, 0xFF00FF00u);
    EXPECT_EQ(v[0].colour, 0xFFFF0000u) << "the other city's land keeps its colours";
}

TEST_F(strategy_map_control, AGroupWithoutACityOrACityTheGameLacksIsAnError) {
    source.table = {{0, 41}};
    EXPECT_EQ(kvworldtest::ThrownMessage([&] { map.UpdateControlMesh(); }),
              "Control mesh layer 1 is not assigned to a city.");
    source.table = {{0, 41}, {1, 77}};
    EXPECT_EQ(kvworldtest::ThrownMessage([&] { map.UpdateControlMesh(); }),
              "City not found when updating control mesh. (ID : 77)");
}

// Drawn by the "control" layer, which needs no object texture; an empty
// table draws nothing rather than what the staging buffer held before.
TEST_F(strategy_map_control, TheControlLayerDrawsTheAreasAndAnEmptyTableDrawsNone) {
    source.table = {{0, 41}, {1, 42}};
    map.UpdateControlMesh();
    std::size_t before = Draws();
    map.RenderMap();
    EXPECT_EQ(Draws() - before, 1u);

    source.table.clear();
    map.UpdateControlMesh();
    EXPECT_EQ(map.GetControlVertexCount(), 0u);
    before = Draws();
    map.RenderMap();
    EXPECT_EQ(Draws() - before, 0u);
}

// A mesh of more vertices than the staging buffer holds fills it and stops.
TEST_F(strategy_map_control, AMeshLargerThanTheStagingBufferStopsWhenItIsFull) {
    RV3EntityObjectMeshType& mesh = *Find("MapMeshLayers");
    mesh.layers.clear();
    mesh.vertexMaps.clear();
    const int32_t faces = 20000;
    mesh.faceCount = faces;
    mesh.vertexCount = 3;
    mesh.indices = std::make_unique<uint16_t[]>(3 * faces);
    for (int32_t i = 0; i < 3 * faces; ++i) mesh.indices[i] = static_cast<uint16_t>(i % 3);
    mesh.vertexMaps.push_back(FloatMap("position", 0, 0, 3, {0, 0, 0, 1, 0, 0, 0, 1, 0}));
    auto group = std::make_unique<RV3MeshLayer>();
    group->triangleCount = faces;
    mesh.layers.push_back(std::move(group));
    map.CreateResources();
    source.table = {{0, 41}};

    map.UpdateControlMesh();
    EXPECT_EQ(map.GetControlVertexCount(), KVVectorMap::kStagingVertices);
    EXPECT_EQ(Vertices(map.GetControlBuffer(), KVVectorMap::kStagingVertices).back().colour, 0xFFFF0000u);
}

}  // namespace strategymaptest
