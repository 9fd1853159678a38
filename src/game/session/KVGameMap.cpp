// The binary map file read into the game a step at a time.

#include <cmath>
#include <filesystem>
#include <memory>
#include <system_error>
#include <vector>

#include "game/cities/KVEntityBuilding.h"
#include "game/cities/KVEntityBuildingType.h"
#include "game/map/KVMapFile.h"
#include "game/nav/KVPathRegion.h"
#include "game/nav/KVPathRegionGraph.h"
#include "game/routes/KVRaidNode.h"
#include "game/map/KVEnvSoundRegion.h"
#include "game/session/KVGame.h"
#include "game/session/KVSessionSound.h"
#include "game/session/KVMapLoadState.h"
#include "game/world/KVCmdObject.h"
#include "game/world/KVEntityTerrainProp.h"
#include "game/world/KVEntityTerrainPropType.h"
#include "game/session/KVWorldPatchFactory.h"
#include "game/world/KVWorldPatchType.h"
#include "rv3/2d/RV3Geometry2D.h"
#include "rv3/3d/terrain/RV3TerrainEngine.h"
#include "rv3/app/RV3App.h"
#include "rv3/core/RV3Exception.h"
#include "rv3/core/RV3Language.h"
#include "rv3/entities/RV3EntityManagerServices.h"
#include "rv3/files/RV3FileManager.h"
#include "rv3/files/RV3FileReference.h"
#include "rv3/files/RV3FileSystem.h"

namespace {

// A map that is not there: where the game looked, and how a map file comes to be, since the
// data set carries only the maps' descriptions and the build makes the files from them.
std::string MissingMapText(const std::string& fileName) {
    std::error_code error;
    const std::string folder = std::filesystem::current_path(error).string();
    return "Error loading map '" + fileName + "'.  Could not open file. The game looked for it below its folder '" +
           folder +
           "' and in the archives mounted there. A map file is made from its description by the tool mkmap "
           "(mkmap --from DESCRIPTION.xml --out FILE); the build makes the demo world's map with its target "
           "demo_map.";
}

// Regions with water polygons enter the first tree this much wider.
constexpr float kWaterRegionMargin = 3.0f;

std::vector<RV3Vector> OutlineOf(const KVMapFile::PathRegion& record) {
    std::vector<RV3Vector> points;
    points.reserve(record.outline.size());
    for (const KVMapFile::Point& point : record.outline) points.emplace_back(point.x, point.z);
    return points;
}

// The area centroid of an outline; an outline without area (its points on
// one line) has none, and takes the mean of its points instead.
RV3Vector CentreOf(const std::vector<RV3Vector>& outline) {
    if (PolyArea(outline) != 0.0f) {
        const RV3Vector centroid = PolyCentroid(outline);
        if (std::isfinite(centroid.x) && std::isfinite(centroid.y)) return centroid;
    }
    float x = 0.0f, z = 0.0f;
    for (const RV3Vector& p : outline) {
        x += p.x;
        z += p.y;
    }
    const float n = static_cast<float>(outline.size());
    return RV3Vector(x / n, z / n);
}

// Each record's class name is the map editor's and names no class here: every prop is made from
// the class "terrainprop". Props of maps before version 46 carry no ID and take a transient one.
void MakeProps(KVGame& game, const KVMapFile::Contents& contents) {
    if (contents.props.empty()) return;
    RV3App* app = game.GetApp();
    RV3EntityManagerServices* entities = app ? app->GetEntityManager() : nullptr;
    if (!entities) RV3_THROW(RV3Exception, std::string("The map holds terrain props but no entity types are loaded."), "KVGame");
    for (const KVMapFile::Prop& record : contents.props) {
        std::unique_ptr<RV3EntityBase> made =
            entities->CreateEntity("terrainprop", record.typeName, KVEntityTerrainPropType::kClassId);
        auto* prop = dynamic_cast<KVEntityTerrainProp*>(made.get());
        if (!prop) continue;  // both names empty: no prop
        made.release();
        std::unique_ptr<KVEntityTerrainProp> owned(prop);
        if (!record.hasId) owned->AllocateID(KVWorldObject::kTransientIdAndMask, KVWorldObject::kTransientIdOrMask);
        owned->ReadMapRecord(record);
        game.GetTerrainProps().Insert(owned.release());
    }
}

// Each building is made from its record's class and type names, listed (the
// list owns it from then on) before it reads its record, so that its dummy
// brigades find it by its reference.
void MakeBuildings(KVGame& game, const KVMapFile::Contents& contents, uint32_t version) {
    if (contents.buildings.empty()) return;
    RV3App* app = game.GetApp();
    RV3EntityManagerServices* entities = app ? app->GetEntityManager() : nullptr;
    if (!entities) RV3_THROW(RV3Exception, std::string("The map holds buildings but no entity types are loaded."), "KVGame");
    for (const KVMapFile::Building& record : contents.buildings) {
        std::unique_ptr<RV3EntityBase> made =
            entities->CreateEntity(record.className, record.typeName, KVEntityBuildingType::kClassId);
        auto* building = dynamic_cast<KVEntityBuilding*>(made.get());
        if (!building)
            RV3_THROW(RV3Exception,
                      "Error loading map. Building '" + record.typeName + "' of class '" + record.className +
                          "' is no building.",
                      "KVGame");
        made.release();
        game.GetBuildings().Insert(building);
        building->LoadFromMap(record, version, false);
        if (KVPathRegion* region = building->GetPathRegion()) region->AddBuilding(building->GetTracked());
        if (!building->GetContainer().IsValid()) building->BuildNearbyPatchList();
    }
}

// Each node joins the game's list (which owns it from then on) before it reads its record, so
// that a refused one goes with the map.
void MakeRaidNodes(KVGame& game, const KVMapFile::Contents& contents) {
    for (const KVMapFile::RaidNode& record : contents.raidNodes) {
        auto* node = new KVRaidNode(game.GetApp());
        game.AddRaidNode(node);
        node->Load(record, game);
    }
}

}  // namespace

