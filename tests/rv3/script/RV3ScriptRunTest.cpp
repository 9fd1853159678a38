/*
 * Runs whole scripts and checks what their commands did, in which order and with which times.
 * Scripts are queued from text, from a file or through the console script; nothing in them runs
 * until Think updates the manager or a test calls Run on one script. Probe commands record their
 * tag and the two times they were given, and the tests compare that record, the console lines and
 * the number of scripts left. The console store and the profiler are shared by the whole process,
 * so tests that change their settings put them back.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "ScriptTestSupport.h"
#include "platform/ShellOpen.h"
#include "rv3/core/RV3Profiler.h"
#include "rv3/gui/RV3ConsoleState.h"
#include "rv3/script/RV3LogDeferred.h"

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using scripttest::ProbeRun;
using scripttest::ProbeRuns;
using scripttest::ScriptTest;

namespace {

class script_run : public ScriptTest {
protected:
    // Appends each line to the console script, as the console window does.
    void Type(std::initializer_list<const wchar_t*> lines) {
        // A blank or comment line gives no command and is skipped. Lines are parsed here, before
        // any of them runs, so a bad argument throws out of Type instead of reaching the console
        // log.
        for (const wchar_t* line : lines)
            if (auto command = Manager().CreateCommand(line)) Manager().GetConsoleScript().AppendCommand(std::move(command));
    }
};

TEST_F(script_run, ABlockedCommandRunsAgainWithEachUpdatesTimesAndHoldsBackTheRest) {
    // The first probe blocks twice and finishes on its third run; "after" then runs in that same
    // update with the same times, 18 and 36.
    Manager().CreateScript(L"probe wait block2; probe after", L"s");
    Manager().Think(16.0f, 32.0f);
    // A game time of zero does not skip the blocked command; it is still asked again.
    Manager().Think(17.0f, 0.0f);
    EXPECT_THAT(ProbeRuns(), ElementsAre(ProbeRun{L"wait", 16, 32}, ProbeRun{L"wait", 17, 0}));
    Manager().Think(18.0f, 36.0f);
    EXPECT_THAT(ProbeRuns(), ElementsAre(ProbeRun{L"wait", 16, 32}, ProbeRun{L"wait", 17, 0}, ProbeRun{L"wait", 18, 36},
                                         ProbeRun{L"after", 18, 36}));
    EXPECT_EQ(ScriptCount(), 0u) << "the script ran out and went in the same pass";
}

TEST_F(script_run, AFailureIsOneLogLineAndFlaggedCommandsGetTheirLastRun) {
    // Probe a reports failure without throwing, so the script goes on and logs nothing. Probe b
    // throws, which ends the script. What is pending is then b, c and d, and the flagged ones, b
    // and d, run once with both times zero.
    Manager().CreateScript(L"probe a fail; !probe b throw; probe c; !probe d", L"s");
    Manager().Think(10.0f, 20.0f);
    EXPECT_THAT(ProbeRuns(), ElementsAre(ProbeRun{L"a", 10, 20}, ProbeRun{L"b", 10, 20}, ProbeRun{L"b", 0, 0},
                                         ProbeRun{L"d", 0, 0}))
        << "the failed command is still pending, so its flag gives it a last run; c never runs";
    // Probe b throws in its last run too, which gives the second line, and that does not keep d
    // from its own last run.
    EXPECT_THAT(ConsoleLines(), ElementsAre(L"scriptman: probe b failed", L"scriptman: probe b failed"));
    EXPECT_EQ(ScriptCount(), 0u);
}

TEST_F(script_run, ScriptsStartedDuringAPassRunInThatPass) {
    const std::string file = std::string(KESTRION_TEST_HOME) + "/next.gsc";
    std::ofstream(file) << "probe loaded\n";
    Manager().CreateScript(L"load " + ToWide(file) + L" loaded; probe first", L"s");
    Manager().Think(1.0f, 1.0f);
    // The load command just queues the new script behind the running one, so "first" is recorded
    // before "loaded".
    EXPECT_THAT(ProbeRuns(), ElementsAre(ProbeRun{L"first", 1, 1}, ProbeRun{L"loaded", 1, 1}));
    EXPECT_EQ(ScriptCount(), 0u);
}

// A script started by a script that the same update started waits for the
// next update: the file that loads itself does two rounds an update (the
// waiting copy, then the copy it starts) instead of holding the update for ever.
TEST_F(script_run, AScriptThatLoadsItselfCannotHoldAnUpdateForEver) {
    const std::string file = std::string(KESTRION_TEST_HOME) + "/loop.gsc";
    std::ofstream(file) << "probe loop\nload " << file << "\n";
    Manager().CreateScript(L"load " + ToWide(file), L"start");
    for (std::size_t update = 1; update <= 3; ++update) {
        Manager().Think(1.0f, 1.0f);
        // The first update runs the starter and one copy, giving 1 probe. Each later update runs
        // the waiting copy and the one it starts, adding 2, so the totals are 1, 3 and 5.
        EXPECT_EQ(ProbeRuns().size(), 2 * update - 1);
        EXPECT_EQ(ScriptCount(), 1u) << "one copy waits for the next update";
    }
}

// A file that loads itself three times would triple its copies every
// update; the copies stop at the bound, and each start refused is a log line
// naming it.
TEST_F(script_run, ScriptsThatMultiplyStopAtTheBoundOfRunningScripts) {
    const std::string file = std::string(KESTRION_TEST_HOME) + "/triple.gsc";
    // The long delay keeps each copy alive after its three loads; without it copies would finish
    // and the count would not build up to the bound.
    std::ofstream(file) << "load " << file << "\nload " << file << "\nload " << file << "\ndelay 1000\n";
    Manager().LoadScriptFile(ToWide(file));
    for (int update = 0; update < 8; ++update) {
        Manager().Think(1.0f, 1.0f);
        ASSERT_LE(ScriptCount(), RV3ScriptManager::kMaxRunningScripts) << "update " << update;
    }
    const std::vector<std::wstring> lines = ConsoleLines();
    ASSERT_FALSE(lines.empty());
    EXPECT_THAT(lines.back(), HasSubstr(L"was not started: 256 scripts are running, the most that may run at once."));
    while (ScriptCount() < RV3ScriptManager::kMaxRunningScripts) Manager().CreateScript(L"delay 1000", L"filler");
    // The loop above fills any free places, so this start meets a full list. A direct call gets an
    // exception, whereas a load inside a script ends as a log line.
    EXPECT_THROW(Manager().CreateScript(L"probe late", L"late"), RV3ScriptException);
}

// Once an update has run the most commands it runs, every script left, the
// console's included, takes up where it stopped in the next update.
TEST_F(script_run, OneUpdateRunsAtMostTheBoundOfCommands) {
    // Empty text gives a script without commands. The pointer is used while no update runs, as an
    // update would remove a script that has run out.
    RV3Script* longest = Manager().CreateScript(L"", L"long");
    for (uint32_t i = 0; i < RV3ScriptManager::kMaxStepsPerUpdate + 3; ++i)
        longest->AppendCommand(Manager().CreateCommand(L"probe long"));
    Manager().CreateScript(L"probe second", L"second");
    Type({L"probe typed"});
    Manager().Think(1.0f, 1.0f);
    EXPECT_EQ(ProbeRuns().size(), RV3ScriptManager::kMaxStepsPerUpdate);
    // The long script has 3 commands left and the second has not begun. The console script is not
    // part of this count.
    EXPECT_EQ(ScriptCount(), 2u);
    EXPECT_THAT(ConsoleLines(), ElementsAre(L"scriptman: 10000 script commands ran in this update, the most one "
                                            L"update runs; the rest wait for the next."));
    Manager().Think(1.0f, 1.0f);
    // The rest is 3 from the long script, 1 from the second and 1 typed, hence 5 more.
    EXPECT_EQ(ProbeRuns().size(), RV3ScriptManager::kMaxStepsPerUpdate + 5);
    const std::vector<std::wstring> tags = ProbeTags();
    EXPECT_THAT(std::vector<std::wstring>(tags.end() - 5, tags.end()),
                ElementsAre(L"long", L"long", L"long", L"second", L"typed"));
    EXPECT_EQ(ScriptCount(), 0u);
    // The second update stayed below the bound, so it added no warning.
    EXPECT_EQ(ConsoleLines().size(), 1u);
}

TEST_F(script_run, TheConsoleScriptAlwaysWaitsAndDropsWhatFollowsAFailure) {
    Type({L"probe one", L"!probe two throw", L"probe three"});
    // Run answers kBlocked even with nothing left to do. A finished script is removed by the
    // manager, and the console script has to stay for the next typed line.
    EXPECT_EQ(Manager().GetConsoleScript().Run(5.0f, 5.0f), RV3ScriptCommand::kBlocked);
    EXPECT_TRUE(Manager().GetConsoleScript().GetCommands().Empty());
    EXPECT_THAT(ProbeRuns(), ElementsAre(ProbeRun{L"one", 5, 5}, ProbeRun{L"two", 5, 5}))
        << "a flagged command the console drops gets no last run";
    EXPECT_THAT(ConsoleLines(), ElementsAre(L"probe two failed")) << "console lines carry no prefix";
    Manager().Think(1.0f, 1.0f);
    EXPECT_EQ(Manager().GetConsoleScript().Run(1.0f, 1.0f), RV3ScriptCommand::kBlocked);
}

TEST_F(script_run, IfElseEndifSkipWithoutNesting) {
    struct Case {
        const wchar_t*            setup;
        std::vector<std::wstring> ran;
    };
    // A condition is compared with the last answer as a whole, so "Yes|No" does not match a plain
    // Yes, and with no answer yet "if Yes" fails. A failed if skips to the next else or endif,
    // even one of an inner if, which is why B runs in the fourth case. Without an endif the skip
    // reaches the end of the script. An else that is reached while running skips to the endif.
    const Case cases[] = {
        {L"if Yes; probe A; else; probe B; endif; probe C", {L"B", L"C"}},
        {L"fileexists .; if Yes; probe A; else; probe B; endif; probe C", {L"A", L"C"}},
        {L"fileexists no-such-thing; if No; probe A; else; probe B; endif; probe C", {L"A", L"C"}},
        {L"fileexists .; if No; if Yes; probe A; endif; probe B; endif; probe C", {L"B", L"C"}},
        {L"fileexists .; if Yes|No; probe A; endif; probe B", {L"B"}},
        {L"if Yes; probe A; probe B", {}},
        {L"else; probe A; endif; probe B", {L"B"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(ToUTF8(c.setup));
        ProbeRuns().clear();
        Manager().CreateScript(c.setup, L"flow");
        Manager().Think(1.0f, 1.0f);
        EXPECT_EQ(ProbeTags(), c.ran);
        EXPECT_EQ(ScriptCount(), 0u);
    }
}

TEST_F(script_run, DelayCountsGameTimeDownAndNeverEndsWhilePaused) {
    RV3Script* script = Manager().CreateScript(L"delay 100; probe done", L"d");
    std::vector<int> answers;
    // The second time is the one counted: 100 falls to 60, then 20, then below zero, so the third
    // run ends the delay and goes on to the probe. Run alone does not remove the finished script.
    for (int i = 0; i < 3; ++i) answers.push_back(script->Run(16.0f, 40.0f));
    EXPECT_THAT(answers, ElementsAre(2, 2, 0));

    Manager().CreateScript(L"delay 1; probe paused", L"p");
    // Fifty updates pass 800 of the first time but none of the second, so even a delay of 1 stays.
    for (int i = 0; i < 50; ++i) Manager().Think(16.0f, 0.0f);
    EXPECT_THAT(ProbeTags(), ElementsAre(L"done"));
    EXPECT_EQ(ScriptCount(), 1u) << "the finished script went at the first update, the paused one stays";
}

TEST_F(script_run, KillscriptAndBlockonscriptActWithinOnePass) {
    Manager().CreateScript(L"probe v1 block", L"victim");
    Manager().CreateScript(L"blockonscript victim; probe released", L"waiter");
    Manager().CreateScript(L"killscript victim; probe killer", L"killer");
    Manager().CreateScript(L"!probe v2; probe v2 block", L"victim");
    // Scripts take their turns in the order they were created. The waiter finds its victim still
    // there and blocks. The killer then ends both victims; the second has not had its turn, so
    // "v2" comes from its flagged command on removal, before the killer's own probe. The waiter
    // sees the change in the next update.
    Manager().Think(1.0f, 1.0f);
    EXPECT_THAT(ProbeTags(), ElementsAre(L"v1", L"v2", L"killer"))
        << "killscript ends both victims; the second's flagged command runs once more as it goes";
    Manager().Think(1.0f, 1.0f);
    EXPECT_THAT(ProbeTags(), ElementsAre(L"v1", L"v2", L"killer", L"released"));
    EXPECT_EQ(ScriptCount(), 0u);

    // A script that names itself is not cut off: its next command still runs.
    Manager().CreateScript(L"killscript self; probe survivor", L"self");
    Manager().Think(1.0f, 1.0f);
    EXPECT_EQ(ProbeTags().back(), L"survivor");
}

TEST_F(script_run, LogLinesCarryThePrefixesOfTheirChain) {
    const std::string file = std::string(KESTRION_TEST_HOME) + "/echo.gsc";
    std::ofstream(file) << "echo \"from a file\"\n";
    Manager().LoadScriptFile(ToWide(file));
    Manager().CreateScript(L"echo x; echo ''", L"text");
    Type({L"echo typed"});
    Manager().Think(1.0f, 1.0f);
    // A script from a file adds its path after the manager's prefix, and one from text adds
    // nothing. An empty echo still makes a line, holding just the prefix.
    EXPECT_THAT(ConsoleLines(), ElementsAre(L"scriptman: " + ToWide(file) + L": from a file", L"scriptman: x",
                                            L"scriptman: ", L"typed"));

    std::wostream& log = Manager().GetLog();
    log.flush();
    // The line break splits this into two stored lines, and the flush stores "two" without a break
    // of its own: 4 + 2 = 6.
    log << L"one\ntwo";
    log.flush();
    log.flush();
    EXPECT_EQ(ConsoleLines().size(), 6u) << "a flush with nothing new stores nothing";
    EXPECT_EQ(ConsoleLines().back(), L"scriptman: two");

    // The deferred log is given the address of the pointer, so the pointer is declared first and
    // outlives it. While it holds no stream, written text is dropped without an error.
    std::unique_ptr<std::wostream> empty;
    RV3LogDeferred orphan(&empty, L"lost: ");
    orphan << L"nowhere" << std::endl;
    EXPECT_EQ(ConsoleLines().size(), 6u);
}

TEST_F(script_run, TheConsoleStoreKeepsTheLastScrollbackLines) {
    RV3ConsoleState& state = RV3ConsoleState::Get();
    const uint32_t saved = state.scrollbackSize;
    // The new size is a queued command like the echoes, so it takes effect before the first of
    // them is stored.
    Type({L"setscrollback 3", L"echo 1", L"echo 2", L"echo 3", L"echo 4", L"echo 5"});
    Manager().Think(1.0f, 1.0f);
    EXPECT_THAT(ConsoleLines(), ElementsAre(L"3", L"4", L"5"));
    // The checks above do not leave the test on failure, so this line is reached and later tests
    // get their old size back.
    state.scrollbackSize = saved;
}

TEST_F(script_run, ConsoleAndDiagnosticCommandsDoTheirWork) {
    Type({L"commands", L"debug ON"});
    Manager().Think(1.0f, 1.0f);
    std::vector<std::wstring> lines = ConsoleLines();
    // The commands list gives 29 sorted names and debug adds one line. Registering another command
    // changes this count and the positions used below.
    ASSERT_EQ(lines.size(), 30u);
    EXPECT_TRUE(std::is_sorted(lines.begin(), lines.begin() + 29));
    EXPECT_EQ(lines[0], L"addwindow");
    EXPECT_EQ(lines[28], L"windowanimationplay");
    EXPECT_EQ(lines[29], scripttest::EngineText(44));
    EXPECT_EQ(app.GetDebug(), 1);

    // Recording lets the test read which targets were handed to the shell. The program path is not
    // among them; the web address is.
    plat::SetShellOpenRecording(true);
    plat::ClearRecordedShellOpens();
    Type({L"launchbrowser /usr/bin/xterm", L"launchbrowser https://example.org -quit"});
    Manager().Think(1.0f, 1.0f);
    EXPECT_THAT(plat::RecordedShellOpens(), ElementsAre("https://example.org"));
    EXPECT_TRUE(app.GetQuit());

    // An empty key is accepted when the line is read and fails when it runs, so the echo already
    // queued behind it is dropped and no shortcut is stored.
    Type({L"bind '' 'echo x'", L"echo dropped"});
    Manager().Think(1.0f, 1.0f);
    EXPECT_EQ(ConsoleLines().back(), L"No keycode specified!") << "the key fails when the command runs";
    EXPECT_TRUE(Manager().GetShortcuts().empty());

    Manager().CreateScript(L"crash; probe never", L"c");
    // Unlike a throwing probe, crash is not turned into a log line: its exception leaves Think,
    // and the probe behind it does not run.
    EXPECT_THROW(Manager().Think(1.0f, 1.0f), RV3Exception);
    EXPECT_TRUE(ProbeRuns().empty());
    EXPECT_EQ(ScriptCount(), 1u) << "the crash stays pending";
    // The pending crash would be raised again by another update, so the script is emptied.
    Manager().GetScripts().Begin()->ClearCommands();
}

TEST_F(script_run, ProfilerRequestsFollowTheRecordingState) {
    RV3Profiler& profiler = RV3Profiler::Instance();
    const int32_t saved = profiler.GetMode();
    struct Case {
        int32_t        before;
        const wchar_t* line;
        int32_t        after;
    };
    // The commands place requests and do not start or stop a recording themselves. "on" replaces a
    // pending stop but leaves a running recording alone. "off" acts on a running recording; a
    // pending start stays as it is.
    const Case cases[] = {
        {RV3Profiler::kOff, L"profiler on", RV3Profiler::kStartRequested},
        {RV3Profiler::kStartRequested, L"profiler on", RV3Profiler::kStartRequested},
        {RV3Profiler::kStopRequested, L"profiler on", RV3Profiler::kStartRequested},
        {RV3Profiler::kRecording, L"profiler on", RV3Profiler::kRecording},
        {RV3Profiler::kRecording, L"profiler off", RV3Profiler::kStopRequested},
        {RV3Profiler::kStartRequested, L"profiler off", RV3Profiler::kStartRequested},
        {RV3Profiler::kOff, L"profiler off", RV3Profiler::kOff},
    };
    for (const Case& c : cases) {
        // Sets the state by hand, so no row depends on the row before.
        profiler.SetMode(c.before);
        Type({c.line});
        Manager().GetConsoleScript().Run(1.0f, 1.0f);
        EXPECT_EQ(profiler.GetMode(), c.after) << c.before << " " << ToUTF8(c.line);
    }
    profiler.SetMode(saved);
}

}  // namespace
