#include <gtest/gtest.h>

#include <filesystem>
#include <cstring>
#include <fstream>
#include <iterator>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "SyntheticMap.h"
#include "ToolRun.h"
#include "game/map/KVMapFile.h"
#include "rv3/3d/terrain/RV3EntityTerrainPatch.h"
#include "rv3/3d/terrain/RV3EntityTerrainPatchType.h"
#include "rv3/3d/terrain/RV3TerrainEngine.h"
#include "rv3/files/RV3Buffer.h"
#include "rv3/xml/RV3XMLTree.h"

namespace {

namespace fs = std::filesystem;

std::string FileText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// A map file read whole through the game's reader.
struct MapOnDisk {
    explicit MapOnDisk(const fs::path& path) {
        const std::string bytes = FileText(path);
        file.WriteRaw(static_cast<uint32_t>(bytes.size()), bytes.data());
        file.Seek(0, 0);
        map.ReadAll(engine, factory, nullptr, std::numeric_limits<uint32_t>::max());
    }

    RV3TerrainEngine               engine;
    KVMapFile::TerrainPatchFactory factory{engine, nullptr};
    RV3Buffer                      file;
    KVMapFile                      map{file, "map"};
};

const KVMapFile::Patch& PatchAt(const KVMapFile& map, uint32_t column, uint32_t row) {
    for (const KVMapFile::Patch& patch : map.GetContents().patches)
        if (patch.Column() == column && patch.Row() == row) return patch;
    throw std::runtime_error("no patch");
}

const fs::path kSmall = fs::path(KESTRION_TEST_DATA_DIR) / "maps" / "small.xml";

}  // namespace

// The small described map goes through mkmap and comes back from mapdump as
// the same description.
TEST(MapTools, DescriptionRoundTripsThroughMkmapAndMapdump) {
    const fs::path out = fs::path(KESTRION_TEST_HOME) / "small.map";
    const ToolRunResult made = RunTool("mkmap", "--from '" + kSmall.string() + "' --out '" + out.string() + "' 2>&1");
    ASSERT_EQ(made.exitCode, 0) << made.out;
    const ToolRunResult dumped = RunTool("mapdump", "'" + out.string() + "' 2>&1");
    ASSERT_EQ(dumped.exitCode, 0) << dumped.out;

    // Both in the one written form, so layout and attribute order do not count.
    RV3XMLTree fixture, dump;
    fixture.LoadTextFromMemory(FileText(kSmall));
    dump.LoadTextFromMemory(dumped.out);
    std::ostringstream fixtureText, dumpText;
    fixture.WriteIndented(fixtureText, "", false);
    dump.WriteIndented(dumpText, "", false);
    EXPECT_EQ(dumpText.str(), fixtureText.str());

    // What mkmap worked out for each patch: the regions over it and the
    // named region holding its centre.
    MapOnDisk small(out);
    const KVMapFile::Contents& contents = small.map.GetContents();
    EXPECT_EQ(contents.patches.size(), 16u);
    EXPECT_EQ(PatchAt(small.map, 14, 7).pathRegions, std::vector<uint32_t>{1});
    // Region 13 ends where the patch begins: a point on that edge is the region's and the patch's.
    EXPECT_EQ(PatchAt(small.map, 15, 10).pathRegions, (std::vector<uint32_t>{13, 14, 17}));
    EXPECT_EQ(PatchAt(small.map, 15, 9).mapRegion, 3u);
    EXPECT_EQ(PatchAt(small.map, 16, 7).mapRegion, 7u);
    EXPECT_EQ(small.engine.samplesX, 33u);
    EXPECT_EQ(small.engine.GetPatch(17, 10), PatchAt(small.map, 17, 10).patch);
}

