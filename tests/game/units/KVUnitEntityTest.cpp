/*
 * Checks how a unit keeps its mode, action, skeleton and combat links in step when it is built,
 * switched to another mode, copied from another unit or destroyed. The tests load type text into a
 * UnitTypes, make units from it and read their fields directly, so Load has to succeed before Find
 * or Make is used. Two pieces of state are shared between units: an action's performers, which
 * hold the IDs of the units performing it, and a target's attackers, which mirror each attacker's
 * own reference. Changing only one end of such a link leaves stale entries.
 */
#include <gtest/gtest.h>

#include <string>

#include "UnitTypeFixture.h"
#include "platform/CrtRand.h"
#include "rv3/3d/mesh/RV3EntitySkeleton.h"
#include "rv3/3d/mesh/RV3EntitySkeletonType.h"

using namespace kvunittest;
using A = KVUnitAction;

TEST(unit_entity, AUnitStartsIdleInItsDefaultMode) {
    UnitTypes types;
    ASSERT_EQ(types.Load(SoldierFile()), "");
    // The seed is set twice so that the test draws the number first and Make then draws the same
    // one. The factor runs from -1 to 0.999: a remainder of 1500 gives (1500 - 1000) / 1000 = 0.5.
    // Another rand call between the second srand and the unit's own draw would break the match.
    plat::crt::srand(7);
    const float expectedFactor = static_cast<float>(plat::crt::rand() % 2000 - 1000) / 1000.0f;
    plat::crt::srand(7);
    KVEntityUnit& unit = types.Make("soldier");
    const KVUnitMode* foot = types.Find("soldier")->GetMode(0);
    EXPECT_FLOAT_EQ(unit.GetCurrentSpeed(), 0.5f);
    EXPECT_FLOAT_EQ(unit.GetPathPosition(), 0.0f);
    EXPECT_FLOAT_EQ(unit.randomFactor, expectedFactor);
    EXPECT_EQ(unit.mode, 0);
    EXPECT_EQ(unit.currentAction, foot->actions[A::Idle][0].get());
    EXPECT_EQ(unit.nextAction, unit.currentAction);
    EXPECT_EQ(unit.previousAction, nullptr);
    EXPECT_TRUE(unit.currentAction->performers.contains(unit.GetID()));
    ASSERT_NE(unit.skeleton, nullptr);
    EXPECT_EQ(unit.skeleton->GetType(), foot->skeletonType);
    EXPECT_EQ(unit.skeleton->GetMode(), RV3EntitySkeleton::kModeStopped);
    EXPECT_EQ(unit.animation.state, 0u);
    EXPECT_EQ(unit.animation.nextState, 1u);
    EXPECT_FLOAT_EQ(unit.animation.duration, 0.2f);
    EXPECT_FLOAT_EQ(unit.direction.x, 1.0f);
    EXPECT_FLOAT_EQ(unit.fading.fade, 1.0f);
    EXPECT_FLOAT_EQ(unit.contact.timer, 5.0f);
    EXPECT_FLOAT_EQ(unit.contact.hitAgeFromBrigades, 5.0f);
    EXPECT_FLOAT_EQ(unit.combatTarget.distance, 9e9f);
    EXPECT_EQ(unit.GetMoveStyle(), KVUnitMode::StylePhalangite);
    EXPECT_TRUE(unit.IsKindOf(KVWorldObject::kTypeUnit));
    EXPECT_TRUE(unit.IsKindOf(KVWorldObject::kTypeMobileObject));
    EXPECT_EQ(unit.GetObjectType(), KVWorldObject::kTypeUnit);
    // The map lies flat in 3D space: map y becomes x, the height becomes y and map x becomes z, so
    // (2, 3) at height 4 gives (3, 4, 2).
    unit.position = RV3Vector(2, 3);
    unit.height = 4;
    const RV3Vector3D at = unit.GetPosition3D(0, 0);
    EXPECT_FLOAT_EQ(at.x, 3.0f);
    EXPECT_FLOAT_EQ(at.y, 4.0f);
    EXPECT_FLOAT_EQ(at.z, 2.0f);
    EXPECT_EQ(types.Find("soldier")->GetInstanceCount(), 1);
}

TEST(unit_entity, ATypeWithoutAnIdleActionMakesNoUnit) {
    UnitTypes types;
    // The walker's skeleton has Walk as its only state, which leaves no Idle action to start in.
    ASSERT_EQ(types.Load("<entity><class>skeleton</class><type>walkbones</type><skeletonstate><duration>0.1</duration>"
                         "<name>Walk</name></skeletonstate></entity>"
                         "<entity><class>unit</class><type>walker</type><mode><id>foot</id>"
                         "<skeleton type=\"stringlist\">skeleton, walkbones</skeleton></mode></entity>"),
              "");
    KVEntityUnitType* walker = types.Find("walker");
    // The unit is constructed directly instead of through Make, so the instance is counted by hand
    // here. A constructor that throws never gets its own destructor run, so the count only comes
    // back to 0 if the failed construction gives it back itself.
    walker->AddInstance();
    try {
        KVEntityUnit unit(&types.app, walker);
        ADD_FAILURE() << "made a unit";
    } catch (const RV3Exception& error) {
        EXPECT_NE(std::string(error.what()).find("Error: Missing Idle Action (walker)"), std::string::npos);
    }
    EXPECT_EQ(walker->GetInstanceCount(), 0);
}

