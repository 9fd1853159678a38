// The game scene's own per-frame work, KVEntityGameScene::Think, over the world scene
// benchmark's synthetic session on a 64 x 64-patch map: 4,000 terrain props, 1,000 buildings,
// 200 cities, 500 cargo piles and 1,000 brigades of 20 units at seeded random points, 200 of the
// brigades selected, the camera straight down from 50 over the map's middle. The scheduler's bins
// are empty, so the brigades' own updates are left out; the objects' kinds think without work of
// their own, so that the figure is the scene's walk over them (the world scene's step, the tags,
// dying units, decals, missiles, routes, the four object passes with their budgets, particles,
// fog and the render lists) and its interface's (the log, panels, tooltips, mini-map, select bar
// and the command grid, whose buttons for the first selected brigade are made from the data set's
// orders).
// Its floor walks the same lists once without work: the four indexes' lists and view arrays, the
// dying units, the decals, the routes and the tags. The argument is the session's scale: 4 has
// four times of each kind on the same map (about five times the brigades shown).

#include <benchmark/benchmark.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <list>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>

#include "WorldBenchSession.h"
#include "game/KVLanguageModule.h"
#include "game/cities/KVCity.h"
#include "game/scenes/KVEntityGameScene.h"
#include "game/world/KVObjectIndex.h"
#include "platform/gfx9/null/NullBackend.h"
#include "rv3/3d/mesh/RV3EntitySpriteMeshType.h"
#include "rv3/3d/shader/RV3ShaderManager.h"
#include "rv3/app/RV3Display.h"
#include "rv3/core/RV3LanguageLoader.h"
#include "rv3/core/RV3LanguageModule.h"
#include "rv3/core/RV3StringUtils.h"
#include "rv3/entities/RV3EntityManager.h"
#include "rv3/files/FakeFileSystem.h"
#include "rv3/gui/RV3EntityGUIWindow.h"
#include "rv3/input/RV3CursorManager.h"
#include "rv3/resources/RV3ResourceManager.h"
#include "rv3/win32/RV3Win32FileSystem.h"
#include "rv3/xml/RV3XMLTree.h"

