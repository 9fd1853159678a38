// gfxdemo --world: the game's application draws the demo world off-screen through OpenGL after
// the load steps ran on the demo campaign, the game's camera controller posed by the command
// line. The pictures are checked by coarse colour tests (water is bluer than grass, the program
// clears to black), which catch a world that did not load, a camera that did not move or a layer
// that did not draw, not rasteriser differences.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>

#include "WorldPicture.h"

// A named namespace: the folder's files share one unity build.
namespace gfxdemoworld {

using gfxdemopictures::Blue;
using gfxdemopictures::DrawWorld;
using gfxdemopictures::Green;
using gfxdemopictures::IsClear;
using gfxdemopictures::IsLineRed;
using gfxdemopictures::IsMapField;
using gfxdemopictures::IsMapRidge;
using gfxdemopictures::IsParchment;
using gfxdemopictures::IsWater;
using gfxdemopictures::kData;
using gfxdemopictures::Red;
using gfxdemopictures::World;

// A copy of the program folder the build assembles, in the test home under `name`, with the text
// of one of its files, for a test that draws the world from data it changed.
struct DataCopy {
    std::filesystem::path folder;
    std::filesystem::path file;
    std::string           text;
    void Write() const { std::ofstream(file, std::ios::binary | std::ios::trunc) << text; }
};
DataCopy CopyProgramData(const std::string& name, const std::filesystem::path& relative) {
    namespace fs = std::filesystem;
    DataCopy copy{fs::path(KESTRION_TEST_HOME) / name, {}, {}};
    fs::remove_all(copy.folder);
    fs::copy(fs::path(KESTRION_TOOLS_DIR).parent_path() / "data", copy.folder, fs::copy_options::recursive);
    copy.file = copy.folder / relative;
    std::ifstream in(copy.file, std::ios::binary);
    copy.text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return copy;
}

// The demo world at peace, Abdera holding both cities with the roads and the lake lane between
// them, whose routes, carts and lands the pictures below look for (the demo campaign itself is at
// war, and its routes are each a farm's to its own city).
const std::string kLakeRoads = "--campaign 'resources\\entities\\campaigns\\lakeroads.xml' ";

// Seen from above the lake the world is drawn (no pixel keeps the clear colour, and the terrain
// is not one flat colour), the camera stands where it was put, and the lake is bluer than its shore.
TEST(gfxdemoWorld, TheDemoWorldShowsItsLakeFromAbove) {
    const World world = DrawWorld("lake", "--look 96 108 --zoom 30 --heading 45 --size 320x240");
    SKIP_WITHOUT_OPENGL(world);
    ASSERT_EQ(world.run.exitCode, 0) << world.run.out;
    ASSERT_TRUE(world.pixels) << world.run.out;
    EXPECT_EQ(world.pixels->Width(), 320u);
    EXPECT_EQ(world.pixels->Height(), 240u);
    EXPECT_NE(world.run.out.find("world of 16 patches"), std::string::npos) << world.run.out;
    // The focus stays inside the ground the camera may look at; the zoom and heading are as asked.
    EXPECT_NEAR(world.u, 96.0f, 0.01f);
    EXPECT_NEAR(world.zoom, 30.0f, 0.01f);
    EXPECT_NEAR(world.heading, 45.0f, 0.01f);

    std::set<gfx9::D3DCOLOR> colours;
    for (uint32_t y = world.pixels->Height() / 2; y < world.pixels->Height(); ++y)
        for (uint32_t x = 0; x < world.pixels->Width(); ++x) colours.insert(world.pixels->At(x, y) & 0xFFFFFF);
    EXPECT_GT(colours.size(), 100u) << "the lower half is one flat colour";
    EXPECT_LT(world.Share(IsClear), 0.1) << "the world does not fill the view";
    const gfx9::D3DCOLOR lake = world.Centre(), shore = world.pixels->At(10, world.pixels->Height() - 10);
    EXPECT_TRUE(IsWater(lake)) << std::hex << lake;
    EXPECT_FALSE(IsWater(shore)) << std::hex << shore;
    EXPECT_GT(Blue(lake) - Green(lake), Blue(shore) - Green(shore));
}

// Looking down at the lake's centre from zoom 3 and 60: the centre is water both times, and from
// nearer the lake fills more of the view (from 60 the ridge and the fields round the lake show).
TEST(gfxdemoWorld, TheLakesShareOfTheViewShrinksAsTheCameraZoomsOut) {
    const World near = DrawWorld("lake3", "--look 96 108 --zoom 3 --heading 45 --size 320x240");
    SKIP_WITHOUT_OPENGL(near);
    const World far = DrawWorld("lake60", "--look 96 108 --zoom 60 --heading 45 --size 320x240");
    ASSERT_TRUE(near.pixels && far.pixels) << near.run.out << far.run.out;
    EXPECT_TRUE(IsWater(near.Centre())) << std::hex << near.Centre();
    EXPECT_TRUE(IsWater(far.Centre())) << std::hex << far.Centre();
    EXPECT_GT(near.Share(IsWater), far.Share(IsWater) + 0.2);
}

// The map's props are drawn: the oak at (40, 90) stands in the middle of the view in the props'
// weathered colours (no green over red), where the grass around it is green.
TEST(gfxdemoWorld, TheOakOfTheFieldsStandsInTheMiddleOfTheView) {
    const World world = DrawWorld("oak", "--look 40 90 --zoom 25 --heading 0 --size 320x240");
    SKIP_WITHOUT_OPENGL(world);
    ASSERT_TRUE(world.pixels) << world.run.out;
    const auto prop = [](gfx9::D3DCOLOR c) { return !IsClear(c) && Green(c) <= Red(c) + 5 && Red(c) >= Blue(c); };
    EXPECT_GT(world.ShareIn(+prop, 0.45, 0.2, 0.55, 0.4), 0.5) << "no oak in the middle";
    EXPECT_LT(world.ShareIn(+prop, 0.05, 0.6, 0.4, 0.95), 0.01) << "the grass below is not green";
}

// Where two pictures of one size differ inside a rectangle (fractions of the pictures' sides): the
// pixels counted, those that differ, and of those the ones the first shows as of the kind.
struct Changes {
    double pixels = 0.0, changed = 0.0, into = 0.0;
};
Changes CountChanges(const World& a, const World& b, bool (*kind)(gfx9::D3DCOLOR), double left, double top,
                     double right, double bottom) {
    const auto x0 = static_cast<uint32_t>(left * a.pixels->Width()), x1 = static_cast<uint32_t>(right * a.pixels->Width());
    const auto y0 = static_cast<uint32_t>(top * a.pixels->Height()), y1 = static_cast<uint32_t>(bottom * a.pixels->Height());
    Changes counted;
    counted.pixels = static_cast<double>(x1 - x0) * (y1 - y0);
    for (uint32_t y = y0; y < y1; ++y)
        for (uint32_t x = x0; x < x1; ++x) {
            const gfx9::D3DCOLOR p = a.pixels->At(x, y), q = b.pixels->At(x, y);
            if (std::abs(Red(p) - Red(q)) + std::abs(Green(p) - Green(q)) + std::abs(Blue(p) - Blue(q)) <= 40) continue;
            counted.changed += 1.0;
            counted.into += kind && kind(p) ? 1.0 : 0.0;
        }
    return counted;
}
// The share of the rectangle where the pictures differ.
double ShareChanged(const World& a, const World& b, double left, double top, double right, double bottom) {
    const Changes counted = CountChanges(a, b, nullptr, left, top, right, bottom);
    return counted.changed / counted.pixels;
}
// Of the pixels where they differ, the share the first shows as of the kind (1 where none differ).
double ShareChangedInto(const World& a, const World& b, bool (*kind)(gfx9::D3DCOLOR), double left, double top,
                        double right, double bottom) {
    const Changes counted = CountChanges(a, b, kind, left, top, right, bottom);
    return counted.changed > 0.0 ? counted.into / counted.changed : 1.0;
}

// The city's temple stands on the ridge: from above (96, 40) its hall fills the top of the view,
// with the world scene and with the game scene, where the ridge's sunlit ground alone was drawn
// before (the city never made its parts' meshes, and the temple stood under the ridge's ground).
// The ridge is painted rock of the stone's own hue, so the temple is told by what it changes: the
// same view with the cities' layer left out.
TEST(gfxdemoWorld, TheTempleOfTheRidgeStandsAtTheTopOfTheView) {
    const std::string withoutCities = " --draw trees,reflect,units,unitshadows,water,props,groundcover,particles,buffs";
    for (const char* scene : {"", " --scene KVGameScene"}) {
        SCOPED_TRACE(scene);
        const std::string pose = std::string("--look 96 40 --zoom 30 --heading 0 --frames 10 --size 320x240") + scene;
        const World city = DrawWorld("temple", pose);
        SKIP_WITHOUT_OPENGL(city);
        const World ground = DrawWorld("temple-ground", pose + withoutCities);
        ASSERT_TRUE(city.pixels && ground.pixels) << city.run.out << ground.run.out;
        const auto masonry = [](gfx9::D3DCOLOR c) { return !IsClear(c) && Red(c) >= Green(c) && Green(c) >= Blue(c); };
        EXPECT_GT(ShareChanged(city, ground, 0.36, 0.02, 0.62, 0.15), 0.3) << "no temple at the top";
        EXPECT_GT(ShareChangedInto(city, ground, +masonry, 0.36, 0.02, 0.62, 0.15), 0.8) << "what stands there is not stone";
        EXPECT_LT(ShareChanged(city, ground, 0.3, 0.4, 0.7, 0.6), 0.005) << "the ground below the temple changed";
    }
}

// Abdera with its walls raised (the campaign's record of the city says so): looking down on the
// ridge, its ring of wall with a tower at each corner stands round the temple and the market, in
// stone where the same view of the unwalled city shows the ridge's ground, and nothing else in
// the view changes.
TEST(gfxdemoWorld, AWalledCityStandsInsideItsWallsAndTowers) {
    DataCopy copy = CopyProgramData("gfxdemo-walled-city", "resources/entities/campaigns/corvane.xml");
    const std::string open = "<walls>0</walls>";
    const std::size_t abdera = copy.text.find("<scripttag>Abdera</scripttag>");
    ASSERT_NE(abdera, std::string::npos);
    const std::size_t walls = copy.text.find(open, abdera);
    ASSERT_NE(walls, std::string::npos);
    copy.text.replace(walls, open.size(), "<walls>1</walls>");
    copy.Write();
    const std::string pose = "--look 92 46 --zoom 50 --heading 20 --frames 3 --size 320x240";
    const World unwalled = DrawWorld("city-unwalled", pose);
    SKIP_WITHOUT_OPENGL(unwalled);
    const World walled = DrawWorld("city-walled", pose + " --data '" + copy.folder.string() + "'");
    std::filesystem::remove_all(copy.folder);
    ASSERT_TRUE(unwalled.pixels && walled.pixels) << unwalled.run.out << walled.run.out;
    // The ridge's ground is painted rock, of the walls' own hue: the walls are told from it by
    // what they change. Their sunlit and shaded sides alike lean from red through green to blue.
    const auto masonry = [](gfx9::D3DCOLOR c) { return !IsClear(c) && Red(c) > Green(c) && Green(c) > Blue(c); };
    // The south-west tower, the south wall's middle and the east tower: changed, into masonry.
    struct Box { const char* what; double left, top, right, bottom, changed; };
    for (const Box& box : {Box{"south-west tower", 0.27, 0.6, 0.33, 0.7, 0.6}, Box{"south wall", 0.5, 0.52, 0.62, 0.6, 0.15},
                           Box{"east tower", 0.82, 0.4, 0.88, 0.48, 0.6}}) {
        SCOPED_TRACE(box.what);
        EXPECT_GT(ShareChanged(walled, unwalled, box.left, box.top, box.right, box.bottom), box.changed);
        EXPECT_GT(ShareChangedInto(walled, unwalled, +masonry, box.left, box.top, box.right, box.bottom), 0.8)
            << "what changed there is not masonry";
    }
    EXPECT_LT(ShareChanged(walled, unwalled, 0.0, 0.85, 1.0, 1.0), 0.005) << "the fields below the ridge changed";
}

// The lake's western shore is painted sand: the ground is painted by its height, the lake's bed
// below the water sand, so the shore shows as a band of sand along the water's edge between the
// grass and the water; close up from the west, looking east, the band runs across the view. The
// low terrain shader draws each slot from its own tile of the atlas, as the high one does, where
// it once drew every slot from the first tile (grass): the shore is as sandy on both settings.
TEST(gfxdemoWorld, TheLakesShoreIsSandOnBothTerrainSettings) {
    const auto sand = [](gfx9::D3DCOLOR c) { return Red(c) > Blue(c) + 40 && Green(c) > Blue(c) + 25 && Red(c) >= Green(c); };
    const std::string pose = "--look 72 100 --zoom 3 --heading 0 --size 320x240";
    const World low = DrawWorld("shore-low", pose);
    SKIP_WITHOUT_OPENGL(low);
    const World high = DrawWorld("shore-high", pose, "highterrain.xml");
    ASSERT_TRUE(low.pixels && high.pixels) << low.run.out << high.run.out;
    // The band across the view, a third of the way down.
    const double lowSand = low.ShareIn(+sand, 0.0, 0.31, 1.0, 0.345), highSand = high.ShareIn(+sand, 0.0, 0.31, 1.0, 0.345);
    EXPECT_GT(highSand, 0.3);
    EXPECT_GT(lowSand, 0.3) << "the low setting draws the shore as grass";
    EXPECT_NEAR(lowSand, highSand, 0.15);
}

// A shader whose GLSL does not compile is not silent: the run says which file and pass did not
// build, once, and what the compiler said.
TEST(gfxdemoWorld, AShaderThatDoesNotCompileIsReported) {
    DataCopy copy = CopyProgramData("gfxdemo-broken-shader", "resources/shaders/Terrain Low.shd");
    const std::filesystem::path& data = copy.folder;
    const std::string light = "float light = ";
    ASSERT_NE(copy.text.find(light), std::string::npos);
    copy.text.replace(copy.text.find(light), light.size(), "float light = noSuchValue + ");
    copy.Write();

    const World world = DrawWorld("broken-shader", "--look 40 40 --zoom 30 --size 160x120 --frames 3 --data '" +
                                                       data.string() + "'");
    SKIP_WITHOUT_OPENGL(world);
    ASSERT_EQ(world.run.exitCode, 0) << world.run.out;
    const std::string said = "Terrain Low.shd', pass 1: the pixel shader does not build";
    const std::size_t first = world.run.out.find(said);
    EXPECT_NE(first, std::string::npos) << world.run.out;
    EXPECT_EQ(world.run.out.find(said, first + 1), std::string::npos) << "said more than once: " << world.run.out;
    EXPECT_NE(world.run.out.find("noSuchValue"), std::string::npos) << world.run.out;
    std::filesystem::remove_all(data);
}

// The program folder with the strategy map's faction areas taken out (their mesh renamed), for
// the tests that look at the paint under them; made once.
const std::filesystem::path& DataWithoutFactionAreas() {
    static const std::filesystem::path folder = [] {
        DataCopy copy = CopyProgramData("gfxdemo-map-without-areas", "resources/data/meshes.xnt");
        const std::string type = "<type>MapMeshLayers</type>";
        const std::size_t at = copy.text.find(type);
        if (at != std::string::npos) copy.text.replace(at, type.size(), "<type>NoMapMeshLayers</type>");
        copy.Write();
        return copy.folder;
    }();
    return folder;
}

// Far out (zoom 300 and 400, a second for the map to fade in) the view is the strategy map: the
// painted demo world (its chequered fields, the ridge's brown, the lake in map blue), where the
// 3-D world drew grass. The paint is seen without the faction areas laid over it, which shift its
// colours toward the holders'. Beyond the map, over the top of the picture, lies the table's
// parchment, never the clear colour: the table once drew nothing at all.
TEST(gfxdemoWorld, FarOutTheViewIsTheStrategyMap) {
    for (const char* zoom : {"300", "400"}) {
        const World map = DrawWorld(std::string("map") + zoom, std::string("--look 96 108 --zoom ") + zoom +
                                                                   " --heading 45 --frames 30 --size 320x240 --data '" +
                                                                   DataWithoutFactionAreas().string() + "'");
        SKIP_WITHOUT_OPENGL(map);
        ASSERT_TRUE(map.pixels) << map.run.out;
        EXPECT_GT(map.normalizedZoom, 3.0f) << zoom;
        const double fields = map.Share(IsMapField), lake = map.Share(IsWater), brown = map.Share(IsMapRidge);
        EXPECT_GT(fields, 0.03) << zoom;
        EXPECT_GT(lake, 0.005) << zoom;
        EXPECT_GT(brown, 0.02) << zoom;
        EXPECT_GT(map.Share(IsParchment), 0.005) << zoom;
        EXPECT_GT(map.ShareIn(IsParchment, 0.0, 0.0, 1.0, 0.15), 0.95) << zoom << ": no table beyond the map";
        EXPECT_EQ(map.ShareIn(IsClear, 0.0, 0.0, 1.0, 0.15), 0.0) << zoom;
        // The lake is a part of the map, not the water surface filling the view.
        EXPECT_LT(lake, fields) << zoom;
    }
}

// Over the painted map its object layers draw their icons: the city on the ridge shows as a dark
// walled town where the painted ridge around it has nothing so dark (the map is drawn first and
// the layers over it; drawn the other way round the opaque map hid every icon).
bool IsIconDark(gfx9::D3DCOLOR c) { return std::max({Red(c), Green(c), Blue(c)}) < 50; }

// The painted map over the ridge and the lake, drawn once for the tests that look at it.
const World& FarMapOverTheLake() {
    static const World map = DrawWorld("map-cities", kLakeRoads + "--look 96 108 --zoom 300 --heading 45 --frames 30 --size 320x240");
    return map;
}

TEST(gfxdemoWorld, FarOutTheCitiesShowAsIconsOverThePaintedMap) {
    const World& map = FarMapOverTheLake();
    SKIP_WITHOUT_OPENGL(map);
    ASSERT_TRUE(map.pixels) << map.run.out;
    EXPECT_GT(map.ShareIn(IsIconDark, 0.34, 0.62, 0.40, 0.69), 0.01) << "the city's icon on the ridge";
    EXPECT_EQ(map.ShareIn(IsIconDark, 0.47, 0.71, 0.62, 0.91), 0.0) << "the fields beside it";
}

// The player's routes are marked on the painted map too: the lane across the lake shows as a
// dotted dark line over the lake's blue, which has nothing so dark without it.
TEST(gfxdemoWorld, FarOutThePlayersLaneShowsAsDotsAcrossThePaintedLake) {
    const World& map = FarMapOverTheLake();
    SKIP_WITHOUT_OPENGL(map);
    ASSERT_TRUE(map.pixels) << map.run.out;
    // The middle of the painted lake, where the lane crosses it.
    EXPECT_GT(map.ShareIn(IsWater, 0.49, 0.46, 0.57, 0.56), 0.5) << "the lake is not where the view puts it";
    EXPECT_GT(map.ShareIn(IsIconDark, 0.49, 0.46, 0.57, 0.56), 0.005) << "no marker of the lane over the lake";
}

// The painted map's own lines and names are drawn over it: the road leaving the city westward in
// its brown across the fields, and the west fields' name in dark letters, where the same view with
// those layers taken out of the map's file has neither. The name is text, not a filled box.
bool IsMapRoadBrown(gfx9::D3DCOLOR c) { return Red(c) > Green(c) + 15 && Green(c) > Blue(c) + 15 && Red(c) > 90 && Red(c) < 140; }
bool IsLetterDark(gfx9::D3DCOLOR c) { return std::max({Red(c), Green(c), Blue(c)}) < 60; }

TEST(gfxdemoWorld, FarOutTheMapsRoadAndRegionNamesShowOverThePaint) {
    DataCopy copy = CopyProgramData("gfxdemo-map-without-lines", "resources/data/strategymap.xml");
    const std::filesystem::path& data = copy.folder;
    std::string& text = copy.text;
    // A layer of a type the map does not know is skipped.
    for (const std::string type : {"\"lines\"", "\"text\""})
        for (std::size_t at = text.find("kestrion:layertype=" + type); at != std::string::npos;
             at = text.find("kestrion:layertype=" + type))
            text.replace(at + 19, type.size(), "\"none\"");
    copy.Write();

    const std::string pose = kLakeRoads + "--look 64 64 --zoom 300 --heading 270 --frames 30 --size 320x240";
    const World map = DrawWorld("map-lines", pose);
    SKIP_WITHOUT_OPENGL(map);
    const World bare = DrawWorld("map-no-lines", pose + " --data '" + data.string() + "'");
    ASSERT_TRUE(map.pixels && bare.pixels) << map.run.out << bare.run.out;
    // The road's western stretch over the fields, and the west fields' name just above it.
    EXPECT_GT(map.ShareIn(IsMapRoadBrown, 0.35, 0.35, 0.49, 0.40), 0.02) << "no road";
    EXPECT_EQ(bare.ShareIn(IsMapRoadBrown, 0.35, 0.35, 0.49, 0.40), 0.0);
    const double letters = map.ShareIn(IsLetterDark, 0.34, 0.31, 0.43, 0.34);
    EXPECT_GT(letters, 0.02) << "no name";
    EXPECT_LT(letters, 0.5) << "the name is a dark box, not letters";
    EXPECT_EQ(bare.ShareIn(IsLetterDark, 0.34, 0.31, 0.43, 0.34), 0.0);
    std::filesystem::remove_all(data);
}

// Names tell only of explored land. Seen by a faction that holds nothing there (Teos), the demo
// world is explored only where the campaign discovers it, the fields and the ridge: the lake
// shore's name stays off the map while the fields keep theirs, and the same campaign discovering
// the shore too shows its dark letters below the lake. (Abdera's own docks and ships see the
// shore from the first frame.)
TEST(gfxdemoWorld, FarOutTheUnexploredShoresNameStaysHidden) {
    const std::string player = "<playerfaction>Abdera</playerfaction>";
    const std::string ridge = "\t<region>\n\t\t<id>2</id>\n\t\t<discovered>true</discovered>\n\t</region>\n";
    DataCopy unexplored = CopyProgramData("gfxdemo-map-shore-unexplored", "resources/entities/campaigns/corvane.xml");
    ASSERT_NE(unexplored.text.find(player), std::string::npos);
    ASSERT_NE(unexplored.text.find(ridge), std::string::npos);
    unexplored.text.replace(unexplored.text.find(player), player.size(), "<playerfaction>Teos</playerfaction>");
    unexplored.Write();
    DataCopy explored = CopyProgramData("gfxdemo-map-shore-explored", "resources/entities/campaigns/corvane.xml");
    explored.text = unexplored.text;
    explored.text.insert(explored.text.find(ridge) + ridge.size(),
                         "\t<region>\n\t\t<id>3</id>\n\t\t<discovered>true</discovered>\n\t</region>\n");
    explored.Write();

    const std::string pose = "--look 64 64 --zoom 300 --heading 270 --frames 30 --size 320x240";
    const World hidden = DrawWorld("map-shore-unexplored", pose + " --data '" + unexplored.folder.string() + "'");
    SKIP_WITHOUT_OPENGL(hidden);
    const World shown = DrawWorld("map-shore-explored", pose + " --data '" + explored.folder.string() + "'");
    ASSERT_TRUE(hidden.pixels && shown.pixels) << hidden.run.out << shown.run.out;
    const double letters = shown.ShareIn(IsLetterDark, 0.55, 0.69, 0.67, 0.73);
    EXPECT_GT(letters, 0.02) << "no name on the explored shore";
    EXPECT_LT(letters, 0.5);
    EXPECT_EQ(hidden.ShareIn(IsLetterDark, 0.55, 0.69, 0.67, 0.73), 0.0) << "the unexplored shore is named";
    EXPECT_GT(hidden.ShareIn(IsLetterDark, 0.34, 0.31, 0.43, 0.34), 0.02) << "the explored fields lost their name";
    std::filesystem::remove_all(unexplored.folder);
    std::filesystem::remove_all(explored.folder);
}

// Far out each city's land is laid in its holder's colour at 35 % over the paint: every pixel of
// the land is 0.65 of the same view without the areas plus 0.35 of the faction's interface colour
// ("guicolour" of factions.xnt), and the lake, no one's land, is left as painted. The campaign
// gives both cities to Abdera (blue); with Kyme held by its own faction (red) the west fields turn
// red and the ridge stays blue. Routes join places of one faction, so that copy has none.
struct Rgb {
    double red, green, blue;
};
constexpr Rgb kAbderaBlue{0.25 * 255, 0.45 * 255, 0.85 * 255};
constexpr Rgb kKymeRed{0.85 * 255, 0.3 * 255, 0.2 * 255};

// The share of the box whose pixels are the bare view's with the colour laid over it at 35 %.
double ShareTinted(const World& map, const World& bare, const Rgb& colour, double left, double top, double right,
                   double bottom) {
    const auto x0 = static_cast<uint32_t>(left * map.pixels->Width()), x1 = static_cast<uint32_t>(right * map.pixels->Width());
    const auto y0 = static_cast<uint32_t>(top * map.pixels->Height()), y1 = static_cast<uint32_t>(bottom * map.pixels->Height());
    const auto near = [](double seen, double under, double over) { return std::abs(seen - (0.65 * under + 0.35 * over)) <= 8.0; };
    double count = 0.0;
    for (uint32_t y = y0; y < y1; ++y)
        for (uint32_t x = x0; x < x1; ++x) {
            const gfx9::D3DCOLOR seen = map.pixels->At(x, y), under = bare.pixels->At(x, y);
            count += near(Red(seen), Red(under), colour.red) && near(Green(seen), Green(under), colour.green) &&
                     near(Blue(seen), Blue(under), colour.blue);
        }
    return count / (static_cast<double>(x1 - x0) * (y1 - y0));
}

TEST(gfxdemoWorld, FarOutEachCitysLandShowsItsHoldersColourOverThePaint) {
    DataCopy kymeCopy = CopyProgramData("gfxdemo-map-kyme-free", "resources/entities/campaigns/lakeroads.xml");
    std::string& campaign = kymeCopy.text;
    const std::string kyme = "<scripttag>Kyme</scripttag>\n\t\t<id>720</id>\n\t\t<faction>Abdera</faction>";
    ASSERT_NE(campaign.find(kyme), std::string::npos);
    campaign.replace(campaign.find(kyme) + kyme.size() - 16, 6, "Kyme");
    for (std::size_t at = campaign.find("\t<traderoute id="); at != std::string::npos; at = campaign.find("\t<traderoute id=")) {
        const std::size_t end = campaign.find("</traderoute>\n", at);
        ASSERT_NE(end, std::string::npos);
        campaign.erase(at, end + 14 - at);
    }
    kymeCopy.Write();

    const std::string pose = kLakeRoads + "--look 64 64 --zoom 300 --heading 270 --frames 30 --size 320x240";
    const World map = DrawWorld("map-areas", pose);
    SKIP_WITHOUT_OPENGL(map);
    const World bare = DrawWorld("map-no-areas", pose + " --data '" + DataWithoutFactionAreas().string() + "'");
    const World free = DrawWorld("map-areas-kyme", pose + " --data '" + kymeCopy.folder.string() + "'");
    ASSERT_TRUE(map.pixels && bare.pixels && free.pixels) << map.run.out << bare.run.out << free.run.out;
    // The west fields (Kyme's), the ridge (Abdera's) and the lake's south shore (no one's).
    const double fields[4] = {0.34, 0.35, 0.48, 0.7}, ridge[4] = {0.52, 0.33, 0.66, 0.5}, lake[4] = {0.56, 0.62, 0.66, 0.7};
    const auto tinted = [&bare](const World& world, const Rgb& colour, const double* box) {
        return ShareTinted(world, bare, colour, box[0], box[1], box[2], box[3]);
    };
    EXPECT_GT(tinted(map, kAbderaBlue, fields), 0.9);
    EXPECT_GT(tinted(map, kAbderaBlue, ridge), 0.9);
    EXPECT_GT(tinted(free, kKymeRed, fields), 0.9) << "Kyme's land is not in its holder's colour";
    EXPECT_EQ(tinted(free, kAbderaBlue, fields), 0.0);
    EXPECT_GT(tinted(free, kAbderaBlue, ridge), 0.9);
    uint32_t changed = 0, total = 0;
    for (uint32_t y = static_cast<uint32_t>(lake[1] * 240); y < static_cast<uint32_t>(lake[3] * 240); ++y)
        for (uint32_t x = static_cast<uint32_t>(lake[0] * 320); x < static_cast<uint32_t>(lake[2] * 320); ++x, ++total)
            changed += map.pixels->At(x, y) != bare.pixels->At(x, y);
    EXPECT_EQ(changed, 0u) << "of " << total << " pixels of the lake";
    std::filesystem::remove_all(kymeCopy.folder);
}

// The grid flag draws the map grid's red lines over the same view, which has none without it (the
// view over the lake: the carts' red boards on the fields' roads would read as lines).
TEST(gfxdemoWorld, TheGridFlagAddsRedLines) {
    const World plain = DrawWorld("nogrid", "--look 96 108 --zoom 30 --heading 45 --size 320x240");
    SKIP_WITHOUT_OPENGL(plain);
    const World grid = DrawWorld("grid", "--look 96 108 --zoom 30 --heading 45 --size 320x240 --draw default,grid");
    ASSERT_TRUE(plain.pixels && grid.pixels) << plain.run.out << grid.run.out;
    EXPECT_EQ(plain.Share(IsLineRed), 0.0);
    EXPECT_GT(grid.Share(IsLineRed), 0.02);
}

// The demo's trade routes lie on the ground as dashed bands of their kinds: the road between the
// markets (dash, dot) and the farm's (dash, dot, dot) in the tan of the route texture over the
// fields, which show none without a route; the lake's lane as white foam seen through the water
// (the lake is small enough that every view over it has the lane in it; the fields have no foam).
bool IsRoad(gfx9::D3DCOLOR c) { return Red(c) > Green(c) + 10 && Red(c) > 100; }
bool IsFoam(gfx9::D3DCOLOR c) { return Blue(c) > Red(c) + 20 && Blue(c) >= 115 && Green(c) >= 80; }

TEST(gfxdemoWorld, TradeRoutesShowOnTheFieldsAndThroughTheLake) {
    const std::string pose = " --heading 0 --frames 10 --size 320x240";
    const World bare = DrawWorld("routes-bare", kLakeRoads + std::string("--look 40 40 --zoom 20") + pose);
    SKIP_WITHOUT_OPENGL(bare);
    const World road = DrawWorld("routes-road", kLakeRoads + std::string("--look 50 72 --zoom 20") + pose);
    const World farm = DrawWorld("routes-farm", kLakeRoads + std::string("--look 16 85 --zoom 12") + pose);
    const World lane = DrawWorld("routes-lane", kLakeRoads + std::string("--look 88 99 --zoom 12") + pose);
    for (const World* world : {&bare, &road, &farm, &lane}) ASSERT_TRUE(world->pixels) << world->run.out;
    EXPECT_LT(bare.Share(IsRoad), 0.0005);
    EXPECT_GT(road.Share(IsRoad), 0.004);
    EXPECT_GT(farm.Share(IsRoad), 0.003);
    EXPECT_LT(bare.Share(IsFoam), 0.0005);
    EXPECT_GT(lane.Share(IsWater), 0.5);
    EXPECT_GT(lane.Share(IsFoam), 0.005);
}

// The saved caravan on the farm road (near (33.6, 87.7)) is four carts in their red boards in the
// middle of the view, plain to see against the road's tan and the fields' green, which have no
// such red (drawn in a soldier's skin the carts were dark specks with the faction's black on them).
bool IsCartPaint(gfx9::D3DCOLOR c) { return Red(c) > 120 && Red(c) > Green(c) + 50; }

TEST(gfxdemoWorld, TheSavedCaravansCartsShowOnTheFarmRoad) {
    const World world = DrawWorld("caravan", kLakeRoads + "--look 33.6 87.7 --zoom 6 --heading 0 --frames 10 --size 320x240");
    SKIP_WITHOUT_OPENGL(world);
    ASSERT_TRUE(world.pixels) << world.run.out;
    EXPECT_GT(world.ShareIn(IsCartPaint, 0.25, 0.2, 0.6, 0.45), 0.01) << "no carts";
    EXPECT_EQ(world.ShareIn(IsCartPaint, 0.0, 0.55, 1.0, 1.0), 0.0) << "the road and fields below show the carts' red";
}

// At the foot of the ridge, facing it at zoom 1, the controller's terrain search lifts the eye
// (the printed normalized zoom is above 0) and the bank fills the lower half of the view.
TEST(gfxdemoWorld, TheCameraIsLiftedAtTheFootOfTheRidge) {
    const World world = DrawWorld("hill", "--look 56 44 --zoom 1 --heading 0 --size 320x240");
    SKIP_WITHOUT_OPENGL(world);
    ASSERT_TRUE(world.pixels) << world.run.out;
    EXPECT_GT(world.normalizedZoom, 0.1f) << world.run.out;
    for (uint32_t y = world.pixels->Height() / 2; y < world.pixels->Height(); ++y)
        for (uint32_t x = 0; x < world.pixels->Width(); ++x)
            ASSERT_FALSE(IsClear(world.pixels->At(x, y))) << x << ", " << y;
}

// A camera flight started before the frames carries the camera on: after a second the camera
// stands elsewhere and the picture differs from the first frame's.
TEST(gfxdemoWorld, ACameraPathFliesTheCameraAcrossTheFrames) {
    const std::string path = "--path '" + kData + "flight.xml' --size 320x240";
    const World first = DrawWorld("flight1", path + " --frames 1");
    SKIP_WITHOUT_OPENGL(first);
    const World last = DrawWorld("flight60", path + " --frames 60");
    ASSERT_TRUE(first.pixels && last.pixels) << first.run.out << last.run.out;
    EXPECT_GT(last.u - first.u, 10.0f) << first.run.out << last.run.out;
    EXPECT_GT(last.v - first.v, 10.0f);
    uint32_t differ = 0;
    for (uint32_t y = 0; y < first.pixels->Height(); ++y)
        for (uint32_t x = 0; x < first.pixels->Width(); ++x) differ += first.pixels->At(x, y) != last.pixels->At(x, y);
    EXPECT_GT(differ, first.pixels->Width() * first.pixels->Height() / 4);
}

// Options of the world picture that cannot be used are refused before anything starts.
TEST(gfxdemoWorld, RefusesUnusableWorldOptions) {
    for (const char* arguments : {"--headless --world --zoom 0", "--headless --world --look 1", "--headless --world --draw grid,nosuch",
                                  "--headless --zoom 3", "--world --zoom 3", "--headless --world --map x.map",
                                  "--headless --world --heading nan"}) {
        SCOPED_TRACE(arguments);
        EXPECT_EQ(RunTool("gfxdemo", std::string(arguments) + " 2>&1").exitCode, 2);
    }
    const World broken = DrawWorld("broken", "--path '" + kData + "missing.xml'");
    SKIP_WITHOUT_OPENGL(broken);
    EXPECT_EQ(broken.run.exitCode, 1) << broken.run.out;
}

}  // namespace gfxdemoworld

