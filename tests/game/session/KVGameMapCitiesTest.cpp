// A walled city read from a map into a game: its record, its parts, its
// regions, and the geometry and walls it works out from the map's regions.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "../cities/PlainBuilding.h"
#include "../map/OldMapBytes.h"
#include "KVGameTestSupport.h"
#include "MapGameFixture.h"
#include "SessionTestKinds.h"
#include "game/cities/KVCity.h"
#include "game/cities/KVEntityBuildingType.h"
#include "game/map/KVPathRegion.h"
#include "rv3/3d/RV3PathSegment3D.h"
#include "rv3/3d/mesh/RV3EntityLoftMesh.h"
#include "rv3/core/RV3Exception.h"
#include "rv3/core/RV3Language.h"
#include "rv3/entities/RV3ConfigNode.h"
#include "rv3/entities/RV3EntityManager.h"
#include "rv3/entities/RV3EntityTypePrototype.h"

namespace mapcitiestest {

using mapgametest::MapApp;
using mapgametest::MapBytes;

RV3App* g_app = nullptr;

struct MapPart : PlainBuilding {
    MapPart(RV3App* app, KVEntityBuildingType* type) : KVWorldObject(app), PlainBuilding(app, type) {}
    bool IsInCombat(float) const override { return false; }
};
struct TestPartKind : KVEntityBuildingType {
    using KVEntityBuildingType::KVEntityBuildingType;
    std::unique_ptr<RV3EntityBase> CreateInstance() override { return std::make_unique<MapPart>(g_app, this); }
};
// The city as the map makes it: only what the record needs answered.
struct MapCity : sessiontest::TestCity {
    explicit MapCity(RV3App* app) : KVWorldObject(app), TestCity(app) {}
    RV3Vector GetPosition() const override { return KVCity::GetPosition(); }
    void SetWallsLevel(float level) { m_walls = level; }
};

constexpr float kCentreX = 190.08f;
constexpr float kCentreZ = 109.44f;
constexpr float kHalf = 5.5f;

// A diamond city on region 11 of the small map: its east corner a land gate
// onto region 12, its south corner a gate onto region 15, which the map here
// makes water; two houses of four stages and a dock.
KVMapFile::City Haven() {
    KVMapFile::City city;
    city.scriptName = "Haven";
    city.nameKey = "CityName_Haven";
    city.objectId = 700;
    city.position = {kCentreX, kCentreZ};
    city.regionId = 11;
    city.mapId = 4;
    KVMapFile::CityPart house;
    house.objectId = 701;
    house.offset = {1.0f, -1.0f};
    house.regionId = 11;
    house.className = "building";
    house.typeName = "house";
    KVMapFile::CityPart second = house;
    second.objectId = 702;
    second.offset = {-1.0f, 1.0f};
    KVMapFile::CityPart dock = house;
    dock.objectId = 703;
    dock.typeName = "dock";
    KVMapFile::CityPart none;
    none.hasEntrance = false;
    city.parts = {house, dock, none, second};
    city.highWall = {{{"loftmesh", "WallWhiteTall"}, {"objectmesh", "WallTower02"}, {"objectmesh", "Gate01"}}};
    city.corners = {{kHalf, 0.0f, true, 1.0f}, {0.0f, kHalf, true, 1.0f}, {-kHalf, 0.0f, false, 1.0f},
                    {0.0f, -kHalf, false, 1.0f}};
    return city;
}

class cities_map_load : public testing::Test {
protected:
    cities_map_load() {
        g_app = &app;
        static const char* const kNames[] = {"CityName_Haven", "CityName_Nowhere"};
        GetLanguage(kLanguageKV).RegisterNames(kNames);
        GetLanguage(kLanguageKV).RegisterPair(1, 2, 1);
        auto& entities = dynamic_cast<RV3EntityManager&>(*app.GetEntityManager());
        entities.RegisterClass(&RV3EntityTypePrototypeOf<TestPartKind>::Instance(), "building");
        const std::string text =
            "<entities><entity><class>building</class><type>house</type>"
            "<buildingstage></buildingstage><buildingstage></buildingstage>"
            "<buildingstage></buildingstage><buildingstage></buildingstage></entity>"
            "<entity><class>building</class><type>dock</type><tradenode>water</tradenode>"
            "<buildingstage></buildingstage></entity></entities>";
        RV3ConfigNode root(nullptr, std::string(), 0);
        root.ParseText(text.c_str(), text.size());
        for (const auto& file : root.Children())
            for (const auto& definition : file->Children()) entities.LoadEntityType(definition.get(), false);
        app.game->SetCityMaker([](RV3App* owner) { return std::make_unique<MapCity>(owner); });
    }
    ~cities_map_load() override { g_app = nullptr; }

    std::string Load(const KVMapFile::City& city) {
        app.SetMap(MapBytes(mapgametest::SmallDescription(), [&](KVMapFile::Contents& contents) {
            contents.cities = {city};
            for (KVMapFile::PathRegion& region : contents.pathRegions)
                if (region.id == 15) region.flags = KVPathRegion::kWater;
        }));
        try {
            app.LoadMap();
        } catch (const RV3Exception& error) {
            return error.what();
        }
        return "(loaded)";
    }
    MapCity* City() {
        auto found = app.game->GetCities().FindById(700);
        return found.IsValid() ? dynamic_cast<MapCity*>(found.Get()) : nullptr;
    }

