#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "../session/NavigationFixture.h"
#include "BrigadeHelperTestSupport.h"
#include "game/brigades/KVContainerExit.h"
#include "game/nav/KVCollisionManager.h"
#include "game/nav/KVCollisionSystem.h"
#include "game/nav/KVPathRegion.h"

namespace {

using kvhelpertest::HelperBrigade;
using kvhelpertest::HelperType;
using kvworldtest::ThrownMessage;
using Spots = std::vector<KVBrigade::LandingSpot>;

// A coast built in code: shore regions (land and water) in a row along z 0, each above a land
// region, each linked to its neighbours in the row; with `ring`, the last links back to the
// first, a closed shore.
class Coast {
public:
    Coast(int count, float shoreDepth, bool ring) {
        for (int i = 0; i < count; ++i) {
            const float x0 = 10.0f * static_cast<float>(i), x1 = x0 + 10.0f;
            shore.push_back(Region(100 + i, 0x03, x0, 0.0f, x1, shoreDepth));
            land.push_back(Region(200 + i, 0x01, x0, -2.0f, x1, 0.0f));
            Link(*shore.back(), 0, *land.back(), 2);
        }
        for (int i = 0; i + 1 < count || (ring && i < count); ++i) {
            const int j = (i + 1) % count;
            Link(*shore[i], 1, *shore[j], 3);
            Link(*land[i], 1, *land[j], 3);
        }
    }
    KVPathRegion* Shore(int i) const { return shore[static_cast<size_t>(i)].get(); }

    static std::unique_ptr<KVPathRegion> Region(int32_t id, uint32_t flags, float x0, float z0, float x1, float z1) {
        auto region = std::make_unique<KVPathRegion>(nullptr, id);
        region->SetFlags(flags);
        region->SetOutline(kvtest::NavigationWorld::Square(x0, z0, x1, z1));
        return region;
    }
    static void Link(KVPathRegion& a, uint32_t edgeOfA, KVPathRegion& b, uint32_t edgeOfB) {
        a.GetEdge(edgeOfA)->neighbour = &b;
        b.GetEdge(edgeOfB)->neighbour = &a;
    }

private:
    std::vector<std::unique_ptr<KVPathRegion>> shore, land;
};

std::vector<KVBrigade*> Brigades(size_t n) { return std::vector<KVBrigade*>(n, nullptr); }

void ExpectSpots(const Spots& spots, const std::vector<float>& xs) {
    ASSERT_EQ(spots.size(), xs.size());
    for (size_t i = 0; i < xs.size(); ++i) {
        SCOPED_TRACE("spot " + std::to_string(i));
        EXPECT_NEAR(spots[i].position.x, xs[i], 1e-4f);
        EXPECT_NEAR(spots[i].position.y, 1.0f, 1e-4f) << "one unit off the shore";
        EXPECT_NEAR(spots[i].facing.x, 0.0f, 1e-6f);
        EXPECT_NEAR(spots[i].facing.y, -1.0f, 1e-6f) << "facing the land";
    }
}

TEST(BrigadeLandingTest, SpotsAlternateBehindAndAheadAlongTheShore) {
    Coast coast(2, 2.0f, false);
    Spots spots;
    EXPECT_TRUE(KVBrigade::GetLandingPositions(spots, Brigades(2), RV3Vector(15.0f, 5.0f), coast.Shore(1)));
    ExpectSpots(spots, {15.0f, 13.9f});
    ASSERT_EQ(spots.size(), 2u);
    EXPECT_EQ(spots[0].region->GetId(), 201) << "the land beyond the shore";

    // Near the start of the edge the closest point stays 0.2 inside; behind it the walk goes on
    // along the previous landing edge.
    spots.clear();
    EXPECT_TRUE(KVBrigade::GetLandingPositions(spots, Brigades(4), RV3Vector(9.0f, 1.0f), coast.Shore(1)));
    ExpectSpots(spots, {10.2f, 19.1f - 10.0f, 11.3f, 8.0f});
    EXPECT_EQ(spots[1].region->GetId(), 200);
}

TEST(BrigadeLandingTest, AShortShoreRunsOutOnBothSides) {
    std::unique_ptr<KVPathRegion> shore = Coast::Region(100, 0x03, 0.0f, 0.0f, 2.0f, 2.0f);
    std::unique_ptr<KVPathRegion> land = Coast::Region(200, 0x01, 0.0f, -2.0f, 2.0f, 0.0f);
    Coast::Link(*shore, 0, *land, 2);
    Spots spots;
    EXPECT_FALSE(KVBrigade::GetLandingPositions(spots, Brigades(3), RV3Vector(1.0f, 0.0f), shore.get()));
    ExpectSpots(spots, {1.0f});
}

// Every candidate of a ring of shore falls outside the thin shore regions: the walk ends once
// both directions come round to the first edge.
TEST(BrigadeLandingTest, AClosedShoreWithoutRoomEndsWithFalse) {
    Coast ring(3, 0.5f, true);
    Spots spots;
    EXPECT_FALSE(KVBrigade::GetLandingPositions(spots, Brigades(2), RV3Vector(5.0f, 0.0f), ring.Shore(0)));
    EXPECT_TRUE(spots.empty());
}

TEST(BrigadeLandingTest, ARegionWithoutALandingEdgeIsRefused) {
    Spots spots;
    EXPECT_EQ(ThrownMessage([&] { KVBrigade::GetLandingPositions(spots, Brigades(1), RV3Vector(), nullptr); }),
              "Error getting landing positions. Region is NULL");
    Coast coast(1, 2.0f, false);
    coast.Shore(0)->GetEdge(0)->neighbour->SetFlags(0x03);  // shore on both sides
    EXPECT_EQ(ThrownMessage([&] { KVBrigade::GetLandingPositions(spots, Brigades(1), RV3Vector(), coast.Shore(0)); }),
              "Error finding landing edge for region 100");
    EXPECT_TRUE(spots.empty());
}

class BrigadeExitTest : public ::testing::Test {
protected:
    // A hidden unit waits inside; the one furthest back in its formation comes out first.
    static void HoldBack(KVEntityUnit& unit, float rank) {
        unit.SetFlags(unit.GetFlags() | KVEntityUnit::kFlagHidden);
        unit.targets.formationSpot.y = rank;
    }

