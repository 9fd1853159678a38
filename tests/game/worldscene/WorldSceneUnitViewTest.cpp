// The world scene as the game's world view: a brigade of the data set's soldiers makes its unit
// entries through the scene's routines, and drawing them sets each soldier's constants in the
// shader manager and its bones in the device's vertex constants, then draws its mesh.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "../scenes/WorldSceneTestSupport.h"
#include "../session/SavedSessionWorld.h"
#include "WorldSceneDrawingSupport.h"
#include "game/app/KVEntityClasses.h"
#include "game/brigades/KVBrigade.h"
#include "game/brigades/KVBrigadeType.h"
#include "game/scenes/KVSceneUnitDrawContext.h"
#include "game/units/KVEntityUnit.h"
#include "game/units/KVEntityUnitType.h"
#include "platform/gfx9/null/NullBackend.h"
#include "platform/gfx9/null/NullDevice.h"
#include "rv3/3d/mesh/RV3EntityObjectMeshType.h"
#include "rv3/3d/mesh/RV3EntitySkeleton.h"
#include "rv3/3d/mesh/RV3EntitySkeletonType.h"
#include "rv3/3d/shader/RV3Shader.h"
#include "rv3/3d/shader/RV3ShaderManager.h"
#include "rv3/3d/shader/RV3ShaderParam.h"
#include "rv3/3d/terrain/RV3TerrainEngine.h"
#include "rv3/core/RV3StringUtils.h"
#include "rv3/entities/RV3ConfigNode.h"
#include "rv3/entities/RV3EntityManager.h"
#include "rv3/entities/RV3EntityTypePrototype.h"
#include "rv3/files/RV3FileManager.h"
#include "rv3/win32/RV3Win32FileSystem.h"

namespace worldscenetest {
namespace {

namespace fs = std::filesystem;

std::string DataText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}
std::string DataFile(const char* name) { return DataText(fs::path(KESTRION_DATA_DIR) / "resources" / "data" / name); }

// The game's registered parameters, all of them (the drawing support registers the first eleven).
void RegisterAllGameShaderParams(RV3ShaderManager& shaders) {
    constexpr int32_t kVector = RV3ShaderParam::kVector, kTexture = RV3ShaderParam::kTexture,
                      kMatrix = RV3ShaderParam::kMatrix;
    static const struct {
        const char* name;
        int32_t     type;
    } kParams[] = {{"AmbientLightMod", kVector}, {"LineColour", kVector},      {"PortraitSlot", kVector},
                   {"UnitColour", kVector},      {"ShieldOffset", kVector},    {"ShieldUVScale", kVector},
                   {"ShieldTexture", kTexture},  {"ShieldBumpTexture", kTexture}, {"FaceTexture", kTexture},
                   {"UnitDirt", kVector},        {"CropLevel", kVector},       {"ForestTint", kVector},
                   {"ForestTintWeight", kVector}, {"ForestOffset", kVector},   {"BurnAxes", kVector},
                   {"BurnOffset", kVector},      {"FadeDist", kVector},        {"FogBlend", kVector},
                   {"WinterBlend", kVector},     {"OverlayMat", kMatrix},      {"OverlayProj", kVector},
                   {"ObjAmbient", kVector}};
    static std::array<RV3ShaderParam*, std::size(kParams)> table{};
    for (std::size_t i = 0; i < table.size(); ++i)
        table[i] = RegisterShaderParam(kParams[i].name, kParams[i].type, shaders.Params());
    shaders.SetRegisteredParams(table.data(), static_cast<uint32_t>(table.size()));
}

class world_scene_unit_view : public WorldSceneTest {
protected:
    world_scene_unit_view() {
        RegisterAllGameShaderParams(*app.GetShaderManager());
        // The data set's unit shader in slot 0, its soldiers with their meshes and skeleton, and
        // the game's own entity classes in place of the scene fixture's stand-ins.
        app.memoryFiles->Add(L"resources\\shaders\\UnitFull.shd",
                             DataText(fs::path(KESTRION_DATA_DIR) / "resources" / "shaders" / "UnitFull.shd"));
        app.GetFileManager()->Mount(std::make_unique<RV3Win32FileSystem>(ToWide(std::string(KESTRION_BUILD_DATA_DIR))),
                                    RV3MakeId("UVTX"));
        auto& entities = dynamic_cast<RV3EntityManager&>(*app.GetEntityManager());
        entities.Clear();
        RegisterGameEntityClasses(entities);
        entities.RegisterClass(&RV3EntityTypePrototypeOf<RV3EntitySkeletonType>::Instance(), "skeleton");
        entities.RegisterClass(&RV3EntityTypePrototypeOf<RV3EntityObjectMeshType>::Instance(), "objectmesh");
        for (const char* name : {"brigadeformations.xnt", "units.xnt"}) {
            const std::string text = "<file>" + DataFile(name) + "</file>";
            RV3ConfigNode root(&app, std::string(), 0);
            root.ParseText(text.c_str(), text.size());
            for (const auto& file : root.Children())
                for (const auto& definition : file->Children()) entities.LoadEntityType(definition.get(), false);
        }
        const std::string globals = DataFile("globals.xnt");
        RV3ConfigNode constants(&app, std::string(), 0);
        constants.ParseText(globals.c_str(), globals.size());
        for (const auto& table : constants.Children()) KVBrigadeType::LoadConstantBlocks(*table, &entities);

        MakeScene();
        if (RV3TerrainEngine* terrain = game->GetTerrain()) terrain->camera = &camera->view;
        scene->shaders[0] = app.GetShaderManager()->GetShader("UnitFull.shd");
        app.AddFaction("Athens");
        // The bins the globals would define, which the brigade is filed into.
        for (int32_t level = 0; level < 6; ++level) game->GetBrigadeScheduler().SetFrameBin(level, 1);
    }
    ~world_scene_unit_view() override {
        scene.reset();
        game->ClearWorld(true);
        // The soldiers' meshes hold chunks of the display's buffers, which go before the entity manager.
        dynamic_cast<RV3EntityManager&>(*app.GetEntityManager()).Clear();
    }