    MapApp app;
};

}  // namespace mapcitiestest

using namespace mapcitiestest;

TEST_F(cities_map_load, TheMapMakesItsCitiesWithTheirPartsAndRegions) {
    ASSERT_EQ(Load(Haven()), "(loaded)");
    MapCity* city = City();
    ASSERT_NE(city, nullptr);
    EXPECT_EQ(city->GetScriptTag(), "Haven");
    EXPECT_EQ(city->GetNameIndex(), 1);
    EXPECT_EQ(city->GetPosition(), RV3Vector(kCentreX, kCentreZ));
    EXPECT_FLOAT_EQ(city->GetRadius(), kHalf);
    EXPECT_EQ(city->GetMapId(), 4u);
    EXPECT_EQ(app.game->GetControlLayerCities().at(4), 700u);

    // The part of empty names is none; the dock is a trade node and joins the buildings.
    ASSERT_EQ(city->GetBuildingParts().size(), 3u);
    EXPECT_EQ(city->GetMaxRoutes(), 3);
    EXPECT_EQ(city->GetResidentialCapacity(), 8u);
    ASSERT_TRUE(app.game->GetBuildings().FindById(703).IsValid());
    EXPECT_FALSE(app.game->GetCityParts().FindById(703).IsValid());
    KVEntityBuilding* house = app.game->GetCityParts().FindById(701).Get();
    ASSERT_NE(house, nullptr);
    EXPECT_EQ(house->GetContainer().Get(), city);
    EXPECT_EQ(house->GetPosition(), RV3Vector(kCentreX + 1.0f, kCentreZ - 1.0f));
    EXPECT_TRUE(city->GetContents().empty()) << "parts are not the city's contents";

    ASSERT_NE(city->GetPathRegion(), nullptr);
    EXPECT_EQ(city->GetPathRegion()->GetId(), 11);
    EXPECT_TRUE(city->GetPathRegion()->GetFlags() & KVPathRegion::kCity);
    EXPECT_EQ(city->GetPathRegion()->GetCity().Get(), city);
    EXPECT_FALSE(city->GetNearbyRegions().empty());
    ASSERT_NE(city->GetMapRegion(), nullptr);
    EXPECT_EQ(city->GetMapRegion()->m_name, "East Shore");
    ASSERT_EQ(city->GetMapRegion()->m_cities.size(), 1u);
    EXPECT_EQ(city->GetMapRegion()->m_cities.front().Get(), city);
}

TEST_F(cities_map_load, RecordsTheGameCannotMakeAreRefused) {
    KVMapFile::City unnamed = Haven();
    unnamed.nameKey = "CityName_Nowhere";  // a name without a name text
    EXPECT_EQ(Load(unnamed), "Name string doesn't exist for city: CityName_Nowhere");
    KVMapFile::City unknown = Haven();
    unknown.parts[0].typeName = "palace";
    EXPECT_NE(Load(unknown).find("palace"), std::string::npos);
}

TEST_F(cities_map_load, AGameWithoutACityKindRefusesAMapWithCities) {
    app.game->SetCityMaker(nullptr);
    EXPECT_EQ(Load(Haven()), "The map holds cities but the game makes none.");
}

// The gates' exits stand 0.2 beyond the edge of the region outside them; the
// corners without a gate get none.
TEST_F(cities_map_load, CachedEntrancesGiveEachGateItsExit) {
    ASSERT_EQ(Load(Haven()), "(loaded)");
    MapCity* city = City();
    ASSERT_NE(city, nullptr);
    EXPECT_EQ(city->GetTowerTransforms().size(), 4u);
    EXPECT_EQ(city->GetTowerArcs().size(), 4u);
    ASSERT_EQ(city->GetGateDirections().size(), 4u);
    EXPECT_NEAR(city->GetGateDirections()[0].x, 1.0f, 1e-5f);
    EXPECT_NEAR(city->GetGateDirections()[0].y, 0.0f, 1e-5f);
    ASSERT_EQ(city->GetExits().size(), 2u);
    const KVCity::Exit& east = city->GetExits()[0];
    EXPECT_NEAR(east.position.x, 195.84f + 0.2f, 1e-4f);
    EXPECT_NEAR(east.position.y, kCentreZ, 1e-4f);
    EXPECT_NEAR(east.direction.x, 1.0f, 1e-5f);
    EXPECT_NEAR(east.direction.y, 0.0f, 1e-5f);
    const KVCity::Exit& south = city->GetExits()[1];
    EXPECT_NEAR(south.position.x, kCentreX, 1e-4f);
    EXPECT_NEAR(south.position.y, 115.2f + 0.2f, 1e-4f);
    // The heading looks out of the first gate, turned half round.
    EXPECT_NEAR(city->GetHeading(), 3.1415927f, 1e-5f);
    // The wall coming into a corner of the diamond meets the inward normal at 135 degrees; ten more.
    for (float arc : city->GetTowerArcs()) EXPECT_NEAR(arc, 2.3561945f + 0.17453294f, 1e-5f);
}

