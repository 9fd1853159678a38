/*
 * Builds small groups of brigades by hand and checks the speed KVBrigade::GetMoveSpeed gives each,
 * plus the NeedsToMove threshold. The fixture starts each brigade at the origin facing +y with its
 * aim on its own position, so a walk speed of 6 and a run speed of 12 are the baseline. Each test
 * then changes one influence, such as load, path end, followers or wear, and compares the result
 * with a hand-computed number. No ticks run here, so a speed depends only on the state set just
 * before the call. Tests that loop over cases clear the brigades after each pass, because the next
 * pass uses the same ids again.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "BrigadeHelperTestSupport.h"
#include "game/commands/KVEntityCommandType.h"
#include "rv3/2d/RV3LineSegment.h"

namespace {

using kvhelpertest::HelperBrigade;
using kvhelpertest::HelperType;
using kvworldtest::LinkBrigades;
using Captive = KVBrigade::BrigadeCaptiveState;

class BrigadeMoveSpeedTest : public ::testing::Test {
protected:
    BrigadeMoveSpeedTest() {
        ship.SetMoveStyle(KVMobileObject::kStyleShip);
        ship.SetFlag("waterunit", true);
    }

    // Aiming at the brigade's own position leaves it no distance to cover. A test that needs
    // movement, braking or a gap must call Aim again afterwards.
    HelperBrigade& Add(uint32_t id, HelperType& type, uint32_t units = 10) {
        HelperBrigade& b = brigades.Add(id, type, units);
        b.SetSpeeds(6.0f, 12.0f, false);
        b.Stand(RV3Vector(0.0f, 0.0f), RV3Vector(0.0f, 1.0f));
        b.Aim(RV3Vector(0.0f, 0.0f));
        return b;
    }
    // The qualified name bypasses virtual dispatch, so KVBrigade's own computation runs even where
    // a derived class overrides it.
    static float Speed(const HelperBrigade& b) { return b.KVBrigade::GetMoveSpeed(); }
    // A follower behind the leader, in both directions of the link.
    static void Follow(HelperBrigade& leader, HelperBrigade& follower) {
        LinkBrigades(leader, KVBrigade::GroupLinkBack, follower);
        LinkBrigades(follower, KVBrigade::GroupLinkFront, leader);
    }

    // Members are destroyed in reverse order: the brigades go first, then the host whose game they
    // were built on, and the types they point to last. Keep the types declared ahead of the
    // brigades.
    HelperType                foot, ship;
    kvworldtest::TestCommandType attack{KVEntityCommandType::kAttack, "attack"};
    kvworldtest::TestApp      host;
    kvhelpertest::HelperWorld brigades{host.game};
};

TEST_F(BrigadeMoveSpeedTest, TheBaseSpeedIsWalkRunOrSprint) {
    HelperType cavalry;
    cavalry.SetMoveStyle(KVBrigadeType::kMoveStyleCavalry);
    struct Case {
        const char* name;
        HelperType* type;
        Captive     state;
        bool        sprinting, moving;
        float       expected;
    };
    // Running takes both the sprint flag and a distance to cover; either alone stays at 6. Routing
    // and surrendered brigades get 12 with neither. Cavalry has 12 as its base and goes to 12 *
    // 1.25 = 15 when sprinting, even with nowhere to go.
    for (const Case& c : {Case{"standing", &foot, Captive::Normal, false, false, 6.0f},
                          Case{"moving, not sprinting", &foot, Captive::Normal, false, true, 6.0f},
                          Case{"sprinting in place", &foot, Captive::Normal, true, false, 6.0f},
                          Case{"sprinting on the move", &foot, Captive::Normal, true, true, 12.0f},
                          Case{"routing", &foot, Captive::Routing, false, false, 12.0f},
                          Case{"surrendered", &foot, Captive::Surrendered, false, false, 12.0f},
                          Case{"cavalry", &cavalry, Captive::Normal, false, false, 12.0f},
                          Case{"cavalry sprinting", &cavalry, Captive::Normal, true, false, 15.0f}}) {
        SCOPED_TRACE(c.name);
        HelperBrigade& b = Add(1, *c.type);
        b.SetCaptive(c.state);
        b.SetRunning(c.sprinting);
        if (c.moving) b.Aim(RV3Vector(0.0f, 0.5f));  // farther than the square root of 0.1
        EXPECT_FLOAT_EQ(Speed(b), c.expected);
        // The cavalry type is local to this test while the brigades belong to the fixture, so the
        // last pass too must drop its brigade before the type goes out of scope.
        brigades.Clear();
    }
}

TEST_F(BrigadeMoveSpeedTest, ABrigadeAboardOrChargingDoesNotMove) {
    HelperBrigade& carrier = Add(1, ship);
    HelperBrigade& aboard = Add(2, foot);
    aboard.SetRunning(true);
    carrier.AddContained(brigades.Ref(aboard));
    // Confirms the boarding took effect first, so that a nonzero speed below can't be blamed on
    // the setup.
    ASSERT_TRUE(aboard.GetContainer().IsValid());
    EXPECT_EQ(Speed(aboard), 0.0f);
    HelperBrigade& charging = Add(3, foot);
    charging.SetFlags(charging.GetFlags() | KVBrigade::kFlagUnitsCharging);
    EXPECT_EQ(Speed(charging), 0.0f);
}

TEST_F(BrigadeMoveSpeedTest, AShipIsSlowedByItsLoad) {
    // The shares fall in a straight line, 1 - carried / 120, down to a floor of one half: 30 units
    // give 0.75, 60 give 0.5, and 90 still give 0.5 rather than 0.25.
    for (const auto& [carried, share] : {std::pair{0u, 1.0f}, {30u, 0.75f}, {60u, 0.5f}, {90u, 0.5f}}) {
        SCOPED_TRACE(carried);
        HelperBrigade& galley = Add(1, ship, 1);
        galley.SetCurrentSpeed(1.0f);
        galley.Aim(RV3Vector(0.0f, 100.0f));  // far: no braking
        HelperBrigade& cargo = Add(2, foot, carried);
        galley.AddContained(brigades.Ref(cargo));
        EXPECT_FLOAT_EQ(Speed(galley), 6.0f * share);
        brigades.Clear();
    }
}

TEST_F(BrigadeMoveSpeedTest, AShipBrakesBeforeTheEndOfItsPath) {
    HelperBrigade& galley = Add(1, ship, 1);
    galley.SetRunning(true);
    galley.SetCurrentSpeed(12.0f);
    galley.Aim(RV3Vector(0.0f, 10.0f));
    // The segment is 10 long and ends at the aim point, so the path position reads as distance
    // covered: 9.6 leaves 0.4, and the braking speed is sqrt(2 * 25 * 0.4) = sqrt(20), about 4.47.
    // At position 2 the same formula gives sqrt(2 * 25 * 8) = 20, above the run speed, so 12
    // stands.
    auto line = std::make_unique<RV3LineSegment>();
    line->SetPoints(0.0f, 0.0f, 0.0f, 10.0f);
    galley.AddPathSegment(std::move(line));
    galley.SetPathPosition(9.6f);
    EXPECT_NEAR(Speed(galley), std::sqrt(20.0f), 1e-4f) << "0.4 left at a deceleration of 25";
    galley.SetPathPosition(10.0f);
    EXPECT_FLOAT_EQ(Speed(galley), 0.1f) << "never slower than 0.1";
    galley.SetPathPosition(2.0f);
    EXPECT_FLOAT_EQ(Speed(galley), 12.0f) << "far from the end";
    // The position goes back to 9.6, where the ship braked to about 4.47 above, so only the attack
    // order can account for the full 12.
    galley.attackCommand = true;
    galley.SetPending(std::make_unique<KVEntityCommand>(&attack));
    galley.SetPathPosition(9.6f);
    EXPECT_FLOAT_EQ(Speed(galley), 12.0f) << "in pursuit only the path's own limits hold: a straight line has none";
    galley.SetPending(nullptr);

    HelperBrigade& pathless = Add(2, ship, 1);
    // With 0.02 to go, sqrt(2 * 25 * 0.02) = 1, well below the walk speed of 6.
    pathless.Aim(RV3Vector(0.0f, 0.02f));
    pathless.SetCurrentSpeed(1.0f);
    EXPECT_NEAR(Speed(pathless), 1.0f, 1e-5f) << "without a path, by the distance to its target";
}

TEST_F(BrigadeMoveSpeedTest, AGroupHeadWaitsForFollowersOutOfPlace) {
    struct Case {
        const char* name;
        // A negative value leaves both followers in place and their aim untouched.
        float       offSlot;  // each out-of-place follower's distance from its slot
        bool        sprinting;
        float       wornCondition;
        bool        wornArrived;
        float       expected;
    };
    // The gap is the slot distance less 0.1. Up to 4 it divides the speed by 1 + gap / 2, so 3.0
    // off gives 6 / (1 + 2.9 / 2) = 6 / 2.45; beyond 4 the head stops. Sprinting doubles both
    // scales: 4.2 off gives 6 / (1 + 4.1 / 4), and the stop comes beyond 8. The base stays 6 even
    // when sprinting, as the head has no distance to cover. The last case shows that 0.5 off slows
    // nothing by itself.
    for (const Case& c : {Case{"all in place", -1.0f, false, 1.0f, false, 6.0f},
                          Case{"gap 2.9", 3.0f, false, 1.0f, false, 6.0f / 2.45f},
                          Case{"gap above 4", 4.2f, false, 1.0f, false, 0.0f},
                          Case{"gap above 4 sprinting", 4.2f, true, 1.0f, false, 6.0f / (1.0f + 4.1f / 4.0f)},
                          Case{"gap above 8 sprinting", 8.2f, true, 1.0f, false, 0.0f},
                          Case{"a worn follower", 0.5f, false, 0.04f, false, 0.0f},
                          Case{"a worn follower that arrived", 0.5f, false, 0.04f, true, 6.0f}}) {
        SCOPED_TRACE(c.name);
        HelperBrigade& head = Add(1, foot, 0);
        head.SetDummy(true);
        head.SetRunning(c.sprinting);
        HelperBrigade& a = Add(2, foot);
        HelperBrigade& b = Add(3, foot);
        Follow(head, a);
        // The head links only to the first follower. The second, which carries the worn condition,
        // is reached through its sibling, so the worn cases fail if only the first follower is
        // looked at.
        LinkBrigades(a, KVBrigade::GroupLinkNext, b);
        LinkBrigades(b, KVBrigade::GroupLinkPrev, a);
        if (c.offSlot >= 0.0f) {
            for (HelperBrigade* f : {&a, &b}) {
                f->SetOutOfPlaceForTest(true);
                f->Aim(RV3Vector(c.offSlot, 0.0f));
            }
        }
        b.SetCombatTimer(2, c.wornCondition);
        b.SetArrived(c.wornArrived);
        EXPECT_NEAR(Speed(head), c.expected, 1e-5f);
        brigades.Clear();
    }
}

TEST_F(BrigadeMoveSpeedTest, AFollowerCatchesUpWithItsLeader) {
    struct Case {
        const char* name;
        HelperType* type;
        float       ahead;
        float       expected;
    };
    // The follower faces +y, so a positive offset is ahead and a negative one behind. The bonus on
    // top of 6 tops out at 1.5. Foot gets half of it, 0.75, at 0.25 ahead, while a ship has to be
    // 0.5 behind its slot for the same half. A slot to the rear gives no bonus and no slowing.
    for (const Case& c : {Case{"slot 0.25 ahead", &foot, 0.25f, 6.0f + 1.5f * 0.5f},
                          Case{"slot far ahead", &foot, 3.0f, 7.5f},
                          Case{"slot behind", &foot, -0.25f, 6.0f},
                          Case{"a ship", &ship, 0.5f, 6.0f + 0.75f}}) {
        SCOPED_TRACE(c.name);
        HelperBrigade& leader = Add(1, *c.type);
        leader.SetCurrentSpeed(6.0f);
        HelperBrigade& follower = Add(2, *c.type);
        Follow(leader, follower);
        follower.SetOutOfPlaceForTest(true);
        follower.Aim(RV3Vector(0.0f, c.ahead));
        EXPECT_NEAR(Speed(follower), c.expected, 1e-5f);
        brigades.Clear();
    }
}

TEST_F(BrigadeMoveSpeedTest, WornOrScatteredUnitsSlowTheBrigade) {
    HelperBrigade& worn = Add(1, foot);
    // A condition of 0.19 halves the walk speed to 3; routing then overrides the wear and gives
    // the full run speed.
    worn.SetCombatTimer(1, 0.19f);
    EXPECT_FLOAT_EQ(Speed(worn), 3.0f);
    worn.SetCaptive(Captive::Routing);
    EXPECT_FLOAT_EQ(Speed(worn), 12.0f) << "a routing brigade runs on";

    HelperBrigade& lone = Add(2, foot, 1);
    KVEntityUnit&  straggler = lone.AddUnitAt(RV3Vector());
    straggler.blocking.settled = false;
    // The only unit is unsettled and 0.5 from its target, which brings 6 down to 6 / 1.6 = 3.75.
    straggler.targets.moveTargetDistance = 0.5f;
    EXPECT_NEAR(Speed(lone), 6.0f / 1.6f, 1e-5f);

    std::unique_ptr<KVEntityFormationType> kind = kvformationtest::MakeType<KVEntityFormationType>();
    kvformationtest::SizedFormation        spaced(kind.get(), 1.0f, 1.0f);
    spaced.SetSpacing(0.5f, 0.6f);
    for (HelperType* type : {&foot, &ship}) {
        HelperBrigade& scattered = Add(3, *type, 2);
        // The brigade is given the address of a local formation, so it has to be cleared at the
        // end of each pass, while that formation still exists. The first clearing also ends the
        // use of the worn and lone brigades above.
        scattered.current = &spaced;
        scattered.AddUnitAt(RV3Vector()).blocking.settled = true;
        KVEntityUnit& away = scattered.AddUnitAt(RV3Vector());
        away.blocking.settled = false;
        away.targets.moveTargetDistance = 2.0f;  // the mean gap over both units is 1
        EXPECT_NEAR(scattered.GetUnitsInPlace(nullptr), 0.5f, 1e-6f);
        // One of two units is settled, and the same scatter costs a ship more than foot: 6 / 1.2 =
        // 5 for foot, 6 / 1.9, about 3.16, for a ship.
        EXPECT_NEAR(Speed(scattered), type == &foot ? 6.0f / 1.2f : 6.0f / 1.9f, 1e-5f);
        brigades.Clear();
    }
}

TEST_F(BrigadeMoveSpeedTest, MovementIsNeededBeyondASmallDistanceUnlessHoldingAnEngagement) {
    HelperBrigade& b = Add(1, foot);
    // The bound is exclusive: exactly 0.3 counts as being there, 0.31 does not.
    EXPECT_FALSE(b.NeedsToMove(0.3f));
    EXPECT_TRUE(b.NeedsToMove(0.31f));
    b.SetPending(std::make_unique<KVEntityCommand>(&attack));
    EXPECT_TRUE(b.NeedsToMove(5.0f)) << "an attack without an engaged enemy";
    // The variable is set with value-initialised data, so its presence on the attack command is
    // enough to hold the brigade, even at a distance of 5.
    b.GetPendingCommand()->SetVariable(KVEntityCommandType::kEngagedEnemy, KVEntityCommand::VariableData{});
    EXPECT_FALSE(b.NeedsToMove(5.0f));
    b.SetPending(nullptr);  // before its type goes
}

}  // namespace
