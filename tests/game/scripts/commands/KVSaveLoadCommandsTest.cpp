// "savegame" and "loadgame" on a session with its own saved-games folder: the numbered names, the
// notice before and after a save, the session that may not be saved, the names neither command
// takes from anyone nor from a saved game, and a script whose own line loads a game.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "CommandSceneFixture.h"
#include "game/scenes/KVTitleSceneWindow.h"
#include "game/scripts/KVGameFileScriptCommands.h"
#include "game/scripts/KVScriptCommandRow.h"
#include "game/scripts/KVSaveCaptionScriptCommands.h"
#include "game/session/KVFrameStep.h"
#include "game/session/KVGame.h"
#include "game/session/KVGameText.h"
#include "rv3/core/RV3StringUtils.h"
#include "rv3/files/RV3FileManager.h"
#include "rv3/script/RV3Script.h"
#include "rv3/script/RV3ScriptReader.h"

namespace {

// A title menu that keeps the loads it is asked for.
struct SaveLoadRecordingTitle : KVTitleSceneWindow {
    SaveLoadRecordingTitle() : KVTitleSceneWindow(nullptr) {}
    void BeginLoad(const LoadRequest& request) override { loads.push_back(request); }
    std::vector<LoadRequest> loads;
};

kvtest::SessionSpec SaveLoadSpec() {
    const auto* test = testing::UnitTest::GetInstance()->current_test_info();
    std::string product = std::string(test->test_suite_name()) + "." + test->name();
    for (char& c : product)
        if (c == '/') c = '_';
    return {.files = kvtest::SessionFiles::TestFolders, .product = product, .fixedClock = true, .playing = true,
            .settings = true};
}

class scriptSaveLoad : public scriptcommandstest::CommandSceneTest {
protected:
    scriptSaveLoad() : CommandSceneTest(SaveLoadSpec()) {
        std::filesystem::remove_all(Saves());
        std::filesystem::create_directories(Saves());
        const KVScriptCommandRow rows[] = {KVLiveRow<scriptstest::RecordCommand>(L"record")};
        KVRegisterScriptCommandRows(Scripts(), rows);
    }
    ~scriptSaveLoad() override { std::filesystem::remove_all(Saves()); }

    std::filesystem::path Saves() { return ToUTF8(host.GetFileManager()->GetSavedGamesFolder()); }
    std::filesystem::path SaveFile(const std::string& name) { return Saves() / (name + ".KestrionSaveGame"); }
    void Touch(const std::string& name) { std::ofstream(SaveFile(name)) << "taken"; }
    std::vector<std::string> SavedNames() {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(Saves()))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
    // A script whose errors are kept in log.
    RV3Script* LoggedScript(const std::wstring& text) {
        RV3Script* script = CreateScript(text, L"saving");
        script->SetLog(std::make_unique<std::wostream>(log.rdbuf()));
        return script;
    }
    // A frame that runs the scripts and whatever waits for their end.
    void ScriptFrame() { game().StepWorld({.realMs = 33.0f, .phases = KVFrameStep::kClock | KVFrameStep::kScripts}); }

