// The world scene's visibility pass, KVEntityWorldScene::MakeVisibleLists, over a synthetic
// session on a 64 x 64-patch map (737 world units a side): 4,000 terrain props, 1,000
// buildings, 200 cities, 500 cargo piles and 1,000 brigades of 20 units at seeded random points,
// the camera straight down at three heights in the 3-D view. Its floor is one pass testing every
// object's circle against the four view lines, from a plain array of positions (a brigade counts
// once, by its front). The objects' own reactions to entering and leaving view are left out
// (their kinds here do nothing), so that the figure is the pass alone.

#include <benchmark/benchmark.h>

#include <cstdint>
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
    Session()
        : world(worldbench::Session::Make<worldbench::Prop, worldbench::Building, worldbench::City, worldbench::Pile>(
              100.0f)) {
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

Session& TheSession() {
    static Session session;
    return session;
}

void BM_MakeVisibleLists(benchmark::State& state) {
    Session& s = TheSession();
    s.PlaceCamera(static_cast<float>(state.range(0)));
    for (auto _ : state) s.scene->MakeVisibleLists(0.0f);
    auto& props = s.game.GetTerrainProps().GetStateArray(KVObjectIndex<KVEntityTerrainProp>::kViewCurrent);
    auto& buildings = s.game.GetBuildings().GetStateArray(KVObjectIndex<KVEntityBuilding>::kViewCurrent);
    state.counters["props"] = props.count;
    state.counters["buildings"] = buildings.count;
    state.counters["brigades"] = static_cast<double>(s.scene->GetVisibleBrigades().size());
}

// Every object's circle (radius 1) against the four lines.
void BM_ScanFloor(benchmark::State& state) {
    Session& s = TheSession();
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

BENCHMARK(BM_MakeVisibleLists)->Arg(25)->Arg(50)->Arg(90)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ScanFloor)->Arg(25)->Arg(50)->Arg(90)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
