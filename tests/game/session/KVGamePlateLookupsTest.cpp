/*
 * Checks two sorts of lookup against a game built on the navigation fixture's map. For plates, a
 * test hands a plate to the manager and then walks the path regions' own plate lists, so the
 * attachment is read from the region side and not from the plate. For cities and brigades, two
 * objects share one name or tag, and the lookup must return the first and refuse near matches.
 */
#include <algorithm>
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "NavigationFixture.h"
#include "SessionTestKinds.h"
#include "game/nav/KVPressurePlateStatic.h"
#include "game/session/KVGame.h"

using kvtest::NavigationWorld;

namespace {

// Compares addresses, so a second plate with the same name would not count. The sort makes the
// result independent of region order, and a plate listed twice in one region would show as a
// repeated id.
std::vector<int32_t> AttachedIds(NavigationWorld& world, const KVPressurePlate& plate) {
    std::vector<int32_t> ids;
    for (const auto& region : world.game.GetRegionIndex().GetPathRegions())
        for (const KVPressurePlate* attached : region->GetPressurePlates())
            if (attached == &plate) ids.push_back(region->GetId());
    std::sort(ids.begin(), ids.end());
    return ids;
}

}  // namespace

// A plate with an origin and a radius and no regions goes to the region under its origin and
// to every region the circle reaches from there; an origin outside every region attaches nowhere.
TEST(mapobj_plate_lookups, ACirclePlateAttachesToTheRegionsItReaches) {
    NavigationWorld world;
    KVPressurePlateManager& plates = world.game.GetPressurePlateManager();
    auto ring = std::make_unique<KVPressurePlateStatic>("ring", 0.25f);
    ring->SetOrigin(RV3Vector(5.1f, 0.5f));
    // Taken before the move, which leaves the unique_ptr empty.
    KVPressurePlateStatic& added = *ring;
    plates.AddPlate(std::move(ring), world.game);
    EXPECT_EQ(AttachedIds(world, added), (std::vector<int32_t>{124, 125, 126}));

    // The radius of 3 changes nothing here: with the origin outside the map, no region is there to
    // start from.
    auto lost = std::make_unique<KVPressurePlateStatic>("lost", 3.0f);
    lost->SetOrigin(RV3Vector(100, 100));
    KVPressurePlateStatic& outside = *lost;
    plates.AddPlate(std::move(lost), world.game);
    EXPECT_TRUE(AttachedIds(world, outside).empty());
}

TEST(mapobj_plate_lookups, CitiesAndBrigadesAreFoundByTheirExactNames) {
    NavigationWorld world;
    auto* first = sessiontest::Made<sessiontest::TestCity>(41, nullptr, RV3Vector(3, 4));
    first->name = "Tarsa";
    auto* twin = sessiontest::Made<sessiontest::TestCity>(42, nullptr, RV3Vector(5, 6));
    // Same name, higher id and inserted later, so the lookup must settle on the other city.
    twin->name = "Tarsa";
    world.game.GetCities().Insert(first);
    world.game.GetCities().Insert(twin);
    EXPECT_EQ(world.game.FindCityByName("Tarsa"), first);
    EXPECT_EQ(world.game.FindCityByName("tarsa"), nullptr);
    EXPECT_EQ(world.game.FindCityByName("Tars"), nullptr);

    std::unique_ptr<KVBrigadeType> troops = kvworldtest::BrigadeTypeOf(KVBrigadeType::Subclass::Catapult, 1.0f);
    auto* scout = new kvworldtest::TestBrigade(nullptr, troops.get());
    scout->SetScriptTag("scout");
    auto* second = new kvworldtest::TestBrigade(nullptr, troops.get());
    second->SetScriptTag("scout");
    world.game.GetBrigades().PushBack(scout);
    world.game.GetBrigades().PushBack(second);
    EXPECT_EQ(world.game.FindBrigadeByTag("scout"), scout);
    EXPECT_EQ(world.game.FindBrigadeByTag("scout "), nullptr);
    EXPECT_EQ(world.game.FindBrigadeByTag(""), nullptr);
}
