#pragma once
// A rectangle of four 32-bit floats: left, top, right and bottom, in whatever
// units its user works in (interface units for window clipping, texture
// coordinates for cursor sprites).

struct RV3VRect {
    float left   = 0.0f;
    float top    = 0.0f;
    float right  = 0.0f;
    float bottom = 0.0f;

    bool operator==(const RV3VRect&) const = default;
};
