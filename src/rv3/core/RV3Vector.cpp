#include "rv3/core/RV3Vector.h"

#include <cmath>

float RV3Vector::DistanceSquared(const RV3Vector& other) const {
    const float dx = other.x - x;
    const float dy = other.y - y;
    return dx * dx + dy * dy;
}

float RV3Vector::Distance(const RV3Vector& other) const {
    return std::sqrt(DistanceSquared(other));
}

RV3Vector RV3Vector::DirectionTo(const RV3Vector& other, float* distance) const {
    const float d = Distance(other);
    if (distance) *distance = d;
    if (!(d > 0.0f)) return RV3Vector();
    return RV3Vector((other.x - x) / d, (other.y - y) / d);
}

void RV3Vector::Normalize() {
    const float length = std::sqrt(x * x + y * y);
    if (!(length > 0.0f)) return;
    x /= length;
    y /= length;
}

bool RV3Vector::IsNormalized() const {
    const float s = x * x + y * y;
    return s >= 0.98f && s <= 1.02f;
}

void RV3Vector::Rotate(float angle) {
    const float c = std::cos(angle), s = std::sin(angle);
    const float oldX = x;
    x = c * oldX - s * y;
    y = s * oldX + c * y;
}

RV3Vector& RV3Normalize(RV3Vector& out, const RV3Vector& v) {
    const float lengthSquared = v.x * v.x + v.y * v.y;
    const float length = std::sqrt(lengthSquared);
    out.x = v.x / length;
    out.y = v.y / length;
    return out;
}
