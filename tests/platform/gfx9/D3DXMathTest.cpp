#include "platform/gfx9/D3DXMath.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

namespace {

using namespace gfx9;

constexpr float kPi = 3.14159265358979f;

void ExpectMatrixNear(const D3DXMATRIX& expected, const D3DXMATRIX& actual, float tolerance = 1e-6f) {
    for (unsigned r = 0; r < 4; ++r)
        for (unsigned c = 0; c < 4; ++c)
            EXPECT_NEAR(expected(r, c), actual(r, c), tolerance) << "row " << r + 1 << " column " << c + 1;
}

D3DXMATRIX Translation(float x, float y, float z) { return D3DXMATRIX(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, x, y, z, 1); }

D3DXMATRIX Scaling(float s) { return D3DXMATRIX(s, 0, 0, 0, 0, s, 0, 0, 0, 0, s, 0, 0, 0, 0, 1); }

D3DXVECTOR3 Transformed(const D3DXVECTOR3& v, const D3DXMATRIX& m) {
    D3DXVECTOR3 out;
    return *D3DXVec3TransformCoord(&out, &v, &m);
}

void ExpectVectorNear(const D3DXVECTOR3& expected, const D3DXVECTOR3& actual, float tolerance = 1e-6f) {
    EXPECT_NEAR(expected.x, actual.x, tolerance);
    EXPECT_NEAR(expected.y, actual.y, tolerance);
    EXPECT_NEAR(expected.z, actual.z, tolerance);
}

TEST(d3dx_matrix, PerspectiveFovLHMatchesHandComputedMatrices) {
    const struct {
        float      fovY, aspect, zNear, zFar;
        D3DXMATRIX expected;
    } cases[] = {
        // cot(45 deg) = 1; x scale 1 / 2; zf / (zf - zn) = 1.5; -zn * 1.5.
        {kPi / 2, 2.0f, 1.0f, 3.0f, D3DXMATRIX(0.5f, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1.5f, 1, 0, 0, -1.5f, 0)},
        // cot(30 deg) = sqrt(3); x scale sqrt(3) * 3 / 4; 100 / 99.5; -0.5 * 100 / 99.5.
        {kPi / 3, 4.0f / 3.0f, 0.5f, 100.0f,
         D3DXMATRIX(1.2990381f, 0, 0, 0, 0, 1.7320508f, 0, 0, 0, 0, 1.0050251f, 1, 0, 0, -0.50251256f, 0)},
    };
    for (const auto& c : cases) {
        D3DXMATRIX m;
        EXPECT_EQ(&m, D3DXMatrixPerspectiveFovLH(&m, c.fovY, c.aspect, c.zNear, c.zFar));
        ExpectMatrixNear(c.expected, m);
    }
}

TEST(d3dx_matrix, PerspectiveMapsNearToDepthZeroFarToOneAndTheFrustumEdgeToOne) {
    D3DXMATRIX m;
    D3DXMatrixPerspectiveFovLH(&m, kPi / 2, 2.0f, 1.0f, 3.0f);
    ExpectVectorNear({0, 0, 0}, Transformed({0, 0, 1}, m));
    ExpectVectorNear({0, 0, 1}, Transformed({0, 0, 3}, m));
    // Half-angle 45 deg: at z = 2 the top edge is y = 2, the right edge x = 4.
    ExpectVectorNear({1, 1, 0.75f}, Transformed({4, 2, 2}, m));
    // Left-handed: +z is in front and +y up in clip space.
    ExpectVectorNear({-0.5f, -0.5f, 0.75f}, Transformed({-2, -1, 2}, m));
}

TEST(d3dx_matrix, RotationAxisMatchesHandComputedMatrices) {
    const struct {
        D3DXVECTOR3 axis;
        float       angle;
        D3DXMATRIX  expected;
    } cases[] = {
        // About z, axis not unit length: x goes to y.
        {{0, 0, 2}, kPi / 2, D3DXMATRIX(0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1)},
        // About x: y goes to z.
        {{1, 0, 0}, kPi / 2, D3DXMATRIX(1, 0, 0, 0, 0, 0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1)},
        // About y: x goes to -z (the left-handed "turn right" seen from above).
        {{0, 1, 0}, kPi / 2, D3DXMATRIX(0, 0, -1, 0, 0, 1, 0, 0, 1, 0, 0, 0, 0, 0, 0, 1)},
        // A third of a turn about the diagonal cycles x -> y -> z -> x.
        {{1, 1, 1}, 2 * kPi / 3, D3DXMATRIX(0, 1, 0, 0, 0, 0, 1, 0, 1, 0, 0, 0, 0, 0, 0, 1)},
        // Half a turn about (0.6, 0, 0.8): 2 n n^T - I.
        {{3, 0, 4}, kPi, D3DXMATRIX(-0.28f, 0, 0.96f, 0, 0, -1, 0, 0, 0.96f, 0, 0.28f, 0, 0, 0, 0, 1)},
    };
    for (const auto& c : cases) {
        D3DXMATRIX m;
        D3DXMatrixRotationAxis(&m, &c.axis, c.angle);
        ExpectMatrixNear(c.expected, m);
    }
}

TEST(d3dx_matrix, MultiplyAppliesTheFirstMatrixFirst) {
    const D3DXMATRIX translate = Translation(1, 2, 3);
    const D3DXMATRIX scale     = Scaling(2);
    D3DXMATRIX       m;
    ExpectVectorNear({4, 6, 8}, Transformed({1, 1, 1}, *D3DXMatrixMultiply(&m, &translate, &scale)));
    ExpectVectorNear({3, 4, 5}, Transformed({1, 1, 1}, *D3DXMatrixMultiply(&m, &scale, &translate)));

    const D3DXMATRIX a(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16);
    const D3DXMATRIX b(2, 0, 0, 1, 0, 1, 0, 0, 1, 0, 3, 0, 0, 0, 0, 1);
    const D3DXMATRIX expected(5, 2, 9, 5, 17, 6, 21, 13, 29, 10, 33, 21, 41, 14, 45, 29);
    ExpectMatrixNear(expected, a * b);
    // The output may be an input.
    D3DXMATRIX inPlace = a;
    D3DXMatrixMultiply(&inPlace, &inPlace, &b);
    ExpectMatrixNear(expected, inPlace);
}

TEST(d3dx_matrix, TransposeSwapsRowsAndColumnsInPlaceToo) {
    D3DXMATRIX m(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16);
    D3DXMatrixTranspose(&m, &m);
    EXPECT_EQ(D3DXMATRIX(1, 5, 9, 13, 2, 6, 10, 14, 3, 7, 11, 15, 4, 8, 12, 16), m);
}

TEST(d3dx_matrix, InverseUndoesTheMatrix) {
    // Scale by 2, 4, 8 then move by (1, 2, 3): undone by moving back and scaling down.
    const D3DXMATRIX m(2, 0, 0, 0, 0, 4, 0, 0, 0, 0, 8, 0, 1, 2, 3, 1);
    D3DXMATRIX       inverse;
    float            determinant = 0;
    ASSERT_EQ(&inverse, D3DXMatrixInverse(&inverse, &determinant, &m));
    EXPECT_FLOAT_EQ(64.0f, determinant);
    ExpectMatrixNear(D3DXMATRIX(0.5f, 0, 0, 0, 0, 0.25f, 0, 0, 0, 0, 0.125f, 0, -0.5f, -0.5f, -0.375f, 1), inverse);

    // A dense matrix, inverted in place.
    const D3DXMATRIX dense(4, 7, 2, 3, 0, 5, 1, 9, 3, 1, 6, 2, 8, 2, 4, 1);
    D3DXMATRIX       product = dense;
    ASSERT_NE(nullptr, D3DXMatrixInverse(&product, nullptr, &product));
    product = dense * product;
    D3DXMATRIX identity;
    ExpectMatrixNear(*D3DXMatrixIdentity(&identity), product, 1e-5f);
}

TEST(d3dx_matrix, InverseOfASingularMatrixIsNullAndLeavesTheOutputAlone) {
    const D3DXMATRIX singulars[] = {
        D3DXMATRIX(),                                                    // zero
        D3DXMATRIX(1, 2, 3, 4, 2, 4, 6, 8, 0, 1, 0, 0, 0, 0, 1, 1),      // row 2 = 2 * row 1
        D3DXMATRIX(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 5, 6, 7, 1),      // flattens z
    };
    for (const D3DXMATRIX& m : singulars) {
        D3DXMATRIX out         = Scaling(3);
        float      determinant = 99;
        EXPECT_EQ(nullptr, D3DXMatrixInverse(&out, &determinant, &m));
        EXPECT_EQ(0.0f, determinant);
        EXPECT_EQ(Scaling(3), out);
    }
}

TEST(d3dx_matrix, RotationZAndQuaternionRotationAgreeWithHandValues) {
    D3DXMATRIX m;
    D3DXMatrixRotationZ(&m, kPi / 6);
    const D3DXVECTOR2 corners[] = {{2, 0}, {0, 2}};
    D3DXVECTOR2       rotated[2];
    D3DXVec2TransformCoordArray(rotated, sizeof(D3DXVECTOR2), corners, sizeof(D3DXVECTOR2), &m, 2);
    EXPECT_NEAR(std::sqrt(3.0f), rotated[0].x, 1e-6f);
    EXPECT_NEAR(1.0f, rotated[0].y, 1e-6f);
    EXPECT_NEAR(-1.0f, rotated[1].x, 1e-6f);
    EXPECT_NEAR(std::sqrt(3.0f), rotated[1].y, 1e-6f);

    // A quarter turn about y, as a quaternion and as an axis rotation.
    const D3DXQUATERNION q(0, std::sin(kPi / 4), 0, std::cos(kPi / 4));
    D3DXMatrixRotationQuaternion(&m, &q);
    ExpectMatrixNear(D3DXMATRIX(0, 0, -1, 0, 0, 1, 0, 0, 1, 0, 0, 0, 0, 0, 0, 1), m);
}

TEST(d3dx_vector, NormalizeGivesUnitLengthAndZeroForZero) {
    const struct {
        D3DXVECTOR2 in, expected;
    } cases2[] = {{{3, 4}, {0.6f, 0.8f}}, {{0, -5}, {0, -1}}, {{0, 0}, {0, 0}}};
    for (const auto& c : cases2) {
        D3DXVECTOR2 out(7, 7);
        D3DXVec2Normalize(&out, &c.in);
        EXPECT_NEAR(c.expected.x, out.x, 1e-6f);
        EXPECT_NEAR(c.expected.y, out.y, 1e-6f);
    }
    const struct {
        D3DXVECTOR3 in, expected;
    } cases3[] = {{{2, -3, 6}, {2.0f / 7, -3.0f / 7, 6.0f / 7}}, {{0, 0, 0}, {0, 0, 0}}};
    for (const auto& c : cases3) {
        D3DXVECTOR3 out(7, 7, 7);
        ExpectVectorNear(c.expected, *D3DXVec3Normalize(&out, &c.in));
    }
}

TEST(d3dx_vector, CrossFollowsTheLeftHandedAxesAndDotSumsTheProducts) {
    const D3DXVECTOR3 x(1, 0, 0), y(0, 1, 0), a(1, 2, 3), b(4, 5, 6);
    D3DXVECTOR3 out;
    EXPECT_EQ(*D3DXVec3Cross(&out, &x, &y), D3DXVECTOR3(0, 0, 1));
    EXPECT_EQ(*D3DXVec3Cross(&out, &a, &b), D3DXVECTOR3(-3, 6, -3));
    EXPECT_EQ(D3DXVec3Dot(&a, &b), 32.0f);
    EXPECT_EQ(D3DXVec3Dot(&out, &a), 0.0f) << "the cross product stands square to its factors";
}

TEST(d3dx_vector, SplinesPassThroughTheirEndsAndMatchHandValuesBetween) {
    const D3DXVECTOR2 p0(0, 0), p1(1, 0), p2(2, 1), p3(3, 3);
    const D3DXVECTOR2 t1(1, 0), t2(0, 1), h1(0, 0), h2(1, 1);
    const struct {
        float       s;
        D3DXVECTOR2 catmullRom, hermite;
    } cases[] = {
        {0.0f, p1, h1},
        {1.0f, p2, h2},
        // 0.5 (2 p1 + (p2 - p0) / 2 + (2 p0 - 5 p1 + 4 p2 - p3) / 4 + (-p0 + 3 p1 - 3 p2 + p3) / 8)
        // and (h1 + h2) / 2 + (t1 - t2) / 8.
        {0.5f, {1.5f, 0.375f}, {0.625f, 0.375f}},
    };
    for (const auto& c : cases) {
        D3DXVECTOR2 out;
        D3DXVec2CatmullRom(&out, &p0, &p1, &p2, &p3, c.s);
        EXPECT_NEAR(c.catmullRom.x, out.x, 1e-6f) << c.s;
        EXPECT_NEAR(c.catmullRom.y, out.y, 1e-6f) << c.s;
        D3DXVec2Hermite(&out, &h1, &t1, &h2, &t2, c.s);
        EXPECT_NEAR(c.hermite.x, out.x, 1e-6f) << c.s;
        EXPECT_NEAR(c.hermite.y, out.y, 1e-6f) << c.s;
    }
}

TEST(d3dx_vector, TransformCoordArrayWalksStridesAndLeavesOtherFieldsAlone) {
    struct Vertex {
        D3DXVECTOR3 position;
        uint32_t    colour;
    };
    Vertex vertices[] = {{{1, 1, 1}, 0xAABBCCDD}, {{-1, 0, 2}, 0x11223344}};
    const D3DXMATRIX m = Scaling(2) * Translation(1, 0, 0);

    D3DXVECTOR3 packed[2];
    D3DXVec3TransformCoordArray(packed, sizeof(D3DXVECTOR3), &vertices[0].position, sizeof(Vertex), &m, 2);
    ExpectVectorNear({3, 2, 2}, packed[0]);
    ExpectVectorNear({-1, 0, 4}, packed[1]);

    D3DXVec3TransformCoordArray(&vertices[0].position, sizeof(Vertex), &vertices[0].position, sizeof(Vertex), &m, 2);
    ExpectVectorNear({3, 2, 2}, vertices[0].position);
    ExpectVectorNear({-1, 0, 4}, vertices[1].position);
    EXPECT_EQ(0xAABBCCDDu, vertices[0].colour);
    EXPECT_EQ(0x11223344u, vertices[1].colour);
}

TEST(d3dx_vector, ProjectArrayMapsIntoTheViewportWithRowsRunningDown) {
    D3DXMATRIX projection, identity;
    D3DXMatrixPerspectiveFovLH(&projection, kPi / 2, 2.0f, 1.0f, 3.0f);
    D3DXMatrixIdentity(&identity);
    const D3DXMATRIX view = Translation(0, 0, 1);  // the camera one unit back

    const D3DXVECTOR3 points[] = {{0, 0, 0}, {2, 1, 1}, {-2, -1, 1}};
    D3DXVECTOR3       screen[3];
    const struct {
        D3DVIEWPORT9 viewport;
        D3DXVECTOR3  expected[3];
    } cases[] = {
        // Clip (0, 0, 0), (0.5, 0.5, 0.75), (-0.5, -0.5, 0.75).
        {{10, 20, 200, 100, 0.0f, 1.0f}, {{110, 70, 0}, {160, 45, 0.75f}, {60, 95, 0.75f}}},
        {{0, 0, 640, 480, 0.5f, 1.0f}, {{320, 240, 0.5f}, {480, 120, 0.875f}, {160, 360, 0.875f}}},
    };
    for (const auto& c : cases) {
        D3DXVec3ProjectArray(screen, sizeof(D3DXVECTOR3), points, sizeof(D3DXVECTOR3), &c.viewport, &projection,
                             &view, &identity, 3);
        for (int i = 0; i < 3; ++i) ExpectVectorNear(c.expected[i], screen[i], 1e-4f);
    }
}

TEST(d3dx_quaternion, SlerpFollowsTheShorterArc) {
    const D3DXQUATERNION identity(0, 0, 0, 1);
    const D3DXQUATERNION quarterTurn(0, std::sin(kPi / 4), 0, std::cos(kPi / 4));
    const D3DXQUATERNION sameTurnNegated(0, -std::sin(kPi / 4), 0, -std::cos(kPi / 4));
    const D3DXQUATERNION eighthTurn(0, std::sin(kPi / 8), 0, std::cos(kPi / 8));
    const struct {
        const D3DXQUATERNION& to;
        float                 t;
        D3DXQUATERNION        expected;
    } cases[] = {
        {quarterTurn, 0.0f, identity},
        {quarterTurn, 1.0f, quarterTurn},
        {quarterTurn, 0.5f, eighthTurn},
        {sameTurnNegated, 0.5f, eighthTurn},
    };
    for (const auto& c : cases) {
        D3DXQUATERNION out;
        D3DXQuaternionSlerp(&out, &identity, &c.to, c.t);
        EXPECT_NEAR(c.expected.x, out.x, 1e-6f) << c.t;
        EXPECT_NEAR(c.expected.y, out.y, 1e-6f) << c.t;
        EXPECT_NEAR(c.expected.z, out.z, 1e-6f) << c.t;
        EXPECT_NEAR(c.expected.w, out.w, 1e-6f) << c.t;
    }

    // Rotations too close to measure an angle between still blend smoothly.
    const D3DXQUATERNION nearlyIdentity(0, 1e-5f, 0, 1);
    D3DXQUATERNION       out;
    D3DXQuaternionSlerp(&out, &identity, &nearlyIdentity, 0.5f);
    EXPECT_NEAR(0.5e-5f, out.y, 1e-9f);
    EXPECT_FLOAT_EQ(1.0f, out.w);
}

TEST(d3dx_fvf, VertexSizeAddsEveryComponent) {
    const struct {
        uint32_t fvf;
        uint32_t bytes;
    } cases[] = {
        {0x102, 20},      // XYZ, one 2D set
        {0x142, 24},      // XYZ, diffuse, one set
        {0x42, 16},       // XYZ, diffuse
        {0x112, 32},      // XYZ, normal, one set
        {0x10112, 36},    // XYZ, normal, one 3D set
        {0x20102, 28},    // XYZ, one 4D set
        {0x30102, 16},    // XYZ, one 1D set
        {0xD0202, 28},    // XYZ, a 3D set and a 1D set
        {0x1E2, 32},      // XYZ, point size, diffuse, specular, one set
        {0x144, 28},      // XYZRHW, diffuse, one set
        {0x006, 16},      // XYZ and one blend weight
        {0x00E, 32},      // XYZ and five blend weights
        {0x4002, 16},     // XYZW
        {0x802, 76},      // XYZ and eight 2D sets
        {0x0, 0},
        {0x4004, 0},      // no such position kind
        {0x902, 0},       // nine texture sets
    };
    for (const auto& c : cases) EXPECT_EQ(c.bytes, D3DXGetFVFVertexSize(c.fvf)) << std::hex << c.fvf;
}

}  // namespace

