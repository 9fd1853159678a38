#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "UnitTypeFixture.h"
#include "../nav/map/NavBuilder.h"
#include "../world/CmdObjectTestKinds.h"
#include "game/world/KVEntityWaveParticles.h"
#include "game/world/KVSessionConstants.h"
#include "platform/CrtRand.h"

using namespace kvunittest;
using namespace kvworldtest;

namespace {

// A soldier of a brigade with the cart of his type hitched 0.4 behind him (the cart's own hitch
// 0.5 ahead of it) on a field of 1 x 1 regions, blocked in column 5 of row 4.
struct TowingField : UnitTypes {
    TowingField()
        : map({"..........", "..........", "..........", "..........", "..........",
               ".....#....", "..........", "..........", "..........", ".........."},
              1.0f, &app) {
        EXPECT_EQ(Load(SoldierFile()), "");
        brigade = new TestBrigade(&app, brigadeType.get());
        ref = KVEntityUnit::BrigadeRef(brigadeList.PushBack(brigade));
    }
    ~TowingField() { units.Clear(); }

    // The soldier at the point facing north, and his cart where a test puts it.
    KVEntityUnit& Puller(RV3Vector at) {
        KVEntityUnit& soldier = Make("soldier");
        soldier.brigade = ref;
        soldier.direction = RV3Vector(0, 1);
        soldier.height = 0.7f;
        soldier.SetPosition(at);
        KVEntityUnit& cart = Make("cart");
        cart.brigade = ref;
        cart.parentUnit = soldier.TrackSelf();
        soldier.linkedUnits.push_back({cart.TrackSelf(), &soldier.GetUnitType()->linkedUnits.at(0)});
        return soldier;
    }
    static KVEntityUnit& Cart(KVEntityUnit& soldier) { return *soldier.linkedUnits.front().unit.Get(); }

    kvtest::NavMap           map;
    std::unique_ptr<KVBrigadeType> brigadeType = kvworldtest::BrigadeTypeOf(KVBrigadeType::Subclass{}, 1.0f);
    RV3PtrList<KVBrigade>    brigadeList;
    TestBrigade*             brigade = nullptr;
    KVEntityUnit::BrigadeRef ref;
};

void ExpectPoint(const RV3Vector& actual, float x, float y) {
    EXPECT_NEAR(actual.x, x, 1e-4f);
    EXPECT_NEAR(actual.y, y, 1e-4f);
}

}  // namespace

TEST(unit_towing, TheCartSwingsInBehindItsPullerAsTheGameTimeRuns) {
    TowingField field;
    KVEntityUnit& soldier = field.Puller({2.0f, 5.0f});
    KVEntityUnit& cart = TowingField::Cart(soldier);
    const float   pi = std::numbers::pi_v<float>;

    // Set straight behind: hitch (2, 4.6), the cart 0.5 behind it, facing the puller's way.
    soldier.PlaceHingedUnit(soldier.linkedUnits.front(), true);
    ExpectPoint(cart.position, 2.0f, 4.1f);
    ExpectPoint(cart.direction, 0.0f, 1.0f);
    EXPECT_FLOAT_EQ(cart.height, 0.7f);
    EXPECT_EQ(cart.pathRegion, soldier.pathRegion);  // a linked unit stands in its puller's region
    EXPECT_EQ(cart.cellLink.patch, soldier.cellLink.patch);

    // A cart beside the hitch trails at a right angle; without game time it keeps that angle...
    cart.position = RV3Vector(3.0f, 4.6f);
    soldier.PlaceHingedUnit(soldier.linkedUnits.front(), false);
    ExpectPoint(cart.position, 2.5f, 4.6f);
    ExpectPoint(cart.direction, -1.0f, 0.0f);

    // ... and so it does while paused, a second of frame time passing...
    field.map.game.SetPaused(true);
    field.map.game.StepWorld(KVFrameStep::ClockOnly(1000.0f));
    soldier.PlaceHingedUnit(soldier.linkedUnits.front(), false);
    ExpectPoint(cart.position, 2.5f, 4.6f);

    // ... while a running second at speed 0.5 swings it 0.05 pi further in behind.
    field.map.game.SetPaused(false);
    field.map.game.StepWorld(KVFrameStep::ClockOnly(1000.0f));
    soldier.PlaceHingedUnit(soldier.linkedUnits.front(), false);
    const float angle = 0.55f * pi;
    ExpectPoint(cart.position, 2.0f + 0.5f * std::sin(angle), 4.6f + 0.5f * std::cos(angle));
    ExpectPoint(cart.direction, -std::sin(angle), -std::cos(angle));

    // A link that is no hinge moves nothing.
    KVEntityUnitType::LinkedUnit rope = *soldier.linkedUnits.front().link;
    rope.hinge = false;
    KVEntityUnit::LinkedUnitEntry loose{cart.TrackSelf(), &rope};
    const RV3Vector before = cart.position;
    soldier.PlaceHingedUnit(loose, true);
    EXPECT_EQ(cart.position, before);
}

