// One frame of the brigade scheduler's five start-up bins (two frame bins of
// 1 and 3 ticks, three time bins of 0.1, 0.5 and 1 s) over 10,000 objects
// whose think does nothing, against a plain loop that thinks and stamps every
// object once from an array of pointers. The scheduler's frame handles only
// each bin's share, so the comparison is per object handled.

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "game/session/KVGame.h"
#include "game/world/KVObjectScheduler.h"
#include "game/world/KVWorldObject.h"
#include "rv3/app/RV3App.h"

namespace {

// Thinks counted, so both sides report objects handled per second.
uint64_t g_thinks = 0;

class IdleObject : public KVWorldObject {
public:
    using KVWorldObject::KVWorldObject;
    void Think() override { ++g_thinks; }
};

}  // namespace

template <>
bool KVSchedulerTraits<IdleObject>::IsFinished(const IdleObject&) {
    return false;
}

namespace {

constexpr uint32_t kObjects = 10000;
constexpr float    kFrameMs = 1000.0f / 60.0f;

struct World {
    RV3App                 app;
    KVGame*                game;
    RV3PtrList<IdleObject> objects;
    std::vector<IdleObject*> plain;  // the same objects, for the floor

    World() {
        auto owned = std::make_unique<KVGame>(&app);
        game = owned.get();
        app.AdoptGame(std::move(owned));
        for (uint32_t i = 0; i < kObjects; ++i) {
            auto* link = objects.PushBack(new IdleObject(&app));
            link->Element()->AllocateID(KVWorldObject::kPlayIdAndMask, KVWorldObject::kPlayIdOrMask);
            plain.push_back(link->Element());
        }
    }
};

void BM_SchedulerFrame(benchmark::State& state) {
    World                        world;
    KVObjectScheduler<IdleObject> scheduler(&world.app, world.game);
    scheduler.SetFrameBin(0, 1);
    scheduler.SetFrameBin(1, 3);
    scheduler.SetTimeBin(2, 0.1f);
    scheduler.SetTimeBin(3, 0.5f);
    scheduler.SetTimeBin(4, 1.0f);
    int32_t level = 0;
    for (auto it = world.objects.Begin(); it != world.objects.End(); ++it) {
        scheduler.Add(level, it);
        level = (level + 1) % 5;
    }
    g_thinks = 0;
    for (auto _ : state) {
        world.game->StepWorld(KVFrameStep::ClockOnly(kFrameMs));
        scheduler.Update();
    }
    state.SetItemsProcessed(static_cast<int64_t>(g_thinks));
    state.counters["handled/frame"] =
        benchmark::Counter(static_cast<double>(g_thinks) / static_cast<double>(state.iterations()));
}
BENCHMARK(BM_SchedulerFrame);

void BM_PlainLoopFrame(benchmark::State& state) {
    World world;
    g_thinks = 0;
    for (auto _ : state) {
        world.game->StepWorld(KVFrameStep::ClockOnly(kFrameMs));
        for (IdleObject* object : world.plain) {
            object->Think();
            object->StampTime();
        }
    }
    state.SetItemsProcessed(static_cast<int64_t>(g_thinks));
    state.counters["handled/frame"] =
        benchmark::Counter(static_cast<double>(g_thinks) / static_cast<double>(state.iterations()));
}
BENCHMARK(BM_PlainLoopFrame);

}  // namespace

BENCHMARK_MAIN();
