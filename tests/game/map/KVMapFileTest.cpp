#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "OldMapBytes.h"
#include "SyntheticMap.h"
#include "game/map/KVMapFile.h"
#include "rv3/2d/RV3LineSegment.h"
#include "rv3/3d/terrain/RV3EntityTerrainPatch.h"
#include "rv3/3d/terrain/RV3TerrainEngine.h"
#include "rv3/core/RV3Exception.h"
#include "rv3/files/RV3Buffer.h"

namespace {

using Bytes = std::vector<uint8_t>;

Bytes BytesOf(RV3Buffer& buffer) {
    return Bytes(buffer.GetBuffer(), buffer.GetBuffer() + buffer.GetSize());
}

// A map read back: the factory clears the engine's patches before its types go.
struct ReadMap {
    RV3TerrainEngine               engine;
    KVMapFile::TerrainPatchFactory factory{engine, nullptr};
    RV3Buffer                      file;
    KVMapFile                      map{file, "test.map"};
};

constexpr uint32_t kGroundCoverTypes = 3;

void ReadBytes(const Bytes& bytes, ReadMap& read) {
    read.file.WriteRaw(static_cast<uint32_t>(bytes.size()), bytes.data());
    read.file.Seek(0, 0);
    read.map.ReadAll(read.engine, read.factory, nullptr, kGroundCoverTypes);
}

std::string ReadError(const Bytes& bytes) {
    ReadMap read;
    try {
        ReadBytes(bytes, read);
    } catch (const RV3Exception& e) {
        return e.what();
    }
    return "(read)";
}

KVMapFile::PathRegion Square(uint32_t id, uint32_t flags, float x0, float z0, float size) {
    KVMapFile::PathRegion region;
    region.id = id;
    region.flags = flags;
    region.outline = {{x0, z0}, {x0 + size, z0}, {x0 + size, z0 + size}, {x0, z0 + size}};
    region.hasCentre = true;
    region.centre = {x0 + size / 2, z0 + size / 2};
    region.radius = size * 0.7071f;
    return region;
}

// Two patches side by side with a path region each, links both ways, one
// named region, a base record, ground cover with an empty group and a
// season-shade mask on the first patch.
KVMapFile::Contents SmallContents(uint32_t samples, float spacing) {
    const float side = static_cast<float>(samples - 1) * spacing;
    KVMapFile::Contents contents;
    contents.pathRegions = {Square(10, 1, 0, 0, side), Square(11, 5, side, 0, side)};
    KVMapFile::WaterPolygon water{};
    for (uint8_t k = 0; k < 16; ++k) water[k] = static_cast<uint8_t>(k * 17);
    contents.pathRegions[1].waterPolygons = {water};
    contents.links = {{10, 11, 1}, {11, 10, 7}};
    KVMapFile::MapRegion region;
    region.id = 4;
    region.name = "Lowlands";
    region.titleKey = "MapRegionLowlands";
    region.outline = {{0, 0}, {2 * side, 0}, {2 * side, side}, {0, side}};
    region.fogRuns = {{0, 0, 15}, {3, 2, 9}};
    contents.mapRegions = {region};
    contents.bases = {{900, {{901, 1.5f}, {902, -2.0f}}}};
    KVMapFile::Patch first;
    first.key = RV3TerrainEngine::PatchKey(0, 0);
    first.pathRegions = {10};
    first.groundCover = {{2, {{1, 3, 4, 0x20}, {0, 31, 0, 0x40}}}, {1, {}}};
    first.seasonShadeMask.assign((samples / 2) * (samples / 2), 0x0F);
    first.mapRegion = 4;
    KVMapFile::Patch second;
    second.key = RV3TerrainEngine::PatchKey(1, 0);
    second.pathRegions = {10, 11};
    second.mapRegion = 4;
    contents.patches = {first, second};
    return contents;
}

// Two synthetic patches side by side, 0.36 apart, as the small contents describe.
struct TwoPatches {
    TwoPatches(uint32_t samples, uint32_t bits) {
        terrainmap::SyntheticMapOptions options;
        options.columns = 2;
        options.rows = 1;
        options.samples = samples;
        options.bits = bits;
        options.spacing = 0.36f;
        terrainmap::BuildSyntheticTerrain(options, engine, types);
    }
    ~TwoPatches() { engine.ClearPatches(); }

    // The map written; empty when the writer refuses.
    Bytes Write(const KVMapFile::Contents& contents) {
        RV3Buffer buffer;
        if (!KVMapFile::Write(buffer, contents, engine)) return {};
        return BytesOf(buffer);
    }

    terrainmap::PatchTypeList types;
    RV3TerrainEngine          engine;
};

Bytes WriteMap(const KVMapFile::Contents& contents, uint32_t samples = 33, uint32_t bits = 16) {
    const Bytes written = TwoPatches(samples, bits).Write(contents);
    EXPECT_FALSE(written.empty());
    return written;
}

// A map of an older version whose blocks are all empty but for two links.
Bytes EmptyMapOfVersion(uint32_t version, uint32_t compiledFlag) {
    const std::string bytes = oldmaps::OldMapBytes(version, {}, {{1, 2, 0}, {2, 1, 1}}, compiledFlag);
    return Bytes(bytes.begin(), bytes.end());
}

// Offsets into a written map of the small contents with 3-sample patches.
constexpr std::size_t kPathRegionsAt = 33;  // after the header
constexpr std::size_t kCitiesAt = 189;      // after two regions (57 and 73 bytes) and two links
constexpr std::size_t kMapRegionAt = 209;   // the record after the ignored word and the count
constexpr std::size_t kPropsAt = 314;

void PutU32(Bytes& bytes, std::size_t at, uint32_t value) {
    std::memcpy(bytes.data() + at, &value, 4);
}

// The first patch record: it follows the patch count 2 and starts with key
// 0, type 1, one path region, region 10.
std::size_t FirstPatchAt(const Bytes& bytes) {
    const uint32_t start[] = {2, 0, 1, 1, 10};
    for (std::size_t at = 0; at + sizeof start <= bytes.size(); ++at)
        if (std::memcmp(bytes.data() + at, start, sizeof start) == 0) return at + 4;
    ADD_FAILURE() << "no patch record";
    return 0;
}

}  // namespace

