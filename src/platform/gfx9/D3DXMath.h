#pragma once
// Vector, matrix and quaternion maths with the conventions of the D3DX
// library the engine was written against: row vectors multiplied on the left
// of a matrix (v * M, translation in the fourth row), a left-handed world,
// clip-space depth from 0 to 1. Functions write through their first argument
// and answer it, so calls nest as the engine's code nests them; the output may
// be one of the inputs. Pointers must be valid unless a comment says otherwise.

#include <cstdint>

#include "platform/gfx9/Gfx9Types.h"

namespace gfx9 {

struct D3DXVECTOR2 {
    float x = 0.0f;
    float y = 0.0f;

    constexpr D3DXVECTOR2() = default;
    constexpr D3DXVECTOR2(float x, float y) : x(x), y(y) {}

    D3DXVECTOR2& operator+=(const D3DXVECTOR2& v);
    D3DXVECTOR2& operator-=(const D3DXVECTOR2& v);
    D3DXVECTOR2& operator*=(float s);
    D3DXVECTOR2& operator/=(float s);
};

D3DXVECTOR2 operator+(const D3DXVECTOR2& a, const D3DXVECTOR2& b);
D3DXVECTOR2 operator-(const D3DXVECTOR2& a, const D3DXVECTOR2& b);
D3DXVECTOR2 operator-(const D3DXVECTOR2& v);
D3DXVECTOR2 operator*(const D3DXVECTOR2& v, float s);
D3DXVECTOR2 operator*(float s, const D3DXVECTOR2& v);
D3DXVECTOR2 operator/(const D3DXVECTOR2& v, float s);
bool operator==(const D3DXVECTOR2& a, const D3DXVECTOR2& b);

struct D3DXVECTOR3 {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;

    constexpr D3DXVECTOR3() = default;
    constexpr D3DXVECTOR3(float x, float y, float z) : x(x), y(y), z(z) {}

    D3DXVECTOR3& operator+=(const D3DXVECTOR3& v);
    D3DXVECTOR3& operator-=(const D3DXVECTOR3& v);
    D3DXVECTOR3& operator*=(float s);
    D3DXVECTOR3& operator/=(float s);
};

D3DXVECTOR3 operator+(const D3DXVECTOR3& a, const D3DXVECTOR3& b);
D3DXVECTOR3 operator-(const D3DXVECTOR3& a, const D3DXVECTOR3& b);
D3DXVECTOR3 operator-(const D3DXVECTOR3& v);
D3DXVECTOR3 operator*(const D3DXVECTOR3& v, float s);
D3DXVECTOR3 operator*(float s, const D3DXVECTOR3& v);
D3DXVECTOR3 operator/(const D3DXVECTOR3& v, float s);
bool operator==(const D3DXVECTOR3& a, const D3DXVECTOR3& b);

struct D3DXVECTOR4 {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    float w = 0.0f;

    constexpr D3DXVECTOR4() = default;
    constexpr D3DXVECTOR4(float x, float y, float z, float w) : x(x), y(y), z(z), w(w) {}
};

bool operator==(const D3DXVECTOR4& a, const D3DXVECTOR4& b);

// A rotation as x, y, z (the axis times the sine of half the angle) and w
// (the cosine of half the angle).
struct D3DXQUATERNION {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    float w = 1.0f;

    constexpr D3DXQUATERNION() = default;
    constexpr D3DXQUATERNION(float x, float y, float z, float w) : x(x), y(y), z(z), w(w) {}
};

bool operator==(const D3DXQUATERNION& a, const D3DXQUATERNION& b);

// The plane a x + b y + c z + d = 0; (a, b, c) is its normal.
struct D3DXPLANE {
    float a = 0.0f;
    float b = 0.0f;
    float c = 0.0f;
    float d = 0.0f;

    constexpr D3DXPLANE() = default;
    constexpr D3DXPLANE(float a, float b, float c, float d) : a(a), b(b), c(c), d(d) {}
};

// The device's matrix with constructors and arithmetic; zero when default-made.
struct D3DXMATRIX : D3DMATRIX {
    D3DXMATRIX();
    explicit D3DXMATRIX(const D3DMATRIX& matrix);
    // Sixteen values in row order.
    explicit D3DXMATRIX(const float* values);
    D3DXMATRIX(float m11, float m12, float m13, float m14,
               float m21, float m22, float m23, float m24,
               float m31, float m32, float m33, float m34,
               float m41, float m42, float m43, float m44);

    // The entry in row `row` and column `column`, both from 0.
    float& operator()(unsigned row, unsigned column) { return m[row][column]; }
    float  operator()(unsigned row, unsigned column) const { return m[row][column]; }

