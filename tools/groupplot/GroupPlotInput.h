#pragma once
// The settings file of groupplot, one setting a line ('#' starts a comment):
//   position X Y        the leader's position (required)
//   facing X Y          the leader's facing (required, not zero; made unit length)
//   goal X Y            the leader's goal (default: its position)
//   drag X1 Y1 X2 Y2    a straight drag line for the leader (two distinct ends)
//   units N             units in each brigade, 1 to 200 (default 6)
// Every coordinate is a finite number within kMaxCoordinate of the origin.
// It stands alone (it needs only the vector type), so its fuzz target links nothing else.

#include <cstdint>
#include <istream>

#include "rv3/core/RV3Vector.h"

struct GroupPlotSettings {
    static constexpr float    kMaxCoordinate = 10000.0f;
    static constexpr uint32_t kMaxUnits      = 200;

    bool      hasPosition = false, hasFacing = false, hasGoal = false, hasDrag = false;
    RV3Vector position, facing, goal, dragFrom, dragTo;
    uint32_t  units = 6;
};

// Reads the file; raises std::runtime_error naming the line and the reason for a bad one.
GroupPlotSettings ReadGroupPlotSettings(std::istream& file);
