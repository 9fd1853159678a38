/*
 * Plays soldiers' animations tick by tick and compares the states, blends and actions they pass
 * through with expected ones. A Stage runs the game clock: a tick stamps the units, moves the
 * clock, then updates the units in list order, which matters where one follows another. Run turns
 * ticks into lines of text for ExpectTrace; other tests read the fields directly. The traces rest
 * on the seed and on a step length set by hand, so an extra draw or another order of calls changes
 * them.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "UnitTypeFixture.h"
#include "../world/WorldPatchTestGrid.h"
#include "platform/CrtRand.h"
#include "rv3/3d/mesh/RV3EntitySkeleton.h"

using namespace kvunittest;
using namespace kvworldtest;
using A = KVUnitAction;

namespace kvanimationtest {

// Soldiers of one brigade in a game whose clock the stage runs: every tick stamps the units,
// moves the game on by the frame age and animates each unit in turn. The skeleton's states last
// 0.1 s (0.01 days a step) or, every third, 0.2 s (0.02 days).
struct Stage : UnitTypes {
    explicit Stage(const std::string& file = SoldierFile()) {
        EXPECT_EQ(Load(file), "");
        world.Add(new TestBrigade(grid.app, brigadeType.get()), 0x40001);
        ref = KVEntityUnit::BrigadeRef(world.Ref(0x40001));
    }
    // The base class outlives this struct's own members, so the units are cleared here, while the
    // world and the grid they belong to still exist.
    ~Stage() { units.Clear(); }
    KVEntityUnit& Soldier() {
        KVEntityUnit& unit = Make("soldier", grid.app);
        unit.brigade = ref;
        return unit;
    }
    void Tick(const std::vector<KVEntityUnit*>& actors, float days) {
        // All units are stamped before the single step of the clock. Stamped after it, they would
        // have a frame age of 0 and their animation would not move.
        for (KVEntityUnit* unit : actors) unit->StampTime();
        grid.game.StepWorld(KVFrameStep::ClockOnly(days * grid.game.GetTuning().msecInDay));
        for (KVEntityUnit* unit : actors) {
            // A partner search passes over units whose last think frame is not the present one, so
            // pairs depend on this line.
            unit->lastThinkFrame = grid.app->GetFrameCount();
            unit->UpdateAnimation();
        }
    }
    // Each tick's states, blend and action of the unit, as "state>next blend action".
    std::vector<std::string> Run(const std::vector<KVEntityUnit*>& actors, KVEntityUnit& traced, int ticks, float days) {
        std::vector<std::string> trace;
        for (int i = 0; i < ticks; ++i) {
            Tick(actors, days);
            char line[96];
            std::snprintf(line, sizeof line, "%u>%u %.3f %s", traced.animation.state, traced.animation.nextState,
                          static_cast<double>(traced.animation.blend), A::GetDescription(traced.currentAction).c_str());
            trace.emplace_back(line);
        }
        return trace;
    }

    PatchGrid                grid{{0, 0}, {1, 1}};
    std::unique_ptr<KVBrigadeType> brigadeType = kvworldtest::BrigadeTypeOf(KVBrigadeType::Subclass::Worker, 1.0f);
    TestWorld                world{grid.game};
    KVEntityUnit::BrigadeRef ref;
};

void ExpectTrace(const std::vector<std::string>& got, const std::vector<std::string>& want) {
    // The whole trace is put together in the form of the lists in the tests, so that a failure
    // prints a list that can be held against the expected one.
    std::string all;
    for (const std::string& line : got) all += "        \"" + line + "\",\n";
    ASSERT_EQ(got.size(), want.size()) << all;
    for (size_t i = 0; i < got.size(); ++i) EXPECT_EQ(got[i], want[i]) << "tick " << i << "\n" << all;
}

}  // namespace kvanimationtest

using namespace kvanimationtest;

TEST(unit_animation, IdleLoopsAndDrawsANewVariantEachTimeRound) {
    Stage stage;
    plat::crt::srand(5);
    KVEntityUnit& unit = stage.Soldier();
    // A fresh unit's first step is 0.2 long. It is cut to 0.01 so that a tick of 0.004 adds 0.4 to
    // the blend.
    unit.animation.duration = 0.01f;
    // Three ticks make 0.012, which ends the first step of 0.01 and leaves 0.002, hence 1>0 at
    // 0.200. State 2 lasts 0.02, so there a tick adds only 0.2. The name changes as soon as the
    // blend heads for the new variant's first state: 1>2 already counts as the sentry.
    ExpectTrace(stage.Run({&unit}, unit, 16, 0.004f), {
        "0>1 0.400 Idle-a",
        "0>1 0.800 Idle-a",
        "1>0 0.200 Idle-a",
        "1>0 0.600 Idle-a",
        "0>1 0.000 Idle-a",
        "0>1 0.400 Idle-a",
        "0>1 0.800 Idle-a",
        "1>2 0.200 Idle-sentry",
        "1>2 0.600 Idle-sentry",
        "2>3 0.000 Idle-sentry",
        "2>3 0.200 Idle-sentry",
        "2>3 0.400 Idle-sentry",
        "2>3 0.600 Idle-sentry",
        "2>3 0.800 Idle-sentry",
        "3>4 0.000 Idle-c",
        "3>4 0.400 Idle-c",
    });
}

TEST(unit_animation, AWalkFromIdleHurriesThenARunTakesOverAtOnce) {
    Stage stage;
    plat::crt::srand(11);
    KVEntityUnit& unit = stage.Soldier();
    unit.animation.duration = 0.01f;
    unit.SetNextAction(A::Walk, "", false);
    // The idle step runs three times as fast while the walk waits: 0.004 x 3 = 0.012, so the first
    // line is already 0.002 into 1>8. From there on the pace is normal.
    std::vector<std::string> trace = stage.Run({&unit}, unit, 8, 0.004f);
    // The walk is in step 9>10 now. It finishes that step at the normal pace and leaves its loop
    // from state 10, without going on to 11. The Run is joined in state 14, from which its loop
    // returns to 12.
    unit.SetNextAction(A::Run, "", false);
    for (const std::string& line : stage.Run({&unit}, unit, 8, 0.004f)) trace.push_back(line);
    ExpectTrace(trace, {
        "1>8 0.200 Walk",
        "1>8 0.600 Walk",
        "8>9 0.000 Walk",
        "8>9 0.200 Walk",
        "8>9 0.400 Walk",
        "8>9 0.600 Walk",
        "8>9 0.800 Walk",
        "9>10 0.000 Walk",
        "9>10 0.400 Walk",
        "9>10 0.800 Walk",
        "10>14 0.200 Run",
        "10>14 0.600 Run",
        "14>12 0.000 Run",
        "14>12 0.200 Run",
        "14>12 0.400 Run",
        "14>12 0.600 Run",
    });
}

TEST(unit_animation, AMeleePairStartsTheVictimsParryInStepWithTheBlow) {
    Stage stage;
    plat::crt::srand(3);
    KVEntityUnit& attacker = stage.Soldier();
    KVEntityUnit& victim = stage.Soldier();
    attacker.animation.duration = victim.animation.duration = 0.01f;
    // The lunge (states 17 and 18) leads into IdleCombat.
    attacker.nextAction = FindAction(attacker.GetCurrentMode(), A::AttackMelee, "lunge", A::IdleCombat, "");
    // Less than what is left of the victim's step: it rushes to the end of the step and parries.
    float time = 0.003f;
    ASSERT_TRUE(victim.StartSyncedAction(&attacker, A::DefendMelee, "", -1, "", victim.position, {1, 0}, time));
    std::vector<std::string> trace;
    for (int i = 0; i < 14; ++i) {
        const std::vector<std::string> step = stage.Run({&attacker, &victim}, victim, 1, 0.004f);
        trace.push_back(A::GetDescription(attacker.currentAction) + " " + std::to_string(attacker.animation.state) +
                        " | " + step[0]);
    }
    // The second line shows the shortened step: 0.050 of state 20's 0.02 is 0.001, so 1>20 took
    // only 0.003 of that tick's 0.004. The attacker plays 17 and 18 once and goes on to
    // IdleCombat, while the victim, with nothing else requested, repeats 20 and 21.
    ExpectTrace(trace, {
        "AttackMelee-lungeIdleCombat 1 | 1>20 0.000 DefendMelee",
        "AttackMelee-lungeIdleCombat 1 | 20>21 0.050 DefendMelee",
        "AttackMelee-lungeIdleCombat 17 | 20>21 0.250 DefendMelee",
        "AttackMelee-lungeIdleCombat 17 | 20>21 0.450 DefendMelee",
        "AttackMelee-lungeIdleCombat 17 | 20>21 0.650 DefendMelee",
        "AttackMelee-lungeIdleCombat 17 | 20>21 0.850 DefendMelee",
        "AttackMelee-lungeIdleCombat 17 | 21>20 0.100 DefendMelee",
        "IdleCombat 18 | 21>20 0.500 DefendMelee",
        "IdleCombat 18 | 21>20 0.900 DefendMelee",
        "IdleCombat 18 | 20>21 0.150 DefendMelee",
        "IdleCombat 7 | 20>21 0.350 DefendMelee",
        "IdleCombat 7 | 20>21 0.550 DefendMelee",
        "IdleCombat 6 | 20>21 0.750 DefendMelee",
        "IdleCombat 6 | 20>21 0.950 DefendMelee",
    });
}

TEST(unit_animation, AScriptedActionPlaysOnceItsTimeHasRunOut) {
    Stage stage;
    plat::crt::srand(8);
    KVEntityUnit& unit = stage.Soldier();
    unit.animation.duration = 0.01f;
    unit.scriptedAction = std::make_unique<KVEntityUnit::ScriptedAction>();
    unit.scriptedAction->action = FindAction(unit.GetCurrentMode(), A::AttackRange, "", -1, "");
    // The two idle steps take 0.01 each, so the time runs out just as the loop comes round, and
    // the fifth line already blends from 0 to 26.
    unit.scriptedAction->remaining = 0.02f;
    std::vector<std::string> trace = stage.Run({&unit}, unit, 16, 0.004f);
    // The unit drops the record itself once the action has played. That is added as a last line,
    // so one comparison covers it too.
    trace.push_back(unit.scriptedAction ? "scripted" : "done");
    ExpectTrace(trace, {
        "0>1 0.400 Idle-a",
        "0>1 0.800 Idle-a",
        "1>0 0.200 Idle-a",
        "1>0 0.600 Idle-a",
        "0>26 0.000 AttackRange",
        "0>26 0.400 AttackRange",
        "0>26 0.800 AttackRange",
        "26>27 0.100 AttackRange",
        "26>27 0.300 AttackRange",
        "26>27 0.500 AttackRange",
        "26>27 0.700 AttackRange",
        "26>27 0.900 AttackRange",
        "27>0 0.200 Idle-a",
        "27>0 0.600 Idle-a",
        "0>1 0.000 Idle-a",
        "0>1 0.400 Idle-a",
        "done",
    });
}

TEST(unit_animation, EdgesOfTheStateMachine) {
    {
        // A frame age of 0 changes nothing, not even the skeleton's time.
        Stage stage;
        KVEntityUnit& unit = stage.Soldier();
        unit.SetNextAction(A::Walk, "", false);
        const float time = unit.skeleton->GetTime();
        // The clock is not moved between the stamp and the update, which makes the frame age 0.
        unit.StampTime();
        unit.UpdateAnimation();
        EXPECT_EQ(unit.animation.elapsed, 0.0f);
        EXPECT_EQ(unit.skeleton->GetTime(), time);
    }
    {
        // An idle unit with a walk waiting runs its step three times as fast.
        Stage stage;
        KVEntityUnit& unit = stage.Soldier();
        KVEntityUnit& other = stage.Soldier();
        unit.SetNextAction(A::Walk, "", false);
        stage.Tick({&unit, &other}, 0.01f);
        EXPECT_NEAR(unit.animation.elapsed, 0.03f, 1e-6f);
        EXPECT_NEAR(other.animation.elapsed, 0.01f, 1e-6f);
        EXPECT_NEAR(unit.animation.blend, 0.15f, 1e-5f) << "of the first step's 0.2";
    }
    {
        // A single-state action that repeats itself stays frozen.
        Stage stage;
        KVEntityUnit& unit = stage.Soldier();
        unit.SetMode(KVUnitMode::Foot, A::Shuffle);
        for (int i = 0; i < 5; ++i) stage.Tick({&unit}, 0.01f);
        EXPECT_EQ(unit.animation.elapsed, 0.0f);
        EXPECT_EQ(unit.animation.state, 15u);
        EXPECT_EQ(unit.animation.blend, 0.0f);
    }
    {
        // One long frame steps through several states and wraps the loop.
        Stage stage;
        KVEntityUnit& unit = stage.Soldier();
        unit.SetMode(KVUnitMode::Foot, A::Walk);  // states 8 to 11
        unit.animation.duration = 0.01f;
        // The step set by hand takes 0.01, states 9 and 10 take 0.01 each, and the remaining 0.015
        // falls within state 11's 0.02, from where the loop heads back to 8.
        stage.Tick({&unit}, 0.045f);
        EXPECT_EQ(unit.currentAction->type, A::Walk);
        EXPECT_EQ(unit.animation.state, 11u);
        EXPECT_EQ(unit.animation.nextState, 8u);
    }
}

TEST(unit_animation, AFollowerCatchesUpAtTwiceItsSpeedAndWaitsForAPartnerBehind) {
    {
        Stage stage;
        KVEntityUnit& leader = stage.Soldier();
        KVEntityUnit& follower = stage.Soldier();
        for (KVEntityUnit* unit : {&leader, &follower}) {
            unit->SetMode(KVUnitMode::Foot, A::Walk);  // state 8, a step of 0.02
            unit->animation.duration = 0.02f;
        }
        // The leader is updated first and reaches 0.014, so that is the gap the follower meets on
        // its own turn, still at 0.
        leader.animation.elapsed = 0.01f;
        stage.Tick({&leader, &follower}, 0.004f);
        EXPECT_EQ(follower.syncPartner.Get(), &leader);
        EXPECT_NEAR(leader.animation.elapsed, 0.014f, 1e-6f);
        EXPECT_NEAR(follower.animation.elapsed, 0.008f, 1e-6f) << "twice its own 0.004, short of the gap of 0.014";
    }
    {
        // In a blow (not looping) a follower ahead of its partner waits for it.
        Stage stage;
        KVEntityUnit& behind = stage.Soldier();
        KVEntityUnit& ahead = stage.Soldier();
        for (KVEntityUnit* unit : {&behind, &ahead}) {
            unit->SetMode(KVUnitMode::Foot, A::AttackMelee);  // states 17 to 19
            unit->animation.duration = 0.02f;
        }
        ahead.animation.state = 18;
        ahead.animation.nextState = 19;
        // The unit behind is at state 17 and comes first in the list, so it has moved before the
        // one ahead decides to wait.
        stage.Tick({&behind, &ahead}, 0.004f);
        EXPECT_EQ(ahead.syncPartner.Get(), &behind);
        EXPECT_EQ(ahead.animation.elapsed, 0.0f);
        EXPECT_NEAR(behind.animation.elapsed, 0.004f, 1e-6f);
    }
}

TEST(unit_animation, ALoopingActionDefinedWithNoStatesIsEnteredOnItsFirstState) {
    // "numstates" 0 leaves the walk's last state before its first.
    Stage stage(Edited(SoldierFile(), "<defaultspeed type=\"float\">1.5</defaultspeed>",
                       "<defaultspeed type=\"float\">1.5</defaultspeed><firststate type=\"int\">8</firststate>"
                       "<numstates type=\"int\">0</numstates>"));
    KVEntityUnit& unit = stage.Soldier();
    unit.animation.duration = 0.01f;
    unit.SetNextAction(A::Walk, "", false);
    // 8 + 0 - 1 = 7. The check proves that the edited markup gives an action whose last state lies
    // before its first; without it the test could pass on an ordinary walk.
    ASSERT_EQ(unit.nextAction->lastState, 7u);
    stage.Tick({&unit}, 0.004f);
    EXPECT_EQ(unit.currentAction->type, A::Walk);
    EXPECT_EQ(unit.animation.nextState, 8u);
}

TEST(unit_animation, MissingActionsAreNamed) {
    {
        // The soldier has no Camp action, so the lunge leads nowhere. Loading accepts this, and
        // the gap shows only while the action plays.
        Stage stage(Edited(SoldierFile(), "<nextactiontype>IdleCombat</nextactiontype>",
                           "<nextactiontype>Camp</nextactiontype>"));
        KVEntityUnit& unit = stage.Soldier();
        unit.SetMode(KVUnitMode::Foot, A::Idle);
        unit.currentAction = unit.nextAction = FindAction(unit.GetCurrentMode(), A::AttackMelee, "lunge", A::Camp, "");
        ASSERT_TRUE(unit.currentAction);
        unit.animation.state = 17;
        unit.animation.nextState = 18;
        unit.animation.duration = 0.01f;
        // The tick of 0.025 is longer than the two steps of 0.01 for states 17 and 18, so it runs
        // past the end of the blow.
        EXPECT_EQ(ThrownMessage([&] { stage.Tick({&unit}, 0.025f); }),
                  "Unit transition target action does not exist. soldier, Mode: foot, Action: AttackMelee (lunge), "
                  "Next Action: Camp ()");
    }
    {
        Stage stage;
        KVEntityUnit& unit = stage.Soldier();
        // The record is written by hand because StartSyncedAction refuses an action the unit lacks
        // and would leave none.
        unit.pendingSync = std::make_unique<KVEntityUnit::PendingSync>();
        unit.pendingSync->actionType = A::Work;
        unit.pendingSync->variant = "hard";
        unit.animation.duration = 0.01f;
        // A tick of 0.011 just passes the end of the step of 0.01, where the waiting record is
        // taken up. Its next type, left as it was made, reads as Undefined.
        EXPECT_EQ(ThrownMessage([&] { stage.Tick({&unit}, 0.011f); }),
                  "Sync action does not exist for unit type (soldier) in mode (foot): Work - hard, Undefined -  ");
    }
}

// A "blood" state trigger lays one decal of the game's list under the unit as it enters the
// trigger's state, a square turned to its facing and stamped with the day, listed by every world
// patch it lies on; with the unit's state effects off nothing is laid.
TEST(unit_animation, ABloodTriggerLaysADecalUnderTheUnit) {
    for (bool effects : {true, false}) {
        SCOPED_TRACE(effects ? "state effects on" : "state effects off");
        Stage stage(Edited(SoldierFile(), "particletype=\"Dust\"", "particletype=\"Blood\""));
        plat::crt::srand(3);
        KVEntityUnit& unit = stage.Soldier();
        unit.stateEffectsOn = effects;
        // Just inside patch (0, 0), facing along the row: the square reaches into patch (1, 0).
        unit.position = RV3Vector(kPatchSide - 0.2f, 5.0f);
        unit.direction = RV3Vector(1.0f, 0.0f);
        unit.animation.duration = 0.01f;
        unit.SetNextAction(A::Walk, "", false);
        auto& decals = stage.grid.game.GetBloodDecals();
        float laidOn = -1.0f;
        // In the walk trace above, state 10 comes at the eleventh tick, so 40 are ample, and with
        // the effects off they pass it more than once. The loop stops at the first decal, which
        // leaves laidOn at the day of the tick that laid it.
        for (int tick = 0; tick < 40 && decals.Size() == 0; ++tick) {
            stage.Tick({&unit}, 0.004f);
            laidOn = stage.grid.game.GetGameDay();
        }
        if (!effects) {
            EXPECT_EQ(decals.Size(), 0u);
            EXPECT_TRUE(stage.grid.At(0, 0).bloodDecals.empty());
            continue;
        }
        ASSERT_EQ(decals.Size(), 1u);
        ASSERT_EQ(A::GetDescription(unit.currentAction), "Walk");
        EXPECT_EQ(unit.animation.state, unit.currentAction->firstState + 2);  // the trigger's state
        const KVBloodDecal& decal = *decals.Begin();
        EXPECT_FLOAT_EQ(decal.createdDay, laidOn);
        // The trigger's offset (0.1, 0, -0.1) moves the centre; across the facing is +y.
        const RV3Vector centre(unit.position.x + 0.1f, unit.position.y);
        // The unit faces +x, so the first two corners lie in front of the centre. In the texture,
        // u grows across the facing and v from front to back.
        const RV3Vector corners[4] = {{0.5f, -0.5f}, {0.5f, 0.5f}, {-0.5f, -0.5f}, {-0.5f, 0.5f}};
        const RV3Vector uvs[4] = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};
        for (size_t i = 0; i < 4; ++i) {
            EXPECT_NEAR(decal.corners[i].x, centre.x + corners[i].x, 1e-5f) << i;
            EXPECT_NEAR(decal.corners[i].y, centre.y + corners[i].y, 1e-5f) << i;
            EXPECT_EQ(decal.uvs[i].x, uvs[i].x) << i;
            EXPECT_EQ(decal.uvs[i].y, uvs[i].y) << i;
        }
        // The centre lies at kPatchSide - 0.1, so the square runs from 0.6 before the border to
        // 0.4 beyond it and is listed in both columns. In y it covers 4.5 to 5.5 and stays in row
        // 0.
        for (auto [column, row] : {std::pair{0u, 0u}, std::pair{1u, 0u}}) {
            const auto& listed = stage.grid.At(column, row).bloodDecals;
            ASSERT_EQ(listed.size(), 1u) << column;
            EXPECT_EQ(listed.front().Get(), &decal);
        }
        EXPECT_TRUE(stage.grid.At(0, 1).bloodDecals.empty());
        // The patches' entries read as empty once the game's list lets the decal go.
        stage.grid.game.ClearWorld(true);
        // The patch keeps its entry, which only turns empty. The decal referred to above is gone
        // by now and must not be read any more.
        EXPECT_FALSE(stage.grid.At(0, 0).bloodDecals.front().IsValid());
    }
}