    // A line of the data set's hoplites just in front of the camera, made entities and drawn.
    KVBrigade& Hoplites(uint32_t men) {
        auto* type = dynamic_cast<KVBrigadeType*>(
            dynamic_cast<RV3EntityManager&>(*app.GetEntityManager()).FindEntityType("brigade", "hoplites",
                                                                                   KVBrigadeType::kClassId));
        EXPECT_NE(type, nullptr);
        auto* brigade = new KVBrigade(&app, type);
        brigade->AllocateID(KVWorldObject::kPlayIdAndMask, KVWorldObject::kPlayIdOrMask);
        brigade->SetOwnFaction(0);
        brigade->StandAt(RV3Vector(190.08f, 86.4f), RV3Vector(0.0f, 1.0f));
        brigade->UpdateRegion();
        brigade->SpawnUnits(static_cast<int32_t>(men));
        brigade->SetFormationType(FormationKind::Line);
        brigade->SetCached();
        for (int frame = 0; frame < 3; ++frame) brigade->Think();
        brigade->MarkDrawn(1);
        for (const auto& entry : brigade->GetUnits())
            if (KVEntityUnit* unit = entry.unit.Get()) unit->MarkDrawn(1);
        // Every man counts as near; the camera a few units behind and above the line.
        app.settings.UnitShaderLODDist = 100.0f;
        camera->view.SetPosition(gfx9::D3DXVECTOR3(86.4f, 3.0f, 186.0f));
        return *brigade;
    }

    savedsession::BuiltStringTables tables;  // the data set's types name their texts

