// The subtask base: its fields in the element, its prerequisites, how it
// completes (holds, repeats, scripts, the manager's changes) and its status line.

#include <fstream>
#include <iterator>

#include "QuestTestSupport.h"
#include "game/quests/KVQuestSubTaskCounted.h"
#include "game/quests/KVQuestSubTaskIncremental.h"
#include "game/quests/KVQuestSubTaskSimple.h"
#include "rv3/script/RV3Script.h"
#include "rv3/script/RV3ScriptCommandEcho.h"
#include "rv3/script/RV3ScriptManager.h"

namespace questtest {
namespace {

using QuestSubTaskFields = QuestTest;

// Every field the element leaves out is either reset or written back in a fixed way. The object is
// filled with other values first, so that a read which merely skipped missing elements would be
// noticed.
TEST_F(QuestSubTaskFields, AnElementWithOnlyANameReadsTheDefaultsAndWritesTheAlwaysWrittenFields) {
    KVQuestSubTaskSimple subtask;
    subtask.optional = subtask.repeatable = subtask.hidden = true;
    // The three pointers are the objective, task and subtask the path leads to. They stay null
    // until Start resolves the path.
    subtask.requirements.push_back({nullptr, nullptr, nullptr, L"old"});
    subtask.status = 7;
    Read(subtask, "<s><name>ford</name></s>");
    EXPECT_EQ(subtask.name, L"ford");
    EXPECT_TRUE(subtask.scriptcompleted.empty() && subtask.scripthelp.empty());
    EXPECT_EQ(subtask.daystohold, 0.0f);
    EXPECT_FALSE(subtask.optional || subtask.repeatable || subtask.hidden) << "the flags take their default";
    EXPECT_TRUE(subtask.requirements.empty());
    EXPECT_EQ(subtask.status, 0);
    // The name, both scripts and the hold are written even when empty or zero. Flags at their
    // default, an empty requirement list and a status of 0 leave no element.
    EXPECT_EQ(Write(subtask),
              "<s><name>ford</name><scriptcompleted></scriptcompleted><scripthelp></scripthelp>"
              "<daystohold>0</daystohold></s>");
}

TEST_F(QuestSubTaskFields, EveryFieldRoundTripsInElementOrder) {
    KVQuestSubTaskSimple subtask;
    const std::string element =
        "<s><name>ford</name><scriptcompleted>echo won</scriptcompleted><scripthelp>echo how</scripthelp>"
        "<daystohold>2.5</daystohold><optional>true</optional><repeatable>true</repeatable><hidden>true</hidden>"
        "<requires>a</requires><requires>a.b.c</requires><status>QuestTestStatus</status></s>";
    Read(subtask, element);
    EXPECT_EQ(subtask.status, GameIndex("QuestTestStatus"));
    KVQuestSubTaskSimple again;
    // Reads back what was written into a second object. Equal writes show that the form is stable,
    // and the checks below show that the hold and the flags really came through it.
    Read(again, Write(subtask));
    EXPECT_EQ(Write(again), Write(subtask));
    // 2.5 has an exact binary form, so comparing with == is sound here.
    EXPECT_EQ(again.daystohold, 2.5f);
    EXPECT_TRUE(again.optional && again.repeatable && again.hidden);
}

TEST_F(QuestSubTaskFields, RequirementsReadInDocumentOrderAndASecondReadReplacesThem) {
    KVQuestSubTaskSimple subtask;
    // Paths of one part and of three parts are kept as plain text in one list. Reading does not
    // look them up.
    Read(subtask, "<s><name>n</name><requires>first</requires><requires>o.t.s</requires><requires>third</requires></s>");
    std::vector<std::wstring> paths;
    for (const auto& location : subtask.requirements) paths.push_back(location.path);
    EXPECT_EQ(paths, (std::vector<std::wstring>{L"first", L"o.t.s", L"third"}));
    Read(subtask, "<s><name>n</name><requires>only</requires></s>");
    ASSERT_EQ(subtask.requirements.size(), 1u);
    EXPECT_EQ(subtask.requirements.front().path, L"only");
    // Reading stores the path only, and nothing is resolved before Start.
    EXPECT_EQ(subtask.requirements.front().subtask, nullptr);
}

TEST_F(QuestSubTaskFields, ANamelessElementFailsBeforeTheFamilyFieldsAreRead) {
    // A missing name and an empty one are refused alike. The base reads the name before the
    // counted fields, so the 5 never arrives and numtotal keeps its default of 1.
    for (const char* element : {"<s><numtotal>5</numtotal></s>", "<s><name></name><numtotal>5</numtotal></s>"}) {
        SCOPED_TRACE(element);
        KVQuestSubTaskCounted subtask;
        EXPECT_EQ(MessageOf([&] { Read(subtask, element); }), "Subtasks must have a name.");
        EXPECT_EQ(subtask.numtotal, 1u) << "numtotal was never read";
    }
}

TEST_F(QuestSubTaskFields, AStatusNameTheTableLacksRaisesTheTablesError) {
    KVQuestSubTaskSimple subtask;
    std::string expected;
    try {
        // The expected message comes from the table's own failed lookup, which shows that the
        // subtask's reader passes that error on unchanged.
        GetLanguage(kLanguageKV).GetIndex("NoSuchStatus");
    } catch (const RV3LanguageException& error) {
        expected = error.what();
    }
    // Guards against a lookup that succeeds, which would leave nothing to compare with.
    ASSERT_FALSE(expected.empty());
    EXPECT_EQ(MessageOf([&] { Read(subtask, "<s><name>n</name><status>NoSuchStatus</status></s>"); }), expected);
}

using QuestSubTaskRequirements = QuestTest;

TEST_F(QuestSubTaskRequirements, StartResolvesEachPathAndRequirementsFollowWhatResolved) {
    Objective other;
    Task otherTask;
    KVQuestSubTaskSimple done;
    // Link gives the subtask its data record, which the next line already needs.
    Link(done, L"done");
    static_cast<KVQuestSubTaskSimpleData*>(done.data)->complete = true;
    // The answers the manager gives, one for each depth of path, and one for a path it knows but
    // which leads to nothing.
    manager->paths = {{L"objective", {&other, nullptr, nullptr}},
                      {L"objective.task.", {&other, &otherTask, nullptr}},
                      {L"o.t.done", {&objective, &task, &done}},
                      {L"nothing", {nullptr, nullptr, nullptr}}};
    KVQuestSubTaskSimple subtask;
    Link(subtask);
    EXPECT_TRUE(subtask.RequirementsMet()) << "no requirements";
    for (const wchar_t* path : {L"objective", L"objective.task.", L"o.t.done", L"nothing"})
        subtask.requirements.push_back({nullptr, nullptr, nullptr, path});
    subtask.Start();
    // The entries keep their order: the first now points at its objective, and the last,
    // "nothing", was looked up without an error and still points nowhere.
    EXPECT_EQ(subtask.requirements.front().objective, &other);
    EXPECT_EQ(subtask.requirements.back().objective, nullptr);

    struct Case {
        bool objectiveComplete, taskComplete, subtaskDone, met;
    };
    // All three resolved entries must be complete, and each later row takes one away. The first
    // row is met with "nothing" in the list, so an entry that resolved to nothing holds no subtask
    // back.
    for (const Case c : {Case{true, true, true, true}, Case{false, true, true, false}, Case{true, false, true, false},
                         Case{true, true, false, false}}) {
        other.complete = c.objectiveComplete;
        otherTask.complete = c.taskComplete;
        done.data->complete = c.subtaskDone;
        EXPECT_EQ(subtask.RequirementsMet(), c.met) << c.objectiveComplete << c.taskComplete << c.subtaskDone;
    }
    // A resolved task is what counts for its entry, not its objective's state.
    other.complete = false;
    // Removes the entry that names the objective alone. What stays is the task's entry, whose
    // objective is not complete, and it still counts as met.
    subtask.requirements.erase(subtask.requirements.begin());
    otherTask.complete = true;
    done.data->complete = true;
    EXPECT_TRUE(subtask.RequirementsMet());

    // Unlike "nothing", this path is not known to the manager at all, and Start raises an error
    // for it.
    subtask.requirements.push_back({nullptr, nullptr, nullptr, L"unknown"});
    EXPECT_EQ(MessageOf([&] { subtask.Start(); }), "Couldn't find objective 'unknown'");
}

using QuestSubTaskCompletion = QuestTest;

TEST_F(QuestSubTaskCompletion, AHoldStartsOnTheFirstCompleteAndCompletesOnItsDay) {
    KVQuestSubTaskSimple subtask;
    Link(subtask);
    subtask.daystohold = 2.0f;
    auto& record = *static_cast<KVQuestSubTaskSimpleData*>(subtask.data);
    // The condition itself is met from here on. Complete decides whether that finishes the subtask
    // at once or starts a hold.
    record.accomplished = true;
    SetDay(10.0f);
    subtask.Complete();
    // Day 10 plus 2 days to hold gives 12. The first Complete only sets this date and enters the
    // subtask in the manager's hold list.
    EXPECT_EQ(record.completiondate, 12.0f);
    EXPECT_FALSE(record.complete);
    EXPECT_EQ(manager->Holds(subtask), 1);

    SetDay(11.0f);
    record.accomplished = false;
    subtask.CancelHold();
    EXPECT_EQ(record.completiondate, 0.0f) << "the condition was lost";
    EXPECT_EQ(manager->Holds(subtask), 0);

    record.accomplished = true;
    subtask.Complete();
    // Day 11 plus 2 gives 13: the day already held before the loss does not count.
    EXPECT_EQ(record.completiondate, 13.0f) << "a new hold from today";
    // Just short of 13, so Complete changes nothing. Reaching the date exactly is enough, as the
    // next step shows.
    SetDay(12.9f);
    subtask.Complete();
    EXPECT_FALSE(record.complete);
    SetDay(13.0f);
    subtask.Complete();
    EXPECT_TRUE(record.complete);
    EXPECT_EQ(manager->Holds(subtask), 0);
    // The task is checked once, at the completion, and not when a hold starts or is cancelled.
    EXPECT_EQ(task.checks, 1);
}

// A fresh record is at date 0 whether or not it is accomplished: only a
// date above 0 is a hold that ran when the game was saved.
TEST_F(QuestSubTaskCompletion, AnAccomplishedFreshRecordIsHeldOnceAndLeavesTheHoldListWhenDone) {
    KVQuestSubTaskCounted subtask;
    Link(subtask);
    // With a total of 0 the subtask is accomplished before anything is counted.
    subtask.numtotal = 0;
    subtask.daystohold = 1.0f;
    SetDay(4.0f);
    subtask.Start();
    // Start passed the record over because its date was 0, so this call starts the hold, 4 + 1 =
    // 5, and adds the only entry. Had Start added one too, the count would be 2 and an entry could
    // stay behind after completion.
    subtask.Complete();
    EXPECT_EQ(manager->Holds(subtask), 1);
    SetDay(5.0f);
    subtask.Complete();
    EXPECT_TRUE(subtask.data->complete);
    EXPECT_TRUE(manager->held.empty());
}

TEST_F(QuestSubTaskCompletion, StartTakesUpAHoldThatRanWhenTheGameWasSaved) {
    struct Case {
        float date;
        bool  complete, accomplished;
        long  holds;
    };
    // Only the first row is a running hold: a date above 0, accomplished and not yet complete.
    // Each of the others breaks one of these conditions, the last with a negative date.
    for (const Case c : {Case{3.0f, false, true, 1}, Case{3.0f, true, true, 0}, Case{3.0f, false, false, 0},
                         Case{-1.0f, false, true, 0}}) {
        KVQuestSubTaskSimple subtask;
        Link(subtask);
        subtask.daystohold = 2.0f;
        auto& record = *static_cast<KVQuestSubTaskSimpleData*>(subtask.data);
        record.completiondate = c.date;
        record.complete = c.complete;
        record.accomplished = c.accomplished;
        subtask.Start();
        EXPECT_EQ(manager->Holds(subtask), c.holds) << c.date << c.complete << c.accomplished;
        // The saved date stays, so loading a game does not start the days again.
        EXPECT_EQ(record.completiondate, c.date);
        // This round's subtask is about to end, so its entry must not stay in the list.
        manager->held.clear();
    }
}

TEST_F(QuestSubTaskCompletion, ARepeatableSubtaskResetsAndRunsItsScriptEachTime) {
    KVQuestSubTaskCounted subtask;
    Link(subtask);
    subtask.repeatable = true;
    subtask.scriptcompleted = L"echo won";
    auto& record = *static_cast<KVQuestSubTaskCountedData*>(subtask.data);
    for (int round = 1; round <= 2; ++round) {
        // One is enough, as numtotal is 1 by default. The reset takes it back to 0, so the second
        // round has to count again.
        record.numcompleted = 1;
        subtask.Complete();
        EXPECT_EQ(record.numcompleted, 0u);
        EXPECT_FALSE(record.complete);
        // Each completion has the task checked, although the record never stays complete.
        EXPECT_EQ(task.checks, round);
    }
    // The scripts stay with the session's script manager, so after two rounds there is one for
    // each completion.
    RV3PtrList<RV3Script>& scripts = session.GetScriptManager().GetScripts();
    ASSERT_EQ(scripts.Size(), 2u);
    for (RV3Script& script : scripts) {
        // The name is the subtask's full path, objective, task and subtask, followed by
        // "@complete".
        EXPECT_EQ(script.GetName(), L"o.t.s@complete");
        ASSERT_EQ(script.GetCommands().Size(), 1u);
        auto* echo = dynamic_cast<RV3ScriptCommandEcho*>(&*script.GetCommands().begin());
        // Stops before the pointer is used if the command is of another class.
        ASSERT_NE(echo, nullptr);
        EXPECT_EQ(echo->text, L"won");
    }
}

TEST_F(QuestSubTaskCompletion, ADoneSubtaskIgnoresCompleteAndOnlyATrackedTaskHasTheLogRebuilt) {
    KVQuestSubTaskCounted subtask;
    Link(subtask);
    subtask.scriptcompleted = L"echo won";
    auto& record = *static_cast<KVQuestSubTaskCountedData*>(subtask.data);
    // Nothing has been counted yet, so this Complete finishes nothing, and an untracked task
    // reports no change.
    subtask.Complete();
    EXPECT_EQ(manager->changes, 0) << "not tracked";
    task.tracked = true;
    // For a tracked task the manager hears of a change even when the subtask is not accomplished,
    // as the log shows its progress.
    subtask.Complete();
    EXPECT_EQ(manager->changes, 1) << "tracked, not accomplished";
    record.numcompleted = 1;
    subtask.Complete();
    EXPECT_TRUE(record.complete);
    EXPECT_EQ(manager->changes, 2);
    EXPECT_EQ(task.checks, 1);

    subtask.Complete();
    // The other way to be done: the subtask's own record is set back, but its task is complete,
    // and Complete still does nothing.
    task.complete = true;
    record.complete = false;
    subtask.Complete();
    EXPECT_EQ(manager->changes, 2) << "done: nothing happens";
    EXPECT_EQ(task.checks, 1);
    // One script for the single real completion. The ignored calls added none.
    EXPECT_EQ(session.GetScriptManager().GetScripts().Size(), 1u);
}

// The status line against golden files in tests/data/quests ("status-*.xml");
// KESTRION_WRITE_GOLDEN=1 rewrites them.
class QuestSubTaskStatus : public QuestTest {
protected:
    // The line end added to the markup is part of the golden file. When rewriting, the temporary
    // stream has closed the file before it is read back.
    void ExpectGolden(KVQuestSubTask& subtask, const std::string& name) {
        const std::string path = KESTRION_TEST_DATA_DIR "/quests/status-" + name + ".xml";
        const std::string markup = Text(*subtask.BuildStatusMarkup()) + "\n";
        if (std::getenv("KESTRION_WRITE_GOLDEN")) std::ofstream(path, std::ios::binary) << markup;
        std::ifstream in(path, std::ios::binary);
        EXPECT_EQ(markup, std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>())) << path;
    }
    int32_t Status() const { return GameIndex("QuestTestStatus"); }
};

TEST_F(QuestSubTaskStatus, TheDoneLineFollowsTheStateAndTheHelpScript) {
    struct Case {
        const char* golden;
        bool accomplished, complete, optional;
        const wchar_t* help;
    };
    // Covers the choices behind the done line: finished, accomplished only, and open, the last
    // with and without a help script and as an optional subtask.
    const Case cases[] = {
        {"done", true, true, false, L""},
        {"accomplished", true, false, false, L"echo how"},
        {"help", false, false, false, L"echo how"},
        {"optional", false, false, true, L""},
        {"optional-help", false, false, true, L"echo how"},
        {"plain", false, false, false, L""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.golden);
        KVQuestSubTaskSimple subtask;
        Link(subtask);
        subtask.status = Status();
        subtask.optional = c.optional;
        subtask.scripthelp = c.help;
        // The accomplished flag belongs to the simple subtask's record, hence the cast, while
        // complete is in the base record.
        static_cast<KVQuestSubTaskSimpleData*>(subtask.data)->accomplished = c.accomplished;
        subtask.data->complete = c.complete;
        ExpectGolden(subtask, c.golden);
    }
}

TEST_F(QuestSubTaskStatus, AHelpScriptReachesATextWithoutADoneLine) {
    KVQuestSubTaskSimple subtask;
    Link(subtask);
    // A text without the element for the done line, so the help script has to find its place
    // elsewhere in the markup.
    subtask.status = GameIndex("QuestTestNoDone");
    subtask.scripthelp = L"echo how";
    ExpectGolden(subtask, "no-done-line");
}

TEST_F(QuestSubTaskStatus, TheDaysHeldCountInWholeDays) {
    KVQuestSubTaskSimple subtask;
    Link(subtask);
    subtask.status = Status();
    subtask.daystohold = 2.5f;
    static_cast<KVQuestSubTaskSimpleData*>(subtask.data)->accomplished = true;
    SetDay(10.0f);
    // Starts the hold on day 10, to end at 10 + 2.5 = 12.5.
    subtask.Complete();
    // Now 1.2 days have passed and 1.3 remain, so the line has to turn fractions into whole days.
    SetDay(11.2f);
    ExpectGolden(subtask, "held");
}

TEST_F(QuestSubTaskStatus, CountedAndIncrementalSubtasksShowTheirNumbers) {
    KVQuestSubTaskCounted counted;
    Link(counted);
    counted.status = Status();
    counted.numtotal = 5;
    static_cast<KVQuestSubTaskCountedData*>(counted.data)->numcompleted = 2;
    ExpectGolden(counted, "counted");

    // Progress is shown to the nearest ten percent and stops at 100: 34 becomes 30, 96 goes up to
    // 100 where cutting off would give 90, and 150 is held at 100.
    for (const auto& [progress, shown] : {std::pair{0.34f, "30"}, std::pair{0.96f, "100"}, std::pair{1.5f, "100"}}) {
        KVQuestSubTaskIncremental incremental;
        Link(incremental);
        incremental.status = Status();
        static_cast<KVQuestSubTaskIncrementalData*>(incremental.data)->progress = progress;
        const std::unique_ptr<RV3XMLTree> markup = incremental.BuildStatusMarkup();
        const RV3XMLTree* element = markup->FindChildById(L"progress", true);
        // The id must be found before the element is written out below.
        ASSERT_NE(element, nullptr);
        EXPECT_EQ(Text(*element), std::string("<span id='progress'>") + shown + "</span>") << progress;
    }
}

TEST_F(QuestSubTaskStatus, NoStatusTextGivesAnEmptyTree) {
    KVQuestSubTaskCounted subtask;
    Link(subtask);
    // The status is never set here. The result is still a tree, empty but not null, so a caller
    // can use it without a check.
    const std::unique_ptr<RV3XMLTree> markup = subtask.BuildStatusMarkup();
    EXPECT_TRUE(markup->GetChildren().empty());
    EXPECT_TRUE(markup->GetAttributes().empty());
}

}  // namespace
}  // namespace questtest
