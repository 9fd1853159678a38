#pragma once
// The one way the game's tests make a session: an application that owns a
// game, given the pieces the program would give it, from a short
// description. Every piece is off unless asked for:
//
//   kvtest::TestSession session({.files = kvtest::SessionFiles::MemoryOverData,
//                                .mapBytes = mapgametest::MapBytes(description),
//                                .factions = {"neutral", "athens"}, .playerFaction = 1,
//                                .objects = {7, 101}});
//
// Set up in the program's order: strings and clock, files, the managers that
// read configuration, the game, the display, the map through every step of
// the map load, factions, then the test command objects the game finds by ID.
// The saved-game tests' SessionWorld (SavedSessionWorld.h) adds a camera and
// the round trip: save, load into a fresh session, save again, compare.
// The game goes first when the session ends, while the display, shaders and
// resources (and the entity manager with the test factions' types) still stand.
// The factions' types are real faction types of the session's entity manager
// (one is made for a session that reads no configuration), so the session's
// factions save and load as the program's do.

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <iterator>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "../../rv3/files/FakeFileSystem.h"
#include "../world/CmdObjectTestKinds.h"
#include "DefinedFactionType.h"
#include "WorldRun.h"
#include "game/app/settings/KVSettings.h"
#include "game/scenes/KVInterfaceEvents.h"
#include "game/session/KVGame.h"
#include "game/session/KVMapLoadState.h"
#include "game/session/MapLoadItem.h"
#include "platform/SystemInfo.h"
#include "platform/gfx9/null/NullBackend.h"
#include "rv3/3d/shader/RV3ShaderManager.h"
#include "rv3/app/RV3App.h"
#include "rv3/app/RV3Display.h"
#include "rv3/core/RV3Base.h"
#include "rv3/core/RV3PtrList.h"
#include "rv3/core/RV3StringUtils.h"
#include "rv3/entities/RV3EntityManager.h"
#include "rv3/files/RV3FileManager.h"
#include "rv3/resources/RV3ResourceManager.h"
#include "rv3/types/RV3ExpressionManager.h"
#include "rv3/win32/RV3Win32FileSystem.h"

namespace kvtest {

struct FakeCmdObject : kvworldtest::PlainObject {
    FakeCmdObject() : KVWorldObject(nullptr), kvworldtest::PlainObject(nullptr) {}
};

// Owns the objects; registers each with the game it is given.
class FakeWorld {
public:
    FakeWorld(KVGame& game, std::initializer_list<uint32_t> ids) : FakeWorld(game, std::vector<uint32_t>(ids)) {}
    FakeWorld(KVGame& game, const std::vector<uint32_t>& ids) {
        for (uint32_t id : ids) {
            auto* object = new FakeCmdObject();
            object->SetID(id);
            m_links[id] = m_objects.PushBack(object);
            game.RegisterCmdObject(KVGame::CmdObjectRef(m_links[id]));
        }
    }

