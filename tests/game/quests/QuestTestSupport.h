#pragma once
// The quest subtask tests' fixture: the build's string tables with the
// fixture's status texts over them (tests/data/quests/status.str), a session
// of three factions whose quest manager records the hold list and the
// changes, and one objective "o" with one task "t" that record what their
// subtasks ask of them.

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "../world/SilentWorldEvents.h"
#include "../session/TestSession.h"
#include "ScopedLanguageTables.h"
#include "game/KVLanguageModule.h"
#include "game/quests/KVQuestManager.h"
#include "game/quests/KVQuestObjective.h"
#include "game/quests/KVQuestSubTaskData.h"
#include "game/quests/KVQuestTask.h"
#include "game/quests/KVQuestSubTask.h"
#include "game/world/KVWorldEvents.h"
#include "rv3/core/RV3Base.h"
#include "rv3/core/RV3Exception.h"
#include "rv3/core/RV3Language.h"
#include "rv3/core/RV3LanguageLoader.h"
#include "rv3/xml/RV3XMLTree.h"

namespace questtest {

struct Objective : KVQuestObjective {
    bool IsDiscovered() const override { return discovered; }
    void Start() override { ++starts; }
    bool IsComplete() override { return complete; }
    std::unique_ptr<RV3XMLTree> BuildQuestListEntry() override { return nullptr; }
    void DrawPillar(KVRenderList&) override {}
    bool discovered = true;
    bool complete = false;
    int starts = 0;
};

struct Task : KVQuestTask {
    bool IsComplete() const override { return complete; }
    void CheckComplete() override { ++checks; }
    void Activate(bool track) override { activations.push_back(track); }
    bool IsTracked() const override { return tracked; }
    bool IsDiscovered() const override { return discovered; }
    void Start() override { ++starts; }
    bool complete = false, tracked = false, discovered = true;
    int checks = 0, starts = 0;
    std::vector<bool> activations;
};

// Resolves the paths it was given; an unknown one raises as the quest system does.
struct Manager : KVQuestManager {
    using KVQuestManager::KVQuestManager;
    std::unique_ptr<RV3XMLTree> BuildCriticalTaskList() override { return nullptr; }
    void NotifyDiscoverSubTasks(const std::string&) override {}
    void PostDiscoveredMessage(KVQuestObjective&, KVQuestTask*) override {}
    void PostCompleteMessage(KVQuestObjective&, KVQuestTask*) override {}
    void RebuildTracker() override {}
    void UpdateTrackerFrame(float) override {}
    void NotifyCreateRelationSubTasks(KVEntityFaction::FactionRelation&) override {}
    void FindTask(const std::wstring& name, KVQuestObjective*& objective, KVQuestTask*& task) override {
        const auto found = tasks.find(name);
        if (found == tasks.end()) RV3_THROW(RV3Exception, L"Couldn't find objective '" + name + L"'", "test");
        std::tie(objective, task) = found->second;
    }
    void FindSubTask(const std::wstring& path, KVQuestObjective*& objective, KVQuestTask*& task,
                     KVQuestSubTask*& subtask) override {
        const auto found = paths.find(path);
        if (found == paths.end()) RV3_THROW(RV3Exception, L"Couldn't find objective '" + path + L"'", "test");
        std::tie(objective, task, subtask) = found->second;
    }
    void MarkChanged() override { ++changes; }
    void AddHeldSubTask(KVQuestSubTask& subtask) override { held.push_back(&subtask); }
    // One entry leaves per call, as from a list that held it.
    void RemoveHeldSubTask(KVQuestSubTask& subtask) override {
        const auto entry = std::find(held.begin(), held.end(), &subtask);
        if (entry != held.end()) held.erase(entry);
        if (!subtask.IsDone()) subtask.data->completiondate = 0.0f;
    }
    long Holds(const KVQuestSubTask& subtask) const { return std::count(held.begin(), held.end(), &subtask); }

