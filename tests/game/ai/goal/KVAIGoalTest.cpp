/*
 * Follows goals from creation to cancelling, with the clearing and abandoning of their plans, and
 * checks the id pool of a faction. Goals are made with new and held by their faction's list, while
 * their ids are counted by the AI session set on that faction. Plans are added through the plan
 * manager, which numbers them within their goal. The references kept by the tests own nothing:
 * they turn invalid once the goal or plan is deleted, and that is how a deletion is observed.
 */
#include "game/ai/KVAIGoal.h"

#include <gtest/gtest.h>

#include <string>

#include "../../world/CmdObjectTestKinds.h"
#include "../AITestKinds.h"
#include "game/ai/KVAIPlan.h"
#include "game/ai/KVAIPlanManager.h"
#include "game/ai/KVAISession.h"
#include "game/nav/KVPathRegion.h"
#include "rv3/core/RV3Exception.h"

namespace kvaigoaltest {

using kvaitest::KindGoal;

// A plan that draws nothing and is scored at once.
struct QuietPlan : KVAIPlan {
    explicit QuietPlan(const GoalRef& goal) : KVAIPlan(nullptr, goal, "quiet", 3) {}
    // This override and the next leave cursor and count as they are, so the plan takes no room in
    // the debug buffers.
    void GetDebugLabels(KVDebugLabel*&, uint32_t&, uint32_t) override {}
    void DrawDebug(KVDebugLineVertex*&, uint32_t&, uint32_t) override {}
};

class AIGoalTest : public testing::Test {
protected:
    AIGoalTest() { faction.SetPlanManager(&plans); faction.SetAISession(&state); }
    // With queue set, the plan also joins the goal's pending plans. Tests pass false for a plan
    // they file in another list themselves.
    KVAIPlanManager::PlanRef AddPlan(KVAIGoal& goal, bool queue = true) {
        return plans.AddPlan(new QuietPlan(goal.GetSelf()), queue);
    }

    KVAISession     state;
    KVAIPlanManager              plans{nullptr};
    kvworldtest::TestFactionType type{"athens"};
    kvworldtest::TestFaction     faction{&type};
};

}  // namespace kvaigoaltest

using namespace kvaigoaltest;

TEST_F(AIGoalTest, GoalsTakeSerialIdsOfTheirFactionsAIAndAGoalWithoutOneIsRefused) {
    auto* first = new KindGoal(&faction, KVAIGoal::kGoalRaid);
    auto* second = new KindGoal(&faction, KVAIGoal::kGoalDefend, first->GetSelf());
    EXPECT_EQ(first->GetId(), 1);
    EXPECT_EQ(second->GetId(), 2);
    kvworldtest::TestFaction aimless{&type};
    const struct {
        KVEntityFaction* faction;
        const char*      error;
    } refused[] = {{nullptr, "Faction cannot be null when creating goal."},
                   {&aimless, "Faction has no AI when creating goal."}};
    for (const auto& c : refused) {
        try {
            // The constructor is expected to throw, so the failure line is reached only if the
            // goal was accepted.
            KindGoal orphan(c.faction, KVAIGoal::kGoalRaid);
            ADD_FAILURE() << c.error;
        } catch (const RV3Exception& e) {
            EXPECT_STREQ(e.what(), c.error);
        }
    }
    // A refused goal must not stay in the list either, as the entry would refer to an object that
    // was never completed.
    EXPECT_TRUE(aimless.GetGoals().Empty());
    auto* third = new KindGoal(&faction, KVAIGoal::kGoalRaid);
    EXPECT_EQ(third->GetId(), 3) << "a refused goal takes no id";
    EXPECT_EQ(faction.GetGoals().Size(), 3u);
    // Another game's AI counts its own goals from 1.
    KVAISession otherGame;
    kvworldtest::TestFaction elsewhere{&type};
    // A session alone is enough for making a goal; this faction has no plan manager set.
    elsewhere.SetAISession(&otherGame);
    auto* foreign = new KindGoal(&elsewhere, KVAIGoal::kGoalRaid);
    EXPECT_EQ(foreign->GetId(), 1);
    // The goal made under the other session has not moved this count, which goes on from 3 to 4.
    EXPECT_EQ((new KindGoal(&faction, KVAIGoal::kGoalRaid))->GetId(), 4);

    EXPECT_EQ(faction.FindGoalById(2), second);
    EXPECT_EQ(faction.FindGoalById(3), third);
    EXPECT_EQ(faction.FindGoalById(5), nullptr);
    // Several raid goals exist by now, with ids 1, 3 and 4; the earliest is returned.
    EXPECT_EQ(faction.FindGoalByType(KVAIGoal::kGoalRaid), first);
    EXPECT_EQ(first->GetFaction(), &faction);
    EXPECT_EQ(first->GetPlanManager(), &plans);
    EXPECT_EQ(second->GetDebugText(), "Goal: 2 - kvaitest::KindGoal\n");

    EXPECT_TRUE(second->IsSameOrChildOf(1));
    EXPECT_TRUE(second->IsSameOrChildOf(2));
    EXPECT_FALSE(first->IsSameOrChildOf(2));
    // The self reference is the goal's link: deleting it there empties every copy.
    const KVAIGoal::GoalRef self = first->GetSelf();
    // From here on the pointer first dangles, so only the reference may be asked.
    faction.GetGoals().Erase(self);
    EXPECT_FALSE(self.IsValid());
    EXPECT_FALSE(second->IsSameOrChildOf(1)) << "a parent that is gone no longer counts";
}

