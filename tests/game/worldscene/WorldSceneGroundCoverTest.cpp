// The ground cover's passes: which types and instances each pass draws.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "../scenes/WorldSceneTestSupport.h"
#include "WorldSceneDrawingSupport.h"
#include "game/map/KVGroundCover.h"
#include "game/map/KVGroundCoverPatch.h"
#include "platform/gfx9/CallLog.h"
#include "platform/gfx9/null/NullDevice.h"
#include "rv3/3d/mesh/RV3EntityObjectMeshType.h"
#include "rv3/3d/mesh/RV3VertexMap.h"
#include "rv3/3d/shader/RV3Shader.h"
#include "rv3/3d/shader/RV3ShaderManager.h"
#include "rv3/3d/terrain/RV3TerrainEngine.h"
#include "rv3/entities/RV3EntityManager.h"

namespace worldscenetest {
namespace {

// A ground-cover shader with the three bindings the pass needs.
constexpr const char* kCoverShader = R"(<shader>
  <method>
    <vertexstream>
      <vertexelement type="stringlist">position,position,float3</vertexelement>
    </vertexstream>
    <pass>
      <vertexshader language="glsl" version="glsl330"><![CDATA[
#version 330 core
uniform vec4 Position;
uniform vec4 Alpha;
in vec3 rv3_position0;
void main() { rv3_SetPosition(vec4(rv3_position0 + Position.xyz, 1.0) * Alpha.x); }
]]></vertexshader>
      <vertexconstant>Position</vertexconstant>
      <vertexconstant>Alpha</vertexconstant>
      <pixelshader language="glsl" version="glsl330"><![CDATA[
#version 330 core
layout(binding = 0) uniform sampler2D TexClr;
void main() { rv3_SetColor(texture(TexClr, vec2(0.5))); }
]]></pixelshader>
      <texture type="stringlist">TexClr, 0</texture>
    </pass>
  </method>
</shader>)";

// Builds two cover types from XML held in memory, gives each a one-triangle mesh, and puts one
// instance of each in its own group. A pass then makes one indexed draw for each type it lets
// through, so Draws reads the pass's choice from the device's call log.
class world_scene_ground_cover : public WorldSceneTest {
protected:
    world_scene_ground_cover() {
        RegisterGameShaderParams(*app.GetShaderManager());
        app.memoryFiles->Add(L"resources\\shaders\\CoverTest.shd", kCoverShader);
        // "grass" casts no shadow, "trees" does; each fades out far beyond the camera.
        app.memoryFiles->Add(L"resources\\data\\groundcover.xnt",
                             "<groundcover>\n"
                             "  <gcpatch name=\"grass\"><castshadows>0</castshadows>"
                             "<clump><faderange type=\"floatlist\">0, 0.01, 1000, 1001</faderange></clump></gcpatch>\n"
                             "  <gcpatch name=\"trees\"><castshadows>1</castshadows>"
                             "<clump><faderange type=\"floatlist\">0, 0.01, 1000, 1001</faderange></clump></gcpatch>\n"
                             "</groundcover>\n");
        // Reads the groundcover.xnt added just above, so the file has to be in place before this
        // call.
        game->LoadGroundCover();
        // The patch meshes are the engine's object meshes here, not the scene's stand-ins; the
        // pass needs nothing else of the entity manager, nor the scene's Init.
        auto* entities = dynamic_cast<RV3EntityManager*>(app.GetEntityManager());
        entities->Clear();
        entities->RegisterClass(&RV3EntityObjectMeshPrototype::Instance(), "objectmesh");
        // The mesh name joins the type's name with the two numbers passed to BuildPatchMesh, for
        // example "grass_1_0" for (1, 0). The mesh has to be defined and filled before that call.
        for (const auto& type : game->GetGroundCoverTypes()) {
            const std::string name = type->GetName() + "_1_0";
            entities->DefineEntityType("objectmesh", name);
            auto* mesh = dynamic_cast<RV3EntityObjectMeshType*>(entities->FindEntityType("objectmesh", name, kRV3ClassUNKN));
            if (!mesh) continue;
            // The smallest mesh that can be drawn: three vertices, one face, three indices. Its
            // one vertex map is called "position", the element the shader's vertex stream asks
            // for.
            mesh->vertexCount = 3;
            mesh->faceCount = 1;
            mesh->indices.reset(new uint16_t[3]{0, 1, 2});
            mesh->vertexMaps.push_back(std::make_unique<RV3VertexMap>("position", 1, 0, 3, 3));
            type->BuildPatchMesh(1, 0, nullptr);
        }
        MakeScene();
        // The terrain borrows the address of the fixture's camera view, and a camera it already
        // has is left alone.
        if (RV3TerrainEngine* terrain = game->GetTerrain(); terrain && !terrain->camera) terrain->camera = &camera->view;
        shader = app.GetShaderManager()->GetShader("CoverTest.shd");
        // One group of each type, one instance each, flagged for both water passes.
        for (uint32_t t = 0; t < 2; ++t) {
            // The index follows the order in the file: 0 is "grass", 1 is "trees".
            groups[t].typeIndex = t;
            groups[t].instances.resize(1);
            // With 0x20 set and 0x40 clear, the reflection pass draws the instance and the
            // refraction pass does not, as the counts in the test show.
            groups[t].instances[0].flags = 0x20;
            groups[t].instances[0].cellX = static_cast<uint16_t>(4 * t);
            // The layers hold pointers into the groups array, so a group must neither move nor go
            // away while the layers are in use.
            layers[t].push_back(&groups[t]);
        }
    }
    // Drops the scene while this fixture's own members and the base's application still exist.
    ~world_scene_ground_cover() override { scene.reset(); }

