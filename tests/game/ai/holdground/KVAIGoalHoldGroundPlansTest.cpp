// The hold-ground goal's plans: which ones its makers build, how they score with the real path
// search, which one the goal chooses, and the shelter plan that ends the goal.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "../GoalSessionFixture.h"
#include "game/ai/KVAIConstants.h"
#include "game/ai/KVAIGoalHoldGround.h"
#include "game/ai/KVAIRegion.h"
#include "game/ai/KVAISession.h"
#include "game/ai/KVPOIRoute.h"
#include "game/commands/KVEntityCommand.h"
#include "game/commands/KVEntityCommandType.h"
#include "game/nav/KVPathRegion.h"
#include "game/world/KVTarget.h"
#include "game/world/KVTuning.h"

namespace kvholdgroundplanstest {

using namespace kvgoaltest;
using Goal = KVAIGoalHoldGround;

// Sets up a hold-ground goal for a force on the synthetic world and checks the plans its makers
// queue, the scores they get, the choice between a running plan and a better one, and how a
// shelter plan ends the goal. Hold builds the task force, the goal, its leader and its measures in
// that order, since makers and scorer read the leader and the measures. The maker tests read the
// queue after each call, while the scoring test mostly writes plans of one step by hand. Mode and
// the day an enemy was last near are set directly to steer the rules.
class HoldGroundPlansTest : public GoalSession {
protected:
    HoldGroundPlansTest() {
        // Points into the session's own table of constants, so the values written here are in
        // place before a goal is created.
        float* constants = session.game.GetAISession().constants.Constants(KVAIGoal::kGoalHoldGround);
        constants[Goal::kEvalPlanDays] = 1.0f;
        constants[Goal::kEvalPlanDaysDelta] = 0.0f;  // no projection: the scores are the rules' own
        constants[Goal::kHavenBonus] = 10.0f;
        // Day 20 leaves room to put the last sighting of an enemy well into the past.
        Day(20.0f);
    }
    // A goal for the brigades with its leader found and its measures taken.
    Goal& Hold(const std::vector<TickBrigade*>& members) {
        // Replaces the members force and goal, so after a second call the helpers below work on
        // the new goal.
        force = Force(members);
        goal = new Goal(&faction, KVAIGoal::GoalRef(), force);
        // Finds the leader, which becomes the front of the plans written by hand; it has to come
        // before those plans are built.
        goal->UpdateGroup();
        // An enemy near today means no quiet days, so a test that wants a camp has to move this
        // date back.
        goal->SetLastEnemyNearDay(20.0f);
        goal->AssessSituation();
        return *goal;
    }
    std::vector<std::string> Names() {
        std::vector<std::string> out;
        for (KVAIPlan* plan : Queued(*goal)) out.push_back(plan->GetName());
        return out;
    }
    // A plan of one step for the goal's leader, the command aimed at the object or the point.
    KVAIPlan* HandPlan(const char* command, const POIRef& target, const KVTarget& aim, float score = KVAIPlan::kNoScore) {
        // Uses the goal's real scorer. The leader is the step's front and there are no further
        // agents, so only the command, the target and the goal's measures can affect the score.
        auto* plan = new KVAIPlan(&Goal::ScorePlan, goal->GetSelf(), command, 0);
        plans.AddPlan(plan, false);
        plan->AddSubPlan(new KVAISubPlan(goal->GetLeader(), {}, target, KVEntityCommand::Create(session.registry, command, aim),
                                         false, 12.0f));
        // Set last, and left at kNoScore by default, so that the scorer starts from an unscored
        // plan.
        plan->score = score;
        return plan;
    }
    KVTarget Aim(KVCmdObject& object) {
        KVCmdObject::Ref ref;
        if (auto* brigade = dynamic_cast<TickBrigade*>(&object)) ref = KVCmdObject::Ref(brigade->Self());
        else object.GetTrackedSelf(ref);
        return KVTarget(ref);
    }
    // The travel length of the step's found path.
    float RouteLength(KVAIPlan& plan) {
        // The step must have a route by the time this is called. The tests score the plan first,
        // then read the length the rules worked with.
        KVAISubPlan& step = Step(plan);
        return step.front->FindRoute(step.target, false)->cost;
    }

