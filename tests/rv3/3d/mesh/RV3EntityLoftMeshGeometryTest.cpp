#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "rv3/3d/mesh/RV3EntityLoftMeshGeometry.h"
#include "rv3/3d/RV3LineSegment3D.h"
#include "rv3/3d/mesh/RV3LoftProfile.h"
#include "rv3/core/RV3Exception.h"

namespace {

std::unique_ptr<RV3PathSegment3D> Line(RV3Vector3D a, RV3Vector3D b) {
    auto line = std::make_unique<RV3LineSegment3D>();
    line->SetPoints(a.x, a.y, a.z, b.x, b.y, b.z);
    return line;
}

// A chain through the given points.
std::unique_ptr<RV3PathSegment3D> Path(const std::vector<RV3Vector3D>& points) {
    std::unique_ptr<RV3PathSegment3D> head = Line(points[0], points[1]);
    for (size_t i = 2; i < points.size(); ++i) head->AppendAtEnd(Line(points[i - 1], points[i]));
    return head;
}

// The square wall profile: 2 wide, 2 high, two cap triangles, faceted normals.
RV3LoftProfile Square(bool open = false) {
    RV3LoftProfile profile;
    profile.vertices         = {{-1, 0}, {1, 0}, {1, 2}, {-1, 2}};
    profile.texCoords        = {0.0f, 0.25f, 0.5f, 0.75f};
    profile.capIndices       = {0, 1, 2, 0, 2, 3};
    profile.capTriangleCount = 2;
    profile.capTexCoords     = {{0.1f, 0}, {0.2f, 0}, {0.3f, 0}, {0.4f, 0}};
    profile.ComputeNormals(open, true);
    return profile;
}

RV3EntityLoftMeshGeometry Build(const RV3LoftProfile& profile, const RV3PathSegment3D& path, float start, float end,
                                bool open = false, float textureLength = 10.0f) {
    RV3EntityLoftMeshGeometry::Settings settings;
    settings.profile       = &profile;
    settings.numVertices   = static_cast<int32_t>(profile.vertices.size());
    settings.open          = open;
    settings.textureLength = textureLength;
    RV3EntityLoftMeshGeometry geometry;
    geometry.Build(settings, &path, start, end);
    return geometry;
}

void ExpectVector(const RV3Vector3D& actual, const RV3Vector3D& expected, const std::string& what) {
    EXPECT_NEAR(actual.x, expected.x, 1e-5f) << what;
    EXPECT_NEAR(actual.y, expected.y, 1e-5f) << what;
    EXPECT_NEAR(actual.z, expected.z, 1e-5f) << what;
}

// Vertex of profile vertex i on ring r; second picks vertex B of the pair.
size_t At(int ring, int i, bool second = false, int n = 4) { return static_cast<size_t>(2 * n * ring + 2 * i + second); }

}  // namespace

TEST(loftGeometry, CountsFollowRingsForWholeAndPartialStretches) {
    const std::vector<RV3Vector3D> straight = {{0, 0, 0}, {10, 0, 0}};
    const std::vector<RV3Vector3D> corner   = {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}};
    struct Case {
        const char*                     what;
        const std::vector<RV3Vector3D>* points;
        float                           start, end;
        bool                            open;
        int32_t                         rings, triangles, shadows;
    };
    // n = 4 and 2 cap triangles: a closed whole path has 4nR triangles, 3nR of
    // them shadows; a partial one 2(caps + 2n(R-1)) and 2n((R-1)/2 + 2(R/2)).
    const Case cases[] = {
        {"one segment, whole", &straight, 0, 10, false, 2, 32, 24},
        {"two segments, whole", &corner, 0, 20, false, 4, 64, 48},
        {"inside one segment", &straight, 2, 8, false, 4, 52, 40},
        {"across a joint", &corner, 5, 15, false, 6, 84, 64},
        {"open profile, whole", &straight, 0, 10, true, 2, 28, 22},
        {"start past the end", &straight, 11, 12, false, 0, 0, 0},
    };
    for (const Case& c : cases) {
        const RV3LoftProfile      profile  = Square(c.open);
        const auto                path     = Path(*c.points);
        const RV3EntityLoftMeshGeometry geometry = Build(profile, *path, c.start, c.end, c.open);
        EXPECT_EQ(geometry.ringCount, c.rings) << c.what;
        EXPECT_EQ(geometry.vertexCount, 8 * c.rings) << c.what;
        EXPECT_EQ(geometry.triangleCount, c.triangles) << c.what;
        EXPECT_EQ(geometry.shadowTriangleCount, c.shadows) << c.what;
        EXPECT_EQ(geometry.indices.size(), static_cast<size_t>(3 * c.triangles)) << c.what;
        EXPECT_EQ(geometry.Capacity(), 16 * (path->Count() + 1)) << c.what;
        for (uint16_t index : geometry.indices) ASSERT_LT(index, geometry.vertexCount) << c.what;
    }
}