KVMapLoadState::KVMapLoadState(std::string name) : fileName(std::move(name)) {}

KVMapLoadState::~KVMapLoadState() { CloseFile(); }

void KVMapLoadState::CloseFile() {
    reader.reset();
    if (file) file->Close();
    file.reset();
}

void KVGame::LoadMap(KVMapLoadState& state) {
    switch (state.step) {
    case 0: break;
    case 1: OpenMap(state); break;
    case 2: MakePathRegions(state); break;
    case 3: LinkPathRegions(state); break;
    case 4: MakeCities(state); break;
    case 5:
        state.reader->ReadBuildings();
        MakeBuildings(*this, state.reader->GetContents(), state.version);
        break;
    case 6:
        state.reader->ReadSoundRegions();
        MakeSoundRegions(state);
        break;
    case 7: MakeMapRegions(state); break;
    case 8:
        state.reader->ReadProps();
        MakeProps(*this, state.reader->GetContents());
        break;
    case 9:
        state.reader->ReadRaidNodesAndBases();
        MakeRaidNodes(*this, state.reader->GetContents());
        for (const KVMapFile::BaseRecord& record : state.reader->GetContents().bases)
            KVCmdObject::LoadBases(record, *this);
        break;
    case 10: state.reader->ReadTerrainTables(*m_regions.GetTerrain(), m_app); break;
    case 11: state.patchTypeCount = state.reader->ReadPatchTypeCount(); break;
    case 12:
        for (; state.patchTypesRead < state.patchTypeCount; ++state.patchTypesRead)
            state.reader->ReadPatchType(*state.patches);
        break;
    case 13: state.patchCount = state.reader->ReadPatchCount(); break;
    case 14: ReadPatches(state); break;
    case 15:
        if (m_regions.GetTerrain()->Init(m_app) != 1) RV3_THROW(RV3Exception, "Error initialize map.", "KVGame");
        break;
    case 16:
        FinishMap();
        m_mapName = state.fileName;
        break;
    default: return;
    }
    ++state.step;
}

// Without a designer (tools, silent tests) the regions are kept and entered
// nowhere; a sound reload enters them.
void KVGame::MakeSoundRegions(KVMapLoadState& state) {
    KVSessionSound* sound = GetSoundDesigner();
    for (const KVMapFile::SoundRegion& record : state.reader->GetContents().soundRegions) {
        m_envSoundRegions.push_back(
            std::make_unique<KVEnvSoundRegion>(record.x, record.y, record.radius, record.soundIndex, record.name));
        if (sound && !sound->EnterEnvSoundRegion(*m_envSoundRegions.back()))
            RV3_THROW(RV3Exception, "Error loading environment sound region. Environment sound index not found.",
                      "KVGame");
    }
}

