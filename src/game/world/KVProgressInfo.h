#pragma once
// What a command object's progress bar shows: a line of text, the bar's
// fraction, the portrait cell of the object and a word of flags.

#include <algorithm>
#include <cstdint>

#include "rv3/types/RV3MacroString.h"

struct KVProgressInfo {
    RV3MacroString text;
    float          fraction = 0.0f;
    int32_t        kind = 0;
    uint32_t       flags = 0;

    // The bar never shows less than empty or more than full.
    void SetFraction(float value) { fraction = std::clamp(value, 0.0f, 1.0f); }
};
