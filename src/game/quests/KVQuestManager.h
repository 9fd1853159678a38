#pragma once
// The quest system of a session: the objectives, their tasks and the state
// the quest log shows. Declared here is the lookup of a quest by name that
// links in rich text use; the objectives themselves come with the quests.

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
};
