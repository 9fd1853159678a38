/*
 * Checks the quads that object layers build for cities, buildings, props, alerts, quest markers
 * and trade routes. Layer loads a document with one object layer, BuildQuads fills the map's
 * staging buffer from the lists in the source and the view, and QuadAt reads a quad back for
 * comparison. Objects that are skipped leave no gap, so quad numbers follow the drawn objects, not
 * the list. The last test also follows the vertices through a frame into the layer's own buffer.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "StrategyMapTestSupport.h"
#include "game/strategymap/KVObjectLayer.h"
#include "game/quests/KVQuestObjective.h"
#include "rv3/xml/RV3Color.h"
#include "rv3/xml/RV3XMLTree.h"

namespace strategymaptest {

class strategy_map_objects : public StrategyMapTest {
protected:
    strategy_map_objects() { map.SetViewRect({-100, -100, 100, 100}); }

    // Each call loads a new document, which replaces the map's layers, so a reference from an
    // earlier call must not be used afterwards.
    KVObjectLayer& Layer(const std::string& type) {
        LoadText(Document("<kestrion:maplayer kestrion:layertype=\"objects\" kestrion:objecttype=\"" + type + "\"/>"));
        return LayerAt<KVObjectLayer>(0);
    }
    // Quad q of the staging buffer: its centre (first, second map
    // coordinate), size along each, texture rectangle and colour, checked
    // for the corner order every quad shares.
    struct Quad {
        float    a, b, sizeA, sizeB;
        float    u1, v1, u2, v2;
        uint32_t colour;
    };
    // A quad is six vertices, two triangles sharing two corners. The first map coordinate is in z
    // and the second in x. Sizes are signed differences between corners, so a quad wound the other
    // way would come out negative and fail.
    Quad QuadAt(uint32_t q) {
        const KVMapObjectVertex* v = map.GetObjectStaging() + 6 * q;
        EXPECT_EQ(v[1].x, v[0].x);
        EXPECT_EQ(v[2].z, v[0].z);
        EXPECT_EQ(v[3].z, v[1].z);
        EXPECT_EQ(v[4].x, v[2].x);
        EXPECT_EQ(v[5].u, v[0].u);
        return {(v[0].z + v[1].z) / 2, (v[0].x + v[2].x) / 2, v[1].z - v[0].z, v[2].x - v[0].x,
                v[0].u, v[0].v, v[4].u, v[4].v, v[0].colour};
    }
    static void ExpectQuad(const Quad& got, const Quad& want) {
        EXPECT_NEAR(got.a, want.a, 1e-4f);
        EXPECT_NEAR(got.b, want.b, 1e-4f);
        EXPECT_NEAR(got.sizeA, want.sizeA, 1e-4f);
        EXPECT_NEAR(got.sizeB, want.sizeB, 1e-4f);
        EXPECT_NEAR(got.u1, want.u1, 1e-6f);
        EXPECT_NEAR(got.v1, want.v1, 1e-6f);
        EXPECT_NEAR(got.u2, want.u2, 1e-6f);
        EXPECT_NEAR(got.v2, want.v2, 1e-6f);
        EXPECT_EQ(got.colour, want.colour);
    }
};

constexpr uint32_t kWhite = 0xFFFFFFFFu;
constexpr uint32_t kBlack = 0xFF000000u;

TEST_F(strategy_map_objects, CitiesShowTheirKindsIconBlackOrWhiteWhileHovered) {
    MapCity plain(1, RV3Vector(10, 20)), large(2, RV3Vector(-5, 0)), flagged(3, RV3Vector(0, 30));
    // The three cities differ in unit limit, flags and hover. The icon cell comes from the first
    // two, while hovering only turns the colour from black to white.
    large.maxUnits = 9;
    large.SetHover();
    flagged.maxUnits = 12;
    flagged.SetFlags(0x10);
    source.cities = {&plain, &large, &flagged};

    ASSERT_EQ(Layer("city").BuildQuads(), 3u);
    ExpectQuad(QuadAt(0), {10, 20, 5, 5, 0.563f, 0.313f, 0.625f, 0.375f, kBlack});
    ExpectQuad(QuadAt(1), {-5, 0, 5, 5, 0.5f, 0.313f, 0.563f, 0.375f, kWhite});
    ExpectQuad(QuadAt(2), {0, 30, 5, 5, 0.376f, 0.345f, 0.436f, 0.405f, kBlack});
}

TEST_F(strategy_map_objects, BuildingsAndPropsShowTheirTypesSpriteWhenItHasAWidth) {
    auto shown = DefineFromText<MapBuildingType>(&app, "<spritesize type=\"stringlist\">4, 6</spritesize><spriteuvs type=\"stringlist\">0.1, 0.2, 0.3, 0.4</spriteuvs><buildingstage/>");
    // Has a texture rectangle but no size, so its width stays zero and its building gets no quad.
    auto unsized = DefineFromText<MapBuildingType>(&app, "<spriteuvs type=\"stringlist\">0.1, 0.2, 0.3, 0.4</spriteuvs><buildingstage/>");
    MapBuilding farm(shown.get(), RV3Vector(3, 4), 0.5f), hidden(unsized.get(), RV3Vector(0, 0), 1.0f),
        untyped(nullptr, RV3Vector(0, 0), 1.0f);
    // The one that shows is listed between two that do not, so finding it as quad 0 proves that
    // skipped buildings take no room. The building without a type must be passed over, not read.
    source.buildings = {&hidden, &farm, &untyped};
    ASSERT_EQ(Layer("building").BuildQuads(), 1u);
    // The building's third argument, 0.5, ends up as the red part of the colour.
    ExpectQuad(QuadAt(0), {3, 4, 4, 6, 0.1f, 0.2f, 0.3f, 0.4f, ColourToARGB(0.5f, 0, 0, 1)});

    auto tree = DefineFromText<KVEntityTerrainPropType>(&app, "<spritesize type=\"stringlist\">2, 3</spritesize><spriteuvs type=\"stringlist\">0.5, 0.5, 0.6, 0.7</spriteuvs>");
    auto rock = DefineFromText<KVEntityTerrainPropType>(&app, "");
    KVEntityTerrainProp oak(nullptr, tree.get()), stone(nullptr, rock.get());
    oak.SetPlacement(RV3Vector(-7, 8), {1, 1, 1}, 0, 0);
    source.props = {&oak, &stone};
    ASSERT_EQ(Layer("prop").BuildQuads(), 1u);
    ExpectQuad(QuadAt(0), {-7, 8, 2, 3, 0.5f, 0.5f, 0.6f, 0.7f, kBlack});
}

TEST_F(strategy_map_objects, AlertsAreSquaresOfTheirGroupsColourOnTheirKindsIconCell) {
    MapCity attacked(1, RV3Vector(10, 10)), raided(2, RV3Vector(-10, 5));
    view.alerts[0] = {{&attacked, 33}};
    // The second alert has no object, hence no position, and adds no quad.
    view.alerts[2] = {{&raided, 0}, {nullptr, 1}};
    view.distance = 800.0f;  // icons twice their size
    ASSERT_EQ(Layer("alerts").BuildQuads(), 2u);
    // Icons lie in a grid of 32 columns, each cell drawn 1/256 smaller on every side. Kind 33 is
    // column 1 of row 1 (33 = 32 + 1), so its rectangle runs from 1/32 + 1/256 to 2/32 - 1/256;
    // kind 0 is the first cell.
    const float cell = 1.0f / 32, inset = 1.0f / 256;
    ExpectQuad(QuadAt(0), {10, 10, 10, 10, cell + inset, cell + inset, 2 * cell - inset, 2 * cell - inset, 0xFFD2C211u});
    ExpectQuad(QuadAt(1), {-10, 5, 10, 10, inset, inset, cell - inset, cell - inset, 0xFFE74C1Cu});
}

// The least an objective needs to be created. The test uses its address alone, to tell which
// marker is the highlighted one.
struct MarkerObjective : KVQuestObjective {
    bool IsComplete() override { return false; }
    std::unique_ptr<RV3XMLTree> BuildQuestListEntry() override { return nullptr; }
    bool IsDiscovered() const override { return true; }
    void Start() override {}
    void DrawPillar(KVRenderList&) override {}
};

TEST_F(strategy_map_objects, ObjectiveMarkersShowFromTheThirdPhaseInViewTheHighlightedOneLit) {
    MarkerObjective first, second, third, far;
    // Two of the four markers are left out: the one at (0, 0), although that lies in view, and the
    // one at 500, beyond the view's edge at 100.
    source.markers = {{RV3Vector(5, 6), &first}, {RV3Vector(0, 0), &second}, {RV3Vector(-20, 40), &third},
                      {RV3Vector(500, 0), &far}};
    view.highlighted = &third;
    KVObjectLayer& layer = Layer("objectives");
    // The phase is changed on a layer already loaded, so it has to be read at each build, not once
    // at load.
    source.phase = 2;
    EXPECT_EQ(layer.BuildQuads(), 0u);

    source.phase = 3;
    ASSERT_EQ(layer.BuildQuads(), 2u);
    ExpectQuad(QuadAt(0), {5, 6, 8, 12, 0.378f, 0.409f, 0.435f, 0.499f, kWhite});
    // The highlighted marker is lit by another icon, starting at 0.314 instead of 0.378; its
    // colour stays white.
    ExpectQuad(QuadAt(1), {-20, 40, 8, 12, 0.314f, 0.409f, 0.373f, 0.499f, kWhite});
}

TEST_F(strategy_map_objects, TradeRoutesCopyTheirQuadsThePlayersUnhoveredOnesInViewAndEveryLitOne) {
    MapRoute mine(1), hovered(1), theirs(2), away(1), empty(1);
    // Prepare takes the number of quads, their colour and the route's rectangle. Two quads make
    // twelve vertices, so vertex 11 below is the last of this route.
    mine.Prepare(2, 0xFF112233u, {0, 0, 10, 10});
    hovered.Prepare(1, 0xFF445566u, {0, 0, 10, 10});
    hovered.SetHover();
    theirs.Prepare(1, 0xFF778899u, {0, 0, 10, 10});
    away.Prepare(1, 0xFFAABBCCu, {200, 200, 300, 300});
    source.routes = {&mine, &hovered, &theirs, &away, &empty};
    ASSERT_EQ(Layer("traderoute").BuildQuads(), 2u);
    EXPECT_EQ(map.GetObjectStaging()[11].colour, 0xFF112233u);

    // Lit routes are copied in list order whatever their owner, hover or place: three quads of one
    // route each, vertices 0 to 17.
    source.litRoutes = {&theirs, &hovered, &away};
    ASSERT_EQ(Layer("littraderoute").BuildQuads(), 3u);
    EXPECT_EQ(map.GetObjectStaging()[0].colour, 0xFF778899u);
    EXPECT_EQ(map.GetObjectStaging()[17].colour, 0xFFAABBCCu);
}

TEST_F(strategy_map_objects, QuadsStopBeforeTheBufferIsFullAndTheFrameDrawsThemAll) {
    std::vector<std::unique_ptr<MapCity>> many;
    // All the cities share one spot inside the view, so the buffer's limit alone can hold any
    // back.
    for (uint32_t i = 0; i < 9000; ++i) many.push_back(std::make_unique<MapCity>(i + 1, RV3Vector(0, 0)));
    for (const auto& city : many) source.cities.push_back(city.get());
    KVObjectLayer& layer = Layer("city");
    // No quad starts once 49,996 vertices are written: 8,333 quads.
    EXPECT_EQ(layer.BuildQuads(), 8333u);

    const std::size_t before = Draws();
    map.RenderMap();
    EXPECT_EQ(Draws() - before, 1u);
    ASSERT_NE(layer.GetBuffer(), nullptr);
    // The last vertex read belongs to the last quad, so its colour shows that the copy to the
    // layer's buffer reached the end.
    const std::vector<KVMapObjectVertex> drawn = Vertices(layer.GetBuffer(), 6 * 8333);
    EXPECT_EQ(drawn.back().colour, kBlack);
}

}  // namespace strategymaptest
