// Cargo and work orders on the scenario map: picking up and dropping at the transfer rate, a new
// bag pile laid down, piles set alight and put out, farms burnt and saved, camping, and building
// and pulling down with the workers and their engineering handed to the building's command.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "OrderScenarioWorld.h"
#include "platform/DebugOutput.h"

namespace {

using kvorderscenario::OrderBuilding;
using kvorderscenario::OrderFarm;
using kvorderscenario::OrderWorld;
using kvscenariotest::RecordBrigade;
using kvscenariotest::RecordType;
using kvworldtest::ThrownMessage;
using Kind = KVEntityCommandType::CommandKind;
using Var = KVEntityCommandType::KVCommandVariableType;
using Captive = KVBrigade::BrigadeCaptiveState;

using kvorderscenario::kField;
// Both constants serve as store numbers for GetCargo and SetCargoFor as well as naming the kind of
// pile a test lays down.
constexpr int32_t kSupplies = KVCmdObject::kCargoSupplies, kOre = KVCmdObject::kCargoOre;

// A pile as a saved game might bring one: of a cargo type no brigade has a store for.
struct StrangePile : kvworldtest::TestPile {
    // KVWorldObject is not a direct base here, so it can be initialised in this list only because
    // it is a virtual base. The most derived class constructs a virtual base itself, which is why
    // the app is passed twice.
    StrangePile(KVEntityCargoPileType* type, RV3App* app, float amount)
        : KVWorldObject(app), TestPile(type, app, amount) {}
    // The override wins over the supply type handed to the constructor, so the pile looks like
    // supplies in every respect but the cargo type the order asks for.
    int32_t GetCargoType() const override { return 2; }
};

// Sets the flag on the world's own type and returns that same object, so the reference must not
// outlive the world. Pass false to get brigades that may not carry.
RecordType& CarrierType(OrderWorld& world, bool carries = true) {
    RecordType& type = world.Type();
    type.SetFlag("carrycargo", carries);
    return type;
}

// Captures debug output for as long as the object lives. Capturing is switched through free
// functions and so is shared by the whole program: a second object inside the first one's scope
// would turn capturing off for both when it goes. The destructor also runs when an ASSERT leaves
// the test early, so later tests start with capturing off.
struct DebugLines {
    DebugLines() {
        plat::CaptureDebugOutput(true);
        // Lines left from an earlier capture would otherwise be counted by the tests that compare
        // the whole list.
        plat::ClearCapturedDebugOutput();
    }
    ~DebugLines() { plat::CaptureDebugOutput(false); }
    std::vector<std::string> Lines() const { return plat::CapturedDebugOutput(); }
};

TEST(workorders, APickupTakesCargoAtTheTransferRateIntoTheStoreOfThePilesKind) {
    struct Row {
        const char* what;
        bool        carries;
        Captive     state;
        int32_t     kind;
        float       inPile, freeSpace;
        float       moved;
        bool        kept;
    };
    // What moves is the least of three amounts: the rate times the time (10 x 0.05 = 0.5), what
    // the pile holds and the room left. A pile of 0.2 gives 0.2 and is then empty; room for 0.3
    // takes 0.3 and is then full. Either way the order ends within the same think. The last two
    // rows share a type without the carrying flag and differ only in the captive state.
    const Row rows[] = {
        {"a full think's worth", true, Captive::Normal, kSupplies, 100.0f, 50.0f, 0.5f, true},
        {"ore into the second store", true, Captive::Normal, kOre, 100.0f, 50.0f, 0.5f, true},
        {"the last of a pile", true, Captive::Normal, kSupplies, 0.2f, 5.0f, 0.2f, false},
        {"as much as there is room", true, Captive::Normal, kSupplies, 100.0f, 0.3f, 0.3f, false},
        {"a brigade that carries nothing", false, Captive::Normal, kSupplies, 100.0f, 50.0f, 0.0f, false},
        {"slaves carry all the same", false, Captive::Slave, kSupplies, 100.0f, 50.0f, 0.5f, true},
    };
    for (const Row& row : rows) {
        OrderWorld world;
        RecordBrigade& brigade = world.Brigade(CarrierType(world, row.carries), kField);
        brigade.SetCaptive(row.state);
        // The brigade starts with empty stores, so its capacity is also its free space.
        brigade.capacity = row.freeSpace;
        auto& pile = world.Pile(row.kind == kOre ? world.ore : world.supplies, kField, row.inPile);
        KVEntityCommand& order = world.Order(brigade, Kind::kPickupCargo, &pile);
        world.UpdateOrdersAlone({&brigade}, 0.05f);  // at 10 a day, 0.5 at most
        EXPECT_NEAR(row.moved, brigade.GetCargo(row.kind), 1e-5f) << row.what;
        EXPECT_NEAR(row.inPile - row.moved, pile.GetAmount(), 1e-5f) << row.what;
        // PendingKind gives -1 when no order is left. This is an ASSERT because the check below
        // reads through the order reference, which is meaningful only while the order is still
        // pending.
        ASSERT_EQ(row.kept ? Kind::kPickupCargo : -1, OrderWorld::PendingKind(brigade)) << row.what;
        if (row.kept) {
            // The order keeps its own count of what it has moved; after one think that equals the
            // cargo now in the store.
            EXPECT_NEAR(row.moved, order.GetFloatVariable(Var::kCargoAmount), 1e-5f) << row.what;
        }
    }
}

TEST(workorders, APileOfACargoTypeNoBrigadeCarriesEndsThePickup) {
    OrderWorld world;
    DebugLines debug;
    RecordBrigade& brigade = world.Brigade(CarrierType(world), kField);
    auto& pile = world.Register(*new StrangePile(&world.supplies.type, &world.session, 100.0f), kField, -1);
    // The pile lies exactly where the brigade stands, so distance cannot be what ends the order.
    pile.SetPlacement(kField, 0.0f);
    world.Order(brigade, Kind::kPickupCargo, &pile);
    world.UpdateOrdersAlone({&brigade}, 0.05f);
    EXPECT_EQ(-1, OrderWorld::PendingKind(brigade));
    EXPECT_FLOAT_EQ(100.0f, pile.GetAmount());
    EXPECT_FLOAT_EQ(0.0f, brigade.GetCargoTotal());
    // Only the number of lines is checked, not the wording: the refusal is reported once.
    EXPECT_EQ(1u, debug.Lines().size());
}

TEST(workorders, ADropOfAnyCargoGivesOnlySuppliesToASupplyPileAndOreWithNowhereToGoEndsTheOrder) {
    OrderWorld world;
    DebugLines debug;
    RecordBrigade& brigade = world.Brigade(CarrierType(world), kField);
    brigade.SetCargoFor(kSupplies, 1.0f);
    brigade.SetCargoFor(kOre, 1.0f);
    auto& pile = world.Pile(world.supplies, kField, 4.0f);
    KVEntityCommand& order = world.Order(brigade, Kind::kDropCargo, &pile);
    // With no cargo type named, both stores are open to the drop. This is what lets the test show
    // that ore is held back by the pile's kind and not by the order.
    order.SetIntVariable(Var::kCargoType, KVCmdObject::kCargoNone);

    world.UpdateOrdersAlone({&brigade}, 0.05f);  // five times the rate: 2.5 at most
    // The limit of 2.5 does not bite here: the brigade has 1 of supplies, so the pile goes from 4
    // to 5 and the store is emptied in one think.
    EXPECT_FLOAT_EQ(5.0f, pile.GetAmount());
    EXPECT_FLOAT_EQ(0.0f, brigade.GetCargo(kSupplies));
    EXPECT_FLOAT_EQ(1.0f, brigade.GetCargo(kOre)) << "ore goes onto no supply pile";
    ASSERT_EQ(Kind::kDropCargo, OrderWorld::PendingKind(brigade));
    EXPECT_EQ(KVTarget::kKindNone, order.GetTarget().GetKind()) << "the pile is off the order once it took all";

    // Left with ore and no target, the brigade would need an ore bag to lay down: there is none.
    order.SetTarget(KVTarget(RV3Vector(kField.x, kField.y + 1.0f)));
    world.UpdateOrdersAlone({&brigade}, 0.05f);
    EXPECT_EQ(-1, OrderWorld::PendingKind(brigade));
    EXPECT_FLOAT_EQ(1.0f, brigade.GetCargo(kOre));
    // The whole list is compared, and capturing began before the first think, so this also proves
    // that the earlier drop onto the supply pile logged nothing.
    EXPECT_EQ(std::vector<std::string>{"Cargo type beng dropped does not have a bag pile.\n"}, debug.Lines());
    // The list names the entities made for orders; it stays empty because the drop gave up before
    // making a pile.
    EXPECT_TRUE(world.orders.made.empty());
}

TEST(workorders, ADropWithoutATargetLaysABagPileDownAheadAndFillsIt) {
    OrderWorld world;
    RecordBrigade& brigade = world.Brigade(CarrierType(world), kField);
    // Facing along +y fixes what "ahead" means, so the new pile is expected at the same x and at y
    // + 0.5.
    brigade.SetFacingDirect(RV3Vector(0.0f, 1.0f));
    brigade.SetCargoFor(kSupplies, 3.0f);
    KVEntityCommand& order = world.Order(brigade, Kind::kDropCargo, nullptr);
    order.SetTarget(KVTarget(kField));

    // The first think only lays the pile and makes it the order's target. Moving cargo is left to
    // the thinks after it, so the store still holds all 3 at the end of this one.
    world.UpdateOrdersAlone({&brigade}, 0.05f);
    ASSERT_EQ(std::vector<std::string>{"supplybagpile"}, world.orders.made);
    // The cast gives null if the target is no cargo pile or if no object was set at all, so the
    // ASSERT after it covers both cases before the pile is used.
    auto* pile = dynamic_cast<KVEntityCargoPile*>(order.GetTarget().GetObject().Get());
    ASSERT_NE(nullptr, pile) << "the new pile is the order's target";
    EXPECT_NEAR(kField.x, pile->GetPosition().x, 1e-5f);
    EXPECT_NEAR(kField.y + 0.5f, pile->GetPosition().y, 1e-5f) << "half a step ahead";
    EXPECT_EQ(OrderWorld::kPlayer, pile->GetOwnFactionIndex());
    EXPECT_FLOAT_EQ(3.0f, brigade.GetCargo(kSupplies)) << "the pile is filled from the next think";

    // The 3 supplies go over in two thinks: 2.5, the most one think allows (5 x 10 x 0.05), then
    // the remaining 0.5. The order is still there after that and ends on the following think,
    // which finds the store empty.
    world.UpdateOrdersAlone({&brigade}, 0.05f);
    EXPECT_FLOAT_EQ(2.5f, pile->GetAmount());
    world.UpdateOrdersAlone({&brigade}, 0.05f);
    EXPECT_FLOAT_EQ(3.0f, pile->GetAmount());
    EXPECT_FLOAT_EQ(0.0f, brigade.GetCargo(kSupplies));
    world.UpdateOrdersAlone({&brigade}, 0.05f);
    EXPECT_EQ(-1, OrderWorld::PendingKind(brigade)) << "nothing left to drop";

    // From here no bag pile can be made, which turns the same drop into an error. The store was
    // emptied above and has to be filled again, or the order would simply end for want of cargo.
    world.orders.bagPiles = false;
    brigade.SetCargoFor(kSupplies, 3.0f);
    KVEntityCommand& again = world.Order(brigade, Kind::kDropCargo, nullptr);
    again.SetTarget(KVTarget(kField));
    // UpdateOrders is called directly on the brigade so that the exception reaches ThrownMessage,
    // which compares its text.
    EXPECT_EQ("Pile entity not found: cargopile, supplybagpile", ThrownMessage([&] { brigade.UpdateOrders(); }));
}

TEST(workorders, APileIsSetAlightOrPutOutByTheCampedMenOfTheGroup) {
    struct Row {
        const char* what;
        int32_t     kind;
        float       fire;
        bool        camped;
        bool        kept;
        int         change;  // the fire's direction
    };
    // Fire runs from 0 to 1, and an order ends when the pile is already at the end it works
    // towards: 1 for lighting, 0 for putting out. Men who are not camped keep their order but
    // leave the fire as it was.
    const Row rows[] = {
        {"lighting a cold pile", Kind::kDestroyCargo, 0.0f, true, true, +1},
        {"a pile burnt out", Kind::kDestroyCargo, 1.0f, true, false, 0},
        {"putting out a fire", Kind::kExtinguishCargo, 0.5f, true, true, -1},
        {"a pile not alight", Kind::kExtinguishCargo, 0.0f, true, false, 0},
        {"men on the march", Kind::kDestroyCargo, 0.0f, false, true, 0},
    };
    for (const Row& row : rows) {
        OrderWorld world;
        RecordBrigade& brigade = world.Brigade(world.Type(), kField);
        brigade.SetCamped(row.camped);
        auto& pile = world.Pile(world.supplies, kField, 10.0f);
        pile.SetFire(row.fire);
        world.Order(brigade, row.kind, &pile);
        world.UpdateOrdersAlone({&brigade}, 0.1f);
        EXPECT_EQ(row.kept ? row.kind : -1, OrderWorld::PendingKind(brigade)) << row.what;
        const float change = pile.GetFire() - row.fire;
        // Only the sign of the change is compared, so the row does not depend on how fast a fire
        // grows or dies.
        EXPECT_EQ(row.change, change > 0.0f ? 1 : change < 0.0f ? -1 : 0) << row.what;
    }
}

TEST(workorders, ARivalSetsThePlayersCropsAlightAndThePlayerIsToldThenTheFireIsPutOut) {
    OrderWorld world;
    kvorderstest::BoxScene scene;
    // The game holds a bare pointer to a scene on the stack. The scene is declared after the world
    // and so is destroyed before it, which is why the pointer is cleared on the last line. An
    // ASSERT added in between could return early and skip that.
    world.game.SetGameScene(&scene);
    KVTuning tuning = world.game.GetTuning();
    // Setting a farm alight now takes 1 unit of work, just what 10 men do in 0.1 day (10 x 0.1 =
    // 1), so a single think is enough.
    tuning.farmSetFireWork = 1.0f;
    world.game.SetTuning(tuning);
    auto& farm = world.Object<OrderFarm>(kField, OrderWorld::kPlayer);
    RecordBrigade& raiders = world.Brigade(world.Type(), kField, OrderWorld::kRivals);
    // Without this the men would hold their orders and do no work.
    raiders.SetCamped(true);

    // Putting out a farm that does not burn has nothing to do and ends at once, which leaves the
    // raiders free for the next order.
    world.Order(raiders, Kind::kExtinguishCrops, &farm);
    world.UpdateOrdersAlone({&raiders}, 0.1f);
    EXPECT_EQ(-1, OrderWorld::PendingKind(raiders)) << "nothing burns yet";

    world.Order(raiders, Kind::kBurnCrops, &farm);
    world.UpdateOrdersAlone({&raiders}, 0.1f);  // 10 men over 0.1 day: the whole of the work
    EXPECT_EQ(Kind::kBurnCrops, OrderWorld::PendingKind(raiders));
    EXPECT_TRUE(farm.IsBurning());
    // The alarm names the farm, once. The list is not cleared afterwards, so the count of 1
    // checked further down means that the farmers added nothing to it.
    EXPECT_EQ(std::vector<KVCmdObject*>{&farm}, world.attacks->attacked);

    RecordBrigade& farmers = world.Brigade(world.Type(), kField);
    farmers.SetCamped(true);
    world.Order(farmers, Kind::kExtinguishCrops, &farm);
    world.UpdateOrdersAlone({&farmers}, 0.1f);
    EXPECT_EQ(Kind::kExtinguishCrops, OrderWorld::PendingKind(farmers));
    EXPECT_EQ(1u, world.attacks->attacked.size()) << "the player's own men raise no alarm";
    world.game.SetGameScene(nullptr);
}

TEST(workorders, ACampLastsWhileTheBrigadeIsLeftInPeace) {
    struct Row {
        const char* what;
        bool        campFormation;
        float       hit;
        Captive     state;
        bool        kept;
    };
    // The first row is the one that lasts; each of the others changes a single condition from it,
    // so a failure points at that condition.
    const Row rows[] = {
        {"a quiet camp", true, 10.0f, Captive::Normal, true},
        {"hit a moment ago", true, 0.04f, Captive::Normal, false},
        {"routing", true, 10.0f, Captive::Routing, false},
        {"a type that cannot camp", false, 10.0f, Captive::Normal, false},
    };
    for (const Row& row : rows) {
        OrderWorld world;
        RecordType& type = world.Type();
        // A type can camp only if it has a formation for it; the last row leaves the formation
        // out.
        if (row.campFormation) type.SetFormation(FormationKind::Camp, world.formationType);
        RecordBrigade& brigade = world.Brigade(type, kField);
        world.GiveFormation(brigade, 2.0f, 1.0f);
        brigade.SetCamped(true);
        // Only the middle timer, the time since the last hit, differs between rows: 10 leaves the
        // camp alone, 0.04 is recent enough to break it up.
        brigade.SetTimers(10.0f, row.hit, 10.0f);
        brigade.SetCaptive(row.state);
        world.Order(brigade, Kind::kCamp, nullptr).SetTarget(KVTarget(kField));
        world.UpdateOrdersAlone({&brigade}, 0.01f);
        EXPECT_EQ(row.kept ? Kind::kCamp : -1, OrderWorld::PendingKind(brigade)) << row.what;
    }
}

TEST(workorders, BuildingWorkIsHandedToTheBuildingWithItsWorkersAndTheirEngineering) {
    for (const int32_t kind : {Kind::kConstruct, Kind::kDestruct}) {
        OrderWorld world;
        RecordType& type = world.Type();
        auto& building = world.Object<OrderBuilding>(kField, OrderWorld::kPlayer, 0.5f);
        RecordBrigade& brigade = world.Brigade(type, kField);
        RecordBrigade& follower = world.Brigade(type, RV3Vector(kField.x + 1.0f, kField.y), OrderWorld::kPlayer, 5);
        // The order goes to the first brigade and only that one is updated, so the follower's men
        // can be counted only by walking this link.
        kvworldtest::LinkBrigades(brigade, KVBrigade::GroupLinkNext, follower);
        // The two brigades get different skills, so the engineering has to be summed brigade by
        // brigade and not taken from the leader for everyone.
        brigade.SetSkills(0, 1);
        follower.SetSkills(0, 2);
        brigade.SetCamped(true);
        follower.SetCamped(true);
        world.Order(brigade, kind, &building);
        world.UpdateOrdersAlone({&brigade}, 0.1f);
        const std::string what = KVEntityCommandType::GetCommandName(kind);
        EXPECT_EQ(kind, OrderWorld::PendingKind(brigade)) << what;
        // The building runs a command of its own, of the same kind as the brigade's, and the
        // workers and engineering travel in its variables.
        const KVEntityCommand* running = building.GetRunningCommand();
        ASSERT_NE(nullptr, running) << what;
        EXPECT_EQ(kind, running->GetCommandKind()) << what;
        KVEntityCommand::VariableData workers{}, engineering{};
        ASSERT_TRUE(running->GetVariable(Var::kWorkRate, workers)) << what;
        ASSERT_TRUE(running->GetVariable(Var::kWorkBonus, engineering)) << what;
        // Ten men of the first brigade and five of the follower.
        EXPECT_EQ(15, workers.i) << what;
        const float summed = 10.0f * brigade.GetSkillTotal(3) + 5.0f * follower.GetSkillTotal(3);
        // Each brigade's skill total is weighted by its men, and the sum is rounded to the nearest
        // whole number, halves upwards, only once at the end. Rounding per brigade could give
        // another result.
        EXPECT_EQ(static_cast<int32_t>(std::floor(summed + 0.5f)), engineering.i) << what;
        EXPECT_TRUE(world.attacks->attacked.empty()) << what;
    }
}

// Workers sent to a site settle there once they stand where they were sent, as a camp does, and
// then work; workers still on their way do none, nor do workers who still count as arrived where
// their last order took them, away from the new site.
TEST(workorders, WorkersSettleAtTheSiteOnceArrivedAndOnlyThenWork) {
    struct Row {
        const char* what;
        bool        arrived;
        float       away;  // from the site, along the bank
        bool        works;
        bool        given = false;  // through the brigade's own ExecuteCommand, as a player gives it
    };
    // The last row is the trap: the brigade counts as arrived, but 20 away from the new site. It
    // must be given the order through ExecuteCommand, since that is where the old arrival has to
    // be dropped.
    const Row rows[] = {
        {"on the way", false, 0.0f, false},
        {"arrived at the site", true, 0.0f, true},
        {"arrived at the last order's goal", true, 20.0f, false, true},
    };
    for (const Row& row : rows) {
        OrderWorld world;
        RecordType& type = world.Type();
        auto& building = world.Object<OrderBuilding>(kField, OrderWorld::kPlayer, 0.5f);
        RecordBrigade& brigade = world.Brigade(type, RV3Vector(kField.x + row.away, kField.y));
        world.GiveFormation(brigade, 2.0f, 1.0f);
        // Arrival is set before the order is given, so that in the last row it belongs to the
        // previous goal. Set afterwards, it would claim arrival at the new site.
        brigade.SetArrived(row.arrived);
        if (row.given) world.Send(brigade, Kind::kConstruct, building);
        else world.Order(brigade, Kind::kConstruct, &building);
        world.UpdateOrdersAlone({&brigade}, 0.1f);
        // The order stays pending in every row; only whether work reaches the building differs.
        EXPECT_EQ(Kind::kConstruct, OrderWorld::PendingKind(brigade)) << row.what;
        EXPECT_EQ(row.works, building.GetRunningCommand() != nullptr) << row.what;
    }
}

// The kind of the target's running command: the work that reached it; -1 for none.
int32_t WorkOrderRunningKind(const KVCmdObject& target) {
    const KVEntityCommand* running = target.GetRunningCommand();
    return running ? running->GetCommandKind() : -1;
}

// Each work order as the player gives it, to a brigade standing 6 from its target (and so
// arrived where it stood): it walks there doing no work; where it was sent it settles, as a camp
// does, and only then does its work reach the target; a later order unsettles it.
TEST(workorders, AWorkOrderIsWorkedOnlyOnceTheBrigadeHasWalkedToItsTargetAndSettledThere) {
    struct Row {
        const char* what;
        int32_t     kind;
    };
    const Row rows[] = {
        {"burning an enemy's crops", Kind::kBurnCrops},
        {"putting out a farm's fire", Kind::kExtinguishCrops},
        {"setting a pile alight", Kind::kDestroyCargo},
        {"putting out a burning pile", Kind::kExtinguishCargo},
        {"capturing an enemy building", Kind::kCapture},
        {"building", Kind::kConstruct},
    };
    for (const Row& row : rows) {
        OrderWorld world;
        const RV3Vector start(kField.x, kField.y - 6.0f);
        kvscenariotest::WalkingBrigade& brigade = world.Walker(world.Type(), start, RV3Vector(0.0f, 1.0f));
        world.GiveFormation(brigade, 2.0f, 1.0f);
        brigade.SetOwnFaction(OrderWorld::kPlayer);
        KVCmdObject* target = nullptr;
        // Each target is put in a state that leaves the order something to do, or it would end at
        // once: crops not yet alight, a farm or pile already burning for the orders that put fires
        // out, an enemy building to capture, a half-finished one of the player's own to build.
        switch (row.kind) {
        case Kind::kBurnCrops: target = &world.Object<OrderFarm>(kField, OrderWorld::kRivals); break;
        case Kind::kExtinguishCrops: {
            auto& farm = world.Object<OrderFarm>(kField, OrderWorld::kPlayer);
            farm.SetBurnLevels(0.2f, 0.5f);
            target = &farm;
            break;
        }
        case Kind::kDestroyCargo:
        case Kind::kExtinguishCargo: {
            auto& pile = world.Pile(world.supplies, kField, 10.0f);
            pile.SetFire(row.kind == Kind::kExtinguishCargo ? 0.5f : 0.0f);
            target = &pile;
            break;
        }
        case Kind::kCapture: target = &world.Object<OrderBuilding>(kField, OrderWorld::kRivals, 1.0f); break;
        default: target = &world.Object<OrderBuilding>(kField, OrderWorld::kPlayer, 0.5f); break;
        }
        brigade.StampTime();
        world.TickBinsHeld({&brigade});
        // This is the premise of the test: the brigade counts as arrived before it is sent, so
        // work begun too early would show that the old arrival was carried over.
        ASSERT_TRUE(brigade.HasArrived()) << row.what << ": it stands where it was";

        world.Send(brigade, row.kind, *target);
        ASSERT_EQ(row.kind, OrderWorld::PendingKind(brigade)) << row.what;
        int tick = 0, settledOnTheWay = -1;
        // Ticks until the target runs a command of the ordered kind, for at most 300 ticks, so
        // that a brigade that never gets there fails the row and does not hang the test.
        for (; tick < 300 && WorkOrderRunningKind(*target) != row.kind; ++tick) {
            world.TickBinsHeld({&brigade});
            // Camping is noted only on ticks after which work has still not begun, and only the
            // first such tick is kept. Settling and starting work within one tick is therefore
            // allowed.
            if (WorkOrderRunningKind(*target) != row.kind && brigade.IsCampedForTest() && settledOnTheWay < 0)
                settledOnTheWay = tick;
        }
        EXPECT_EQ(-1, settledOnTheWay) << row.what << ": settled before its work began";
        if (WorkOrderRunningKind(*target) != row.kind) {
            ADD_FAILURE() << row.what << ": no work ever reached the target";
            continue;
        }
        EXPECT_TRUE(brigade.IsCampedForTest()) << row.what;
        EXPECT_TRUE(brigade.HasArrived()) << row.what;
        // The target is 6 from the start, so more than 4.5 covered means the brigade may stop a
        // little short of it but cannot have worked from where it stood.
        EXPECT_GT(brigade.Position().Distance(start), 4.5f) << row.what << ": worked from afar, tick " << tick;
        EXPECT_EQ(row.kind, OrderWorld::PendingKind(brigade)) << row.what;

        // Sent off again, it no longer counts as settled, on the way or where it stops.
        std::unique_ptr<KVEntityCommand> away = world.Command(Kind::kMove, KVTarget(start));
        // The brigade gets a bare pointer while "away" keeps ownership until the end of the row,
        // past the ticks below.
        brigade.ExecuteCommand(away.get());
        EXPECT_FALSE(brigade.IsCampedForTest()) << row.what;
        // The first check sees the order itself unsettle the brigade; these ticks give it the
        // chance to settle again wrongly while it marches.
        for (int step = 0; step < 5; ++step) world.TickBinsHeld({&brigade});
        EXPECT_FALSE(brigade.IsCampedForTest()) << row.what;
    }
}

// A group settles from its front: a member already in its place settles only once the brigade
// that holds the order stands where it was sent (settled earlier, it would drop out of the march).
TEST(workorders, AGroupAtWorkSettlesOnlyOnceTheBrigadeHoldingTheOrderHasArrived) {
    struct Row {
        bool leadArrived, followerArrived;
        bool leadSettled, followerSettled;
    };
    // The first row is the one the rule is about: the follower is in its place, yet neither
    // settles. In the second the leader settles alone, and the follower's lateness does not hold
    // it back.
    const Row rows[] = {
        {false, true, false, false},
        {true, false, true, false},
        {true, true, true, true},
    };
    for (const Row& row : rows) {
        OrderWorld world;
        auto& pile = world.Pile(world.supplies, kField, 10.0f);
        RecordBrigade& lead = world.Brigade(world.Type(), kField);
        RecordBrigade& follower = world.Brigade(world.Type(), RV3Vector(kField.x + 1.0f, kField.y));
        kvworldtest::LinkBrigades(lead, KVBrigade::GroupLinkNext, follower);
        lead.SetArrived(row.leadArrived);
        follower.SetArrived(row.followerArrived);
        world.Order(lead, Kind::kDestroyCargo, &pile);
        // Only the leader is updated, so whatever happens to the follower comes through the group
        // link.
        world.UpdateOrdersAlone({&lead}, 0.1f);
        const std::string what = std::string("lead ") + (row.leadArrived ? "arrived" : "on its way") + ", follower " +
                                 (row.followerArrived ? "in its place" : "on its way");
        EXPECT_EQ(row.leadSettled, lead.IsCampedForTest()) << what;
        EXPECT_EQ(row.followerSettled, follower.IsCampedForTest()) << what;
        // The fire follows the leader alone: in the second row it is lit although the follower has
        // not settled.
        EXPECT_EQ(row.leadSettled, pile.GetFire() > 0.0f) << what;
    }
}

TEST(workorders, AnEnemyOutpostIsTakenByBuildingOnItAndAnEnemyBuildingMayBePulledDownOnlyOnceRuined) {
    struct Row {
        const char* what;
        int32_t     kind;
        bool        outpost;
        float       stage;
        bool        kept;
        bool        captured;
    };
    // A stage of 0 is a ruin. An outpost may be built on or pulled down while it still stands, at
    // 0.6, but only building captures it. An enemy building that is no outpost refuses
    // construction even at 0, and demolition at 0.5, while at 0 it may be pulled down.
    const Row rows[] = {
        {"building on an enemy outpost", Kind::kConstruct, true, 0.6f, true, true},
        {"building on an enemy farmhouse", Kind::kConstruct, false, 0.0f, false, false},
        {"pulling down a standing enemy building", Kind::kDestruct, false, 0.5f, false, false},
        {"pulling down enemy ruins", Kind::kDestruct, false, 0.0f, true, false},
        {"pulling down an enemy outpost", Kind::kDestruct, true, 0.6f, true, false},
    };
    for (const Row& row : rows) {
        OrderWorld world;
        auto& building = world.Object<OrderBuilding>(kField, OrderWorld::kRivals, row.stage);
        building.outpost = row.outpost;
        RecordBrigade& brigade = world.Brigade(world.Type(), kField);
        brigade.SetCamped(true);
        world.Order(brigade, row.kind, &building);
        world.UpdateOrdersAlone({&brigade}, 0.1f);
        EXPECT_EQ(row.kept ? row.kind : -1, OrderWorld::PendingKind(brigade)) << row.what;
        EXPECT_EQ(row.captured, !building.captures.empty()) << row.what;
        if (row.captured) {
            // The first part of a recorded capture is the faction that took the building, here
            // that of the brigade doing the work.
            EXPECT_EQ(OrderWorld::kPlayer, building.captures.front().first) << row.what;
        }
    }
    // The player hears of his building being pulled down by a rival.
    OrderWorld world;
    auto& building = world.Object<OrderBuilding>(kField, OrderWorld::kPlayer, 0.5f);
    RecordBrigade& rivals = world.Brigade(world.Type(), kField, OrderWorld::kRivals);
    // The building stands at 0.5, and to the rivals it is an enemy one: were it no outpost, the
    // order would be refused as in the third row and no alarm would be raised.
    building.outpost = true;
    rivals.SetCamped(true);
    world.Order(rivals, Kind::kDestruct, &building);
    world.UpdateOrdersAlone({&rivals}, 0.1f);
    EXPECT_EQ(std::vector<KVCmdObject*>{&building}, world.attacks->attacked);
}

}  // namespace
