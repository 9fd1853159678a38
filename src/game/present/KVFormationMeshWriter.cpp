/*
 * Lays out flat, textured ground meshes for formations, groups and drop places in buffers that the
 * caller owns. The brigade's Build methods pick the slot, colour and spacing, wrap the brigade in
 * a geometry object and pass both to a Write function. That function asks the geometry for ground
 * points, writes rows of vertices and then joins neighbouring rows with bands of quads. Room must
 * be tested before each block, because the writing calls themselves check nothing. Cursors and
 * rooms are shared by reference, so the caller's values move on as the mesh grows.
 */
#include "game/present/KVFormationMeshWriter.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "game/brigades/KVBrigade.h"
#include "game/brigades/KVFormationManager.h"
#include "game/brigades/KVFormations.h"
#include "game/nav/KVNavigationHost.h"
#include "game/world/KVWorldContext.h"
#include "game/world/KVWorldGround.h"
#include "rv3/3d/terrain/RV3TerrainEngine.h"
#include "rv3/2d/RV3VectorOps.h"

using namespace rv3geom;

namespace {

constexpr uint32_t kLastVertexNumber = 0xFFFF;
constexpr uint32_t kWhiteRgb            = 0xFFFFFF;
constexpr uint32_t kOpaqueYellow     = 0xFFFFFF00;

// Texture columns of a frame's four edges: outer line, inner line, inner line, outer line.
constexpr std::array<float, 4> kFrameU = {0.0f, 0.0234375f, 0.0390625f, 0.0625f};

// The alpha goes into the top byte, so rgb must leave that byte clear: 196 with white gives
// 0xC4FFFFFF.
uint32_t StyleColour(const KVOutlineStyle& style, uint32_t rgb) { return (style.alpha << 24) | rgb; }

// The place markers of the outline: a square of side 0.2 per unit place,
// turned by the place's own facing within the formation's.
bool WriteOutlineMarkers(KVMeshWriter& out, const KVFormationGeometry& geometry, const KVEntityFormation& formation,
                         uint32_t colour) {
    for (const KVEntityFormation::FormationPos& place : formation.GetPositions()) {
        // Both rooms are tested before anything of the marker is written, so a full buffer ends
        // the list after a whole marker and never leaves vertices without their quad.
        if (!out.HasVertexRoom(4) || !out.HasIndexRoom(6)) return false;
        const RV3Vector p  = geometry.Position(place.offset.y, place.offset.x);
        const RV3Vector d  = geometry.Facing(place.offset.y, place.offset.x);
        // k1 and k2 are a tenth of the cross and dot products of the two directions. With both at
        // (0, 1), k1 is 0 and k2 is 0.1, which puts the corners at 0.1 to either side of p on both
        // axes.
        const float     k1 = 0.1f * (place.dir.y * d.x - place.dir.x * d.y);
        const float     k2 = 0.1f * (place.dir.x * d.x + place.dir.y * d.y);
        const uint32_t  m  = out.NextVertex();
        // Ground points (a, b) of the corners, written as x = b, z = a.
        out.Vertex({p.x + k1 + k2, p.y - k1 + k2}, colour, 0.0f, 0.875f);
        out.Vertex({p.x + k1 - k2, p.y + k1 + k2}, colour, 0.0625f, 0.875f);
        out.Vertex({p.x - k1 + k2, p.y - k1 - k2}, colour, 0.0f, 1.0f);
        out.Vertex({p.x - k1 - k2, p.y + k1 - k2}, colour, 0.0625f, 1.0f);
        out.Quad(m, m + 1, m + 2, m + 3);
    }
    return true;
}

// The ribbon's unit markers: a square of half side 0.1 along each place's
// direction, taken into world terms by the formation's facing there.
bool WriteRibbonMarkers(KVMeshWriter& out, const KVFormationGeometry& geometry, const KVEntityFormation& formation,
                        uint32_t colour) {
    for (const KVEntityFormation::FormationPos& place : formation.GetPositions()) {
        if (!out.HasVertexRoom(4) || !out.HasIndexRoom(6)) return false;
        const RV3Vector p = geometry.Position(place.offset.y, place.offset.x);
        const RV3Vector f = geometry.Facing(place.offset.y, place.offset.x);
        // The place's direction is local: its y counts along the formation's facing and its x
        // along Left of it. A unit direction gives d a length of 0.1, and s is the same length at
        // a right angle, so the four sums below are the corners of the square.
        const RV3Vector d = 0.1f * (place.dir.y * f + place.dir.x * Left(f));
        const RV3Vector s = Left(d);
        const uint32_t  m = out.NextVertex();
        out.Vertex(p + d - s, colour, 0.0f, 0.875f);
        out.Vertex(p + d + s, colour, 0.0625f, 0.875f);
        out.Vertex(p - d - s, colour, 0.0f, 1.0f);
        out.Vertex(p - d + s, colour, 0.0625f, 1.0f);
        out.Quad(m, m + 1, m + 2, m + 3);
    }
    return true;
}

}  // namespace

