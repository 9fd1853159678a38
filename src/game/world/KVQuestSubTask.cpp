/*
 * Gives the virtual destructor its single out-of-line definition.
 */
#include "game/world/KVQuestSubTask.h"

KVQuestSubTask::~KVQuestSubTask() = default;
