// The launcher's start on the null backend: making the dialog with every
// control (the 37 pictures decoded, the faces and their text rendered, the
// font fits of the buttons searched) and drawing its first page, beside
// decoding the pictures alone. Run in the game's folder the build assembles.

#include <benchmark/benchmark.h>

#include <filesystem>

#include "KVLDialogue.h"
#include "KVLImage.h"

namespace {

void EnterGameFolder() {
    static const bool entered = [] {
        std::filesystem::current_path(KESTRION_BENCH_DATA_DIR);
        return true;
    }();
    (void)entered;
}

void BM_CreateDialogue(benchmark::State& state) {
    EnterGameFolder();
    for (auto _ : state) {
        KVLDialogue dialogue;
        dialogue.StartModal();
        dialogue.RunPending();
        benchmark::DoNotOptimize(dialogue.Face().Pixels().data());
    }
}
BENCHMARK(BM_CreateDialogue)->Unit(benchmark::kMillisecond);

void BM_DecodePictures(benchmark::State& state) {
    for (auto _ : state) {
        for (uint32_t id = 1001; id <= 1037; ++id) {
            KVLImage image;
            image.Load(id, id < 1036);
            benchmark::DoNotOptimize(image.Pixels().Pixels().data());
        }
    }
}
BENCHMARK(BM_DecodePictures)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
