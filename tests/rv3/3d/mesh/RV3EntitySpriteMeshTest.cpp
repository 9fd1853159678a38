/*
 * Tests the sprite mesh type, which owns one textured quad in a shared vertex buffer, and the
 * sprite entities that draw it. The definition tests check the texture rectangle, and the geometry
 * tests follow the quad through caching, flushing and rebuilding. The draw tests cache through the
 * type first, then draw through an entity and read the device calls back from the log. Quad offset
 * and texture rectangle are state of the type, so a change reaches the vertices when the quad is
 * next built.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "RV3EntitySpriteMeshTestSupport.h"
#include "platform/gfx9/D3DXMath.h"
#include "rv3/3d/mesh/RV3EntitySpriteMesh.h"
#include "rv3/3d/mesh/RV3EntitySpriteMeshType.h"
#include "rv3/3d/shader/RV3ShaderParam.h"
#include "rv3/core/RV3Exception.h"
#include "rv3/resources/RV3SharedVBChunk.h"

namespace {

// Loads the sprite definitions in its constructor, so the types are stored before a test body
// runs. The four aliases below give the tests separate suite names over this one fixture.
class SpriteMeshTest : public SpriteAndCompoundMeshTest {
protected:
    SpriteMeshTest() { LoadFixture("sprite_icons.xnt"); }

    // Returns the stored type itself, not a copy, so a change made through the reference is seen
    // by the sprites of that name.
    RV3EntitySpriteMeshType& Type(const std::string& name) {
        RV3EntitySpriteMeshType* type = TypeOf<RV3EntitySpriteMeshType>("spritemesh", name);
        EXPECT_NE(type, nullptr) << name;
        return *type;
    }
    std::unique_ptr<RV3EntitySpriteMesh> Sprite(const std::string& name) {
        return Make<RV3EntitySpriteMesh>("spritemesh", name);
    }
    // The floats the quad's chunk holds.
    static std::vector<float> QuadFloats(RV3EntitySpriteMeshType& type) {
        return ChunkValues<float>(type.GetVertexChunk());
    }
    // The draw-related calls made since the mark, as text.
    std::vector<std::string> DrawCalls(uint64_t mark) const {
        // Other calls, such as locks and state changes, are left out so that tests can index the
        // result by position. The order of the log is kept.
        std::vector<std::string> out;
        for (const gfx9::CallRecord& record : Log().Since(mark))
            if (record.method == "SetFVF" || record.method == "SetStreamSource" || record.method == "DrawPrimitive")
                out.push_back(gfx9::CallLog::Line(record));
        return out;
    }
};

using spritemesh_definition = SpriteMeshTest;
using spritemesh_geometry = SpriteMeshTest;
using spritemesh_draw = SpriteMeshTest;
using spritemesh_entity = SpriteMeshTest;

TEST_F(spritemesh_definition, TextureRectangleComesFromCoordinatesOrPixels) {
    struct Case {
        const char* type;
        float       us, vs, ue, ve, aspect, width, height;
    };
    const Case cases[] = {
        {"whole", 0, 0, 1, 1, 1, 512, 512},
        {"pixels", 0, 0, 0.5f, 0.25f, 2, 512, 512},
        // "texturecoord" wins over pixels given before it.
        {"both", 0.25f, 0.5f, 0.75f, 1, 1, 512, 512},
        // Pixels given before the size still divide by it; "64 2 *" is 128.
        {"sized", 0.25f, 0.25f, 0.5f, 0.75f, 2, 256, 64},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        RV3EntitySpriteMeshType& type = Type(c.type);
        EXPECT_FLOAT_EQ(type.GetTexCoordStart()[0], c.us);
        EXPECT_FLOAT_EQ(type.GetTexCoordStart()[1], c.vs);
        EXPECT_FLOAT_EQ(type.GetTexCoordEnd()[0], c.ue);
        EXPECT_FLOAT_EQ(type.GetTexCoordEnd()[1], c.ve);
        // 258 is 0x102, D3DFVF_XYZ with one texture coordinate set: three position floats and two
        // texture floats, 20 bytes a vertex.
        EXPECT_EQ(type.GetVertexFormat(), 258u);
        const auto sprite = Sprite(c.type);
        ASSERT_NE(sprite, nullptr);
        // The ratio is that of the rectangle in pixels, not in texture coordinates. For "sized"
        // the rectangle is 0.25 * 256 = 64 wide and 0.5 * 64 = 32 high, which gives 2.
        EXPECT_FLOAT_EQ(sprite->GetAspectRatio(), c.aspect);
        // Only the second and fourth floats are written.
        float size[4] = {-1, -1, -1, -1};
        EXPECT_EQ(sprite->GetTextureSize(size), 1);
        EXPECT_EQ(size[0], -1.0f);
        EXPECT_EQ(size[1], c.width);
        EXPECT_EQ(size[2], -1.0f);
        EXPECT_EQ(size[3], c.height);
    }
    EXPECT_TRUE(Type("whole").IsA(kRV3ClassSPRM));
    EXPECT_TRUE(Type("whole").IsA(kRV3ClassMESH));
    EXPECT_FALSE(Type("whole").IsA(kRV3ClassCMPM));
}

TEST_F(spritemesh_definition, FewerThanFourCoordinatesAreRefused) {
    // The refused definition must not stay behind: after the exception a lookup of its key finds
    // nothing.
    EXPECT_THROW(DefineAll("<entity><class>spritemesh</class><type>short</type>"
                           "<texturecoord type=\"stringlist\">0, 0, 1</texturecoord></entity>"),
                 RV3Exception);
    EXPECT_EQ(TypeOf<RV3EntitySpriteMeshType>("spritemesh", "short"), nullptr);
}

TEST_F(spritemesh_geometry, QuadIsAStripOfFourCornersAroundTheOffset) {
    RV3EntitySpriteMeshType& type = Type("pixels");
    RV3Shader& shader = LoadedShader("sprite.shd", 1);
    // The offset is set before the first CacheGeometry, so it goes straight into the vertices. The
    // unit quad reaches half a unit each way from it: x runs from 1.5 to 2.5 and y from 2.5 to
    // 3.5.
    type.SetQuadOffset(2, 3);
    EXPECT_EQ(type.IsGeometryCached(), 0);
    ASSERT_EQ(type.CacheGeometry(false, &shader), 1);
    EXPECT_EQ(type.IsGeometryCached(), 1);
    EXPECT_TRUE(type.IsShaderPrepared(shader.GetId()));

    RV3SharedVBChunk* chunk = type.GetVertexChunk();
    EXPECT_EQ(chunk->GetName(), "spritemesh|pixels");
    EXPECT_EQ(chunk->GetFVF(), 258u);
    // Four vertices of five floats are 4 * 5 * 4 = 80 bytes.
    EXPECT_EQ(chunk->GetSize(), 80u);
    // Each row is x, y, z, u, v. The strip runs left to right along the low y edge, then left to
    // right along the high y edge, and v grows with y.
    const std::vector<float> expected = {
        1.5f, 2.5f, 0, 0,    0,      //
        2.5f, 2.5f, 0, 0.5f, 0,      //
        1.5f, 3.5f, 0, 0,    0.25f,  //
        2.5f, 3.5f, 0, 0.5f, 0.25f,
    };
    EXPECT_EQ(QuadFloats(type), expected);
}

TEST_F(spritemesh_geometry, QuadOffsetReachesTheChunkOnlyAfterAFlush) {
    RV3EntitySpriteMeshType& type = Type("whole");
    RV3Shader& shader = LoadedShader("sprite.shd", 1);
    ASSERT_EQ(type.CacheGeometry(false, &shader), 1);
    RV3SharedVBChunk* chunk = type.GetVertexChunk();

    // The sprite is a temporary, yet its offset outlives it, because the sprite passes it on to
    // the shared type. The cache call that follows finds the quad cached and leaves it alone, so
    // the first x is still 0 - 0.5.
    Sprite("whole")->SetQuadOffset(10, 0);
    ASSERT_EQ(type.CacheGeometry(false, &shader), 1);
    EXPECT_EQ(QuadFloats(type)[0], -0.5f);

    // A flush gives the space back but keeps the chunk object.
    EXPECT_EQ(type.FlushGeometry(), 1);
    EXPECT_EQ(type.GetVertexChunk(), chunk);
    EXPECT_EQ(type.IsGeometryCached(), 0);
    EXPECT_FALSE(type.IsShaderPrepared(shader.GetId()));

    ASSERT_EQ(type.CacheGeometry(false, &shader), 1);
    EXPECT_EQ(type.GetVertexChunk(), chunk);
    // The quad is built afresh after the flush and now takes the offset: 10 - 0.5 = 9.5.
    EXPECT_EQ(QuadFloats(type)[0], 9.5f);

    // A rebuild flushes first.
    type.SetQuadOffset(20, 0);
    // Passing true replaces the cached quad without a separate FlushGeometry call, so the new
    // offset shows at once: 20 - 0.5.
    ASSERT_EQ(type.CacheGeometry(true, &shader), 1);
    EXPECT_EQ(QuadFloats(type)[0], 19.5f);
}

TEST_F(spritemesh_geometry, TextureRectanglePropertiesFlushOnlyWhenTheValueChanges) {
    RV3EntitySpriteMeshType& type = Type("pixels");
    RV3Shader& shader = LoadedShader("sprite.shd", 1);
    ASSERT_EQ(type.CacheResources(false, &shader), 1);

    // Property 260 is the end of the rectangle and 259 its start. Setting the value already held
    // must not cost a rebuild.
    EXPECT_EQ(type.SetVector2Property(260, 0.5f, 0.25f), 1);  // unchanged
    EXPECT_TRUE(type.AreResourcesCached());
    EXPECT_EQ(type.IsGeometryCached(), 1);

    EXPECT_EQ(type.SetVector2Property(260, 1.0f, 0.75f), 1);
    EXPECT_FALSE(type.AreResourcesCached());
    EXPECT_EQ(type.IsGeometryCached(), 0);
    // Both corners are set before the next caching, so a single rebuild picks up both.
    EXPECT_EQ(type.SetVector2Property(259, 0.25f, 0.5f), 1);
    ASSERT_EQ(type.CacheResources(false, &shader), 1);
    const std::vector<float> quad = QuadFloats(type);
    // Floats 3 and 4 are the first vertex's u and v, the start of the rectangle. Floats 18 and 19
    // are the last vertex's, its end.
    EXPECT_EQ(std::vector<float>(quad.begin() + 3, quad.begin() + 5), (std::vector<float>{0.25f, 0.5f}));
    EXPECT_EQ(std::vector<float>(quad.begin() + 18, quad.end()), (std::vector<float>{1.0f, 0.75f}));

    // 257 and 258 answer without effect; other ids are unknown.
    float out = -1;
    EXPECT_EQ(type.SetVector2Property(261, 0, 0), 0);
    for (int32_t id : {257, 258}) {
        EXPECT_EQ(type.SetFloatProperty(id, 5), 1);
        EXPECT_EQ(type.GetFloatProperty(id, out), 1);
    }
    // Reading 257 or 258 reports success but leaves the output as it was, so the -1 survives.
    EXPECT_EQ(out, -1.0f);
    EXPECT_EQ(type.SetFloatProperty(259, 5), 0);
    EXPECT_EQ(type.GetFloatProperty(256, out), 0);
    EXPECT_TRUE(type.AreResourcesCached());
}

TEST_F(spritemesh_geometry, AFailedLockLeavesNothingThatLooksCached) {
    RV3EntitySpriteMeshType& type = Type("whole");
    RV3Shader& shader = LoadedShader("sprite.shd", 1);
    // Makes one Lock fail, the one CacheGeometry needs to fill the chunk. The later call in this
    // test locks normally, which shows that a failed attempt can be repeated.
    gfx9::null::FailNext("Lock", gfx9::D3DERR_INVALIDCALL);
    EXPECT_THROW(type.CacheGeometry(false, &shader), RV3Exception);
    EXPECT_EQ(type.IsGeometryCached(), 0);
    EXPECT_FALSE(type.IsShaderPrepared(shader.GetId()));
    const auto sprite = Sprite("whole");
    EXPECT_EQ(sprite->DrawWithShader(&shader, -1), 0);

    ASSERT_EQ(type.CacheGeometry(false, &shader), 1);
    EXPECT_EQ(QuadFloats(type)[3], 0.0f);
    // Float 8 is the second vertex's u (5 + 3). Together with the first vertex's u of 0 it shows
    // that the retry wrote real values.
    EXPECT_EQ(QuadFloats(type)[8], 1.0f);
}

TEST_F(spritemesh_draw, DrawsAStripOfTwoTrianglesPerPassWithTheFixedFormat) {
    RV3EntitySpriteMeshType& type = Type("whole");
    RV3Shader& shader = LoadedShader("sprite2.shd", 2);
    const auto sprite = Sprite("whole");

    uint64_t mark = Log().Mark();
    // A pass of -1 draws every pass of the shader; a number from 0 draws that pass alone. Drawing
    // does not cache by itself, so it answers 0 here and issues no draw calls.
    EXPECT_EQ(sprite->DrawWithShader(&shader, -1), 0);  // nothing cached yet
    EXPECT_TRUE(DrawCalls(mark).empty());

    ASSERT_EQ(type.CacheResources(false, &shader), 1);
    // The offset depends on where the chunk was placed in the shared buffer, so it is read after
    // caching instead of being written as a constant.
    const std::string offset = std::to_string(type.GetVertexChunk()->GetOffset());
    mark = Log().Mark();
    EXPECT_EQ(sprite->DrawWithShader(&shader, -1), 1);
    const std::vector<std::string> calls = DrawCalls(mark);
    // Format and stream are set once for the whole draw, then each of the two passes adds one
    // DrawPrimitive.
    ASSERT_EQ(calls.size(), 4u) << Log().TextSince(mark);
    EXPECT_EQ(calls[0], "SetFVF(0x102) = 0");
    // Stream 0 at the chunk's offset, 20 bytes a vertex.
    EXPECT_THAT(calls[1], testing::MatchesRegex("SetStreamSource\\(0, vb[0-9]+, " + offset + ", 20\\) = 0"));
    EXPECT_EQ(calls[2], "DrawPrimitive(TRIANGLESTRIP, 0, 2) = 0");
    EXPECT_EQ(calls[3], "DrawPrimitive(TRIANGLESTRIP, 0, 2) = 0");

    mark = Log().Mark();
    EXPECT_EQ(sprite->DrawWithShader(&shader, 1), 1);
    std::size_t draws = 0;
    // rfind with position 0 tests for a prefix, and the true or false result adds 1 or 0 to the
    // count.
    for (const std::string& line : DrawCalls(mark)) draws += line.rfind("DrawPrimitive", 0) == 0;
    EXPECT_EQ(draws, 1u);
}

TEST_F(spritemesh_draw, SetsTheWorldMatrixAndTheTypesParametersButNotTheEntitys) {
    RV3EntitySpriteMeshType& type = Type("tinted");
    RV3Shader& shader = LoadedShader("sprite.shd", 1);
    ASSERT_EQ(type.CacheResources(false, &shader), 1);
    const auto sprite = Sprite("tinted");
    gfx9::D3DXMATRIX world;
    gfx9::D3DXMatrixIdentity(&world);
    world._41 = 4;
    world._42 = 5;
    world._43 = 6;
    sprite->SetWorldMatrix(world.m[0]);
    // The type gives Shine as 2. The sprite's 7 must not replace it in the shared parameters, and
    // OwnOnly, which the sprite alone has, must not appear there.
    SetShaderFloatParam("Shine", 7, sprite->shaderParams);
    SetShaderFloatParam("OwnOnly", 1, sprite->shaderParams);

    ASSERT_EQ(sprite->DrawWithShader(&shader, 0), 1);
    float shine = 0;
    EXPECT_EQ(GetShaderFloatParam("Shine", shine, shaders.Params()), 1);
    EXPECT_EQ(shine, 2.0f);
    EXPECT_EQ(FindShaderParam("OwnOnly", shaders.Params()), nullptr);
    // After the draw, parameter 0 holds the sprite's world matrix, compared here byte for byte
    // over all 16 floats.
    RV3ShaderParam* worldParam = shaders.GetParam(0);
    ASSERT_NE(worldParam, nullptr);
    EXPECT_EQ(std::memcmp(worldParam->Values(), world.m, sizeof(world.m)), 0);
}

// The extents come from the matrix's scale: 4 gives x from 8 to 12, and -2 gives y from 19 to 21,
// edges included. With y scale 2 even the centre misses.
TEST_F(spritemesh_entity, HitTestCoversTheScaledQuadOnlyWithANegativeYScale) {
    const auto sprite = Sprite("whole");
    const gfx9::D3DXVECTOR3 unused(0, 0, 0);
    struct Case {
        float sx, sy, x, y;
        bool  hit;
    };
    // The quad is centred on (10, 20) and 4 wide, 2 high.
    const Case cases[] = {
        {4, -2, 10, 20, true},   {4, -2, 8, 19, true},    {4, -2, 12, 21, true},   // centre and corners
        {4, -2, 7.9f, 20, false}, {4, -2, 10, 21.1f, false}, {4, -2, 10, 18.9f, false},
        {4, 2, 10, 20, false},   // a positive y scale leaves no y range
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.sx << " " << c.sy << " at " << c.x << ", " << c.y);
        gfx9::D3DXMATRIX world;
        gfx9::D3DXMatrixIdentity(&world);
        world._11 = c.sx;
        world._22 = c.sy;
        // The fourth row holds the translation, which puts the quad's centre at (10, 20).
        world._41 = 10;
        world._42 = 20;
        sprite->SetWorldMatrix(world.m[0]);
        EXPECT_EQ(sprite->HitTest(gfx9::D3DXVECTOR3(c.x, c.y, 0), unused), c.hit);
    }
}

}  // namespace
