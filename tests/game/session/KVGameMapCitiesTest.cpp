// A walled city read from a map into a game: its record, its parts, its
// regions, and the geometry and walls it works out from the map's regions.

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <iterator>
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
#include "game/nav/KVPathRegion.h"
#include "game/world/KVEntityDustParticles.h"
#include "rv3/3d/RV3PathSegment3D.h"
#include "rv3/3d/mesh/RV3EntityLoftMesh.h"
#include "rv3/3d/mesh/RV3EntityLoftMeshType.h"
#include "rv3/3d/mesh/RV3EntityObjectMesh.h"
#include "rv3/3d/mesh/RV3EntityObjectMeshType.h"
#include "rv3/3d/mesh/RV3EntitySkeletonType.h"
#include "game/cities/KVEntityTurret.h"
#include "game/cities/KVEntityTurretType.h"
#include "rv3/core/RV3Exception.h"
#include "rv3/core/RV3Language.h"
#include "rv3/entities/RV3ConfigNode.h"
#include "rv3/entities/RV3EntityManager.h"
#include "rv3/entities/RV3EntityTypePrototype.h"

namespace mapcitiestest {

using mapgametest::MapApp;
using mapgametest::MapBytes;

// The application the part kind makes its objects for; null outside a fixture's life.
RV3App* g_app = nullptr;

struct MapPart : PlainBuilding {
    // The virtual base KVWorldObject is initialised here, by the most derived class.
    MapPart(RV3App* app, KVEntityBuildingType* type) : KVWorldObject(app), PlainBuilding(app, type) {}
    bool IsInCombat(float) const override { return false; }
};
struct TestPartKind : KVEntityBuildingType {
    using KVEntityBuildingType::KVEntityBuildingType;
    // Takes the application from g_app when called, so the fixture has to set it before a map with
    // parts is loaded.
    std::unique_ptr<RV3EntityBase> CreateInstance() override { return std::make_unique<MapPart>(g_app, this); }
};
// The city as the map makes it: only what the record needs answered.
struct MapCity : sessiontest::TestCity {
    explicit MapCity(RV3App* app) : KVWorldObject(app), TestCity(app) {}
    // Names KVCity's version outright, so the position is the one read from the record and not one
    // answered by a class in between.
    RV3Vector GetPosition() const override { return KVCity::GetPosition(); }
    // Stores the level and does nothing else. The loft, towers, dust and turrets follow only when
    // a test then calls SetWallLevel, whose name differs by one letter; entrance searches read the
    // new level at once.
    void SetWallsLevel(float level) { m_walls = level; }
};

// The middle of region 11, whose edges lie at x 184.32 and 195.84: (184.32 + 195.84) / 2 = 190.08.
constexpr float kCentreX = 190.08f;
constexpr float kCentreZ = 109.44f;
// The distance from the centre to each corner. The region's edge is 5.76 away, so the corners stay
// 0.26 inside it.
constexpr float kHalf = 5.5f;

// A diamond city on region 11 of the small map: its east corner a land gate
// onto region 12, its south corner a gate onto region 15, which the map here
// makes water; two houses of four stages and a dock.
KVMapFile::City Haven() {
    KVMapFile::City city;
    city.scriptName = "Haven";
    // A key into the language's names, which the fixture registers; a key without a text makes the
    // load fail.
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
    // Copied from the first house, so it shares class, type and region and differs in id and
    // offset.
    KVMapFile::CityPart second = house;
    second.objectId = 702;
    second.offset = {-1.0f, 1.0f};
    KVMapFile::CityPart dock = house;
    dock.objectId = 703;
    dock.typeName = "dock";
    // Its class and type names stay empty, which marks a record that makes no part.
    KVMapFile::CityPart none;
    none.hasEntrance = false;
    // The empty record stands before the last house, so the loader has to skip it and go on, not
    // stop there.
    city.parts = {house, dock, none, second};
    // The wall's loft, the mesh for plain corners and the mesh for gate corners, in that order.
    city.highWall = {{{"loftmesh", "WallWhiteTall"}, {"objectmesh", "WallTower02"}, {"objectmesh", "Gate01"}}};
    // Offsets from the centre in the order east, south, west, north; y grows to the south. This
    // order is the index used for towers, gate directions and turrets, so the gates are 0 and 1
    // and the plain towers 2 and 3.
    city.corners = {{kHalf, 0.0f, true, 1.0f}, {0.0f, kHalf, true, 1.0f}, {-kHalf, 0.0f, false, 1.0f},
                    {0.0f, -kHalf, false, 1.0f}};
    return city;
}

class cities_map_load : public testing::Test {
protected:
    // Registers the names, classes and definitions a city needs before a test loads its map. The
    // order matters: a class comes before the definitions that name it, and the city maker before
    // the load that calls it.
    cities_map_load() {
        g_app = &app;
        // Both keys are known names, but only Haven has a text. Nowhere serves the test of a city
        // whose name text is missing.
        static const char* const kNames[] = {"CityName_Haven", "CityName_Nowhere"};
        GetLanguage(kLanguageKV).RegisterNames(kNames);
        GetLanguage(kLanguageKV).RegisterPair(1, 2, 1);
        auto& entities = dynamic_cast<RV3EntityManager&>(*app.GetEntityManager());
        entities.RegisterClass(&RV3EntityTypePrototypeOf<TestPartKind>::Instance(), "building");
        const std::string text =
            "<entities><entity><class>building</class><type>house</type>"
            "<buildingmesh><class>objectmesh</class><type>WallTower02</type></buildingmesh>"
            "<buildingstage></buildingstage><buildingstage></buildingstage>"
            "<buildingstage></buildingstage><buildingstage></buildingstage></entity>"
            "<entity><class>building</class><type>dock</type><tradenode>water</tradenode>"
            "<buildingstage></buildingstage></entity></entities>";
        RV3ConfigNode root(nullptr, std::string(), 0);
        root.ParseText(text.c_str(), text.size());
        for (const auto& file : root.Children())
            for (const auto& definition : file->Children()) entities.LoadEntityType(definition.get(), false);
        // The game makes its cities through this function. City() relies on it handing out a
        // MapCity.
        app.game->SetCityMaker([](RV3App* owner) { return std::make_unique<MapCity>(owner); });
        entities.RegisterClass(&RV3EntityTypePrototypeOf<KVEntityDustParticlesType>::Instance(), "dustparticles");
        entities.RegisterClass(&RV3EntityLoftMeshPrototype::Instance(), "loftmesh");
        entities.RegisterClass(&RV3EntityObjectMeshPrototype::Instance(), "objectmesh");
        entities.RegisterClass(&RV3EntitySkeletonPrototype::Instance(), "skeleton");
        entities.RegisterClass(&RV3EntityTypePrototypeOf<KVEntityTurretType>::Instance(), "turret");
        std::ifstream wall(std::string(KESTRION_TEST_DATA_DIR) + "/loft/wall.xnt", std::ios::binary);
        std::string loft((std::istreambuf_iterator<char>(wall)), std::istreambuf_iterator<char>());
        // The 17 characters are the whole of <type>wall</type>. The loft gets the type name that
        // Haven's wall asks for; if the text were not in the file, replace would throw.
        loft.replace(loft.find("<type>wall</type>"), 17, "<type>WallWhiteTall</type>");
        // Cuts whatever precedes the first definition in the loft file and puts a new opening tag
        // there, so the further definitions can follow in the same text.
        const std::string meshes = "<entities>" + loft.substr(loft.find("<entity>")) +
                                   "<entity><class>objectmesh</class><type>WallTower02</type></entity>"
                                   "<entity><class>objectmesh</class><type>Gate01</type></entity>"
                                   "<entity><class>dustparticles</class><type>dustparticles</type>"
                                   "<maxparticles>10</maxparticles></entity>"
                                   "<entity><class>skeleton</class><type>bones</type><numbones type=\"int\">1</numbones>"
                                   "<restoffsets type=\"float\" numvals=\"16\">1,0,0,0, 0,1,0,0, 0,0,1,0, 0,0,0,1"
                                   "</restoffsets></entity>"
                                   "<entity><class>turret</class><type>smalltowerturret</type>"
                                   "<baseheight type=\"float\">0.25</baseheight>"
                                   "<basemeshent type=\"stringlist\">objectmesh, WallTower02</basemeshent>"
                                   "<bowmeshent type=\"stringlist\">objectmesh, Gate01</bowmeshent>"
                                   "<skeletonent type=\"stringlist\">skeleton, bones</skeletonent></entity>"
                                   "</entities>";
        RV3ConfigNode walls(&app, std::string(), 0);
        walls.ParseText(meshes.c_str(), meshes.size());
        for (const auto& file : walls.Children())
            for (const auto& definition : file->Children())
                EXPECT_TRUE(entities.LoadEntityType(definition.get(), false));
    }
    ~cities_map_load() override { g_app = nullptr; }