// The file is let go of before a header error is raised, so a refused map
// holds no file open for as long as the load item lives.
void KVGame::OpenMap(KVMapLoadState& state) {
    ClearMap();
    m_regions.SetTerrain(std::make_unique<RV3TerrainEngine>());
    RV3FileManager* files = m_app ? m_app->GetFileManager() : nullptr;
    if (files) state.file = files->Open(RV3FileReference(state.fileName), RV3_FILE_READ | RV3_FILE_BINARY);
    if (!state.file) {
        const std::string refusal = files ? files->Refusal(RV3FileReference(state.fileName)) : std::string();
        if (!refusal.empty())
            RV3_THROW(RV3Exception, "Error loading map '" + state.fileName + "'.  The file " + refusal + ".", "KVGame");
        RV3_THROW(RV3Exception, MissingMapText(state.fileName), "KVGame");
    }
    state.reader = std::make_unique<KVMapFile>(*state.file, state.fileName);
    state.patches = std::make_unique<KVWorldPatchFactory>(*this);
    try {
        state.reader->ReadHeader(*m_regions.GetTerrain());
    } catch (...) {
        state.CloseFile();
        throw;
    }
    state.version = state.reader->GetContents().header.version;
}

void KVGame::MakePathRegions(KVMapLoadState& state) {
    state.reader->ReadPathRegions();
    const std::vector<KVMapFile::PathRegion>& records = state.reader->GetContents().pathRegions;
    for (const KVMapFile::PathRegion& record : records) {
        auto region = std::make_unique<KVPathRegion>(m_pathRegionGraph.get(), static_cast<int32_t>(record.id));
        region->SetFlags(record.flags);
        const std::vector<RV3Vector> outline = OutlineOf(record);
        region->SetOutline(outline);
        region->SetCentre(record.hasCentre ? RV3Vector(record.centre.x, record.centre.z) : CentreOf(outline));
        if (record.hasCentre) region->SetRadius(record.radius);
        region->SetWaterMesh(record.waterPolygons);
        KVPathRegion& made = m_regions.AddPathRegion(std::move(region));

        const RV3Vector& centre = made.GetCentre();
        if (!record.waterPolygons.empty())
            m_regions.GetRegionTrees()[kWaterRegionTree].Insert(centre.x, centre.y, made.GetRadius() + kWaterRegionMargin, &made);
        const uint32_t flags = made.GetFlags();
        if (!(flags & (KVPathRegion::kCity | KVPathRegion::kBlocked)) &&
            (flags & (KVPathRegion::kLand | KVPathRegion::kWater)))
            m_regions.GetRegionTrees()[kOpenRegionTree].Insert(centre.x, centre.y, made.GetRadius(), &made);
    }
}

// A link names its edge by a byte; the region's edges are taken modulo
// their count (every region has at least three).
void KVGame::LinkPathRegions(KVMapLoadState& state) {
    state.reader->ReadLinks();
    if (state.version < 22) return;
    for (const KVMapFile::Link& link : state.reader->GetContents().links) {
        KVPathRegion* a = m_regions.GetRegionById(static_cast<int32_t>(link.regionA));
        KVPathRegion* b = m_regions.GetRegionById(static_cast<int32_t>(link.regionB));
        if (a && b) a->GetEdge(link.edge)->neighbour = b;
    }
}

void KVGame::ReadPatches(KVMapLoadState& state) {
    try {
        for (; state.patchesRead < state.patchCount; ++state.patchesRead)
            state.reader->ReadPatch(*state.patches, static_cast<uint32_t>(m_groundCoverTypes.size()));
    } catch (...) {
        state.patches->DropPending();
        throw;
    }
    state.CloseFile();
}

void KVGame::MakeMapRegions(KVMapLoadState& state) {
    state.reader->ReadMapRegions();
    const std::vector<KVMapFile::MapRegion>& records = state.reader->GetContents().mapRegions;
    for (const KVMapFile::MapRegion& record : records) {
        auto region = std::make_unique<KVMapRegion>();
        region->Read(record);
        m_regions.AddMapRegion(std::move(region));
    }
}

