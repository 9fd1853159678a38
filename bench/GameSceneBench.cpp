// The game scene's own per-frame work, KVEntityGameScene::Think, over the world scene
// benchmark's synthetic session on a 64 x 64-patch map: 4,000 terrain props, 1,000 buildings,
// 200 cities, 500 cargo piles and 1,000 brigades of 20 units at seeded random points, 200 of the
// brigades selected, the camera straight down from 50 over the map's middle. The scheduler's bins
// are empty, so the brigades' own updates are left out; the objects' kinds think without work of
// their own, so that the figure is the scene's walk over them (the world scene's step, the tags,
// dying units, decals, missiles, routes, the four object passes with their budgets, particles,
// fog and the render lists). The mouse commands and the HUD objects do no work of their own yet.
// Its floor walks the same lists once without work: the four indexes' lists and view arrays, the
// dying units, the decals, the routes and the tags.

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <list>
#include <memory>
#include <vector>

#include "game/brigades/BrigadeDrawingSupport.h"
#include "game/brigades/KVBrigadeGroupLinks.h"
#include "game/cities/KVCity.h"
#include "game/scenes/KVEntityGameScene.h"
#include "game/session/KVGame.h"
#include "game/session/KVGameCamera.h"
#include "game/world/KVObjectIndex.h"
#include "platform/CrtRand.h"
#include "rv3/3d/RV3Camera.h"
#include "rv3/3d/terrain/RV3TerrainEngine.h"
#include "WorldSessionKinds.h"

namespace {

constexpr float kPatchSide = 11.52f;
constexpr float kMapSide = 64 * kPatchSide;
constexpr int   kProps = 4000, kBuildings = 1000, kCities = 200, kPiles = 500, kBrigades = 1000;
constexpr int   kUnitsPerBrigade = 20, kSelected = 200;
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

struct FixedZoom : KVGameCamera {
    bool MoveTo(RV3EntityGUIScene*, const RV3Vector&, bool, float, float, float) override { return true; }
    float GetZoom() const override { return 50.0f; }
    float GetAngle() const override { return 0.0f; }
    void WriteRow(const wchar_t*, RV3XMLTree&) override {}
    void ReadRow(const wchar_t*, const RV3XMLTree&) override {}
};

class Session {
public:
    Session() {
        game.GetTerrain()->camera = &camera;
        game.SetCameraLogic(std::make_unique<FixedZoom>());
        plat::crt::srand(62);
        auto at = [] {
            const float u = static_cast<float>(plat::crt::rand()) / 32768.0f * kMapSide;
            const float v = static_cast<float>(plat::crt::rand()) / 32768.0f * kMapSide;
            return RV3Vector(u, v);
        };
        for (int i = 0; i < kProps; ++i) game.GetTerrainProps().Insert(new Prop(app, at()), true);
        for (int i = 0; i < kBuildings; ++i) game.GetBuildings().Insert(new Building(app, at()), true);
        for (int i = 0; i < kCities; ++i) game.GetCities().Insert(new City(app, at()), true);
        for (int i = 0; i < kPiles; ++i) game.GetCargoPileIndex().Insert(new Pile(app, at()), true);
        parade.grid.At(1, 1).visible = 1;
        parade.grid.At(2, 2).visible = 0;
        std::list<KVCmdObject::Ref> selection;
        for (int b = 0; b < kBrigades; ++b) {
            kvbrigadetest::RecordBrigade& brigade = b == 0 ? *parade.brigade : parade.AddBrigade();
            const RV3Vector front = at();
            brigade.PlaceAt(front);
            brigade.SetRadius(2.0f);
            brigade.SetFogFlags(false, true);
            // What the terrain would show from 50: a brigade's patch is visible when its
            // patch-sized cell meets the footprint's bounding square.
            const float reach = 50.0f + kPatchSide;
            const bool shown = std::fabs(front.x - kMapSide / 2.0f) < reach && std::fabs(front.y - kMapSide / 2.0f) < reach;
            brigade.SetWorldPatch(&parade.grid.At(shown ? 1 : 2, shown ? 1 : 2));
            for (int u = 0; u < kUnitsPerBrigade; ++u) {
                KVEntityUnit& unit = parade.Marcher(front.x - 0.8f * static_cast<float>(u / 5),
                                                    front.y + 0.8f * static_cast<float>(u % 5), 0.0f, true, &brigade);
                unit.brigade = KVBrigadeGroupLinks::TrackedRef(&brigade);
            }
            if (b < kSelected) {
                KVCmdObject::Ref ref;
                brigade.GetTrackedSelf(ref);
                selection.push_back(ref);
            }
        }
        scene = std::make_unique<KVEntityGameScene>(nullptr, &game);
        // Selected brigades join the scheduler's bins; emptied again, the bins tick with nothing
        // in them, so that the brigades' own updates stay out of the figure.
        game.DefineSchedulerBins();
        game.GetSelection().SetSelection(selection, false, false);
        game.GetBrigadeScheduler().Clear();
        worldbench::LookStraightDown(camera, kMapSide / 2.0f, kMapSide / 2.0f, 50.0f);
        scene->UpdateViewFrustumLines();
        // The view arrays as a frame leaves them, for the passes.
        scene->MakeVisibleLists(0.0f);
    }
    ~Session() {
        game.GetSelection().Reset();
        scene.reset();
    }

    kvbrigadetest::Parade              parade;
    KVGame&                            game = parade.grid.game;
    RV3App*                            app = parade.grid.app;
    RV3Camera                          camera{nullptr};
    std::unique_ptr<KVEntityGameScene> scene;
};

Session& TheSession() {
    static Session session;
    return session;
}

void BM_GameSceneThink(benchmark::State& state) {
    Session& s = TheSession();
    for (auto _ : state) s.scene->Think(kFrameMs);
    state.counters["selected"] = s.game.GetSelection().CountSelected(0);
    state.counters["shown"] = static_cast<double>(s.scene->GetVisibleBrigades().size());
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
    Session& s = TheSession();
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

BENCHMARK(BM_GameSceneThink)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ListWalkFloor)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
