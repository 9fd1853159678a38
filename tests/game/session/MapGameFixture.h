#pragma once
// A game that reads maps as the program does: a session whose file manager
// sees made-up files in memory (the map, the ground cover, the terrain's
// colour texture) and the project's data folder (the terrain shader), with a
// display on the null device, shaders and resources. Maps are written by the
// map tools' own code from descriptions such as tests/data/maps/small.xml.

#include <filesystem>
#include <fstream>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <stdexcept>
#include <string>

#include "KVGameTestSupport.h"
#include "TestSession.h"
#include "MapDescription.h"
#include "SyntheticMap.h"
#include "game/map/KVMapFile.h"
#include "game/session/KVGame.h"
#include "rv3/3d/terrain/RV3TerrainEngine.h"
#include "rv3/core/RV3StringUtils.h"
#include "rv3/files/RV3Buffer.h"

namespace mapgametest {

inline std::string FileText(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The bytes of the map a description makes, its records changed by `edit`
// before they are written.
inline std::string MapBytes(const std::string& description,
                            const std::function<void(KVMapFile::Contents&)>& edit = nullptr) {
    mapdesc::MapDescription map;
    std::string error;
    if (!mapdesc::ParseMapDescription(description, map, error)) throw std::runtime_error(error);
    terrainmap::PatchTypeList types;
    RV3TerrainEngine          engine;
    terrainmap::BuildSyntheticTerrain(map.terrain, engine, types);
    if (!mapdesc::AddPatchRecords(map.contents, engine, error)) throw std::runtime_error(error);
    if (edit) edit(map.contents);
    RV3Buffer buffer;
    const bool written = KVMapFile::Write(buffer, map.contents, engine);
    engine.ClearPatches();
    if (!written) throw std::runtime_error("the map was not written");
    return std::string(reinterpret_cast<const char*>(buffer.GetBuffer()), static_cast<std::size_t>(buffer.GetSize()));
}

// A building the edit of a map adds: its entrance one unit west of it, facing west.
struct PlacedBuilding {
    const char*      className;
    const char*      typeName;
    uint32_t         id;
    uint32_t         region;
    KVMapFile::Point at;
};

inline void AddBuildings(KVMapFile::Contents& contents, std::initializer_list<PlacedBuilding> buildings) {
    for (const PlacedBuilding& placed : buildings) {
        KVMapFile::Building building;
        building.className = placed.className;
        building.typeName = placed.typeName;
        building.objectId = placed.id;
        building.regionId = placed.region;
        building.position = placed.at;
        building.entrance = {placed.at.x - 1.0f, placed.at.z};
        building.entranceDir = {-1.0f, 0.0f};
        contents.buildings.push_back(building);
    }
}

// A hall among a city's parts, `offsetX` east of the city's centre, entered at the centre facing west.
inline void AddHall(KVMapFile::City& city, uint32_t id, float offsetX) {
    KVMapFile::CityPart part;
    part.objectId = id;
    part.offset = {offsetX, 0.0f};
    part.regionId = city.regionId;
    part.entrance = {city.position.x, city.position.z};
    part.entranceDir = {-1.0f, 0.0f};
    part.className = "building";
    part.typeName = "sessionhall";
    city.parts.push_back(part);
}

inline std::string SmallDescription() {
    return FileText(std::filesystem::path(KESTRION_TEST_DATA_DIR) / "maps" / "small.xml");
}

// The session of a game that reads maps: files in memory over the project's
// data, a display on the null device, shaders and resources.
inline kvtest::SessionSpec MapSessionSpec() {
    return {.files = kvtest::SessionFiles::MemoryOverData,
            .dataFolder = KESTRION_DATA_DIR,
            .display = true,
            .terrainImage = std::string(KESTRION_TEST_DATA_DIR) + "/images/dxt1_64.dds"};
}

class MapApp : public kvtest::TestSession {
public:
    MapApp() : kvtest::TestSession(MapSessionSpec()) {}
};

}  // namespace mapgametest
