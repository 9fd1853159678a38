#pragma once
// The demo world of the data set: the map the build makes from
// data/maps/Halvoria.xml read through every step of the map load with the
// data set's types, and the campaign the game picks for it
// (resources\entities\campaigns\corvane.xml).
//
// Needs KESTRION_DATA_DIR (the project's data) and KESTRION_BUILD_DATA_DIR
// (the build's data folder, which holds the made map), and the build's
// demo_map target.

#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <sstream>
#include <string>

#include "MapGameFixture.h"
#include "TestSession.h"
#include "game/brigades/KVBrigadeType.h"
#include "game/brigades/KVFormationBox.h"
#include "game/brigades/KVFormationCircle.h"
#include "game/brigades/KVFormationWedge.h"
#include "game/cities/KVEntityBuildingType.h"
#include "game/cities/KVEntityFarm.h"
#include "game/cities/KVEntityFort.h"
#include "game/cities/KVEntityMine.h"
#include "game/cities/KVEntityOutpost.h"
#include "game/cities/KVEntityTurretType.h"
#include "game/factions/KVEntityFactionType.h"
#include "game/units/KVEntityMissileType.h"
#include "game/units/KVEntityUnitType.h"
#include "game/world/KVEntityCargoPileType.h"
#include "game/world/KVEntityTerrainPropType.h"
#include "game/present/KVBrigadeTypePrototype.h"
#include "game/present/KVFactionTypePrototype.h"
#include "rv3/3d/mesh/RV3EntityLoftMeshType.h"
#include "rv3/3d/mesh/RV3EntityObjectMeshType.h"
#include "rv3/3d/mesh/RV3EntityPrimitiveMeshType.h"
#include "rv3/3d/mesh/RV3EntitySkeletonType.h"
#include "rv3/entities/RV3ConfigNode.h"
#include "rv3/entities/RV3EntityManager.h"
#include "rv3/entities/RV3EntityTypePrototype.h"

namespace demoworld {

inline std::string FileBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

inline std::filesystem::path DataFolder() { return std::filesystem::path(KESTRION_DATA_DIR) / "resources" / "data"; }

// The campaign of the demo world.
inline std::filesystem::path CampaignFile() {
    return std::filesystem::path(KESTRION_DATA_DIR) / "resources" / "entities" / "campaigns" / "corvane.xml";
}

// Loads the definitions of data files of the data set, in the order given.
inline void LoadDataFiles(RV3App& app, std::initializer_list<const char*> names) {
    auto& entities = dynamic_cast<RV3EntityManager&>(*app.GetEntityManager());
    for (const char* name : names) {
        const std::string text = "<file>" + FileBytes(DataFolder() / name) + "</file>";
        RV3ConfigNode root(&app, std::string(), 0);
        root.ParseText(text.c_str(), text.size());
        for (const auto& file : root.Children())
            for (const auto& definition : file->Children()) entities.LoadEntityType(definition.get(), false);
    }
}

// The data set's definitions in the order the program would need them.
inline void LoadDataSetTypes(RV3App& app) {
    auto& entities = dynamic_cast<RV3EntityManager&>(*app.GetEntityManager());
    // The kinds the world is made of; the scene types of world.xnt need a window tree and stay out.
    entities.RegisterClass(&RV3EntityTypePrototypeOf<RV3EntitySkeletonType>::Instance(), "skeleton");
    entities.RegisterClass(&RV3EntityTypePrototypeOf<RV3EntityObjectMeshType>::Instance(), "objectmesh");
    entities.RegisterClass(&RV3EntityTypePrototypeOf<RV3EntityPrimitiveMeshType>::Instance(), "primitivemesh");
    entities.RegisterClass(&RV3EntityTypePrototypeOf<KVEntityFormationBoxType>::Instance(), "formationbox");
    entities.RegisterClass(&RV3EntityTypePrototypeOf<KVEntityFormationWedgeType>::Instance(), "formationwedge");
    entities.RegisterClass(&RV3EntityTypePrototypeOf<KVEntityFormationCircleType>::Instance(), "formationcircle");
    entities.RegisterClass(&RV3EntityTypePrototypeOf<KVEntityUnitType>::Instance(), "unit");
    entities.RegisterClass(&KVBrigadeTypePrototype<KVBrigadeType>::Instance(), "brigade");
    entities.RegisterClass(&RV3EntityTypePrototypeOf<KVEntityTerrainPropType>::Instance(), "terrainprop");
    entities.RegisterClass(&RV3EntityTypePrototypeOf<KVEntityBuildingType>::Instance(), "building");
    entities.RegisterClass(&RV3EntityTypePrototypeOf<KVEntityFarmType>::Instance(), "farm");
    entities.RegisterClass(&RV3EntityTypePrototypeOf<KVEntityOutpostType>::Instance(), "outpost");
    entities.RegisterClass(&RV3EntityTypePrototypeOf<KVEntityFortType>::Instance(), "fort");
    entities.RegisterClass(&RV3EntityTypePrototypeOf<KVEntityMineType>::Instance(), "mine");
    entities.RegisterClass(&RV3EntityTypePrototypeOf<KVEntityCargoPileType>::Instance(), "cargopile");
    entities.RegisterClass(&RV3EntityLoftMeshPrototype::Instance(), "loftmesh");
    entities.RegisterClass(&RV3EntityTypePrototypeOf<KVEntityTurretType>::Instance(), "turret");
    entities.RegisterClass(&RV3EntityTypePrototypeOf<KVEntityMissileType>::Instance(), "missile");
    entities.RegisterClass(&KVFactionTypePrototype::Instance(), "faction");
    LoadDataFiles(app, {"meshes.xnt", "world.xnt", "brigadeformations.xnt", "brigades.xnt", "units.xnt", "factions.xnt"});
    const std::string globals = FileBytes(DataFolder() / "globals.xnt");
    RV3ConfigNode constants(&app, std::string(), 0);
    constants.ParseText(globals.c_str(), globals.size());
    for (const auto& table : constants.Children()) {
        KVBrigadeType::LoadConstantBlocks(*table, &entities);
        KVEntityFactionType::LoadConstantBlocks(*table, &entities);
    }
}

// A session on the null display whose game holds the demo map and the data set's types.
inline kvtest::SessionSpec Spec() {
    kvtest::SessionSpec spec = mapgametest::MapSessionSpec();
    spec.mapBytes = FileBytes(std::filesystem::path(KESTRION_BUILD_DATA_DIR) / "resources" / "data" / "Halvoria_full.map");
    spec.beforeMap = LoadDataSetTypes;
    return spec;
}

}  // namespace demoworld