    // Sets a map with this one city and loads it, giving the error's text or "(loaded)". Region 15
    // is made water on the way, so the south gate leads to water and the other sides do not. A
    // test may call it again with another record.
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
    // Null when the game has no city 700, or when the city is not of the test's class.
    MapCity* City() {
        auto found = app.game->GetCities().FindById(700);
        return found.IsValid() ? dynamic_cast<MapCity*>(found.Get()) : nullptr;
    }

    MapApp app;
};

}  // namespace mapcitiestest

using namespace mapcitiestest;

TEST_F(cities_map_load, TheMapMakesItsCitiesWithTheirPartsAndRegions) {
    // Loading through the map's bytes covers the reader as well as the making of the objects.
    ASSERT_EQ(Load(Haven()), "(loaded)");
    MapCity* city = City();
    ASSERT_NE(city, nullptr);
    EXPECT_EQ(city->GetScriptTag(), "Haven");
    EXPECT_EQ(city->GetNameIndex(), 1);
    EXPECT_EQ(city->GetPosition(), RV3Vector(kCentreX, kCentreZ));
    // All four corners are 5.5 from the centre, so the radius is 5.5.
    EXPECT_FLOAT_EQ(city->GetRadius(), kHalf);
    EXPECT_EQ(city->GetMapId(), 4u);
    // The control layer's entry is keyed by the record's map id and holds the city's object id.
    EXPECT_EQ(app.game->GetControlLayerCities().at(4), 700u);

    // The part of empty names is none; the dock is a trade node and joins the buildings.
    ASSERT_EQ(city->GetBuildingParts().size(), 3u);
    EXPECT_EQ(city->GetMaxRoutes(), 3);
    // The two houses have four stages each, 4 + 4 = 8; the dock's single stage is not counted.
    EXPECT_EQ(city->GetResidentialCapacity(), 8u);
    // A part is kept in one of two lists: the dock among the game's buildings, the houses among
    // the city parts. Looking for an id in the wrong list finds nothing.
    ASSERT_TRUE(app.game->GetBuildings().FindById(703).IsValid());
    EXPECT_FALSE(app.game->GetCityParts().FindById(703).IsValid());
    KVEntityBuilding* house = app.game->GetCityParts().FindById(701).Get();
    ASSERT_NE(house, nullptr);
    EXPECT_EQ(house->GetContainer().Get(), city);
    // A part's offset is counted from the city's centre, so (1, -1) becomes (191.08, 108.44).
    EXPECT_EQ(house->GetPosition(), RV3Vector(kCentreX + 1.0f, kCentreZ - 1.0f));
    EXPECT_TRUE(city->GetContents().empty()) << "parts are not the city's contents";

    ASSERT_NE(city->GetPathRegion(), nullptr);
    EXPECT_EQ(city->GetPathRegion()->GetId(), 11);
    // Tested as a bit, since a region can carry several flags at once.
    EXPECT_TRUE(city->GetPathRegion()->GetFlags() & KVPathRegion::kCity);
    EXPECT_EQ(city->GetPathRegion()->GetCity().Get(), city);
    EXPECT_FALSE(city->GetNearbyPatches().empty());
    ASSERT_NE(city->GetMapRegion(), nullptr);
    EXPECT_EQ(city->GetMapRegion()->m_name, "East Shore");
    // Asserted before front() is used, which needs a list that is not empty.
    ASSERT_EQ(city->GetMapRegion()->m_cities.size(), 1u);
    EXPECT_EQ(city->GetMapRegion()->m_cities.front().Get(), city);
}

