/*
 * Checks how a goal turns brigades into influence at a place: friends add, enemies subtract, and
 * the weight fades from a brigade's core to a reach set by the goal's constants.
 * GetCombatInfluence is tried first on single brigades, then through points of interest, where a
 * step leaves out its own agents and its target. Last, EvaluatePathInfluence walks a group along a
 * road and calls a given function for each point at each time step. The fixture's goal supplies
 * constants that a test can change or withhold, and its table makes the threat depend on units
 * alone.
 */
#include "game/ai/KVAIGoal.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "../../brigades/BrigadeFixture.h"
#include "../AITestKinds.h"
#include "game/ai/KVAIPlan.h"
#include "game/ai/KVAIPlanManager.h"
#include "game/ai/KVAIPointOfInterest.h"
#include "game/ai/KVAISession.h"
#include "game/brigades/KVBrigade.h"
#include "game/session/KVGame.h"
#include "rv3/2d/RV3LineSegment.h"
#include "rv3/core/RV3Exception.h"

namespace kvinfluencetest {

// A goal kind whose constants the test sets.
struct TunedGoal : kvaitest::KindGoal {
    explicit TunedGoal(KVEntityFaction* faction) : KindGoal(faction, KVAIGoal::kGoalDefend) {}
    // Returning null stands for a goal kind without constants, which the influence code must
    // answer by raising.
    const float* GetConstants() const override { return tuned ? constants.data() : nullptr; }
    std::array<float, 36> constants{};
    bool                  tuned = true;
};

class CombatInfluenceTest : public testing::Test {
protected:
    CombatInfluenceTest() {
        // Index 1 makes brigades created with faction 1 friendly and those with 2 hostile, which
        // decides the sign, the weight and the reach.
        faction.SetIndex(1);
        faction.SetPlanManager(&plans);
        faction.SetAISession(&state);
        std::array<float, 10> table{};
        table.fill(1.0f);
        types.game->SetBrigadeThreatTable(table);
        goal = new TunedGoal(&faction);
        goal->constants[0] = 0.5f;   // friendly weight
        goal->constants[1] = 20.0f;  // friendly reach
        goal->constants[2] = 12.0f;  // enemy reach
    }
    // A brigade of the game's own class with men of the faction.
    KVBrigade& Make(const char* type, int32_t units, int32_t factionIndex) {
        // The qualified call bypasses any override in the test's type, so a real KVBrigade is
        // created.
        auto* brigade = static_cast<KVBrigade*>(types.Find(type)->KVBrigadeType::CreateInstance().release());
        brigade->SetID(m_nextId++);
        brigade->SpawnUnits(units);
        brigade->SetOwnFaction(factionIndex);
        return *brigade;
    }
    float At(float distance, KVBrigade& brigade) {
        // The brigade is taken to stand at the origin, whatever its own position, so the x value
        // is the distance. The null step means nobody is left out.
        return goal->GetCombatInfluence(nullptr, {distance, 0.0f}, brigade, {0.0f, 0.0f});
    }

    uint32_t                     m_nextId = 7001;
    kvbrigadetest::BrigadeTypes  types;
    KVAISession                  state{types.game};
    KVAIPlanManager              plans{&types.app};
    kvworldtest::TestFactionType factionType{"athens"};
    kvworldtest::TestFaction     faction{&factionType};
    TunedGoal*                   goal = nullptr;
};

}  // namespace kvinfluencetest

using kvinfluencetest::CombatInfluenceTest;

// The escort throws missiles (a core of 4); the levy does not (2). Every class counts 1 a man.
TEST_F(CombatInfluenceTest, ABrigadesWeightFallsOffFromItsCoreToItsReach) {
    KVBrigade& enemy = Make("escort", 8, 2);
    ASSERT_TRUE(enemy.IsAvailable());
    const float threat = enemy.GetThreatFromTable(false, types.game->GetBrigadeThreatTable().data());
    ASSERT_GT(threat, 0.0f);
    const struct {
        float distance, share;
    } cases[] = {{0.0f, 1.0f}, {4.0f, 1.0f}, {8.0f, 0.5f}, {12.0f, 0.0f}, {30.0f, 0.0f}};
    // Between the core of 4 and the reach of 12 the share is 1 - (distance - 4) / 8, so 8 gives
    // 0.5. Past the reach it stays 0 and does not turn negative, which would flip the sign.
    for (const auto& c : cases) EXPECT_FLOAT_EQ(At(c.distance, enemy), -threat * c.share) << c.distance;

    KVBrigade& friendly = Make("escort", 8, 1);
    // A friend's reach of 20 leaves a span of 16 beyond the core; at 12 half of it is used up, and
    // the weight of 0.5 brings the result to a quarter of the threat.
    EXPECT_FLOAT_EQ(At(12.0f, friendly), threat * 0.5f * (1.0f - 8.0f / 16.0f)) << "its reach, times the weight";
    enemy.SetDummy(true);
    EXPECT_FLOAT_EQ(At(0.0f, enemy), 0.0f) << "a dummy";
    goal->tuned = false;
    // Asks about the friend because the enemy is a dummy by now and counts 0.
    EXPECT_THROW(At(0.0f, friendly), RV3Exception);
}

TEST_F(CombatInfluenceTest, AReachNotBeyondTheCoreCountsInsideTheCoreOnly) {
    KVBrigade& enemy = Make("escort", 8, 2);
    const float threat = enemy.GetThreatFromTable(false, types.game->GetBrigadeThreatTable().data());
    // These reaches make the span beyond the core zero or negative. The plain fall-off would
    // divide by zero at 4, and at reach 2 and distance 5 would give 1 - 1 / -2 = 1.5, more than
    // full weight.
    for (float reach : {4.0f, 2.0f, 0.0f}) {
        goal->constants[2] = reach;
        EXPECT_FLOAT_EQ(At(3.0f, enemy), -threat) << "within the core, reach " << reach;
        EXPECT_FLOAT_EQ(At(4.0f, enemy), -threat) << "at the core, reach " << reach;
        EXPECT_FLOAT_EQ(At(5.0f, enemy), 0.0f) << "beyond it, reach " << reach;
    }
}

