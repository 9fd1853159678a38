#pragma once
// A host for the input manager with no display but a null window, the null
// input system and a manual clock, and a recorder of callback calls.

#include <memory>
#include <string>
#include <vector>

#include "platform/Clock.h"
#include "platform/input/NullInput.h"
#include "platform/null/ManualClock.h"
#include "platform/null/NullWindow.h"
#include "rv3/input/RV3CursorManager.h"
#include "rv3/input/RV3InputHost.h"
#include "rv3/input/RV3InputManager.h"
#include "rv3/core/RV3Language.h"
#include "rv3/core/RV3LanguageLoader.h"
#include "rv3/xml/RV3XMLTextReader.h"
#include "rv3/xml/RV3XMLTree.h"

namespace inputtest {

// The engine's messages as the build makes them from data/strings. Loading
// appends to the texts already there, so a process loads them once.
inline void LoadEngineStrings() {
    const RV3LanguageEntry* entry = nullptr;
    if (GetLanguage(kLanguageRV3).TryGetString(1, entry) && entry && !entry->text.empty()) return;
    static const RV3LanguageModule* const modules[] = {&RV3EngineLanguageModule()};
    LoadStringTables(KESTRION_TOOLS_DIR "/../data", "English", modules);
}

class InputHost final : public RV3InputHost {
public:
    InputHost() : window(plat::WindowDesc{L"input", 0, 0, 800, 600}) {}

    RV3FileManager* GetFileManager() const override { return nullptr; }
    RV3EntityManagerServices* GetEntityManager() const override { return nullptr; }
    RV3ExpressionManager* GetExpressionManager() const override { return nullptr; }
    gfx9::Device* GetDevice() const override { return nullptr; }
    RV3BoundStateCache* GetBoundStateCache() const override { return nullptr; }
    bool HasDisplay() const override { return false; }
    gfx9::Direct3D* GetDirect3D() const override { return nullptr; }
    RV3ScreenResource* GetPrimaryScreen() const override { return nullptr; }
    RV3ShaderManager* GetShaderManager() const override { return nullptr; }
    RV3ResourceManager* GetResourceManager() const override { return nullptr; }
    bool GetRenderObjectsLocked() const override { return false; }
    RV3RootWindow* GetRootWindow() const override { return nullptr; }
    void CreateScript(const std::wstring&, const std::wstring&) override {}
    RV3InputManager& GetInputManager() override { return *manager; }
    RV3CursorManager& GetCursorManager() override { return cursor; }
    plat::Window* GetGameWindow() const override { return const_cast<plat::NullWindow*>(&window); }

    plat::NullWindow window;
    RV3InputManager* manager = nullptr;  // set by the fixture
    RV3CursorManager cursor;
};

// The manager on the null input system, with the clock under the test's control.
class InputFixture {
public:
    InputFixture() : previousClock(plat::SetClock(&clock)) {
        auto system = std::make_unique<plat::input::NullInputSystem>();
        devices = system.get();
        keyboard = devices->AddKeyboard();
        mouse = devices->AddMouse();
        manager = std::make_unique<RV3InputManager>(&host, std::move(system));
        host.manager = manager.get();
    }
    ~InputFixture() { plat::SetClock(previousClock); }

    // One frame of `ms` milliseconds: the clock moves, then the manager thinks.
    void Frame(uint32_t ms = 10) {
        clock.Advance(ms);
        manager->Think(static_cast<float>(ms));
    }
    void Load(const char* xml) {
        RV3XMLTree tree;
        RV3XMLTextReader::ReadDocument(tree, xml, xml + std::char_traits<char>::length(xml));
        manager->LoadSettings(tree);
    }
    void Key(uint32_t vkey, bool down) {
        manager->HandleWindowMessage(&host.window, down ? plat::WM_KEYDOWN : plat::WM_KEYUP, vkey,
                                     plat::KeyLParam(1, 0, false, !down, !down));
    }

    plat::ManualClock                   clock;
    plat::Clock*                        previousClock;
    InputHost                           host;
    plat::input::NullInputSystem*       devices = nullptr;
    GUID                                keyboard{};
    GUID                                mouse{};
    std::unique_ptr<RV3InputManager>    manager;
};

// Records handler calls as "press NAME", "release NAME", "axis NAME ID VALUE".
struct CallLog {
    std::vector<std::string> calls;

    RV3InputCallbackSpec Spec(const std::string& name, int32_t id = 0, bool accept = true) {
        RV3InputCallbackSpec spec;
        spec.id = id;
        spec.SetHandler1([this, name, accept](const RV3InputCallbackBinding&, RV3InputCallbackSpec&) {
                calls.push_back("press " + name);
                return accept;
            })
            .SetHandler2([this, name](const RV3InputCallbackBinding&, RV3InputCallbackSpec&) {
                calls.push_back("release " + name);
            })
            .SetHandler3([this, name](const RV3InputCallbackBinding&, RV3InputCallbackSpec&, const RV3InputAxis& axis,
                                      float value) {
                calls.push_back("axis " + name + " " + std::to_string(axis.axisId) + " " + std::to_string(value));
            });
        return spec;
    }
    std::vector<std::string> Take() { return std::exchange(calls, {}); }
};

}  // namespace inputtest
