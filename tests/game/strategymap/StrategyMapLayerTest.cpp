#include <gtest/gtest.h>

#include <string>

#include "StrategyMapTestSupport.h"
#include "game/strategymap/KVLineLayer.h"
#include "game/strategymap/KVObjectLayer.h"
#include "game/strategymap/KVSpriteLayer.h"
#include "game/strategymap/KVTextLayer.h"
#include "rv3/xml/RV3Color.h"

namespace strategymaptest {

class strategy_map_layers : public StrategyMapTest {
protected:
    strategy_map_layers() { map.SetViewRect({-1000, -1000, 1000, 1000}); }

    static std::string Sprites(int count) {
        std::string out;
        for (int i = 0; i < count; ++i) out += "<kestrion:sprite><pos>0 0 1 1</pos><coord>0 0 1 1</coord></kestrion:sprite>";
        return out;
    }
};

TEST_F(strategy_map_layers, StrokesStopAtTheirSampleAndSquareCaps) {
    const struct {
        const char* attributes;
        const char* path;
        uint32_t    vertices;
    } cases[] = {
        {"", "M 0 0 L 3 0", 4},                                        // samples at 0 and 1.5
        {"", "M 0 0 L 1000 0", 2 * KVLineLayer::kMaxSamples},          // 667 samples wanted
        {"kestrion:dotted=\"true\"", "M 0 0 L 10 0", 18},              // squares at 0, 4 and 8
        {"kestrion:dotted=\"true\"", "M 0 0 L 1000 0", 6 * KVLineLayer::kMaxSquares},  // 250 wanted
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.attributes) + c.path);
        LoadText(Document(std::string("<kestrion:maplayer kestrion:layertype=\"lines\" ") + c.attributes +
                          "><kestrion:line>" + c.path + "</kestrion:line></kestrion:maplayer>"));
        auto& layer = LayerAt<KVLineLayer>(0);
        EXPECT_EQ(layer.BuildVertices(*layer.GetLines().front()), c.vertices);
    }
}

TEST_F(strategy_map_layers, ASolidStrokeIsAStripHalfItsWidthEachSideOfThePath) {
    LoadText(Document("<kestrion:maplayer kestrion:layertype=\"lines\" kestrion:linewidth=\"4\" kestrion:brushangle=\"0\">"
                      "<kestrion:line>M 0 0 L 0 3</kestrion:line></kestrion:maplayer>"));
    auto& layer = LayerAt<KVLineLayer>(0);
    ASSERT_EQ(layer.BuildVertices(*layer.GetLines().front()), 4u);
    // Along the second coordinate the normal is (-1, 0); the brush (1, 0) cancels it to nothing.
    const KVMapLayerVertex* v = map.GetLayerStaging();
    EXPECT_EQ(layer.GetBrushDirection(), (std::array<float, 2>{1.0f, 0.0f}));
    EXPECT_EQ(v[0].u, 0.0f);
    EXPECT_EQ(v[1].u, 1.0f);
    EXPECT_NEAR(v[2].x, 1.5f, 1e-5f);  // the second sample, at world x = b = 1.5
}

TEST_F(strategy_map_layers, ASpriteLayerDrawsOnlyWithExactlyOneOfFogAndColour) {
    const struct {
        const char* attributes;
        bool        drawn;
    } cases[] = {
        {"", true},
        {"kestrion:usefog=\"false\" kestrion:usecolour=\"true\"", true},
        {"kestrion:usecolour=\"true\"", false},
        {"kestrion:usefog=\"false\"", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.attributes);
        LoadText(Document(std::string("<kestrion:maplayer kestrion:layertype=\"sprite\" ") + c.attributes + ">" +
                          Sprites(2) + "</kestrion:maplayer>"));
        map.Think(16.0f);
        ASSERT_NE(LayerAt<KVSpriteLayer>(0).GetBuffer(), nullptr);
        const std::size_t before = Draws();
        map.RenderMap();
        EXPECT_EQ(Draws() - before, c.drawn ? 1u : 0u);
    }
}

