// The ground's textures are tiles of one 4 x 2 atlas, repeated across the map. Where a tile wraps,
// the filtering must not reach the atlas's other tiles (greyer and browner than the grass): it
// drew a line along every wrap at middle zooms, on the low shaders every 30 units, on the high
// one at the grass's 120.

#include <gtest/gtest.h>

#include <string>

#include "WorldPicture.h"

// A named namespace: the folder's files share one unity build.
namespace gfxdemoterrainseams {

using gfxdemopictures::Blue;
using gfxdemopictures::DrawWorld;
using gfxdemopictures::Green;
using gfxdemopictures::kData;
using gfxdemopictures::Red;
using gfxdemopictures::World;

// The grass with another tile of the atlas blended in: redder against its green than any of the
// grass's own texels, and not the lake's blue.
bool IsOtherTileOverGrass(gfx9::D3DCOLOR c) { return 2 * Red(c) - Green(c) > 48 && Blue(c) < Green(c); }
bool IsGrass(gfx9::D3DCOLOR c) { return Green(c) > Red(c) + 20 && Green(c) > Blue(c) + 30; }

TEST(gfxdemoTerrainSeams, GrassShowsNoLineWhereItsTileWraps) {
    const struct {
        const char* name;
        const char* settings;  // given after the fixture's settings, which it replaces
        const char* view;
        // The part of the view counted: the grass beside the demo's props, below the rock of the
        // ridge's bank across the view's top (the low view's counted grass still holds the wrap at
        // x = 60, just before the bank's foot).
        double left, top, right;
    } cases[] = {
        {"seams-low", "plain.xml", "--look 55 45 --zoom 30", 0.19, 0.3, 0.72},  // south of the market road
        {"seams-high", "highterrain.xml", "--look 40 20 --zoom 40", 0.40, 0.125, 0.97},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const World world =
            DrawWorld(c.name, "--settings '" + kData + c.settings + "' " + c.view + " --frames 10");
        SKIP_WITHOUT_OPENGL(world);
        ASSERT_EQ(world.run.exitCode, 0) << world.run.out;
        ASSERT_TRUE(world.pixels.has_value()) << world.run.out;
        // The middle of the view, clear of the lake, the ridge and the props: grass crossed by
        // wraps of its tile.
        EXPECT_GT(world.ShareIn(IsGrass, c.left, c.top, c.right, 0.69), 0.95);
        EXPECT_LT(world.ShareIn(IsOtherTileOverGrass, c.left, c.top, c.right, 0.69), 0.002);
    }
}

}  // namespace gfxdemoterrainseams