namespace {

// Makes the described map with mkmap and prints it back with mapdump: the same document, both in
// the one written form, so layout and attribute order do not count.
void ExpectRoundTrip(const fs::path& described, const fs::path& out) {
    const ToolRunResult made = RunTool("mkmap", "--from '" + described.string() + "' --out '" + out.string() + "' 2>&1");
    ASSERT_EQ(made.exitCode, 0) << made.out;
    const ToolRunResult dumped = RunTool("mapdump", "'" + out.string() + "' 2>&1");
    ASSERT_EQ(dumped.exitCode, 0) << dumped.out;
    RV3XMLTree fixture, dump;
    fixture.LoadTextFromMemory(FileText(described));
    dump.LoadTextFromMemory(dumped.out);
    std::ostringstream fixtureText, dumpText;
    fixture.WriteIndented(fixtureText, "", false);
    dump.WriteIndented(dumpText, "", false);
    EXPECT_EQ(dumpText.str(), fixtureText.str());
}

}  // namespace

// Terrain props, with their class, placement and render bits, and ambient
// sound regions, named or not, come back as described.
TEST(MapTools, PropsAndSoundRegionsRoundTripThroughMkmapAndMapdump) {
    const fs::path out = fs::path(KESTRION_TEST_HOME) / "props.map";
    ExpectRoundTrip(fs::path(KESTRION_TEST_DATA_DIR) / "maps" / "props.xml", out);
}

// Buildings, with their siege lines and a farm's eight plots, come back as described.
TEST(MapTools, BuildingsRoundTripThroughMkmapAndMapdump) {
    const fs::path out = fs::path(KESTRION_TEST_HOME) / "buildings.map";
    ExpectRoundTrip(fs::path(KESTRION_TEST_DATA_DIR) / "maps" / "buildings.xml", out);
    if (::testing::Test::HasFatalFailure()) return;

    MapOnDisk map(out);
    const std::vector<KVMapFile::Building>& buildings = map.map.GetContents().buildings;
    ASSERT_EQ(buildings.size(), 2u);
    ASSERT_NE(buildings[0].dummyBrigades[0].path, nullptr);
    EXPECT_FLOAT_EQ(buildings[0].dummyBrigades[0].path->LengthToEnd(), 2.0f);
    EXPECT_EQ(buildings[1].plots.size(), 8u);
}

// A mine is described, written and dumped as any building is, and the farm after it comes back
// whole.
TEST(MapTools, MinesRoundTripThroughMkmapAndMapdump) {
    const fs::path out = fs::path(KESTRION_TEST_HOME) / "mine.map";
    ExpectRoundTrip(fs::path(KESTRION_TEST_DATA_DIR) / "maps" / "mine.xml", out);
    if (::testing::Test::HasFatalFailure()) return;

    MapOnDisk map(out);
    const std::vector<KVMapFile::Building>& buildings = map.map.GetContents().buildings;
    ASSERT_EQ(buildings.size(), 2u);
    EXPECT_EQ(buildings[0].className, "mine");
    EXPECT_EQ(buildings[0].objectId, 320u);
    EXPECT_EQ(buildings[0].dummyBrigades.size(), 1u);
    EXPECT_EQ(buildings[1].plots.size(), 2u);
}

// A walled city with a gate onto land and one onto water, three parts and a
// siege line, a fort with its two trade nodes and a villa with its two node
// records, come back as described.
TEST(MapTools, CitiesAndFortsRoundTripThroughMkmapAndMapdump) {
    const fs::path out = fs::path(KESTRION_TEST_HOME) / "city.map";
    ExpectRoundTrip(fs::path(KESTRION_TEST_DATA_DIR) / "maps" / "city.xml", out);
    if (::testing::Test::HasFatalFailure()) return;

    MapOnDisk map(out);
    ASSERT_EQ(map.map.GetContents().cities.size(), 1u);
    const KVMapFile::City& city = map.map.GetContents().cities[0];
    EXPECT_EQ(city.parts.size(), 3u);
    ASSERT_EQ(city.corners.size(), 4u);
    EXPECT_TRUE(city.corners[0].gate);
    EXPECT_FALSE(city.corners[1].gate);
    EXPECT_EQ(city.highWall[0].typeName, "WallWhiteTall");
    ASSERT_EQ(map.map.GetContents().buildings.size(), 2u);
    EXPECT_EQ(map.map.GetContents().buildings[0].tradeNodes.size(), 2u);
    // A villa's two node records are written and read like a fort's.
    EXPECT_EQ(map.map.GetContents().buildings[1].className, "villa");
    EXPECT_EQ(map.map.GetContents().buildings[1].tradeNodes.size(), 2u);
}

