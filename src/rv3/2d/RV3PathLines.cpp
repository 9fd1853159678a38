#include "rv3/2d/RV3PathLines.h"

namespace {

constexpr float    kSampleStep  = 0.5f;
constexpr float    kLineHeight  = 0.5f;
constexpr uint32_t kWhite       = 0xFFFFFFFF;

RV3PathLineVertex WorldVertex(const RV3Vector& mapPoint) {
    return {mapPoint.y, kLineHeight, mapPoint.x, kWhite};
}

}  // namespace

uint32_t AppendPathLines(const RV3PathSegment* chain, RV3PathLineVertex* vertices, uint32_t capacity) {
    // capacity - 1 of an empty buffer would wrap to the largest count.
    if (!chain || capacity == 0) return 0;
    const float total = chain->GetLength() + (chain->GetNext() ? chain->GetNext()->LengthToEnd() : 0.0f);
    RV3Vector previous;
    chain->GetPointAtDistance(0.0f, previous);
    uint32_t lines = 0;
    if (!(total > kSampleStep)) return 0;
    for (uint32_t step = 1;; ++step) {
        const float t = kSampleStep * static_cast<float>(step);
        if (!(t < total) || lines >= capacity - 1) break;
        // A sample the walk misses (rounding at the very end) reads as (0, 0).
        RV3Vector current;
        chain->GetPointAtDistance(t, current);
        vertices[2 * lines]     = WorldVertex(previous);
        vertices[2 * lines + 1] = WorldVertex(current);
        previous                = current;
        ++lines;
    }
    return lines;
}
