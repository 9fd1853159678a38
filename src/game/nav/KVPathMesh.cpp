/*
 * Turns a chain of path segments into a flat triangle strip and draws it. Build walks the chain
 * once, gathers vertex pairs in a scratch array through VertexWriter, takes their colours from
 * ColourWalk, and copies the result into the vertex buffer as its last step. Draw needs that
 * buffer and the primitive count Build stored with it. Colour reads only go forward, so start
 * distances must not decrease along the chain.
 */
#include "game/nav/KVPathMesh.h"

#include <cmath>
#include <cstring>

#include "rv3/2d/RV3PathSegment.h"
#include "rv3/3d/shader/RV3Shader.h"
#include "rv3/3d/shader/RV3ShaderPass.h"
#include "rv3/core/RV3Vector.h"
#include "rv3/resources/RV3DynamicVBResource.h"
#include "rv3/resources/RV3ResourceManager.h"
#include "rv3/xml/RV3Color.h"

namespace {

// A body pair is only started while at most this many vertices are written,
// leaving room for the pair and the end piece.
constexpr uint32_t kLastPairStart = KVPathMesh::kMaxVertices - 4;

constexpr float kLeftU = 0.0f;
constexpr float kRightU = 0.125f;
constexpr float kBodyV = 0.375f;
constexpr float kApproachV = 0.5f;

// The colour along the path, read at distances that never decrease.
class ColourWalk {
public:
    explicit ColourWalk(const std::vector<KVPathColourKey>& keys) : m_keys(keys) {}

    // Consumes the keys up to x, then blends linearly from the last one passed to the next; beyond
    // the last key its colour holds. Consumed keys are not revisited, so x must not decrease. With
    // a first key of red 0 at distance 10, x = 5 gives f = 0.5 and red 0.5.
    uint32_t At(float x) {
        while (m_next < m_keys.size() && x >= m_keys[m_next].distance) {
            m_previous = m_keys[m_next];
            ++m_next;
        }
        if (m_next == m_keys.size() || m_previous.distance == m_keys[m_next].distance) return Pack(m_previous);
        const KVPathColourKey& to = m_keys[m_next];
        const float f = (x - m_previous.distance) / (to.distance - m_previous.distance);
        KVPathColourKey mixed;
        mixed.red = m_previous.red + f * (to.red - m_previous.red);
        mixed.green = m_previous.green + f * (to.green - m_previous.green);
        mixed.blue = m_previous.blue + f * (to.blue - m_previous.blue);
        mixed.alpha = m_previous.alpha + f * (to.alpha - m_previous.alpha);
        return Pack(mixed);
    }

private:
    static uint32_t Pack(const KVPathColourKey& c) { return ColourToARGB(c.red, c.green, c.blue, c.alpha); }

    const std::vector<KVPathColourKey>& m_keys;
    std::size_t                         m_next = 0;
    KVPathColourKey                     m_previous;  // white, opaque, at distance 0
};

class VertexWriter {
public:
    explicit VertexWriter(std::vector<KVPathMeshVertex>& out) : m_out(out) {}

    // Does no bounds check: m_out must already have its full size, and Build's limit on starting
    // pairs keeps the count within it.
    void Put(const RV3Vector& p, uint32_t colour, float u, float v) {
        m_out[m_count++] = KVPathMeshVertex{p.y, 0.0f, p.x, colour, u, v};
    }
    uint32_t Count() const { return m_count; }

private:
    std::vector<KVPathMeshVertex>& m_out;
    uint32_t                       m_count = 0;
};

RV3Vector Offset(const RV3Vector& p, const RV3Vector& t, float along, const RV3Vector& s, float across) {
    return RV3Vector(p.x + along * t.x + across * s.x, p.y + along * t.y + across * s.y);
}

}  // namespace

KVPathMesh::KVPathMesh(RV3App* application) : m_application(application) {}

KVPathMesh::~KVPathMesh() { Release(); }

// Nulling the pointer makes a second call do nothing, so the destructor may follow an explicit
// release.
void KVPathMesh::Release() {
    if (m_vertexBuffer) m_vertexBuffer->DecRef();
    m_vertexBuffer = nullptr;
}

bool KVPathMesh::EnsureBuffer() {
    if (!m_vertexBuffer) {
        RV3ResourceManager* resources = RV3ResourceManager::Instance();
        if (!resources) return false;
        m_vertexBuffer = resources->CreateDynamicVBResource(kVertexFormat, kMaxVertices, "Path Mesh");
    }
    // Cache is called on each use, not just after creation, because Build goes on to lock the
    // buffer.
    return m_vertexBuffer && m_vertexBuffer->Cache() && m_vertexBuffer->IsCached();
}

