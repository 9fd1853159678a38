#pragma once
// What the flat ground meshes that show formations are made of, as the
// brigade hands them to the interface's buffers and measures its groups'
// rows; the presentation lays the meshes out (game/present/
// KVFormationMeshWriter.h).
//
// Vertex (24 bytes, in this order): x, y, z, colour, u, v, where x is the
// ground point's second coordinate, y is 0 and z its first; the colour is
// ARGB with alpha in the top byte. Indices are 16-bit vertex numbers.

#include <cstdint>

#include "rv3/core/RV3Vector.h"

struct KVMeshVertex {
    float    x;
    float    y;
    float    z;
    uint32_t colour;
    float    u;
    float    v;
};
static_assert(sizeof(KVMeshVertex) == 24, "the outline shader reads 24-byte vertices");

// A row extent of a group: lateral left and right, forward front and back.
struct KVGroupExtent {
    float left  = 0.0f;
    float front = 0.0f;
    float right = 0.0f;
    float back  = 0.0f;
};
