/*
 * Checks how the strategy map turns its XML document into layers, sizes and view bands, which
 * documents it refuses, and when a loaded layer is drawn. Full documents come from a fixture file
 * through Load, small ones as text through LoadText, which goes by the name "map.xml". One map
 * serves a whole test, so state left by one load is there for the next. The last test drives
 * opacity through the shared view and counts device draws.
 */
#include <gtest/gtest.h>

#include <string>

#include "StrategyMapTestSupport.h"
#include "game/strategymap/KVLineLayer.h"
#include "game/strategymap/KVObjectLayer.h"
#include "game/strategymap/KVSpriteLayer.h"
#include "game/strategymap/KVTextLayer.h"
#include "rv3/core/RV3Exception.h"

namespace strategymaptest {

class strategy_map_file : public StrategyMapTest {};

// The fonts are loaded before the map because a text layer looks up its font family while the
// document is read and throws if the family is absent.
TEST_F(strategy_map_file, ReadsOneLayerOfEachKindInFileOrderAndSkipsTheUnknownOne) {
    LoadFonts();
    map.Load("strategymap/strategymap.xml");

    ASSERT_EQ(map.GetLayers().size(), 4u);
    const std::pair<KVMapLayer::Kind, const char*> expected[] = {
        {KVMapLayer::kLines, "rivers"}, {KVMapLayer::kSprite, "woods"},
        {KVMapLayer::kText, "names"},   {KVMapLayer::kObjects, "cities"}};
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(map.GetLayers()[i]->GetKind(), expected[i].first) << i;
        EXPECT_EQ(map.GetLayers()[i]->GetId(), expected[i].second) << i;
    }
    EXPECT_EQ(map.GetBackgroundSizeX(), 1024.0f);
    EXPECT_EQ(map.GetBackgroundSizeY(), 768.0f);
    // The extent is a single number for both axes: with sizes 1024 and 768 it is the larger one.
    EXPECT_EQ(map.GetBackgroundExtent(), 1024.0f);
    EXPECT_EQ(map.GetDetailScale(), 30.0f);
    EXPECT_EQ(map.GetTableScale(), 500.0f);
    EXPECT_EQ(map.GetBorderSize(), 16.0f);
    EXPECT_NE(map.GetFogTexture(), nullptr);

    // The path without a segment adds no line; the second sprite keeps the
    // first one's texture rectangle.
    auto& lines = LayerAt<KVLineLayer>(0);
    ASSERT_EQ(lines.GetLines().size(), 1u);
    EXPECT_EQ(lines.GetLineWidth(), 3.0f);
    EXPECT_EQ(lines.GetMinViewDistance(), 100.0f);
    EXPECT_EQ(lines.GetMaxViewDistance(), 400.0f);
    EXPECT_NEAR(lines.GetColour()[2], 1.0f, 1e-6f);
    EXPECT_NEAR(lines.GetColour()[0], 0x20 / 255.0f, 1e-6f);
    auto& sprites = LayerAt<KVSpriteLayer>(1);
    ASSERT_EQ(sprites.GetSprites().size(), 2u);
    EXPECT_EQ(sprites.GetSprites()[1].texture, (std::array<float, 4>{0, 0, 0.5f, 0.5f}));
    // The bounds enclose both sprites together: 18 wide and 28 high, from (-4, -2) to (14, 26).
    EXPECT_EQ(sprites.GetBounds(), (std::array<float, 4>{-4, -2, 14, 26}));
    EXPECT_EQ(LayerAt<KVTextLayer>(2).GetHeight(), 24.0f);  // no "kestrion:height": twice 12
    EXPECT_EQ(LayerAt<KVTextLayer>(2).GetLabels().size(), 1u);
    // "True" is not the text "true".
    EXPECT_FALSE(LayerAt<KVObjectLayer>(3).UsesColour());
    EXPECT_TRUE(LayerAt<KVObjectLayer>(3).UsesFog());
}

