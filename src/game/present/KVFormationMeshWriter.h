#pragma once
// The flat ground meshes that show formations: the frame around one
// formation with its unit markers, the ribbon along a formation's depth, the
// frame around a row of a group, and the strip where a dragged brigade would
// drop. They are written straight into vertex and index buffers the caller
// owns and fills for many brigades in turn (the vertex is the brigade's
// KVMeshVertex); the brigade gathers the geometry and these functions lay
// the mesh out.
//
// A quad with A and B neighbours on one edge and C and D facing them on the
// other is the two triangles (A, B, C) and (B, D, C). The 16-bit numbers are
// room like the buffers are: a block of vertices whose last number would
// pass 65,535 does not fit, so no index ever wraps onto an unrelated vertex.
// A build that runs out of room answers false and keeps what it wrote; the
// cursors and rooms describe it exactly.

#include <cstdint>
#include <vector>

#include "game/brigades/KVFormationMeshes.h"
#include "rv3/core/RV3Vector.h"

class KVEntityFormation;

// The caller's buffers as one build advances through them.
class KVMeshWriter {
public:
    KVMeshWriter(KVMeshVertex*& vertexCursor, uint32_t& vertexRoom, uint16_t*& indexCursor, uint32_t firstVertex,
                 uint32_t& indexRoom)
        : m_vertexCursor(vertexCursor), m_vertexRoom(vertexRoom), m_indexCursor(indexCursor),
          m_nextVertex(firstVertex), m_indexRoom(indexRoom) {}

    // Room for n vertices with `spare` more left free, and numbers for them within 16 bits.
    bool HasVertexRoom(uint32_t n, uint32_t spare = 0) const;
    bool HasIndexRoom(uint32_t n) const { return m_indexRoom >= n; }
    // The number the next vertex written gets.
    uint32_t NextVertex() const { return m_nextVertex; }

    // A vertex at a ground point.
    void Vertex(const RV3Vector& ground, uint32_t colour, float u, float v);
    // The two triangles of the quad A, B over C, D.
    void Quad(uint32_t a, uint32_t b, uint32_t c, uint32_t d);
    // The quads between two rows of `columns` vertices, the first row starting at `first`.
    void Band(uint32_t first, uint32_t columns);

private:
    KVMeshVertex*& m_vertexCursor;
    uint32_t&      m_vertexRoom;
    uint16_t*&     m_indexCursor;
    uint32_t       m_nextVertex;
    uint32_t&      m_indexRoom;
};

// Where a formation slot puts its points: the ground point at a forward and
// a lateral distance, the facing there and the lateral axis of its row.
class KVFormationGeometry {
public:
    virtual ~KVFormationGeometry() = default;
    virtual RV3Vector Position(float forward, float lateral) const = 0;
    virtual RV3Vector Facing(float forward, float lateral) const = 0;
    virtual RV3Vector Side(float forward, float lateral) const = 0;
};

// Outline styles 0-3: alpha 196 or 255 (odd styles opaque), and the corner
// of the atlas the frame's texture starts at.
struct KVOutlineStyle {
    uint32_t alpha;
    float    u;
    float    v;
};
// A style outside 0-3 is taken modulo 4.
KVOutlineStyle GetOutlineStyle(int32_t style);

// The frame around a formation's footprint, its columns subdivided where
// the row turns, and with `markers` one small square per unit place.
bool WriteFormationOutline(KVMeshWriter& out, const KVFormationGeometry& geometry,
                           const KVEntityFormation& formation, bool markers, int32_t style);
// Inserts between s(p) and s(q), in order, the lateral offsets at which the
// row direction turns, halving until neighbours lie within 0.01 or their
// directions' dot product reaches 0.99.
void SubdivideOutlineRow(std::vector<float>& columns, float p, const RV3Vector& dirP, float q,
                         const RV3Vector& dirQ, const KVFormationGeometry& geometry);

// The ribbon along a formation's depth at (forward, lateral), cross-sections
// every `step`, in the colour given, with optional unit markers.
bool WriteFormationMarker(KVMeshWriter& out, const KVFormationGeometry& geometry,
                          const KVEntityFormation& formation, uint32_t colour, int32_t style, float forward,
                          float lateral, float step, bool unitMarkers);

// The frame around a row's extent, laid along the leader's slot geometry;
// styles 2 and 3 leave the middle bands open.
bool WriteGroupOutline(KVMeshWriter& out, const KVFormationGeometry& leader, const KVGroupExtent& extent,
                       int32_t style);

// The drop marker: four rows of two or three columns; the vertex of column
// c and row r is origin + column[c] x columnAxis + row[r] x rowAxis.
struct KVDropStrip {
    RV3Vector origin;
    RV3Vector columnAxis;
    RV3Vector rowAxis;
    float     columns[3] = {};
    uint32_t  columnCount = 2;
    float     rows[4] = {};
};
bool WriteDropStrip(KVMeshWriter& out, const KVDropStrip& strip);