namespace {

using worldbench::kMapSide;
constexpr int   kSelected = 200;
constexpr float kHeight = 50.0f;
constexpr float kFrameMs = 16.0f;

// The session's kinds with no think or visual upkeep of their own.
struct Prop : worldbench::Prop {
    using worldbench::Prop::Prop;
    void Think() override {}
    void UpdateVisuals() override {}
};
struct Building : worldbench::Building {
    Building(RV3App* app, RV3Vector at) : KVWorldObject(app), worldbench::Building(app, at) {}
    void Think() override {}
    void UpdateVisuals() override {}
};
struct City : worldbench::City {
    City(RV3App* app, RV3Vector at) : KVWorldObject(app), worldbench::City(app, at) {}
    void Think() override {}
    void UpdateVisuals() override {}
};
struct Pile : worldbench::Pile {
    Pile(RV3App* app, RV3Vector at) : KVWorldObject(app), worldbench::Pile(app, at) {}
    void Think() override {}
    void UpdateVisuals() override {}
};

std::string FileText(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// What the command grid's buttons draw with, as the tests' sessions with a display give it: a null
// device of the test size, the shader and resource managers over it with the shared buffers the
// program makes at start-up, and the files the buttons read (the data set names no button shader
// or icon atlas yet: the tests' plain stand-ins).
class ButtonDisplay {
public:
    explicit ButtonDisplay(RV3App& app) : m_display(&app) {
        gfx9::null::ResetSettings();
        auto files = std::make_unique<RV3FileManager>(&app.GetStrings());
        files->Initialize();
        auto memoryFiles = std::make_unique<FakeFileSystem>("DATA");
        FakeFileSystem* memory = memoryFiles.get();
        files->Mount(std::move(memoryFiles), RV3MakeId("DATA"));
        files->Mount(std::make_unique<RV3Win32FileSystem>(ToWide(std::string(KESTRION_BENCH_DATA_DIR))), RV3MakeId("DFLT"));
        memory->Add(L"resources\\shaders\\CommandButton.shd",
                    FileText(std::filesystem::path(KESTRION_TEST_DATA_DIR) / "shaders" / "world" / "BlurH.shd"));
        memory->Add(L"resources\\images\\gui\\buttons01.tga",
                    FileText(std::filesystem::path(KESTRION_TEST_DATA_DIR) / "images" / "dxt1_64.dds"));
        app.AdoptFileManager(std::move(files));
        m_display.Init();
        m_display.SetDevice(gfx9::null::CreateTestDevice());
        app.SetDisplay(&m_display);
        app.SetShaderManager(&m_shaders);
        auto resources = std::make_unique<RV3ResourceManager>();
        resources->Init(&app);
        app.AdoptResourceManager(std::move(resources));
        m_shaders.Init(&app);
        m_shaders.SetPixelShaderVersion(2, 0);
        m_shaders.SetVertexShaderVersion(2, 0);
        app.GetResourceManager()->CreateSharedVB(1u << 20);
        app.GetResourceManager()->CreateSharedIB(1u << 16);
        app.GetResourceManager()->CreateSharedVBForFVF(RV3EntitySpriteMeshType::kVertexFormat, 4096);
    }

private:
    RV3Display       m_display;
    RV3ShaderManager m_shaders;
};

class Session {
public:
    explicit Session(int scale)
        : world(worldbench::Session::Make<Prop, Building, City, Pile>(kHeight, scale)), buttons(world->parade.app) {
        // The texts the frame's season and log lines name.
        static const RV3LanguageModule* const modules[] = {&KVLanguageModule()};
        LoadStringTables(KESTRION_BENCH_DATA_DIR, "English");
        LoadStringTables(KESTRION_BENCH_DATA_DIR, "English", modules);
        // The data set's orders, whose buttons the command grid makes for the selection's first
        // brigade, under the interface's items window as the tests' game scenes have it.
        // The orders name their pointers, which the game's pointer knows from the data's registry.
        RV3XMLTree cursors;
        cursors.LoadFile(ToWide(
            (std::filesystem::path(KESTRION_BENCH_DATA_DIR) / "resources" / "data" / "cursorregistry.xnt").string()));
        world->parade.app.GetCursorManager().ReadRegistry(cursors);
        const std::string error = world->parade.Load(
            FileText(std::filesystem::path(KESTRION_BENCH_DATA_DIR) / "resources" / "data" / "commands.xnt"));
        if (!error.empty()) throw std::runtime_error("commands.xnt: " + error);
        world->ShowPatchesFrom(kHeight);
        std::list<KVCmdObject::Ref> selection;
        for (int b = 0; b < kSelected; ++b) {
            KVCmdObject::Ref ref;
            world->brigades[static_cast<std::size_t>(b)]->GetTrackedSelf(ref);
            selection.push_back(ref);
        }
        scene = std::make_unique<KVEntityGameScene>(nullptr, &game);
        scene->AddChild(std::make_unique<RV3EntityGUIWindow>(nullptr), "Items", 0.0f);
        // Selected brigades join the scheduler's bins; emptied again, the bins tick with nothing
        // in them, so that the brigades' own updates stay out of the figure.
        game.DefineSchedulerBins();
        game.GetSelection().SetSelection(selection, false, false);
        game.GetBrigadeScheduler().Clear();
        worldbench::LookStraightDown(world->camera, kMapSide / 2.0f, kMapSide / 2.0f, kHeight);
        scene->UpdateViewFrustumLines();
        // The view arrays as a frame leaves them, for the passes.
        scene->MakeVisibleLists(0.0f);
    }

    std::unique_ptr<worldbench::Session> world;
    ButtonDisplay                        buttons;
    KVGame&                              game = world->game;
    std::unique_ptr<KVEntityGameScene>   scene;
};

// Never destroyed: the command types' buttons hold the display's resources while the session's
// units hold types of the same entity manager, an order of teardown the process end makes moot.
Session& TheSession(int64_t scale) {
    static std::map<int64_t, Session*>* const sessions = new std::map<int64_t, Session*>();
    Session*& session = (*sessions)[scale];
    if (!session) session = new Session(static_cast<int>(scale));
    return *session;
}

void BM_GameSceneThink(benchmark::State& state) {
    Session& s = TheSession(state.range(0));
    for (auto _ : state) s.scene->Think(kFrameMs);
    state.counters["selected"] = s.game.GetSelection().CountSelected(0);
    state.counters["shown"] = static_cast<double>(s.scene->GetVisibleBrigades().size());
    // The command grid's buttons for the first selected brigade, which the HUD's items hold.
    RV3EntityGUIWindow* items = s.scene->FindChild("Items", kRV3ClassUNKN, false);
    state.counters["buttons"] = items ? static_cast<double>(items->GetChildren().size()) : 0.0;
}

// One walk of each index's list (the pass asks every object whether it thinks every frame) and
// its view array, and of the session's other lists, doing nothing.
template <class T>
uint32_t WalkIndex(KVObjectIndex<T>& index) {
    uint32_t seen = 0;
    for (auto it = index.GetList().Begin(); it.IsValid(); ++it) seen += it->GetDrawState() == 1 ? 1 : 0;
    auto& view = index.GetStateArray(KVObjectIndex<T>::kViewCurrent);
    for (uint32_t i = 0; i < view.count; ++i) seen += view.items[i]->IsUnderAttack() ? 1 : 0;
    return seen;
}

void BM_ListWalkFloor(benchmark::State& state) {
    Session& s = TheSession(state.range(0));
    KVGame& game = s.game;
    for (auto _ : state) {
        uint32_t seen = WalkIndex(game.GetCities()) + WalkIndex(game.GetBuildings()) +
                        WalkIndex(game.GetCargoPileIndex()) + WalkIndex(game.GetTerrainProps());
        for (const auto& unit : game.GetDyingUnits()) seen += unit.IsValid() ? 1 : 0;
        for (auto it = game.GetBloodDecals().Begin(); it.IsValid(); ++it) seen += it->createdDay > 0.0f ? 1 : 0;
        for (auto it = game.GetTradeRoutes().Begin(); it.IsValid(); ++it) seen += 1;
        for (auto it = s.scene->tags.Begin(); it.IsValid(); ++it) seen += 1;
        benchmark::DoNotOptimize(seen);
    }
}

BENCHMARK(BM_GameSceneThink)->Arg(1)->Arg(4)->ArgName("scale")->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ListWalkFloor)->Arg(1)->Arg(4)->ArgName("scale")->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
