// The basis functions of RV3NurbsCurveBase.

#include <algorithm>
#include <vector>

#include "rv3/types/RV3NurbsCurveBase.h"

uint32_t RV3NurbsCurveBase::Knot(uint32_t k, uint32_t n) const {
    const uint32_t p = degree;
    switch (type) {
        case Endpoint: {
            if (k <= p) return 0;
            // Fewer weights than the degree wrap below 0, as unsigned knots do.
            const uint32_t m = static_cast<uint32_t>(weights.size());
            return std::min(k, m) - p;
        }
        case Bezier: return k < p + n + 1 ? 0 : 1;
        case Uniform:
        default: return k;
    }
}

float RV3NurbsCurveBase::Basis(uint32_t i, uint32_t q, float x, uint32_t n) const {
    // The Cox-de Boor recursion evaluated bottom-up: level d holds
    // N(i + j, d) for j = 0 ... q - d. Each value is the same expression the
    // recursion computes, without recomputing shared lower terms.
    const auto knot = [&](uint32_t k) { return static_cast<float>(Knot(k, n)); };
    // Curves of the usual degrees keep their levels on the stack: a table of a camera path
    // evaluates the basis tens of thousands of times.
    constexpr uint32_t kStackLevels = 16;
    float              stackLevels[kStackLevels];
    std::vector<float> heapLevels;
    float*             level = stackLevels;
    if (q + 1 > kStackLevels || q + 1 == 0) {
        heapLevels.resize(static_cast<size_t>(q) + 1);
        level = heapLevels.data();
    }
    for (uint32_t j = 0; j <= q; ++j) level[j] = knot(i + j) <= x && x <= knot(i + j + 1) ? 1.0f : 0.0f;
    for (uint32_t d = 1; d <= q; ++d) {
        for (uint32_t j = 0; j + d <= q; ++j) {
            const uint32_t at    = i + j;
            const float left     = knot(at + d) - knot(at);
            const float right    = knot(at + d + 1) - knot(at + 1);
            // A term whose knot difference is 0 counts as 0.
            const float a = left != 0.0f ? (x - knot(at)) / left * level[j] : 0.0f;
            const float b = right != 0.0f ? (knot(at + d + 1) - x) / right * level[j + 1] : 0.0f;
            level[j]      = a + b;
        }
    }
    return level[0];
}

float RV3NurbsCurveBase::RationalBasis(uint32_t i, uint32_t q, float x, uint32_t n) const {
    if (weights.empty() || i >= weights.size()) return 0.0f;
    float sum = 0.0f;
    for (uint32_t j = 0; j < weights.size(); ++j) sum += weights[j] * Basis(j, q, x, n);
    if (sum == 0.0f) return 0.0f;
    return Basis(i, q, x, n) * weights[i] / sum;
}

// Knots never fall as k grows, so both ends are found by halving.
bool RV3NurbsCurveBase::NonZeroRange(uint32_t first, uint32_t last, uint32_t q, float x, uint32_t n, uint32_t& low,
                                     uint32_t& high) const {
    const auto knot = [&](uint64_t k) { return static_cast<float>(Knot(static_cast<uint32_t>(k), n)); };
    // The first i whose last knot reaches x, and the first past the last i whose first knot is at most x.
    uint64_t lo = first, hi = last;
    while (lo < hi) {
        const uint64_t mid = lo + (hi - lo) / 2;
        if (knot(mid + q + 1) >= x) hi = mid;
        else lo = mid + 1;
    }
    uint64_t end = lo, top = last;
    while (end < top) {
        const uint64_t mid = end + (top - end) / 2;
        if (knot(mid) <= x) end = mid + 1;
        else top = mid;
    }
    if (lo >= end) return false;
    low = static_cast<uint32_t>(lo);
    high = static_cast<uint32_t>(end - 1);
    return true;
}

// Level d of the table holds N(k, d) for k = low ... high + q - d, each from the two values below
// it by the same expression Basis evaluates, so the values are Basis's to the bit.
void RV3NurbsCurveBase::Bases(uint32_t low, uint32_t high, uint32_t q, float x, uint32_t n,
                              std::vector<float>& out) const {
    const auto knot = [&](uint64_t k) { return static_cast<float>(Knot(static_cast<uint32_t>(k), n)); };
    const uint64_t width = uint64_t{high} - low + 1;
    out.assign(static_cast<size_t>(width + q), 0.0f);
    for (uint64_t j = 0; j < width + q; ++j) {
        const uint64_t k = low + j;
        out[j] = knot(k) <= x && x <= knot(k + 1) ? 1.0f : 0.0f;
    }
    for (uint32_t d = 1; d <= q; ++d) {
        for (uint64_t j = 0; j + d < width + q; ++j) {
            const uint64_t at = low + j;
            const float left = knot(at + d) - knot(at);
            const float right = knot(at + d + 1) - knot(at + 1);
            const float a = left != 0.0f ? (x - knot(at)) / left * out[j] : 0.0f;
            const float b = right != 0.0f ? (knot(at + d + 1) - x) / right * out[j + 1] : 0.0f;
            out[j] = a + b;
        }
    }
    out.resize(static_cast<size_t>(width));
}
