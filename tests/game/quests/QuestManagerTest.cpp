// The quest manager at play: the lookups, linking the quests to their records, regions and
// the registry, the events reaching their kinds, the hold list and the completion of tasks and
// objectives, on a session of three factions whose player is athens.

#include <gtest/gtest.h>

#include <algorithm>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "../session/TestSession.h"
#include "QuestTestSupport.h"
#include "ScopedLanguageTables.h"
#include "game/KVLanguageModule.h"
#include "game/factions/KVEntityFaction.h"
#include "game/map/KVMapRegion.h"
#include "game/quests/KVQuestManager.h"
#include "game/quests/KVQuestObjective.h"
#include "game/quests/KVQuestReward.h"
#include "game/quests/KVQuestRewardKinds.h"
#include "game/quests/KVQuestSubTaskCombat.h"
#include "game/quests/KVQuestSubTaskData.h"
#include "game/quests/KVQuestSubTaskEconomy.h"
#include "game/quests/KVQuestSubTaskPlaces.h"
#include "game/quests/KVQuestTask.h"
#include "game/quests/KVQuestTaskLists.h"
#include "game/session/KVGame.h"
#include "game/session/KVSessionView.h"
#include "game/session/KVTipManager.h"
#include "game/world/KVTagBase.h"
#include "rv3/gui/RV3EntityGUIScene.h"
#include "game/world/KVRenderList.h"
#include "game/world/KVWorldEvents.h"
#include "rv3/3d/mesh/RV3EntityMesh.h"
#include "rv3/3d/shader/RV3ShaderManager.h"
#include "rv3/3d/shader/RV3ShaderParam.h"
#include "rv3/xml/RV3XMLCData.h"
#include "rv3/xml/RV3XMLTree.h"
#include <typeindex>
#include "rv3/core/RV3Exception.h"
#include "rv3/core/RV3Language.h"
#include "rv3/core/RV3LanguageLoader.h"
#include "rv3/script/RV3Script.h"
#include "rv3/script/RV3ScriptManager.h"

namespace {

// The game's own view of its scene: the log lines and the tips' news the session posts there.
struct QuestNewsScene : RV3EntityGUIScene, KVSessionView {
    QuestNewsScene() : RV3EntityGUIScene(nullptr) {}
    // Each line is the sound's number, the word continued where it applies, then the markup, so
    // sound 6 gives a line starting with "6 ". An item without markup still leaves a line, with
    // nothing after the number.
    void AddLogMessage(MessageLogItem item) override {
        lines.push_back(std::to_string(item.sound) + (item.continued ? " continued " : " ") +
                        (item.markup ? questtest::Text(*item.markup) : std::string()));
    }
    // Captions are recorded by QuestSceneEvents instead. This and the empty methods below do
    // nothing, since the tests read only the lines and the news.
    void QueueCaption(const RV3XMLTree&, float) override {}
    // The scene keeps the tag, so the size of the list tells how many tips have been shown.
    void AddNews(std::unique_ptr<KVTagBase> tag) override { news.push_back(std::move(tag)); }
    void UpdateBoundary() override {}
    void ForgetShownRegion() override {}
    void EnterSelectMode() override {}
    void ShowQuest(KVQuestObjective*, KVQuestTask*, bool) override {}
    void ShowArticleByName(const std::string&) override {}
    void CancelOrOpenMenu() override {}
    void ForgetWorld() override {}
    std::vector<std::string>               lines;
    std::vector<std::unique_ptr<KVTagBase>> news;
};

// A game scene's side of the world's news: the captions and the quest window's selections.
struct QuestSceneEvents : questtest::QuestLogEvents {
    // The quests' own messages, each with its sound, are the base's log.
    bool HasGameScene() const override { return true; }
    // The seconds are written with six decimals, so a caption of 8 seconds ends in " for
    // 8.000000", the text the completion test looks for.
    void QueueCaption(const RV3XMLTree& text, float seconds) override {
        std::ostringstream out;
        text.WriteText(*out.rdbuf());
        captions.push_back(out.str() + " for " + std::to_string(seconds));
    }
    // An objective A with task t reads "A.t", and without a task just "A"; " open" follows when
    // the window is to be opened. The objective must not be null.
    void ShowQuest(KVQuestObjective* objective, KVQuestTask* task, bool open) override {
        shown.push_back(objective->name + (task ? L"." + task->name : L"") + (open ? L" open" : L""));
    }
    std::vector<std::string>  captions;
    std::vector<std::wstring> shown;
};

// A reward that records its turn and fails when told to.
struct StepReward : KVQuestReward {
    // The list of steps is held by reference, so a reward may be awarded only while the test's
    // vector still exists.
    StepReward(std::vector<std::wstring>& steps, std::wstring label, bool fails)
        : steps(steps), label(std::move(label)), fails(fails) {}
    void Award(KVQuestTask&) override {
        // The step is noted before the failure is raised, so a failing reward still shows its
        // place in the order.
        steps.push_back(label);
        if (fails) RV3_THROW(RV3Exception, std::wstring(L"Faction not found."), "test");
    }
    std::unique_ptr<RV3XMLTree> BuildCompleteText(KVQuestTask&) override {
        auto text = std::make_unique<RV3XMLTree>();
        text->SetName(L"b");
        text->AddChild(new RV3XMLCData(label));
        return text;
    }
    std::vector<std::wstring>& steps;
    std::wstring label;
    bool fails;
};

// Tests build quests with the helpers, add records where a saved state is wanted and then call
// LinkObjectives, which joins the two. The helpers attach no records themselves, so a quest's data
// is read only after linking.
class QuestManagerTest : public ::testing::Test {
protected:
    QuestManagerTest() {
        static const RV3LanguageModule* const modules[] = {&KVLanguageModule()};
        LoadStringTables(KESTRION_BUILD_DATA_DIR, "English");
        LoadStringTables(KESTRION_BUILD_DATA_DIR, "English", modules);
        quests = game.GetQuestManager();
        // Factions are numbered from 0 in the order the session lists them, so 1 is athens.
        game.GetFactionTable().SetPlayerFactionIndex(1);
        // The new stream writes into the fixture's own buffer, so Console() returns whatever the
        // console script has logged so far.
        session.GetScriptManager().GetConsoleScript().SetLog(std::make_unique<std::wostream>(console.rdbuf()));
        auto sceneEvents = std::make_unique<QuestSceneEvents>();
        // The pointer is taken before the move. The game owns the events from then on and the
        // fixture only looks at them.
        events = sceneEvents.get();
        game.SetWorldEvents(std::move(sceneEvents));
    }
    // This runs before the members are destroyed, so the quests go while the session still stands.
    // The scene is reset because a test may have set one of its own local variables, which is gone
    // by now.
    ~QuestManagerTest() override {
        quests->Clear();
        game.SetGameScene(nullptr);
    }