// Every block the writer writes comes back as it was, and what was read
// writes out to the same bytes.
TEST(KVMapFile, RecordsAndTerrainReadBackToTheSameBytes) {
    const KVMapFile::Contents contents = SmallContents(33, 0.36f);
    const Bytes written = WriteMap(contents);

    ReadMap read;
    ReadBytes(written, read);
    const KVMapFile::Contents& back = read.map.GetContents();
    EXPECT_EQ(back.header.version, 54u);
    EXPECT_EQ(back.header.patchWidth, 33u);
    EXPECT_EQ(read.engine.samplesX, 33u);
    EXPECT_FLOAT_EQ(read.engine.spacing, 0.36f);
    ASSERT_EQ(back.pathRegions.size(), 2u);
    EXPECT_EQ(back.pathRegions[1].id, 11u);
    EXPECT_EQ(back.pathRegions[1].flags, 5u);
    EXPECT_EQ(back.pathRegions[1].outline, contents.pathRegions[1].outline);
    EXPECT_TRUE(back.pathRegions[1].hasCentre);
    EXPECT_FLOAT_EQ(back.pathRegions[1].radius, contents.pathRegions[1].radius);
    ASSERT_EQ(back.pathRegions[1].waterPolygons.size(), 1u);
    EXPECT_EQ(back.pathRegions[1].waterPolygons[0][15], 255);
    ASSERT_EQ(back.links.size(), 2u);
    EXPECT_EQ(back.links[1].edge, 7);  // kept as written; the loader wraps it
    ASSERT_EQ(back.mapRegions.size(), 1u);
    EXPECT_EQ(back.mapRegions[0].name, "Lowlands");
    EXPECT_EQ(back.mapRegions[0].titleKey, "MapRegionLowlands");
    EXPECT_EQ(back.mapRegions[0].secondKey, "");
    EXPECT_EQ(back.mapRegions[0].fogRuns, contents.mapRegions[0].fogRuns);
    ASSERT_EQ(back.bases.size(), 1u);
    EXPECT_EQ(back.bases[0].bases[1].baseId, 902u);
    EXPECT_FLOAT_EQ(back.bases[0].bases[1].value, -2.0f);

    ASSERT_EQ(back.patches.size(), 2u);
    const KVMapFile::Patch& first = back.patches[0];
    EXPECT_EQ(first.pathRegions, std::vector<uint32_t>{10});
    // The empty ground-cover group is dropped; a 33-sample patch has a 16 x 16 mask.
    ASSERT_EQ(first.groundCover.size(), 1u);
    EXPECT_EQ(first.groundCover[0].typeIndex, 2u);
    EXPECT_EQ(first.groundCover[0].instances[1].cellX, 31);
    EXPECT_EQ(first.groundCover[0].instances[1].flags, 0x40);
    EXPECT_EQ(first.seasonShadeMask.size(), 256u);
    EXPECT_TRUE(back.patches[1].seasonShadeMask.empty());
    EXPECT_EQ(back.patches[1].Column(), 1u);
    ASSERT_NE(first.patch, nullptr);
    EXPECT_EQ(read.engine.GetPatch(0, 0), first.patch);
    EXPECT_EQ(read.map.FindPatchType(2), back.patches[1].patch->GetPatchType());

    // Written again, the map is the one first written less its empty group.
    KVMapFile::Contents withoutEmptyGroup = contents;
    withoutEmptyGroup.patches[0].groundCover.pop_back();
    RV3Buffer again;
    ASSERT_TRUE(KVMapFile::Write(again, back, read.engine));
    EXPECT_TRUE(BytesOf(again) == WriteMap(withoutEmptyGroup));
}

// Props keep their placement and flags through a write and a read; older
// records lack the ID (before 46) and the render flags (before 47).
TEST(KVMapFile, PropRecordsOfEachVersion) {
    KVMapFile::Prop tree;
    tree.className = "terrainprop";
    tree.typeName = "oak";
    tree.objectId = 0x80000123u;
    tree.position = {12.5f, -3.0f};
    tree.scale = {1.0f, 2.0f, 0.5f};
    tree.rotation = 1.25f;
    tree.height = 7.0f;
    tree.renderFlag1 = false;
    tree.renderFlag2 = true;
    KVMapFile::Prop rock = tree;
    rock.typeName = "rock";
    rock.renderFlag1 = true;

    KVMapFile::Contents contents = SmallContents(3, 0.36f);
    contents.props = {tree, rock};
    contents.patches[0].groundCover.pop_back();  // an empty group is not read back
    const Bytes written = WriteMap(contents, 3, 8);
    ReadMap read;
    ReadBytes(written, read);
    const std::vector<KVMapFile::Prop>& props = read.map.GetContents().props;
    ASSERT_EQ(props.size(), 2u);
    EXPECT_EQ(props[0].className, "terrainprop");
    EXPECT_EQ(props[0].typeName, "oak");
    EXPECT_TRUE(props[0].hasId);
    EXPECT_EQ(props[0].objectId, 0x80000123u);
    EXPECT_EQ(props[0].position, tree.position);
    EXPECT_EQ(props[0].scale, tree.scale);
    EXPECT_FLOAT_EQ(props[0].rotation, 1.25f);
    EXPECT_FLOAT_EQ(props[0].height, 7.0f);
    EXPECT_FALSE(props[0].renderFlag1);
    EXPECT_TRUE(props[0].renderFlag2);
    EXPECT_TRUE(props[1].renderFlag1);
    RV3Buffer again;
    ASSERT_TRUE(KVMapFile::Write(again, read.map.GetContents(), read.engine));
    EXPECT_TRUE(BytesOf(again) == written);

    const struct {
        uint32_t version;
        bool     hasId;
        bool     flags;
    } cases[] = {{45, false, false}, {46, true, false}, {47, true, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "version " << c.version);
        const std::string bytes = oldmaps::OldMapBytes(c.version, {}, {}, 1, {tree, rock});
        ReadMap old;
        ReadBytes(Bytes(bytes.begin(), bytes.end()), old);
        const std::vector<KVMapFile::Prop>& oldProps = old.map.GetContents().props;
        ASSERT_EQ(oldProps.size(), 2u);
        EXPECT_EQ(oldProps[1].typeName, "rock");
        EXPECT_EQ(oldProps[1].hasId, c.hasId);
        EXPECT_EQ(oldProps[1].objectId, c.hasId ? 0x80000123u : 0u);
        EXPECT_EQ(oldProps[1].position, tree.position);
        EXPECT_FLOAT_EQ(oldProps[1].height, 7.0f);
        EXPECT_EQ(oldProps[1].renderFlag1, c.flags);
        EXPECT_EQ(oldProps[1].renderFlag2, c.flags);
        // Cut inside the last record, the map is refused.
        const std::string cut = bytes.substr(0, bytes.size() - 20 - 4);
        EXPECT_NE(ReadError(Bytes(cut.begin(), cut.end())), "(read)");
    }
}

