#pragma once
// Arithmetic on the engine's plain vectors for the geometry code. The vector
// classes stay plain values; geometry sources bring these operators in with
// `using namespace rv3geom;` so that formulas read as they are written.

#include <cmath>

#include "rv3/core/RV3Vector.h"
#include "rv3/core/RV3Vector3D.h"

namespace rv3geom {

inline RV3Vector operator+(const RV3Vector& a, const RV3Vector& b) { return {a.x + b.x, a.y + b.y}; }
inline RV3Vector operator-(const RV3Vector& a, const RV3Vector& b) { return {a.x - b.x, a.y - b.y}; }
inline RV3Vector operator-(const RV3Vector& v) { return {-v.x, -v.y}; }
inline RV3Vector operator*(const RV3Vector& v, float s) { return {v.x * s, v.y * s}; }
inline RV3Vector operator*(float s, const RV3Vector& v) { return {v.x * s, v.y * s}; }
inline RV3Vector operator/(const RV3Vector& v, float s) { return {v.x / s, v.y / s}; }

inline float Dot(const RV3Vector& a, const RV3Vector& b) { return a.x * b.x + a.y * b.y; }
inline float Length(const RV3Vector& v) { return std::sqrt(v.x * v.x + v.y * v.y); }
inline float LengthSq(const RV3Vector& v) { return v.x * v.x + v.y * v.y; }
// v divided by its length; a zero vector stays zero.
inline RV3Vector Unit(const RV3Vector& v) {
    const float length = Length(v);
    return length != 0.0f ? v / length : v;
}
// The lefthand normal of a direction (a quarter turn counter-clockwise, y up).
inline RV3Vector Left(const RV3Vector& v) { return {-v.y, v.x}; }

inline RV3Vector3D operator+(const RV3Vector3D& a, const RV3Vector3D& b) {
    return {a.x + b.x, a.y + b.y, a.z + b.z};
}
inline RV3Vector3D operator-(const RV3Vector3D& a, const RV3Vector3D& b) {
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}
inline RV3Vector3D operator*(const RV3Vector3D& v, float s) { return {v.x * s, v.y * s, v.z * s}; }
inline RV3Vector3D operator/(const RV3Vector3D& v, float s) { return {v.x / s, v.y / s, v.z / s}; }
inline float Length(const RV3Vector3D& v) { return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z); }

}  // namespace rv3geom
