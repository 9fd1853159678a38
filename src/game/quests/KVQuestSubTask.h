#pragma once
// A step of a quest. Objects that a subtask watches ask it to look again when
// something it watches changes; the evaluation comes with the quests.

class KVQuestSubTask {
public:
    virtual ~KVQuestSubTask();

    // Checks the subtask's condition again.
    virtual void Evaluate() = 0;
};
