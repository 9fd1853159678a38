/*
 * Takes a primitive mesh type from config text to draw calls on a logging device. Entity text is
 * parsed into a type, caching that type against a shader generates the plane and fills its vertex
 * streams and any index chunk, and an entity made from the type then draws from those caches. The
 * type holds the shared state: vertex maps and indices survive a flush, while stream caches and
 * the prepared mark of a shader do not. Drawing therefore needs a successful caching first, and
 * again after each flush.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "MeshTestSupport.h"
#include "rv3/3d/mesh/RV3EntityPrimitiveMesh.h"
#include "rv3/3d/mesh/RV3EntityPrimitiveMeshType.h"
#include "rv3/entities/RV3ConfigNode.h"
#include "rv3/resources/RV3SharedIBChunk.h"
#include "rv3/resources/RV3SharedVBChunk.h"

namespace {

// The plane's three maps in one stream; two plain passes.
constexpr const char* kPlaneShader =
    "<shader><method><vertexstream>"
    "<vertexelement type=\"stringlist\">position,position,float3</vertexelement>"
    "<vertexelement type=\"stringlist\">texcoord,texcoord,float2</vertexelement>"
    "<vertexelement type=\"stringlist\">color,color,float1</vertexelement>"
    "</vertexstream><pass></pass><pass></pass></method></shader>";
// A shader that takes no vertex streams.
constexpr const char* kNoStreamShader = "<shader><method><pass></pass></method></shader>";

// The aliases below give this one fixture three suite names, so that type, cache and draw tests
// can be filtered apart. Each test still gets a fresh instance with its own entity manager.
class PrimitiveMeshTest : public MeshEntityTest {
protected:
    PrimitiveMeshTest() : MeshEntityTest(64 * 1024, 1024) {
        AddShader("plane.shd", kPlaneShader);
        AddShader("nostream.shd", kNoStreamShader);
    }

    // Defines every "<entity>" of the text; the type of that name.
    RV3EntityPrimitiveMeshType& Define(const std::string& text, const std::string& typeName) {
        // The node only has to live while its children are loaded. The type found afterwards is
        // used by the tests long after this local root is gone.
        RV3ConfigNode root(&app, std::string(), 0);
        root.ParseText(text.c_str(), text.size());
        root.Rewind();
        while (root.FindChild("entity")) EXPECT_TRUE(entities.LoadEntityType(root.CurrentChild(), false));
        auto* type = dynamic_cast<RV3EntityPrimitiveMeshType*>(
            entities.FindEntityType("primitivemesh", typeName, kRV3ClassPRIM));
        EXPECT_TRUE(type) << typeName;
        return *type;
    }
    // The types of tests/data/meshes/primitive_shadowplane.xnt.
    RV3EntityPrimitiveMeshType& FromFixture(const std::string& typeName) {
        return Define(MeshFixtureText("primitive_shadowplane.xnt"), typeName);
    }
    // Copies the bit pattern instead of converting the value, so 0.5f becomes 0x3F000000. That
    // lets float components and packed colours be compared in one list of 32-bit words, exactly
    // and without a tolerance.
    static uint32_t Bits(float value) {
        uint32_t bits = 0;
        std::memcpy(&bits, &value, 4);
        return bits;
    }
    // Ownership moves from the general entity pointer to one of the concrete class, so the
    // caller's pointer deletes the entity.
    std::unique_ptr<RV3EntityPrimitiveMesh> Make(RV3EntityPrimitiveMeshType& type) {
        auto entity = RV3EntityManager::CreateEntityFromType(&type);
        return std::unique_ptr<RV3EntityPrimitiveMesh>(dynamic_cast<RV3EntityPrimitiveMesh*>(entity.release()));
    }
};

using primitivemesh_type = PrimitiveMeshTest;
using primitivemesh_cache = PrimitiveMeshTest;
using primitivemesh_draw = PrimitiveMeshTest;

TEST_F(primitivemesh_type, ReadsTheKindAndTheDiffuseColour) {
    struct Case {
        const char* keys;
        int32_t     kind;
        float       color[4];
    };
    // Kind names match in any case, and an unknown name such as sphere falls back to the plane.
    // The colour rows name no kind, so their 0 is the same default as kPlane. Hex digits run red,
    // green, blue, alpha: #00FF0080 ends in 0x80, which is 128 / 255 or about 0.502, and #F00
    // reads like #FF0000. Alpha is 1 wherever it is left out.
    const Case cases[] = {
        {"", RV3EntityPrimitiveMeshType::kPlane, {0, 0, 0, 1}},
        {"<primitivetype>Plane</primitivetype>", RV3EntityPrimitiveMeshType::kPlane, {0, 0, 0, 1}},
        {"<primitivetype>TORUS</primitivetype>", RV3EntityPrimitiveMeshType::kTorus, {0, 0, 0, 1}},
        {"<primitivetype>parabola</primitivetype>", RV3EntityPrimitiveMeshType::kParabola, {0, 0, 0, 1}},
        {"<primitivetype>WireBox</primitivetype>", RV3EntityPrimitiveMeshType::kWirebox, {0, 0, 0, 1}},
        {"<primitivetype>sphere</primitivetype>", RV3EntityPrimitiveMeshType::kPlane, {0, 0, 0, 1}},
        {"<diffuseclr>#FF0000</diffuseclr>", 0, {1, 0, 0, 1}},
        {"<diffuseclr>#00FF0080</diffuseclr>", 0, {0, 1, 0, 128.0f / 255.0f}},
        {"<diffuseclr>#F00</diffuseclr>", 0, {1, 0, 0, 1}},
        {"<diffuseclr type=\"float\" numvals=\"3\">0.5, 0.5, 0.5</diffuseclr>", 0, {0.5f, 0.5f, 0.5f, 1}},
        {"<diffuseclr type=\"stringlist\">0.25, 0.5, 0.75, 0.1</diffuseclr>", 0, {0.25f, 0.5f, 0.75f, 0.1f}},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        // The cases share one entity manager, so each needs a type name of its own to be looked up
        // by.
        const std::string name = "t" + std::to_string(n++);
        RV3EntityPrimitiveMeshType& type =
            Define("<entity><class>primitivemesh</class><type>" + name + "</type>" + c.keys + "</entity>", name);
        EXPECT_EQ(type.GetKind(), c.kind);
        for (int i = 0; i < 4; ++i) EXPECT_NEAR(type.GetDiffuseColor()[i], c.color[i], 1e-6f) << i;
    }
}

TEST(primitivemesh_color, PacksAlphaRedGreenBlueTruncatingEachComponent) {
    struct Case {
        float    rgba[4];
        uint32_t packed;
    };
    // Alpha lands in the top byte and blue in the lowest. In the fourth row 0.999 * 255 = 254.7
    // becomes 0xFE, where rounding would give 0xFF. In the last row 2 is held at 0xFF and -1 at
    // 0x00.
    const Case cases[] = {
        {{0, 0, 0, 1}, 0xFF000000u},
        {{1, 0, 0, 1}, 0xFFFF0000u},
        {{0.5f, 0.25f, 1, 0.5f}, 0x7F7F3FFFu},  // 127.5 and 63.75 truncate
        {{0.999f, 0.001f, 0, 0}, 0x00FE0000u},
        // Out of range stays within its byte instead of spilling into the next.
        {{2, -1, 0.5f, 1}, 0xFFFF007Fu},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(RV3EntityPrimitiveMeshType::PackColor(c.rgba), c.packed)
            << c.rgba[0] << " " << c.rgba[1] << " " << c.rgba[2] << " " << c.rgba[3];
    }
}

TEST_F(primitivemesh_cache, ThePlaneIsGeneratedOnceAsARedStripOfTwoTriangles) {
    RV3EntityPrimitiveMeshType& type = FromFixture("shadowplane");
    EXPECT_TRUE(type.GetVertexMaps().empty()) << "maps wait for the first caching";
    EXPECT_EQ(type.primitiveFormat, RV3EntityMeshType::kIndexedTriList);
    RV3Shader& shader = Loaded("plane.shd");

    // The first caching does the generating: it creates the maps and also switches the format from
    // the indexed default to a strip.
    ASSERT_EQ(type.CacheResources(false, &shader), 1);
    EXPECT_TRUE(type.IsShaderPrepared(shader.GetId()));
    EXPECT_EQ(type.primitiveFormat, RV3EntityMeshType::kStrip);
    EXPECT_EQ(type.GetVertexCount(), 4);
    EXPECT_EQ(type.GetPrimitiveCount(), 2);
    ASSERT_EQ(type.GetVertexMaps().size(), 3u);
    const char* names[] = {"position", "texcoord", "color"};
    // The dimensions add up to 3 + 2 + 1 = 6 words, or 24 bytes a vertex. Colour has one dimension
    // because its four components are packed into a single 32-bit value.
    const int32_t ids[] = {1, 6, 11}, usages[] = {3, 5, 10}, dimensions[] = {3, 2, 1};
    for (int m = 0; m < 3; ++m) {
        const RV3VertexMap& map = *type.GetVertexMaps()[static_cast<size_t>(m)];
        EXPECT_EQ(map.name, names[m]);
        EXPECT_EQ(map.id, ids[m]);
        EXPECT_EQ(map.usage, usages[m]);
        EXPECT_EQ(map.dimensions, dimensions[m]);
        EXPECT_EQ(map.count, 4);
    }

    // The stream's bytes: position, texture coordinate and packed colour per vertex.
    ASSERT_EQ(type.GetStreamCaches().size(), 1u);
    // Position followed by texture coordinate: a unit square at y = 0, centred on the origin. The
    // order matters for a strip, whose triangles are 0, 1, 2 and then 2, 1, 3.
    const float corners[4][5] = {{-0.5f, 0, 0.5f, 0, 0}, {0.5f, 0, 0.5f, 1, 0}, {-0.5f, 0, -0.5f, 0, 1},
                                 {0.5f, 0, -0.5f, 1, 1}};
    std::vector<uint32_t> expected;
    for (const auto& corner : corners) {
        for (float value : corner) expected.push_back(Bits(value));
        expected.push_back(0xFFFF0000u);
    }
    EXPECT_EQ(ChunkValues<uint32_t>(type.GetStreamCaches()[0].chunk), expected);

    // A second caching, even a rebuild, keeps the generated maps.
    ASSERT_EQ(type.CacheGeometry(true, &shader), 1);
    EXPECT_EQ(type.GetVertexMaps().size(), 3u);
    // An uneven grid also answers 1, so the result alone does not tell whether anything was
    // generated.
    EXPECT_EQ(type.GeneratePlane(1, 2), 1);
    EXPECT_EQ(type.GetVertexMaps().size(), 3u) << "only square grids are generated";
}

TEST_F(primitivemesh_cache, OtherKindsGenerateNothingAndFailWhenTheShaderTakesStreams) {
    RV3EntityPrimitiveMeshType& ring = FromFixture("ring");
    EXPECT_EQ(ring.GetKind(), RV3EntityPrimitiveMeshType::kTorus);
    // A torus type has no maps to supply the elements this shader asks for, so caching fails
    // before a stream cache is made.
    EXPECT_EQ(ring.CacheGeometry(false, &Loaded("plane.shd")), 0);
    EXPECT_TRUE(ring.GetVertexMaps().empty());
    EXPECT_TRUE(ring.GetStreamCaches().empty());
    // Without streams the indexed default format still needs indices.
    EXPECT_EQ(ring.CacheGeometry(false, &Loaded("nostream.shd")), 0);
    EXPECT_FALSE(ring.IsShaderPrepared(Loaded("nostream.shd").GetId()));
    EXPECT_EQ(ring.CacheGeometry(false, nullptr), 0);
}

TEST_F(primitivemesh_cache, FlushingUnplacesTheIndicesButKeepsTheirChunk) {
    RV3EntityPrimitiveMeshType& type = FromFixture("shadowplane");
    RV3Shader& shader = Loaded("plane.shd");
    // The plane must be generated before the format is set below, because generating it switches
    // the format to a strip.
    ASSERT_EQ(type.CacheGeometry(false, &shader), 1);
    // Indexed drawing of the generated plane, as code may set it up.
    type.primitiveFormat = RV3EntityMeshType::kIndexedTriList;
    // Two triangles take 2 * 3 = 6 indices, which is the count the chunk must report.
    type.SetIndices({0, 1, 2, 2, 1, 3}, 2);
    ASSERT_EQ(type.CacheGeometry(false, &shader), 1);
    RV3SharedIBChunk* chunk = type.GetIndexChunk();
    ASSERT_NE(chunk, nullptr);
    ASSERT_TRUE(chunk->IsCached());
    EXPECT_EQ(chunk->GetCount(), 6u);

    EXPECT_EQ(type.FlushGeometry(), 1);
    // The chunk object outlives the flush and only loses its cached contents, so a pointer to it
    // stays good and the next caching fills the same chunk again.
    EXPECT_EQ(type.GetIndexChunk(), chunk);
    EXPECT_FALSE(chunk->IsCached());
    EXPECT_TRUE(type.GetStreamCaches().empty());
    EXPECT_FALSE(type.IsShaderPrepared(shader.GetId()));
    EXPECT_EQ(type.GetVertexMaps().size(), 3u) << "flushing frees device memory only";

    ASSERT_EQ(type.CacheGeometry(false, &shader), 1);
    EXPECT_EQ(type.GetIndexChunk(), chunk);
    EXPECT_TRUE(chunk->IsCached());

    // Indices that cannot hold the primitives are not cached.
    type.FlushGeometry();
    // Three indices cover one triangle, but two are claimed.
    type.SetIndices({0, 1, 2}, 2);
    EXPECT_EQ(type.CacheGeometry(false, &shader), 0);
}

TEST_F(primitivemesh_cache, AFailedIndexLockLeavesTheShaderUnprepared) {
    RV3EntityPrimitiveMeshType& type = FromFixture("shadowplane");
    RV3Shader& shader = Loaded("plane.shd");
    ASSERT_EQ(type.CacheGeometry(false, &shader), 1);
    type.primitiveFormat = RV3EntityMeshType::kIndexedTriList;
    type.SetIndices({0, 1, 2, 2, 1, 3}, 2);
    // Removes the mark left by the caching above. Otherwise a prepared shader after the failure
    // could be the earlier success showing through.
    type.preparedShaders.clear();

    // Only the next Lock fails. The vertex stream is already cached, so that is the lock for
    // filling the index chunk, and the retry below runs normally.
    gfx9::null::FailNext("Lock", gfx9::D3DERR_INVALIDCALL);
    EXPECT_EQ(type.CacheGeometry(false, &shader), 0);
    EXPECT_FALSE(type.IsShaderPrepared(shader.GetId()));
    ASSERT_NE(type.GetIndexChunk(), nullptr);
    EXPECT_FALSE(type.GetIndexChunk()->IsCached()) << "an unfilled chunk must be filled by the next caching";

    ASSERT_EQ(type.CacheGeometry(false, &shader), 1);
    EXPECT_TRUE(type.IsShaderPrepared(shader.GetId()));
    EXPECT_EQ(ChunkIndices(type.GetIndexChunk(), 6), (std::vector<uint16_t>{0, 1, 2, 2, 1, 3}));
}

TEST_F(primitivemesh_draw, EveryPassDrawsTheStripFromTheTypesStream) {
    RV3EntityPrimitiveMeshType& type = FromFixture("shadowplane");
    RV3Shader& shader = Loaded("plane.shd");
    ASSERT_EQ(type.CacheResources(false, &shader), 1);
    std::unique_ptr<RV3EntityPrimitiveMesh> mesh = Make(type);
    ASSERT_TRUE(mesh);

    const uint64_t mark = Log().Mark();
    ASSERT_EQ(mesh->DrawWithShader(&shader, -1), 1);
    const std::vector<gfx9::CallRecord> streams = Log().Find("SetStreamSource");
    ASSERT_FALSE(streams.empty());
    // Six words of four bytes each, the layout checked in the cache test.
    EXPECT_EQ(streams.back().args.back(), "24") << "stride of position, texcoord and colour";
    std::vector<std::string> draws;
    for (const auto& call : Log().Since(mark))
        if (call.method.rfind("Draw", 0) == 0) draws.push_back(gfx9::CallLog::Line(call));
    // The shader has two passes, so the same strip is drawn twice, from vertex 0 with two
    // triangles and without indices.
    EXPECT_EQ(draws, (std::vector<std::string>{"DrawPrimitive(TRIANGLESTRIP, 0, 2) = 0",
                                               "DrawPrimitive(TRIANGLESTRIP, 0, 2) = 0"}))
        << Log().TextSince(mark);

    // Without its caches the type binds nothing and nothing is drawn.
    type.FlushGeometry();
    // A new mark keeps the draws of the first half out of the search.
    const uint64_t later = Log().Mark();
    EXPECT_EQ(mesh->DrawWithShader(&shader, -1), 0);
    EXPECT_EQ(Log().TextSince(later).find("Draw"), std::string::npos);
}

}  // namespace