TEST_F(cities_map_load, RecordsTheGameCannotMakeAreRefused) {
    // Each case is a new copy of Haven with one thing changed, so the error can come only from
    // that change.
    KVMapFile::City unnamed = Haven();
    unnamed.nameKey = "CityName_Nowhere";  // a name without a name text
    EXPECT_EQ(Load(unnamed), "Name string doesn't exist for city: CityName_Nowhere");
    KVMapFile::City unknown = Haven();
    unknown.parts[0].typeName = "palace";
    // Only the type name is looked for, so the rest of the message may change.
    EXPECT_NE(Load(unknown).find("palace"), std::string::npos);
}

TEST_F(cities_map_load, AGameWithoutACityKindRefusesAMapWithCities) {
    // Takes back the maker the fixture set. The load then has to refuse with an error, not leave
    // the cities out.
    app.game->SetCityMaker(nullptr);
    EXPECT_EQ(Load(Haven()), "The map holds cities but the game makes none.");
}

// The gates' exits stand 0.2 beyond the edge of the region outside them; the
// corners without a gate get none.
TEST_F(cities_map_load, CachedEntrancesGiveEachGateItsExit) {
    ASSERT_EQ(Load(Haven()), "(loaded)");
    MapCity* city = City();
    ASSERT_NE(city, nullptr);
    // Towers, arcs and gate directions have one entry per corner, gate or not.
    EXPECT_EQ(city->GetTowerTransforms().size(), 4u);
    EXPECT_EQ(city->GetTowerArcs().size(), 4u);
    ASSERT_EQ(city->GetGateDirections().size(), 4u);
    // Corner 0 is the east one, so its gate looks along +x.
    EXPECT_NEAR(city->GetGateDirections()[0].x, 1.0f, 1e-5f);
    EXPECT_NEAR(city->GetGateDirections()[0].y, 0.0f, 1e-5f);
    // Exits have one entry per gate, not per corner. The two indexes agree here because the gates
    // are corners 0 and 1.
    ASSERT_EQ(city->GetExits().size(), 2u);
    const KVCity::Exit& east = city->GetExits()[0];
    // 195.84 is the east edge of region 11, where region 12 begins.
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
    // Filled by each call below, so a check always reads the result of the call just before it.
    RV3Vector at, direction;
    int32_t   exitIndex = -1;

    SCOPED_TRACE("unwalled: over the region's edges onto the side's ground");
    // The target is east of the city and one unit south of its centre. The nearest point of the
    // east edge has the target's own y, so the centre's y + 1 is kept.
    ASSERT_TRUE(city->FindEntrancePoint(RV3Vector(kCentreX + 20.0f, kCentreZ + 1.0f), at, direction, exitIndex,
                                        false, false));
    EXPECT_NEAR(at.x, 195.84f + 0.5f, 1e-4f) << "0.5 beyond the east edge";
    EXPECT_NEAR(at.y, kCentreZ + 1.0f, 1e-4f);
    EXPECT_NEAR(direction.x, 1.0f, 1e-5f);
    EXPECT_EQ(exitIndex, 0);
    // The target lies due east, but the side is water now, and only the south edge borders on
    // water.
    ASSERT_TRUE(city->FindEntrancePoint(RV3Vector(kCentreX + 20.0f, kCentreZ), at, direction, exitIndex, true,
                                        false));
    EXPECT_NEAR(at.y, 115.2f + 0.5f, 1e-4f) << "water leaves by the south edge, onto region 15";
    const RV3Vector approach = city->GetApproachPoint(RV3Vector(kCentreX - 20.0f, kCentreZ), false);
    // The approach point is counted from the city's centre: 184.32 - 0.5 - 190.08 = -6.26.
    EXPECT_NEAR(approach.x, 184.32f - 0.5f - kCentreX, 1e-4f);

    SCOPED_TRACE("walled: land through the nearest gate, water still over the edges");
    city->SetWallsLevel(0.99f);
    ASSERT_TRUE(city->FindEntrancePoint(RV3Vector(kCentreX - 20.0f, kCentreZ + 20.0f), at, direction, exitIndex,
                                        false, false));
    // The point is half a unit past the west edge and not at a gate, so the city still counts as
    // open.
    EXPECT_NEAR(at.x, 184.32f - 0.5f, 1e-4f) << "99 percent of a wall is no wall yet";
    city->SetWallsLevel(1.0f);
    ASSERT_TRUE(city->FindEntrancePoint(RV3Vector(kCentreX, kCentreZ + 20.0f), at, direction, exitIndex, false,
                                        false));
    EXPECT_EQ(exitIndex, 1);
    // 115.4 is the gate's exit, 0.2 beyond the edge at 115.2. Crossing the open edge would have
    // given 115.7.
    EXPECT_NEAR(at.y, 115.4f, 1e-4f);
    // With the walls whole, a target in the east takes the east gate, which is exit 0.
    const KVCmdObject::ExitPosition exit = city->GetExitPosition(RV3Vector(kCentreX + 30.0f, kCentreZ), false);
    EXPECT_EQ(exit.gate, 0);
    EXPECT_FLOAT_EQ(exit.width, 1.25f);
    ASSERT_TRUE(city->FindEntrancePoint(RV3Vector(kCentreX, kCentreZ + 20.0f), at, direction, exitIndex, true,
                                        false));
    // Water gives 115.7 again although the walls are whole, so the gates bind the land side alone.
    EXPECT_NEAR(at.y, 115.2f + 0.5f, 1e-4f);
    // There are two exits, so 2 is the first index out of range; it raises an error instead of
    // answering false.
    EXPECT_THROW(city->IsExitInUse(2), RV3Exception);
    EXPECT_FALSE(city->IsExitInUse(1));

    SCOPED_TRACE("the nearest wall point of a walled city");
    const RV3Vector3D wall = city->GetNearestWallPoint(RV3Vector(kCentreX + 30.0f, kCentreZ + 1.0f));
    // The nearest place to a target in the east is by the east corner, 0.1 further out than the
    // 5.5 of the ring.
    EXPECT_NEAR(wall.x, kCentreX + kHalf + 0.1f, 1e-3f);
    EXPECT_NEAR(wall.z, 1.6f, 1e-5f);
    // With a wall that is not whole there is no wall point, and the answer is the city's centre at
    // height 0.
    city->SetWallsLevel(0.5f);
    const RV3Vector3D centre = city->GetNearestWallPoint(RV3Vector(kCentreX + 30.0f, kCentreZ));
    EXPECT_EQ(centre, RV3Vector3D(kCentreX, kCentreZ, 0.0f));
}

