#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "../../rv3/3d/mesh/RV3EntityObjectMeshTestSupport.h"
#include "CmdObjectTestKinds.h"
#include "game/app/KVEntityClasses.h"
#include "game/app/settings/KVSettings.h"
#include "game/session/KVGame.h"
#include "game/session/UnitModeLoadItem.h"
#include "game/world/KVEntityTerrainProp.h"
#include "game/world/KVEntityTerrainPropType.h"
#include "game/world/KVRenderList.h"
#include "rv3/core/RV3Exception.h"

namespace propgraphicstest {

// One stream of position and texture coordinates, one pass.
constexpr const char* kPlainPropShader =
    "<shader><method><vertexstream>"
    "<vertexelement type=\"stringlist\">position,position,float3</vertexelement>"
    "<vertexelement type=\"stringlist\">texcoord,texcoord,float2</vertexelement>"
    "</vertexstream><pass></pass></method></shader>";

// A prop that can be shown another type's definition after it made its graphics.
struct SwappingProp : KVEntityTerrainProp {
    using KVEntityTerrainProp::KVEntityTerrainProp;
    RV3EntityBaseType* GetType() const override { return swapped ? swapped : KVEntityTerrainProp::GetType(); }
    RV3EntityBaseType* swapped = nullptr;
};

// Object meshes and the game's classes in one entity manager: "crate" (the
// mesh fixture "shadowcrate"), smoke, and props that name them.
class mapobj_props_graphics : public ObjectMeshTest {
protected:
    mapobj_props_graphics() {
        RegisterGameEntityClasses(entities);
        ShadowCrate();
        Load("<entity><class>smokeparticles</class><type>wisp</type></entity>");
        Load("<entity><class>terrainprop</class><type>hut</type><mesh type=\"stringlist\">objectmesh, shadowcrate</mesh>"
             "<particles type=\"stringlist\">smokeparticles, wisp, 1, 2, 3</particles>"
             "<particles type=\"stringlist\">smokeparticles, wisp, 0, 5, 0</particles></entity>");
        Load("<entity><class>terrainprop</class><type>lonely</type><mesh type=\"stringlist\">objectmesh, shadowcrate</mesh>"
             "<particles type=\"stringlist\">smokeparticles, wisp, 0, 0, 0</particles></entity>");
    }
    void Load(const std::string& text) {
        RV3ConfigNode root(&app, std::string(), 0);
        root.ParseText(text.c_str(), text.size());
        EXPECT_TRUE(entities.LoadEntityType(root.Children().front().get(), false)) << text;
    }
    KVEntityTerrainPropType* Type(const std::string& name) {
        return dynamic_cast<KVEntityTerrainPropType*>(entities.FindEntityType("terrainprop", name, KVEntityTerrainPropType::kClassId));
    }
};

TEST_F(mapobj_props_graphics, GraphicsAreTheTypesMeshAndParticlesPlacedByTheTransform) {
    SwappingProp prop(&app, Type("hut"));
    prop.SetPlacement(RV3Vector(10, 20), {1, 1, 1}, 0, 4);
    ASSERT_TRUE(prop.LoadGraphics(nullptr));
    ASSERT_NE(prop.GetMesh(), nullptr);
    ASSERT_EQ(prop.GetParticleSystems().size(), 2u);
    // Translation (second coordinate, height, first), the particles at their offsets.
    EXPECT_EQ(prop.GetMesh()->worldMatrix(3, 0), 20.0f);
    EXPECT_EQ(prop.GetMesh()->worldMatrix(3, 1), 4.0f);
    EXPECT_EQ(prop.GetMesh()->worldMatrix(3, 2), 10.0f);
    const gfx9::D3DXMATRIX& first = prop.GetParticleSystems()[0]->worldMatrix;
    EXPECT_EQ(first(3, 0), 21.0f);
    EXPECT_EQ(first(3, 1), 6.0f);
    EXPECT_EQ(first(3, 2), 13.0f);
    EXPECT_EQ(prop.GetParticleSystems()[1]->worldMatrix(3, 1), 9.0f);

    // More systems than the type defines: the transform refuses them.
    prop.swapped = Type("lonely");
    prop.SetPlacement(RV3Vector(1, 1), {1, 1, 1}, 0, 0);
    EXPECT_EQ(kvworldtest::ThrownMessage([&] { prop.UpdateTransform(); }),
              "Prop particle list is greater than defined particle list. (lonely)");

    prop.ReleaseGraphics();
    EXPECT_EQ(prop.GetMesh(), nullptr);
    EXPECT_TRUE(prop.GetParticleSystems().empty());
}

TEST_F(mapobj_props_graphics, RenderEntriesGoToLayers27_21And22AndNoneWhileHidden) {
    KVEntityTerrainProp prop(&app, Type("hut"));
    KVRenderList list;
    prop.GetRenderObjects(list);  // no mesh yet
    EXPECT_TRUE(list.GetLayer(27).empty());

    KVMapFile::Prop record;
    record.renderFlag2 = true;
    prop.ReadMapRecord(record);
    AddShader("prop.shd", kPlainPropShader);
    RV3Shader& shader = Loaded("prop.shd");
    prop.LoadGraphics(&shader);
    prop.SetOpacity(0.5f);
    prop.GetRenderObjects(list);
    ASSERT_EQ(list.GetLayer(27).size(), 1u);
    const KVRenderList::Entry& main = list.GetLayer(27).front();
    EXPECT_EQ(main.owner, &prop);
    EXPECT_EQ(main.mesh, prop.GetMesh());
    EXPECT_EQ(main.flags, 2u);
    EXPECT_EQ(main.params, (std::array<float, 3>{0.5f, 0, 0}));
    for (int32_t layer : {21, 22}) {
        ASSERT_EQ(list.GetLayer(layer).size(), 1u) << layer;
        EXPECT_EQ(list.GetLayer(layer).front().flags, 0u);
        EXPECT_EQ(list.GetLayer(layer).front().params[0], 1.0f);
        EXPECT_EQ(list.GetLayer(layer).front().textureId, 0);
    }
    // The callback draws the mesh once per pass of the shader.
    const std::size_t before = Log().Count("DrawIndexedPrimitive");
    main.draw(main.owner, main.mesh, &shader, main.params);
    EXPECT_GT(Log().Count("DrawIndexedPrimitive"), before);

    list.Clear();
    prop.SetFadeState(KVEntityTerrainProp::kHidden);
    prop.GetRenderObjects(list);
    EXPECT_TRUE(list.GetLayer(27).empty());
    EXPECT_TRUE(list.GetLayer(21).empty());
}

// The scene refreshes a prop's graphics as it changes the prop's draw words: they exist only
// while it is drawn at detail 1, readied for the game's building shader, which the city shader
// setting chooses.
TEST_F(mapobj_props_graphics, GraphicsFollowTheDrawWordsAndTakeTheBuildingShaderOfTheSetting) {
    AddShader("Buildings Bump.shd", kPlainPropShader);
    AddShader("Buildings Low.shd", kPlainPropShader);
    KVSettings settings;
    KVGame     game(&app);
    game.SetSettings(&settings);
    KVEntityTerrainProp prop(&app, Type("hut"));

    const auto drawn = [&](int32_t state, int32_t detail) {
        prop.ClearDrawState();
        if (state != 0) prop.MarkDrawn(detail);
        prop.SetDrawState(state);
        prop.UpdateGraphics();
    };
    drawn(0, 0);
    EXPECT_EQ(prop.GetMesh(), nullptr);

    const struct {
        enum KVSettings::CityShader setting;
        const char*            shader;
        const char*            other;
    } cases[] = {{KVSettings::CityShader::High, "Buildings Bump.shd", "Buildings Low.shd"},
                 {KVSettings::CityShader::Low, "Buildings Low.shd", "Buildings Bump.shd"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shader);
        settings.CityShader = c.setting;
        for (int32_t state : {1, 2}) {
            drawn(state, 1);
            ASSERT_NE(prop.GetMesh(), nullptr) << state;
            EXPECT_EQ(prop.GetParticleSystems().size(), 2u);
            RV3EntityMeshType* type = prop.GetMesh()->GetMeshType();
            EXPECT_TRUE(type->IsShaderPrepared(shaders.GetShader(c.shader)->GetId()));
            EXPECT_FALSE(type->IsShaderPrepared(shaders.GetShader(c.other)->GetId()));
            // Another detail level, or out of view: the graphics go.
            drawn(state, 2);
            EXPECT_EQ(prop.GetMesh(), nullptr) << state;
            EXPECT_TRUE(prop.GetParticleSystems().empty());
            drawn(1, 1);
            drawn(0, 0);
            EXPECT_EQ(prop.GetMesh(), nullptr) << state;
            type->FlushGeometry();
        }
    }
}

// The loading screen readies the buildings' meshes for the shader the game then draws them
// with, whatever the city shader setting holds; a value that is neither "high" nor "low" gets the
// low shader, as the world scene's building slots and the resource hints have it.
TEST_F(mapobj_props_graphics, TheLoadingStepReadiesBuildingsForTheShaderTheGameDrawsThemWith) {
    AddShader("Buildings Bump.shd", kPlainPropShader);
    AddShader("Buildings Low.shd", kPlainPropShader);
    KVSettings settings;
    KVGame     game(&app);
    game.SetSettings(&settings);
    using City = enum KVSettings::CityShader;
    const struct {
        City        setting;
        const char* drawn;
    } cases[] = {{City::High, "Buildings Bump.shd"}, {City::Low, "Buildings Low.shd"},
                 {static_cast<City>(2), "Buildings Low.shd"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int32_t>(c.setting));
        settings.CityShader = c.setting;
        EXPECT_EQ(UnitModeLoadItem::BuildingShadersFor(settings).front(), c.drawn);
        EXPECT_EQ(game.GetBuildingShader(), shaders.GetShader(c.drawn));
    }
}

}  // namespace propgraphicstest