    KVAIGoal::TaskForceRef force;
    Goal*                  goal = nullptr;
};

}  // namespace kvholdgroundplanstest

using namespace kvholdgroundplanstest;

TEST_F(HoldGroundPlansTest, CampingWaitsSixQuietDaysOnLandAndSheltersNeedAFinishedFortOrCity) {
    TickBrigade& men = Brigade(soldiers, {20.3f, 20.3f});
    Hold({&men});
    // The two values lie half a day to either side of six, and nothing else changes between the
    // rounds.
    for (const auto& [quiet, camps] : {std::pair{6.5f, true}, std::pair{5.5f, false}}) {
        goal->SetLastEnemyNearDay(20.0f - quiet);
        goal->MakeCampPlan();
        EXPECT_EQ(Names(), camps ? std::vector<std::string>{"camp"} : std::vector<std::string>{}) << quiet;
    }
    const float side = session.RegionSide();
    // The position is the middle of a region: one and a half sides in from the edge is the centre
    // of the second row, and the column is the one after SeaColumn.
    TickBrigade& ship = Brigade(ships, {side * (static_cast<float>(session.SeaColumn()) + 1.5f), side * 1.5f});
    Goal& fleet = Hold({&ship});
    // Twenty quiet days would be plenty on land, so the empty queue can only be due to the force
    // being ships.
    fleet.SetLastEnemyNearDay(0.0f);
    fleet.MakeCampPlan();
    EXPECT_TRUE(Queued(fleet).empty()) << "ships never camp";

    Hold({&men});
    kvsynth::Fort& fort = *session.forts[0];
    fort.SetOwnFaction(1);
    // The goal considers the fort because it has a point for it; owning it alone is not what this
    // case tests.
    Point(fort, *goal);
    // The first case fails on the building stage alone and the last on the game phase alone, while
    // the middle one meets both conditions.
    const struct {
        float stage;
        int   phase;
        bool  shelters;
    } cases[] = {{0.99f, 5, false}, {1.0f, 5, true}, {1.0f, 2, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stage);
        fort.SetConstructionStage(c.stage);
        session.game.SetGamePhase(static_cast<KVWorldRules::GamePhase>(c.phase));
        goal->MakeShelterPlans();
        const std::vector<KVAIPlan*> made = Queued(*goal);
        ASSERT_EQ(made.size(), c.shelters ? 1u : 0u);
        // A refused case has no plan to look at, and reading the first element would go past the
        // end.
        if (!c.shelters) continue;
        EXPECT_EQ(made[0]->GetName(), "safehouse");
        EXPECT_EQ(Step(*made[0]).command->GetCommandKind(), KVEntityCommandType::kEnter);
        EXPECT_EQ(Step(*made[0]).target->object.Get(), &fort);
        EXPECT_EQ(Step(*made[0]).spacing, 12.0f);
    }
}

TEST_F(HoldGroundPlansTest, AWithdrawingForceWithoutAShelterInSightHeadsForItsNearestQuietCity) {
    kvsynth::City& city = *session.cities[0];
    city.SetOwnFaction(1);
    KVCmdObject::Ref ref;
    city.GetTrackedSelf(ref);
    // The city is listed with the faction but gets no point in the goal. That is the difference
    // between what the force owns and what it sees.
    faction.GetCities().push_back(KVEntityFaction::CityRef(ref));
    TickBrigade& men = Brigade(soldiers, {20.3f, 20.3f});
    Hold({&men});
    goal->MakeShelterPlans();
    EXPECT_TRUE(Names().empty()) << "holding, it looks only at what it sees";
    // Withdrawing widens the search from what is in sight to the faction's own cities, so the same
    // call now finds one.
    goal->SetMode(Goal::kWithdraw);
    goal->MakeShelterPlans();
    std::vector<KVAIPlan*> made = Queued(*goal);
    ASSERT_EQ(made.size(), 1u);
    EXPECT_EQ(Step(*made[0]).target->object.Get(), &city);

    // Ships shelter only in a city where ships may call.
    const float side = session.RegionSide();
    TickBrigade& ship = Brigade(ships, {side * (static_cast<float>(session.SeaColumn()) + 1.5f), side * 1.5f});
    Hold({&ship});
    // Hold made a new goal, which does not have the mode set on the previous one.
    goal->SetMode(Goal::kWithdraw);
    // The city is already good enough for the land force above, so its coast alone decides for the
    // ship.
    for (const bool coastal : {false, true}) {
        city.SetCoastal(coastal);
        goal->MakeShelterPlans();
        EXPECT_EQ(Queued(*goal).size(), coastal ? 1u : 0u) << coastal;
    }
}