// Older maps lack whole blocks and fields; each gate opens at its version.
TEST(KVMapFile, VersionGates) {
    {
        SCOPED_TRACE("version 4: no grid values, links read without an edge");
        ReadMap read;
        read.engine.samplesX = 17;
        ReadBytes(EmptyMapOfVersion(4, 0), read);
        EXPECT_FALSE(read.map.GetContents().header.hasGrid);
        EXPECT_EQ(read.engine.samplesX, 17u);
        ASSERT_EQ(read.map.GetContents().links.size(), 2u);
        EXPECT_EQ(read.map.GetContents().links[1].regionA, 2u);
        EXPECT_EQ(read.map.GetContents().links[1].regionB, 1u);
    }
    const struct {
        uint32_t    version;
        uint32_t    compiledFlag;
        const char* error;  // null: the map reads
    } cases[] = {
        {22, 0, nullptr},
        {33, 0, nullptr},  // the flag is only checked from 34 on
        {34, 0, "Kestrion cannot load source map files."},
        {34, 1, nullptr},
        {53, 1, nullptr},
        {54, 7, nullptr},
        {55, 1, "Cannot load map file. Map version (55) is newer then expected (54)."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "version " << c.version << ", flag " << c.compiledFlag);
        const std::string error = ReadError(EmptyMapOfVersion(c.version, c.compiledFlag));
        EXPECT_EQ(error, c.error ? c.error : "(read)");
    }
    {
        SCOPED_TRACE("version 22 keeps the link's edge byte");
        ReadMap read;
        ReadBytes(EmptyMapOfVersion(22, 0), read);
        EXPECT_EQ(read.map.GetContents().links[1].edge, 1);
        EXPECT_FLOAT_EQ(read.engine.heightScale, 0.5f);
    }
}

// Damage the reader must refuse with a message before it trusts anything.
TEST(KVMapFile, DamagedMapsAreRefusedWithTheirMessage) {
    const Bytes good = WriteMap(SmallContents(3, 0.36f), 3, 8);
    ASSERT_EQ(ReadError(good), "(read)");
    const std::size_t patchAt = FirstPatchAt(good);
    // In the first patch: key, type, region count and one region, group
    // count, the first group's type index.
    const std::size_t groupIndexAt = patchAt + 20;
    // The map region id after the groups (one of two instances, one empty), the mask flag and mask.
    const std::size_t patchMapRegionAt = groupIndexAt + 8 + 12 + 8 + 1 + 1;
    const std::string prefix = "Error loading map 'test.map'. ";

    const struct {
        const char*                 what;
        std::function<void(Bytes&)> damage;
        std::string                 message;
    } cases[] = {
        {"magic", [](Bytes& b) { b[0] = 'X'; }, "Error loading map 'test.map'.  Invalid header."},
        {"unknown patch type", [&](Bytes& b) { PutU32(b, patchAt + 4, 77); },
         "Error loading map file. Unknown patch ID: 77."},
        {"ground-cover index", [&](Bytes& b) { PutU32(b, groupIndexAt, kGroundCoverTypes); },
         "Groundcover index exceeds number of defined types. Map file will need to be rebuilt."},
        {"unknown named region", [&](Bytes& b) { PutU32(b, patchMapRegionAt, 5); },
         "Error loading patch (0, 0). Region not found (5)."},
        {"unknown path region", [&](Bytes& b) { PutU32(b, patchAt + 12, 12); },
         "Error loading patch (0, 0). Path region not found (12)."},
        {"too many patch regions", [&](Bytes& b) { PutU32(b, patchAt + 8, 101); },
         "Error loading patch (0, 0). It names 101 path regions, more than 100."},
        {"region of two points", [](Bytes& b) { b[kPathRegionsAt + 4 + 8] = 2; },
         prefix + "Path region 10 has 2 points; a region needs at least 3."},
        {"absurd region count", [](Bytes& b) { PutU32(b, kPathRegionsAt, 0x7FFFFFFF); },
         prefix + "The count of 2147483647 path regions runs past the end of the map."},
        {"absurd water polygon count", [](Bytes& b) { PutU32(b, kPathRegionsAt + 4 + 53, 0xFFFFFFFF); },
         prefix + "The count of 4294967295 water polygons runs past the end of the map."},
        {"absurd string length", [](Bytes& b) { PutU32(b, kMapRegionAt + 4, 0x7FFFFFF0); },
         prefix + "A string of 2147483632 bytes in its named map regions runs past the end of the map."},
        {"negative string length", [](Bytes& b) { PutU32(b, kMapRegionAt + 4, 0xFFFFFFFF); },
         prefix + "A string of -1 bytes in its named map regions runs past the end of the map."},
        {"absurd fog run count", [](Bytes& b) { PutU32(b, kMapRegionAt + 4 + 12 + 21 + 4 + 36, 0x10000000); },
         prefix + "The count of 268435456 fog runs runs past the end of the map."},
        {"absurd city count", [](Bytes& b) { PutU32(b, kCitiesAt, 0x10000000); },
         prefix + "The count of 268435456 cities runs past the end of the map."},
        {"absurd building count", [](Bytes& b) { PutU32(b, kCitiesAt + 4, 0x10000000); },
         prefix + "The count of 268435456 buildings runs past the end of the map."},
        {"absurd sound region count", [](Bytes& b) { PutU32(b, kCitiesAt + 8, 0x10000000); },
         prefix + "The count of 268435456 ambient sound regions runs past the end of the map."},
        {"absurd prop count", [](Bytes& b) { PutU32(b, kPropsAt, 0x7FFFFFFF); },
         prefix + "The count of 2147483647 terrain props runs past the end of the map."},
        {"absurd raid node count", [](Bytes& b) { PutU32(b, kPropsAt + 4, 0x10000000); },
         prefix + "The count of 268435456 raid nodes runs past the end of the map."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Bytes bytes = good;
        c.damage(bytes);
        EXPECT_EQ(ReadError(bytes), c.message);
    }
}

// Links, patch lists and saved records name regions by id: a map holding a
// second region under an id is refused, naming the id.
TEST(KVMapFile, RepeatedRegionIdsAreRefusedNamingTheId) {
    const struct {
        const char*                                 what;
        std::function<void(KVMapFile::Contents&)> repeat;
        std::string                                 message;
    } cases[] = {
        {"path region", [](KVMapFile::Contents& c) { c.pathRegions[1].id = 10; },
         "Error loading map 'test.map'. Two path regions share the id 10."},
        {"named map region",
         [](KVMapFile::Contents& c) {
             c.mapRegions.push_back(c.mapRegions[0]);
             c.mapRegions[1].name = "Highlands";
         },
         "Error loading map 'test.map'. Two named map regions share the id 4."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        KVMapFile::Contents contents = SmallContents(3, 0.36f);
        c.repeat(contents);
        EXPECT_EQ(ReadError(WriteMap(contents, 3, 8)), c.message);
    }
}

// A map cut anywhere (at every block and record boundary, and inside every
// record) is refused; nothing is read past its end.
TEST(KVMapFile, MapsCutAnywhereAreRefused) {
    const Bytes good = WriteMap(SmallContents(3, 0.36f), 3, 8);
    ASSERT_EQ(ReadError(good), "(read)");
    for (std::size_t size = 0; size < good.size(); ++size) {
        const std::string error = ReadError(Bytes(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(size)));
        EXPECT_NE(error, "(read)") << "cut at " << size;
    }
}

// Stored tessellations address vertices by 16-bit sample offsets: a grid
// whose last sample lies past them is refused before anything else is read.
TEST(KVMapFile, GridsBeyondSixteenBitOffsetsAreRefused) {
    const Bytes written = WriteMap(SmallContents(3, 0.36f), 3, 8);
    const struct {
        uint32_t width, depth;
        int8_t   bits;
        bool     refused;
    } cases[] = {{181, 181, 16, false}, {182, 182, 16, true}, {65, 257, 16, false},
                 {256, 256, 8, false},  {257, 257, 8, true},  {2, 65, 16, true}};
    const std::string message = "Error loading map 'test.map'. The map's patch grid values are out of range.";
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.depth << ", " << int(c.bits) << " bits");
        Bytes bytes = written;
        PutU32(bytes, 12, c.width);
        PutU32(bytes, 16, c.depth);
        std::memcpy(bytes.data() + 28, &c.bits, 1);
        EXPECT_EQ(ReadError(bytes) == message, c.refused);
    }
}

