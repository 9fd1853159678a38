#pragma once
// A step of a quest: one condition a task asks for. Every kind shares what
// this base holds (its name, the scripts run on completion and offered as
// help, the days the condition must hold, the optional, repeatable and
// hidden flags, the quests that must be finished first and its status
// line), its progress record, which the quest manager owns and saves, and
// how it completes. The families in src/game/quests fix how progress is
// measured; objects that a subtask watches ask it to look again when
// something it watches changes. The quest log and the tracker show each step
// that is not hidden by its status markup.
//
// Element layout (the kind's key names it, no attributes), the base fields
// first: "name" (required), "scriptcompleted", "scripthelp", "daystohold"
// (always written), "optional", "repeatable", "hidden" (written only when
// true), one "requires" per prerequisite (its text the path), "status" (the
// name of a game text, written unless the subtask has none); then the
// family's fields, then the kind's.

#include <cstdint>
#include <list>
#include <memory>
#include <string>

#include "game/world/KVObjectWatcher.h"
#include "rv3/types/RV3BoundSerializerBase.h"

class KVQuestManager;
class KVQuestObjective;
class KVQuestSubTaskData;
class KVQuestTask;
class KVWorldContext;
class RV3App;
class RV3XMLTree;

class KVQuestSubTask : public KVObjectWatcher {
public:
    // A prerequisite: an objective ("objective") or a subtask
    // ("objective.task.subtask") by path; Start resolves it.
    struct QuestLocation {
        KVQuestObjective* objective = nullptr;  // not owned, none of the three
        KVQuestTask*      task = nullptr;
        KVQuestSubTask*   subtask = nullptr;
        std::wstring      path;
    };

    KVQuestSubTask();
    KVQuestSubTask(const KVQuestSubTask&) = delete;
    KVQuestSubTask& operator=(const KVQuestSubTask&) = delete;
    ~KVQuestSubTask() override;

    // The step's line for the quest log and the tracker; the caller owns it.
    // Empty without a status text.
    virtual std::unique_ptr<RV3XMLTree> BuildStatusMarkup();
    // Resolves the prerequisites and takes up again a hold that ran when the
    // game was saved. Runs once the record is attached.
    virtual void Start();
    // The status text when the element names none; 0 for none.
    virtual int32_t GetDefaultTextId() const;
    // A new progress record of the family's kind; the caller owns it.
    virtual std::unique_ptr<KVQuestSubTaskData> NewData() const = 0;
    // Whether a saved record is of exactly the family's kind.
    virtual bool AcceptsData(const KVQuestSubTaskData& data) const = 0;
    // Checks the subtask's condition again.
    void Evaluate() override;
    // Completes the subtask when it is accomplished and any hold is over.
    virtual void Complete();
    // Its progress record is complete, or its task is.
    virtual bool IsDone() const;
    // Whether the condition is met now.
    virtual bool IsAccomplished() const = 0;
    // The game day a running hold ends; 0 while none runs.
    virtual float GetCompletionDate() const = 0;
    // The completion script's text with the kind's macros expanded.
    virtual std::wstring ExpandMacros(const std::wstring& text) const;

    // Every prerequisite is finished; one that resolved nothing counts as finished.
    bool RequirementsMet() const;
    // Starts a hold that ends daystohold days from today.
    void StartHold();
    // Gives a hold up: the manager drops the subtask from its hold list.
    void CancelHold();
    // "objective.task.subtask".
    std::wstring GetFullName() const;
    // Its task has started, and the task's objective too.
    bool IsLive() const;

    std::wstring name;               // "name"
    std::wstring scriptcompleted;    // script text run at each completion
    std::wstring scripthelp;         // script text behind the status line's help link
    float        daystohold = 0.0f;  // 0 or less completes at once
    bool         optional = false;
    bool         repeatable = false;
    bool         hidden = false;     // "hidden": the quest log and the tracker leave the step out
    std::list<QuestLocation> requirements;  // "requires"
    int32_t      status = 0;         // game text index of the status line; 0: none

    // Set when the quest manager links the quests; not owned.
    KVQuestSubTaskData* data = nullptr;  // the manager's record list owns it
    KVQuestTask*        task = nullptr;
    RV3App*             app = nullptr;   // its script manager

protected:
    // The session's roles through its task's manager; raises without them.
    KVWorldContext& World() const;
    // Its task's manager; raises without one.
    KVQuestManager& Manager() const;
    // The gate of a check: the record is attached, the task and its objective
    // have started and the subtask is not done.
    bool IsChecking() const;
    // Activates the task, tracked, unless it is complete.
    void ActivateTask();
};

template <>
class RV3BoundSerializer<KVQuestSubTask> : public RV3BoundSerializerBase<KVQuestSubTask> {
public:
    using RV3BoundSerializerBase<KVQuestSubTask>::RV3BoundSerializerBase;
    void WriteXML(RV3XMLTree& tree) override;
    // Raises "Subtasks must have a name." after the base fields when the name is empty.
    void ReadXML(const RV3XMLTree& tree) override;
};

template <>
class RV3BoundSerializer<KVQuestSubTask::QuestLocation> : public RV3BoundSerializerBase<KVQuestSubTask::QuestLocation> {
public:
    using RV3BoundSerializerBase<KVQuestSubTask::QuestLocation>::RV3BoundSerializerBase;
    // The path as the element's text; the references are never written.
    void WriteXML(RV3XMLTree& tree) override;
    void ReadXML(const RV3XMLTree& tree) override;
};

// Declares a subtask kind's field list: the reading and writing of its
// element, compiled once with the kind.
#define KV_DECLARE_QUEST_SUBTASK_FIELDS(Kind)                                    \
    template <>                                                                 \
    class RV3BoundSerializer<Kind> : public RV3BoundSerializerBase<Kind> {      \
    public:                                                                     \
        using RV3BoundSerializerBase<Kind>::RV3BoundSerializerBase;             \
        void WriteXML(RV3XMLTree& tree) override;                               \
        void ReadXML(const RV3XMLTree& tree) override;                          \
    };                                                                          \
    extern template class RV3BoundSerializerBase<Kind>

// Compiled once, in game/quests/KVQuestSubTask.cpp (see RV3BoundSerializerBase.h).
extern template class RV3BoundSerializerBase<KVQuestSubTask>;
extern template class RV3BoundSerializerBase<KVQuestSubTask::QuestLocation>;
