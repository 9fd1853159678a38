#pragma once
// A step of a quest. Objects that a subtask watches ask it to look again when
// something it watches changes; the evaluation comes with the quests. The
// quest log and the tracker show each step that is not hidden by its status
// markup.

#include <memory>

class RV3XMLTree;

class KVQuestSubTask {
public:
    virtual ~KVQuestSubTask();

    // Checks the subtask's condition again.
    virtual void Evaluate() = 0;
    // The step's line for the quest log and the tracker; the caller owns it.
    virtual std::unique_ptr<RV3XMLTree> BuildStatusMarkup() = 0;
    // Its progress record is complete, or its task is.
    virtual bool IsDone() const = 0;

    bool hidden = false;  // "hidden": the quest log and the tracker leave the step out
};
