/*
 * Drives the plan manager with plans whose scoring answers are written out in advance, and checks
 * when each plan is asked, what state it ends in and who deletes it. A scripted plan registers its
 * answers under its own address; the manager's update calls the shared scoring function, which
 * looks them up, records the call and may run a one-time action that changes the manager in the
 * middle of the update. The call count and the list of asked plans are global and outlive a test,
 * so a test that reads them clears them first.
 */
#include "game/ai/KVAIPlanManager.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "../../world/CmdObjectTestKinds.h"
#include "../AITestKinds.h"
#include "game/ai/KVAIPlan.h"
#include "game/ai/KVAISession.h"

namespace kvaiplantest {

using kvaitest::KindGoal;

// The answers each plan's scoring function gives, frame by frame, and how
// often it was asked.
struct Script {
    // Must hold at least one answer, since the last one is repeated when the list runs out.
    std::vector<int32_t> answers;
    int                  calls = 0;
};
// Keyed by the plan's address. The scripted plan adds its entry when built and removes it when
// destroyed.
std::map<const KVAIPlan*, Script>& Scripts() {
    static std::map<const KVAIPlan*, Script> scripts;
    return scripts;
}
// Every call of the scoring function, whichever plan it was for.
int g_calls = 0;
// The plans asked, in order, and what a plan's function does once after answering.
std::vector<const KVAIPlan*> g_asked;
std::map<const KVAIPlan*, std::function<void()>>& SideEffects() {
    static std::map<const KVAIPlan*, std::function<void()>> effects;
    return effects;
}

// Answers by the number of earlier calls: {0, 0, 1} gives 0, 0, 1 and then 1 for any further call.
int32_t Scripted(KVAIPlan* plan) {
    Script& script = Scripts()[plan];
    const int32_t answer = script.calls < static_cast<int>(script.answers.size())
                               ? script.answers[static_cast<std::size_t>(script.calls)]
                               : script.answers.back();
    ++script.calls;
    ++g_calls;
    g_asked.push_back(plan);
    // Only an answer of 1 sets a score, so a plan that answers something else keeps whatever score
    // it had.
    if (answer == 1) plan->score = 4.5f;
    if (auto effect = SideEffects().find(plan); effect != SideEffects().end()) {
        // The action is moved out and its entry erased before it runs, because it may delete this
        // very plan, and the plan's destructor erases the entry as well. After the run neither the
        // plan nor the script may be touched, so the answer is returned from a local copy.
        const std::function<void()> run = std::move(effect->second);
        SideEffects().erase(effect);
        run();
    }
    return answer;
}

struct ScriptedPlan : KVAIPlan {
    ScriptedPlan(const GoalRef& goal, std::vector<int32_t> answers) : KVAIPlan(&Scripted, goal, "scripted", 1) {
        Scripts()[this].answers = std::move(answers);
    }
    // Without this, a later plan created at the same address could inherit the old call count or a
    // leftover action.
    ~ScriptedPlan() override {
        Scripts().erase(this);
        SideEffects().erase(this);
    }
    void GetDebugLabels(KVDebugLabel*&, uint32_t&, uint32_t) override {}
    void DrawDebug(KVDebugLineVertex*&, uint32_t&, uint32_t) override {}
};

class AIPlanManagerTest : public testing::Test {
protected:
    AIPlanManagerTest() { faction.SetPlanManager(&manager); faction.SetAISession(&state); }
    // The manager takes over the new plan and deletes it later, so tests hold a reference that
    // turns invalid when that happens.
    KVAIPlanManager::PlanRef Add(KVAIGoal& goal, std::vector<int32_t> answers) {
        return manager.AddPlan(new ScriptedPlan(goal.GetSelf(), std::move(answers)), true);
    }
    // Ask only about living plans: the lookup adds an empty script for an address it does not
    // know.
    int Calls(const KVAIPlanManager::PlanRef& plan) { return Scripts()[plan.Get()].calls; }

    KVAISession     state;
    KVAIPlanManager              manager{nullptr};
    kvworldtest::TestFactionType type{"athens"};
    kvworldtest::TestFaction     faction{&type};
};

}  // namespace kvaiplantest

using namespace kvaiplantest;

TEST_F(AIPlanManagerTest, SerialsRunAcrossGoalsAndNumbersWithinEach) {
    auto* a = new KindGoal(&faction, KVAIGoal::kGoalRaid);
    auto* b = new KindGoal(&faction, KVAIGoal::kGoalDefend);
    // The declarators are evaluated from left to right, so the plans are made in the order p1, p2,
    // p3. The third is the third serial overall but only the second number of its goal.
    const auto p1 = Add(*a, {0}), p2 = Add(*b, {0}), p3 = Add(*a, {0});
    EXPECT_EQ((std::vector<int32_t>{p1->GetSerial(), p2->GetSerial(), p3->GetSerial()}),
              (std::vector<int32_t>{1, 2, 3}));
    EXPECT_EQ((std::vector<int32_t>{p1->GetNumber(), p2->GetNumber(), p3->GetNumber()}),
              (std::vector<int32_t>{1, 1, 2}));
    EXPECT_EQ(p1->GetManager(), &manager);
    EXPECT_EQ(a->GetPendingPlans().size(), 2u);
    EXPECT_EQ(manager.GetPending().size(), 3u);
    EXPECT_EQ(manager.Plans().size(), 3u);
}

