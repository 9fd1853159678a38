#pragma once
// The quest system of a game: its objectives and their tasks, the saved
// records of their state and of every subtask's progress, the game events it
// routes to the subtasks that wait for them, the subtasks that wait out a
// hold, and the lookup of a quest by name that script commands and links use.
// The game owns one for its whole life and clears it before each scenario or
// saved game is read; reading the quest state fills the objectives and the
// records, and LinkObjectives joins them.

#include <cstdint>
#include <list>
#include <map>
#include <memory>
#include <string>
#include <typeindex>

#include "game/factions/KVEntityFaction.h"
#include "game/factions/KVFactionRelationWatcher.h"
#include "game/quests/KVQuestObjective.h"
#include "game/quests/KVQuestObjectiveData.h"
#include "game/quests/KVQuestSubTaskData.h"
#include "game/quests/KVQuestTaskData.h"
#include "game/world/KVPlayEventWatcher.h"
#include "rv3/core/RV3PtrList.h"

class KVBrigade;
class KVCmdObject;
class KVQuestObjective;
class KVQuestSubTask;
class KVQuestTask;
class KVWorldContext;
class KVWorldObject;
class RV3App;
class RV3XMLTree;

class KVQuestManager : public KVFactionRelationWatcher, public KVPlayEventWatcher {
public:
    // What the quest log remembers between its openings while a game runs:
    // the selected objective (null: none), its selected task (null: the
    // objective itself) and the list's scroll offsets. One copy for the
    // program; the manager empties it when it is made, cleared and
    // destroyed, as it owns the objectives the selection points at.
    struct QuestLogState {
        KVQuestObjective* objective = nullptr;
        KVQuestTask*      task = nullptr;
        int32_t           scrollX = 0;
        int32_t           scrollY = 0;
    };
    static QuestLogState& QuestLog();

    using ObjectiveDataList = std::list<KVQuestObjectiveData>;
    using TaskDataList      = std::list<KVQuestTaskData>;
    using SubTaskDataList   = RV3PtrList<KVQuestSubTaskData>;
    // Every linked subtask under its exact class; one kind's entries in registration order.
    using ActiveSubTasks    = std::multimap<std::type_index, KVQuestSubTask*>;
    using HoldList          = std::list<KVQuestSubTask*>;

    // The application's script and entity managers and the session's roles
    // are what the quests act on; the session that owns the manager hands
    // both. Without them (a tool's reading) nothing runs. The objectives,
    // tasks, subtasks and rewards reach the roles through their manager.
    explicit KVQuestManager(RV3App* app = nullptr, KVWorldContext* world = nullptr);
    KVQuestManager(const KVQuestManager&) = delete;
    KVQuestManager& operator=(const KVQuestManager&) = delete;
    ~KVQuestManager() override;

    // Deletes the objectives (front to back) and the progress records, empties the objective
    // records, the name map, the registry and the hold list, forgets the critical script file
    // and the quest log's selection. The task records stay: reading a quest element empties them.
    virtual void Clear();
    // Joins the objectives just read to their records, regions and the registry, starts every
    // subtask and runs the start-up of the objectives marked "onload". The first failure ends it
    // with the game's text naming the objective, task or subtask; what was linked before stays.
    void LinkObjectives();
    // A new objective without file, scripts, position or tasks, with a fresh record.
    KVQuestObjective* AddObjective(const std::wstring& name, int32_t title, int32_t description,
                                   int32_t completeMessage);

    // The first objective of that name in list order; raises when there is none.
    void FindObjective(const std::wstring& name, KVQuestObjective*& objective) const;
    // Resolves "objective" or "objective.task", split at the last full stop:
    // objective and task are set (task null when the name has no task part).
    // An unknown objective or task raises the quest system's error; what was
    // found before it stays set.
    virtual void FindTask(const std::wstring& name, KVQuestObjective*& objective, KVQuestTask*& task);
    // Resolves a subtask's prerequisite: "objective" (or "objective.") sets
    // the objective alone; otherwise the part before the last full stop is
    // resolved as FindTask resolves it and the last part names a subtask of
    // that task. The three are set, null where the path names none; an
    // unknown part raises the quest system's error.
    virtual void FindSubTask(const std::wstring& path, KVQuestObjective*& objective, KVQuestTask*& task,
                             KVQuestSubTask*& subtask);

