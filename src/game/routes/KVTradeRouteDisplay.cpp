// What the world patches, the world scene and the maps know of a route's
// path: the patches it crosses with its stretch in each and its bounds, the
// ribbon laid along it, and the strategy map's row of dashes and dots.
//
// Every walk keeps a segment cursor and reads the points off the segment it
// stands on, so a path of any number of segments is walked once.
#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "game/routes/KVTradeRoute.h"
#include "game/world/KVPathSamples.h"
#include "game/world/KVTradeRoutePiece.h"
#include "game/world/KVWorldContext.h"
#include "game/world/KVWorldGround.h"
#include "game/world/KVWorldPatch.h"
#include "rv3/2d/RV3ArcSegment.h"
#include "rv3/2d/RV3LineSegment.h"
#include "rv3/2d/RV3PathSegment.h"
#include "rv3/3d/mesh/RV3EntityMeshType.h"
#include "rv3/3d/terrain/RV3TerrainEngine.h"
#include "rv3/core/RV3Exception.h"
#include "rv3/resources/RV3ResourceManager.h"
#include "rv3/resources/RV3SharedIBChunk.h"
#include "rv3/resources/RV3SharedVBChunk.h"

namespace {

constexpr float kFootprintStep = 1.0f;
constexpr float kBoundsMargin = 2.0f;
constexpr float kNoBound = 9.0e9f;

// The ribbon: half a unit wide, its texture repeating every 3.5 units of path,
// its curves sampled at most every quarter unit and at least eight times.
constexpr float kRibbonHalfWidth = 0.25f;
constexpr float kRibbonRepeat = 3.5f;
constexpr float kCurveStepMax = 0.25f;
constexpr float kCurveSteps = 8.0f;
constexpr float kColumn = 1.0f / 7.0f;
// Position (3 floats), texture coordinate and direction (2 floats each), one byte each in packed form.
constexpr uint32_t kRibbonSignature = 0x00464661u;
constexpr const char* kRibbonResourceName = "Trade Route";
// 16-bit indices reach this many vertices.
constexpr uint32_t kMaxRibbonVertices = 65536;

struct RibbonVertex {
    float x, y, z;
    float u, v;
    float dx, dy;
};
static_assert(sizeof(RibbonVertex) == 28);

// The end caps' cells (ua, va, ub, vb) by kind.
constexpr float kCapCells[5][4] = {
    {5 * kColumn, 0.0f, 6 * kColumn, 2 * kColumn},         {6 * kColumn, 0.0f, 1.0f, 2 * kColumn},
    {5 * kColumn, 2 * kColumn, 6 * kColumn, 4 * kColumn}, {6 * kColumn, 2 * kColumn, 1.0f, 4 * kColumn},
    {5 * kColumn, 4 * kColumn, 6 * kColumn, 6 * kColumn},
};

// Map markers: a dash or a dot, opaque black, from the strategy map's route cells.
constexpr uint32_t kMarkerColour = 0xff000000u;
constexpr float kMarkerGap = 0.8f;
struct MarkerKind {
    float halfLength, halfWidth, ua, va, ub, vb;
};
constexpr MarkerKind kMarkerKinds[2] = {
    {0.8f, 0.4f, 0.817f, 0.255f, 0.871f, 0.308f},  // dash
    {0.4f, 0.4f, 0.755f, 0.255f, 0.808f, 0.308f},  // dot
};
constexpr uint8_t kMarkerPatterns[4][12] = {
    {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
    {0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1},
    {0, 1, 1, 0, 1, 1, 0, 1, 1, 0, 1, 1},
    {0, 1, 1, 1, 0, 1, 1, 1, 0, 1, 1, 1},
};

// Moves the cursor on while its segment ends before d; null past the end.
const RV3PathSegment* Covering(const RV3PathSegment* segment, float d) {
    while (segment && d > segment->GetStartDistance() + segment->GetLength()) segment = segment->GetNext();
    return segment;
}

// Two vertices' fourteen floats, written as seven eight-byte words (on a little-endian machine
// the word's low half is the first float, as memory holds them).
void StorePairs(RibbonVertex* out, const float (&floats)[14]) {
    auto* bytes = reinterpret_cast<unsigned char*>(out);
    for (int i = 0; i < 7; ++i) {
        const uint64_t word = uint64_t{std::bit_cast<uint32_t>(floats[2 * i])} |
                              uint64_t{std::bit_cast<uint32_t>(floats[2 * i + 1])} << 32;
        std::memcpy(bytes + 8 * i, &word, sizeof word);
    }
}

// An arc's point and direction at its local distance d, from one sine and cosine of the angle
// there (the arc's own PointAt and DirectionAt take each twice): the direction is the radius
// turned a quarter toward the way the arc runs.
float ArcTurnSign(const RV3ArcSegment& arc) {
    return (arc.IsClockwise() ? -1.0f : 1.0f) * (arc.IsInvertedY() ? -1.0f : 1.0f);
}

void SampleArc(const RV3ArcSegment& arc, float d, RV3Vector& point, RV3Vector& direction) {
    const float radius = arc.GetRadius();
    const float turned = radius != 0.0f ? d / radius : 0.0f;
    const float angle = arc.IsClockwise() ? arc.GetStartAngle() - turned : arc.GetStartAngle() + turned;
    const float c = std::cos(angle), s = arc.IsInvertedY() ? -std::sin(angle) : std::sin(angle);
    const float sign = ArcTurnSign(arc);
    point = RV3Vector(arc.GetCentre().x + radius * c, arc.GetCentre().y + radius * s);
    direction = RV3Vector(-sign * s, sign * c);
}

// The point and direction at path distance d of the segment, whose own
// shape continues past its ends.
void Sample(const RV3PathSegment& segment, float d, RV3Vector& point, RV3Vector& direction) {
    const float local = d - segment.GetStartDistance();
    if (segment.GetSegmentType() == RV3PathSegment::Arc) {
        SampleArc(static_cast<const RV3ArcSegment&>(segment), local, point, direction);
        return;
    }
    segment.PointAt(local, point);
    segment.DirectionAt(local, direction);
}

// The ribbon, written straight into the locked chunks, sized from the path's
// estimate beforehand; vertices and indices go out through cursors into room
// checked for each segment. Should the room run out, the builder carries on in
// its staging, which stays between builds and only grows, and the chunks are
// made again at the size it found.
class RibbonBuilder {
public:
    // The room of the chunks: that many vertices and indices from each pointer.
    struct Room {
        RibbonVertex* vertices = nullptr;
        uint16_t*     indices = nullptr;
        std::size_t   vertexCount = 0;
        std::size_t   indexCount = 0;
    };

    RibbonBuilder(const RV3PathSegment& path, uint32_t kind, float curveStep, const Room& room)
        : m_path(path), m_kind(kind), m_curveStep(curveStep), m_uRibbon(static_cast<float>(kind) * kColumn),
          m_room(room), m_vertexOut(room.vertices), m_indexOut(room.indices) {
        Reserve(3);  // the start cap's two pairs and the first pair
    }

    static std::vector<RibbonVertex>& Vertices() {
        static std::vector<RibbonVertex> staging;
        return staging;
    }
    static std::vector<uint16_t>& Indices() {
        static std::vector<uint16_t> staging;
        return staging;
    }

    void Build() {
        const RV3PathSegment* segment = &m_path;
        float d = 0.0f;
        AddCap(segment, d, true);
        bool first = true;
        for (; segment; segment = segment->GetNext()) {
            if (first) {
                AddPair(*segment, d, false);
                first = false;
            }
            const float start = segment->GetStartDistance();
            const float length = segment->GetLength();
            const bool last = segment->GetNext() == nullptr;
            const float usable = last ? std::max(length - 1.0f, 0.0f) : length;
            // One look at the kind: the two the paths are mostly made of are handled here.
            const RV3PathSegment::RV3PathSegmentType type = segment->GetSegmentType();
            const bool arc = type == RV3PathSegment::Arc;
            const bool line = type == RV3PathSegment::Line;
            if (arc || (!line && segment->IsCurved())) {
                const float step = CurveStep(*segment);
                // The samples below, the end pair and the cap: one more for a step's rounding.
                if (step > 0.0f) Reserve(static_cast<std::size_t>(std::max(usable - (d - start), 0.0f) / step) + 4);
                if (arc) {
                    AddArcPairs(static_cast<const RV3ArcSegment&>(*segment), d - start, usable, step);
                } else {
                    for (float t = (d - start) + step; t < usable; t += step) AddPair(*segment, start + t, true);
                }
            } else {
                Reserve(4);
            }
            d = start + usable;
            if (usable > 0.0f) {
                if (usable == length && arc) {
                    AddArcEnd(static_cast<const RV3ArcSegment&>(*segment), d);
                } else if (usable == length && line && length > 0.0f) {
                    // A line's end and its one direction, as its own PointAt and DirectionAt give them.
                    const auto& straight = static_cast<const RV3LineSegment&>(*segment);
                    AddPairAt(straight.GetEnd(), straight.GetDirection(), d, true);
                } else {
                    AddPair(*segment, d, true);
                }
            }
            if (last) {
                AddCap(segment, d, false);
                break;
            }
        }
    }

    // The curve step of a segment: an eighth of its length, at most a
    // quarter unit, or the route's longer step when its mesh would not fit.
    float CurveStep(const RV3PathSegment& segment) const {
        if (m_curveStep > 0.0f) return m_curveStep;
        return std::min(segment.GetLength() / kCurveSteps, kCurveStepMax);
    }

    uint32_t VertexCount() const { return m_vertexCount; }
    uint32_t TriangleCount() const { return m_indexCount / 3; }
    // Whether the ribbon outgrew the chunks' room and was built in the staging.
    bool Spilled() const { return m_spilled; }
    const RibbonVertex* WrittenVertices() const { return m_vertexOut; }
    const uint16_t* WrittenIndices() const { return m_indexOut; }

    // The pairs beyond a path's estimate that a build reserves: the caps' four, and one more
    // that the last segment's reservation asks for.
    static constexpr std::size_t kExtraPairs = 5;

private:
    // Room for that many more pairs (two vertices and a quad's six indices each) past what is written.
    void Reserve(std::size_t pairs) {
        const std::size_t vertices = m_vertexCount + 2 * pairs, indices = m_indexCount + 6 * pairs;
        if (!m_spilled) {
            if (vertices <= m_room.vertexCount && indices <= m_room.indexCount) return;
            std::vector<RibbonVertex>& staging = Vertices();
            std::vector<uint16_t>& stagingIndices = Indices();
            staging.resize(std::max(staging.size(), std::size_t{m_vertexCount}));
            stagingIndices.resize(std::max(stagingIndices.size(), std::size_t{m_indexCount}));
            if (m_vertexCount) std::memcpy(staging.data(), m_vertexOut, m_vertexCount * sizeof(RibbonVertex));
            if (m_indexCount) std::memcpy(stagingIndices.data(), m_indexOut, m_indexCount * sizeof(uint16_t));
            m_spilled = true;
        }
        std::vector<RibbonVertex>& staging = Vertices();
        std::vector<uint16_t>& stagingIndices = Indices();
        if (staging.size() < vertices) staging.resize(std::max(vertices, 2 * staging.size()));
        if (stagingIndices.size() < indices) stagingIndices.resize(std::max(indices, 2 * stagingIndices.size()));
        m_vertexOut = staging.data();
        m_indexOut = stagingIndices.data();
    }
    void Push(const RV3Vector& p, const RV3Vector& side, const RV3Vector& direction, float u, float v) {
        m_vertexOut[m_vertexCount++] = {p.y + side.y, 0.0f, p.x + side.x, u, v, direction.x, direction.y};
    }
    // The quad of the four vertices from `first`: near pair, then far pair.
    void Quad(uint32_t first) {
        const auto i = static_cast<uint16_t>(first);
        uint16_t* out = m_indexOut + m_indexCount;
        out[0] = i;
        out[1] = static_cast<uint16_t>(i + 1);
        out[2] = static_cast<uint16_t>(i + 2);
        out[3] = static_cast<uint16_t>(i + 1);
        out[4] = static_cast<uint16_t>(i + 3);
        out[5] = static_cast<uint16_t>(i + 2);
        m_indexCount += 6;
    }
    // An arc's pairs at each curve step from local distance `from` on, while below `usable`:
    // the first point from the arc's angle there, each next one turned about the centre by the
    // step's angle, which spares the sine and cosine of every sample. The step's own sine and
    // cosine are kept for the next arc of the same turn (a route's bends are mostly alike).
    void AddArcPairs(const RV3ArcSegment& arc, float from, float usable, float step) {
        float t = from + step;
        const float radius = arc.GetRadius();
        if (!(t < usable) || radius <= 0.0f) return;
        const RV3Vector& centre = arc.GetCentre();
        const float sign = ArcTurnSign(arc);
        const float turn = sign * step / radius;
        if (turn != m_turn) {
            m_turn = turn;
            m_turnCos = std::cos(turn);
            m_turnSin = std::sin(turn);
        }
        const float c = m_turnCos, s = m_turnSin;
        // The unit radius toward the sample; the direction is it turned a quarter. From the arc's
        // start the first sample is one step on; elsewhere it is taken from its angle.
        float rx = 0.0f, ry = 0.0f, sx = 0.0f, sy = 0.0f;
        if (from == 0.0f && EndRadius(arc, arc.GetStart(), sx, sy)) {
            rx = sx * c - sy * s;
            ry = sx * s + sy * c;
        } else {
            RV3Vector p, direction;
            SampleArc(arc, t, p, direction);
            rx = (p.x - centre.x) / radius;
            ry = (p.y - centre.y) / radius;
        }
        const float base = arc.GetStartDistance();
        if (VertexCount() < 2) {  // no pair before to join: the first one alone
            AddPairAt(RV3Vector(centre.x + radius * rx, centre.y + radius * ry), RV3Vector(-sign * ry, sign * rx),
                      base + t, true);
            const float nx = rx * c - ry * s;
            ry = rx * s + ry * c;
            rx = nx;
            t += step;
        }
        // The hot loop: the cursors kept in locals, as stores through them could otherwise
        // be taken to change the builder's own fields.
        RibbonVertex* out = m_vertexOut + m_vertexCount;
        uint16_t* index = m_indexOut + m_indexCount;
        const auto at = static_cast<uint16_t>(m_vertexCount);
        const float u0 = m_uRibbon, u1 = m_uRibbon + kColumn;
        // The quad's six indices as two words (near, near + 1, at, near + 1) and (at + 1, at),
        // each index two more at every pair: no index reaches 65,536, so no lane carries.
        const uint64_t near = static_cast<uint16_t>(at - 2);
        uint64_t quad = near | (near + 1) << 16 | uint64_t{at} << 32 | (near + 1) << 48;
        uint32_t rest = static_cast<uint32_t>(at + 1) | static_cast<uint32_t>(at) << 16;
        for (; t < usable; t += step) {
            const float px = centre.x + radius * rx, py = centre.y + radius * ry;
            const float dx = -sign * ry, dy = sign * rx;
            const float sx = -dy * kRibbonHalfWidth, sy = dx * kRibbonHalfWidth;
            const float v = (base + t) * (1.0f / kRibbonRepeat);
            // The pair's fourteen floats and the quad's six indices go out two to a store: the
            // loop is bound by its stores, not its arithmetic.
            const float pair[14] = {py + sy, 0.0f, px + sx, u0, v, dx, dy, py - sy, 0.0f, px - sx, u1, v, dx, dy};
            StorePairs(out, pair);
            std::memcpy(index, &quad, sizeof quad);
            std::memcpy(index + 4, &rest, sizeof rest);
            quad += 0x0002000200020002u;
            rest += 0x00020002u;
            out += 2;
            index += 6;
            const float nx = rx * c - ry * s;
            ry = rx * s + ry * c;
            rx = nx;
        }
        m_vertexCount = static_cast<uint32_t>(out - m_vertexOut);
        m_indexCount = static_cast<uint32_t>(index - m_indexOut);
    }
    // The pair at an arc's end (path distance d), from its end point.
    void AddArcEnd(const RV3ArcSegment& arc, float d) {
        float rx = 0.0f, ry = 0.0f;
        if (!EndRadius(arc, arc.GetEnd(), rx, ry)) {
            AddPair(arc, d, true);
            return;
        }
        const float sign = ArcTurnSign(arc), radius = arc.GetRadius();
        AddPairAt(RV3Vector(arc.GetCentre().x + radius * rx, arc.GetCentre().y + radius * ry),
                  RV3Vector(-sign * ry, sign * rx), d, true);
    }
    // The unit radius toward one of the arc's end points, which lies where the arc's angle
    // there points (the point itself may stand off the circle). An arc measured with the y
    // axis flipped may keep its end points unflipped: it is sampled by its angle instead.
    static bool EndRadius(const RV3ArcSegment& arc, const RV3Vector& end, float& rx, float& ry) {
        if (arc.IsInvertedY() || !(arc.GetRadius() > 0.0f)) return false;
        const float x = end.x - arc.GetCentre().x, y = end.y - arc.GetCentre().y;
        const float length = std::sqrt(x * x + y * y);
        if (!(length > 0.0f)) return false;
        rx = x / length;
        ry = y / length;
        return true;
    }
    // A pair across the ribbon at path distance d, joined to the pair before it by a quad.
    void AddPair(const RV3PathSegment& segment, float d, bool joined) {
        RV3Vector p, direction;
        Sample(segment, d, p, direction);
        AddPairAt(p, direction, d, joined);
    }
    void AddPairAt(const RV3Vector& p, const RV3Vector& direction, float d, bool joined) {
        const RV3Vector side(-direction.y * kRibbonHalfWidth, direction.x * kRibbonHalfWidth);
        const uint32_t at = VertexCount();
        const float v = d * (1.0f / kRibbonRepeat);
        Push(p, side, direction, m_uRibbon, v);
        Push(p, RV3Vector(-side.x, -side.y), direction, m_uRibbon + kColumn, v);
        if (joined && at >= 2) Quad(at - 2);
    }
    // One cap quad at d: at the start it reaches from one unit into the path
    // back to the path's start, at the end from d one unit on. d grows by one
    // and the cursor moves past the segments that end by then.
    void AddCap(const RV3PathSegment*& segment, float& d, bool atStart) {
        const float* cell = kCapCells[m_kind];
        RV3Vector p, direction;
        if (atStart) {
            const RV3PathSegment* at = Covering(segment, d + 1.0f);
            Sample(at ? *at : *m_path.GetLast(), d + 1.0f, p, direction);
        } else {
            Sample(*segment, d, p, direction);
        }
        const RV3Vector q = atStart ? RV3Vector(p.x - direction.x, p.y - direction.y)
                                    : RV3Vector(p.x + direction.x, p.y + direction.y);
        const RV3Vector left(-direction.y * kRibbonHalfWidth, direction.x * kRibbonHalfWidth);
        const RV3Vector right(-left.x, -left.y);
        const RV3Vector& first = atStart ? right : left;
        const RV3Vector& second = atStart ? left : right;
        const uint32_t at = VertexCount();
        Push(p, first, direction, cell[0], cell[1]);
        Push(p, second, direction, cell[2], cell[1]);
        Push(q, first, direction, cell[0], cell[3]);
        Push(q, second, direction, cell[2], cell[3]);
        Quad(at);
        d += 1.0f;
        while (segment && segment->GetStartDistance() + segment->GetLength() <= d) segment = segment->GetNext();
    }

    const RV3PathSegment&      m_path;
    uint32_t                   m_kind;
    float                      m_curveStep;
    float                      m_uRibbon;
    Room                       m_room;
    RibbonVertex*              m_vertexOut = nullptr;
    uint16_t*                  m_indexOut = nullptr;
    uint32_t                   m_vertexCount = 0;
    uint32_t                   m_indexCount = 0;
    bool                       m_spilled = false;
    float                      m_turn = 0.0f;  // the last arc step's angle, its cosine and sine
    float                      m_turnCos = 1.0f;
    float                      m_turnSin = 0.0f;
};

// The pairs a path's ribbon takes at most with that curve step (0: each
// curve's own), and its curves' usable length and number.
struct RibbonEstimate {
    double   pairs = 0.0;
    double   curvedLength = 0.0;
    uint32_t curves = 0;
    uint32_t segments = 0;
};

RibbonEstimate EstimateRibbon(const RV3PathSegment& path) {
    RibbonEstimate estimate;
    estimate.pairs = 1.0;
    for (const RV3PathSegment* segment = &path; segment; segment = segment->GetNext()) {
        const bool last = segment->GetNext() == nullptr;
        const float usable = last ? std::max(segment->GetLength() - 1.0f, 0.0f) : segment->GetLength();
        ++estimate.segments;
        estimate.pairs += 1.0;
        if (!segment->IsCurved()) continue;
        const float step = std::min(segment->GetLength() / kCurveSteps, kCurveStepMax);
        if (step > 0.0f) estimate.pairs += std::ceil(usable / step);
        estimate.curvedLength += usable;
        ++estimate.curves;
    }
    return estimate;
}

}  // namespace

uint32_t KVTradeRoute::GetKindIndex() const { return m_water ? 4u : m_maxUpgradeLevel - std::min(m_upgradeLevel, m_maxUpgradeLevel); }

void KVTradeRoute::SetPath(std::unique_ptr<RV3PathSegment> path) {
    FreeRouteMesh();
    FreeMapMarkers();
    m_path = std::move(path);
    if (!m_path) {
        BuildPatchFootprint();
        return;
    }
    TakePathMeasures();
    BuildPatchFootprint();
    RestartThreatScan();
    BuildMapMarkers();
}

void KVTradeRoute::BuildPatchFootprint() {
    for (KVWorldPatch* patch : m_footprint)
        if (patch) patch->RemoveRoute(this);
    m_footprint.clear();
    m_pieces.clear();
    m_scanCursor = m_footprint.end();
    if (!m_path) return;
    const KVWorldContext* world = GetWorld();
    const RV3TerrainEngine* terrain = world ? world->Ground().GetTerrain() : nullptr;
    m_bounds = {kNoBound, kNoBound, -kNoBound, -kNoBound};
    KVWorldPatch* current = nullptr;
    uint32_t currentColumn = 0, currentRow = 0;
    float stretchStart = 0.0f;
    const RV3PathSegment* segment = m_path.get();
    const RV3PathSegment* passed = segment;
    const auto close = [&](float end) {
        auto piece = std::make_unique<KVTradeRoutePiece>();
        piece->route = m_selfRef;
        piece->patch = current;
        piece->start = stretchStart;
        piece->end = end;
        piece->segment = const_cast<RV3PathSegment*>(passed);
        m_pieces.push_back(piece.get());
        current->routePieces.push_back(std::move(piece));
        m_footprint.push_back(current);
    };
    KVForEachPathSample(0.0f, m_length, kFootprintStep, [&](float d) {
        segment = Covering(segment, d);
        if (!segment) return false;
        passed = segment;
        RV3Vector p;
        segment->PointAt(d - segment->GetStartDistance(), p);
        m_bounds[0] = std::min(m_bounds[0], p.x);
        m_bounds[1] = std::min(m_bounds[1], p.y);
        m_bounds[2] = std::max(m_bounds[2], p.x);
        m_bounds[3] = std::max(m_bounds[3], p.y);
        if (!terrain) return true;
        uint32_t column = 0, row = 0;
        terrain->WorldToPatch(p.x, p.y, column, row);
        if (current && column == currentColumn && row == currentRow) return true;
        if (current) close(d);
        stretchStart = d;
        currentColumn = column;
        currentRow = row;
        current = world->Ground().GetWorldPatch(column, row);
        return true;
    });
    if (current) close(m_length);
    m_bounds[0] -= kBoundsMargin;
    m_bounds[1] -= kBoundsMargin;
    m_bounds[2] += kBoundsMargin;
    m_bounds[3] += kBoundsMargin;
    m_strategyMapBounds = m_bounds;
}

void KVTradeRoute::BuildRouteMesh() {
    if (!m_path) return;
    const RV3SharedVBChunk* vertices = m_routeStreams.empty() ? nullptr : m_routeStreams.front().chunk;
    if (vertices && vertices->IsCached() && m_routeIndexChunk && m_routeIndexChunk->IsCached()) return;
    FreeRouteMesh();

    // A long winding path would pass what 16-bit indices reach: all its
    // curves then take one longer step, so that the whole ribbon fits.
    const RibbonEstimate estimate = EstimateRibbon(*m_path);
    float curveStep = 0.0f;
    const double pairLimit = (kMaxRibbonVertices - 8) / 2.0;
    if (estimate.pairs > pairLimit) {
        const double room = pairLimit - 1.0 - estimate.segments - estimate.curves;
        if (room <= 0.0) return;  // too many segments for any ribbon
        curveStep = static_cast<float>(estimate.curvedLength / room * 1.01);
    }
    RV3ResourceManager* resources = RV3ResourceManager::Instance();
    if (!resources) return;
    RibbonBuilder::Room room;
    // Both chunks made for that many vertices and indices and locked. A lock
    // that fails takes the whole ribbon back: the chunks would otherwise pass
    // as valid with nothing in them, and the next collection builds it again.
    const auto open = [&](std::size_t vertexRoom, std::size_t indexRoom) {
        const auto bytes = static_cast<uint32_t>(vertexRoom * sizeof(RibbonVertex));
        RV3ShaderMeshStream stream;
        stream.signature = {kRibbonSignature};
        stream.chunk = resources->CreateSharedVBChunkBySize(bytes, kRibbonResourceName);
        if (!stream.chunk) return false;
        m_routeStreams.push_back(stream);
        void* data = nullptr;
        bool locked = false;
        try {
            locked = stream.chunk->Lock(data) && data;
        } catch (const RV3Exception&) {
            // The shared buffer raises when the device refuses the lock; the
            // ribbon waits for the next frame like any other failed lock.
            locked = false;
        }
        if (!locked) {
            FreeRouteMesh();
            return false;
        }
        if (stream.chunk->GetSize() < bytes) {
            stream.chunk->Unlock();
            FreeRouteMesh();
            RV3_THROW(RV3Exception, std::string("Error attempting to write beyond vertex buffer size."), "KVTradeRoute");
        }
        m_routeIndexChunk = resources->CreateSharedIBChunk(static_cast<uint32_t>(indexRoom), kRibbonResourceName);
        void* indexData = nullptr;
        if (!m_routeIndexChunk || !m_routeIndexChunk->Lock(indexData) || !indexData) {
            stream.chunk->Unlock();
            FreeRouteMesh();
            return false;
        }
        room = {static_cast<RibbonVertex*>(data), static_cast<uint16_t*>(indexData), vertexRoom, indexRoom};
        return true;
    };
    const auto unlock = [&] {
        m_routeStreams.front().chunk->Unlock();
        m_routeIndexChunk->Unlock();
    };

    const std::size_t pairs = static_cast<std::size_t>(std::min(estimate.pairs, pairLimit)) + RibbonBuilder::kExtraPairs;
    if (!open(2 * pairs, 6 * pairs)) return;
    RibbonBuilder builder(*m_path, GetKindIndex(), curveStep, room);
    builder.Build();
    const uint32_t vertexCount = builder.VertexCount();
    const std::size_t indexCount = 3 * std::size_t{builder.TriangleCount()};
    const bool fits = vertexCount <= kMaxRibbonVertices && vertexCount > 0 && indexCount > 0;
    if (builder.Spilled()) {
        // The estimate fell short: the chunks are made again at the size found.
        unlock();
        FreeRouteMesh();
        if (!fits || !open(vertexCount, indexCount)) return;
        std::memcpy(room.vertices, builder.WrittenVertices(), vertexCount * sizeof(RibbonVertex));
        std::memcpy(room.indices, builder.WrittenIndices(), indexCount * sizeof(uint16_t));
    }
    unlock();
    if (!fits) {
        FreeRouteMesh();
        return;
    }
    m_routeVertexCount = vertexCount;
    m_routeTriangleCount = builder.TriangleCount();
}

void KVTradeRoute::ReleaseRenderCache() {
    KVCmdObject::ReleaseRenderCache();
    // A route marked drawn this frame or the last keeps its ribbon.
    if (GetDrawState() != 1 && GetDrawState() != 2) FreeRouteMesh();
}

void KVTradeRoute::BuildMapMarkers() {
    if (!m_strategyMapQuads.empty() || !m_path) return;
    const uint8_t* pattern = kMarkerPatterns[m_water ? 0u : std::min(GetKindIndex(), 3u)];
    const float limit = m_length - 2.0f;
    const auto capacity = static_cast<std::size_t>(std::floor(std::max(limit, 0.0f)));
    if (capacity == 0) return;
    m_strategyMapQuads.reserve(6 * capacity);
    const RV3PathSegment* segment = m_path.get();
    uint32_t c = 0;
    float h = 1.0f;
    if (limit > 1.0f) do {
            segment = Covering(segment, h);
            if (!segment || m_strategyMapQuads.size() >= 6 * capacity) break;
            const MarkerKind& kind = kMarkerKinds[pattern[c]];
            RV3Vector p, d;
            Sample(*segment, h, p, d);
            const RV3Vector along(d.x * kind.halfLength, d.y * kind.halfLength);
            const RV3Vector side(-d.y * kind.halfWidth, d.x * kind.halfWidth);
            const auto corner = [&](float a, float s, float u, float v) {
                const float x = p.x + a * along.x + s * side.x, y = p.y + a * along.y + s * side.y;
                return KVMapObjectVertex{y, 0.0f, x, kMarkerColour, u, v};
            };
            const KVMapObjectVertex A = corner(1.0f, 1.0f, kind.ua, kind.va);
            const KVMapObjectVertex B = corner(1.0f, -1.0f, kind.ub, kind.va);
            const KVMapObjectVertex C = corner(-1.0f, 1.0f, kind.ua, kind.vb);
            const KVMapObjectVertex E = corner(-1.0f, -1.0f, kind.ub, kind.vb);
            m_strategyMapQuads.insert(m_strategyMapQuads.end(), {A, B, C, B, E, C});
            c = (c + 1) % 12;
            h += kind.halfLength + kMarkerGap + kMarkerKinds[pattern[c]].halfLength;
        } while (h < limit);
    m_strategyMapBounds = m_bounds;
}

void KVTradeRoute::FreeMapMarkers() {
    m_strategyMapQuads.clear();
    m_strategyMapQuads.shrink_to_fit();
}