    std::wstringstream log;
};

// The numbered search counts up from the name's own digits (none is 1, written as no number) and
// takes the first name no file has.
TEST_F(scriptSaveLoad, ANumberedSaveTakesTheFirstFreeNameCountingFromTheNamesDigits) {
    const struct {
        std::vector<std::string> taken;
        const wchar_t*           name;
        std::string              saved;
    } cases[] = {
        {{"quick", "quick2"}, L"quick", "quick3"},
        {{}, L"quick", "quick"},
        {{}, L"save7", "save7"},
        {{"save7", "save8"}, L"save7", "save9"},
        {{}, L"name1", "name"},
        {{"name"}, L"name1", "name2"},
        {{"7"}, L"7", "8"},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(ToUTF8(row.name));
        std::filesystem::remove_all(Saves());
        std::filesystem::create_directories(Saves());
        for (const std::string& name : row.taken) Touch(name);
        LoggedScript(std::wstring(L"savegame -xml -numbered ") + row.name);
        Think();
        Think();
        EXPECT_EQ(ScriptCount(), 0u) << ToUTF8(log.str());
        std::vector<std::string> expected;
        for (const std::string& name : row.taken) expected.push_back(name + ".KestrionSaveGame");
        expected.push_back(row.saved + ".KestrionSaveGame");
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(SavedNames(), expected);
    }
}

// The notice goes to the log, the script waits one update, then the save and its own notice; a
// "-nevermind" line saves and posts nothing.
TEST_F(scriptSaveLoad, ASaveBlocksItsScriptForOneUpdateBetweenItsTwoNotices) {
    LoggedScript(L"savegame -xml slot\nrecord after");
    Think();
    EXPECT_EQ(scene->GetQueuedLogLines(), 1u);
    EXPECT_FALSE(std::filesystem::exists(SaveFile("slot")));
    EXPECT_TRUE(host.record.empty());
    Think();
    EXPECT_EQ(scene->GetQueuedLogLines(), 2u);
    EXPECT_TRUE(std::filesystem::exists(SaveFile("slot")));
    EXPECT_EQ(host.record, std::vector<std::wstring>{L"after"});

    LoggedScript(L"savegame -nevermind other\nrecord again");
    Think();
    EXPECT_EQ(host.record, (std::vector<std::wstring>{L"after", L"again"}));
    EXPECT_EQ(scene->GetQueuedLogLines(), 2u);
    EXPECT_EQ(SavedNames(), std::vector<std::string>{"slot.KestrionSaveGame"});
}

// A session left unsaveable by a failed load refuses the script's save, which ends the script.
TEST_F(scriptSaveLoad, NoSaveWhileTheSessionIsUnsaveable) {
    game().SetUnsaveable(true);
    LoggedScript(L"savegame -xml slot\nrecord after");
    Think();
    Think();
    Think();
    EXPECT_TRUE(SavedNames().empty());
    EXPECT_TRUE(host.record.empty());
    EXPECT_NE(log.str().find(KVGameText("SaveGameSkipped")), std::wstring::npos) << ToUTF8(log.str());
    EXPECT_EQ(scene->GetQueuedLogLines(), 1u) << "only the notice before the save";
}

// A game saved by its script's own numbered save holds that line as done: loaded and played on,
// it saves no second game.
TEST_F(scriptSaveLoad, AGameSavedByItsScriptsSaveDoesNotSaveAgainWhenLoaded) {
    LoggedScript(L"savegame -numbered quick\nwait 1000");
    Think();
    Think();
    ASSERT_TRUE(std::filesystem::exists(SaveFile("quick"))) << ToUTF8(log.str());
    game().LoadGame(L"quick", false);
    ASSERT_EQ(ScriptCount(), 1u) << "the script came back with its save line";
    game().SetPaused(false);
    for (int frame = 0; frame < 100; ++frame) ScriptFrame();
    EXPECT_EQ(SavedNames(), std::vector<std::string>{"quick.KestrionSaveGame"});
}

// A saved game is anyone's: the saves its scripts hold would replace the player's own or, in a
// loop, fill the folder. They save nothing and say so; the script goes on.
TEST_F(scriptSaveLoad, ASaveThatASavedGameBroughtSavesNothing) {
    Touch("mine");
    RV3Script* script = LoggedScript(L"");
    ReadSavedScriptText(Scripts(), *script, L"savegame mine\nsavegame -numbered many\nrecord after\n");
    ASSERT_EQ(WriteScriptText(Scripts(), *script), L"savegame mine\nsavegame -numbered many\nrecord after\n");
    for (int frame = 0; frame < 10; ++frame) ScriptFrame();
    EXPECT_EQ(SavedNames(), std::vector<std::string>{"mine.KestrionSaveGame"});
    std::ifstream kept(SaveFile("mine"));
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), "taken");
    EXPECT_NE(log.str().find(L"A saved game's script may not save the game: mine"), std::wstring::npos)
        << ToUTF8(log.str());
    EXPECT_EQ(host.record, std::vector<std::wstring>{L"after"});
}

