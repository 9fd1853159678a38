/*
 * Exercises collision systems made by a KVCollisionManager, reached through the references that
 * CreateSystem returns. Some tests set a system to kRelaxing and let the manager's Update move its
 * objects until it reports kSettled. Others call the system directly to check object identity,
 * debug lines and the lookup grid, and need no map, so their objects have a null region.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "NavBuilder.h"
#include "game/nav/KVCollisionManager.h"
#include "game/nav/KVCollisionSystem.h"
#include "rv3/core/RV3Exception.h"

namespace {

using kvtest::NavMap;

constexpr int32_t kForm = 0x464F524D;

TEST(CollisionSystem, EdgeCasesOfTheRelaxation) {
    NavMap map({"#####",
                "#...#",
                "#...#",
                "#...#",
                "#####"});
    KVCollisionManager& manager = *map.game.GetCollisionManager();

    // Empty: settled in its first update.
    KVCollisionManager::SystemRef empty = manager.CreateSystem();
    // Relaxation is started by setting the state by hand once the objects are in; one Update below
    // then serves all four systems.
    empty->state = KVCollisionSystem::kRelaxing;

    // One object, no attractors, in a region without walls: settles at once.
    KVCollisionManager::SystemRef single = manager.CreateSystem();
    single->AddObject(1, map.Centre(2, 2), map.At(2, 2), 0.3f, true, false);
    single->state = KVCollisionSystem::kRelaxing;

    // Two coincident objects push each other nowhere.
    KVCollisionManager::SystemRef twins = manager.CreateSystem();
    // With equal positions there is no direction to push along, so the pair counts as settled
    // although it overlaps completely.
    twins->AddObject(1, map.Centre(2, 2), map.At(2, 2), 0.3f, true, false);
    twins->AddObject(2, map.Centre(2, 2), map.At(2, 2), 0.3f, true, false);
    twins->state = KVCollisionSystem::kRelaxing;

    // An object on a wall goes along the wall's normal, strength 10.
    KVCollisionManager::SystemRef wall = manager.CreateSystem();
    // The point lies on the lower edge of cell (1, 1), which borders the wall. The normal there
    // points straight up, so x must stay exactly 1.5 while y grows by at most 0.1 in one update.
    wall->AddObject(1, RV3Vector(1.5f, 1.0f), map.At(1, 1), 0.3f, true, false);
    wall->state = KVCollisionSystem::kRelaxing;

    manager.Update();
    EXPECT_EQ(empty->state, KVCollisionSystem::kSettled);
    EXPECT_EQ(single->state, KVCollisionSystem::kSettled);
    EXPECT_EQ(twins->state, KVCollisionSystem::kSettled);
    EXPECT_EQ(twins->FindObject(1)->position, map.Centre(2, 2));
    EXPECT_EQ(wall->state, KVCollisionSystem::kRelaxing);
    const RV3Vector pushed = wall->FindObject(1)->position;
    EXPECT_EQ(pushed.x, 1.5f);
    EXPECT_GT(pushed.y, 1.0f);
    EXPECT_LE(pushed.y - 1.0f, 0.1f + 1e-6f);

    // Released systems go on the next update, and references read empty.
    empty->state = KVCollisionSystem::kReleased;
    manager.Update();
    EXPECT_FALSE(empty.IsValid());
    EXPECT_TRUE(single.IsValid());
}

TEST(CollisionSystem, ObjectsAndAttractorsKeepTheirIdentity) {
    KVCollisionManager manager;
    KVCollisionManager::SystemRef system = manager.CreateSystem();
    KVCollisionObject& first = system->AddObject(12, {1, 1}, nullptr, 0.5f, true, false);
    first.AddAttractor(kForm, {5, 5}, 1.0f, 2.0f);
    // The key is already taken, so this second attractor is ignored and (5, 5) stays.
    first.AddAttractor(kForm, {9, 9}, 3.0f, 4.0f);
    EXPECT_EQ(first.attractors.at(kForm).point, RV3Vector(5, 5));
    first.SetAttractorPoint(kForm, {6, 6});
    // Moving an attractor under an unknown key does nothing; in particular it does not create one.
    first.SetAttractorPoint(7, {0, 0});
    EXPECT_EQ(first.attractors.size(), 1u);
    EXPECT_EQ(first.attractors.at(kForm).point, RV3Vector(6, 6));

    // A duplicate id throws, and the object already there keeps its position and radius.
    EXPECT_THROW(system->AddObject(12, {3, 3}, nullptr, 2.0f, false, true), RV3Exception);
    EXPECT_EQ(system->FindObject(12)->position, RV3Vector(1, 1));
    EXPECT_EQ(system->FindObject(12)->radius, 0.5f);

    system->AddObject(40, {4, 4}, nullptr, 0.5f, false, true);
    system->AddObject(7, {2, 2}, nullptr, 0.5f, true, false);
    system->RemoveObject(99);
    // New ids count from 0 in the order of the old ids, not of insertion: 7, 12 and 40 become 0, 1
    // and 2. Attractors and the pinned flag travel with their object, and its own id field changes
    // too.
    system->Renumber();
    ASSERT_EQ(system->GetObjects().size(), 3u);
    EXPECT_EQ(system->FindObject(0)->position, RV3Vector(2, 2));
    EXPECT_EQ(system->FindObject(1)->position, RV3Vector(1, 1));
    EXPECT_EQ(system->FindObject(1)->attractors.size(), 1u);
    EXPECT_TRUE(system->FindObject(2)->pinned);
    EXPECT_EQ(system->FindObject(2)->id, 2);
}

TEST(CollisionSystem, DebugLinesNeverPassTheCapacity) {
    KVCollisionManager manager;
    KVCollisionManager::SystemRef system = manager.CreateSystem();
    system->AddObject(1, {0, 0}, nullptr, 1.0f, true, true).AddAttractor(kForm, {3, 0}, 1.0f, 2.0f);
    system->AddObject(2, {5, 0}, nullptr, 1.0f, true, false);
    std::vector<KVDebugVertex> lines(2 * 40);
    struct Case {
        uint32_t capacity, start, drawn;
    };
    // A circle takes 16 lines and the attractor one, so two objects need 16 + 1 + 16 = 33. A
    // circle is drawn whole or not at all: 15 lines of room draw nothing, and neither does a
    // capacity of 20 with 5 already used.
    for (const Case& c : {Case{40, 0, 33}, Case{16, 0, 16}, Case{15, 0, 0}, Case{20, 5, 5}}) {
        uint32_t count = c.start;
        system->DrawDebug(lines.data(), count, c.capacity);
        EXPECT_EQ(count, c.drawn) << c.capacity;
    }
    uint32_t count = 0;
    system->DrawDebug(lines.data(), count, 40);
    EXPECT_EQ(lines[0].colour, 0xFF0000FFu);
    EXPECT_EQ(lines[2 * 16].colour, 0xFF00FFFFu);
    EXPECT_EQ(lines[2 * 16 + 1].z, 4.0f);  // the attractor's first coordinate plus the radius
    EXPECT_EQ(lines[2 * 17].colour, 0xFFFF0000u);
}

TEST(CollisionSystem, TheGridRefusesWhatItCannotHold) {
    KVCollisionManager manager;
    KVCollisionManager::SystemRef system = manager.CreateSystem();
    KVCollisionObject& object = system->AddObject(1, {0, 0}, nullptr, 1.0f, true, false);
    EXPECT_THROW(system->GridInsert(object), RV3Exception);
    EXPECT_THROW(system->SetGrid({0, 0}, 5.0f, 4.0f), RV3Exception);
    system->SetGrid({0, 0}, 1.0f, 4.0f);
    // Four cells a side from -2.5: a point up to a cell before the origin still counts as column 0.
    EXPECT_EQ(system->GetCellIndex({-2.5f, -2.5f}), 0u);
    EXPECT_EQ(system->GetCellIndex({-3.4f, -2.5f}), 0u);
    // 0.0 is 2.5 cells from the grid's edge at -2.5, giving column 2 and row 2, hence 2 + 4 * 2 =
    // 10.
    EXPECT_EQ(system->GetCellIndex({0.0f, 0.0f}), 2u + 4u * 2u);
    try {
        system->GetCellIndex({9, 0});
        FAIL();
    } catch (const RV3Exception& e) {
        EXPECT_NE(std::string(e.what()).find("Pos (9.0, 0.0) exceeds grid (-2.5, -2.5)-(1.5, 1.5)"), std::string::npos);
    }
    // The object was added before the grid existed and its GridInsert threw, yet after SetGrid it
    // is found in its cell. Removing the object must empty that cell as well.
    EXPECT_EQ(system->GetCell(10).size(), 1u);
    system->RemoveObject(1);
    EXPECT_TRUE(system->GetCell(10).empty());
}

TEST(CollisionSystem, TwentyObjectsSettleApartInsideASquare) {
    NavMap map({"#####", "#...#", "#...#", "#...#", "#####"}, 2.0f);
    KVCollisionManager& manager = *map.game.GetCollisionManager();
    KVCollisionManager::SystemRef system = manager.CreateSystem();
    const RV3Vector target = map.Centre(2, 2);
    for (int32_t k = 0; k < 20; ++k) {
        // Five columns by four rows, 0.05 apart: k = 7 starts at offset (0.10, 0.05). The objects
        // overlap heavily, but no two coincide, since coincident ones would not push each other.
        const RV3Vector at(target.x + 0.05f * static_cast<float>(k % 5), target.y + 0.05f * static_cast<float>(k / 5));
        system->AddObject(k, at, map.game.FindPathRegionAt(at), 0.3f, true, false).AddAttractor(kForm, target, 1, 2);
    }
    system->state = KVCollisionSystem::kRelaxing;
    // The frame limit turns a system that never settles into a failed check instead of an endless
    // loop.
    for (int frame = 0; frame < 5000 && system->state == KVCollisionSystem::kRelaxing; ++frame) manager.Update();
    EXPECT_EQ(system->state, KVCollisionSystem::kSettled);
    for (const auto& [a, first] : system->GetObjects()) {
        EXPECT_NE(first.region, nullptr);
        EXPECT_FALSE(first.region->IsBlocked());
        for (const auto& [b, second] : system->GetObjects())
            if (a < b) {
                // The bound is one radius, not the two at which the circles would just touch, so
                // some overlap is accepted at rest.
                EXPECT_GT(first.position.Distance(second.position), 0.3f) << a << " " << b;
            }
    }
}

}  // namespace