    // The draws of one pass.
    std::size_t Draws(int passMask) {
        auto& device = *gfx9::null::AsNullDevice(app.GetDevice());
        // The mark leaves out the calls made by setup and by earlier passes.
        const uint64_t mark = device.Log().Mark();
        scene->DrawGroundCoverGroups(layers, shader, passMask);
        std::size_t draws = 0;
        for (const gfx9::CallRecord& call : device.Log().Since(mark)) draws += call.method == "DrawIndexedPrimitive";
        return draws;
    }

    // Stays null when CoverTest.shd cannot be found, which the test checks before it draws.
    RV3Shader*                                  shader = nullptr;
    std::array<KVGroundCoverGroup, 2>           groups;
    KVEntityWorldScene::GroundCoverLayers       layers;
};

// The shader method, vertex declaration, bindings and mesh resources are asserted first, so that a
// wrong draw count points at the pass's own filter and not at the setup. The four counts then
// separate the filters: the instance flag decides the refraction pass, the type's castshadows
// value the shadow pass.
TEST_F(world_scene_ground_cover, ATypeThatCastsNoShadowIsLeftOutOfTheShadowPassOnly) {
    ASSERT_EQ(game->GetGroundCoverTypes().size(), 2u);
    ASSERT_TRUE(shader);
    ASSERT_EQ(shader->SelectMethod(), 1);
    ASSERT_EQ(shader->SetVertexDeclaration(), 1);
    ASSERT_TRUE(shader->FindParamBinding(0, 6));
    ASSERT_TRUE(shader->FindParamBinding(0, 9));
    ASSERT_TRUE(shader->FindTextureParamBinding(0, 19));
    for (const auto& type : game->GetGroundCoverTypes())
        ASSERT_EQ(type->GetMeshCache()[0]->GetMeshType()->CacheResources(false, shader), 1);
    for (const auto& type : game->GetGroundCoverTypes()) ASSERT_EQ(type->GetMeshCache().size(), 1u) << type->GetName();
    EXPECT_EQ(Draws(KVEntityWorldScene::kPassMain), 2u);
    EXPECT_EQ(Draws(KVEntityWorldScene::kPassReflection), 2u);
    EXPECT_EQ(Draws(KVEntityWorldScene::kPassRefraction), 0u) << "no instance is flagged 0x40";
    EXPECT_EQ(Draws(KVEntityWorldScene::kPassShadowMap), 1u);
    // The shadow pass drew the trees, whose Alpha says they cast shadows, at full fade.
    const float* alpha = app.GetShaderManager()->GetParam(9)->Values();
    EXPECT_EQ(std::vector<float>(alpha, alpha + 4), (std::vector<float>{1.0f, 1.0f, 0.0f, 0.0f}));
    // Halfway to the strategy map the cover has faded out.
    scene->strategyBlend = 0.5f;
    // The draw count is ignored here, since the fade is judged by the Alpha value the pass leaves
    // behind.
    Draws(KVEntityWorldScene::kPassMain);
    EXPECT_EQ(alpha[0], 0.0f);
}

}  // namespace
}  // namespace worldscenetest