    // Names are not checked here, so a test can add two objectives of the same name, as the lookup
    // test does with "a".
    KVQuestObjective& Objective(const std::wstring& name) {
        auto* objective = new KVQuestObjective();
        objective->name = name;
        objective->app = &session;
        quests->GetObjectives().PushBack(objective);
        return *objective;
    }
    // The task points back at its objective from the start. Tasks are held by pointer, so a
    // reference returned here stays valid when later tasks make the vector grow.
    KVQuestTask& Task(KVQuestObjective& objective, const std::wstring& name, bool critical = false) {
        auto task = std::make_unique<KVQuestTask>();
        task->name = name;
        task->critical = critical;
        task->objective = &objective;
        task->app = &session;
        objective.tasks.push_back(std::move(task));
        return *objective.tasks.back();
    }
    // Makes a discover subtask unless another kind is named. The region is used for the discover
    // kind alone and ignored for the others; left empty, it adds no tag.
    template <class S = KVQuestSubTaskDiscover>
    S& Sub(KVQuestTask& task, const std::wstring& name, const std::string& region = "") {
        auto* subtask = new S();
        subtask->name = name;
        if constexpr (std::is_same_v<S, KVQuestSubTaskDiscover>)
            if (!region.empty()) subtask->scripttag.insert(region);
        task.subtasks.PushBack(subtask);
        return *subtask;
    }
    // Returns the region held by the index, so a test can still mark it discovered afterwards.
    KVMapRegion& Region(const std::string& name) {
        auto region = std::make_unique<KVMapRegion>();
        region->m_name = name;
        return game.GetRegionIndex().AddMapRegion(std::move(region));
    }
    // Stands for saved state. Linking looks records up by name, so one meant for an objective has
    // to be added before LinkObjectives.
    KVQuestObjectiveData& ObjectiveRecord(const std::wstring& name, KVQuestObjectiveData::DiscoverState state) {
        KVQuestObjectiveData& record = quests->GetObjectiveData().emplace_back();
        record.name = name;
        record.discovered = state;
        return record;
    }
    // The names tell which scripts were started and in what order: an objective's start-up script
    // is "A@init" and a task's completion script "A.t@complete".
    std::vector<std::wstring> ScriptNames() {
        std::vector<std::wstring> names;
        for (RV3Script& script : session.GetScriptManager().GetScripts()) names.push_back(script.GetName());
        return names;
    }
    std::wstring Console() const { return console.str(); }
    // Turns the outcome of a call into text, so that a call which raises and one which does not
    // can be compared in the same way. Anything not derived from std::exception passes through.
    template <class Call>
    std::string MessageOf(Call&& call) {
        try {
            call();
        } catch (const std::exception& error) {
            return error.what();
        }
        return "nothing raised";
    }

