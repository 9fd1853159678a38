#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "RV3EntityObjectMeshTestSupport.h"
#include "rv3/resources/RV3SharedIBChunk.h"
#include "rv3/resources/RV3SharedVBChunk.h"

namespace {

// One stream of position and texture coordinates; a plain pass, then a shadow pass.
constexpr const char* kMeshShader =
    "<shader><method><vertexstream>"
    "<vertexelement type=\"stringlist\">position,position,float3</vertexelement>"
    "<vertexelement type=\"stringlist\">texcoord,texcoord,float2</vertexelement>"
    "</vertexstream><pass></pass><pass><rendershadowpolys>true</rendershadowpolys></pass></method></shader>";
// No vertex stream: caching touches only the index chunk.
constexpr const char* kIndexOnlyShader = "<shader><method><pass></pass></method></shader>";

class ObjectMeshDrawTest : public ObjectMeshTest {
protected:
    ObjectMeshDrawTest() {
        AddShader("objectmesh.shd", kMeshShader);
        AddShader("indexonly.shd", kIndexOnlyShader);
    }
    // The crate cached for the mesh shader, with its streams and indices bound.
    RV3EntityObjectMesh& BoundCrate(RV3Shader& shader) {
        crate = &ShadowCrate();
        mesh = Make(*crate);
        EXPECT_EQ(crate->CacheGeometry(false, &shader), 1);
        EXPECT_EQ(shader.SetVertexDeclaration(), 1);
        EXPECT_EQ(mesh->BindStreams(&shader), 1);
        return *mesh;
    }
    // The draw calls of one pass, each as "vertices start count".
    std::vector<std::string> Draws(RV3Shader& shader, int32_t pass, int expected = 1) {
        const uint64_t mark = Log().Mark();
        EXPECT_EQ(mesh->DrawGeometry(&shader, pass), expected) << Log().TextSince(mark);
        std::vector<std::string> draws;
        for (const auto& call : Log().Since(mark)) {
            EXPECT_EQ(call.method, "DrawIndexedPrimitive");
            if (call.args.size() != 6) continue;
            EXPECT_EQ(call.args[0], "TRIANGLELIST");
            EXPECT_EQ(call.args[1], "0");  // base vertex
            EXPECT_EQ(call.args[2], "0");  // min index
            draws.push_back(call.args[3] + " " + call.args[4] + " " + call.args[5]);
        }
        return draws;
    }
    // The index chunk's start plus a position in the index list, as the log writes it.
    std::string Start(int32_t position) const { return std::to_string(crate->indexChunk->GetOffset() + position); }

