/*
 * Checks how the steps of a plan count their uses of points of interest, how steps and whole plans
 * compare, and what debug labels and lines a plan emits. The fixture supplies one goal with a
 * faction behind it, and the tests build points on that goal, wrap them in steps and hand the
 * steps to plans. Points are reference counted by the steps but can still be erased under them, so
 * several tests kill a point on purpose and look at what the plan does next.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "../../world/CmdObjectTestKinds.h"
#include "../AITestKinds.h"
#include "game/ai/KVAIPlan.h"
#include "game/ai/KVAIPlanManager.h"
#include "game/ai/KVAIPointOfInterest.h"
#include "game/ai/KVAISession.h"
#include "game/commands/KVEntityCommand.h"
#include "game/nav/KVPathRegion.h"

namespace kvaisubplantest {

using POIRef = KVAISubPlan::POIRef;

class AISubPlanTest : public testing::Test {
protected:
    // The plan manager and the session are attached to the faction first, so they are in place
    // when the goal is constructed on it.
    AISubPlanTest() {
        faction.SetPlanManager(&manager);
        faction.SetAISession(&state);
        goal = new kvaitest::KindGoal(&faction, KVAIGoal::kGoalOffense);
    }
    // Each point shares the one region and is permanent, so pruning alone cannot remove it.
    POIRef Point(float x, float y) { return goal->AddPositionPOI({x, y}, &region, false); }
    std::unique_ptr<KVEntityCommand> Command(KVEntityCommandType& type, RV3Vector dir = RV3Vector()) {
        auto command = std::make_unique<KVEntityCommand>(&type);
        KVEntityCommand::VariableData value{};
        value.point[0] = dir.x;
        value.point[1] = dir.y;
        command->SetVariable(KVEntityCommandType::kDir, value);
        return command;
    }
    // The step is returned as a bare pointer, and the tests pass it straight to AddSubPlan. With
    // no type given, the command is a move.
    KVAISubPlan* Step(const POIRef& front, const POIRef& target, std::list<POIRef> agents = {}, float spacing = 3.0f,
                      KVEntityCommandType* type = nullptr) {
        return new KVAISubPlan(front, agents, target, Command(type ? *type : move), false, spacing);
    }

    // Members are destroyed in reverse order, so the faction goes before the manager and the
    // session it points to.
    KVAISession        state;
    KVAIPlanManager                 manager{nullptr};
    kvworldtest::TestFactionType    factionType{"athens"};
    kvworldtest::TestFaction        faction{&factionType};
    KVPathRegion                    region;
    kvaitest::KindGoal*             goal = nullptr;
    kvworldtest::TestCommandType    move{KVEntityCommandType::kMove, "move"};
    kvworldtest::TestCommandType    attack{KVEntityCommandType::kAttack, "attack"};
};

}  // namespace kvaisubplantest

using namespace kvaisubplantest;

TEST_F(AISubPlanTest, EveryStepHoldsOneUseOfItsFrontAndItsTarget) {
    const POIRef a = Point(1, 1), b = Point(5, 5), t = Point(9, 9);
    {
        KVAIPlan plan(nullptr, goal->GetSelf(), "walk", 3);
        plan.AddSubPlan(Step(a, t));
        plan.AddSubPlan(Step(a, t));
        EXPECT_EQ(a->useCount, 2);
        EXPECT_EQ(t->useCount, 2);
        // Replacing the front hands one use over: a drops from 2 to 1 and b rises from 0 to 1.
        plan.GetSubPlans().Front().SetFront(b);
        EXPECT_EQ(a->useCount, 1);
        EXPECT_EQ(b->useCount, 1);
        // The first step still counts a use of a at this moment, so the plan is left holding a
        // reference to a dead front and must still be destroyed cleanly below.
        goal->GetPOIs().Erase(a);  // a front that dies
        goal->PruneVolatilePOIs();
        EXPECT_TRUE(t.IsValid()) << "in use";
    }
    // Leaving the scope destroyed the plan, and its steps gave back their uses.
    EXPECT_EQ(t->useCount, 0);
    EXPECT_EQ(b->useCount, 0);
}

TEST_F(AISubPlanTest, StepsCompareByTargetCommandFrontSpacingAndGroupSize) {
    const POIRef a = Point(1, 1), b = Point(5, 5), t = Point(9, 9), u = Point(2, 9);
    KVAIPlan base(nullptr, goal->GetSelf(), "base", 1);
    base.AddSubPlan(Step(a, t, {a, b}));
    struct Case {
        const char*  what;
        KVAISubPlan* step;
        bool         equal;
    };
    // The point has to be alive while its step is built and is erased only afterwards, so the
    // comparison meets a reference that has died.
    const POIRef gone = Point(3, 3);
    const Case cases[] = {
        {"other agents, as many", Step(a, t, {b, b}), true},
        {"another target", Step(a, u, {a, b}), false},
        {"another command kind", Step(a, t, {a, b}, 3.0f, &attack), false},
        {"another front", Step(b, t, {a, b}), false},
        {"another spacing", Step(a, t, {a, b}, 12.0f), false},
        {"a smaller group", Step(a, t, {a}), false},
        {"a target that died", Step(a, gone, {a, b}), false},
    };
    goal->GetPOIs().Erase(gone);
    for (const Case& c : cases) {
        KVAIPlan other(nullptr, goal->GetSelf(), "other", 1);
        other.AddSubPlan(c.step);
        EXPECT_EQ(*c.step == base.GetSubPlans().Front(), c.equal) << c.what;
        EXPECT_EQ(other == base, c.equal) << c.what;
    }
    // The first step equals that of base, so only the number of steps can tell the two plans
    // apart.
    KVAIPlan longer(nullptr, goal->GetSelf(), "longer", 1);
    longer.AddSubPlan(Step(a, t, {a, b}));
    longer.AddSubPlan(Step(a, t, {a, b}));
    EXPECT_TRUE(longer != base);
}

TEST_F(AISubPlanTest, ThePlanLabelsItsFirstLiveTargetAndMarksTheDirectionsItsStepsFace) {
    const POIRef a = Point(1, 1), gone = Point(7, 7), t = Point(3, 4), u = Point(6, 2);
    KVAIPlan plan(nullptr, goal->GetSelf(), "march", 3);
    plan.score = 2.5f;
    // This step comes first but its target dies below, so it gets no line in the label and the
    // label is placed at t instead.
    plan.AddSubPlan(Step(a, gone));
    plan.AddSubPlan(new KVAISubPlan(a, t, Command(attack, {1.0f, 0.0f}), false, 3.0f));
    plan.AddSubPlan(new KVAISubPlan(a, u, Command(move, {0.5f, 0.5f}), false, 3.0f));
    goal->GetPOIs().Erase(gone);

    std::vector<KVDebugLabel> labels(2);
    KVDebugLabel* cursor = labels.data();
    uint32_t count = 0;
    plan.GetDebugLabels(cursor, count, 0);
    EXPECT_EQ(count, 0u) << "no room, no label";
    plan.GetDebugLabels(cursor, count, 2);
    ASSERT_EQ(count, 1u);
    EXPECT_EQ(cursor, labels.data() + 1);
    EXPECT_EQ(labels[0].text, "1 march (2.500)\n    Attack (3.00, 4.00)\n    Move (6.00, 2.00)");
    // The label stores map y first and map x last: t is (3, 4), so index 0 holds 4 and index 2
    // holds 3.
    EXPECT_EQ(labels[0].position[0], 4.0f);
    EXPECT_EQ(labels[0].position[2], 3.0f);

    std::vector<KVDebugLineVertex> vertices(8);
    KVDebugLineVertex* lines = vertices.data();
    uint32_t segments = 0;
    plan.DrawDebug(lines, segments, 4);
    ASSERT_EQ(segments, 2u) << "only the unit direction is drawn";
    const auto at = [&](int i) { return RV3Vector(vertices[i].z, vertices[i].x); };
    EXPECT_EQ(at(0), RV3Vector(3.0f, 4.0f));
    // For the direction (1, 0) at (3, 4) the tick runs 0.2 along it to (3.2, 4), and the bar runs
    // across it, 2 to either side, from (3, 2) to (3, 6). The other live step's direction (0.5,
    // 0.5) has a length of about 0.71 and draws nothing.
    EXPECT_EQ(at(1), RV3Vector(3.2f, 4.0f));
    EXPECT_EQ(at(2), RV3Vector(3.0f, 2.0f));
    EXPECT_EQ(at(3), RV3Vector(3.0f, 6.0f));
    EXPECT_EQ(vertices[0].colour, 0xFFFFFFFFu);
    EXPECT_FLOAT_EQ(vertices[0].y, 0.1f);
    segments = 0;
    lines = vertices.data();
    plan.DrawDebug(lines, segments, 1);
    EXPECT_EQ(segments, 0u) << "a tick and a bar or nothing";
}
