#include "game/quests/KVQuestSubTask.h"

KVQuestSubTask::~KVQuestSubTask() = default;
