#pragma once
// What the object mesh tests share: the mesh fixture's application with a
// shared vertex and index buffer and the engine's entity classes, an
// entities archive in memory, and object mesh types defined from text, from
// tests/data/meshes or in code.
//
// tests/data/meshes/objectmesh_shadow.xnt ("shadowcrate"): 20 vertices, 100
// faces of which the last 10 are shadow faces, and four layers of five
// vertices each; layer k's vertex i lies at (10k + i, 2 (i mod 2), -k).
//   layer  first  triangles  shadow first  shadow triangles  bones
//   0      0      30         270           3                 0..0
//   1      90     20         279           4                 1..2
//   2      150    25         291           2                 3..3
//   3      225    15         297           1                 4..5

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "MeshTestSupport.h"
#include "rv3/3d/mesh/RV3EntityObjectMesh.h"
#include "rv3/3d/mesh/RV3EntityObjectMeshType.h"
#include "rv3/entities/RV3ConfigNode.h"
#include "rv3/entities/RV3EntityFiles.h"

class ObjectMeshTest : public MeshEntityTest {
protected:
    ObjectMeshTest() : MeshEntityTest(64 * 1024, 4096) {
        auto system = std::make_unique<FakeFileSystem>("ENTS");
        entityFiles = system.get();
        files.Mount(std::move(system), kRV3EntitiesFileSystemId);
    }
    // Types hold chunks of the application's buffers: they go first.
    ~ObjectMeshTest() override { entities.Clear(); }

    RV3EntityObjectMeshType* Find(const std::string& typeName) {
        return dynamic_cast<RV3EntityObjectMeshType*>(entities.FindEntityType("objectmesh", typeName, kRV3ClassOBJM));
    }
    // Defines the type of one "<entity>" text.
    RV3EntityObjectMeshType& Define(const std::string& text) {
        RV3ConfigNode root(&app, std::string(), 0);
        root.ParseText(text.c_str(), text.size());
        const RV3EntityTypeKey* key = entities.LoadEntityType(root.Children().front().get(), false);
        EXPECT_TRUE(key);
        RV3EntityObjectMeshType* type = key ? Find(key->typeName) : nullptr;
        EXPECT_TRUE(type);
        return *type;
    }
    // The "shadowcrate" fixture.
    RV3EntityObjectMeshType& ShadowCrate() { return Define(MeshFixtureText("objectmesh_shadow.xnt")); }
    // A type made in code, as the ground-cover generator makes them.
    RV3EntityObjectMeshType& DefineInCode(const std::string& typeName) {
        EXPECT_TRUE(entities.DefineEntityType("objectmesh", typeName));
        return *Find(typeName);
    }
    static std::unique_ptr<RV3VertexMap> FloatMap(const char* name, int32_t id, int32_t usage, int32_t dimensions,
                                                  std::initializer_list<float> values) {
        auto map = std::make_unique<RV3VertexMap>();
        map->name = name;
        map->id = id;
        map->usage = usage;
        map->dimensions = dimensions;
        map->Allocate(static_cast<int32_t>(values.size()) / dimensions);
        int32_t at = 0;
        for (float value : values) map->FloatData()[at++] = value;
        return map;
    }
    std::unique_ptr<RV3EntityObjectMesh> Make(RV3EntityObjectMeshType& type) {
        auto entity = RV3EntityManager::CreateEntityFromType(&type);
        return std::unique_ptr<RV3EntityObjectMesh>(dynamic_cast<RV3EntityObjectMesh*>(entity.release()));
    }

    FakeFileSystem* entityFiles = nullptr;
};
