// The commands of one plain value or none, run on a game whose tuning tables
// come from a data folder of the test's own: what each line reads or refuses,
// and what it changes.

#include <gtest/gtest.h>

#include <climits>
#include <filesystem>
#include <fstream>
#include <limits>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "../ScriptCommandFixture.h"
#include "game/app/settings/KVSettings.h"
#include "game/factions/KVEntityFaction.h"
#include "game/scripts/KVScriptCommandRow.h"
#include "game/session/KVFrameStep.h"
#include "game/session/KVGame.h"
#include "game/world/KVWorldRules.h"
#include "platform/gfx9/Gfx9.h"
#include "platform/gfx9/Gfx9Types.h"
#include "rv3/app/RV3Display.h"
#include "rv3/core/RV3StringUtils.h"
#include "rv3/script/RV3Script.h"
#include "rv3/sound/RV3SoundManager.h"

namespace {

namespace fs = std::filesystem;
using scriptstest::Raised;
using scriptstest::RecordCommand;

// Expected text of a line that reads without error. Being a string, it sits in the same table
// column as the error texts and is compared the same way.
constexpr const char* kNothing = "<nothing raised>";

// A data folder holding only the globals table: three speeds, the middle one 0.5.
kvtest::SessionSpec OneValueSpec() {
    // create_directories accepts a folder that already exists, so each test can build the spec
    // again over the same path.
    const fs::path folder = fs::path(KESTRION_TEST_HOME) / "one-value-commands";
    fs::create_directories(folder / "resources" / "data");
    // The unnamed stream is closed at the end of this statement, so the whole table is on disk
    // before the spec is handed on. Opening it truncates what an earlier test wrote.
    std::ofstream(folder / "resources" / "data" / "globals.xnt")
        << "<globals>\n<timerate>1</timerate><timerate>0.5</timerate><timerate>4</timerate>\n"
           "<defaulttimerateindex>0</defaulttimerateindex>\n</globals>\n";
    // The player is faction 1, the second name in the list. The gold test relies on this, and on
    // faction 0 being somebody else.
    return {.files = kvtest::SessionFiles::DataFolder,
            .dataFolder = folder.string(),
            .display = true,
            .settings = true,
            .factions = {"Independent", "Abdera"},
            .playerFaction = 1};
}

// Looked up from the engine's numbered texts and turned into UTF-8, because the tables compare
// narrow strings.
std::string MissingValueText() { return ToUTF8(scriptstest::EngineText(51)); }

// Lines are exercised in three ways: ReadError only creates the command, Run creates and executes
// it once, and CreateScript followed by Think or Frame lets the script manager work through
// several lines. GoogleTest builds a new fixture for each test, so no game state passes from one
// test to another, though it does pass between the rows of one table.
class scriptOneValueCommands : public scriptstest::ScriptCommandTest {
protected:
    scriptOneValueCommands() : ScriptCommandTest(OneValueSpec()) {
        // The record command leaves its mark in host.record, which is how a test sees that a
        // script got as far as a given line.
        const KVScriptCommandRow rows[] = {KVLiveRow<RecordCommand>(L"record")};
        KVRegisterScriptCommandRows(Scripts(), rows);
        // Has to be in place before the dump test runs, as that test expects sound statistics in
        // the output.
        host.AdoptSoundManager(std::make_unique<RV3SoundManager>());
        // Brings in the three speeds that the timerate and wait tests select by index.
        // GoogleTest's ASSERT macros cannot be used in a constructor, so a failure here is
        // reported and the test body still runs.
        EXPECT_EQ(Run(L"loadglobals"), RV3ScriptCommand::kDone);
    }

