/*
 * Checks how mesh types turn vertex maps into shared vertex buffer chunks, how mesh entities draw
 * with a shader, and the ray and normal helpers. The fixture holds one list of stream caches, so a
 * second caching call in a test meets what the first one left. Device calls go to a log: a test
 * takes a mark, acts, and reads the calls recorded since. Caching has to come before binding
 * streams and drawing, and the chunks are handed back before the resource manager goes away.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "MeshTestSupport.h"
#include "platform/gfx9/D3DXMath.h"
#include "rv3/3d/mesh/RV3EntityMesh.h"
#include "rv3/3d/mesh/RV3EntityMeshType.h"
#include "rv3/3d/mesh/RV3VertexMap.h"
#include "rv3/app/RV3App.h"
#include "rv3/core/RV3Exception.h"
#include "rv3/entities/RV3ConfigNode.h"
#include "rv3/resources/RV3SharedIBChunk.h"
#include "rv3/resources/RV3SharedVBChunk.h"

namespace {

using gfx9::D3DXVECTOR3;

// A stream of four elements, the last without a vertex map on the test meshes.
constexpr const char* kFourElementShader =
    "<shader><method><vertexstream>"
    "<vertexelement type=\"stringlist\">position,position,float3</vertexelement>"
    "<vertexelement type=\"stringlist\">normal,normal,float3</vertexelement>"
    "<vertexelement type=\"stringlist\">texcoord,texcoord,float2</vertexelement>"
    "<vertexelement type=\"stringlist\">color,color,float1</vertexelement>"
    "</vertexstream><pass></pass><pass></pass></method></shader>";

// A mesh whose geometry draws record which passes they were called for.
class RecordingMesh : public RV3EntityMesh {
public:
    using RV3EntityMesh::RV3EntityMesh;
    // Stands in for the outcome of binding: with bindResult at 0, DrawWithShader has to give up
    // before it reaches a pass.
    int BindStreams(RV3Shader*) override { return bindResult; }
    int DrawGeometry(RV3Shader*, int32_t pass) override {
        passes.push_back(pass);
        return 1;
    }
    int                  bindResult = 1;
    std::vector<int32_t> passes;
};

class MeshTest : public ShaderTest {
protected:
    // The shared vertex buffer is created while the fixture still holds the manager; after the
    // move the manager is reached through Resources(). The two shaders have the same text under
    // different names, which gives two shader objects with one stream layout.
    MeshTest() {
        resources->CreateSharedVB(64 * 1024);
        app.AdoptResourceManager(std::move(resources));
        AddShader("four.shd", kFourElementShader);
        AddShader("four_again.shd", kFourElementShader);
    }
    // This body runs before the base fixture's members are destroyed, so the chunks are released
    // while the app and its resource manager still exist.
    ~MeshTest() override { RV3EntityMeshType::ReleaseStreamCaches(caches); }

    RV3ResourceManager& Resources() { return *app.GetResourceManager(); }

    // A map of count vertices whose value k is base + k.
    static std::unique_ptr<RV3VertexMap> Map(const char* name, int32_t id, int32_t dimensions, int32_t count,
                                             float base) {
        // Allocate is given just the vertex count, so dimensions is set first; the loop then fills
        // dimensions x count floats.
        auto map = std::make_unique<RV3VertexMap>();
        map->name = name;
        map->id = id;
        map->dimensions = dimensions;
        map->Allocate(count);
        for (int32_t k = 0; k < dimensions * count; ++k) map->FloatData()[k] = base + static_cast<float>(k);
        return map;
    }
    // Position, normal and texcoord of four vertices.
    static RV3VertexMapList QuadMaps() {
        // The bases keep the value ranges apart (100 to 111, 200 to 211, 300 to 307), so a value
        // read back from a chunk tells its map and place: 204 is component 1 of vertex 1's normal.
        RV3VertexMapList maps;
        maps.push_back(Map("position", 1, 3, 4, 100.0f));
        maps.push_back(Map("normal", 4, 3, 4, 200.0f));
        maps.push_back(Map("texcoord", 6, 2, 4, 300.0f));
        return maps;
    }
    // Passes false to select the plain streams, not the morph ones, and works on the fixture's
    // list, so repeated calls can reuse or replace earlier entries.
    int Cache(RV3Shader& shader, const RV3VertexMapList& maps) {
        return RV3EntityMeshType::CacheVertexStreams(&app, shader.Streams(), caches, maps, false, "mesh|quad");
    }

    // Entries are matched by stream signature, not by shader, which is what lets two shaders share
    // one.
    RV3VertexStreamCacheList caches;
};

// Suites by behaviour, one fixture.
using mesh_streams = MeshTest;
using mesh_type = MeshTest;
using mesh_draw = MeshTest;
using mesh_entity = MeshTest;

TEST_F(mesh_streams, InterleaveMapsInTheStreamLayoutWithZerosWhereNoMapFeeds) {
    RV3Shader& shader = Loaded("four.shd");
    // Key bytes: 32 x components + vertex-map id, four to a word, low byte first.
    ASSERT_EQ(shader.Streams().size(), 1u);
    // Lowest byte first: position is 32 x 3 + 1 = 0x61, normal 32 x 3 + 4 = 0x64, texcoord 32 x 2
    // + 6 = 0x46 and color 32 x 1 + 11 = 0x2B.
    EXPECT_EQ(shader.Streams()[0]->Signature(), std::vector<uint32_t>{0x2B466461u});

    ASSERT_EQ(Cache(shader, QuadMaps()), 1);
    ASSERT_EQ(caches.size(), 1u);
    ASSERT_NE(caches[0].chunk, nullptr);
    EXPECT_EQ(caches[0].signature, shader.Streams()[0]->Signature());
    // Four vertices of 3 + 3 + 2 + 1 = 9 floats, four bytes each. The color element takes its room
    // although no map feeds it.
    EXPECT_EQ(caches[0].chunk->GetSize(), 4u * 9u * 4u);

    // Builds the interleaved order vertex by vertex. Vertex 1, for example, reads 103, 104, 105,
    // 203, 204, 205, 302, 303, 0.
    std::vector<float> expected;
    for (int v = 0; v < 4; ++v) {
        for (int k = 0; k < 3; ++k) expected.push_back(100.0f + static_cast<float>(3 * v + k));
        for (int k = 0; k < 3; ++k) expected.push_back(200.0f + static_cast<float>(3 * v + k));
        for (int k = 0; k < 2; ++k) expected.push_back(300.0f + static_cast<float>(2 * v + k));
        expected.push_back(0.0f);
    }
    EXPECT_EQ(ChunkValues<float>(caches[0].chunk), expected);
    EXPECT_TRUE(RV3EntityMeshType::AreStreamsCached(shader.Streams(), caches, false));
}

TEST_F(mesh_streams, ShadersWithTheSameLayoutShareOneCacheAndChunk) {
    RV3Shader& first = Loaded("four.shd");
    RV3Shader& second = Loaded("four_again.shd");
    ASSERT_NE(&first, &second);
    const RV3VertexMapList maps = QuadMaps();
    ASSERT_EQ(Cache(first, maps), 1);
    // Marked after the first caching, so the log slice holds what the second call does and nothing
    // else.
    const uint64_t mark = Log().Mark();
    ASSERT_EQ(Cache(second, maps), 1);
    EXPECT_EQ(caches.size(), 1u);
    EXPECT_TRUE(Log().Since(mark).empty());  // nothing written again

    uint32_t total = 0, free = 0, chunks = 0, freeChunks = 0, largest = 0;
    Resources().GetSharedVBStats(0, total, free, chunks, freeChunks, largest);
    // 144 bytes for both shaders together; a chunk for each would show 288.
    EXPECT_EQ(total - free, 4u * 9u * 4u);  // one chunk's bytes in use
}

TEST_F(mesh_streams, CachingNeedsMapsUnlessThereAreNoStreams) {
    RV3Shader& shader = Loaded("four.shd");
    // The shader has a stream to fill and there are no maps to fill it from, so the call fails and
    // adds no entry.
    EXPECT_EQ(Cache(shader, {}), 0);
    EXPECT_TRUE(caches.empty());
    EXPECT_EQ(RV3EntityMeshType::CacheVertexStreams(&app, {}, caches, {}, false, "mesh|none"), 1);
    // Morph streams are cached separately: a plain-only shader has none.
    EXPECT_EQ(RV3EntityMeshType::CacheVertexStreams(&app, shader.Streams(), caches, QuadMaps(), true, "mesh|quad"), 1);
    EXPECT_TRUE(caches.empty());
}

TEST_F(mesh_streams, AReleasedChunkIsRefilledAndATooSmallOneReplaced) {
    RV3Shader& shader = Loaded("four.shd");
    ASSERT_EQ(Cache(shader, QuadMaps()), 1);
    caches[0].chunk->Release();
    // The list still has its entry after the release, so finding a matching signature is not
    // enough: the chunk must also hold its data.
    EXPECT_FALSE(RV3EntityMeshType::AreStreamsCached(shader.Streams(), caches, false));
    ASSERT_EQ(Cache(shader, QuadMaps()), 1);
    EXPECT_EQ(ChunkValues<float>(caches[0].chunk)[0], 100.0f);

    // More vertices than the chunk holds: a larger chunk takes its place.
    RV3VertexMapList bigger;
    bigger.push_back(Map("position", 1, 3, 8, 500.0f));
    // Released first because a filled chunk with the same signature would be taken as cached and
    // the new maps would not be written.
    caches[0].chunk->Release();
    ASSERT_EQ(Cache(shader, bigger), 1);
    ASSERT_EQ(caches.size(), 1u);
    // The stride comes from the shader's layout, not from the maps: although position is the sole
    // map, eight vertices need 8 x 9 x 4 = 288 bytes, twice what the old chunk holds.
    EXPECT_EQ(caches[0].chunk->GetSize(), 8u * 9u * 4u);
    // Float 9 is where vertex 1 begins, and its x is value 3 of the map: 500 + 3.
    EXPECT_EQ(ChunkValues<float>(caches[0].chunk)[9], 503.0f);
}

TEST_F(mesh_streams, AFailedLockLeavesNoCacheThatLooksFilled) {
    RV3Shader& shader = Loaded("four.shd");
    gfx9::null::FailNext("Lock", gfx9::D3DERR_INVALIDCALL);
    EXPECT_THROW(Cache(shader, QuadMaps()), RV3Exception);
    // An entry left behind by the failed lock would match the signature on the next call and could
    // pass for filled data.
    EXPECT_TRUE(caches.empty());
    EXPECT_FALSE(RV3EntityMeshType::AreStreamsCached(shader.Streams(), caches, false));
    // The next attempt fills the data.
    ASSERT_EQ(Cache(shader, QuadMaps()), 1);
    EXPECT_EQ(ChunkValues<float>(caches[0].chunk)[0], 100.0f);
}

TEST_F(mesh_type, PrimitiveFormatIsReadIgnoringCase) {
    struct Case {
        const char* text;
        int32_t     format;
    };
    // A missing element and an unknown word both give 0, the format that DrawPrimitives draws as
    // an indexed triangle list.
    const Case cases[] = {{"", 0},          {"<primitiveformat>TriList</primitiveformat>", 1},
                          {"<primitiveformat>STRIP</primitiveformat>", 2},
                          {"<primitiveformat>fan</primitiveformat>", 3},
                          {"<primitiveformat>indexedlinelist</primitiveformat>", 4},
                          {"<primitiveformat>linelist</primitiveformat>", 5},
                          {"<primitiveformat>quads</primitiveformat>", 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const std::string text = std::string("<entity>") + c.text + "<floatparam type=\"stringlist\">Glow,0.5</floatparam></entity>";
        RV3ConfigNode root(&app, std::string(), 0);
        root.ParseText(text.c_str(), text.size());
        RV3EntityMeshType type(&app, root.Children().front().get());
        EXPECT_EQ(type.primitiveFormat, c.format);
        ASSERT_EQ(type.shaderParams.size(), 1u);
        EXPECT_EQ(type.shaderParams[0]->name, "Glow");
    }
}

TEST_F(mesh_type, CachesPerShaderAndRefusesTheOldCall) {
    RV3EntityMeshType type(&app, nullptr);
    EXPECT_TRUE(type.IsA(kRV3ClassMESH));
    // Caught by hand because the message is compared too; reaching ADD_FAILURE means that the call
    // without a shader returned normally.
    try {
        type.CacheResources(false);
        ADD_FAILURE() << "no exception";
    } catch (const RV3Exception& e) {
        EXPECT_EQ(e.NarrowMessage(), "Old cacheresources function called on mesh. New shader version should be used instead.");
    }
    RV3Shader& shader = Loaded("four.shd");
    ASSERT_EQ(type.CacheResources(false, &shader), 1);
    EXPECT_TRUE(type.IsShaderPrepared(shader.GetId()));
    EXPECT_TRUE(type.AreResourcesCached());
    EXPECT_TRUE(type.shaderParamsCached);
    // Flushing has to undo the record of prepared shader ids as well as both cached states, or a
    // later caller would take the shader's data as ready.
    EXPECT_EQ(type.FlushResources(), 1);
    EXPECT_FALSE(type.IsShaderPrepared(shader.GetId()));
    EXPECT_FALSE(type.AreResourcesCached());
    EXPECT_FALSE(type.shaderParamsCached);
}

TEST_F(mesh_draw, PrimitivesFollowTheTypesFormat) {
    RV3EntityMeshType type(&app, nullptr);
    RV3EntityMesh mesh(&type);
    Resources().CreateSharedIB(1000);
    // Takes the front of the shared index buffer, so that the chunk under test starts at an offset
    // above zero and a draw that ignores the offset is noticed.
    RV3SharedIBChunk* first = Resources().CreateSharedIBChunk(30, "mesh|first");
    RV3SharedIBChunk* indices = Resources().CreateSharedIBChunk(300, "mesh|indices");
    ASSERT_GT(indices->GetOffset(), 0);
    // The start index is relative to the whole shared buffer: the chunk's offset plus the first
    // index, 6, passed to DrawPrimitives.
    const std::string start = std::to_string(indices->GetOffset() + 6);
    // A device state the draws are valid in: the quad's stream and the indices.
    RV3Shader& shader = Loaded("four.shd");
    ASSERT_EQ(Cache(shader, QuadMaps()), 1);
    ASSERT_EQ(shader.SetVertexDeclaration(), 1);
    ASSERT_EQ(shader.SetStreamSources(caches, RV3Shader::kPlainStreams), 1);
    ASSERT_TRUE(indices->SetIndices());

    struct Case {
        int32_t     format;
        bool        withIndices;
        int         result;
        const char* call;
        const char* primitive;
    };
    // Formats 0 and 4 need an index chunk and fail without one; 1, 2, 3 and 5 draw straight from
    // the vertices. Format 9 is unknown and fails even with indices. A null call means that
    // nothing may reach the device.
    const Case cases[] = {
        {0, true, 1, "DrawIndexedPrimitive", "TRIANGLELIST"}, {4, true, 1, "DrawIndexedPrimitive", "LINELIST"},
        {1, false, 1, "DrawPrimitive", "TRIANGLELIST"},       {2, false, 1, "DrawPrimitive", "TRIANGLESTRIP"},
        {3, false, 1, "DrawPrimitive", "TRIANGLEFAN"},        {5, false, 1, "DrawPrimitive", "LINELIST"},
        {0, false, 0, nullptr, nullptr},                      {4, false, 0, nullptr, nullptr},
        {9, true, 0, nullptr, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.format);
        type.primitiveFormat = c.format;
        const uint64_t mark = Log().Mark();
        EXPECT_EQ(mesh.DrawPrimitives(1, 4, c.withIndices ? indices : nullptr, 6), c.result);
        const std::vector<gfx9::CallRecord> calls = Log().Since(mark);
        if (c.call == nullptr) {
            EXPECT_TRUE(calls.empty());
            continue;
        }
        ASSERT_EQ(calls.size(), 1u);
        EXPECT_EQ(calls[0].method, c.call);
        EXPECT_EQ(calls[0].args.front(), c.primitive);
        // An indexed draw records type, base vertex, lowest vertex, vertex count, start index and
        // primitive count; a plain one records type, start vertex and primitive count.
        const std::vector<std::string> expected =
            c.withIndices ? std::vector<std::string>{c.primitive, "0", "0", "4", start, "1"}
                          : std::vector<std::string>{c.primitive, "0", "1"};
        EXPECT_EQ(calls[0].args, expected);
    }
    // Gives back the reference that came with each newly created chunk.
    first->DecRef();
    indices->DecRef();
}

TEST_F(mesh_draw, AllPassesOrOneAndNothingWithoutStreams) {
    RV3EntityMeshType type(&app, nullptr);
    RecordingMesh mesh(&type);
    RV3Shader& shader = Loaded("four.shd");
    const gfx9::D3DXMATRIX world(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 1, 2, 3, 1);
    mesh.SetWorldMatrix(world.m[0]);

    // Pass -1 stands for every pass of the shader, here 0 and 1; any other number used here draws
    // that pass alone.
    EXPECT_EQ(mesh.DrawWithShader(&shader, -1), 1);
    EXPECT_EQ(mesh.passes, (std::vector<int32_t>{0, 1}));
    // Fixed-function passes take the world matrix as it is.
    EXPECT_EQ(std::memcmp(shaders.GetParam(0)->Values(), world.m, sizeof(world.m)), 0);

    mesh.passes.clear();
    EXPECT_EQ(mesh.DrawWithShader(&shader, 1), 1);
    EXPECT_EQ(mesh.passes, std::vector<int32_t>{1});

    mesh.passes.clear();
    mesh.bindResult = 0;
    EXPECT_EQ(mesh.DrawWithShader(&shader, -1), 0);
    EXPECT_EQ(mesh.DrawWithShader(nullptr, -1), 0);
    EXPECT_TRUE(mesh.passes.empty());
}

TEST_F(mesh_draw, VertexShadersGetTheTransposedWorldViewProjection) {
    RV3EntityMeshType type(&app, nullptr);
    RecordingMesh mesh(&type);
    RV3Shader& shader = Loaded("glsl.shd");
    ASSERT_TRUE(shader.UsesVertexShader());
    const gfx9::D3DXMATRIX world(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 1, 2, 3, 1);
    const gfx9::D3DXMATRIX viewProj(2, 0, 0, 0, 0, 3, 0, 0, 0, 0, 4, 0, 0, 0, 0, 1);
    mesh.SetWorldMatrix(world.m[0]);
    // Set before the draw, since DrawWithShader combines this matrix with the mesh's world matrix
    // and leaves the result in parameter 4.
    ASSERT_EQ(shaders.SetMatrixParam(3, viewProj.m[0]), 1);  // "ViewProjMat"
    ASSERT_EQ(mesh.DrawWithShader(&shader, -1), 1);
    // Row 4 of world x viewProj is (2, 6, 12, 1): the transpose holds it in column 4.
    const float expected[16] = {2, 0, 0, 2, 0, 3, 0, 6, 0, 0, 4, 12, 0, 0, 0, 1};
    const float* got = shaders.GetParam(4)->Values();
    for (int i = 0; i < 16; ++i) EXPECT_EQ(got[i], expected[i]) << i;
}

TEST_F(mesh_draw, EntityParametersOverrideTheTypesWhichOverrideTheShaders) {
    RV3EntityMeshType type(&app, nullptr);
    RecordingMesh mesh(&type);
    RV3Shader& shader = Loaded("four.shd");
    SetShaderFloatParam("Glow", 1.0f, shader.Params());
    SetShaderFloatParam("Glow", 2.0f, type.shaderParams);
    // Reads the parameters shared by the shaders, where the winning value stands after a draw.
    auto glow = [&] {
        float value = 0.0f;
        GetShaderFloatParam("Glow", value, shaders.Params());
        return value;
    };
    ASSERT_EQ(mesh.DrawWithShader(&shader, 0), 1);
    // The shader's own 1 has lost to the type's 2; the mesh has no value of its own yet.
    EXPECT_EQ(glow(), 2.0f);
    SetShaderFloatParam("Glow", 3.0f, mesh.shaderParams);
    ASSERT_EQ(mesh.DrawWithShader(&shader, 0), 1);
    EXPECT_EQ(glow(), 3.0f);
}

TEST_F(mesh_draw, ChainTransformMultipliesOnlyNonIdentityLevels) {
    RV3EntityMeshType type(&app, nullptr);
    // middle never gets a matrix and stays at identity, so the chain has three levels but two that
    // matter.
    RV3EntityMesh root(&type), middle(&type), leaf(&type);
    middle.parent = &root;
    leaf.parent = &middle;
    const gfx9::D3DXMATRIX move(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 5, 0, 0, 1);
    const gfx9::D3DXMATRIX scale(2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 1);
    gfx9::D3DXMATRIX expected, product;
    root.SetWorldMatrix(move.m[0]);
    leaf.SetWorldMatrix(scale.m[0]);

    // The root's matrix is the left factor. The order is visible in the result: move x scale
    // shifts x by 5 x 2 = 10, while scale x move would shift it by 5.
    gfx9::D3DXMatrixMultiply(&expected, &move, &scale);
    leaf.GetChainWorldMatrix(product);
    EXPECT_EQ(std::memcmp(product.m, expected.m, sizeof(expected.m)), 0);

    const uint64_t mark = Log().Mark();
    leaf.ApplyChainTransform(display.GetDevice());
    const std::vector<gfx9::CallRecord> calls = Log().Since(mark);
    // One call for each level that is not identity: the first replaces the device's transform and
    // the second multiplies onto it. A third call would mean that middle was not skipped.
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].method, "SetTransform");
    EXPECT_EQ(calls[1].method, "MultiplyTransform");
}

TEST_F(mesh_entity, DestroyingWhileDrawingIsRefused) {
    RV3EntityMeshType type(&app, nullptr);
    RV3EntityMesh mesh(&type);
    app.SetRenderObjectsLocked(true);
    // The check reads the app's lock at the moment of the call, so the same mesh is refused now
    // and accepted once the lock is lifted.
    EXPECT_THROW(mesh.CheckDestroyAllowed(), RV3Exception);
    app.SetRenderObjectsLocked(false);
    EXPECT_NO_THROW(mesh.CheckDestroyAllowed());
    EXPECT_EQ(mesh.GetAspectRatio(), 1.0f);
    EXPECT_EQ(mesh.SpareOperation(1, 2, 3, 4), 1);
    // A plain mesh has no geometry to draw and reports 0; a derived class supplies the draw, as
    // RecordingMesh does.
    EXPECT_EQ(mesh.DrawGeometry(nullptr, 0), 0);
}

TEST(mesh_geometry, RayTriangleTestIsTwoSidedOnTheWholeLine) {
    const D3DXVECTOR3 p0(0, 0, 0), p1(1, 0, 0), p2(0, 1, 0);
    struct Case {
        const char* what;
        D3DXVECTOR3 origin;
        D3DXVECTOR3 direction;
        bool        hit;
    };
    // The triangle lies on z = 0 and covers x + y up to 1, so (0.25, 0.25) is inside and (0.75,
    // 0.75), with a sum of 1.5, is outside. Pointing away from the triangle still hits, because
    // the whole line counts and not just the part ahead of the origin.
    const Case cases[] = {
        {"from above", {0.25f, 0.25f, 5}, {0, 0, -1}, true},
        {"from below", {0.25f, 0.25f, -5}, {0, 0, 1}, true},
        {"behind the origin", {0.25f, 0.25f, 5}, {0, 0, 1}, true},
        {"outside", {0.75f, 0.75f, 5}, {0, 0, -1}, false},
        {"parallel", {0.25f, 0.25f, 5}, {1, 0, 0}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Starts far from the expected point, so a hit that leaves it unwritten fails the checks
        // below.
        D3DXVECTOR3 point(9, 9, 9);
        EXPECT_EQ(IntersectRayTriangle(c.origin, c.direction, p0, p1, p2, &point), c.hit);
        if (c.hit) {
            EXPECT_NEAR(point.x, 0.25f, 1e-6f);
            EXPECT_NEAR(point.y, 0.25f, 1e-6f);
            EXPECT_NEAR(point.z, 0.0f, 1e-6f);
        }
    }
}

TEST(mesh_geometry, VertexNormalsCountEachDistinctFaceNormalOnce) {
    // Two coplanar faces on z = 0 and one on x = 0 share vertex 0.
    const D3DXVECTOR3 positions[] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}, {0, 0, 1}};
    // Corner order sets the direction of a normal: face 1 runs 2, 1, 3 so that it points to +z
    // like face 0, while 0, 2, 4 points to +x.
    const uint32_t indices[] = {0, 1, 2, 2, 1, 3, 0, 2, 4};
    std::unique_ptr<D3DXVECTOR3[]> faces;
    ASSERT_EQ(ComputeFaceNormals(faces, positions, indices, 3), 1);
    EXPECT_EQ(faces[0], D3DXVECTOR3(0, 0, 1));
    EXPECT_EQ(faces[1], faces[0]);
    EXPECT_EQ(faces[2], D3DXVECTOR3(1, 0, 0));

    std::unique_ptr<D3DXVECTOR3[]> vertices;
    ASSERT_EQ(ComputeVertexNormals(vertices, faces.get(), indices, 5, 3), 1);
    // The distinct normals (0, 0, 1) and (1, 0, 0) add up to (1, 0, 1), which normalises to 0.707
    // in x and z. Counting the repeated one twice would give about 0.447 and 0.894.
    const float h = std::sqrt(0.5f);
    // Vertex 2 touches all three faces; the two equal normals count once.
    EXPECT_NEAR(vertices[2].x, h, 1e-6f);
    EXPECT_NEAR(vertices[2].z, h, 1e-6f);
    EXPECT_EQ(vertices[3], D3DXVECTOR3(0, 0, 1));

    EXPECT_EQ(ComputeFaceNormals(faces, nullptr, indices, 3), 0);
    EXPECT_EQ(ComputeVertexNormals(vertices, nullptr, indices, 5, 3), 0);
    // With zero vertices there is nothing to compute, so the call succeeds even without faces and
    // indices, whereas five vertices without face normals fail.
    EXPECT_EQ(ComputeVertexNormals(vertices, nullptr, nullptr, 0, 3), 1);
}

}  // namespace