namespace {

using namespace gfx9;

void ExpectPlaneNear(const D3DXPLANE& expected, const D3DXPLANE& actual, float tolerance = 1e-5f) {
    EXPECT_NEAR(expected.a, actual.a, tolerance);
    EXPECT_NEAR(expected.b, actual.b, tolerance);
    EXPECT_NEAR(expected.c, actual.c, tolerance);
    EXPECT_NEAR(expected.d, actual.d, tolerance);
}

void ExpectRowsNear(const D3DXMATRIX& expected, const D3DXMATRIX& actual, float tolerance = 1e-5f) {
    for (unsigned r = 0; r < 4; ++r)
        for (unsigned c = 0; c < 4; ++c)
            EXPECT_NEAR(expected(r, c), actual(r, c), tolerance) << "row " << r + 1 << " column " << c + 1;
}

D3DXVECTOR3 Through(const D3DXVECTOR3& v, const D3DXMATRIX& m) {
    D3DXVECTOR3 out;
    return *D3DXVec3TransformCoord(&out, &v, &m);
}

TEST(d3dx_matrix, LookAtLHMatchesHandComputedMatrices) {
    const struct {
        D3DXVECTOR3 eye, at, up;
        D3DXMATRIX  expected;
    } cases[] = {
        // Looking along +z from (1, 2, 3): axes unchanged, the eye moved to the origin.
        {{1, 2, 3}, {1, 2, 10}, {0, 1, 0}, D3DXMATRIX(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, -1, -2, -3, 1)},
        // Looking down -y from (0, 10, 0) with up +z: x = up x look = (0,0,1) x (0,-1,0) = (1, 0, 0);
        // y = look x x = (0,-1,0) x (1,0,0) = (0, 0, 1); translation (0, 0, -(look . eye)) = (0, 0, 10).
        {{0, 10, 0}, {0, 0, 0}, {0, 0, 1}, D3DXMATRIX(1, 0, 0, 0, 0, 0, -1, 0, 0, 1, 0, 0, 0, 0, 10, 1)},
        // Looking along +x from the origin, up +y: x axis = (0,1,0) x (1,0,0) = (0, 0, -1).
        {{0, 0, 0}, {5, 0, 0}, {0, 1, 0}, D3DXMATRIX(0, 0, 1, 0, 0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 0, 1)},
    };
    for (const auto& c : cases) {
        D3DXMATRIX m;
        EXPECT_EQ(&m, D3DXMatrixLookAtLH(&m, &c.eye, &c.at, &c.up));
        ExpectRowsNear(c.expected, m);
        // The target lies straight ahead on +z at its distance.
        const D3DXVECTOR3 d = c.at - c.eye;
        const D3DXVECTOR3 ahead = Through(c.at, m);
        EXPECT_NEAR(0.0f, ahead.x, 1e-5f);
        EXPECT_NEAR(0.0f, ahead.y, 1e-5f);
        EXPECT_NEAR(std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z), ahead.z, 1e-5f);
    }
}

