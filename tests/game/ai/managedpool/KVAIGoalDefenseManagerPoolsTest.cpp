/*
 * Tests the two pools in which managed goal requests wait, one for targets of the player and one
 * for the others. Requests enter through UpdateRequest under an id made from target and faction,
 * and stay sorted by priority. Think then lets each pool's level sink with elapsed time, down to
 * the priority of its live goals, and at intervals tries the best request that reaches the level.
 * The tests read the pools directly and share the session's game, so the day, the difficulty rows
 * and the pools carry over from step to step within a test.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <limits>
#include <string>
#include <vector>

#include "../defensemanager/DefenseManagerSession.h"
#include "game/ai/KVAIPointOfInterest.h"
#include "game/ai/KVAISession.h"
#include "rv3/core/RV3Exception.h"
#include "rv3/core/RV3StringUtils.h"

namespace kvdefensetest {
namespace {

using M = KVAIGoalDefenseManager;

// A goal a pool counts, of a fixed priority.
struct PooledGoal : KVAIGoal {
    // Starts without a parent goal; priority stays writable so that a test can raise it while a
    // pool holds the goal.
    PooledGoal(KVEntityFaction* faction, float priority) : KVAIGoal(faction, GoalRef()), priority(priority) {}
    int Update(float) override { return 1; }
    int32_t GetGoalType() const override { return kGoalRaid; }
    // Cancelling the goal is what lets a test take it out of a pool's count; the other answers are
    // fixed.
    bool IsInterruptible() override { return !IsFinished(); }
    float GetPriority() override { return priority; }
    void ResetState() override {}
    bool IsComplete() override { return false; }
    bool IsRunning() override { return false; }
    float priority;
};

// Adds shortcuts to the session fixture: one target per city, the game's pools, and a way to read
// a pool's order as ids.
class ManagedPoolTest : public DefenseManagerSession {
protected:
    // A target of the manager of faction 1 on each city.
    std::vector<KVAIGoal::POIRef> Targets() {
        std::vector<KVAIGoal::POIRef> out;
        for (kvsynth::City* city : session.cities) out.push_back(Target(Manager(1), *city));
        return out;
    }
    // The pools of the session's game.
    KVAIManagedPools& P() { return session.game.GetAISession().Pools(); }
    // The ids come in the pool's own iteration order, so comparing the list checks the sorting as
    // well as the content.
    std::vector<uint32_t> Order(int pool) {
        std::vector<uint32_t> ids;
        for (const auto& [priority, request] : P().pools[pool].GetRequests()) ids.push_back(request.id);
        return ids;
    }
    // The three levels get the same row, so the result does not depend on which difficulty the
    // session uses.
    void SetDrop(float perDay) {
        KVWorldRules::AIDifficulty row;
        row.managedGoalThresholdDropPerDay = perDay;
        for (uint32_t level = 0; level < 3; ++level) session.game.SetAIDifficulty(level, row);
    }
};

TEST_F(ManagedPoolTest, AssignmentIdsNameTheTargetAndTheFaction) {
    const auto targets = Targets();
    const uint32_t id = M::GetAssignmentId(Faction(2), targets[0]);
    // The object's ID sits above the low 8 bits, which hold the faction's index: object 5 and
    // faction 2 would give 5 * 256 + 2 = 1282.
    EXPECT_EQ(id, targets[0]->object->GetID() << 8 | 2u);
    const struct {
        KVEntityFaction* faction;
        KVAIGoal::POIRef target;
        const char*      error;
    } refused[] = {
        {nullptr, targets[0], "Faction cannot be null."},
        {Faction(1), KVAIGoal::POIRef(), "Target POI must be a valid object."},
    };
    for (const auto& c : refused) {
        try {
            M::GetAssignmentId(c.faction, c.target);
            // Reached only if the call did not throw, which would otherwise pass unnoticed.
            ADD_FAILURE() << c.error;
        } catch (const RV3Exception& e) {
            EXPECT_NE(std::string(e.what()).find(c.error), std::string::npos) << e.what();
        }
    }
    M::ManagedGoalAssignment request;
    request.AssignId(Faction(1), targets[0]);
    EXPECT_THROW(request.AssignId(Faction(1), targets[0]), RV3Exception) << "an id is computed once";
    EXPECT_THROW(P().UpdateRequest(M::kPoolOthers, Faction(1), KVAIGoal::POIRef(), M::kTaskRaid, {}, 1.0f),
                 RV3Exception);
}

TEST_F(ManagedPoolTest, RequestsOrderByPriorityEqualOnesAfterThoseAlreadyThere) {
    const auto targets = Targets();
    ASSERT_GE(targets.size(), 4u);
    const auto id = [&](size_t i) { return M::GetAssignmentId(Faction(1), targets[i]); };
    P().UpdateRequest(M::kPoolOthers, Faction(1), targets[0], M::kTaskRaid, {}, 5.0f);
    P().UpdateRequest(M::kPoolOthers, Faction(1), targets[1], M::kTaskRaid, {}, 9.0f);
    P().UpdateRequest(M::kPoolOthers, Faction(1), targets[2], M::kTaskRaid, {}, 5.0f);
    // Priorities 5, 9 and 5 sort to 9 first, then the two fives in the order they arrived.
    EXPECT_EQ(Order(M::kPoolOthers), (std::vector<uint32_t>{id(1), id(0), id(2)}));
    // Moved to a priority others share, it goes after them; its task and base follow.
    P().UpdateRequest(M::kPoolOthers, Faction(1), targets[1], M::kTaskCapture, {}, 5.0f);
    EXPECT_EQ(Order(M::kPoolOthers), (std::vector<uint32_t>{id(0), id(2), id(1)}));
    EXPECT_EQ(P().pools[M::kPoolOthers].Find(id(1))->task, M::kTaskCapture);
    EXPECT_EQ(P().pools[M::kPoolOthers].Size(), 3u) << "one request an id";

    // A target changing hands moves to the other pool and is never in both.
    P().UpdateRequest(M::kPoolPlayer, Faction(1), targets[0], M::kTaskRaid, {}, 4.0f);
    // The update for the player's pool alone has taken the request out of the other pool; no
    // withdrawal was called.
    EXPECT_EQ(Order(M::kPoolOthers), (std::vector<uint32_t>{id(2), id(1)}));
    EXPECT_EQ(Order(M::kPoolPlayer), (std::vector<uint32_t>{id(0)}));
    P().WithdrawRequests(M::kPoolBoth, Faction(1), targets[0]);
    EXPECT_TRUE(P().pools[M::kPoolPlayer].GetRequests().empty());
}

TEST_F(ManagedPoolTest, APriorityThatIsNoNumberWithdrawsTheRequest) {
    const auto targets = Targets();
    P().UpdateRequest(M::kPoolOthers, Faction(1), targets[0], M::kTaskRaid, {}, 3.0f);
    for (float bad : {std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity(),
                      std::numeric_limits<float>::quiet_NaN()}) {
        // Target 1 has no request yet and target 0 has one, so a bad priority must neither add a
        // request nor keep an old one.
        P().UpdateRequest(M::kPoolOthers, Faction(1), targets[1], M::kTaskRaid, {}, bad);
        P().UpdateRequest(M::kPoolOthers, Faction(1), targets[0], M::kTaskRaid, {}, bad);
        EXPECT_TRUE(P().pools[M::kPoolOthers].GetRequests().empty()) << bad;
        // Puts the request back so that the next bad value has something to withdraw.
        P().UpdateRequest(M::kPoolOthers, Faction(1), targets[0], M::kTaskRaid, {}, 3.0f);
    }
}

TEST_F(ManagedPoolTest, TheLevelDecaysButNotBelowItsLiveGoals) {
    SetDrop(0.5f);
    const float msecInDay = session.game.GetTuning().msecInDay;
    // Days are turned into the milliseconds Think takes by this factor; at zero no time would pass
    // and the decay checks would mean nothing.
    ASSERT_GT(msecInDay, 0.0f);
    M::ManagedGoalPool& pool = P().pools[M::kPoolPlayer];
    EXPECT_FLOAT_EQ(pool.level, 6.0f);
    auto* goal = new PooledGoal(Faction(1), 2.5f);
    P().AddGoal(M::kPoolPlayer, goal->GetSelf());
    // The level falls from 6.0 by 2 * 0.5 to 5.0, still above the goal's 2.5.
    P().Think(session.game, 2.0f * msecInDay);
    EXPECT_FLOAT_EQ(pool.level, 5.0f) << "two days at a half a day";
    // Twenty days would take off 10 and carry the level below zero, but it stops at the goal's
    // priority.
    P().Think(session.game, 20.0f * msecInDay);
    EXPECT_FLOAT_EQ(pool.level, 2.5f) << "the live goal holds it";
    goal->priority = 4.0f;
    // No time passes, so the rise from 2.5 to 4.0 comes from the goal's new priority alone.
    P().Think(session.game, 0.0f);
    EXPECT_FLOAT_EQ(pool.level, 4.0f) << "and lifts it at once";
    goal->Cancel();
    // With the goal cancelled, 4.0 less 10 stops at zero.
    P().Think(session.game, 20.0f * msecInDay);
    EXPECT_FLOAT_EQ(pool.level, 0.0f);
    EXPECT_TRUE(pool.goals.empty()) << "a goal that no longer counts leaves the list";

    P().Reset();
    EXPECT_FLOAT_EQ(pool.level, 6.0f);
    EXPECT_FLOAT_EQ(P().lastImplementationDay, 0.0f);
}

TEST_F(ManagedPoolTest, EveryTenDaysTheBestRequestAtTheLevelIsTriedAndRemovedEitherWay) {
    // Without decay the level stays at 6.0, so 7.0 and 6.5 reach it and 5.0 does not.
    SetDrop(0.0f);
    const auto targets = Targets();
    // No record of a raid task stands behind these: trying them makes no goal.
    P().UpdateRequest(M::kPoolOthers, Faction(1), targets[0], M::kTaskRaid, {}, 7.0f);
    P().UpdateRequest(M::kPoolOthers, Faction(1), targets[1], M::kTaskRaid, {}, 6.5f);
    P().UpdateRequest(M::kPoolPlayer, Faction(2), targets[2], M::kTaskRaid, {}, 5.0f);
    session.game.SetGameDay(10.0f);
    P().Think(session.game, 0.0f);
    EXPECT_EQ(P().pools[M::kPoolOthers].Size(), 3u - 1u) << "not more than 10 days yet";
    // One pass tries one request: 7.0 goes and 6.5 remains, although it too reaches the level.
    session.game.SetGameDay(10.5f);
    P().Think(session.game, 0.0f);
    EXPECT_EQ(P().pools[M::kPoolOthers].Size(), 1u);
    EXPECT_EQ(P().pools[M::kPoolPlayer].Size(), 1u) << "below the level it waits";
    EXPECT_FLOAT_EQ(P().lastImplementationDay, 10.5f);
    // Only 4.5 days have gone by since the pass on day 10.5.
    session.game.SetGameDay(15.0f);
    P().Think(session.game, 0.0f);
    EXPECT_EQ(P().pools[M::kPoolOthers].Size(), 1u) << "the next pass is 10 days on";

    // The pool holds one request, at index 0, so index 1 is out of range and must change nothing.
    P().ImplementRequestAt(M::kPoolPlayer, 1);
    EXPECT_EQ(P().pools[M::kPoolPlayer].Size(), 1u) << "no such request";
    // A direct call ignores the level: the request at 5.0 is tried and removed although the level
    // is 6.0.
    P().ImplementRequestAt(M::kPoolPlayer, 0);
    EXPECT_EQ(P().pools[M::kPoolPlayer].Size(), 0u);
}

TEST_F(ManagedPoolTest, TheListingShowsTheChosenPoolsLevelGoalsAndRequests) {
    const auto targets = Targets();
    session.game.SetGameDay(4.0f);
    P().UpdateRequest(M::kPoolOthers, Faction(1), targets[0], M::kTaskRaid, {}, 3.5f);
    P().debugList = M::kPoolOthers;
    std::string text;
    P().DescribeTasks(text, session.game);
    const RV3Vector at = targets[0]->position;
    char expected[256];
    // A request's line gives its index, priority, faction, base, target with position, and task;
    // the empty base shows as Unknown(0).
    std::snprintf(expected, sizeof expected, "Offense Goals: 6.00, 6.0\n0 3.50 %s, Unknown(0) -> city(%d, %.2f, %.2f), raid\n",
                  Faction(1)->GetTypeName().c_str(), static_cast<int>(targets[0]->object->GetID()),
                  static_cast<double>(at.x), static_cast<double>(at.y));
    EXPECT_EQ(text, expected);
}

}  // namespace
}  // namespace kvdefensetest
