/*
 * Exercises a loft mesh from its configuration text to the vertex maps it generates. The fixture
 * connects an app with its managers, parses entity text into a registered type and creates meshes
 * from that type. A test then appends path segments, picks a range and calls LoftMesh, which
 * rebuilds the geometry and clears the dirty flag that path and range changes set. Counts, maps
 * and that flag are read back from the mesh.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>

#include "rv3/3d/mesh/RV3EntityLoftMesh.h"
#include "rv3/3d/mesh/RV3EntityLoftMeshType.h"
#include "rv3/3d/RV3LineSegment3D.h"
#include "rv3/app/RV3App.h"
#include "rv3/app/RV3EngineEntityClasses.h"
#include "rv3/entities/RV3ConfigNode.h"
#include "rv3/entities/RV3EntityClassIds.h"
#include "rv3/entities/RV3EntityManager.h"
#include "rv3/types/RV3ExpressionManager.h"

namespace {

std::unique_ptr<RV3PathSegment3D> Line(float x0, float y0, float x1, float y1) {
    auto line = std::make_unique<RV3LineSegment3D>();
    line->SetPoints(x0, y0, 0, x1, y1, 0);
    return line;
}

class LoftMeshFixture : public testing::Test {
protected:
    LoftMeshFixture() {
        expressions.Initialize(&app);
        app.SetExpressionManager(&expressions);
        app.SetEntityManager(&entities);
        entities.Init(&app);
        RegisterEngineEntityClasses(entities);
    }

    // The text's outer element becomes the first child of root, and that child is what gets
    // loaded. The node tree ends with this call, so a test sees what the type kept of it.
    RV3EntityLoftMeshType& Define(const std::string& text) {
        RV3ConfigNode root(&app, std::string(), 0);
        root.ParseText(text.c_str(), text.size());
        const RV3EntityTypeKey* key = entities.LoadEntityType(root.Children().front().get(), false);
        EXPECT_TRUE(key);
        auto* type = dynamic_cast<RV3EntityLoftMeshType*>(
            entities.FindEntityType(key->className, key->typeName, kRV3ClassLFTM));
        EXPECT_TRUE(type);
        return *type;
    }
    // The square wall (tests/data/loft/wall.xnt).
    RV3EntityLoftMeshType& Wall() {
        std::ifstream file(std::string(KESTRION_TEST_DATA_DIR) + "/loft/wall.xnt", std::ios::binary);
        std::ostringstream text;
        text << file.rdbuf();
        return Define(text.str());
    }
    // Ownership moves from the general entity pointer to the returned one.
    std::unique_ptr<RV3EntityLoftMesh> Make(RV3EntityLoftMeshType& type) {
        auto entity = RV3EntityManager::CreateEntityFromType(&type);
        return std::unique_ptr<RV3EntityLoftMesh>(dynamic_cast<RV3EntityLoftMesh*>(entity.release()));
    }

    // Members are destroyed in reverse order, so both managers go before the app they were
    // initialised with.
    RV3App               app;
    RV3ExpressionManager expressions;
    RV3EntityManager     entities;
};

using loftMesh = LoftMeshFixture;

TEST_F(loftMesh, TypeReadsKeysAndKeepsCompleteProfilesAfterTheVertexCount) {
    RV3EntityLoftMeshType& type = Wall();
    EXPECT_EQ(type.GetNumVertices(), 4);
    EXPECT_FALSE(type.IsOpen());
    EXPECT_TRUE(type.IsFaceted());
    EXPECT_EQ(type.GetNumSubdivisions(), 3);
    EXPECT_FLOAT_EQ(type.GetTextureLength(), 10.0f);
    // The profile before "numvertices" and the one without texture coordinates are not kept.
    ASSERT_EQ(type.GetProfiles().size(), 2u);
    EXPECT_FLOAT_EQ(type.GetTotalLength(), 5.0f);

    const RV3LoftProfile& profile = *type.GetProfiles().front();
    EXPECT_FLOAT_EQ(profile.vertices[2].x, 1.0f);
    EXPECT_FLOAT_EQ(profile.vertices[2].y, 2.0f);
    EXPECT_FLOAT_EQ(profile.texCoords[3], 0.75f);
    EXPECT_EQ(profile.capTriangleCount, 3u);
    // Index 8 is the last corner of the third cap triangle. It names vertex 7 although the profile
    // has four vertices: the type stores the triangle as read, and it is dropped when geometry is
    // built.
    EXPECT_EQ(profile.capIndices[8], 7);
    EXPECT_FLOAT_EQ(profile.capTexCoords[1].x, 0.2f);
    // Normals are computed when the profile is added: faceted, from the edge leaving each vertex.
    ASSERT_EQ(profile.normals.size(), 4u);
    EXPECT_FLOAT_EQ(profile.normals[0].x, 0.0f);
    EXPECT_FLOAT_EQ(profile.normals[0].y, 1.0f);

    for (const uint32_t classId : {kRV3ClassLFTM, kRV3ClassMESH, kRV3ClassUNKN}) EXPECT_TRUE(type.IsA(classId));
    EXPECT_TRUE(Make(type));
}

TEST_F(loftMesh, TypeWithoutUsableProfilesGivesNoGeometry) {
    // Four values make the two vertices that numvertices asks for, so the missing texture
    // coordinates are what rules this profile out.
    RV3EntityLoftMeshType& type = Define(
        "<entity><class>loftmesh</class><type>bare</type><numvertices>2</numvertices>"
        "<profile><vertices type=\"float\" numvals=\"4\">0, 0, 1, 0</vertices></profile></entity>");
    EXPECT_TRUE(type.GetProfiles().empty());
    auto mesh = Make(type);
    mesh->AppendPathSegment(Line(0, 0, 10, 0));
    mesh->SetFullRange();
    mesh->LoftMesh();
    EXPECT_EQ(mesh->GetVertexCount(), 0);
    EXPECT_EQ(mesh->GetTriangleCount(), 0);
    // Lofting without a profile still counts as done, with zero counts, and the flag is cleared.
    EXPECT_FALSE(mesh->IsDirty());
}

TEST_F(loftMesh, PathAndRangeMarkTheGeometryDirty) {
    auto mesh = Make(Wall());
    EXPECT_FLOAT_EQ(mesh->GetPathLength(), 0.0f);
    EXPECT_FALSE(mesh->IsDirty());

    mesh->AppendPathSegment(Line(0, 0, 10, 0));
    mesh->AppendPathSegment(Line(10, 0, 10, 5));
    EXPECT_TRUE(mesh->IsDirty());
    EXPECT_FLOAT_EQ(mesh->GetPathLength(), 15.0f);
    EXPECT_FLOAT_EQ(mesh->GetPath()->GetNext()->GetStartDistance(), 10.0f);
    EXPECT_EQ(mesh->GetPath()->GetNext()->GetPrev(), mesh->GetPath());

    mesh->SetFullRange();
    mesh->LoftMesh();
    EXPECT_FALSE(mesh->IsDirty());
    // Each of the two segments gives two rings, and each ring holds an A and a B copy of the four
    // profile vertices: 4 x 8 = 32.
    EXPECT_EQ(mesh->GetGeometry().ringCount, 4);
    EXPECT_EQ(mesh->GetVertexCount(), 32);
    struct MapRow {
        const char* name;
        int32_t     id, usage, dimensions;
    };
    const MapRow maps[] = {{"position", 1, 3, 3}, {"normal", 4, 3, 3},   {"binormal", 8, 3, 3},
                           {"tangent", 7, 3, 3},  {"texcoord", 6, 3, 2}, {"shadownormal", 15, 5, 3}};
    ASSERT_EQ(mesh->GetVertexMaps().size(), std::size(maps));
    // Maps are sized by capacity, not by use: four profile vertices and two segments give 4 x 4 x
    // 3 = 48 vertices, of which this build uses 32.
    for (size_t i = 0; i < std::size(maps); ++i) {
        const RV3VertexMap& map = *mesh->GetVertexMaps()[i];
        EXPECT_EQ(map.name, maps[i].name);
        EXPECT_EQ(map.id, maps[i].id) << maps[i].name;
        EXPECT_EQ(map.usage, maps[i].usage) << maps[i].name;
        EXPECT_EQ(map.dimensions, maps[i].dimensions) << maps[i].name;
        EXPECT_EQ(map.count, 48) << maps[i].name;  // room for every ring: 4n(S+1)
    }
    // Ring 3 ends the path at (10, 5), mitred against the first segment as
    // the path wraps round: profile vertex 2 at (1, 2) lies at mesh (6, 2, 9).
    RV3VertexMap& positions = *mesh->GetVertexMaps()[0];
    // Ring 3 starts at vertex 3 x 8 = 24, copy A of profile vertex 2 lies 2 x 2 = 4 further on,
    // and each vertex takes three floats.
    const float*  vertex    = positions.FloatData() + 3 * (24 + 4);
    EXPECT_NEAR(vertex[0], 6.0f, 1e-5f);
    EXPECT_NEAR(vertex[1], 2.0f, 1e-5f);
    EXPECT_NEAR(vertex[2], 9.0f, 1e-5f);
    const RV3VertexMap& shadow = *mesh->GetVertexMaps()[5];
    const RV3VertexMap& normal = *mesh->GetVertexMaps()[1];
    EXPECT_TRUE(std::equal(shadow.data.get(), shadow.data.get() + 3 * 48, normal.data.get()));

    struct Step {
        const char* what;
        float       start, end;
        bool        full;
        bool        dirty;
    };
    // The rows depend on their order, as each range is compared with the one left by the row
    // before. Rows with full set ignore start and end.
    const Step steps[] = {
        {"the whole path again", 0, 15, true, false},
        {"same range", 0, 15, false, false},
        {"start moves", 1, 15, false, true},
        {"end moves", 1, 14, false, true},
        {"back to the whole path", 0, 0, true, true},
    };
    for (const Step& step : steps) {
        // Clears the flag first, so that the check below sees the effect of this row's change
        // alone.
        mesh->LoftMesh();
        if (step.full)
            mesh->SetFullRange();
        else
            mesh->SetRange(step.start, step.end);
        EXPECT_EQ(mesh->IsDirty(), step.dirty) << step.what;
    }

    mesh->SetRange(2, 8);
    mesh->LoftMesh();
    // Two body rings inside the first segment plus one cap ring at each end.
    EXPECT_EQ(mesh->GetGeometry().ringCount, 4);
    // Two cap triangles of the file name real vertices; the third does not and is left out.
    EXPECT_EQ(mesh->GetTriangleCount(), 52);
    // With n = 4 and R = 4 rings, 2n((R-1)/2 + 2(R/2)) in whole numbers is 8 x (1 + 4) = 40.
    EXPECT_EQ(mesh->GetShadowTriangleCount(), 40);
}

}  // namespace