TEST(d3dx_matrix, OrthoOffCenterLHMapsTheBoxOntoClipSpace) {
    D3DXMATRIX m;
    EXPECT_EQ(&m, D3DXMatrixOrthoOffCenterLH(&m, -3, 5, 1, 2, 10, 14));
    // 2 / 8, 2 / 1, 1 / 4; (l + r) / (l - r) = 2 / -8; (t + b) / (b - t) = 3 / -1; zn / (zn - zf) = 10 / -4.
    ExpectRowsNear(D3DXMATRIX(0.25f, 0, 0, 0, 0, 2, 0, 0, 0, 0, 0.25f, 0, -0.25f, -3, -2.5f, 1), m);
    const struct {
        D3DXVECTOR3 in, clip;
    } corners[] = {
        {{-3, 1, 10}, {-1, -1, 0}},
        {{5, 2, 14}, {1, 1, 1}},
        {{1, 1.5f, 12}, {0, 0, 0.5f}},
    };
    for (const auto& c : corners) {
        const D3DXVECTOR3 out = Through(c.in, m);
        EXPECT_NEAR(c.clip.x, out.x, 1e-5f);
        EXPECT_NEAR(c.clip.y, out.y, 1e-5f);
        EXPECT_NEAR(c.clip.z, out.z, 1e-5f);
    }
}

