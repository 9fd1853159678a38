// The goal of a player's brigade and the goals the faction's think hands out, on the synthetic
// session.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../GoalSessionFixture.h"
#include "game/ai/KVAIConstants.h"
#include "game/ai/KVAIFactionThink.h"
#include "game/ai/KVAIGoalHoldGround.h"
#include "game/ai/KVAIGoalPlayer.h"
#include "game/ai/KVAISession.h"
#include "game/commands/KVEntityCommand.h"
#include "game/world/KVTarget.h"
#include "rv3/core/RV3StringUtils.h"

namespace kvplayergoaltest {

using namespace kvgoaltest;
using Goal = KVAIGoalPlayer;

// Adds a second faction with index 0, the player's, to the session of the base fixture, which
// brings its own faction along. Tests normally call Lead first and then drive the goal through
// Update or by setting its state.
class PlayerGoalTest : public GoalSession {
protected:
    PlayerGoalTest() {
        player.SetIndex(0);
        player.SetPlanManager(&plans);
        player.SetAISession(&session.game.GetAISession());
    }
    // The goals go before the task forces they run, and both go while the session of the base
    // class is still alive.
    ~PlayerGoalTest() override {
        player.GetGoals().Clear();
        player.GetTaskForces().Clear();
    }
    // Each call makes a new task force and a new goal and overwrites both members. An earlier goal
    // stays with the player's faction, but the tests no longer reach it through these members.
    Goal& Lead(TickBrigade& brigade) {
        force = player.MakeTaskForce(L"", 0.0f, 0.0f);
        force->AddBrigade(&brigade, 0);
        goal = new Goal(&player, KVAIGoal::GoalRef(), force);
        return *goal;
    }
    // The bound of 50 updates keeps a goal that is stuck in a state from hanging the test; the
    // caller's next check then fails instead.
    void UpdateWhile(int32_t state) {
        for (int i = 0; i < 50 && goal->GetState() == state; ++i) goal->Update(0.0f);
    }
    // A scored plan of the goal with no steps.
    KVAIGoal::PlanRef Scored(float score) {
        // The score goes both into the plan and into the key of the goal's scored plans, so the
        // two agree as the choice expects them to.
        auto* plan = new KVAIPlan(&Goal::ScorePlan, goal->GetSelf(), "hand", 0);
        const KVAIGoal::PlanRef ref = plans.AddPlan(plan, false);
        plan->score = score;
        goal->GetScoredPlans().emplace(score, ref);
        return ref;
    }

    kvworldtest::TestFaction player{&type};
    KVAIGoal::TaskForceRef   force;
    Goal*                    goal = nullptr;
};

}  // namespace kvplayergoaltest

using namespace kvplayergoaltest;

// The same call gives a different goal depending on the faction: a player goal for the player's, a
// hold-ground goal for the other.
TEST_F(PlayerGoalTest, AnIdleTaskForceGetsThePlayersGoalInThePlayersFactionAndHoldsItsGroundElsewhere) {
    TickBrigade& mine = Brigade(soldiers, {20.3f, 20.3f}, 0);
    TickBrigade& theirs = Brigade(soldiers, {30.3f, 20.3f}, 1);
    const KVAIGoal::TaskForceRef own = player.MakeTaskForce(L"", 0.0f, 0.0f);
    own->AddBrigade(&mine, 0);
    const KVAIGoal::TaskForceRef other = Force({&theirs});
    KVAIFactionThink& think = session.game.GetAISession().Think();
    EXPECT_TRUE(think.GiveGoal(player, *own));
    EXPECT_TRUE(think.GiveGoal(faction, *other));
    ASSERT_TRUE(own->GetGoal().IsValid());
    EXPECT_EQ(own->GetGoal()->GetGoalType(), KVAIGoal::kGoalPlayer);
    ASSERT_TRUE(other->GetGoal().IsValid());
    EXPECT_EQ(other->GetGoal()->GetGoalType(), KVAIGoal::kGoalHoldGround);
    EXPECT_FALSE(think.GiveGoal(faction, *other)) << "a task force with a goal keeps it";
    EXPECT_EQ(faction.GetGoals().Size(), 1u);

    // The faction's think, turn by turn, runs the goals it gave.
    think.UpdateGoals(player, 0.0f);
    think.UpdateGoals(faction, 0.0f);
    EXPECT_EQ(own->GetGoal()->GetGoalType(), KVAIGoal::kGoalPlayer);

    // A brigade standing in no path region cannot be a point of interest: the goal made for its
    // task force lets it go and ends at once, and the think deletes it.
    TickBrigade& lost = Brigade(soldiers, {40.3f, 20.3f}, 1);
    lost.region = nullptr;
    const KVAIGoal::TaskForceRef stray = Force({&lost});
    // GiveGoal reports false although a goal was made, because that goal finished at once. The
    // task force ends up with neither a goal nor its brigade.
    EXPECT_FALSE(think.GiveGoal(faction, *stray));
    EXPECT_FALSE(stray->GetGoal().IsValid());
    EXPECT_TRUE(stray->GetAgents(0).empty());
    think.UpdateGoals(faction, 0.0f);
    EXPECT_EQ(faction.GetGoals().Size(), 1u) << "only the goal that holds its ground";
}