TEST_F(HoldGroundPlansTest, TheFacingPlanTurnsTowardTheThreatAndScoresOnlyARealTurn) {
    TickBrigade& men = Brigade(soldiers, {20.3f, 20.3f});
    TickBrigade& enemy = Brigade(soldiers, {26.3f, 20.3f}, 2);
    Hold({&men});
    // The enemy stands 6 away along x, which makes the wanted facing 1, 0.
    Point(enemy, *goal);
    men.Stand(men.GetPosition(), {1.0f, 0.0f});
    goal->MakeFacingPlan();
    EXPECT_TRUE(Names().empty()) << "already facing it";
    // A quarter turn away from the enemy, a dot of 0 with the wanted facing.
    men.Stand(men.GetPosition(), {0.0f, 1.0f});
    goal->MakeFacingPlan();
    const std::vector<KVAIPlan*> made = Queued(*goal);
    ASSERT_EQ(made.size(), 1u);
    EXPECT_EQ(made[0]->GetName(), "");
    KVEntityCommand& move = *Step(*made[0]).command;
    EXPECT_EQ(move.GetCommandKind(), KVEntityCommandType::kMove);
    KVEntityCommandType::KVCommandVariableData dir{};
    // The move has to carry a direction. Without one the comparison below would read the zeroes
    // the struct was filled with.
    ASSERT_TRUE(move.GetVariable(KVEntityCommandType::kDir, dir));
    EXPECT_NEAR(dir.point[0], 1.0f, 1e-5f);
    EXPECT_NEAR(dir.point[1], 0.0f, 1e-5f);
    // The scorer turns down a turn of less than a dot of 0.985.
    const struct {
        RV3Vector heading;
        int32_t   answer;
    } cases[] = {{{0.0f, 1.0f}, 1}, {{0.98f, 0.199f}, 1}, {{0.99f, 0.141f}, 2}};
    // The threat lies along x, so the dot is simply the heading's x: 0 and 0.98 leave a turn worth
    // making and answer 1, while 0.99 is above 0.985 and answers 2, a refusal.
    for (const auto& c : cases) {
        men.Stand(men.GetPosition(), c.heading);
        EXPECT_EQ(Score(&Goal::ScorePlan, made[0]), c.answer) << c.heading.x;
    }
}

