// Saving and loading a session: the file's two forms, the slot names and
// the autosave's timing, and that a save or load that fails changes
// neither the slot nor the session.

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <limits>
#include <sstream>
#include <string>

#include "FailingFileSystem.h"
#include "KVGameTestSupport.h"
#include "SessionFixture.h"
#include "SessionTestKinds.h"
#include "game/map/KVMapRegion.h"
#include "game/quests/KVQuestManager.h"
#include "game/session/KVGame.h"
#include "game/session/KVGameText.h"
#include "platform/fs/FileSystem.h"
#include "rv3/app/RV3SavedGame.h"
#include "rv3/core/RV3Exception.h"
#include "rv3/script/RV3Script.h"
#include "rv3/script/RV3ScriptManager.h"
#include "rv3/win32/RV3Win32FileSystem.h"
#include "rv3/xml/RV3XMLTree.h"

namespace savingtest {

// A script class of its own, which saved games have no element name for:
// writing the session fails on it.
struct UnmappedScript : RV3Script {
    using RV3Script::RV3Script;
};

// Counts the two calls a load leads to, so a test can tell the change notice, given during the
// load, from the evaluation, which waits for a frame.
struct CountingQuests : kvworldtest::TestQuestManager {
    void EvaluateActiveSubTasks() override { ++evaluations; }
    void MarkChanged() override { ++changes; }
    int evaluations = 0;
    int changes = 0;
};

}  // namespace savingtest