namespace kvinfluencetest {

// The points an evaluation was asked at, and a fixed answer.
struct Seen {
    std::vector<RV3Vector> points;
    float                  answer = 2.0f;
};
// Has the signature EvaluatePathInfluence calls, so the test's own data arrives through the
// context pointer.
float Record(KVAIGoal*, void* context, const RV3Vector& point, const RV3Vector&, const KVAIGoal::POIRef&, uintptr_t) {
    auto& seen = *static_cast<Seen*>(context);
    seen.points.push_back(point);
    return seen.answer;
}

}  // namespace kvinfluencetest

using kvinfluencetest::Record;
using kvinfluencetest::Seen;

TEST_F(CombatInfluenceTest, AStepLeavesOutItsOwnAgentsAndTheBrigadeItTargets) {
    KVBrigade& own = Make("escort", 8, 1);
    KVBrigade& enemy = Make("escort", 8, 2);
    const auto point = [&](KVBrigade& brigade) {
        return goal->InsertPOI(new KVAIPointOfInterest(goal, KVCmdObject::Ref(brigade.GetSelfRef()), {}, nullptr, false),
                               true);
    };
    const KVAIGoal::POIRef front = point(own), target = point(enemy);
    const KVAISubPlan step(front, target, nullptr, false, 3.0f);
    // Without a step both brigades count at this distance, so the zeros that follow come from the
    // step alone.
    EXPECT_NE(At(1.0f, own), 0.0f);
    EXPECT_NE(At(1.0f, enemy), 0.0f);
    EXPECT_EQ(goal->GetCombatInfluence(&step, {1.0f, 0.0f}, own, {0.0f, 0.0f}), 0.0f);
    EXPECT_EQ(goal->GetCombatInfluence(&step, {1.0f, 0.0f}, enemy, {0.0f, 0.0f}), 0.0f);
    // Placed by its move tracking: the enemy stands where its record says.
    target->GetMoveTracking(true)->position = RV3Vector(100.0f, 0.0f);
    EXPECT_EQ(goal->GetPOIInfluence(nullptr, {1.0f, 0.0f}, {}, target, 0), 0.0f) << "far beyond its reach";
    target->GetMoveTracking(true)->position = RV3Vector(0.0f, 0.0f);
    // Only the tracked position changed since the check before, so the influence follows the
    // tracking record.
    EXPECT_EQ(goal->GetPOIInfluence(nullptr, {1.0f, 0.0f}, {}, target, 0), At(1.0f, enemy));
    EXPECT_EQ(goal->GetPOIInfluence(&step, {1.0f, 0.0f}, {}, front, 0), 0.0f);
}

TEST_F(CombatInfluenceTest, APathsInfluenceIsTheTimeAverageOfEachPointsSteps) {
    KVBrigade& first = Make("escort", 8, 2);
    KVBrigade& second = Make("escort", 8, 2);
    for (KVBrigade* brigade : {&first, &second})
        goal->InsertPOI(new KVAIPointOfInterest(goal, KVCmdObject::Ref(brigade->GetSelfRef()), {}, nullptr, false), true);
    // Having no object, this point must not be asked; the 6 calls expected below are two brigades
    // times three steps.
    goal->AddPositionPOI({5.0f, 5.0f}, reinterpret_cast<KVPathRegion*>(&first), false);  // no object: not asked
    RV3LineSegment road;
    road.SetPoints(0.0f, 0.0f, 20.0f, 0.0f);

    const struct {
        float       endTime, timeStep;
        float       added;  // for both points together
        std::size_t asked;
    } cases[] = {
        {3.0f, 1.0f, 2 * (3 * 2.0f) / 4.0f, 6},  // three steps; the loop stops at 4
        {0.5f, 1.0f, 0.0f, 0},                   // the end before the first step
        {3.0f, 0.0f, 0.0f, 0},                   // no step at all: it would never reach the end
        {3.0f, -1.0f, 0.0f, 0},
    };
    // In the first row time runs 1, 2, 3 and stops at 4. Each point sums 3 * 2 = 6, divided by
    // that 4 is 1.5, so both add 3 and the output goes from 10 to 13. It starts at 10 to show that
    // the result is added, not assigned, and the call returns 1 even when nothing was asked.
    for (const auto& c : cases) {
        Seen seen;
        float out = 10.0f;
        EXPECT_EQ(goal->EvaluatePathInfluence(&out, {0.0f, 0.0f}, {1.0f, 0.0f}, &road, &seen, c.endTime, c.timeStep,
                                              &Record, 0),
                  1);
        EXPECT_FLOAT_EQ(out, 10.0f + c.added) << c.endTime << " by " << c.timeStep;
        EXPECT_EQ(seen.points.size(), c.asked) << c.endTime << " by " << c.timeStep;
        if (c.asked == 6) {
            // The group moves 4 a unit of time along the road.
            EXPECT_EQ(seen.points[0], RV3Vector(0.0f, 0.0f));
            // Both points are asked before the group moves on, so calls come in pairs and every
            // second entry is a new place. The first step is taken at the start, before any
            // movement.
            EXPECT_EQ(seen.points[2], RV3Vector(4.0f, 0.0f));
            EXPECT_EQ(seen.points[4], RV3Vector(8.0f, 0.0f));
        }
    }
}