// Raid nodes, one with a shore landing and a target named twice, one with neither, come back as
// described, and the map file holds their records.
TEST(raidnodeMapTools, NodesRoundTripThroughMkmapAndMapdump) {
    const fs::path out = fs::path(KESTRION_TEST_HOME) / "raidnodes.map";
    ExpectRoundTrip(fs::path(KESTRION_TEST_DATA_DIR) / "maps" / "raidnodes.xml", out);
    if (::testing::Test::HasFatalFailure()) return;

    MapOnDisk map(out);
    const std::vector<KVMapFile::RaidNode>& nodes = map.map.GetContents().raidNodes;
    ASSERT_EQ(nodes.size(), 2u);
    EXPECT_EQ(nodes[0].name, "Cape \xc3\x86gis");
    EXPECT_EQ(nodes[0].landingRegionId, 2u);
    EXPECT_EQ(nodes[0].landingPoint, (KVMapFile::Point{3.5f, 1.25f}));
    EXPECT_EQ(nodes[0].targets, (std::vector<uint32_t>{300, 300}));
    EXPECT_EQ(nodes[1].landingRegionId, 0u);
    EXPECT_TRUE(nodes[1].targets.empty());
}

// Without a description every patch still names a named region: one over the
// whole terrain.
// A path region's ground: the builder sets the ground inside the region (flat past the bank,
// the hills' own height on its outline), lays water over ground set below the water, and
// mapdump tells the ground back, leaving out the water it made.
TEST(MapTools, ARegionsGroundShapesTheTerrainAndRoundTrips) {
    const fs::path out = fs::path(KESTRION_TEST_HOME) / "ground.map";
    ExpectRoundTrip(fs::path(KESTRION_TEST_DATA_DIR) / "maps" / "ground.xml", out);

    MapOnDisk map(out);
    const RV3EntityTerrainPatchType* east = map.engine.GetPatch(1, 0)->GetPatchType();
    EXPECT_EQ(east->GetHeightSample(16, 8), -150) << "the lake's floor at its centre, 1.5 down";
    EXPECT_EQ(east->GetHeightSample(16, 24), 600) << "the knoll's top, 6 up";
    EXPECT_EQ(east->GetHeightSample(8, 0), terrainmap::HillSample(40.0f, 0.0f, 16)) << "the lake's outline";
    EXPECT_EQ(map.engine.GetPatch(0, 0)->GetPatchType()->GetHeightSample(16, 16), terrainmap::HillSample(16.0f, 16.0f, 16));

    // Two triangles over the lake's four corners at the water's height, the world's x along the map's second axis.
    const auto& regions = map.map.GetContents().pathRegions;
    ASSERT_EQ(regions.size(), 3u);
    EXPECT_TRUE(regions[0].waterPolygons.empty());
    EXPECT_TRUE(regions[2].waterPolygons.empty()) << "ground above the water gets none";
    ASSERT_EQ(regions[1].waterPolygons.size(), 6u);
    float corner[3];
    std::memcpy(corner, regions[1].waterPolygons[2].data(), sizeof corner);
    EXPECT_EQ(corner[0], 16.0f);
    EXPECT_FLOAT_EQ(corner[1], 0.11f);
    EXPECT_EQ(corner[2], 64.0f);
}

// A ground cut into pieces of one height is one ground: it runs on flat across the pieces'
// shared edge and eases to the hills only at its outline, also where it meets other land.
TEST(MapTools, PiecesOfOneGroundMeetWithoutABank) {
    const fs::path out = fs::path(KESTRION_TEST_HOME) / "groundjoin.map";
    ExpectRoundTrip(fs::path(KESTRION_TEST_DATA_DIR) / "maps" / "groundjoin.xml", out);

    MapOnDisk map(out);
    const RV3EntityTerrainPatchType* patch = map.engine.GetPatch(0, 0)->GetPatchType();
    const struct {
        uint32_t    i, j;
        const char* where;
    } flat[] = {{16, 8, "the first piece beside the join"}, {17, 8, "the second piece beside the join"}};
    for (const auto& at : flat) EXPECT_EQ(patch->GetHeightSample(at.i, at.j), 600) << at.where;
    EXPECT_EQ(patch->GetHeightSample(16, 0), terrainmap::HillSample(16.0f, 0.0f, 16)) << "the outline at the map's edge";
    EXPECT_LT(patch->GetHeightSample(8, 16), 300) << "the bank down to the fields";
}

