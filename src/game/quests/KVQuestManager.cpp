#include "game/quests/KVQuestManager.h"

KVQuestManager::~KVQuestManager() = default;
