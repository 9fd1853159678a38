#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "platform/CrtRand.h"
#include "rv3/3d/terrain/RV3TerrainEngine.h"
#include "rv3/files/RV3Buffer.h"

namespace {

// Key k of a map's light block: every value distinct, so a field read in the
// wrong group or order shows.
void WriteKey(RV3Buffer& file, int k) {
    for (int value = 0; value < 16; ++value) file.WriteFloat(static_cast<float>(100 * k + value));
}

void ExpectKey(const RV3TerrainLightKey& key, int k) {
    const float base = static_cast<float>(100 * k);
    // Stored order: ambient, diffuse, specular, direction (each three values and a fourth).
    const float read[16] = {key.ambient[0],   key.ambient[1],   key.ambient[2],   key.ambientIntensity,
                            key.diffuse[0],   key.diffuse[1],   key.diffuse[2],   key.diffuseIntensity,
                            key.specular[0],  key.specular[1],  key.specular[2],  key.specularIntensity,
                            key.direction[0], key.direction[1], key.direction[2], key.unused};
    for (int value = 0; value < 16; ++value)
        EXPECT_EQ(read[value], base + value) << "key " << k << " value " << value;
}

}  // namespace

// The engine has room for four keys: a block with more fills those four and
// passes over the rest, so what follows the block reads correctly; a count far
// beyond the file's end stops at the end.
TEST(terrainEngineTables, LightBlockKeepsFourKeysAndSkipsTheRest) {
    struct Case {
        uint32_t count;
        int      written;
        bool     trailer;
    };
    const Case cases[] = {{2, 2, true}, {6, 6, true}, {0xFFFFFFFFu, 5, false}};
    for (const Case& c : cases) {
        RV3Buffer file;
        file.WriteUInt32(c.count);
        for (int k = 0; k < c.written; ++k) WriteKey(file, k + 1);
        if (c.trailer) file.WriteUInt32(0xC0FFEEu);
        file.Seek(0, 0);

        RV3TerrainEngine engine;
        engine.ReadLightKeys(file);
        const int kept = c.written < 4 ? c.written : 4;
        for (int k = 0; k < kept; ++k) ExpectKey(engine.lightKeys[k], k + 1);
        for (int k = kept; k < 4; ++k) EXPECT_EQ(engine.lightKeys[k].ambientIntensity, 0.25f);  // default key
        if (c.trailer)
            EXPECT_EQ(file.ReadUInt32(), 0xC0FFEEu) << "count " << c.count;
        else
            EXPECT_EQ(file.Tell(), file.GetSize());
    }
}

// The season position mixes the key below it with the one above it (key 0
// after key 3); colours are scaled by the mixed intensity, the direction is not.
TEST(terrainEngineTables, InterpolatedLightMixesNeighbouringSeasonKeys) {
    RV3TerrainEngine engine;
    for (int k = 0; k < 4; ++k) {
        RV3TerrainLightKey& key = engine.lightKeys[k];
        const float v = static_cast<float>(k + 1);
        key.diffuse[0] = v, key.diffuse[1] = 2 * v, key.diffuse[2] = 4 * v;
        key.diffuseIntensity = 1.0f;
        key.ambient[0] = key.ambient[1] = key.ambient[2] = 1.0f;
        key.ambientIntensity = v;
        key.specular[0] = key.specular[1] = key.specular[2] = v;
        key.specularIntensity = v;
        key.direction[0] = v, key.direction[1] = -v, key.direction[2] = 0.0f;
    }
    struct Case {
        float position;
        int   term;
        float x, y, z;
    };
    const Case cases[] = {
        {0.0f, 1, 1.0f, 2.0f, 4.0f},                 // key 0 exactly
        {0.25f, 1, 1.25f, 2.5f, 5.0f},               // 3/4 key 0 + 1/4 key 1
        {3.75f, 1, 1.75f, 3.5f, 7.0f},               // 1/4 key 3 + 3/4 key 0
        {3.5f, 2, 2.5f, 2.5f, 2.5f},                 // intensity 4 and 1, half each
        {1.5f, 3, 6.25f, 6.25f, 6.25f},              // colour 2.5 x intensity 2.5
        {3.75f, 4, 1.75f, -1.75f, 0.0f},             // direction, not normalised
        {0.5f, 9, 0.0f, 0.0f, 0.0f},                 // no such term
    };
    for (const Case& c : cases) {
        engine.seasonPosition = c.position;
        const gfx9::D3DXVECTOR3 light = engine.GetInterpolatedLight(c.term);
        EXPECT_FLOAT_EQ(light.x, c.x) << c.position << " term " << c.term;
        EXPECT_FLOAT_EQ(light.y, c.y) << c.position << " term " << c.term;
        EXPECT_FLOAT_EQ(light.z, c.z) << c.position << " term " << c.term;
    }
}