namespace {

using sessiontest::Difference;

using sessiontest::SessionFixture;

// Where two files first differ, and their sizes ("same" when they do not):
// saved games are too long to show whole.
class sessionSavingTest : public SessionFixture {
protected:
    // The session's state that the document carries so far, away from its defaults.
    void GiveTheSessionState() {
        // Loading has to bring these values back, so the tests overwrite some of them between
        // saving and loading. The play time has a fraction on purpose: 3725.9 s is 1 h 2 min 5.9
        // s.
        game->SetDifficulty(KVGame::Difficulty::Expert);
        game->SetFoodProduction(KVGame::FoodProduction::High);
        game->SetPlayTime(3725.9);
        game->SetSeasonPart(7);
    }
    // Makes every save fail, plain or binary, until the script list is cleared.
    void AddUnmappedScript() {
        app.GetScriptManager().GetScripts().PushBack(
            new savingtest::UnmappedScript(&app.GetScriptManager(), L"cutscene"));
    }
};

TEST_F(sessionSavingTest, APlainSaveIsTheTextDocumentAndABinaryOneHasTheHeaderThenFastInfoset) {
    GiveTheSessionState();
    game->SaveGame(L"plain", true, false);
    const std::string plain = ReadBytes(SavePath("plain"));
    // Searching backwards from position 0 can match only at the start, so this is a prefix test.
    EXPECT_EQ(0u, plain.rfind("<scenario", 0)) << plain.substr(0, 40);

    // The name already ends in the extension, and the file still gets a second one.
    game->SaveGame(L"binary.KestrionSaveGame", false, false);
    EXPECT_FALSE(std::filesystem::exists(SavePath("binary"))) << "the extension is appended even to a name ending with it";
    const std::string binary = ReadBytes(SavePath("binary.KestrionSaveGame"));
    std::istringstream in(binary);
    RV3SavedGame header;
    // Everything below depends on the header fields and on where the stream stands after it, so
    // the test stops here on failure.
    ASSERT_TRUE(header.ReadHeader(in));
    EXPECT_EQ(L"binary.KestrionSaveGame", header.saveName) << "the name argument, not the path";
    EXPECT_EQ(L"Kestrion", header.gameName);
    // The header is a fixed part followed by the thumbnail's bytes, and reading it must leave the
    // stream exactly at the body.
    EXPECT_EQ(RV3SavedGame::kHeaderSize + header.thumbnail.size(), static_cast<size_t>(in.tellg()));
    // The length is given because the second byte is zero and would otherwise end the string.
    EXPECT_EQ(std::string("\xE0\x00", 2), binary.substr(static_cast<size_t>(in.tellg()), 2)) << "a Fast Infoset body";
    // Puts the first four bytes together lowest first, whatever the byte order of the machine. The
    // cast to uint8_t comes first because a plain char may be signed and would spread its sign
    // into the upper bits.
    EXPECT_EQ(0x484D4752u, static_cast<uint32_t>(static_cast<uint8_t>(binary[0])) |
                               static_cast<uint32_t>(static_cast<uint8_t>(binary[1])) << 8 |
                               static_cast<uint32_t>(static_cast<uint8_t>(binary[2])) << 16 |
                               static_cast<uint32_t>(static_cast<uint8_t>(binary[3])) << 24);

    // With the last argument true, neither the folder nor the extension is added. The bytes equal
    // those of the slot save, so a plain document does not depend on the name it is saved under.
    game->SaveGame(ToWide(SavesFolder() + "/by path.sav"), true, true);
    EXPECT_EQ(plain, ReadBytes(SavesFolder() + "/by path.sav")) << "a path is taken as given";
}

TEST_F(sessionSavingTest, TheDescriptionGivesWholeHoursAndMinutesOfPlayTheScenarioAndTheDifficulty) {
    game->SetScenarioName(L"Corvane");
    game->SetDifficulty(KVGame::Difficulty::Casual);
    // Seconds are cut off, never rounded up: 7199 s is one second short of 2 h and stays 1 h 59
    // min. Hours do not roll over into days: 172861 s is 48 h 1 min.
    const struct {
        double       seconds;
        std::wstring played;
    } cases[] = {{3725.9, L"after 1 h 2 min"}, {59.9, L"after 0 h 0 min"}, {7199.0, L"after 1 h 59 min"},
                 {86400.0 * 2 + 61, L"after 48 h 1 min"}};
    for (const auto& c : cases) {
        const std::wstring text = game->BuildSaveDescription(L"2023-11-14 22:13", c.seconds);
        EXPECT_NE(std::wstring::npos, text.find(c.played)) << ToUTF8(text);
        EXPECT_NE(std::wstring::npos, text.find(L"Corvane (" + Text(1257) + L"), saved 2023-11-14 22:13"))
            << ToUTF8(text);
    }

    // The header counts the session since its start on top of the saved play time.
    game->SetPlayTime(3600.0);
    // 3600 s saved plus 125 s of this session make 3725 s, or 1 h 2 min. Without the session's
    // part the description would say 1 h 0 min.
    game->SetSessionStart(sessiontest::kFixedNow - 125);
    game->SaveGame(L"described", false, false);
    std::istringstream in(ReadBytes(SavePath("described")));
    RV3SavedGame header;
    ASSERT_TRUE(header.ReadHeader(in));
    EXPECT_EQ(game->BuildSaveDescription(L"2023-11-14 22:13", 3725.0), header.levelName);
}

TEST_F(sessionSavingTest, SaveLoadSaveGivesTheSameBytesInBothFormsAndLeavesTheGamePaused) {
    GiveTheSessionState();
    for (const bool plain : {true, false}) {
        SCOPED_TRACE(plain ? "plain" : "binary");
        game->SaveGame(L"first", plain, false);
        const std::string first = ReadBytes(SavePath("first"));

        // A new manager for each form, so its counts start at zero. The reference is taken first
        // because the game owns the manager after the move.
        auto quests = std::make_unique<savingtest::CountingQuests>();
        savingtest::CountingQuests& counted = *quests;
        game->SetQuestManager(std::move(quests));
        // Moves the session away from what was saved, so that equal values afterwards can only
        // come from the file. It is also unpaused, which makes the pause after the load the load's
        // own doing.
        game->SetDifficulty(KVGame::Difficulty::Normal);
        game->SetPlayTime(0.0);
        game->SetPaused(false);
        game->LoadGame(L"first", false);
        EXPECT_EQ(KVGame::Difficulty::Expert, game->GetDifficulty());
        EXPECT_TRUE(game->GetGameTime().IsPaused());
        EXPECT_EQ(1, counted.changes);
        EXPECT_EQ(0, counted.evaluations) << "the quests wait for the next frame";

        // Saved under the same name again, because the binary header holds the name and another
        // slot would differ in its bytes.
        game->SaveGame(L"first", plain, false);
        EXPECT_EQ("same", Difference(first, ReadBytes(SavePath("first"))));

        // The first frame evaluates the quests although the load left the game paused; the second
        // must not do it again.
        game->Think(16.0f);
        game->Think(16.0f);
        EXPECT_EQ(1, counted.evaluations) << "evaluated on the first frame after the load only";
    }
}

// Six significant digits would put the camera 5e-4 off and every timer
// beside itself: each number of a plain save reads back as it was.
TEST_F(sessionSavingTest, APlainSaveLoadsBackTheCameraAndThePlayTimeExactly) {
    auto owned = std::make_unique<sessiontest::RecordingCamera>(0.123456789f, 2.7182817f);
    // The game owns the camera after the move, and the test still reads and moves it through this
    // reference.
    sessiontest::RecordingCamera& camera = *owned;
    game->SetCameraLogic(std::move(owned));
    // Values that six digits would lose: they would come back as 123.457 and 7.
    const RV3Vector focus(123.456789f, 7.0000005f);
    camera.SetMapPosition(focus);
    // Starting the session at the current time adds nothing to the play time, so the saved number
    // is exactly the one set below.
    game->SetSessionStart(sessiontest::kFixedNow);
    game->SetPlayTime(3725.123456789);
    game->SaveGame(L"exact", true, false);

    // Zeroed so that a value the load fails to restore shows up as 0.
    camera.SetMapPosition(RV3Vector(0.0f, 0.0f));
    camera.SetAngle(0.0f);
    camera.SetNormalizedZoom(0.0f);
    game->SetPlayTime(0.0);
    game->LoadGame(L"exact", false);
    // Compared for exact equality, not nearly, since the document must hold enough digits to give
    // the same number back.
    EXPECT_EQ(camera.GetMapPosition().x, focus.x);
    EXPECT_EQ(camera.GetMapPosition().y, focus.y);
    EXPECT_EQ(camera.GetAngle(), 2.7182817f);
    EXPECT_EQ(camera.GetNormalizedZoom(), 0.123456789f);
    EXPECT_EQ(game->GetPlayTime(), 3725.123456789);
}

// Hostile files too: a saved game may come from another player. The session
// has map regions 3 and 7 and the map's city 0x20; the saved-games folder is
// also a data folder, so that includes can reach the file itself.
TEST_F(sessionSavingTest, DamagedAndHostileFilesAreRefusedBeforeTheSessionChanges) {
    // Region 8 in the cases below is one past the highest id here. Region 7 does exist, but as a
    // map region, so a quick-select entry may not name it.
    for (int32_t id : {3, 7}) {
        auto region = std::make_unique<KVMapRegion>();
        region->m_id = id;
        game->GetRegionIndex().AddMapRegion(std::move(region));
    }
    // 0x20 is 32. City 33 is therefore unknown, while object 32 in the quick-select case is valid
    // and leaves the slot number as its only fault.
    game->GetCities().Insert(sessiontest::Made<sessiontest::TestCity>(0x20, &app));
    // Mounted as data, so that an include naming a file in this folder is found and the refusal
    // comes from the include rules, not from a missing file.
    app.GetFileManager()->Mount(std::make_unique<RV3Win32FileSystem>(ToWide(SavesFolder())), RV3MakeId("DFLT"));
    // Each file includes the next one, deep1 to deep10. The last exists and includes nothing, so
    // the chain is refused for its depth alone, and the message names deep9.xml.
    for (int i = 1; i <= 9; ++i)
        WriteBytes(SavesFolder() + "/deep" + std::to_string(i) + ".xml",
                   "<scenario><include file=\"deep" + std::to_string(i + 1) + ".xml\"/></scenario>");
    WriteBytes(SavesFolder() + "/deep10.xml", "<scenario/>");

    GiveTheSessionState();
    // Gives the good save a discovered region too, so it carries a region record besides the
    // settings.
    game->GetRegionIndex().FindMapRegionById(7)->m_discovered = true;
    game->SaveGame(L"good", false, false);
    const std::string good = ReadBytes(SavePath("good"));
    std::string hugeThumbnail = good;
    hugeThumbnail[20] = hugeThumbnail[21] = hugeThumbnail[22] = '\x7F';
    // Changed after the good save was written. The cut or altered copies of that save hold Expert,
    // so if any part of one were applied, the comparison with the state below would show it.
    game->SetDifficulty(KVGame::Difficulty::Casual);
    // Taken once for all the cases, so a change that slips in with one case also shows in those
    // after it.
    const std::string before = PlainSave();

    // The error column is a piece of text that the message must contain besides the general words
    // and the file name.
    const struct {
        const char* what;
        std::string bytes;
        const char* error;
    } cases[] = {
        {"a header cut short", good.substr(0, 100), ""},
        {"a thumbnail size past the end", hugeThumbnail, ""},
        {"a Fast Infoset body cut short", good.substr(0, good.size() - 12), ""},
        {"a text body that is not XML", "this is <no document", ""},
        {"an empty file", "", ""},
        {"a newer version", "<scenario><verminor>6</verminor></scenario>", "requires Kestrion ver. 1.6 or greater"},
        {"an include by absolute path", "<scenario><include file=\"/etc/hostname\"/></scenario>", "relative path"},
        {"an include of ../x.xml", "<scenario><include file=\"../x.xml\"/></scenario>", "relative path"},
        {"an include of the file itself", "<scenario><include file=\"damaged.KestrionSaveGame\"/></scenario>",
         "being read already"},
        {"includes nested 9 deep", "<scenario><include file=\"deep1.xml\"/></scenario>", "deep9.xml"},
        {"a region id above every region's", "<scenario><region><id>8</id><discovered>true</discovered></region></scenario>",
         "\"region\" names region 8"},
        {"an unknown city id", "<scenario><city id=\"33\"/></scenario>", "\"city\" names city 33"},
        {"quick-select slot 12", "<scenario><quickselect slot=\"12\"><obj>32</obj></quickselect></scenario>",
         "\"quickselect\" names slot 12"},
        {"a map region's id where a command object is named",
         "<scenario><quickselect slot=\"0\"><obj>7</obj></quickselect></scenario>", "names object 7"},
        {"an unknown player faction", "<scenario><playerfaction>Achaeans</playerfaction></scenario>",
         "\"playerfaction\" names faction 'Achaeans'"},
        {"a command error text the game does not hold",
         "<scenario><buildcatapulterror>Strings::NoSuchText</buildcatapulterror></scenario>",
         "\"buildcatapulterror\" names the text 'Strings::NoSuchText'"},
        {"a brigade's home city number 15",
         "<scenario><brigade id=\"70000\" enttype=\"levy\"><homecitynumber>15</homecitynumber></brigade></scenario>",
         "\"brigade\" 70000 has homecitynumber 15"},
        {"a brigade of two thousand million units",
         "<scenario><brigade id=\"70001\" enttype=\"levy\"><numunits>2000000000</numunits></brigade></scenario>",
         "\"brigade\" 70001 has numunits 2000000000"},
        {"a brigade level past the experience table",
         "<scenario><brigade id=\"70002\"><level>1000</level></brigade></scenario>", "\"brigade\" 70002 has level 1000"},
        {"a brigade skill level 5",
         "<scenario><brigade id=\"70003\"><logistics>5</logistics></brigade></scenario>",
         "\"brigade\" 70003 has logistics 5"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Every case goes into the same slot, which is also the file that the self-including case
        // names.
        WriteBytes(SavePath("damaged"), c.bytes);
        std::string message;
        // Only the recoverable type is caught, the one for a refusal that left the session whole.
        // A different exception fails the test, and a load that succeeds leaves the message empty
        // and fails the first check below.
        try {
            game->LoadGame(L"damaged", false);
        } catch (const KVScenarioLoadRecoverableException& error) {
            message = error.what();
        }
        EXPECT_NE(std::string::npos, message.find("could not be read")) << message;
        EXPECT_NE(std::string::npos, message.find("damaged.KestrionSaveGame")) << message;
        EXPECT_NE(std::string::npos, message.find(c.error)) << message;
        EXPECT_EQ("same", Difference(before, PlainSave()));
        // A finished load pauses the game and leaves work for the next frame; neither may happen
        // when the file is refused.
        EXPECT_FALSE(game->GetGameTime().IsPaused());
        EXPECT_FALSE(game->IsPostLoadPending());
    }
}

// The player's faction of a game (as the demo tool makes one, and the
// campaigns will name) must not make the game's own save unreadable: saved,
// loaded and saved again, it is the same file.
TEST_F(sessionSavingTest, AGameWhosePlayerHasAFactionLoadsItsOwnSaveAndSavesItTheSame) {
    game->GetFactionTable().AddFaction(new kvworldtest::TestFaction(&app.FactionType("Abdera")));
    // Index 0 is the faction added just above, so the save has a player faction to name.
    game->GetFactionTable().SetPlayerFactionIndex(0);
    GiveTheSessionState();
    game->SaveGame(L"own", true, false);
    const std::string first = ReadBytes(SavePath("own"));
    // Keeps the reason, so a failing test prints why the load was refused and not just that it
    // was.
    std::string refusal;
    try {
        game->LoadGame(L"own", false);
    } catch (const RV3Exception& error) {
        refusal = error.what();
    }
    EXPECT_EQ(refusal, "");
    // A plain document does not depend on its slot name, so it can be compared with a save made
    // elsewhere.
    EXPECT_EQ("same", Difference(first, PlainSave()));
}

// The script engine reads a saved game's scripts as from a saved game: a
// command such a script may not run is refused there, and the rest loads.
// A saved game's message log keeps its camera jumps but no link that would
// run a script of the file's choosing.
TEST_F(sessionSavingTest, ALogLinkRunningAScriptOrAScriptFileLosesThatAttributeWhenLoaded) {
    // The three links cover a script command that is refused, a script file, and a camera move
    // that is kept.
    WriteBytes(SavePath("links"),
               "<scenario><messages><p><a script=\"launchbrowser http://example.invalid\">one</a>"
               "<a scriptfile=\"scripts/evil.gsc\">two</a>"
               "<a script=\"cameramove -move 120 340 -zoom 3.0\">three</a></p></messages></scenario>");
    game->LoadGame(L"links", false);
    // The log must exist after the load, since the text below is read from it.
    ASSERT_NE(nullptr, game->GetMessageLog());
    std::stringbuf text;
    game->GetMessageLog()->WriteText(text);
    EXPECT_EQ(std::string::npos, text.str().find("launchbrowser")) << text.str();
    EXPECT_EQ(std::string::npos, text.str().find("scriptfile")) << text.str();
    // The log writes its attributes in single quotes, so the search uses them although the file
    // had double ones.
    EXPECT_NE(std::string::npos, text.str().find("script='cameramove -move 120 340 -zoom 3.0'")) << text.str();
    EXPECT_NE(std::string::npos, text.str().find(">two</a>")) << "the link's text stays: " << text.str();
}

TEST_F(sessionSavingTest, ASavedScriptCallingCrashLoadsWithoutTheCommand) {
    // The refused command stands between two allowed ones, to show what happens to the lines on
    // either side.
    WriteBytes(SavePath("crashing"),
               "<scenario><scriptmanager><script>delay 100\ncrash\ndelay 5\n</script></scriptmanager></scenario>");
    game->LoadGame(L"crashing", false);
    ASSERT_EQ(1u, app.GetScriptManager().GetScripts().Size());
    // Only the first delay is kept. The line after the refused one is lost as well, but the script
    // itself stays in the list.
    EXPECT_EQ(1u, app.GetScriptManager().GetScripts().Begin()->GetCommands().Size()) << "reading stops at the refused line";
    const std::vector<std::wstring> lines = ConsoleLines();
    ASSERT_FALSE(lines.empty());
    EXPECT_NE(std::wstring::npos, lines.back().find(L"Command 'crash' may not run from a saved game.")) << ToUTF8(lines.back());
}

// Reading a saved game's scripts erases the running ones first: a list of
// more scripts than may run at once is refused while the session is whole.
TEST_F(sessionSavingTest, MoreSavedScriptsThanMayRunAreRefusedBeforeTheSessionChanges) {
    GiveTheSessionState();
    // A running script that must survive the refusal, because its loss would show that the old
    // scripts were erased too early.
    app.GetScriptManager().CreateScript(L"delay 100", L"running");
    const std::string before = PlainSave();
    std::string scripts;
    // The loop includes the limit itself and so makes 257 scripts, one more than the 256 allowed.
    for (uint32_t i = 0; i <= RV3ScriptManager::kMaxRunningScripts; ++i) scripts += "<script>delay 5\n</script>";
    WriteBytes(SavePath("many"), "<scenario><scriptmanager>" + scripts + "</scriptmanager></scenario>");
    std::string message;
    try {
        game->LoadGame(L"many", false);
    } catch (const KVScenarioLoadRecoverableException& error) {
        message = error.what();
    }
    EXPECT_NE(std::string::npos, message.find("could not be read")) << message;
    EXPECT_NE(std::string::npos, message.find("The saved game holds 257 scripts; at most 256 may run at once."))
        << message;
    EXPECT_EQ("same", Difference(before, PlainSave()));
    ASSERT_EQ(1u, app.GetScriptManager().GetScripts().Size());
    // The name shows that it is the script from before, not one of the file's.
    EXPECT_EQ(L"running", app.GetScriptManager().GetScripts().Begin()->GetName());
}

TEST_F(sessionSavingTest, ASaveFailingWhileWritingLeavesTheSlotAsItWasAndNoTemporaryFile) {
    game->SaveGame(L"slot", true, false);
    const std::string kept = ReadBytes(SavePath("slot"));
    // Any value other than 0 will do: a successful save would restart the interval.
    game->SetAutosaveTimer(12.0);
    AddUnmappedScript();
    // Both forms must fail without touching the slot, which holds a plain save, so even a complete
    // binary file would show as a difference.
    for (const bool plain : {true, false}) {
        EXPECT_THROW(game->SaveGame(L"slot", plain, false), RV3Exception);
        EXPECT_EQ("same", Difference(kept, ReadBytes(SavePath("slot"))));
        // The whole folder is listed, so a temporary file left behind by the failed save would
        // appear here.
        EXPECT_EQ(std::vector<std::string>{"slot.KestrionSaveGame"}, SavedNames());
    }
    EXPECT_EQ(12.0, game->GetAutosaveTimer()) << "a failed save does not restart the interval";

    // A folder where the file should go cannot be replaced.
    std::filesystem::create_directories(SavePath("folder"));
    // With the unmapped script gone, the folder in the way is the only reason left for the save to
    // fail.
    app.GetScriptManager().GetScripts().Clear();
    EXPECT_THROW(game->SaveGame(L"folder", true, false), RV3Exception);
    EXPECT_TRUE(std::filesystem::is_directory(SavePath("folder")));
}

TEST_F(sessionSavingTest, AFullDiskIsReportedInTheSystemsWordsAndKeepsTheSlot) {
    // Written before the failing file system is put in place, so that there is a good slot to
    // lose.
    game->SaveGame(L"slot", true, false);
    const std::string kept = ReadBytes(SavePath("slot"));
    // Wraps the file system in use until now. It is declared before the scoped replacement, so it
    // outlives the time in which it is the current one.
    FailingFileSystem failing(plat::fs::Current());
    plat::fs::ScopedCurrent current(failing);
    failing.Fail(FailingFileSystem::Failure::DiskFull);
    try {
        // Saves in the other form than the slot holds, so that an overwrite could not pass
        // unnoticed.
        game->SaveGame(L"slot", false, false);
        ADD_FAILURE() << "a save onto a full disk succeeded";
    } catch (const RV3Exception& error) {
        // The message has to name the slot's own path, since that is the file the player knows.
        EXPECT_EQ("Could not open saved game file '" + SavePath("slot") + "'. No space left on device.",
                  error.NarrowMessage());
    }
    EXPECT_EQ("same", Difference(kept, ReadBytes(SavePath("slot"))));
    EXPECT_EQ(std::vector<std::string>{"slot.KestrionSaveGame"}, SavedNames());
}

// Sets up three slots and a 5 minute interval, which is 300 s or 300,000 for AutoSaveThink, as
// that takes milliseconds while the timer counts seconds. A scene that records captions and log
// entries stands in for the real one.
class sessionAutoSaveTest : public sessionSavingTest {
protected:
    sessionAutoSaveTest() {
        settings.AutoSaveFrequencyMinutes = 5;
        settings.NumAutoSaveSlots = 3;
        game->SetGameScene(&scene);
    }
    // The scene is a member of this class and is destroyed before the base class with its game, so
    // the game must let go of it here.
    ~sessionAutoSaveTest() override { game->SetGameScene(nullptr); }

    sessiontest::RecordingGameScene scene;
};

TEST_F(sessionAutoSaveTest, TheNoticeComesOnTheFrameThatReachesTheIntervalAndTheSaveOnTheNext) {
    // One millisecond short of the interval, so nothing may be shown yet.
    game->AutoSaveThink(299'999.0f);
    EXPECT_TRUE(scene.captionManager.captions.empty());
    game->AutoSaveThink(1.0f);
    ASSERT_EQ(1u, scene.captionManager.captions.size()) << "the notice at 300 s";
    EXPECT_FLOAT_EQ(0.1f, scene.captionManager.captions[0].second);
    // Infinity marks a save that is due. It replaces the count, so the next frame saves however
    // short it is.
    EXPECT_TRUE(std::isinf(game->GetAutosaveTimer()));
    EXPECT_TRUE(SavedNames().empty()) << "the save waits for the notice to be drawn";

    game->AutoSaveThink(16.0f);
    // The first automatic save goes to slot 1, and the number is part of the file name.
    const std::string name = ToUTF8(Text(285)) + " 1";
    EXPECT_EQ(std::vector<std::string>{name + ".KestrionSaveGame"}, SavedNames());
    ASSERT_EQ(2u, scene.captionManager.captions.size());
    // The second caption reports the finished save and stays for 2 s, where the notice had only
    // 0.1 s.
    EXPECT_FLOAT_EQ(2.0f, scene.captionManager.captions[1].second);
    const RV3XMLTree* named = scene.captionManager.captions[1].first.FindChild(L"name", false);
    ASSERT_NE(nullptr, named);
    std::stringbuf text;
    named->WriteText(text);
    EXPECT_EQ("<name>" + name + "</name>", text.str());
    // Exactly zero: the 16 ms of the saving frame are not counted towards the next interval.
    EXPECT_EQ(0.0, game->GetAutosaveTimer());
}

TEST_F(sessionAutoSaveTest, NothingCountsInTheIntroPhaseUnderThePauseLockOrWithoutSlots) {
    game->SetGamePhase(KVGame::GamePhase::Intro);
    // 400 s is more than the whole interval, so if time counted here the save would be due at
    // once.
    game->AutoSaveThink(400'000.0f);
    EXPECT_EQ(0.0, game->GetAutosaveTimer());
    game->SetGamePhase(KVGame::GamePhase::Game);
    game->SetPauseLock(true);
    game->AutoSaveThink(400'000.0f);
    EXPECT_EQ(0.0, game->GetAutosaveTimer());
    game->SetPauseLock(false);

    // With the phase and the lock out of the way the same step makes the save due, which shows
    // that those two held it back before.
    game->AutoSaveThink(400'000.0f);
    ASSERT_TRUE(std::isinf(game->GetAutosaveTimer()));
    game->SetPauseLock(true);
    game->AutoSaveThink(16.0f);
    EXPECT_TRUE(std::isinf(game->GetAutosaveTimer())) << "a due save stays due under the lock";
    EXPECT_TRUE(SavedNames().empty());
    game->SetPauseLock(false);

    // Taking the slots away while a save is due writes nothing, but does not cancel it either.
    settings.NumAutoSaveSlots = 0;
    game->AutoSaveThink(16.0f);
    EXPECT_TRUE(SavedNames().empty());
    settings.NumAutoSaveSlots = 3;
    // A frame of no length is enough to write the save, because it was still due from before and
    // no new time has to pass.
    game->AutoSaveThink(0.0f);
    EXPECT_EQ(1u, SavedNames().size());
}

TEST_F(sessionAutoSaveTest, AFailingAutosaveIsReportedAndTriedAgainAfterTheInterval) {
    AddUnmappedScript();
    // The first call only shows the notice; the attempt, and so the failure, comes with the
    // second.
    game->AutoSaveThink(300'000.0f);
    game->AutoSaveThink(16.0f);
    EXPECT_TRUE(SavedNames().empty());
    // If the save stayed due after a failure, it would be tried again on every frame.
    EXPECT_EQ(0.0, game->GetAutosaveTimer()) << "counting starts again";
    ASSERT_EQ(1u, scene.log.size());
    const std::vector<std::wstring> lines = ConsoleLines();
    ASSERT_FALSE(lines.empty());
    EXPECT_NE(std::wstring::npos, lines.back().find(L"could not be saved")) << ToUTF8(lines.back());
    EXPECT_NE(std::wstring::npos, lines.back().find(L"not mapped in the serializer")) << ToUTF8(lines.back());
    EXPECT_EQ(1u, scene.captionManager.captions.size()) << "the notice only";

    // The timer has left zero by only 16 ms, far from the next interval, so the log must not grow.
    game->AutoSaveThink(16.0f);
    EXPECT_EQ(1u, scene.log.size()) << "no retry on the next frame";
    // With the cause removed, a full interval and one more frame give a normal save.
    app.GetScriptManager().GetScripts().Clear();
    game->AutoSaveThink(300'000.0f);
    game->AutoSaveThink(16.0f);
    EXPECT_EQ(1u, SavedNames().size());
}

// A document that passes the check but fails in an object's own reader
// (an unknown difficulty) leaves no half session behind, and no autosave or
// quick save writes the cleared one over a good slot until a load succeeds.
TEST_F(sessionAutoSaveTest, AFailureWhileApplyingClearsToTheMapAndStopsSavingUntilALoadSucceeds) {
    settings.NumQuickSaveSlots = 1;
    // Written while the session is whole, as the file that the last part of the test recovers
    // from.
    game->SaveGame(ToWide(SavesFolder() + "/good.sav"), true, true);
    // Created after the good save, so that its disappearance shows the session was cleared.
    app.GetScriptManager().CreateScript(L"delay 100000", L"waiting");
    WriteBytes(SavesFolder() + "/broken.sav", "<scenario><difficulty>impossible</difficulty></scenario>");

    std::string message;
    try {
        // The XML is sound and names no unknown object, so it gets past the check. The fault is
        // met only while the session is being changed, which is too late for the recoverable
        // exception.
        game->LoadGame(ToWide(SavesFolder() + "/broken.sav"), true);
    } catch (const KVScenarioLoadRecoverableException&) {
        ADD_FAILURE() << "the check cannot see an object reader's fault";
    } catch (const RV3Exception& error) {
        message = error.what();
    }
    EXPECT_NE(std::string::npos, message.find("could not be set up")) << message;
    EXPECT_TRUE(app.GetScriptManager().GetScripts().Empty()) << "cleared to the map";
    EXPECT_TRUE(game->IsUnsaveable());

    const std::vector<std::string> files = SavedNames();
    // The return value does not tell a refusal from a save: with one slot it is 0 in both cases.
    // The list of files decides.
    EXPECT_EQ(0, game->QuickSave());
    // The interval still runs and the notice still comes; the refusal happens on the second frame,
    // when the save would be written.
    game->AutoSaveThink(300'000.0f);
    game->AutoSaveThink(16.0f);
    EXPECT_EQ(files, SavedNames()) << "neither slot written";
    EXPECT_EQ(0.0, game->GetAutosaveTimer()) << "the autosave counts its interval again";
    const std::vector<std::wstring> lines = ConsoleLines();
    ASSERT_GE(lines.size(), 2u);
    // The last two console lines are one for the quick save and one for the autosave, both with
    // the same text.
    for (size_t i = lines.size() - 2; i < lines.size(); ++i)
        EXPECT_NE(std::wstring::npos, lines[i].find(KVGameText("SaveGameSkipped"))) << ToUTF8(lines[i]);
    EXPECT_EQ(1u, scene.captionManager.captions.size()) << "the autosave's notice only";

    game->LoadGame(ToWide(SavesFolder() + "/good.sav"), true);
    // Only a load that succeeds lifts the block, and the quick save after it adds exactly one
    // file.
    EXPECT_FALSE(game->IsUnsaveable());
    game->QuickSave();
    EXPECT_EQ(files.size() + 1, SavedNames().size());
}

// The player's own save, in either form and by slot name or path, is
// refused as the automatic ones are: the good save stays as it was.
TEST_F(sessionAutoSaveTest, APlayersOwnSaveIsRefusedWhileTheSessionIsUnsaveable) {
    const std::string good = SavesFolder() + "/good.sav";
    game->SaveGame(ToWide(good), true, true);
    const std::string goodBytes = ReadBytes(good);
    WriteBytes(SavesFolder() + "/broken.sav", "<scenario><difficulty>impossible</difficulty></scenario>");
    EXPECT_THROW(game->LoadGame(ToWide(SavesFolder() + "/broken.sav"), true), RV3Exception);
    // The refusals below mean something only if the broken load really blocked saving, so the test
    // stops here otherwise.
    ASSERT_TRUE(game->IsUnsaveable());

    // Listed after the broken file was written, so that file is part of the expected names.
    const std::vector<std::string> files = SavedNames();
    const std::string expected = ToUTF8(KVGameText("SaveGameSkipped"));
    // Unlike quick saves and autosaves, which report to the console and carry on, a save asked for
    // directly throws the text to its caller. The second call would turn the plain file into a
    // binary one if it got through.
    EXPECT_EQ(expected, kvtest::RaisedBy([&] { game->SaveGame(ToWide(good), true, true); }));
    EXPECT_EQ(expected, kvtest::RaisedBy([&] { game->SaveGame(ToWide(good), false, true); }));
    EXPECT_EQ(expected, kvtest::RaisedBy([&] { game->SaveGame(L"manual", false, false); }));
    EXPECT_EQ(files, SavedNames());
    EXPECT_EQ(goodBytes, ReadBytes(good)) << "the good save is untouched";

    // The refused saves left this file as it was, so it can still be loaded to make the session
    // saveable again.
    game->LoadGame(ToWide(good), true);
    game->SaveGame(L"manual", false, false);
    EXPECT_EQ(files.size() + 1, SavedNames().size()) << "saving again once a load succeeded";
}

TEST_F(sessionAutoSaveTest, AFailingQuickSaveIsReportedAndPlayGoesOn) {
    settings.NumQuickSaveSlots = 1;
    AddUnmappedScript();
    // Returns the slot number even though the save failed, and nothing is thrown to the caller.
    EXPECT_EQ(0, game->QuickSave());
    EXPECT_TRUE(SavedNames().empty());
    EXPECT_EQ(1u, scene.log.size());
    // The caption belongs to a finished save; a failure goes to the scene's log instead.
    EXPECT_TRUE(scene.captionManager.captions.empty());

    app.GetScriptManager().GetScripts().Clear();
    // Slot 0 again, so the failed attempt did not use up a slot.
    EXPECT_EQ(0, game->QuickSave());
    // With one quick-save slot the name carries no number, unlike the automatic saves.
    EXPECT_EQ(std::vector<std::string>{ToUTF8(Text(1704)) + ".KestrionSaveGame"}, SavedNames());
    ASSERT_EQ(1u, scene.captionManager.captions.size());
    EXPECT_FLOAT_EQ(3.0f, scene.captionManager.captions[0].second);
}

}  // namespace
