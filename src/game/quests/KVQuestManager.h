#pragma once
// The quest system of a game: its objectives and their tasks, and the game
// events it routes to the quest subtasks that wait for them. The game owns
// it; its state, its reading and its updates come with the quests.

#include <string>

class KVQuestObjective;
class KVQuestTask;

class KVQuestManager {
public:
    virtual ~KVQuestManager();

    // Passes the name of a map region that was discovered to every discover
    // subtask; an empty name reaches none.
    virtual void NotifyDiscoverSubTasks(const std::string& regionName) = 0;
    // Posts the message-log news of a newly discovered objective, and of the
    // task when one is given.
    virtual void PostDiscoveredMessage(KVQuestObjective& objective, KVQuestTask* task) = 0;
};
