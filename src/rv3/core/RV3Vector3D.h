#pragma once
// The engine's plain three-component value: three 32-bit floats, copied by value.

#include <cmath>

class RV3Vector3D {
public:
    RV3Vector3D() = default;
    RV3Vector3D(float x_, float y_, float z_) : x(x_), y(y_), z(z_) {}

    // Squared distance to another point, and the distance.
    float DistanceSquared(const RV3Vector3D& other) const {
        const float dx = x - other.x, dy = y - other.y, dz = z - other.z;
        return dx * dx + dy * dy + dz * dz;
    }
    float Distance(const RV3Vector3D& other) const { return std::sqrt(DistanceSquared(other)); }

    // Exact equality of every coordinate.
    bool operator==(const RV3Vector3D& other) const = default;

    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
};