// Names either command refuses while reading, whoever wrote the line, and the lines a saved game
// may not hold though a player's may.
TEST_F(scriptSaveLoad, NamesOutsideTheirFolderAreRefusedAndASavedGameMayNotUseTheWorkingFolder) {
    enum Taken { Both, PlayerOnly, Neither };
    const struct {
        const wchar_t* arguments;
        Taken          taken;
    } cases[] = {
        {L"slot", Both},
        {L"my_game-2.old", Both},
        {L"../slot", Neither},
        {L"..", Neither},
        {L"saves/slot", Neither},
        {L"saves\\slot", Neither},
        {L"/tmp/slot", Neither},
        {L"C:slot", Neither},
        {L"''", Neither},
        {L"-usecwd slot.sav", PlayerOnly},
        {L"-usecwd games/slot.sav", PlayerOnly},
        {L"-usecwd ../slot.sav", Neither},
        {L"-usecwd games/../../slot.sav", Neither},
        {L"-usecwd /tmp/slot.sav", Neither},
        {L"-usecwd C:\\slot.sav", Neither},
    };
    for (const wchar_t* command : {L"savegame ", L"loadgame "}) {
        for (const auto& row : cases) {
            const std::wstring line = command + std::wstring(row.arguments);
            SCOPED_TRACE(ToUTF8(line));
            const std::string raised = scriptstest::Raised([&] { CreateCommand(line); });
            EXPECT_EQ(raised == "<nothing raised>", row.taken != Neither) << raised;

            RV3Script* script = LoggedScript(L"");
            ReadSavedScriptText(Scripts(), *script, L"wait 1\n" + line + L"\n");
            EXPECT_EQ(WriteScriptText(Scripts(), *script), row.taken == Both ? L"wait 1\n" + line + L"\n" : L"wait 1\n");
            Scripts().GetScripts().Clear();
        }
    }
    EXPECT_EQ(scriptstest::Raised([&] { CreateCommand(L"savegame -numbered -usecwd slot"); }),
              "Usage: savegame [-xml] [-nevermind] [-numbered]|[-usecwd] <filename>");
    EXPECT_EQ(scriptstest::Raised([&] { CreateCommand(L"loadgame"); }),
              "Usage: loadgame [-usecwd] <filename>");
}

// The load a script's line asks for waits for the end of the frame's step: the script goes on
// past the line, and the load then replaces the world, its scripts with it.
TEST_F(scriptSaveLoad, AScriptsLoadRunsAfterTheScriptsHaveRun) {
    game().SaveGame(L"x", true, false);
    LoggedScript(L"loadgame x\nrecord after\nwait 1000");
    ScriptFrame();
    EXPECT_EQ(host.record, std::vector<std::wstring>{L"after"}) << ToUTF8(log.str());
    EXPECT_EQ(game().GetPendingLoad(), nullptr);
    EXPECT_EQ(ScriptCount(), 0u) << "the loaded game had no scripts";
    EXPECT_TRUE(game().GetGameTime().IsPaused()) << "a load pauses the game";

    // A load that fails ends no script: the game goes on as it was.
    game().SetPaused(false);
    LoggedScript(L"loadgame missing\nrecord still");
    ScriptFrame();
    EXPECT_EQ(host.record, (std::vector<std::wstring>{L"after", L"still"}));
    EXPECT_EQ(game().GetPendingLoad(), nullptr);
    EXPECT_FALSE(game().GetGameTime().IsPaused());
}

// With the title menu open the load goes through its fade, as the player's pick on its load page
// does, and the game's difficulty stays.
TEST_F(scriptSaveLoad, WithTheTitleMenuOpenTheLoadGoesThroughItsFade) {
    auto made = std::make_unique<SaveLoadRecordingTitle>();
    SaveLoadRecordingTitle& title = *made;
    scene->AddChild(std::move(made), "title", 10.0f);
    LoggedScript(L"loadgame -usecwd games/x.sav\nrecord after");
    ScriptFrame();
    ASSERT_EQ(title.loads.size(), 1u) << ToUTF8(log.str());
    EXPECT_EQ(title.loads[0].fileName, L"games/x.sav");
    EXPECT_TRUE(title.loads[0].isPath);
    EXPECT_EQ(title.loads[0].difficulty, KVTitleSceneWindow::kKeepDifficulty);
    EXPECT_EQ(game().GetPendingLoad(), nullptr) << "the menu loads, not the game's step";
    EXPECT_EQ(host.record, std::vector<std::wstring>{L"after"});
}

}  // namespace
