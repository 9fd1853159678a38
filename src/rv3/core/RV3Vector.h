#pragma once
// The engine's plain two-dimensional value: positions and sizes of map
// objects and windows, two 32-bit floats copied by value, with the distance
// and direction helpers that movement and layout code share.

class RV3Vector {
public:
    RV3Vector() = default;
    RV3Vector(float x_, float y_) : x(x_), y(y_) {}

    // Squared distance to another point.
    float DistanceSquared(const RV3Vector& other) const;
    // Euclidean distance to another point.
    float Distance(const RV3Vector& other) const;
    // Unit vector from this point towards the other; (0, 0) when they are no
    // distance apart. The distance goes to *distance when one is given.
    RV3Vector DirectionTo(const RV3Vector& other, float* distance = nullptr) const;
    // Scales this vector to unit length; a zero vector stays zero.
    void Normalize();
    // Unit length within 2 % of the squared length (0.98 to 1.02, both included).
    bool IsNormalized() const;
    // Turns the vector in place by the angle in radians, from the x axis toward the y axis.
    void Rotate(float angle);

    // Exact equality of every coordinate.
    bool operator==(const RV3Vector& other) const = default;

    float x = 0.0f;
    float y = 0.0f;
};

// The unit vector of v into out, which it returns. The caller passes a vector
// of some length: unlike Normalize, nothing guards a zero vector.
RV3Vector& RV3Normalize(RV3Vector& out, const RV3Vector& v);
