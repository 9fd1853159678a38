/*
 * Builds a small synthetic terrain map in memory and uses its serialized bytes as the reference
 * for the checks that follow. Those bytes are loaded and written again, cut short, or patched at
 * fixed header offsets, to show which maps the loader accepts and which message it gives
 * otherwise. The last test runs the mkmap program and compares its file with the same reference,
 * so the generator and the tool cannot drift apart unnoticed.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "SyntheticMap.h"
#include "TerrainMapFile.h"
#include "ToolRun.h"
#include "rv3/3d/terrain/RV3EntityTerrainPatch.h"
#include "rv3/3d/terrain/RV3TerrainEngine.h"
#include "rv3/files/RV3Buffer.h"

namespace {

// Copies the contents out, so the result stays valid after a local buffer such as the one in
// SyntheticBytes is destroyed.
std::vector<uint8_t> Bytes(RV3Buffer& buffer) {
    return std::vector<uint8_t>(buffer.GetBuffer(), buffer.GetBuffer() + buffer.GetSize());
}

// A map in memory: the engine's patches are deleted before the types they use.
struct LoadedMap {
    // Members are destroyed in reverse order of declaration, so types has to stay above engine.
    // Swapped, the types would be gone while the engine still deletes the patches that point to
    // them.
    terrainmap::PatchTypeList types;
    RV3TerrainEngine          engine;
};

std::vector<uint8_t> SyntheticBytes(const terrainmap::SyntheticMapOptions& options) {
    LoadedMap map;
    terrainmap::BuildSyntheticTerrain(options, map.engine, map.types);
    RV3Buffer buffer;
    // The ASSERT macros need a function returning void, so a failed write is only recorded here
    // and the bytes are still returned.
    EXPECT_TRUE(terrainmap::WriteTerrainMap(buffer, map.engine));
    return Bytes(buffer);
}

bool Load(const std::vector<uint8_t>& bytes, LoadedMap& map, std::string& error) {
    RV3Buffer buffer;
    buffer.WriteRaw(static_cast<uint32_t>(bytes.size()), bytes.data());
    // Rewinds so the loader starts at the first byte, not where the write ended.
    buffer.Seek(0, 0);
    return terrainmap::LoadTerrainMap(buffer, map.engine, nullptr, map.types, error);
}

}  // namespace

// The generated 3 x 3 map of 33 x 33 patches reads back into the same
// terrain, which writes out to the same bytes.
TEST(terrainMapFile, SyntheticMapReadsBackToTheSameBytes) {
    const terrainmap::SyntheticMapOptions options;
    const std::vector<uint8_t> written = SyntheticBytes(options);

    LoadedMap map;
    std::string error;
    ASSERT_TRUE(Load(written, map, error)) << error;
    EXPECT_EQ(map.engine.samplesX, 33u);
    EXPECT_EQ(map.engine.samplesY, 33u);
    EXPECT_EQ(map.engine.bitsPerSample, 16u);
    EXPECT_FLOAT_EQ(map.engine.spacing, 30.0f);
    // The size is asserted before the elements are used, because indexing a shorter list would be
    // undefined behaviour instead of a test failure.
    ASSERT_EQ(map.engine.textures.size(), 3u);
    EXPECT_EQ(map.engine.textures[1]->name, "sand");
    EXPECT_EQ(map.engine.textures[1]->fileName, "resources\\images\\terrain\\terrainatlas.dds");
    EXPECT_EQ(map.engine.textures[2]->atlasTile, 2u);
    ASSERT_EQ(map.engine.paintRules.size(), 2u);
    EXPECT_TRUE(map.engine.paintRules[1]->heightTest);
    EXPECT_EQ(map.engine.paintRules[1]->minHeight, 301u);
    // 3 x 3 patches give 9 entries, with columns and rows counted from 0, hence a highest column
    // of 2.
    EXPECT_EQ(map.engine.patches.size(), 9u);
    EXPECT_EQ(map.engine.maxColumn, 2u);
    EXPECT_EQ(map.engine.minRow, 0u);
    EXPECT_FLOAT_EQ(map.engine.lightKeys[3].diffuse[2], 1.0f);
    EXPECT_FLOAT_EQ(map.engine.lightKeys[1].ambientIntensity, 0.3f);

    for (const auto& entry : map.engine.patches) {
        const RV3EntityTerrainPatch& patch = *entry.second;
        SCOPED_TRACE(std::to_string(patch.column) + ", " + std::to_string(patch.row));
        EXPECT_FALSE(patch.batches.empty());
        // Six indices are just two triangles, a bare quad, so more than six shows that the patch
        // kept a real tessellation. The count must also divide by 3 to form whole triangles.
        EXPECT_GT(patch.indexCount, 6u);
        EXPECT_EQ(patch.indexCount % 3, 0u);
        EXPECT_GE(patch.vertexCount, 4u);
        ASSERT_NE(patch.vertexOffsets, nullptr);
        EXPECT_NE(patch.GetPatchType()->normals, nullptr);
    }

    RV3Buffer again;
    ASSERT_TRUE(terrainmap::WriteTerrainMap(again, map.engine));
    // Compared inside EXPECT_TRUE so that a mismatch prints the two sizes rather than the contents
    // of both vectors.
    EXPECT_TRUE(Bytes(again) == written) << "written " << written.size() << " bytes, rewritten " << again.GetSize();
}

// Damaged maps are refused with a message; nothing of them is trusted.
TEST(terrainMapFile, CutOrForeignMapsAreRefused) {
    const std::vector<uint8_t> written = SyntheticBytes({});
    // The cuts cover an empty file, two ends inside the 33-byte header (6 and 30), several places
    // behind it, and a file lacking just its final byte.
    for (const std::size_t cut : {std::size_t{0}, std::size_t{6}, std::size_t{30}, std::size_t{80}, std::size_t{200},
                                  written.size() / 2, written.size() - 1}) {
        SCOPED_TRACE(cut);
        LoadedMap map;
        std::string error;
        const std::vector<uint8_t> part(written.begin(), written.begin() + static_cast<std::ptrdiff_t>(cut));
        EXPECT_FALSE(Load(part, map, error));
        EXPECT_FALSE(error.empty());
    }

    std::vector<uint8_t> withCities = written;
    // Header (33 bytes), path regions, region links, then the city count.
    const uint32_t one = 1;
    // Skips the header and two 4-byte counts, so the city count is at offset 41. This holds only
    // while the synthetic map has no path regions or links, whose entries would move it.
    std::memcpy(withCities.data() + 33 + 8, &one, 4);
    LoadedMap map;
    std::string error;
    EXPECT_FALSE(Load(withCities, map, error));
    EXPECT_EQ(error, "The map holds cities, which only the game's map loader reads.");
}

// Stored tessellations address vertices by 16-bit sample offsets: a grid
// whose last sample lies past them is refused before anything else is read.
TEST(terrainMapFile, GridsBeyondSixteenBitOffsetsAreRefused) {
    const std::vector<uint8_t> written = SyntheticBytes({});
    // With 16-bit samples, the last one of 181 x 181 starts at byte 32760 * 2 = 65520, which fits
    // in 65535, while 182 x 182 reaches 66246. With 8 bits, 256 x 256 ends exactly at 65535. The 2
    // x 65 grid would end at only 258 and is still refused, so the message covers another limit
    // too.
    const struct {
        uint32_t width, depth;
        int8_t   bits;
        bool     refused;
    } cases[] = {{181, 181, 16, false}, {182, 182, 16, true}, {65, 257, 16, false},
                 {256, 256, 8, false},  {257, 257, 8, true},  {2, 65, 16, true}};
    const std::string message = "The map's patch grid values are out of range.";
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.depth << ", " << int(c.bits) << " bits");
        std::vector<uint8_t> bytes = written;
        std::memcpy(bytes.data() + 12, &c.width, 4);
        std::memcpy(bytes.data() + 16, &c.depth, 4);
        std::memcpy(bytes.data() + 28, &c.bits, 1);
        LoadedMap map;
        std::string error;
        // The result is ignored on purpose: an accepted grid no longer matches the data behind the
        // header, so loading may still fail later. Only whether the grid message appears is
        // compared.
        Load(bytes, map, error);
        EXPECT_EQ(error == message, c.refused) << error;
    }
}

// The tool writes the same bytes as the generator it is made of.
TEST(terrainMapFile, MkmapWritesTheSyntheticMap) {
    const std::filesystem::path out = std::filesystem::path(KESTRION_TEST_HOME) / "map3x3.map";
    const ToolRunResult run = RunTool("mkmap", "--patches 3x3 --samples 33 --out '" + out.string() + "' 2>&1");
    ASSERT_EQ(run.exitCode, 0) << run.out;
    std::ifstream in(out, std::ios::binary);
    // The extra parentheses keep this from being parsed as a function declaration.
    const std::vector<uint8_t> file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_TRUE(file == SyntheticBytes({}));

    // Bad arguments give exit code 2: an unsuitable sample count, then a patch size without its
    // second number.
    EXPECT_EQ(RunTool("mkmap", "--samples 34 --out /dev/null 2>/dev/null").exitCode, 2);
    EXPECT_EQ(RunTool("mkmap", "--patches 3 --out /dev/null 2>/dev/null").exitCode, 2);
}
