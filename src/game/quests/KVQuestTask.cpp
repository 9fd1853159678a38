/*
 * Defines the task's virtual destructor out of line, in one place.
 */
#include "game/quests/KVQuestTask.h"

KVQuestTask::~KVQuestTask() = default;