TEST_F(PlayerGoalTest, TheGoalRunsOneBrigadeAndEndsWhenItIsGoneOrAboard) {
    // The constructor throws on an empty task force reference, and the faction must not be left
    // listing the half-made goal.
    EXPECT_EQ(kvtest::RaisedBy([&] { new Goal(&player, KVAIGoal::GoalRef(), KVAIGoal::TaskForceRef()); }),
              "Player goal needs a valid task force.");
    EXPECT_TRUE(player.GetGoals().Empty());
    TickBrigade& men = Brigade(soldiers, {20.3f, 20.3f}, 0);
    Lead(men);
    EXPECT_EQ(goal->GetState(), Goal::kRun);
    // The first update finds the brigade and, having no regions for its position yet, moves from
    // kRun to kRegions.
    goal->Update(0.0f);
    EXPECT_EQ(goal->GetBrigade().Get(), &men);
    EXPECT_EQ(goal->GetState(), Goal::kRegions) << "born far from where its regions were";
    TickBrigade& second = Brigade(soldiers, {22.3f, 20.3f}, 0);
    // The count is checked on each update, not just at the start, so a brigade that joins later
    // raises the error. Once it is removed the same goal carries on.
    force->AddBrigade(&second, 0);
    EXPECT_EQ(kvtest::RaisedBy([&] { goal->Update(0.0f); }), "Player ai goal should not have more than one brigade.");
    force->RemoveBrigade(second.GetID());
    goal->Update(0.0f);
    EXPECT_NE(goal->GetState(), Goal::kFinished);

    const float side = session.RegionSide();
    TickBrigade& ship = Brigade(ships, {side * (static_cast<float>(session.SeaColumn()) - 0.5f), side * 1.5f}, 0);
    ship.AddContained(KVCmdObject::Ref(men.Self()));
    // Back in kRun, the next update looks at the brigade again and finds it inside the ship.
    // Ending takes two updates here: the first sets kFinished, the second makes IsFinished true.
    goal->SetState(Goal::kRun);
    goal->Update(0.0f);
    EXPECT_EQ(goal->GetState(), Goal::kFinished) << "aboard a ship";
    goal->Update(0.0f);
    EXPECT_TRUE(goal->IsFinished()) << "on the next update";

    TickBrigade& lone = Brigade(soldiers, {30.3f, 20.3f}, 0);
    Lead(lone);
    // An emptied task force, unlike a brigade aboard a ship, finishes the goal within a single
    // update.
    ASSERT_TRUE(force->RemoveBrigade(lone.GetID()));
    goal->Update(0.0f);
    EXPECT_TRUE(goal->IsFinished()) << "its brigade left, state " << goal->GetState();
}

TEST_F(PlayerGoalTest, ItRebuildsItsRegionsOnceTheBrigadeMovesMoreThan5) {
    TickBrigade& men = Brigade(soldiers, {20.3f, 20.3f}, 0);
    Lead(men);
    goal->Update(0.0f);
    UpdateWhile(Goal::kRegions);
    ASSERT_EQ(goal->GetState(), Goal::kRun);
    EXPECT_FALSE(goal->GetRegions().empty());
    // The two steps bracket the limit of 5. After each one the brigade returns to its start and
    // the regions settle again, so both distances are measured from (20.3, 20.3). Coming back from
    // 5.1 is itself a move of more than 5 and causes a second rebuild, which the last UpdateWhile
    // runs out.
    for (const auto& [step, rebuilt] : {std::pair{4.9f, false}, std::pair{5.1f, true}}) {
        men.Stand({20.3f + step, 20.3f}, {0.0f, 1.0f});
        goal->Update(0.0f);
        EXPECT_EQ(goal->GetState() == Goal::kRegions, rebuilt) << step;
        UpdateWhile(Goal::kRegions);
        men.Stand({20.3f, 20.3f}, {0.0f, 1.0f});
        goal->Update(0.0f);
        UpdateWhile(Goal::kRegions);
    }
}