// A city without gates is left over its region's edges while it has no walls: a brigade marching
// out takes exit 0 and registers there without an error; once walled, the index is checked.
TEST_F(cities_map_load, AnOpenCityWithoutGatesLetsItsBrigadesOut) {
    KVMapFile::City gateless = Haven();
    // Without a gate corner the city has no exits at all.
    for (auto& corner : gateless.corners) corner.gate = false;
    ASSERT_EQ(Load(gateless), "(loaded)");
    MapCity* city = City();
    ASSERT_NE(city, nullptr);
    const KVCmdObject::ExitPosition exit = city->GetExitPosition(RV3Vector(kCentreX + 30.0f, kCentreZ), false);
    // While the city is open, 0 is handed out although no exit has that index, so SetExit and
    // IsExitInUse have to put up with it.
    EXPECT_EQ(exit.gate, 0);
    EXPECT_NO_THROW(city->SetExit(exit.gate, KVCity::BrigadeRef()));
    EXPECT_FALSE(city->IsExitInUse(exit.gate));
    city->SetWallsLevel(1.0f);
    // The same call as above now fails, because a walled city checks the index against its empty
    // list of exits.
    EXPECT_THROW(city->SetExit(0, KVCity::BrigadeRef()), RV3Exception);
}

// A city on an old map: no region, so the ring decides what lies inside.
TEST_F(cities_map_load, WithoutARegionTheRingDecidesWhatIsInside) {
    KVMapFile::City city = Haven();
    city.parts.clear();
    // This map has no path regions, so the city gets neither a region nor patches near it.
    app.SetMap(oldmaps::OldMapBytes(36, {}, {}, 1, {}, {}, {city}));
    app.LoadMap();
    MapCity* loaded = City();
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->GetPathRegion(), nullptr);
    EXPECT_TRUE(loaded->GetNearbyPatches().empty());
    // A point is inside the diamond when its two distances from the centre add up to no more than
    // 5.5. Here 2 + 2 = 4 is inside, and 3 + 3 = 6 below is outside.
    EXPECT_TRUE(loaded->ContainsPoint(RV3Vector(kCentreX + 2.0f, kCentreZ + 2.0f), 0.0f));
    EXPECT_FALSE(loaded->ContainsPoint(RV3Vector(kCentreX + 3.0f, kCentreZ + 3.0f), 0.0f));
    // The point is (6 - 5.5) / sqrt(2), about 0.35, beyond the wall, so a margin of 1 takes it in.
    EXPECT_TRUE(loaded->ContainsPoint(RV3Vector(kCentreX + 3.0f, kCentreZ + 3.0f), 1.0f)) << "with a margin";
    EXPECT_FALSE(loaded->ContainsPoint(RV3Vector(kCentreX + 6.0f, kCentreZ), 0.0f));
    RV3Vector at, direction;
    int32_t   exitIndex = 0;
    // An entrance is sought over the region's edges; with no region the search reports failure by
    // returning false.
    EXPECT_FALSE(loaded->FindEntrancePoint(RV3Vector(), at, direction, exitIndex, false, true));
}

