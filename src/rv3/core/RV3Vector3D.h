#pragma once
// The engine's plain three-component value: three 32-bit floats, copied by value.

class RV3Vector3D {
public:
    RV3Vector3D() = default;
    RV3Vector3D(float x_, float y_, float z_) : x(x_), y(y_), z(z_) {}

    // Exact equality of every coordinate.
    bool operator==(const RV3Vector3D& other) const = default;

    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
};
