/*
 * Checks how a brigade hands its units, supplies and state to another brigade when it routs, and
 * how it goes home, camps, absorbs slaves and records contacts. Each test builds its own
 * OrdersWorld, so no brigade, order or event carries over to the next. A test makes a type, makes
 * brigades of it, sets the switch such as realRoutCopy or realReturnHome where it needs one, calls
 * one operation and then reads both sides of the handover. The switches must be set before the
 * call under test. Failures are checked by the text that ThrownMessage returns.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "OrdersTestSupport.h"
#include "game/units/KVEntityUnit.h"

namespace {

using kvorderstest::OrdersCity;
using kvorderstest::OrdersWorld;
using kvorderstest::RecordBrigade;
using kvorderstest::RecordType;
using kvworldtest::ThrownMessage;
using Kind = KVEntityCommandType::CommandKind;
using Captive = KVBrigade::BrigadeCaptiveState;

TEST(brigaderoutcopy, TheRoutCopyTakesTheUnitsSuppliesAndPlaceAndTheOldBrigadeKeepsNone) {
    OrdersWorld world;
    auto& type = world.CloneableType();
    RecordBrigade& brigade = world.Make(type, RV3Vector(5.0f, 8.0f), 0);
    // Set before CreateRoutBrigade is called, as in the other tests here that look at the brigade
    // it returns.
    brigade.realRoutCopy = true;
    KVEntityUnit& first = brigade.AddUnitEntity(10.0f);
    KVEntityUnit& second = brigade.AddUnitEntity(10.0f);
    // The 12 supplies and faction 1 are values a new brigade would be unlikely to show by chance,
    // so finding them on the copy shows that they were carried over.
    brigade.AddCargo(KVCmdObject::kCargoSupplies, 12.0f);
    brigade.SetOwnFaction(1);
    const KVBrigade::BrigadeRef copyRef = brigade.CreateRoutBrigade();
    auto* copy = dynamic_cast<RecordBrigade*>(copyRef.Get());
    ASSERT_NE(nullptr, copy);
    EXPECT_NE(brigade.GetID(), copy->GetID());
    EXPECT_EQ(0u, brigade.GetUnitCount());
    EXPECT_EQ(2u, copy->GetUnitCount());
    // The units themselves move: their back reference must name the copy, or they would still
    // point at a brigade that no longer counts them.
    EXPECT_EQ(copy, first.brigade.Get());
    EXPECT_EQ(copy, second.brigade.Get());
    EXPECT_EQ(Captive::Routing, copy->GetCaptiveState());
    EXPECT_FLOAT_EQ(0.0f, copy->GetMorale());
    EXPECT_FLOAT_EQ(12.0f, copy->GetCargo(KVCmdObject::kCargoSupplies));
    EXPECT_FLOAT_EQ(0.0f, brigade.GetCargo(KVCmdObject::kCargoSupplies));
    EXPECT_EQ(1, copy->GetOwnFactionIndex());
    RV3Vector at;
    copy->GetPosition2D(at);
    EXPECT_FLOAT_EQ(8.0f, at.y);
    EXPECT_TRUE(copy->AreUnitsCached());
    EXPECT_FALSE(copy->IsDrawn(KVWorldObject::kAnyDetail)) << "the old one was out of view";
    // The first call took both units, so a second one finds nothing to move and raises instead of
    // making a brigade without units.
    EXPECT_EQ("Cannot create empty rout brigade.", ThrownMessage([&] { brigade.CreateRoutBrigade(); }));
}

// The copy is drawn where the old brigade was, at its level and highlighted as it was, so the
// picture goes on unbroken as the men break.
TEST(brigaderoutcopy, TheRoutCopyIsDrawnAndHighlightedAsTheBrigadeItTakesOver) {
    OrdersWorld world;
    auto& type = world.CloneableType();
    RecordBrigade& brigade = world.Make(type, RV3Vector(5.0f, 8.0f), 0);
    brigade.realRoutCopy = true;
    brigade.AddUnitEntity(10.0f);
    brigade.SetHover();
    // The hover highlight fades in over time, so the clock has to advance before UpdateVisuals.
    // The assertion below keeps the later comparison of the two fades from passing as zero against
    // zero.
    world.game.StepWorld(KVFrameStep::ClockOnly(500.0f));
    brigade.UpdateVisuals();
    ASSERT_GT(brigade.GetHoverFade(), 0.0f);
    brigade.MarkDrawn(2);
    brigade.AgeDrawMark();  // drawn in the last frame
    auto* copy = dynamic_cast<RecordBrigade*>(brigade.CreateRoutBrigade().Get());
    ASSERT_NE(nullptr, copy);
    // The old brigade was marked drawn and then aged once, and the copy takes over that aged mark
    // of 1 rather than starting as never drawn.
    EXPECT_EQ(1, copy->GetDrawState());
    EXPECT_TRUE(copy->IsDrawn(2));
    EXPECT_FLOAT_EQ(brigade.GetHoverFade(), copy->GetHoverFade());
}

TEST(brigaderoutcopy, UnitsStillInsideAContainerAreGivenUpAndAnEmptyCopyIsRemoved) {
    OrdersWorld world;
    auto& type = world.CloneableType();
    RecordBrigade& brigade = world.Make(type, RV3Vector(5.0f, 8.0f), 0);
    brigade.realRoutCopy = true;
    for (int i = 0; i < 2; ++i) {
        KVEntityUnit& unit = brigade.AddUnitEntity(10.0f);
        // The flag is added to the ones already set, so the units differ from ordinary ones just
        // in being on their way in.
        unit.SetFlags(unit.GetFlags() | KVBrigade::kFlagUnitsEntering);
    }
    // Taken before the call because the copy is made first and found empty afterwards: the list
    // grows by one although the returned reference is invalid.
    const size_t before = world.game.GetBrigades().Size();
    EXPECT_FALSE(brigade.CreateRoutBrigade().IsValid());
    ASSERT_EQ(before + 1, world.game.GetBrigades().Size());
    KVBrigade* copy = nullptr;  // the last made
    // The walk runs to the end and keeps the last entry, which is the newest brigade. The size
    // check above guarantees that the pointer is set.
    for (auto it = world.game.GetBrigades().begin(); it != world.game.GetBrigades().end(); ++it) copy = it.Get();
    EXPECT_TRUE(copy->IsPendingRemoval());
    EXPECT_EQ(0u, brigade.GetUnitCount());
    EXPECT_EQ(0u, world.game.GetUnits().Size()) << "the units inside were given up";
}

TEST(brigaderoutcopy, ABrigadeGoesHomeIntoItsCityAtItsExitButNeverARebelOrSlave) {
    OrdersWorld world;
    RecordType& type = world.Type();
    RecordBrigade& homeless = world.Make(type);
    homeless.realReturnHome = true;
    EXPECT_EQ("A brigade without a home city cannot be told to return home.",
              ThrownMessage([&] { homeless.ReturnHome(); }));

    OrdersCity& city = world.MakeObject<OrdersCity>(RV3Vector(2.0f, 9.0f));
    RecordBrigade& brigade = world.Make(type);
    brigade.realReturnHome = true;
    brigade.SetHome(world.RefOf(city));
    brigade.SetCaptive(Captive::Rebel);
    // The refusal comes before anything changes, so the same brigade can be put into the Routing
    // state and sent home below.
    EXPECT_EQ("Error sending a brigade home. Rebels and Slaves should not return home when defeated.",
              ThrownMessage([&] { brigade.ReturnHome(); }));
    brigade.SetCaptive(Captive::Routing);
    // Low timers make the reset visible: combat timer 0 starts at 0.1 and must read 10 once the
    // brigade is home.
    brigade.SetTimers(0.1f, 0.1f, 0.1f);
    // A pending move would lead the brigade out of the city again, so going home has to drop it.
    world.Pend(brigade, Kind::kMove, KVTarget(RV3Vector(9.0f, 9.0f)));
    // Its units were seen in the field before the rout took them.
    brigade.SetFlags(brigade.GetFlags() | KVBrigade::kFlagUnitsCached);
    brigade.ReturnHome();
    EXPECT_EQ(&city, brigade.GetContainer().Get());
    EXPECT_FALSE(brigade.AreUnitsCached()) << "a recruit inside the city must not be made in the world";
    // With the flag cleared, a new entry adds to the brigade's list without a unit object in the
    // world, so the game's unit count stays at zero.
    brigade.AddUnitEntry(nullptr, false);
    EXPECT_EQ(0u, world.game.GetUnits().Size());
    RV3Vector at;
    brigade.GetPosition2D(at);
    // The city stands at (2, 9) and the brigade was made without a position, so a first coordinate
    // of 2 shows that it was moved to its container.
    EXPECT_FLOAT_EQ(2.0f, at.x);
    EXPECT_EQ(Captive::Normal, brigade.GetCaptiveState());
    EXPECT_EQ(nullptr, brigade.GetPendingCommand());
    EXPECT_FLOAT_EQ(10.0f, brigade.GetCombatTimer(0));
}

TEST(brigaderoutcopy, CampingTakesTheCampOrderOnceAndNeedsItsDefinition) {
    OrdersWorld world;
    RecordType& type = world.Type();
    type.SetFormation(FormationKind::Camp, world.formationType);
    RecordBrigade& brigade = world.Make(type);
    // The missing definition raises before an order is stored. Otherwise the call after
    // campDefined is set would meet the error for a brigade that is already camping.
    EXPECT_EQ("Camp command not defined", ThrownMessage([&] { brigade.Camp(); }));
    world.registry.campDefined = true;
    brigade.Camp();
    ASSERT_NE(nullptr, brigade.GetPendingCommand());
    EXPECT_EQ(Kind::kCamp, brigade.GetPendingCommand()->GetCommandKind());
    EXPECT_EQ("Shouldn't call camp function when the brigade is already camping.",
              ThrownMessage([&] { brigade.Camp(); }));
}

TEST(brigadeslaves, ASlaveBrigadeTakesUnitsUpToFortyWithTheirShareOfSupplies) {
    OrdersWorld world;
    RecordType& type = world.Type();
    KVEntityUnitType slave(nullptr, nullptr);
    RecordBrigade& taker = world.Make(type, RV3Vector(5.0f, 8.0f), 0);
    RecordBrigade& given = world.Make(type, RV3Vector(5.0f, 8.0f), 0);
    // The taker has room for 40 - 25 = 15 units, so 15 of the 30 given units move. They are half
    // of the giver, and half of its 60 supplies, 30, goes with them.
    for (int i = 0; i < 25; ++i) taker.AddUnitType(&slave);
    for (int i = 0; i < 30; ++i) given.AddUnitType(&slave);
    given.AddCargo(KVCmdObject::kCargoSupplies, 60.0f);
    // Both brigades are still in their first captive state here. This call must leave the counts
    // alone, or the sums after the second call would not hold.
    taker.AbsorbSlaves(given);
    EXPECT_EQ(25u, taker.GetUnitCount()) << "not slaves: nothing moves";
    taker.SetCaptive(Captive::Slave);
    given.SetCaptive(Captive::Slave);
    taker.AbsorbSlaves(given);
    EXPECT_EQ(40u, taker.GetUnitCount());
    EXPECT_EQ(15u, given.GetUnitCount());
    EXPECT_FLOAT_EQ(30.0f, taker.GetCargo(KVCmdObject::kCargoSupplies));
    EXPECT_FLOAT_EQ(30.0f, given.GetCargo(KVCmdObject::kCargoSupplies));
    // The giver keeps 15 units, so it must stay in the world.
    EXPECT_FALSE(given.IsPendingRemoval());
}

TEST(brigadeslaves, AttackersAndTargetsAreRecordedOnceWithTheLatestDay) {
    OrdersWorld world;
    RecordType& type = world.Type();
    RecordBrigade& brigade = world.Make(type);
    RecordBrigade& other = world.Make(type);
    brigade.RecordAttacker(&other, 1.0f);
    // Contacts are kept by the other brigade's ID, so the second report overwrites day 1 with 2.5
    // and adds no second entry.
    brigade.RecordAttacker(&other, 2.5f);
    brigade.RecordTarget(&other, 3.0f);
    // A null attacker must be ignored: the size of 1 checked below would otherwise be 2.
    brigade.RecordAttacker(nullptr, 4.0f);
    ASSERT_EQ(1u, brigade.GetAttackerContacts().size());
    EXPECT_FLOAT_EQ(2.5f, brigade.GetAttackerContacts().at(other.GetID()).day);
    EXPECT_FLOAT_EQ(3.0f, brigade.GetTargetContacts().at(other.GetID()).day);
}

TEST(brigaderoutcopy, ARoutOrderMakesARoutingBrigadeThatItsRoutGoalDrives) {
    OrdersWorld world;
    auto& type = world.CloneableType();
    RecordBrigade& brigade = world.Make(type, RV3Vector(5.0f, 8.0f), 0);
    brigade.realRoutCopy = true;
    brigade.AddUnitEntity(10.0f);
    brigade.AddUnitEntity(10.0f);
    auto rout = world.Command(Kind::kRout);
    // The order runs the whole chain: it makes the copy, moves the units into it, starts the rout
    // goal on the copy and marks the emptied brigade for removal.
    EXPECT_EQ(1, brigade.ExecuteCommand(rout.get()));
    ASSERT_EQ(1u, brigade.routGoals.size());
    // The recorded goal belongs to the copy, not to the brigade that got the order, which is why
    // the brigade under test is read from this list.
    auto* copy = dynamic_cast<RecordBrigade*>(brigade.routGoals[0]);
    ASSERT_NE(nullptr, copy);
    EXPECT_NE(&brigade, copy);
    EXPECT_EQ(Captive::Routing, copy->GetCaptiveState());
    EXPECT_EQ(2u, copy->GetUnitCount());
    EXPECT_EQ(0u, brigade.GetUnitCount());
    EXPECT_TRUE(brigade.IsPendingRemoval());
    EXPECT_EQ(1u, world.events->log.size()) << "the defeat notice";
}

}  // namespace