namespace {

// The mesh types of the live tower objects, corner by corner ("" for none).
std::vector<std::string> Towers(const KVCity& city) {
    std::vector<std::string> out;
    // A missing tower gives an empty string and is not skipped, so a place in the list stays the
    // corner's index.
    for (const auto& tower : city.GetTowerObjects())
        out.push_back(tower && tower->GetType() ? tower->GetType()->GetKey().typeName : "");
    return out;
}

}  // namespace

// A hexagon of side 3 with one gate: the gate's probe stays inside the city's
// own region, so its exit stands 1.5 out from the corner; every corner's
// tower faces into the city and its arc is the 120 degrees between the
// incoming wall and the inward normal, widened by ten.
TEST_F(cities_map_load, AHexagonCachesTowersPiecesAndAnExitWithoutAnEdgeCrossing) {
    KVMapFile::City hexagon = Haven();
    hexagon.corners.clear();
    for (int k = 0; k < 6; ++k) {
        // Steps of 60 degrees. On a regular hexagon the side equals the radius, so each edge is 3
        // long.
        const float angle = 1.0471976f * static_cast<float>(k);
        // Corner 0, on the +x side, is the only gate. The last value, 0.5, is the corner's height
        // and comes back in the tower's matrix.
        hexagon.corners.push_back({3.0f * std::cos(angle), 3.0f * std::sin(angle), k == 0, 0.5f});
    }
    ASSERT_EQ(Load(hexagon), "(loaded)");
    MapCity* city = City();
    ASSERT_NE(city, nullptr);
    ASSERT_EQ(city->GetTowerTransforms().size(), 6u);
    for (float arc : city->GetTowerArcs()) EXPECT_NEAR(arc, 2.0943952f + 0.17453294f, 1e-5f);
    const gfx9::D3DXMATRIX& first = city->GetTowerTransforms()[0];
    // Row 3 holds the translation, with the axes swapped: map x is in column 2, map z in column 0
    // and the height in column 1.
    EXPECT_NEAR(first(3, 2), kCentreX + 3.0f, 1e-4f) << "map x";
    EXPECT_NEAR(first(3, 0), kCentreZ, 1e-4f) << "map z";
    EXPECT_FLOAT_EQ(first(3, 1), 0.5f);
    EXPECT_NEAR(first(0, 0), 1.0f, 1e-5f) << "turned a whole turn: the inward normal plus a half";
    ASSERT_EQ(city->GetExits().size(), 1u);
    // 3 + 1.5 = 4.5, still short of the region's edge at 5.76, so no edge is crossed.
    EXPECT_NEAR(city->GetExits()[0].position.x, kCentreX + 4.5f, 1e-4f);
    EXPECT_NEAR(city->GetExits()[0].direction.x, 1.0f, 1e-5f);
    // 3 / 0.88 + 0.25 is about 3.66, so each edge has 3 pieces, and six edges make 18.
    EXPECT_EQ(city->GetWallPieceTransforms().size(), 18u) << "floor(3 / 0.88 + 0.25) pieces an edge";

    // The lists are built anew and not added to; otherwise a second call would give 2 exits and 36
    // pieces.
    city->CacheEntrances();
    EXPECT_EQ(city->GetExits().size(), 1u) << "caching again builds the same";
    EXPECT_EQ(city->GetWallPieceTransforms().size(), 18u);
}