    HelperType                foot;
    HelperType                ships;  // on water, given by the test that needs them
    // Before the session: the brigades' formations go before their type.
    std::unique_ptr<KVEntityFormationType> kind = kvformationtest::MakeType<KVEntityFormationType>();
    kvtest::NavigationWorld   nav;
    kvhelpertest::HelperWorld brigades{nav.game};
};

TEST_F(BrigadeExitTest, AUnitThatWalksOffItsSpotMakesRoomForTheNext) {
    HelperBrigade& b = brigades.Add(1, foot);
    KVEntityUnit&  first = b.AddUnitAt(RV3Vector(100.0f, 100.0f));
    KVEntityUnit&  second = b.AddUnitAt(RV3Vector(100.0f, 100.0f));
    first.health = second.health = 10.0f;
    HoldBack(first, 2.0f);
    HoldBack(second, 1.0f);
    KVContainerExit exit;
    exit.brigade = &b;
    exit.direction = RV3Vector(0.0f, -1.0f);
    exit.spots.push_back({RV3Vector(3.0f, 3.0f), {}});

    exit.Update();
    EXPECT_EQ(exit.spots[0].unit.Get(), &first);
    EXPECT_EQ(first.position, RV3Vector(3.0f, 3.0f));
    first.position = RV3Vector(3.0f, 3.0f + std::sqrt(0.05f) - 1e-4f);
    exit.Update();
    EXPECT_EQ(exit.spots[0].unit.Get(), &first) << "still on its spot";
    first.position = RV3Vector(3.0f, 3.3f);
    exit.Update();
    EXPECT_EQ(exit.spots[0].unit.Get(), &second) << "the next held-back unit comes out";
    second.health = 0.0f;
    exit.Update();
    EXPECT_FALSE(exit.spots[0].unit.IsValid()) << "freed by its death, and nobody is left to come out";
    EXPECT_FALSE(second.GetFlags() & KVEntityUnit::kFlagHidden);
}

// A group whose siege leader sits in the container being left does not come out: each unit
// brought out is let go again at the next update.
TEST_F(BrigadeExitTest, ASiegeLeaderInTheContainerKeepsTheSpotsFree) {
    ships.SetFlag("waterunit", true);
    HelperBrigade& fort = brigades.Add(1, ships, 0);  // a ship, which takes any brigade in
    HelperBrigade& leader = brigades.Add(2, foot, 0);
    leader.MakeSiegeLeader();
    HelperBrigade& b = brigades.Add(3, foot);
    kvworldtest::LinkBrigades(leader, KVBrigade::GroupLinkBack, b);
    kvworldtest::LinkBrigades(b, KVBrigade::GroupLinkFront, leader);
    fort.AddContained(brigades.Ref(leader));
    KVEntityUnit& unit = b.AddUnitAt(RV3Vector());
    unit.health = 10.0f;
    HoldBack(unit, 0.0f);
    KVContainerExit exit;
    exit.brigade = &b;
    exit.container = brigades.Ref(fort);
    exit.spots.push_back({RV3Vector(3.0f, 3.0f), {}});
    exit.Update();
    ASSERT_EQ(exit.spots[0].unit.Get(), &unit);
    exit.Update();
    EXPECT_FALSE(exit.spots[0].unit.IsValid()) << "standing on its spot, yet let go";
    fort.RemoveContained(2);
    HoldBack(unit, 0.0f);
    exit.Update();
    exit.Update();
    EXPECT_EQ(exit.spots[0].unit.Get(), &unit) << "kept once the leader is out";
}

TEST_F(BrigadeExitTest, ADummyGetsNoCollisionSystem) {
    HelperBrigade& dummy = brigades.Add(1, foot, 0);
    dummy.SetDummy(true);
    EXPECT_EQ(ThrownMessage([&] { dummy.KVBrigade::CreateCollisionSystem(); }),
              "Cannot get final target formation for dummy brigade.");
    EXPECT_EQ(dummy.KVBrigade::GetCollisionSystem(), nullptr);
    EXPECT_EQ(nav.game.GetCollisionManager()->GetSystems().Size(), 0u) << "none made and left behind";
}

TEST_F(BrigadeExitTest, CollisionObjectsStandOnGroundTheBrigadeMayTake) {
    // Two places side by side, 0.4 apart.
    auto places = [&] {
        auto made = std::make_unique<kvformationtest::SizedFormation>(kind.get(), 2.0f, 1.0f);
        made->SetSpacing(0.4f, 0.5f);
        made->AddPlace(-0.25f, 0.0f);
        made->AddPlace(0.25f, 0.0f);
        return made;
    };
    const RV3Vector facing(1.0f, 0.0f);

    // In water (region 201, x 1-2 of the chain at z 2-3) a land brigade's objects stay at its target.
    HelperBrigade& wet = brigades.Add(1, foot, 2);
    wet.GetGroupLinks().SetFormation(KVBrigade::FormationSlotLocalTarget, places());
    wet.Stand(RV3Vector(0.5f, 2.5f));
    wet.Aim(RV3Vector(1.5f, 2.5f), facing);
    wet.region = nav.chain[1];
    wet.KVBrigade::CreateCollisionSystem();
    KVCollisionSystem* system = wet.KVBrigade::GetCollisionSystem();
    ASSERT_NE(system, nullptr);
    EXPECT_EQ(system->state, KVCollisionSystem::kRelaxing);
    ASSERT_EQ(system->GetObjects().size(), 2u);
    for (const auto& [id, object] : system->GetObjects()) {
        EXPECT_EQ(object.position, RV3Vector(1.5f, 2.5f)) << id;
        EXPECT_FLOAT_EQ(object.radius, 0.4f);
        ASSERT_EQ(object.attractors.count(KVBrigade::kFormAttractor), 1u);
        EXPECT_EQ(object.attractors.at(KVBrigade::kFormAttractor).point, RV3Vector(0.5f, 2.5f));
    }
    wet.KVBrigade::CreateCollisionSystem();
    EXPECT_EQ(nav.game.GetCollisionManager()->GetSystems().Size(), 1u) << "a live system stays";

    // On the open field each place stands where the formation puts it: forward along the facing,
    // lateral to its left.
    HelperBrigade& dry = brigades.Add(2, foot, 2);
    dry.GetGroupLinks().SetFormation(KVBrigade::FormationSlotLocalTarget, places());
    dry.Aim(RV3Vector(5.0f, 8.0f), facing);
    dry.KVBrigade::CreateCollisionSystem();
    const KVCollisionSystem::ObjectMap& objects = dry.KVBrigade::GetCollisionSystem()->GetObjects();
    ASSERT_EQ(objects.size(), 2u);
    EXPECT_NEAR(objects.at(0).position.x, 5.0f, 1e-6f);
    EXPECT_NEAR(objects.at(0).position.y, 8.0f - 0.25f, 1e-6f);
    EXPECT_EQ(objects.at(1).region, nav.field);

    // Cached: one object per unit, under the unit's ID, where the unit stands.
    HelperBrigade& cached = brigades.Add(3, foot, 2);
    cached.GetGroupLinks().SetFormation(KVBrigade::FormationSlotLocalTarget, places());
    KVEntityUnit& unit = cached.AddUnitAt(RV3Vector(7.0f, 7.0f));
    cached.KVBrigade::CreateCollisionSystem();
    const KVCollisionObject* own = cached.KVBrigade::GetCollisionSystem()->FindObject(static_cast<int32_t>(unit.GetID()));
    ASSERT_NE(own, nullptr);
    EXPECT_EQ(own->position, RV3Vector(7.0f, 7.0f));
}

}  // namespace