    // Members are destroyed in reverse order, so the language tables outlive the session. The game
    // reference below is bound from the session and must therefore follow it.
    ScopedLanguageTables tables;
    // The session reads files held in memory over the data's own, which lets tests supply a tips
    // file and a script without touching the disk.
    kvtest::TestSession  session{{.files = kvtest::SessionFiles::MemoryOverData, .factions = {"neutral", "athens", "sparta"}}};
    KVGame&              game = *session.game;
    KVQuestManager*      quests = nullptr;
    QuestSceneEvents*    events = nullptr;
    std::wostringstream  console;
};

// ---- Lookups ---------------------------------------------------------------

TEST_F(QuestManagerTest, FindTaskAndSubTaskSplitAtTheLastFullStopAndNameWhatIsMissing) {
    // An objective whose own name has a full stop. "a.b.c" must split into "a.b" and "c", although
    // an objective "a" with a task "b" exists too; splitting at the first stop would look for
    // "b.c" in "a".
    KVQuestObjective& ab = Objective(L"a.b");
    KVQuestTask&   c = Task(ab, L"c");
    KVQuestObjective& a = Objective(L"a");
    KVQuestTask&   b = Task(a, L"b");
    KVQuestSubTask& s = Sub(b, L"s");
    Objective(L"a");  // a second of the name: the first is found

    struct Case {
        std::wstring     name;
        KVQuestObjective* objective;
        KVQuestTask*     task;
        std::string      error;
    };
    // A name without a task part, with or without the trailing stop, finds the objective and
    // raises nothing. When only the task is missing, the objective is still handed back along with
    // the error.
    const Case tasks[] = {
        {L"a.b.c", &ab, &c, ""},
        {L"a.", &a, nullptr, ""},
        {L"a", &a, nullptr, ""},
        {L"x", nullptr, nullptr, "Couldn't find objective 'x'."},
        {L"a.q", &a, nullptr, "Coundn't find task 'a.q'."},
    };
    for (const Case& row : tasks) {
        SCOPED_TRACE(row.name);
        KVQuestObjective* objective = nullptr;
        KVQuestTask*      task = nullptr;
        // Both results start as null and are compared even after an error, which shows how far the
        // lookup came before it raised.
        const std::string error = MessageOf([&] { quests->FindTask(row.name, objective, task); });
        EXPECT_EQ(row.error.empty() ? "nothing raised" : row.error, error);
        EXPECT_EQ(row.objective, objective);
        EXPECT_EQ(row.task, task);
    }

    struct SubCase {
        std::wstring     path;
        KVQuestObjective* objective;
        KVQuestTask*     task;
        KVQuestSubTask*  subtask;
        std::string      error;
    };
    // A path may stop early: "a.b" gives task b of objective a without a subtask, even though an
    // objective is itself called "a.b". An error names the first part that is missing and leaves
    // everything after it null.
    const SubCase subtasks[] = {
        {L"a.b.s", &a, &b, &s, ""},
        {L"a.b.", &a, &b, nullptr, ""},
        {L"a.", &a, nullptr, nullptr, ""},
        {L"a.b", &a, &b, nullptr, ""},
        {L"a.b.z", &a, &b, nullptr, "Couldn't find subtask 'a.b.z'."},
        {L"a.q.s", &a, nullptr, nullptr, "Coundn't find task 'a.q'."},
        {L"x.b.s", nullptr, nullptr, nullptr, "Couldn't find objective 'x'."},
    };
    for (const SubCase& row : subtasks) {
        SCOPED_TRACE(row.path);
        KVQuestObjective* objective = nullptr;
        KVQuestTask*      task = nullptr;
        KVQuestSubTask*   subtask = nullptr;
        const std::string error = MessageOf([&] { quests->FindSubTask(row.path, objective, task, subtask); });
        EXPECT_EQ(row.error.empty() ? "nothing raised" : row.error, error);
        EXPECT_EQ(row.objective, objective);
        EXPECT_EQ(row.task, task);
        EXPECT_EQ(row.subtask, subtask);
    }
}

// ---- Linking ---------------------------------------------------------------

TEST_F(QuestManagerTest, LinkingMatchesRecordsByNameAndMakesTheMissingOnes) {
    KVMapRegion& hills = Region("hills");
    KVQuestObjective& a = Objective(L"A");
    a.position = RV3Vector(5.0f, 7.0f);
    // The region is listed twice on purpose. The region then holds the objective twice, and
    // discovering it must still start the objective only once.
    a.discoverRegions = {"hills", "hills"};
    KVQuestTask& hold = Task(a, L"hold", true);
    KVQuestTask& scout = Task(a, L"scout");
    // Both this task and "saved" ask to start undiscovered, but only "saved" has a record, and
    // that record says discovered.
    scout.startUndiscovered = true;
    KVQuestTask& saved = Task(a, L"saved");
    saved.startUndiscovered = true;
    KVQuestSubTask& first = Sub(hold, L"s1");
    KVQuestSubTask& refused = Sub(hold, L"s2");

    KVQuestObjectiveData& aRecord = ObjectiveRecord(L"A", KVQuestObjectiveData::Discovered);
    KVQuestTaskData& savedRecord = quests->GetTaskData().emplace_back();
    // Task records are matched by the task's bare name, while the subtask records below carry the
    // whole path from the objective down.
    savedRecord.name = L"saved";
    savedRecord.discovered = true;
    // Two records of one path (the second unclaimed) and one of a kind s2 does not take.
    auto* firstRecord = new KVQuestSubTaskSimpleData();
    firstRecord->name = L"A.hold.s1";
    firstRecord->accomplished = true;
    quests->GetSubTaskData().PushBack(firstRecord);
    auto* secondRecord = new KVQuestSubTaskSimpleData();
    secondRecord->name = L"A.hold.s1";
    quests->GetSubTaskData().PushBack(secondRecord);
    // A counted record under the path of a discover subtask, which keeps a simple one. Linking
    // must not hand it over just because the name fits.
    auto* wrongKind = new KVQuestSubTaskCountedData();
    wrongKind->name = L"A.hold.s2";
    quests->GetSubTaskData().PushBack(wrongKind);

    quests->LinkObjectives();

    EXPECT_EQ(&aRecord, a.data);
    EXPECT_EQ(quests, a.manager);
    EXPECT_EQ(&a, quests->GetObjectivesByName().at(L"A"));
    // One entry for each time the objective lists the region.
    EXPECT_EQ((std::list<KVQuestObjective*>{&a, &a}), hills.m_objectives);
    EXPECT_TRUE(a.hasCriticalTask);
    // Only "hold" was made critical.
    EXPECT_EQ(1u, quests->GetCriticalTaskCount());
    // "startundiscovered" shapes only a record made now; the saved one keeps its flag.
    EXPECT_TRUE(hold.IsDiscovered());
    EXPECT_FALSE(scout.IsDiscovered());
    EXPECT_TRUE(saved.IsDiscovered());
    EXPECT_EQ(&savedRecord, saved.data);
    EXPECT_EQ(&hold, a.tasksByName.at(L"hold"));
    EXPECT_EQ(&first, hold.subtasksByName.at(L"s1"));

    EXPECT_EQ(firstRecord, first.data);
    ASSERT_NE(nullptr, refused.data);
    EXPECT_NE(nullptr, dynamic_cast<KVQuestSubTaskSimpleData*>(refused.data));
    EXPECT_EQ(L"A.hold.s2", refused.data->name);
    std::vector<const KVQuestSubTaskData*> kept;
    // The order shows what linking did to the list: both records of s1 stay where they were, the
    // one of the wrong kind is gone and the new record for s2 stands at the end. The removed
    // record is not read again.
    for (const KVQuestSubTaskData& record : quests->GetSubTaskData()) kept.push_back(&record);
    EXPECT_EQ((std::vector<const KVQuestSubTaskData*>{firstRecord, secondRecord, refused.data}), kept);

    // Discovering the region starts the objective once although it is listed twice.
    a.data->discovered = KVQuestObjectiveData::Undiscovered;
    // The objective is put back to undiscovered and given its script only now, so the one script
    // found below must come from the region's discovery.
    a.scriptInit = L"echo started";
    game.DiscoverRegion(&hills);
    EXPECT_TRUE(a.IsDiscovered());
    EXPECT_EQ(std::vector<std::wstring>{L"A@init"}, ScriptNames());
}

TEST_F(QuestManagerTest, AnObjectiveMarkedOnLoadRunsItsStartUpWhileLinking) {
    KVQuestObjective& a = Objective(L"A");
    a.scriptInit = L"echo objective";
    // Added before alpha, so that the order of adding and the order by name differ. The scripts
    // expected below show that the name decides.
    KVQuestTask& zeta = Task(a, L"zeta");
    zeta.scriptInit = L"echo zeta";
    KVQuestTask& alpha = Task(a, L"alpha");
    alpha.scriptInit = L"echo alpha";
    KVQuestTask& hidden = Task(a, L"hidden");
    hidden.scriptInit = L"echo hidden";
    hidden.startUndiscovered = true;
    // With this state linking itself starts the objective and changes the record to Discovered,
    // without any event.
    ObjectiveRecord(L"A", KVQuestObjectiveData::OnLoad);

    quests->LinkObjectives();

    EXPECT_EQ(KVQuestObjectiveData::Discovered, a.data->discovered);
    EXPECT_TRUE(a.initialised);
    // The objective's first, then its discovered tasks' by name; the undiscovered one waits.
    EXPECT_EQ((std::vector<std::wstring>{L"A@init", L"A.alpha@init", L"A.zeta@init"}), ScriptNames());
    // The quest window is told to select the objective once, with no task and without being
    // opened.
    EXPECT_EQ(std::vector<std::wstring>{L"A"}, events->shown);
    (void)zeta;
    (void)alpha;
}

TEST_F(QuestManagerTest, ALinkErrorNamesItsQuestAndLeavesWhatWasLinkedBefore) {
    Region("hills");
    KVQuestObjective& good = Objective(L"Good");
    KVQuestTask& goodTask = Task(good, L"t");
    Sub(goodTask, L"s");
    KVQuestObjective& lost = Objective(L"Lost");
    // No region of this name is in the index, so linking stops at the second of three objectives.
    // The first keeps its record and its active subtask, and the third is never entered by name.
    lost.discoverRegions = {"nowhere"};
    Objective(L"After");
    const std::string error = MessageOf([&] { quests->LinkObjectives(); });
    EXPECT_EQ("The objective 'Lost' could not be joined to its saved state or its regions.", error);
    EXPECT_NE(nullptr, goodTask.subtasks.Front().data);
    EXPECT_EQ(1u, quests->GetActiveSubTasks().size());
    EXPECT_EQ(0u, quests->GetObjectivesByName().count(L"After"));

    // Starts again from nothing, so that the second half meets only its own error.
    quests->Clear();
    KVQuestObjective& broken = Objective(L"B");
    KVQuestTask& task = Task(broken, L"t");
    KVQuestSubTask& needy = Sub(task, L"s");
    // The requirement has a name only, and linking has to find the quest behind it. The error
    // names the subtask being linked and adds the lookup's own message as the cause.
    needy.requirements.push_back({nullptr, nullptr, nullptr, L"Nobody"});
    EXPECT_EQ("The subtask 'B.t.s' could not be joined to its progress: Couldn't find objective 'Nobody'.",
              MessageOf([&] { quests->LinkObjectives(); }));
}

TEST_F(QuestManagerTest, SubtasksOfOnePathEachGetTheirOwnRecord) {
    KVQuestObjective& a = Objective(L"A");
    KVQuestTask& t = Task(a, L"t");
    KVQuestSubTask& simple = Sub(t, L"s");
    // Same task, same name, so the same path as the first subtask, but a kind that keeps a count
    // rather than a flag.
    auto& counted = Sub<KVQuestSubTaskSettle>(t, L"s");
    auto* record = new KVQuestSubTaskSimpleData();
    record->name = L"A.t.s";
    record->accomplished = true;
    quests->GetSubTaskData().PushBack(record);

    quests->LinkObjectives();

    // The first keeps the saved record; the other kind neither shares nor deletes it.
    EXPECT_EQ(record, simple.data);
    ASSERT_NE(nullptr, counted.data);
    EXPECT_NE(simple.data, counted.data);
    EXPECT_NE(nullptr, dynamic_cast<KVQuestSubTaskCountedData*>(counted.data));
    EXPECT_TRUE(static_cast<KVQuestSubTaskSimpleData*>(simple.data)->accomplished);
    // One saved record and one made while linking, both under the same path.
    EXPECT_EQ(2u, quests->GetSubTaskData().Size());

    // Linked again (a saved game read back), each finds its own in order.
    KVQuestSubTaskData* counts = counted.data;
    // Records belong to the manager and not to the quests, so they survive this. Rebuilt quests
    // must find them again by path and kind, each getting the one its predecessor had.
    quests->GetObjectives().Clear();
    KVQuestObjective& again = Objective(L"A");
    KVQuestTask& t2 = Task(again, L"t");
    KVQuestSubTask& simple2 = Sub(t2, L"s");
    auto& counted2 = Sub<KVQuestSubTaskSettle>(t2, L"s");
    quests->LinkObjectives();
    EXPECT_EQ(record, simple2.data);
    EXPECT_EQ(counts, counted2.data);
}

// ---- Events ----------------------------------------------------------------

TEST_F(QuestManagerTest, EachKindIsRegisteredUnderItsOwnClassAndHearsItsOwnEvent) {
    KVQuestObjective& a = Objective(L"A");
    KVQuestTask& t = Task(a, L"t");
    // The kinds the game's events reach whose start looks up no object of the world.
    const char* const kinds[] = {"kill",   "engage",  "captureslaves", "createunit", "settle",     "cavalrycharge",
                                 "flankingpenalty", "merge", "discover", "extinguish", "changehome", "complete"};
    std::string markup = "<task>";
    for (const char* key : kinds)
    {
        const std::string kind = key;
        // Only kill and engage are given a target here; the other kinds in the list are read with
        // just their name.
        const std::string extra = kind == "kill" || kind == "engage" ? "<targettag>x</targettag>"
                                  : kind == "container"              ? "<minbrigades>2</minbrigades><combatonly>true</combatonly>"
                                                                     : "";
        markup += "<" + kind + "><name>" + kind + "</name>" + extra + "</" + kind + ">";
    }
    RV3XMLTree element;
    element.LoadTextFromMemory(markup + "</task>");
    ObjectiveRecord(L"A", KVQuestObjectiveData::Discovered);
    // Reading and linking are wrapped so that an error ends the test with its own text. Carrying
    // on would only pile up failures from subtasks that were never made.
    try {
        KVQuestTaskLists::Read(t, element);
    } catch (const std::exception& error) {
        FAIL() << typeid(error).name() << " " << error.what();
    }
    // One subtask for each element, so no kind was dropped by the reader.
    ASSERT_EQ(std::size(kinds), t.subtasks.Size());
    try {
        quests->LinkObjectives();
    } catch (const RV3Exception& error) {
        FAIL() << ToUTF8(error.Describe());
    }

    for (const KVQuestSubTask& subtask : t.subtasks) {
        // Taken on a reference to a polymorphic object, typeid gives the concrete class. Exactly
        // one entry under it means no two kinds share a key and none is filed under a base class.
        const auto [first, last] = quests->GetActiveSubTasks().equal_range(std::type_index(typeid(subtask)));
        ASSERT_EQ(1, std::distance(first, last)) << ToUTF8(subtask.name);
        EXPECT_EQ(&subtask, first->second);
    }
    // A discovered region completes the discover subtask that names it, and nothing else.
    auto* discover = static_cast<KVQuestSubTaskDiscover*>(t.subtasksByName.at(L"discover"));
    // The tag is added after linking, and this test adds no region called "hills", so the
    // notification has to work by the name alone.
    discover->scripttag.insert("hills");
    quests->NotifyDiscoverSubTasks("hills");
    for (const KVQuestSubTask& subtask : t.subtasks)
        EXPECT_EQ(&subtask == discover, subtask.data->complete) << ToUTF8(subtask.name);
    // The task's completion reaches the complete kind alone.
    auto* follower = static_cast<KVQuestSubTaskComplete*>(t.subtasksByName.at(L"complete"));
    // The follower names the task without its objective here, while the completion test uses the
    // full "A.t"; both are expected to match.
    follower->objective = L"elsewhere";
    KVQuestTask& other = Task(a, L"elsewhere");
    quests->NotifyCompleteSubTasks(other);
    EXPECT_TRUE(follower->data->complete);
}

TEST_F(QuestManagerTest, TheEvaluationPassSkipsUndiscoveredAndDoneSubtasks) {
    // Discovered before anything is linked, so the condition holds for all three subtasks that
    // name it. Only the state of their task or objective can keep one from completing.
    Region("hills").m_discovered = true;
    KVQuestObjective& open = Objective(L"Open");
    KVQuestTask& shown = Task(open, L"shown");
    KVQuestSubTask& live = Sub(shown, L"live", "hills");
    // Keeps the task open after "live" is done. Its region is added further down, because
    // evaluating a subtask whose region is unknown is an error.
    Sub(shown, L"other", "elsewhere");
    KVQuestTask& later = Task(open, L"later");
    later.startUndiscovered = true;
    KVQuestSubTask& waiting = Sub(later, L"waiting", "hills");
    KVQuestObjective& closed = Objective(L"Closed");
    // No record is added for this objective, so linking gives it a fresh one and it stays
    // undiscovered.
    KVQuestSubTask& unseen = Sub(Task(closed, L"t"), L"s", "hills");
    ObjectiveRecord(L"Open", KVQuestObjectiveData::Discovered);
    Region("elsewhere");
    quests->LinkObjectives();

    quests->EvaluateActiveSubTasks();
    EXPECT_TRUE(live.data->complete);
    EXPECT_FALSE(waiting.data->complete);
    EXPECT_FALSE(unseen.data->complete);
}

TEST_F(QuestManagerTest, HeldSubtasksTakeTurnsAndOneThatLosesItsConditionLeavesWithoutADate) {
    KVQuestObjective& a = Objective(L"A");
    KVQuestTask& t = Task(a, L"t");
    std::vector<KVQuestSubTaskDiscover*> held;
    for (const wchar_t* name : {L"x", L"y", L"z"}) {
        auto& subtask = Sub(t, name);
        subtask.daystohold = 5.0f;
        held.push_back(&subtask);
    }
    ObjectiveRecord(L"A", KVQuestObjectiveData::Discovered);
    quests->LinkObjectives();
    game.SetGameDay(1.0f);
    for (auto* subtask : held) {
        // The condition is set by hand, so the hold has something that can be lost again later.
        static_cast<KVQuestSubTaskSimpleData*>(subtask->data)->accomplished = true;
        subtask->StartHold();
    }
    // A later add with an earlier date goes ahead; one of an equal date after its peers.
    held[2]->data->completiondate = 2.0f;
    // z is already on the list, so adding it again with its new date must move it and not list it
    // twice.
    quests->AddHeldSubTask(*held[2]);
    EXPECT_EQ((std::list<KVQuestSubTask*>{held[2], held[0], held[1]}), quests->GetHeldSubTasks());

    // y loses its condition: on its turn (the third frame) it leaves, its date back to 0.
    static_cast<KVQuestSubTaskSimpleData*>(held[1]->data)->accomplished = false;
    // Each update looks at one held subtask: z in the first frame, x in the second and y in the
    // third. That is why y is still listed after two updates although its condition is already
    // gone.
    quests->Update(16.0f);
    quests->Update(16.0f);
    EXPECT_EQ(3u, quests->GetHeldSubTasks().size());
    quests->Update(16.0f);
    EXPECT_EQ((std::list<KVQuestSubTask*>{held[2], held[0]}), quests->GetHeldSubTasks());
    EXPECT_EQ(0.0f, held[1]->data->completiondate);

    // Once its day has come, z completes on its turn and leaves.
    game.SetGameDay(3.0f);
    // With y gone the turn has come round to z. Day 3 is past its date of 2, while x was held for
    // five days from day 1 and stays.
    quests->Update(16.0f);
    EXPECT_TRUE(held[2]->data->complete);
    EXPECT_EQ((std::list<KVQuestSubTask*>{held[0]}), quests->GetHeldSubTasks());
}

// ---- Completion ------------------------------------------------------------

TEST_F(QuestManagerTest, TaskCompletenessCountsTheMinimumOrTheRequiredSubtasks) {
    struct Case {
        const char*       label;
        uint32_t          minimum;
        std::vector<bool> optional, complete;
        bool              expected;
    };
    // With a minimum, any completed subtasks count, optional ones included, so 2 of 3 is enough.
    // With 0, each subtask that is not optional must be complete, which also makes a task with
    // only optional subtasks, or with none, complete.
    const Case cases[] = {
        {"2 of 3 with the optional one", 2, {false, false, true}, {true, false, true}, true},
        {"1 of 3 short of 2", 2, {false, false, true}, {false, false, true}, false},
        {"every required one", 0, {false, true}, {true, false}, true},
        {"a required one open", 0, {false, true}, {false, true}, false},
        {"all optional", 0, {true, true}, {false, false}, true},
        {"no subtasks", 0, {}, {}, true},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.label);
        quests->Clear();
        KVQuestObjective& a = Objective(L"A");
        KVQuestTask& t = Task(a, L"t");
        t.minSubTasksToComplete = row.minimum;
        // The subtasks are named by their index so that each has its own path and therefore its
        // own record.
        for (std::size_t i = 0; i < row.optional.size(); ++i) Sub(t, std::to_wstring(i)).optional = row.optional[i];
        quests->LinkObjectives();
        // Walks the flags in step with the subtasks, so each row needs as many complete flags as
        // optional ones.
        auto done = row.complete.begin();
        for (KVQuestSubTask& subtask : t.subtasks) subtask.data->complete = *done++;
        EXPECT_EQ(row.expected, t.IsComplete());
        // The objective has just this one task, so it must agree with it.
        EXPECT_EQ(row.expected, a.IsComplete());
    }
}

