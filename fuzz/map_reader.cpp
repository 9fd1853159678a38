// A binary map file (the layout is in src/game/map/KVMapFile.h) read whole
// into records and a terrain engine, then written out and read again: what
// the reader accepts, the writer must write and the reader take back (the
// buildings with their siege lines and plots, and the raid nodes, too). A map
// the reader accepts is then read into a game a step at a time, as the map
// load item does (the game's file manager holds it in memory; there is no
// device, so nothing is drawn; the game knows no ground-cover type): whatever
// step refuses it, every region in the game's region trees must be one of
// its regions, every patch must be its neighbours' neighbour and list only
// regions of the game, and clearing the game must leave no region, patch or
// tree entry; every city the game made keeps at most one exit per gate. The
// game makes its cities as a plain kind of its own here, since a city's
// behaviour is no part of the map. The application is made once per process;
// each map gets a fresh file manager and game.

#include <cstdlib>
#include <cstring>
#include <type_traits>
#include <vector>
#include <limits>
#include <memory>
#include <set>
#include <string>

#include "FuzzTargets.h"
#include "game/cities/KVCity.h"
#include "game/map/KVMapFile.h"
#include "game/session/KVGame.h"
#include "game/session/KVMapLoadState.h"
#include "game/session/MapLoadItem.h"
#include "game/world/KVWorldPatch.h"
#include "rv3/3d/terrain/RV3TerrainEngine.h"
#include "rv3/app/RV3App.h"
#include "rv3/core/RV3Base.h"
#include "rv3/core/RV3Exception.h"
#include "rv3/core/RV3StringUtils.h"
#include "rv3/files/FakeFileSystem.h"
#include "rv3/files/RV3Buffer.h"
#include "rv3/files/RV3FileManager.h"

namespace {

// Ground-cover indices from 0 to 3 are known, as a game with four types would.
constexpr uint32_t kGroundCoverTypes = 4;

// False when the reader refuses the map.
bool ReadWhole(KVMapFile& map, RV3TerrainEngine& engine, KVMapFile::PatchFactory& factory) {
    try {
        map.ReadAll(engine, factory, nullptr, kGroundCoverTypes);
    } catch (const RV3Exception&) {
        return false;
    }
    return true;
}

// Floats read from a map may be NaN: records are compared by their bytes.
template <class T>
bool SameBits(const std::vector<T>& a, const std::vector<T>& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t k = 0; k < a.size(); ++k) {
        if constexpr (std::is_same_v<T, KVMapFile::FarmPlot>) {
            const KVMapFile::FarmPlot& p = a[k];
            const KVMapFile::FarmPlot& q = b[k];
            if (std::memcmp(&p.x, &q.x, 4) != 0 || std::memcmp(&p.z, &q.z, 4) != 0 || p.cellX != q.cellX ||
                p.cellZ != q.cellZ || p.variant != q.variant)
                return false;
        } else if (std::memcmp(a[k].data(), b[k].data(), sizeof(a[k])) != 0) {
            return false;
        }
    }
    return true;
}

void CheckTrees(const KVGame::RegionTree& tree, const std::set<const KVPathRegion*>& regions) {
    for (const auto& entry : tree.GetEntries())
        if (!regions.count(entry.element)) std::abort();
    for (int i = 0; i < 4; ++i)
        if (const KVGame::RegionTree* child = tree.GetChild(i)) CheckTrees(*child, regions);
}

// A city that answers only what the map load asks.
struct MapCity : KVCity {
    explicit MapCity(RV3App* app) : KVWorldObject(app), KVCity(app) {}
    bool IsIdle() const override { return true; }
    uint32_t GetPortraitIndex() const override { return 0; }
    float GetFootprintRadius() const override { return GetRadius(); }
    void GetTargetPoint(RV3Vector& out, int32_t) const override { out = GetPosition(); }
    float GetSpeed() const override { return 0.0f; }
    bool IsInCombat(float) const override { return false; }
    std::wstring GetKindName() const override { return L"city"; }
    std::wstring GetDisplayName() const override { return L"city"; }
    const std::string& GetName() const override { return GetScriptTag(); }
    int32_t AssignBrigadeNumber(KVBrigade&) override { return 0; }
};

void CheckGame(KVGame& game) {
    for (auto city = game.GetCities().GetList().Begin(); city.IsValid(); ++city) {
        std::size_t gates = 0;
        for (const KVCity::OutlinePoint& corner : city->GetOutline()) gates += corner.gate ? 1 : 0;
        if (city->GetExits().size() > gates) std::abort();
    }
    std::set<const KVPathRegion*> regions;
    for (const auto& region : game.GetRegionIndex().GetPathRegions()) regions.insert(region.get());
    for (const KVGame::RegionTree& tree : game.GetRegionIndex().GetRegionTrees()) CheckTrees(tree, regions);
    for (const auto& [key, patch] : game.GetRegionIndex().GetWorldPatches()) {
        if ((patch->west && patch->west->east != patch) || (patch->east && patch->east->west != patch) ||
            (patch->north && patch->north->south != patch) || (patch->south && patch->south->north != patch))
            std::abort();
        for (const KVPathRegion* region : patch->pathRegions)
            if (!regions.count(region)) std::abort();
    }
}

