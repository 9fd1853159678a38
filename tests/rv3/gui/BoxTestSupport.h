#pragma once
// What the message box, console and window command tests share: the window
// test application with the engine's string tables as the build makes them,
// the build's fonts, the test types of tests/data/gui, and a
// game object of the engine's base class (so "dialog" may run and the console
// shows its lines). The boxes and the console are the project's own
// (data/resources/data/guiboxes.xnt). Scripts run through the application's script manager.

#include <gtest/gtest.h>

#include <filesystem>
#include <list>
#include <memory>
#include <string>
#include <vector>

#include "GuiTestSupport.h"
#include "ScopedLanguageTables.h"
#include "rv3/app/RV3Game.h"
#include "rv3/core/RV3Language.h"
#include "rv3/core/RV3LanguageLoader.h"
#include "rv3/core/RV3LanguageModule.h"
#include "rv3/core/RV3StringUtils.h"
#include "rv3/gui/RV3ConsoleState.h"
#include "rv3/script/RV3LogConsole.h"
#include "rv3/script/RV3Script.h"
#include "rv3/script/RV3ScriptManager.h"

namespace boxtest {

// Runs the fixture in the build's data folder, where the font registry names its files from.
class DataFolder {
public:
    DataFolder() : previous(std::filesystem::current_path()) { std::filesystem::current_path(KESTRION_BUILD_DATA_DIR); }
    ~DataFolder() { std::filesystem::current_path(previous); }

private:
    std::filesystem::path previous;
};

inline std::wstring EngineString(uint32_t index) {
    return LanguageEntryText(GetLanguage(kLanguageRV3).GetString(index));
}

class BoxTest : public testing::Test {
protected:
    BoxTest() {
        static const RV3LanguageModule* const modules[] = {&RV3EngineLanguageModule(), &RV3XMLLanguageModule(),
                                                           &RV3CoreLanguageModule()};
        LoadStringTables(KESTRION_BUILD_DATA_DIR, "English", modules);
        app.GetFontManager().LoadRegistry("resources/fonts/fontregistry.xnt");
        app.LoadWindowTypes();
        app.LoadTypes("elements.xnt");
        app.Entities().LoadEntityFile(RV3FileReference("resources/data/guiboxes.xnt", RV3MakeId("DATA")));
        app.LoadTypes("boxes.xnt");
        app.AdoptGame(std::make_unique<RV3Game>(&app));
        RV3ConsoleState& state = RV3ConsoleState::Get();
        savedState = state;
        state.history.clear();
        state.historyPos = 0;
    }
    ~BoxTest() override { RV3ConsoleState::Get() = savedState; }

    RV3ScriptManager& Scripts() { return app.GetScriptManager(); }
    // Starts a script of the lines.
    RV3Script* Run(const std::wstring& text) { return Scripts().CreateScript(text, L"test"); }
    // One update of the scripts, then one of the window tree.
    void Frame() {
        Scripts().Think(16.0f, 16.0f);
        app.Root().Think(16.0f);
    }
    // Every line the console's store holds, oldest first.
    std::vector<std::wstring> ConsoleLines() {
        auto* console = dynamic_cast<RV3LogConsole*>(Scripts().GetConsoleScript().LogPlace().get());
        const std::list<std::wstring>& lines = console->GetBuffer().GetLines();
        return {lines.begin(), lines.end()};
    }

    DataFolder           folder;
    ScopedLanguageTables tables;
    guitest::GuiTestApp  app;
    RV3ConsoleState      savedState;
};

}  // namespace boxtest
