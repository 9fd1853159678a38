/*
 * Checks the triangle strip that a path mesh builds along a chain of line and arc segments, and
 * the device calls that draw it. Tests make a chain, call Build with a start distance, width, end
 * style and colour keys, then copy the vertices back out of the buffer to compare positions,
 * texture rows and colours. The fixture's mesh keeps its strip between builds, and several tests
 * rely on that to show that a build which draws nothing, or fails, leaves the former strip in
 * place. The device is a null one that logs its calls and can be told to fail one.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "../../rv3/3d/shader/ShaderTestSupport.h"
#include "game/nav/KVPathMesh.h"
#include "game/nav/KVPathSearch.h"
#include "platform/gfx9/null/NullBackend.h"
#include "platform/gfx9/null/NullDevice.h"
#include "rv3/2d/RV3ArcSegment.h"
#include "rv3/2d/RV3LineSegment.h"
#include "rv3/resources/RV3DynamicVBResource.h"

namespace pathmeshtest {

constexpr uint32_t kWhite = 0xFFFFFFFFu;

std::unique_ptr<RV3PathSegment> Line(float x0, float y0, float x1, float y1) {
    auto line = std::make_unique<RV3LineSegment>();
    line->SetPoints(x0, y0, x1, y1);
    return line;
}

// Angles are in radians about the origin, so the length is the radius times the angle between
// them: Arc(4, 0, 0.5) is 2 long.
std::unique_ptr<RV3PathSegment> Arc(float radius, float from, float to) {
    auto arc = std::make_unique<RV3ArcSegment>();
    arc->SetFromAngles(RV3Vector(0, 0), radius, from, to, false);
    return arc;
}

// A chain of the given segments, start distances running on.
std::unique_ptr<RV3PathSegment> Chain(std::vector<std::unique_ptr<RV3PathSegment>> parts) {
    // Needs at least one part. The head owns the chain, while tail is a plain pointer that moves
    // on to each newly attached segment.
    std::unique_ptr<RV3PathSegment> head = std::move(parts.front());
    RV3PathSegment* tail = head.get();
    for (std::size_t i = 1; i < parts.size(); ++i) tail = tail->AttachNext(std::move(parts[i]));
    return head;
}

class path_mesh : public ShaderTest {
protected:
    // The vertices the strip's primitive count covers.
    std::vector<KVPathMeshVertex> Strip(const KVPathMesh& mesh) {
        // Gives an empty vector when nothing has been built, so callers can check the size before
        // indexing.
        std::vector<KVPathMeshVertex> out;
        if (!mesh.GetVertexBuffer() || mesh.GetPrimitiveCount() <= 0) return out;
        gfx9::VertexBuffer* buffer = mesh.GetVertexBuffer()->GetBuffer();
        void* data = nullptr;
        EXPECT_EQ(buffer->Lock(0, 0, &data, gfx9::D3DLOCK_READONLY), gfx9::D3D_OK);
        // A strip of n triangles has n + 2 vertices: 6 primitives give 8. Going by the count
        // leaves out whatever else the buffer holds.
        out.resize(static_cast<std::size_t>(mesh.GetPrimitiveCount()) + 2);
        std::memcpy(out.data(), data, out.size() * sizeof(KVPathMeshVertex));
        buffer->Unlock();
        return out;
    }
    // A pair's point on the path: the middle of its two vertices, in map coordinates.
    static RV3Vector Middle(const std::vector<KVPathMeshVertex>& v, std::size_t pair) {
        // Swaps the axes back, as z holds the path's first coordinate and x its second. Vertices
        // at x 3.5 and 2.5, both with z 10, give the point (10, 3).
        return RV3Vector((v[2 * pair].z + v[2 * pair + 1].z) / 2, (v[2 * pair].x + v[2 * pair + 1].x) / 2);
    }
    // Keeps three kinds of call, in the order they were made, so the other calls logged while
    // drawing do not disturb the comparison.
    std::vector<std::string> DrawCalls(uint64_t mark) const {
        std::vector<std::string> out;
        for (const gfx9::CallRecord& record : Log().Since(mark))
            if (record.method == "SetFVF" || record.method == "SetStreamSource" || record.method == "DrawPrimitive")
                out.push_back(gfx9::CallLog::Line(record));
        return out;
    }

    KVPathMesh mesh{&app};
};

struct Expected {
    float x, y, z;
    float u, v;
};

// Positions pass through arithmetic and get a tolerance; the texture coordinates are compared
// exactly. A wrong size returns before the loop can index past the end.
void ExpectVertices(const std::vector<KVPathMeshVertex>& got, const std::vector<Expected>& want) {
    ASSERT_EQ(got.size(), want.size());
    for (std::size_t i = 0; i < want.size(); ++i) {
        SCOPED_TRACE("vertex " + std::to_string(i));
        EXPECT_NEAR(got[i].x, want[i].x, 1e-5f);
        EXPECT_EQ(got[i].y, 0.0f);
        EXPECT_NEAR(got[i].z, want[i].z, 1e-5f);
        EXPECT_EQ(got[i].u, want[i].u);
        EXPECT_EQ(got[i].v, want[i].v);
    }
}

TEST_F(path_mesh, AStraightSegmentGivesStartPieceOneBodyPairAndEndPiece) {
    // Lying at 3 and not on the axis, the line shows which coordinate goes where. With width 1 the
    // sides are at 3.5 and 2.5, the start piece spans -0.5 to 0.5 and the end piece 10 to 11.
    const auto chain = Line(0, 3, 10, 3);
    mesh.Build(chain.get(), 0, 1, 2, {});
    ASSERT_NE(mesh.GetVertexBuffer(), nullptr);
    EXPECT_EQ(mesh.GetVertexBuffer()->GetFVF(), KVPathMesh::kVertexFormat);
    EXPECT_EQ(mesh.GetVertexBuffer()->GetName(), "Path Mesh");
    EXPECT_EQ(mesh.GetPrimitiveCount(), 6);
    // x is the path's second coordinate, z its first; the left side is +y.
    ExpectVertices(Strip(mesh), {{3.5f, 0, -0.5f, 0, 0},
                                 {2.5f, 0, -0.5f, 0.125f, 0},
                                 {3.5f, 0, 0.5f, 0, 0.25f},
                                 {2.5f, 0, 0.5f, 0.125f, 0.25f},
                                 {3.5f, 0, 10, 0, 0.5f},
                                 {2.5f, 0, 10, 0.125f, 0.5f},
                                 {3.5f, 0, 11, 0, 0.75f},
                                 {2.5f, 0, 11, 0.125f, 0.75f}});
    for (const KVPathMeshVertex& vertex : Strip(mesh)) EXPECT_EQ(vertex.colour, kWhite);
}

TEST_F(path_mesh, EndStylesPickTheRowsOfTheEnds) {
    struct Case {
        int32_t style;
        float   startFront, startBack, end;
    };
    // Style 0 uses the row 0.375 throughout, while styles 1 and 2 share their start rows and
    // differ only at the end. The body pair, vertices 4 and 5, is left out of the check.
    for (const Case& c : {Case{0, 0.375f, 0.375f, 0.375f}, Case{1, 0, 0.25f, 0}, Case{2, 0, 0.25f, 0.75f}}) {
        SCOPED_TRACE("end style " + std::to_string(c.style));
        const auto chain = Line(0, 0, 10, 0);
        mesh.Build(chain.get(), 0, 1, c.style, {});
        const auto v = Strip(mesh);
        ASSERT_EQ(v.size(), 8u);
        EXPECT_EQ(v[0].v, c.startFront);
        EXPECT_EQ(v[1].v, c.startFront);
        EXPECT_EQ(v[2].v, c.startBack);
        EXPECT_EQ(v[3].v, c.startBack);
        EXPECT_EQ(v[6].v, c.end);
        EXPECT_EQ(v[7].v, c.end);
    }
}

TEST_F(path_mesh, ChainsThatDrawNothingKeepTheOldStrip) {
    const auto first = Line(0, 0, 10, 0);
    mesh.Build(first.get(), 0, 1, 2, {});
    ASSERT_EQ(mesh.GetPrimitiveCount(), 6);
    const auto before = Strip(mesh);

    // Every segment ends before the start distance.
    const auto passed = Chain([] {
        std::vector<std::unique_ptr<RV3PathSegment>> parts;
        parts.push_back(Line(0, 0, 5, 0));
        parts.push_back(Line(5, 0, 5, 5));
        return parts;
    }());
    // The two lines are 10 long together, so a start at 10.5 lies beyond both.
    mesh.Build(passed.get(), 10.5f, 1, 2, {});
    EXPECT_EQ(mesh.GetPrimitiveCount(), 6);
    // A chain of no length.
    const auto point = Line(4, 4, 4, 4);
    mesh.Build(point.get(), 0, 1, 2, {});
    EXPECT_EQ(mesh.GetPrimitiveCount(), 6);
    mesh.Build(nullptr, 0, 1, 2, {});
    EXPECT_EQ(mesh.GetPrimitiveCount(), 6);
    // An equal count alone would not show that the old vertices survived, so one position is
    // compared too.
    EXPECT_EQ(Strip(mesh)[0].z, before[0].z);
}

TEST_F(path_mesh, ASkippedLastSegmentWritesNoEndPiece) {
    const auto chain = Chain([] {
        std::vector<std::unique_ptr<RV3PathSegment>> parts;
        parts.push_back(Line(0, 0, 10, 0));
        // Has no length and is skipped, but it is still the last segment, so the first one does
        // not count as the end of the path.
        parts.push_back(Line(10, 0, 10, 0));
        return parts;
    }());
    mesh.Build(chain.get(), 0, 1, 2, {});
    const auto v = Strip(mesh);
    ASSERT_EQ(v.size(), 6u);
    // The body pair at the first segment's end is the last thing written.
    EXPECT_EQ(v[4].z, 10.0f);
    // The row 0.375 marks an ordinary body pair; 0.5 would mean that an end piece follows.
    EXPECT_EQ(v[5].v, 0.375f);
}

TEST_F(path_mesh, ColourKeysColourEachSegmentOnceAndTheEndsWhereTheyAre) {
    // Two lines 0..10 and 10..20, red at 0 fading to blue at 20.
    const std::vector<KVPathColourKey> keys = {{0, 1, 0, 0, 1}, {20, 0, 0, 1, 1}};
    const auto lines = Chain([] {
        std::vector<std::unique_ptr<RV3PathSegment>> parts;
        parts.push_back(Line(0, 0, 10, 0));
        parts.push_back(Line(10, 0, 20, 0));
        return parts;
    }());
    mesh.Build(lines.get(), 0, 1, 2, keys);
    auto v = Strip(mesh);
    // Four start vertices, one body pair for each line, at 10 and 20, and two end vertices. The
    // pair at 10 is halfway between the keys.
    ASSERT_EQ(v.size(), 10u);
    for (int i : {0, 1, 2, 3}) EXPECT_EQ(v[i].colour, 0xFFFF0000u) << i;
    // Halfway: each channel of 0.5 packs as 127.
    for (int i : {4, 5}) EXPECT_EQ(v[i].colour, 0xFF7F007Fu) << i;
    for (int i : {6, 7, 8, 9}) EXPECT_EQ(v[i].colour, 0xFF0000FFu) << i;

    // A quarter circle of radius 4 (length 2π) whose keys change along it:
    // every body pair takes the colour at its first body point (1.25).
    const auto arc = Arc(4, 0, 1.5707964f);
    const std::vector<KVPathColourKey> along = {{0, 1, 1, 1, 1}, {2, 0, 0, 0, 1}, {4, 1, 0, 0, 0.5f}};
    mesh.Build(arc.get(), 0, 0.5f, 2, along);
    v = Strip(mesh);
    ASSERT_GT(v.size(), 10u);
    EXPECT_EQ(v[0].colour, kWhite);
    const uint32_t body = v[4].colour;
    // At 1.25 between the keys at 0 and 2, white has faded to 1 - 0.625 = 0.375, and 0.375 * 255 =
    // 95.6 is cut to 95, or 0x5F. Alpha is 1 in both keys and stays full.
    EXPECT_EQ(body, 0xFF5F5F5Fu);
    // Stops before the last two vertices, which belong to the end piece and have a colour of their
    // own.
    for (std::size_t i = 4; i + 2 < v.size(); ++i) EXPECT_EQ(v[i].colour, body) << i;
    // The end piece has the colour at the end: past the last key.
    EXPECT_EQ(v.back().colour, 0x7FFF0000u);
}

TEST_F(path_mesh, AnArcOfLengthTwoIsSampledEveryEighth) {
    // Radius 4, half a radian: length 2, step 2 / 16.
    const auto arc = Arc(4, 0, 0.5f);
    mesh.Build(arc.get(), 0, 0.2f, 2, {});
    const auto v = Strip(mesh);
    // The body starts at the first eighth beyond 2W (0.5) and stops once
    // within Q of the end (at 2 - Q = 1.9): 0.5, 0.625 ... 1.875, 1.9.
    ASSERT_EQ(v.size(), 4u + 2u * 13u + 2u);
    for (std::size_t k = 0; k < 13; ++k) {
        SCOPED_TRACE("pair " + std::to_string(k));
        const float distance = k < 12 ? 0.5f + 0.125f * k : 1.9f;
        const RV3Vector p = Middle(v, 2 + k);
        // The angle times the radius of 4 turns the point back into a distance along the arc.
        // Pairs 0 and 1 are the start piece, hence the 2 + k.
        EXPECT_NEAR(std::atan2(p.y, p.x) * 4, distance, 1e-4f);
        EXPECT_EQ(v[4 + 2 * k].v, k == 12 ? 0.5f : 0.375f);
    }
}

TEST_F(path_mesh, AWideFullCircleIsSampledAllRound) {
    // Radius 16: over one unit its sides turn too little to tell it from a line.
    const auto ring = Arc(16, 0, 6.2831855f);
    mesh.Build(ring.get(), 0, 0.4f, 0, {});
    const auto v = Strip(mesh);
    ASSERT_GT(v.size(), 100u) << "sampled every quarter unit, not as one straight piece";
    // Includes the end pair. A point one width, 0.4, further along the tangent is sqrt(16² + 0.4²)
    // = 16.005 from the centre, still within the tolerance.
    for (std::size_t pair = 2; pair < v.size() / 2; ++pair) {
        const RV3Vector p = Middle(v, pair);
        EXPECT_NEAR(std::sqrt(p.x * p.x + p.y * p.y), 16.0f, 0.01f) << pair;
    }
}

TEST_F(path_mesh, TwoHundredArcsNeverOverrunTheBuffer) {
    std::vector<std::unique_ptr<RV3PathSegment>> parts;
    // Each arc is 3 * 6 = 18 long, 3600 in all, so quarter-unit sampling would need far more
    // vertices than the buffer holds.
    for (int i = 0; i < 200; ++i) parts.push_back(Arc(3, 0, 6));
    const auto chain = Chain(std::move(parts));
    mesh.Build(chain.get(), 0, 1, 2, {});
    // 4996 vertices stop the body; its last pair and the end piece fill the rest.
    EXPECT_EQ(mesh.GetPrimitiveCount() + 2, static_cast<int32_t>(KVPathMesh::kMaxVertices));
    const auto v = Strip(mesh);
    // Even a path cut short by the limit is closed with its end piece.
    EXPECT_EQ(v.back().v, 0.75f);
}

TEST_F(path_mesh, AFailedLockKeepsTheOldContentsAndCount) {
    const auto first = Line(0, 0, 10, 0);
    mesh.Build(first.get(), 0, 1, 2, {});
    ASSERT_EQ(mesh.GetPrimitiveCount(), 6);
    const auto longer = Chain([] {
        std::vector<std::unique_ptr<RV3PathSegment>> parts;
        parts.push_back(Line(0, 0, 10, 0));
        parts.push_back(Line(10, 0, 10, 10));
        return parts;
    }());
    // Set only after the first build, and with no Strip call before the next one, because either
    // would use up the single failing Lock.
    gfx9::null::AsNullDevice(display.GetDevice())->FailNext("Lock", gfx9::D3DERR_INVALIDCALL);
    mesh.Build(longer.get(), 0, 1, 2, {});
    EXPECT_EQ(mesh.GetPrimitiveCount(), 6);
    const auto v = Strip(mesh);
    EXPECT_EQ(v[6].z, 11.0f);  // the old end piece

    // The failure applied to one call only, so the same chain now builds: two body pairs make 10
    // vertices, or 8 primitives.
    mesh.Build(longer.get(), 0, 1, 2, {});
    EXPECT_EQ(mesh.GetPrimitiveCount(), 8);
}

TEST_F(path_mesh, DrawsTheStripOncePerPassAndReleasesItsBuffer) {
    RV3Shader* shader = nullptr;
    AddShader("path.shd", "<shader><method><pass></pass><pass></pass></method></shader>");
    shader = &Loaded("path.shd");

    uint64_t mark = Log().Mark();
    mesh.Draw(shader);  // nothing built yet
    EXPECT_TRUE(DrawCalls(mark).empty());

    const auto chain = Line(0, 0, 10, 0);
    mesh.Build(chain.get(), 0, 1, 2, {});
    mark = Log().Mark();
    // A built strip without a shader makes no device calls. The mark is not renewed, so the four
    // calls counted below cover both draws.
    mesh.Draw(nullptr);
    EXPECT_TRUE(DrawCalls(mark).empty());
    mesh.Draw(shader);
    const auto calls = DrawCalls(mark);
    ASSERT_EQ(calls.size(), 4u) << Log().TextSince(mark);
    EXPECT_EQ(calls[0], "SetFVF(0x142) = 0");
    // Only the tail is matched, since the text before it depends on the buffer. The stride of 24
    // is three position floats, a colour and two texture floats, four bytes each.
    EXPECT_NE(calls[1].find(", 0, 24) = 0"), std::string::npos) << calls[1];
    EXPECT_EQ(calls[2], "DrawPrimitive(TRIANGLESTRIP, 0, 6) = 0");
    // The format and the stream are set once, and the second pass merely repeats the draw.
    EXPECT_EQ(calls[3], calls[2]);

    // Release is not final: drawing then does nothing, and the next Build creates a buffer again.
    mesh.Release();
    EXPECT_EQ(mesh.GetVertexBuffer(), nullptr);
    mark = Log().Mark();
    mesh.Draw(shader);
    EXPECT_TRUE(DrawCalls(mark).empty());
    mesh.Build(chain.get(), 0, 1, 2, {});
    EXPECT_NE(mesh.GetVertexBuffer(), nullptr);
}

TEST_F(path_mesh, ASearchDrawsItsChainOnlyOnceItHasOne) {
    KVPathSearch search(nullptr);
    EXPECT_FALSE(search.BuildPathMesh(1, {}));
    EXPECT_FALSE(search.DrawPathMesh(nullptr));
    // Assigned directly, so the mesh is tested without running a search.
    search.segments = Line(0, 0, 10, 0);
    ASSERT_TRUE(search.BuildPathMesh(1, {}));
    ASSERT_NE(search.pathMesh, nullptr);
    // Drawn from the start, the end in row 0.75.
    const auto v = Strip(*search.pathMesh);
    ASSERT_EQ(v.size(), 8u);
    EXPECT_EQ(v[0].z, -0.5f);
    EXPECT_EQ(v[7].v, 0.75f);
    // True even without a shader: the result tells that a mesh exists, not that anything was
    // drawn.
    EXPECT_TRUE(search.DrawPathMesh(nullptr));
}

}  // namespace pathmeshtest
