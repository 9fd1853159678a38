#include "game/quests/KVQuestReward.h"

KVQuestReward::~KVQuestReward() = default;
