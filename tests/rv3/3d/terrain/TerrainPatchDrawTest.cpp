/*
 * Checks how a terrain patch turns vertex maps and indices into device buffers, how it answers ray
 * queries and where its normal stream comes from. PatchDrawFixture builds the CPU data by hand;
 * PrepareForShader then makes the buffers for a shader, IsPreparedFor reports the result and
 * ReleaseBuffers undoes it. RayPatch gives IntersectRay a position map directly, and the stream
 * test runs BuildStreams with and without stored normals.
 */
#include <cstring>
#include <memory>
#include <vector>

#include "../mesh/MeshTestSupport.h"
#include "TerrainTestSupport.h"
#include "rv3/resources/RV3Resource.h"
#include "rv3/resources/RV3SharedIBChunk.h"

namespace {

constexpr const char* kPatchShader =
    "<shader><method><vertexstream>"
    "<vertexelement type=\"stringlist\">position,position,float3</vertexelement>"
    "<vertexelement type=\"stringlist\">normal,normal,float3</vertexelement>"
    "</vertexstream><pass></pass></method></shader>";

// A 5 x 5 patch at column 1, row 2 with two triangles over four vertices.
class PatchDrawFixture : public ShaderTest {
protected:
    PatchDrawFixture() : grid(5, 16, &app) {
        // Both shared buffers are created before the manager moves into the app, because
        // `resources` is given up by that move.
        resources->CreateSharedVB(64 * 1024);
        resources->CreateSharedIB(4 * 1024);
        app.AdoptResourceManager(std::move(resources));
        AddShader("patch.shd", kPatchShader);
        patch = &grid.AddPatch(1, 2, false);
        patch->GetPatchType()->textures = {0};
        const std::vector<int32_t> vertices = {0, 0, 4, 0, 0, 4, 4, 4};
        const std::vector<uint16_t> list = {0, 1, 2, 2, 1, 3};
        patch->BuildBatchSets();
        patch->BuildStreams(vertices.data(), 4);
        patch->FillBatches(list.data(), 6, vertices.data(), 4);
    }
    // The patches go while the base class still holds the app and its resource manager, where
    // their index chunk lives.
    ~PatchDrawFixture() override { grid.engine.ClearPatches(); }

    RV3Shader* Shader() { return shaders.GetShader("patch.shd"); }
    int32_t IndexChunkCount() const {
        int32_t count = 0;
        for (const auto& resource : app.GetResourceManager()->GetResources())
            if (resource->GetKind() == RV3ResourceIndexBuffer && resource->GetName() == "Patch (1, 2)") ++count;
        return count;
    }

