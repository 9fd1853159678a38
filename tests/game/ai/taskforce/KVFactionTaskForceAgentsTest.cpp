/*
 * Checks how a task force keeps an agent, a point of interest of its running goal, for each live
 * brigade, and how a goal lends its task force to a combat goal and takes it back. The fixture
 * sets up a synthetic session, a plan manager and a faction with one defend goal. The tests add
 * brigades to a task force, give it a goal and compare the agents with the brigades they point at.
 * Brigades belong to the session's game, so one erased there leaves dead references behind, which
 * the tests rely on.
 */
#include "game/factions/KVFactionTaskForce.h"

#include <gtest/gtest.h>

#include <list>
#include <vector>

#include "../../session/SyntheticSession.h"
#include "../../world/CmdObjectTestKinds.h"
#include "../AITestKinds.h"
#include "game/ai/KVAIGoal.h"
#include "game/ai/KVAIGoalCombat.h"
#include "game/ai/KVAIPlan.h"
#include "game/ai/KVAIPlanManager.h"
#include "game/ai/KVAIPointOfInterest.h"
#include "game/factions/KVEntityFaction.h"

namespace kvtaskforceagents {

using ArmyRef = KVEntityFaction::TaskForceRef;
using AgentRef = KVAIGoal::POIRef;

struct IdlePlan : KVAIPlan {
    explicit IdlePlan(const GoalRef& goal) : KVAIPlan(nullptr, goal, "quiet", 3) {}
    void GetDebugLabels(KVDebugLabel*&, uint32_t&, uint32_t) override {}
    void DrawDebug(KVDebugLineVertex*&, uint32_t&, uint32_t) override {}
};

class TaskForceAgentsTest : public testing::Test {
protected:
    // The path region graph is built first because points of interest need the region under their
    // position. The faction has its plan manager and AI session before the goal is made on it.
    TaskForceAgentsTest() {
        session.game.MakePathRegionGraph();
        faction.SetPlanManager(&plans);
        faction.SetAISession(&session.game.GetAISession());
        goal = new kvaitest::KindGoal(&faction, KVAIGoal::kGoalDefend);
    }
    // Clearing in the destructor body drops the task forces while the faction, the plans and the
    // session still exist; the members are destroyed only afterwards, in reverse order.
    ~TaskForceAgentsTest() override { faction.GetTaskForces().Clear(); }
    kvticktest::TickBrigade& Brigade(const RV3Vector& at, int32_t side = 0) {
        return session.AddBrigade(session.troops, at, side);
    }
    void Kill(kvticktest::TickBrigade& brigade) { session.game.GetBrigades().Erase(brigade.Self()); }
    // Maps each agent to the object it points at. An invalid agent becomes a null entry, so a
    // stale one shows up as a mismatch in the comparison.
    static std::vector<const KVCmdObject*> Objects(const std::list<AgentRef>& agents) {
        std::vector<const KVCmdObject*> out;
        for (const AgentRef& agent : agents) out.push_back(agent.IsValid() ? agent->object.Get() : nullptr);
        return out;
    }

    kvsynth::SyntheticSession    session{{.patches = 2}};
    KVAIPlanManager              plans{&session.app};
    kvworldtest::TestFactionType type{"athens"};
    kvworldtest::TestFaction     faction{&type};
    kvaitest::KindGoal*          goal = nullptr;  // the faction's
};

}  // namespace kvtaskforceagents

using namespace kvtaskforceagents;

TEST_F(TaskForceAgentsTest, TheRunningGoalHoldsAnAgentForEachLiveBrigade) {
    kvticktest::TickBrigade& first = Brigade({2.0f, 2.0f});
    kvticktest::TickBrigade& gone = Brigade({3.0f, 2.0f});
    kvticktest::TickBrigade& later = Brigade({6.0f, 2.0f});
    const ArmyRef army = faction.MakeTaskForce(L"", 0.0f, 0.0f);
    army->AddBrigade(&first, 0);
    army->AddBrigade(&gone, 0);
    // Killed before the goal is set, so building the agents meets a brigade reference that is
    // already dead.
    Kill(gone);
    EXPECT_TRUE(army->GetAgents(0).empty()) << "no goal runs it yet";

    army->SetGoal(goal->GetSelf());
    EXPECT_EQ(Objects(army->GetAgents(0)), (std::vector<const KVCmdObject*>{&first})) << "none for the dead brigade";
    EXPECT_EQ(army->GetAgents(0).front().Get(), goal->FindPOI(first.GetID()).Get()) << "the goal's own point";

    // The plan is added once the goal runs the task force; its reference turning invalid shows
    // that the joining brigade dropped the goal's plans.
    const auto plan = plans.AddPlan(new IdlePlan(goal->GetSelf()), true);
    army->AddBrigade(&later, 0);
    EXPECT_EQ(Objects(army->GetAgents(0)), (std::vector<const KVCmdObject*>{&first, &later}));
    EXPECT_FALSE(plan.IsValid()) << "the goal plans afresh";

    // The land position follows the agents' brigades.
    army->UpdatePositions(0);
    EXPECT_FLOAT_EQ(army->GetPosition(0).x, (first.GetPosition().x + later.GetPosition().x) / 2.0f);

    // A brigade taken out takes its agent with it.
    EXPECT_TRUE(army->RemoveBrigade(later.GetID()));
    EXPECT_EQ(Objects(army->GetAgents(0)), (std::vector<const KVCmdObject*>{&first}));

    // The result tells whether an agent was removed: false while every agent's brigade lives, true
    // once the first brigade has died.
    EXPECT_FALSE(army->PruneAgents());
    Kill(first);
    EXPECT_TRUE(army->PruneAgents());
    EXPECT_TRUE(army->GetAgents(0).empty());
    army->UpdatePositions(0);
    EXPECT_EQ(army->GetPosition(0), RV3Vector(0.0f, 0.0f)) << "no agent brigade left";
}