void LoadIntoGame(const uint8_t* data, std::size_t size) {
    static RV3App app;
    auto files = std::make_unique<RV3FileManager>(&app.GetStrings());
    files->Initialize();
    auto memory = std::make_unique<FakeFileSystem>("DATA");
    memory->Add(ToWide(std::string(MapLoadItem::kMapFile)), std::string(reinterpret_cast<const char*>(data), size));
    files->Mount(std::move(memory), RV3MakeId("DATA"));
    app.AdoptFileManager(std::move(files));
    auto owned = std::make_unique<KVGame>(&app);
    KVGame& game = *owned;
    app.AdoptGame(std::move(owned));
    game.SetCityMaker([](RV3App* owner) { return std::make_unique<MapCity>(owner); });
    KVMapLoadState state(MapLoadItem::kMapFile);
    try {
        while (state.step < KVMapLoadState::kLastStep) game.LoadMap(state);
    } catch (const RV3Exception&) {
    }
    CheckGame(game);
    game.ClearWorld(false);
    if (!game.GetRegionIndex().GetPathRegions().empty() || !game.GetRegionIndex().GetWorldPatches().empty() || game.GetTerrain()) std::abort();
    for (const KVGame::RegionTree& tree : game.GetRegionIndex().GetRegionTrees())
        if (!tree.GetEntries().empty() || tree.GetChild(0)) std::abort();
    app.AdoptGame(nullptr);
}

}  // namespace

int FuzzMapReader(const uint8_t* data, std::size_t size) {
    fuzz::LoadStrings();
    RV3Buffer file;
    file.WriteRaw(static_cast<uint32_t>(size), data);
    file.Seek(0, 0);
    RV3TerrainEngine engine;
    KVMapFile::TerrainPatchFactory factory(engine, nullptr);
    KVMapFile map(file, "fuzz.map");
    if (!ReadWhole(map, engine, factory)) return 0;
    LoadIntoGame(data, size);
    RV3Buffer written;
    // Old maps carry what the writer has no field for (patch types of an older
    // record), so only a current map must come back whole.
    if (map.GetContents().header.version != KVMapFile::kVersion || !KVMapFile::Write(written, map.GetContents(), engine))
        return 0;
    written.Seek(0, 0);
    RV3TerrainEngine again;
    KVMapFile::TerrainPatchFactory againFactory(again, nullptr);
    KVMapFile reread(written, "written.map");
    if (!ReadWhole(reread, again, againFactory)) std::abort();
    const KVMapFile::Contents& first = map.GetContents();
    const KVMapFile::Contents& second = reread.GetContents();
    if (second.pathRegions.size() != first.pathRegions.size() || second.patches.size() != first.patches.size() ||
        second.mapRegions.size() != first.mapRegions.size() || second.bases.size() != first.bases.size() ||
        second.buildings.size() != first.buildings.size() || second.cities.size() != first.cities.size() ||
        second.raidNodes.size() != first.raidNodes.size())
        std::abort();
    for (std::size_t k = 0; k < first.raidNodes.size(); ++k) {
        const KVMapFile::RaidNode& a = first.raidNodes[k];
        const KVMapFile::RaidNode& b = second.raidNodes[k];
        if (a.objectId != b.objectId || a.name != b.name || a.landingRegionId != b.landingRegionId ||
            a.regionId != b.regionId || a.targets != b.targets ||
            std::memcmp(&a.landingPoint, &b.landingPoint, sizeof a.landingPoint) != 0 ||
            std::memcmp(&a.position, &b.position, sizeof a.position) != 0)
            std::abort();
    }
    for (std::size_t k = 0; k < first.cities.size(); ++k) {
        const KVMapFile::City& a = first.cities[k];
        const KVMapFile::City& b = second.cities[k];
        if (a.scriptName != b.scriptName || a.objectId != b.objectId || a.parts.size() != b.parts.size() ||
            a.corners.size() != b.corners.size() || a.dummyBrigades.size() != b.dummyBrigades.size() ||
            a.highWall != b.highWall)
            std::abort();
        for (std::size_t c = 0; c < a.corners.size(); ++c)
            if (std::memcmp(&a.corners[c].dx, &b.corners[c].dx, 4) != 0 || a.corners[c].gate != b.corners[c].gate)
                std::abort();
        for (std::size_t p = 0; p < a.parts.size(); ++p)
            if (a.parts[p].className != b.parts[p].className || a.parts[p].typeName != b.parts[p].typeName)
                std::abort();
    }
    for (std::size_t k = 0; k < first.buildings.size(); ++k) {
        const KVMapFile::Building& a = first.buildings[k];
        const KVMapFile::Building& b = second.buildings[k];
        if (a.typeName != b.typeName || a.objectId != b.objectId || !SameBits(a.plots, b.plots) ||
            a.dummyBrigades.size() != b.dummyBrigades.size() || a.tradeNodes.size() != b.tradeNodes.size())
            std::abort();
        for (std::size_t d = 0; d < a.dummyBrigades.size(); ++d)
            if ((a.dummyBrigades[d].path == nullptr) != (b.dummyBrigades[d].path == nullptr) ||
                !SameBits(a.dummyBrigades[d].points, b.dummyBrigades[d].points))
                std::abort();
    }
    return 0;
}

#ifdef KESTRION_LIBFUZZER
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) { return FuzzMapReader(data, size); }
#endif
