#pragma once
// A game scene of the data set's type "KVGameScene" over the small test map
// on the null device: the build's data tree gives the interface types, their
// textures and fonts, the world slots take the plain test shaders, the game
// has a camera controller with a fixed pose, and the session answers the
// command line and the time keys as the program's application does. A test
// title menu stands under the class name the title menu registers.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "../scenes/WorldSceneTestSupport.h"
#include "EntityMarkup.h"
#include "ScopedLanguageTables.h"
#include "game/KVLanguageModule.h"
#include "game/scenes/KVEntityGameScene.h"
#include "game/scenes/KVTimeControls.h"
#include "game/scenes/KVTitleSceneWindow.h"
#include "game/scripts/KVScriptCommands.h"
#include "game/session/KVSessionHost.h"
#include "game/session/KVSessionSound.h"
#include "rv3/app/RV3EngineEntityClasses.h"
#include "rv3/core/RV3LanguageLoader.h"
#include "rv3/core/RV3LanguageModule.h"
#include "rv3/entities/RV3ConfigNode.h"
#include "rv3/entities/RV3EntityTypePrototype.h"
#include "rv3/gui/RV3EntityGUIWindowType.h"
#include "rv3/gui/RV3RootWindow.h"
#include "rv3/input/RV3InputManager.h"

