#pragma once
// A task's subtasks and rewards in its element: each item is a child of the
// task's own element, beside the task's fields, named by the key of its kind
// ("kill", "rewardgold", ...). The registries that map the keys to the kinds
// are built once; every task read or written binds its lists through its own
// copy of them; reading replaces each list
// by the items found among the children, in document order, and passes over
// every other child; writing appends one child per item after the children
// the element has.

#include <array>
#include <list>
#include <memory>

#include "game/quests/KVQuestReward.h"
#include "game/quests/KVQuestSubTask.h"
#include "rv3/core/RV3PtrList.h"
#include "rv3/types/RV3BoundSerializerPtrList.h"
#include "rv3/types/RV3SznSmartPtrContainer.h"

class KVQuestTask;
class RV3XMLTree;

class KVQuestTaskLists {
public:
    using RewardList        = std::list<std::shared_ptr<KVQuestReward>>;
    using SubTaskSerializer = RV3Serializer<RV3PtrList<KVQuestSubTask>>;
    using RewardSerializer  = RV3Serializer<RV3SznSmartPtrContainer<RewardList>>;

    // The keys, in the order they are registered.
    static const std::array<const wchar_t*, 22> kSubTaskKeys;
    static const std::array<const wchar_t*, 13> kRewardKeys;

    // Registers every subtask kind, or every reward kind, under its key.
    static void MapSubTaskKinds(SubTaskSerializer& registry);
    static void MapRewardKinds(RewardSerializer& registry);

    // Replaces the task's two lists by the items among the element's children.
    // An item that fails to read raises; the items before it stay.
    static void Read(KVQuestTask& task, const RV3XMLTree& element);
    // Appends the task's subtasks, then its rewards. An item of a kind without
    // a key raises; the elements before it stay.
    static void Write(KVQuestTask& task, RV3XMLTree& element);
};
