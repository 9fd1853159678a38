// The world scene's visibility pass, KVEntityWorldScene::MakeVisibleLists, over a synthetic
// session on a 64 x 64-patch map (737 world units a side): 4,000 terrain props, 1,000
// buildings, 200 cities, 500 cargo piles and 1,000 brigades of 20 units at seeded random points,
// the camera straight down at three heights in the 3-D view. Its floor is one pass testing every
// object's circle against the four view lines, from a plain array of positions (a brigade counts
// once, by its front). The objects' own reactions to entering and leaving view are left out
// (their kinds here do nothing), so that the figure is the pass alone.

#include <benchmark/benchmark.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <memory>
#include <numbers>
#include <vector>

#include "game/cities/KVCity.h"
#include "game/scenes/KVEntityWorldScene.h"
#include "game/session/KVGame.h"
#include "game/session/KVGameCamera.h"
#include "game/session/SessionTestKinds.h"
#include "game/session/TestSession.h"
#include "game/world/KVEntityCargoPile.h"
#include "game/world/KVEntityTerrainProp.h"
#include "WorldSessionKinds.h"
#include "platform/CrtRand.h"
#include "platform/gfx9/D3DXMath.h"
#include "rv3/3d/RV3Camera.h"
#include "rv3/3d/terrain/RV3TerrainEngine.h"
#include "game/cities/PlainBuilding.h"
#include "game/brigades/BrigadeDrawingSupport.h"
#include "game/brigades/KVBrigadeGroupLinks.h"

namespace {

constexpr float kPatchSide = 11.52f;
constexpr float kMapSide = 64 * kPatchSide;
constexpr int   kProps = 4000, kBuildings = 1000, kCities = 200, kPiles = 500, kBrigades = 1000;
constexpr int   kUnitsPerBrigade = 20;

using worldbench::Building;
using worldbench::City;
using worldbench::Pile;
using worldbench::Prop;

struct FixedZoom : KVGameCamera {
    bool MoveTo(RV3EntityGUIScene*, const RV3Vector&, bool, float, float, float) override { return true; }
    float GetZoom() const override { return 100.0f; }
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
        auto at = [&] {
            const float u = static_cast<float>(plat::crt::rand()) / 32768.0f * kMapSide;
            const float v = static_cast<float>(plat::crt::rand()) / 32768.0f * kMapSide;
            positions.push_back(u);
            positions.push_back(v);
            return RV3Vector(u, v);
        };
        for (int i = 0; i < kProps; ++i) game.GetTerrainProps().Insert(new Prop(app, at()), true);
        for (int i = 0; i < kBuildings; ++i) game.GetBuildings().Insert(new Building(app, at()), true);
        for (int i = 0; i < kCities; ++i) game.GetCities().Insert(new City(app, at()), true);
        for (int i = 0; i < kPiles; ++i) game.GetCargoPileIndex().Insert(new Pile(app, at()), true);
        // The brigades' units stand in a 4 x 5 block behind the front.
        parade.grid.At(1, 1).visible = 1;
        parade.grid.At(2, 2).visible = 0;
        for (int b = 0; b < kBrigades; ++b) {
            kvbrigadetest::RecordBrigade& brigade = b == 0 ? *parade.brigade : parade.AddBrigade();
            const RV3Vector front = at();
            brigade.PlaceAt(front);
            brigade.SetRadius(2.0f);
            brigade.SetFogFlags(false, true);
            for (int u = 0; u < kUnitsPerBrigade; ++u) {
                KVEntityUnit& unit = parade.Marcher(front.x - 0.8f * static_cast<float>(u / 5),
                                                    front.y + 0.8f * static_cast<float>(u % 5), 0.0f, true, &brigade);
                unit.brigade = KVBrigadeGroupLinks::TrackedRef(&brigade);
            }
            brigades.push_back(&brigade);
        }
        scene = std::make_unique<KVEntityWorldScene>(nullptr, &game);
    }
    ~Session() { scene.reset(); }

    // Straight down over the map's middle from that height, a 90-degree view.
    void PlaceCamera(float height) {
        worldbench::LookStraightDown(camera, kMapSide / 2.0f, kMapSide / 2.0f, height);
        scene->UpdateViewFrustumLines();
        // What the terrain would show: a brigade's patch is visible when its
        // patch-sized cell meets the footprint's bounding square.
        const float reach = height + kPatchSide;
        for (kvbrigadetest::RecordBrigade* brigade : brigades) {
            RV3Vector front;
            brigade->GetPosition2D(front);
            const bool shown = std::fabs(front.x - kMapSide / 2.0f) < reach && std::fabs(front.y - kMapSide / 2.0f) < reach;
            brigade->SetWorldPatch(&parade.grid.At(shown ? 1 : 2, shown ? 1 : 2));
        }
    }

    kvbrigadetest::Parade               parade;
    KVGame&                             game = parade.grid.game;
    RV3App*                             app = parade.grid.app;
    RV3Camera                           camera{nullptr};
    std::unique_ptr<KVEntityWorldScene> scene;
    std::vector<float>                  positions;  // u, v of every object
    std::vector<kvbrigadetest::RecordBrigade*> brigades;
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
