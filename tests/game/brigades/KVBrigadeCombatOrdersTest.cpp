// Hostile orders on the scenario map: when an attack stands, a catapult's bombardment of a city,
// a routing target run down, disabling a catapult, capture and execution by the work they add,
// and the siege of a walled city.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "OrderScenarioWorld.h"

namespace {

using kvorderscenario::OrderBuilding;
using kvorderscenario::OrderWorld;
using kvscenariotest::RecordBrigade;
using kvscenariotest::RecordType;
using Kind = KVEntityCommandType::CommandKind;
using Var = KVEntityCommandType::KVCommandVariableType;
using Captive = KVBrigade::BrigadeCaptiveState;
using Subclass = KVBrigadeType::Subclass;

using kvorderscenario::kField;

TEST(combatorders, AnAttackStandsWhileTheAttackerHasMoraleAndTheTargetIsAnEnemy) {
    // The kept field says whether the order is still pending after one update. PendingKind gives
    // -1 for a brigade without an order, so a dropped order is compared with -1.
    struct Row {
        const char* what;
        int32_t     kind;
        float       morale;
        int32_t     targetFaction;
        bool        kept;
    };
    const Row rows[] = {
        {"ranged fire goes on without morale", Kind::kAttackRange, 0.0f, OrderWorld::kRivals, true},
        {"a charge does not", Kind::kAttack, 0.0f, OrderWorld::kRivals, false},
        {"nor does a swarm", Kind::kSwarm, 0.0f, OrderWorld::kRivals, false},
        {"an attack on its own side", Kind::kAttack, 1.0f, OrderWorld::kPlayer, false},
        {"an attack on a rival", Kind::kAttack, 1.0f, OrderWorld::kRivals, true},
    };
    for (const Row& row : rows) {
        // A new world for each row, so no order, morale or faction carries over from the row
        // before.
        OrderWorld world;
        RecordType& type = world.Type();
        RecordBrigade& attacker = world.Brigade(type, kField);
        RecordBrigade& target = world.Brigade(type, RV3Vector(kField.x + 6.0f, kField.y), row.targetFaction);
        attacker.SetMorale(row.morale);
        world.Order(attacker, row.kind, &target);
        // One short update is enough, because whether the order may stand is decided in the first
        // pass and not after the brigade has moved.
        world.UpdateOrdersAlone({&attacker}, 0.01f);
        EXPECT_EQ(row.kept ? row.kind : -1, OrderWorld::PendingKind(attacker)) << row.what;
    }
}

// A catapult that has stopped where its order sent it sets up (settles) there and shoots.
TEST(combatorders, ACampedCatapultInRangeOfACityWallStartsTheCitysSiege) {
    // Two results are kept apart: whether the catapult's own order survives, and whether a siege
    // starts on the city. At the edge of its range, or still on its way, the order stays but no
    // siege begins.
    struct Row {
        const char* what;
        int32_t     kind;
        Subclass    subclass;
        bool        camped, arrived;
        float       distanceSquared;
        bool        kept;
        bool        siege;
    };
    // The range is set to 10 below, so a squared distance of 99 is just inside, at about 9.95, and
    // 100 lies exactly on the limit. The limit itself does not count as in range.
    const Row rows[] = {
        {"in range", Kind::kAttackRange, Subclass::Catapult, true, false, 99.0f, true, true},
        {"at the edge of its range", Kind::kAttackRange, Subclass::Catapult, true, false, 100.0f, true, false},
        {"still on its way", Kind::kAttackRange, Subclass::Catapult, false, false, 99.0f, true, false},
        {"stopped in range: it sets up", Kind::kAttackRange, Subclass::Catapult, false, true, 99.0f, true, true},
        {"a charge on a city", Kind::kAttack, Subclass::Catapult, true, false, 99.0f, false, false},
        {"foot soldiers", Kind::kAttackRange, Subclass::None, true, false, 99.0f, false, false},
    };
    for (const Row& row : rows) {
        OrderWorld world;
        RecordType& type = world.Type(row.subclass);
        type.SetConstant(KVBrigadeType::kMissileRange, 10.0f);
        const RV3Vector wall(kField.x + std::sqrt(row.distanceSquared), kField.y);
        auto& city = world.Object<kvorderstest::OrdersCity>(wall, OrderWorld::kRivals);
        city.SetPosition(wall);  // a city without walls is aimed at its centre
        RecordBrigade& catapult = world.Brigade(type, kField);
        catapult.SetCamped(row.camped);
        // Camped and arrived are set separately. A catapult that has arrived but not camped must
        // set up and start the siege within the same single update.
        catapult.SetArrived(row.arrived);
        KVEntityCommand& order = world.Order(catapult, row.kind, &city);
        world.UpdateOrdersAlone({&catapult}, 0.01f);
        ASSERT_EQ(row.kept ? row.kind : -1, OrderWorld::PendingKind(catapult)) << row.what;
        // The siege is a command running on the city, while the catapult goes on holding its
        // ranged attack. The pointer is null when nothing runs there, so it is tested before its
        // kind is read.
        const KVEntityCommand* siege = city.GetRunningCommand();
        EXPECT_EQ(row.siege, siege && siege->GetCommandKind() == Kind::kSiege) << row.what;
        // A siege brings the damage age to 0 as if the city had just been hit; in the other rows
        // it stays at 100.
        EXPECT_EQ(row.siege ? 0.0f : 100.0f, city.GetDamageAge()) << row.what;
        if (row.kept) {
            KVEntityCommand::VariableData aim{};
            // The aim is expected for every order that is kept, also out of range or on the way,
            // so it does not depend on the siege having begun.
            ASSERT_TRUE(order.GetVariable(Var::kMissileTarget, aim)) << row.what;
            EXPECT_FLOAT_EQ(wall.x, aim.point[0]) << row.what;
        }
    }
}

TEST(combatorders, ARoutingTargetCaughtUpWithSurrendersAndThePlayersBrigadeThenHeadsBackToItsGoal) {
    OrderWorld world;
    RecordType& type = world.Type();
    RecordBrigade& attacker = world.Brigade(type, kField);
    RecordBrigade& target = world.Brigade(type, RV3Vector(kField.x, kField.y + 3.0f), OrderWorld::kRivals);
    attacker.SetRadius(1.0f);
    target.SetRadius(1.0f);
    target.SetCaptive(Captive::Routing);
    world.Order(attacker, Kind::kAttack, &target);

    // Their spreads 3 - 1 - 1 = 1 apart: not yet close enough.
    world.UpdateOrdersAlone({&attacker}, 0.01f);
    ASSERT_EQ(Kind::kAttack, OrderWorld::PendingKind(attacker));
    EXPECT_EQ(Captive::Routing, target.GetCaptiveState());
    // Closing in, step by step, until the gap is under 1.
    int steps = 0;
    // The bound of 20 keeps a target that never surrenders from hanging the test. The first step
    // moves the attacker up by 0.1, which makes the gap 2.9 - 1 - 1 = 0.9 and so already less than
    // 1.
    while (target.GetCaptiveState() == Captive::Routing && steps < 20) {
        attacker.PlaceAt(RV3Vector(kField.x, kField.y + 0.1f * static_cast<float>(++steps)));
        world.UpdateOrdersAlone({&attacker}, 0.01f);
    }
    EXPECT_EQ(1, steps) << "surrenders as soon as the gap is below 1";
    EXPECT_EQ(Captive::Surrendered, target.GetCaptiveState());

    // Its target given up, the player's brigade walks back to a goal more than 7.07 away on open
    // ground; 7 away it simply stops.
    struct Row {
        float away;
        bool  sentBack;
    };
    // The two distances lie close to either side of the limit: 7.1 squared is 50.41 and 7.0
    // squared is 49, with the limit at about 50.
    for (const Row row : {Row{7.1f, true}, Row{7.0f, false}}) {
        // The target has surrendered by now, so this new attack has nothing left to run down and
        // is given up in the very next update, which is when the goal is looked at.
        world.Order(attacker, Kind::kAttack, &target);
        // Measured from where the attacker stands now and not from kField, since the loop above
        // has moved it.
        attacker.SetGoal(RV3Vector(attacker.GetPosition().x, attacker.GetPosition().y + row.away));
        world.UpdateOrdersAlone({&attacker}, 0.01f);
        EXPECT_EQ(row.sentBack ? Kind::kMove : -1, OrderWorld::PendingKind(attacker)) << row.away;
    }
}

TEST(combatorders, AnAttackOnAGroupHeadTurnsOnItsNearestMemberInTheField) {
    OrderWorld world;
    RecordType& type = world.Type();
    RecordBrigade& attacker = world.Brigade(type, kField);
    RecordBrigade& head = world.Brigade(type, RV3Vector(kField.x + 9.0f, kField.y), OrderWorld::kRivals);
    // The nearer member is linked last, behind far, so picking the first link would give the wrong
    // one and only a comparison of distances passes.
    RecordBrigade& far = world.Brigade(type, RV3Vector(kField.x + 8.0f, kField.y), OrderWorld::kRivals);
    RecordBrigade& near = world.Brigade(type, RV3Vector(kField.x + 4.0f, kField.y), OrderWorld::kRivals);
    head.SetDummyFlag(true);
    kvworldtest::LinkBrigades(head, KVBrigade::GroupLinkBack, far);
    kvworldtest::LinkBrigades(far, KVBrigade::GroupLinkNext, near);
    KVEntityCommand& order = world.Order(attacker, Kind::kAttack, &head);
    world.UpdateOrdersAlone({&attacker}, 0.01f);
    // The order is not replaced: the same command object now names the member in place of the
    // head.
    EXPECT_EQ(near.GetID(), order.GetTargetId());

    // With every member inside something, there is nothing to fight.
    auto& fort = world.Object<kvorderstest::OrdersFort>(RV3Vector(kField.x + 9.0f, kField.y + 4.0f), OrderWorld::kRivals);
    fort.AddContained(world.RefOf(far));
    fort.AddContained(world.RefOf(near));
    // Ordered anew against the head, because the first order has already been turned on near. With
    // both members contained no candidate is left, and the order is dropped, not kept waiting.
    world.Order(attacker, Kind::kAttack, &head);
    world.UpdateOrdersAlone({&attacker}, 0.01f);
    EXPECT_EQ(-1, OrderWorld::PendingKind(attacker));
}

TEST(combatorders, OnlyAnEnemyCatapultInReachIsDisabled) {
    // An order that is not kept can mean two things: it is done, as when the catapult in reach
    // surrenders, or it was refused, as for the foot soldiers and the catapult of its own side.
    // The surrenders field tells them apart.
    struct Row {
        const char* what;
        Subclass    subclass;
        int32_t     faction;
        float       reach;
        bool        surrenders;
        bool        kept;
    };
    const Row rows[] = {
        {"an enemy catapult in reach", Subclass::Catapult, OrderWorld::kRivals, 4.0f, true, false},
        {"one still out of reach", Subclass::Catapult, OrderWorld::kRivals, 1.0f, false, true},
        {"foot soldiers", Subclass::None, OrderWorld::kRivals, 4.0f, false, false},
        {"a catapult of its own side", Subclass::Catapult, OrderWorld::kPlayer, 4.0f, false, false},
    };
    for (const Row& row : rows) {
        OrderWorld world;
        RecordBrigade& brigade = world.Brigade(world.Type(), kField);
        RecordBrigade& catapult = world.Brigade(world.Type(row.subclass), RV3Vector(kField.x + 3.0f, kField.y), row.faction);
        // The last argument is the reach. The catapult stands 3 away, so a reach of 4 takes it in,
        // while with 1 the order stays pending and nothing happens yet.
        world.Order(brigade, Kind::kDisableUnit, &catapult, row.reach);
        world.UpdateOrdersAlone({&brigade}, 0.01f);
        EXPECT_EQ(row.surrenders, catapult.GetCaptiveState() == Captive::Surrendered) << row.what;
        EXPECT_EQ(row.kept ? Kind::kDisableUnit : -1, OrderWorld::PendingKind(brigade)) << row.what;
    }
}

TEST(combatorders, CaptureWorkGrowsWithTheFrameAgeAndShrinksUnderAttack) {
    // Melee and hit are the times since the leader was last in melee or struck, so a small value
    // means just now. A recent hit cuts the work to 0.15 of the full rate, and melee stops it.
    struct Row {
        const char* what;
        float       melee, hit;
        float       factor;
    };
    const Row rows[] = {
        {"at rest", 10.0f, 10.0f, 1.0f},
        {"hit a moment ago", 10.0f, 0.05f, 0.15f},
        {"in melee", 0.05f, 10.0f, 0.0f},
    };
    for (const Row& row : rows) {
        OrderWorld world;
        RecordType& type = world.Type();
        auto& building = world.Object<OrderBuilding>(RV3Vector(kField.x + 1.0f, kField.y), OrderWorld::kRivals, 1.0f);
        RecordBrigade& brigade = world.Brigade(type, kField);
        RecordBrigade& follower = world.Brigade(type, RV3Vector(kField.x - 1.0f, kField.y));
        kvworldtest::LinkBrigades(brigade, KVBrigade::GroupLinkNext, follower);
        brigade.SetCamped(true);
        follower.SetCamped(true);
        // Only the leader's timers are set, yet the expected work applies the factor to both
        // members: the leader's state slows the whole group.
        brigade.SetTimers(row.melee, row.hit, 10.0f);
        world.Order(brigade, Kind::kCapture, &building, 100.0f);
        world.UpdateOrdersAlone({&brigade}, 0.1f);
        // Checked first because work of 0 in melee must come from a paused capture and not from an
        // order that was dropped.
        ASSERT_EQ(Kind::kCapture, OrderWorld::PendingKind(brigade)) << row.what;
        // Each camped member adds its share; on the normal difficulty work counts four times.
        EXPECT_NEAR(2.0f * row.factor * 0.1f * 4.0f, OrderWorld::Work(building), 1e-4f) << row.what;
    }
}

TEST(combatorders, ACaptureOfACityOrABuildingHandsItToTheCapturer) {
    for (const bool city : {false, true}) {
        OrderWorld world;
        RecordBrigade& brigade = world.Brigade(world.Type(), kField);
        brigade.SetCamped(true);
        // The city and the building are different types, so the shared part of the test works
        // through these two pointers. They point into objects of this world and are good only
        // while it lives.
        KVCmdObject* target = nullptr;
        std::vector<std::pair<int, int>>* captures = nullptr;
        if (city) {
            auto& place = world.Object<kvorderstest::OrdersCity>(kField, OrderWorld::kRivals);
            place.SetPosition(kField);
            target = &place;
            captures = &place.captures;
        } else {
            auto& place = world.Object<OrderBuilding>(kField, OrderWorld::kRivals, 1.0f);
            target = &place;
            captures = &place.captures;
        }
        // The reach is made so large that distance plays no part here.
        world.Order(brigade, Kind::kCapture, target, 1e6f);
        // Each think lets the capturer add its work and then lets the target advance its own
        // command, where the capture is recorded. The loop ends at the first record, and if none
        // comes in 20 thinks the size check below fails.
        for (int think = 0; think < 20 && captures->empty(); ++think) {
            world.UpdateOrdersAlone({&brigade}, 0.1f);
            target->UpdateCommand();
        }
        ASSERT_EQ(1u, captures->size()) << (city ? "city" : "building");
        EXPECT_EQ(OrderWorld::kPlayer, captures->front().first);

        // A place of a side it is not at war with is left alone.
        KVEntityFaction::FactionRelation& relation = world.game.GetFactionRelation(0, 1);
        // Written through the reference, so the game's own relation changes and the same kind of
        // order that worked a moment ago is now refused.
        relation.status = KVEntityFaction::FactionRelation::Status::Truce;
        world.Order(brigade, Kind::kCapture, target, 1e6f);
        world.UpdateOrdersAlone({&brigade}, 0.1f);
        EXPECT_EQ(-1, OrderWorld::PendingKind(brigade));
    }
}

TEST(combatorders, AnExecutionCountsAtLeastTenMen) {
    // Work is counted by the men in the executing brigade, with a floor of 10: 4 men count as 10,
    // while 25 count as they are.
    struct Row {
        uint32_t men;
        float    counted;
    };
    for (const Row row : {Row{4, 10.0f}, Row{25, 25.0f}}) {
        OrderWorld world;
        RecordBrigade& brigade = world.Brigade(world.Type(), kField, OrderWorld::kPlayer, row.men);
        // A captured herd is worked off through its food: five supplies for each unit of work.
        RecordBrigade& herd =
            world.Brigade(world.Type(Subclass::Sheep), RV3Vector(kField.x + 1.0f, kField.y), OrderWorld::kRivals);
        // Without this the herd would be a free brigade and the order would be dropped, as the
        // last part of the test shows.
        herd.SetCaptive(Captive::Surrendered);
        herd.SetCargoFor(KVCmdObject::kCargoSupplies, 100.0f);
        world.Order(brigade, Kind::kExecute, &herd, 1e6f);
        world.UpdateOrdersAlone({&brigade}, 0.1f);
        ASSERT_EQ(Kind::kExecute, OrderWorld::PendingKind(brigade)) << row.men;
        // The work is held by a command running on the herd, separate from the order its
        // executioner keeps, so both are checked.
        ASSERT_NE(nullptr, herd.GetRunningCommand()) << row.men;
        EXPECT_EQ(Kind::kExecute, herd.GetRunningCommand()->GetCommandKind());
        // Ten counted men take 5 * 10 * 0.1 = 5 supplies and leave 95; 25 men take 12.5 and leave
        // 87.5.
        EXPECT_NEAR(100.0f - 5.0f * row.counted * 0.1f, herd.GetCargo(KVCmdObject::kCargoSupplies), 1e-3f) << row.men;
    }
    // Only captives are executed.
    OrderWorld world;
    RecordBrigade& brigade = world.Brigade(world.Type(), kField);
    // Never given a captive state, so it differs from the herd above in the one thing that matters
    // here.
    RecordBrigade& free = world.Brigade(world.Type(), RV3Vector(kField.x + 1.0f, kField.y), OrderWorld::kRivals);
    world.Order(brigade, Kind::kExecute, &free, 1e6f);
    world.UpdateOrdersAlone({&brigade}, 0.1f);
    EXPECT_EQ(-1, OrderWorld::PendingKind(brigade));
}

// Besiegers that stand at their places settle there (which brings them to the combat stance);
// ones still on their way, or whose siege is over, do not.
TEST(combatorders, ASiegeLastsWhileTheWallsStandAndTheBesiegersSettleAtTheirPlaces) {
    struct Row {
        const char* what;
        bool        city;
        float       walls;  // the city's walls, or the building's stage
        int32_t     faction;
        bool        arrived;
        bool        kept;
    };
    // A siege ends for either kind of target once its value is down to 0, and it is refused
    // against its own side even when the walls stand.
    const Row rows[] = {
        {"a walled city", true, 1.0f, OrderWorld::kRivals, true, true},
        {"a walled city, the besiegers on their way", true, 1.0f, OrderWorld::kRivals, false, true},
        {"a city whose walls are down", true, 0.0f, OrderWorld::kRivals, true, false},
        {"a standing building", false, 1.0f, OrderWorld::kRivals, true, true},
        {"ruins", false, 0.0f, OrderWorld::kRivals, true, false},
        {"a city of its own side", true, 1.0f, OrderWorld::kPlayer, true, false},
    };
    for (const Row& row : rows) {
        OrderWorld world;
        RecordBrigade& brigade = world.Brigade(world.Type(), kField);
        brigade.SetArrived(row.arrived);
        KVCmdObject* target = nullptr;
        if (row.city) {
            // The target is put on the brigade's own spot, so being at its place is told by the
            // arrived flag alone and not by any distance.
            auto& city = world.Object<kvorderstest::OrdersCity>(kField, row.faction);
            city.SetWalls(row.walls);
            target = &city;
        } else {
            target = &world.Object<OrderBuilding>(kField, row.faction, row.walls);
        }
        world.Order(brigade, Kind::kSiege, target);
        world.UpdateOrdersAlone({&brigade}, 0.01f);
        EXPECT_EQ(row.kept ? Kind::kSiege : -1, OrderWorld::PendingKind(brigade)) << row.what;
        // Settling needs both conditions: a besieger on its way keeps its order without camping,
        // and one that has arrived but lost its siege does not camp either.
        EXPECT_EQ(row.kept && row.arrived, brigade.IsCampedForTest()) << row.what;
    }
}

}  // namespace

