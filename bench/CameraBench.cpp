// The camera controller's two costly steps. UpdateTransform at the lowest zoom facing a hill on a
// 64 x 64-patch map, the search's worst case (it climbs, then closes in on the lowest free view),
// against its floor, one terrain pick of the screen's centre ray; two rebuilds a frame are
// allowed, so the target is 0.1 ms each. SerializePath of a flight of four 20-point curves, made
// once a flight: a quarter frame, 4 ms.

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "game/camera/CameraActions.h"
#include "game/camera/CameraTestSupport.h"
#include "game/session/NavigationFixture.h"
#include "rv3/3d/RV3Camera.h"
#include "rv3/3d/terrain/RV3TerrainEngine.h"
#include "rv3/xml/RV3XMLTree.h"

namespace {

constexpr uint32_t kPatches = 64;

using BenchCamera = cameratest::TestController;

struct World {
    World() {
        for (uint32_t row = 0; row < kPatches; ++row)
            for (uint32_t column = 0; column < kPatches; ++column)
                if (row || column) navigation.AddPatch(column, row, true);
        RV3TerrainEngine& terrain = *navigation.game.GetTerrain();
        terrain.maxColumn = terrain.maxRow = kPatches - 1;
        const float middle = static_cast<float>(kPatches) * 11.52f / 2.0f;
        terrain.SetHeightCircle(middle, middle, 400.0f, 0, false);
        terrain.RaiseCircle(middle, middle, 6.0f, 16, false);
        camera.SetZoomPath("M 0 0 L 100 100");
        camera.SetAngle(0.0f);
        camera.SetPosition(RV3Vector(middle, middle), 1.0f);
        focus = RV3Vector(middle, middle);
    }
    kvtest::NavigationWorld navigation;
    BenchCamera             camera{&navigation.game, &navigation.game};
    RV3Vector               focus;
};

World& TheWorld() {
    static World world;
    return world;
}

void BM_UpdateTransformOnAHill(benchmark::State& state) {
    World& w = TheWorld();
    for (auto _ : state) {
        w.camera.SetPosition(w.focus, 1.0f);
        w.camera.UpdateTransform(0, nullptr);
    }
    state.counters["passes"] = w.camera.GetSearchPasses();
    state.counters["zoom"] = w.camera.GetNormalizedZoom();
}

void BM_PickCentreRay(benchmark::State& state) {
    World& w = TheWorld();
    w.camera.SetPosition(w.focus, 1.0f);
    w.camera.UpdateTransform(0, nullptr);
    const RV3TerrainEngine& terrain = *w.navigation.game.GetTerrain();
    for (auto _ : state) {
        gfx9::D3DXVECTOR3 origin, direction;
        w.camera.view.Unproject(0.0f, 0.0f, &origin, &direction);
        benchmark::DoNotOptimize(terrain.PickRay(origin, direction));
    }
}

std::string Curve(const char* name, int dimensions, int points = 20, int degree = 3) {
    std::string text = std::string("<") + name + "><degree>" + std::to_string(degree) + "</degree><type>uniform</type>";
    for (int i = 0; i < points; ++i) text += "<weight>1</weight>";
    for (int i = 0; i < points; ++i) {
        const std::string t = std::to_string(i * 10);
        text += "<point>" +
                (dimensions == 3 ? t + " " + std::to_string(i % 5) + " 8"
                                 : t + " " + std::to_string(static_cast<float>(i) / static_cast<float>(points - 1))) +
                "</point>";
    }
    return text + "</" + name + ">";
}

// Range 0: the points of each curve (20 the flight of the target); range 1: the degree.
void BM_SerializePath(benchmark::State& state) {
    World& w = TheWorld();
    RV3XMLTree tree;
    const int points = static_cast<int>(state.range(0)), degree = static_cast<int>(state.range(1));
    const std::string text = "<flight>" + Curve("CameraPath", 3, points, degree) + Curve("TargetPath", 3, points, degree) +
                             Curve("CameraIPO", 2, points, degree) + Curve("TargetIPO", 2, points, degree) + "</flight>";
    tree.LoadTextFromMemory(text.c_str());
    for (auto _ : state) {
        w.camera.SerializePath(tree);
        w.camera.DeleteAllActions();
    }
}

BENCHMARK(BM_UpdateTransformOnAHill)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PickCentreRay)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SerializePath)
    ->Args({20, 3})
    ->Args({80, 3})
    ->Args({320, 3})
    ->Args({1280, 3})
    ->Args({80, 16})
    ->ArgNames({"points", "degree"})
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
