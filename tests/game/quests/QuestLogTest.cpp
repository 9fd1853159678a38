// The quest log's and the tracker's markup against golden files in
// tests/data/quests ("log-*.xml"); KESTRION_WRITE_GOLDEN=1 rewrites them. The
// objectives and the manager are the game's own; the tasks, subtasks and
// rewards stand in with the states each case needs, and the interface is a
// record of what the quest system hands it.

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <list>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "../session/TestSession.h"
#include "QuestTestSupport.h"
#include "ScopedLanguageTables.h"
#include "game/KVLanguageModule.h"
#include "game/quests/KVQuestManager.h"
#include "game/quests/KVQuestObjective.h"
#include "game/quests/KVQuestReward.h"
#include "game/quests/KVQuestSubTask.h"
#include "game/quests/KVQuestSubTaskData.h"
#include "game/quests/KVQuestTask.h"
#include "game/world/KVWorldEvents.h"
#include "game/factions/KVFactionTable.h"
#include "rv3/app/RV3App.h"
#include "rv3/app/RV3EngineEntityClasses.h"
#include "rv3/entities/RV3EntityManager.h"
#include "rv3/core/RV3Exception.h"
#include "rv3/core/RV3Language.h"
#include "rv3/core/RV3LanguageLoader.h"
#include "rv3/core/RV3StringUtils.h"
#include "rv3/script/RV3ScriptManager.h"
#include "rv3/xml/RV3XMLTree.h"

namespace questlogtest {

using questtest::Text;

// A status line of its own text; "fails" raises as a line whose quest is gone does.
struct LineSubTask : KVQuestSubTask {
    std::unique_ptr<KVQuestSubTaskData> NewData() const override { return std::make_unique<KVQuestSubTaskData>(); }
    bool AcceptsData(const KVQuestSubTaskData&) const override { return true; }
    bool IsAccomplished() const override { return false; }
    float GetCompletionDate() const override { return 0.0f; }
    bool IsDone() const override { return done; }
    std::unique_ptr<RV3XMLTree> BuildStatusMarkup() override {
        if (fails) RV3_THROW(RV3Exception, "Invalid objective", "test");
        auto line = std::make_unique<RV3XMLTree>();
        line->LoadTextFromMemory("<i>" + text + "</i>");
        return line;
    }
    std::string text;
    bool done = false, fails = false;
};

struct LineReward : KVQuestReward {
    explicit LineReward(std::string line) : line(std::move(line)) {}
    std::unique_ptr<RV3XMLTree> BuildCompleteText(KVQuestTask&) override {
        auto text = std::make_unique<RV3XMLTree>();
        text->LoadTextFromMemory("<b>" + line + "</b>");
        return text;
    }
    std::string line;
};

// What the interface is handed: log lines with their sounds (continued ones marked), the
// tracker's markup and its frame, which a case sets.
struct LogEvents : questtest::QuestLogEvents {
    bool HasGameScene() const override { return scene; }
    bool SetQuestTrackerMarkup(const RV3XMLTree& markup) override {
        if (!page) return false;
        tracker.push_back(Text(markup));
        return true;
    }
    bool GetQuestTrackerFrame(QuestTrackerFrame& out) const override {
        if (!page) return false;
        out = frame;
        return true;
    }
    void HideQuestTracker() override { shown.push_back("hidden"); }
    void ShowQuestTracker(const RV3Vector& position, const RV3Vector& size, float opacity) override {
        frame.backgroundOpacity = opacity;
        shown.push_back(std::to_string(position.x) + " " + std::to_string(position.y) + " " + std::to_string(size.x) +
                        " " + std::to_string(size.y) + " opacity " + std::to_string(opacity));
    }

