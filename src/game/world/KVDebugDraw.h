#pragma once
// What the world scene's debug layers collect before they draw: coloured
// line vertices (two to a segment) and text labels at world points. Objects
// below the interface (AI goals and plans, collision systems, moving
// objects) append to the layers' stores through these records, so the
// records sit here rather than with the scene.

#include <array>
#include <cstdint>
#include <string>

// One end of a debug line: a world point and its colour; the fixed-function
// vertex format position + diffuse colour.
struct KVDebugLineVertex {
    float    x = 0.0f, y = 0.0f, z = 0.0f;
    uint32_t colour = 0;
};
static_assert(sizeof(KVDebugLineVertex) == 16, "two vertices make the 32-byte segment the line buffer holds");

// One text label of the debug layers and the unit labels.
struct KVDebugLabel {
    std::array<float, 3> position{};  // the world point (x, y, z) the label belongs to
    std::array<float, 3> screen{};    // the point projected to the screen: x, y in pixels, depth
    const void*          object = nullptr;  // the unit or brigade labelled, as the render entries hold it
    int32_t              kind = 0;          // 3 a unit label, 4 a brigade label, 0 a layer's own
    std::string          text;              // lines separated by "\n"
};

// How many more labels and segments a store takes; what appends to a
// layer's store never writes past it.
struct KVDebugRoom {
    uint32_t labels = 0;
    uint32_t segments = 0;
};
