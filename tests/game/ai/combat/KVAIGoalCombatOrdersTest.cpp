// An agent's task turned into commands: shooting, stepping back and closing in from range,
// melee approaches and attacks that are not given twice, captures, executions, a general's
// merge, and the switch to the enemy an agent is caught fighting.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "CombatTestFixture.h"
#include "game/commands/KVEntityCommand.h"
#include "game/world/KVTarget.h"

using namespace kvaicombattest;

namespace {

using Strings = std::vector<std::string>;

// The agent's orders for its task, and the targets they aimed at.
Strings Order(KVAIGoalCombat& fight, const POIRef& agent, TickBrigade& brigade) {
    // Emptied first, so that the result holds just the orders of this call.
    brigade.executed.clear();
    brigade.executedTargets.clear();
    EXPECT_EQ(fight.ExecuteAgent(agent), 1);
    return brigade.executed;
}

// Squared, so the points may lie up to 0.001 apart.
bool Near(const RV3Vector& a, const RV3Vector& b) { return a.DistanceSquared(b) < 1e-6f; }

}  // namespace

// The shooter stands at x = 5 with a range of 10. A target at 13 is 8 away and is shot at. One at
// 10 is only 5 away, so the shooter backs off by 4.5 to x = 0.5, which makes the distance 9.5. One
// at 16.5 is 11.5 away, and the move to x = 6.5 brings it to exactly 10.
TEST_F(CombatTest, AShooterShootsFromWithinRangeStepsBackFromCloseThreatsAndClosesInFromBeyond) {
    const struct {
        const char* what;
        float targetX;
        bool blockAll;
        Strings orders;
        RV3Vector point;  // the move's point, when it moves
    } cases[] = {
        {"2.0 inside its range", 13.0f, false, {"attackrange"}, {}},
        {"too close: back from the threat", 10.0f, false, {"move"}, {0.5f, 20.0f}},
        {"beyond by 1.5: the nearest point at range", 16.5f, false, {"move"}, {6.5f, 20.0f}},
        {"beyond, every point taken: shoot anyway", 16.5f, true, {"attackrange"}, {}},
    };
    for (const auto& c : cases) {
        TickBrigade& shooter = Own(archers, {5.0f, 20.0f});
        TickBrigade& foe = Foe(session.troops, {c.targetX, 20.0f});
        std::vector<TickBrigade*> foes{&foe};
        // The five blockers stand on the near half of the circle of radius 10 around the target,
        // 45 degrees apart. For example, (9.43, 12.93) is 7.07 off on both axes. With these places
        // taken there is nowhere to move to.
        if (c.blockAll)
            for (const RV3Vector at : {RV3Vector(16.5f, 10.0f), RV3Vector(9.43f, 12.93f), RV3Vector(6.5f, 20.0f),
                                       RV3Vector(9.43f, 27.07f), RV3Vector(16.5f, 30.0f)})
                foes.push_back(&Foe(session.troops, at, 1));
        // Fight takes an initializer list, whose length is fixed in the source. The number of foes
        // varies by case, so the goal starts without enemies and gets them through SetEnemies.
        KVAIGoalCombat* fight = Fight(Army({&shooter}), {});
        std::list<KVAIGoalCombat::BrigadeRef> refs;
        for (TickBrigade* f : foes) refs.push_back(f->Self());
        fight->SetEnemies(refs);
        Agent(*fight, shooter).SetTask(Mode::kRange, PointOf(*fight, foe), shooter.GetPosition(), {}, 0.0f);
        EXPECT_EQ(Order(*fight, PointOf(*fight, shooter), shooter), c.orders) << c.what;
        if (c.orders == Strings{"move"}) {
            // Stops the test before the index below could reach into an empty list.
            ASSERT_EQ(shooter.executedTargets.size(), 1u);
            EXPECT_TRUE(Near(shooter.executedTargets[0].GetPoint(), c.point))
                << c.what << ": " << shooter.executedTargets[0].GetPoint().x << ", "
                << shooter.executedTargets[0].GetPoint().y;
        } else {
            EXPECT_EQ(shooter.executedTargets.at(0).GetObject().Get(), &foe) << c.what;
        }
        // The goal ends before its force is dropped, and the next case builds both anew.
        fight->Cancel();
        faction.GetTaskForces().Clear();
    }
}