    // This matrix followed by `other` (row vectors: this * other).
    D3DXMATRIX& operator*=(const D3DXMATRIX& other);
};

D3DXMATRIX operator*(const D3DXMATRIX& a, const D3DXMATRIX& b);
bool       operator==(const D3DXMATRIX& a, const D3DXMATRIX& b);

// `v` scaled to length 1; a zero vector gives the zero vector.
D3DXVECTOR2* D3DXVec2Normalize(D3DXVECTOR2* out, const D3DXVECTOR2* v);
D3DXVECTOR3* D3DXVec3Normalize(D3DXVECTOR3* out, const D3DXVECTOR3* v);
// The cross product a x b (left-handed: x cross y is z) and the dot product.
D3DXVECTOR3* D3DXVec3Cross(D3DXVECTOR3* out, const D3DXVECTOR3* a, const D3DXVECTOR3* b);
float        D3DXVec3Dot(const D3DXVECTOR3* a, const D3DXVECTOR3* b);

// The Catmull-Rom spline through p1 (s = 0) and p2 (s = 1), shaped by p0 and p3.
D3DXVECTOR2* D3DXVec2CatmullRom(D3DXVECTOR2* out, const D3DXVECTOR2* p0, const D3DXVECTOR2* p1,
                                const D3DXVECTOR2* p2, const D3DXVECTOR2* p3, float s);
// The Hermite spline from p1 with tangent t1 (s = 0) to p2 with tangent t2 (s = 1).
D3DXVECTOR2* D3DXVec2Hermite(D3DXVECTOR2* out, const D3DXVECTOR2* p1, const D3DXVECTOR2* t1,
                             const D3DXVECTOR2* p2, const D3DXVECTOR2* t2, float s);

// (x, y, z, 1) * m, divided by the resulting w.
D3DXVECTOR3* D3DXVec3TransformCoord(D3DXVECTOR3* out, const D3DXVECTOR3* v, const D3DXMATRIX* m);
// The same for `count` vectors laid out `inStride` bytes apart, written
// `outStride` bytes apart.
D3DXVECTOR3* D3DXVec3TransformCoordArray(D3DXVECTOR3* out, uint32_t outStride, const D3DXVECTOR3* in,
                                         uint32_t inStride, const D3DXMATRIX* m, uint32_t count);
// (x, y, 0, 1) * m, divided by w, for `count` vectors laid out as above.
D3DXVECTOR2* D3DXVec2TransformCoordArray(D3DXVECTOR2* out, uint32_t outStride, const D3DXVECTOR2* in,
                                         uint32_t inStride, const D3DXMATRIX* m, uint32_t count);
// Points through world, view and projection into the viewport: x and y in
// pixels (y down from the viewport's top), z between MinZ and MaxZ.
D3DXVECTOR3* D3DXVec3ProjectArray(D3DXVECTOR3* out, uint32_t outStride, const D3DXVECTOR3* in,
                                  uint32_t inStride, const D3DVIEWPORT9* viewport,
                                  const D3DXMATRIX* projection, const D3DXMATRIX* view,
                                  const D3DXMATRIX* world, uint32_t count);

D3DXMATRIX* D3DXMatrixIdentity(D3DXMATRIX* out);
// a followed by b: a point transformed by the result is transformed by a, then b.
D3DXMATRIX* D3DXMatrixMultiply(D3DXMATRIX* out, const D3DXMATRIX* a, const D3DXMATRIX* b);
D3DXMATRIX* D3DXMatrixTranspose(D3DXMATRIX* out, const D3DXMATRIX* m);
// The inverse of m, or null (out untouched) when m is singular. The
// determinant goes to `determinant` unless that is null.
D3DXMATRIX* D3DXMatrixInverse(D3DXMATRIX* out, float* determinant, const D3DXMATRIX* m);
// Left-handed perspective: vertical field of view `fovY` (radians), width
// over height `aspect`; depth 0 at zNear and 1 at zFar.
D3DXMATRIX* D3DXMatrixPerspectiveFovLH(D3DXMATRIX* out, float fovY, float aspect, float zNear, float zFar);
// Left-handed view from `eye` toward `at`: the look direction becomes +z,
// up (made orthogonal to it) +y, and up x look +x; the eye goes to the origin.
D3DXMATRIX* D3DXMatrixLookAtLH(D3DXMATRIX* out, const D3DXVECTOR3* eye, const D3DXVECTOR3* at,
                               const D3DXVECTOR3* up);
// Left-handed orthographic projection of the box from (left, bottom, zNear)
// to (right, top, zFar) onto x and y from -1 to 1 and depth from 0 to 1.
D3DXMATRIX* D3DXMatrixOrthoOffCenterLH(D3DXMATRIX* out, float left, float right, float bottom, float top,
                                       float zNear, float zFar);
// The mirror image in `plane` (normalised here first).
D3DXMATRIX* D3DXMatrixReflect(D3DXMATRIX* out, const D3DXPLANE* plane);
// Rotation by `angle` radians about `axis` (normalised here), counter-clockwise
// when seen from the axis tip in right-handed terms.
D3DXMATRIX* D3DXMatrixRotationAxis(D3DXMATRIX* out, const D3DXVECTOR3* axis, float angle);
// Rotation about the z axis: (x, y) -> (x cos a - y sin a, x sin a + y cos a).
D3DXMATRIX* D3DXMatrixRotationZ(D3DXMATRIX* out, float angle);
// The rotation of a unit quaternion.
D3DXMATRIX* D3DXMatrixRotationQuaternion(D3DXMATRIX* out, const D3DXQUATERNION* q);

// The plane through `point` with normal `normal` (taken as it is, not normalised).
D3DXPLANE* D3DXPlaneFromPointNormal(D3DXPLANE* out, const D3DXVECTOR3* point, const D3DXVECTOR3* normal);
// The plane as the row vector (a, b, c, d) times m. To move a plane by a
// transform T, pass the inverse transpose of T.
D3DXPLANE* D3DXPlaneTransform(D3DXPLANE* out, const D3DXPLANE* plane, const D3DXMATRIX* m);

// Spherical interpolation from a (t = 0) to b (t = 1) along the shorter arc.
D3DXQUATERNION* D3DXQuaternionSlerp(D3DXQUATERNION* out, const D3DXQUATERNION* a, const D3DXQUATERNION* b,
                                    float t);

// Bytes of one vertex of flexible vertex format `fvf`; 0 for a format that
// cannot exist (an unknown position kind or more than eight texture sets).
uint32_t D3DXGetFVFVertexSize(uint32_t fvf);

}  // namespace gfx9