    // Makes every live object known to another game as well.
    void RegisterWith(KVGame& game) {
        for (const auto& [id, link] : m_links) game.RegisterCmdObject(KVGame::CmdObjectRef(link));
    }
    // A reference to the object of that ID, as the select bar would hold it.
    KVGame::CmdObjectRef Ref(uint32_t id) { return KVGame::CmdObjectRef(m_links.at(id)); }
    // Destroys the object of that ID; references to it become empty.
    void Destroy(uint32_t id) {
        m_objects.Erase(Ref(id));
        m_links.erase(id);
    }

private:
    RV3PtrList<KVCmdObject>                                   m_objects;
    std::map<uint32_t, RV3PtrListLinkTypes::Link<KVCmdObject>*> m_links;
};

// 2023-11-14 22:13:20 UTC.
inline constexpr int64_t kSessionFixedNow = 1'700'000'000;

enum class SessionFiles {
    None,
    // The user's folders named after `product` (the running test's name,
    // so no two tests meet).
    TestFolders,
    // Made-up files in memory ("DATA") over a data folder on disk ("DFLT"),
    // with the managers that read configuration files.
    MemoryOverData,
    // The data folder on disk as the game's files ("DATA"), with the managers
    // that read configuration files.
    DataFolder,
};

struct SessionSpec {
    SessionFiles files = SessionFiles::None;
    std::string  product;
    // The folder mounted under the memory files (the project's data, for its shaders).
    std::string dataFolder;
    // Expression and entity managers, for reading configuration files.
    bool configuration = false;
    // A null display of the test device with shaders and resources.
    bool display = false;
    // The image file the memory files hold as the terrain's colour texture and
    // as the atlas that made maps' textures name.
    std::string terrainImage;
    // The clock fixed at kSessionFixedNow while the session lives.
    bool fixedClock = false;
    // The game's phase set to "game", as a started session is.
    bool playing = false;
    // Settings the game saves with.
    bool settings = false;
    // The interface hears the world's news, as in the program.
    bool worldEvents = false;
    // A binary map file read through every step of the map load, and what is
    // done to the application before it is read (entity classes and types
    // its objects are made of).
    std::string mapBytes;
    std::function<void(RV3App&)> beforeMap;
    // Test factions in index order, added as the game adds them, with generous
    // totals so that only the rule under test refuses a change.
    std::vector<std::string> factions;
    int32_t playerFaction = -1;
    // Test command objects registered with the game by ID (commandObjects).
    std::vector<uint32_t> objects;
};

class TestSession : public RV3App {
public:
    explicit TestSession(const SessionSpec& spec = {}) : m_spec(spec) {
        if (spec.fixedClock) plat::SetUtcSecondsForTest(kSessionFixedNow);
        if (spec.display) gfx9::null::ResetSettings();
        AdoptFiles();
        if (spec.configuration || spec.files == SessionFiles::MemoryOverData || spec.files == SessionFiles::DataFolder)
            AdoptConfigurationManagers();
        NewGame();
        if (spec.display) AdoptDisplay();
        if (!spec.mapBytes.empty()) {
            if (spec.beforeMap) spec.beforeMap(*this);
            SetMap(spec.mapBytes);
            LoadMap();
        }
        for (const std::string& name : spec.factions) AddFaction(name);
        if (spec.playerFaction >= 0) game->GetFactionTable().SetPlayerFactionIndex(spec.playerFaction);
        commandObjects = std::make_unique<FakeWorld>(*game, spec.objects);
    }
    ~TestSession() override {
        commandObjects.reset();
        // Otherwise the application's own end lets the game go, in its order.
        if (m_hasDisplay || m_hasFactions) AdoptGame(nullptr);
        if (m_factionEntities && GetEntityManager() == m_factionEntities.get()) SetEntityManager(nullptr);
        if (m_hasDisplay) {
            // The types hold the session's shader manager: they go before it does.
            if (auto* entities = dynamic_cast<RV3EntityManager*>(GetEntityManager())) entities->Clear();
            m_shaders.Shutdown();
            AdoptResourceManager(nullptr);
            SetShaderManager(nullptr);
            SetDisplay(nullptr);
            gfx9::null::ResetSettings();
        }
        if (m_spec.fixedClock) plat::SetUtcSecondsForTest(std::nullopt);
    }
    TestSession(const TestSession&) = delete;
    TestSession& operator=(const TestSession&) = delete;

    // Replaces the game by a new one, set up as the first was.
    void NewGame() {
        AdoptGame(nullptr);
        auto owned = std::make_unique<KVGame>(this);
        game = owned.get();
        if (m_spec.worldEvents) game->SetWorldEvents(std::make_unique<KVInterfaceEvents>(*game, *game, *game));
        AdoptGame(std::move(owned));
        if (m_spec.settings) game->SetSettings(&settings);
        if (m_spec.playing) game->SetGamePhase(KVGame::GamePhase::Game);
    }
    // That many frames of the session's world as the program runs them, less the drawing (WorldRun.h).
    void Run(int frames, float frameMs = kRunFrameMs) { kvtest::Run(*game, frames, frameMs); }
    // The map file the map load item reads.
    void SetMap(const std::string& bytes) { memoryFiles->Add(ToWide(std::string(MapLoadItem::kMapFile)), bytes); }
    // Every step of the map load on the map set; the state at its end.
    std::unique_ptr<KVMapLoadState> LoadMap() {
        auto state = std::make_unique<KVMapLoadState>(MapLoadItem::kMapFile);
        while (state->step < KVMapLoadState::kLastStep) game->LoadMap(*state);
        return state;
    }
    // A test faction of that name, added as the game adds factions; its type is the
    // session's faction type of that name.
    kvworldtest::TestFaction& AddFaction(const std::string& name) {
        factions.push_back(new kvworldtest::TestFaction(&FactionType(name)));
        factions.back()->SetTotals(100000, 0);
        game->GetFactionTable().AddFaction(factions.back());
        return *factions.back();
    }