    // The quest log's markup (KVQuestLog.cpp); each call builds a new tree, which the caller owns.
    // The encyclopedia's list of critical tasks: a line for every critical task of every
    // objective in order, discovered or not, its link struck through once the task is complete.
    virtual std::unique_ptr<RV3XMLTree> BuildCriticalTaskList();
    // Posts the message-log news of a newly discovered objective, and of the
    // task when one is given (game text 1335, its "objectivelink" filled).
    virtual void PostDiscoveredMessage(KVQuestObjective& objective, KVQuestTask* task);
    // Posts the message-log news of a completed objective, or of its task when one is given (game
    // text 1334); a task's rewards follow, a line each, in the list its "rewardlist" is given.
    virtual void PostCompleteMessage(KVQuestObjective& objective, KVQuestTask* task);
    // The tracker (KVQuestTracker.cpp). Builds its page again from the tracked tasks that are open
    // and clears the changed flag; without a game scene it waits, the flag kept. A status line
    // that fails is left out and named on the console.
    virtual void RebuildTracker();
    // Places the tracker's background and fades it with the cursor over the tracker, the frame
    // time in milliseconds; hides both while there are no objectives.
    virtual void UpdateTrackerFrame(float frameMs);

    // Has the quest log and tracker rebuilt on the next update.
    virtual void MarkChanged() { m_changed = true; }
    bool IsChanged() const { return m_changed; }
    // The hold list: subtasks whose condition must last until their record's
    // completion date, in ascending date order; each at most once (adding one
    // that is held moves it to its date's place).
    virtual void AddHeldSubTask(KVQuestSubTask& subtask);
    // Takes the subtask off the hold list; one that is not done gets its
    // completion date back to 0, and a tracked task has the log rebuilt.
    virtual void RemoveHeldSubTask(KVQuestSubTask& subtask);
    const HoldList& GetHeldSubTasks() const { return m_holdList; }
    // Counts the complete critical tasks and, once they are all complete, runs the critical
    // script file. A completing critical task calls it.
    void CheckCriticalComplete();
    uint32_t GetCriticalTaskCount() const { return m_criticalTaskCount; }
    uint32_t GetCompletedCriticalCount() const { return m_completedCriticalCount; }
    // A critical task was added outside a link.
    void CountCriticalTask() { ++m_criticalTaskCount; }

    // The game events, each handed to the registered subtasks of one kind, which ignore what
    // does not concern them. An error of one subtask is written to the console, naming it, and
    // the others still hear the event.
    // Evaluates every subtask whose task is discovered, whose objective has started and which
    // is not done.
    virtual void EvaluateActiveSubTasks();
    // Every kill subtask hears that the brigade was lost.
    void NotifyKillSubTasks(KVBrigade& brigade) override;
    // Every engage subtask hears that the brigade met a new attacker or target.
    void NotifyEngageSubTasks(KVBrigade& brigade) override;
    // Migrants settled in a city.
    void NotifySettleSubTasks() override;
    // A city changed hands: the subtasks that ask for every city look again.
    void NotifyCaptureAllCitiesSubTasks() override;
    // Passes the name of a map region that was discovered to every discover
    // subtask; an empty name reaches none.
    virtual void NotifyDiscoverSubTasks(const std::string& regionName);
    // Every merge subtask hears the tags of an absorbed and an absorbing brigade.
    void NotifyMergeSubTasks(const std::string& absorbed, const std::string& absorbing) override;
    // Every create-unit subtask hears of a brigade at full strength: the script tag of its
    // container (empty outside one) and its type's name.
    void NotifyCreateUnitSubTasks(const std::string& containerTag, const std::string& typeName) override;
    // The player's faction captured the brigade.
    void NotifyCaptureSlavesSubTasks(KVBrigade& brigade) override;
    // A fire on the object has gone out: "extinguish" subtasks may complete.
    void NotifyExtinguishSubTasks(KVCmdObject& object) override;
    // A unit of the player's faction charged the target.
    void NotifyCavalryChargeSubTasks(const KVWorldObject& target) override;
    // The player's troops flank the brigade.
    void NotifyFlankingPenaltySubTasks(KVBrigade& brigade) override;
    // Offers the brigade's new home to every change-home subtask.
    void NotifyChangeHomeSubTasks(KVCmdObject& home, KVBrigade& brigade) override;
    // Hands a relation whose status was just set to every subtask that waits
    // for a relation to be made, in the order the manager keeps them.
    void NotifyCreateRelationSubTasks(KVEntityFaction::FactionRelation& relation) override;
    // A task completed: the subtasks that wait for it may complete.
    virtual void NotifyCompleteSubTasks(KVQuestTask& task);

