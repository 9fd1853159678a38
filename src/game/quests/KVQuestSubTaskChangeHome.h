#pragma once
// A quest step done when a brigade makes a city its home. The quest manager
// offers it every change of home while it is active; what it checks comes
// with the quest subtasks.

#include "game/quests/KVQuestSubTask.h"

class KVBrigade;
class KVCmdObject;

class KVQuestSubTaskChangeHome : public KVQuestSubTask {
public:
    // The brigade has just made home its home.
    virtual void OfferHome(KVCmdObject& home, KVBrigade& brigade) = 0;
};