    RV3EntityObjectMeshType*             crate = nullptr;
    std::unique_ptr<RV3EntityObjectMesh> mesh;
};

using objectmesh_draw = ObjectMeshDrawTest;
using objectmesh_cache = ObjectMeshDrawTest;
using objectmesh_hit = ObjectMeshTest;

TEST_F(objectmesh_draw, PlainPassesStopBeforeTheShadowTail) {
    RV3Shader& shader = Loaded("objectmesh.shd");
    BoundCrate(shader);
    ASSERT_GT(crate->indexChunk->GetOffset(), -1);
    EXPECT_EQ(Draws(shader, 0), std::vector<std::string>{"20 " + Start(0) + " 90"});
    EXPECT_EQ(Draws(shader, 1), std::vector<std::string>{"20 " + Start(0) + " 100"});

    // The whole draw, pass by pass.
    const uint64_t mark = Log().Mark();
    ASSERT_EQ(mesh->DrawWithShader(&shader, -1), 1);
    std::vector<std::string> counts;
    for (const auto& call : Log().Since(mark))
        if (call.method == "DrawIndexedPrimitive") counts.push_back(call.args[5]);
    EXPECT_EQ(counts, (std::vector<std::string>{"90", "100"}));
}

TEST_F(objectmesh_draw, ALayerRangeDrawsOneRunFromItsFirstLayer) {
    RV3Shader& shader = Loaded("objectmesh.shd");
    BoundCrate(shader);
    mesh->SetLayerRange(1, 2);
    // Layers 1 and 2: 20 + 25 triangles from index 90, 4 + 2 shadow triangles from 279.
    EXPECT_EQ(Draws(shader, 0), std::vector<std::string>{"20 " + Start(90) + " 45"});
    EXPECT_EQ(Draws(shader, 1), (std::vector<std::string>{"20 " + Start(90) + " 45", "20 " + Start(279) + " 6"}));

    mesh->SetLayerRange(3, 3);
    EXPECT_EQ(Draws(shader, 1), (std::vector<std::string>{"20 " + Start(225) + " 15", "20 " + Start(297) + " 1"}));

    // A range written backwards draws nothing and is no failure.
    mesh->firstLayer = 2;
    mesh->lastLayer = 1;
    EXPECT_TRUE(Draws(shader, 1).empty());
}

TEST_F(objectmesh_draw, RunsOutsideTheIndexListAreNotDrawn) {
    RV3Shader& shader = Loaded("objectmesh.shd");
    BoundCrate(shader);
    struct Case {
        const char* what;
        uint32_t    first, last;
        int32_t     layer, field, value;  // layers[layer]'s field (0 firstIndex, 1 triangles) = value
    };
    const Case cases[] = {
        {"a run past the end", 2, 3, 3, 1, 40},
        {"a negative start", 1, 1, 1, 0, -3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RV3MeshLayer& layer = *crate->layers[static_cast<std::size_t>(c.layer)];
        const RV3MeshLayer saved{layer.firstIndex, layer.triangleCount, layer.shadowFirstIndex,
                                 layer.shadowTriangleCount, layer.firstBone, layer.lastBone, nullptr};
        (c.field == 0 ? layer.firstIndex : layer.triangleCount) = c.value;
        mesh->SetLayerRange(c.first, c.last);
        EXPECT_TRUE(Draws(shader, 0, 0).empty());
        layer.firstIndex = saved.firstIndex;
        layer.triangleCount = saved.triangleCount;
    }
    // A range written past the layers is refused too.
    mesh->firstLayer = 2;
    mesh->lastLayer = 7;
    EXPECT_TRUE(Draws(shader, 0, 0).empty());
    // So is a shadow count above the face count in a type made in code.
    mesh->SetLayerRange(0, 3);
    crate->shadowPolyCount = 200;
    EXPECT_EQ(Draws(shader, 0), std::vector<std::string>{"20 " + Start(0) + " 0"});
}

TEST_F(objectmesh_cache, CachesIndicesOnceAndFlushesEverything) {
    RV3Shader& shader = Loaded("objectmesh.shd");
    RV3EntityObjectMeshType& type = ShadowCrate();
    auto entity = Make(type);
    EXPECT_EQ(entity->GetVertexBufferId(), 0);
    EXPECT_EQ(entity->BindStreams(&shader), 0);  // nothing cached yet

    ASSERT_EQ(type.CacheGeometry(false, &shader), 1);
    EXPECT_TRUE(type.IsShaderPrepared(shader.GetId()));
    ASSERT_TRUE(type.indexChunk);
    void* data = nullptr;
    ASSERT_TRUE(type.indexChunk->Lock(data));
    EXPECT_EQ(std::memcmp(data, type.indices.get(), 300 * sizeof(uint16_t)), 0);
    type.indexChunk->Unlock();
    ASSERT_EQ(type.streamCaches.size(), 1u);
    EXPECT_EQ(entity->GetVertexBufferId(), type.streamCaches[0].chunk->GetId());
    EXPECT_NE(entity->GetVertexBufferId(), 0);

    const uint64_t mark = Log().Mark();
    EXPECT_EQ(type.CacheGeometry(false, &shader), 1);
    EXPECT_TRUE(Log().Since(mark).empty()) << "a prepared shader needs nothing more";

    EXPECT_EQ(type.FlushGeometry(), 1);
    EXPECT_FALSE(type.IsShaderPrepared(shader.GetId()));
    EXPECT_EQ(type.indexChunk, nullptr);
    EXPECT_TRUE(type.streamCaches.empty());
    EXPECT_EQ(entity->GetVertexBufferId(), 0);
    EXPECT_EQ(entity->BindStreams(&shader), 0);

    // A rebuild starts over and answers as the first caching did.
    ASSERT_EQ(type.CacheGeometry(false, &shader), 1);
    const int32_t chunkId = type.indexChunk->GetId();
    ASSERT_EQ(type.CacheGeometry(true, &shader), 1);
    EXPECT_NE(type.indexChunk->GetId(), chunkId);
}

TEST_F(objectmesh_cache, TypesWithoutUsableIndicesAreNotPrepared) {
    RV3Shader& shader = Loaded("indexonly.shd");
    RV3EntityObjectMeshType& type = DefineInCode("loose");
    type.vertexCount = 3;
    type.faceCount = 1;
    type.vertexMaps.push_back(FloatMap("position", 1, 0, 3, {0, 0, 0, 1, 0, 0, 0, 1, 0}));
    EXPECT_EQ(type.CacheGeometry(false, &shader), 0) << "no indices";
    type.indices.reset(new uint16_t[3]{0, 1, 3});
    EXPECT_EQ(type.CacheGeometry(false, &shader), 0) << "index 3 of 3 vertices";
    EXPECT_FALSE(type.IsShaderPrepared(shader.GetId()));
    EXPECT_EQ(type.CacheGeometry(false, nullptr), 0);
}

TEST_F(objectmesh_cache, AFailedLockLeavesTheShaderUnprepared) {
    RV3Shader& shader = Loaded("indexonly.shd");
    RV3EntityObjectMeshType& type = ShadowCrate();
    gfx9::null::FailNext("Lock", gfx9::D3DERR_INVALIDCALL);
    EXPECT_EQ(type.CacheGeometry(false, &shader), 0);
    EXPECT_FALSE(type.IsShaderPrepared(shader.GetId()));
    // The next caching fills the chunk instead of taking the unfilled one as cached.
    ASSERT_EQ(type.CacheGeometry(false, &shader), 1);
    void* data = nullptr;
    ASSERT_TRUE(type.indexChunk->Lock(data));
    EXPECT_EQ(std::memcmp(data, type.indices.get(), 300 * sizeof(uint16_t)), 0);
    type.indexChunk->Unlock();
}

TEST_F(objectmesh_hit, RayTestsEveryFaceInTheMeshesPlace) {
    // Face 0 near the origin, face 1 (the shadow tail) five units along x.
    RV3EntityObjectMeshType& type = DefineInCode("target");
    type.vertexCount = 6;
    type.faceCount = 2;
    type.shadowPolyCount = 1;
    type.vertexMaps.push_back(FloatMap("position", 1, 0, 3, {0, 0, 0, 1, 0, 0, 0, 1, 0, 5, 0, 0, 6, 0, 0, 5, 1, 0}));
    auto mesh = Make(type);
    const gfx9::D3DXVECTOR3 down(0, 0, -1);
    EXPECT_FALSE(mesh->HitTest({0.25f, 0.25f, 10}, down)) << "no indices";
    type.indices.reset(new uint16_t[6]{0, 1, 2, 3, 4, 5});

    // Moved 100 along x and scaled by 2: the ray is taken into the mesh's space.
    const gfx9::D3DXMATRIX world(2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 2, 0, 100, 0, 0, 1);
    mesh->SetWorldMatrix(world.m[0]);
    struct Case {
        const char*       what;
        gfx9::D3DXVECTOR3 origin;
        gfx9::D3DXVECTOR3 direction;
        bool              hit;
    };
    const Case cases[] = {
        {"face 0", {100.5f, 0.5f, 10}, down, true},
        {"the shadow face", {110.5f, 0.5f, 10}, down, true},
        {"a slanted ray", {100.5f, -9.5f, 10}, {0, 1, -1}, true},
        {"where the mesh was before it moved", {0.5f, 0.5f, 10}, down, false},
        {"beside both faces", {106, 1.5f, 10}, down, false},
    };
    for (const Case& c : cases) EXPECT_EQ(mesh->HitTest(c.origin, c.direction), c.hit) << c.what;

    // Positions must cover the vertices.
    type.vertexCount = 7;
    EXPECT_FALSE(mesh->HitTest({100.5f, 0.5f, 10}, down));
}

}  // namespace