TEST_F(AIPlanManagerTest, EachWaitingPlanIsAskedOnceAFrameUntilItAnswers) {
    auto* goal = new KindGoal(&faction, KVAIGoal::kGoalOffense);
    const auto slow = Add(*goal, {0, 0, 1}), failed = Add(*goal, {2}), odd = Add(*goal, {5});
    failed->score = 3.0f;
    // In this first frame 0 keeps a plan pending, 2 fails it and replaces the score of 3 set
    // above, and 5 counts as evaluated just as 1 does.
    manager.Update();
    EXPECT_EQ(failed->GetState(), KVAIPlan::Failed);
    EXPECT_FLOAT_EQ(failed->score, -8999999488.0f);
    EXPECT_EQ(odd->GetState(), KVAIPlan::Evaluated);
    EXPECT_EQ(slow->GetState(), KVAIPlan::Pending);
    manager.Update();
    EXPECT_EQ(slow->GetState(), KVAIPlan::Pending);
    EXPECT_FLOAT_EQ(slow->score, KVAIPlan::kNoScore);
    manager.Update();
    EXPECT_EQ(slow->GetState(), KVAIPlan::Evaluated);
    EXPECT_FLOAT_EQ(slow->score, 4.5f);
    manager.Update();
    // After four updates the slow plan was asked three times and the others once: a plan that has
    // answered is not asked again.
    EXPECT_EQ((std::vector<int>{Calls(slow), Calls(failed), Calls(odd)}), (std::vector<int>{3, 1, 1}));
    EXPECT_TRUE(manager.GetPending().empty());
    EXPECT_EQ(goal->GetPendingPlans().size(), 3u) << "the goal moves its answered plans itself";

    manager.RequeuePlan(failed);
    EXPECT_EQ(failed->GetState(), KVAIPlan::Pending);
    // The goal's list still had the failed plan in it, so queueing it again adds a second entry
    // for it.
    EXPECT_EQ(goal->GetPendingPlans().size(), 4u);
}

TEST_F(AIPlanManagerTest, APlanOfAGoneGoalIsDeletedAtTheNextUpdateWithoutACall) {
    auto* gone = new KindGoal(&faction, KVAIGoal::kGoalRaid);
    auto* stays = new KindGoal(&faction, KVAIGoal::kGoalRaid);
    const auto orphan = Add(*gone, {1}), kept = Add(*stays, {0});
    faction.GetGoals().Erase(gone->GetSelf());
    EXPECT_TRUE(orphan.IsValid()) << "the manager, not the goal, deletes plans";
    g_calls = 0;
    manager.Update();
    EXPECT_FALSE(orphan.IsValid());
    EXPECT_EQ(g_calls, 1) << "only the plan of the goal that lives was asked";
    EXPECT_EQ(manager.CountPlans(), 1u);
    EXPECT_EQ(manager.GetPending().size(), 1u);

    // Unlike the loss of a goal, this deletes the plans at once, without waiting for an update,
    // and empties the goal's own list.
    manager.RemoveGoalPlans(stays);
    EXPECT_FALSE(kept.IsValid());
    EXPECT_TRUE(stays->GetPendingPlans().empty());
    Add(*stays, {1});
    EXPECT_TRUE(manager.Clear());
    EXPECT_EQ(manager.CountPlans(), 0u);
    EXPECT_TRUE(manager.Plans().empty());
}

// The waiting plans are served in the order they were queued, whatever was
// answered, deleted or added in between, and the manager's plans keep their
// order when plans leave from its middle.
TEST_F(AIPlanManagerTest, WaitingPlansAreServedInQueueOrderThroughDeletionsAndAdditions) {
    g_asked.clear();
    auto* goal = new KindGoal(&faction, KVAIGoal::kGoalOffense);
    auto* other = new KindGoal(&faction, KVAIGoal::kGoalRaid);
    std::vector<KVAIPlanManager::PlanRef> plans;
    // Plans 0, 2 and 4 answer 0 and go on waiting; 1, 3 and 5 answer 1 first and 0 if asked again.
    // Plan 4 alone belongs to the other goal.
    for (int i = 0; i < 6; ++i) plans.push_back(Add(i == 4 ? *other : *goal, {i % 2 == 0 ? 0 : 1, 0}));
    KVAIPlanManager::PlanRef late;
    // The first plan deletes the third before it is asked and adds one, asked in the same update.
    SideEffects()[plans[0].Get()] = [&] {
        manager.DeletePlan(plans[2]);
        late = Add(*goal, {0});
    };
    // The fourth deletes itself while it is asked.
    const KVAIPlan* fourth = plans[3].Get();
    SideEffects()[fourth] = [&] { manager.DeletePlan(plans[3]); };
    manager.Update();
    EXPECT_EQ(g_asked, (std::vector<const KVAIPlan*>{plans[0].Get(), plans[1].Get(), fourth, plans[4].Get(),
                                                     plans[5].Get(), late.Get()}));
    EXPECT_FALSE(plans[2].IsValid());
    EXPECT_FALSE(plans[3].IsValid());

    // The second plan answered; it is queued again behind the ones still waiting.
    manager.RequeuePlan(plans[1]);
    faction.GetGoals().Erase(other->GetSelf());
    g_asked.clear();
    manager.Update();
    EXPECT_FALSE(plans[4].IsValid()) << "the plan of the goal that went is deleted first";
    EXPECT_EQ(g_asked, (std::vector<const KVAIPlan*>{plans[0].Get(), late.Get(), plans[1].Get()}));
    EXPECT_EQ(manager.GetPending().size(), 3u);
    // This list follows the order of creation, not of the queue: plan 1 stays before 5 and late
    // although it was queued again after them.
    EXPECT_EQ(manager.Plans(), (std::vector<KVAIPlan*>{plans[0].Get(), plans[1].Get(), plans[5].Get(), late.Get()}));
    EXPECT_EQ(manager.CountPlans(), 4u);
}
