// Idle pacing: the game's frame loop on the null window and the real clock
// for two seconds, with nothing to do but its frames. A loop that polls
// spends the whole time on the processor (CPU over wall time about 1.0);
// one that waits for the next frame's time spends only what its frames cost.

#include <benchmark/benchmark.h>

#include <chrono>
#include <ctime>
#include <filesystem>
#include <memory>
#include <string>

#include "game/app/KVApp.h"
#include "game/app/KVMainLoop.h"
#include "platform/gfx9/Gfx9.h"

namespace {

void BM_IdleFrameLoop(benchmark::State& state) {
    setenv("KESTRION_BACKEND", "null", 1);
    const std::string home = std::filesystem::temp_directory_path() / "kestrion-bench-idle";
    setenv("KESTRION_USER_DIR", home.c_str(), 1);
    std::filesystem::current_path(KESTRION_BUILD_DATA_DIR);
    gfx9::SetBackend(gfx9::Backend::Null);
    auto app = std::make_unique<KVApp>();
    SetTheApp(app.get());
    app->InitSystems();
    app->Initialize();

    double cpuOverWall = 0.0;
    int32_t frames = 0;
    for (auto _ : state) {
        KVFrameLoop loop(*app);
        app->GetFrameTimer().Restart();
        const int32_t framesBefore = app->GetFrameCount();
        const std::clock_t cpuStart = std::clock();
        const auto wallStart = std::chrono::steady_clock::now();
        while (std::chrono::steady_clock::now() - wallStart < std::chrono::seconds(2)) {
            const KVFrameLoop::Pass pass = loop.RunPass();
            if (pass == KVFrameLoop::Pass::TooEarly || pass == KVFrameLoop::Pass::Suspended) loop.Wait(pass);
        }
        const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
        const double cpu = static_cast<double>(std::clock() - cpuStart) / CLOCKS_PER_SEC;
        cpuOverWall = cpu / wall;
        frames = app->GetFrameCount() - framesBefore;
    }
    state.counters["cpu_over_wall"] = cpuOverWall;
    state.counters["frames"] = frames;
    SetTheApp(nullptr);
    app.reset();
    std::filesystem::remove_all(home);
}
BENCHMARK(BM_IdleFrameLoop)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace

BENCHMARK_MAIN();