namespace gfxdemopictures {

// The independents' middle pasture at (12, 44) stands marked: its stone in the middle of the view
// and, 7 away all round, a ring of rocks and oaks, with the grass between them open.
TEST(gfxdemoWorld, APastureShowsItsStoneInARingOfProps) {
    const World world = DrawWorld("pasture", "--look 12 44 --zoom 30 --heading 0 --frames 10 --size 640x480");
    SKIP_WITHOUT_OPENGL(world);
    ASSERT_TRUE(world.pixels) << world.run.out;
    const auto prop = [](gfx9::D3DCOLOR c) { return !IsClear(c) && Green(c) <= Red(c) + 5 && Red(c) >= Blue(c); };
    EXPECT_GT(world.ShareIn(+prop, 0.47, 0.43, 0.53, 0.5), 0.5) << "no stone in the middle";
    EXPECT_LT(world.ShareIn(+prop, 0.56, 0.42, 0.62, 0.5), 0.05) << "the ground between stone and ring is grass";
    EXPECT_GT(world.ShareIn(+prop, 0.64, 0.3, 0.76, 0.7), 0.1) << "no ring east of the stone";
    EXPECT_GT(world.ShareIn(+prop, 0.2, 0.1, 0.45, 0.7), 0.1) << "no ring west of the stone";
    EXPECT_LT(world.ShareIn(+prop, 0.0, 0.8, 1.0, 1.0), 0.01) << "nothing beyond the ring";
}

}  // namespace gfxdemopictures