TEST_F(AIGoalTest, CancelMarksTheGoalFinishedAndLeavesItToItsFaction) {
    auto* goal = new KindGoal(&faction, KVAIGoal::kGoalHoldGround);
    // Gives Cancel a reinforcement to drop, as the list would otherwise be empty from the start.
    goal->GetReinforcements().emplace_back();
    EXPECT_EQ(goal->IsAvailable(7), 1);
    EXPECT_FALSE(goal->IsFinished());
    goal->Cancel();
    EXPECT_TRUE(goal->IsFinished());
    EXPECT_TRUE(goal->GetReinforcements().empty());
    EXPECT_EQ(faction.GetGoals().Size(), 1u);
    try {
        // The error is about the goal kind and not about the null brigade, so support is decided
        // first.
        goal->AddBrigade(nullptr, 4);
        ADD_FAILURE() << "the base took a brigade";
    } catch (const RV3Exception& e) {
        EXPECT_STREQ(e.what(), "Goal does not support adding a brigade.");
    }
}

TEST_F(AIGoalTest, ClearPlanRestartsTheNumberingAndDropsOnlyTheScoredPlans) {
    auto* goal = new KindGoal(&faction, KVAIGoal::kGoalOffense);
    const auto one = AddPlan(*goal), two = AddPlan(*goal);
    EXPECT_EQ(one->GetNumber(), 1);
    EXPECT_EQ(two->GetNumber(), 2);
    // This plan is now listed twice, as pending and as scored.
    goal->GetScoredPlans().emplace(5.0f, two);
    KVPathRegion region;
    const auto scratch = goal->AddPositionPOI({1.0f, 1.0f}, &region, true);
    const auto held = goal->AddPositionPOI({2.0f, 2.0f}, &region, true);
    const auto kept = goal->AddPositionPOI({3.0f, 3.0f}, &region, false);
    // The use count alone sets this point apart from scratch; both are volatile.
    held->useCount = 1;
    goal->ClearPlan();
    EXPECT_FALSE(scratch.IsValid()) << "an unused volatile point goes with the plans";
    EXPECT_TRUE(held.IsValid()) << "a volatile point still in use stays";
    EXPECT_TRUE(kept.IsValid());
    EXPECT_FALSE(two.IsValid()) << "a scored plan is deleted";
    EXPECT_TRUE(one.IsValid()) << "a pending plan stays";
    // The deleted plan keeps its entry among the pending plans, so a reader of that list has to
    // check each reference for validity.
    EXPECT_EQ(goal->GetPendingPlans().size(), 2u);
    EXPECT_TRUE(goal->GetScoredPlans().empty());
    // The number 1 is given again while the first plan, also number 1, is still pending. Numbers
    // are therefore not unique within a goal after a clear.
    EXPECT_EQ(AddPlan(*goal)->GetNumber(), 1);
}

TEST_F(AIGoalTest, AbandonPlansDeletesEveryPlanOfTheGoalAndRestartsARunningMachine) {
    auto* goal = new KindGoal(&faction, KVAIGoal::kGoalDefend);
    auto* other = new KindGoal(&faction, KVAIGoal::kGoalDefend);
    // One plan is queued, one is filed as implemented below, and one belongs to another goal and
    // must survive.
    const auto pending = AddPlan(*goal), implemented = AddPlan(*goal, false), kept = AddPlan(*other);
    goal->GetImplementedPlans().push_back(implemented);
    goal->AbandonPlans();
    EXPECT_FALSE(pending.IsValid());
    EXPECT_FALSE(implemented.IsValid());
    EXPECT_TRUE(kept.IsValid());
    EXPECT_TRUE(goal->GetPendingPlans().empty());
    EXPECT_TRUE(goal->GetImplementedPlans().empty());
    EXPECT_EQ(goal->resets, 0) << "a machine that is not running stays where it is";
    goal->running = true;
    // No plans are left at this point, so the reset depends on the running machine and not on
    // having something to delete.
    goal->AbandonPlans();
    EXPECT_EQ(goal->resets, 1);
}

TEST(AIFactionIdsTest, ThePoolHandsOutFreeIdsAboveTheLastAndRefusesAnIdInUse) {
    kvworldtest::TestFactionType type{"athens"};
    kvworldtest::TestFaction faction{&type};
    EXPECT_EQ(faction.NewId(), 1u);
    faction.ReserveId(4);
    // Reserving a lower id does not pull the last one back: it stays 4.
    faction.ReserveId(2);
    EXPECT_EQ(faction.GetLastId(), 4u);
    faction.ReserveId(9);
    // One above the last id, 9 + 1; the free ids 3 and 5 to 8 are not filled.
    EXPECT_EQ(faction.NewId(), 10u);
    try {
        faction.ReserveId(9);
        ADD_FAILURE() << "an id in use was taken twice";
    } catch (const RV3Exception& e) {
        EXPECT_STREQ(e.what(), "Faction id collision");
    }
    faction.ReleaseId(10);
    EXPECT_EQ(faction.GetLastId(), 10u) << "a released id keeps the last one";
    // Succeeds because 10 was released, although it is still the last id.
    faction.ReserveId(10);
    // The search starts at 4, which is in use, and so ends at 5.
    faction.SetLastId(3);
    EXPECT_EQ(faction.NewId(), 5u) << "ids in use are stepped over";
}
