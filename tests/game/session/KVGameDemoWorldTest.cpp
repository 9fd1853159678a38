// The demo world of the data set: the map the build makes from data/maps/Halvoria.xml goes
// through every step of the map load with the data set's types, and the campaign the game picks
// (resources\entities\campaigns\corvane.xml) places its city and brigades on it.

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <fstream>
#include <sstream>
#include <string>

#include "MapGameFixture.h"
#include "SavedSessionWorld.h"
#include "TestSession.h"
#include "game/brigades/KVFormationBox.h"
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
#include "game/map/KVPathRegion.h"
#include "game/session/KVGame.h"
#include "game/session/MapLoadItem.h"
#include "rv3/core/RV3StringUtils.h"
#include "rv3/entities/RV3ConfigNode.h"
#include "rv3/entities/RV3EntityManager.h"

namespace {

namespace fs = std::filesystem;

std::string FileBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

const fs::path kDataFolder = fs::path(KESTRION_DATA_DIR) / "resources" / "data";

// The data set's definitions in the order the program would need them.
void LoadDataSetTypes(RV3App& app) {
    auto& entities = dynamic_cast<RV3EntityManager&>(*app.GetEntityManager());
    // The kinds the world is made of; the scene types of world.xnt need a window tree and stay out.
    entities.RegisterClass(&RV3EntityTypePrototypeOf<RV3EntitySkeletonType>::Instance(), "skeleton");
    entities.RegisterClass(&RV3EntityTypePrototypeOf<RV3EntityObjectMeshType>::Instance(), "objectmesh");
    entities.RegisterClass(&RV3EntityTypePrototypeOf<RV3EntityPrimitiveMeshType>::Instance(), "primitivemesh");
    entities.RegisterClass(&RV3EntityTypePrototypeOf<KVEntityFormationBoxType>::Instance(), "formationbox");
    entities.RegisterClass(&RV3EntityTypePrototypeOf<KVEntityUnitType>::Instance(), "unit");
    entities.RegisterClass(&RV3EntityTypePrototypeOf<KVBrigadeType>::Instance(), "brigade");
    entities.RegisterClass(&RV3EntityTypePrototypeOf<KVEntityTerrainPropType>::Instance(), "terrainprop");
    entities.RegisterClass(&RV3EntityTypePrototypeOf<KVEntityBuildingType>::Instance(), "building");
    for (const char* name : {"meshes.xnt", "world.xnt", "brigadeformations.xnt", "brigades.xnt", "units.xnt"}) {
        const std::string text = "<file>" + FileBytes(kDataFolder / name) + "</file>";
        RV3ConfigNode root(&app, std::string(), 0);
        root.ParseText(text.c_str(), text.size());
        for (const auto& file : root.Children())
            for (const auto& definition : file->Children()) entities.LoadEntityType(definition.get(), false);
    }
    const std::string globals = FileBytes(kDataFolder / "globals.xnt");
    RV3ConfigNode constants(&app, std::string(), 0);
    constants.ParseText(globals.c_str(), globals.size());
    for (const auto& table : constants.Children()) KVBrigadeType::LoadConstantBlocks(*table, &entities);
}

kvtest::SessionSpec DemoWorldSpec() {
    kvtest::SessionSpec spec = mapgametest::MapSessionSpec();
    spec.mapBytes = FileBytes(fs::path(KESTRION_BUILD_DATA_DIR) / "resources" / "data" / "Halvoria_full.map");
    spec.beforeMap = LoadDataSetTypes;
    return spec;
}

TEST(DemoWorld, TheMapLoadsWithItsRegionsCityAndProps) {
    savedsession::BuiltStringTables tables;
    kvtest::TestSession session(DemoWorldSpec());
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
    EXPECT_NE(game.GetCityParts().FindById(701).Get(), nullptr);
    for (uint32_t id = 2147483905u; id <= 2147483909u; ++id)
        EXPECT_NE(game.GetTerrainProps().FindById(id).Get(), nullptr) << id;
}

TEST(DemoWorld, TheCampaignPlacesTheCityAndTheTwoBrigades) {
    savedsession::BuiltStringTables tables;
    kvtest::TestSession session(DemoWorldSpec());
    KVGame& game = *session.game;
    // The scheduler bins the game defines as it starts, which placed brigades are filed into.
    for (int32_t level = 0; level < 6; ++level) game.GetBrigadeScheduler().SetFrameBin(level, 1);
    const fs::path campaign = fs::path(KESTRION_DATA_DIR) / "resources" / "entities" / "campaigns" / "corvane.xml";
    ASSERT_NO_THROW(game.LoadGame(ToWide(campaign.string()), true));

    std::map<std::string, RV3Vector> placed;
    for (KVBrigade& brigade : game.GetBrigades())
        if (!brigade.IsDummy()) placed[brigade.GetBrigadeType()->GetTypeName()] = brigade.GetPosition();
    ASSERT_EQ(placed.size(), 2u);
    ASSERT_TRUE(placed.count("hoplites"));
    ASSERT_TRUE(placed.count("archers"));
    EXPECT_FLOAT_EQ(placed["hoplites"].x, 40.0f);
    EXPECT_FLOAT_EQ(placed["archers"].y, 60.0f);
    KVCity* city = game.GetCities().FindById(700).Get();
    ASSERT_NE(city, nullptr);
    EXPECT_TRUE(city->IsCapital());
}

}  // namespace