TEST_F(QuestManagerTest, ACompletedTaskTakesItsStepsInOrderAndAFailingRewardStopsNone) {
    std::vector<std::wstring> steps;
    KVQuestObjective& a = Objective(L"A");
    a.scriptCompleted = L"echo objective done";
    a.awardGold = 500;
    a.completeMessage = 1334;
    KVQuestTask& t = Task(a, L"t", true);
    t.completeMessage = 1335;
    t.scriptCompleted = L"echo task done";
    // The failing reward stands in the middle, so the third shows whether the ones after a failure
    // are still given.
    for (auto [label, fails] : {std::pair{L"first", false}, {L"failing", true}, {L"third", false}})
        t.rewards.push_back(std::make_shared<StepReward>(steps, label, fails));
    // A second critical task, so the first completion counts 1 of 2 and leaves the objective open.
    KVQuestTask& other = Task(a, L"other", true);
    KVQuestSubTask& finish = Sub(t, L"s", "hills");
    Sub(other, L"s", "far");
    auto& follower = Sub<KVQuestSubTaskComplete>(other, L"after");
    follower.objective = L"A.t";
    // Being optional, the follower can complete together with "A.t" without completing its own
    // task, which still waits for "far".
    follower.optional = true;
    ObjectiveRecord(L"A", KVQuestObjectiveData::Discovered);
    Region("hills");
    Region("far");
    quests->LinkObjectives();
    // Tracked so that the test can see completion take the task off the tracker.
    t.data->tracked = true;
    KVEntityFaction& athens = *game.GetFactionTable().GetFaction(1);
    const int32_t income = athens.GetBaseIncome();
    // The game's scene, where the campaign's count goes into the log and its tip shows.
    session.memoryFiles->Add(L"resources\\data\\tutorialtips.xnt",
                             "<tutorialtips><tip id=\"kestrionobjectives\">Pedia_Objectives</tip></tutorialtips>");
    // The tips have to be loaded before the task completes, or there would be no tip to show.
    ASSERT_EQ(1, game.GetTipManager().LoadTips());
    QuestNewsScene scene;
    game.SetGameScene(&scene);

    // This single event completes the subtask and with it the task. Everything checked up to the
    // next event follows from this call.
    quests->NotifyDiscoverSubTasks("hills");

    EXPECT_TRUE(t.IsComplete());
    EXPECT_FALSE(t.IsTracked());
    EXPECT_EQ((std::vector<std::wstring>{L"first", L"failing", L"third"}), steps);
    // The task's message with its reward lines, continued in the order the rewards were given.
    ASSERT_EQ(4u, events->log.size());
    // Searching backwards from position 0 can match only at the start, so this asks whether the
    // entry begins with sound 6.
    EXPECT_EQ(0u, events->log[0].rfind("6 ", 0)) << events->log[0];
    EXPECT_NE(std::string::npos, events->log[0].find("questlog='A.t'")) << events->log[0];
    EXPECT_EQ("3 continued <li><b>first</b></li>", events->log[1]);
    EXPECT_EQ("3 continued <li><b>failing</b></li>", events->log[2]);
    EXPECT_EQ("3 continued <li><b>third</b></li>", events->log[3]);
    // The reward's failure is written to the console with the path of its quest, and does not
    // reach the caller of the event.
    EXPECT_NE(std::wstring::npos, Console().find(L"Quest 'A.t': Faction not found.")) << Console();
    EXPECT_EQ(1u, quests->GetCompletedCriticalCount());
    EXPECT_TRUE(follower.data->complete);
    EXPECT_EQ(std::vector<std::wstring>{L"A.t@complete"}, ScriptNames());
    // The gold belongs to the objective, which still has an open task, so the income has not
    // changed yet.
    EXPECT_EQ(income, athens.GetBaseIncome());
    ASSERT_EQ(1u, events->captions.size());
    EXPECT_NE(std::string::npos, events->captions[0].find(">1</b> of <b id='total'>2</b>")) << events->captions[0];
    EXPECT_NE(std::string::npos, events->captions[0].find(" for 8.000000")) << events->captions[0];
    // The count also stands in the game's log, with the sound of a completed task, and the
    // tip of the campaign's objectives shows.
    ASSERT_EQ(1u, scene.lines.size());
    EXPECT_EQ(0u, scene.lines[0].rfind("6 <", 0)) << scene.lines[0];
    EXPECT_NE(std::string::npos, scene.lines[0].find(">1</b> of <b id='total'>2</b>")) << scene.lines[0];
    EXPECT_EQ(1u, scene.news.size());
    EXPECT_TRUE(game.GetTipManager().IsShown(19));
    (void)finish;

    // The last task completes the objective: its script, its gold once, its message.
    quests->NotifyDiscoverSubTasks("far");
    EXPECT_EQ((std::vector<std::wstring>{L"A.t@complete", L"A@complete"}), ScriptNames());
    // The 500 is added to the base income of the player's faction, athens.
    EXPECT_EQ(income + 500, athens.GetBaseIncome());
    ASSERT_EQ(5u, events->log.size()) << "the objective's message lists no rewards";
    EXPECT_EQ(0u, events->log[4].rfind("6 ", 0)) << events->log[4];
    EXPECT_NE(std::string::npos, events->log[4].find("questlog='A'")) << events->log[4];
    EXPECT_EQ(2u, quests->GetCompletedCriticalCount());
    ASSERT_EQ(2u, events->captions.size());
    EXPECT_NE(std::string::npos, events->captions[1].find(">2</b> of <b id='total'>2</b>")) << events->captions[1];
    ASSERT_EQ(2u, scene.lines.size());
    EXPECT_NE(std::string::npos, scene.lines[1].find(">2</b> of <b id='total'>2</b>")) << scene.lines[1];
    EXPECT_EQ(1u, scene.news.size()) << "the tip shows once a game";
    // The subtask is already done, so repeating its event must not complete the objective or pay
    // the gold a second time.
    quests->NotifyDiscoverSubTasks("far");
    EXPECT_EQ(income + 500, athens.GetBaseIncome());
}