TEST(loftGeometry, BodyRingsCarryPerFaceNormalsFrames) {
    const RV3LoftProfile            profile  = Square();
    const auto                      path     = Path({{0, 0, 0}, {10, 0, 0}});
    const RV3EntityLoftMeshGeometry geometry = Build(profile, *path, 0, 10);

    // The path's x becomes the mesh's z; the profile's x runs along the mesh's x.
    ExpectVector(geometry.positions[At(0, 0)], {-1, 0, 0}, "ring 0, vertex 0");
    ExpectVector(geometry.positions[At(0, 2, true)], {1, 2, 0}, "ring 0, vertex 2");
    ExpectVector(geometry.positions[At(1, 3)], {-1, 2, 10}, "ring 1, vertex 3");
    // Vertex A faces the edge arriving (from vertex 3), B the edge leaving.
    ExpectVector(geometry.normals[At(0, 0)], {1, 0, 0}, "normal A");
    ExpectVector(geometry.binormals[At(0, 0)], {0, 1, 0}, "binormal A, turned by the falling u");
    ExpectVector(geometry.tangents[At(0, 0)], {0, 0, -1}, "tangent A");
    ExpectVector(geometry.normals[At(0, 0, true)], {0, 1, 0}, "normal B");
    ExpectVector(geometry.binormals[At(0, 0, true)], {1, 0, 0}, "binormal B");
    ExpectVector(geometry.tangents[At(0, 0, true)], {0, 0, 1}, "tangent B");
    EXPECT_FLOAT_EQ(geometry.texCoords[At(1, 1, true)].x, 0.25f);
    EXPECT_FLOAT_EQ(geometry.texCoords[At(1, 1, true)].y, 1.0f);  // 10 along a texture length of 10
    EXPECT_FLOAT_EQ(geometry.normals[geometry.vertexCount].x, 0.0f);  // room left unwritten

    const std::vector<uint16_t>& ix = geometry.indices;
    // The first body quad joins B of vertex 0 to A of vertex 1; the last closes back to vertex 0.
    EXPECT_EQ(std::vector<uint16_t>(ix.begin(), ix.begin() + 6), (std::vector<uint16_t>{1, 9, 2, 9, 10, 2}));
    EXPECT_EQ(std::vector<uint16_t>(ix.begin() + 18, ix.begin() + 24), (std::vector<uint16_t>{7, 15, 0, 15, 8, 0}));
    // Shadow quads: along the segment first, then across the joint back to ring 0.
    EXPECT_EQ(std::vector<uint16_t>(ix.begin() + 24, ix.begin() + 30), (std::vector<uint16_t>{0, 8, 1, 8, 9, 1}));
    EXPECT_EQ(std::vector<uint16_t>(ix.end() - 6, ix.end()), (std::vector<uint16_t>{15, 7, 8, 7, 0, 8}));
}

TEST(loftGeometry, PartialStretchIsClosedByCaps) {
    const RV3LoftProfile            profile  = Square();
    const auto                      path     = Path({{0, 0, 0}, {10, 0, 0}});
    const RV3EntityLoftMeshGeometry geometry = Build(profile, *path, 2, 8);

    ExpectVector(geometry.positions[At(0, 1)], {1, 0, 2}, "start cap");
    ExpectVector(geometry.positions[At(3, 1)], {1, 0, 8}, "end cap");
    ExpectVector(geometry.normals[At(0, 1)], {0, 0, -1}, "start cap faces back");
    ExpectVector(geometry.normals[At(3, 1, true)], {0, 0, 1}, "end cap faces on");
    ExpectVector(geometry.binormals[At(3, 1)], {0, 1, 0}, "cap binormal");
    ExpectVector(geometry.tangents[At(3, 1)], {1, 0, 0}, "cap tangent");
    EXPECT_FLOAT_EQ(geometry.texCoords[At(0, 1)].x, 0.2f);
    EXPECT_FLOAT_EQ(geometry.texCoords[At(0, 1)].y, 0.1f);  // x 1 over texture length 10

    const std::vector<uint16_t>& ix = geometry.indices;
    EXPECT_EQ(std::vector<uint16_t>(ix.begin(), ix.begin() + 6), (std::vector<uint16_t>{0, 2, 4, 0, 4, 6}));
    // The end cap is wound the other way, on the last ring.
    const size_t endCap = 6 + 3 * 8;
    EXPECT_EQ(std::vector<uint16_t>(ix.begin() + endCap, ix.begin() + endCap + 6),
              (std::vector<uint16_t>{28, 26, 24, 30, 28, 24}));
}