// A paint rule is the 20 fields its record lists, 59 bytes with no padding;
// enabled is not stored and is set by reading.
TEST(terrainEngineTables, PaintRuleReadsTheTwentyListedFields) {
    RV3Buffer file;
    file.WriteUInt8(9);         // value
    file.WriteUInt8(2);         // height test (non-zero)
    file.WriteUInt32(900);      // max height
    file.WriteUInt32(100);      // min height
    file.WriteUInt8(0);         // slope test
    file.WriteFloat(45.0f);     // max slope
    file.WriteFloat(5.0f);      // min slope
    file.WriteUInt8(1);         // noise test
    file.WriteUInt8(1);         // invert noise
    file.WriteFloat(0.125f);    // noise scale
    file.WriteFloat(0.5f);      // noise threshold
    file.WriteUInt32(7);        // noise seed
    file.WriteUInt32(3);        // noise parameter
    file.WriteUInt8(1);         // band test
    file.WriteUInt32(200);      // band min
    file.WriteUInt32(800);      // band max
    file.WriteUInt8(1);         // circle test
    file.WriteUInt32(1000);     // circle x
    file.WriteUInt32(2000);     // circle y
    file.WriteUInt32(300);      // circle radius
    ASSERT_EQ(file.GetSize(), 59);
    file.WriteUInt8(0xAB);
    file.Seek(0, 0);

    RV3TerrainPaintRule rule;
    rule.Read(file);
    EXPECT_EQ(file.Tell(), 59);
    EXPECT_TRUE(rule.enabled);
    EXPECT_EQ(rule.value, 9);
    EXPECT_TRUE(rule.heightTest);
    EXPECT_EQ(rule.maxHeight, 900u);
    EXPECT_EQ(rule.minHeight, 100u);
    EXPECT_FALSE(rule.slopeTest);
    EXPECT_EQ(rule.maxSlope, 45.0f);
    EXPECT_EQ(rule.minSlope, 5.0f);
    EXPECT_TRUE(rule.noiseTest);
    EXPECT_TRUE(rule.invertNoise);
    EXPECT_EQ(rule.noiseScale, 0.125f);
    EXPECT_EQ(rule.noiseThreshold, 0.5f);
    EXPECT_EQ(rule.noiseSeed, 7u);
    EXPECT_EQ(rule.noiseParameter, 3u);
    EXPECT_TRUE(rule.bandTest);
    EXPECT_EQ(rule.bandMin, 200u);
    EXPECT_EQ(rule.bandMax, 800u);
    EXPECT_TRUE(rule.circleTest);
    EXPECT_EQ(rule.circleX, 1000u);
    EXPECT_EQ(rule.circleY, 2000u);
    EXPECT_EQ(rule.circleRadius, 300u);
}

// Each map version stores a different texture record; every version consumes
// exactly its own fields. Old maps get a random atlas tile from the C runtime
// sequence and keep the default scale.
TEST(terrainEngineTables, TextureRecordFollowsTheMapVersion) {
    struct Case {
        uint32_t    version;
        std::string name;
        uint32_t    tag;
        float       scale;
    };
    const Case cases[] = {{20, "", 0xFFFFFFFFu, 2.0f}, {27, "grass", 5, 2.0f}, {50, "city", 6, 3.5f}};
    for (const Case& c : cases) {
        RV3Buffer file;
        if (c.version >= 27) {
            file.WriteString(c.name);
            file.WriteUInt32(c.tag);
        }
        if (c.version >= 50) {
            file.WriteUInt32(6);
            file.WriteString("");  // no file: nothing to load
            file.WriteFloat(c.scale);
        } else {
            for (int k = 0; k < 6; ++k) file.WriteString("old" + std::to_string(k));
            file.WriteFloat(1.0f);
            file.WriteString("a");
            file.WriteString("b");
        }
        const int size = file.GetSize();
        file.Seek(0, 0);

        plat::crt::srand(11);
        const uint32_t expectedTile = c.version >= 50 ? 6u : static_cast<uint32_t>(plat::crt::rand() % 6);
        plat::crt::srand(11);
        RV3TerrainTexture texture;
        texture.Read(file, c.version, nullptr);
        EXPECT_EQ(file.Tell(), size) << "version " << c.version;
        EXPECT_EQ(texture.name, c.name);
        EXPECT_EQ(texture.tag, c.tag);
        EXPECT_EQ(texture.atlasTile, expectedTile);
        EXPECT_EQ(texture.scale, c.scale);
        EXPECT_EQ(texture.texture, nullptr);
    }
}

// Tiles 0-3 fill the top row of the 4 x 2 atlas, 4-7 the bottom row.
TEST(terrainEngineTables, AtlasOffsetOfEachTile) {
    struct Case {
        uint32_t tile;
        float    u, v;
    };
    const Case cases[] = {{0, 0.0f, 0.0f}, {3, 0.75f, 0.0f}, {5, 0.25f, 0.5f}, {7, 0.75f, 0.5f}};
    for (const Case& c : cases) {
        RV3TerrainTexture texture;
        texture.atlasTile = c.tile;
        float u = -1.0f, v = -1.0f;
        texture.GetAtlasOffset(u, v);
        EXPECT_EQ(u, c.u) << "tile " << c.tile;
        EXPECT_EQ(v, c.v) << "tile " << c.tile;
    }
}