TEST_F(QuestManagerTest, TheCriticalScriptFileRunsOnceTheLastCriticalTaskCompletes) {
    // The script exists only in the session's memory files, under the very path given to the
    // manager on the next line.
    session.memoryFiles->Add(L"scripts/finale.gsc", "echo finale\n");
    quests->SetCriticalCompleteScriptFile(L"scripts/finale.gsc");
    KVQuestObjective& a = Objective(L"A");
    std::vector<std::string> regions;
    for (const wchar_t* name : {L"one", L"two", L"three"}) {
        const std::string region = ToUTF8(name);
        // Each critical task waits for a region of its own name, so the events below can complete
        // them one at a time.
        Sub(Task(a, name, true), L"s", region);
        Region(region);
        regions.push_back(region);
    }
    // Not critical, so it keeps the objective open after the third critical task. The script must
    // therefore depend on the critical count and not on the objective's completion.
    Sub(Task(a, L"side"), L"s", "side");
    Region("side");
    ObjectiveRecord(L"A", KVQuestObjectiveData::Discovered);
    quests->LinkObjectives();
    // A script started from a file carries the file's path as its name, so counting that name
    // tells how often it ran.
    const auto finales = [&] {
        const std::vector<std::wstring> names = ScriptNames();
        return std::count(names.begin(), names.end(), L"scripts/finale.gsc");
    };
    quests->NotifyDiscoverSubTasks("one");
    quests->NotifyDiscoverSubTasks("two");
    EXPECT_EQ(0, finales());
    quests->NotifyDiscoverSubTasks("three");
    EXPECT_EQ(1, finales()) << Console();
    quests->NotifyDiscoverSubTasks("side");
    EXPECT_EQ(1, finales()) << "a task that is not critical runs no check";
    // One caption for each critical task. The side task adds none, and the total of 3 leaves it
    // out.
    ASSERT_EQ(3u, events->captions.size());
    EXPECT_NE(std::string::npos, events->captions[0].find(">1</b> of <b id='total'>3</b>")) << events->captions[0];
    EXPECT_NE(std::string::npos, events->captions[2].find(">3</b> of <b id='total'>3</b>")) << events->captions[2];
}

