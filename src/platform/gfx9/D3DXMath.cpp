/*
 * Implements vector, matrix, plane and quaternion arithmetic on plain float values, plus the size
 * calculation for a flexible vertex format. The pointer-style functions build their result in a
 * local or a temporary before storing it through the output pointer, which is what lets an output
 * double as an input. The vector operators, the normalise functions and the matrix product are the
 * building blocks; the projection, view and rotation builders rest on them or fill sixteen entries
 * directly in row order. There is no shared state and no required call order, and pointers are
 * dereferenced unchecked except for the optional determinant.
 */
#include "platform/gfx9/D3DXMath.h"

#include <cmath>
#include <cstddef>
#include <cstring>
#include <type_traits>

namespace gfx9 {

namespace {

// Walks arrays whose elements sit `stride` bytes apart (vertex data).
template <typename T>
T* AtStride(T* first, uint32_t stride, uint32_t index) {
    using Byte = std::conditional_t<std::is_const_v<T>, const unsigned char, unsigned char>;
    // The stride is widened before multiplying so that large arrays do not wrap at 32 bits: stride
    // 65536 times index 65536 would come out as 0 in uint32_t. A stride of 0 yields the first
    // element for every index.
    return reinterpret_cast<T*>(reinterpret_cast<Byte*>(first) + static_cast<std::size_t>(stride) * index);
}

// Treats v as a point with w = 1, so the fourth row adds the translation. Returning by value means
// the whole input is read before a caller stores the result, even into the same vector.
D3DXVECTOR3 TransformCoord(const D3DXVECTOR3& v, const D3DXMATRIX& m) {
    const float x = v.x * m._11 + v.y * m._21 + v.z * m._31 + m._41;
    const float y = v.x * m._12 + v.y * m._22 + v.z * m._32 + m._42;
    const float z = v.x * m._13 + v.y * m._23 + v.z * m._33 + m._43;
    const float w = v.x * m._14 + v.y * m._24 + v.z * m._34 + m._44;
    // With an affine matrix w is 1 and the division changes nothing. A point whose w is 0 gives
    // infinities or NaN, since nothing here guards the division.
    return {x / w, y / w, z / w};
}

// The two-component form takes z as 0, so the third row of the matrix has no influence and the
// resulting z is not computed.
D3DXVECTOR2 TransformCoord(const D3DXVECTOR2& v, const D3DXMATRIX& m) {
    const float x = v.x * m._11 + v.y * m._21 + m._41;
    const float y = v.x * m._12 + v.y * m._22 + m._42;
    const float w = v.x * m._14 + v.y * m._24 + m._44;
    return {x / w, y / w};
}

}  // namespace

// The compound operators go through the binary ones, so v += w and v = v + w round identically and
// a change to the arithmetic is made in one place.
D3DXVECTOR2& D3DXVECTOR2::operator+=(const D3DXVECTOR2& v) { return *this = *this + v; }
D3DXVECTOR2& D3DXVECTOR2::operator-=(const D3DXVECTOR2& v) { return *this = *this - v; }
D3DXVECTOR2& D3DXVECTOR2::operator*=(float s) { return *this = *this * s; }
D3DXVECTOR2& D3DXVECTOR2::operator/=(float s) { return *this = *this / s; }

D3DXVECTOR2 operator+(const D3DXVECTOR2& a, const D3DXVECTOR2& b) { return {a.x + b.x, a.y + b.y}; }
D3DXVECTOR2 operator-(const D3DXVECTOR2& a, const D3DXVECTOR2& b) { return {a.x - b.x, a.y - b.y}; }
D3DXVECTOR2 operator-(const D3DXVECTOR2& v) { return {-v.x, -v.y}; }
D3DXVECTOR2 operator*(const D3DXVECTOR2& v, float s) { return {v.x * s, v.y * s}; }
D3DXVECTOR2 operator*(float s, const D3DXVECTOR2& v) { return v * s; }
// There is no check for s = 0: the components then become infinite or NaN. The normalise functions
// test the length before they divide.
D3DXVECTOR2 operator/(const D3DXVECTOR2& v, float s) { return {v.x / s, v.y / s}; }
// Equality is exact in all these operators: there is no tolerance, 0 equals -0, and a value
// holding NaN is unequal even to itself.
bool operator==(const D3DXVECTOR2& a, const D3DXVECTOR2& b) { return a.x == b.x && a.y == b.y; }

D3DXVECTOR3& D3DXVECTOR3::operator+=(const D3DXVECTOR3& v) { return *this = *this + v; }
D3DXVECTOR3& D3DXVECTOR3::operator-=(const D3DXVECTOR3& v) { return *this = *this - v; }
D3DXVECTOR3& D3DXVECTOR3::operator*=(float s) { return *this = *this * s; }
D3DXVECTOR3& D3DXVECTOR3::operator/=(float s) { return *this = *this / s; }

D3DXVECTOR3 operator+(const D3DXVECTOR3& a, const D3DXVECTOR3& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
D3DXVECTOR3 operator-(const D3DXVECTOR3& a, const D3DXVECTOR3& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
D3DXVECTOR3 operator-(const D3DXVECTOR3& v) { return {-v.x, -v.y, -v.z}; }
D3DXVECTOR3 operator*(const D3DXVECTOR3& v, float s) { return {v.x * s, v.y * s, v.z * s}; }
D3DXVECTOR3 operator*(float s, const D3DXVECTOR3& v) { return v * s; }
D3DXVECTOR3 operator/(const D3DXVECTOR3& v, float s) { return {v.x / s, v.y / s, v.z / s}; }
bool operator==(const D3DXVECTOR3& a, const D3DXVECTOR3& b) { return a.x == b.x && a.y == b.y && a.z == b.z; }

bool operator==(const D3DXVECTOR4& a, const D3DXVECTOR4& b) {
    return a.x == b.x && a.y == b.y && a.z == b.z && a.w == b.w;
}

// Compares components, not rotations: q and -q turn a vector the same way but compare unequal
// here.
bool operator==(const D3DXQUATERNION& a, const D3DXQUATERNION& b) {
    return a.x == b.x && a.y == b.y && a.z == b.z && a.w == b.w;
}

// Value-initialising the base zeroes all sixteen entries. The result is not the identity; use
// D3DXMatrixIdentity for that.
D3DXMATRIX::D3DXMATRIX() : D3DMATRIX{} {}

D3DXMATRIX::D3DXMATRIX(const D3DMATRIX& matrix) : D3DMATRIX(matrix) {}

// Reads exactly sixteen floats, so values must point to at least that many.
D3DXMATRIX::D3DXMATRIX(const float* values) : D3DMATRIX{} { std::memcpy(m, values, sizeof(m)); }

D3DXMATRIX::D3DXMATRIX(float m11, float m12, float m13, float m14,
                       float m21, float m22, float m23, float m24,
                       float m31, float m32, float m33, float m34,
                       float m41, float m42, float m43, float m44)
    : D3DMATRIX{} {
    const float values[4][4] = {
        {m11, m12, m13, m14}, {m21, m22, m23, m24}, {m31, m32, m33, m34}, {m41, m42, m43, m44}};
    // The parameters are gathered row by row first, so that one copy puts m12 in m[0][1] and m41
    // in m[3][0].
    std::memcpy(m, values, sizeof(m));
}

// Passing this as both output and left factor works because D3DXMatrixMultiply finishes the
// product in a local; m *= m is fine for the same reason.
D3DXMATRIX& D3DXMATRIX::operator*=(const D3DXMATRIX& other) { return *D3DXMatrixMultiply(this, this, &other); }

D3DXMATRIX operator*(const D3DXMATRIX& a, const D3DXMATRIX& b) {
    D3DXMATRIX product;
    D3DXMatrixMultiply(&product, &a, &b);
    return product;
}

bool operator==(const D3DXMATRIX& a, const D3DXMATRIX& b) {
    for (unsigned r = 0; r < 4; ++r)
        for (unsigned c = 0; c < 4; ++c)
            if (a.m[r][c] != b.m[r][c]) return false;
    return true;
}

// Testing length > 0 avoids dividing by zero and also sends a NaN length to the zero vector.
// Components so small that their squares underflow to 0 give the zero vector too.
D3DXVECTOR2* D3DXVec2Normalize(D3DXVECTOR2* out, const D3DXVECTOR2* v) {
    const float length = std::sqrt(v->x * v->x + v->y * v->y);
    *out = length > 0.0f ? *v / length : D3DXVECTOR2();
    return out;
}

D3DXVECTOR3* D3DXVec3Normalize(D3DXVECTOR3* out, const D3DXVECTOR3* v) {
    const float length = std::sqrt(v->x * v->x + v->y * v->y + v->z * v->z);
    *out = length > 0.0f ? *v / length : D3DXVECTOR3();
    return out;
}

// All three components are computed into a temporary before the store, so out may be a or b. For
// example (0,1,0) x (0,0,1) gives (1,0,0), the order D3DXMatrixLookAtLH relies on for its x axis.
D3DXVECTOR3* D3DXVec3Cross(D3DXVECTOR3* out, const D3DXVECTOR3* a, const D3DXVECTOR3* b) {
    *out = D3DXVECTOR3(a->y * b->z - a->z * b->y, a->z * b->x - a->x * b->z, a->x * b->y - a->y * b->x);
    return out;
}

float D3DXVec3Dot(const D3DXVECTOR3* a, const D3DXVECTOR3* b) { return a->x * b->x + a->y * b->y + a->z * b->z; }

// At s = 0 only the 2 * p1 term is left, giving p1; at s = 1 the terms sum to 2 * p2, giving p2.
// Halfway, the weights of p0 to p3 are -1/16, 9/16, 9/16 and -1/16. s is not clamped, so values
// outside 0 to 1 extrapolate.
D3DXVECTOR2* D3DXVec2CatmullRom(D3DXVECTOR2* out, const D3DXVECTOR2* p0, const D3DXVECTOR2* p1,
                                const D3DXVECTOR2* p2, const D3DXVECTOR2* p3, float s) {
    const float s2 = s * s;
    const float s3 = s2 * s;
    *out = 0.5f * (2.0f * *p1 + (*p2 - *p0) * s + (2.0f * *p0 - 5.0f * *p1 + 4.0f * *p2 - *p3) * s2 +
                   (-*p0 + 3.0f * *p1 - 3.0f * *p2 + *p3) * s3);
    return out;
}

D3DXVECTOR2* D3DXVec2Hermite(D3DXVECTOR2* out, const D3DXVECTOR2* p1, const D3DXVECTOR2* t1,
                             const D3DXVECTOR2* p2, const D3DXVECTOR2* t2, float s) {
    const float s2 = s * s;
    const float s3 = s2 * s;
    *out = (2.0f * s3 - 3.0f * s2 + 1.0f) * *p1 + (s3 - 2.0f * s2 + s) * *t1 + (-2.0f * s3 + 3.0f * s2) * *p2 +
           (s3 - s2) * *t2;
    return out;
}

D3DXVECTOR3* D3DXVec3TransformCoord(D3DXVECTOR3* out, const D3DXVECTOR3* v, const D3DXMATRIX* m) {
    *out = TransformCoord(*v, *m);
    return out;
}

// Each vector is read in full before its slot is written, so an array can be transformed in place
// when both strides are equal. Bytes between the vectors are left alone, which suits positions
// embedded in larger vertices. A count of 0 touches neither array.
D3DXVECTOR3* D3DXVec3TransformCoordArray(D3DXVECTOR3* out, uint32_t outStride, const D3DXVECTOR3* in,
                                         uint32_t inStride, const D3DXMATRIX* m, uint32_t count) {
    const D3DXMATRIX matrix = *m;  // out may overlap the matrix's storage
    for (uint32_t i = 0; i < count; ++i)
        *AtStride(out, outStride, i) = TransformCoord(*AtStride(in, inStride, i), matrix);
    return out;
}

D3DXVECTOR2* D3DXVec2TransformCoordArray(D3DXVECTOR2* out, uint32_t outStride, const D3DXVECTOR2* in,
                                         uint32_t inStride, const D3DXMATRIX* m, uint32_t count) {
    const D3DXMATRIX matrix = *m;
    for (uint32_t i = 0; i < count; ++i)
        *AtStride(out, outStride, i) = TransformCoord(*AtStride(in, inStride, i), matrix);
    return out;
}

D3DXVECTOR3* D3DXVec3ProjectArray(D3DXVECTOR3* out, uint32_t outStride, const D3DXVECTOR3* in,
                                  uint32_t inStride, const D3DVIEWPORT9* viewport,
                                  const D3DXMATRIX* projection, const D3DXMATRIX* view,
                                  const D3DXMATRIX* world, uint32_t count) {
    // The three matrices are combined once, in the order a row vector meets them, so each point
    // costs a single transform. This copy and the one of the viewport also keep writes to out from
    // changing the inputs midway through the loop.
    const D3DXMATRIX   toClip = *world * *view * *projection;
    const D3DVIEWPORT9 vp     = *viewport;
    const float        halfW  = static_cast<float>(vp.Width) * 0.5f;
    const float        halfH  = static_cast<float>(vp.Height) * 0.5f;
    for (uint32_t i = 0; i < count; ++i) {
        // TransformCoord has already divided by w, so x and y of visible points lie in -1 to 1. In
        // a 640 by 480 viewport at (0, 0), the point (0, 0) lands on (320, 240) and y = 1 lands on
        // row 0. Points outside the view are not clipped.
        const D3DXVECTOR3 clip = TransformCoord(*AtStride(in, inStride, i), toClip);
        // Clip-space y points up, pixel rows run down.
        *AtStride(out, outStride, i) = {static_cast<float>(vp.X) + (1.0f + clip.x) * halfW,
                                        static_cast<float>(vp.Y) + (1.0f - clip.y) * halfH,
                                        vp.MinZ + clip.z * (vp.MaxZ - vp.MinZ)};
    }
    return out;
}

D3DXMATRIX* D3DXMatrixIdentity(D3DXMATRIX* out) {
    *out = D3DXMATRIX(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1);
    return out;
}

// Order matters: a translation by 1 along x followed by a scale of 2 gives _41 = 2, while the
// scale followed by the translation gives _41 = 1.
D3DXMATRIX* D3DXMatrixMultiply(D3DXMATRIX* out, const D3DXMATRIX* a, const D3DXMATRIX* b) {
    // The product is built apart from out because each entry needs a whole row of a and a whole
    // column of b; writing directly into an aliased input would spoil the entries still to come.
    D3DXMATRIX product;
    for (unsigned r = 0; r < 4; ++r)
        for (unsigned c = 0; c < 4; ++c)
            product.m[r][c] = a->m[r][0] * b->m[0][c] + a->m[r][1] * b->m[1][c] + a->m[r][2] * b->m[2][c] +
                              a->m[r][3] * b->m[3][c];
    *out = product;
    return out;
}

D3DXMATRIX* D3DXMatrixTranspose(D3DXMATRIX* out, const D3DXMATRIX* m) {
    // A separate result is needed when out is m: storing m[0][1] into m[1][0] would otherwise
    // destroy a value not yet read.
    D3DXMATRIX transposed;
    for (unsigned r = 0; r < 4; ++r)
        for (unsigned c = 0; c < 4; ++c) transposed.m[c][r] = m->m[r][c];
    *out = transposed;
    return out;
}

D3DXMATRIX* D3DXMatrixInverse(D3DXMATRIX* out, float* determinant, const D3DXMATRIX* m) {
    // Adjugate over the 2x2 minors of the top and bottom row pairs, in double
    // so that exactly singular float input gives a zero determinant.
    double a[4][4];
    // Working from this copy also frees m from being read later, so out may be m.
    for (unsigned r = 0; r < 4; ++r)
        for (unsigned c = 0; c < 4; ++c) a[r][c] = m->m[r][c];

    // s0 to s5 are the 2x2 determinants of rows 0 and 1, and c0 to c5 those of rows 2 and 3, over
    // the column pairs 01, 02, 03, 12, 13 and 23. Each s is paired with the c of the two remaining
    // columns, so s0 goes with c5 and s1 with c4.
    const double s0 = a[0][0] * a[1][1] - a[1][0] * a[0][1];
    const double s1 = a[0][0] * a[1][2] - a[1][0] * a[0][2];
    const double s2 = a[0][0] * a[1][3] - a[1][0] * a[0][3];
    const double s3 = a[0][1] * a[1][2] - a[1][1] * a[0][2];
    const double s4 = a[0][1] * a[1][3] - a[1][1] * a[0][3];
    const double s5 = a[0][2] * a[1][3] - a[1][2] * a[0][3];
    const double c5 = a[2][2] * a[3][3] - a[3][2] * a[2][3];
    const double c4 = a[2][1] * a[3][3] - a[3][1] * a[2][3];
    const double c3 = a[2][1] * a[3][2] - a[3][1] * a[2][2];
    const double c2 = a[2][0] * a[3][3] - a[3][0] * a[2][3];
    const double c1 = a[2][0] * a[3][2] - a[3][0] * a[2][2];
    const double c0 = a[2][0] * a[3][1] - a[3][0] * a[2][1];

    // For a diagonal matrix 2, 4, 5, 1, s0 is 8 and c5 is 5, so det is 40. The first adjugate
    // entry is 4 * 5 = 20, and 20 / 40 gives the expected 0.5.
    const double det = s0 * c5 - s1 * c4 + s2 * c3 + s3 * c2 - s4 * c1 + s5 * c0;
    // Stored before the singular test so that the caller gets the value on failure as well. A tiny
    // nonzero det can round to 0 as a float, so the null return is the proper test for a singular
    // matrix.
    if (determinant) *determinant = static_cast<float>(det);
    // Only an exact zero counts as singular. A nearly singular matrix still gets an inverse, with
    // very large entries.
    if (det == 0.0) return nullptr;

    const double adj[4][4] = {
        {a[1][1] * c5 - a[1][2] * c4 + a[1][3] * c3, -a[0][1] * c5 + a[0][2] * c4 - a[0][3] * c3,
         a[3][1] * s5 - a[3][2] * s4 + a[3][3] * s3, -a[2][1] * s5 + a[2][2] * s4 - a[2][3] * s3},
        {-a[1][0] * c5 + a[1][2] * c2 - a[1][3] * c1, a[0][0] * c5 - a[0][2] * c2 + a[0][3] * c1,
         -a[3][0] * s5 + a[3][2] * s2 - a[3][3] * s1, a[2][0] * s5 - a[2][2] * s2 + a[2][3] * s1},
        {a[1][0] * c4 - a[1][1] * c2 + a[1][3] * c0, -a[0][0] * c4 + a[0][1] * c2 - a[0][3] * c0,
         a[3][0] * s4 - a[3][1] * s2 + a[3][3] * s0, -a[2][0] * s4 + a[2][1] * s2 - a[2][3] * s0},
        {-a[1][0] * c3 + a[1][1] * c1 - a[1][2] * c0, a[0][0] * c3 - a[0][1] * c1 + a[0][2] * c0,
         -a[3][0] * s3 + a[3][1] * s1 - a[3][2] * s0, a[2][0] * s3 - a[2][1] * s1 + a[2][2] * s0},
    };
    for (unsigned r = 0; r < 4; ++r)
        for (unsigned c = 0; c < 4; ++c) out->m[r][c] = static_cast<float>(adj[r][c] / det);
    return out;
}

// The 1 in the third row copies view z into w, which makes the later division shrink distant
// points. With zNear 1 and zFar 101, depth is 1.01: z = 1 gives (1.01 - 1.01) / 1 = 0 and z = 101
// gives (102.01 - 1.01) / 101 = 1. zNear and zFar must differ, and aspect and the tangent must not
// be 0.
D3DXMATRIX* D3DXMatrixPerspectiveFovLH(D3DXMATRIX* out, float fovY, float aspect, float zNear, float zFar) {
    const float yScale = 1.0f / std::tan(fovY * 0.5f);
    const float xScale = yScale / aspect;
    const float depth  = zFar / (zFar - zNear);
    *out = D3DXMATRIX(xScale, 0, 0, 0,
                      0, yScale, 0, 0,
                      0, 0, depth, 1,
                      0, 0, -zNear * depth, 0);
    return out;
}

D3DXMATRIX* D3DXMatrixLookAtLH(D3DXMATRIX* out, const D3DXVECTOR3* eye, const D3DXVECTOR3* at,
                               const D3DXVECTOR3* up) {
    const auto cross = [](const D3DXVECTOR3& a, const D3DXVECTOR3& b) {
        D3DXVECTOR3 out;
        return *D3DXVec3Cross(&out, &a, &b);
    };
    const auto dot = [](const D3DXVECTOR3& a, const D3DXVECTOR3& b) { return D3DXVec3Dot(&a, &b); };
    // The axes must be built in this order, each from the previous ones. The eye must differ from
    // the target and up must not be parallel to the look direction, or a cross product becomes
    // zero and the matrix loses an axis.
    D3DXVECTOR3 zAxis = *at - *eye;
    D3DXVec3Normalize(&zAxis, &zAxis);
    D3DXVECTOR3 xAxis = cross(*up, zAxis);
    D3DXVec3Normalize(&xAxis, &xAxis);
    // Needs no normalising, since zAxis and xAxis are already perpendicular unit vectors.
    const D3DXVECTOR3 yAxis = cross(zAxis, xAxis);
    // The axes form the columns, which is the inverse of a rotation, and the fourth row moves the
    // eye to the origin. For an eye at (0, 0, -5) looking at the origin with up +y, the axes are
    // x, y and z themselves and the last row ends in 5, so the origin lands at depth 5.
    const D3DXVECTOR3& e = *eye;
    *out = D3DXMATRIX(xAxis.x, yAxis.x, zAxis.x, 0,
                      xAxis.y, yAxis.y, zAxis.y, 0,
                      xAxis.z, yAxis.z, zAxis.z, 0,
                      -dot(xAxis, e), -dot(yAxis, e), -dot(zAxis, e), 1);
    return out;
}

// The fourth column keeps w at 1, so depth is linear in z. With left 0 and right 800, x is scaled
// by 2 / 800 and shifted by -1, taking 0 to -1 and 800 to 1. Opposite edges must differ; swapping
// bottom and top flips the y axis.
D3DXMATRIX* D3DXMatrixOrthoOffCenterLH(D3DXMATRIX* out, float left, float right, float bottom, float top,
                                       float zNear, float zFar) {
    *out = D3DXMATRIX(2.0f / (right - left), 0, 0, 0,
                      0, 2.0f / (top - bottom), 0, 0,
                      0, 0, 1.0f / (zFar - zNear), 0,
                      (left + right) / (left - right), (top + bottom) / (bottom - top), zNear / (zNear - zFar), 1);
    return out;
}

D3DXMATRIX* D3DXMatrixReflect(D3DXMATRIX* out, const D3DXPLANE* plane) {
    const float length = std::sqrt(plane->a * plane->a + plane->b * plane->b + plane->c * plane->c);
    // d is scaled along with the normal so that the plane stays where it was. A zero normal gives
    // inv = 0 and thereby the identity matrix.
    const float inv = length > 0.0f ? 1.0f / length : 0.0f;
    // Each point p becomes p - 2 (n.p + d) n. For the plane (0, 2, 0, -4), which is y = 2, b is 1
    // and d is -2, so y maps to -y + 4 and 3 goes to 1.
    const float a = plane->a * inv, b = plane->b * inv, c = plane->c * inv, d = plane->d * inv;
    *out = D3DXMATRIX(1 - 2 * a * a, -2 * b * a, -2 * c * a, 0,
                      -2 * a * b, 1 - 2 * b * b, -2 * c * b, 0,
                      -2 * a * c, -2 * b * c, 1 - 2 * c * c, 0,
                      -2 * a * d, -2 * b * d, -2 * c * d, 1);
    return out;
}

// The axis must not be zero: it would stay zero after normalising, leaving only the cosine on the
// diagonal and thus no rotation. With the axis (0, 0, 1) the entries reduce to those of
// D3DXMatrixRotationZ.
D3DXMATRIX* D3DXMatrixRotationAxis(D3DXMATRIX* out, const D3DXVECTOR3* axis, float angle) {
    D3DXVECTOR3 n;
    D3DXVec3Normalize(&n, axis);
    const float c = std::cos(angle);
    const float s = std::sin(angle);
    const float t = 1.0f - c;
    *out = D3DXMATRIX(t * n.x * n.x + c, t * n.x * n.y + s * n.z, t * n.x * n.z - s * n.y, 0,
                      t * n.x * n.y - s * n.z, t * n.y * n.y + c, t * n.y * n.z + s * n.x, 0,
                      t * n.x * n.z + s * n.y, t * n.y * n.z - s * n.x, t * n.z * n.z + c, 0,
                      0, 0, 0, 1);
    return out;
}

D3DXMATRIX* D3DXMatrixRotationZ(D3DXMATRIX* out, float angle) {
    const float c = std::cos(angle);
    const float s = std::sin(angle);
    *out = D3DXMATRIX(c, s, 0, 0,
                      -s, c, 0, 0,
                      0, 0, 1, 0,
                      0, 0, 0, 1);
    return out;
}

// The quaternion is not normalised here, and another length would distort the result. With x = y =
// 0 and z = w = 0.7071, _11 is 0 and _12 is 1, the same as a quarter turn from
// D3DXMatrixRotationZ.
D3DXMATRIX* D3DXMatrixRotationQuaternion(D3DXMATRIX* out, const D3DXQUATERNION* q) {
    const float x = q->x, y = q->y, z = q->z, w = q->w;
    *out = D3DXMATRIX(1 - 2 * (y * y + z * z), 2 * (x * y + z * w), 2 * (x * z - y * w), 0,
                      2 * (x * y - z * w), 1 - 2 * (x * x + z * z), 2 * (y * z + x * w), 0,
                      2 * (x * z + y * w), 2 * (y * z - x * w), 1 - 2 * (x * x + y * y), 0,
                      0, 0, 0, 1);
    return out;
}

D3DXPLANE* D3DXPlaneFromPointNormal(D3DXPLANE* out, const D3DXVECTOR3* point, const D3DXVECTOR3* normal) {
    const D3DXVECTOR3 n = *normal;
    // Chosen so that the point satisfies the plane equation: point (0, 3, 0) with normal (0, 2, 0)
    // gives d = -6, that is 2y - 6 = 0.
    const float d = -(point->x * n.x + point->y * n.y + point->z * n.z);
    *out = D3DXPLANE(n.x, n.y, n.z, d);
    return out;
}

// To move the plane y = 2, held as (0, 1, 0, -2), up by 5, the inverse transpose has _24 = -5 and
// d becomes -5 - 2 = -7, that is y = 7. The normal is not rescaled afterwards.
D3DXPLANE* D3DXPlaneTransform(D3DXPLANE* out, const D3DXPLANE* plane, const D3DXMATRIX* m) {
    const D3DXPLANE p = *plane;
    *out = D3DXPLANE(p.a * m->_11 + p.b * m->_21 + p.c * m->_31 + p.d * m->_41,
                     p.a * m->_12 + p.b * m->_22 + p.c * m->_32 + p.d * m->_42,
                     p.a * m->_13 + p.b * m->_23 + p.c * m->_33 + p.d * m->_43,
                     p.a * m->_14 + p.b * m->_24 + p.c * m->_34 + p.d * m->_44);
    return out;
}

D3DXQUATERNION* D3DXQuaternionSlerp(D3DXQUATERNION* out, const D3DXQUATERNION* a, const D3DXQUATERNION* b,
                                    float t) {
    // The four-component dot product is the cosine of the angle between the two only if both are
    // unit quaternions.
    float cosAngle = a->x * b->x + a->y * b->y + a->z * b->z + a->w * b->w;
    // q and -q are the same rotation; going towards the nearer one takes the
    // short way round.
    float sign = 1.0f;
    if (cosAngle < 0.0f) {
        cosAngle = -cosAngle;
        sign     = -1.0f;
    }
    float weightA = 1.0f - t;
    float weightB = t;
    // Nearly equal rotations make sin(angle) vanish; the straight line is exact enough there.
    if (cosAngle < 0.9999f) {
        // Here cosAngle lies between 0 and 0.9999, so acos stays in its domain and sinAngle is not
        // zero. At 90 degrees and t = 0.5 both weights are 0.7071, which keeps the result at unit
        // length. On the straight-line path the length falls short of 1 by at most about 0.000025
        // for t from 0 to 1.
        const float angle    = std::acos(cosAngle);
        const float sinAngle = std::sin(angle);
        weightA              = std::sin((1.0f - t) * angle) / sinAngle;
        weightB              = std::sin(t * angle) / sinAngle;
    }
    // Applied after both paths have set the weights, so that the straight line takes the short way
    // as well.
    weightB *= sign;
    *out = D3DXQUATERNION(weightA * a->x + weightB * b->x, weightA * a->y + weightB * b->y,
                          weightA * a->z + weightB * b->z, weightA * a->w + weightB * b->w);
    return out;
}

uint32_t D3DXGetFVFVertexSize(uint32_t fvf) {
    // Position kinds: XYZ, XYZRHW, XYZ with one to five blend weights, XYZW.
    static constexpr struct {
        uint32_t bits;
        uint32_t bytes;
    } kPositions[] = {
        {0x0000, 0}, {D3DFVF_XYZ, 12}, {D3DFVF_XYZRHW, 16}, {0x0006, 16}, {0x0008, 20},
        {0x000A, 24}, {0x000C, 28},    {0x000E, 32},        {0x4002, 16},
    };
    // Texture set sizes by their two format bits.
    static constexpr uint32_t kTexCoordBytes[4] = {
        8,   // D3DFVF_TEXTUREFORMAT2
        12,  // D3DFVF_TEXTUREFORMAT3
        16,  // D3DFVF_TEXTUREFORMAT4
        4,   // D3DFVF_TEXTUREFORMAT1
    };
    static constexpr struct {
        uint32_t bit;
        uint32_t bytes;
    } kExtras[] = {
        {D3DFVF_NORMAL, 12}, {D3DFVF_PSIZE, 4}, {D3DFVF_DIFFUSE, 4}, {D3DFVF_SPECULAR, 4},
    };

    uint32_t size     = 0;
    // Kept apart from size because a format without a position is accepted and adds 0 bytes.
    bool     knownPos = false;
    // The masked bits are compared as one value, not tested bit by bit, since the position kinds
    // share bits. A combination outside the table makes the whole size 0.
    for (const auto& position : kPositions)
        if (position.bits == (fvf & D3DFVF_POSITION_MASK)) {
            size     = position.bytes;
            knownPos = true;
        }
    if (!knownPos) return 0;

    for (const auto& extra : kExtras)
        if (fvf & extra.bit) size += extra.bytes;

    const uint32_t sets = (fvf & D3DFVF_TEXCOUNT_MASK) >> D3DFVF_TEXCOUNT_SHIFT;
    // Eight sets use up format bits 16 to 31. A ninth would shift by 32, which is undefined for a
    // 32-bit value, so this check must stay ahead of the loop.
    if (sets > 8) return 0;
    // Format bits left at 0 mean two floats. Position, normal and one such set give 12 + 12 + 8 =
    // 32 bytes.
    for (uint32_t set = 0; set < sets; ++set) size += kTexCoordBytes[(fvf >> (16 + 2 * set)) & 3];
    return size;
}

}  // namespace gfx9
