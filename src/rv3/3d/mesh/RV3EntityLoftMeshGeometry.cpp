/*
 * Sweeps a 2D profile along a chain of path segments and fills the vertex arrays and the 16-bit
 * index list of a mesh. Build checks its input, lets PlaceRings decide where the cross-sections
 * go, has RingWriter write 2n vertices for each and then has IndexWriter join them by number. The
 * two writers agree through one numbering: ring r starts at vertex 2nr and holds profile vertex i
 * as the copies 2i and 2i + 1. A change to the order of writing has to be matched in the strips
 * and caps.
 */
#include "rv3/3d/mesh/RV3EntityLoftMeshGeometry.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "rv3/3d/mesh/RV3LoftProfile.h"
#include "rv3/3d/RV3PathSegment3D.h"
#include "rv3/core/RV3Base.h"
#include "rv3/core/RV3Exception.h"

namespace {

enum class RingMode { StartCap, EndCap, SegmentStart, SegmentEnd, Body };

// The segment is stored beside the distance because a joint's distance belongs to two segments:
// two rings can share a place and still differ in side and normals.
struct Ring {
    float                   distance;
    const RV3PathSegment3D* segment;
    RingMode                mode;
};

// Turns sharper than this (|E + F| below it) are treated as U-turns: the
// mitre has no direction there, so the ring is set square to its own segment.
constexpr float kUTurnMitreLength = 0.01f;

RV3Vector3D Sub(const RV3Vector3D& a, const RV3Vector3D& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
RV3Vector3D Scale(const RV3Vector3D& a, float s) { return {a.x * s, a.y * s, a.z * s}; }
float Dot(const RV3Vector3D& a, const RV3Vector3D& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
RV3Vector3D Cross(const RV3Vector3D& a, const RV3Vector3D& b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
// A zero vector stays zero rather than becoming NaN.
RV3Vector3D Normalize(const RV3Vector3D& a) {
    const float length = std::sqrt(Dot(a, a));
    return length > 0.0f ? Scale(a, 1.0f / length) : RV3Vector3D();
}
RV3Vector3D Side(const RV3PathSegment3D& segment, float t) {
    RV3Vector3D side;
    segment.NormalAt(t, side);
    return side;
}
const RV3PathSegment3D* Last(const RV3PathSegment3D* path) {
    while (path->GetNext()) path = path->GetNext();
    return path;
}
float EndDistance(const RV3PathSegment3D& segment) { return segment.GetStartDistance() + segment.GetLength(); }

// The distances, segments and modes of the rings covering [start, end].
std::vector<Ring> PlaceRings(const RV3PathSegment3D* path, float start, float end) {
    std::vector<Ring> rings;
    // A stretch that leaves out part of the path starts with a cap, a whole path with a mitred
    // ring. With two segments of 100, [0, 200] gives rings at 0, 100, 100 and 200, while [50, 150]
    // gives 50, 50, 100, 100, 150 and 150.
    const bool partial = start > 0.0f || end < path->LengthToEnd();
    float      d       = start;
    const RV3PathSegment3D* segment = path->FindAtDistance(d);
    if (!segment) return rings;
    RingMode mode = partial ? RingMode::StartCap : RingMode::SegmentStart;
    for (;;) {
        rings.push_back({d, segment, mode});
        switch (mode) {
        // The distance stays put: the cap and the first ring of the sides coincide, but each needs
        // its own normals.
        case RingMode::StartCap: mode = RingMode::Body; break;
        case RingMode::EndCap: return rings;
        case RingMode::SegmentStart:
            // An end less than 0.01 short of the segment's end counts as reaching it. For a
            // segment ending at 100, an end of 99.995 puts the ring on the joint at 100, and 99.9
            // gives a Body ring at 99.9.
            if (end + 0.01f < EndDistance(*segment)) {
                mode = RingMode::Body;
                d    = end;
            } else {
                mode = RingMode::SegmentEnd;
                d    = EndDistance(*segment);
            }
            break;
        case RingMode::SegmentEnd:
            segment = segment->GetNext();
            if (!segment) return rings;
            mode = RingMode::SegmentStart;
            break;
        case RingMode::Body:
            // While d is short of the end, the next ring goes to the end or the joint, whichever
            // comes first; once d has reached the end, the cap follows there.
            if (end > d) {
                const float e = EndDistance(*segment);
                if (end <= e) {
                    d = end;
                } else {
                    mode = RingMode::SegmentEnd;
                    d    = e;
                }
            } else {
                d    = end;
                mode = RingMode::EndCap;
            }
            break;
        }
    }
}

// Writes the 2n vertices of rings one after another from the arrays' start.
class RingWriter {
public:
    RingWriter(const RV3EntityLoftMeshGeometry::Settings& settings, const RV3PathSegment3D* path,
               RV3EntityLoftMeshGeometry& out)
        : m_settings(settings), m_profile(*settings.profile), m_path(path), m_out(out) {}

    void Write(const Ring& ring) {
        const RV3PathSegment3D& segment = *ring.segment;
        const float             t       = ring.distance - segment.GetStartDistance();
        segment.PointAt(t, m_q);
        segment.DirectionAt(t, m_direction);
        m_side = Side(segment, t);
        Mitre(ring);
        const size_t n = static_cast<size_t>(m_settings.numVertices);
        m_ring.resize(n);
        // The whole ring is placed before any vertex is written, because side vertices take their
        // binormals from both neighbours' positions.
        for (size_t i = 0; i < n; ++i) m_ring[i] = Position(m_profile.vertices[i]);
        for (size_t i = 0; i < n; ++i) {
            if (ring.mode == RingMode::StartCap || ring.mode == RingMode::EndCap)
                WriteCapVertex(i, ring.mode == RingMode::StartCap);
            else
                WriteBodyVertices(i, ring.distance);
        }
    }

private:
    // N and k: the direction the profile's x runs along and how far it is stretched.
    void Mitre(const Ring& ring) {
        m_n = {m_side.x, m_side.y};
        m_k = 1.0f;
        const RV3PathSegment3D* other = nullptr;
        // Without a neighbour the joint wraps round to the other end of the path. A path of one
        // segment thus meets itself: for a unit side E the sum is 2E, its length 2 and k 1, which
        // leaves the ring square.
        if (ring.mode == RingMode::SegmentStart)
            other = ring.segment->GetPrev() ? ring.segment->GetPrev() : Last(m_path);
        else if (ring.mode == RingMode::SegmentEnd)
            other = ring.segment->GetNext() ? ring.segment->GetNext() : m_path;
        if (!other) return;
        const RV3Vector3D f = Side(*other, 0.0f);
        const RV3Vector3D m = {m_side.x + f.x, m_side.y + f.y, m_side.z + f.z};
        // For unit sides at an angle a this is 2 cos(a / 2): a 60 degree turn gives 1.73, and so k
        // = 2 / 1.73 = 1.15.
        const float       length = std::sqrt(Dot(m, m));
        // A zero-length segment has no side of its own: the ring follows its neighbour square on.
        if (Dot(m_side, m_side) == 0.0f) {
            m_n = {f.x, f.y};
            return;
        }
        // Nor does a zero-length neighbour give a joint to mitre against.
        if (Dot(f, f) == 0.0f || length < kUTurnMitreLength) return;
        m_n = {m.x / length, m.y / length};
        // The ring's half-width along the bisector keeps the profile's width
        // across both segments; it is sqrt 2 at a right angle.
        m_k = 2.0f / length;
    }
    RV3Vector3D Position(const RV3Vector& p) const {
        const float across = p.x * m_k;
        return {m_q.y + across * m_n.y, m_q.z + p.y, m_q.x + across * m_n.x};
    }
    // The normal turns with the segment's own side, not with the mitre direction, so a mitred end
    // does not tilt the shading of a straight face.
    RV3Vector3D ProfileNormal(size_t i) const {
        const RV3Vector& n = m_profile.normals[i];
        return {n.x * m_side.y, n.y, n.x * m_side.x};
    }
    // Writes by position, so the arrays must already have their full size and vertexCount must
    // have started from 0; Build sees to both. For n = 4, the second copy of vertex 2 in ring 3
    // lands at 3 * 8 + 5 = 29.
    void Emit(const RV3Vector3D& position, const RV3Vector3D& normal, const RV3Vector3D& binormal,
              const RV3Vector3D& tangent, const RV3Vector& texCoord) {
        const size_t at = static_cast<size_t>(m_out.vertexCount++);
        m_out.positions[at] = position;
        m_out.normals[at]   = normal;
        m_out.binormals[at] = binormal;
        m_out.tangents[at]  = tangent;
        m_out.texCoords[at] = texCoord;
    }
    // Entry i of the profile's normals belongs to the edge from i to i + 1. The first copy
    // therefore serves the face arriving from p, the second the face leaving for q.
    void WriteBodyVertices(size_t i, float d) {
        const size_t n = m_ring.size();
        const size_t p = i == 0 ? n - 1 : i - 1;
        const size_t q = i + 1 == n ? 0 : i + 1;
        const RV3Vector& vertex = m_profile.vertices[i];
        const float      across = vertex.x * m_k;
        // A mitred vertex lies before or behind the ring's distance, so its offset along the
        // segment is added to d to keep the texture from shearing at the corner. Where that offset
        // is 0, d = 250 with a texture length of 500 gives v = 0.5.
        const float      v =
            (d + m_direction.x * (across * m_n.x) + m_direction.y * (across * m_n.y)) / m_settings.textureLength;
        const RV3Vector           texCoord{m_profile.texCoords[i], v};
        const std::vector<float>& u = m_profile.texCoords;

        const RV3Vector3D normalA   = ProfileNormal(p);
        const float       signA     = u[p] <= u[i] ? 1.0f : -1.0f;
        const RV3Vector3D binormalA = Normalize(Scale(Sub(m_ring[i], m_ring[p]), signA));
        Emit(m_ring[i], normalA, binormalA, Cross(binormalA, normalA), texCoord);

        const RV3Vector3D normalB = ProfileNormal(i);
        const RV3Vector3D b       = Normalize(Sub(m_ring[q], m_ring[i]));
        const float       signB   = u[i] <= u[q] ? 1.0f : -1.0f;
        Emit(m_ring[i], normalB, Scale(b, signB), Cross(b, normalB), texCoord);
    }
    void WriteCapVertex(size_t i, bool startCap) {
        const float u = m_profile.capTexCoords.size() > i ? m_profile.capTexCoords[i].x : 0.0f;
        const RV3Vector texCoord{u, m_profile.vertices[i].x / m_settings.textureLength};
        // A vertical segment has no horizontal direction to face along.
        const float flat   = std::hypot(m_direction.x, m_direction.y);
        RV3Vector3D normal = flat > 0.0f ? Scale({m_direction.y, 0.0f, m_direction.x}, 1.0f / flat) : RV3Vector3D();
        if (startCap) normal = Scale(normal, -1.0f);
        const float       nLength = std::hypot(m_n.x, m_n.y);
        const RV3Vector3D tangent =
            nLength > 0.0f ? Scale({m_n.y, 0.0f, m_n.x}, 1.0f / nLength) : RV3Vector3D();
        // Both copies are identical; they are written so that cap rings take 2n vertices like the
        // others and one stride fits all.
        for (int copy = 0; copy < 2; ++copy) Emit(m_ring[i], normal, {0.0f, 1.0f, 0.0f}, tangent, texCoord);
    }

    const RV3EntityLoftMeshGeometry::Settings& m_settings;
    const RV3LoftProfile&                      m_profile;
    const RV3PathSegment3D*                    m_path;
    RV3EntityLoftMeshGeometry&                 m_out;
    RV3Vector3D                                m_q;
    RV3Vector3D                                m_direction;
    RV3Vector3D                                m_side;
    RV3Vector                                  m_n;
    float                                      m_k = 1.0f;
    std::vector<RV3Vector3D>                   m_ring;  // this ring's positions, one per profile vertex
};

// Appends the triangles of the rings' index list.
class IndexWriter {
public:
    IndexWriter(const RV3LoftProfile& profile, int32_t numVertices, bool open, std::vector<uint16_t>& out)
        : m_profile(profile), m_ringSize(2 * numVertices), m_numVertices(numVertices), m_open(open), m_out(out) {}

    // Quads between rings a and b from ring vertex `from`, every `step` vertices.
    void Strip(int32_t ringA, int32_t ringB, int32_t from, int32_t step) {
        const int32_t a = ringA * m_ringSize;
        const int32_t b = ringB * m_ringSize;
        // Starting at 1 with step 2 joins the second copy of a vertex to the first copy of the
        // next, which gives the real faces; starting at 0 with step 2 joins the two copies of one
        // vertex. With n = 4 the first kind visits 1, 3 and 5 and stops at 7, which the closing
        // quad joins to vertex 0 unless the line is open.
        int32_t       f = from;
        for (; f + 1 < m_ringSize; f += step) {
            Triangle(a + f, b + f, a + f + 1);
            Triangle(b + f, b + f + 1, a + f + 1);
        }
        if (!m_open && f < m_ringSize) {
            Triangle(a + f, b + f, a);
            Triangle(b + f, b, a);
        }
    }
    // The profile's cap triangles on the ring starting at vertex base.
    void Cap(int32_t base, bool forward) {
        const std::vector<uint16_t>& cap = m_profile.capIndices;
        for (size_t t = 0; t + 2 < cap.size() && t / 3 < m_profile.capTriangleCount; t += 3) {
            // Indices from a file that name no profile vertex would reach into other rings.
            if (cap[t] >= m_numVertices || cap[t + 1] >= m_numVertices || cap[t + 2] >= m_numVertices) continue;
            // Doubling the profile index picks the first copy. Triangle (0, 1, 2) on base 40
            // becomes 40, 42, 44, or 44, 42, 40 when the cap must face the other way.
            const int32_t c0 = base + 2 * cap[t], c1 = base + 2 * cap[t + 1], c2 = base + 2 * cap[t + 2];
            if (forward)
                Triangle(c0, c1, c2);
            else
                Triangle(c2, c1, c0);
        }
    }
    int32_t Triangles() const { return static_cast<int32_t>(m_out.size() / 3); }

private:
    void Triangle(int32_t a, int32_t b, int32_t c) {
        m_out.push_back(static_cast<uint16_t>(a));
        m_out.push_back(static_cast<uint16_t>(b));
        m_out.push_back(static_cast<uint16_t>(c));
    }

    const RV3LoftProfile&  m_profile;
    int32_t                m_ringSize;
    int32_t                m_numVertices;
    bool                   m_open;
    std::vector<uint16_t>& m_out;
};

}  // namespace

void RV3EntityLoftMeshGeometry::Clear() {
    vertexCount = ringCount = triangleCount = shadowTriangleCount = 0;
    positions.clear();
    normals.clear();
    binormals.clear();
    tangents.clear();
    texCoords.clear();
    indices.clear();
}

// The former geometry is dropped first, so a missing profile or path, a count of 0, short profile
// arrays or the exception all leave an empty mesh.
void RV3EntityLoftMeshGeometry::Build(const Settings& settings, const RV3PathSegment3D* path, float start,
                                      float end) {
    Clear();
    const RV3LoftProfile* profile = settings.profile;
    const int32_t         n       = settings.numVertices;
    if (!profile || !path || n <= 0) return;
    // The profile's arrays must cover every vertex the rings read.
    const size_t count = static_cast<size_t>(n);
    if (profile->vertices.size() < count || profile->texCoords.size() < count || profile->normals.size() < count)
        return;

    // Multiplied in 64 bits, as n times the segment count may pass the 32-bit range. For n = 4 and
    // two segments this is 48 entries, or 6 rings of 8: two per segment and two for caps.
    const int64_t capacity = int64_t{4} * n * (path->Count() + 1);
    std::vector<Ring> rings = PlaceRings(path, start, end);
    // Rings past the arrays' room are not placed.
    rings.resize(std::min<size_t>(rings.size(), static_cast<size_t>(capacity / (2 * n))));
    // Exactly 65536 vertices still pass, since the highest index is then 65535.
    if (static_cast<int64_t>(rings.size()) * 2 * n > kMaxVertices)
        RV3_THROW(RV3Exception, "Loft mesh needs more vertices than 16-bit indices can address.",
                  "RV3EntityLoftMeshGeometry.cpp");

    const size_t entries = static_cast<size_t>(capacity);
    positions.assign(entries, RV3Vector3D());
    normals.assign(entries, RV3Vector3D());
    binormals.assign(entries, RV3Vector3D());
    tangents.assign(entries, RV3Vector3D());
    texCoords.assign(entries, RV3Vector());
    RingWriter writer(settings, path, *this);
    for (const Ring& ring : rings) writer.Write(ring);
    ringCount = static_cast<int32_t>(rings.size());
    if (ringCount == 0) return;

    const bool partial = rings.front().mode == RingMode::StartCap;
    const int32_t R = ringCount;
    IndexWriter   out(*profile, n, settings.open, indices);
    if (partial) out.Cap(0, true);
    // Body faces join the two rings of each segment: rings 0-1, 2-3 ... of a
    // whole path, and 1-2, 3-4 ... behind the start cap of a partial one.
    const int32_t bodyStrips = partial ? (R - 1) / 2 : R / 2;
    for (int32_t s = 0; s < bodyStrips; ++s) {
        const int32_t a = 2 * s + (partial ? 1 : 0);
        out.Strip(a, a + 1, 1, 2);
    }
    if (partial) out.Cap(2 * n * (R - 1), false);
    // Taken between the two groups of triangles, this count marks where the shadow quads begin.
    const int32_t visible = out.Triangles();
    if (partial) {
        // Even gaps lie between rings at one place, such as a cap and the sides, and get quads all
        // round; odd gaps already have their faces and only gain the seams between doubled
        // vertices.
        for (int32_t r = 0; r + 1 < R; ++r) out.Strip(r, r + 1, 0, r % 2 == 0 ? 1 : 2);
    } else {
        // Here the even gaps are the sides, and the last ring is joined to the first. A closed
        // profile with n = 4 on one segment gets 8 visible triangles, then 8 for seams and 16 for
        // the strip back: 32 in all, 24 of them shadow.
        for (int32_t r = 0; r < R; ++r) out.Strip(r, (r + 1) % R, 0, r % 2 == 0 ? 2 : 1);
    }
    triangleCount       = out.Triangles();
    shadowTriangleCount = triangleCount - visible;
}