TEST_F(QuestManagerTest, AnEventHandlerThatFailsIsReportedAndTheOthersStillHear) {
    KVQuestObjective& a = Objective(L"A");
    KVQuestTask& t = Task(a, L"t");
    // This region is never added to the index, so evaluating the subtask raises. It is added
    // before "fine" and is of the same kind, so both are visited in the same pass.
    auto& broken = Sub<KVQuestSubTaskDiscover>(t, L"broken", "nowhere");
    auto& fine = Sub<KVQuestSubTaskDiscover>(t, L"fine", "hills");
    Region("hills").m_discovered = true;
    ObjectiveRecord(L"A", KVQuestObjectiveData::Discovered);
    quests->LinkObjectives();
    quests->EvaluateActiveSubTasks();
    EXPECT_NE(std::wstring::npos, Console().find(L"Quest 'A.t.broken': Error considering discover task. Region not found: nowhere"))
        << Console();
    EXPECT_TRUE(fine.data->complete);
    EXPECT_FALSE(broken.data->complete);
}

// ---- Pillar ----------------------------------------------------------------

class QuestPillarTest : public QuestManagerTest {
protected:
    QuestPillarTest() {
        // Each pillar part gets an empty mesh, so the tests can look at what DrawPillar files
        // without loading models.
        for (uint32_t part = 0; part < KVGame::kQuestPillarPartCount; ++part)
            game.SetQuestPillarEntity(part, std::make_unique<RV3EntityMesh>(nullptr));
    }
    // The items filed into a layer, in filing order.
    std::vector<const KVQuestObjective::PillarItem*> Items(const KVRenderList& list, int32_t layer) {
        // The list keeps its owners untyped. The cast is right only because nothing but DrawPillar
        // fills these lists.
        std::vector<const KVQuestObjective::PillarItem*> items;
        for (const KVRenderList::Entry& entry : list.GetLayer(layer))
            items.push_back(static_cast<const KVQuestObjective::PillarItem*>(entry.owner));
        return items;
    }
};