// The attacker looks along (1, 0) at its target. A planned direction of (1, 0) has a dot of 1 with
// that and counts as aligned, while (0.8, 0.6) has 0.8 and does not. At x = 9 the target is only 4
// away, so the attack under way stands although the plan is at a right angle to it.
TEST_F(CombatTest, AMeleeAttackIsNotGivenTwiceWhileTheOneUnderWayStillFits) {
    const struct {
        const char* what;
        float targetX;
        RV3Vector direction;
        bool pending;
        Strings orders;
    } cases[] = {
        {"aligned with a clear way: attack", 17.0f, {1.0f, 0.0f}, false, {"attack"}},
        {"off the planned side: round to it first", 17.0f, {0.8f, 0.6f}, false, {"move"}},
        {"an attack within 5.0 stands", 9.0f, {0.0f, 1.0f}, true, {}},
        {"an aligned attack stands", 17.0f, {1.0f, 0.0f}, true, {}},
        {"a misaligned far attack is replaced", 17.0f, {0.8f, 0.6f}, true, {"move"}},
    };
    for (const auto& c : cases) {
        TickBrigade& own = Own(session.troops, {5.0f, 20.0f});
        TickBrigade& foe = Foe(session.troops, {c.targetX, 20.0f});
        KVAIGoalCombat* fight = Fight(Army({&own}), {&foe});
        Agent(*fight, own).SetTask(Mode::kAttack, PointOf(*fight, foe), foe.GetPosition(), c.direction, 2.0f);
        // The pending attack aims at the task's own target, which is what lets it count as the
        // attack already given. With release the unique_ptr gives up the command to the brigade.
        if (c.pending)
            own.SetPendingCommand(KVEntityCommand::Create(session.registry, "attack", KVTarget(KVCmdObject::Ref(foe.Self())))
                                      .release());
        // An empty list means that no new order was given, so the pending attack goes on.
        EXPECT_EQ(Order(*fight, PointOf(*fight, own), own), c.orders) << c.what;
        if (c.orders == Strings{"move"}) {
            // The approach point: its radius and 3 short of the target, back along the plan.
            const float back = foe.GetFootprintRadius() + 3.0f;
            const RV3Vector expected(c.targetX - back * c.direction.x, 20.0f - back * c.direction.y);
            EXPECT_TRUE(Near(own.executedTargets.at(0).GetPoint(), expected))
                << c.what << ": " << own.executedTargets[0].GetPoint().x << ", " << own.executedTargets[0].GetPoint().y;
        }
        fight->Cancel();
        faction.GetTaskForces().Clear();
    }
}

// The attack task is the same in each case; the enemy's state and kind, the faction and the melee
// timer decide which command comes out of it.
TEST_F(CombatTest, BeatenAndHarmlessEnemiesAreCapturedOrExecuted) {
    const struct {
        const char* what;
        TickBrigadeType* type;
        Captive captive;
        int32_t faction;
        float meleeTimer;
        const char* order;
    } cases[] = {
        {"surrendered, for the player", &session.troops, Captive::Surrendered, 0, 5.0f, "capture"},
        {"surrendered, for another", &session.troops, Captive::Surrendered, kOwn, 5.0f, "execute"},
        {"sheep", &sheep, Captive::Normal, kOwn, 5.0f, "capture"},
        {"sheep while in melee", &sheep, Captive::Normal, kOwn, 0.01f, "attack"},
    };
    for (const auto& c : cases) {
        // Only the faction's index changes, as Own still places the brigade on side kOwn. The
        // first two cases differ in nothing else, so the index alone turns an execution into a
        // capture.
        faction.SetIndex(c.faction);
        TickBrigade& own = Own(session.troops, {5.0f, 20.0f});
        TickBrigade& foe = Foe(*c.type, {9.0f, 20.0f});
        foe.SetCaptive(c.captive);
        // 5.0 is long out of melee, while 0.01 counts as still fighting. That makes the last case
        // attack the sheep instead of capturing them.
        own.SetCombatTimer(0, c.meleeTimer);
        KVAIGoalCombat* fight = Fight(Army({&own}), {&foe});
        Agent(*fight, own).SetTask(Mode::kAttack, PointOf(*fight, foe), foe.GetPosition(), {1.0f, 0.0f}, 2.0f);
        EXPECT_EQ(Order(*fight, PointOf(*fight, own), own), Strings{c.order}) << c.what;
        EXPECT_EQ(own.executedTargets.at(0).GetObject().Get(), &foe) << c.what;
        fight->Cancel();
        faction.GetTaskForces().Clear();
    }
    // Puts the usual index back before the fixture is torn down.
    faction.SetIndex(kOwn);
}

TEST_F(CombatTest, AnAgentWithoutATargetOrHeartGivesUpItsAttack) {
    TickBrigade& own = Own(session.troops, {5.0f, 20.0f});
    TickBrigade& foe = Foe(session.troops, {12.0f, 20.0f});
    KVAIGoalCombat* fight = Fight(Army({&own}), {&foe});
    KVAIGoalCombat::POIAgentCombatData& record = Agent(*fight, own);
    record.SetTask(Mode::kAttack, PointOf(*fight, foe), foe.GetPosition(), {1.0f, 0.0f}, 2.0f);
    // The target is valid and armed here, so the lack of morale is the only ground for giving up.
    own.SetMorale(0.0f);
    EXPECT_EQ(Order(*fight, PointOf(*fight, own), own), Strings{});
    EXPECT_EQ(record.mode, Mode::kHold) << "no morale left against an armed enemy";

    // Morale is restored so that the next check fails for the missing target alone.
    own.SetMorale(1.0f);
    record.SetTask(Mode::kAttack, POIRef(), foe.GetPosition(), {1.0f, 0.0f}, 2.0f);
    EXPECT_EQ(Order(*fight, PointOf(*fight, own), own), Strings{});
    EXPECT_EQ(record.mode, Mode::kHold) << "no target";

    // The foe has a point in this goal, but as an enemy, so it is answered with 2 and gets no
    // orders.
    EXPECT_EQ(fight->ExecuteAgent(PointOf(*fight, foe)), 2) << "not an agent of the goal";
}

