#pragma once
// A navigation polygon of the map: the walkable and sailable surface is cut
// into path regions, each with its outline, one edge per outline side that
// knows the region behind it, a centre and radius under which the region
// enters the game's spatial trees, and flag bits saying who may use it. The
// map loader makes them; the game's list owns them for the life of the map.
// Edge i runs from point i to point (i + 1) mod count.

#include <cstdint>
#include <memory>
#include <vector>

#include "rv3/core/RV3QuadTree.h"
#include "rv3/core/RV3Vector.h"
#include "rv3/core/RV3Vector3D.h"

class KVPathRegion;
class KVPathRegionGraph;

// One side of a region's outline and the region across it.
class KVPathRegionEdge {
public:
    KVPathRegionEdge(KVPathRegion* region, int32_t index, KVPathRegion* neighbour = nullptr)
        : region(region), index(index), neighbour(neighbour) {}

    KVPathRegion* region;     // the owner
    int32_t       index;      // runs from point index to point index + 1
    KVPathRegion* neighbour;  // null at the map border and where no link joins the regions
};

class KVPathRegion {
public:
    // Region flags; the two low bits are the terrain class.
    static constexpr uint32_t kLand       = 0x01;
    static constexpr uint32_t kWater      = 0x02;
    static constexpr uint32_t kForest     = 0x04;
    static constexpr uint32_t kEndOnly    = 0x08;
    static constexpr uint32_t kCity       = 0x10;
    static constexpr uint32_t kRestricted = 0x40;
    static constexpr uint32_t kBlocked    = 0x80;

    // Who is moving, as the point and segment tests take it.
    static constexpr uint32_t kMoverShip          = 0x01;  // land-only regions forbidden
    static constexpr uint32_t kMoverLand          = 0x02;  // water-only regions forbidden
    static constexpr uint32_t kMoverNoForest      = 0x04;
    static constexpr uint32_t kMoverCityAllowed   = 0x08;
    static constexpr uint32_t kMoverNoRestricted  = 0x10;

    // Flags 1 (land), no points, centre (0, 0), radius 0.
    explicit KVPathRegion(KVPathRegionGraph* graph = nullptr, int32_t id = 0) : m_id(id), m_graph(graph) {}
    KVPathRegion(const KVPathRegion&) = delete;
    KVPathRegion& operator=(const KVPathRegion&) = delete;
    virtual ~KVPathRegion();

    // Replaces the outline; every point gets its edge, with no neighbour yet.
    void SetOutline(const std::vector<RV3Vector>& points);
    // True inside the outline (crossing-number test); never below 3 points.
    bool Contains(const RV3Vector& p) const;
    // The lowest-index edge whose neighbour is that region, or null.
    KVPathRegionEdge* FindEdgeTo(const KVPathRegion* region) const;
    // True when, for one of the count lines (a, b, c), a x + b y + c < 0 at
    // every outline point; a region without points lies outside any line; no
    // lines: false.
    bool IsOutsidePlanes(const RV3Vector3D* lines, uint32_t count) const;

    int32_t GetId() const { return m_id; }
    KVPathRegionGraph* GetGraph() const { return m_graph; }
    uint32_t GetFlags() const { return m_flags; }
    void SetFlags(uint32_t flags) { m_flags = flags; }
    // Number of the connected forest area; 0 for none.
    int32_t GetZone() const { return m_zone; }
    void SetZone(int32_t zone) { m_zone = zone; }
    // Gives the zone to this region, when it has none yet, and through the
    // edges to every forest region joined to it that has none.
    void AssignZone(int32_t zone);
    const RV3Vector& GetCentre() const { return m_centre; }
    void SetCentre(const RV3Vector& centre) { m_centre = centre; }
    float GetRadius() const { return m_radius; }
    void SetRadius(float radius) { m_radius = radius; }

    uint32_t GetCount() const { return static_cast<uint32_t>(m_points.size()); }
    const RV3Vector* GetPoints() const { return m_points.data(); }
    const RV3Vector& GetPoint(uint32_t i) const { return m_points[i % m_points.size()]; }
    KVPathRegionEdge* GetEdge(uint32_t i) const { return m_edges[i % m_edges.size()].get(); }

private:
    int32_t                                        m_id;
    KVPathRegionGraph*                             m_graph;  // not owned
    uint32_t                                       m_flags = kLand;
    int32_t                                        m_zone = 0;
    std::vector<RV3Vector>                         m_points;
    std::vector<std::unique_ptr<KVPathRegionEdge>> m_edges;
    RV3Vector                                      m_centre;
    float                                          m_radius = 0.0f;
};

// Orders region sets by ID, so that walking one does not depend on where the
// regions lie in memory (regions of equal ID by address).
struct KVPathRegionOrder {
    bool operator()(const KVPathRegion* a, const KVPathRegion* b) const {
        return a->GetId() != b->GetId() ? a->GetId() < b->GetId() : a < b;
    }
};

// The game's region trees cull regions against the view by their outline.
template <>
struct RV3QuadTreeCulling<KVPathRegion> {
    static bool IsOutside(const KVPathRegion& region, const RV3Vector3D* lines, uint32_t count) {
        return region.IsOutsidePlanes(lines, count);
    }
};
