#include "game/ai/KVAIPlanManager.h"

#include <gtest/gtest.h>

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
    std::vector<int32_t> answers;
    int                  calls = 0;
};
std::map<const KVAIPlan*, Script>& Scripts() {
    static std::map<const KVAIPlan*, Script> scripts;
    return scripts;
}
// Every call of the scoring function, whichever plan it was for.
int g_calls = 0;

int32_t Scripted(KVAIPlan* plan) {
    Script& script = Scripts()[plan];
    const int32_t answer = script.calls < static_cast<int>(script.answers.size())
                               ? script.answers[static_cast<std::size_t>(script.calls)]
                               : script.answers.back();
    ++script.calls;
    ++g_calls;
    if (answer == 1) plan->score = 4.5f;
    return answer;
}

struct ScriptedPlan : KVAIPlan {
    ScriptedPlan(const GoalRef& goal, std::vector<int32_t> answers) : KVAIPlan(&Scripted, goal, "scripted", 1) {
        Scripts()[this].answers = std::move(answers);
    }
    ~ScriptedPlan() override { Scripts().erase(this); }
    void GetDebugLabels(KVDebugLabel*&, uint32_t&, uint32_t) override {}
    void DrawDebug(KVDebugLineVertex*&, uint32_t&, uint32_t) override {}
};

class AIPlanManagerTest : public testing::Test {
protected:
    AIPlanManagerTest() { faction.SetPlanManager(&manager); faction.SetAISession(&state); }
    KVAIPlanManager::PlanRef Add(KVAIGoal& goal, std::vector<int32_t> answers) {
        return manager.AddPlan(new ScriptedPlan(goal.GetSelf(), std::move(answers)), true);
    }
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
    const auto p1 = Add(*a, {0}), p2 = Add(*b, {0}), p3 = Add(*a, {0});
    EXPECT_EQ((std::vector<int32_t>{p1->GetSerial(), p2->GetSerial(), p3->GetSerial()}),
              (std::vector<int32_t>{1, 2, 3}));
    EXPECT_EQ((std::vector<int32_t>{p1->GetNumber(), p2->GetNumber(), p3->GetNumber()}),
              (std::vector<int32_t>{1, 1, 2}));
    EXPECT_EQ(p1->GetManager(), &manager);
    EXPECT_EQ(a->GetPendingPlans().size(), 2u);
    EXPECT_EQ(manager.GetPending().size(), 3u);
    EXPECT_EQ(KVAIPlan::All().size(), 3u);
}

TEST_F(AIPlanManagerTest, EachWaitingPlanIsAskedOnceAFrameUntilItAnswers) {
    auto* goal = new KindGoal(&faction, KVAIGoal::kGoalOffense);
    const auto slow = Add(*goal, {0, 0, 1}), failed = Add(*goal, {2}), odd = Add(*goal, {5});
    failed->score = 3.0f;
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
    EXPECT_EQ((std::vector<int>{Calls(slow), Calls(failed), Calls(odd)}), (std::vector<int>{3, 1, 1}));
    EXPECT_TRUE(manager.GetPending().empty());
    EXPECT_EQ(goal->GetPendingPlans().size(), 3u) << "the goal moves its answered plans itself";

    manager.RequeuePlan(failed);
    EXPECT_EQ(failed->GetState(), KVAIPlan::Pending);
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

    manager.RemoveGoalPlans(stays);
    EXPECT_FALSE(kept.IsValid());
    EXPECT_TRUE(stays->GetPendingPlans().empty());
    Add(*stays, {1});
    EXPECT_TRUE(manager.Clear());
    EXPECT_EQ(manager.CountPlans(), 0u);
    EXPECT_TRUE(KVAIPlan::All().empty());
}
