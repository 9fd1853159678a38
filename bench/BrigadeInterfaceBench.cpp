// The interface's per-frame brigade work for a selection (bench/README.md, "bench_brigadeui").
//
// BM_InterfaceFrame/N: one frame of what the game scene asks of N selected brigades: every brigade's
// context order codes refreshed and merged into one table, the context wheel's offers over a
// walled enemy city under the mouse, and the command panel's main page.
// BM_CodesCopyFloor/N: copying the N tables of 22 codes out of the brigades, the least the frame
// can cost.
// BM_BrigadeRenderObjects/N: the render entries of N cached brigades of 40 units in close view with
// shadows, reflections and refractions on (four entries a unit).
// BM_RenderEntriesFloor/N: appending the same number of entries to a vector.

#include <benchmark/benchmark.h>

#include <array>
#include <vector>

#include "game/brigades/BrigadeDrawingSupport.h"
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
        KVBrigade::GetContextCommands(&scene.world.session, scene.world.game, merged, slots, defaultSlot, mouse);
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

constexpr uint32_t kUnitsPerBrigade = 40;

struct DrawnBrigades {
    explicit DrawnBrigades(uint32_t count) {
        parade.settings.ShadowMap = parade.settings.UnitReflections = parade.settings.UnitRefractions = true;
        brigades.push_back(parade.brigade);
        while (brigades.size() < count) brigades.push_back(&parade.AddBrigade());
        for (size_t b = 0; b < brigades.size(); ++b)
            for (uint32_t u = 0; u < kUnitsPerBrigade; ++u)
                parade.Marcher(1.0f + 0.02f * static_cast<float>(u), 1.0f + 0.02f * static_cast<float>(b), 0.0f, true,
                               brigades[b]);
    }
    kvbrigadetest::Parade                      parade;
    std::vector<kvbrigadetest::RecordBrigade*> brigades;
};

void BM_BrigadeRenderObjects(benchmark::State& state) {
    DrawnBrigades scene(static_cast<uint32_t>(state.range(0)));
    KVRenderList& list = scene.parade.list;
    for (auto _ : state) {
        list.Clear();
        for (kvbrigadetest::RecordBrigade* brigade : scene.brigades) brigade->GetRenderObjects(list);
        benchmark::DoNotOptimize(list.GetLayer(0).data());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0) * kUnitsPerBrigade);
}
BENCHMARK(BM_BrigadeRenderObjects)->Arg(50)->Unit(benchmark::kMicrosecond);

void BM_RenderEntriesFloor(benchmark::State& state) {
    const size_t count = static_cast<size_t>(state.range(0)) * kUnitsPerBrigade * 4;
    std::vector<KVRenderList::Entry> entries;
    entries.reserve(count);
    int owner = 0;
    for (auto _ : state) {
        entries.clear();
        for (size_t i = 0; i < count; ++i)
            entries.push_back({0, 0, &kvbrigadetest::DrawOrdinary, &owner, nullptr, {1.0f, 0.0f, 0.0f}, 0});
        benchmark::DoNotOptimize(entries.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0) * kUnitsPerBrigade);
}
BENCHMARK(BM_RenderEntriesFloor)->Arg(50)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
