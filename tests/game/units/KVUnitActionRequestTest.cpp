/*
 * Checks how a soldier takes requests for another action: plain, forced and named ones, ones
 * synced with a partner, move kinds, dying and impact sounds. Tests that need a unit build a
 * Drill, whose grid, world and brigade give it a game, then call the unit and read its fields
 * back. The process's random generator is shared state, so a test that depends on a draw seeds it,
 * works out the outcome, and sets the same seed again before the call.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "UnitTypeFixture.h"
#include "../world/WorldPatchTestGrid.h"
#include "game/world/KVSoundEvents.h"
#include "platform/CrtRand.h"

using namespace kvunittest;
using namespace kvworldtest;
using A = KVUnitAction;

namespace kvactionrequesttest {

// A skeleton of one Idle and one Dead state, and a unit type on it: a mode without Dying clips.
const char* const kStiffMarkup =
    "<entity><class>skeleton</class><type>stiffbones</type><numbones type=\"int\">1</numbones>"
    "<skeletonstate><duration type=\"float\">0.1</duration><name>Idle</name></skeletonstate>"
    "<skeletonstate><duration type=\"float\">0.1</duration><name>Dead</name></skeletonstate></entity>"
    "<entity><class>unit</class><type>stiff</type><mode><id>foot</id>"
    "<skeleton type=\"stringlist\">skeleton, stiffbones</skeleton></mode></entity>";

// Soldiers in the game of a small grid, with a brigade of faction 1.
struct Drill : UnitTypes {
    explicit Drill(const std::string& file = SoldierFile()) {
        EXPECT_EQ(Load(file), "");
        EXPECT_EQ(Load(kStiffMarkup), "");
        world.Add(new TestBrigade(grid.app, brigadeType.get()), 0x40001);
        ref = KVEntityUnit::BrigadeRef(world.Ref(0x40001));
    }
    // The units live in the base class, which is destroyed after this struct's own members.
    // Clearing them here ends them while the grid, the world and the brigade type still exist.
    ~Drill() { units.Clear(); }
    KVEntityUnit& Soldier(const std::string& type = "soldier") {
        KVEntityUnit& unit = Make(type, grid.app);
        unit.brigade = ref;
        return unit;
    }
    TestBrigade& Brigade() { return static_cast<TestBrigade&>(*ref); }

    // The world is built from grid.game, so the grid has to be declared first; members are built
    // in this order and destroyed in reverse.
    PatchGrid                grid{{0, 0}, {1, 1}};
    std::unique_ptr<KVBrigadeType> brigadeType = kvworldtest::BrigadeTypeOf(KVBrigadeType::Subclass::Worker, 1.0f);
    TestWorld                world{grid.game};
    KVEntityUnit::BrigadeRef ref;
};

// The next value of the process's generator.
int PeekRand() { return plat::crt::rand(); }

}  // namespace kvactionrequesttest

using namespace kvactionrequesttest;

TEST(unit_action_requests, SetNextActionKeepsAnActionOfTheTypeUnlessForcedOrNamed) {
    Drill drill;
    KVEntityUnit& unit = drill.Soldier();
    KVUnitAction* const idle = unit.nextAction;
    ASSERT_EQ(idle->type, A::Idle);
    // Same type, empty variant, not forced: nothing changes and nothing is drawn.
    plat::crt::srand(7);
    EXPECT_EQ(unit.SetNextAction(A::Idle, "", false), 1);
    EXPECT_EQ(unit.nextAction, idle);
    plat::crt::srand(7);
    // To show that the call draws nothing, the first value after the seed is noted, the seed is
    // set again, and the generator must still give that value afterwards.
    const int first = PeekRand();
    plat::crt::srand(7);
    unit.SetNextAction(A::Idle, "", false);
    EXPECT_EQ(PeekRand(), first);

    // A named variant is looked up; an empty one is drawn from the weights (0.125, 0.25, 0.5, 1).
    unit.SetNextAction(A::Idle, "SENTRY", false);
    EXPECT_EQ(unit.nextAction->variant, "sentry");
    unit.SetNextAction(A::Walk, "", false);
    EXPECT_EQ(unit.nextAction->type, A::Walk);
    for (int seed = 0; seed < 20; ++seed) {
        plat::crt::srand(static_cast<uint32_t>(seed));
        // The same arithmetic as the unit's own pick: 0 to 999 becomes 0 to 0.999. A threshold
        // includes its own value, so a draw of 250 gives b and 251 gives c.
        const float r = static_cast<float>(plat::crt::rand() % 1000) / 1000.0f;
        const char* const expected = r <= 0.125f ? "a" : r <= 0.25f ? "b" : r <= 0.5f ? "c" : "sentry";
        plat::crt::srand(static_cast<uint32_t>(seed));
        // Forcing matters from the second round on, when an Idle is already waiting and a plain
        // request would keep it without a draw.
        unit.SetNextAction(A::Idle, "", true);
        EXPECT_EQ(unit.nextAction->variant, expected) << seed;
    }
}

TEST(unit_action_requests, SetNextActionNamesWhatIsMissing) {
    Drill drill;
    KVEntityUnit& unit = drill.Soldier();
    KVUnitAction* const before = unit.nextAction;
    EXPECT_EQ(ThrownMessage([&] { unit.SetNextAction(A::Work, "", false); }),
              "New unit action does not exist.\nMode: 0, Action: Work, Unit Type: soldier\nCur Action: Idle, Stance: NC, "
              "Brigade Stance: NC, Move: 0");
    unit.stance.combatStance = true;
    drill.Brigade().combatStance = true;
    unit.moveBehaviour = 4;
    // An Idle is already waiting, yet a named variant is still looked up, so the unknown name
    // throws instead of being passed over.
    EXPECT_EQ(ThrownMessage([&] { unit.SetNextAction(A::Idle, "nosuch", false); }),
              "New unit action does not exist.\nMode: 0, Action: Idle, Unit Type: soldier\nCur Action: Idle, Stance: C, "
              "Brigade Stance: C, Move: 4");
    EXPECT_EQ(unit.nextAction, before);
}

TEST(unit_action_requests, StartSyncedActionTimesTheWalkAndWhatIsLeftOfTheCurrentAction) {
    // The skeleton's AttackMelee without a next type runs over states 17 to 19, 0.4 long.
    struct Case {
        const char* what;
        int32_t     current;  // -1 keeps the looping Idle
        uint32_t    state;
        RV3Vector   place;
        float       time;
        bool        started;
        float       total;
    };
    // The walk is timed at 30 lengths a day, so 15 away is 0.5, and the 0.25 given makes it 0.75.
    // For a blow the share of states left counts: at 17 the whole 0.4 x 0.125 = 0.05, at 19 a
    // third of it, at 20 nothing. State 16 or 21 gets the request refused.
    const Case cases[] = {
        {"a looping action leaves nothing to wait for: 30 away is a day", -1, 0, {30, 0}, 0.0f, true, 1.0f},
        {"the given time is added", -1, 0, {0, 15}, 0.25f, true, 0.75f},
        {"at the first state of a blow: 1.25 / 10 of it", A::AttackMelee, 17, {0, 0}, 0.0f, true, 0.05f},
        {"two states in", A::AttackMelee, 19, {0, 0}, 0.0f, true, 0.4f / 3 * 0.125f},
        {"past the last state but within the run's end", A::AttackMelee, 20, {0, 0}, 0.0f, true, 0.0f},
        {"before the first state", A::AttackMelee, 16, {0, 0}, 0.0f, false, 0.0f},
        {"beyond the run", A::AttackMelee, 21, {0, 0}, 0.0f, false, 0.0f},
    };
    for (const Case& c : cases) {
        Drill drill;
        KVEntityUnit& unit = drill.Soldier();
        KVEntityUnit& partner = drill.Soldier();
        if (c.current >= 0) unit.SetMode(KVUnitMode::Foot, c.current);
        unit.animation.state = c.state;
        // The call takes the time by reference, as the extra on the way in and the total on the
        // way out, so each case works on a copy.
        float time = c.time;
        EXPECT_EQ(unit.StartSyncedAction(&partner, A::DefendMelee, "", -1, "", c.place, {0, -1}, time), c.started)
            << c.what;
        if (!c.started) {
            EXPECT_FALSE(unit.pendingSync) << c.what;
            EXPECT_EQ(time, c.time) << c.what;
            // A refused request leaves no record, and the checks below would read through a null
            // pointer.
            continue;
        }
        EXPECT_NEAR(time, c.total, 1e-6f) << c.what;
        ASSERT_TRUE(unit.pendingSync) << c.what;
        EXPECT_EQ(unit.pendingSync->partner.Get(), &partner);
        EXPECT_EQ(unit.pendingSync->actionType, A::DefendMelee);
        EXPECT_EQ(unit.pendingSync->nextActionType, -1);
        EXPECT_EQ(unit.pendingSync->position, c.place);
        EXPECT_EQ(unit.pendingSync->direction, RV3Vector(0, -1));
        EXPECT_EQ(unit.pendingSync->delay, time);
    }
}

TEST(unit_action_requests, ARefusedSyncRequestLeavesTheUnitAndTheTimeAsTheyWere) {
    Drill drill;
    KVEntityUnit& unit = drill.Soldier();
    struct Case {
        const char* what;
        RV3Vector   place, facing;
        float       time;
        const char* message;
    };
    // The limit is 2 days, and 45 / 30 + 0.6 = 2.1 is over it. The facing is expected to be a unit
    // vector.
    const Case cases[] = {
        {"a walk of 1.5 days and 0.6 more", {45, 0}, {1, 0}, 0.6f, "Error action sync time too long."},
        {"a facing of length 0.5", {3, 0}, {0.5f, 0}, 0.0f, "Error action sync dir invalid."},
    };
    for (const Case& c : cases) {
        float time = c.time;
        EXPECT_EQ(ThrownMessage([&] { unit.StartSyncedAction(nullptr, A::DefendMelee, "", -1, "", c.place, c.facing, time); }),
                  c.message)
            << c.what;
        EXPECT_FALSE(unit.pendingSync) << c.what;
        EXPECT_EQ(time, c.time) << c.what;
    }
    // Exactly 2 days is accepted; then a second request finds the record and is refused.
    float time = 0.0f;
    // 60 / 30 is right at the limit. A null partner is accepted too and leaves the record's
    // reference empty.
    EXPECT_TRUE(unit.StartSyncedAction(nullptr, A::DefendMelee, "", -1, "", {60, 0}, {1, 0}, time));
    EXPECT_FALSE(unit.pendingSync->partner.IsValid());
    time = 0.0f;
    EXPECT_FALSE(unit.StartSyncedAction(nullptr, A::DefendMelee, "", -1, "", {1, 0}, {1, 0}, time));
    EXPECT_EQ(unit.pendingSync->position, RV3Vector(60, 0));
    // With the record still there, the next request would be refused for that reason and not for
    // the missing action.
    unit.pendingSync.reset();
    // An action the unit lacks gives false here, whereas SetNextAction throws for the same type.
    EXPECT_FALSE(unit.StartSyncedAction(nullptr, A::Work, "", -1, "", {1, 0}, {1, 0}, time)) << "no such action";
    EXPECT_FALSE(unit.pendingSync);
}

TEST(unit_action_requests, SetMoveBehaviourEmptiesTheHistoriesOnAChangeAndRefusesCombatWhenRouting) {
    Drill drill;
    KVEntityUnit& unit = drill.Soldier();
    // The clock leaves 0 first, so that the time stamped by a change can be told from the
    // untouched 0.0.
    drill.grid.game.StepWorld(KVFrameStep::ClockOnly(2500.0f));
    auto fill = [&unit] {
        unit.PushRecentMove({1, 0});
        unit.PushRecentFacing({0, 1});
    };
    fill();
    unit.SetMoveBehaviour(0);
    EXPECT_EQ(unit.history.recentMoves.size(), 1u) << "the same kind keeps them";
    EXPECT_EQ(unit.moveBehaviourTime, 0.0);
    unit.SetMoveBehaviour(2);
    EXPECT_EQ(unit.moveBehaviour, 2);
    EXPECT_TRUE(unit.history.recentMoves.empty());
    EXPECT_TRUE(unit.history.recentFacings.empty());
    EXPECT_EQ(unit.moveBehaviourTime, drill.grid.game.GetRealClock());

    unit.SetMode(KVUnitMode::Routing, A::Idle);
    EXPECT_EQ(unit.moveBehaviour, 0) << "routing drops the combat kind";
    fill();
    // Kinds 2 and 3 are the ones refused while routing; kind 1, tried at the end, is still
    // allowed. The refusal changes nothing, so the moves filled in above stay.
    for (int32_t kind : {2, 3}) {
        EXPECT_EQ(ThrownMessage([&] { unit.SetMoveBehaviour(kind); }),
                  "Cannot switch to combat move behaviour when in routing mode.");
        EXPECT_EQ(unit.moveBehaviour, 0);
        EXPECT_EQ(unit.history.recentMoves.size(), 1u);
    }
    unit.SetMoveBehaviour(1);
    EXPECT_EQ(unit.moveBehaviour, 1);
}

TEST(unit_action_requests, SetDyingActionFallsDeadIn76Of100DrawsAndAlwaysWithoutDyingClips) {
    Drill drill;
    KVEntityUnit& unit = drill.Soldier();
    // Each call draws for the choice, then the action's pick draws again.
    plat::crt::srand(1234);
    std::vector<bool> expected;
    for (int i = 0; i < 2000; ++i) {
        // The values 0 to 75 are 76 out of 100: a draw of 75 falls dead, 76 plays a dying clip.
        expected.push_back(plat::crt::rand() % 100 <= 75);
        plat::crt::rand();
    }
    plat::crt::srand(1234);
    int dead = 0;
    for (int i = 0; i < 2000; ++i) {
        // Put back to the current action, since an unforced request for a type already waiting
        // draws nothing, which could upset the count of two draws a call.
        unit.nextAction = unit.currentAction;
        EXPECT_EQ(unit.SetDyingAction(), 1);
        ASSERT_EQ(unit.nextAction->type == A::Dead, expected[static_cast<size_t>(i)]) << i;
        if (unit.nextAction->type != A::Dead) {
            EXPECT_EQ(unit.nextAction->type, A::Dying);
        }
        dead += unit.nextAction->type == A::Dead;
    }
    EXPECT_NEAR(dead / 2000.0, 0.76, 0.03);

    KVEntityUnit& stiff = drill.Soldier("stiff");
    EXPECT_FALSE(stiff.HasAnimation(A::Dying));
    EXPECT_TRUE(stiff.HasAnimation(A::Dead));
    // No draw for the choice: only the pick's, one a call.
    plat::crt::srand(99);
    for (int i = 0; i < 20; ++i) plat::crt::rand();
    // This is the value after twenty draws. If a call drew twice, the generator would stand forty
    // draws on and the last check would fail.
    const int next = PeekRand();
    plat::crt::srand(99);
    for (int i = 0; i < 20; ++i) {
        stiff.nextAction = stiff.currentAction;
        stiff.SetDyingAction();
        EXPECT_EQ(stiff.nextAction->type, A::Dead);
    }
    EXPECT_EQ(PeekRand(), next);
}

TEST(unit_action_requests, ImpactSoundsAreQueuedByGroundAndGroupOnTheDesignersClock) {
    // The soldier's impact trigger (ActionArmour, frame 3: 100 ms) plays on mud or sand; its
    // groups: "steps" anywhere, "clank" only on sand.
    Drill drill(Edited(SoldierFile(), "<flags type=\"stringlist\">mud, sand</flags>",
                       "<flags type=\"stringlist\">mud, sand</flags><soundgroup>steps</soundgroup>"
                       "<soundgroup>clank</soundgroup>"));
    KVEntityUnit& unit = drill.Soldier();
    TestSoundNames& sounds = drill.sounds;
    sounds.soundTimeMs = 5000.0;
    const int32_t armour = FindSoundEventIndex("actionarmour");
    ASSERT_NE(armour, kNoSoundEvent);
    struct Case {
        int32_t                    groundKind;
        std::vector<const char*>   groups;
    };
    // Kind 1 is mud and kind 2 is sand. On 0 and 3 the trigger itself does not pass, so not even
    // the group without a condition of its own is queued.
    const Case cases[] = {{0, {}}, {1, {"steps"}}, {2, {"steps", "clank"}}, {3, {}}};
    for (const Case& c : cases) {
        sounds.queued.clear();
        unit.groundSoundKind = c.groundKind;
        unit.PlayImpactSounds(7.0f);
        ASSERT_EQ(sounds.queued.size(), c.groups.size()) << c.groundKind;
        for (size_t i = 0; i < c.groups.size(); ++i) {
            EXPECT_EQ(sounds.queued[i].unit, unit.GetID());
            EXPECT_EQ(sounds.queued[i].soundEvent, armour);
            // 5000 from the designer's clock, 100 for the trigger's frame and the 7 passed in:
            // 5107.
            EXPECT_EQ(sounds.queued[i].timeMs, 5000.0 + 100 + 7) << c.groundKind;
            EXPECT_EQ(sounds.queued[i].group, sounds.Group(c.groups[i])) << c.groundKind;
        }
    }
    // Without a sound designer nothing is queued and nothing fails.
    KVUnitSoundNames::Install(nullptr);
    unit.PlayImpactSounds(0.0f);
    // The designer is installed through a static call and not per unit, so it is put back once the
    // case without one is done.
    KVUnitSoundNames::Install(&sounds);
}

TEST(unit_action_requests, LookupsByName) {
    // An unknown event name is no error and does not give -1: the result is the index 56.
    EXPECT_EQ(FindSoundEventIndex("no such event"), 56);
    EXPECT_EQ(KVUnitMode::IndexOfName("slavepack"), 6);
    EXPECT_EQ(KVUnitMode::IndexOfName("Foot"), -1);
    // The bits do not rise with the kinds: 4 has 1024 and 5 has 512. The kinds tried outside 1 to
    // 5 have no bit.
    const std::pair<int32_t, uint32_t> bits[] = {{0, 0}, {1, 64}, {2, 128}, {3, 256}, {4, 1024}, {5, 512}, {6, 0}, {-1, 0}};
    for (const auto& [kind, bit] : bits) EXPECT_EQ(A::GroundSoundBits(kind), bit) << kind;
}
