// The world scene's visibility pass, KVEntityWorldScene::MakeVisibleLists, over a synthetic
// session on a 64 x 64-patch map (737 world units a side): 4,000 terrain props, 1,000
// buildings, 200 cities, 500 cargo piles and 1,000 brigades of 20 units at seeded random points,
// the camera straight down at four heights in the 3-D view (the highest sees the whole map), and
// the same session with four times the objects on the same map (the second argument, the scale:
// more of each kind in view than the frame arrays first hold). Its floor is one pass testing every
// object's circle against the four view lines, from a plain array of positions (a brigade counts
// once, by its front). The objects' own reactions to entering and leaving view are left out
// (their kinds here do nothing), so that the figure is the pass alone.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <map>
#include <memory>

#include "WorldBenchSession.h"
#include "game/cities/KVCity.h"
#include "game/scenes/KVEntityWorldScene.h"
#include "game/world/KVEntityCargoPile.h"
#include "game/world/KVEntityTerrainProp.h"

namespace {

using worldbench::kMapSide;

class Session {
public:
    explicit Session(int scale)
        : world(worldbench::Session::Make<worldbench::Prop, worldbench::Building, worldbench::City, worldbench::Pile>(
              100.0f, scale)) {
        scene = std::make_unique<KVEntityWorldScene>(nullptr, &game);
    }
    ~Session() { scene.reset(); }

    // Straight down over the map's middle from that height, a 90-degree view.
    void PlaceCamera(float height) {
        worldbench::LookStraightDown(world->camera, kMapSide / 2.0f, kMapSide / 2.0f, height);
        scene->UpdateViewFrustumLines();
        world->ShowPatchesFrom(height);
    }

    std::unique_ptr<worldbench::Session> world;
    KVGame&                              game = world->game;
    std::unique_ptr<KVEntityWorldScene>  scene;
    const std::vector<float>&            positions = world->positions;  // u, v of every object
};

// One session per scale, made when first asked.
Session& TheSession(int64_t scale) {
    static std::map<int64_t, std::unique_ptr<Session>> sessions;
    std::unique_ptr<Session>& session = sessions[scale];
    if (!session) session = std::make_unique<Session>(static_cast<int>(scale));
    return *session;
}

template <class T>
double InView(KVObjectIndex<T>& index) {
    return index.GetStateArray(KVObjectIndex<T>::kViewCurrent).count;
}

void BM_MakeVisibleLists(benchmark::State& state) {
    Session& s = TheSession(state.range(1));
    s.PlaceCamera(static_cast<float>(state.range(0)));
    for (auto _ : state) s.scene->MakeVisibleLists(0.0f);
    state.counters["props"] = InView(s.game.GetTerrainProps());
    state.counters["buildings"] = InView(s.game.GetBuildings());
    state.counters["cities"] = InView(s.game.GetCities());
    state.counters["piles"] = InView(s.game.GetCargoPileIndex());
    state.counters["brigades"] = static_cast<double>(s.scene->GetVisibleBrigades().size());
}

// Every object's circle (radius 1) against the four lines.
void BM_ScanFloor(benchmark::State& state) {
    Session& s = TheSession(state.range(1));
    s.PlaceCamera(static_cast<float>(state.range(0)));
    const auto&       lines = s.scene->GetViewLines();
    const float*      p = s.positions.data();
    const std::size_t n = s.positions.size() / 2;
    for (auto _ : state) {
        uint32_t inView = 0;
        for (std::size_t i = 0; i < n; ++i) {
            bool in = true;
            for (const auto& line : lines)
                if (line.a * p[2 * i] + line.b * p[2 * i + 1] + line.d < -1.0f) {
                    in = false;
                    break;
                }
            inView += in ? 1 : 0;
        }
        benchmark::DoNotOptimize(inView);
    }
}

BENCHMARK(BM_MakeVisibleLists)
    ->ArgsProduct({{25, 50, 90, 400}, {1, 4}})
    ->ArgNames({"height", "scale"})
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ScanFloor)->ArgsProduct({{25, 50, 90, 400}, {1, 4}})->ArgNames({"height", "scale"})->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