TEST(MapTools, SyntheticMapsCarryOneWorldRegion) {
    const fs::path out = fs::path(KESTRION_TEST_HOME) / "map2x1.map";
    const ToolRunResult run = RunTool("mkmap", "--patches 2x1 --samples 5 --out '" + out.string() + "' 2>&1");
    ASSERT_EQ(run.exitCode, 0) << run.out;
    MapOnDisk map(out);
    ASSERT_EQ(map.map.GetContents().mapRegions.size(), 1u);
    EXPECT_EQ(map.map.GetContents().mapRegions[0].name, "world");
    EXPECT_EQ(PatchAt(map.map, 1, 0).mapRegion, 1u);
    EXPECT_TRUE(map.map.GetContents().pathRegions.empty());
}

// Bad arguments, bad descriptions and damaged maps end the tools with a message.
TEST(MapTools, RefusesBadInput) {
    const fs::path home(KESTRION_TEST_HOME);
    EXPECT_EQ(RunTool("mkmap", "--samples 34 --out /dev/null 2>/dev/null").exitCode, 2);
    EXPECT_EQ(RunTool("mkmap", "--patches 3 --out /dev/null 2>/dev/null").exitCode, 2);
    for (const char* spacing : {"inf", "nan", "1e-30", "0"})
        EXPECT_EQ(RunTool("mkmap", std::string("--spacing ") + spacing + " --out /dev/null 2>/dev/null").exitCode, 2)
            << spacing;
    EXPECT_EQ(RunTool("mapdump", "2>/dev/null").exitCode, 2);

    const struct {
        const char* text;
        const char* message;
    } descriptions[] = {
        {"<map/>", "The description has no <terrain>."},
        {"<map><terrain samples='33' bits='16' spacing='1' heightscale='1' columns='0-1' rows='0' "
         "textures='snow'/></map>",
         "The terrain builder makes textures \"grass sand rock\", not \"snow\"."},
        {"<map><terrain samples='5' bits='16' spacing='1' heightscale='1' columns='0' rows='0'/>"
         "<pathregion id='1' flags='1' centre='0 0' radius='1' points='0 0 1 1'/></map>",
         "Path region 1 needs 3 to 255 points."},
        {"<map><terrain samples='5' bits='16' spacing='1' heightscale='1' columns='0-1' rows='0'/>"
         "<mapregion id='2' name='x' points='0 0 4 0 4 4 0 4'/></map>",
         "Patch (1, 0) lies in no named map region."},
        {"<map><terrain samples='5' bits='16' spacing='x' heightscale='1' columns='0' rows='0'/></map>",
         "'x' is not a number in terrain's spacing."},
        {"<map><terrain samples='5' bits='16' spacing='1' heightscale='1' columns='0' rows='0'/>"
         "<pathregion id='1' flags='2' centre='2 2' radius='2' points='0 0 4 0 4 4' ground='deep'/></map>",
         "'deep' is not a number in pathregion's ground."},
        {"<map><terrain samples='5' bits='16' spacing='1' heightscale='1' columns='0' rows='0'/>"
         "<building class='fort' type='f' id='1' at='1 1' region='1' entrance='1 1'><node id='2' offset='0 0'/>"
         "</building></map>",
         "A fort or a villa has two trade nodes."},
        {"<map><terrain samples='5' bits='16' spacing='1' heightscale='1' columns='0' rows='0'/>"
         "<city name='c' key='k' id='1' at='1 1' region='1' wall='loftmesh w'/></map>",
         "A city's wall is three pairs of class and type."},
        // What the map reader refuses is refused where the description is read, naming the field.
        {"<map><terrain samples='5' bits='16' spacing='1e-30' heightscale='1' columns='0' rows='0'/></map>",
         "The terrain's spacing must be from 0.01 to 1000."},
        {"<map><terrain samples='5' bits='16' spacing='inf' heightscale='1' columns='0' rows='0'/></map>",
         "'inf' is not a finite number in terrain's spacing."},
        {"<map><terrain samples='5' bits='16' spacing='1' heightscale='nan' columns='0' rows='0'/></map>",
         "'nan' is not a finite number in terrain's heightscale."},
        {"<map><terrain samples='5' bits='16' spacing='1' heightscale='1' columns='0' rows='0'/>"
         "<pathregion id='1' flags='1' centre='2 2' radius='inf' points='0 0 4 0 4 4'/></map>",
         "'inf' is not a finite number in pathregion's radius."},
        {"<map><terrain samples='5' bits='16' spacing='1' heightscale='1' columns='0' rows='0'/>"
         "<pathregion id='1' flags='1' centre='2 2' radius='2' points='0 0 4 NaN 4 4'/></map>",
         "'NaN' is not a finite number in pathregion's points."},
        {"<map><terrain samples='5' bits='16' spacing='1' heightscale='1' columns='0' rows='0'/>"
         "<soundregion at='1 1' radius='2' sound='256'/></map>",
         "An ambient sound region's sound is a byte."},
        {"<map><terrain samples='5' bits='16' spacing='1' heightscale='1' columns='0' rows='0'/>"
         "<prop type='oak' id='9' at='1 1' scale='1 nan 1'/></map>",
         "'nan' is not a finite number in prop's scale."},
        {"<map><terrain samples='5' bits='16' spacing='1' heightscale='1' columns='0' rows='0'/>"
         "<building type='hall' id='1' at='-infinity 1' region='1' entrance='1 1'/></map>",
         "'-infinity' is not a finite number in building's at."},
    };
    for (const auto& d : descriptions) {
        SCOPED_TRACE(d.text);
        const fs::path description = home / "bad.xml";
        std::ofstream(description) << d.text;
        const ToolRunResult run =
            RunTool("mkmap", "--from '" + description.string() + "' --out '" + (home / "bad.map").string() + "' 2>&1");
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_NE(run.out.find(d.message), std::string::npos) << run.out;
    }

    // mkmap writes what it is told; the reader refuses a region id given twice.
    const fs::path repeated = home / "repeated.xml";
    std::ofstream(repeated) << "<map><terrain samples='3' bits='8' spacing='1' heightscale='1' columns='0-1' rows='0'/>"
                               "<pathregion id='1' flags='5' centre='1 1' radius='1.5' points='0 0 2 0 2 2 0 2'/>"
                               "<pathregion id='1' flags='2' centre='3 1' radius='1.5' points='2 0 4 0 4 2 2 2'/>"
                               "</map>";
    const fs::path repeatedMap = home / "repeated.map";
    ASSERT_EQ(RunTool("mkmap", "--from '" + repeated.string() + "' --out '" + repeatedMap.string() + "' 2>&1").exitCode,
              0);
    const ToolRunResult repeatedDump = RunTool("mapdump", "'" + repeatedMap.string() + "' 2>&1");
    EXPECT_EQ(repeatedDump.exitCode, 1);
    EXPECT_NE(repeatedDump.out.find("Two path regions share the id 1."), std::string::npos) << repeatedDump.out;

    // A map whose height scale is no number (written here over a good map's header) is refused by mapdump.
    std::string nanScale = FileText(repeatedMap);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    std::memcpy(nanScale.data() + 24, &nan, 4);
    const fs::path nanScaleMap = home / "nan-scale.map";
    std::ofstream(nanScaleMap, std::ios::binary) << nanScale;
    const ToolRunResult nanDump = RunTool("mapdump", "'" + nanScaleMap.string() + "' 2>&1");
    EXPECT_EQ(nanDump.exitCode, 1);
    EXPECT_NE(nanDump.out.find("Its height scale is nan;"), std::string::npos) << nanDump.out;

    const fs::path damaged = home / "damaged.map";
    std::ofstream(damaged, std::ios::binary) << "FMVK";
    const ToolRunResult dumped = RunTool("mapdump", "'" + damaged.string() + "' 2>&1");
    EXPECT_EQ(dumped.exitCode, 1);
    EXPECT_NE(dumped.out.find("Invalid header."), std::string::npos) << dumped.out;
}
