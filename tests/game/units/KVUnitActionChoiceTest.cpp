/*
 * Checks which action a unit takes next when ChooseAction runs. Most tests go through a table of
 * cases, and each case builds a fresh field, places units, sets brigade, health, target or
 * animation state by hand, ages the field a little and then makes one call. The outcome is read
 * from nextAction, or from pendingSync when two units are to play a paired blow, together with the
 * cooldown, health and mode that the choice changes. Some settings sit on unit types or their
 * actions rather than on the unit, so those are put back or emptied before the checks run.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "UnitFieldFixture.h"
#include "game/world/KVTarget.h"
#include "platform/CrtRand.h"

using namespace kvunittest;
using namespace kvworldtest;
using namespace kvticktest;
using A = KVUnitAction;

namespace kvchoicetest {

// An action of the type in the mode (one state, no next type), for the types the test skeletons
// lack; the mode owns it.
inline KVUnitAction& AddAction(KVUnitMode& mode, int32_t type) {
    // The type doubles as the index into the mode's action lists, so it must be a valid one. The
    // reference stays good when the list grows, because the list holds pointers and the action
    // itself does not move.
    auto action = std::make_unique<KVUnitAction>();
    action->type = type;
    action->weight = 1.0f;
    KVUnitAction& added = *action;
    mode.actions[static_cast<size_t>(type)].push_back(std::move(action));
    return added;
}

// Looks at the next action only, and a unit without one counts as alive. Either type will do, so a
// case does not depend on whether the unit goes through Dying or straight to Dead.
bool DyingOrDead(const KVEntityUnit& unit) {
    return unit.nextAction && (unit.nextAction->type == A::Dying || unit.nextAction->type == A::Dead);
}

}  // namespace kvchoicetest

using namespace kvchoicetest;

// The keys whose answer is one action: the current action's type decides.
TEST(unit_action_choice, EachActionTypeLeadsToItsNextAction) {
    using Captive = KVBrigade::BrigadeCaptiveState;
    // The combat flag and the captive state are inputs next to the current type; expected and mode
    // describe the unit after the choice.
    struct Case {
        const char* what;
        int32_t     current;
        bool        combat;
        Captive     captive;
        int32_t     expected;
        int32_t     mode;
    };
    // The blow and the rebel reach IdleCombat with the combat flag off, so there the stance is not
    // what decides. The two Routed rows differ in captive state alone: both change to the routing
    // mode, but the surrendered unit takes SurrenderIdle and the routing one Idle.
    const Case cases[] = {
        {"stop, plain", A::Stop, false, Captive::Normal, A::Idle, KVUnitMode::Foot},
        {"stop, in combat stance", A::Stop, true, Captive::Normal, A::IdleCombat, KVUnitMode::Foot},
        {"a parry ends in the stance's idle", A::DefendMelee, true, Captive::Normal, A::IdleCombat, KVUnitMode::Foot},
        {"a blow ends in the combat idle", A::AttackMelee, false, Captive::Normal, A::IdleCombat, KVUnitMode::Foot},
        {"dying leads to dead", A::Dying, false, Captive::Normal, A::Dead, KVUnitMode::Foot},
        {"routed, surrendered: routing mode, surrender idle", A::Routed, false, Captive::Surrendered, A::SurrenderIdle,
         KVUnitMode::Routing},
        {"routed, routing: routing mode, idle", A::Routed, false, Captive::Routing, A::Idle, KVUnitMode::Routing},
        {"surrender idle while surrendered", A::SurrenderIdle, false, Captive::Surrendered, A::SurrenderIdle,
         KVUnitMode::Foot},
        {"surrender idle, free again", A::SurrenderIdle, false, Captive::Normal, A::Idle, KVUnitMode::Foot},
        {"a rebel takes the combat idle", A::Rebel, false, Captive::Rebel, A::IdleCombat, KVUnitMode::Foot},
        {"cargo picked up", A::CargoPickUp, false, Captive::Normal, A::Idle, KVUnitMode::Foot},
        {"mounted, any other type", A::Mounted, true, Captive::Normal, A::IdleCombat, KVUnitMode::Foot},
        {"dismounted: back on foot", A::Dismounted, false, Captive::Normal, A::Idle, KVUnitMode::Foot},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        UnitField f;
        f.BrigadeOf(1).SetCaptive(c.captive);
        KVEntityUnit& unit = f.Put(1, kTickMiddle, {0, 1}, "soldier");
        // The unit starts on horseback, so ending in Foot mode proves that the choice changed the
        // mode.
        if (c.current == A::Dismounted) unit.SetMode(KVUnitMode::Horseback, A::Idle);
        KVUnitAction played;
        played.type = c.current;
        KVUnitAction* own = FindAction(unit.GetCurrentMode(), c.current, "", -1, "");
        // The mode's own action is used where it has one. Otherwise the local action supplies the
        // type, which is enough for these rules.
        unit.currentAction = own ? own : &played;
        unit.stance.combatStance = c.combat;
        f.Age(0.01f);
        unit.ChooseAction();
        ASSERT_TRUE(unit.nextAction);
        EXPECT_EQ(unit.nextAction->type, c.expected);
        EXPECT_EQ(unit.mode, c.mode);
        // After a blow the unit must wait before the next one; the wait varies, so a range from
        // 0.02 up to 0.06 is accepted.
        if (c.current == A::AttackMelee) {
            EXPECT_GE(unit.stance.attackCooldown, 0.02f);
            EXPECT_LT(unit.stance.attackCooldown, 0.06f);
        }
        // The local action is destroyed before the field, as it was declared later, so the unit
        // must not be left pointing at it when the field is torn down.
        if (unit.currentAction == &played) unit.currentAction = unit.nextAction;
    }
}

// With no current action there is nothing to finish, so Idle becomes the current action at once as
// well as the next one, and its start time is the present real clock.
TEST(unit_action_choice, WithoutAnActionTheUnitStartsIdle) {
    UnitField f;
    KVEntityUnit& unit = f.Put(1, kTickMiddle);
    unit.currentAction = unit.nextAction = nullptr;
    unit.ChooseAction();
    ASSERT_TRUE(unit.currentAction);
    EXPECT_EQ(unit.currentAction->type, A::Idle);
    EXPECT_EQ(unit.nextAction, unit.currentAction);
    EXPECT_EQ(unit.actionStartTime, f.grid.game.GetRealClock());
}

// From idle: the first rule that applies decides, in the rules' order.
TEST(unit_action_choice, IdleRulesSwitchModesStartDyingAndTakeUpPastimes) {
    using Captive = KVBrigade::BrigadeCaptiveState;
    struct Case {
        const char* what;
        // A plain function pointer is enough because the lambdas capture nothing: a row can change
        // only the field and the two units it is handed.
        void (*set)(UnitField&, KVEntityUnit& unit, KVEntityUnit& enemy);
        int32_t expected;  // -2: starts dying
    };
    const Case cases[] = {
        {"the brigade routs: routed", [](UnitField& f, KVEntityUnit&, KVEntityUnit&) { f.BrigadeOf(1).SetCaptive(Captive::Routing); },
         A::Routed},
        {"a routing general dies", [](UnitField& f, KVEntityUnit&, KVEntityUnit&) {
             // Differs from the row above only in the general flag, which turns the same rout into
             // a death.
             f.BrigadeOf(1).SetCaptive(Captive::Routing);
             f.Find("soldier")->general = true;
         }, -2},
        {"health at -50 or less: dying", [](UnitField&, KVEntityUnit& u, KVEntityUnit&) { u.health = -50.0f; }, -2},
        {"health gone, no partner: dying", [](UnitField&, KVEntityUnit& u, KVEntityUnit&) { u.health = -5.0f; }, -2},
        {"health gone, locked in a fight: fights on", [](UnitField&, KVEntityUnit& u, KVEntityUnit& e) {
             // A unit with its health gone keeps fighting only while it and its partner target
             // each other within reach. A distance of 3.0 is near enough, while 4.5 in the next
             // row is not, so the limit lies between them.
             u.health = -5.0f;
             u.combatTarget.unit = e.TrackSelf();
             u.combatTarget.distance = 3.0f;
             e.combatTarget.unit = u.TrackSelf();
         }, A::Idle},
        {"health gone, partner too far: dying", [](UnitField&, KVEntityUnit& u, KVEntityUnit& e) {
             u.health = -5.0f;
             u.combatTarget.unit = e.TrackSelf();
             u.combatTarget.distance = 4.5f;
             e.combatTarget.unit = u.TrackSelf();
         }, -2},
        {"camping at its place: camp", [](UnitField& f, KVEntityUnit& u, KVEntityUnit&) {
             f.BrigadeOf(1).camping = true;
             f.BrigadeOf(1).SetArrived(true);
             AddAction(*u.GetCurrentMode(), A::Camp);
         }, A::Camp},
        {"camping but just struck: no camp", [](UnitField& f, KVEntityUnit& u, KVEntityUnit&) {
             f.BrigadeOf(1).camping = true;
             f.BrigadeOf(1).SetArrived(true);
             AddAction(*u.GetCurrentMode(), A::Camp);
             // Camping and arrival are set as in the row before, so the running contact timer
             // alone keeps the unit out of camp.
             u.contact.timer = 0.05f;
         }, A::Idle},
        {"combat stance: combat idle", [](UnitField&, KVEntityUnit& u, KVEntityUnit&) { u.stance.combatStance = true; }, A::IdleCombat},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        UnitField f;
        KVEntityUnit& enemy = f.Put(2, {kTickMiddle.x + 3.0f, kTickMiddle.y}, {-1, 0});
        KVEntityUnit& unit = f.Put(1, kTickMiddle, {0, 1}, "soldier");
        // Every case gets a Routed action, so the general's row shows dying being chosen although
        // routing was available.
        AddAction(*unit.GetCurrentMode(), A::Routed);
        c.set(f, unit, enemy);
        f.Age(0.01f);
        unit.ChooseAction();
        // The general flag belongs to the type, not the unit. It is cleared ahead of the checks
        // because a failing ASSERT leaves the test at once.
        f.Find("soldier")->general = false;
        if (c.expected == -2) {
            EXPECT_TRUE(DyingOrDead(unit));
        } else {
            ASSERT_TRUE(unit.nextAction);
            EXPECT_EQ(unit.nextAction->type, c.expected);
        }
    }
}

// A target in reach, ahead: the blow plays alone, or paired with the target's parry or death when
// both face each other at the melee range.
TEST(unit_action_choice, MeleeAttacksStartAloneOrPaired) {
    // The attacks field tells whether the blow is the unit's own next action. In a pair it is
    // false, because the blow then waits in pendingSync until both units play together.
    struct Case {
        const char* what;
        bool        mutual;
        float       distance;
        float       targetHealth;
        float       cooldown;
        int32_t     targetPlays;  // -1: nothing asked of the target
        bool        attacks;
    };
    // The second row is the reference: mutual targets, a gap of 0.25, a healthy target and no
    // cooldown give a parry. The other rows vary one of these at a time, and a single change is
    // enough to turn the pair into a kill, a lone blow or no blow.
    const Case cases[] = {
        {"alone: the target fights another", false, 0.25f, 100.0f, 0.0f, -1, true},
        {"paired: the target parries", true, 0.25f, 100.0f, 0.0f, A::DefendMelee, false},
        {"paired: a target down is killed", true, 0.25f, -5.0f, 0.0f, A::IdleCombat, false},
        {"too close for a pair: alone", true, 0.05f, 100.0f, 0.0f, -1, true},
        {"cooling down: nothing yet", false, 0.25f, 100.0f, 1.0f, -1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        UnitField f;
        // The distance is the gap between the two combat shapes.
        KVEntityUnit& target = f.Put(2, {kTickMiddle.x, kTickMiddle.y + 1.0f}, {0, -1});
        KVEntityUnit& unit = f.Put(1, kTickMiddle);
        // The target first stands 1.0 away, and what the measured gap lacks of 1.0 is the room
        // taken by the two shapes. If the gap were 0.6, the shapes would take 0.4, and a wanted
        // distance of 0.25 would put the target 0.65 away.
        const float   shapes = 1.0f - unit.GetContactGap(1, unit.position, unit.direction, target, 1);
        target.SetPosition({kTickMiddle.x, kTickMiddle.y + c.distance + shapes});
        KVUnitAction* blow = PickAction(unit.GetCurrentMode(), A::AttackMelee);
        ASSERT_TRUE(blow);
        // A sync record says what the partner plays during the blow. Its position is relative to
        // the attacker, 0.3 ahead here, and its direction turns the partner to face back.
        auto parry = std::make_unique<KVUnitActionSync>();
        parry->actionType = A::DefendMelee;
        parry->position = {0.0f, 0.3f};
        parry->direction = {0.0f, -1.0f};
        parry->time = 0.01f;
        // Used on a target whose health is gone: it plays IdleCombat and then goes on to Dead.
        auto kill = std::make_unique<KVUnitActionSync>();
        kill->actionType = A::IdleCombat;
        kill->nextActionType = A::Dead;
        kill->position = {0.0f, 0.3f};
        kill->direction = {0.0f, -1.0f};
        kill->time = 0.01f;
        blow->syncActions.push_back(std::move(parry));
        blow->syncActions.push_back(std::move(kill));
        // The distance and offset written below come after SetCombatTarget, so they replace
        // whatever that call left there.
        unit.SetCombatTarget(&target, &f.BrigadeOf(2));
        f.BrigadeOf(1).nearby = {&f.BrigadeOf(2)};
        f.BrigadeOf(1).engagedEnemy = &f.BrigadeOf(2);
        f.BrigadeOf(2).members = {&target};
        unit.combatTarget.distance = c.distance;
        unit.combatTarget.offset = RV3Vector(0, 1);
        unit.stance.attackCooldown = c.cooldown;
        target.health = c.targetHealth;
        // Pairing needs the target to be fighting this unit too. Without the link back, the blow
        // plays alone even at the right distance.
        if (c.mutual) target.combatTarget.unit = unit.TrackSelf();
        target.animation.nextState = target.animation.state = target.currentAction->firstState;
        // The kill record asks for an IdleCombat that leads to Dead, so the target's mode is given
        // one.
        AddAction(*target.GetCurrentMode(), A::IdleCombat).nextType = A::Dead;
        f.Age(0.01f);
        unit.ChooseAction();
        // The records hang on an action of the unit's mode, not on this unit, so they are removed
        // right after the choice. The checks below still read pendingSync, which therefore cannot
        // rely on them.
        blow->syncActions.clear();
        EXPECT_EQ(unit.nextAction && unit.nextAction->type == A::AttackMelee, c.attacks);
        if (c.targetPlays == -1) {
            EXPECT_FALSE(target.pendingSync);
        } else {
            ASSERT_TRUE(target.pendingSync);
            EXPECT_EQ(target.pendingSync->actionType, c.targetPlays);
            ASSERT_TRUE(unit.pendingSync);
            EXPECT_EQ(unit.pendingSync->actionType, A::AttackMelee);
            EXPECT_EQ(unit.pendingSync->partner.Get(), &target);
            EXPECT_NEAR(target.pendingSync->position.y, kTickMiddle.y + 0.3f, 1e-4f);  // the record's place
            // The cooldown also covers the wait for the paired start, so it is at least the delay
            // plus the usual minimum of 0.02.
            EXPECT_GE(unit.stance.attackCooldown, unit.pendingSync->delay + 0.02f);
        }
    }
}

// A ranged attack starts at a target within the missile range, led by a third of the distance
// times its speed when its brigade moves.
TEST(unit_action_choice, RangedAttacksStartWithinRangeOfTheLedAim) {
    // Distance is along y while the target faces x, so any lead is sideways.
    struct Case {
        const char* what;
        float       distance;
        bool        moving;
        bool        shoots;
    };
    // With a range of 10, a standing target at 9 can be hit. When it moves at speed 3 the lead is
    // 9 / 3 * 3 = 9 sideways, which puts the aim about 12.7 away, out of range.
    const Case cases[] = {
        {"standing target in range", 9.0f, false, true},
        {"moving target led out of range", 9.0f, true, false},
        {"out of range", 10.5f, false, false},
        {"too close: melee reach", 0.5f, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        UnitField f;
        f.types[0].SetMissiles(30.0f, 10.0f);
        f.BrigadeOf(2).moving = c.moving;
        KVEntityUnit& target = f.Put(2, {kTickMiddle.x, kTickMiddle.y + c.distance}, {1, 0});
        target.SetCurrentSpeed(3.0f);
        KVEntityUnit& unit = f.Put(1, kTickMiddle);
        unit.SetCombatTarget(&target, &f.BrigadeOf(2));
        f.BrigadeOf(1).nearby = {&f.BrigadeOf(2)};
        f.BrigadeOf(1).engagedEnemy = &f.BrigadeOf(2);
        f.BrigadeOf(2).members = {&target};
        unit.combatTarget.distance = c.distance;
        unit.combatTarget.offset = RV3Vector(0, 1);
        // Starts as true, so the check after the shot shows that beginning a ranged attack clears
        // it for the new missile.
        unit.missileReleased = true;
        f.types[0].Set(0.0f);  // no melee: the ranged rule decides
        // Set again after the melee value, so the missile values hold at the moment of choice.
        f.types[0].SetMissiles(30.0f, 10.0f);
        f.Age(0.01f);
        unit.ChooseAction();
        EXPECT_EQ(unit.nextAction && unit.nextAction->type == A::AttackRange, c.shoots);
        if (c.shoots) {
            EXPECT_FALSE(unit.missileReleased);
            // A ranged attack has a longer wait than a blow, from 0.1 up to 0.2.
            EXPECT_GE(unit.stance.attackCooldown, 0.1f);
            EXPECT_LT(unit.stance.attackCooldown, 0.2f);
        }
    }
}

// At the release frame the missile's damage is dealt at once; a missile is made only when the
// shooter or its target is in view.
TEST(unit_action_choice, TheReleaseDealsTheMissileDamage) {
    struct Case {
        const char* what;
        uint32_t    stateAfterFirst;
        float       targetHealth;
        float       expectedHealth;
        bool        released;
    };
    // The missile deals 30, and the target's 0.2 takes off a fifth, leaving 24: 100 becomes 76. A
    // target with 20 would fall to -4, but a death by missile sets the health to -51 instead.
    const Case cases[] = {
        {"at the release frame", 1, 100.0f, 76.0f, true},
        {"before it", 0, 100.0f, 100.0f, false},
        {"more than it has: killed by the missile", 1, 20.0f, -51.0f, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        UnitField f;
        f.types[0].SetMissiles(30.0f, 10.0f);
        f.types[1].SetMissiles(0.0f, 0.0f, 0.2f);
        KVEntityUnit& mount = f.Put(2, {kTickMiddle.x, kTickMiddle.y + 5.0f});
        KVEntityUnit& target = f.Put(2, {kTickMiddle.x, kTickMiddle.y + 5.0f}, {0, -1});
        // The target rides the mount, which lets the killing row check what happens to the mount
        // when its rider dies.
        target.parentUnit = mount.TrackSelf();
        target.health = c.targetHealth;
        KVEntityUnit& unit = f.Put(1, kTickMiddle);
        // The launch frame belongs to the type, so it is set back to 0 before the checks.
        f.Find("cart")->missileLaunchFrame = 1;
        unit.currentAction = PickAction(unit.GetCurrentMode(), A::AttackRange);
        ASSERT_TRUE(unit.currentAction);
        // The release happens when the next state lies the launch frame's count past the action's
        // first state. With a launch frame of 1, an offset of 1 releases and an offset of 0 is
        // still too early.
        unit.animation.nextState = unit.currentAction->firstState + c.stateAfterFirst;
        unit.combatTarget.unit = target.TrackSelf();
        unit.combatTarget.distance = 5.0f;
        unit.combatTarget.offset = RV3Vector(0, 1);
        f.Age(0.01f);
        unit.ChooseAction();
        f.Find("cart")->missileLaunchFrame = 0;
        EXPECT_NEAR(target.health, c.expectedHealth, 1e-4f);
        EXPECT_EQ(unit.missileReleased, c.released);
        EXPECT_EQ(unit.nextAction->type, A::Idle);
        if (c.expectedHealth < 0.0f) {
            // The rider's death takes the mount along by setting its health to -50, the value at
            // which a unit starts dying.
            EXPECT_EQ(mount.health, -50.0f);
        }
        // Nobody is in view, so the damage is dealt without any missile object being made.
        EXPECT_EQ(f.grid.game.GetMissiles().Size(), 0u);
    }
}

// A shooter in view needs a real missile. The crew has no missile type to make it from, so the
// choice must throw rather than skip the shot.
TEST(unit_action_choice, AMissileInViewWithoutAMissileTypeRaises) {
    UnitField f;
    f.types[0].SetMissiles(30.0f, 10.0f);
    KVEntityUnit& target = f.Put(2, {kTickMiddle.x, kTickMiddle.y + 5.0f}, {0, -1});
    KVEntityUnit& unit = f.Put(1, kTickMiddle);
    unit.currentAction = PickAction(unit.GetCurrentMode(), A::AttackRange);
    // The launch frame is left at 0 here, so the action's first state is already the release.
    unit.animation.nextState = unit.currentAction->firstState;
    unit.combatTarget.unit = target.TrackSelf();
    // Puts the shooter in view, which is what makes this shot create a missile.
    unit.stateEffectsOn = true;
    f.Age(0.01f);
    EXPECT_EQ(ThrownMessage([&] { unit.ChooseAction(); }), "Unable to create unit missile: , ");
}

// A catapult's shot at a place kills one man of its garrison with the globals' siege damage; a shot
// at open ground kills nobody.
TEST(unit_action_choice, ACatapultShotAtAPlaceKillsOneOfItsGarrison) {
    struct Place : TestHabitation {
        // The world object is a virtual base, so this most derived struct has to initialise it
        // itself.
        explicit Place(RV3App* app) : KVWorldObject(app), TestHabitation(app) {}
        // Records the damage and kills nobody, so the test can check both the number of calls and
        // the amount.
        void KillGarrisonUnit(float damage) override { kills.push_back(damage); }
        std::vector<float> kills;
    };
    for (const bool atPlace : {true, false}) {
        SCOPED_TRACE(atPlace ? "at a place" : "at open ground");
        TestCommandType attack(KVEntityCommandType::kAttackRange, "attackrange");  // outlives its command
        UnitField f;
        // The tuning is copied, changed in one value and set as a whole, so the other values stay
        // as they were.
        KVTuning tuning = f.grid.game.GetTuning();
        tuning.catapultSiegeDamage = 7.5f;
        f.grid.game.SetTuning(tuning);
        Place& place = f.world.Add(new Place(f.grid.app), 900);
        attack.AddInstance();
        // The release gives up ownership, so the raw pointer is handed on to the brigade below and
        // not deleted here.
        auto* command = static_cast<KVEntityCommand*>(attack.CreateInstance().release());
        KVEntityCommand::VariableData point{};
        point.point[0] = kTickMiddle.x;
        point.point[1] = kTickMiddle.y + 5.0f;
        command->SetVariable(KVEntityCommandType::kMissileTarget, point);
        // Both cases aim at the same point, 5 ahead. Only this target reference tells a shot at
        // the place from one at open ground.
        if (atPlace) command->SetTarget(KVTarget(f.world.Ref(900)));
        KVEntityUnit& unit = f.Put(1, kTickMiddle);
        f.BrigadeOf(1).SetRunningCommand(command);
        f.Find("cart")->missileLaunchFrame = 1;
        unit.currentAction = PickAction(unit.GetCurrentMode(), A::AttackRange);
        ASSERT_TRUE(unit.currentAction);
        // One state past the first matches the launch frame of 1, so the shot is released in this
        // very call.
        unit.animation.nextState = unit.currentAction->firstState + 1;
        f.Age(0.01f);
        unit.ChooseAction();
        f.Find("cart")->missileLaunchFrame = 0;
        EXPECT_TRUE(unit.missileReleased);
        // Comparing the whole list checks that exactly one man was asked for, at 7.5, or that none
        // was.
        EXPECT_EQ(place.kills, atPlace ? std::vector<float>{7.5f} : std::vector<float>{});
    }
}

// Out of view a shot is no missile, except at walls: one at a building is made (here, with no
// missile type for the crew, that raises).
TEST(unit_action_choice, AShotAtABuildingIsAMissileEvenOutOfView) {
    TestCommandType attack(KVEntityCommandType::kAttackRange, "attackrange");  // outlives its command
    UnitField f;
    TestBuilding& hall = f.world.Add(new TestBuilding(f.grid.app, 1.0f, false), 901);
    attack.AddInstance();
    auto* command = static_cast<KVEntityCommand*>(attack.CreateInstance().release());
    KVEntityCommand::VariableData point{};
    point.point[0] = kTickMiddle.x;
    point.point[1] = kTickMiddle.y + 5.0f;
    command->SetVariable(KVEntityCommandType::kMissileTarget, point);
    // The building is what forces a missile here: the shooter is out of view, and a shot at
    // anything else would then make none.
    command->SetTarget(KVTarget(f.world.Ref(hall.GetID())));
    KVEntityUnit& unit = f.Put(1, kTickMiddle);
    f.BrigadeOf(1).SetRunningCommand(command);
    unit.currentAction = PickAction(unit.GetCurrentMode(), A::AttackRange);
    ASSERT_TRUE(unit.currentAction);
    unit.animation.nextState = unit.currentAction->firstState;
    // Confirms the unit is out of view before the choice, so the exception can be put down to the
    // building.
    ASSERT_FALSE(unit.stateEffectsOn);
    f.Age(0.01f);
    // The exception is the evidence that a missile was attempted; had the shot been settled
    // without one, nothing would be thrown.
    EXPECT_EQ(ThrownMessage([&] { unit.ChooseAction(); }), "Unable to create unit missile: , ");
}