// The wall loft grows by quarters of a unit; the towers stand up to the edge
// the wall has reached; dust rises at the growing end and at the tower being
// built; a whole wall shows every tower and no dust.
TEST_F(cities_map_load, TheWallLevelDecidesLoftTowersAndDust) {
    ASSERT_EQ(Load(Haven()), "(loaded)");
    MapCity* city = City();
    ASSERT_NE(city, nullptr);
    // The diamond's edge is 5.5 * sqrt(2), about 7.78, and the whole ring about 31.11.
    const float side = kHalf * std::sqrt(2.0f);
    const float perimeter = 4.0f * side;

    city->SetWallsLevel(0.3f);
    // The argument tells whether the session is being loaded. With false, the turrets rise with
    // time.
    city->SetWallLevel(false);
    RV3EntityLoftMesh* loft = city->GetWallLoft();
    ASSERT_NE(loft, nullptr);
    EXPECT_EQ(loft->GetPath()->Count(), 4) << "a segment per edge";
    EXPECT_NEAR(loft->GetPathLength(), perimeter, 1e-4f);
    const float b = perimeter * 0.3f;
    // 0.3 of the ring is about 9.33; cut down to quarters that is 9.25. The finished loft ends
    // there, and the part under construction runs from 9.25 to 9.5.
    const float q = std::floor(4.0f * b) / 4.0f;
    EXPECT_FLOAT_EQ(loft->GetStart(), 0.0f);
    EXPECT_FLOAT_EQ(loft->GetEnd(), q);
    ASSERT_NE(city->GetWallLoftBuilding(), nullptr);
    EXPECT_FLOAT_EQ(city->GetWallLoftBuilding()->GetStart(), q);
    EXPECT_FLOAT_EQ(city->GetWallLoftBuilding()->GetEnd(), q + 0.25f);
    // How far the current quarter has grown: (9.334 - 9.25) * 4, about 0.34.
    EXPECT_NEAR(city->GetWallStepFraction(), (b - q) * 4.0f, 1e-4f);
    EXPECT_EQ(Towers(*city), (std::vector<std::string>{"Gate01", "Gate01", "", ""}));
    // The wall starts at corner 0 and has passed corner 1 at 7.78, so the tower at corner 2 is
    // being built.
    EXPECT_EQ(city->GetActiveTowerIndex(), 2u);
    // 9.33 is about 1.56 into the second edge of 7.78, which gives 0.2.
    EXPECT_NEAR(city->GetActiveTowerProgress(), (b - side) / side, 1e-4f);
    ASSERT_NE(city->GetActiveTowerObject(), nullptr);
    EXPECT_EQ(city->GetActiveTowerObject()->GetType()->GetKey().typeName, "WallTower02");
    EXPECT_NE(city->GetActiveTowerDust(), nullptr);
    ASSERT_NE(city->GetWallDust(), nullptr);
    EXPECT_EQ(city->GetWallDust()->GetType()->GetKey().className, "dustparticles");

    city->SetWallsLevel(0.99f);
    city->SetWallLevel(false);
    EXPECT_EQ(city->GetWallLoft(), loft) << "the loft is kept while the wall grows";
    EXPECT_EQ(Towers(*city), (std::vector<std::string>{"Gate01", "Gate01", "WallTower02", "WallTower02"}));
    // At 0.99 the wall is on its last edge, which leads back to corner 0. The tower there stands
    // already, so none is being built, while the wall's own dust goes on.
    EXPECT_EQ(city->GetActiveTowerObject(), nullptr);
    EXPECT_NE(city->GetWallDust(), nullptr);

    EXPECT_TRUE(app.game->GetTurrets().Empty()) << "no turrets on an unfinished wall";

    city->SetWallsLevel(1.0f);
    city->SetWallLevel(false);
    // A whole wall ends at the exact length of the ring. Cutting down to quarters would stop it at
    // 31 and leave a gap of about 0.11.
    EXPECT_FLOAT_EQ(city->GetWallLoft()->GetEnd(), city->GetWallLoft()->GetPathLength());
    EXPECT_EQ(city->GetWallDust(), nullptr);
    EXPECT_EQ(city->GetActiveTowerDust(), nullptr);
    EXPECT_EQ(Towers(*city).back(), "WallTower02");
    // A turret on each tower, none on the gates; they rise out of the towers by the frame age.
    ASSERT_EQ(city->GetTurrets().size(), 4u);
    // The list has a place per corner, with invalid references at the gates, so its indexes match
    // those of the towers.
    EXPECT_FALSE(city->GetTurrets()[0].IsValid());
    EXPECT_FALSE(city->GetTurrets()[1].IsValid());
    ASSERT_TRUE(city->GetTurrets()[2].IsValid());
    ASSERT_TRUE(city->GetTurrets()[3].IsValid());
    EXPECT_EQ(app.game->GetTurrets().Size(), 2u);
    // For use only while the wall is whole; the lines further down ruin the wall, and the turrets
    // leave the game.
    KVEntityTurret& turret = *city->GetTurrets()[2];
    EXPECT_EQ(turret.GetOwner(), city);
    // Corner 2 is the west one, 5.5 to the left of the centre.
    EXPECT_NEAR(turret.GetPosition().x, kCentreX - kHalf, 1e-4f);
    EXPECT_LE(turret.GetBaseHeight(), 1.0f);
    EXPECT_TRUE(turret.shown);
    city->SetWallLevel(true);
    EXPECT_FLOAT_EQ(turret.GetBaseHeight(), 1.0f) << "loading stands them at once";
    EXPECT_EQ(app.game->GetTurrets().Size(), 2u) << "the same turrets";

    // A step down from 1 to 0.99 is enough: turrets belong to a whole wall alone, though the
    // towers still stand at this level.
    city->SetWallsLevel(0.99f);
    city->SetWallLevel(false);
    EXPECT_TRUE(app.game->GetTurrets().Empty()) << "ruining the wall takes them away";
    EXPECT_FALSE(city->GetTurrets()[2].IsValid());

    city->SetWallsLevel(0.0f);
    city->SetWallLevel(false);
    // At level 0 the loft is dropped altogether, not kept with no length.
    EXPECT_EQ(city->GetWallLoft(), nullptr);
    EXPECT_EQ(Towers(*city), (std::vector<std::string>{"", "", "", ""}));

    EXPECT_EQ(city->BuildRenderCaches(0), 1);
    EXPECT_TRUE(city->IsCached());
}