    // The per-frame update: one held subtask examined, the tracker rebuilt when something
    // changed, the tracker's frame faded with the cursor.
    virtual void Update(float frameMs);

    // The objectives in the order the quest state lists them; the manager owns them. The world
    // scene draws and picks their pillars.
    RV3PtrList<KVQuestObjective>& GetObjectives() { return m_objectives; }
    const RV3PtrList<KVQuestObjective>& GetObjectives() const { return m_objectives; }
    // The objectives by name, filled as they are linked or added; the quest log finds an anchor's
    // objective here.
    const std::map<std::wstring, KVQuestObjective*>& GetObjectivesByName() const { return m_objectivesByName; }
    // The saved records, in the order they are saved; the objectives and subtasks point into them.
    ObjectiveDataList& GetObjectiveData() { return m_objectiveData; }
    const ObjectiveDataList& GetObjectiveData() const { return m_objectiveData; }
    TaskDataList& GetTaskData() { return m_taskData; }
    const TaskDataList& GetTaskData() const { return m_taskData; }
    SubTaskDataList& GetSubTaskData() { return m_subTaskData; }
    const SubTaskDataList& GetSubTaskData() const { return m_subTaskData; }
    const ActiveSubTasks& GetActiveSubTasks() const { return m_activeSubTasks; }
    // The script file run once every critical task is complete; empty for none.
    const std::wstring& GetCriticalCompleteScriptFile() const { return m_criticalCompleteScriptFile; }
    void SetCriticalCompleteScriptFile(const std::wstring& file) { m_criticalCompleteScriptFile = file; }
    RV3App* GetApp() const { return m_app; }
    // The session's roles the quests read and change; null without a session.
    KVWorldContext* GetWorld() const { return m_world; }
    // Writes one console line naming the quest and the error, for the entry points that go on
    // after an error of one quest so that the game keeps running.
    void ReportError(const std::wstring& questPath, const std::exception& error) const;

protected:
    RV3PtrList<KVQuestObjective>              m_objectives;
    ObjectiveDataList                         m_objectiveData;
    TaskDataList                              m_taskData;
    SubTaskDataList                           m_subTaskData;
    std::map<std::wstring, KVQuestObjective*> m_objectivesByName;  // not owned
    RV3App*                                   m_app = nullptr;
    KVWorldContext*                           m_world = nullptr;
    uint32_t                                  m_criticalTaskCount = 0;
    uint32_t                                  m_completedCriticalCount = 0;
    ActiveSubTasks                            m_activeSubTasks;     // not owned
    HoldList                                  m_holdList;           // not owned
    HoldList::iterator                        m_holdCursor = m_holdList.end();
    std::wstring                              m_criticalCompleteScriptFile;
    bool                                      m_changed = true;
};