bool KVMeshWriter::HasVertexRoom(uint32_t n, uint32_t spare) const {
    // The first test keeps the unsigned subtraction in the second from wrapping when fewer than n
    // vertices are left.
    if (m_vertexRoom < n || m_vertexRoom - n < spare) return false;
    // The block's last number is m_nextVertex + n - 1. From 65,533 three vertices still fit,
    // ending at 65,535, and four do not. An empty block is let through first, since n - 1 would
    // wrap for it.
    return n == 0 || (m_nextVertex <= kLastVertexNumber && kLastVertexNumber - m_nextVertex >= n - 1);
}

// Needs a HasVertexRoom that answered true, as neither the cursor nor the room is checked here.
// Ground y becomes mesh x, ground x becomes mesh z, and the height is 0. The vertex number is the
// writer's own copy, unlike the cursor and the room, so a caller that builds several meshes has to
// work out the next first number itself.
void KVMeshWriter::Vertex(const RV3Vector& ground, uint32_t colour, float u, float v) {
    *m_vertexCursor++ = KVMeshVertex{ground.y, 0.0f, ground.x, colour, u, v};
    --m_vertexRoom;
    ++m_nextVertex;
}

// Both triangles share the edge B-C and wind the same way. The caller must have tested for six
// indices, or the unsigned room would wrap; narrowing to 16 bits loses nothing for numbers that
// HasVertexRoom let through.
void KVMeshWriter::Quad(uint32_t a, uint32_t b, uint32_t c, uint32_t d) {
    const uint16_t triangles[6] = {static_cast<uint16_t>(a), static_cast<uint16_t>(b), static_cast<uint16_t>(c),
                                   static_cast<uint16_t>(b), static_cast<uint16_t>(d), static_cast<uint16_t>(c)};
    m_indexCursor = std::copy(std::begin(triangles), std::end(triangles), m_indexCursor);
    m_indexRoom -= 6;
}

// Takes 6 x (columns - 1) indices, which the caller tests for beforehand. With first = 8 and four
// columns the quads are (8, 9, 12, 13), (9, 10, 13, 14) and (10, 11, 14, 15), so the second row
// must follow the first directly in the numbering.
void KVMeshWriter::Band(uint32_t first, uint32_t columns) {
    for (uint32_t j = 0; j + 1 < columns; ++j)
        Quad(first + j, first + j + 1, first + j + columns, first + j + columns + 1);
}

KVOutlineStyle GetOutlineStyle(int32_t style) {
    static constexpr std::array<KVOutlineStyle, 4> kStyles = {{
        {196, 0.0f, 0.75f},
        {255, 0.0f, 0.75f},
        {196, 0.0625f, 0.875f},
        {255, 0.0625f, 0.875f},
    }};
    // Masking the two low bits also keeps a negative style inside the table: 5 gives entry 1 and
    // -1 gives entry 3.
    return kStyles[static_cast<std::size_t>(style & 3)];
}

// Adds only the points strictly between p and q; the ends are the caller's to add. Handling the
// left half, then the midpoint, then the right half keeps the columns in ascending order when p is
// below q, which the bands rely on.
void SubdivideOutlineRow(std::vector<float>& columns, float p, const RV3Vector& dirP, float q,
                         const RV3Vector& dirQ, const KVFormationGeometry& geometry) {
    // The distance test bounds the recursion even where the direction jumps: a span of 2 is down
    // to about 0.0078 after eight halvings. For unit directions a dot product of 0.99 is a turn of
    // roughly 8 degrees.
    if (std::fabs(p - q) < 0.01f || Dot(dirP, dirQ) >= 0.99f) return;
    const float     m    = (p + q) / 2.0f;
    const RV3Vector dirM = geometry.Side(0.0f, m);
    SubdivideOutlineRow(columns, p, dirP, m, dirM, geometry);
    columns.push_back(m);
    SubdivideOutlineRow(columns, m, dirM, q, dirQ, geometry);
}