    RV3ShaderParam& Param(int32_t index) { return *app.GetShaderManager()->GetParam(index); }
    std::array<float, 4> Vector(int32_t index) {
        const float* v = Param(index).Values();
        return {v[0], v[1], v[2], v[3]};
    }
};

TEST_F(world_scene_unit_view, TheSceneIsTheGamesWorldViewUntilItLetsItsResourcesGo) {
    EXPECT_EQ(game->GetWorldView(), scene.get());
    EXPECT_EQ(scene->GetUnitShader(), scene->shaders[0]);
    scene->strategyDetailBlend = 0.25f;
    EXPECT_EQ(scene->GetMapFade(), 0.25f);
    scene->ReleaseScreenResource();
    EXPECT_EQ(game->GetWorldView(), nullptr);
    // A scene made after it hands itself over again, and its end takes it back.
    MakeScene();
    EXPECT_EQ(game->GetWorldView(), scene.get());
    scene.reset();
    EXPECT_EQ(game->GetWorldView(), nullptr);
}

TEST_F(world_scene_unit_view, ABrigadeOfTheDataSetsSoldiersDrawsItsMenWithTheirConstantsAndBones) {
    KVBrigade& brigade = Hoplites(4);
    scene->GetRenderObjects();  // nothing is visible yet: the list stays empty
    brigade.GetRenderObjects(scene->GetRenderList());
    const auto& near = scene->GetRenderList().GetLayer(0);
    ASSERT_EQ(near.size(), 4u) << "one near entry per man, through the scene's view";
    for (const KVRenderList::Entry& entry : near) EXPECT_EQ(entry.draw, scene->GetUnitDrawRoutine(false));

    auto& device = *gfx9::null::AsNullDevice(app.GetDevice());
    const uint64_t mark = device.Log().Mark();
    scene->DrawUnits(0);
    std::size_t draws = 0, boneUploads = 0;
    for (const gfx9::CallRecord& call : device.Log().Since(mark)) {
        draws += call.method == "DrawIndexedPrimitive";
        // The soldiers' skeleton has one bone: three rows from register 0.
        boneUploads += call.method == "SetVertexShaderConstantF" && call.args[0] == "0" && call.args[2] == "3";
    }
    EXPECT_EQ(draws, 4u);
    EXPECT_EQ(boneUploads, 4u);

    // The last man drawn leaves his constants.
    const auto* last = static_cast<const KVEntityUnit*>(near.back().owner);
    const RV3Color colour = last->appearance.teamColour;
    EXPECT_EQ(Vector(42), (std::array<float, 4>{colour.red, colour.green, colour.blue, colour.alpha})) << "UnitColour";
    RV3TextureResource* skin = nullptr;
    app.GetShaderManager()->GetTextureParam(19, skin);
    EXPECT_EQ(skin, last->GetCurrentMode()->skinTexture) << "TexClr";
    // Fade: the unit's own at the 3-D view's blend, no highlight, near-detail weight 0 (no detail distance).
    EXPECT_EQ(Vector(9), (std::array<float, 4>{last->fading.fade, 0.0f, 0.0f, 0.0f})) << "Alpha";
    gfx9::D3DXMATRIX transposed;
    gfx9::D3DXMatrixTranspose(&transposed, &last->worldMatrix);
    const float* world = Param(0).Values();
    for (int i = 0; i < 16; ++i) EXPECT_FLOAT_EQ(world[i], transposed.m[i / 4][i % 4]) << "WorldMat " << i;
    // The bone rows in the device are the skeleton's.
    float rows[12] = {};
    device.GetVertexShaderConstantF(0, rows, 3);
    const float* bones = last->skeleton->GetBoneMatrices();
    for (int i = 0; i < 12; ++i) EXPECT_FLOAT_EQ(rows[i], bones[i]) << "bone row value " << i;
}

TEST_F(world_scene_unit_view, TheMapBlendFadesUnitsAndTheShadowMapOnlyPlacesThem) {
    KVBrigade& brigade = Hoplites(1);
    game->GetSettings()->ShadowMap = true;
    brigade.GetRenderObjects(scene->GetRenderList());
    ASSERT_EQ(scene->GetRenderList().GetLayer(5).size(), 1u);
    EXPECT_EQ(scene->GetRenderList().GetLayer(5)[0].draw, scene->GetUnitDrawRoutine(true));

    scene->strategyBlend = 0.25f;
    scene->DrawUnits(0);
    const auto* man = static_cast<const KVEntityUnit*>(scene->GetRenderList().GetLayer(0)[0].owner);
    EXPECT_FLOAT_EQ(Vector(9)[0], 0.5f * man->fading.fade) << "half faded a quarter of the way to the map";

    // The shadow map's pass sets no colour: a changed colour stays as it was.
    const float marker[4] = {9.0f, 9.0f, 9.0f, 9.0f};
    app.GetShaderManager()->SetVectorParam(42, marker);
    scene->shaders[5] = scene->shaders[0];
    auto& device = *gfx9::null::AsNullDevice(app.GetDevice());
    const uint64_t mark = device.Log().Mark();
    scene->DrawUnitShadowMap();
    EXPECT_EQ(Vector(42), (std::array<float, 4>{9.0f, 9.0f, 9.0f, 9.0f}));
    std::size_t draws = 0;
    for (const gfx9::CallRecord& call : device.Log().Since(mark)) draws += call.method == "DrawIndexedPrimitive";
    EXPECT_EQ(draws, 1u);
}

}  // namespace
}  // namespace worldscenetest