    TerrainGrid            grid;
    RV3EntityTerrainPatch* patch = nullptr;
};

using terrainPatch_draw = PatchDrawFixture;

TEST_F(terrainPatch_draw, PrepareFillsTheIndexChunkOncePerShader) {
    RV3Shader* shader = Shader();
    ASSERT_NE(shader, nullptr);
    EXPECT_FALSE(patch->PrepareForShader(false, nullptr));
    // A null shader must not match the state of a patch that has no shader yet.
    EXPECT_FALSE(patch->IsPreparedFor(nullptr));
    EXPECT_FALSE(patch->IsPreparedFor(shader));

    ASSERT_TRUE(patch->PrepareForShader(false, shader));
    EXPECT_TRUE(patch->IsPreparedFor(shader));
    ASSERT_NE(patch->indexChunk, nullptr);
    EXPECT_FALSE(patch->vertexBuffers.empty());
    EXPECT_EQ(IndexChunkCount(), 1);
    EXPECT_EQ(ChunkIndices(patch->indexChunk, 6), (std::vector<uint16_t>{0, 1, 2, 2, 1, 3}));

    RV3SharedIBChunk* chunk = patch->indexChunk;
    EXPECT_TRUE(patch->PrepareForShader(false, shader));
    EXPECT_EQ(patch->indexChunk, chunk);

    // Releasing drops the device data only; preparing again makes it anew.
    EXPECT_TRUE(patch->ReleaseBuffers());
    EXPECT_EQ(patch->indexChunk, nullptr);
    EXPECT_TRUE(patch->vertexBuffers.empty());
    EXPECT_FALSE(patch->IsPreparedFor(shader));
    // The maps and indices survive the release, which is why the patch can be prepared again
    // without a new tessellation.
    EXPECT_EQ(patch->vertexMaps.size(), 3u);
    EXPECT_EQ(patch->indexCount, 6u);
    EXPECT_TRUE(patch->PrepareForShader(false, shader));
    EXPECT_NE(patch->indexChunk, nullptr);
    EXPECT_TRUE(patch->PrepareForShader(true, shader));
    EXPECT_TRUE(patch->IsPreparedFor(shader));
}

TEST_F(terrainPatch_draw, PrepareFailsWithoutVertexMapsOrIndices) {
    RV3Shader* shader = Shader();
    RV3EntityTerrainPatch& bare = grid.AddPatch(3, 3, false);
    EXPECT_FALSE(bare.PrepareForShader(false, shader));  // no maps: no vertex buffers
    EXPECT_FALSE(bare.IsPreparedFor(shader));

    // A count of six without an array is a failure. With the count at zero the call succeeds and
    // makes no chunk, so a true result does not imply that indexChunk is set.
    patch->indices.reset();
    EXPECT_FALSE(patch->PrepareForShader(false, shader));
    patch->indexCount = 0;
    EXPECT_TRUE(patch->PrepareForShader(false, shader));  // nothing to put on the device
    EXPECT_EQ(patch->indexChunk, nullptr);
}

// A shader without vertex streams makes the index chunk's lock the first device lock.
TEST_F(terrainPatch_draw, AFailedIndexLockLeavesThePatchUnpreparedUntilFilled) {
    AddShader("indices.shd", "<shader><method><pass></pass></method></shader>");
    RV3Shader& shader = Loaded("indices.shd");
    // The failure applies to the next Lock call, so it is armed after the shader is loaded and
    // right before the call under test.
    gfx9::null::FailNext("Lock", gfx9::D3DERR_INVALIDCALL);
    EXPECT_FALSE(patch->PrepareForShader(false, &shader));
    EXPECT_FALSE(patch->IsPreparedFor(&shader));

    ASSERT_TRUE(patch->PrepareForShader(false, &shader));
    EXPECT_TRUE(patch->IsPreparedFor(&shader));
    ASSERT_NE(patch->indexChunk, nullptr);
    EXPECT_TRUE(patch->indexChunk->IsCached());
    // One chunk after a failure and a retry: the second attempt leaves no extra one behind.
    EXPECT_EQ(IndexChunkCount(), 1);
    EXPECT_EQ(ChunkIndices(patch->indexChunk, 6), (std::vector<uint16_t>{0, 1, 2, 2, 1, 3}));
}

// A patch whose position map holds the given corners, one triangle per three.
struct RayPatch {
    // The grid's heights play no part here. Corners go straight into the position map as world x,
    // y, z, and the indices count up, so corners 3n to 3n + 2 form triangle n.
    explicit RayPatch(const std::vector<gfx9::D3DXVECTOR3>& corners) : grid(5) {
        patch = &grid.AddPatch(0, 0, false);
        auto map = std::make_unique<RV3VertexMap>();
        map->id = RV3EntityTerrainPatch::kPositionMapId;
        map->dimensions = 3;
        map->Allocate(static_cast<int32_t>(corners.size()));
        for (uint32_t v = 0; v < corners.size(); ++v) {
            const float values[3] = {corners[v].x, corners[v].y, corners[v].z};
            map->SetValues(static_cast<int32_t>(v), 0, values, 3);
        }
        patch->vertexMaps.push_back(std::move(map));
        patch->indexCount = static_cast<uint32_t>(corners.size());
        patch->indices = std::make_unique<uint16_t[]>(corners.size());
        for (uint32_t n = 0; n < corners.size(); ++n) patch->indices[n] = static_cast<uint16_t>(n);
    }
    TerrainGrid            grid;
    RV3EntityTerrainPatch* patch;
};

// The first triangle in index order wins, even behind the origin or farther
// than another; the hit comes back as (map x, map y, height).
TEST(terrainPatch_ray, FirstTriangleInIndexOrderGivesTheGroundPoint) {
    // Two level triangles, at heights 5 and 30, both lie under the start point since 10 + 20 is
    // below 40. A nearest-hit search from y = 50 would give 30; the expected 5 belongs to the one
    // listed first.
    RayPatch ray({{0, 5, 0}, {40, 5, 0}, {0, 5, 40}, {0, 30, 0}, {40, 30, 0}, {0, 30, 40}});
    gfx9::D3DXVECTOR3 out(0, 0, 0);
    ASSERT_TRUE(ray.patch->IntersectRay({10, 50, 20}, {0, -1, 0}, out));
    // World z becomes map x and world x becomes map y, so the hit at (10, 5, 20) comes back as
    // (20, 10, 5).
    EXPECT_FLOAT_EQ(out.x, 20.0f);
    EXPECT_FLOAT_EQ(out.y, 10.0f);
    EXPECT_FLOAT_EQ(out.z, 5.0f);
    ASSERT_TRUE(ray.patch->IntersectRay({10, 50, 20}, {0, 1, 0}, out));  // pointing away
    EXPECT_FLOAT_EQ(out.z, 5.0f);

    // Three ways to find nothing: a ray beside both triangles, two indices that make no whole
    // triangle, and no position map. The output is left as it was.
    gfx9::D3DXVECTOR3 kept(1, 2, 3);
    EXPECT_FALSE(ray.patch->IntersectRay({100, 50, 100}, {0, -1, 0}, kept));
    ray.patch->indexCount = 2;
    EXPECT_FALSE(ray.patch->IntersectRay({10, 50, 20}, {0, -1, 0}, kept));
    ray.patch->indexCount = 6;
    ray.patch->vertexMaps.clear();
    EXPECT_FALSE(ray.patch->IntersectRay({10, 50, 20}, {0, -1, 0}, kept));
    EXPECT_FLOAT_EQ(kept.x, 1.0f);
}

// Stored normals are used as they are; without them the normal comes from the heights.
TEST(terrainPatch_streams, NormalsComeFromTheTypeOrFromTheHeights) {
    TerrainGrid grid(5);
    RV3EntityTerrainPatch& patch = grid.AddPatch(0, 0, false, [](uint32_t, uint32_t, uint32_t i, uint32_t) {
        return static_cast<int32_t>(30 * i);
    });
    RV3EntityTerrainPatchType& type = *patch.GetPatchType();
    const std::vector<int32_t> vertices = {2, 2};
    patch.BuildStreams(vertices.data(), 1);
    gfx9::D3DXVECTOR3 expected;
    type.ComputeNormal(&patch, 2, 2, expected);
    const float* n = reinterpret_cast<const float*>(patch.vertexMaps[1]->data.get());
    EXPECT_EQ(patch.vertexMaps[1]->name, "normal");
    EXPECT_FLOAT_EQ(n[0], expected.x);
    EXPECT_FLOAT_EQ(n[1], expected.y);
    EXPECT_FLOAT_EQ(n[2], expected.z);
    // Guards the comparison itself: the slope along i must give a clearly negative z, so two equal
    // but flat normals would not pass.
    EXPECT_LT(expected.z, -0.1f);

    type.normals = std::make_unique<uint8_t[]>(75);
    // Vertex (2, 2) is number 12. The bytes decode to (0, 0.5, 1), whose length is about 1.118: a
    // stored normal is not brought to unit length for the stream.
    const uint8_t packed[3] = {127, 0, 254};
    std::memcpy(type.normals.get() + 3 * 12, packed, 3);
    patch.BuildStreams(vertices.data(), 1);
    // A rebuild replaces the maps rather than adding three more, so the data pointer has to be
    // fetched again.
    ASSERT_EQ(patch.vertexMaps.size(), 3u);
    n = reinterpret_cast<const float*>(patch.vertexMaps[1]->data.get());
    EXPECT_FLOAT_EQ(n[0], 0.0f);
    EXPECT_FLOAT_EQ(n[1], 0.5f);
    EXPECT_FLOAT_EQ(n[2], 1.0f);
    for (const auto& map : patch.vertexMaps) EXPECT_EQ(map->usage, 3);
}

}  // namespace