TEST(unit_towing, ACartWhosePlaceIsBlockedStandsOnItsPuller) {
    TowingField field;
    KVEntityUnit& soldier = field.Puller({5.0f, 5.0f});
    KVEntityUnit& cart = TowingField::Cart(soldier);
    cart.position = RV3Vector(6.0f, 4.6f);  // it would trail at (5.5, 4.6), on the blocked cell
    soldier.PlaceHingedUnit(soldier.linkedUnits.front(), false);
    EXPECT_EQ(cart.position, soldier.position);
}

TEST(unit_towing, WakeMarksFollowTheUnitEveryFifteenHundredths) {
    TowingField field;
    KVEntityWaveParticlesType shipWaves(nullptr, nullptr), footWaves(nullptr, nullptr);
    auto& types = field.map.game.EditTuning().particleTypes;
    types[KVSession::kParticlesShipMovementWaves] = &shipWaves;
    types[KVSession::kParticlesMovementWaves] = &footWaves;

    KVEntityUnit& ship = field.Make("soldier");
    ship.brigade = field.ref;
    field.brigade->onWater = true;
    ship.position = RV3Vector(2.0f, 2.0f);
    ship.direction = RV3Vector(1.0f, 0.0f);
    plat::crt::srand(7);
    ship.LeaveTrail();  // a mark a unit ahead of a water unit, at (3, 2)
    ASSERT_EQ(shipWaves.Particles().size(), 1u);
    EXPECT_TRUE(footWaves.Particles().empty());
    const RV3Particle& wave = *shipWaves.Particles().front();
    EXPECT_FLOAT_EQ(wave.position[0], 2.0f);  // map y, then map x
    EXPECT_FLOAT_EQ(wave.position[2], 3.0f);
    plat::crt::srand(7);
    const float r = static_cast<float>(plat::crt::rand() % 1000) / 1000.0f;
    EXPECT_FLOAT_EQ(wave.velocity[1], 0.005f + 0.02f * r);
    EXPECT_FLOAT_EQ(wave.velocity[2], 1.0f);  // drifting along the facing
    ExpectPoint(ship.trailPoint, 3.0f, 2.0f);

    // Moving 0.1 a tick, the next mark comes on the second tick.
    for (int tick = 1; tick <= 2; ++tick) {
        ship.position.x += 0.1f;
        ship.LeaveTrail();
        EXPECT_EQ(shipWaves.Particles().size(), tick == 1 ? 1u : 2u) << "tick " << tick;
    }

    // A land unit's mark lies just behind it and goes to the other kind of wave.
    field.brigade->onWater = false;
    ship.LeaveTrail();
    ASSERT_EQ(footWaves.Particles().size(), 1u);
    EXPECT_FLOAT_EQ(footWaves.Particles().front()->position[2], ship.position.x - 0.05f);

    // With no wave kind loaded the mark point still moves on.
    types[KVSession::kParticlesMovementWaves] = nullptr;
    ship.position.x += 1.0f;
    ship.LeaveTrail();
    ExpectPoint(ship.trailPoint, ship.position.x - 0.05f, 2.0f);
}
