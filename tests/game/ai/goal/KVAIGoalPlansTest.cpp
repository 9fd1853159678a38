/*
 * Checks when a goal takes a plan to be under way, which agents it can use, whom halting a plan
 * stops and which plans its debug view lists. The tests wrap brigades or bare positions into
 * points of interest of a goal; where a plan is needed, sub plans tie a front to a target and an
 * order, and the manager holds the result. A brigade's pending command is the shared state: the
 * check for a running plan reads it, and halting clears it. Commands point to the fixture's
 * command types, so the order of the fixture's members matters.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "../../brigades/BrigadeFixture.h"
#include "../../world/CmdObjectTestKinds.h"
#include "../AITestKinds.h"
#include "game/ai/KVAIForceDesc.h"
#include "game/ai/KVAIGoal.h"
#include "game/ai/KVAIPlan.h"
#include "game/ai/KVAIPlanManager.h"
#include "game/ai/KVAIPointOfInterest.h"
#include "game/ai/KVAISession.h"
#include "game/brigades/KVBrigade.h"
#include "game/commands/KVEntityCommand.h"
#include "game/factions/KVEntityFaction.h"
#include "game/nav/KVPathRegion.h"
#include "game/factions/KVFactionTaskForce.h"
#include "game/session/KVGame.h"
#include "game/world/KVTarget.h"

namespace kvaigoalplanstest {

using POIRef = KVAIGoal::POIRef;
using kvaitest::KindGoal;

class AIGoalPlansTest : public testing::Test {
protected:
    // The session has to be set before a test makes a goal, because a goal refuses a faction
    // without one.
    AIGoalPlansTest() { faction.SetPlanManager(&plans); faction.SetAISession(&state); }
    // This body runs before any member is destroyed, so the task forces go while the brigades and
    // the plan manager still exist.
    ~AIGoalPlansTest() override { faction.GetTaskForces().Clear(); }
    KVBrigade& Make(int32_t units = 4) {
        // The qualified name calls KVBrigadeType's own CreateInstance, even if the type found
        // overrides it. The released pointer is not deleted here; tests that need a dead brigade
        // erase it from the game's brigade list.
        auto* brigade = static_cast<KVBrigade*>(types.Find("escort")->KVBrigadeType::CreateInstance().release());
        // Points are looked up by brigade id, so two brigades with the same id would share one
        // point.
        brigade->SetID(m_nextId++);
        brigade->SetPathRegion(&ground);
        brigade->SpawnUnits(units);
        return *brigade;
    }
    POIRef Point(KVAIGoal& goal, KVCmdObject& object) {
        KVCmdObject::Ref ref;
        if (auto* brigade = dynamic_cast<KVBrigade*>(&object)) {
            // A brigade of a task force the goal runs is one of its agents already.
            if (POIRef known = goal.FindPOI(brigade->GetID()); known.IsValid()) return known;
            ref = KVCmdObject::Ref(brigade->GetSelfRef());
        }
        // For an object that is not a brigade the reference stays empty and the point carries only
        // its position.
        return goal.InsertPOI(new KVAIPointOfInterest(&goal, ref, object.GetPosition(), nullptr, false), true);
    }
    POIRef Spot(KVAIGoal& goal, RV3Vector at) {
        return goal.InsertPOI(new KVAIPointOfInterest(&goal, {}, at, nullptr, false), true);
    }
    std::unique_ptr<KVEntityCommand> Order(const KVTarget& target) {
        auto command = std::make_unique<KVEntityCommand>(&move);
        command->SetTarget(target);
        return command;
    }
    // A plan of the goal, held by the manager, with one step per front and target.
    KVAIPlanManager::PlanRef Plan(KindGoal& goal, const std::vector<std::pair<POIRef, POIRef>>& steps, RV3Vector at) {
        auto* plan = new KVAIPlan(nullptr, goal.GetSelf(), "march", 3);
        // Every step gets an order of its own, since a sub plan takes over the command it is
        // given.
        for (const auto& [front, target] : steps)
            plan->AddSubPlan(new KVAISubPlan(front, target, Order(KVTarget(at)), false, 3.0f));
        return plans.AddPlan(plan, false);
    }

    uint32_t                     m_nextId = 7001;
    // The ground the brigades stand on, which the goals' points of them need; it outlasts them.
    KVPathRegion                 ground{nullptr, 1};
    // Before everything that holds commands of theirs: the brigades, the plans.
    kvworldtest::TestCommandType move{KVEntityCommandType::kMove, "move"};
    kvworldtest::TestCommandType attack{KVEntityCommandType::kAttack, "attack"};
    kvbrigadetest::BrigadeTypes  types;
    KVAISession                  state{types.game};
    KVAIPlanManager              plans{&types.app};
    kvworldtest::TestFactionType factionType{"athens"};
    // Declared last and so destroyed first, while the manager and session it was given are still
    // alive.
    kvworldtest::TestFaction     faction{&factionType};
};

}  // namespace kvaigoalplanstest

using namespace kvaigoalplanstest;

TEST_F(AIGoalPlansTest, APlanIsUnderWayWhenAFrontCarriesOutItsOrderAtTheSamePlace) {
    // A goal enters its faction's list when it is constructed, which is why the tests never delete
    // one.
    auto* goal = new KindGoal(&faction, KVAIGoal::kGoalOffense);
    KVBrigade& brigade = Make();
    const POIRef front = Point(*goal, brigade), target = Spot(*goal, {10.0f, 10.0f});
    const auto plan = Plan(*goal, {{front, target}}, {10.0f, 10.0f});
    EXPECT_FALSE(goal->IsPlanUnderway(plan)) << "no order yet";
    // The plan aims at (10, 10). An order about 0.1 away in x still counts, one 0.11 away in y no
    // longer does, and an attack on the exact spot fails because the command type differs.
    const struct {
        RV3Vector                   at;
        KVEntityCommandType*        type;
        bool                        underway;
    } cases[] = {
        {{10.1f, 10.0f}, &move, true},
        {{10.0f, 10.11f}, &move, false},
        {{10.0f, 10.0f}, &attack, false},
    };
    for (const auto& c : cases) {
        auto order = std::make_unique<KVEntityCommand>(c.type);
        order->SetTarget(KVTarget(c.at));
        // After the release the local pointer is empty, so each round has to build a new command.
        brigade.SetPendingCommand(order.release());
        EXPECT_EQ(goal->IsPlanUnderway(plan), c.underway) << c.at.x << ", " << c.at.y;
    }
    // Aimed at an object: the same live object only.
    KVBrigade& enemy = Make();
    // Built by hand because the Plan helper aims only at positions.
    auto* onObject = new KVAIPlan(nullptr, goal->GetSelf(), "strike", 1);
    onObject->AddSubPlan(new KVAISubPlan(front, Point(*goal, enemy), Order(KVTarget(KVCmdObject::Ref(enemy.GetSelfRef()))),
                                         false, 3.0f));
    const auto struck = plans.AddPlan(onObject, false);
    // This is a different command from the one in the sub plan; type and target decide, not the
    // identity of the command.
    auto order = std::make_unique<KVEntityCommand>(&move);
    order->SetTarget(KVTarget(KVCmdObject::Ref(enemy.GetSelfRef())));
    brigade.SetPendingCommand(order.release());
    EXPECT_TRUE(goal->IsPlanUnderway(struck));
    // Plan and pending order still refer to the same erased brigade, yet that is not a match.
    types.game->GetBrigades().Erase(enemy.GetSelfRef());
    EXPECT_FALSE(goal->IsPlanUnderway(struck)) << "a dead object is no aim";
    plans.DeletePlan(struck);
    // A reference to a deleted plan may still be asked about and gives false.
    EXPECT_FALSE(goal->IsPlanUnderway(struck));
}

TEST_F(AIGoalPlansTest, UsableAgentsAreLiveObjectsAndBrigadesWithMen) {
    auto* goal = new KindGoal(&faction, KVAIGoal::kGoalDefend);
    KVBrigade& firm = Make();
    KVBrigade& empty = Make(0);
    KVBrigade& dead = Make();
    // The point is made before the brigade is erased, because making it reads the brigade's id and
    // position.
    const POIRef deadPOI = Point(*goal, dead);
    types.game->GetBrigades().Erase(dead.GetSelfRef());
    EXPECT_TRUE(goal->IsUsableAgent(Point(*goal, firm)));
    // A brigade without units is still a live object, but has nobody to carry out an order.
    EXPECT_FALSE(goal->IsUsableAgent(Point(*goal, empty)));
    EXPECT_FALSE(goal->IsUsableAgent(deadPOI));
    EXPECT_FALSE(goal->IsUsableAgent(Spot(*goal, {1.0f, 1.0f})));
}

TEST_F(AIGoalPlansTest, HaltingAPlanStopsOnlyTheBrigadesOfTheGoalsOwnTaskForces) {
    auto* goal = new KindGoal(&faction, KVAIGoal::kGoalOffense);
    auto* child = new KindGoal(&faction, KVAIGoal::kGoalCombat, goal->GetSelf());
    KVBrigade& own = Make();
    KVBrigade& childs = Make();
    KVBrigade& loose = Make();
    const auto ownForce = faction.MakeTaskForce(L"", 0.0f, 0.0f);
    ownForce->SetGoal(goal->GetSelf());
    ownForce->AddBrigade(&own, KVAIForceDesc::kDefender);
    const auto childForce = faction.MakeTaskForce(L"", 0.0f, 0.0f);
    childForce->SetGoal(child->GetSelf());
    childForce->AddBrigade(&childs, KVAIForceDesc::kDefender);
    const POIRef target = Spot(*goal, {10.0f, 10.0f});
    // All three brigades are fronts of the same plan and differ only in their task force: the
    // goal's, its child's, or none. Being in the plan is therefore not enough to be halted.
    const auto plan = Plan(*goal, {{Point(*goal, own), target}, {Point(*goal, childs), target}, {Point(*goal, loose), target}},
                           {10.0f, 10.0f});
    // These orders are made apart from the plan's own, so halting clears a front's pending command
    // without needing the very command of its step.
    for (KVBrigade* brigade : {&own, &childs, &loose}) brigade->SetPendingCommand(Order(KVTarget(RV3Vector())).release());
    goal->HaltPlan(plan.Get());
    EXPECT_EQ(own.GetPendingCommand(), nullptr);
    EXPECT_NE(childs.GetPendingCommand(), nullptr) << "a child goal runs its own task force";
    EXPECT_NE(loose.GetPendingCommand(), nullptr);
}

TEST_F(AIGoalPlansTest, ThePlansDebugDrawsTheImplementedPlansThenTheScoredOnesBestFirst) {
    auto* goal = new KindGoal(&faction, KVAIGoal::kGoalOffense);
    const POIRef front = Spot(*goal, {0.0f, 0.0f});
    const auto named = [&](const char* name, float score) {
        auto* plan = new KVAIPlan(nullptr, goal->GetSelf(), name, 1);
        plan->score = score;
        plan->AddSubPlan(new KVAISubPlan(front, Spot(*goal, {1.0f, 2.0f}), Order(KVTarget(RV3Vector())), false, 3.0f));
        return plans.AddPlan(plan, false);
    };
    goal->GetImplementedPlans().push_back(named("done", 1.0f));
    // The worse plan goes in first, so the order of insertion cannot produce the expected result.
    for (const auto& [name, score] : {std::pair{"worse", 1.0f}, std::pair{"better", 5.0f}}) {
        const auto plan = named(name, score);
        goal->GetScoredPlans().emplace(score, plan);
    }
    // One label more than the room of 2 passed below, so a third label would still land inside the
    // vector and show up in the count.
    std::vector<KVDebugLabel> labels(3);
    std::vector<KVDebugLineVertex> vertices(2);
    KVDebugLabel* labelCursor = labels.data();
    KVDebugLineVertex* lineCursor = vertices.data();
    uint32_t labelCount = 0, segmentCount = 0;
    goal->DrawPlansDebug(labelCursor, labelCount, lineCursor, segmentCount, {2, 1});
    ASSERT_EQ(labelCount, 2u) << "held to the room";
    EXPECT_EQ(labels[0].text.substr(0, 6), "1 done");
    // Numbers follow creation: done 1, worse 2, better 3. Done comes first as an implemented plan
    // despite its score of 1, then better with 5; worse finds no room.
    EXPECT_EQ(labels[1].text.substr(0, 8), "3 better");
    EXPECT_EQ(segmentCount, 0u);
}