    std::map<std::wstring, std::tuple<KVQuestObjective*, KVQuestTask*, KVQuestSubTask*>> paths;
    std::map<std::wstring, std::pair<KVQuestObjective*, KVQuestTask*>> tasks;  // what FindTask resolves
    std::vector<KVQuestSubTask*> held;
    int changes = 0;
};

// An element's text as the XML writer gives it.
inline std::string Text(const RV3XMLElement& element) {
    std::stringbuf out;
    element.WriteText(out);
    return out.str();
}

// The world's news as the quests send it: each log line with its sound, "continued" marking a line
// that goes on from the one before; the rest is not heard. Cases add what else they watch.
struct QuestLogEvents : kvtest::SilentWorldEvents {
    void AddLogMessage(std::unique_ptr<RV3XMLTree> markup, int32_t sound) override {
        log.push_back(std::to_string(sound) + " " + Text(*markup));
    }
    void AddContinuedLogMessage(std::unique_ptr<RV3XMLTree> markup, int32_t sound) override {
        log.push_back(std::to_string(sound) + " continued " + Text(*markup));
    }
    void ShowTip(int32_t) override {}
    std::vector<std::string> log;
};

inline std::unique_ptr<RV3XMLTree> Parse(const std::string& markup) {
    auto tree = std::make_unique<RV3XMLTree>();
    tree->LoadTextFromMemory(markup);
    return tree;
}

// The object read from an element's markup through its class's field list.
template <class T>
void Read(T& object, const std::string& markup) {
    RV3Serializer<T>().Bind(&object).ReadXML(*Parse(markup));
}

// The object written as an element named key.
template <class T>
std::string Write(T& object, const wchar_t* key = L"s") {
    RV3XMLTree tree;
    tree.SetName(key);
    RV3Serializer<T>().Bind(&object).WriteXML(tree);
    return Text(tree);
}

// The message an error raised by call carries; "nothing raised" when none.
template <class Call>
std::string MessageOf(Call&& call) {
    try {
        call();
    } catch (const std::exception& error) {
        return error.what();
    }
    return "nothing raised";
}

inline std::wstring GameText(uint32_t index) { return LanguageEntryText(GetLanguage(kLanguageKV).GetString(index)); }
inline int32_t GameIndex(const std::string& name) { return static_cast<int32_t>(GetLanguage(kLanguageKV).GetIndex(name)); }

// The wording the fixture gives the subtask error (its index is still another
// text's in the data set until the brigade texts move).
inline constexpr const wchar_t* kSubTaskErrorWording = L"Subtask '%NAME%' failed: %ERROR%";

class QuestTest : public ::testing::Test {
protected:
    QuestTest() {
        static const RV3LanguageModule* const modules[] = {&KVLanguageModule()};
        LoadStringTables(KESTRION_BUILD_DATA_DIR, "English");
        LoadStringTables(KESTRION_BUILD_DATA_DIR, "English", modules);
        RV3Language& texts = GetLanguage(kLanguageKV);
        texts.LoadFile(KESTRION_TEST_DATA_DIR "/quests/status.str", "English");
        const_cast<RV3LanguageEntry*>(texts.GetString(5421))->text = kSubTaskErrorWording;
        auto owned = std::make_unique<Manager>(&session, session.game);
        manager = owned.get();
        session.game->SetQuestManager(std::move(owned));
        objective.name = L"o";
        objective.manager = manager;
        task.name = L"t";
        task.objective = &objective;
        task.app = &session;
    }

    // The subtask made part of the task, its record attached as the manager would.
    template <class S>
    S& Link(S& subtask, const std::wstring& name = L"s") {
        subtask.name = name;
        records.push_back(subtask.NewData());
        records.back()->name = subtask.GetFullName();
        subtask.data = records.back().get();
        subtask.task = &task;
        subtask.app = &session;
        return subtask;
    }
    void SetDay(float day) { session.game->SetGameDay(day); }

    ScopedLanguageTables tables;
    kvtest::TestSession  session{{.factions = {"neutral", "athens", "sparta"}}};
    Manager*             manager = nullptr;
    Objective            objective;
    Task                 task;
    std::vector<std::unique_ptr<KVQuestSubTaskData>> records;
};

}  // namespace questtest
