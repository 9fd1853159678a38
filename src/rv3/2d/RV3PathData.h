#pragma once
// Path-data text into chains, and the extent of a chain. Path data is the
// short text form of drawn paths in data files (the camera's zoom path, the
// strategy map's line layers):
//
//   M x y / m dx dy            move to (absolute / relative), draws nothing
//   L x y / l dx dy            a line from the current point
//   C x1 y1 x2 y2 x y / c ...  a cubic Bezier (relative: every point offset
//                              from the current point)
//
// Numbers are runs of digits and "." with an optional leading "-"; any other
// character separates them; no exponents. Further groups of numbers after one
// command letter repeat the command ("L 1 1 2 2" draws two lines). A command
// holds at most 8 numbers; later ones are dropped.

#include <functional>
#include <memory>
#include <string_view>

#include "rv3/2d/RV3Geometry2D.h"
#include "rv3/2d/RV3PathSegment.h"

// Receives (command letter, current point in/out, values, value count) after
// each number; answers true when it used the values, which starts a new group.
using RV3PathDataCallback = std::function<bool(char command, RV3Vector& current, const float* values, int count)>;

// Reads path data, handing each number group to callback; a final call with
// whatever is pending follows the end of the text.
void ParsePathData(std::string_view text, const RV3PathDataCallback& callback);

// A chain being built from path data: the head, which the caller takes over,
// and the last segment, kept so that each append is one step however long
// the chain has grown.
struct RV3PathChainBuilder {
    std::unique_ptr<RV3PathSegment> head;
    RV3PathSegment*                 last = nullptr;  // not owned; null means "find it from the head"
};

// The callback that builds a chain: appends lines and Bezier segments behind
// the chain's last segment (an empty chain takes the first one as its head),
// start distances running on. False, changing nothing, for a null chain, an
// unknown command or a value count the command does not take.
bool AppendPathCommand(char command, RV3Vector& current, const float* values, int count,
                       RV3PathChainBuilder* chain);

// The bounding rectangle of a chain sampled `samples` times per segment
// (0 counts as 1), the chain's end point included; all 0 for no chain.
RV3Bounds2D GetChainBounds(const RV3PathSegment* head, unsigned samples);