// The writer refuses records its fields cannot hold rather than write a map
// the reader would take differently.
TEST(KVMapFile, WriterRefusesRecordsBeyondTheirFields) {
    TwoPatches terrain(3, 8);
    KVMapFile::Contents contents = SmallContents(3, 0.36f);
    contents.patches[0].seasonShadeMask.resize(3);
    EXPECT_TRUE(terrain.Write(contents).empty());
    contents = SmallContents(3, 0.36f);
    contents.pathRegions[0].outline.resize(256);
    EXPECT_TRUE(terrain.Write(contents).empty());
    contents = SmallContents(3, 0.36f);
    contents.patches[1].pathRegions.assign(101, 10);
    EXPECT_TRUE(terrain.Write(contents).empty());
}

namespace {

// A plain building with two siege lines (one on water along a line, one on
// land without a path but with three points), and a farm of eight plots.
std::vector<KVMapFile::Building> SampleBuildings() {
    KVMapFile::Building plain;
    plain.className = "building";
    plain.typeName = "residential";
    plain.nameKey = "BuildingName_Hall";
    plain.objectId = 4321;
    plain.position = {12.0f, 7.5f};
    plain.regionId = 10;
    plain.entrance = {11.0f, 7.5f};
    plain.entranceDir = {-1.0f, 0.0f};
    plain.heading = 0.25f;
    plain.height = 3.5f;
    plain.renderFlag1 = true;
    auto line = std::make_shared<RV3LineSegment>();
    line->SetPoints(1.0f, 2.0f, 9.0f, 2.0f);
    KVMapFile::DummyBrigade water;
    water.objectId = 77;
    water.water = true;
    water.path = line;
    KVMapFile::DummyBrigade land;
    land.objectId = 78;
    land.points = {{1.0f, 2.0f, 3.0f}, {4.0f, 5.0f, 6.0f}, {7.0f, 8.0f, 9.0f}};
    plain.dummyBrigades = {water, land};

    KVMapFile::Building farm;
    farm.className = "farm";
    farm.typeName = "wheatfarm";
    farm.objectId = 4322;
    farm.position = {20.0f, 30.0f};
    farm.regionId = 11;
    for (uint16_t k = 0; k < 8; ++k)
        farm.plots.push_back({1.44f * k, 2.88f, static_cast<uint16_t>(k * 4), 9, static_cast<uint8_t>(k % 3)});
    return {plain, farm};
}

}  // namespace

TEST(KVMapFile, BuildingRecordsReadBackAndWriteTheSameBytes) {
    KVMapFile::Contents contents = SmallContents(3, 0.36f);
    contents.buildings = SampleBuildings();
    contents.patches[0].groundCover.pop_back();  // an empty group, which the reader drops
    TwoPatches patches(3, 8);
    const Bytes written = patches.Write(contents);
    ASSERT_FALSE(written.empty());

    ReadMap read;
    ReadBytes(written, read);
    const std::vector<KVMapFile::Building>& back = read.map.GetContents().buildings;
    ASSERT_EQ(back.size(), 2u);
    const KVMapFile::Building& plain = back[0];
    EXPECT_EQ(plain.typeName, "residential");
    EXPECT_EQ(plain.nameKey, "BuildingName_Hall");
    EXPECT_EQ(plain.objectId, 4321u);
    EXPECT_EQ(plain.position, (KVMapFile::Point{12.0f, 7.5f}));
    EXPECT_EQ(plain.regionId, 10u);
    EXPECT_EQ(plain.entranceDir, (KVMapFile::Point{-1.0f, 0.0f}));
    EXPECT_FLOAT_EQ(plain.height, 3.5f);
    EXPECT_TRUE(plain.renderFlag1);
    EXPECT_FALSE(plain.renderFlag2);
    ASSERT_EQ(plain.dummyBrigades.size(), 2u);
    EXPECT_EQ(plain.dummyBrigades[0].objectId, 77u);
    EXPECT_TRUE(plain.dummyBrigades[0].water);
    ASSERT_NE(plain.dummyBrigades[0].path, nullptr);
    EXPECT_FLOAT_EQ(plain.dummyBrigades[0].path->GetLength(), 8.0f);
    EXPECT_EQ(plain.dummyBrigades[1].path, nullptr);
    EXPECT_EQ(plain.dummyBrigades[1].points.size(), 3u);
    EXPECT_TRUE(plain.plots.empty());
    ASSERT_EQ(back[1].plots.size(), 8u);
    EXPECT_EQ(back[1].plots, contents.buildings[1].plots);

    RV3Buffer again;
    ASSERT_TRUE(KVMapFile::Write(again, read.map.GetContents(), read.engine));
    EXPECT_TRUE(BytesOf(again) == written);
}

// Each version gate of the building record: the ID from 31 (allocated before),
// the height from 30 (a dropped byte before), the dummy brigades from 33,
// the render flags from 36, the plots from 39, the entrance from 43 (before,
// (0, 0) facing (1, 0) and no region), the dummies' IDs from 44.
TEST(KVMapFile, BuildingRecordsOfEachVersion) {
    for (uint32_t version : {29u, 30u, 31u, 33u, 36u, 39u, 43u, 44u}) {
        SCOPED_TRACE(version);
        std::vector<KVMapFile::Building> buildings = SampleBuildings();
        for (KVMapFile::DummyBrigade& dummy : buildings[0].dummyBrigades) dummy.path.reset();
        const std::string bytes = oldmaps::OldMapBytes(version, {}, {}, 1, {}, buildings);
        ReadMap read;
        ReadBytes(Bytes(bytes.begin(), bytes.end()), read);
        const std::vector<KVMapFile::Building>& back = read.map.GetContents().buildings;
        ASSERT_EQ(back.size(), 2u);
        const KVMapFile::Building& plain = back[0];
        EXPECT_EQ(plain.hasId, version >= 31);
        EXPECT_EQ(plain.objectId, version >= 31 ? 4321u : 0u);
        EXPECT_EQ(plain.position, (KVMapFile::Point{12.0f, 7.5f}));
        EXPECT_FLOAT_EQ(plain.heading, 0.25f);
        EXPECT_FLOAT_EQ(plain.height, version >= 30 ? 3.5f : 0.0f);
        EXPECT_EQ(plain.renderFlag1, version >= 36);
        EXPECT_EQ(plain.hasEntrance, version >= 43);
        EXPECT_EQ(plain.regionId, version >= 43 ? 10u : 0u);
        EXPECT_EQ(plain.entrance, version >= 43 ? (KVMapFile::Point{11.0f, 7.5f}) : (KVMapFile::Point{0.0f, 0.0f}));
        EXPECT_EQ(plain.entranceDir, version >= 43 ? (KVMapFile::Point{-1.0f, 0.0f}) : (KVMapFile::Point{1.0f, 0.0f}));
        ASSERT_EQ(plain.dummyBrigades.size(), version >= 33 ? 2u : 0u);
        if (version >= 33) {
            EXPECT_EQ(plain.dummyBrigades[0].objectId, version >= 44 ? 77u : 0u);
            EXPECT_TRUE(plain.dummyBrigades[0].water);
            EXPECT_EQ(plain.dummyBrigades[1].points.size(), 3u);
        }
        EXPECT_EQ(back[1].plots.size(), version > 38 ? 8u : 0u);
    }
}

