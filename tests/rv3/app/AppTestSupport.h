#pragma once
// A small game application on the null graphics device for the frame tests:
// its Initialize creates what the game's does (display, resources, shaders,
// entity manager with the engine's classes and two test types, root window,
// game with a scene), and every part the frame calls leaves a mark in the
// device's call log, so one log shows engine and device calls in order.
// Objects that the teardown deletes also write to a second log, with the
// managers the application still holds at that moment.

#include <memory>
#include <string>
#include <vector>

#include "platform/gfx9/Gfx9.h"
#include "platform/gfx9/null/NullBackend.h"
#include "platform/gfx9/null/NullDevice.h"
#include "rv3/3d/shader/RV3ShaderManager.h"
#include "rv3/app/RV3App.h"
#include "rv3/app/RV3Display.h"
#include "rv3/app/RV3Game.h"
#include "rv3/core/RV3Exception.h"
#include "rv3/entities/RV3EntityBaseType.h"
#include "rv3/entities/RV3EntityClassIds.h"
#include "rv3/entities/RV3EntityManager.h"
#include "rv3/entities/RV3EntityTypePrototype.h"
#include "rv3/files/RV3FileManager.h"
#include "rv3/gui/RV3EntityGUIScene.h"
#include "rv3/gui/RV3EntityGUISprite.h"
#include "rv3/gui/RV3RootWindow.h"
#include "rv3/resources/RV3ResourceManager.h"
#include "rv3/sound/RV3SoundManager.h"
#include "rv3/types/RV3ExpressionManager.h"

namespace apptest {

// The application under test, for the marks and the teardown snapshots.
inline RV3App*& CurrentApp() {
    static RV3App* app = nullptr;
    return app;
}

// Adds an entry of the engine's own to the device's call log.
inline void Mark(const std::string& what) {
    RV3App* app = CurrentApp();
    if (app && app->GetDisplay() && app->GetDisplay()->GetDevice())
        app->GetDisplay()->GetDevice()->Log().Add(what, {}, gfx9::D3D_OK);
}

// What the teardown deleted, in order, each with the managers still held.
inline std::vector<std::string>& TeardownLog() {
    static std::vector<std::string> log;
    return log;
}

inline void NoteTeardown(const std::string& what) {
    std::string held;
    if (RV3App* app = CurrentApp()) {
        const struct {
            const char* name;
            bool set;
        } managers[] = {
            {"game", app->GetGame() != nullptr},
            {"root", app->GetRootWindow() != nullptr},
            {"entities", app->GetEntityManager() != nullptr},
            {"shaders", app->GetShaderManager() != nullptr},
            {"resources", app->GetResourceManager() != nullptr},
            {"sound", app->GetSoundManager() != nullptr},
            {"expressions", app->GetExpressionManager() != nullptr},
            {"files", app->GetFileManager() != nullptr},
        };
        for (const auto& m : managers)
            if (m.set) held += std::string(held.empty() ? "" : " ") + m.name;
    }
    TeardownLog().push_back(what + ": " + held);
}

// An entity type that marks its flushes; scene types answer 'SCNE' too.
class MarkingType : public RV3EntityBaseType {
public:
    MarkingType(RV3EntityHost* app, RV3ConfigNode* definition) : RV3EntityBaseType(app, definition) {}
    ~MarkingType() override { NoteTeardown("type " + GetTypeName()); }
    std::unique_ptr<RV3EntityBase> CreateInstance() override { return nullptr; }
    int FlushResources() override {
        Mark("FlushResources " + GetTypeName());
        return RV3EntityBaseType::FlushResources();
    }
    bool IsA(uint32_t classId) const override {
        return (GetClassName() == "testscene" && classId == kRV3ClassSCNE) || RV3EntityBaseType::IsA(classId);
    }
};

class TestRootWindow : public RV3RootWindow {
public:
    explicit TestRootWindow(RV3App& app) : RV3RootWindow(app) {}
    ~TestRootWindow() override { NoteTeardown("root window"); }

    void Think(float frameMs) override { Mark("root Think"); }
    void DrawTextures() override { Mark("root DrawTextures"); }
    int Draw() override {
        lockedWhileDrawing = GetApp().GetRenderObjectsLocked();
        Mark("root Draw");
        if (failDraw) throw RV3Exception(std::string("draw failed"), "AppTestSupport", __LINE__);
        return 1;
    }
    RV3ScreenResource* GetScreenResource() override {
        return withoutScreen ? nullptr : RV3RootWindow::GetScreenResource();
    }

