#pragma once
// The frame benchmarks' timing: each iteration runs one frame, timed by the steady clock (and
// handed to the benchmark as its manual time when the benchmark runs on manual time); the mean
// and the 99th percentile go into the counters "mean_ms" and "p99_ms".

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <vector>

namespace benchframes {

struct FrameSummary {
    std::size_t frames = 0;
    double      totalSeconds = 0.0;
    double      meanMs = 0.0;
    double      p99Ms = 0.0;
    double      maxMs = 0.0;
};

template <class Frame>
FrameSummary TimeFrames(benchmark::State& state, bool manualTime, Frame&& frame) {
    std::vector<double> ms;
    FrameSummary summary;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        frame();
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (manualTime) state.SetIterationTime(seconds);
        ms.push_back(seconds * 1000.0);
        summary.totalSeconds += seconds;
    }
    if (ms.empty()) return summary;
    std::sort(ms.begin(), ms.end());
    summary.frames = ms.size();
    summary.meanMs = summary.totalSeconds * 1000.0 / static_cast<double>(ms.size());
    summary.p99Ms = ms[std::min(ms.size() - 1, ms.size() * 99 / 100)];
    summary.maxMs = ms.back();
    state.counters["mean_ms"] = summary.meanMs;
    state.counters["p99_ms"] = summary.p99Ms;
    return summary;
}

}  // namespace benchframes
