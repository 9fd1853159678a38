/*
 * Checks the two binary records of a terrain patch, the type record from Write and the
 * tessellation record from WriteTessellation, first byte by byte and then by round trip. In a
 * round trip the record is written, the buffer is rewound, a second object reads it, and that
 * object's own output must equal the first bytes. SmallType and TessellatedPatch build the inputs,
 * while Contents and Join express buffers and expected layouts as byte vectors. Further tests
 * cover absent arrays and batch values too large for their fields.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "TerrainTestSupport.h"
#include "rv3/files/RV3Buffer.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Copies the bytes out, so the result stays valid however the buffer is used afterwards. A null
// data pointer becomes an empty vector, which lets tests compare an unwritten buffer like any
// other.
Bytes Contents(RV3Buffer& buffer) {
    uint8_t* data = buffer.GetBuffer();
    return data ? Bytes(data, data + buffer.GetSize()) : Bytes();
}

// Lets an expected record be spelled out one field to a group.
Bytes Join(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const Bytes& part : parts) out.insert(out.end(), part.begin(), part.end());
    return out;
}

// A 3 x 3 type of 8-bit samples 1..9, splat 1..9 with 10 in the byte past the vertices,
// textures {2, 9}, normals 0..26.
RV3EntityTerrainPatchType& SmallType(TerrainGrid& grid) {
    RV3EntityTerrainPatchType& type = grid.MakeType(
        0, 0, [](uint32_t, uint32_t, uint32_t i, uint32_t j) { return static_cast<int32_t>(j * 3 + i + 1); },
        [](uint32_t, uint32_t, uint32_t i, uint32_t j) { return static_cast<uint8_t>(j * 3 + i + 1); });
    type.splat[9] = 10;
    type.flags = 0x5A;
    // Entered with 9 first although the record lists 2 before 9: the textures are written in
    // ascending order, not in the order given here.
    type.usedTextures = {{9, 1}, {2, 1}};
    type.normals = std::make_unique<uint8_t[]>(27);
    for (uint8_t k = 0; k < 27; ++k) type.normals[k] = k;
    return type;
}

}  // namespace

// Nine splat entries make five bytes, low nibble first; the odd last entry pairs with the
// byte past the vertices.
TEST(terrainPaint_write, TypeRecordIsLaidOutFieldByField) {
    // Samples of 8 bits take one byte each, so the expected record can list them as plain numbers.
    TerrainGrid grid(3, 8);
    RV3EntityTerrainPatchType& type = SmallType(grid);
    RV3Buffer file;
    ASSERT_TRUE(type.Write(file, false));
    // The record holds one flag byte, 9 samples, 5 packed splat bytes, a texture count followed by
    // that many textures, and 27 normal bytes, 45 in all. Splat entries 1 and 2 pack as 0x21, and
    // the last entry 9 with the extra 10 as 0xA9.
    EXPECT_EQ(Contents(file), Join({{0x5A}, Range(1, 9), {0x21, 0x43, 0x65, 0x87, 0xA9}, {2, 2, 9}, Range(0, 27)}));

    RV3Buffer skipped;
    ASSERT_TRUE(type.Write(skipped, true));
    // Without the 27 normal bytes 18 remain; no marker takes their place.
    EXPECT_EQ(Contents(skipped).size(), 18u);
}

TEST(terrainPaint_write, TypeRecordStopsAtTheFirstMissingArray) {
    using Array = std::unique_ptr<uint8_t[]> RV3EntityTerrainPatchType::*;
    struct Case {
        const char* name;
        // A pointer to member lets the table name the array to drop. It works for all three
        // because samples, splat and normals share one type, raw bytes, whatever the sample width.
        Array       missing;
        bool        skipNormals;
        bool        result;
        size_t      written;
    };
    const Case cases[] = {
        {"samples", &RV3EntityTerrainPatchType::samples, false, false, 1},
        {"splat", &RV3EntityTerrainPatchType::splat, false, false, 10},
        {"normals", &RV3EntityTerrainPatchType::normals, false, false, 18},
        {"normals, skipped", &RV3EntityTerrainPatchType::normals, true, true, 18},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TerrainGrid grid(3, 8);
        RV3EntityTerrainPatchType& type = SmallType(grid);
        (type.*c.missing).reset();
        RV3Buffer file;
        EXPECT_EQ(type.Write(file, c.skipNormals), c.result);
        // Fields ahead of the missing array stay in the buffer: 1 byte is the flags alone, 10 adds
        // the nine samples, 18 adds splat and textures. A false result therefore does not mean
        // that nothing was written.
        EXPECT_EQ(Contents(file).size(), c.written);
    }
}

// What the map tool writes, the map loader's reader takes back unchanged; the default
// 65 x 65 patch has more splat entries than the old reader's scratch held.
TEST(terrainPaint_write, TypeRecordReadsBackAndWritesTheSameBytes) {
    const struct {
        uint32_t samples, bits;
    } grids[] = {{5, 16}, {33, 8}, {65, 16}};
    for (const auto& g : grids) {
        SCOPED_TRACE(g.samples);
        TerrainGrid grid(g.samples, g.bits);
        // The subtraction is unsigned and wraps, and the cast turns it into a negative height: i =
        // 0, j = 1 gives -11. Splat values are kept below 16 because each gets just four bits in
        // the record.
        RV3EntityTerrainPatchType& type = grid.MakeType(
            0, 0, [](uint32_t, uint32_t, uint32_t i, uint32_t j) { return static_cast<int32_t>(i * 37 - j * 11); },
            [](uint32_t, uint32_t, uint32_t i, uint32_t j) { return static_cast<uint8_t>((i * 7 + j) % 16); });
        const uint32_t count = g.samples * g.samples;
        // The vertex count is odd for all three sizes (25, 1089 and 4225), so this extra byte
        // fills the high half of the last packed byte. It has to be below 16 too, and the
        // comparison after reading includes it.
        type.splat[count] = 6;
        // The texture list is part of the record, so it has to be rebuilt from the splat before
        // writing.
        type.RebuildTextureList();
        type.flags = 3;
        type.normals = std::make_unique<uint8_t[]>(count * 3);
        for (uint32_t k = 0; k < count * 3; ++k) type.normals[k] = static_cast<uint8_t>(k * 13);

        RV3Buffer file;
        ASSERT_TRUE(type.Write(file, false));
        const Bytes written = Contents(file);
        file.Seek(0, 0);
        RV3EntityTerrainPatchType& back = grid.MakeType(1, 0);
        // Dropping the arrays forces the reader to supply its own, so what is compared below can
        // only come from the record.
        back.samples.reset();
        back.splat.reset();
        ASSERT_TRUE(back.Read(file, false, 50));
        // Ending exactly at the end shows that reader and writer agree on the length. Records that
        // follow one another in a file would otherwise be read from the wrong place.
        EXPECT_EQ(file.Tell(), file.GetSize());
        EXPECT_EQ(back.flags, 3);
        EXPECT_EQ(std::memcmp(back.samples.get(), type.samples.get(), type.SampleBytes()), 0);
        EXPECT_EQ(Bytes(back.splat.get(), back.splat.get() + count + 1),
                  Bytes(type.splat.get(), type.splat.get() + count + 1));
        EXPECT_EQ(back.usedTextures, type.usedTextures);

        RV3Buffer again;
        ASSERT_TRUE(back.Write(again, false));
        EXPECT_EQ(Contents(again), written);
    }
}

namespace {

// Two batches over a 5 x 5 patch of 16-bit samples (vertex offsets j * 10 + i).
RV3EntityTerrainPatch& TessellatedPatch(TerrainGrid& grid) {
    // Builds the tessellation by hand instead of running it, so the expected bytes do not depend
    // on how triangles are generated. Each batch owns one triangle, three indices long, which puts
    // the second batch at index 3.
    RV3EntityTerrainPatch& patch = grid.AddPatch(0, 0, false);
    const uint8_t textures[2][3] = {{1, 2, 3}, {0, 4, 0}};
    const uint32_t masks[2] = {0x1F, 0x21};
    for (uint32_t b = 0; b < 2; ++b) {
        RV3TerrainBatch batch;
        batch.textures = std::make_unique<uint8_t[]>(3);
        std::memcpy(batch.textures.get(), textures[b], 3);
        batch.mask = masks[b];
        batch.firstIndex = 3 * b;
        batch.triangleCount = 1;
        // A batch owns its texture array through a unique_ptr, so it can be moved into the vector
        // but not copied.
        patch.batches.push_back(std::move(batch));
    }
    const uint16_t indices[] = {0, 1, 2, 2, 3, 0};
    // These are the four corners: 44 is row 4, column 4, and 40 is row 4, column 0.
    const uint16_t offsets[] = {0, 4, 44, 40};
    patch.indices = std::make_unique<uint16_t[]>(6);
    std::memcpy(patch.indices.get(), indices, sizeof indices);
    patch.indexCount = 6;
    patch.vertexOffsets = std::make_unique<uint16_t[]>(4);
    std::memcpy(patch.vertexOffsets.get(), offsets, sizeof offsets);
    patch.vertexCount = 4;
    return patch;
}

}  // namespace

TEST(terrainPaint_write, TessellationRecordIsLaidOutFieldByField) {
    TerrainGrid grid(5);
    RV3EntityTerrainPatch& patch = TessellatedPatch(grid);
    RV3Buffer file;
    patch.WriteTessellation(file);
    // One byte counts the batches. Each batch then takes 11 bytes: three textures, a 32-bit mask,
    // and 16-bit fields for first index and triangle count. Indices and vertex offsets follow as
    // 16-bit lists, each behind a 32-bit count, low byte first.
    EXPECT_EQ(Contents(file), Join({{2},
                                    {1, 2, 3, 0x1F, 0, 0, 0, 0, 0, 1, 0},
                                    {0, 4, 0, 0x21, 0, 0, 0, 3, 0, 1, 0},
                                    {6, 0, 0, 0, 0, 0, 1, 0, 2, 0, 2, 0, 3, 0, 0, 0},
                                    {4, 0, 0, 0, 0, 0, 4, 0, 44, 0, 40, 0}}));

    // Counts without arrays behind them are written as empty lists.
    RV3EntityTerrainPatch& empty = grid.AddPatch(1, 0, false);
    empty.indexCount = 3;
    RV3Buffer none;
    empty.WriteTessellation(none);
    // The nine zeros are the batch count byte and two 32-bit counts. Writing the claimed 3 would
    // make a reader look for indices that do not follow.
    EXPECT_EQ(Contents(none), (Bytes{0, 0, 0, 0, 0, 0, 0, 0, 0}));
}

TEST(terrainPaint_write, TessellationRecordReadsBackAndWritesTheSameBytes) {
    TerrainGrid grid(5);
    RV3EntityTerrainPatch& patch = TessellatedPatch(grid);
    RV3Buffer file;
    patch.WriteTessellation(file);
    const Bytes written = Contents(file);
    file.Seek(0, 0);

    RV3EntityTerrainPatch& back = grid.AddPatch(1, 0, false);
    back.ReadTessellation(file);
    ASSERT_EQ(back.batches.size(), 2u);
    EXPECT_EQ(back.batches[1].textures[1], 4);
    EXPECT_EQ(back.batches[1].firstIndex, 3u);
    EXPECT_EQ(back.indexCount, 6u);
    EXPECT_EQ(back.vertexOffsets[2], 44);

    RV3Buffer again;
    back.WriteTessellation(again);
    EXPECT_EQ(Contents(again), written);
}

// Patches past the default grid can hold more indices than the record's 16-bit
// fields reach; a cut-down value would read back as another batch's triangles.
TEST(terrainPaint_write, TessellationRecordRefusesBatchesPastSixteenBits) {
    // 0xFFFF is the largest value a field holds; 0x10000 cut to 16 bits would become 0, the start
    // of the first batch.
    const struct {
        uint32_t firstIndex, triangleCount;
        bool     written;
    } cases[] = {{0xFFFF, 0xFFFF, true}, {0x10000, 1, false}, {3, 0x10000, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.firstIndex << ", " << c.triangleCount);
        TerrainGrid grid(5);
        RV3EntityTerrainPatch& patch = TessellatedPatch(grid);
        // The second batch gets the large value while the first stays valid, so a check made batch
        // by batch during writing would already have left bytes behind.
        patch.batches[1].firstIndex = c.firstIndex;
        patch.batches[1].triangleCount = c.triangleCount;
        RV3Buffer file;
        EXPECT_EQ(patch.WriteTessellation(file), c.written);
        // A refusal has to leave the buffer empty, so the values must be checked before the first
        // byte goes out.
        EXPECT_EQ(Contents(file).empty(), !c.written);
    }
}