namespace {

TEST(combatorders, AnAttackerWalksUpToARoutingTargetUntilItGivesUp) {
    OrderWorld world;
    RecordType& type = world.Type();
    // Here the attacker moves by its own steps during the ticks, where the earlier test set it
    // down closer by hand. Only the attacker is handed to the ticks.
    kvscenariotest::WalkingBrigade& attacker = world.Walker(type, kField, RV3Vector(0.0f, 1.0f));
    world.GiveFormation(attacker, 2.0f, 1.0f);
    attacker.SetRadius(0.5f);
    // The two start 6 apart with a radius of 0.5 each, a gap of 5, and it has to fall below 1
    // before the target gives up.
    RecordBrigade& target = world.Brigade(type, RV3Vector(kField.x, kField.y + 6.0f), OrderWorld::kRivals);
    target.SetRadius(0.5f);
    target.SetCaptive(Captive::Routing);
    attacker.StampTime();
    world.Order(attacker, Kind::kAttack, &target);
    // Declared outside the loop because the checks below need the count. If 300 ticks run out, the
    // target is still routing and the first check fails with that number.
    int tick = 0;
    for (; tick < 300 && target.GetCaptiveState() == Captive::Routing; ++tick) world.TickBinsHeld({&attacker});
    EXPECT_EQ(Captive::Surrendered, target.GetCaptiveState()) << "after " << tick << " ticks";
    EXPECT_GT(attacker.Position().y, kField.y + 2.0f) << "it walked up to its target";
    EXPECT_GT(tick, 10) << "not at once: it had to close in";
    // The limit is the same 1 at which the earlier test sees a routing target surrender, so giving
    // up from farther off would show here.
    EXPECT_LT(attacker.DistanceToBrigade(target), 1.0f);
}

}  // namespace