    bool scene = true, page = true;
    QuestTrackerFrame frame;
    std::vector<std::string> tracker, shown;
};

// Objective A ("The ford", critical, expanded) with tasks in every state and B ("The hills")
// with one critical task; the player plays the second faction.
class QuestLogTest : public ::testing::Test {
protected:
    QuestLogTest() {
        static const RV3LanguageModule* const modules[] = {&KVLanguageModule()};
        LoadStringTables(KESTRION_BUILD_DATA_DIR, "English");
        LoadStringTables(KESTRION_BUILD_DATA_DIR, "English", modules);
        RV3Language& texts = GetLanguage(kLanguageKV);
        texts.LoadFile(KESTRION_TEST_DATA_DIR "/quests/log.str", "English");
        // The templates' wording is the data's; the cases fill the fixture's own.
        for (const auto& [index, name] : {std::pair{1334u, "QuestLogTestComplete"}, {1335u, "QuestLogTestDiscovered"}})
            const_cast<RV3LanguageEntry*>(texts.GetString(index))->text = questtest::GameText(Index(name));
        // The player's faction type defines its shield sprite, the emblem the markup names, once
        // the interface's sprite class is known.
        auto& entities = dynamic_cast<RV3EntityManager&>(*session.GetEntityManager());
        for (const RV3EngineEntityClass& entry : GetEngineEntityClasses())
            if (std::string(entry.className) == "guisprite") entities.RegisterClass(entry.prototype, entry.className);
        session.AddFaction("athens");
        session.game->GetFactionTable().SetPlayerFactionIndex(1);
        auto events = std::make_unique<LogEvents>();
        interface = events.get();
        session.game->SetWorldEvents(std::move(events));
        auto owned = std::make_unique<KVQuestManager>(&session, session.game);
        manager = owned.get();
        session.game->SetQuestManager(std::move(owned));

        a = &AddObjective(L"A", "QuestLogTestObjectiveA");
        b = &AddObjective(L"B", "QuestLogTestObjectiveB");
        a->hasCriticalTask = true;
        hold = &AddTask(*a, L"hold", "QuestLogTestHold");
        hold->critical = true;
        hold->data->tracked = true;
        scout = &AddTask(*a, L"scout", "QuestLogTestScout");
        scout->data->discovered = false;
        gold = &AddTask(*a, L"gold", "QuestLogTestGold");
        Complete(*gold);
        secret = &AddTask(*a, L"secret", "QuestLogTestSecret");
        Complete(*secret);
        secret->data->discovered = false;
        b->hasCriticalTask = true;
        far = &AddTask(*b, L"far", "QuestLogTestScout");
        far->critical = true;
        Complete(*far);
    }

    static int32_t Index(const std::string& name) { return questtest::GameIndex(name); }

    KVQuestObjective& AddObjective(const std::wstring& name, const std::string& title) {
        auto* objective = new KVQuestObjective();
        objective->name = name;
        objective->title = Index(title);
        objective->app = &session;
        objective->manager = manager;
        manager->GetObjectives().PushBack(objective);
        return *objective;
    }
    // A discovered, untracked task, open while its first subtask, which no line shows, is.
    KVQuestTask& AddTask(KVQuestObjective& objective, const std::wstring& name, const std::string& title) {
        auto task = std::make_unique<KVQuestTask>();
        task->name = name;
        task->title = Index(title);
        task->objective = &objective;
        task->app = &session;
        task->data = &manager->GetTaskData().emplace_back();
        task->data->name = name;
        KVQuestTask& made = *task;
        objective.tasks.push_back(std::move(task));
        AddLine(made, "open").hidden = true;
        return made;
    }
    LineSubTask& AddLine(KVQuestTask& task, const std::string& text) {
        auto* subtask = new LineSubTask();
        subtask->text = text;
        subtask->name = ToWide(text);
        subtask->task = &task;
        subtask->app = &session;
        subtask->data = &subtaskRecords.emplace_back();
        task.subtasks.PushBack(subtask);
        return *subtask;
    }
    static void Complete(KVQuestTask& task) { task.subtasks.Front().data->complete = true; }

    void ExpectGolden(const std::string& text, const std::string& name) {
        const std::string path = KESTRION_TEST_DATA_DIR "/quests/log-" + name + ".xml";
        if (std::getenv("KESTRION_WRITE_GOLDEN")) std::ofstream(path, std::ios::binary) << text;
        std::ifstream in(path, std::ios::binary);
        EXPECT_EQ(text, std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>())) << path;
    }