TEST_F(HoldGroundPlansTest, JoinPlansGoOnePerFriendlyTaskForceToItsNearestCompatibleBrigade) {
    TickBrigade& men = Brigade(soldiers, {20.3f, 20.3f});
    TickBrigade& near = Brigade(soldiers, {20.3f, 24.3f});   // 4 away
    TickBrigade& farther = Brigade(soldiers, {20.3f, 26.3f});  // 6 away, same task force
    TickBrigade& distant = Brigade(soldiers, {28.3f, 20.3f});  // 8 away, a task force of its own
    TickBrigade& sailor = Brigade(ships, {20.3f, 14.3f});
    // The farther brigade is listed first here and in the loop over the points, so picking the
    // near one shows that distance decides and not order.
    Force({&farther, &near});
    Force({&distant});
    const KVAIGoal::TaskForceRef fleet = Force({&sailor});
    Hold({&men});
    (new Goal(&faction, KVAIGoal::GoalRef(), fleet))->UpdateGroup();  // holds the water: not compatible
    for (TickBrigade* b : {&farther, &near, &distant, &sailor}) Point(*b, *goal);
    goal->MakeJoinPlans();
    const std::vector<KVAIPlan*> made = Queued(*goal);
    // Three other task forces are in view and two plans come out: the first force gives one plan
    // for its two brigades, and the fleet gives none.
    ASSERT_EQ(made.size(), 2u);
    EXPECT_EQ(made[0]->GetName(), "join goal");
    EXPECT_EQ(Step(*made[0]).target->object.Get(), &near);
    EXPECT_EQ(Step(*made[0]).command->GetCommandKind(), KVEntityCommandType::kJoinGoal);
    // This force is 8 away where the other was 4, and its plan only moves near it instead of
    // joining.
    EXPECT_EQ(made[1]->GetName(), "move to group");
    EXPECT_EQ(Step(*made[1]).target->object.Get(), &distant);
    EXPECT_EQ(Step(*made[1]).command->GetCommandKind(), KVEntityCommandType::kMoveNear);
    EXPECT_EQ(Score(&Goal::ScorePlan, made[0]), 1);
    EXPECT_FLOAT_EQ(made[0]->score, 20.0f);
}

TEST_F(HoldGroundPlansTest, ARetreatLeadsTenAwayFromTheThreatUnlessThreatsBalanceOrThePointIsBlocked) {
    TickBrigade& men = Brigade(soldiers, {20.3f, 20.3f});
    TickBrigade& east = Brigade(soldiers, {23.3f, 20.3f}, 2);
    Hold({&men});
    Point(east, *goal);
    goal->MakeRetreatPlan();
    std::vector<KVAIPlan*> made = Queued(*goal);
    ASSERT_EQ(made.size(), 1u);
    EXPECT_EQ(made[0]->GetName(), "retreat");
    // The enemy is 3 away towards growing x, so the way out is towards smaller x: 20.3 - 10 =
    // 10.3, with y unchanged.
    EXPECT_NEAR(Step(*made[0]).target->position.x, 10.3f, 1e-4f);
    EXPECT_NEAR(Step(*made[0]).target->position.y, 20.3f, 1e-4f);

    // Blocks the very place the first retreat led to, with the threat left as it was.
    KVPathRegion* there = session.RegionUnder({10.3f, 20.3f});
    there->SetFlags(KVPathRegion::kLand | KVPathRegion::kBlocked);
    goal->MakeRetreatPlan();
    EXPECT_TRUE(Queued(*goal).empty()) << "blocked";
    // Opened again, so that the next empty queue can only come from the second enemy.
    there->SetFlags(KVPathRegion::kLand);

    // Mirrors the first enemy at the same distance of 3. Their pushes are equal and opposite, so
    // they add up to no direction at all.
    TickBrigade& west = Brigade(soldiers, {17.3f, 20.3f}, 2);
    Point(west, *goal);
    goal->MakeRetreatPlan();
    EXPECT_TRUE(Queued(*goal).empty()) << "no way away from both";
    // Comes to about 0.357, well under the cap that the next check reaches.
    EXPECT_FLOAT_EQ(Goal::ThreatFalloff(3.0f, 10.0f), 0.125f * std::pow(12.0f / 5.0f, 1.2f));
    EXPECT_FLOAT_EQ(Goal::ThreatFalloff(0.0f, 1.0f), 1.0f) << "at most 1";
}

