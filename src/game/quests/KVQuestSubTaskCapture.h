#pragma once
// The quest step that waits for a place to be captured. The place tells it of
// the siege damage it takes; what it counts comes with the quests.

#include "game/quests/KVQuestSubTask.h"

class KVQuestSubTaskCapture : public KVQuestSubTask {
public:
    // The watched place took that much damage to its defence.
    virtual void AddDamage(float amount) = 0;
};
