#pragma once
// The tooltip a command button or an object tag hands the game scene. One
// record serves every command: each call refills it, so callers copy what
// they keep before the next call.

#include <cstdint>

#include "rv3/types/RV3MacroString.h"

struct KVTooltipText {
    RV3MacroString text;
    // What the tooltip is about: the scene rebuilds its window when this or
    // the layout flag changes.
    uint32_t subject = 0;
    bool     layoutFlag = false;
};

// The record every command's tooltip is written into; lives for the run.
KVTooltipText& GetSharedCommandTooltip();