TEST_F(QuestPillarTest, SegmentsFillTheShaftAndLightUpWithTheCompletedTasks) {
    struct Case {
        const char* label;
        uint32_t    tasks, complete;
        bool        discovered;
    };
    // The third row repeats the second undiscovered, so any difference in colour comes from that
    // state alone.
    for (const Case& row : {Case{"one task", 1, 0, true}, Case{"four tasks, two done", 4, 2, true},
                            Case{"undiscovered", 4, 2, false}}) {
        SCOPED_TRACE(row.label);
        quests->Clear();
        KVQuestObjective& a = Objective(L"A");
        a.position = RV3Vector(5.0f, 7.0f);
        for (uint32_t i = 0; i < row.tasks; ++i) Sub(Task(a, L"t" + std::to_wstring(i)), L"s");
        if (row.discovered) ObjectiveRecord(L"A", KVQuestObjectiveData::Discovered);
        quests->LinkObjectives();
        // Completion is written straight into the records, with no event, since drawing depends
        // only on the state. The finished tasks are the first ones.
        for (uint32_t i = 0; i < row.complete; ++i) a.tasks[i]->subtasks.Front().data->complete = true;
        KVRenderList list;
        a.DrawPillar(list);

        // The base comes first and the top second, so the segment of task i is at index 2 + i.
        const auto shown = Items(list, 23);
        ASSERT_EQ(2 + row.tasks, shown.size());
        // The segments share a height of 12: one task gets a step of 12, four tasks get 3 each.
        const float step = 12.0f / static_cast<float>(row.tasks);
        for (uint32_t i = 0; i < row.tasks; ++i) {
            const KVQuestObjective::PillarItem& segment = *shown[2 + i];
            // With four tasks the segments stand at 1.705, 4.705, 7.705 and 10.705.
            EXPECT_FLOAT_EQ(1.705f + static_cast<float>(i) * step, segment.world.m[3][1]);
            // The vertical scale shrinks with the step: (3 - 0.15) / 1.77 is about 1.61 for four
            // tasks and (12 - 0.15) / 1.77 about 6.69 for one.
            EXPECT_FLOAT_EQ((step - 0.15f) / 1.77f, segment.world.m[1][1]);
            EXPECT_FLOAT_EQ(7.0f, segment.world.m[3][0]) << "the map's v is the world's x";
            EXPECT_FLOAT_EQ(5.0f, segment.world.m[3][2]);
            // With two of four tasks done, segments 0 and 1 are 0.9 and the others 0.3.
            // Undiscovered, all are 0.1, so the pillar gives away no progress.
            const float grey = !row.discovered ? 0.1f : i < row.complete ? 0.9f : 0.3f;
            EXPECT_EQ((std::array<float, 4>{grey, grey, grey, 1.0f}), segment.colour);
        }
        // The top stays at the same height however many tasks there are, as the segments always
        // fill the same shaft.
        EXPECT_FLOAT_EQ(13.63f, shown[1]->world.m[3][1]);
        EXPECT_FLOAT_EQ(row.discovered ? 0.9f : 0.1f, shown[0]->colour[0]);
        // Each part is filed a second time in another layer as its shadow, without colour.
        const auto shadows = Items(list, 25);
        ASSERT_EQ(shown.size(), shadows.size());
        for (const auto* shadow : shadows) {
            EXPECT_TRUE(shadow->shadow);
            EXPECT_EQ((std::array<float, 4>{0.0f, 0.0f, 0.0f, 0.0f}), shadow->colour);
        }
    }
}

