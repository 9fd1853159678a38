#include <memory>
#include <string>

#include "../shader/ShaderTestSupport.h"
#include "rv3/3d/mesh/RV3EntityLoftMesh.h"
#include "rv3/3d/mesh/RV3EntityLoftMeshType.h"
#include "rv3/3d/RV3LineSegment3D.h"
#include "rv3/resources/RV3Resource.h"

namespace {

// One stream of the loft's position, normal and texture maps; a plain pass and a shadow pass.
constexpr const char* kLoftShader =
    "<shader><method><vertexstream>"
    "<vertexelement type=\"stringlist\">position,position,float3</vertexelement>"
    "<vertexelement type=\"stringlist\">normal,normal,float3</vertexelement>"
    "<vertexelement type=\"stringlist\">texcoord,texcoord,float2</vertexelement>"
    "</vertexstream><pass></pass><pass><rendershadowpolys>true</rendershadowpolys></pass></method></shader>";

class LoftDrawFixture : public ShaderTest {
protected:
    LoftDrawFixture() : type(&app, nullptr) {
        resources->CreateSharedVB(256 * 1024);
        resources->CreateSharedIB(16 * 1024);
        app.AdoptResourceManager(std::move(resources));
        AddShader("loft.shd", kLoftShader);

        auto profile              = std::make_unique<RV3LoftProfile>();
        profile->vertices         = {{-1, 0}, {1, 0}, {1, 2}, {-1, 2}};
        profile->texCoords        = {0.0f, 0.25f, 0.5f, 0.75f};
        type.SetNumVertices(4);
        type.AddProfile(std::move(profile));
        mesh = std::make_unique<RV3EntityLoftMesh>(&type);
    }
    ~LoftDrawFixture() override { mesh.reset(); }

    void AddLine(float x0, float y0, float x1, float y1) {
        auto line = std::make_unique<RV3LineSegment3D>();
        line->SetPoints(x0, y0, 0, x1, y1, 0);
        mesh->AppendPathSegment(std::move(line));
    }
    // The triangle count of the indexed draw a pass records, or "" without one.
    std::string DrawnTriangles(RV3Shader& shader, int32_t pass) {
        const uint64_t mark = Log().Mark();
        EXPECT_EQ(mesh->DrawGeometry(&shader, pass), 1) << Log().TextSince(mark);
        for (const auto& call : Log().Since(mark))
            if (call.method == "DrawIndexedPrimitive") return call.args[3] + " vertices, " + call.args[5];
        return "";
    }

    RV3EntityLoftMeshType              type;
    std::unique_ptr<RV3EntityLoftMesh> mesh;
};

using loftDraw = LoftDrawFixture;

TEST_F(loftDraw, CachesOnlyWithPathAndLoadedShader) {
    RV3Shader& shader = Loaded("loft.shd");
    EXPECT_FALSE(mesh->CacheGeometry(false, &shader));  // no path yet
    AddLine(0, 0, 10, 0);
    mesh->SetFullRange();
    EXPECT_FALSE(mesh->CacheGeometry(false, nullptr));
    EXPECT_TRUE(mesh->IsDirty());
    ASSERT_TRUE(mesh->CacheGeometry(false, &shader));
    EXPECT_FALSE(mesh->IsDirty());
    EXPECT_EQ(mesh->GetVertexCount(), 16);
    EXPECT_TRUE(mesh->CacheGeometry(false, &shader));  // cached chunks are kept

    // The mesh holds the one reference the manager hands out with a new chunk,
    // so flushing it lets the clean-up delete the chunk.
    int32_t indexChunkRefs = -1;
    for (const auto& resource : app.GetResourceManager()->GetResources())
        if (resource->GetKind() == RV3ResourceIndexBuffer) indexChunkRefs = resource->GetRefCount();
    EXPECT_EQ(indexChunkRefs, 1);
}

TEST_F(loftDraw, ShadowPassesDrawTheShadowQuadsToo) {
    RV3Shader& shader = Loaded("loft.shd");
    AddLine(0, 0, 10, 0);
    mesh->SetFullRange();
    ASSERT_TRUE(mesh->CacheGeometry(false, &shader));
    ASSERT_EQ(shader.SetVertexDeclaration(), 1);
    // The device checks every index against the vertices its streams reach.
    ASSERT_EQ(mesh->BindStreams(&shader), 1);
    EXPECT_EQ(DrawnTriangles(shader, 0), "16 vertices, 8");
    EXPECT_EQ(DrawnTriangles(shader, 1), "16 vertices, 32");

    // A longer path regenerates and needs a bigger index chunk.
    AddLine(10, 0, 10, 10);
    mesh->SetFullRange();
    ASSERT_TRUE(mesh->CacheGeometry(false, &shader));
    ASSERT_EQ(mesh->BindStreams(&shader), 1);
    EXPECT_EQ(DrawnTriangles(shader, 1), "32 vertices, 64");

    mesh->FlushGeometry();
    EXPECT_EQ(mesh->BindStreams(&shader), 0);  // no index chunk to bind
}

// A shader without vertex streams makes the index chunk's lock the first device lock.
TEST_F(loftDraw, AFailedIndexLockIsFilledByTheNextCaching) {
    AddShader("indices.shd", "<shader><method><pass></pass></method></shader>");
    RV3Shader& shader = Loaded("indices.shd");
    AddLine(0, 0, 10, 0);
    mesh->SetFullRange();
    gfx9::null::FailNext("Lock", gfx9::D3DERR_INVALIDCALL);
    EXPECT_FALSE(mesh->CacheGeometry(false, &shader));

    // Not taken as cached: this caching locks and fills the chunk.
    const uint64_t mark = Log().Mark();
    ASSERT_TRUE(mesh->CacheGeometry(false, &shader));
    bool locked = false;
    for (const auto& call : Log().Since(mark)) locked = locked || call.method == "Lock";
    EXPECT_TRUE(locked) << Log().TextSince(mark);
}

}  // namespace