TEST(d3dx_matrix, ReflectMirrorsInTheNormalisedPlane) {
    // The water plane y = 0.11 given with an unnormalised normal: the matrix
    // is the same as for the unit normal; y -> 0.22 - y.
    const D3DXPLANE planes[] = {{0, 1, 0, -0.11f}, {0, 4, 0, -0.44f}};
    for (const auto& plane : planes) {
        D3DXMATRIX m;
        EXPECT_EQ(&m, D3DXMatrixReflect(&m, &plane));
        ExpectRowsNear(D3DXMATRIX(1, 0, 0, 0, 0, -1, 0, 0, 0, 0, 1, 0, 0, 0.22f, 0, 1), m);
    }
    // x + y = 2 (normal (1, 1) / sqrt 2): the origin goes to (2, 2, 0), (3, 1, 7) to (1, -1, 7).
    const D3DXPLANE diagonal(1, 1, 0, -2);
    D3DXMATRIX m;
    D3DXMatrixReflect(&m, &diagonal);
    ExpectRowsNear(D3DXMATRIX(0, -1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 2, 2, 0, 1), m);
    const D3DXVECTOR3 mirrored = Through({3, 1, 7}, m);
    EXPECT_NEAR(1.0f, mirrored.x, 1e-5f);
    EXPECT_NEAR(-1.0f, mirrored.y, 1e-5f);
    EXPECT_NEAR(7.0f, mirrored.z, 1e-5f);
}

