#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "../shader/ShaderTestSupport.h"
#include "TerrainTestSupport.h"
#include "platform/DebugOutput.h"
#include "rv3/3d/mesh/RV3EntityMeshType.h"
#include "rv3/core/RV3Exception.h"
#include "rv3/files/RV3Buffer.h"
#include "rv3/resources/RV3DynamicIBResource.h"
#include "rv3/resources/RV3DynamicVBResource.h"
#include "rv3/resources/RV3SharedIBChunk.h"
#include "rv3/resources/RV3TextureResource.h"

namespace {

// A batch as a test writes it: its three texture indices, first index and triangles.
struct BatchSpec {
    uint8_t  t0, t1, t2;
    uint32_t firstIndex, triangleCount;
};

std::string ReadFixture(const std::string& name) {
    std::ifstream in(std::string(KESTRION_TEST_DATA_DIR) + "/" + name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// An engine on the null device with the colour texture, the default terrain
// shader and a texture file present, and patches made drawable by hand: vertex
// maps, streams for the shader, indices in a chunk of the shared index buffer
// that does not start at 0, and batches.
class TerrainDrawFixture : public ShaderTest {
protected:
    TerrainDrawFixture() {
        resources->CreateSharedVB(256 * 1024);
        resources->CreateSharedIB(16 * 1024);
        app.AdoptResourceManager(std::move(resources));
        const std::string image = ReadFixture("images/dxt1_64.dds");
        memoryFiles->Add(L"resources\\images\\terrain\\terrainclr.dds", image);
        memoryFiles->Add(L"resources\\images\\terrain\\grass.dds", image);
        AddShader("Terrain Blend Bump.shd", ReadFixture("shaders/terrain_test.shd"));
        // Taken first, so the patches' chunks start further in.
        app.GetResourceManager()->CreateSharedIBChunk(30, "Elsewhere");
        grid = std::make_unique<TerrainGrid>(5, 16, &app);
        EXPECT_EQ(Engine().Init(&app), 1);
        for (uint32_t tile : {1u, 4u, 5u}) {
            auto texture = std::make_unique<RV3TerrainTexture>();
            texture->atlasTile = tile;
            texture->scale = 2.0f + static_cast<float>(tile) / 2.0f;
            Engine().textures.push_back(std::move(texture));
        }
    }
    ~TerrainDrawFixture() override {
        // The engine lets go of its resources while the manager still exists.
        Engine().Shutdown();
        grid.reset();
    }

    RV3TerrainEngine& Engine() { return grid->engine; }

    // A patch of a 4-vertex quad whose nine indices the batches share out.
    RV3EntityTerrainPatch& AddDrawable(uint32_t column, uint32_t row, RV3Shader& shader,
                                       const std::vector<BatchSpec>& batches, std::vector<uint8_t> used = {0}) {
        RV3EntityTerrainPatch& patch = grid->AddPatch(column, row, false);
        for (uint8_t t : used) patch.GetPatchType()->usedTextures[t] = 1;
        const float positions[12] = {0, 0, 0, 0, 0, 120, 120, 0, 0, 120, 0, 120};
        const float normals[12] = {0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 1, 0};
        const float splat[4] = {0, 1, 2, 0};
        const struct {
            const char*  name;
            int32_t      id, dimensions;
            const float* values;
        } maps[] = {{"position", 1, 3, positions}, {"normal", 4, 3, normals}, {"splat", 6, 1, splat}};
        for (const auto& m : maps) {
            auto map = std::make_unique<RV3VertexMap>();
            map->name = m.name;
            map->id = m.id;
            map->dimensions = m.dimensions;
            map->Allocate(4);
            map->SetValues(0, 0, m.values, 4 * m.dimensions);
            patch.vertexMaps.push_back(std::move(map));
        }
        patch.vertexCount = 4;
        EXPECT_EQ(RV3EntityMeshType::CacheVertexStreams(&app, shader.Streams(), patch.vertexBuffers, patch.vertexMaps,
                                                        false, "Patch"),
                  1);

        const uint16_t indices[9] = {0, 1, 2, 2, 1, 3, 0, 2, 3};
        patch.indexCount = 9;
        patch.indices = std::make_unique<uint16_t[]>(9);
        std::memcpy(patch.indices.get(), indices, sizeof(indices));
        patch.indexChunk = app.GetResourceManager()->CreateSharedIBChunk(9, "Patch");
        void* data = nullptr;
        EXPECT_TRUE(patch.indexChunk->Lock(data));
        std::memcpy(data, indices, sizeof(indices));
        patch.indexChunk->Unlock();

        for (const BatchSpec& spec : batches) {
            RV3TerrainBatch batch;
            batch.textures = std::make_unique<uint8_t[]>(3);
            batch.textures[0] = spec.t0, batch.textures[1] = spec.t1, batch.textures[2] = spec.t2;
            batch.firstIndex = spec.firstIndex;
            batch.triangleCount = spec.triangleCount;
            patch.batches.push_back(std::move(batch));
        }
        Engine().visiblePatches[Engine().visibleCount++] = &patch;
        return patch;
    }

    // (first index, triangles) of each indexed draw since the mark.
    std::vector<std::pair<int, int>> Draws(uint64_t mark) {
        std::vector<std::pair<int, int>> draws;
        for (const auto& call : Log().Since(mark))
            if (call.method == "DrawIndexedPrimitive") {
                EXPECT_EQ(call.args[3], "4");
                draws.push_back({std::stoi(call.args[4]), std::stoi(call.args[5])});
            }
        return draws;
    }
    std::vector<float> Param(int32_t index) {
        const float* values = shaders.GetParam(index)->Values();
        return std::vector<float>(values, values + 4);
    }

    std::unique_ptr<TerrainGrid> grid;
};

using terrainDraw = TerrainDrawFixture;

TEST_F(terrainDraw, InitCreatesBuffersTextureShaderAndNodePool) {
    RV3TerrainEngine& engine = Engine();
    EXPECT_EQ(engine.maxVertexCount, 36);
    EXPECT_EQ(engine.maxIndexCount, 300);
    ASSERT_NE(engine.vertexBuffer, nullptr);
    EXPECT_EQ(engine.vertexBuffer->GetName(), "Terrain Engine");
    EXPECT_EQ(engine.vertexBuffer->GetFVF(), 0x10112u);
    EXPECT_EQ(engine.vertexBuffer->GetSize(), 36u * 36u);
    ASSERT_NE(engine.indexBuffer, nullptr);
    EXPECT_EQ(engine.indexBuffer->GetName(), "Terrain Engine");
    EXPECT_EQ(engine.indexBuffer->GetCount(), 300u);
    ASSERT_NE(engine.colourTexture, nullptr);
    EXPECT_TRUE(engine.colourTexture->IsCached());
    ASSERT_NE(engine.shader, nullptr);
    EXPECT_NE(engine.shader->GetFileName().find("Terrain Blend Bump.shd"), std::string::npos);
    EXPECT_EQ(GetFreeTriangleNodeCount(), 200000u);

    RV3TextureResource* colour = engine.colourTexture;
    EXPECT_EQ(colour->GetRefCount(), 1);
    EXPECT_EQ(engine.Shutdown(), 1);
    EXPECT_EQ(colour->GetRefCount(), 0);
    EXPECT_EQ(engine.vertexBuffer, nullptr);
    EXPECT_EQ(engine.colourTexture, nullptr);
    EXPECT_EQ(engine.shader, nullptr);
    EXPECT_TRUE(engine.textures.empty());
    EXPECT_EQ(GetFreeTriangleNodeCount(), 0u);
}

// One draw per batch that has triangles, starting at the chunk's place in the
// shared index buffer plus the batch's first index; a patch without an index
// chunk is skipped.
TEST_F(terrainDraw, DrawIssuesOneIndexedDrawPerNonEmptyBatch) {
    RV3Shader& shader = Loaded("terrain_test.shd");
    RV3EntityTerrainPatch& patch = AddDrawable(1, 2, shader, {{0, 1, 2, 0, 2}, {0, 1, 0, 6, 0}, {1, 2, 0, 6, 1}});
    RV3EntityTerrainPatch& chunkless = AddDrawable(0, 0, shader, {{0, 0, 0, 0, 3}});
    chunkless.indexChunk->Release();
    const int first = patch.indexChunk->GetOffset();
    ASSERT_GT(first, 0);

    const uint64_t mark = Log().Mark();
    EXPECT_EQ(Engine().Draw(&shader, 0), 1);
    EXPECT_EQ(Draws(mark), (std::vector<std::pair<int, int>>{{first, 2}, {first + 6, 1}})) << Log().TextSince(mark);
    EXPECT_EQ(Param(38), (std::vector<float>{1 * 4 * 30.0f, 2 * 4 * 30.0f, 0, 0}));  // the patch's map origin
}

// Invalidation lets go of every visible patch's device buffers and marks it
// dirty; until it is prepared again there is nothing to draw.
TEST_F(terrainDraw, InvalidatedPatchesDropTheirBuffersAndAreNotDrawn) {
    RV3Shader& shader = Loaded("terrain_test.shd");
    RV3EntityTerrainPatch& patch = AddDrawable(0, 0, shader, {{0, 1, 2, 0, 3}});
    patch.dirty = 0;
    Engine().InvalidateVisiblePatches();
    EXPECT_EQ(patch.indexChunk, nullptr);
    EXPECT_TRUE(patch.vertexBuffers.empty());
    EXPECT_EQ(patch.dirty, 1);
    EXPECT_EQ(patch.indexCount, 9u);  // the geometry itself stays

    const uint64_t mark = Log().Mark();
    EXPECT_EQ(Engine().Draw(&shader, 0), 1);
    EXPECT_TRUE(Draws(mark).empty());
}

// With flags bit 0 a patch is drawn only when its type uses texture 0.
TEST_F(terrainDraw, FlagBitZeroDrawsOnlyPatchesUsingTextureZero) {
    RV3Shader& shader = Loaded("terrain_test.shd");
    AddDrawable(0, 0, shader, {{1, 0, 0, 0, 3}}, {1, 2});
    RV3EntityTerrainPatch& withZero = AddDrawable(1, 0, shader, {{0, 0, 0, 0, 3}}, {0, 2});
    const int first = withZero.indexChunk->GetOffset();

    uint64_t mark = Log().Mark();
    Engine().Draw(&shader, 1);
    EXPECT_EQ(Draws(mark), (std::vector<std::pair<int, int>>{{first, 3}}));
    mark = Log().Mark();
    Engine().Draw(&shader, 0);
    EXPECT_EQ(Draws(mark).size(), 2u);
}

// Slot 0 is always used; a later slot holding index 0 is unused (index -1,
// offset and scale 0); used slots carry the entry's index, atlas offset and scale.
// An index past the texture table leaves its slot unused and is reported once.
TEST_F(terrainDraw, BatchSlotsCarryTheirTexturesAtlasOffsetsAndScales) {
    struct Case {
        BatchSpec          batch;
        std::vector<float> offsets1, offsets2, scale, slots;
        bool               reported;
    };
    const Case cases[] = {
        {{0, 2, 0, 0, 3}, {0.25f, 0, 0.25f, 0.5f}, {0, 0, 0, 0}, {2.5f, 4.5f, 0, 0}, {0, 2, -1, -1}, false},
        {{1, 0, 2, 0, 3}, {0, 0.5f, 0, 0}, {0.25f, 0.5f, 0, 0}, {4, 0, 4.5f, 0}, {1, -1, 2, -1}, false},
        {{0, 9, 1, 0, 3}, {0.25f, 0, 0, 0}, {0, 0.5f, 0, 0}, {2.5f, 0, 4, 0}, {0, -1, 1, -1}, true},
    };
    RV3Shader& shader = Loaded("terrain_test.shd");
    plat::CaptureDebugOutput(true);
    for (const Case& c : cases) {
        Engine().ClearPatches();
        AddDrawable(0, 0, shader, {c.batch});
        plat::ClearCapturedDebugOutput();
        const uint64_t mark = Log().Mark();
        Engine().Draw(&shader, 0);
        Engine().Draw(&shader, 0);
        const std::string what = "batch " + std::to_string(c.batch.t0) + std::to_string(c.batch.t1) +
                                 std::to_string(c.batch.t2);
        EXPECT_EQ(Draws(mark).size(), 2u) << what;
        EXPECT_EQ(Param(33), c.offsets1) << what;
        EXPECT_EQ(Param(34), c.offsets2) << what;
        EXPECT_EQ(Param(36), c.scale) << what;
        EXPECT_EQ(Param(37), c.slots) << what;
        std::size_t reports = 0;
        for (const std::string& line : plat::CapturedDebugOutput())
            if (line.find("texture index 9") != std::string::npos) ++reports;
        EXPECT_EQ(reports, c.reported ? 1u : 0u) << what;
    }
    plat::CaptureDebugOutput(false);
}

TEST_F(terrainDraw, MoreThanFourTextureSlotsRaise) {
    RV3Shader& shader = Loaded("terrain_test.shd");
    AddDrawable(0, 0, shader, {{0, 1, 2, 0, 3}});
    Engine().textureSlots = 5;
    try {
        Engine().Draw(&shader, 0);
        FAIL() << "no exception";
    } catch (const RV3Exception& e) {
        EXPECT_STREQ(e.what(), "Terrain engine does not currently support more than 4 texture slots.");
    }
}

// A pass that cannot be built is skipped, not drawn with whatever pipeline is
// current; the pass that builds draws each patch once, all its indices at once.
TEST_F(terrainDraw, DrawWithShaderSkipsAPassThatFailsToApply) {
    RV3Shader& failing = Loaded("terrain_test_failing_pass.shd");
    RV3EntityTerrainPatch& patch = AddDrawable(0, 0, failing, {{0, 1, 2, 0, 2}, {0, 1, 0, 6, 1}});
    ASSERT_EQ(failing.Passes().size(), 2u);
    ASSERT_EQ(failing.Passes()[0]->Apply(), 0);

    const uint64_t mark = Log().Mark();
    EXPECT_EQ(Engine().DrawWithShader(&failing, 0), 1);
    EXPECT_EQ(Draws(mark), (std::vector<std::pair<int, int>>{{patch.indexChunk->GetOffset(), 3}}))
        << Log().TextSince(mark);

    const uint64_t second = Log().Mark();
    Engine().Draw(&failing, 0);
    EXPECT_EQ(Draws(second).size(), 2u);  // pass 1 only, one draw per batch
}

// A current render mode replaces the draw's shader and sees every patch drawn,
// unless the flags carry bit 2.
TEST_F(terrainDraw, RenderModeTakesOverUnlessFlagsCarryBitTwo) {
    RV3Shader& shader = Loaded("terrain_test.shd");
    RV3EntityTerrainPatch& patch = AddDrawable(0, 0, shader, {{0, 1, 2, 0, 3}});
    struct Seen {
        RV3EntityTerrainPatch* patch;
        int32_t                pass;
        uint32_t               flags;
    };
    std::vector<Seen> seen;
    RV3TerrainRenderMode mode;
    mode.shader = &shader;
    mode.user = &seen;
    mode.callback = [](RV3EntityTerrainPatch* p, int32_t pass, uint32_t flags, void* user) {
        static_cast<std::vector<Seen>*>(user)->push_back({p, pass, flags});
    };
    Engine().renderModes.push_back(mode);
    Engine().currentRenderMode = 0;

    uint64_t mark = Log().Mark();
    EXPECT_EQ(Engine().Draw(nullptr, 2), 1);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].patch, &patch);
    EXPECT_EQ(seen[0].pass, 0);
    EXPECT_EQ(seen[0].flags, 2u);
    EXPECT_EQ(Draws(mark).size(), 1u);

    mark = Log().Mark();
    Engine().Draw(&shader, 4);
    EXPECT_EQ(seen.size(), 1u);
    EXPECT_EQ(Draws(mark).size(), 1u);
}

// An entry of a version-50 map loads its file through the resource manager and
// holds one reference until it goes.
TEST_F(terrainDraw, TextureEntryHoldsItsLoadedTextureUntilDestroyed) {
    RV3Buffer file;
    file.WriteString("grass");
    file.WriteUInt32(1);
    file.WriteUInt32(2);
    file.WriteString("resources\\images\\terrain\\grass.dds");
    file.WriteFloat(1.5f);
    file.Seek(0, 0);
    auto entry = std::make_unique<RV3TerrainTexture>();
    entry->Read(file, 50, &app);
    ASSERT_NE(entry->texture, nullptr);
    RV3TextureResource* texture = entry->texture;
    EXPECT_TRUE(texture->IsCached());
    EXPECT_EQ(texture->GetRefCount(), 1);
    entry.reset();
    EXPECT_EQ(texture->GetRefCount(), 0);
}

}  // namespace
