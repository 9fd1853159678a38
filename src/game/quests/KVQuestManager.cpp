#include "game/quests/KVQuestManager.h"

KVQuestManager::QuestLogState& KVQuestManager::QuestLog() {
    static QuestLogState state;
    return state;
}

KVQuestManager::KVQuestManager() { QuestLog() = {}; }

KVQuestManager::~KVQuestManager() { QuestLog() = {}; }
