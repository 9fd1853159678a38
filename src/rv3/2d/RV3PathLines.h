#pragma once
// A path as a list of white debug lines for the world scene: the chain is
// sampled every 0.5 along its length and consecutive samples are joined.
// Mobile objects draw the chain they are walking with it.

#include <cstdint>

#include "rv3/2d/RV3PathSegment.h"

// One vertex of a debug line as the vertex buffer holds it (16 bytes):
// world position (world x = map y, world z = map x) and a packed colour.
struct RV3PathLineVertex {
    float    x      = 0.0f;
    float    y      = 0.0f;
    float    z      = 0.0f;
    uint32_t colour = 0;
};
static_assert(sizeof(RV3PathLineVertex) == 16, "the line vertex format is 16 bytes");

// Writes the chain's lines, two vertices each, at height 0.5, and answers the
// number of lines written. capacity is the number of lines the buffer has
// room for; at most capacity - 1 are written, none for capacity 0 or a
// chain of length 0.5 or less.
uint32_t AppendPathLines(const RV3PathSegment* chain, RV3PathLineVertex* vertices, uint32_t capacity);