namespace gamescenetest {

namespace fs = std::filesystem;

// The text of a file of the project's data set.
inline std::string DataText(const std::string& relative) {
    std::ifstream in(fs::path(KESTRION_DATA_DIR) / relative, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Keeps every interface sound asked for.
struct RecordingSounds : KVSessionSound {
    void PlayGUISound(int32_t sound) override { played.push_back(sound); }
    void Think(float) override {}
    std::vector<int32_t> played;
};

// The session as the program runs it: its command line, and the time toggles
// (counted; the program's own are the application's).
class GameSceneSession : public kvtest::TestSession, public KVSessionHost, public KVTimeControls {
public:
    explicit GameSceneSession(const kvtest::SessionSpec& spec) : kvtest::TestSession(spec) {}

    const std::vector<std::wstring>& GetArguments() const override { return arguments; }
    KVSettings& GetSettings() override { return settings; }
    KVAIPlanManager* GetAIPlanManager() const override { return nullptr; }
    KVSessionSound* GetSoundDesigner() const override { return nullptr; }

    int32_t ToggleSlowTime() override {
        toggles.push_back("slow");
        return 0;
    }
    int32_t TogglePause() override {
        toggles.push_back("pause");
        return 0;
    }
    void StepTime() override { toggles.push_back("step"); }
    RV3InputCallbackHandle& GetSlowTimeHandle() override { return slowTime; }
    RV3InputCallbackHandle& GetPauseTimeHandle() override { return pauseTime; }
    RV3InputCallbackHandle& GetStepTimeHandle() override { return stepTime; }

    // The windows, then the types they were made of, while the resources the
    // types hold still stand.
    void DropWindowsAndTypes() {
        SetRootWindow(nullptr);
        if (auto* entities = dynamic_cast<RV3EntityManager*>(GetEntityManager())) entities->Clear();
    }
    void MakeRoot() {
        SetRootWindow(std::make_unique<RV3RootWindow>(*this));
        GetRootWindow()->SetSize(4.0f / 3.0f, 1.0f);
    }

    std::vector<std::wstring> arguments{L"kestrion"};
    std::vector<std::string>  toggles;
    RV3InputCallbackHandle    slowTime;
    RV3InputCallbackHandle    pauseTime;
    RV3InputCallbackHandle    stepTime;
};

inline kvtest::SessionSpec GameSceneSessionSpec() {
    kvtest::SessionSpec spec = worldscenetest::WorldSessionSpec();
    // The build's data tree: the data set with its drawn textures and fonts.
    spec.dataFolder = KESTRION_BUILD_DATA_DIR;
    spec.worldEvents = true;
    return spec;
}

// Every interface element the game scene's Parts name under "Items".
inline const std::vector<std::string>& ItemsElementNames() {
    static const std::vector<std::string> names = [] {
        std::vector<std::string> all(std::begin(KVEntityGameScene::kHudRowNames),
                                     std::end(KVEntityGameScene::kHudRowNames));
        for (const char* name :
             {"LeftPillar", "RightPillar", "FarLeftPillar", "FarRightPillar", "NearRightPillar", "MidRightPillar",
              "FrameBottom", "FrameTopLeft", "FrameTopRight", "MiniMap", "MiniMapIcons", "GUIDetailsBackground",
              "GUICommandsBackground", "SeasonWheel", "CompassStrip", "DragWindow", "Large Portrait", "DetailsTitle",
              "PauseIcon", "RolloverIcons", "RolloverPortrait", "QuestTracker", "QuestTrackerBackground", "MessageLog",
              "MessageLogBackground", "MapRegion", "SeasonText", "GUIIcons", "GUIPortraitIcons", "GUITitleIcons",
              "BuildingLight", "UnitAttackLight", "UnitVisibleLight", "AlertBackground", "AlertText"})
            all.emplace_back(name);
        return all;
    }();
    return names;
}

class GameSceneTest : public testing::Test {
protected:
    GameSceneTest() {
        // The game's texts: the settings the scene saves name their presets by them.
        static const RV3LanguageModule* const modules[] = {&KVLanguageModule()};
        LoadStringTables(KESTRION_BUILD_DATA_DIR, "English");
        LoadStringTables(KESTRION_BUILD_DATA_DIR, "English", modules);
        game = app.game;
        auto* entities = dynamic_cast<RV3EntityManager*>(app.GetEntityManager());
        for (const RV3EngineEntityClass& entry : GetEngineEntityClasses())
            if (std::string(entry.className) != "objectmesh" && std::string(entry.className) != "primitivemesh")
                entities->RegisterClass(entry.prototype, entry.className);
        entities->RegisterClass(&RV3EntityTypePrototypeOf<worldscenetest::TestMeshType>::Instance(), "objectmesh");
        entities->RegisterClass(&RV3EntityTypePrototypeOf<worldscenetest::TestMeshType>::Instance(), "primitivemesh");
        entities->RegisterClass(&RV3EntityTypePrototypeOf<KVEntityGameSceneType>::Instance(), "KVGameScene");
        entities->RegisterClass(&KVTitleSceneWindowPrototype::Instance(), "KVTitleSceneWindow");
        // The game's commands, which the data set's start-up script uses, as the program registers them.
        RegisterScriptCommands(app.GetScriptManager());
        for (const auto& entry : fs::directory_iterator(fs::path(KESTRION_TEST_DATA_DIR) / "shaders" / "world"))
            app.memoryFiles->Add(L"resources\\shaders\\" + entry.path().filename().wstring(),
                                 mapgametest::FileText(entry.path()));
        const std::string image =
            mapgametest::FileText(fs::path(KESTRION_TEST_DATA_DIR) / "images" / "dxt1_64.dds");
        for (const wchar_t* name :
             {L"shields", L"shieldbump", L"sails", L"sails_bump", L"faces", L"peltast06", L"traderoutes"})
            app.memoryFiles->Add(std::wstring(L"resources\\images\\uv\\") + name + L".dds", image);
        std::string meshes = "<entity><class>primitivemesh</class><type>shadowplane</type></entity>";
        for (const char* name : {"mapplane", "mapbgplane", "buildingdecalplane", "WallScaffold_1A", "WallScaffold_1B",
                                 "citymini", "othermini"})
            meshes += std::string("<entity><class>objectmesh</class><type>") + name + "</type></entity>";
        meshes += "<entity><class>KVTitleSceneWindow</class><type>KVTitleSceneWindow</type></entity>";
        EXPECT_EQ(testsupport::LoadEntityMarkup(*entities, meshes, &app), "");
        app.GetFontManager().LoadRegistry("resources/fonts/fontregistry.xnt");
        app.GetResourceManager()->CreateSharedVB(1u << 20);
        app.GetResourceManager()->CreateSharedIB(1u << 16);
        // The interface sprites' quads, as the program makes them at start-up.
        app.GetResourceManager()->CreateSharedVBForFVF(258, 4096);
        auto owned = std::make_unique<worldscenetest::FixedCamera>(game);
        camera = owned.get();
        game->SetCameraLogic(std::move(owned));
        game->SetSoundDesigner(&sounds);
        for (bool* water : {&app.settings.TerrainReflections, &app.settings.CityReflections,
                            &app.settings.UnitReflections, &app.settings.GroundCoverReflections,
                            &app.settings.TerrainRefractions, &app.settings.CityRefractions,
                            &app.settings.UnitRefractions, &app.settings.GroundCoverRefractions})
            *water = false;
        app.MakeRoot();
    }
    ~GameSceneTest() override {
        if (scene) RemoveScene();
        app.DropWindowsAndTypes();
        game->SetCameraLogic(nullptr);
        game->SetSoundDesigner(nullptr);
    }

    // Loads the data set's game scene file, changed by edit first.
    std::string LoadGameSceneData(const std::function<void(std::string&)>& edit = {}) {
        std::string text = DataText("resources/data/gamescene.xnt");
        if (edit) edit(text);
        return testsupport::LoadEntityMarkup(dynamic_cast<RV3EntityManager&>(*app.GetEntityManager()), text, &app);
    }
    // The data set's game scene at that aspect, made by the entity manager
    // and added to the root window, which runs its Init.
    KVEntityGameScene& AddScene(float aspect = 4.0f / 3.0f) {
        app.GetRootWindow()->SetSize(aspect, 1.0f);
        std::unique_ptr<RV3EntityBase> made =
            app.GetEntityManager()->CreateEntity("KVGameScene", "KVGameScene", KVEntityGameScene::kClassId);
        auto* made_scene = dynamic_cast<KVEntityGameScene*>(made.get());
        EXPECT_NE(made_scene, nullptr);
        if (!made_scene) throw std::runtime_error("no game scene type");
        made.release();
        scene = made_scene;
        std::unique_ptr<RV3EntityGUIWindow> owned(made_scene);
        owned->SetSize(aspect, 1.0f);
        app.GetRootWindow()->AddChild(std::move(owned), "Game", 0.0f);
        return *scene;
    }
    void RemoveScene() {
        RV3RootWindow& root = *app.GetRootWindow();
        for (auto it = root.GetChildren().begin(); it != root.GetChildren().end(); ++it)
            if (it->get() == scene) {
                root.EraseChild(it);
                break;
            }
        scene = nullptr;
    }
    RV3EntityGUIWindow* Item(const std::string& name) const {
        RV3EntityGUIWindow* items = scene->FindChild("Items", kRV3ClassUNKN, false);
        return items ? items->FindChild(name, kRV3ClassUNKN, false) : nullptr;
    }
    // Presses and releases the binding's first button through the input manager, as a player would.
    void PressBinding(const std::wstring& name) {
        RV3InputManager& input = app.GetInputManager();
        const auto found = input.GetBindings().find(name);
        ASSERT_NE(found, input.GetBindings().end()) << ToUTF8(name);
        for (const RV3InputButton& button : found->second.buttons) input.OnButton(button, true);
        for (const RV3InputButton& button : found->second.buttons) input.OnButton(button, false);
    }
    void LoadControls() {
        RV3XMLTree tree;
        tree.LoadFile(ToWide(std::string(KESTRION_DATA_DIR) + "/controls.xml"));
        app.GetInputManager().LoadSettings(tree);
    }

    ScopedLanguageTables              languages;
    GameSceneSession                  app{GameSceneSessionSpec()};
    KVGame*                           game = nullptr;
    worldscenetest::FixedCamera*      camera = nullptr;
    RecordingSounds                   sounds;
    KVEntityGameScene*                scene = nullptr;  // the root window's
};

}  // namespace gamescenetest