TEST_F(HoldGroundPlansTest, ExitsAreTheWatchedRegionsFlaggedAsExitsButTheLeadersOwn) {
    TickBrigade& men = Brigade(soldiers, {20.3f, 20.3f});
    Hold({&men});
    goal->Update(0.0f);
    // The regions are gathered over several updates. The loop ends when the goal leaves that
    // state, and the limit of 50 keeps the test from hanging if it never does.
    for (int i = 0; i < 50 && goal->GetState() == Goal::kRegions; ++i) goal->Update(0.0f);
    ASSERT_FALSE(goal->GetRegions().empty());
    KVPathRegion* own = men.GetPathRegion();
    KVPathRegion* exit = session.RegionUnder({14.3f, 20.3f});
    // Only watched regions are candidates, so the chosen one has to be among them for the test to
    // prove anything.
    ASSERT_TRUE(goal->GetRegions().count(exit));
    // The same bit is added to both regions and their other flags are kept. What tells them apart
    // is that the leader stands in this one.
    own->SetFlags(own->GetFlags() | 0x100u);
    exit->SetFlags(exit->GetFlags() | 0x100u);
    goal->MakeExitPlans();
    const std::vector<KVAIPlan*> made = Queued(*goal);
    ASSERT_EQ(made.size(), 1u);
    EXPECT_EQ(made[0]->GetName(), "exit");
    // The force is sent to the middle of the region, wherever it borders on its own.
    EXPECT_FLOAT_EQ(Step(*made[0]).target->position.x, exit->GetCentre().x);
}

