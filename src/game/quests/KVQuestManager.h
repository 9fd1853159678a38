#pragma once
// The quest system of a session: the objectives, their tasks and the state
// the quest log shows. Declared here are the lookup of a quest by name that
// links in rich text use and the calls of the session's frame and load; the
// objectives themselves come with the quests.

#include <string>

class KVQuestObjective;
class KVQuestTask;

class KVQuestManager {
public:
    virtual ~KVQuestManager() = default;

    // Resolves "objective" or "objective.task", split at the last full stop:
    // objective and task are set (task null when the name has no task part).
    // An unknown objective or task raises the quest system's error.
    virtual void FindTask(const std::wstring& name, KVQuestObjective*& objective, KVQuestTask*& task) = 0;
    // The calls below have nothing to do while no quest exists; the quest
    // system overrides them.
    // Evaluates every active subtask that is not done.
    virtual void EvaluateActiveSubTasks() {}
    // The quest system's per-frame update.
    virtual void Update(float /*frameMs*/) {}
    // Has the quest log and tracker rebuilt.
    virtual void MarkChanged() {}
};
