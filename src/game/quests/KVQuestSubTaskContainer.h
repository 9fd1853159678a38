#pragma once
// The quest step that waits for brigades to enter a container. The container
// tells it of each brigade that enters; what it counts comes with the quests.

#include "game/quests/KVQuestSubTask.h"

class KVCmdObject;

class KVQuestSubTaskContainer : public KVQuestSubTask {
public:
    ~KVQuestSubTaskContainer() override;

    // A watched container received a brigade.
    void BrigadeEntered(KVCmdObject& brigade) override = 0;
};
