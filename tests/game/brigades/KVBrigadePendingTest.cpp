/*
 * Runs brigades through single update steps in a small orders world and checks what becomes of
 * their orders, enemies, generals and passengers. The order scenarios hand a brigade a command,
 * update it and read back the pending kind, where -1 means the order has ended. The enemy
 * scenarios share a fixture that enters its brigades on their sight patches before the update
 * searches for a foe. Captured debug output and the world's recorded events are shared state, so a
 * scenario clears them before it compares.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../../support/ScopedValue.h"
#include "OrdersTestSupport.h"
#include "game/world/KVSessionConstants.h"
#include "platform/DebugOutput.h"

namespace {

using kvorderstest::OrdersCity;
using kvorderstest::OrdersWorld;
using kvorderstest::RecordBrigade;
using kvorderstest::RecordType;
using kvworldtest::ThrownMessage;
using Kind = KVEntityCommandType::CommandKind;
using Var = KVEntityCommandType::KVCommandVariableType;
using Captive = KVBrigade::BrigadeCaptiveState;
using Subclass = KVBrigadeType::Subclass;

// No pending command reads as -1, so one comparison covers both a dropped and a kept order without
// touching a null pointer.
int32_t PendingKind(const KVBrigade& brigade) {
    return brigade.GetPendingCommand() ? brigade.GetPendingCommand()->GetCommandKind() : -1;
}

void SetDirection(KVEntityCommand& command, const RV3Vector& direction) {
    KVEntityCommand::VariableData value{};
    value.point[0] = direction.x;
    value.point[1] = direction.y;
    command.SetVariable(Var::kDir, value);
}

TEST(brigadepending, SplitAndRecruitOrdersThatCannotBeCarriedOutAreDroppedWithANote) {
    OrdersWorld world;
    RecordBrigade& brigade = world.Make(world.Type());
    // Capture is a global switch, cleared first so that just these two orders' lines are compared.
    // The checks before the switch-off are EXPECTs, which do not return early, so a failure still
    // reaches it.
    plat::CaptureDebugOutput(true);
    plat::ClearCapturedDebugOutput();
    for (int32_t kind : {Kind::kSplit, Kind::kRecruit}) {
        world.Pend(brigade, kind, KVTarget(RV3Vector(9.0f, 9.0f)));
        brigade.UpdateOrders();
        EXPECT_EQ(-1, PendingKind(brigade)) << KVEntityCommandType::GetCommandName(kind);
    }
    EXPECT_EQ((std::vector<std::string>{"We shouldn't be calling the 'split' function.\n",
                                        "We shouldn't be calling the 'recruit' function.\n"}),
              plat::CapturedDebugOutput());
    plat::CaptureDebugOutput(false);
}

TEST(brigadepending, OrdersThatNoLongerStandAreDroppedAndKindsWithoutAHandlerWait) {
    OrdersWorld world;
    RecordType& type = world.Type();
    RecordBrigade& head = world.Make(type);
    RecordBrigade& follower = world.Make(type);
    // The dummy flag marks the head of a group. The order goes straight to the follower linked
    // behind it, which drops it.
    head.SetDummyFlag(true);
    kvworldtest::LinkBrigades(head, KVBrigade::GroupLinkBack, follower);
    world.Pend(follower, Kind::kMove, KVTarget(RV3Vector(9.0f, 9.0f)));
    follower.UpdateOrders();
    EXPECT_EQ(-1, PendingKind(follower)) << "a follower never keeps its own order";

    // The last argument is the number of units. With 0 an ordinary brigade loses its order, while
    // a flagged group head keeps the same one.
    RecordBrigade& empty = world.Make(type, RV3Vector(5.0f, 8.0f), 0);
    world.Pend(empty, Kind::kMove, KVTarget(RV3Vector(9.0f, 9.0f)));
    empty.UpdateOrders();
    EXPECT_EQ(-1, PendingKind(empty));
    RecordBrigade& leader = world.Make(type, RV3Vector(5.0f, 8.0f), 0);
    leader.SetDummyFlag(true);
    world.Pend(leader, Kind::kMove, KVTarget(RV3Vector(9.0f, 9.0f)));
    leader.UpdateOrders();
    EXPECT_EQ(Kind::kMove, PendingKind(leader)) << "a group head without units keeps it";

    RecordBrigade& brigade = world.Make(type);
    world.Pend(brigade, Kind::kMove, KVTarget());
    brigade.UpdateOrders();
    EXPECT_EQ(-1, PendingKind(brigade)) << "an order without a target";
    // Kinds without a handler of their own wait; those with one are shown by their own scenarios.
    for (int32_t kind : {Kind::kHarvestCrops, Kind::kBribe, Kind::kRansom, Kind::kLoot, Kind::kRescue}) {
        // The previous kind is still pending here, so reading the new one shows that it replaced
        // the old and that the update left it alone.
        world.Pend(brigade, kind, KVTarget(RV3Vector(9.0f, 9.0f)));
        brigade.UpdateOrders();
        EXPECT_EQ(kind, PendingKind(brigade)) << KVEntityCommandType::GetCommandName(kind);
    }
    world.Pend(brigade, Kind::kCampBreak, KVTarget(RV3Vector(9.0f, 9.0f)));
    brigade.UpdateOrders();
    EXPECT_EQ(-1, PendingKind(brigade));

    OrdersCity& city = world.MakeObject<OrdersCity>(RV3Vector(2.0f, 9.0f));
    RecordBrigade& inside = world.Make(type);
    city.AddContained(inside.Ref());
    world.Pend(brigade, Kind::kMoveNear, KVTarget(inside.Ref()));
    brigade.UpdateOrders();
    EXPECT_EQ(-1, PendingKind(brigade)) << "its target went into a container";
}

TEST(brigadepending, AMoveArrivesWithinAThousandthSquaredAndTurnsToItsDirection) {
    OrdersWorld world;
    RecordBrigade& brigade = world.Make(world.Type());
    brigade.SetSprint(true, 1.0f);
    struct Case {
        float offset;
        bool  arrives;
    };
    // The squared distance is held against 0.001: 0.04 gives 0.0016 and the move goes on, 0.02
    // gives 0.0004 and it has arrived. The far case must come first, because both share one
    // brigade and an arrival stops its running and turns it to x 1.
    for (const Case& c : {Case{0.04f, false}, Case{0.02f, true}}) {
        SCOPED_TRACE(c.offset);
        auto move = world.Command(Kind::kMove, KVTarget(RV3Vector(5.0f + c.offset, 8.0f)));
        SetDirection(*move, RV3Vector(1.0f, 0.0f));
        // release gives up the test's hold on the command, leaving move empty, and the brigade has
        // it from here on.
        brigade.SetPendingCommand(move.release());
        brigade.UpdateOrders();
        EXPECT_EQ(c.arrives ? -1 : Kind::kMove, PendingKind(brigade));
        EXPECT_EQ(!c.arrives, brigade.IsRunningNow());
        EXPECT_FLOAT_EQ(c.arrives ? 1.0f : 0.0f, brigade.GetFacing().x);
    }
}

TEST(brigadepending, AWaitingCommandIsTakenOnlyOnceTheBrigadeStandsStill) {
    OrdersWorld world;
    RecordBrigade& brigade = world.Make(world.Type());
    // The brigade stands at 5, 8, so this goal means it is under way and the queue is left alone.
    // Once the goal is its own place, the next update moves the command from the queue to pending.
    brigade.SetGoal(RV3Vector(9.0f, 9.0f));
    brigade.GetQueuedCommands().push_back(world.Command(Kind::kMove, KVTarget(RV3Vector(9.0f, 10.0f))));
    brigade.UpdateOrders();
    EXPECT_EQ(1u, brigade.GetQueuedCommands().size()) << "still on its way";
    brigade.SetGoal(RV3Vector(5.0f, 8.0f));
    brigade.UpdateOrders();
    EXPECT_TRUE(brigade.GetQueuedCommands().empty());
    EXPECT_EQ(Kind::kMove, PendingKind(brigade));
}

TEST(brigadepending, ABrigadeInACityLeavesItForAnOrderOutsideAndAFailedExitNamesBoth) {
    OrdersWorld world;
    RecordBrigade& brigade = world.Make(world.Type());
    brigade.displayName = L"Hoplites";
    world.GiveFormation(brigade, 2.0f, 2.0f);
    OrdersCity& city = world.MakeObject<OrdersCity>(RV3Vector(5.0f, 9.0f));
    // The exit is given as point, direction, width and gate. The order's target lies outside, so
    // the update has to bring the brigade out first.
    city.exit = {RV3Vector(7.0f, 9.0f), RV3Vector(1.0f, 0.0f), 3.0f, 0};
    city.AddContained(brigade.Ref());
    world.Pend(brigade, Kind::kMove, KVTarget(RV3Vector(9.0f, 9.0f)));
    brigade.UpdateOrders();
    EXPECT_FALSE(brigade.GetContainer().IsValid());
    ASSERT_EQ(1u, city.asked.size());
    EXPECT_FLOAT_EQ(9.0f, city.asked[0].first.x) << "toward the order's target";

    RecordBrigade& other = world.Make(world.Type());
    other.displayName = L"Archers";
    world.GiveFormation(other, 2.0f, 2.0f);
    city.exit.point = RV3Vector(40.0f, 40.0f);
    city.AddContained(other.Ref());
    world.Pend(other, Kind::kMove, KVTarget(RV3Vector(9.0f, 9.0f)));
    // Ids are given out at run time, so the expected text is built from them. Its first part names
    // the unit, command and container, its second the step that failed and the point without a
    // region.
    const std::string id = std::to_string(other.GetID()), cityId = std::to_string(city.GetID());
    EXPECT_EQ("Error exiting container. Unit: " + id + ", Archers, Command: order, Container: " + cityId +
                  ", \nError brigade (" + id + ", Archers) exiting container (" + cityId +
                  ", ). No region found at 40.00, 40.00.",
              ThrownMessage([&] { other.UpdateOrders(); }));
    EXPECT_EQ(&city, other.GetContainer().Get());
}

// Gives each scenario one brigade and a way to set rivals around it. The enemy search goes by
// sight patches, so the constructor and Rival both pass their brigade through See once it has its
// place.
class BrigadeEnemyTest : public ::testing::Test {
protected:
    BrigadeEnemyTest() : brigade(world.Make(type)) { See(brigade); }
    RecordBrigade& Rival(const RV3Vector& at, int32_t faction = 1) {
        RecordBrigade& rival = world.Make(type, at);
        rival.SetOwnFaction(faction);
        rival.SetFogFlags(false, true);
        See(rival);
        return rival;
    }
    static void See(KVBrigade& b) {
        RV3Vector at;
        b.GetPosition2D(at);
        b.UpdateSightPatches(at.x, at.y, false);
    }

    // Members are built in the order they are declared. type is asked of world and brigade is made
    // from both, so swapping these lines would use a member before it exists.
    OrdersWorld       world;
    RecordType&       type = world.Type();
    RecordBrigade&    brigade;
};

TEST_F(BrigadeEnemyTest, TheNearestHostileBrigadeOnItsPatchesBecomesTheEnemyAndIsNearWithin3_3) {
    // From 5, 8 the distances are 0.5 to its own side, 1 to the hidden one, 3.2 to near and 5 to
    // far. The two closest are passed over, so near is chosen, and 3.2 is within 3.3.
    Rival(RV3Vector(5.5f, 8.0f), 0);                   // its own side
    RecordBrigade& hidden = Rival(RV3Vector(5.0f, 9.0f));
    hidden.SetFogFlags(true, true);
    RecordBrigade& far = Rival(RV3Vector(10.0f, 8.0f));  // 5 away
    RecordBrigade& near = Rival(RV3Vector(5.0f, 11.2f));  // 3.2 away
    kvworldtest::SetFrameAge(brigade, 0.2f);
    brigade.UpdateEnemy();
    EXPECT_EQ(&near, brigade.GetEnemy().Get());
    EXPECT_TRUE(brigade.IsEnemyNear());
    EXPECT_NEAR(1.0f, brigade.GetEnemyDirection().y, 1e-5f) << "it turns to the enemy";

    // It is still closer than far at 5, so the enemy stays the same and just the near flag falls:
    // the limit decides the flag, not the choice.
    near.PlaceAt(RV3Vector(5.0f, 11.4f));  // 3.4 away: the nearer, but not near
    kvworldtest::SetFrameAge(brigade, 0.2f);
    brigade.UpdateEnemy();
    EXPECT_EQ(&near, brigade.GetEnemy().Get());
    EXPECT_FALSE(brigade.IsEnemyNear());
    (void)far;
}

TEST_F(BrigadeEnemyTest, ContactsAgeOutAfterADayForAttackersAndHalfADayForTargets) {
    RecordBrigade& a = Rival(RV3Vector(1.0f, 10.0f));
    RecordBrigade& b = Rival(RV3Vector(2.0f, 10.0f));
    kvworldtest::SetFrameAge(brigade, 2.0f);
    // For attackers the limit is one day, so 1.2 goes and 0.8 stays; for targets it is half a day,
    // so 0.6 goes and 0.4 stays. Thus a leaves both lists and b remains in both.
    const float today = world.game.GetGameDay();
    brigade.AddAttackerContact(a.Ref(), today - 1.2f);
    brigade.AddAttackerContact(b.Ref(), today - 0.8f);
    brigade.AddTargetContact(a.Ref(), today - 0.6f);
    brigade.AddTargetContact(b.Ref(), today - 0.4f);
    brigade.UpdateEnemy();
    EXPECT_EQ(1u, brigade.GetAttackerContacts().size());
    EXPECT_EQ(1u, brigade.GetAttackerContacts().count(b.GetID()));
    EXPECT_EQ(1u, brigade.GetTargetContacts().size());
    EXPECT_EQ(1u, brigade.GetTargetContacts().count(b.GetID()));

    OrdersCity& city = world.MakeObject<OrdersCity>(RV3Vector(2.0f, 9.0f));
    city.AddContained(brigade.Ref());
    brigade.UpdateEnemy();
    EXPECT_TRUE(brigade.GetAttackerContacts().empty()) << "inside a container it forgets them";
    EXPECT_TRUE(brigade.GetTargetContacts().empty());
}

TEST_F(BrigadeEnemyTest, TheRouteHomeIsDroppedWhenAStepChangedSidesAndItsDayIsStamped) {
    // The step belongs to faction 1 from the start and so stands for a place that was friendly
    // when the route was laid.
    RecordBrigade& step = Rival(RV3Vector(1.0f, 10.0f));
    brigade.SetPathHome(step.Ref());
    kvworldtest::SetFrameAge(brigade, 1.0f);
    brigade.UpdateHomeRoute();
    EXPECT_TRUE(brigade.GetPathHome().empty());
    EXPECT_FLOAT_EQ(-1.0f, brigade.GetPathHomeCost());
    EXPECT_FLOAT_EQ(world.game.GetGameDay(), brigade.GetHomeRouteDayForTest());
}

TEST(brigadegenerals, ALeavingGeneralTakesHisUnitBackAndAMismatchRaisesBeforeAnyUnitMoves) {
    OrdersWorld world;
    RecordType& type = world.Type();
    RecordType& generals = world.Type(Subclass::General);
    KVEntityUnitType spearman(nullptr, nullptr), captain(nullptr, nullptr);
    RecordBrigade& host = world.Make(type, RV3Vector(6.0f, 9.0f), 0);
    host.AddUnitType(&spearman);
    RecordBrigade& general = world.Make(generals, RV3Vector(1.0f, 7.0f), 0);
    general.AddUnitType(&captain);
    // Taking the general in puts his captain beside the spearman, which is why the host counts 2
    // units below. The host then enters a city, to show later that the general leaves and the host
    // does not.
    host.AddContained(general.Ref());
    OrdersCity& city = world.MakeObject<OrdersCity>(RV3Vector(2.0f, 9.0f));
    city.AddContained(host.Ref());

    // Only the host is flagged as cached, so the two disagree. The check comes before the units
    // move: after the throw both are still in the host and the general is still inside.
    host.SetCachedFlag();
    EXPECT_EQ("Error removing general from brigade. General and brigade cache status doesn't match.",
              ThrownMessage([&] { host.RemoveContained(general.GetID()); }));
    EXPECT_EQ(2u, host.GetUnits().size()) << "nothing moved";
    EXPECT_EQ(&host, general.GetContainer().Get());
    host.SetFlags(host.GetFlags() & ~KVBrigade::kFlagUnitsCached);

    host.RemoveContained(general.GetID());
    EXPECT_EQ(1u, host.GetUnits().size());
    EXPECT_EQ(&spearman, host.GetUnits().front().type);
    EXPECT_FALSE(general.GetContainer().IsValid());
    RV3Vector at;
    general.GetPosition2D(at);
    // The general was made at x 1, the city is at 2 and the host at 6, so this value can be told
    // from the other two places.
    EXPECT_FLOAT_EQ(6.0f, at.x) << "an uncached general stands where the host stood";
    EXPECT_EQ(&city, host.GetContainer().Get());
}

TEST(brigadegenerals, ReleasedPassengersTakeTheCarriersStaminaAndMoraleButAGeneralKeepsHisMorale) {
    OrdersWorld world;
    RecordType& ships = world.Type(Subclass::Trireme);
    ships.SetFlag("waterunit", true);
    RecordType& generals = world.Type(Subclass::General);
    RecordBrigade& ship = world.Make(ships);
    ship.SetSprint(false, 0.3f);
    // The ship's 0.4 differs from the general's 0.9, so the checks can tell a morale taken over
    // from one that was kept.
    ship.SetMorale(0.4f);
    RecordBrigade& troops = world.Make(world.Type());
    RecordBrigade& general = world.Make(generals);
    general.SetMorale(0.9f);
    ship.AddContained(troops.Ref());
    ship.AddContained(general.Ref());
    world.Pend(ship, Kind::kMove, KVTarget(RV3Vector(9.0f, 9.0f)));
    std::vector<KVBrigade::BrigadeRef> released;
    ship.ReleaseContents(released);
    ASSERT_EQ(2u, released.size());
    EXPECT_EQ(&troops, released[0].Get());
    EXPECT_TRUE(ship.GetContents().empty());
    EXPECT_EQ(-1, PendingKind(ship));
    EXPECT_FLOAT_EQ(0.4f, troops.GetMorale());
    EXPECT_FLOAT_EQ(0.9f, general.GetMorale());
    EXPECT_FALSE(troops.GetContainer().IsValid());
}

}  // namespace

namespace {

// A ship's group that cannot land on a shore with room for one of its three: the player is told,
// and the group sails on to the point; the computer's are not told.
TEST(brigadepending, AGroupThatFindsNoRoomToLandTellsThePlayerAndSailsOn) {
    OrdersWorld world;
    world.events->gameScene = true;
    // A shore 2 wide above a strip of land, linked to it along z 4.
    KVWorldPatch& home = *world.game.GetRegionIndex().GetWorldPatches().begin()->second;
    KVPathRegion& shore = world.AddRegion(500, 0x03, kvtest::NavigationWorld::Square(6.0f, 4.0f, 8.0f, 6.0f), home);
    KVPathRegion& land = world.AddRegion(501, 0x01, kvtest::NavigationWorld::Square(6.0f, 3.0f, 8.0f, 4.0f), home);
    // The squares share the side from 6, 4 to 8, 4, which is edge 0 of the shore and edge 2 of the
    // land. An edge names just its own neighbour, so the link is set from both sides.
    shore.GetEdge(0)->neighbour = &land;
    land.GetEdge(2)->neighbour = &shore;
    RecordType& ships = world.Type();
    ships.SetFlag("waterunit", true);
    struct Case {
        const char* what;
        int32_t     faction;
        // Serves both as the number of captions and as the length of the expected error list: 1
        // gives a list of one code, 0 an empty one.
        size_t      told;
    } cases[] = {{"the player's", 0, 1}, {"the computer's", 1, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        world.events->captions.clear();
        world.events->commandErrors.clear();
        RecordBrigade& head = world.Make(ships, RV3Vector(7.0f, 8.0f));
        head.SetDummyFlag(true);
        head.SetOwnFaction(c.faction);
        RecordBrigade* last = &head;
        for (int i = 0; i < 3; ++i) {
            RecordBrigade& member = world.Make(world.Type(), RV3Vector(7.0f, 8.0f));
            member.SetOwnFaction(c.faction);
            kvworldtest::LinkBrigades(*last, KVBrigade::GroupLinkBack, member);
            last = &member;
        }
        world.Pend(head, Kind::kMove, KVTarget(RV3Vector(7.0f, 5.0f)));
        head.UpdateOrders();
        EXPECT_EQ(Kind::kMove, PendingKind(head)) << "the group sails on";
        // The order itself remembers the attempt, so the second update below adds no further
        // error.
        EXPECT_TRUE(head.GetPendingCommand()->HasVariable(Var::kAttemptedLanding));
        EXPECT_EQ(c.told, world.events->captions.size());
        EXPECT_EQ(std::vector<int32_t>(c.told, KVEntityCommandType::kErrInsufficientlandingspace), world.events->commandErrors);
        head.UpdateOrders();
        EXPECT_EQ(c.told, world.events->commandErrors.size()) << "tried once";
    }
}

// A path search that finds no way ends the order it was for, and the player hears of it, the
// computer does not. A search still running keeps the order.
TEST(brigadepending, ASearchThatFindsNoWayDropsTheOrderAndTellsThePlayer) {
    OrdersWorld world;
    world.events->gameScene = true;
    // Declared after the world, this search is destroyed before it. Clearing the brigades at the
    // end makes them let go of it while it still exists.
    KVPathSearch running(nullptr);
    RecordBrigade& waiting = world.Make(world.Type());
    waiting.QueueSearch(running);
    world.Pend(waiting, Kind::kMove, KVTarget(RV3Vector(9.0f, 9.0f)));
    // The qualified call runs KVMobileObject's own Think and not an override, so the result comes
    // from the base class.
    waiting.KVMobileObject::Think();
    EXPECT_EQ(Kind::kMove, PendingKind(waiting)) << "still searching";

    struct Case {
        const char* what;
        int32_t     faction;
        size_t      told;
    } cases[] = {{"the player's", 0, 1}, {"the computer's", 1, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        world.events->captions.clear();
        world.events->commandErrors.clear();
        // Its state is set by hand, so no real search has to run. It lives for one pass, and the
        // empty list checked below shows that the brigade has let go of it by then.
        KVPathSearch failed(nullptr);
        failed.state = KVPathSearch::kFinished;
        failed.failed = true;
        RecordBrigade& lost = world.Make(world.Type());
        lost.SetOwnFaction(c.faction);
        lost.QueueSearch(failed);
        world.Pend(lost, Kind::kMove, KVTarget(RV3Vector(9.0f, 9.0f)));
        lost.KVMobileObject::Think();
        EXPECT_EQ(-1, PendingKind(lost));
        EXPECT_EQ(c.told, world.events->captions.size());
        EXPECT_EQ(std::vector<int32_t>(c.told, KVEntityCommandType::kErrPathnotfound), world.events->commandErrors);
        EXPECT_TRUE(lost.GetPendingSearches().empty());
    }
    world.game.GetBrigades().Clear();  // they let their searches go
}

}  // namespace
