#pragma once
// Walks the distances start, start + step, start + 2 step, ... below end along a path. The
// samples are counted, never stepped: a float that has grown past 2^24 steps no longer moves
// when the step is added, so a loop stepping towards a length a saved game gives (1e30) would
// never end. A walk takes at most kMaxPathSamples samples, far more than any stretch of a map
// holds.

#include <cmath>
#include <cstdint>

inline constexpr int64_t kMaxPathSamples = int64_t{1} << 20;

// How many samples of step the walk from start to end takes; 0 for an empty or unordered
// range, a step that is not above 0 or a bound that is not a number.
inline int64_t KVPathSampleCount(float start, float end, float step) {
    if (!(step > 0.0f) || !(end > start) || !std::isfinite(start)) return 0;
    const double count = std::ceil((static_cast<double>(end) - start) / step);
    return count >= static_cast<double>(kMaxPathSamples) ? kMaxPathSamples : static_cast<int64_t>(count);
}

// Calls visit(distance) for each sample in order; visit answers false to stop the walk.
template <class Visit>
void KVForEachPathSample(float start, float end, float step, Visit&& visit) {
    const int64_t count = KVPathSampleCount(start, end, step);
    for (int64_t k = 0; k < count; ++k) {
        const float d = static_cast<float>(static_cast<double>(start) + static_cast<double>(k) * step);
        if (!(d < end)) return;
        if (!visit(d)) return;
    }
}
