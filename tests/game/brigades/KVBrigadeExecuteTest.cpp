/*
 * Gives brigades commands through ExecuteCommand and checks what comes of them: an effect at once,
 * a command held as pending, or an RV3Exception. A table-driven test walks the whole range of
 * command kinds, and the later tests look closer at targets, groups, cargo, sprinting and
 * stopping. Each test builds its own OrdersWorld, which makes the types, brigades and commands it
 * needs. Within a test the order of steps matters, because one brigade often takes several
 * commands and its position, cargo or links carry over. A return of 1 covers both carried out and
 * stored, so the tests also read the pending command.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "OrdersTestSupport.h"
#include "rv3/2d/RV3LineSegment.h"

namespace {

using kvorderstest::OrdersCity;
using kvorderstest::OrdersWorld;
using kvorderstest::RecordBrigade;
using kvorderstest::RecordType;
using kvworldtest::ThrownMessage;
using Kind = KVEntityCommandType::CommandKind;
using Var = KVEntityCommandType::KVCommandVariableType;
using Captive = KVBrigade::BrigadeCaptiveState;

// The three are told apart from outside the brigade: Refused means ExecuteCommand threw, Store
// means it returned and left a pending command, Immediate means it returned and left none. An
// order that was quietly ignored therefore counts as Immediate too.
enum class Outcome { Immediate, Store, Refused };

const char* Name(Outcome outcome) {
    switch (outcome) {
    case Outcome::Immediate: return "immediate";
    case Outcome::Store: return "store";
    case Outcome::Refused: return "refused";
    }
    // Reached only by a value outside the enum. The switch has no default, so a compiler that
    // warns about unhandled enumerators can point here when one is added.
    return "?";
}

// What each kind does when given to a plain brigade in the field, aimed at a far field point:
// every kind not listed is refused as unrecognised.
const std::map<int32_t, Outcome>& Expected() {
    // Built once, on the first call, and then shared by every pass of the loop in the test below.
    // The second list is written after the first, so a kind entered in both would end up as
    // Immediate without any complaint.
    static const std::map<int32_t, Outcome> outcomes = [] {
        std::map<int32_t, Outcome> table;
        for (int32_t kind : {Kind::kMove, Kind::kMoveNear, Kind::kAttack, Kind::kAttackRange, Kind::kSwarm,
                             Kind::kDisableUnit, Kind::kPickupCargo, Kind::kDropCargo, Kind::kDestroyCargo,
                             Kind::kExtinguishCargo, Kind::kBurnCrops, Kind::kExtinguishCrops, Kind::kCampBreak,
                             Kind::kMerge, Kind::kExecute, Kind::kReturnHome, Kind::kCollectCorpses})
            table[kind] = Outcome::Store;
        // Without a live object target the object orders do nothing; without a camp formation camping
        // does nothing; without a game scene disbanding does nothing; a trade route aimed at a ground
        // point without a way point is taken by the command object and lays nothing.
        for (int32_t kind :
             {Kind::kWalk, Kind::kRun, Kind::kStop, Kind::kRout, Kind::kFormationRotate, Kind::kFormationRotateTarget,
              Kind::kFormationResizeNumRows, Kind::kFormationResizeNumCols, Kind::kFormationColumn,
              Kind::kFormationLine, Kind::kFormationOpen, Kind::kFormationWedge, Kind::kFormationChevron,
              Kind::kFormationCircle, Kind::kFormationRing, Kind::kFormationConvex, Kind::kFormationConcave,
              Kind::kCamp, Kind::kDeboardUnits, Kind::kSurrender, Kind::kCapture, Kind::kRebel, Kind::kRescue,
              Kind::kEnter, Kind::kSiege, Kind::kDisband, Kind::kSettle, Kind::kChangeHome, Kind::kConstruct,
              Kind::kDestruct, Kind::kAIControlOn, Kind::kAIControlOff, Kind::kCreateTradeRoute})
            table[kind] = Outcome::Immediate;
        return table;
    }();
    return outcomes;
}

TEST(brigadeexecute, EveryCommandKindIsCarriedOutStoredOrRefused) {
    // Runs over the numeric range rather than over the table, so a newly added kind is tested at
    // once and is expected to be refused until it gets an entry in Expected().
    for (int32_t kind = 0; kind < KVEntityCommandType::kCommandKinds; ++kind) {
        const std::string name = KVEntityCommandType::GetCommandName(kind);
        SCOPED_TRACE(name);
        // A fresh world for each kind keeps a pending command, a changed position or a broken camp
        // from one kind out of the result of the next.
        OrdersWorld world;
        RecordBrigade& brigade = world.Make(world.Type());
        world.GiveFormation(brigade, 2.0f, 2.0f);
        auto command = world.Command(kind, KVTarget(RV3Vector(10.0f, 10.0f)));
        const auto found = Expected().find(kind);
        const Outcome expected = found == Expected().end() ? Outcome::Refused : found->second;
        std::string message;
        Outcome outcome = Outcome::Immediate;
        try {
            EXPECT_EQ(1, brigade.ExecuteCommand(command.get()));
            // Skipped when ExecuteCommand throws, in which case the handler sets the outcome. A
            // pending command is the one sign that separates Store from Immediate, which works
            // because the brigade is new and has been given nothing before.
            outcome = brigade.GetPendingCommand() ? Outcome::Store : Outcome::Immediate;
        } catch (const RV3Exception& error) {
            outcome = Outcome::Refused;
            message = error.NarrowMessage();
        }
        // Compared as words, so a failure prints for example "store" against "refused" instead of
        // two numbers.
        EXPECT_STREQ(Name(expected), Name(outcome));
        if (outcome == Outcome::Store) {
            EXPECT_EQ(kind, brigade.GetPendingCommand()->GetCommandKind());
        } else if (kind == Kind::kDetachGenerals) {
            // This kind is missing from the table and so is expected to be refused, but it has a
            // message of its own and must be tested before the general refusal text below.
            EXPECT_EQ("Cannot call detach generals command when not in a container.", message);
        } else if (outcome == Outcome::Refused) {
            EXPECT_EQ("Unrecognized command given to a brigade. (" + name + ")", message);
        }
    }
}

TEST(brigadeexecute, ObjectOrdersAreStoredForALiveTargetAndConstructionOnlyOnBuildingsAndCities) {
    OrdersWorld world;
    RecordBrigade& rival = world.Make(world.Type(), RV3Vector(9.0f, 9.0f));
    rival.SetOwnFaction(1);
    OrdersCity& city = world.MakeObject<OrdersCity>(RV3Vector(2.0f, 9.0f));
    for (int32_t kind : {Kind::kCapture, Kind::kRescue, Kind::kSiege, Kind::kEnter, Kind::kSettle}) {
        SCOPED_TRACE(KVEntityCommandType::GetCommandName(kind));
        // A new brigade for each kind, so that the pending command read below can only come from
        // this order. The rival is shared, as it is only the target.
        RecordBrigade& brigade = world.Make(world.Type());
        auto command = world.Command(kind, KVTarget(rival.Ref()));
        EXPECT_EQ(1, brigade.ExecuteCommand(command.get()));
        ASSERT_NE(nullptr, brigade.GetPendingCommand());
        EXPECT_EQ(kind, brigade.GetPendingCommand()->GetCommandKind());
        // Of the five kinds, capture, rescue and siege must be stored with the interrupt variable,
        // while enter and settle must be stored without it. The comparison checks both directions.
        const bool interrupts = kind == Kind::kCapture || kind == Kind::kRescue || kind == Kind::kSiege;
        EXPECT_EQ(interrupts, brigade.GetPendingCommand()->HasVariable(Var::kInterrupt));
    }
    RecordBrigade& builder = world.Make(world.Type());
    auto onBrigade = world.Command(Kind::kConstruct, KVTarget(rival.Ref()));
    EXPECT_EQ("Construct/Dismantly command used on invalid object.",
              ThrownMessage([&] { builder.ExecuteCommand(onBrigade.get()); }));
    // The refusal must leave nothing behind: the same builder takes the next order, and a leftover
    // command here would make the check after it pass for the wrong reason.
    EXPECT_EQ(nullptr, builder.GetPendingCommand());

    auto onCity = world.Command(Kind::kConstruct, KVTarget(world.RefOf(city)));
    EXPECT_EQ(1, builder.ExecuteCommand(onCity.get()));
    ASSERT_NE(nullptr, builder.GetPendingCommand());
    EXPECT_FLOAT_EQ(0.01f, city.GetWalls()) << "work on the walls starts them";
    // The x part of a unit vector along an offset of 3 to the left and 1 in y: the length is
    // sqrt(9 + 1), so x is about -0.949.
    EXPECT_NEAR(-3.0f / std::sqrt(10.0f), builder.GetFacing().x, 1e-5f) << "the builder faces the city";
}

// The AI sends builders to a city's siege line: the line's dummy heads their row and is given the
// work, which its think hands on to the city for each builder settled in the row.
TEST(brigadeexecute, ASiegeLineHeadingARowOfBuildersHoldsTheWorkAndThinksWhileItDoes) {
    OrdersWorld world;
    OrdersCity& city = world.MakeObject<OrdersCity>(RV3Vector(2.0f, 9.0f));
    RV3LineSegment line;
    // The line is 10 long with its middle at (2, 13), which is where the builder is placed, 4 away
    // from the city at (2, 9).
    line.SetPoints(-3.0f, 13.0f, 7.0f, 13.0f);
    RecordBrigade& head = world.Make(world.Type(), RV3Vector(2.0f, 9.0f), 0);
    head.MakeSiegeDummy(RV3Vector(2.0f, 9.0f), nullptr, 0, &line);
    RecordBrigade& builder = world.Make(world.Type(), RV3Vector(2.0f, 13.0f));
    kvworldtest::LinkBrigades(head, KVBrigade::GroupLinkBack, builder);
    ASSERT_EQ(-1, head.GetSchedulerPriority()) << "a map's line is in no bin until it holds work";

    auto follow = world.Command(Kind::kConstruct, KVTarget(world.RefOf(city)));
    // The follower's order goes first, while the walls are still at 0. Given after the head's, it
    // could not be shown that the follower alone starts no work.
    EXPECT_EQ(1, builder.ExecuteCommand(follow.get()));
    EXPECT_EQ(nullptr, builder.GetPendingCommand()) << "a follower leaves the work to its head";
    EXPECT_FLOAT_EQ(0.0f, city.GetWalls());

    auto work = world.Command(Kind::kConstruct, KVTarget(world.RefOf(city)));
    EXPECT_EQ(1, head.ExecuteCommand(work.get()));
    ASSERT_NE(nullptr, head.GetPendingCommand()) << "the head of the row holds the work";
    EXPECT_EQ(Kind::kConstruct, head.GetPendingCommand()->GetCommandKind());
    EXPECT_FLOAT_EQ(0.01f, city.GetWalls());
    EXPECT_NE(-1, head.GetSchedulerPriority()) << "its think carries the row's work";

    // The line stays the city's when its row empties: the bins do not finish it as they finish an
    // emptied group's dummy.
    head.GetGroupLinks().ClearLink(KVBrigade::GroupLinkBack, 0);
    // The link is held on both sides, back from the head and front from the builder, so both ends
    // are cleared to take the row apart.
    builder.GetGroupLinks().ClearLink(KVBrigade::GroupLinkFront, 0);
    ASSERT_EQ(nullptr, head.GetFollower(0));
    EXPECT_FALSE(head.IsDoneForScheduler());
}

TEST(brigadeexecute, EveryCommandEvenARefusedOneEndsTheCampOfTheGroupAndInMeleeAddsTheSprint) {
    OrdersWorld world;
    RecordType& type = world.Type();
    RecordBrigade& head = world.Make(type);
    RecordBrigade& follower = world.Make(type);
    head.SetDummyFlag(true);
    kvworldtest::LinkBrigades(head, KVBrigade::GroupLinkNext, follower);
    head.SetCampedForTest(true);
    follower.SetCampedForTest(true);
    // Loot is one of the kinds a brigade does not recognise. Using it shows that the camp is
    // broken before the kind is looked at, and the order goes to the head alone, so the follower's
    // camp must end through the group.
    auto refused = world.Command(Kind::kLoot);
    EXPECT_NE("nothing raised", ThrownMessage([&] { head.ExecuteCommand(refused.get()); }));
    EXPECT_FALSE(head.IsCampedForTest());
    EXPECT_FALSE(follower.IsCampedForTest());

    RecordBrigade& fighter = world.Make(type);
    fighter.SetFlagBits(KVBrigade::kFlagInMelee);
    // The limit is exclusive: at exactly 0.05 no sprint is added, at 0.06 it is. The same fighter
    // serves both rounds, so SetSprint(false, ...) clears the running state along with setting the
    // stamina.
    for (float stamina : {0.05f, 0.06f}) {
        fighter.SetSprint(false, stamina);
        auto move = world.Command(Kind::kMove, KVTarget(RV3Vector(10.0f, 10.0f)));
        fighter.ExecuteCommand(move.get());
        // Read from the command the test handed in, not from the pending one: ExecuteCommand
        // writes the sprint variable into the caller's own object.
        EXPECT_EQ(stamina > 0.05f, move->HasVariable(Var::kSprint)) << stamina;
        EXPECT_EQ(stamina > 0.05f, fighter.IsRunningNow()) << "a sprinting move runs";
    }
}

TEST(brigadeexecute, AMoveGoesAtOnceWhenShortStoresWhenFarOrWithAPathAndIgnoresBlockedGround) {
    OrdersWorld world;
    RecordType& type = world.Type();
    RecordBrigade& brigade = world.Make(type);
    world.GiveFormation(brigade, 2.0f, 2.0f);
    auto water = world.Command(Kind::kMove, KVTarget(RV3Vector(1.5f, 2.5f)));
    EXPECT_EQ(1, brigade.ExecuteCommand(water.get()));
    EXPECT_EQ(nullptr, brigade.GetPendingCommand()) << "foot soldiers do not walk onto water";
    // The counter separates an ignored order from a short move. Both return 1 and leave nothing
    // pending, but only the move that is really made touches the move target.
    EXPECT_EQ(0, brigade.moveTargetUpdates);

    auto near = world.Command(Kind::kMove, KVTarget(RV3Vector(6.0f, 9.0f)));  // 2 away squared
    EXPECT_EQ(1, brigade.ExecuteCommand(near.get()));
    EXPECT_EQ(nullptr, brigade.GetPendingCommand());
    RV3Vector at;
    brigade.GetPosition2D(at);
    EXPECT_FLOAT_EQ(6.0f, at.x);
    EXPECT_FLOAT_EQ(9.0f, at.y);
    EXPECT_EQ(1, brigade.moveTargetUpdates);

    // Measured from (6, 9), where the short move above left the brigade: 2 squared plus 0 is 4.
    // The distance limit for moving at once thus lies between 2 and 4 squared, and reordering
    // these steps would change the distances.
    auto far = world.Command(Kind::kMove, KVTarget(RV3Vector(8.0f, 9.0f)));  // 4 away squared
    brigade.ExecuteCommand(far.get());
    ASSERT_NE(nullptr, brigade.GetPendingCommand());
    EXPECT_EQ(Kind::kMove, brigade.GetPendingCommand()->GetCommandKind());
    // Storing a move updates the move target as well, so the count rises for the far move just as
    // it did for the near one.
    EXPECT_EQ(2, brigade.moveTargetUpdates);
}

TEST(brigadeexecute, AFollowerIgnoresQueuedOrdersButTakesADropAtItsOwnFeet) {
    OrdersWorld world;
    RecordType& type = world.Type();
    RecordBrigade& head = world.Make(type);
    RecordBrigade& follower = world.Make(type, RV3Vector(6.0f, 8.0f));
    head.SetDummyFlag(true);
    kvworldtest::LinkBrigades(head, KVBrigade::GroupLinkBack, follower);
    ASSERT_TRUE(follower.HasGroupLink(0));
    for (int32_t kind : {Kind::kAttack, Kind::kMerge, Kind::kExecute, Kind::kMoveNear}) {
        auto command = world.Command(kind, KVTarget(RV3Vector(10.0f, 10.0f)));
        EXPECT_EQ(1, follower.ExecuteCommand(command.get()));
        EXPECT_EQ(nullptr, follower.GetPendingCommand()) << KVEntityCommandType::GetCommandName(kind);
    }
    auto drop = world.Command(Kind::kDropCargo, KVTarget(follower.Ref()));
    EXPECT_EQ(1, follower.ExecuteCommand(drop.get()));
    ASSERT_NE(nullptr, follower.GetPendingCommand());
    // The order named the follower itself as an object, yet it is stored with a point, the
    // follower's position at (6, 8). The drop is therefore tied to the ground and not to a brigade
    // that may move on.
    EXPECT_EQ(KVTarget::kKindPoint, follower.GetPendingCommand()->GetTarget().GetKind());
    EXPECT_FLOAT_EQ(6.0f, follower.GetPendingCommand()->GetTarget().GetPoint().x);
}

TEST(brigadeexecute, CargoMovesBetweenABrigadeAndItsContainerUpToLoadRoomAndStock) {
    OrdersWorld world;
    RecordType& porters = world.Type();
    porters.SetFlag("carrycargo", true);
    porters.SetConstant(KVBrigadeType::kCargoCapacityPerUnit, 4.0f);
    porters.SetBaseUnits(8);
    OrdersCity& city = world.MakeObject<OrdersCity>(RV3Vector(2.0f, 9.0f));
    city.capacity = 100.0f;
    // The load counts the 8 base units and not the 5 given here: 8 x 0.25 x 4 = 8. Counted from 5
    // it would be 5, and the first pickup below would end at 12 instead of 15.
    RecordBrigade& brigade = world.Make(porters, RV3Vector(5.0f, 8.0f), 5);  // a load: 8 (full) x 0.25 x 4
    brigade.capacity = 20.0f;
    city.AddContained(brigade.Ref());
    brigade.AddCargo(KVCmdObject::kCargoSupplies, 12.0f);
    city.AddCargo(KVCmdObject::kCargoSupplies, 95.0f);

    auto drop = world.Command(Kind::kDropCargo, KVTarget(world.RefOf(city)));
    brigade.ExecuteCommand(drop.get());
    // The smallest limit wins: the brigade has 12, a load is 8, but the city has room for only 100
    // - 95 = 5. So 5 move over and the brigade keeps 12 - 5 = 7.
    EXPECT_FLOAT_EQ(100.0f, city.GetCargo(KVCmdObject::kCargoSupplies)) << "only the room left";
    EXPECT_FLOAT_EQ(7.0f, brigade.GetCargo(KVCmdObject::kCargoSupplies));
    EXPECT_EQ(nullptr, brigade.GetPendingCommand());

    auto pickup = world.Command(Kind::kPickupCargo, KVTarget(world.RefOf(city)));
    brigade.ExecuteCommand(pickup.get());
    EXPECT_FLOAT_EQ(15.0f, brigade.GetCargo(KVCmdObject::kCargoSupplies)) << "one load";
    brigade.ExecuteCommand(pickup.get());
    // The second pickup is cut by the brigade's own room: 20 - 15 = 5 instead of a full load of 8.
    EXPECT_FLOAT_EQ(20.0f, brigade.GetCargo(KVCmdObject::kCargoSupplies)) << "up to its capacity";
    brigade.ExecuteCommand(pickup.get());
    EXPECT_FLOAT_EQ(20.0f, brigade.GetCargo(KVCmdObject::kCargoSupplies)) << "a full brigade takes nothing";
    // 100 - 8 - 5 - 0 = 87. Together with the brigade's 20 that makes 107, the same as the 12 + 95
    // at the start, so no cargo is made or lost on the way.
    EXPECT_FLOAT_EQ(87.0f, city.GetCargo(KVCmdObject::kCargoSupplies));
}

TEST(brigadeexecute, ASprintingOrderRunsWhenStoredExceptACampOrADropAtTheBrigadesFeet) {
    OrdersWorld world;
    RecordType& type = world.Type();
    // With a camp formation on the type a camp order is stored. Without one it would do nothing,
    // and the check for a pending command in the loop would fail for that case.
    type.SetFormation(FormationKind::Camp, world.formationType);
    struct Case {
        int32_t kind;
        bool    atOwnFeet;
        bool    runs;
    };
    const Case cases[] = {{Kind::kMove, false, true},      {Kind::kAttack, false, true},
                          {Kind::kCollectCorpses, false, true}, {Kind::kCamp, false, false},
                          {Kind::kDropCargo, true, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(KVEntityCommandType::GetCommandName(c.kind));
        RecordBrigade& brigade = world.Make(type);
        world.GiveFormation(brigade, 2.0f, 2.0f);
        auto command = world.Command(c.kind, c.atOwnFeet ? KVTarget(brigade.Ref()) : KVTarget(RV3Vector(10.0f, 10.0f)));
        command->SetIntVariable(Var::kSprint, 1);
        EXPECT_EQ(1, brigade.ExecuteCommand(command.get()));
        ASSERT_NE(nullptr, brigade.GetPendingCommand());
        EXPECT_EQ(c.runs, brigade.IsRunningNow());
    }
    // The type is shared with the brigades above, so this has to come after the loop: set earlier,
    // it would stop the cases that are expected to run.
    type.SetFlag("cansprint", false);
    RecordBrigade& slow = world.Make(type);
    auto attack = world.Command(Kind::kAttack, KVTarget(RV3Vector(10.0f, 10.0f)));
    attack->SetIntVariable(Var::kSprint, 1);
    slow.ExecuteCommand(attack.get());
    EXPECT_FALSE(slow.IsRunningNow()) << "a type that cannot sprint walks";
}

TEST(brigadeexecute, StopTakesAFollowerOutOfItsGroupUnlessTheWholeGroupIsSelected) {
    OrdersWorld world;
    RecordType& type = world.Type();
    RecordBrigade& head = world.Make(type);
    RecordBrigade& follower = world.Make(type, RV3Vector(5.0f, 6.5f));
    head.SetDummyFlag(true);
    kvworldtest::LinkBrigades(head, KVBrigade::GroupLinkBack, follower);
    follower.GetGroupLinks().SetFormation(
        KVBrigade::FormationSlotGroupTarget,
        std::make_unique<kvformationtest::SizedFormation>(world.formationType, 2.0f, 2.0f));
    head.Select();
    follower.Select();
    EXPECT_EQ(1, follower.ExecuteCommand(world.Command(Kind::kStop).get()));
    EXPECT_TRUE(follower.HasGroupLink(0)) << "the whole group is selected: it stays";
    // The head stays selected, so now only part of the group is. The same stop order that left the
    // link alone above takes the follower out this time.
    follower.Deselect();
    EXPECT_EQ(1, follower.ExecuteCommand(world.Command(Kind::kStop).get()));
    EXPECT_FALSE(follower.HasGroupLink(0));
    EXPECT_FALSE(follower.IsGrouped(0));
}

}  // namespace
