#pragma once
// A game that reads maps as the program does: an application whose file
// manager sees made-up files in memory (the map, the ground cover, the
// terrain's colour texture) and the project's data folder (the terrain
// shader), with a display on the null device, shaders and resources. Maps
// are written by the map tools' own code from descriptions such as
// tests/data/maps/small.xml.

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <stdexcept>
#include <string>

#include "../../rv3/files/FakeFileSystem.h"
#include "MapDescription.h"
#include "SyntheticMap.h"
#include "game/map/KVMapFile.h"
#include "game/session/KVGame.h"
#include "game/session/KVMapLoadState.h"
#include "game/session/MapLoadItem.h"
#include "platform/gfx9/null/NullBackend.h"
#include "rv3/3d/shader/RV3ShaderManager.h"
#include "rv3/3d/terrain/RV3TerrainEngine.h"
#include "rv3/app/RV3App.h"
#include "rv3/app/RV3Display.h"
#include "rv3/core/RV3Base.h"
#include "rv3/core/RV3StringUtils.h"
#include "rv3/entities/RV3EntityManager.h"
#include "rv3/files/RV3Buffer.h"
#include "rv3/files/RV3FileManager.h"
#include "rv3/resources/RV3ResourceManager.h"
#include "rv3/types/RV3ExpressionManager.h"
#include "rv3/win32/RV3Win32FileSystem.h"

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

inline std::string SmallDescription() {
    return FileText(std::filesystem::path(KESTRION_TEST_DATA_DIR) / "maps" / "small.xml");
}

class MapApp : public RV3App {
public:
    MapApp() {
        gfx9::null::ResetSettings();
        auto files = std::make_unique<RV3FileManager>(&GetStrings());
        files->Initialize();
        auto memory = std::make_unique<FakeFileSystem>("DATA");
        memoryFiles = memory.get();
        files->Mount(std::move(memory), RV3MakeId("DATA"));
        files->Mount(std::make_unique<RV3Win32FileSystem>(ToWide(std::string(KESTRION_DATA_DIR))), RV3MakeId("DFLT"));
        AdoptFileManager(std::move(files));
        auto expressions = std::make_unique<RV3ExpressionManager>();
        expressions->Initialize(this);
        AdoptExpressionManager(std::move(expressions));
        auto entities = std::make_unique<RV3EntityManager>();
        entities->Init(this);
        AdoptEntityManager(std::move(entities));
        m_display.Init();
        m_display.SetDevice(gfx9::null::CreateTestDevice());
        SetDisplay(&m_display);
        SetShaderManager(&m_shaders);
        auto resources = std::make_unique<RV3ResourceManager>();
        resources->Init(this);
        AdoptResourceManager(std::move(resources));
        m_shaders.Init(this);
        m_shaders.SetPixelShaderVersion(2, 0);
        m_shaders.SetVertexShaderVersion(2, 0);
        // The terrain's colour texture, and the atlas the made maps' textures name.
        const std::string image = FileText(std::filesystem::path(KESTRION_TEST_DATA_DIR) / "images" / "dxt1_64.dds");
        memoryFiles->Add(L"resources\\images\\terrain\\terrainclr.dds", image);
        memoryFiles->Add(L"resources\\images\\terrain\\terrainatlas.dds", image);
        NewGame();
    }
    // The game lets go of its terrain's device resources while the display,
    // shaders and resources still stand.
    ~MapApp() override {
        AdoptGame(nullptr);
        m_shaders.Shutdown();
        AdoptResourceManager(nullptr);
        SetShaderManager(nullptr);
        SetDisplay(nullptr);
        gfx9::null::ResetSettings();
    }

    // Replaces the game by a new one.
    void NewGame() {
        AdoptGame(nullptr);
        auto owned = std::make_unique<KVGame>(this);
        game = owned.get();
        AdoptGame(std::move(owned));
    }
    // The map file the map load item reads.
    void SetMap(const std::string& bytes) { memoryFiles->Add(ToWide(std::string(MapLoadItem::kMapFile)), bytes); }
    // Every step of the map load on the map set; the state at its end.
    std::unique_ptr<KVMapLoadState> LoadMap() {
        auto state = std::make_unique<KVMapLoadState>(MapLoadItem::kMapFile);
        while (state->step < KVMapLoadState::kLastStep) game->LoadMap(*state);
        return state;
    }

    FakeFileSystem* memoryFiles = nullptr;
    KVGame*         game = nullptr;

private:
    RV3Display       m_display;
    RV3ShaderManager m_shaders;
};

}  // namespace mapgametest