    // The session's faction type of that name, defined on first request: in the
    // entity manager that reads the session's configuration, or else in one the
    // session keeps for its factions (lent to the application while it has none),
    // which outlives the game whatever manager a test lends later.
    KVEntityFactionType& FactionType(const std::string& name) {
        m_hasFactions = true;
        if (m_configurationEntities && GetEntityManager() == m_configurationEntities)
            return DefineFactionType(*m_configurationEntities, name);
        if (!m_factionEntities) {
            m_factionEntities = std::make_unique<RV3EntityManager>();
            m_factionEntities->Init(this);
        }
        if (!GetEntityManager()) SetEntityManager(m_factionEntities.get());
        return DefineFactionType(*m_factionEntities, name);
    }

    // Saves and loads take a path as given.
    void Save(const std::string& path, bool plain) { game->SaveGame(ToWide(path), plain, true); }
    void Load(const std::string& path) { game->LoadGame(ToWide(path), true); }

    static std::string FileBytes(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    KVGame*                                game = nullptr;
    KVSettings                             settings;
    FakeFileSystem*                        memoryFiles = nullptr;
    std::vector<kvworldtest::TestFaction*> factions;  // owned by the game
    std::unique_ptr<FakeWorld>             commandObjects;

private:
    void AdoptFiles() {
        switch (m_spec.files) {
        case SessionFiles::None:
            return;
        case SessionFiles::TestFolders: {
            GetStrings().title = L"Kestrion";
            GetStrings().company = L"Kestrion Tests";
            GetStrings().product = ToWide(m_spec.product);
            AdoptFileManager(std::make_unique<RV3FileManager>(&GetStrings()));
            return;
        }
        case SessionFiles::MemoryOverData: {
            auto files = std::make_unique<RV3FileManager>(&GetStrings());
            files->Initialize();
            auto memory = std::make_unique<FakeFileSystem>("DATA");
            memoryFiles = memory.get();
            files->Mount(std::move(memory), RV3MakeId("DATA"));
            if (!m_spec.dataFolder.empty())
                files->Mount(std::make_unique<RV3Win32FileSystem>(ToWide(m_spec.dataFolder)), RV3MakeId("DFLT"));
            AdoptFileManager(std::move(files));
            return;
        }
        case SessionFiles::DataFolder: {
            auto files = std::make_unique<RV3FileManager>(&GetStrings());
            files->Mount(std::make_unique<RV3Win32FileSystem>(ToWide(m_spec.dataFolder)), RV3MakeId("DATA"));
            AdoptFileManager(std::move(files));
            return;
        }
        }
    }
    void AdoptConfigurationManagers() {
        auto expressions = std::make_unique<RV3ExpressionManager>();
        expressions->Initialize(this);
        AdoptExpressionManager(std::move(expressions));
        auto entities = std::make_unique<RV3EntityManager>();
        entities->Init(this);
        m_configurationEntities = entities.get();
        AdoptEntityManager(std::move(entities));
    }
    void AdoptDisplay() {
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
        if (memoryFiles && !m_spec.terrainImage.empty()) {
            const std::string image = FileBytes(m_spec.terrainImage);
            memoryFiles->Add(L"resources\\images\\terrain\\terrainclr.dds", image);
            memoryFiles->Add(L"resources\\images\\terrain\\terrainatlas.dds", image);
        }
        m_hasDisplay = true;
    }

    SessionSpec                                             m_spec;
    RV3Display                                              m_display;
    RV3ShaderManager                                        m_shaders;
    bool                                                    m_hasDisplay = false;
    bool                                                    m_hasFactions = false;  // the game goes before their types
    RV3EntityManager*                                       m_configurationEntities = nullptr;  // adopted
    // The factions' types when the session reads no configuration; after the game.
    std::unique_ptr<RV3EntityManager>                       m_factionEntities;
};

}  // namespace kvtest

namespace kvworldtest {

// An application that holds a game and makes commands by name: objects reach
// both through it.
struct TestApp {
    CommandRegistry      registry;
    kvtest::TestSession  app{{.worldEvents = true}};
    KVGame&              game = *app.game;

    TestApp() { app.SetEntityManager(&registry); }
};

}  // namespace kvworldtest