    ScopedLanguageTables tables;
    std::list<KVQuestSubTaskData> subtaskRecords;  // outlive the subtasks that point at them
    kvtest::TestSession  session{{.factions = {"neutral"}}};
    LogEvents*           interface = nullptr;
    KVQuestManager*      manager = nullptr;
    KVQuestObjective*    a = nullptr;
    KVQuestObjective*    b = nullptr;
    KVQuestTask *hold = nullptr, *scout = nullptr, *gold = nullptr, *secret = nullptr, *far = nullptr;
};

// Collapsed, the entry is the objective's line alone; expanded, the open tasks come first
// (tracked or not), then those not yet discovered in grey without a box, then the done ones
// struck through, and a done task never discovered is left out. A complete objective's title
// is struck through, its control and colours as before.
TEST_F(QuestLogTest, TheObjectiveEntryListsItsTasksByStateOnceExpanded) {
    std::string entries = Text(*a->BuildQuestListEntry()) + "\n";
    a->expanded = true;
    entries += Text(*a->BuildQuestListEntry()) + "\n";
    hold->data->tracked = false;
    scout->critical = true;
    entries += Text(*a->BuildQuestListEntry()) + "\n";
    // Every task done: the objective is complete.
    for (KVQuestTask* task : {hold, scout}) {
        Complete(*task);
        task->data->discovered = true;
    }
    entries += Text(*a->BuildQuestListEntry()) + "\n";
    b->tasks.clear();
    b->expanded = true;
    b->hasCriticalTask = false;
    entries += Text(*b->BuildQuestListEntry()) + "\n";
    ExpectGolden(entries, "entries");
}

// Every critical task of every objective in order, discovered or not, the complete ones struck
// through; none gives an empty element. Without a player faction the emblem is an empty element.
TEST_F(QuestLogTest, TheCriticalListHoldsEveryCriticalTaskInOrder) {
    std::string lists = Text(*manager->BuildCriticalTaskList()) + "\n";
    hold->data->discovered = false;
    session.game->GetFactionTable().SetPlayerFactionIndex(5);
    lists += Text(*manager->BuildCriticalTaskList()) + "\n";
    hold->critical = far->critical = false;
    lists += Text(*manager->BuildCriticalTaskList()) + "\n";
    ExpectGolden(lists, "critical");
}

// The discovered news links the objective (or its task); the complete news of a task adds the
// empty reward list, then each reward's line joins it as a continued entry, in reward order; an
// objective's gets no list and no lines, and a template without the places gets nothing filled.
TEST_F(QuestLogTest, TheMessagesLinkTheQuestAndListATasksRewards) {
    manager->PostDiscoveredMessage(*a, nullptr);
    manager->PostDiscoveredMessage(*a, scout);
    gold->rewards.push_back(std::make_shared<LineReward>("500 gold"));
    gold->rewards.push_back(std::make_shared<LineReward>("a brigade"));
    manager->PostCompleteMessage(*a, gold);
    manager->PostCompleteMessage(*a, scout);
    manager->PostCompleteMessage(*a, nullptr);
    RV3Language& texts = GetLanguage(kLanguageKV);
    const_cast<RV3LanguageEntry*>(texts.GetString(1334))->text = questtest::GameText(Index("QuestLogTestBare"));
    manager->PostCompleteMessage(*a, gold);
    std::string log;
    for (const std::string& line : interface->log) log += line + "\n";
    ExpectGolden(log, "messages");
}