TEST_F(PlayerGoalTest, TheAssessmentListsNearEnemiesCountsEveryThreatAndTellsHowHardPressedTheBrigadeIs) {
    TickBrigade& men = Brigade(soldiers, {20.3f, 20.3f}, 0);
    TickBrigade& near = Brigade(soldiers, {20.3f, 27.3f}, 2, 4);   // 5 beyond its radius
    TickBrigade& far = Brigade(soldiers, {20.3f, 43.3f}, 2, 6);    // more than 20 beyond its radius
    TickBrigade& friendly = Brigade(soldiers, {24.3f, 20.3f}, 0);
    Lead(men);
    // AssessBrigade is called directly below, without an Update before it, so the goal has to look
    // up its brigade here.
    goal->EnsureBrigade();
    // The friendly brigade gets a point too, so the assessment itself has to leave it out of both
    // the enemies and the threat.
    for (TickBrigade* b : {&near, &far, &friendly}) Point(*b, *goal);
    // A timer of 0.01 stands for something that has just happened and 1.0 for something long
    // enough ago. Recent melee or a recent hit on timer 1 gives a need of 2, a recent hit on timer
    // 2 alone gives 1, and nothing recent gives 0.
    const struct {
        float melee, brigadeHit, otherHit;
        int   need;
    } cases[] = {{0.01f, 1.0f, 1.0f, 2}, {1.0f, 0.01f, 1.0f, 2}, {1.0f, 1.0f, 0.01f, 1}, {1.0f, 1.0f, 1.0f, 0}};
    for (const auto& c : cases) {
        men.SetCombatTimer(0, c.melee);
        men.SetCombatTimer(1, c.brigadeHit);
        men.SetCombatTimer(2, c.otherHit);
        goal->AssessBrigade();
        EXPECT_EQ(goal->GetNeed(), c.need) << c.melee << " " << c.brigadeHit << " " << c.otherHit;
    }
    // Four assessments have run by now, so a single entry also shows that each one starts its list
    // afresh. The threat of 10 is the 4 of the near brigade plus the 6 of the far one.
    ASSERT_EQ(goal->GetEnemies().size(), 1u);
    EXPECT_EQ(goal->GetEnemies().front()->object.Get(), &near);
    EXPECT_FLOAT_EQ(goal->GetThreat(), 10.0f) << "the far one counts too";
    // The centres are 27.3 - 20.3 = 7 apart, and the distance is taken to the edge of the enemy's
    // footprint.
    const float nearest = 7.0f - near.GetFootprintRadius();
    EXPECT_NEAR(goal->GetNearestEnemy(), nearest, 1e-4f);
    EXPECT_EQ(goal->GetDebugText(),
              "Goal: " + std::to_string(goal->GetId()) + " - Player\nThreat: 10.00, " + FormatString("%.2f", nearest) + "\n");

    // A hard-pressed brigade waits for scores and chooses; a quiet one goes back to watching.
    for (const auto& [melee, next] : {std::pair{0.01f, Goal::kCollect}, std::pair{1.0f, Goal::kRun}}) {
        // Timers 1 and 2 still stand at 1.0 from the last row above, so the melee timer alone
        // decides the next state.
        men.SetCombatTimer(0, melee);
        goal->SetState(Goal::kAssess);
        goal->Update(0.0f);
        EXPECT_EQ(goal->GetState(), next);
    }
}