TEST_F(strategy_map_layers, ASpriteLayerOfMoreThanItsCapBuildsNoBufferAndOneOutOfViewDropsIt) {
    LoadText(Document("<kestrion:maplayer kestrion:layertype=\"sprite\">" + Sprites(KVSpriteLayer::kMaxSprites) +
                      "</kestrion:maplayer><kestrion:maplayer kestrion:layertype=\"sprite\">" +
                      Sprites(KVSpriteLayer::kMaxSprites + 1) + "</kestrion:maplayer>"));
    map.Think(16.0f);
    EXPECT_NE(LayerAt<KVSpriteLayer>(0).GetBuffer(), nullptr);
    EXPECT_EQ(LayerAt<KVSpriteLayer>(1).GetBuffer(), nullptr);

    map.SetViewRect({2, 2, 10, 10});
    map.Think(16.0f);
    EXPECT_EQ(LayerAt<KVSpriteLayer>(0).GetBuffer(), nullptr);
}

TEST_F(strategy_map_layers, LabelsRebuildAtMostFiveAFrameAtTheLayersFontSize) {
    LoadFonts();
    std::string labels;
    for (int i = 0; i < 7; ++i) labels += "<kestrion:text><pos>" + std::to_string(10 * i) + " 5</pos><content>x</content></kestrion:text>";
    LoadText(Document("<kestrion:maplayer kestrion:layertype=\"text\" kestrion:font=\"Day Roman\">" + labels +
                      "</kestrion:maplayer>"));
    auto& layer = LayerAt<KVTextLayer>(0);
    EXPECT_EQ(layer.GetHeight(), 24.0f);

    auto rebuilt = [&] {
        int count = 0;
        for (const auto& label : layer.GetLabels()) count += label->fontSize != 0;
        return count;
    };
    map.Think(16.0f);
    EXPECT_EQ(rebuilt(), 5);
    EXPECT_GE(map.GetLabelBudget(), KVTextLayer::kLabelBudget);
    map.Think(16.0f);
    EXPECT_EQ(rebuilt(), 7);
    for (const auto& label : layer.GetLabels()) EXPECT_EQ(label->fontSize, layer.GetFontStyle().pixelSize);

    // Out of its band every label forgets what it was rendered at.
    view.distance = 1.25f * layer.GetMaxViewDistance() + 1.0f;
    map.Think(16.0f);
    EXPECT_EQ(rebuilt(), 0);
}

// A name is shown only over explored ground, judged at its middle: the label whose text box
// reaches into unexplored ground but whose middle does not shows; the one whose middle is
// unexplored is not built, and a label that shows is dropped when its ground is unexplored
// again (a loaded game); exploring the ground brings it back, fading in from nothing.
TEST_F(strategy_map_layers, LabelsShowOnlyWhereTheirMiddleIsExplored) {
    LoadFonts();
    // Height 24: each label spans second 26 to 50 and first from its x over its text's width.
    LoadText(Document("<kestrion:maplayer kestrion:layertype=\"text\" kestrion:font=\"Day Roman\">"
                      "<kestrion:text><pos>0 50</pos><content>x</content></kestrion:text>"
                      "<kestrion:text><pos>200 50</pos><content>x</content></kestrion:text>"
                      "</kestrion:maplayer>"));
    auto& layer = LayerAt<KVTextLayer>(0);
    const KVTextLayer::Label& west = *layer.GetLabels()[0];
    const KVTextLayer::Label& east = *layer.GetLabels()[1];
    source.unexplored = {{150.0f, 0.0f, 300.0f, 100.0f}, {-100.0f, 0.0f, 100.0f, 30.0f}};
    for (int frame = 0; frame < 2; ++frame) map.Think(16.0f);
    EXPECT_TRUE(west.shown) << "its middle, at second 38, is explored";
    EXPECT_NE(west.fontSize, 0);
    EXPECT_FALSE(east.shown);
    EXPECT_EQ(east.fontSize, 0);
    EXPECT_EQ(east.mesh, nullptr);

    source.unexplored = {{-100.0f, 0.0f, 100.0f, 100.0f}};
    map.Think(16.0f);
    EXPECT_FALSE(west.shown);
    EXPECT_EQ(west.fontSize, 0);
    EXPECT_TRUE(east.shown);
    EXPECT_GT(east.fade, 0.0f);
    EXPECT_LT(east.fade, 0.01f);
}

}  // namespace strategymaptest
