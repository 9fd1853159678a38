#pragma once
// A task of a quest objective: the subtasks play has to fulfil and the
// rewards their completion gives. The task's definition, its saved state
// record and its scripts come with the quests; declared here is what the
// quest log reads of it and the tracking it toggles.
//
// Its definition is a "task" element of the objective file: child elements in
// any order, the last of a repeated field counting: "name" (wide text),
// "title", "description" and "completemessage" (keys of the game's texts),
// "scriptinit" and "scriptcompleted" (script text), "critical",
// "minsubtaskstocomplete" and "startundiscovered"; among them the subtasks
// and rewards, each named by its kind's key (KVQuestTaskLists.h). Other
// children and every attribute are passed over.

#include <cstdint>
#include <list>
#include <map>
#include <memory>
#include <string>

#include "game/quests/KVQuestReward.h"
#include "game/quests/KVQuestSubTask.h"
#include "rv3/core/RV3PtrList.h"
#include "rv3/types/RV3BoundSerializerBase.h"

class KVQuestManager;
class KVQuestObjective;
class KVQuestTaskData;
class KVWorldContext;
class RV3App;

class KVQuestTask {
public:
    KVQuestTask() = default;
    KVQuestTask(const KVQuestTask&) = delete;
    KVQuestTask& operator=(const KVQuestTask&) = delete;
    virtual ~KVQuestTask();

    // Enough subtasks are complete: at least minsubtaskstocomplete of them,
    // or, when that is 0, every subtask that is not optional.
    virtual bool IsComplete() const;
    // After one of its subtasks completed: completes the task when it is complete now. Its
    // steps, in order: untracked, the complete message, the rewards (one that fails is reported
    // and the next still given), the completed script; for a critical task the critical count
    // with its script file, the announcement, the log entry and the tip; then the subtasks that
    // wait for it, and the objective.
    virtual void CheckComplete();
    // Sets the tracked flag, marks the quest manager changed and starts the
    // objective and the task when they have not started.
    virtual void Activate(bool track);
    // The saved state: the tracker shows the task; the player knows of it.
    virtual bool IsTracked() const;
    virtual bool IsDiscovered() const;
    // Starts the task; a task that has started stays as it is: discovered, its init script run,
    // then each subtask looks at its condition.
    virtual void Start();
    // Runs the init script at once when the task is discovered.
    void RunInitScript();
    // Its objective's manager; null before the link.
    KVQuestManager* Manager() const;
    // The session's roles through its objective's manager; null before the link and for a
    // manager without a session.
    KVWorldContext* GetWorld() const;

    std::wstring name;                 // unique within its objective; compared exactly
    int32_t      title = 0;            // game text indexes; 0: none
    bool         critical = false;
    uint32_t     minSubTasksToComplete = 0;  // 0: every subtask that is not optional
    std::wstring scriptInit;           // script text, run when the task starts
    std::wstring scriptCompleted;      // script text, run when it completes
    int32_t      description = 0;
    int32_t      completeMessage = 0;
    bool         startUndiscovered = false;  // the player learns of it only when it starts
    KVQuestObjective* objective = nullptr;                 // the owner
    RV3PtrList<KVQuestSubTask>                   subtasks;  // owned, in definition order
    std::list<std::shared_ptr<KVQuestReward>>    rewards;   // in definition order, awarded in that order
    // The application whose script and entity managers the scripts and
    // rewards use; set when the quest manager links the quests, not owned.
    RV3App* app = nullptr;
    // Set when the quest manager links the quests; not owned.
    KVQuestTaskData*                         data = nullptr;  // the manager's record list owns it
    std::map<std::wstring, KVQuestSubTask*> subtasksByName;

private:
    // Creates the script of the text under "objective.task" and the suffix, run at once with
    // runNow; nothing for an empty text or without an application.
    void CreateScript(const std::wstring& text, const std::wstring& suffix, bool runNow) const;
};

template <>
class RV3BoundSerializer<KVQuestTask> : public RV3BoundSerializerBase<KVQuestTask> {
public:
    using RV3BoundSerializerBase<KVQuestTask>::RV3BoundSerializerBase;
    // Writes the fields, the texts by their keys, leaving out what is 0,
    // false or empty but "name", "description", "scriptinit" and
    // "scriptcompleted"; then the subtasks and the rewards.
    void WriteXML(RV3XMLTree& tree) override;
    // Fills the task from its "task" element. Any failure raises game text
    // 5423, "%NAME%" the name read so far and "%ERROR%" the failure's message.
    void ReadXML(const RV3XMLTree& tree) override;
};

// Compiled once, in game/quests/KVQuestTaskDefinition.cpp (see RV3BoundSerializerBase.h).
extern template class RV3BoundSerializerBase<KVQuestTask>;