bool WriteFormationOutline(KVMeshWriter& out, const KVFormationGeometry& geometry,
                           const KVEntityFormation& formation, bool markers, int32_t style) {
    const KVOutlineStyle look   = GetOutlineStyle(style);
    const uint32_t       colour = StyleColour(look, kWhiteRgb);
    const float          w      = formation.GetWidth();
    const float          l      = formation.GetLength();
    // A quarter of the width at most, so that the inner lines of a narrow formation cannot cross:
    // a width of 0.2 gives an inset of 0.05 and inner lines at -0.05 and 0.05.
    const float          inset  = std::min(w / 4.0f, 0.1f);

    const float left = -w / 2.0f + inset, right = w / 2.0f - inset;
    // Each inner offset is entered twice. The outermost copy is pushed out to the edge when the
    // vertices are written, while the other stays as the inner line. A row that does not turn
    // therefore ends up with four columns.
    std::vector<float> columns = {left, left};
    SubdivideOutlineRow(columns, left, geometry.Side(0.0f, left), right, geometry.Side(0.0f, right), geometry);
    columns.push_back(right);
    columns.push_back(right);
    const uint32_t n = static_cast<uint32_t>(columns.size());

    // Forward falls from the front edge to the back: a length of 2 with an inset of 0.1 gives 0,
    // -0.1, -1.9 and -2.
    const std::array<float, 4> rowForward = {0.0f, -inset, inset - l, -l};
    const std::array<float, 4> rowV = {look.v, look.v + 0.046875f, look.v + 0.125f - 0.046875f, look.v + 0.125f};
    const uint32_t             first = out.NextVertex();
    for (std::size_t r = 0; r < rowForward.size(); ++r) {
        if (!out.HasVertexRoom(n, 1)) return false;
        for (uint32_t j = 0; j < n; ++j) {
            const float s = columns[j];
            RV3Vector   p = geometry.Position(rowForward[r], s);
            // The outer columns reach out by the inset, so the frame's corners lie at +-w/2.
            if (j == 0) p = p - inset * geometry.Side(0.0f, s);
            else if (j == n - 1) p = p + inset * geometry.Side(0.0f, s);
            // Columns added by the subdivision all take the middle between the two inner lines'
            // texture columns, so they show the frame's inside and not its border.
            float u = look.u + 0.03125f;
            if (j == 0) u = look.u + kFrameU[0];
            else if (j == 1) u = look.u + kFrameU[1];
            else if (j == n - 2) u = look.u + kFrameU[2];
            else if (j == n - 1) u = look.u + kFrameU[3];
            out.Vertex(p, colour, u, rowV[r]);
        }
    }
    // The row starts are n apart, so band 0 joins rows 0 and 1, and so on. If room ends here, the
    // vertices already written stay counted in the caller's cursor and room.
    for (uint32_t band = 0; band < 3; ++band) {
        if (!out.HasIndexRoom(6 * (n - 1))) return false;
        out.Band(first + band * n, n);
    }
    // Markers come last and take the frame's colour; their result decides the answer, so a frame
    // without room for its markers counts as a failed build.
    return !markers || WriteOutlineMarkers(out, geometry, formation, colour);
}

