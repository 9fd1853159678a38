#include "game/quests/KVQuestObjective.h"

KVQuestObjective::~KVQuestObjective() = default;
