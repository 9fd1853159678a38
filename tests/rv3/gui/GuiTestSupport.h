#pragma once
// An application on a 1600 x 900 null screen for the window tests (see
// NullScreenApp.h), with the project's data/ mounted for the shared interface
// shader, the root window (1.7777778 x 1 interface units) and the window
// types of tests/data/gui. Windows made here count as instances of their
// type, as the entity manager's would.

#include <memory>
#include <string>
#include <vector>

#include "NullScreenApp.h"
#include "platform/gfx9/null/NullDevice.h"
#include "rv3/core/RV3StringUtils.h"
#include "rv3/entities/RV3EntityBaseType.h"
#include "rv3/entities/RV3EntityClassIds.h"
#include "rv3/entities/RV3EntityFiles.h"
#include "rv3/files/RV3FileManager.h"
#include "rv3/files/RV3FileReference.h"
#include "rv3/gui/RV3EntityGUIWindow.h"
#include "rv3/gui/RV3EntityGUIWindowType.h"
#include "rv3/win32/RV3Win32FileSystem.h"

namespace guitest {

class GuiTestApp : public testsupport::NullScreenApp {
public:
    GuiTestApp() {
        auto files = std::make_unique<RV3FileManager>(&GetStrings());
        files->Mount(std::make_unique<RV3Win32FileSystem>(ToWide(KESTRION_TEST_DATA_DIR "/gui")),
                     kRV3EntitiesFileSystemId);
#ifdef KESTRION_BUILD_DATA_DIR
        // The build's copy of the data set, which holds the fonts the font registry names too.
        files->Mount(std::make_unique<RV3Win32FileSystem>(ToWide(KESTRION_BUILD_DATA_DIR)), RV3MakeId("DATA"));
#else
        files->Mount(std::make_unique<RV3Win32FileSystem>(ToWide(KESTRION_TEST_DATA_DIR "/../../data")), RV3MakeId("DATA"));
#endif
        AdoptNullScreenManagers(std::move(files));
        Initialize();
    }

    // Counts the pointer's draws.
    void DrawCursor() override {
        ++cursorDraws;
        RV3App::DrawCursor();
    }
    // Puts the pointer at a pixel of the 1600 x 900 screen.
    void PointAt(float x, float y) { GetCursorManager().SetPixelPosition(RV3Vector(x, y)); }

    int cursorDraws = 0;

    gfx9::null::NullDevice& Device() { return *gfx9::null::AsNullDevice(GetDevice()); }

    // Reads tests/data/gui/windowtypes.xnt into the entity manager.
    void LoadWindowTypes() { LoadTypes("windowtypes.xnt"); }
    // Reads an entity file of tests/data/gui into the entity manager.
    void LoadTypes(const std::string& fileName) {
        Entities().LoadEntityFile(RV3FileReference(fileName, kRV3EntitiesFileSystemId));
    }
    // A new window of the class and type, as a T (null when it is none).
    template <class T>
    std::unique_ptr<T> Make(const std::string& className, const std::string& typeName) {
        std::unique_ptr<RV3EntityBase> made = Entities().CreateEntity(className, typeName, kRV3ClassUNKN);
        T* cast = dynamic_cast<T*>(made.get());
        if (cast) (void)made.release();
        return std::unique_ptr<T>(cast);
    }
    // The four floats of a built-in or registered vector parameter of the shader manager.
    std::vector<float> VectorParam(int32_t index) {
        float* values = nullptr;
        Shaders().EditVectorParam(index, values);
        return values ? std::vector<float>(values, values + 4) : std::vector<float>();
    }

    // A new window of the "guiwindow" type of that name (loaded or defined in code).
    std::unique_ptr<RV3EntityGUIWindow> MakeWindow(const std::string& typeName) {
        return Adopt(Entities().CreateEntity("guiwindow", typeName, kRV3ClassUNKN));
    }

    // The names of the running scripts, in order.
    std::vector<std::wstring> ScriptNames() {
        std::vector<std::wstring> names;
        for (RV3Script& script : GetScriptManager().GetScripts()) names.push_back(script.GetName());
        return names;
    }

    static std::unique_ptr<RV3EntityGUIWindow> Adopt(std::unique_ptr<RV3EntityBase> entity) {
        auto* window = dynamic_cast<RV3EntityGUIWindow*>(entity.get());
        if (!window) return nullptr;
        (void)entity.release();
        return std::unique_ptr<RV3EntityGUIWindow>(window);
    }
};

// Notes "delete NAME" once the whole window it is a base of is destroyed:
// as the first base it goes after the window part, children and all.
struct DeathNote {
    ~DeathNote() { log->push_back("delete " + name); }
    std::vector<std::string>* log;
    std::string               name;
};

// A window that keeps a log of what it is told and of its destruction,
// shared by all windows of a test, each entry prefixed with its name.
class LogWindow : private DeathNote, public RV3EntityGUIWindow {
public:
    LogWindow(RV3EntityBaseType* type, std::vector<std::string>* log, const std::string& name)
        : DeathNote{log, name}, RV3EntityGUIWindow(type) {
        type->AddInstance();
    }

    void SetFocused(bool focused) override { log->push_back(GetName() + (focused ? " true" : " false")); }

    void Think(float frameMs) override {
        RV3EntityGUIWindow::Think(frameMs);
        if (closeInThink) Close();
    }

    void MakeModal(bool modal = true) { SetModal(modal); }

    bool closeInThink = false;
};

// Adds a LogWindow of the type as a child, sized and placed, and answers it.
inline LogWindow* AddLogWindow(RV3EntityGUIWindow& parent, RV3EntityBaseType& type, std::vector<std::string>& log,
                               const std::string& name, float depth = 0.0f) {
    auto window = std::make_unique<LogWindow>(&type, &log, name);
    LogWindow* added = window.get();
    parent.AddChild(std::move(window), name, depth);
    return added;
}

}  // namespace guitest