TEST_F(QuestPillarTest, ACriticalObjectiveWearsItsMarkerAndLightsItsFireOnlyOnceNothingCriticalIsOpen) {
    KVQuestObjective& a = Objective(L"A");
    KVQuestSubTask& open = Sub(Task(a, L"t", true), L"s");
    ObjectiveRecord(L"A", KVQuestObjectiveData::Discovered);
    quests->LinkObjectives();
    KVRenderList list;
    a.DrawPillar(list);
    const auto shown = Items(list, 23);
    // Base, top, one segment and, last, the marker of the critical objective.
    ASSERT_EQ(4u, shown.size());
    EXPECT_FLOAT_EQ(15.085f, shown[3]->world.m[3][1]);
    EXPECT_FLOAT_EQ(12.0f, shown[3]->world.m[0][0]);
    EXPECT_FLOAT_EQ(12.0f, shown[3]->world.m[1][1]);
    EXPECT_EQ(std::wstring(), Console()) << "no fire while a critical task is open";

    // With the task done the fire is asked for once: this game has no such particles, which is
    // said once and the pillar goes on.
    open.data->complete = true;
    // Drawn twice so that the second call can show that the failed fire is neither tried nor
    // reported again.
    a.DrawPillar(list);
    a.DrawPillar(list);
    const std::wstring said = Console();
    EXPECT_EQ(1, std::count(said.begin(), said.end(), L'\n')) << said;
    EXPECT_NE(std::wstring::npos, said.find(L"Quest 'A': ")) << said;
    // The list is not cleared between calls, so it holds three drawings of four parts each. The
    // failure did not cost the pillar any part.
    EXPECT_EQ(12u, list.GetLayer(23).size());
}

TEST_F(QuestPillarTest, AnObjectiveWithoutTasksDrawsNoPillar) {
    KVQuestObjective& a = Objective(L"A");
    quests->LinkObjectives();
    KVRenderList list;
    // The meshes are there, so it is the lack of tasks that leaves the list empty. With nothing to
    // count, the objective is complete and its fraction is 1, not a division by zero.
    a.DrawPillar(list);
    EXPECT_TRUE(list.GetLayer(23).empty());
    EXPECT_TRUE(a.IsComplete());
    EXPECT_EQ(1.0f, a.data->completedFraction);
}

// A pillar part that notes the scene's "Diffuse" and the miniatures' "FactionColour" each time it draws.
struct QuestDiffuseMesh : RV3EntityMesh {
    explicit QuestDiffuseMesh(RV3ShaderManager& shaders) : RV3EntityMesh(nullptr), shaders(shaders) {}
    // Draws nothing; it copies the four values as they stand during the call, since they are
    // expected to be restored right after it.
    int DrawWithShader(RV3Shader*, int32_t) override {
        RV3ShaderParam* diffuse = FindShaderParam("Diffuse", shaders.Params());
        seen.emplace_back(diffuse->Values(), diffuse->Values() + 4);
        RV3ShaderParam* colour = FindShaderParam("FactionColour", shaders.Params());
        seenColour.emplace_back(colour->Values(), colour->Values() + 4);
        return 1;
    }
    RV3ShaderManager&               shaders;
    std::vector<std::vector<float>> seen, seenColour;
};

// The miniatures drawn after a pillar light themselves with the scene's "Diffuse" and fade by their
// own "FactionColour", which also tints them: each pillar part draws in its own colour, lends its
// shade with its fade in that colour's alpha, and leaves both as it found them.
TEST(QuestPillarColour, EachPartDrawsInItsColourAndTheScenesColoursComeBack) {
    kvtest::TestSession session{{.files = kvtest::SessionFiles::MemoryOverData,
                                 .dataFolder = KESTRION_BUILD_DATA_DIR,
                                 .display = true}};
    RV3ShaderManager& shaders = *session.GetShaderManager();
    RV3Shader*        shader = shaders.GetShader("Miniatures.shd");
    ASSERT_NE(nullptr, shader);
    std::vector<QuestDiffuseMesh*> parts;
    // The game owns the meshes. The pointers kept here let the test read what each part saw.
    for (uint32_t part = 0; part < KVGame::kQuestPillarPartCount; ++part) {
        auto mesh = std::make_unique<QuestDiffuseMesh>(shaders);
        parts.push_back(mesh.get());
        session.game->SetQuestPillarEntity(part, std::move(mesh));
    }
    // Neither this colour nor the one below equals any colour a pillar part uses, so a value that
    // is not put back shows up.
    const float scene[4] = {0.7f, 0.6f, 0.5f, 1.0f};
    SetShaderVectorParam("Diffuse", scene, shaders.Params());
    const float chip[4] = {0.2f, 0.3f, 0.4f, 0.25f};
    SetShaderVectorParam("FactionColour", chip, shaders.Params());
    // Built by hand and never linked, so it has no record and its parts are drawn as undiscovered
    // ones.
    KVQuestObjective objective;
    objective.app = &session;
    objective.manager = session.game->GetQuestManager();
    auto task = std::make_unique<KVQuestTask>();
    task->objective = &objective;
    task->app = &session;
    objective.tasks.push_back(std::move(task));
    KVRenderList list;
    objective.DrawPillar(list);
    ASSERT_EQ(3u, list.GetLayer(23).size()) << "base, top and the one task's segment";

    for (const KVRenderList::Entry& entry : list.GetLayer(23)) {
        const auto& item = *static_cast<const KVQuestObjective::PillarItem*>(entry.owner);
        auto&       mesh = *static_cast<QuestDiffuseMesh*>(entry.mesh);
        // The entry's own draw function is called as a renderer would, and it has to set the
        // colours, draw the mesh and put the colours back.
        entry.draw(entry.owner, entry.mesh, shader, entry.params);
        ASSERT_FALSE(mesh.seen.empty());
        EXPECT_EQ(std::vector<float>(item.colour.begin(), item.colour.end()), mesh.seen.back());
        RV3ShaderParam* diffuse = FindShaderParam("Diffuse", shaders.Params());
        // Checked after every part, because a colour left behind would tint whatever is drawn
        // next.
        EXPECT_EQ(std::vector<float>(scene, scene + 4), std::vector<float>(diffuse->Values(), diffuse->Values() + 4));
        // Its shade, which the miniatures' tint dims it by: the scene leaves no colour in "Diffuse"
        // that a miniature could be dimmed by, so the pillar's own carries its dimness.
        const float shade = std::min(item.colour[0] * 2.5f, 1.0f);
        // The shade is the part's grey times 2.5, at most 1: 0.1 gives 0.25, 0.3 gives 0.75 and
        // 0.9 is cut to 1. The part's own alpha takes the place of the 0.25 set above.
        EXPECT_EQ((std::vector<float>{shade, shade, shade, item.colour[3]}), mesh.seenColour.back());
        RV3ShaderParam* colour = FindShaderParam("FactionColour", shaders.Params());
        EXPECT_EQ(std::vector<float>(chip, chip + 4), std::vector<float>(colour->Values(), colour->Values() + 4));
    }
    // An undiscovered objective's parts are dark, whatever the scene's light.
    EXPECT_EQ((std::vector<float>{0.1f, 0.1f, 0.1f, 1.0f}), parts[0]->seen.back());
}

}  // namespace