TEST(unit_entity, SetModeSwapsSkeletonAndActionAndBack) {
    UnitTypes types;
    ASSERT_EQ(types.Load(SoldierFile()), "");
    const KVEntityUnitType& soldier = *types.Find("soldier");
    KVEntityUnit& unit = types.Make("soldier");
    KVEntityUnit& enemy = types.Make("soldier");
    // The actions belong to the type's mode, so this pointer stays usable after the switch. The
    // skeleton belongs to the unit and is replaced, so its pointer is only good until then.
    KVUnitAction* footIdle = unit.currentAction;
    const RV3EntitySkeleton* footSkeleton = unit.skeleton.get();

    // Asking for a missing mode is ignored without an exception, unlike asking for a mode that
    // exists but lacks the action.
    unit.SetMode(KVUnitMode::Slave, -1);  // the type has no such mode
    EXPECT_EQ(unit.mode, 0);
    EXPECT_EQ(unit.skeleton.get(), footSkeleton);

    // With -1 the unit carries over the type of its next action, here Idle, and takes that type's
    // action from the new mode.
    unit.SetMode(KVUnitMode::Horseback, -1);
    EXPECT_EQ(unit.mode, 1);
    EXPECT_EQ(unit.skeleton->GetType(), soldier.GetMode(1)->skeletonType);
    EXPECT_EQ(unit.currentAction, soldier.GetMode(1)->actions[A::Idle][0].get());
    EXPECT_EQ(unit.nextAction, unit.currentAction);
    EXPECT_FALSE(footIdle->performers.contains(unit.GetID()));
    EXPECT_TRUE(unit.currentAction->performers.contains(unit.GetID()));
    EXPECT_EQ(unit.GetMoveStyle(), KVUnitMode::StyleCavalry);

    unit.SetMode(KVUnitMode::Foot, A::Walk);
    EXPECT_EQ(unit.currentAction, FindAction(soldier.GetMode(0), A::Walk, "", -1, ""));
    EXPECT_EQ(unit.animation.state, 8u);
    EXPECT_EQ(unit.animation.nextState, 9u);
    // Both switches above replaced the skeleton, so the pointer is read afresh before the Routing
    // check compares against it.
    footSkeleton = unit.skeleton.get();

    // Routing keeps the same skeleton type, so the skeleton stays; it drops the fight.
    unit.stance.combatStance = true;
    unit.SetCombatTarget(&enemy, nullptr);
    unit.SetMoveBehaviour(2);
    unit.pendingSync = std::make_unique<KVEntityUnit::PendingSync>();
    unit.nextAction = nullptr;  // -1 then takes the current action's type
    unit.SetMode(KVUnitMode::Routing, -1);
    EXPECT_EQ(unit.skeleton.get(), footSkeleton);
    EXPECT_EQ(unit.currentAction, FindAction(soldier.GetMode(2), A::Walk, "", -1, ""));
    EXPECT_FALSE(unit.stance.combatStance);
    EXPECT_FALSE(unit.combatTarget.unit.IsValid());
    EXPECT_TRUE(enemy.combatTarget.attackers.empty());
    EXPECT_EQ(unit.moveBehaviour, 0);
    EXPECT_EQ(unit.pendingSync, nullptr);
}

TEST(unit_entity, AModeWithoutTheActionLeavesTheUnitAsItWas) {
    UnitTypes types;
    ASSERT_EQ(types.Load(SoldierFile()), "");
    KVEntityUnit& unit = types.Make("soldier");
    unit.SetMode(KVUnitMode::Foot, A::SurrenderIdle);  // the riders' skeleton has no SurrenderIdle
    KVUnitAction* surrender = unit.currentAction;
    const RV3EntitySkeleton* skeleton = unit.skeleton.get();
    // Shows how far SetMode got: a completed switch to Routing drops this record, so finding it
    // afterwards means that the missing action was noticed before the old state was given up.
    unit.pendingSync = std::make_unique<KVEntityUnit::PendingSync>();
    try {
        unit.SetMode(KVUnitMode::Horseback, -1);
        ADD_FAILURE() << "switched";
    } catch (const RV3Exception& error) {
        EXPECT_NE(std::string(error.what())
                      .find("Given unit action does not exist in new mode. Mode: 1, Action: SurrenderIdle, Unit Type: soldier"),
                  std::string::npos)
            << error.what();
    }
    EXPECT_EQ(unit.mode, 0);
    EXPECT_EQ(unit.skeleton.get(), skeleton);
    EXPECT_EQ(unit.currentAction, surrender);
    EXPECT_EQ(unit.animation.state, 28u);
    EXPECT_NE(unit.pendingSync, nullptr);
    EXPECT_TRUE(surrender->performers.contains(unit.GetID()));
}