TEST_F(strategy_map_file, ASecondLoadReplacesTheLayersAndResetsSizesButKeepsTheOffsets) {
    LoadFonts();
    map.Load("strategymap/strategymap.xml");
    // This document names only a detail scale, so the size and the table scale below are the map's
    // defaults, not the first file's 1024 by 768 and 500.
    LoadText(Document("<kestrion:maplayer kestrion:layertype=\"sprite\"/>", "kestrion:detailscale=\"7\""));

    ASSERT_EQ(map.GetLayers().size(), 1u);
    EXPECT_EQ(map.GetLayers()[0]->GetKind(), KVMapLayer::kSprite);
    EXPECT_EQ(map.GetBackgroundSizeX(), 1300.0f);
    EXPECT_EQ(map.GetBackgroundSizeY(), 1300.0f);
    EXPECT_EQ(map.GetDetailScale(), 7.0f);
    EXPECT_EQ(map.GetTableScale(), 400.0f);
    EXPECT_EQ(map.GetBorderSize(), 0.0f);
    EXPECT_EQ(map.GetBackgroundOffsetX(), 12.0f);
    EXPECT_EQ(map.GetBackgroundOffsetY(), -8.0f);
    EXPECT_EQ(map.GetFilePath(), "map.xml");
}

TEST_F(strategy_map_file, RefusesADocumentItCannotReadAndTheLayersThatNeedMore) {
    const struct {
        const char* text;
        const char* message;
    } cases[] = {
        {"not markup at all, so read as the older line form", "Could not load SVN file 'map.xml'."},
        {"<kestrion:vectormap/>", "Could not load SVN file 'map.xml'."},  // too short to be read
        {"<vectormap><kestrion:maplayer kestrion:layertype=\"sprite\"/></vectormap>",
         "Could not load SVN file 'map.xml'."},
        {"<kestrion:vectormap><kestrion:maplayer kestrion:layertype=\"objects\"/></kestrion:vectormap>",
         "Error loading vector map object layer. No object type defined."},
        {"<kestrion:vectormap><kestrion:maplayer kestrion:layertype=\"text\" kestrion:font=\"Nope\"/></kestrion:vectormap>",
         "Couldn't find font family: Nope"},
    };
    LoadFonts();
    // The same map takes the cases in turn, so a refused document must leave it fit to try the
    // next one.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(kvworldtest::ThrownMessage([&] { LoadText(c.text); }), c.message);
    }
    EXPECT_EQ(kvworldtest::ThrownMessage([&] { map.Load("strategymap/absent.xml"); }),
              "Could not load SVN file 'strategymap/absent.xml'.");
}

TEST_F(strategy_map_file, LayersFadeInsideTheirBandAndAreNotDrawnAtItsEdges) {
    LoadText(Document("<kestrion:maplayer kestrion:layertype=\"objects\" kestrion:objecttype=\"city\""
                      " kestrion:minviewdist=\"100\" kestrion:maxviewdist=\"400\"/>"));
    const KVMapLayer& layer = *map.GetLayers().front();
    // With a band of 100 to 400 the fade runs from 75 to 100 and from 400 to 500, three quarters
    // of the minimum and five quarters of the maximum. At 87.5 that gives (87.5 - 75) / 25 = 0.5.
    // The blend then scales it by 2 * blend - 1, so 0.75 halves it to 0.25. Only the distance
    // decides whether a layer is drawn: at 250 with blend 0.5 the opacity is 0, yet it still
    // draws.
    const struct {
        float distance, blend, opacity;
        bool  drawn;
    } cases[] = {
        {75.0f, 1.0f, 0.0f, false}, {87.5f, 1.0f, 0.5f, true},  {100.0f, 1.0f, 1.0f, true},
        {400.0f, 1.0f, 1.0f, true}, {450.0f, 1.0f, 0.5f, true}, {500.0f, 1.0f, 0.0f, false},
        {250.0f, 0.75f, 0.5f, true}, {250.0f, 0.5f, 0.0f, true}, {87.5f, 0.75f, 0.25f, true},
    };
    // One city inside the view rectangle gives the layer something to draw, so a missing draw can
    // only come from the distance.
    MapCity city(5, RV3Vector(10, 10));
    source.cities = {&city};
    map.SetViewRect({0, 0, 100, 100});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.distance);
        view.distance = c.distance;
        view.blend = c.blend;
        EXPECT_NEAR(layer.GetOpacity(), c.opacity, 1e-5f);
        EXPECT_EQ(layer.IsDrawnAt(c.distance), c.drawn);
        // Draws is a running count, so each case compares it with its value just before the frame.
        const std::size_t before = Draws();
        map.RenderMap();
        EXPECT_EQ(Draws() > before, c.drawn);
    }
}

}  // namespace strategymaptest