TEST(loftGeometry, JointsKeepTheProfileWidth) {
    // The joint ring of the first segment, profile vertex 1 (x = 1): its
    // mesh x is the distance from the first segment's line, which is the path
    // x axis, and must stay 1 however sharp the turn.
    struct Case {
        const char* what;
        float       degrees;
        float       stretch;  // expected k
    };
    const Case cases[] = {
        {"straight on", 0.0f, 1.0f},
        {"right angle", 90.0f, std::sqrt(2.0f)},
        {"sharp turn", 120.0f, 2.0f},
    };
    const RV3LoftProfile profile = Square();
    for (const Case& c : cases) {
        const float radians = c.degrees * 3.14159265f / 180.0f;
        const auto  path    = Path({{0, 0, 0}, {10, 0, 0}, {10 + 10 * std::cos(radians), 10 * std::sin(radians), 0}});
        const RV3EntityLoftMeshGeometry geometry = Build(profile, *path, 0, 20);
        const RV3Vector3D&              joint    = geometry.positions[At(1, 1)];
        EXPECT_NEAR(joint.x, 1.0f, 1e-4f) << c.what;
        // The same vertex on the second segment's first ring coincides.
        ExpectVector(geometry.positions[At(2, 1)], joint, c.what);
        const float along = 10.0f - joint.z;
        EXPECT_NEAR(std::hypot(joint.x, along), c.stretch, 1e-4f) << c.what;
    }
}

TEST(loftGeometry, DegenerateSegmentsGiveFiniteVertices) {
    const RV3LoftProfile profile = Square();
    struct Case {
        const char*              what;
        std::vector<RV3Vector3D> points;
    };
    const Case cases[] = {
        {"U-turn", {{0, 0, 0}, {10, 0, 0}, {0, 0, 0}}},
        {"zero-length segment", {{0, 0, 0}, {10, 0, 0}, {10, 0, 0}, {10, 10, 0}}},
        {"vertical segment", {{0, 0, 0}, {0, 0, 10}}},
    };
    for (const Case& c : cases) {
        const auto                      path = Path(c.points);
        const float                     length = path->LengthToEnd();
        for (const float start : {0.0f, 0.5f}) {
            const RV3EntityLoftMeshGeometry geometry = Build(profile, *path, start, length - start);
            ASSERT_GT(geometry.vertexCount, 0) << c.what;
            for (int32_t v = 0; v < geometry.vertexCount; ++v) {
                const size_t at = static_cast<size_t>(v);
                for (const RV3Vector3D* array :
                     {&geometry.positions[at], &geometry.normals[at], &geometry.tangents[at], &geometry.binormals[at]})
                    ASSERT_TRUE(std::isfinite(array->x) && std::isfinite(array->y) && std::isfinite(array->z))
                        << c.what << ", vertex " << v;
            }
        }
    }
}

TEST(loftGeometry, RefusesMoreVerticesThanSixteenBitIndicesAddress) {
    // 8192 profile vertices: each ring takes 16384 vertices, so four rings
    // (two segments) fill the index range exactly and six do not fit.
    RV3LoftProfile profile;
    for (int i = 0; i < 8192; ++i) {
        const float angle = static_cast<float>(i) * 6.2831853f / 8192.0f;
        profile.vertices.push_back({std::cos(angle), 1.0f + std::sin(angle)});
        profile.texCoords.push_back(static_cast<float>(i) / 8192.0f);
    }
    profile.ComputeNormals(false, true);

    const auto fits = Path({{0, 0, 0}, {10, 0, 0}, {10, 10, 0}});
    const RV3EntityLoftMeshGeometry geometry = Build(profile, *fits, 0, 20);
    EXPECT_EQ(geometry.vertexCount, 65536);

    const auto tooLong = Path({{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}});
    EXPECT_THROW(Build(profile, *tooLong, 0, 30), RV3Exception);
}