TEST_F(PlayerGoalTest, TheDebugGoalsStepModeHoldsStepsOrActsOnItsChoice) {
    TickBrigade& men = Brigade(soldiers, {20.3f, 20.3f}, 0);
    Lead(men);
    goal->Update(0.0f);
    UpdateWhile(Goal::kRegions);
    // The pause mode is tried on the session's debug goal, so this goal has to be registered as
    // that before the table runs.
    session.game.GetAISession().SetDebugGoal(goal->GetSelf());
    // Pausing keeps the goal in kChoose. Stepping leaves the state without carrying out the plan,
    // acting carries it out, and both fall back to pause afterwards. Playing carries it out and
    // stays in play.
    const struct {
        int32_t mode;
        int32_t state;
        bool    chose;
        int32_t modeAfter;
    } cases[] = {{KVAIGoal::kPause, Goal::kChoose, false, KVAIGoal::kPause},
                 {KVAIGoal::kStep, Goal::kRun, false, KVAIGoal::kPause},
                 {KVAIGoal::kAct, Goal::kRun, true, KVAIGoal::kPause},
                 {KVAIGoal::kPlay, Goal::kRun, true, KVAIGoal::kPlay}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        goal->ReleaseActivePlans();
        goal->ClearCandidatePlans();
        Scored(3.0f);
        session.game.GetAISession().pauseMode = c.mode;
        goal->SetState(Goal::kChoose);
        goal->Update(0.0f);
        EXPECT_EQ(goal->GetState(), c.state);
        EXPECT_EQ(goal->GetImplementedPlans().size(), c.chose ? 1u : 0u);
        EXPECT_EQ(session.game.GetAISession().pauseMode, c.modeAfter);
    }
}

TEST_F(PlayerGoalTest, ARunningPlanGivesWayOnlyToOneScoringMoreThan20PercentAboveItAndNegativesAreNeverCarriedOut) {
    TickBrigade& men = Brigade(soldiers, {20.3f, 20.3f}, 0);
    Lead(men);
    goal->Update(0.0f);
    UpdateWhile(Goal::kRegions);
    // With 10 running the bar is 10 * 1.2 = 12, so 12 does not replace it and 12.5 does. A lone
    // plan at -1 is not carried out even with nothing running, while a running plan at -2 gives
    // way to one at 1.
    const struct {
        float running;  // 0: none
        float best;
        bool  bestChosen;
    } cases[] = {{0.0f, -1.0f, false}, {10.0f, 12.0f, false}, {10.0f, 12.5f, true}, {-2.0f, 1.0f, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.best);
        goal->ReleaseActivePlans();
        goal->ClearCandidatePlans();
        if (c.running != 0.0f) {
            const KVAIGoal::PlanRef running = Scored(c.running);
            // Scored also lists the plan as a candidate. Clearing the list leaves it running only,
            // so the best plan is the single candidate.
            goal->GetScoredPlans().clear();
            goal->GetImplementedPlans().push_back(running);
        }
        const KVAIGoal::PlanRef best = Scored(c.best);
        goal->SetState(Goal::kChoose);
        goal->Update(0.0f);
        const bool chosen = !goal->GetImplementedPlans().empty() && goal->GetImplementedPlans().front().Get() == best.Get();
        EXPECT_EQ(chosen, c.bestChosen);
    }
}

TEST_F(PlayerGoalTest, ItsScorerTakesThePlansOfPlayerGoalsOnly) {
    TickBrigade& men = Brigade(soldiers, {20.3f, 20.3f}, 0);
    TickBrigade& enemy = Brigade(soldiers, {26.3f, 20.3f}, 2);
    Lead(men);
    goal->Update(0.0f);
    // The pointer leads into the session's own table, so the values must be written before the
    // plan is scored.
    float* constants = session.game.GetAISession().constants.Constants(KVAIGoal::kGoalPlayer);
    constants[25] = 1.0f;
    constants[26] = 0.0f;
    KVCmdObject::Ref ref(enemy.Self());
    auto* plan = new KVAIPlan(&Goal::ScorePlan, goal->GetSelf(), "attack", 0);
    plans.AddPlan(plan, false);
    // The step starts at the point of the task force's first agent, and both its target point and
    // its command refer to the same enemy.
    plan->AddSubPlan(new KVAISubPlan(force->GetAgents(0).front(), {}, Point(enemy, *goal),
                                     KVEntityCommand::Create(session.registry, "attack", KVTarget(ref)), false, 3.0f));
    EXPECT_EQ(Score(&Goal::ScorePlan, plan), 1);
    EXPECT_EQ(plan->score, 0.0f) << "no projection asked for";

    TickBrigade& computers = Brigade(soldiers, {30.3f, 30.3f}, 1);
    auto* hold = new KVAIGoalHoldGround(&faction, KVAIGoal::GoalRef(), Force({&computers}));
    auto* foreign = new KVAIPlan(&Goal::ScorePlan, hold->GetSelf(), "x", 0);
    plans.AddPlan(foreign, false);
    // A score is set beforehand so that the refusal can be seen to wipe it: the scorer answers 2
    // and puts kNoScore back.
    foreign->score = 1.0f;
    EXPECT_EQ(Goal::ScorePlan(foreign), 2);
    EXPECT_EQ(foreign->score, KVAIPlan::kNoScore);
}
