/*
 * Turns a task's subtasks and rewards into child elements and back, with one table of keys and one
 * registry for each of the two lists. The Map functions tie every key to a serializer by its index
 * in the table, and the filled registries live in function-local statics. Read and Write bind a
 * registry to the task's list and run it over the element, subtasks before rewards. The rewards
 * are held by shared_ptr and so go through a wrapping container.
 */
#include "game/quests/KVQuestTaskLists.h"

#include "game/quests/KVQuestRewardKinds.h"
#include "game/quests/KVQuestSubTaskCombat.h"
#include "game/quests/KVQuestSubTaskEconomy.h"
#include "game/quests/KVQuestSubTaskPlaces.h"
#include "game/quests/KVQuestTask.h"
#include "rv3/xml/RV3XMLTree.h"

// MapSubTaskKinds picks these by index, so a key moved without its Map call would load one kind as
// another: "discover" is index 16 and has to stay with KVQuestSubTaskDiscover. The size must equal
// the number of keys, since a larger one would leave null pointers at the end.
const std::array<const wchar_t*, 22> KVQuestTaskLists::kSubTaskKeys = {
    L"kill",          L"pressureplate", L"capture",          L"blockade",  L"captureallcities", L"captureslaves",
    L"build",         L"createunit",    L"settle",           L"createtraderoute", L"container",   L"garrison",
    L"getcargo",      L"cavalrycharge", L"flankingpenalty",  L"merge",     L"discover",         L"engage",
    L"extinguish",    L"changehome",    L"createrelation",   L"complete"};

// Bound by index like the subtask keys. Index 0, "reward", stands for the base class KVQuestReward
// itself, so a plain reward is a valid item.
const std::array<const wchar_t*, 13> KVQuestTaskLists::kRewardKeys = {
    L"reward",        L"rewardgold",         L"rewardbrigade",      L"rewardexpand",
    L"rewardobjective", L"rewardcargo",      L"rewardmigrants",     L"rewardpop",
    L"rewardpreventrebellion", L"rewardcapture", L"rewardfillrecruits", L"rewardhostility",
    L"rewardintimidation"};

void KVQuestTaskLists::MapSubTaskKinds(SubTaskSerializer& registry) {
    const auto& keys = kSubTaskKeys;
    // A new kind needs a key at the end of the table, the larger size here and in the header, and
    // its own Map call. Without the call its elements are passed over on reading and raise on
    // writing.
    registry.Map(RV3Serializer<KVQuestSubTaskKill>(), keys[0])
        .Map(RV3Serializer<KVQuestSubTaskPressurePlate>(), keys[1])
        .Map(RV3Serializer<KVQuestSubTaskCapture>(), keys[2])
        .Map(RV3Serializer<KVQuestSubTaskBlockade>(), keys[3])
        .Map(RV3Serializer<KVQuestSubTaskCaptureAllCities>(), keys[4])
        .Map(RV3Serializer<KVQuestSubTaskCaptureSlaves>(), keys[5])
        .Map(RV3Serializer<KVQuestSubTaskBuild>(), keys[6])
        .Map(RV3Serializer<KVQuestSubTaskCreateUnit>(), keys[7])
        .Map(RV3Serializer<KVQuestSubTaskSettle>(), keys[8])
        .Map(RV3Serializer<KVQuestSubTaskCreateTradeRoute>(), keys[9])
        .Map(RV3Serializer<KVQuestSubTaskContainer>(), keys[10])
        .Map(RV3Serializer<KVQuestSubTaskGarrison>(), keys[11])
        .Map(RV3Serializer<KVQuestSubTaskGetCargo>(), keys[12])
        .Map(RV3Serializer<KVQuestSubTaskCavalryCharge>(), keys[13])
        .Map(RV3Serializer<KVQuestSubTaskFlankingPenalty>(), keys[14])
        .Map(RV3Serializer<KVQuestSubTaskMerge>(), keys[15])
        .Map(RV3Serializer<KVQuestSubTaskDiscover>(), keys[16])
        .Map(RV3Serializer<KVQuestSubTaskEngage>(), keys[17])
        .Map(RV3Serializer<KVQuestSubTaskExtinguish>(), keys[18])
        .Map(RV3Serializer<KVQuestSubTaskChangeHome>(), keys[19])
        .Map(RV3Serializer<KVQuestSubTaskCreateRelation>(), keys[20])
        .Map(RV3Serializer<KVQuestSubTaskComplete>(), keys[21]);
}

void KVQuestTaskLists::MapRewardKinds(RewardSerializer& registry) {
    const auto& keys = kRewardKeys;
    registry.Map(RV3Serializer<KVQuestReward>(), keys[0])
        .Map(RV3Serializer<KVQuestRewardGold>(), keys[1])
        .Map(RV3Serializer<KVQuestRewardBrigade>(), keys[2])
        .Map(RV3Serializer<KVQuestRewardExpand>(), keys[3])
        .Map(RV3Serializer<KVQuestRewardObjective>(), keys[4])
        .Map(RV3Serializer<KVQuestRewardCargo>(), keys[5])
        .Map(RV3Serializer<KVQuestRewardMigrants>(), keys[6])
        .Map(RV3Serializer<KVQuestRewardPop>(), keys[7])
        .Map(RV3Serializer<KVQuestRewardPreventRebellion>(), keys[8])
        .Map(RV3Serializer<KVQuestRewardCapture>(), keys[9])
        .Map(RV3Serializer<KVQuestRewardFillRecruits>(), keys[10])
        .Map(RV3Serializer<KVQuestRewardHostility>(), keys[11])
        .Map(RV3Serializer<KVQuestRewardIntimidation>(), keys[12]);
}

namespace {

// The keys never change: each registry is built once, and every read or write
// binds the list through its own copy of it, with clones of the factories.
const KVQuestTaskLists::SubTaskSerializer& SubTaskRegistry() {
    // Built on the first call, not at program start, so it does not depend on the order in which
    // other files' statics are initialised. The language also guarantees a single build when
    // several threads arrive at once.
    static const KVQuestTaskLists::SubTaskSerializer registry = [] {
        KVQuestTaskLists::SubTaskSerializer made;
        KVQuestTaskLists::MapSubTaskKinds(made);
        return made;
    }();
    return registry;
}

const KVQuestTaskLists::RewardSerializer& RewardRegistry() {
    static const KVQuestTaskLists::RewardSerializer registry = [] {
        KVQuestTaskLists::RewardSerializer made;
        KVQuestTaskLists::MapRewardKinds(made);
        return made;
    }();
    return registry;
}

}  // namespace

void KVQuestTaskLists::Read(KVQuestTask& task, const RV3XMLTree& element) {
    // If an item raises here, the rewards are not reached and keep what the task held before.
    SubTaskRegistry().Bind(&task.subtasks).ReadXMLNotify(element);
    // Wraps the address of the task's own list, so filling the container fills task.rewards. It is
    // a named local because the bound serializer points at it until the read is over.
    RV3SznSmartPtrContainer handle(&task.rewards);
    RewardRegistry().Bind(&handle).ReadXMLNotify(element);
}

void KVQuestTaskLists::Write(KVQuestTask& task, RV3XMLTree& element) {
    // Both passes append to the same element, so the subtasks end up ahead of the rewards even if
    // the two were mixed in the element they were read from.
    SubTaskRegistry().Bind(&task.subtasks).WriteXMLNotify(element);
    RV3SznSmartPtrContainer handle(&task.rewards);
    RewardRegistry().Bind(&handle).WriteXMLNotify(element);
}
