#pragma once
// The soft threshold of steering, combat, approach factors and speeds: about 0.993 at x = a, 0.5
// midway between a and b, about 0.007 at x = b (a may lie above b, which turns the curve round).

#include <cmath>

inline float LogisticCurve(float a, float b, float x) {
    return 1.0f / (1.0f + std::exp(10.0f * (a - x) / (a - b) - 5.0f));
}
