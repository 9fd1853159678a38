// The program's script manager as its start leaves it: the engine's commands
// and the game's live rows, reached through the application as the commands'
// host.

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>

#include "KVAppTestSupport.h"
#include "game/app/KVApp.h"
#include "game/scripts/KVScriptCommands.h"
#include "game/scripts/KVScriptContext.h"
#include "game/scripts/KVScriptHost.h"
#include "game/session/KVGame.h"
#include "rv3/core/RV3StringUtils.h"
#include "rv3/script/RV3Script.h"
#include "rv3/script/RV3ScriptManager.h"

class app_scripts : public apptest::AppFixture {};

TEST_F(app_scripts, TheStartedProgramHoldsEveryEngineCommandAndEveryLiveGameRow) {
    KVApp& app = Start();
    RV3ScriptManager& scripts = app.GetScriptManager();
    std::set<std::wstring> expected(EngineScriptCommandNames().begin(), EngineScriptCommandNames().end());
    for (const KVScriptCommandRow& row : GameScriptCommandRows())
        if (row.IsLive()) expected.emplace(row.name);
    std::set<std::wstring> registered;
    for (const auto& [name, factory] : scripts.GetCommands()) registered.insert(name);
    EXPECT_EQ(registered, expected);

    // A command of a script finds the program as its host, and a context over the program's game.
    RV3Script* script = scripts.CreateScript(L"", L"start");
    EXPECT_EQ(KVScriptHost::Of(script), static_cast<KVScriptHost*>(&app));
    ASSERT_NE(KVScriptHost::ContextOf(script), nullptr);
    EXPECT_EQ(&KVScriptHost::ContextOf(script)->World(), static_cast<KVWorldContext*>(app.GetGame()));
    EXPECT_NE(scripts.CreateCommand(L"addpressureplate -region 1 gate"), nullptr);
    for (const KVScriptCommandRow& row : GameScriptCommandRows())
        if (!row.IsLive()) {
            EXPECT_THROW(scripts.CreateCommand(std::wstring(row.name) + L" 100"), RV3ScriptException) << ToUTF8(row.name);
            break;
        }

    SetTheApp(nullptr);
    m_app.reset();
}