bool WriteFormationMarker(KVMeshWriter& out, const KVFormationGeometry& geometry,
                          const KVEntityFormation& formation, uint32_t colour, int32_t style, float forward,
                          float lateral, float step, bool unitMarkers) {
    const KVOutlineStyle look   = GetOutlineStyle(style);
    const float          width  = formation.GetWidth();
    const float          length = formation.GetLength();
    const float          border = std::min(0.25f * width, 0.1f);

    // Each cross-section at depth x: four points across the width at the
    // frame's texture columns.
    uint32_t   sections = 0;
    const auto section  = [&](float x, float v) {
        if (!out.HasVertexRoom(4)) return false;
        // Depth x is measured backwards from the formation's front. The clamp keeps a section from
        // going past the back edge, for instance when the border is deeper than the whole
        // formation.
        const float     d = forward - formation.GetFrontOffset() - std::min(x, length);
        const RV3Vector c = geometry.Position(d, lateral);
        const RV3Vector s = geometry.Side(d, lateral);
        const std::array<float, 4> across = {-width / 2.0f, -width / 2.0f + border, width / 2.0f - border,
                                             width / 2.0f};
        for (std::size_t t = 0; t < across.size(); ++t) out.Vertex(c + across[t] * s, colour, look.u + kFrameU[t], v);
        // Counted because the number of middle sections depends on the step, and the bands below
        // need to know how many rows there are.
        ++sections;
        return true;
    };

    const uint32_t first = out.NextVertex();
    if (!section(0.0f, look.v) || !section(border, look.v + 0.046875f)) return false;
    // A step of 0 or less (no row space, no terrain) would never reach the
    // far border: the ribbon then has no middle sections.
    if (step > 0.0f) {
        // Middle sections stop before the far border. With a length of 3, a border of 0.1 and a
        // step of 0.5 they lie at 0.6, 1.1, 1.6, 2.1 and 2.6; with the two at each end that makes
        // nine sections and eight bands.
        for (float x = border; x + step <= length - border; x += step)
            if (!section(x + step, look.v + 0.0625f)) return false;
    }
    if (!section(length - border, look.v + 0.078125f) || !section(length, look.v + 0.125f)) return false;

    for (uint32_t band = 0; band + 1 < sections; ++band) {
        // Four columns make three quads, hence 18 indices for each band.
        if (!out.HasIndexRoom(18)) return false;
        out.Band(first + band * 4, 4);
    }
    return !unitMarkers || WriteRibbonMarkers(out, geometry, formation, colour);
}

bool WriteGroupOutline(KVMeshWriter& out, const KVFormationGeometry& leader, const KVGroupExtent& extent,
                       int32_t style) {
    const KVOutlineStyle look   = GetOutlineStyle(style);
    const uint32_t       colour = StyleColour(look, kWhiteRgb);
    const bool           hollow = (style & 3) >= 2;
    // The border lies outside the extent: 0.2 is added at each side here, and at front and back by
    // the first and last rows.
    const std::array<float, 4> across = {extent.left - 0.2f, extent.left, extent.right, extent.right + 0.2f};

    uint32_t   rows = 0;
    // The side direction is taken once, at the row's centre, so each row is a straight line across
    // the group even where the formation turns.
    const auto row  = [&](float f, float v) {
        if (!out.HasVertexRoom(4)) return false;
        const RV3Vector p    = leader.Position(f, 0.0f);
        const RV3Vector side = leader.Side(f, 0.0f);
        for (std::size_t c = 0; c < across.size(); ++c)
            out.Vertex(p + across[c] * side, colour, look.u + kFrameU[c], v);
        ++rows;
        return true;
    };

    const uint32_t first = out.NextVertex();
    if (!row(extent.front + 0.2f, look.v) || !row(extent.front, look.v + 0.046875f)) return false;
    // Steps back by 0.5 while that does not pass the back edge, so front has to be the larger
    // number. From 0 to -1.2 this adds rows at -0.5 and -1.0; with the two rows before and the two
    // after there are six.
    for (float f = extent.front; !(f - 0.5f < extent.back);) {
        f -= 0.5f;
        if (!row(f, look.v + 0.0625f)) return false;
    }
    if (!row(extent.back, look.v + 0.125f - 0.046875f) || !row(extent.back - 0.2f, look.v + 0.125f)) return false;

    for (uint32_t band = 0; band + 1 < rows; ++band) {
        if (!out.HasIndexRoom(18)) return false;
        const uint32_t a = first + band * 4;
        // The first and last bands are always filled, since they form the front and back borders.
        // In the bands between, a hollow style writes only the two outer quads and leaves out the
        // one from a + 1 to a + 2. Of six rows, bands 0 and 4 are full and bands 1 to 3 are open.
        if (hollow && band != 0 && band + 2 != rows) {
            out.Quad(a, a + 1, a + 4, a + 5);
            out.Quad(a + 2, a + 3, a + 6, a + 7);
        } else {
            out.Band(a, 4);
        }
    }
    return true;
}

