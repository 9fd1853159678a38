// The interface's per-frame brigade work for a selection (bench/README.md, "bench_brigadeui").
//
// BM_InterfaceFrame/N: one frame of what the game scene asks of N selected brigades: every brigade's
// context order codes refreshed and merged into one table, the context wheel's offers over a
// walled enemy city under the mouse, and the command panel's main page.
// BM_CodesCopyFloor/N: copying the N tables of 22 codes out of the brigades, the least the frame
// can cost.

#include <benchmark/benchmark.h>

#include <array>
#include <vector>

#include "game/brigades/WheelWorld.h"

namespace {

using kvwheeltest::RecordBrigade;

struct InterfaceScene {
    explicit InterfaceScene(uint32_t count) {
        kvbrigadetest::RecordType& foot = world.Type(KVBrigadeType::Subclass::None, 1.0f);
        std::list<KVCmdObject::Ref> refs;
        for (uint32_t i = 0; i < count; ++i) {
            RecordBrigade& brigade = world.Make(foot, 0, RV3Vector(0.2f + 0.04f * static_cast<float>(i % 20), 0.5f));
            brigades.push_back(&brigade);
            refs.push_back(brigade.Ref());
        }
        world.game.GetSelection().SetSelection(refs, false, false);
        kvwheeltest::WheelCity& city = world.City(1);
        city.SetWalls(1.0f);
        world.Highlight(city);
    }
    kvwheeltest::WheelWorld     world;
    std::vector<RecordBrigade*> brigades;
};

void BM_InterfaceFrame(benchmark::State& state) {
    InterfaceScene scene(static_cast<uint32_t>(state.range(0)));
    const RV3Vector mouse(0.5f, 2.5f);
    for (auto _ : state) {
        scene.brigades.front()->UpdateContextOrderCodes();
        KVContextOrderCodes merged = scene.brigades.front()->GetContextOrderCodes();
        for (size_t i = 1; i < scene.brigades.size(); ++i) {
            scene.brigades[i]->UpdateContextOrderCodes();
            merged = MergeContextOrderCodes(merged, scene.brigades[i]->GetContextOrderCodes());
        }
        KVContextWheelSlots slots;
        int32_t defaultSlot = 0;
        KVBrigade::GetContextCommands(&scene.world.session, merged, slots, defaultSlot, mouse);
        KVCommandPanelButtons buttons;
        scene.brigades.front()->GetCommands(buttons, 1);
        benchmark::DoNotOptimize(slots);
        benchmark::DoNotOptimize(buttons);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_InterfaceFrame)->Arg(20)->Arg(200)->Unit(benchmark::kMicrosecond);

void BM_CodesCopyFloor(benchmark::State& state) {
    InterfaceScene scene(static_cast<uint32_t>(state.range(0)));
    std::vector<KVContextOrderCodes> copies(scene.brigades.size());
    for (auto _ : state) {
        for (size_t i = 0; i < scene.brigades.size(); ++i) copies[i] = scene.brigades[i]->GetContextOrderCodes();
        benchmark::DoNotOptimize(copies.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_CodesCopyFloor)->Arg(20)->Arg(200)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
