#pragma once
// A point or a size in whole pixels: a screen resolution (width in x, height
// in y) or a window's top-left corner, copied by value.

#include <cstdint>

struct RV3Point {
    int32_t x = 0;
    int32_t y = 0;

    bool operator==(const RV3Point&) const = default;
};