TEST(KVMapFile, DamagedBuildingRecordsAreRefusedNamingTheBlock) {
    const std::string prefix = "Error loading map 'test.map'. ";
    const std::string good = oldmaps::OldMapBytes(54, {}, {}, 1, {}, SampleBuildings());
    // Past the header (33 bytes), the region and link counts and the city count.
    const std::size_t buildingsAt = 33 + 12;
    auto damaged = [&](const std::function<void(Bytes&)>& damage) {
        Bytes bytes(good.begin(), good.end());
        damage(bytes);
        return ReadError(bytes);
    };
    EXPECT_EQ(damaged([](Bytes&) {}), "(read)");
    // The first record's class name length.
    EXPECT_EQ(damaged([&](Bytes& b) { PutU32(b, buildingsAt + 4, 0x7FFFFFF0); }),
              prefix + "A string of 2147483632 bytes in its buildings runs past the end of the map.");
    // The map cut inside the farm's plots.
    const std::string farmType = "wheatfarm";
    const std::size_t farmAt = good.find(farmType);
    ASSERT_NE(farmAt, std::string::npos);
    EXPECT_EQ(damaged([&](Bytes& b) { b.resize(farmAt + farmType.size() + 60); }),
              prefix + "The map ends in its buildings.");
}

// A mine's record is a building's and nothing more: the farm after it reads
// whole, from an older map's bytes as from the writer's, and the writer gives
// back the bytes it read.
TEST(KVMapFile, MineRecordsAreBuildingRecords) {
    std::vector<KVMapFile::Building> buildings = SampleBuildings();
    buildings[0].className = "Mine";
    buildings[0].typeName = "silvermine";
    const std::string old = oldmaps::OldMapBytes(54, {}, {}, 1, {}, buildings);
    ReadMap fromOld;
    ReadBytes(Bytes(old.begin(), old.end()), fromOld);
    const std::vector<KVMapFile::Building>& oldBack = fromOld.map.GetContents().buildings;
    ASSERT_EQ(oldBack.size(), 2u);
    EXPECT_EQ(oldBack[0].className, "Mine");
    EXPECT_EQ(oldBack[0].typeName, "silvermine");
    EXPECT_EQ(oldBack[0].dummyBrigades.size(), 2u);
    EXPECT_EQ(oldBack[1].typeName, "wheatfarm");
    EXPECT_EQ(oldBack[1].plots, buildings[1].plots);

    KVMapFile::Contents contents = SmallContents(3, 0.36f);
    contents.buildings = buildings;
    contents.patches[0].groundCover.pop_back();  // an empty group, which the reader drops
    TwoPatches patches(3, 8);
    const Bytes written = patches.Write(contents);
    ASSERT_FALSE(written.empty()) << "the writer writes a mine";
    ReadMap read;
    ReadBytes(written, read);
    const std::vector<KVMapFile::Building>& back = read.map.GetContents().buildings;
    ASSERT_EQ(back.size(), 2u);
    EXPECT_EQ(back[0].className, "Mine");
    EXPECT_EQ(back[0].objectId, 4321u);
    EXPECT_EQ(back[0].position, (KVMapFile::Point{12.0f, 7.5f}));
    EXPECT_EQ(back[0].entrance, (KVMapFile::Point{11.0f, 7.5f}));
    EXPECT_EQ(back[1].objectId, 4322u);
    EXPECT_EQ(back[1].plots, buildings[1].plots);
    RV3Buffer again;
    ASSERT_TRUE(KVMapFile::Write(again, read.map.GetContents(), read.engine));
    EXPECT_TRUE(BytesOf(again) == written);
}

namespace {

// A fort with its two trade nodes, one on land and one on water.
KVMapFile::Building SampleFort() {
    KVMapFile::Building fort;
    fort.className = "Fort";
    fort.typeName = "hillfort";
    fort.objectId = 5000;
    fort.position = {40.0f, 12.0f};
    fort.regionId = 10;
    fort.tradeNodes = {{5001, {2.0f, -1.0f}, 0.5f, 1.25f}, {5002, {-3.0f, 0.5f}, 3.0f, 0.0f}};
    return fort;
}

// A square walled city of side 8 with a land gate and a water gate, two
// residential parts and a trade node, and a siege line.
KVMapFile::City SampleCity() {
    KVMapFile::City city;
    city.scriptName = "Haven";
    city.nameKey = "CityName_Haven";
    city.objectId = 700;
    city.position = {30.0f, 20.0f};
    city.regionId = 11;
    city.coastal = false;
    city.renderFlag2 = true;
    city.mapId = 9;
    KVMapFile::CityPart house;
    house.objectId = 701;
    house.offset = {1.5f, -2.0f};
    house.heading = 0.75f;
    house.height = 0.5f;
    house.regionId = 11;
    house.entrance = {31.0f, 18.0f};
    house.entranceDir = {0.0f, -1.0f};
    house.renderFlag1 = true;
    house.className = "building";
    house.typeName = "house";
    KVMapFile::CityPart dock = house;
    dock.objectId = 702;
    dock.offset = {-4.5f, 0.0f};
    dock.typeName = "dock";
    KVMapFile::CityPart outpost = house;
    outpost.objectId = 703;
    outpost.className = "outpost";
    outpost.typeName = "outpost";
    city.parts = {house, dock, outpost};
    city.lowWall = {{{"loftmesh", "WallLow"}, {"objectmesh", "TowerLow"}, {"objectmesh", "GateLow"}}};
    city.highWall = {{{"loftmesh", "WallWhiteTall"}, {"objectmesh", "WallTower02"}, {"objectmesh", "Gate01"}}};
    city.corners = {{-4.0f, -4.0f, false, 1.0f}, {4.0f, -4.0f, true, 1.5f}, {4.0f, 4.0f, false, 2.0f},
                    {-4.0f, 4.0f, true, 0.5f}};
    KVMapFile::DummyBrigade siege;
    siege.objectId = 710;
    siege.water = true;
    siege.points = {{1.0f, 2.0f, 3.0f}};
    city.dummyBrigades = {siege};
    return city;
}

}  // namespace

