// The developer console as a player opens it in the game scene: its key opens it, a typed command
// is answered in its lines, and the key closes it again.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "PlayTest.h"
#include "game/app/KVApp.h"
#include "game/app/settings/KVSettings.h"
#include "game/audio/KVSoundDesigner.h"
#include "game/camera/CameraLogic.h"
#include "game/brigades/KVBrigade.h"
#include "game/factions/KVEntityFaction.h"
#include "game/nav/KVPressurePlateManager.h"
#include "game/scripts/KVScriptCommandRow.h"
#include "game/scripts/KVScriptCommands.h"
#include "game/session/KVGame.h"
#include "rv3/core/RV3Language.h"
#include "rv3/core/RV3StringUtils.h"
#include "rv3/gui/RV3ConsoleWindow.h"
#include "rv3/gui/RV3EntityGUIInput.h"
#include "rv3/gui/text/RV3EntityGUIPageLayout.h"
#include "rv3/gui/text/RV3PageLayoutTexture.h"
#include "rv3/xml/RV3XMLCData.h"
#include "rv3/xml/RV3XMLTree.h"

namespace {

class Console : public playtest::PlayTest {
protected:
    // The texts of the lines the console's page shows, one paragraph each.
    static std::vector<std::wstring> Lines(RV3ConsoleWindow& console) { return playtest::ConsoleLines(console); }
};

// The console key (the binding "Console") opens the console over the game, its line takes the
// keyboard; "help" typed and confirmed is echoed and answered below its welcome line. The key
// again closes it, and the game goes on. "hidegui 1" typed there hides the interface, and opening
// the console again shows it.
TEST_F(Console, TheConsoleKeyOpensTheConsoleAndATypedCommandIsAnswered) {
    ASSERT_NO_FATAL_FAILURE(StartGame({playtest::Device::Null, {playtest::kDemoCampaign}}));
    ASSERT_TRUE(RunToGameScene());
    ASSERT_NO_FATAL_FAILURE(PressBinding(L"Console"));
    auto* console = Find<RV3ConsoleWindow>();
    ASSERT_NE(console, nullptr);
    ASSERT_TRUE(RunFrames(2));
    EXPECT_TRUE(IsShown(*console));
    EXPECT_TRUE(console->GetInput().IsOnFocusPath());
    const std::vector<std::wstring> before = Lines(*console);
    ASSERT_FALSE(before.empty()) << "no welcome line";

    TypeText(L"help");
    EXPECT_EQ(console->GetInput().GetText(), L"help");
    ASSERT_NO_FATAL_FAILURE(PressBinding(L"ConsoleEnter"));
    ASSERT_TRUE(RunFrames(2));
    const std::vector<std::wstring> after = Lines(*console);
    ASSERT_GE(after.size(), before.size() + 2) << "the command was neither echoed nor answered";
    EXPECT_NE(after[before.size()].find(L"help"), std::wstring::npos) << ToUTF8(after[before.size()]);
    EXPECT_FALSE(after.back().empty());
    EXPECT_EQ(console->GetInput().GetText(), L"");

    // "hidegui 1" hides the interface for a screenshot until the console opens again.
    TypeText(L"hidegui 1");
    ASSERT_NO_FATAL_FAILURE(PressBinding(L"ConsoleEnter"));
    ASSERT_TRUE(RunFrames(2));
    EXPECT_TRUE(App().IsInterfaceHidden());

    ASSERT_NO_FATAL_FAILURE(PressBinding(L"Console"));
    ASSERT_TRUE(RunFrames(30));
    EXPECT_EQ(Find<RV3ConsoleWindow>(), nullptr);
    EXPECT_TRUE(GameScene());
    EXPECT_TRUE(App().IsInterfaceHidden()) << "closing the console keeps the interface hidden";
    ASSERT_NO_FATAL_FAILURE(PressBinding(L"Console"));
    ASSERT_TRUE(RunFrames(2));
    EXPECT_NE(Find<RV3ConsoleWindow>(), nullptr);
    EXPECT_FALSE(App().IsInterfaceHidden()) << "the console shows the interface again";

    // Q and E, which turn the view, go into the console's line while it is open; closed, the
    // same keys held turn the view (the keys are the right ones).
    console = Find<RV3ConsoleWindow>();
    ASSERT_NE(console, nullptr);
    const auto* camera = dynamic_cast<const CameraLogic*>(Game().GetCameraLogic());
    ASSERT_NE(camera, nullptr);
    const auto holdTyped = [&](uint32_t key, wchar_t typed) {
        KeyDown(key);
        TypeText(std::wstring(1, typed));
        ASSERT_TRUE(RunFrames(15));
        KeyUp(key);
        ASSERT_TRUE(RunFrames(30));
    };
    const float angle = camera->GetAngle();
    ASSERT_NO_FATAL_FAILURE(holdTyped('Q', L'q'));
    ASSERT_NO_FATAL_FAILURE(holdTyped('E', L'e'));
    EXPECT_EQ(console->GetInput().GetText(), L"qe");
    EXPECT_FLOAT_EQ(camera->GetAngle(), angle) << "typing in the console turned the view";
    ASSERT_NO_FATAL_FAILURE(PressBinding(L"Console"));
    ASSERT_TRUE(RunFrames(30));
    ASSERT_EQ(Find<RV3ConsoleWindow>(), nullptr);
    ASSERT_NO_FATAL_FAILURE(holdTyped('Q', L'q'));
    EXPECT_NE(camera->GetAngle(), angle) << "Q does not turn the view at all";
}

// A game command typed at the console runs in the game: "addpressureplate" lays a plate over a
// region of the map and "awardgold" adds to the player's gold. A command of the game that is not
// built yet is answered as an unknown command, and the game goes on.
TEST_F(Console, TheGamesOwnCommandsRunFromTheConsole) {
    ASSERT_NO_FATAL_FAILURE(StartGame({playtest::Device::Null, {playtest::kDemoCampaign}}));
    ASSERT_TRUE(RunToGameScene());
    ASSERT_NO_FATAL_FAILURE(PressBinding(L"Console"));
    auto* console = Find<RV3ConsoleWindow>();
    ASSERT_NE(console, nullptr);
    ASSERT_TRUE(RunFrames(2));

    TypeText(L"addpressureplate -region 1 consolegate");
    ASSERT_NO_FATAL_FAILURE(PressBinding(L"ConsoleEnter"));
    ASSERT_TRUE(RunFrames(2));
    EXPECT_TRUE(Game().GetPressurePlateManager().GetHandle("consolegate").IsBound());

    KVEntityFaction* player = Game().GetFaction(Game().GetPlayerFactionIndex());
    ASSERT_NE(player, nullptr);
    const int32_t gold = player->GetBaseIncome();
    TypeText(L"awardgold 100");
    ASSERT_NO_FATAL_FAILURE(PressBinding(L"ConsoleEnter"));
    ASSERT_TRUE(RunFrames(2));
    EXPECT_EQ(player->GetBaseIncome(), gold + 100);

    std::wstring placeholder;
    for (const KVScriptCommandRow& row : GameScriptCommandRows())
        if (!row.IsLive() && placeholder.empty()) placeholder = row.name;
    if (placeholder.empty()) GTEST_SKIP() << "every game command is built";
    const std::size_t before = Lines(*console).size();
    TypeText(placeholder + L" 100");
    ASSERT_NO_FATAL_FAILURE(PressBinding(L"ConsoleEnter"));
    ASSERT_TRUE(RunFrames(2));
    const std::vector<std::wstring> after = Lines(*console);
    ASSERT_GT(after.size(), before);
    std::wstring unknown = LanguageEntryText(GetLanguage(kLanguageRV3).GetString(49));
    ReplaceAll(unknown, L"%COMMAND%", placeholder);
    bool answered = false;
    for (std::size_t i = before; i < after.size(); ++i) answered = answered || after[i].find(unknown) != std::wstring::npos;
    EXPECT_TRUE(answered) << ToUTF8(after.back());
    EXPECT_TRUE(GameScene());
}

// A wait on a brigade's order typed at the console holds the lines typed after it: the demo's
// general, with no order pending, lets an "echo" after a wait for no order through at once, and
// holds one after a wait for a move while the game goes on.
TEST_F(Console, AWaitOnABrigadesOrderHoldsTheConsoleUntilTheOrderComes) {
    ASSERT_NO_FATAL_FAILURE(StartGame({playtest::Device::Null, {playtest::kDemoCampaign}}));
    ASSERT_TRUE(RunToGameScene());
    ASSERT_NE(Game().FindBrigadeByTag("strategos"), nullptr);
    ASSERT_EQ(Game().FindBrigadeByTag("strategos")->GetPendingCommand(), nullptr);
    ASSERT_NO_FATAL_FAILURE(PressBinding(L"Console"));
    auto* console = Find<RV3ConsoleWindow>();
    ASSERT_NE(console, nullptr);
    ASSERT_TRUE(RunFrames(2));
    auto shows = [&](const std::wstring& text) {
        const std::vector<std::wstring> lines = Lines(*console);
        return std::any_of(lines.begin(), lines.end(), [&](const std::wstring& line) { return line == text; });
    };
    auto type = [&](const std::wstring& line) {
        TypeText(line);
        ASSERT_NO_FATAL_FAILURE(PressBinding(L"ConsoleEnter"));
        ASSERT_TRUE(RunFrames(2));
    };

    ASSERT_NO_FATAL_FAILURE(type(L"blockonbrigadeaction strategos unknown"));
    ASSERT_NO_FATAL_FAILURE(type(L"echo idle"));
    EXPECT_TRUE(shows(L"idle"));

    ASSERT_NO_FATAL_FAILURE(type(L"blockonbrigadeaction strategos move"));
    ASSERT_NO_FATAL_FAILURE(type(L"echo moving"));
    ASSERT_TRUE(RunFrames(10));
    EXPECT_FALSE(shows(L"moving")) << "the wait let the next line through without a move";
    EXPECT_TRUE(GameScene());
}

// The camera and sound commands at the console: "cameramove" sends the view to a point, "mute
// music" silences the music while the player's music level stays in the settings, and a camera
// path named outside the game's folders is refused with the file manager's reason.
TEST_F(Console, CameraAndSoundCommandsRunFromTheConsoleAndAPathOutsideIsRefused) {
    ASSERT_NO_FATAL_FAILURE(StartGame({playtest::Device::Null, {playtest::kDemoCampaign}}));
    ASSERT_TRUE(RunToGameScene());
    ASSERT_NO_FATAL_FAILURE(PressBinding(L"Console"));
    auto* console = Find<RV3ConsoleWindow>();
    ASSERT_NE(console, nullptr);
    ASSERT_TRUE(RunFrames(2));
    auto type = [&](const std::wstring& line) {
        TypeText(line);
        ASSERT_NO_FATAL_FAILURE(PressBinding(L"ConsoleEnter"));
        ASSERT_TRUE(RunFrames(2));
    };

    auto* camera = dynamic_cast<CameraLogic*>(Game().GetCameraLogic());
    ASSERT_NE(camera, nullptr);
    ASSERT_NO_FATAL_FAILURE(type(L"cameramove -move 60 66 -instant"));
    EXPECT_NEAR(camera->GetMapPosition().x, 60.0f, 1e-3f);
    EXPECT_NEAR(camera->GetMapPosition().y, 66.0f, 1e-3f);

    KVSoundDesigner* designer = App().GetSoundDesigner();
    ASSERT_NE(designer, nullptr);
    const float level = App().GetSettings().MusicVolume;
    ASSERT_NO_FATAL_FAILURE(type(L"mute music"));
    EXPECT_TRUE(designer->IsMusicMuted());
    EXPECT_FLOAT_EQ(designer->GetMusicVolume(), -80.0f);
    EXPECT_FLOAT_EQ(App().GetSettings().MusicVolume, level);
    ASSERT_NO_FATAL_FAILURE(type(L"mute music off"));
    EXPECT_FALSE(designer->IsMusicMuted());

    const std::size_t before = Lines(*console).size();
    ASSERT_NO_FATAL_FAILURE(type(L"cameraloadpath ../x"));
    const std::vector<std::wstring> after = Lines(*console);
    bool refused = false;
    for (std::size_t i = before; i < after.size(); ++i)
        refused = refused || after[i].find(L"The file '../x' cannot be read") != std::wstring::npos;
    EXPECT_TRUE(refused) << ToUTF8(after.back());
    EXPECT_EQ(camera->GetAction(CameraLogic::kSlotPath), nullptr);
    EXPECT_TRUE(GameScene());
}

}  // namespace