TEST_F(TaskForceAgentsTest, ACombatGoalTakesTheTaskForceInCombatAndGivesItBackAfter) {
    kvticktest::TickBrigade& own = Brigade({2.0f, 2.0f});
    kvticktest::TickBrigade& foe = Brigade({6.0f, 6.0f}, 1);
    kvticktest::TickBrigade& fallen = Brigade({7.0f, 6.0f}, 1);
    const ArmyRef army = faction.MakeTaskForce(L"", 0.0f, 0.0f);
    army->AddBrigade(&own, 0);
    army->SetGoal(goal->GetSelf());
    // Four kinds of entry: a brigade about to die, a bare position without an object, a live
    // brigade and an empty reference. Only the live brigade may reach the combat goal.
    const std::list<AgentRef> enemies = {goal->AddObjectPOI(KVCmdObject::Ref(fallen.Self()), true),
                                       goal->AddPositionPOI({9.0f, 9.0f}, session.RegionUnder({9.0f, 9.0f}), true),
                                       goal->AddObjectPOI(KVCmdObject::Ref(foe.Self()), true), AgentRef()};
    Kill(fallen);

    KVAIGoal::GoalRef link;
    // The link is both input and output: empty and in combat, it comes back naming a new goal.
    goal->CreateCombatGoals(link, true, army, enemies);
    ASSERT_TRUE(link.IsValid()) << "a new combat goal serving the caller";
    auto* fight = static_cast<KVAIGoalCombat*>(link.Get());
    EXPECT_EQ(fight->GetGoalType(), KVAIGoal::kGoalCombat);
    EXPECT_EQ(fight->parentGoal.Get(), goal);
    std::vector<const KVCmdObject*> fought;
    for (const AgentRef& enemy : fight->GetEnemies()) fought.push_back(enemy.IsValid() ? enemy->object.Get() : nullptr);
    EXPECT_EQ(fought, (std::vector<const KVCmdObject*>{&foe})) << "the live brigades, in order";
    kvticktest::TickBrigade& more = Brigade({6.0f, 9.0f}, 1);
    // Three points go in; the first belongs to the fallen brigade, which leaves two enemies.
    const std::list<AgentRef> joined = {enemies.front(), goal->AddObjectPOI(KVCmdObject::Ref(more.Self()), true),
                                        goal->AddObjectPOI(KVCmdObject::Ref(foe.Self()), true)};
    goal->CreateCombatGoals(link, true, army, joined);
    EXPECT_EQ(link.Get(), fight) << "a live combat goal is told its new enemies";
    EXPECT_EQ(fight->GetEnemies().size(), 2u);
    EXPECT_EQ(army->GetGoal().Get(), fight);

    // Out of combat the link is emptied, yet fight is still read below, so the finished goal has
    // to outlive its link here. The task force's agents are points of the first goal again.
    goal->CreateCombatGoals(link, false, army, enemies);
    EXPECT_FALSE(link.IsValid());
    EXPECT_TRUE(fight->IsFinished());
    EXPECT_EQ(army->GetGoal().Get(), goal);
    EXPECT_EQ(Objects(army->GetAgents(0)), (std::vector<const KVCmdObject*>{&own}));

    // A link to a goal of another kind is no combat goal: out of combat nothing changes.
    KVAIGoal::GoalRef other = goal->GetSelf();
    goal->CreateCombatGoals(other, false, army, enemies);
    EXPECT_EQ(other.Get(), goal);
    EXPECT_FALSE(goal->IsFinished());
}