void KVPathMesh::Build(const RV3PathSegment* first, float startDistance, float width, int32_t endStyle,
                       const std::vector<KVPathColourKey>& keys) {
    if (!first || !EnsureBuffer()) return;
    if (first->LengthToEnd() == 0.0f) return;

    const float q = width / 2.0f;
    std::vector<KVPathMeshVertex> scratch(kMaxVertices);
    VertexWriter out(scratch);
    ColourWalk colour(keys);

    for (const RV3PathSegment* g = first; g; g = g->GetNext()) {
        const float length = g->GetLength();
        const float segStart = g->GetStartDistance();
        const float segEnd = segStart + length;
        if (!(length > 0.0f) || segEnd < startDistance) continue;
        const bool last = g->GetNext() == nullptr;

        RV3Vector sideAtStart;
        RV3Vector sideFurther;
        // The sides at the start and one unit on, or at the end if that is nearer, are compared: a
        // dot product under 0.99 means a turn of more than about 8 degrees.
        g->NormalAt(0.0f, sideAtStart);
        g->NormalAt(std::min(length, 1.0f), sideFurther);
        // An arc is sampled whatever its radius: over one unit a wide circle turns too little to
        // tell by its sides, and taken as straight a full ring would shrink to its two ends.
        const bool curved = g->GetSegmentType() == RV3PathSegment::Arc ||
                            sideAtStart.x * sideFurther.x + sideAtStart.y * sideFurther.y < 0.99f;
        // A curve is cut into at least sixteen steps, none longer than 0.25: length 2 steps by
        // 0.125, length 8 by 0.25. A straight segment needs no points in between, so one step
        // spans it.
        const float step = curved ? std::min(length / 16.0f, 0.25f) : length;

        const float d = std::max(startDistance, segStart);
        float n = 0.0f;
        if (out.Count() == 0) {
            RV3Vector p;
            RV3Vector t;
            RV3Vector s;
            g->PointAt(d - segStart, p);
            g->DirectionAt(d - segStart, t);
            g->NormalAt(d - segStart, s);
            const uint32_t c = colour.At(d);
            const float frontV = endStyle == 0 ? kBodyV : 0.0f;
            const float backV = endStyle == 0 ? kBodyV : 0.25f;
            out.Put(Offset(p, t, -q, s, q), c, kLeftU, frontV);
            out.Put(Offset(p, t, -q, s, -q), c, kRightU, frontV);
            out.Put(Offset(p, t, q, s, q), c, kLeftU, backV);
            out.Put(Offset(p, t, q, s, -q), c, kRightU, backV);
            // The first grid point beyond the start piece's reach.
            const float clear = d + 2.0f * width;
            // Body pairs keep to the step grid counted from the segment's start. With segStart 0,
            // d 0, width 1 and step 0.25, clear is 2, k starts at 9 and the first pair lies at
            // 2.25. The loop below corrects rounding that leaves grid at or before clear.
            float k = std::floor((clear - segStart) / step) + 1.0f;
            float grid = segStart + k * step;
            while (grid <= clear) grid = segStart + (++k) * step;
            n = std::min(grid, segEnd);
        } else {
            n = std::min(segStart + step, segEnd);
        }

        // Read once per segment, so all body pairs of a segment share the colour found at its
        // first one.
        const uint32_t bodyColour = colour.At(n);
        RV3Vector p;
        RV3Vector s;
        // Filled ahead of the loop because a full strip skips the loop, and the end piece still
        // needs p and s.
        g->PointAt(n - segStart, p);
        g->NormalAt(n - segStart, s);
        while (n <= segEnd && out.Count() <= kLastPairStart) {
            g->PointAt(n - segStart, p);
            g->NormalAt(n - segStart, s);
            const bool approaching = last && segEnd <= n + q;
            const float v = approaching ? kApproachV : kBodyV;
            out.Put(Offset(p, s, 0.0f, s, q), bodyColour, kLeftU, v);
            out.Put(Offset(p, s, 0.0f, s, -q), bodyColour, kRightU, v);
            if (last) {
                if (approaching) break;
                // Steps on the last segment are capped at q before its end; the first pair within
                // q of the end takes the approach row and closes the body.
                n = std::min(n + step, segEnd - q);
            } else {
                // Without this exit n would stay at segEnd and the same pair would be repeated
                // until the strip is full.
                if (std::fabs(n - segEnd) < 0.01f) break;
                n = std::min(n + step, segEnd);
            }
        }

        if (last) {
            RV3Vector t;
            g->DirectionAt(n - segStart, t);
            const uint32_t c = colour.At(n);
            const float v = endStyle == 1 ? 0.0f : endStyle == 2 ? 0.75f : kBodyV;
            out.Put(Offset(p, t, width, s, q), c, kLeftU, v);
            out.Put(Offset(p, t, width, s, -q), c, kRightU, v);
        }
    }

    if (out.Count() == 0) return;
    void* data = nullptr;
    // A failed lock keeps the old strip whole: its count must stay with it.
    if (!m_vertexBuffer->Lock(data) || !data) return;
    std::memcpy(data, scratch.data(), out.Count() * sizeof(KVPathMeshVertex));
    m_vertexBuffer->Unlock();
    const auto pairs = static_cast<int32_t>(out.Count() / 2);
    // A strip of V vertices holds V - 2 triangles: start piece, one body pair and end piece make 8
    // vertices, hence 6 primitives.
    m_primitiveCount = 2 * pairs - 2;
}

void KVPathMesh::Draw(RV3Shader* shader) {
    if (!m_vertexBuffer || m_primitiveCount == 0 || !shader) return;
    gfx9::Device* device = RV3ResourceManager::CurrentDevice();
    if (!device) return;
    device->SetFVF(kVertexFormat);
    m_vertexBuffer->SetStreamSource(0, sizeof(KVPathMeshVertex));
    // Format and stream are bound once; each pass then draws the same strip between its own Apply
    // and End.
    for (const auto& pass : shader->Passes()) {
        pass->Apply();
        device->DrawPrimitive(gfx9::D3DPT_TRIANGLESTRIP, 0, static_cast<uint32_t>(m_primitiveCount));
        pass->End();
    }
}
