/*
 * Checks the two binary readers of the terrain: Read for a patch type's vertex data, and
 * ReadTessellation for a patch's stored batches, indices and vertex offsets. TypeRecord and
 * TessRecord write a record in file order and rewind the buffer; the reader then runs and its
 * arrays are compared with what was written. Stored tessellation must pass limits set by the
 * record and the patch's grid before it is kept, after which RebuildFromStored turns the offsets
 * into vertex maps.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "TerrainTestSupport.h"
#include "rv3/core/RV3Exception.h"
#include "rv3/files/RV3Buffer.h"

namespace {

// A patch-type record as the map file lays it out, followed by one sentinel
// byte that shows where reading stopped.
struct TypeRecord {
    uint32_t             w = 65, h = 65, bits = 16, version = 37;
    std::vector<uint8_t> textures = {5, 2, 5};

    // Gives both nibbles of a pair different values, so swapped halves would show: pair 0 packs to
    // 0x30, 0 for the first vertex and 3 for the second.
    uint8_t Packed(uint32_t pair) const { return static_cast<uint8_t>((pair % 16) | (((pair + 3) % 16) << 4)); }
    uint8_t Sample(uint32_t n) const { return static_cast<uint8_t>(n * 7); }

    // The block order is fixed, since the record has no tags to find a block by. `withNormals`
    // must agree with what the reader expects for this version and skip flag.
    void Write(RV3Buffer& file, bool withNormals) const {
        const uint32_t vertices = w * h;
        file.WriteUInt8(0x5A);
        // Six bytes in versions 14 to 36, followed from 17 on by a float. A wrong bound in the
        // reader shifts the later blocks, and the sentinel check fails.
        if (version >= 14 && version <= 36) {
            file.WriteUInt32(0xDEADBEEF);
            file.WriteUInt16(0xBEEF);
        }
        if (version >= 17 && version <= 36) file.WriteFloat(1.5f);
        for (uint32_t n = 0; n < vertices * bits / 8; ++n) file.WriteUInt8(Sample(n));
        // Two vertices share a byte, rounded up: 65 * 65 = 4225 vertices take 2113 bytes, and the
        // last high nibble belongs to no vertex.
        for (uint32_t p = 0; p < (vertices + 1) / 2; ++p) file.WriteUInt8(Packed(p));
        file.WriteUInt8(static_cast<uint8_t>(textures.size()));
        for (uint8_t t : textures) file.WriteUInt8(t);
        if (version < 35)
            for (uint32_t n = 0; n < vertices; ++n) file.WriteUInt8(static_cast<uint8_t>(n + 1));
        if (withNormals)
            for (uint32_t n = 0; n < vertices * 3; ++n) file.WriteUInt8(static_cast<uint8_t>(n + 2));
        // Just the length matters here: 2 * 64 * 4 = 512 bytes for a width of 65. For a width of 5
        // the shift gives 0, so the minimum of 1 applies and 16 bytes follow.
        if (version < 35)
            for (uint32_t n = 0; n < std::max(w >> 5, 1u) * (h - 1) * 4; ++n) file.WriteUInt8(0);
        file.WriteUInt8(0xAB);
        file.Seek(0, 0);
    }
};

// The position is compared before the read moves it, so a second call on the same buffer returns
// false.
bool EndsAtSentinel(RV3Buffer& file) {
    return file.Tell() == file.GetSize() - 1 && file.ReadUInt8() == 0xAB;
}

}  // namespace

// The default grid's splat block (2,113 bytes) is unpacked whole, up to the
// byte past the last vertex, whatever the array held before.
TEST(terrainPatch_read, DefaultGridRecordUnpacksEverySplatPair) {
    RV3TerrainEngine engine;  // 65 x 65, 16-bit samples
    RV3EntityTerrainPatchType type(nullptr, nullptr);
    type.engine = &engine;
    type.splat = std::make_unique<uint8_t[]>(65 * 65 + 1);
    // Unpacked values stay below 16, so an entry that still holds 0xEE was skipped.
    std::memset(type.splat.get(), 0xEE, 65 * 65 + 1);
    type.textures = {9};
    type.usedTextures = {{9, 1}};

    TypeRecord record;
    RV3Buffer file;
    record.Write(file, true);
    ASSERT_TRUE(type.Read(file, false, record.version));
    EXPECT_TRUE(EndsAtSentinel(file));

    EXPECT_EQ(type.flags, 0x5A);
    for (uint32_t pair = 0; pair < (65 * 65 + 1) / 2; ++pair) {
        ASSERT_EQ(type.splat[2 * pair], record.Packed(pair) & 0x0F) << "pair " << pair;
        ASSERT_EQ(type.splat[2 * pair + 1], record.Packed(pair) >> 4) << "pair " << pair;
    }
    // Vertex (64, 64) is entry 4224, the first half of pair 2112. That pair packs to 0x30, so the
    // vertex reads 0 and the extra byte 3.
    EXPECT_EQ(type.GetSplat(64, 64), record.Packed(2112) & 0x0F);
    EXPECT_EQ(type.splat[65 * 65], record.Packed(2112) >> 4);  // the extra byte
    EXPECT_EQ(type.samples[8449], record.Sample(8449));
    EXPECT_EQ(type.normals[65 * 65 * 3 - 1], static_cast<uint8_t>(65 * 65 * 3 - 1 + 2));
    EXPECT_FALSE(type.variance);
    // Texture indices in file order, a repeat listed twice; the set has each once.
    EXPECT_EQ(type.textures, (std::vector<uint8_t>{5, 2, 5}));
    EXPECT_EQ(type.usedTextures.size(), 2u);
    // The 9 put in beforehand must be gone: reading starts the set afresh instead of adding to it.
    EXPECT_EQ(type.usedTextures.count(9), 0u);
}

TEST(terrainPatch_read, FreshSplatArrayStartsZeroed) {
    // A short splat block leaves entries unread; they must not hold stale memory.
    TerrainGrid grid(5, 8);
    RV3EntityTerrainPatchType type(nullptr, nullptr);
    type.engine = &grid.engine;
    RV3Buffer file;
    file.WriteUInt8(0);
    // At 8 bits the 25 vertices take 25 sample bytes. Unpacking the lone splat byte would set
    // entries 0 and 1 to 1 and 2; zeros throughout show that a block cut short is not used in
    // part.
    for (int n = 0; n < 25; ++n) file.WriteUInt8(1);
    file.WriteUInt8(0x21);  // 13 bytes expected, 1 given
    file.Seek(0, 0);
    type.Read(file, true, 37);
    ASSERT_TRUE(type.splat);
    for (uint32_t n = 0; n < 26; ++n) EXPECT_EQ(type.splat[n], 0) << n;
}

// Which optional blocks a version carries, checked by where reading ends and what was filled.
TEST(terrainPatch_read, VersionDecidesTheOptionalBlocks) {
    // `skipNormals` is what the reader is told, `normalsInFile` what the record holds. The version
    // 34 case sets both: there the flag has no effect and the normals are read anyway.
    struct Case {
        uint32_t version;
        bool     skipNormals;
        bool     normalsInFile;
        bool     variance;
    };
    const Case cases[] = {
        {13, false, true, true}, {14, false, true, true},  {17, false, true, true}, {34, true, true, true},
        {35, false, true, false}, {35, true, false, false}, {36, true, false, false}, {37, false, true, false},
        {40, true, false, false},
    };
    for (const Case& c : cases) {
        TerrainGrid grid(5, 8);
        RV3EntityTerrainPatchType type(nullptr, nullptr);
        type.engine = &grid.engine;
        TypeRecord record;
        record.w = record.h = 5;
        record.bits = 8;
        record.version = c.version;
        record.textures = {1};
        RV3Buffer file;
        record.Write(file, c.normalsInFile);
        type.Read(file, c.skipNormals, c.version);
        EXPECT_TRUE(EndsAtSentinel(file)) << "version " << c.version;
        EXPECT_EQ(type.GetHeightSample(4, 4), record.Sample(24)) << "version " << c.version;
        EXPECT_EQ(type.GetSplat(4, 4), record.Packed(12) & 0x0F) << "version " << c.version;
        EXPECT_EQ(static_cast<bool>(type.variance), c.variance) << "version " << c.version;
        EXPECT_EQ(static_cast<bool>(type.normals), c.normalsInFile) << "version " << c.version;
        // Variance is written as n + 1 and normals as n + 2, so the last entries are 24 + 1 and 74
        // + 2, and mixing up the blocks would show.
        if (c.variance) {
            EXPECT_EQ(type.variance[24], 25);
        }
        if (c.normalsInFile) {
            EXPECT_EQ(type.normals[74], 76);
        }
    }
}

namespace {

// A stored tessellation record.
struct TessRecord {
    struct Batch {
        uint8_t  textures[3];
        uint32_t mask;
        uint16_t firstIndex, triangleCount;
    };
    // The marker values here and in indexCount let a test write a count that contradicts the data;
    // -100 is itself not a count that a test writes.
    int8_t                batchCount = -100;  // the batches' size unless set
    std::vector<Batch>    batches;
    std::vector<uint16_t> indices;
    std::vector<uint16_t> offsets;
    uint32_t              indexCount = UINT32_MAX;  // the indices' size unless set

    // A signed count byte, 11 bytes per batch, then two lists of 16-bit values, each led by a
    // 32-bit count.
    void Write(RV3Buffer& file) const {
        file.WriteInt8(batchCount != -100 ? batchCount : static_cast<int8_t>(batches.size()));
        for (const Batch& b : batches) {
            for (uint8_t t : b.textures) file.WriteUInt8(t);
            file.WriteUInt32(b.mask);
            file.WriteUInt16(b.firstIndex);
            file.WriteUInt16(b.triangleCount);
        }
        file.WriteUInt32(indexCount != UINT32_MAX ? indexCount : static_cast<uint32_t>(indices.size()));
        for (uint16_t v : indices) file.WriteUInt16(v);
        file.WriteUInt32(static_cast<uint32_t>(offsets.size()));
        for (uint16_t v : offsets) file.WriteUInt16(v);
        file.Seek(0, 0);
    }
};

// Two batches over two triangles of a 5 x 5, 16-bit patch (10 bytes a row).
TessRecord GoodRecord() {
    TessRecord r;
    // firstIndex counts indices, not triangles: batch 1 covers 3 to 5, and firstIndex + 3 *
    // triangleCount must not exceed the six indices.
    r.batches = {{{1, 2, 3}, 0x1F, 0, 1}, {{4, 0, 0}, 0x21, 3, 1}};
    r.indices = {0, 1, 2, 2, 1, 3};
    // Each offset is j * 10 + i. The row part counts bytes but the column part counts samples, so
    // (4, 4) is 44 and not 48.
    r.offsets = {0, 4, 40, 44};  // (0, 0), (4, 0), (0, 4), (4, 4)
    return r;
}

}  // namespace

TEST(terrainPatch_read, StoredTessellationFillsBatchesIndicesAndOffsets) {
    TerrainGrid grid(5);
    grid.engine.spacing = 2.0f;
    grid.engine.heightScale = 0.5f;
    RV3EntityTerrainPatch& patch = grid.AddPatch(1, 2, false, [](uint32_t, uint32_t, uint32_t i, uint32_t j) {
        return static_cast<int32_t>(10 * j + i);
    }, [](uint32_t, uint32_t, uint32_t i, uint32_t) { return static_cast<uint8_t>(i); });
    patch.indexCapacity = 99;
    RV3Buffer file;
    GoodRecord().Write(file);
    patch.ReadTessellation(file);

    ASSERT_EQ(patch.batches.size(), 2u);
    EXPECT_EQ(patch.batches[1].textures[0], 4);
    EXPECT_EQ(patch.batches[0].mask, 0x1Fu);
    EXPECT_EQ(patch.batches[1].firstIndex, 3u);
    EXPECT_EQ(patch.batches[1].triangleCount, 1u);
    EXPECT_EQ(patch.indexCount, 6u);
    EXPECT_EQ(patch.indices[3], 2);
    EXPECT_EQ(patch.vertexCount, 4u);
    EXPECT_EQ(patch.vertexOffsets[3], 44);
    EXPECT_EQ(patch.indexCapacity, 0u);
    EXPECT_EQ(patch.vertexOffsetCapacity, 0u);

    // The maps come from the offsets: vertex 3 is (4, 4) of the patch at column 1, row 2.
    EXPECT_TRUE(patch.RebuildFromStored());
    EXPECT_EQ(patch.dirty, 0);
    ASSERT_EQ(patch.vertexMaps.size(), 3u);
    const RV3VertexMap& position = *patch.vertexMaps[0];
    EXPECT_EQ(position.name, "position");
    EXPECT_EQ(position.id, 1);
    EXPECT_EQ(position.dimensions, 3);
    EXPECT_EQ(position.count, 4);
    // Vertex 3 starts at float 9. Neighbouring patches share border vertices, hence 4 steps per
    // patch: row 2 gives 2 * (8 + 4) = 24, column 1 gives 2 * (4 + 4) = 16, and sample 44 gives
    // height 22.
    const float* p = reinterpret_cast<const float*>(position.data.get()) + 3 * 3;
    EXPECT_FLOAT_EQ(p[0], 2.0f * (4 * 2 + 4));  // map y
    EXPECT_FLOAT_EQ(p[1], 0.5f * 44);           // height
    EXPECT_FLOAT_EQ(p[2], 2.0f * (4 * 1 + 4));  // map x
    const RV3VertexMap& splat = *patch.vertexMaps[2];
    EXPECT_EQ(splat.name, "splat");
    EXPECT_EQ(splat.id, 6);
    EXPECT_FLOAT_EQ(reinterpret_cast<const float*>(splat.data.get())[1], 4.0f);
    EXPECT_EQ(patch.vertexMaps[1]->id, 4);
}

// A record that would have the patch read or draw outside its own arrays is
// refused whole: the patch keeps what it had.
TEST(terrainPatch_read, StoredTessellationOutsideThePatchIsRefused) {
    struct Case {
        const char* what;
        void (*spoil)(TessRecord&);
    };
    // Measured against six indices and four vertices: two triangles from index 3 end at 9, index 4
    // is one past vertex 3, offset 5 is a sixth column and offset 50 a sixth row. A count of
    // 0x40000000 would need 2 GiB of indices, and 100 batches 1,100 bytes.
    const Case cases[] = {
        {"negative batch count", [](TessRecord& r) { r.batchCount = -1; }},
        {"batch count 128", [](TessRecord& r) { r.batchCount = static_cast<int8_t>(0x80); }},
        {"batch past the indices", [](TessRecord& r) { r.batches[1].triangleCount = 2; }},
        {"batch starting past the indices", [](TessRecord& r) { r.batches[0].firstIndex = 6; }},
        {"index past the vertices", [](TessRecord& r) { r.indices[5] = 4; }},
        {"offset past the row", [](TessRecord& r) { r.offsets[1] = 5; }},
        {"offset past the last row", [](TessRecord& r) { r.offsets[2] = 50; }},
        {"indices without vertices", [](TessRecord& r) { r.offsets.clear(); }},
        {"index count beyond the file", [](TessRecord& r) { r.indexCount = 0x40000000; }},
        {"batches beyond the file", [](TessRecord& r) { r.batchCount = 100; }},
    };
    for (const Case& c : cases) {
        TerrainGrid grid(5);
        RV3EntityTerrainPatch& patch = grid.AddPatch(0, 0, false);
        TessRecord record = GoodRecord();
        c.spoil(record);
        RV3Buffer file;
        record.Write(file);
        EXPECT_THROW(patch.ReadTessellation(file), RV3Exception) << c.what;
        // The patch began empty, so finding it empty shows that nothing was stored before the
        // exception, not even valid parts from earlier in the record.
        EXPECT_TRUE(patch.batches.empty()) << c.what;
        EXPECT_FALSE(patch.indices) << c.what;
        EXPECT_FALSE(patch.vertexOffsets) << c.what;
        EXPECT_EQ(patch.indexCount, 0u) << c.what;
        EXPECT_EQ(patch.vertexCount, 0u) << c.what;
    }
}

TEST(terrainPatch_read, EmptyStoredRecordKeepsBatchesAndBuildsNoMaps) {
    TerrainGrid grid(5);
    RV3EntityTerrainPatch& patch = grid.AddPatch(0, 0, false);
    RV3Buffer first;
    GoodRecord().Write(first);
    patch.ReadTessellation(first);

    RV3EntityTerrainPatch& other = grid.AddPatch(1, 0, false);
    RV3Buffer empty;
    // A default record is three zero counts, nine bytes in all, and is accepted.
    TessRecord().Write(empty);
    other.ReadTessellation(empty);
    EXPECT_TRUE(other.batches.empty());
    EXPECT_FALSE(other.vertexOffsets);
    EXPECT_TRUE(other.RebuildFromStored());
    EXPECT_TRUE(other.vertexMaps.empty());

    // No batches in the record: the patch's batches stay and must fit the new list.
    TessRecord noBatches = GoodRecord();
    // The kept batches end at index 3 + 3 = 6, which still fits the six indices of the new record.
    noBatches.batches.clear();
    RV3Buffer second;
    noBatches.Write(second);
    patch.ReadTessellation(second);
    EXPECT_EQ(patch.batches.size(), 2u);
}