TEST(d3dx_plane, FromPointNormalKeepsTheNormalAsGiven) {
    D3DXPLANE p;
    const D3DXVECTOR3 point(0, 0.11f, 0), up(0, 1, 0), down(0, -1, 0), tilted(1, 2, 2);
    ExpectPlaneNear({0, 1, 0, -0.11f}, *D3DXPlaneFromPointNormal(&p, &point, &up));
    ExpectPlaneNear({0, -1, 0, 0.11f}, *D3DXPlaneFromPointNormal(&p, &point, &down));
    const D3DXVECTOR3 q(1, 1, 1);
    ExpectPlaneNear({1, 2, 2, -5}, *D3DXPlaneFromPointNormal(&p, &q, &tilted));
}

TEST(d3dx_plane, TransformByTheInverseTransposeMovesThePlaneWithItsPoints) {
    // T scales by 3 and then moves up by 6, so the plane y = 1 becomes y = 9.
    const D3DXMATRIX t(3, 0, 0, 0, 0, 3, 0, 0, 0, 0, 3, 0, 0, 6, 0, 1);
    D3DXMATRIX inverse, inverseTranspose;
    ASSERT_NE(nullptr, D3DXMatrixInverse(&inverse, nullptr, &t));
    D3DXMatrixTranspose(&inverseTranspose, &inverse);
    D3DXPLANE p(0, 1, 0, -1);
    // Inverse: 1/3 on the diagonal, translation (0, -2, 0); in its transpose
    // that translation is the last column, so d' = b * -2 + d = -3 and b' = 1/3.
    EXPECT_EQ(&p, D3DXPlaneTransform(&p, &p, &inverseTranspose));
    ExpectPlaneNear({0, 1.0f / 3.0f, 0, -3.0f}, p);
    // A point on the old plane, moved, lies on the new one.
    const D3DXVECTOR3 moved = Through({4, 1, -2}, t);
    EXPECT_NEAR(0.0f, p.a * moved.x + p.b * moved.y + p.c * moved.z + p.d, 1e-5f);
    // Each column of the matrix gives one coefficient.
    const D3DXMATRIX m(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16);
    const D3DXPLANE unit(1, 0, 0, 1);
    D3DXPLANE out;
    ExpectPlaneNear({14, 16, 18, 20}, *D3DXPlaneTransform(&out, &unit, &m));
}

}  // namespace