TEST_F(HoldGroundPlansTest, ScoresFollowTheRulesOfEachOrder) {
    TickBrigade& men = Brigade(soldiers, {20.3f, 20.3f});
    kinds.emplace_back(lineType.get());
    Kind& foes = kinds.back();
    // A far enemy host of threat 30 against the force's 10: a ratio of 3.
    TickBrigade& host = Brigade(foes, {20.3f, 45.3f}, 2, 30);
    Hold({&men});
    Point(host, *goal);
    // The host was added after Hold had taken its measures, so they are taken again to count it.
    goal->AssessSituation();
    ASSERT_FLOAT_EQ(goal->GetEnemyThreat(), 30.0f);
    ASSERT_FLOAT_EQ(goal->GetOwnStrength(), 10.0f);

    // Shelter: the haven bonus over a third of the way, 10 x (3 - 0.75) / 3 for the odds, and with
    // two days of food left 5 x (12 - 2) / 12 for the hunger: about 16.67 at a way of 6.
    kvsynth::City& city = *session.cities[0];
    city.SetOwnFaction(1);
    KVAIPlan* shelter = HandPlan("enter", Point(city, *goal), Aim(city));
    ASSERT_EQ(Score(&Goal::ScorePlan, shelter), 1);
    // The divisor is at least 1, so a way shorter than 3 earns the full 10 and no more. A way of 6
    // gives 10 / 2 + 7.5 = 12.5 before hunger counts.
    EXPECT_NEAR(shelter->score, 10.0f / std::max(RouteLength(*shelter) / 3.0f, 1.0f) + 7.5f, 1e-3f) << "fed";
    KVTuning tuning = session.game.GetTuning();
    tuning.unitSupplyConsumption = 0.1f;  // a day's food for the 10 men: 1
    // The tuning is changed in a copy, so it takes effect only once it is handed back.
    session.game.SetTuning(tuning);
    soldiers.SetConsumesSupplies(true);
    // Two units of food at one a day make the two days that the measure below must show.
    men.SetCargoAmount(KVCmdObject::kCargoSupplies, 2.0f);
    goal->AssessSituation();
    ASSERT_NEAR(goal->GetSupplyDays(), 2.0f, 1e-4f);
    // Clears the score of the fed force, so the second result is worked out anew with hunger in
    // it.
    shelter->ResetScore();
    ASSERT_EQ(Score(&Goal::ScorePlan, shelter), 1);
    EXPECT_NEAR(shelter->score, 10.0f / std::max(RouteLength(*shelter) / 3.0f, 1.0f) + 7.5f + 50.0f / 12.0f, 1e-3f);
    // Hunger is switched off and the measures are taken again, so that it plays no part in the
    // orders scored below.
    soldiers.SetConsumesSupplies(false);
    goal->AssessSituation();
    goal->SetMode(Goal::kHold);  // short of food it had chosen to withdraw

    // Attack by strength 10: threat 3 at any length adds 10 over a route's eighth; threat 6 adds
    // 4 near by, and far away too little to be worth it.
    const struct {
        uint32_t  units;
        RV3Vector at;
        int32_t   answer;
    } attacks[] = {{3, {20.3f, 36.3f}, 1}, {6, {24.3f, 20.3f}, 1}, {6, {20.3f, 44.3f}, 2}};
    for (const auto& c : attacks) {
        SCOPED_TRACE(c.units);
        TickBrigade& target = Brigade(foes, c.at, 2, c.units);
        KVAIPlan* attack = HandPlan("attack", Point(target, *goal), Aim(target));
        ASSERT_EQ(Score(&Goal::ScorePlan, attack), c.answer) << attack->score << " " << RouteLength(*attack);
        // A route of up to 8 costs nothing; beyond that the gain shrinks in proportion. A route of
        // 16 halves it.
        const float len = std::max(RouteLength(*attack) / 8.0f, 1.0f);
        // Falls as the target's threat nears three quarters of the own strength. For 3 units (0.75
        // - 0.3) / 0.375 = 1.2, capped at 1, which gives 10; for 6 units 0.15 / 0.375 = 0.4, which
        // gives 4.
        const float x = std::min((0.75f - static_cast<float>(c.units) / 10.0f) / 0.375f, 1.0f);
        if (c.answer == 1) EXPECT_NEAR(attack->score, 10.0f * x / len, 1e-3f);
        else EXPECT_GT(len, 2.5f) << "added " << 10.0f * x / len;
    }

    // Picking up supplies: 10 at least, counted up to 100.
    for (const auto& [food, answer, score] : {std::tuple{9.5f, 2, 0.0f}, std::tuple{250.0f, 1, 5.0f}}) {
        city.SetCargoAmount(KVCmdObject::kCargoSupplies, food);
        KVAIPlan* pickup = HandPlan("pickupcargo", Point(city, *goal), Aim(city));
        ASSERT_EQ(Score(&Goal::ScorePlan, pickup), answer) << food;
        if (answer == 1) EXPECT_NEAR(pickup->score, score, 1e-4f);
    }

    // A withdrawing force neither captures, camps, attacks nor picks up.
    goal->SetMode(Goal::kWithdraw);
    // Twenty quiet days would allow a camp, so its refusal is due to the mode.
    goal->SetLastEnemyNearDay(0.0f);
    for (const char* order : {"camp", "pickupcargo", "capture"})
        EXPECT_EQ(Score(&Goal::ScorePlan, HandPlan(order, Point(city, *goal), Aim(city))), 2) << order;
    goal->SetMode(Goal::kHold);
    // The quiet days are the same as in the refused case, and back in the hold mode the camp is
    // accepted. Its command needs no target.
    EXPECT_EQ(Score(&Goal::ScorePlan, HandPlan("camp", goal->GetLeader(), KVTarget())), 1);

    // A plan of another kind of goal is not this scorer's.
    kvaitest::KindGoal& other = *new kvaitest::KindGoal(&faction, KVAIGoal::kGoalDefend);
    auto* foreign = new KVAIPlan(&Goal::ScorePlan, other.GetSelf(), "x", 0);
    plans.AddPlan(foreign, false);
    // A score is put in by hand to show that the scorer wipes it when it turns a plan down for
    // belonging to another kind of goal.
    foreign->score = 3.0f;
    EXPECT_EQ(Goal::ScorePlan(foreign), 2);
    EXPECT_EQ(foreign->score, KVAIPlan::kNoScore);
}

