/*
 * Checks which shader file each slot gets under given settings, what Init builds from those
 * settings, which failures stop it and what ReleaseScreenResource gives back. Tests that build
 * several scenes make one, call Init, look at its fields and reset it before the next round,
 * because the session and its settings last for the whole test. Early exits and leaks are judged
 * from outside the scene, by counting the render textures and the references that the resource
 * manager holds. The last test needs no scene and compares the scene's binding names with the
 * project's controls file.
 */
#include <gtest/gtest.h>

#include <string>

#include "WorldSceneTestSupport.h"
#include "game/app/settings/KVSettings.h"
#include "rv3/3d/shader/RV3Shader.h"
#include "rv3/3d/shader/RV3ShaderParam.h"
#include "rv3/3d/terrain/RV3TerrainEngine.h"
#include "rv3/core/RV3Exception.h"
#include "rv3/core/RV3StringUtils.h"
#include "rv3/input/RV3InputManager.h"
#include "rv3/xml/RV3XMLTree.h"

namespace worldscenetest {
namespace {

class world_scene_init : public WorldSceneTest {};

TEST_F(world_scene_init, SettingsChooseTheSlotFiles) {
    const struct Case {
        const char* name;
        // Lambdas without captures convert to plain function pointers, so each row can carry its
        // own change to the settings.
        void (*set)(KVSettings&);
        uint32_t    slot;
        const char* file;
    } cases[] = {
        {"detailed units", [](KVSettings& s) { s.UnitShaderLODDist = 3.5f; }, 0, "UnitFull.shd"},
        {"detailed units far", [](KVSettings& s) { s.UnitShaderLODDist = 3.5f; }, 1, "UnitDistant.shd"},
        {"basic units", [](KVSettings& s) { s.UnitShaderLODDist = 0.0f; }, 0, "UnitBasic.shd"},
        {"basic units far", [](KVSettings& s) { s.UnitShaderLODDist = 0.0f; }, 1, "UnitBasic.shd"},
        {"no water effects", [](KVSettings&) {}, 14, "water low.shd"},
        {"reflections", [](KVSettings& s) { s.CityReflections = true; }, 14, "water high reflect.shd"},
        {"refractions", [](KVSettings& s) { s.GroundCoverRefractions = true; }, 14, "water high refract.shd"},
        {"both", [](KVSettings& s) { s.UnitReflections = s.TerrainRefractions = true; }, 14, "water high.shd"},
        {"low cities", [](KVSettings& s) { s.CityShader = KVSettings::CityShader::Low; }, 27, "Buildings Low.shd"},
        {"high cities", [](KVSettings&) {}, 27, "Props.shd"},
        {"high city buildings", [](KVSettings&) {}, 33, "Buildings Bump.shd"},
        {"low terrain", [](KVSettings& s) { s.TerrainShader = KVSettings::TerrainShader::Low; }, 13, "Terrain Low.shd"},
        {"high terrain", [](KVSettings&) {}, 13, "Terrain Blend Bump.shd"},
        {"low terrain refraction", [](KVSettings& s) { s.TerrainShader = KVSettings::TerrainShader::Low; }, 17,
         "Terrain Refract.shd"},
        {"shadow maps", [](KVSettings&) {}, 9, "GroundCover.shd"},
        {"no shadow maps", [](KVSettings& s) { s.ShadowMap = false; }, 9, "GroundCoverNoShadows.shd"},
        {"no shadow map crops", [](KVSettings& s) { s.ShadowMap = false; }, 12, "GroundCover Crops NoShadows.shd"},
        {"empty slot", [](KVSettings&) {}, 39, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        KVSettings settings;
        // All eight water switches go off first, so slot 14 depends on the row alone. If a
        // reflection switch stayed on, the "refractions" row would ask for both effects and get
        // "water high.shd" instead of "water high refract.shd".
        for (bool* water : {&settings.TerrainReflections, &settings.CityReflections, &settings.UnitReflections,
                            &settings.GroundCoverReflections, &settings.TerrainRefractions, &settings.CityRefractions,
                            &settings.UnitRefractions, &settings.GroundCoverRefractions})
            *water = false;
        c.set(settings);
        EXPECT_EQ(KVEntityWorldScene::ShaderFileOfSlot(c.slot, settings), c.file);
    }
}

TEST_F(world_scene_init, LoadsEverySlotAndReadiesTheScene) {
    // A distance of 0 makes slots 0 and 1 both choose UnitBasic.shd, which the comparison of the
    // two shaders after the loop relies on.
    app.settings.UnitShaderLODDist = 0.0f;
    KVEntityWorldScene& world = MakeScene();
    ASSERT_TRUE(world.Init());
    for (uint32_t slot = 0; slot < KVEntityWorldScene::kShaderSlotCount; ++slot) {
        SCOPED_TRACE(slot);
        const std::string file = KVEntityWorldScene::ShaderFileOfSlot(slot, app.settings);
        // A slot without a file must stay null and a slot with one must be filled, so a failed
        // load and a stray shader both end the test here.
        ASSERT_EQ(world.shaders[slot] != nullptr, !file.empty());
        if (world.shaders[slot]) {
            // Looks for the name inside the loaded one, since the loaded name may also hold a
            // folder.
            EXPECT_NE(world.shaders[slot]->GetFileName().find(file), std::string::npos);
        }
    }
    // Two slots with the same file share one shader object rather than loading it twice.
    EXPECT_EQ(world.shaders[0], world.shaders[1]);
    EXPECT_EQ(camera->settingsLoads, 1);
    EXPECT_EQ(game->GetTerrain()->camera, game->GetCamera());
    EXPECT_TRUE(world.shadowPlane && world.mapPlane && world.mapBackgroundPlane && world.buildingDecalPlane);
    EXPECT_EQ(game->GetGameScene(), &world);
}

TEST_F(world_scene_init, SettingsErrorsComeBeforeAnyRenderTarget) {
    const struct Case {
        const char* name;
        void (*set)(KVSettings&);
        bool        breakBlur;
        const char* message;
        // The number the exception itself carries, compared with Line() below, so it has to change
        // together with the number given where the error is thrown.
        int32_t     line;
    } cases[] = {
        {"shadow maps of no size", [](KVSettings& s) { s.ShadowMapSize = 0; }, false,
         "Shadow map size must be greater than zero if shadow maps are turned on.", 330},
        {"a blur that selects no method", [](KVSettings&) {}, true, "Error compiling shaders for shadow maps", 343},
        {"water targets of no size",
         [](KVSettings& s) {
             s.ShadowMap = false;
             // One refraction switch is enough to ask for a water target. With shadow maps off,
             // the size of 0 is what must stop Init.
             s.UnitRefractions = true;
             s.WaterEffectsMapSize = 0;
         },
         false, "Water effects texture size must be greater than zero if reflections or refractions are turned on.", 349},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The session outlives each round, so a size of 0 left by one case would otherwise raise
        // the wrong error in the next.
        app.settings = KVSettings();
        app.settings.UnitRefractions = app.settings.TerrainReflections = false;
        app.settings.CityReflections = app.settings.UnitReflections = app.settings.GroundCoverReflections = false;
        app.settings.TerrainRefractions = app.settings.CityRefractions = app.settings.GroundCoverRefractions = false;
        c.set(app.settings);
        // A file that cannot be read selects no method.
        app.memoryFiles->Add(L"resources\\shaders\\BlurH.shd",
                             c.breakBlur ? std::string("not a shader")
                                         : mapgametest::FileText(std::filesystem::path(KESTRION_TEST_DATA_DIR) /
                                                                 "shaders" / "world" / "BlurH.shd"));
        // Shaders from an earlier round have to go, or Init could be handed a BlurH.shd read
        // before this case's file was put in place.
        app.GetShaderManager()->ReleaseShaders();
        const std::size_t targets = RenderTextures().size();
        KVEntityWorldScene& world = MakeScene();
        try {
            world.Init();
            // ADD_FAILURE records the failure without leaving the test, so the target count and
            // the scene reset still run when Init does not throw.
            ADD_FAILURE() << "no error";
        } catch (const RV3Exception& error) {
            EXPECT_STREQ(error.what(), c.message);
            EXPECT_STREQ(error.SourceFile(), "KVWorldScene");
            EXPECT_EQ(error.Line(), c.line);
        }
        // An unchanged count shows that the error came before a single render target was made, so
        // a failed Init leaves none behind.
        EXPECT_EQ(RenderTextures().size(), targets);
        scene.reset();
    }
}

TEST_F(world_scene_init, RenderTargetsFollowTheSwitches) {
    const struct Case {
        const char* name;
        bool        reflect, refract;
        float       textureDetail;
        uint32_t    effectSide;
    } cases[] = {
        {"no water effects, detail 0", false, false, 0.0f, 512},
        {"reflections, detail 0.5", true, false, 0.5f, 1024},
        {"refractions, detail 1", false, true, 1.0f, 1024},
        {"both", true, true, 1.0f, 1024},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        app.settings.ShadowMapSize = 256;
        app.settings.WaterEffectsMapSize = 128;
        // One switch of each kind stands for its whole group: any city, unit, terrain or ground
        // cover switch would do to ask for the target.
        app.settings.CityReflections = c.reflect;
        app.settings.UnitRefractions = c.refract;
        app.settings.TextureDetail = c.textureDetail;
        app.GetShaderManager()->ReleaseShaders();
        KVEntityWorldScene& world = MakeScene();
        ASSERT_TRUE(world.Init());
        for (RV3RenderTextureResource* map : world.shadowMaps) {
            ASSERT_TRUE(map);
            EXPECT_EQ(map->GetWidth(), 256u);
            EXPECT_EQ(map->GetHeight(), 256u);
            EXPECT_EQ(map->GetFormat(), 21u);
            EXPECT_EQ(map->GetDepthStencilFormat(), 75u);
            EXPECT_EQ(map->GetClearColor(), 0xFFFFFFFFu);
        }
        // Only the first entry names std::pair. The element type of the list is deduced from it,
        // and the second pair of braces converts to that type.
        for (auto [target, wanted] : {std::pair{world.reflectionTexture, c.reflect}, {world.refractionTexture, c.refract}}) {
            ASSERT_EQ(target != nullptr, wanted);
            if (!target) continue;
            EXPECT_EQ(target->GetWidth(), 128u);
            EXPECT_EQ(target->GetDepthStencilFormat(), 75u);
            EXPECT_EQ(target->GetClearColor(), 0u);
        }
        // These are made in every case, even without water effects, and their side follows the
        // texture detail alone: 512 at detail 0, 1024 at 0.5 and at 1.
        for (RV3RenderTextureResource* effect : world.effectTextures) {
            ASSERT_TRUE(effect);
            EXPECT_EQ(effect->GetWidth(), c.effectSide);
            EXPECT_EQ(effect->GetDepthStencilFormat(), 0u);
            EXPECT_EQ(effect->GetClearColor(), 0u);
        }
        // The scene goes before the next round changes the settings it was built from and releases
        // its shaders.
        scene.reset();
    }
}

TEST_F(world_scene_init, TheMiniMapBindingsAndFogTextureNeedTheMiniMap) {
    for (bool withMiniMap : {false, true}) {
        SCOPED_TRACE(withMiniMap);
        KVEntityWorldScene& world = MakeScene();
        // AddItems puts the window into the current scene, so it must follow MakeScene, and it
        // must precede Init, which looks for the mini map while it registers the bindings.
        RV3EntityGUIWindow& items = AddItems({}, withMiniMap ? std::vector<std::string>{"MiniMap"} : std::vector<std::string>{});
        ASSERT_TRUE(world.Init());
        for (uint32_t binding = 0; binding < KVEntityWorldScene::kBindingCount; ++binding) {
            SCOPED_TRACE(binding);
            const bool miniMapBinding =
                binding == KVEntityWorldScene::kBindMinimapJump || binding == KVEntityWorldScene::kBindMinimapJumpInstant;
            // Without the mini map just the two jump bindings stay unregistered; with it, every
            // binding has a manager.
            EXPECT_EQ(world.inputHandles[binding].Manager() != nullptr, !miniMapBinding || withMiniMap);
        }
        // The console binding is registered like the others but has no owner, while ordinary scene
        // bindings name the scene and the jump bindings name the mini map element.
        EXPECT_EQ(world.inputHandles[KVEntityWorldScene::kBindConsole].Spec().owner, nullptr);
        EXPECT_EQ(world.inputHandles[KVEntityWorldScene::kBindSelectionPrimary].Spec().owner, &world);
        if (withMiniMap) {
            auto* miniMap = dynamic_cast<RV3EntityGUIElement*>(items.FindChild("MiniMap", kRV3ClassUNKN, false));
            EXPECT_EQ(world.inputHandles[KVEntityWorldScene::kBindMinimapJump].Spec().owner, miniMap);
            EXPECT_TRUE(FindShaderParam("TexFog", miniMap->GetExtraShaderParams()));
        }
        scene.reset();
        EXPECT_EQ(game->GetGameScene(), nullptr);
    }
}

TEST_F(world_scene_init, AGameWithoutACameraControllerIsNotReady) {
    // This takes away the controller the fixture installed, so the fixture's camera pointer must
    // not be used from here on.
    game->SetCameraLogic(nullptr);
    const std::size_t targets = RenderTextures().size();
    // A missing controller is reported by a false result, not by an exception, and before any
    // render target is made.
    EXPECT_FALSE(MakeScene().Init());
    EXPECT_EQ(RenderTextures().size(), targets);
}

TEST_F(world_scene_init, ReleaseGivesBackEveryReferenceUnlessKept) {
    // Taken before the scene exists, so it is the level that a full release must return to. The
    // sum counts references, not resources: one that stays listed with no references does not
    // upset it.
    const int64_t before = References();
    KVEntityWorldScene& world = MakeScene();
    ASSERT_TRUE(world.Init());
    EXPECT_GT(References(), before);
    world.resourcesKept = true;
    const int64_t initialised = References();
    // While resourcesKept is set the call still reports success, but gives nothing back and leaves
    // the scene as the game's current one.
    EXPECT_TRUE(world.ReleaseScreenResource());
    EXPECT_EQ(References(), initialised);
    EXPECT_EQ(game->GetGameScene(), &world);
    world.resourcesKept = false;
    EXPECT_TRUE(world.ReleaseScreenResource());
    EXPECT_EQ(References(), before);
    EXPECT_EQ(game->GetGameScene(), nullptr);
    // The terrain must let go of the camera that Init gave it, as the game must of the scene.
    EXPECT_EQ(game->GetTerrain()->camera, nullptr);
    EXPECT_FALSE(world.shaders[0]);
}

}  // namespace
}  // namespace worldscenetest

namespace worldscenetest {
namespace {

// Reads the real controls file into a bare input manager, so a binding name that the scene
// registers but the file lacks fails here, with the name in the trace.
TEST(world_scene_controls, TheProjectsControlsBindEveryNameTheSceneRegisters) {
    RV3XMLTree tree;
    tree.LoadFile(ToWide(std::string(KESTRION_DATA_DIR) + "/controls.xml"));
    RV3InputManager input(nullptr);
    input.LoadSettings(tree);
    for (const wchar_t* name : KVEntityWorldScene::kBindingNames) {
        SCOPED_TRACE(ToUTF8(name));
        EXPECT_EQ(input.GetBindings().count(name), 1u);
    }
}

}  // namespace
}  // namespace worldscenetest