bool WriteDropStrip(KVMeshWriter& out, const KVDropStrip& strip) {
    static constexpr std::array<float, 3> kColumnU = {0.125f, 0.1875f, 0.125f};
    static constexpr std::array<float, 4> kRowV    = {0.875f, 0.9340938f, 0.9419063f, 1.0f};
    // The tables hold three columns and a band needs at least two, so any other count is brought
    // into that range.
    const uint32_t n = std::clamp<uint32_t>(strip.columnCount, 2, 3);
    // All four rows are tested at once, 8 or 12 vertices, so a strip that does not fit leaves no
    // vertices behind.
    if (!out.HasVertexRoom(4 * n)) return false;
    const uint32_t first = out.NextVertex();
    for (std::size_t r = 0; r < kRowV.size(); ++r)
        for (uint32_t c = 0; c < n; ++c)
            out.Vertex(strip.origin + strip.columns[c] * strip.columnAxis + strip.rows[r] * strip.rowAxis,
                       kOpaqueYellow, kColumnU[c], kRowV[r]);
    for (uint32_t band = 0; band < 3; ++band) {
        if (!out.HasIndexRoom(6 * (n - 1))) return false;
        out.Band(first + band * n, n);
    }
    return true;
}

namespace formationmesh {

// A brigade's formation slot as mesh geometry.
class SlotGeometry : public KVFormationGeometry {
public:
    // Keeps the brigade by reference and origin and facing as plain pointers, so all of them must
    // outlive the object. It is meant to live on the stack for a single build. Null pointers are
    // handed on to the brigade as they are.
    SlotGeometry(const KVBrigade& brigade, int32_t kind, int32_t layer, const RV3Vector* origin,
                 const RV3Vector* facing)
        : m_brigade(brigade), m_kind(kind), m_layer(layer), m_origin(origin), m_facing(facing) {}
    RV3Vector Position(float forward, float lateral) const override {
        return m_brigade.GetFormationPosition(m_kind, m_layer, forward, lateral, m_origin, m_facing);
    }
    RV3Vector Facing(float forward, float lateral) const override {
        return m_brigade.GetFormationFacing(m_kind, m_layer, forward, lateral, m_facing);
    }
    RV3Vector Side(float forward, float lateral) const override {
        return m_brigade.GetFormationSide(m_kind, m_layer, forward, lateral, m_facing);
    }

private:
    const KVBrigade& m_brigade;
    int32_t          m_kind;
    int32_t          m_layer;
    const RV3Vector* m_origin;
    const RV3Vector* m_facing;
};

// Followers place their frames from the leader's current anchor while a
// mesh is built; the flag is put back however the build ends.
class FollowLeaderWhileBuilding {
public:
    // Saves the old value instead of assuming false, so a build nested in another leaves the flag
    // set for the outer one. Copying is deleted because a second destructor would write the flag
    // again.
    explicit FollowLeaderWhileBuilding(bool& flag) : m_flag(flag), m_saved(flag) { m_flag = true; }
    ~FollowLeaderWhileBuilding() { m_flag = m_saved; }
    FollowLeaderWhileBuilding(const FollowLeaderWhileBuilding&) = delete;
    FollowLeaderWhileBuilding& operator=(const FollowLeaderWhileBuilding&) = delete;

private:
    bool& m_flag;
    bool  m_saved;
};

}  // namespace formationmesh

bool KVBrigade::BuildFormationOutline(KVMeshVertex*& vertexCursor, uint32_t& vertexRoom, uint16_t*& indexCursor,
                                      uint32_t firstVertex, uint32_t& indexRoom, int32_t slot, int32_t layer,
                                      bool markers, int32_t style, const RV3Vector* origin,
                                      const RV3Vector* facing) {
    // A dummy counts as built though nothing is written, whereas a slot without a formation
    // answers false. The buffers are untouched in both cases.
    if (m_dummy) return true;
    const KVEntityFormation* formation = m_group.links.GetFormation(slot);
    if (!formation) return false;
    // Must stay alive until the writing is done: the geometry asks the brigade for each point
    // during the write, not when it is constructed.
    formationmesh::FollowLeaderWhileBuilding follow(m_group.targetFollowsLeader);
    KVMeshWriter out(vertexCursor, vertexRoom, indexCursor, firstVertex, indexRoom);
    const formationmesh::SlotGeometry geometry(*this, slot, layer, origin, facing);
    return WriteFormationOutline(out, geometry, *formation, markers, style);
}