    bool withoutScreen = false;
    bool failDraw = false;
    bool lockedWhileDrawing = false;
};

class TestScene : public RV3EntityGUIScene {
public:
    using RV3EntityGUIScene::RV3EntityGUIScene;
    void DrawScreen() override { Mark("scene DrawScreen"); }
};

class TestGame : public RV3Game {
public:
    TestGame(RV3App* app, RV3EntityBaseType* sceneType) : RV3Game(app) {
        if (sceneType) {
            sceneType->AddInstance();
            scene = std::make_unique<TestScene>(sceneType);
        }
    }
    ~TestGame() override { NoteTeardown("game"); }

    int Think(float frameMs) override {
        Mark("game Think");
        return 1;
    }
    int PostDrawThink(float frameMs) override {
        Mark("game PostDrawThink");
        return 1;
    }
    RV3EntityGUIScene* GetGameScene() override { return scene.get(); }

    std::unique_ptr<TestScene> scene;
};

class TestSoundManager : public RV3SoundManager {
public:
    using RV3SoundManager::RV3SoundManager;
    ~TestSoundManager() override { NoteTeardown("sound manager"); }
};

class TestFileManager : public RV3FileManager {
public:
    using RV3FileManager::RV3FileManager;
    ~TestFileManager() override { NoteTeardown("file manager"); }
};

class TestDisplay : public RV3Display {
public:
    using RV3Display::RV3Display;
    // The application is past its own members here: nothing of it is read.
    ~TestDisplay() override { TeardownLog().push_back("display"); }
};

// The game's application in small, on a 1280x720 null device.
class TestApp : public RV3App {
public:
    TestApp() { CurrentApp() = this; }
    ~TestApp() override = default;

    bool Initialize() override {
        auto display = std::make_unique<TestDisplay>(this);
        display->AttachDevice(gfx9::null::CreateTestDevice(1280, 720));
        AdoptDisplay(std::move(display));
        AdoptFileManager(std::make_unique<TestFileManager>(&GetStrings()));
        AdoptExpressionManager(std::make_unique<RV3ExpressionManager>());
        auto resources = std::make_unique<RV3ResourceManager>();
        resources->Init(this);
        AdoptResourceManager(std::move(resources));
        AdoptShaderManager(std::make_unique<RV3ShaderManager>());
        AdoptSoundManager(std::make_unique<TestSoundManager>());

        auto entities = std::make_unique<RV3EntityManager>();
        entities->Init(this);
        RV3EntityManager& manager = *entities;
        AdoptEntityManager(std::move(entities));
        RegisterEntityClasses();
        manager.RegisterClass(&RV3EntityTypePrototypeOf<MarkingType>::Instance(), "testclass");
        manager.RegisterClass(&RV3EntityTypePrototypeOf<MarkingType>::Instance(), "testscene");
        manager.DefineEntityType("testclass", "plain");
        manager.DefineEntityType("testscene", "scene");

        RV3App::Initialize();
        auto root = std::make_unique<TestRootWindow>(*this);
        testRoot = root.get();
        SetRootWindow(std::move(root));

        auto game = std::make_unique<TestGame>(this, manager.FindEntityType("testscene", "scene", kRV3ClassUNKN));
        game->Initialize();
        testGame = game.get();
        AdoptGame(std::move(game));
        return true;
    }

    // The game's reset: the display's device first, then its own data, then the base.
    void ResetDevice() override {
        Mark("app ResetDevice");
        RV3App::ResetDevice();
    }

    gfx9::null::NullDevice& Device() { return *gfx9::null::AsNullDevice(GetDisplay()->GetDevice()); }

    TestRootWindow* testRoot = nullptr;
    TestGame* testGame = nullptr;
};

// The methods of the log entries made at or after the mark.
inline std::vector<std::string> MethodsSince(gfx9::Device& device, uint64_t mark) {
    std::vector<std::string> methods;
    for (const gfx9::CallRecord& record : device.Log().Since(mark)) methods.push_back(record.method);
    return methods;
}

}  // namespace apptest
