/*
 * Gives the container's destructor its single out-of-line definition.
 */
#include "game/world/KVQuestSubTaskContainer.h"

KVQuestSubTaskContainer::~KVQuestSubTaskContainer() = default;
