// Loaders over deep and long input: configuration files nested far past the
// tree's depth limit (refused), legacy blocks nested to the limit with a
// growing body (read), and path data of many segments. Each family runs at
// sizes ten times apart with a fitted complexity, so time that grows faster
// than the input shows as more than O(N).
//
// Counters: bytes/s of the text read; items/s counts levels or segments.

#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <string>

#include "rv3/2d/RV3PathData.h"
#include "rv3/core/RV3Exception.h"
#include "rv3/entities/RV3ConfigNode.h"
#include "rv3/files/RV3Buffer.h"

namespace {

std::string Repeated(const std::string& text, int64_t times) {
    std::string out;
    out.reserve(text.size() * static_cast<std::size_t>(times));
    for (int64_t i = 0; i < times; ++i) out += text;
    return out;
}

// Legacy blocks nested levels deep, each holding a few plain keys first.
std::string NestedLegacy(int64_t levels, int64_t keysPerLevel) {
    const std::string keys = Repeated("name = value, other\n", keysPerLevel);
    return "# nested blocks\n" + Repeated(keys + "a = @{\n", levels) + "v = 1\n" + Repeated("}\n", levels);
}

std::string NestedMarkup(int64_t levels) { return Repeated("<a>", levels) + Repeated("</a>", levels); }

// Reads text as a file would be read; false when it was refused.
bool ReadConfig(const std::string& text) {
    RV3Buffer file;
    file.Allocate(static_cast<int>(text.size()), 0);
    std::memcpy(file.GetBuffer(), text.data(), text.size());
    RV3ConfigNode root(nullptr, "", 0);
    try {
        root.ParseStream(&file, "", 0, "bench.xnt");
    } catch (const RV3Exception&) {
        return false;
    }
    return true;
}

void RunConfig(benchmark::State& state, const std::string& text, int64_t items, bool readWhole) {
    for (auto _ : state) {
        if (ReadConfig(text) != readWhole) state.SkipWithError("read or refused unlike expected");
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(text.size()));
    state.SetItemsProcessed(state.iterations() * items);
    state.SetComplexityN(static_cast<int64_t>(text.size()));
}

// Past the depth limit: refused, in time linear in the text.
void BM_LegacyDeep(benchmark::State& state) {
    RunConfig(state, NestedLegacy(state.range(0), 0), state.range(0), false);
}
BENCHMARK(BM_LegacyDeep)->Name("config/legacy-deep")->RangeMultiplier(10)->Range(1000, 100000)
    ->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);

void BM_MarkupDeep(benchmark::State& state) { RunConfig(state, NestedMarkup(state.range(0)), state.range(0), false); }
BENCHMARK(BM_MarkupDeep)->Name("config/markup-deep")->RangeMultiplier(10)->Range(1000, 100000)
    ->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);

// At the depth limit, read whole; the body grows by keys on every level, so
// a reader that scanned each block once per level around it would grow with
// depth times length.
void BM_LegacyAtLimit(benchmark::State& state) {
    const int64_t levels = RV3ConfigNode::kMaxDepth - 2;
    RunConfig(state, NestedLegacy(levels, state.range(0)), levels, true);
}
BENCHMARK(BM_LegacyAtLimit)->Name("config/legacy-at-limit")->RangeMultiplier(10)->Range(1, 100)
    ->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);

// Path data of N lines, built with the chain builder.
void BM_PathData(benchmark::State& state) {
    const std::string text = "M 0 0" + Repeated(" l 1 0.5", state.range(0));
    for (auto _ : state) {
        RV3PathChainBuilder chain;
        ParsePathData(text, [&](char command, RV3Vector& current, const float* values, int count) {
            return AppendPathCommand(command, current, values, count, &chain);
        });
        benchmark::DoNotOptimize(chain.head.get());
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(text.size()));
    state.SetItemsProcessed(state.iterations() * state.range(0));
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_PathData)->Name("pathdata/segments")->RangeMultiplier(10)->Range(4000, 400000)
    ->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);

}  // namespace

BENCHMARK_MAIN();