TEST(unit_entity, CopyStateFromTakesPlaceLightLowerHealthAndTheSameTypesAnimation) {
    UnitTypes types;
    ASSERT_EQ(types.Load(SoldierFile()), "");
    KVEntityUnit& source = types.Make("soldier");
    KVEntityUnit& copy = types.Make("soldier");
    KVEntityUnit& cart = types.Make("cart");
    source.SetMode(KVUnitMode::Horseback, A::Run);
    source.position = RV3Vector(4, 5);
    source.direction = RV3Vector(0, 1);
    source.height = 0.5f;
    source.fading.fade = 0.25f;
    source.fading.fadeState = 6;
    source.randomFactor = -0.5f;
    source.terrainLighting.current = RV3Color(0.5f, 0.5f, 0.5f, 1);
    source.health = 3;
    source.animation.state = 13;
    source.animation.nextState = 14;
    source.animation.blend = 0.5f;
    // Health takes the lower of the two values: the copy goes from 5 to min(5, 3) = 3, while the
    // cart stays at min(1, 3) = 1.
    copy.health = 5;
    cart.health = 1;
    // Linked to the source, the copies take its region whatever their position.
    copy.parentUnit = source.TrackSelf();
    cart.parentUnit = source.TrackSelf();

    copy.CopyStateFrom(source);
    EXPECT_FLOAT_EQ(copy.position.y, 5.0f);
    EXPECT_FLOAT_EQ(copy.direction.y, 1.0f);
    EXPECT_FLOAT_EQ(copy.fading.fade, 0.25f);
    EXPECT_EQ(copy.fading.fadeState, 6);
    EXPECT_FLOAT_EQ(copy.randomFactor, -0.5f);
    EXPECT_FLOAT_EQ(copy.terrainLighting.current.red, 0.5f);
    EXPECT_FLOAT_EQ(copy.health, 3.0f);
    EXPECT_EQ(copy.mode, 1);
    EXPECT_EQ(copy.currentAction, source.currentAction);
    EXPECT_TRUE(source.currentAction->performers.contains(copy.GetID()));
    EXPECT_EQ(copy.animation.state, 13u);
    EXPECT_FLOAT_EQ(copy.animation.blend, 0.5f);

    cart.CopyStateFrom(source);  // another type: place, light and health only
    EXPECT_FLOAT_EQ(cart.position.x, 4.0f);
    EXPECT_FLOAT_EQ(cart.health, 1.0f);
    EXPECT_EQ(cart.mode, 0);
    EXPECT_EQ(cart.animation.state, 0u);

    // The state is an index into the skeleton's states, so a value outside them has to be refused
    // instead of copied.
    source.animation.state = 40;  // beyond the skeleton
    EXPECT_THROW(copy.CopyStateFrom(source), RV3Exception);
}

TEST(unit_entity, CombatLinksClearOnBothSidesWhenEitherUnitDies) {
    UnitTypes types;
    ASSERT_EQ(types.Load(SoldierFile()), "");
    KVEntityUnit& a = types.Make("soldier");
    KVEntityUnit& b = types.Make("soldier");
    KVEntityUnit& c = types.Make("soldier");
    a.SetCombatTarget(&c, nullptr);
    b.SetCombatTarget(&c, nullptr);
    ASSERT_EQ(c.combatTarget.attackers.size(), 2u);
    a.SetCombatTarget(&b, nullptr);  // a leaves c's attackers
    ASSERT_EQ(c.combatTarget.attackers.size(), 1u);
    EXPECT_EQ(c.combatTarget.attackers.front().Get(), &b);
    ASSERT_EQ(b.combatTarget.attackers.size(), 1u);
    EXPECT_FLOAT_EQ(a.combatTarget.distance, 0.0f);

    // The attacker dies: its target's list forgets it.
    KVEntityUnit::UnitRef entry = a.gameListEntry;
    // Erase destroys the unit together with the gameListEntry inside it, so it is given a local
    // copy of the reference. From here on, a must not be used.
    types.units.Erase(entry);
    EXPECT_TRUE(b.combatTarget.attackers.empty());
    // The target dies: the attacker's reference empties.
    KVEntityUnit::UnitRef target = c.gameListEntry;
    types.units.Erase(target);
    EXPECT_FALSE(b.combatTarget.unit.IsValid());
    // Clearing has to cope with a target that no longer exists: there is no attackers list left to
    // leave, and only b's own fields remain to be reset.
    b.ClearCombatTarget();
    EXPECT_FALSE(b.combatTarget.brigade.IsValid());
}