bool KVBrigade::BuildFormationMarker(KVMeshVertex*& vertexCursor, uint32_t& vertexRoom, uint16_t*& indexCursor,
                                     uint32_t firstVertex, uint32_t& indexRoom, int32_t slot, int32_t layer,
                                     bool unitMarkers, int32_t style, float forward, float lateral,
                                     const RV3Vector* origin, const RV3Vector* facing) {
    if (m_dummy) return true;
    KVEntityFormation* formation = m_group.links.GetFormation(slot);
    if (!formation) return false;
    formationmesh::FollowLeaderWhileBuilding follow(m_group.targetFollowsLeader);
    const formationmesh::SlotGeometry geometry(*this, slot, layer, origin, facing);

    // Stays false when there is no navigation host, so the ribbon is then white. A blocked
    // footprint turns it red at the style's own alpha, for example 0xC4FF0000 for style 0.
    bool blocked = false;
    if (const KVNavigationHost* navigation = GetNavigation())
        blocked = formation->IsFootprintBlocked(*navigation, geometry.Position(forward, lateral),
                                                geometry.Facing(forward, lateral));
    const uint32_t colour = (GetOutlineStyle(style).alpha << 24) | (blocked ? 0xFF0000u : 0xFFFFFFu);

    // The row spacing, but no more than two terrain spacings where a terrain exists: rows 3 apart
    // on a terrain spacing of 1 give sections every 2.
    float step = formation->GetRowSpace();
    if (const KVWorldContext* world = GetWorld())
        if (const RV3TerrainEngine* terrain = world->Ground().GetTerrain()) step = std::min(2.0f * terrain->spacing, step);

    KVMeshWriter out(vertexCursor, vertexRoom, indexCursor, firstVertex, indexRoom);
    return WriteFormationMarker(out, geometry, *formation, colour, style, forward, lateral, step, unitMarkers);
}

bool KVBrigade::BuildGroupOutline(KVMeshVertex*& vertexCursor, uint32_t& vertexRoom, uint16_t*& indexCursor,
                                  uint32_t firstVertex, uint32_t& indexRoom, int32_t kind, int32_t layer,
                                  int32_t style, const RV3Vector* origin, const RV3Vector* facing) {
    // The extent is measured for the kind asked for, while the rows are placed through the
    // leader's own slot, whose kind can differ.
    const int32_t       leaderKind = KVFormationManager::GetLeaderPosKind(kind);
    const KVBrigade*    leader     = GetGroupLeader(layer);
    const KVGroupExtent extent     = GetGroupExtent(kind, layer, true);
    KVMeshWriter out(vertexCursor, vertexRoom, indexCursor, firstVertex, indexRoom);
    const formationmesh::SlotGeometry geometry(*leader, leaderKind, layer, origin, facing);
    return WriteGroupOutline(out, geometry, extent, style);
}