// The city takes the path region its record names; the region is marked as
// city ground. The parts follow the city, and the siege lines the parts.
void KVGame::MakeCities(KVMapLoadState& state) {
    state.reader->ReadCities();
    const std::vector<KVMapFile::City>& records = state.reader->GetContents().cities;
    if (records.empty()) return;
    if (!m_cityMaker) RV3_THROW(RV3Exception, std::string("The map holds cities but the game makes none."), "KVGame");
    for (const KVMapFile::City& record : records) {
        std::unique_ptr<KVCity> made = m_cityMaker(m_app);
        KVCity* city = made.release();
        m_cities.Insert(city);
        city->LoadFromMap(record, state.version);
        if (state.version >= 54) m_cityMap[record.mapId] = city->GetID();
        MakeCityParts(*city, record, state.version);
        city->LoadDummyBrigades(record.dummyBrigades);
        if (KVPathRegion* region = city->GetPathRegion()) {
            region->SetCity(city->GetTracked());
            region->SetFlags(region->GetFlags() | KVPathRegion::kCity);
        }
    }
}

// A part of empty names is none; an unknown type raises the entity manager's
// error. Trade nodes join the game's buildings, the other parts its list of
// city parts.
void KVGame::MakeCityParts(KVCity& city, const KVMapFile::City& record, uint32_t version) {
    if (record.parts.empty()) return;
    RV3EntityManagerServices* entities = m_app ? m_app->GetEntityManager() : nullptr;
    if (!entities) RV3_THROW(RV3Exception, std::string("The map holds cities but no entity types are loaded."), "KVGame");
    KVCmdObject::Ref cityRef;
    city.GetTrackedSelf(cityRef);
    for (const KVMapFile::CityPart& part : record.parts) {
        if (part.className.empty() && part.typeName.empty()) continue;
        std::unique_ptr<RV3EntityBase> made =
            entities->CreateEntity(part.className, part.typeName, KVEntityBuildingType::kClassId);
        auto* building = dynamic_cast<KVEntityBuilding*>(made.get());
        if (!building)
            RV3_THROW(RV3Exception,
                      "Error loading map. Building '" + part.typeName + "' of class '" + part.className +
                          "' is no building.",
                      "KVGame");
        made.release();
        const KVEntityBuildingType* type = building->GetBuildingType();
        const bool tradeNode = type && type->GetTradeNode() != KVEntityBuildingType::TradeNode::None;
        const KVObjectIndex<KVEntityBuilding>::Ref ref =
            tradeNode ? m_buildings.Insert(building) : m_cityParts.Insert(building);
        building->SetContainerRef(cityRef);
        KVMapFile::Building placed;
        placed.className = part.className;
        placed.typeName = part.typeName;
        placed.hasId = part.hasId;
        placed.objectId = part.objectId;
        placed.hasEntrance = part.hasEntrance;
        placed.regionId = part.regionId;
        placed.entrance = part.entrance;
        placed.entranceDir = part.entranceDir;
        placed.renderFlag1 = part.renderFlag1;
        placed.renderFlag2 = part.renderFlag2;
        building->LoadFromMap(placed, version, true);
        const RV3Vector centre = city.GetPosition();
        building->SetPlacement(centre.x + part.offset.x, centre.y + part.offset.z, part.height, part.heading);
        city.AddBuildingPart(*building, ref);
    }
}

void KVGame::FinishMap() {
    // The object trees span the terrain's patches, from the map's origin.
    RV3VRect map{0.0f, 0.0f, 0.0f, 0.0f};
    if (const RV3TerrainEngine* terrain = GetTerrain(); terrain && !terrain->patches.empty()) {
        map.right = static_cast<float>(terrain->maxColumn + 1.0) * static_cast<float>(terrain->samplesX - 1) *
                    terrain->spacing;
        map.bottom = static_cast<float>(terrain->maxRow + 1.0) * static_cast<float>(terrain->samplesY - 1) *
                     terrain->spacing;
    }
    m_buildings.Rebuild(map);
    m_cities.Rebuild(map);
    m_terrainProps.Rebuild(map);
    m_regions.NumberForestZones();
    // The world patches exist only now: the cities find those near them and those they see.
    for (KVObjectIndex<KVCity>::Ref it = m_cities.GetList().Begin(); it.IsValid(); ++it) {
        KVCity& city = *it;
        city.BuildNearbyRegionList();
        const RV3Vector at = city.GetPosition();
        if (std::isfinite(at.x) && std::isfinite(at.y)) city.UpdateSightPatches(at.x, at.y, false);
        city.CacheEntrances();
        KVMapRegion* region = FindMapRegionAt(city.GetPosition());
        city.SetMapRegion(region);
        if (region) region->m_cities.push_back(it);
    }
    // A raid node's regions are its targets', which a city knows only from here on.
    for (KVRaidNode& node : m_raidNodes) node.LinkTargets();
}

