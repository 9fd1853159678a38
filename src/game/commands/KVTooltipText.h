#pragma once
// The tooltip a command button, a bar or an object hands the game scene. Its
// maker keeps the record and refills it on each call, so a caller copies what
// it keeps before asking the same maker again.

#include <cstdint>

#include "rv3/types/RV3MacroString.h"

struct KVTooltipText {
    RV3MacroString text;
    // What the tooltip is about: the scene rebuilds its window when this or
    // the layout flag changes.
    uint32_t subject = 0;
    bool     layoutFlag = false;
};