TEST_F(HoldGroundPlansTest, ARunningPlanIsKeptUntilABestPlanBeatsItBy20PercentOrItTurnsNegative) {
    Day(0.1f);  // before the plan housekeeping's first round
    TickBrigade& men = Brigade(soldiers, {20.3f, 20.3f});
    Hold({&men});
    const struct {
        const char* what;
        float       running;
        float       best;
        bool        replaced;
        bool        kept;
    } cases[] = {
        {"10 against 12", 10.0f, 12.0f, false, true},
        {"10 against 12.5", 10.0f, 12.5f, true, false},
        {"a negative running plan goes, even for less", -1.0f, -0.5f, false, false},
        {"a negative best is never carried out", -1.0f, -2.0f, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto* running = new KVAIPlan(&Goal::ScorePlan, goal->GetSelf(), "running", 0);
        const KVAIGoal::PlanRef runningRef = plans.AddPlan(running, false);
        running->score = c.running;
        // Both plans go straight into the goal's lists and the state is set by hand, so the one
        // update below does nothing but choose.
        goal->GetImplementedPlans().push_back(runningRef);
        auto* best = new KVAIPlan(&Goal::ScorePlan, goal->GetSelf(), "best", 0);
        const KVAIGoal::PlanRef bestRef = plans.AddPlan(best, false);
        best->score = c.best;
        goal->GetScoredPlans().emplace(c.best, bestRef);
        goal->SetState(Goal::kChoose);
        goal->Update(0.0f);
        EXPECT_EQ(goal->GetState(), Goal::kWatch);
        // The reference turns invalid when the plan is gone, which shows that a beaten plan is
        // really released and not just taken off the list.
        EXPECT_EQ(runningRef.IsValid(), c.kept);
        // One plan is running if the old one stayed or the new one took over. A dropped plan
        // without a successor leaves none.
        ASSERT_EQ(goal->GetImplementedPlans().size(), c.kept || c.replaced ? 1u : 0u);
        if (c.replaced) EXPECT_EQ(goal->GetImplementedPlans().front().Get(), best);
        // The best plan leaves the scored list only when it is carried out; otherwise it stays
        // there.
        EXPECT_EQ(goal->GetScoredPlans().size(), c.replaced ? 0u : 1u);
        // Empties both lists, so that no plan of this case takes part in the next.
        goal->ReleaseActivePlans();
        goal->ClearCandidatePlans();
    }
}

TEST_F(HoldGroundPlansTest, AShelterPlanSendsTheGroupInsideAndEndsTheGoal) {
    TickBrigade& a = Brigade(soldiers, {20.3f, 20.3f});
    TickBrigade& b = Brigade(soldiers, {22.3f, 20.3f});
    Hold({&a, &b});
    // With two brigades the leader is a dummy, so the step's front is not one of the agents that
    // have to go inside.
    ASSERT_TRUE(goal->GetLeader()->GetBrigade()->IsDummy());
    kvsynth::City& city = *session.cities[0];
    city.SetOwnFaction(1);
    auto* plan = new KVAIPlan(&Goal::ScorePlan, goal->GetSelf(), "safehouse", 0);
    const KVAIGoal::PlanRef ref = plans.AddPlan(plan, false);
    plan->AddSubPlan(new KVAISubPlan(goal->GetLeader(), force->GetAgents(0), Point(city, *goal),
                                     KVEntityCommand::Create(session.registry, "enter", Aim(city)), false, 12.0f));
    // Checked beforehand, so that the missing task force afterwards means that they left it.
    for (TickBrigade* member : {&a, &b}) ASSERT_TRUE(member->GetTaskForce().IsValid());
    EXPECT_EQ(goal->ImplementPlan(ref), 1);
    // The goal is done as soon as the plan has been carried out, without waiting for the brigades
    // to arrive.
    EXPECT_EQ(goal->GetState(), Goal::kDone);
    for (TickBrigade* member : {&a, &b}) {
        EXPECT_FALSE(member->GetTaskForce().IsValid()) << "it left the goal's force";
        EXPECT_EQ(member->GetTaskForceRole(), 0);
        // Each brigade gets the order itself, once, and is no longer grouped behind the dummy.
        EXPECT_EQ(member->executed, std::vector<std::string>{"enter"});
        EXPECT_FALSE(member->IsGrouped(0));
    }
    EXPECT_FALSE(goal->GetTaskForce(0).IsValid());
    // Being done is a state of its own. The goal is checked as finished after one more update has
    // run, with no task force left to it.
    goal->Update(0.0f);
    EXPECT_TRUE(goal->IsFinished());
}