TEST_F(cities_map_load, EntrancesFollowTheSideAndTheWalls) {
    ASSERT_EQ(Load(Haven()), "(loaded)");
    MapCity* city = City();
    ASSERT_NE(city, nullptr);
    RV3Vector at, direction;
    int32_t   exitIndex = -1;

    SCOPED_TRACE("unwalled: over the region's edges onto the side's ground");
    ASSERT_TRUE(city->FindEntrancePoint(RV3Vector(kCentreX + 20.0f, kCentreZ + 1.0f), at, direction, exitIndex,
                                        false, false));
    EXPECT_NEAR(at.x, 195.84f + 0.5f, 1e-4f) << "0.5 beyond the east edge";
    EXPECT_NEAR(at.y, kCentreZ + 1.0f, 1e-4f);
    EXPECT_NEAR(direction.x, 1.0f, 1e-5f);
    EXPECT_EQ(exitIndex, 0);
    ASSERT_TRUE(city->FindEntrancePoint(RV3Vector(kCentreX + 20.0f, kCentreZ), at, direction, exitIndex, true,
                                        false));
    EXPECT_NEAR(at.y, 115.2f + 0.5f, 1e-4f) << "water leaves by the south edge, onto region 15";
    const RV3Vector approach = city->GetApproachPoint(RV3Vector(kCentreX - 20.0f, kCentreZ), false);
    EXPECT_NEAR(approach.x, 184.32f - 0.5f - kCentreX, 1e-4f);

    SCOPED_TRACE("walled: land through the nearest gate, water still over the edges");
    city->SetWallsLevel(0.99f);
    ASSERT_TRUE(city->FindEntrancePoint(RV3Vector(kCentreX - 20.0f, kCentreZ + 20.0f), at, direction, exitIndex,
                                        false, false));
    EXPECT_NEAR(at.x, 184.32f - 0.5f, 1e-4f) << "99 percent of a wall is no wall yet";
    city->SetWallsLevel(1.0f);
    ASSERT_TRUE(city->FindEntrancePoint(RV3Vector(kCentreX, kCentreZ + 20.0f), at, direction, exitIndex, false,
                                        false));
    EXPECT_EQ(exitIndex, 1);
    EXPECT_NEAR(at.y, 115.4f, 1e-4f);
    const KVCmdObject::ExitPosition exit = city->GetExitPosition(RV3Vector(kCentreX + 30.0f, kCentreZ), false);
    EXPECT_EQ(exit.gate, 0);
    EXPECT_FLOAT_EQ(exit.width, 1.25f);
    ASSERT_TRUE(city->FindEntrancePoint(RV3Vector(kCentreX, kCentreZ + 20.0f), at, direction, exitIndex, true,
                                        false));
    EXPECT_NEAR(at.y, 115.2f + 0.5f, 1e-4f);
    EXPECT_THROW(city->IsExitInUse(2), RV3Exception);
    EXPECT_FALSE(city->IsExitInUse(1));

    SCOPED_TRACE("the nearest wall point of a walled city");
    const RV3Vector3D wall = city->GetNearestWallPoint(RV3Vector(kCentreX + 30.0f, kCentreZ + 1.0f));
    EXPECT_NEAR(wall.x, kCentreX + kHalf + 0.1f, 1e-3f);
    EXPECT_NEAR(wall.z, 1.6f, 1e-5f);
    city->SetWallsLevel(0.5f);
    const RV3Vector3D centre = city->GetNearestWallPoint(RV3Vector(kCentreX + 30.0f, kCentreZ));
    EXPECT_EQ(centre, RV3Vector3D(kCentreX, kCentreZ, 0.0f));
}

// A city on an old map: no region, so the ring decides what lies inside.
TEST_F(cities_map_load, WithoutARegionTheRingDecidesWhatIsInside) {
    KVMapFile::City city = Haven();
    city.parts.clear();
    app.SetMap(oldmaps::OldMapBytes(36, {}, {}, 1, {}, {}, {city}));
    app.LoadMap();
    MapCity* loaded = City();
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->GetPathRegion(), nullptr);
    EXPECT_TRUE(loaded->GetNearbyRegions().empty());
    EXPECT_TRUE(loaded->ContainsPoint(RV3Vector(kCentreX + 2.0f, kCentreZ + 2.0f), 0.0f));
    EXPECT_FALSE(loaded->ContainsPoint(RV3Vector(kCentreX + 3.0f, kCentreZ + 3.0f), 0.0f));
    EXPECT_TRUE(loaded->ContainsPoint(RV3Vector(kCentreX + 3.0f, kCentreZ + 3.0f), 1.0f)) << "with a margin";
    EXPECT_FALSE(loaded->ContainsPoint(RV3Vector(kCentreX + 6.0f, kCentreZ), 0.0f));
    RV3Vector at, direction;
    int32_t   exitIndex = 0;
    EXPECT_FALSE(loaded->FindEntrancePoint(RV3Vector(), at, direction, exitIndex, false, true));
}