    KVGame& game() { return *host.game; }
    // The line run once, as a script runs it.
    int Run(const std::wstring& line) {
        // The command is owned here and destroyed on return. The script passed to Execute is an
        // empty one that serves as context, and the line is not part of it.
        std::unique_ptr<RV3ScriptCommand> command = CreateCommand(line);
        return command->Execute(0.0f, 0.0f, CreateScript(L""));
    }
    // One frame of real time through the game's clock and the scripts.
    void Frame(float realMs) {
        // Only these two phases are asked for. The clock phase is what makes game days pass for a
        // waiting script.
        game().StepWorld({.realMs = realMs, .phases = KVFrameStep::kClock | KVFrameStep::kScripts});
    }
    // What reading the line raised, or kNothing.
    std::string ReadError(const std::wstring& line) {
        // The command is dropped unexecuted, so a line listed with kNothing has only been shown to
        // read, not to work.
        return Raised([&] { CreateCommand(line); });
    }
};

TEST_F(scriptOneValueCommands, EachLineReadsItsValueOrIsRefusedWithTheReadersError) {
    // The text is a template with a placeholder that ReplaceAll fills in place. "Pause" is
    // expected to be unknown although "pause" exists, so command names are matched by case.
    std::wstring unknown = scriptstest::EngineText(49);
    ReplaceAll(unknown, L"%COMMAND%", L"Pause");
    std::wstring unknownWord = scriptstest::EngineText(13);
    ReplaceAll(unknownWord, L"%NAME%", L"everyone");
    // A value must convert as a whole: "12ab" is not taken as 12, and "1.5" is no index for
    // timerate. "yes" is not among the boolean words.
    const struct {
        const wchar_t* line;
        std::string    raised;
    } cases[] = {
        {L"awardgold", MissingValueText()},
        {L"awardgold 12ab", "Bad lexical cast."},
        {L"awardgold 300 and more", kNothing},  // surplus tokens are left alone
        {L"timerate", MissingValueText()},
        {L"timerate 1.5", "Bad lexical cast."},
        {L"debugfontsize", MissingValueText()},
        {L"wait", MissingValueText()},
        {L"wait soon", "Bad lexical cast."},
        {L"clipping", MissingValueText()},
        {L"clipping maybe", "Bad lexical cast."},
        {L"buildtriremes yes", "Bad lexical cast."},
        {L"setgamma", MissingValueText()},
        {L"setgamma nan", "Bad lexical cast."},  // no line gives a NaN factor
        {L"pause true everyone", ToUTF8(unknownWord)},
        {L"Pause", ToUTF8(unknown)},
        {L"dump everything", kNothing},
        {L"launchwei now", kNothing},
        {L"autosavereport", kNothing},
    };
    // EXPECT rather than ASSERT, so one wrong row does not hide the rest. The streamed line tells
    // which row failed.
    for (const auto& c : cases) EXPECT_EQ(ReadError(c.line), c.raised) << ToUTF8(c.line);
}

// Some readers give their usage line in place of their reading's errors, some
// only in place of a missing value, the others the bare errors.
TEST_F(scriptOneValueCommands, TheWorldCommandsRefuseTheirLinesWithTheirOwnForms) {
    // The missing-parameter text in the table orders the words "on|off" where this one has
    // "off|on", so it is spelled out there instead of being built from this string.
    const std::string fogSyntax = "Syntax: Fog [clear|foggy|discover|undiscover|off|on] [PatchX PatchY]";
    std::wstring unknownLayer = scriptstest::EngineText(13);
    ReplaceAll(unknownLayer, L"%NAME%", L"forests");
    // The season is a fraction from 0 up to but not including 4: 3.99 is read, while 4 and -0.01
    // are refused. For setday a lone "-abs" counts as a flag, which leaves the day missing. The
    // fog words are matched by case, so "Clear" is unrecognized.
    const struct {
        const wchar_t* line;
        std::string    raised;
    } cases[] = {
        {L"changeseason", "Usage: changeseason <season number>"},
        {L"changeseason spring", "Usage: changeseason <season number>"},
        {L"changeseason 4", "Season must be between 0 and 3"},
        {L"changeseason -0.01", "Season must be between 0 and 3"},
        {L"changeseason 3.99", kNothing},
        {L"setday", "Usage: SetDay [-abs] <day>"},
        {L"setday -abs", "Usage: SetDay [-abs] <day>"},
        {L"setday soon", "Usage: SetDay [-abs] <day>"},
        {L"setday 4 -abs", kNothing},  // a flag anywhere on the line
        {L"fadefog 0.5", "Syntax: fadefog <fog blend (0..1)> <fade time>"},
        {L"fadefog dark 1", "Bad lexical cast."},
        {L"fadefog 2 1", kNothing},  // the blend is not held to 0..1
        {L"fog", "Missing Parameter: Fog [clear|foggy|discover|undiscover|on|off] [PatchX PatchY]"},
        {L"fog Clear", "Unrecognized fog command. " + fogSyntax},
        {L"fog clear x", "Bad lexical cast."},
        {L"fog clear 1 2 3", kNothing},
        {L"setboundary -pt 1 2", MissingValueText()},
        {L"setboundary -pt 1 x -message key", "Bad lexical cast."},
        {L"setboundary -message key -pt 1 2 -pt 3", kNothing},  // a point short of a value ends the list
        {L"clearboundary now", kNothing},
        {L"draw", MissingValueText()},
        {L"draw on forests", ToUTF8(unknownLayer)},
        {L"draw set", kNothing},
    };
    for (const auto& c : cases) EXPECT_EQ(ReadError(c.line), c.raised) << ToUTF8(c.line);
}

// A "!" line still pending when its script goes runs once, as the script goes.
TEST_F(scriptOneValueCommands, AMarkedLineRunsWhenItsScriptIsDestroyed) {
    game().SetGameDay(2.0f);
    // The first line keeps the script from moving on, so Think reaches neither setday line and the
    // day stays at 2.
    CreateScript(L"record hold blocked\n!setday 3\nsetday 100", L"marked");
    Think();
    EXPECT_FLOAT_EQ(game().GetGameDay(), 2.0f);
    // Destroying the script triggers the marked line. Without -abs, setday adds to the current
    // day: 2 + 3 = 5. Had the unmarked line run too, the day would be 105.
    Scripts().GetScripts().Clear();
    EXPECT_FLOAT_EQ(game().GetGameDay(), 5.0f) << "the marked line ran, the other did not";
}

// "dump" consumes only its own words; another word stays for nobody and keeps "all".
TEST_F(scriptOneValueCommands, DumpPrintsTheStatisticsItsWordNames) {
    const std::string resources = "RV3 Resource Manager Stats", sounds = "RV3 Sound Manager Stats";
    // The words are matched by case, so "Resstats" is just another word and both reports are
    // printed.
    const struct {
        const wchar_t* line;
        bool           resources;
        bool           sounds;
    } cases[] = {
        {L"dump", true, true},         {L"dump all", true, true},          {L"dump resstats", true, false},
        {L"dump soundstats", false, true}, {L"dump Resstats", true, true}, {L"dump everything", true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(ToUTF8(c.line));
        // GoogleTest allows one capture at a time, so each must be ended by GetCapturedStdout
        // before the next row starts its own.
        testing::internal::CaptureStdout();
        EXPECT_EQ(Run(c.line), RV3ScriptCommand::kDone);
        const std::string printed = testing::internal::GetCapturedStdout();
        EXPECT_EQ(printed.find(resources) != std::string::npos, c.resources) << printed;
        EXPECT_EQ(printed.find(sounds) != std::string::npos, c.sounds) << printed;
    }
}

TEST_F(scriptOneValueCommands, TimeRateSelectsAKnownSpeedAndIgnoresOnePastTheEnd) {
    // Fatal on purpose: with fewer than three rates, index 2 would not be valid and the checks
    // below would mean nothing.
    ASSERT_EQ(game().GetGameTime().GetTimeRates().size(), 3u) << "the globals were read";
    EXPECT_EQ(Run(L"timerate 2"), RV3ScriptCommand::kDone);
    EXPECT_EQ(game().GetGameTime().GetTimeRateIndex(), 2);
    // 3 equals the number of rates, which makes it the first index past the end. The command still
    // answers kDone, so only the unchanged index shows that it was ignored.
    EXPECT_EQ(Run(L"timerate 3"), RV3ScriptCommand::kDone);
    EXPECT_EQ(game().GetGameTime().GetTimeRateIndex(), 2) << "past the end changes nothing";
    // The largest unsigned 32-bit value. Taken as signed it would be -1, which a check against the
    // upper end alone would let through.
    EXPECT_EQ(Run(L"timerate 4294967295"), RV3ScriptCommand::kDone);
    EXPECT_EQ(game().GetGameTime().GetTimeRateIndex(), 2);
}

// A day is 9863.0137 ms of game time: 1000 ms frames finish it on the 10th
// frame at speed 1 and on the 20th at 0.5; paused frames count nothing.
TEST_F(scriptOneValueCommands, AWaitCountsGameDaysAtTheGameSpeedAndNoneWhilePaused) {
    const struct {
        const wchar_t* days;
        // An index into the globals' rates, not a factor: 0 selects speed 1 and 1 selects speed
        // 0.5.
        int32_t        speed;
        bool           paused;
        int            frames;  // the frame that runs the line after it; 0 for none in 40
    } cases[] = {
        {L"0", 0, false, 1}, {L"-1", 0, false, 1}, {L"1", 0, false, 10}, {L"1", 1, false, 20}, {L"1", 0, true, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(ToUTF8(c.days) + " at speed " + std::to_string(c.speed) + (c.paused ? " paused" : ""));
        // A mark left by the previous row would end the loop below on its first frame, whatever
        // the wait did.
        host.record.clear();
        game().SetTimeRateIndex(c.speed);
        game().SetPaused(c.paused);
        CreateScript(std::wstring(L"wait ") + c.days + L"\nrecord after", L"waiting");
        int finished = 0;
        // 40 frames is twice the longest wait expected to finish, so a row still at 0 was really
        // held back. Zero and negative waits are over on the first frame.
        for (int frame = 1; frame <= 40 && finished == 0; ++frame) {
            Frame(1000.0f);
            if (!host.record.empty()) finished = frame;
        }
        EXPECT_EQ(finished, c.frames);
        // Removes the row's script whether it finished or is still waiting, so it cannot leave a
        // mark during a later row.
        Scripts().GetScripts().Clear();
    }
}

// After "game", both "intro" and "corvanelost" name earlier phases and are ignored. They still
// answer kDone, so the phase itself has to be read to see the refusal.
TEST_F(scriptOneValueCommands, TheGamePhaseOnlyRises) {
    EXPECT_EQ(Run(L"setgamephase rurevuz"), RV3ScriptCommand::kDone);
    EXPECT_EQ(game().GetGamePhase(), KVGame::GamePhase::Rurevuz);
    EXPECT_EQ(Run(L"setgamephase game"), RV3ScriptCommand::kDone);
    EXPECT_EQ(Run(L"setgamephase intro"), RV3ScriptCommand::kDone);
    EXPECT_EQ(game().GetGamePhase(), KVGame::GamePhase::Game);
    EXPECT_EQ(Run(L"setgamephase corvanelost"), RV3ScriptCommand::kDone);
    EXPECT_EQ(game().GetGamePhase(), KVGame::GamePhase::Game);
}

// The user pause is the game's pause flag, the system pause its pause lock.
TEST_F(scriptOneValueCommands, PauseSetsOrClearsTheKindsItNames) {
    // Without a second word the user pause alone is meant, "sys" means the system pause alone, and
    // "all" means both. Each kind a line should change starts at the opposite value, so a command
    // that did nothing would fail its row.
    const struct {
        bool           userBefore, systemBefore;
        const wchar_t* line;
        bool           user, system;
    } cases[] = {
        {true, true, L"pause", false, true},
        {false, false, L"pause true", true, false},
        {false, false, L"pause on all", true, true},
        {true, true, L"pause false sys", true, false},
        {false, false, L"pause 1 sys", false, true},
        {true, true, L"pause false all", false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(ToUTF8(c.line));
        // The rows share one game, so both kinds are set afresh instead of being inherited from
        // the row before.
        game().SetPaused(c.userBefore);
        game().SetPauseLock(c.systemBefore);
        EXPECT_EQ(Run(c.line), RV3ScriptCommand::kDone);
        // The two flags are reported separately: after "pause 1 sys" the game is locked, yet
        // IsPaused is still false.
        EXPECT_EQ(game().GetGameTime().IsPaused(), c.user);
        EXPECT_EQ(game().GetGameTime().IsPauseLocked(), c.system);
    }
}

TEST_F(scriptOneValueCommands, TheBuildSwitchesTakeTheSixBooleanWordsInAnyCase) {
    const struct {
        const wchar_t* word;
        bool           value;
    } words[] = {{L"on", true}, {L"1", true}, {L"TRUE", true}, {L"True", true},
                 {L"Off", false}, {L"0", false}, {L"FALSE", false}, {L"off", false}};
    const struct {
        const wchar_t* name;
        uint32_t       unlock;
    } switches[] = {{L"buildcatapults", KVWorldRules::kUnlockCatapults},
                    {L"buildtriremes", KVWorldRules::kUnlockTriremes},
                    {L"buildphalangites", KVWorldRules::kUnlockPhalangites}};
    for (const auto& s : switches)
        for (const auto& w : words) {
            SCOPED_TRACE(ToUTF8(s.name) + " " + ToUTF8(w.word));
            // Starts from the opposite of the expected value, so the check passes only if the
            // command really switched it.
            game().SetCanBuild(s.unlock, !w.value);
            EXPECT_EQ(Run(std::wstring(s.name) + L" " + w.word), RV3ScriptCommand::kDone);
            EXPECT_EQ(game().CanBuild(s.unlock), w.value);
        }
}

TEST_F(scriptOneValueCommands, GoldIsAddedToTheBaseIncomeAndHeldToTheIntegerRange) {
    KVEntityFaction& player = *game().GetFaction(1);
    player.SetBaseIncome(100);
    EXPECT_EQ(Run(L"awardgold -250"), RV3ScriptCommand::kDone);
    EXPECT_EQ(player.GetBaseIncome(), -150);
    player.SetBaseIncome(0);
    // The sum would be 4000000000, above INT32_MAX (2147483647), so the second award stops at that
    // limit instead of wrapping round to a negative income.
    Run(L"awardgold 2000000000");
    Run(L"awardgold 2000000000");
    EXPECT_EQ(player.GetBaseIncome(), INT32_MAX);
    // From INT32_MAX the first award gives -1. The second would give -2147483649, one below
    // INT32_MIN, and is held there.
    Run(L"awardgold -2147483648");
    Run(L"awardgold -2147483648");
    EXPECT_EQ(player.GetBaseIncome(), INT32_MIN);
    EXPECT_EQ(game().GetFaction(0)->GetBaseIncome(), 0) << "only the player's faction";
}

TEST_F(scriptOneValueCommands, TheAutosaveReportTellsTheSecondsLeftOrThatTheSaveIsDue) {
    // Five minutes make the 300 seconds from which the counted time is taken: 300 - 120.75 =
    // 179.25, reported as 179. An infinite count is past any interval, so the save is due.
    host.GetSettings().AutoSaveFrequencyMinutes = 5;
    const struct {
        double      counted;
        const char* text;
    } cases[] = {
        {0.0, "300 seconds left."},
        {120.75, "179 seconds left."},
        {std::numeric_limits<double>::infinity(), "Saving right now!"},
    };
    for (const auto& c : cases) {
        game().SetAutosaveTimer(c.counted);
        std::wstringstream log;
        RV3Script* script = CreateScript(L"");
        // The script owns this stream, but the buffer belongs to log, which is why the text can be
        // read from log once the command has run.
        script->SetLog(std::make_unique<std::wostream>(log.rdbuf()));
        EXPECT_EQ(CreateCommand(L"autosavereport")->Execute(0.0f, 0.0f, script), RV3ScriptCommand::kDone);
        EXPECT_EQ(ToUTF8(log.str()), std::string(c.text) + "\n");
    }
}

// Entries on the 0..255 scale, widened by 257 so that 255 is full intensity.
TEST_F(scriptOneValueCommands, SetGammaHandsTheDisplayTheRampOfTheFactor) {
    gfx9::Device* device = host.GetDisplay()->GetDevice();
    ASSERT_NE(device, nullptr);
    // An entry is index times factor, cut to a whole number and held to 255: 255 * 0.5 = 127.5
    // gives 127, and 128 * 2 = 256 gives 255. A negative product also comes out as 255, not 0, as
    // the "-1" row at index 1 shows.
    const struct {
        const wchar_t* factor;
        uint32_t       index;
        uint32_t       value;  // 0..255
    } cases[] = {
        {L"1", 0, 0},     {L"1", 1, 1},      {L"1", 254, 254}, {L"1", 255, 255}, {L"2", 2, 4},
        {L"2", 127, 254}, {L"2", 128, 255},  {L"0.5", 255, 127}, {L"-1", 0, 0}, {L"-1", 1, 255},
        {L"1e30", 1, 255},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(ToUTF8(c.factor) + " at " + std::to_string(c.index));
        EXPECT_EQ(Run(std::wstring(L"setgamma ") + c.factor), RV3ScriptCommand::kDone);
        // Read back from the device, so the test covers the handing over as well as the
        // arithmetic. The three colours must carry the same curve.
        gfx9::D3DGAMMARAMP ramp{};
        device->GetGammaRamp(0, &ramp);
        // Multiplying by 257 spreads 0..255 evenly over the 16-bit range: 127 becomes 32639 and
        // 255 becomes 65535.
        EXPECT_EQ(ramp.red[c.index], c.value * 257);
        EXPECT_EQ(ramp.green[c.index], ramp.red[c.index]);
        EXPECT_EQ(ramp.blue[c.index], ramp.red[c.index]);
    }
}

TEST_F(scriptOneValueCommands, TheSystemPanelIsNoneHereAndTheLineStillSucceeds) {
    EXPECT_EQ(Run(L"launchwei"), RV3ScriptCommand::kDone);
}

// Without a game the commands that act on one answer Failed and the script goes on.
TEST(scriptOneValueCommandsWithoutAGame, TheCommandsThatNeedAGameAnswerFailed) {
    // The fixture above cannot serve here, since its constructor expects loadglobals to succeed,
    // which takes a game. The commands are therefore registered by hand on a host of its own.
    scriptstest::ScriptTestHost bare;
    RegisterScriptCommands(bare.GetScriptManager());
    bare.AdoptGame(nullptr);
    bare.game = nullptr;
    RV3ScriptManager& scripts = bare.GetScriptManager();
    // Each line carries values its reader accepts, so kFailed comes from executing the command and
    // not from reading it. A command that comes to depend on the game belongs in this list.
    for (const wchar_t* line :
         {L"awardgold 5", L"pause true", L"timerate 0", L"clipping on", L"wait 1", L"setgamephase game",
          L"buildcatapults true", L"loadglobals", L"autosavereport", L"debugfontsize 14", L"fog on", L"fadefog 0 1",
          L"changeseason 1", L"setday 3", L"setboundary -message ''", L"clearboundary", L"draw on grid"}) {
        SCOPED_TRACE(ToUTF8(line));
        EXPECT_EQ(scripts.CreateCommand(line)->Execute(0.0f, 0.0f, scripts.CreateScript(L"", L"t")),
                  RV3ScriptCommand::kFailed);
    }
}

}  // namespace
