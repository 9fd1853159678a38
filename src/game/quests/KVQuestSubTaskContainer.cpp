/*
 * Gives the abstract container step its destructor, compiled once here.
 */
#include "game/quests/KVQuestSubTaskContainer.h"

KVQuestSubTaskContainer::~KVQuestSubTaskContainer() = default;
