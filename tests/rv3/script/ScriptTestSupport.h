#pragma once
// What the script tests share: a headless application with the engine's
// string tables as the build makes them, the lines that reached the console's
// store, and a probe command that records its runs and answers as told.

#include <gtest/gtest.h>

#include <list>
#include <memory>
#include <string>
#include <vector>

#include "ScopedLanguageTables.h"
#include "base/RV3FourCC.h"
#include "rv3/app/RV3App.h"
#include "rv3/core/RV3Base.h"
#include "rv3/core/RV3Exception.h"
#include "rv3/core/RV3Language.h"
#include "rv3/core/RV3LanguageLoader.h"
#include "rv3/core/RV3LanguageModule.h"
#include "rv3/core/RV3StringUtils.h"
#include "rv3/files/RV3FileManager.h"
#include "rv3/script/RV3LogConsole.h"
#include "rv3/script/RV3Script.h"
#include "rv3/script/RV3ScriptArguments.h"
#include "rv3/script/RV3ScriptManager.h"
#include "rv3/win32/RV3Win32FileSystem.h"

namespace scripttest {

struct ProbeRun {
    std::wstring tag;
    float        frameTime;
    float        gameTime;
    bool operator==(const ProbeRun&) const = default;
};

inline std::vector<ProbeRun>& ProbeRuns() {
    static std::vector<ProbeRun> runs;
    return runs;
}

// "probe TAG [MODE]": records each run; MODE "done" (the default), "fail"
// (answers 1), "block" (answers 2 for ever), "block2" (2 twice, then 0) or
// "throw" (raises "probe TAG failed").
class ProbeCommand : public RV3ScriptCommand {
public:
    int Execute(float frameTime, float gameTime, RV3Script*) override {
        ProbeRuns().push_back({tag, frameTime, gameTime});
        if (mode == L"fail") return kFailed;
        if (mode == L"block") return kBlocked;
        if (mode == L"block2") return ++m_blocked <= 2 ? kBlocked : kDone;
        if (mode == L"throw") RV3_THROW(RV3Exception, L"probe " + tag + L" failed", "ScriptTest");
        return kDone;
    }
    bool MayRunFromSavedGame() const override { return true; }
    void BindArguments(RV3ScriptArguments& args) {
        args.Required(tag);
        args.Optional(mode, L"done");
    }

    std::wstring tag;
    std::wstring mode;

private:
    int m_blocked = 0;
};

inline std::wstring EngineText(uint32_t index) { return LanguageEntryText(GetLanguage(kLanguageRV3).GetString(index)); }

class ScriptTest : public ::testing::Test {
protected:
    ScriptTest() {
        static const RV3LanguageModule* const modules[] = {&RV3EngineLanguageModule()};
        LoadStringTables(KESTRION_BUILD_DATA_DIR, "English", modules);
        // The game's own disk system, rooted at the working folder, then the test home: files that
        // scripts name are found in either.
        app.AdoptFileManager(std::make_unique<RV3FileManager>(&app.GetStrings()));
        app.GetFileManager()->Mount(std::make_unique<RV3Win32FileSystem>(L""), RV3MakeFourCC("DFLT"));
        app.GetFileManager()->Mount(std::make_unique<RV3Win32FileSystem>(ToWide(KESTRION_TEST_HOME)),
                                    RV3MakeFourCC("TEST"));
        Manager().RegisterCommand<ProbeCommand>(L"probe");
        ProbeRuns().clear();
    }

    RV3ScriptManager& Manager() { return app.GetScriptManager(); }

    // Every line the console's store holds, oldest first.
    std::vector<std::wstring> ConsoleLines() {
        auto* console = dynamic_cast<RV3LogConsole*>(Manager().GetConsoleScript().LogPlace().get());
        const std::list<std::wstring>& lines = console->GetBuffer().GetLines();
        return {lines.begin(), lines.end()};
    }

    std::vector<std::wstring> ProbeTags() {
        std::vector<std::wstring> tags;
        for (const ProbeRun& run : ProbeRuns()) tags.push_back(run.tag);
        return tags;
    }

    std::size_t ScriptCount() { return Manager().GetScripts().Size(); }

    ScopedLanguageTables tables;
    RV3App               app;
};

}  // namespace scripttest