// The tracked open tasks in the objectives' order, whatever order they were tracked in, each
// with the lines of its subtasks that are not hidden (done ones struck through), then the link
// to the quest log. A line that fails is left out and the console names it; the rest stands.
TEST_F(QuestLogTest, TheTrackerListsTrackedOpenTasksWithTheirVisibleLines) {
    manager->RebuildTracker();
    AddLine(*hold, "Hold the ford");
    AddLine(*hold, "Keep the bridge").done = true;
    AddLine(*hold, "Secret path").hidden = true;
    LineSubTask& doneAndHidden = AddLine(*hold, "Gone");
    doneAndHidden.done = doneAndHidden.hidden = true;
    KVQuestTask& all = AddTask(*b, L"quiet", "QuestLogTestSecret");
    all.data->tracked = true;
    AddLine(all, "Hidden").hidden = true;
    gold->data->tracked = true;  // complete: not listed
    manager->RebuildTracker();
    AddLine(*hold, "Broken").fails = true;
    std::wostringstream console;
    session.GetScriptManager().GetConsoleScript().SetLog(std::make_unique<std::wostream>(console.rdbuf()));
    manager->RebuildTracker();
    std::string tracker;
    for (const std::string& page : interface->tracker) tracker += page + "\n";
    ExpectGolden(tracker, "tracker");
    EXPECT_NE(std::wstring::npos, console.str().find(L"A.hold.Broken")) << ToUTF8(console.str());
    EXPECT_NE(std::wstring::npos, console.str().find(L"Invalid objective")) << ToUTF8(console.str());
    EXPECT_FALSE(manager->IsChanged());
}

// Without a game scene the rebuild waits, its flag kept, and the first one after the scene
// exists builds the page; a scene without the page clears the flag all the same.
TEST_F(QuestLogTest, TheTrackerWaitsForTheGameSceneAndGivesUpWithoutItsPage) {
    interface->scene = false;
    manager->MarkChanged();
    manager->RebuildTracker();
    EXPECT_TRUE(manager->IsChanged());
    EXPECT_TRUE(interface->tracker.empty());
    interface->scene = true;
    manager->RebuildTracker();
    EXPECT_FALSE(manager->IsChanged());
    EXPECT_EQ(1u, interface->tracker.size());
    interface->page = false;
    manager->MarkChanged();
    manager->RebuildTracker();
    EXPECT_FALSE(manager->IsChanged());
}

// The background fades in while the cursor is strictly inside the page's visible part (its
// height up to the screen's), fully in after 0.5 s, and out otherwise, fully out after 1 s; it
// frames the visible part with a margin. No objective hides both.
TEST_F(QuestLogTest, TheTrackerBackgroundFadesWithTheCursorStrictlyInside) {
    interface->frame.position = RV3Vector(0.7f, 0.1f);
    interface->frame.size = RV3Vector(0.25f, 1.5f);
    interface->frame.screenHeight = 0.8f;
    const struct {
        RV3Vector cursor;
        float     frameMs;
        float     opacity;  // after the frame
    } cases[] = {
        {{0.1f, 0.4f}, 100.0f, 0.2f},   {{0.1f, 0.4f}, 250.0f, 0.7f},  {{0.1f, 0.4f}, 250.0f, 1.0f},
        {{0.1f, 0.4f}, 16.0f, 1.0f},    {{0.0f, 0.4f}, 250.0f, 0.75f}, {{0.25f, 0.4f}, 250.0f, 0.5f},
        {{0.1f, 0.8f}, 250.0f, 0.25f},  {{0.1f, 0.0f}, 500.0f, 0.0f},  {{0.1f, 0.9f}, 100.0f, 0.0f},
        {{0.1f, 0.79f}, 100.0f, 0.2f},
    };
    for (const auto& c : cases) {
        interface->frame.cursor = c.cursor;
        manager->UpdateTrackerFrame(c.frameMs);
        EXPECT_NEAR(c.opacity, interface->frame.backgroundOpacity, 1e-5f) << c.cursor.x << ", " << c.cursor.y;
    }
    EXPECT_EQ(std::to_string(0.6875f) + " " + std::to_string(0.0875f) + " " + std::to_string(0.275f) + " " +
                  std::to_string(0.825f) + " opacity " + std::to_string(0.2f),
              interface->shown.back());
    manager->GetObjectives().Clear();
    manager->UpdateTrackerFrame(16.0f);
    EXPECT_EQ("hidden", interface->shown.back());
}

}  // namespace questlogtest
