// The demo world of the data set: the map the build makes from data/maps/Halvoria.xml goes
// through every step of the map load with the data set's types, and the campaign the game picks
// (resources\entities\campaigns\corvane.xml) places its city and brigades on it.

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <fstream>
#include <sstream>
#include <string>

#include "DemoWorld.h"
#include "MapGameFixture.h"
#include "SavedSessionWorld.h"
#include "TestSession.h"
#include "game/brigades/KVFormationBox.h"
#include "game/cities/KVEntityBuilding.h"
#include "game/cities/KVEntityBuildingType.h"
#include "game/units/KVEntityUnitType.h"
#include "game/world/KVEntityTerrainPropType.h"
#include "rv3/3d/mesh/RV3EntityObjectMeshType.h"
#include "rv3/3d/mesh/RV3EntityPrimitiveMeshType.h"
#include "rv3/3d/mesh/RV3EntitySkeletonType.h"
#include "rv3/entities/RV3EntityTypePrototype.h"
#include "game/brigades/KVBrigade.h"
#include "game/brigades/KVBrigadeType.h"
#include "game/cities/KVCity.h"
#include "game/map/KVMapRegion.h"
#include "game/nav/KVPathRegion.h"
#include "game/session/KVGame.h"
#include "game/session/MapLoadItem.h"
#include "rv3/core/RV3StringUtils.h"
#include "rv3/entities/RV3ConfigNode.h"
#include "rv3/entities/RV3EntityManager.h"

namespace {

using demoworld::Spec;

TEST(DemoWorld, TheMapLoadsWithItsRegionsCityAndProps) {
    savedsession::BuiltStringTables tables;
    kvtest::TestSession session(Spec());
    KVGame& game = *session.game;
    const KVRegionIndex& regions = game.GetRegionIndex();

    // Three named regions; the lake's path region is water and carries its polygon.
    for (const char* name : {"westfields", "eastridge", "lakeshore"}) EXPECT_NE(regions.FindMapRegionByName(name), nullptr) << name;
    ASSERT_EQ(regions.GetPathRegions().size(), 3u);
    const KVPathRegion* lake = regions.FindPathRegionAt(RV3Vector(110.0f, 110.0f));
    ASSERT_NE(lake, nullptr);
    EXPECT_EQ(regions.FindMapRegionAt(RV3Vector(110.0f, 110.0f)), regions.FindMapRegionByName("lakeshore"));
    EXPECT_NE(lake, regions.FindPathRegionAt(RV3Vector(20.0f, 20.0f)));

    // The city of the ridge with its temple, and the props of the fields.
    KVCity* city = game.GetCities().FindById(700).Get();
    ASSERT_NE(city, nullptr);
    const KVEntityBuilding* temple = game.GetCityParts().FindById(701).Get();
    ASSERT_NE(temple, nullptr);
    // Standing on the ridge's ground, not under it (a building's height is the map's, not the terrain's).
    EXPECT_NEAR(temple->GetHeight(), game.GetTerrainHeight(96.0f, 40.0f), 0.3f);
    for (uint32_t id = 801; id <= 805; ++id) EXPECT_NE(game.GetTerrainProps().FindById(id).Get(), nullptr) << id;
}

TEST(DemoWorld, TheCampaignPlacesTheCityTheTwoBrigadesAndTheGeneral) {
    savedsession::BuiltStringTables tables;
    kvtest::TestSession session(Spec());
    KVGame& game = *session.game;
    // The scheduler bins the game defines as it starts, which placed brigades are filed into.
    for (int32_t level = 0; level < 6; ++level) game.GetBrigadeScheduler().SetFrameBin(level, 1);
    ASSERT_NO_THROW(game.LoadGame(ToWide(demoworld::CampaignFile().string()), true));

    std::map<std::string, RV3Vector> placed;
    for (KVBrigade& brigade : game.GetBrigades())
        if (!brigade.IsDummy()) placed[brigade.GetBrigadeType()->GetTypeName()] = brigade.GetPosition();
    ASSERT_EQ(placed.size(), 3u);
    ASSERT_TRUE(placed.count("hoplites"));
    ASSERT_TRUE(placed.count("archers"));
    ASSERT_TRUE(placed.count("general"));
    EXPECT_FLOAT_EQ(placed["hoplites"].x, 40.0f);
    EXPECT_FLOAT_EQ(placed["archers"].y, 60.0f);
    EXPECT_FLOAT_EQ(placed["general"].x, 50.0f);
    KVCity* city = game.GetCities().FindById(700).Get();
    ASSERT_NE(city, nullptr);
    EXPECT_TRUE(city->IsCapital());
    // The map's own objects carry map IDs, so putting the session back to the map before the
    // campaign keeps them (props with IDs of the transient space would be erased).
    EXPECT_EQ(game.GetTerrainProps().GetList().Size(), 5u);
    EXPECT_NE(game.GetCityParts().FindById(701).Get(), nullptr);
}

}  // namespace
