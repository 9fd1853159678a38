/*
 * Checks how a brigade gets out of what holds it: a city gate, a ship, or the ranks of another
 * brigade. The fixture puts a brigade inside a city that answers with a preset exit and notes what
 * it was asked and who registered at its gate. A test changes that exit or builds another carrier,
 * then takes one of three ways out: LeaveContainer asks the container for its exit,
 * ExitContainerByCommand reads it from a command, and ExitContainer is handed the figures. It then
 * reads back the container link, the place and the exit kept for the men. UpdateUnits comes after
 * leaving, because it uses that exit to bring hidden men out.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "../../support/ScopedValue.h"
#include "OrdersTestSupport.h"
#include "game/world/KVSessionConstants.h"
#include "rv3/2d/RV3LineSegment.h"

namespace {

using kvorderstest::OrdersCity;
using kvorderstest::OrdersWorld;
using kvorderstest::RecordBrigade;
using kvorderstest::RecordType;
using kvworldtest::ThrownMessage;
using Kind = KVEntityCommandType::CommandKind;
using Var = KVEntityCommandType::KVCommandVariableType;
using Subclass = KVBrigadeType::Subclass;

class BrigadeLeaveTest : public ::testing::Test {
protected:
    // The brigade is listed in the city before a test body runs, so a test can call LeaveContainer
    // at once.
    BrigadeLeaveTest() : city(world.MakeObject<OrdersCity>(RV3Vector(2.0f, 9.0f))), brigade(world.Make(type)) {
        // In order: the point outside the gate, the direction facing out, the width of the opening
        // and the gate number. Tests overwrite the whole exit or a single part of it before the
        // brigade leaves.
        city.exit = {RV3Vector(8.0f, 9.0f), RV3Vector(1.0f, 0.0f), 3.0f, 2};
        city.AddContained(brigade.Ref());
        brigade.capacity = 30.0f;
        world.GiveFormation(brigade, 2.0f, 2.0f);
    }

    // The order of these members matters: the three references below are made by this world, and
    // the brigade is made from the type, so the world has to be built first and the type before
    // the brigade.
    OrdersWorld       world;
    RecordType&       type = world.Type();
    OrdersCity&       city;
    RecordBrigade&    brigade;
};

TEST_F(BrigadeLeaveTest, ABrigadeLeavesACityGateAtTheExitFacingOutToppedUpAndInSightOfItsNewGround) {
    // The brigade has room for 20 more under its capacity of 30. Leaving moves that amount out of
    // the city's stock, so the brigade ends at 10 + 20 = 30 and the city at 100 - 20 = 80.
    brigade.AddCargo(KVCmdObject::kCargoSupplies, 10.0f);
    city.AddCargo(KVCmdObject::kCargoSupplies, 100.0f);
    // The argument is where the brigade is bound, not where it comes out: it ends at the gate's
    // point (8, 9), not at (10, 10).
    brigade.LeaveContainer(RV3Vector(10.0f, 10.0f));
    ASSERT_EQ(1u, city.asked.size());
    EXPECT_FALSE(city.asked[0].second) << "a land brigade asks for a land exit";
    EXPECT_FALSE(brigade.GetContainer().IsValid());
    EXPECT_TRUE(city.GetContents().empty());
    RV3Vector at;
    brigade.GetPosition2D(at);
    EXPECT_FLOAT_EQ(8.0f, at.x);
    EXPECT_FLOAT_EQ(9.0f, at.y);
    EXPECT_FLOAT_EQ(1.0f, brigade.GetFacing().x);
    // The city's record pairs the gate number from the exit with the brigade that came through, so
    // one entry also shows that it registered once.
    EXPECT_EQ((std::vector<std::pair<int32_t, KVBrigade*>>{{2, &brigade}}), city.gates);
    ASSERT_NE(nullptr, brigade.GetContainerExit());
    EXPECT_FLOAT_EQ(8.0f, brigade.GetContainerExit()->point.x);
    EXPECT_FLOAT_EQ(3.0f, brigade.GetContainerExit()->width);
    EXPECT_FLOAT_EQ(30.0f, brigade.GetCargo(KVCmdObject::kCargoSupplies)) << "filled to its capacity";
    EXPECT_FLOAT_EQ(80.0f, city.GetCargo(KVCmdObject::kCargoSupplies));
    EXPECT_EQ(world.field, brigade.GetPathRegion());
    EXPECT_FALSE(brigade.GetWorldPatches().empty()) << "it observes the patches around where it stands";
}

TEST_F(BrigadeLeaveTest, AnExitPointInNoRegionRaisesWithTheBrigadeStillInside) {
    city.exit.point = RV3Vector(40.0f, 40.0f);
    // A known place inside, so that the x of 2 read back below shows the failed exit did not move
    // the brigade.
    brigade.PlaceAt(RV3Vector(2.0f, 9.0f));
    EXPECT_EQ("Error brigade (" + std::to_string(brigade.GetID()) + ", brigade) exiting container (" +
                  std::to_string(city.GetID()) + ", ). No region found at 40.00, 40.00.",
              ThrownMessage([&] { brigade.LeaveContainer(RV3Vector(10.0f, 10.0f)); }));
    EXPECT_EQ(&city, brigade.GetContainer().Get());
    RV3Vector at;
    brigade.GetPosition2D(at);
    EXPECT_FLOAT_EQ(2.0f, at.x);
    EXPECT_TRUE(city.gates.empty()) << "not registered at the gate";
    EXPECT_EQ(nullptr, brigade.GetContainerExit());
}

// The men come out onto spots 0.2 apart across the gate, on the ground the brigade may take: a
// line reaching past the field's east edge at x 11 keeps only its spots inside the field.
TEST_F(BrigadeLeaveTest, TheMenComeOutOntoSpotsAlongTheGateAndTheExitEndsOnceNoneIsInside) {
    // Facing (0, 1), the gate's line runs along x and reaches 3.5 to either side of 8.1. Spots go
    // out in steps of 0.2: 17 steps west end at 4.7, still within 4.6. Eastwards the 14th step is
    // at 10.9 and the 15th would be at 11.1, past the field's edge. With the middle that makes 1 +
    // 17 + 14 = 32.
    city.exit = {RV3Vector(8.1f, 9.0f), RV3Vector(0.0f, 1.0f), 7.0f, 2};
    brigade.LeaveContainer(RV3Vector(10.0f, 10.0f));
    const KVContainerExit* exit = brigade.GetContainerExit();
    ASSERT_NE(nullptr, exit);
    ASSERT_EQ(32u, exit->spots.size()) << "the middle, 17 spots west and the 14 east of it inside the field";
    EXPECT_FLOAT_EQ(8.1f, exit->spots[0].position.x) << "the first at the middle of the line";
    float west = 8.1f, east = 8.1f;
    for (const KVContainerExit::Spot& spot : exit->spots) {
        EXPECT_FLOAT_EQ(9.0f, spot.position.y);
        west = std::min(west, spot.position.x);
        east = std::max(east, spot.position.x);
    }
    EXPECT_NEAR(4.7f, west, 1e-4f);
    EXPECT_NEAR(10.9f, east, 1e-4f);

    // A man held back inside, as the gate holds each one until his spot is free.
    KVEntityUnit& man = brigade.AddUnitEntity(10.0f);
    man.SetFlags(man.GetFlags() | KVEntityUnit::kFlagHidden);

    // The first update shows the man and puts him on spot 0, the middle. The second finds nobody
    // hidden and drops the exit, so the pointer taken above must not be read after that.
    brigade.UpdateUnits();
    EXPECT_EQ(0u, man.GetFlags() & KVEntityUnit::kFlagHidden) << "the man stays inside the city";
    EXPECT_FLOAT_EQ(8.1f, man.position.x) << "he steps out on the middle of the line";
    brigade.UpdateUnits();
    EXPECT_EQ(nullptr, brigade.GetContainerExit()) << "the exit outlives the last man out";
}

// Men still inside a gate whose city is gone are lost; their general comes out where the brigade
// stands, seen again and no longer bound for the gate he faded out at.
TEST_F(BrigadeLeaveTest, AGeneralLeftInsideAFallenGateComesOutInSightAndStillWhileHisMenAreLost) {
    KVEntityUnitType generalUnit(nullptr, nullptr);
    generalUnit.general = true;
    brigade.PlaceAt(RV3Vector(5.0f, 6.0f));
    KVEntityUnit& man = brigade.AddUnitEntity(10.0f);
    KVEntityUnit& general = brigade.AddUnitEntity(10.0f);
    // The type is set on the brigade's record of the unit, not on the entity. The general was
    // added last, so his record is at the back.
    brigade.GetUnits().back().type = &generalUnit;
    for (KVEntityUnit* unit : {&man, &general}) {
        unit->SetFlags(unit->GetFlags() | KVEntityUnit::kFlagHidden);
        unit->fading.fade = 0.0f;
        unit->fading.fadeState = 4;  // as a man walking in fades out near the gate
    }
    // Gives him a path to lose, since without one the check that his path is gone would pass for
    // nothing.
    general.AddPathSegment(std::make_unique<RV3LineSegment>());
    // An empty reference stands for the container that no longer exists. The hidden men then have
    // no gate to come through, and the next UpdateUnits has to settle them.
    brigade.ExitThrough(KVCmdObject::Ref());

    brigade.UpdateUnits();
    ASSERT_EQ(1u, brigade.GetUnits().size()) << "the man inside is lost with the gate";
    EXPECT_EQ(&general, brigade.GetUnits().front().unit.Get());
    EXPECT_EQ(0u, general.GetFlags() & KVEntityUnit::kFlagHidden);
    // The general was never given a spot, so (5, 6) is the brigade's own place as set above.
    EXPECT_FLOAT_EQ(5.0f, general.position.x);
    EXPECT_FLOAT_EQ(6.0f, general.position.y);
    EXPECT_EQ(3, general.fading.fadeState) << "he fades back in";
    EXPECT_EQ(nullptr, general.GetPath()) << "his way to the gate is dropped";
    brigade.GetUnits().front().type = nullptr;  // the local type goes first
}

TEST_F(BrigadeLeaveTest, AGateOntoWaterKeepsALandBrigadeInside) {
    // This point does lie in a region, unlike (40, 40) in the earlier test, so the lookup succeeds
    // and the refusal comes from the region being unfit for a land brigade. That is why the
    // message is a different one.
    city.exit = {RV3Vector(1.5f, 2.5f), RV3Vector(0.0f, -1.0f), 2.0f, 1};
    EXPECT_EQ("Error initializing container exit. Path region is not valid. (1.50, 2.50), Region: 201, 2, Container: city",
              ThrownMessage([&] { brigade.LeaveContainer(RV3Vector(10.0f, 10.0f)); }));
    EXPECT_EQ(&city, brigade.GetContainer().Get());
    EXPECT_TRUE(city.gates.empty()) << "not registered at the gate";
    EXPECT_EQ(nullptr, brigade.GetContainerExit());
}

TEST_F(BrigadeLeaveTest, ABusyGateKeepsTheBrigadeInsideAndTheCommandsExitIsTakenAsGiven) {
    city.busy = true;
    // A busy gate is no error: the call returns without raising and leaves the brigade where it
    // was, so the exit can be tried again.
    brigade.LeaveContainer(RV3Vector(10.0f, 10.0f));
    EXPECT_EQ(&city, brigade.GetContainer().Get());
    city.busy = false;

    auto order = world.Command(Kind::kMove, KVTarget(RV3Vector(10.0f, 10.0f)));
    // The braces zero the data, so direction needs just its second component to become (0, -1).
    KVEntityCommand::VariableData point{}, direction{}, width{}, gate{};
    point.point[0] = 6.0f;
    point.point[1] = 10.0f;
    direction.point[1] = -1.0f;
    width.f = 2.0f;
    gate.i = 1;
    order->SetVariable(Var::kExitPt, point);
    order->SetVariable(Var::kExitDir, direction);
    order->SetVariable(Var::kExitWidth, width);
    order->SetVariable(Var::kExitGate, gate);
    // The city still offers (8, 9) through gate 2. Coming out at (6, 10) facing (0, -1) shows that
    // the command's figures were used instead.
    brigade.ExitContainerByCommand(order.get());
    RV3Vector at;
    brigade.GetPosition2D(at);
    EXPECT_FLOAT_EQ(6.0f, at.x);
    EXPECT_FLOAT_EQ(10.0f, at.y);
    EXPECT_FLOAT_EQ(-1.0f, brigade.GetFacing().y);
    EXPECT_EQ(1u, city.asked.size()) << "only the busy attempt asked the city for its exit";
    // The brigade is already outside by now, yet the missing command is what gets reported.
    EXPECT_EQ("Exiting a container requires an active command.",
              ThrownMessage([&] { brigade.ExitContainerByCommand(nullptr); }));
    EXPECT_EQ("Exit container called on brigade that is not in a container.",
              ThrownMessage([&] { brigade.LeaveContainer(RV3Vector()); }));
}

TEST_F(BrigadeLeaveTest, ATroopShipsPassengersComeOutAndAGeneralOnlyLeavesTheBrigadeHeLeads) {
    RecordType& ships = world.Type(Subclass::Trireme);
    ships.SetFlag("carrytroops", true);
    ships.SetFlag("waterunit", true);
    RecordBrigade& ship = world.Make(ships, RV3Vector(6.0f, 9.0f));
    RecordBrigade& passenger = world.Make(type, RV3Vector(6.0f, 9.0f));
    world.GiveFormation(passenger, 2.0f, 2.0f);
    ship.AddContained(passenger.Ref());
    // Ship and passenger both lie at (6, 9), so the new place can come only from the point passed
    // in.
    passenger.ExitContainer(RV3Vector(7.0f, 9.5f), RV3Vector(0.0f, 1.0f), 2.0f, 0);
    EXPECT_FALSE(passenger.GetContainer().IsValid());
    EXPECT_TRUE(ship.GetContents().empty());
    RV3Vector at;
    passenger.GetPosition2D(at);
    EXPECT_FLOAT_EQ(7.0f, at.x);
    EXPECT_FLOAT_EQ(9.5f, at.y);

    RecordType& generals = world.Type(Subclass::General);
    RecordBrigade& general = world.Make(generals, RV3Vector(3.0f, 9.0f));
    brigade.AddContained(general.Ref());
    // The same figures that moved the passenger to (7, 9.5) are ignored here. The link to the
    // brigade is cut and the general stays at x 3.
    general.ExitContainer(RV3Vector(7.0f, 9.5f), RV3Vector(0.0f, 1.0f), 2.0f, 0);
    EXPECT_FALSE(general.GetContainer().IsValid());
    general.GetPosition2D(at);
    EXPECT_FLOAT_EQ(3.0f, at.x) << "no exit point for a general leaving the ranks";
}

TEST_F(BrigadeLeaveTest, PassengersStepOffAShipWhereItLiesFacingItsWayWhereverTheyAreBound) {
    RecordType& ships = world.Type(Subclass::Trireme);
    ships.SetFlag("carrytroops", true);
    ships.SetFlag("waterunit", true);
    RecordBrigade& ship = world.Make(ships, RV3Vector(6.0f, 9.0f));
    ship.SetFacing(RV3Vector(1.0f, 0.0f), true, false);
    for (const bool water : {false, true}) {
        // The target lies far away and the loop asks for land and for water. Neither changes the
        // answer, which is the ship's own place and facing with a width of 0.5 and gate 0.
        const KVCmdObject::ExitPosition exit = ship.GetExitPosition(RV3Vector(30.0f, -4.0f), water);
        EXPECT_FLOAT_EQ(6.0f, exit.point.x);
        EXPECT_FLOAT_EQ(9.0f, exit.point.y);
        EXPECT_FLOAT_EQ(1.0f, exit.direction.x);
        EXPECT_FLOAT_EQ(0.5f, exit.width);
        EXPECT_EQ(0, exit.gate);
    }
    // Leaving for a target ashore, as an order given aboard does.
    RecordBrigade& passenger = world.Make(type, RV3Vector(6.0f, 9.0f));
    world.GiveFormation(passenger, 2.0f, 2.0f);
    ship.AddContained(passenger.Ref());
    // Here the passenger asks the ship for its exit. The width of 0.5 found on the kept exit is
    // the one the ship answered above.
    passenger.LeaveContainer(RV3Vector(20.0f, 9.0f));
    EXPECT_FALSE(passenger.GetContainer().IsValid());
    EXPECT_TRUE(ship.GetContents().empty());
    RV3Vector at;
    passenger.GetPosition2D(at);
    EXPECT_FLOAT_EQ(6.0f, at.x);
    EXPECT_FLOAT_EQ(9.0f, at.y);
    ASSERT_NE(nullptr, passenger.GetContainerExit());
    EXPECT_FLOAT_EQ(0.5f, passenger.GetContainerExit()->width);
}

}  // namespace
