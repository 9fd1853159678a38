#pragma once
// The session's quests: objectives, their tasks and the subtasks that watch
// the game. Declared here is what the session tells it when a relation
// between factions changes; the quests' own work comes with the quest system.

#include "game/factions/KVEntityFaction.h"

class KVQuestManager {
public:
    KVQuestManager() = default;
    KVQuestManager(const KVQuestManager&) = delete;
    KVQuestManager& operator=(const KVQuestManager&) = delete;
    virtual ~KVQuestManager() = default;

    // Hands a relation whose status was just set to every active subtask that
    // waits for a relation to be made, in the order the manager keeps them.
    virtual void NotifyCreateRelationSubTasks(KVEntityFaction::FactionRelation& relation) = 0;
};
