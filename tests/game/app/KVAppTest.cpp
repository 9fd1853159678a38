#include "game/app/KVApp.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "KVAppTestSupport.h"
#include "game/ai/KVAITargetManager.h"
#include "game/app/KVEntityClasses.h"
#include "game/app/KVMainLoop.h"
#include "game/session/KVGame.h"
#include "platform/Clock.h"
#include "platform/null/ManualClock.h"
#include "platform/null/NullWindow.h"
#include "rv3/3d/shader/RV3ShaderManager.h"
#include "rv3/3d/shader/RV3ShaderParam.h"
#include "rv3/app/RV3Display.h"
#include "rv3/app/RV3EngineEntityClasses.h"
#include "rv3/entities/RV3EntityManager.h"
#include "rv3/gui/RV3RootWindow.h"
#include "rv3/resources/RV3ResourceManager.h"
#include "rv3/resources/RV3SharedIBResource.h"
#include "rv3/resources/RV3SharedVBResource.h"
#include "rv3/sound/RV3SoundManager.h"
#include "rv3/types/RV3ExpressionManager.h"

namespace {

using apptest::AppFixture;

class app_start : public AppFixture {};

TEST_F(app_start, InitializeCreatesEveryManagerTheGameAndTheAITargetManager) {
    KVApp& app = Start();
    EXPECT_NE(app.GetFileManager(), nullptr);
    EXPECT_NE(app.GetExpressionManager(), nullptr);
    EXPECT_NE(app.GetDisplay(), nullptr);
    EXPECT_NE(app.GetGameWindow(), nullptr);
    EXPECT_NE(app.GetResourceManager(), nullptr);
    EXPECT_NE(app.GetShaderManager(), nullptr);
    EXPECT_NE(app.GetSoundManager(), nullptr);
    EXPECT_NE(app.GetEntityManager(), nullptr);
    EXPECT_NE(app.GetRootWindow(), nullptr);
    ASSERT_NE(app.GetGame(), nullptr);
    EXPECT_EQ(app.GetGame()->GetApp(), &app);
    ASSERT_NE(app.GetAITargetManager(), nullptr);
    EXPECT_TRUE(app.GetAITargetManager()->GetTargets().empty());
    EXPECT_EQ(app.GetExpressionManager()->FindResolver("sound"), app.GetSoundManager());
    // Without a settings file the settings were detected: the file appears when the application goes.
    EXPECT_FALSE(std::filesystem::exists(SettingsPath()));
    const std::string path = SettingsPath();
    SetTheApp(nullptr);
    m_app.reset();
    EXPECT_TRUE(std::filesystem::exists(path));
}

TEST_F(app_start, GameShaderConstantsAreSetByIndexAndTypeChecked) {
    KVApp& app = Start();
    RV3ShaderManager& shaders = *app.GetShaderManager();
    const float colour[4] = {0.25f, 0.5f, 0.75f, 1.0f};
    const float matrix[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    EXPECT_NE(shaders.SetVectorParam(40, colour), 0);
    RV3ShaderParam* line = FindShaderParam("LineColour", shaders.Params());
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(shaders.GetParam(40), line);
    float* stored = nullptr;
    ASSERT_NE(shaders.EditVectorParam(40, stored), 0);
    EXPECT_EQ(stored[2], 0.75f);

    EXPECT_EQ(shaders.SetVectorParam(61, colour), 0);  // past the table
    EXPECT_EQ(shaders.SetVectorParam(45, colour), 0);  // ShieldTexture is a texture
    EXPECT_NE(shaders.SetMatrixParam(58, matrix), 0);  // OverlayMat
    EXPECT_EQ(shaders.SetVectorParam(58, colour), 0);
    EXPECT_EQ(app.GetShaderParams()[0], FindShaderParam("AmbientLightMod", shaders.Params()));
    EXPECT_EQ(app.GetShaderParams()[21], FindShaderParam("ObjAmbient", shaders.Params()));
}

TEST_F(app_start, EngineClassesComeFirstAndGameRowsWithoutPrototypeAreSkipped) {
    KVApp& app = Start();
    auto& entities = dynamic_cast<RV3EntityManager&>(*app.GetEntityManager());
    ASSERT_EQ(GetEngineEntityClasses().size(), 21u);
    for (const RV3EngineEntityClass& entry : GetEngineEntityClasses())
        EXPECT_TRUE(entities.IsClassRegistered(entry.className)) << entry.className;
    ASSERT_EQ(GetGameEntityClasses().size(), 45u);
    EXPECT_STREQ(GetGameEntityClasses()[0].className, "KVWorldScene");
    EXPECT_STREQ(GetGameEntityClasses()[44].className, "diplomacywindow");
    for (const KVEntityClass& entry : GetGameEntityClasses())
        EXPECT_EQ(entities.IsClassRegistered(entry.className), entry.prototype != nullptr) << entry.className;
    // Names are matched exactly, and a second run changes nothing.
    EXPECT_FALSE(entities.IsClassRegistered("GUIWindow"));
    EXPECT_TRUE(app.RegisterEntityClasses());
    EXPECT_TRUE(entities.IsClassRegistered("guiwindow"));
}

TEST_F(app_start, KestrionFramesEndsAHeadlessLoopAfterThatManyFrames) {
    setenv("KESTRION_FRAMES", "5", 1);
    KVApp& app = Start();
    unsetenv("KESTRION_FRAMES");
    plat::ManualClock clock;
    plat::Clock* previous = plat::SetClock(&clock);
    EXPECT_EQ(RunMainLoop(app), 0);
    plat::SetClock(previous);
    EXPECT_EQ(app.GetFrameCount(), 5);
    EXPECT_TRUE(app.GetQuit());
}

struct BiasCase {
    float    building, unit, groundCover;
    uint32_t vertexBytes, indexBytes;
};

TEST_F(app_start, LowestDetailBiasesHalveTheSharedBuffers) {
    const BiasCase cases[] = {
        {-100.0f, 11.0f, -21.0f, 20'000'000, 1'500'000},
        {-99.9f, 11.0f, -21.0f, 40'000'000, 3'000'000},
        {-100.0f, 10.0f, -21.0f, 40'000'000, 3'000'000},
        {0.0f, 0.0f, 0.0f, 40'000'000, 3'000'000},
    };
    for (const BiasCase& c : cases) {
        SCOPED_TRACE(c.building);
        m_app.reset();
        KVApp& app = StartSystems();
        app.GetSettings().BuildingLODBias = c.building;
        app.GetSettings().UnitLODBias = c.unit;
        app.GetSettings().GroundCoverLODBias = c.groundCover;
        app.Initialize();
        uint32_t total = 0, free = 0, chunks = 0, freeChunks = 0, largest = 0;
        app.GetResourceManager()->GetSharedIBStats(total, free, chunks, freeChunks, largest);
        EXPECT_EQ(total, c.indexBytes / 2);  // 16-bit indices
        app.GetResourceManager()->GetSharedVBStats(0, total, free, chunks, freeChunks, largest);
        EXPECT_EQ(total, c.vertexBytes);
        SetTheApp(nullptr);
        m_app.reset();
        std::filesystem::remove(UserDataFolder() + "/Settings.xml");
    }
}

TEST_F(app_start, HintSettingsFollowTheShaderSettings) {
    KVApp& app = StartSystems();
    app.GetSettings().TerrainShader = KVSettings::TerrainShader::Low;
    app.GetSettings().CityShader = KVSettings::CityShader::High;
    app.GetSettings().UnitShaderLODDist = 0.0f;
    app.Initialize();
    RV3ResourceManager& resources = *app.GetResourceManager();
    ASSERT_NE(resources.FindHintSetting("terrainbump"), nullptr);
    EXPECT_FALSE(*resources.FindHintSetting("terrainbump"));
    EXPECT_TRUE(*resources.FindHintSetting("buildingsbump"));
    EXPECT_FALSE(*resources.FindHintSetting("unitbump"));
}

TEST_F(app_start, SettingsFileIsReadAndItsDoubleClickTimeReachesTheInput) {
    WriteUserFile("Settings.xml", "<Settings><msecDoubleClick>345</msecDoubleClick></Settings>");
    KVApp& app = StartSystems();
    EXPECT_EQ(static_cast<uint32_t>(app.GetSettings().msecDoubleClick), 345u);
    EXPECT_EQ(app.GetInputManager().GetDoubleClickTime(), 345u);
}

TEST_F(app_start, ADamagedSettingsFileStopsTheStartAndStaysAsItWas) {
    const std::string damaged = "<Settings><Windowed>true</Resolution></Settings>";
    WriteUserFile("Settings.xml", damaged);
    try {
        StartSystems();
        FAIL() << "no error";
    } catch (const RV3Exception& error) {
        const std::string expected = "Error loading settings file:" + UserDataFolder() + "/Settings.xml\n";
        EXPECT_EQ(std::string(error.what()).substr(0, expected.size()), expected) << error.what();
    }
    std::ifstream in(UserDataFolder() + "/Settings.xml", std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()), damaged);
}

TEST_F(app_start, StartupFailuresNameTheirCause) {
    struct FailureCase {
        const char* name;
        void (*arrange)();
        const char* message;
    };
    const FailureCase cases[] = {
        {"no adapter", [] { gfx9::null::SetAdapters({}); }, "Could not verify settings."},
    };
    for (const FailureCase& c : cases) {
        SCOPED_TRACE(c.name);
        c.arrange();
        KVApp& app = StartSystems();
        try {
            app.Initialize();
            ADD_FAILURE() << "no error";
        } catch (const RV3Exception& error) {
            EXPECT_STREQ(error.what(), c.message);
        }
    }
}

TEST_F(app_start, ResetDeviceResetsTheDisplayAndFlushesTheEntityTypes) {
    KVApp& app = Start();
    gfx9::Device* device = app.GetDisplay()->GetDevice();
    ASSERT_NE(device, nullptr);
    app.ResetDevice();
    EXPECT_NE(app.GetDisplay()->GetDevice(), nullptr);
    EXPECT_EQ(device->TestCooperativeLevel(), gfx9::D3D_OK);
}

TEST_F(app_start, TimeControlsToggleAndStep) {
    KVApp& app = StartSystems();
    EXPECT_EQ(app.ToggleSlowTime(), KVApp::kTimeSlow);
    EXPECT_EQ(app.ToggleSlowTime(), KVApp::kTimeNormal);
    app.SetTimeMode(KVApp::kTimeFast);
    EXPECT_EQ(app.TogglePause(), KVApp::kTimePaused);
    EXPECT_EQ(app.ToggleSlowTime(), KVApp::kTimeSlow);
    app.StepTime();
    EXPECT_EQ(app.GetTimeMode(), KVApp::kTimePaused);
    EXPECT_TRUE(app.GetSingleStep());
    EXPECT_EQ(app.TogglePause(), KVApp::kTimeNormal);
}

}  // namespace