bool KVBrigade::BuildDropMarker(KVMeshVertex*& vertexCursor, uint32_t& vertexRoom, uint16_t*& indexCursor,
                                uint32_t firstVertex, uint32_t& indexRoom, const KVCmdObject* primarySelection) {
    const DropTarget& drop   = GetDropTarget();
    KVBrigade*        target = drop.brigade.Get();
    const auto*       dragged = dynamic_cast<const KVBrigade*>(primarySelection);
    // The drop target may no longer name a brigade, and the selection may be some other kind of
    // object; then there is no strip to show.
    if (!target || !dragged || !dragged->IsKindOf(kTypeBrigade)) return false;

    int32_t   kind = drop.slotKind, layer = 0;
    RV3Vector origin(0.0f, 0.0f), facing(0.0f, -1.0f);
    // When a brigade is dragged within its own group, the drop is shown against the group's
    // preview arrangement, which is layer 1. Its origin is the leader's preview offset taken
    // through the slot kind of the drop. In other cases the target's current slot in layer 0 is
    // used with the default origin and facing.
    if (dragged->IsGrouped(0) && dragged->GetGroupLeader(0) == target->GetGroupLeader(0)) {
        const KVBrigade* leader = dragged->GetGroupLeader(0);
        const RV3Vector  at     = leader->GetGroupLinks().GetSlotOffset(kPreviewSlot);
        origin = leader->GetFormationPosition(drop.slotKind, 0, at.y, at.x);
        facing = leader->GetFormationFacing(drop.slotKind, 0, 0.0f, 0.0f);
        kind   = kPreviewSlot;
        layer  = 1;
    }
    const RV3Vector          ahead  = target->GetFormationFacing(kind, layer, 0.0f, 0.0f, &facing);
    const RV3Vector          across = Left(ahead);
    const KVEntityFormation* q      = dragged->GetPreviewFormation();
    const float              o      = drop.offset;

    KVDropStrip strip;
    // Sides 1 and 3 put the strip along the target's flank, running in depth; the other sides put
    // it across the front or back of the whole row.
    if (drop.side == 1 || drop.side == 3) {
        const KVEntityFormation* own = target->GetGroupLinks().GetFormation(kind);
        const float              hw  = own ? own->GetWidth() / 2.0f : 0.0f;
        strip.origin      = target->GetFormationPosition(kind, layer, 0.0f, 0.0f, &origin, &facing);
        strip.columnAxis  = (drop.side == 1 ? -1.0f : 1.0f) * across;
        strip.rowAxis     = ahead;
        // With two columns only the first two offsets below are used and the strip lies wholly
        // outside the flank. A neighbour linked on that side adds the third, so the strip covers
        // both sides of the edge: for a half width of 2 the columns are 2.25, 2 and 1.75.
        strip.columnCount = target->GetGroupLinks().HasLink(drop.side, layer) ? 3 : 2;
        const float columns[3] = {hw + 0.25f, hw, hw - 0.25f};
        // As long as the dragged formation, starting at the drop offset: offset 0 and length 2
        // give 0, -0.125, -1.875 and -2.
        const float rows[4]    = {o, o - 0.125f, o - q->GetLength() + 0.125f, o - q->GetLength()};
        std::copy(std::begin(columns), std::end(columns), strip.columns);
        std::copy(std::begin(rows), std::end(rows), strip.rows);
    } else {
        const KVBrigade*    head = target->GetRowHead(layer);
        const KVGroupExtent row  = head->GetGroupExtent(kind, layer, true);
        const RV3Vector     t    = target->GetGroupLinks().GetSlotOffset(kind);
        const bool          front = drop.side == 0;
        // Measured from the row's front line away from the row's middle for side 0, and backwards
        // otherwise, so the back strip starts a full row depth away: a row from 0 to -3 gives 3.
        float               depth = front ? 0.0f : std::fabs(row.back - row.front);
        // The marker steps over a neighbouring row whose span at the target's own place is taken.
        const KVBrigade* beyond = head->GetGroupLinks().GetLink(front ? 0 : 2, layer);
        const bool       three  = beyond && !beyond->IsRowSpanFree(t.x - q->GetWidth() / 2.0f,
                                                                   t.x + q->GetWidth() / 2.0f, layer);
        if (three) depth += 0.125f;
        // Extents are relative to the row while the position is relative to the target's slot, so
        // the slot's own forward offset is taken off to reach the row's front line.
        strip.origin      = target->GetFormationPosition(kind, layer, row.front - t.y, 0.0f, &origin, &facing);
        strip.columnAxis  = (front ? 1.0f : -1.0f) * ahead;
        strip.rowAxis     = across;
        strip.columnCount = three ? 3 : 2;
        const float half  = q->GetWidth() / 2.0f;
        const float columns[3] = {depth + 0.25f, depth, depth - 0.25f};
        // Here the strip is centred on the drop offset and as wide as the dragged formation: a
        // half width of 1 at offset 0 gives -1, -0.875, 0.875 and 1.
        const float rows[4]    = {o - half, o - half + 0.125f, o + half - 0.125f, o + half};
        std::copy(std::begin(columns), std::end(columns), strip.columns);
        std::copy(std::begin(rows), std::end(rows), strip.rows);
    }
    KVMeshWriter out(vertexCursor, vertexRoom, indexCursor, firstVertex, indexRoom);
    return WriteDropStrip(out, strip);
}