// The parts are contained, so their own cache release leaves them alone: caching the city makes
// its parts' meshes (with none the city's temple drew nothing), and releasing it drops them.
TEST_F(cities_map_load, CachingTheCityMakesItsPartsMeshes) {
    ASSERT_EQ(Load(Haven()), "(loaded)");
    MapCity* city = City();
    ASSERT_NE(city, nullptr);
    KVEntityBuilding* house = app.game->GetCityParts().FindById(701).Get();
    ASSERT_NE(house, nullptr);
    // Drops any mesh the house may already have, so the one found after caching must have been
    // made by the city.
    house->ReleaseRenderCache();
    EXPECT_EQ(house->GetMeshInstance(0), nullptr);

    ASSERT_EQ(city->BuildRenderCaches(0), 1);
    auto* mesh = dynamic_cast<RV3EntityObjectMesh*>(house->GetMeshInstance(0));
    ASSERT_NE(mesh, nullptr) << "the house has no mesh";
    // The type comes from the buildingmesh entry in the house's definition.
    EXPECT_EQ(mesh->GetType()->GetTypeName(), "WallTower02");
    EXPECT_EQ(city->ReleaseRenderCaches(), 1);
    EXPECT_EQ(house->GetMeshInstance(0), nullptr);
}

// A whole wall's turrets carry meshes of their own, which caching the city readies with the rest.
TEST_F(cities_map_load, CachingAWalledCityReadiesItsTurretsMeshes) {
    ASSERT_EQ(Load(Haven()), "(loaded)");
    MapCity* city = City();
    ASSERT_NE(city, nullptr);
    city->SetWallsLevel(1.0f);
    // Set as in a load, so the turrets stand at full height without any time passing.
    city->SetWallLevel(true);
    ASSERT_EQ(app.game->GetTurrets().Size(), 2u);
    // Corners 0 and 1 are gates without turrets, so the first turret is at 2.
    KVEntityTurret& turret = *city->GetTurrets()[2];
    // The turret has its base and bow meshes before the city is cached; caching has to ready them,
    // not make them.
    ASSERT_NE(turret.baseMeshes[0], nullptr);
    ASSERT_NE(turret.bowMeshes[0], nullptr);
    EXPECT_EQ(city->BuildRenderCaches(0), 1);
    EXPECT_TRUE(city->IsCached());
    EXPECT_EQ(city->ReleaseRenderCaches(), 1);
}

// A city whose entrances were never cached has no tower places to stand towers on.
TEST_F(cities_map_load, AWallLevelBeforeCachingIsRefused) {
    ASSERT_EQ(Load(Haven()), "(loaded)");
    MapCity* city = City();
    ASSERT_NE(city, nullptr);
    KVMapFile::City record = Haven();
    // A fifth corner, index 4, which the four tower places from the load do not cover.
    record.corners.push_back({0.0f, -6.0f, false, 0.0f});
    // Reads the record into the city again without caching its entrances, so the corners and the
    // tower places no longer agree in number.
    city->LoadFromMap(record, 54);
    city->SetWallsLevel(1.0f);
    try {
        city->SetWallLevel(true);
        // Reached only if no error was raised. FAIL returns from the test and throws nothing that
        // the handler below would catch.
        FAIL() << "no error";
    } catch (const RV3Exception& error) {
        // The message names the city's script tag and the first corner that has no tower place.
        EXPECT_STREQ(error.what(), "Wall level set before city was cached. (Haven, Tower: 4)");
    }
}