TEST(KVMapFile, CityAndFortRecordsReadBackAndWriteTheSameBytes) {
    KVMapFile::Contents contents = SmallContents(3, 0.36f);
    contents.patches[0].groundCover.pop_back();
    contents.cities = {SampleCity()};
    contents.buildings = {SampleFort()};
    TwoPatches patches(3, 8);
    const Bytes written = patches.Write(contents);
    ASSERT_FALSE(written.empty());

    ReadMap read;
    ReadBytes(written, read);
    ASSERT_EQ(read.map.GetContents().cities.size(), 1u);
    const KVMapFile::City& city = read.map.GetContents().cities[0];
    EXPECT_EQ(city.scriptName, "Haven");
    EXPECT_EQ(city.nameKey, "CityName_Haven");
    EXPECT_EQ(city.objectId, 700u);
    EXPECT_EQ(city.position, (KVMapFile::Point{30.0f, 20.0f}));
    EXPECT_EQ(city.regionId, 11u);
    EXPECT_FALSE(city.coastal);
    EXPECT_FALSE(city.renderFlag1);
    EXPECT_TRUE(city.renderFlag2);
    EXPECT_EQ(city.mapId, 9u);
    ASSERT_EQ(city.parts.size(), 3u);
    EXPECT_EQ(city.parts[1].typeName, "dock");
    EXPECT_EQ(city.parts[1].offset, (KVMapFile::Point{-4.5f, 0.0f}));
    EXPECT_FLOAT_EQ(city.parts[0].heading, 0.75f);
    EXPECT_EQ(city.parts[0].entranceDir, (KVMapFile::Point{0.0f, -1.0f}));
    EXPECT_EQ(city.parts[2].className, "outpost");
    EXPECT_EQ(city.highWall, SampleCity().highWall);
    EXPECT_EQ(city.lowWall, SampleCity().lowWall);
    EXPECT_EQ(city.corners, SampleCity().corners);
    ASSERT_EQ(city.dummyBrigades.size(), 1u);
    EXPECT_EQ(city.dummyBrigades[0].objectId, 710u);
    ASSERT_EQ(read.map.GetContents().buildings.size(), 1u);
    EXPECT_EQ(read.map.GetContents().buildings[0].tradeNodes, SampleFort().tradeNodes);

    RV3Buffer again;
    ASSERT_TRUE(KVMapFile::Write(again, read.map.GetContents(), read.engine));
    EXPECT_TRUE(BytesOf(again) == written);

    SCOPED_TRACE("records the reader would not give back are not written");
    KVMapFile::Contents bad = contents;
    bad.buildings[0].tradeNodes.pop_back();
    EXPECT_TRUE(patches.Write(bad).empty());
    bad = contents;
    bad.cities[0].corners.resize(256);
    EXPECT_TRUE(patches.Write(bad).empty());
    bad = contents;
    bad.cities[0].parts[0].typeName = "outpost";
    EXPECT_TRUE(patches.Write(bad).empty());
}

namespace {

// A node on a shore with its landing and two targets, and one inland without either.
std::vector<KVMapFile::RaidNode> SampleRaidNodes() {
    KVMapFile::RaidNode coast;
    coast.objectId = 900;
    coast.name = "Cape \xc3\x86gis";
    coast.landingPoint = {12.5f, -3.25f};
    coast.landingRegionId = 11;
    coast.position = {10.0f, 4.0f};
    coast.regionId = 10;
    coast.targets = {700, 300, 700};
    KVMapFile::RaidNode inland;
    inland.objectId = 901;
    inland.position = {1.0f, 2.0f};
    inland.regionId = 10;
    return {coast, inland};
}

}  // namespace

// The current record carries the landing; version 49 brought it, and version 48 has one byte in
// its place, which is dropped. A node of a version-48 map has no landing and writes as one
// whose landing is (0, 0) in no region.
TEST(raidnodeMapFile, RecordsOfEachVersionReadBackAndDamagedOnesAreRefused) {
    const std::vector<KVMapFile::RaidNode> nodes = SampleRaidNodes();
    KVMapFile::Contents contents = SmallContents(3, 0.36f);
    contents.patches[0].groundCover.pop_back();  // an empty group is not read back
    contents.raidNodes = nodes;
    TwoPatches patches(3, 8);
    const Bytes written = patches.Write(contents);
    ASSERT_FALSE(written.empty());
    ReadMap current;
    ReadBytes(written, current);
    RV3Buffer again;
    ASSERT_TRUE(KVMapFile::Write(again, current.map.GetContents(), current.engine));
    EXPECT_TRUE(BytesOf(again) == written);

    for (uint32_t version : {48u, 49u, 54u}) {
        SCOPED_TRACE(testing::Message() << "version " << version);
        const std::string bytes = oldmaps::OldMapBytes(version, {}, {}, 1, {}, {}, {}, nodes);
        ReadMap read;
        ReadBytes(Bytes(bytes.begin(), bytes.end()), read);
        const std::vector<KVMapFile::RaidNode>& got = read.map.GetContents().raidNodes;
        ASSERT_EQ(got.size(), 2u);
        const bool landing = version >= 49;
        EXPECT_EQ(got[0].objectId, 900u);
        EXPECT_EQ(got[0].name, nodes[0].name);
        EXPECT_EQ(got[0].hasLanding, landing);
        EXPECT_EQ(got[0].landingPoint, landing ? nodes[0].landingPoint : KVMapFile::Point{});
        EXPECT_EQ(got[0].landingRegionId, landing ? 11u : 0u);
        EXPECT_EQ(got[0].position, nodes[0].position);
        EXPECT_EQ(got[0].regionId, 10u);
        EXPECT_EQ(got[0].targets, nodes[0].targets) << "a target named twice is read twice";
        EXPECT_EQ(got[1].objectId, 901u);
        EXPECT_TRUE(got[1].targets.empty());
        // Cut inside the last record's targets or place, the map is refused.
        for (std::size_t cut : {4u, 9u}) {
            const std::size_t tail = 4 + (version >= 6) * 4 + (version >= 7) * 4 + 8 + (version >= 53) * 4;
            const std::string shorter = bytes.substr(0, bytes.size() - tail - cut);
            EXPECT_NE(ReadError(Bytes(shorter.begin(), shorter.end())), "(read)") << cut;
        }
    }

    SCOPED_TRACE("damaged raid-node records");
    const std::string prefix = "Error loading map 'test.map'. ";
    KVMapFile::Contents bad = contents;
    bad.raidNodes[0].landingPoint.x = std::numeric_limits<float>::quiet_NaN();
    EXPECT_EQ(ReadError(patches.Write(bad)), prefix + "The landing point of raid node 900 is nan, which is no finite number.");
    bad = contents;
    bad.raidNodes[1].position.z = std::numeric_limits<float>::infinity();
    EXPECT_EQ(ReadError(patches.Write(bad)), prefix + "The position of raid node 901 is inf, which is no finite number.");
    bad = contents;
    bad.raidNodes.pop_back();
    Bytes absurd = patches.Write(bad);
    // The one node's target count: after the props' count, the node count, its ID, name, landing, place and region.
    const std::size_t countAt = kPropsAt + 4 + 4 + 4 + 4 + nodes[0].name.size() + 12 + 12;
    PutU32(absurd, countAt, 0x40000000);
    EXPECT_EQ(ReadError(absurd), prefix + "The count of 1073741824 raid node targets runs past the end of the map.");
}

