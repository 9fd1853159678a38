#pragma once
// What completing a quest task gives. The quest log lists each reward of a
// task by the text it builds for that task; the kinds, their awards and
// their texts come with the quests.

#include <memory>

class KVQuestTask;
class RV3XMLTree;

class KVQuestReward {
public:
    virtual ~KVQuestReward();

    // The reward's text while the task is incomplete; the caller owns it.
    virtual std::unique_ptr<RV3XMLTree> BuildIncompleteText(KVQuestTask& task) = 0;
    // The reward's text once the task is complete; the caller owns it.
    virtual std::unique_ptr<RV3XMLTree> BuildCompleteText(KVQuestTask& task) = 0;
};