TEST_F(CombatTest, AGeneralJoinsTheBrigadeItHelpsMostAndOnlyAGeneralMerges) {
    TickBrigade& general = Own(generals, {5.0f, 20.0f});
    TickBrigade& fighting = Own(session.troops, {9.0f, 20.0f});
    TickBrigade& idle = Own(session.troops, {5.0f, 24.0f});
    // All three possible hosts stand 4.0 from the general, so distance favours none. With 40 units
    // this one would win on numbers if catapults were allowed.
    TickBrigade& engine = Own(catapults, {5.0f, 16.0f}, 40);
    TickBrigade& foe = Foe(session.troops, {20.0f, 20.0f});
    KVAIGoalCombat* fight = Fight(Army({&general, &fighting, &idle, &engine}), {&foe});
    // Both hosts touch the general (distance 1 at most): 6 for a fighting host against 1 for
    // an idle one, the same men and room for skills; a catapult is no host however large.
    Agent(*fight, fighting).SetTask(Mode::kAttack, PointOf(*fight, foe), foe.GetPosition(), {1.0f, 0.0f}, 2.0f);
    Agent(*fight, idle);
    // The task names the general itself as target; ExecuteAgent looks for the host anew on each
    // call, which is why the same task can lead to another host below.
    Agent(*fight, general).SetTask(Mode::kMerge, PointOf(*fight, general), general.GetPosition(), {}, 0.0f);
    EXPECT_EQ(Order(*fight, PointOf(*fight, general), general), Strings{"merge"});
    EXPECT_EQ(general.executedTargets.at(0).GetObject().Get(), &fighting);

    // With both hosts idle the fighting bonus is gone, and 20 units against 10 decide.
    Agent(*fight, fighting).SetTask(Mode::kHold, POIRef(), {}, {}, 0.0f);
    idle.SetUnitCount(20);
    EXPECT_EQ(Order(*fight, PointOf(*fight, general), general), Strings{"merge"});
    EXPECT_EQ(general.executedTargets.at(0).GetObject().Get(), &idle) << "more men, the same task";

    // The host is an ordinary brigade, so the merge task is an error that ExecuteAgent reports by
    // throwing, not by its return value.
    Agent(*fight, idle).SetTask(Mode::kMerge, PointOf(*fight, idle), idle.GetPosition(), {}, 0.0f);
    EXPECT_EQ(Raised([&] { fight->ExecuteAgent(PointOf(*fight, idle)); }),
              "Error in combat goal. Non-general is assigned merge general task.");
}

TEST_F(CombatTest, AnAgentCaughtInAMeleeFightsTheEnemyItIsFighting) {
    TickBrigade& own = Own(session.troops, {5.0f, 20.0f});
    TickBrigade& planned = Foe(session.troops, {15.0f, 20.0f});
    TickBrigade& met = Foe(session.troops, {8.0f, 20.0f});
    KVAIGoalCombat* fight = Fight(Army({&own}), {&planned, &met});
    KVAIGoalCombat::POIAgentCombatData& record = Agent(*fight, own);
    // The agent has no task at this point. A timer this low together with the recorded target is
    // what makes the goal take up the enemy it has met, 3.0 away, and not the planned one.
    own.SetCombatTimer(0, 0.01f);
    own.KVBrigade::RecordTarget(&met, 1.0f);
    EXPECT_EQ(Order(*fight, PointOf(*fight, own), own), Strings{"attack"});
    EXPECT_EQ(own.executedTargets.at(0).GetObject().Get(), &met);
    EXPECT_EQ(record.mode, Mode::kAttack);
    EXPECT_EQ(record.target, PointOf(*fight, met));
    // The switch must also reach the enemy's record, since the assignment reads that list to see
    // who is already attacking.
    EXPECT_EQ(Enemy(*fight, met).attackers, std::list<POIRef>{PointOf(*fight, own)});

    // Out of the melee, an idle agent is stopped.
    own.SetCombatTimer(0, 5.0f);
    // Drops the attack that the melee forced on the agent; otherwise the pending command would
    // still match a task.
    record.Idle();
    own.SetPendingCommand(KVEntityCommand::Create(session.registry, "attack", KVTarget(KVCmdObject::Ref(met.Self())))
                              .release());
    EXPECT_EQ(Order(*fight, PointOf(*fight, own), own), Strings{});
    // Stopping shows only here, as the pending attack is removed without any order being carried
    // out.
    EXPECT_EQ(own.GetPendingCommand(), nullptr);
}