// Each version gate of the city record: before 31 an f32 stands in the ID's
// place and each part drops a byte, its corners carry three values and the
// turret reference comes at 31 only; the render flags from 36, the part's
// flags from 40, the region and coast from 43, the part's entrance from 45,
// the dummy brigades from 32 (their IDs from 44), the map id from 54.
TEST(KVMapFile, CityRecordsOfEachVersion) {
    for (uint32_t version : {29u, 30u, 31u, 32u, 36u, 40u, 43u, 45u, 54u}) {
        SCOPED_TRACE(version);
        KVMapFile::City sample = SampleCity();
        sample.turret = {"turret", "bigturret"};
        const std::string bytes = oldmaps::OldMapBytes(version, {}, {}, 1, {}, {}, {sample, sample});
        ReadMap read;
        ReadBytes(Bytes(bytes.begin(), bytes.end()), read);
        const std::vector<KVMapFile::City>& back = read.map.GetContents().cities;
        ASSERT_EQ(back.size(), 2u);
        const KVMapFile::City& city = back[1];
        EXPECT_EQ(city.scriptName, "Haven");
        EXPECT_EQ(city.hasId, version >= 31);
        EXPECT_EQ(city.objectId, version >= 31 ? 700u : 0u);
        EXPECT_EQ(city.position, (KVMapFile::Point{30.0f, 20.0f}));
        EXPECT_EQ(city.hasRegion, version >= 43);
        EXPECT_EQ(city.regionId, version >= 43 ? 11u : 0u);
        EXPECT_EQ(city.coastal, version < 43);
        EXPECT_EQ(city.renderFlag2, version >= 36);
        EXPECT_EQ(city.mapId, version >= 54 ? 9u : 0u);
        ASSERT_EQ(city.parts.size(), 3u);
        const KVMapFile::CityPart& part = city.parts[0];
        EXPECT_EQ(part.objectId, version >= 31 ? 701u : 0u);
        EXPECT_EQ(part.offset, (KVMapFile::Point{1.5f, -2.0f}));
        EXPECT_FLOAT_EQ(part.heading, 0.75f);
        EXPECT_FLOAT_EQ(part.height, version >= 30 ? 0.5f : 0.0f);
        EXPECT_EQ(part.hasEntrance, version >= 45);
        EXPECT_EQ(part.regionId, version >= 45 ? 11u : 0u);
        EXPECT_EQ(part.renderFlag1, version >= 40);
        EXPECT_EQ(city.highWall[2].typeName, "Gate01");
        EXPECT_EQ(city.turret.typeName, version == 31 ? "bigturret" : "");
        ASSERT_EQ(city.corners.size(), 4u);
        EXPECT_TRUE(city.corners[1].gate);
        EXPECT_FALSE(city.corners[2].gate);
        EXPECT_FLOAT_EQ(city.corners[2].height, version >= 31 ? 2.0f : 0.0f);
        ASSERT_EQ(city.dummyBrigades.size(), version > 31 ? 1u : 0u);
        if (version > 31) {
            EXPECT_EQ(city.dummyBrigades[0].objectId, version >= 44 ? 710u : 0u);
        }
    }
}

