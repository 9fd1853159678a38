#pragma once
// The one fixture of the game's script commands: a session (TestSession.h)
// whose application is the commands' host, with the engine's and the game's
// string tables as the build makes them and the game's registry on its
// script manager. Lines become commands, scripts run a frame at a time, and
// the test commands below write what they did into the host's record.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "../session/TestSession.h"
#include "ScopedLanguageTables.h"
#include "game/KVLanguageModule.h"
#include "game/app/KVGameScriptContext.h"
#include "game/scripts/KVScriptCommands.h"
#include "game/scripts/KVScriptHost.h"
#include "rv3/core/RV3Exception.h"
#include "rv3/core/RV3Language.h"
#include "rv3/core/RV3LanguageLoader.h"
#include "rv3/core/RV3LanguageModule.h"
#include "rv3/core/RV3StringUtils.h"
#include "rv3/script/RV3Script.h"
#include "rv3/script/RV3ScriptArguments.h"
#include "rv3/script/RV3ScriptManager.h"

namespace scriptstest {

// The program's host over a test session: the AI's plan manager and the
// sound designer a test gives it (none unless it does).
class ScriptTestHost : public kvtest::TestSession, public KVScriptHost {
public:
    explicit ScriptTestHost(const kvtest::SessionSpec& spec = {}) : kvtest::TestSession(spec) {}

    const std::vector<std::wstring>& GetArguments() const override { return arguments; }
    KVSettings& GetSettings() override { return settings; }
    KVAIPlanManager* GetAIPlanManager() const override { return aiPlans; }
    KVSessionSound* GetSoundDesigner() const override { return soundDesigner; }
    KVScriptContext* GetScriptContext() const override {
        auto* game = static_cast<KVGame*>(RV3App::GetGame());
        return game ? &context.Over(*game) : nullptr;
    }
    RV3Display* GetDisplay() const override { return RV3App::GetDisplay(); }
    RV3EntityManagerServices* GetEntityManager() const override { return RV3App::GetEntityManager(); }
    RV3ResourceManager* GetResourceManager() const override { return RV3App::GetResourceManager(); }
    RV3SoundManager* GetSoundManager() const override { return RV3App::GetSoundManager(); }

    mutable KVGameScriptContext context;
    std::vector<std::wstring> arguments;
    KVSessionSound*           soundDesigner = nullptr;  // not owned
    KVAIPlanManager*          aiPlans = nullptr;        // not owned
    // What the test commands did, in order.
    std::vector<std::wstring> record;
};

// "record WORD [ANSWER]": writes WORD into its host's record when it runs and
// answers ANSWER ("done", "failed", "blocked", or "raise" to raise
// "record WORD raised"); without a game host it fails.
class RecordCommand : public RV3ScriptCommand {
public:
    int Execute(float, float, RV3Script* script) override {
        auto* host = dynamic_cast<ScriptTestHost*>(KVScriptHost::Of(script));
        if (!host) return kFailed;
        host->record.push_back(word);
        if (answer == L"failed") return kFailed;
        if (answer == L"blocked") return kBlocked;
        if (answer == L"raise") RV3_THROW(RV3ScriptException, L"record " + word + L" raised", "ScriptTest");
        return kDone;
    }
    bool MayRunFromSavedGame() const override { return true; }
    void BindArguments(RV3ScriptArguments& args) {
        args.Required(word);
        args.Optional(answer, L"done");
    }

    std::wstring word;
    std::wstring answer;
};

inline std::wstring EngineText(uint32_t index) { return LanguageEntryText(GetLanguage(kLanguageRV3).GetString(index)); }

// The text of what fn raised, or "<nothing raised>".
template <class F>
std::string Raised(F fn) {
    try {
        fn();
    } catch (const std::exception& error) {
        return error.what();
    }
    return "<nothing raised>";
}

class ScriptCommandTest : public ::testing::Test {
protected:
    explicit ScriptCommandTest(const kvtest::SessionSpec& spec = {}) : host(spec) { RegisterScriptCommands(Scripts()); }

    RV3ScriptManager& Scripts() { return host.GetScriptManager(); }
    std::unique_ptr<RV3ScriptCommand> CreateCommand(const std::wstring& line) { return Scripts().CreateCommand(line); }
    RV3Script* CreateScript(const std::wstring& text, const std::wstring& name = L"test") {
        return Scripts().CreateScript(text, name);
    }
    // One update of every running script, as a frame runs it.
    void Think() { Scripts().Think(33.0f, 33.0f); }
    std::size_t ScriptCount() { return Scripts().GetScripts().Size(); }

    // Loaded before the session is made: a map's objects look their texts up as they are made.
    struct BuiltTables {
        BuiltTables() {
            static const RV3LanguageModule* const modules[] = {&RV3EngineLanguageModule(), &KVLanguageModule()};
            LoadStringTables(KESTRION_BUILD_DATA_DIR, "English", modules);
        }
    };

    ScopedLanguageTables tables;
    BuiltTables          built;
    ScriptTestHost       host;
};

}  // namespace scriptstest
