#pragma once
// The quest system of a game: its objectives and their tasks, the game
// events it routes to the quest subtasks that wait for them, and the lookup
// of a quest by name that links in rich text use. The game owns it; its
// state, its reading and its updates come with the quests.

#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "game/factions/KVEntityFaction.h"
#include "game/factions/KVFactionRelationWatcher.h"
#include "game/quests/KVQuestObjective.h"
#include "rv3/core/RV3PtrList.h"

class KVBrigade;
class KVCmdObject;
class KVQuestObjective;
class KVQuestSubTask;
class KVQuestTask;
class RV3XMLTree;

class KVQuestManager : public KVFactionRelationWatcher {
public:
    // What the quest log remembers between its openings while a game runs:
    // the selected objective (null: none), its selected task (null: the
    // objective itself) and the list's scroll offsets. One copy for the
    // program; the manager empties it when it is made and when it goes, as
    // it owns the objectives the selection points at.
    struct QuestLogState {
        KVQuestObjective* objective = nullptr;
        KVQuestTask*      task = nullptr;
        int32_t           scrollX = 0;
        int32_t           scrollY = 0;
    };
    static QuestLogState& QuestLog();

    KVQuestManager();
    KVQuestManager(const KVQuestManager&) = delete;
    KVQuestManager& operator=(const KVQuestManager&) = delete;
    ~KVQuestManager() override;

    // The objective list of the quest log and the encyclopedia; the caller owns it.
    virtual std::unique_ptr<RV3XMLTree> BuildQuestLog() = 0;

    // Passes the name of a map region that was discovered to every discover
    // subtask; an empty name reaches none.
    virtual void NotifyDiscoverSubTasks(const std::string& regionName) = 0;
    // Posts the message-log news of a newly discovered objective, and of the
    // task when one is given.
    virtual void PostDiscoveredMessage(KVQuestObjective& objective, KVQuestTask* task) = 0;
    // Hands a relation whose status was just set to every active subtask that
    // waits for a relation to be made, in the order the manager keeps them.
    void NotifyCreateRelationSubTasks(KVEntityFaction::FactionRelation& relation) override = 0;

    // Resolves "objective" or "objective.task", split at the last full stop:
    // objective and task are set (task null when the name has no task part).
    // An unknown objective or task raises the quest system's error.
    virtual void FindTask(const std::wstring& name, KVQuestObjective*& objective, KVQuestTask*& task) = 0;
    // Resolves a subtask's prerequisite: "objective" (or "objective.") sets
    // the objective alone; otherwise the part before the last full stop is
    // resolved as FindTask resolves it and the last part names a subtask of
    // that task. The three are set, null where the path names none; an
    // unknown part raises the quest system's error.
    virtual void FindSubTask(const std::wstring& path, KVQuestObjective*& objective, KVQuestTask*& task,
                             KVQuestSubTask*& subtask) = 0;
    // The calls below have nothing to do while no quest exists; the quest
    // system overrides them.
    // Evaluates every active subtask that is not done.
    virtual void EvaluateActiveSubTasks() {}
    // The quest system's per-frame update.
    virtual void Update(float /*frameMs*/) {}
    // Has the quest log and tracker rebuilt.
    virtual void MarkChanged() {}
    // The hold list: subtasks whose condition must last until their record's
    // completion date, in ascending date order; each at most once.
    virtual void AddHeldSubTask(KVQuestSubTask& /*subtask*/) {}
    // Takes the subtask off the hold list; one that is not done gets its
    // completion date back to 0, and a tracked task has the log rebuilt.
    virtual void RemoveHeldSubTask(KVQuestSubTask& /*subtask*/) {}
    // Offers the brigade's new home to every active change-home subtask.
    virtual void NotifyChangeHomeSubTasks(KVCmdObject& /*home*/, KVBrigade& /*brigade*/) {}
    // Every active subtask of the kill kind hears that the brigade was lost.
    virtual void NotifyKillSubTasks(KVBrigade& /*brigade*/) {}
    // A city changed hands: the subtasks that ask for every city look again.
    virtual void NotifyCaptureAllCities() {}
    // Migrants settled in a city.
    virtual void NotifySettleSubTasks() {}
    // A fire on the object has gone out: "extinguish" subtasks may complete.
    virtual void NotifyExtinguishSubTasks(KVCmdObject& /*object*/) {}
    // Every active engage subtask hears that the brigade met a new attacker or target.
    virtual void NotifyEngageSubTasks(KVBrigade& /*brigade*/) {}
    // Every active merge subtask hears the tags of an absorbed and an absorbing brigade.
    virtual void NotifyMergeSubTasks(const std::string& /*absorbed*/, const std::string& /*absorbing*/) {}
    // Every active flanking-penalty subtask hears that the player's troops flank the brigade.
    virtual void NotifyFlankingSubTasks(KVBrigade& /*brigade*/) {}
    // Every active create-unit subtask hears of a brigade at full strength: the script tag of its
    // container (empty outside one) and its type's name.
    virtual void NotifyCreateUnitSubTasks(const std::string& /*containerTag*/, const std::string& /*typeName*/) {}

    // The objectives in the order the quest state lists them; the manager owns them. The world
    // scene draws and picks their pillars.
    RV3PtrList<KVQuestObjective>& GetObjectives() { return m_objectives; }
    const RV3PtrList<KVQuestObjective>& GetObjectives() const { return m_objectives; }
    // The objectives by name, filled as they are linked or added; the quest log finds an anchor's
    // objective here.
    const std::map<std::wstring, KVQuestObjective*>& GetObjectivesByName() const { return m_objectivesByName; }

protected:
    RV3PtrList<KVQuestObjective>              m_objectives;
    std::map<std::wstring, KVQuestObjective*> m_objectivesByName;  // not owned
};