TEST(KVMapFile, DamagedCityRecordsAreRefusedNamingTheBlock) {
    const std::string prefix = "Error loading map 'test.map'. ";
    const std::string good = oldmaps::OldMapBytes(54, {}, {}, 1, {}, {SampleFort()}, {SampleCity()});
    ASSERT_EQ(ReadError(Bytes(good.begin(), good.end())), "(read)");
    // Past the header (33 bytes), the region and link counts and the city count.
    const std::size_t cityAt = 33 + 12;
    const std::size_t cornersAt = good.find("Gate01") + 6;
    ASSERT_NE(good.find("Gate01"), std::string::npos);
    const struct {
        const char*                 what;
        std::function<void(Bytes&)> damage;
        std::string                 message;
    } cases[] = {
        {"script name length", [&](Bytes& b) { PutU32(b, cityAt, 0x7FFFFFF0); },
         prefix + "A string of 2147483632 bytes in its cities runs past the end of the map."},
        {"cut inside the parts", [&](Bytes& b) { b.resize(cityAt + 120); }, prefix + "The map ends in its cities."},
        {"corner count beyond the map", [&](Bytes& b) { b[cornersAt] = 250; },
         prefix + "The map ends in its cities."},
        {"cut inside the fort's nodes", [&](Bytes& b) { b.resize(good.find("hillfort") + 8 + 80); },
         prefix + "The map ends in its buildings."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Bytes bytes(good.begin(), good.end());
        c.damage(bytes);
        EXPECT_EQ(ReadError(bytes), c.message);
    }
    const std::string legacyFort = oldmaps::OldMapBytes(30, {}, {}, 1, {}, {SampleFort()});
    EXPECT_EQ(ReadError(Bytes(legacyFort.begin(), legacyFort.end())), "Legacy file format is no longer valid.");
    const std::string oldCity = oldmaps::OldMapBytes(28, {}, {}, 1, {}, {}, {SampleCity()});
    EXPECT_EQ(ReadError(Bytes(oldCity.begin(), oldCity.end())),
              prefix + "The map holds cities of a version before 29, which this build cannot read yet.");
}

// A value that is no finite number, in any field of the records the game places things by, is
// refused naming the field and the record; so are a cell size no map may have (at 1e-30 the
// camera's terrain test could not count its rows) and a height scale that is no number.
TEST(KVMapFile, NonFiniteValuesAndCellSizesNoMapHasAreRefusedNamingTheField) {
    constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
    constexpr float kInf = std::numeric_limits<float>::infinity();
    const std::string prefix = "Error loading map 'test.map'. ";
    KVMapFile::Prop prop;
    prop.typeName = "oak";
    prop.objectId = 42;
    const struct {
        const char*                                 what;
        std::function<void(KVMapFile::Contents&)>   change;
        std::string                                 message;
    } cases[] = {
        {"path region outline", [](KVMapFile::Contents& c) { c.pathRegions[1].outline[2].z = kInf; },
         "The outline of path region 11 is inf, which is no finite number."},
        {"path region centre", [](KVMapFile::Contents& c) { c.pathRegions[0].centre.x = kNaN; },
         "The centre of path region 10 is nan, which is no finite number."},
        {"path region radius", [](KVMapFile::Contents& c) { c.pathRegions[0].radius = -kInf; },
         "The radius of path region 10 is -inf, which is no finite number."},
        {"named region outline", [](KVMapFile::Contents& c) { c.mapRegions[0].outline[1].x = kNaN; },
         "The outline of named map region 4 is nan, which is no finite number."},
        {"prop scale", [&](KVMapFile::Contents& c) { c.props = {prop}; c.props[0].scale[1] = kNaN; },
         "The scale of terrain prop 42 is nan, which is no finite number."},
        {"prop position", [&](KVMapFile::Contents& c) { c.props = {prop}; c.props[0].position.z = kInf; },
         "The position of terrain prop 42 is inf, which is no finite number."},
        {"prop height", [&](KVMapFile::Contents& c) { c.props = {prop}; c.props[0].height = kNaN; },
         "The height of terrain prop 42 is nan, which is no finite number."},
        {"building position", [](KVMapFile::Contents& c) { c.buildings = {SampleBuildings()[0]}; c.buildings[0].position.x = kNaN; },
         "The position of building 4321 is nan, which is no finite number."},
        {"building heading", [](KVMapFile::Contents& c) { c.buildings = {SampleBuildings()[0]}; c.buildings[0].heading = kInf; },
         "The heading of building 4321 is inf, which is no finite number."},
        {"siege line point", [](KVMapFile::Contents& c) { c.buildings = {SampleBuildings()[0]}; c.buildings[0].dummyBrigades[1].points[0][2] = kNaN; },
         "The siege line's point of building 4321 is nan, which is no finite number."},
        {"fort's trade node", [](KVMapFile::Contents& c) { c.buildings = {SampleFort()}; c.buildings[0].tradeNodes[1].height = kNaN; },
         "The trade node's height of building 5000 is nan, which is no finite number."},
        {"city position", [](KVMapFile::Contents& c) { c.cities = {SampleCity()}; c.cities[0].position.z = kNaN; },
         "The position of city 700 is nan, which is no finite number."},
        {"city part offset", [](KVMapFile::Contents& c) { c.cities = {SampleCity()}; c.cities[0].parts[1].offset.x = kInf; },
         "The part's offset of city 700 is inf, which is no finite number."},
        {"city wall corner", [](KVMapFile::Contents& c) { c.cities = {SampleCity()}; c.cities[0].corners[0].height = kNaN; },
         "The wall corner's height of city 700 is nan, which is no finite number."},
        {"base value", [](KVMapFile::Contents& c) { c.bases[0].bases[1].value = kNaN; },
         "The base value of bases record 900 is nan, which is no finite number."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        KVMapFile::Contents contents = SmallContents(3, 0.36f);
        contents.patches[0].groundCover.pop_back();
        c.change(contents);
        const Bytes written = TwoPatches(3, 8).Write(contents);
        ASSERT_FALSE(written.empty());
        EXPECT_EQ(ReadError(written), prefix + c.message);
    }

    // The header: the cell size at offset 20, the height scale at 24.
    const Bytes good = WriteMap(SmallContents(3, 0.36f), 3, 8);
    const struct {
        std::size_t at;
        float       value;
        std::string message;
    } header[] = {
        {20, 1e-30f, "Its cell size is 1e-30; a map's cells are 0.01 to 1000 units wide."},
        {20, 0.005f, "Its cell size is 0.005; a map's cells are 0.01 to 1000 units wide."},
        {20, kInf, "Its cell size is inf; a map's cells are 0.01 to 1000 units wide."},
        {20, kNaN, "Its cell size is nan; a map's cells are 0.01 to 1000 units wide."},
        {20, 0.01f, ""},
        {20, 1000.0f, ""},
        {24, kNaN, "Its height scale is nan; a map's height scale lies from -1000 to 1000."},
        {24, -kInf, "Its height scale is -inf; a map's height scale lies from -1000 to 1000."},
        {24, -2.5f, ""},
    };
    for (const auto& h : header) {
        SCOPED_TRACE(testing::Message() << "at " << h.at << ": " << h.value);
        Bytes bytes = good;
        std::memcpy(bytes.data() + h.at, &h.value, 4);
        EXPECT_EQ(ReadError(bytes), h.message.empty() ? std::string("(read)") : prefix + h.message);
    }
}

// Ambient sound regions come back as written; those of versions 23 to 27 are
// read past and dropped, so the blocks after them still read; a region cut
// short or with a number that is none is refused.
TEST(KVMapFile, SoundRegionsReadBackAndOlderOnesAreDropped) {
    const std::vector<KVMapFile::SoundRegion> regions = {{120.5f, 88.0f, 14.0f, 0, "Lake"},
                                                         {300.0f, 40.0f, 6.5f, 2, ""}};
    KVMapFile::Contents contents = SmallContents(3, 0.36f);
    contents.soundRegions = regions;
    contents.patches[0].groundCover.pop_back();  // an empty group is not read back
    const Bytes written = WriteMap(contents, 3, 8);
    ReadMap read;
    ReadBytes(written, read);
    EXPECT_EQ(read.map.GetContents().soundRegions, regions);
    RV3Buffer again;
    ASSERT_TRUE(KVMapFile::Write(again, read.map.GetContents(), read.engine));
    EXPECT_TRUE(BytesOf(again) == written);

    KVMapFile::Prop rock;
    rock.className = "terrainprop";
    rock.typeName = "rock";
    for (uint32_t version : {23u, 27u, 28u, 54u}) {
        SCOPED_TRACE(version);
        const std::string bytes = oldmaps::OldMapBytes(version, {}, {}, 1, {rock}, {}, {}, {}, regions);
        ReadMap old;
        ReadBytes(Bytes(bytes.begin(), bytes.end()), old);
        EXPECT_EQ(old.map.GetContents().soundRegions,
                  version > 27 ? regions : std::vector<KVMapFile::SoundRegion>{});
        ASSERT_EQ(old.map.GetContents().props.size(), 1u);
        EXPECT_EQ(old.map.GetContents().props[0].typeName, "rock");
    }

    const std::string good = oldmaps::OldMapBytes(54, {}, {}, 1, {}, {}, {}, {}, regions);
    const std::size_t at = good.find("Lake") - 4 - 13;  // the first record
    const std::string prefix = "Error loading map 'test.map'. ";
    const struct {
        const char*  what;
        std::size_t  offset;
        uint32_t     value;
        std::string  message;
    } cases[] = {
        {"radius", at + 8, 0x7FC00000u, prefix + "The radius of ambient sound region 0 is nan, which is no finite number."},
        {"name length", at + 13, 0x7FFFFFF0u,
         prefix + "A string of 2147483632 bytes in its ambient sound regions runs past the end of the map."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Bytes bytes(good.begin(), good.end());
        PutU32(bytes, c.offset, c.value);
        EXPECT_EQ(ReadError(bytes), c.message);
    }
}
