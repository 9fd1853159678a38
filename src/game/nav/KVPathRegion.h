#pragma once
// A navigation polygon of the map: the walkable and sailable surface is cut
// into path regions, each with its outline, one edge per outline side that
// knows the region behind it, a centre and radius under which the region
// enters the game's spatial trees, and flag bits saying who may use it. The
// map loader makes them; the game's list owns them for the life of the map.
// A forest detour makes temporary regions of the same kind over a forest
// group. Edge i runs from point i to point (i + 1) mod count.
//
// The merge and split surgery of the forest detours is in
// KVPathRegionDetour.cpp.

#include <array>
#include <cstdint>
#include <memory>
#include <unordered_set>
#include <vector>

#include "game/nav/KVRegionOccupant.h"
#include "rv3/core/RV3PtrList.h"
#include "rv3/core/RV3QuadTree.h"
#include "rv3/core/RV3Vector.h"
#include "rv3/core/RV3Vector3D.h"

class KVPathRegion;
class KVPathRegionGraph;
class KVPathSearch;
class KVPressurePlate;
struct KVDetourPiece;

// One side of a region's outline and the region across it.
class KVPathRegionEdge {
public:
    KVPathRegionEdge(KVPathRegion* region, int32_t index, KVPathRegion* neighbour = nullptr)
        : region(region), index(index), neighbour(neighbour) {}

    // Direction and length from the region's current points; a zero-length
    // edge keeps direction (0, 0).
    void Update();
    // Point indices of the two ends.
    uint32_t GetStart() const;
    uint32_t GetEnd() const;
    const RV3Vector& GetStartPoint() const;
    const RV3Vector& GetEndPoint() const;
    RV3Vector GetMidpoint() const;
    // Where a path crosses the edge: start + direction x (crossing x length).
    RV3Vector GetCrossingPoint() const;
    // Distance of the point along the edge from its start.
    float Project(const RV3Vector& point) const;
    // The edge's closest point to p, kept at least margin from either end
    // (or at the middle of an edge shorter than twice the margin).
    RV3Vector GetClosestPoint(const RV3Vector& p, float margin) const;
    // Where a-b crosses the edge, held margin inside its ends; the midpoint
    // when a-b does not cross.
    RV3Vector GetSegmentCrossing(const RV3Vector& a, const RV3Vector& b, float margin) const;
    // Shore (terrain class 3) to land (class 1), and the other way.
    bool IsShoreToLand() const;
    bool IsLandToShore() const;
    // The neighbour's edge back to this region; null without neighbour.
    KVPathRegionEdge* GetReverse() const;
    // The next edge fanning round this edge's start point; null without neighbour.
    KVPathRegionEdge* TurnAroundStart() const;
    // The edge of the region behind the owner's edge index - 1 (or + 1) that
    // borders the owner; null when there is none.
    KVPathRegionEdge* NextAcrossPrevious() const;
    KVPathRegionEdge* NextAcrossNext() const;
    // Follows the coast to the next land-to-shore edge and answers the shore
    // region's edge facing the land; null when the walk ends or comes round.
    KVPathRegionEdge* FindShoreForward() const;
    KVPathRegionEdge* FindShoreBackward() const;
    // Whether the start (end) point touches open fan, blocked ground or
    // ground without the wanted medium.
    bool StartTouchesOther(bool wantWater, bool strict) const;
    bool EndTouchesOther(bool wantWater, bool strict) const;

    KVPathRegion* region;                 // the owner
    int32_t       index;                  // runs from point index to point index + 1
    KVPathRegion* neighbour;              // null at the map border and where no link joins the regions
    RV3Vector     direction;              // unit vector start to end
    float         length = 0.0f;
    float         crossing = 0.5f;        // fraction of the length from the start where paths cross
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
    static constexpr uint32_t kTerrainMask = kLand | kWater;

    // Who is moving, as the point and segment tests take it.
    static constexpr uint32_t kMoverShip          = 0x01;  // land-only regions forbidden
    static constexpr uint32_t kMoverLand          = 0x02;  // water-only regions forbidden
    static constexpr uint32_t kMoverNoForest      = 0x04;
    static constexpr uint32_t kMoverCityAllowed   = 0x08;
    static constexpr uint32_t kMoverNoRestricted  = 0x10;

    using WaterRecord = std::array<uint8_t, 16>;
    using ObjectRef = RV3PtrListIterTypes::tracked_iterator<KVRegionOccupant>;
    // Told (first user word, second user word, brigade) when a brigade enters.
    using BrigadeCallback = void (*)(uintptr_t first, uintptr_t second, KVRegionOccupant& brigade);
    struct BrigadeCallbackInfo {
        BrigadeCallback callback = nullptr;
        uintptr_t       first = 0;
        uintptr_t       second = 0;
    };

    // Flags 1 (land), no points, centre (0, 0), radius 0.
    explicit KVPathRegion(KVPathRegionGraph* graph = nullptr, int32_t id = 0);
    KVPathRegion(const KVPathRegion&) = delete;
    KVPathRegion& operator=(const KVPathRegion&) = delete;
    virtual ~KVPathRegion();

    // Replaces the outline; every point gets its edge, with no neighbour yet
    // and direction and length from the points.
    void SetOutline(const std::vector<RV3Vector>& points);
    // True inside the outline (crossing-number test); never below 3 points.
    bool Contains(const RV3Vector& p) const;
    // Terrain class 0 or the blocked bit.
    bool IsBlocked() const;
    uint32_t GetTerrainClass() const { return m_flags & kTerrainMask; }
    // The lowest-index edge whose neighbour is that region, or null.
    KVPathRegionEdge* FindEdgeTo(const KVPathRegion* region) const;
    // The first edge in index order that a-b crosses, with the crossing.
    KVPathRegionEdge* FindCrossedEdge(const RV3Vector& a, const RV3Vector& b, RV3Vector& crossing) const;
    // The first edge crossed on the way from the point to the centre.
    KVPathRegionEdge* FindExitEdge(const RV3Vector& point) const;
    // The first two edges (in index order) that the infinite line through
    // point along direction meets on their segments; true when two were found.
    bool FindLineCrossings(const RV3Vector& point, const RV3Vector& direction, KVPathRegionEdge*& first,
                           RV3Vector& firstPoint, KVPathRegionEdge*& second, RV3Vector& secondPoint) const;
    // The first edge in index order that the ray from point along direction
    // meets ahead of the point; hit may be null.
    KVPathRegionEdge* FindRayExit(const RV3Vector& point, const RV3Vector& direction, RV3Vector* hit) const;
    // Distance to the outline, 0 inside.
    float DistanceToOutline(const RV3Vector& point, RV3Vector& closest) const;
    // True when, for one of the count lines (a, b, c), a x + b y + c < 0 at
    // every outline point; a region without points lies outside any line; no
    // lines: false.
    bool IsOutsidePlanes(const RV3Vector3D* lines, uint32_t count) const;
    // Gives the zone to this region, when it has none yet, and through the
    // edges to every forest region joined to it that has none.
    void AssignZone(int32_t zone);
    // Clears the links to that region (every link for null), both ways.
    void DetachNeighbours(const KVPathRegion* region);
    // True when the neighbour across edge i and this region form one convex
    // region across it (the detour mesh's merge test).
    bool CanMergeAcross(uint32_t edgeIndex) const;

    // Visit time = the game's calendar day; the days since then.
    void Touch();
    float TimeSinceVisit() const;
    // Appends the brigade, touches the region and tells every callback.
    void AddBrigade(const ObjectRef& brigade);
    // Drops every brigade that is gone or has that ID, touching after each.
    void RemoveBrigade(uint32_t brigadeId);
    // The same for every ID of the set in one pass over the list, touching once if any went: a
    // session clearing thousands of brigades would otherwise scan the list once for each.
    void RemoveBrigades(const std::unordered_set<uint32_t>& brigadeIds);
    void AddCargoPile(const ObjectRef& pile) { m_cargoPiles.push_back(pile); }
    // Drops every cargo pile that is gone or has that ID.
    void RemoveCargoPile(uint32_t objectId);
    // Adds an observer of entering brigades; the region owns it.
    RV3PtrList<BrigadeCallbackInfo>::TrackedLink* AddBrigadeCallback(const BrigadeCallbackInfo& info);
    // Deletes the observer that reference names; an empty reference removes nothing.
    void RemoveBrigadeCallback(const RV3PtrListIterTypes::tracked_iterator<BrigadeCallbackInfo>& callback);
    uint32_t CountBrigadeCallbacks() const { return m_brigadeCallbacks.Size(); }

    // The outline mesh of a water region, as the map file holds it.
    const std::vector<WaterRecord>& GetWaterMesh() const { return m_waterMesh; }
    void SetWaterMesh(std::vector<WaterRecord> records) { m_waterMesh = std::move(records); }
    void FreeWaterMesh() { m_waterMesh.clear(); }

    // Forest detour helpers: polygon surgery on temporary regions and the
    // walks that gather a forest group (see KVPathRegionDetour.cpp).
    bool NeedsForestDetour(const KVPathSearch& search) const;
    void CollectForestGroup(const KVPathSearch& search, KVDetourPiece& piece, int32_t depth);
    // Walks round the start point of edge i through regions of this
    // region's terrain class (and of the piece, when one is given); true
    // when the fan reaches target.
    bool FanReturns(uint32_t edgeIndex, const KVPathRegion* target, const KVDetourPiece* piece) const;
    void MergeAcross(uint32_t edgeIndex, KVPathRegion& neighbour);
    // Cuts the region along the diagonal i-j; the new half, or null.
    std::unique_ptr<KVPathRegion> SplitAlong(uint32_t i, uint32_t j);
    // Index of the outline point equal to p, or -1.
    int32_t FindVertex(const RV3Vector& p) const;
    // Area and centroid from the outline.
    void UpdateAreaAndCentre();

    int32_t GetId() const { return m_id; }
    KVPathRegionGraph* GetGraph() const { return m_graph; }
    void SetGraph(KVPathRegionGraph* graph) { m_graph = graph; }
    uint32_t GetFlags() const { return m_flags; }
    void SetFlags(uint32_t flags) { m_flags = flags; }
    // Number of the connected forest area; 0 for none.
    int32_t GetZone() const { return m_zone; }
    void SetZone(int32_t zone) { m_zone = zone; }
    bool IsTemporary() const { return m_temporary; }
    void SetTemporary(bool temporary) { m_temporary = temporary; }
    float GetArea() const { return m_area; }
    void SetArea(float area) { m_area = area; }
    const RV3Vector& GetCentre() const { return m_centre; }
    void SetCentre(const RV3Vector& centre) { m_centre = centre; }
    float GetRadius() const { return m_radius; }
    void SetRadius(float radius) { m_radius = radius; }
    float GetVisitTime() const { return m_visitTime; }

    uint32_t GetCount() const { return static_cast<uint32_t>(m_points.size()); }
    const RV3Vector* GetPoints() const { return m_points.data(); }
    const RV3Vector& GetPoint(uint32_t i) const { return m_points[i % m_points.size()]; }
    KVPathRegionEdge* GetEdge(uint32_t i) const { return m_edges[i % m_edges.size()].get(); }

    std::vector<KVPressurePlate*>& GetPressurePlates() { return m_pressurePlates; }
    const std::vector<ObjectRef>& GetBrigades() const { return m_brigades; }
    const std::vector<ObjectRef>& GetCargoPiles() const { return m_cargoPiles; }
    const ObjectRef& GetCity() const { return m_city; }
    void SetCity(const ObjectRef& city) { m_city = city; }
    // The buildings that stand in the region (brigades look for their faction's habitations here).
    const std::vector<ObjectRef>& GetBuildings() const { return m_buildings; }
    void AddBuilding(const ObjectRef& building) { m_buildings.push_back(building); }

private:
    // Replaces points and edges; the edges' outer neighbours are told.
    void ReplaceOutline(std::vector<RV3Vector> points, std::vector<std::unique_ptr<KVPathRegionEdge>> edges);

    int32_t                                        m_id;
    KVPathRegionGraph*                             m_graph;  // not owned
    uint32_t                                       m_flags = kLand;
    int32_t                                        m_zone = 0;
    bool                                           m_temporary = false;
    std::vector<RV3Vector>                         m_points;
    std::vector<std::unique_ptr<KVPathRegionEdge>> m_edges;
    RV3Vector                                      m_centre;
    float                                          m_radius = 0.0f;
    float                                          m_area = 0.0f;
    float                                          m_visitTime = 0.0f;
    std::vector<WaterRecord>                       m_waterMesh;
    std::vector<KVPressurePlate*>                  m_pressurePlates;  // not owned
    std::vector<ObjectRef>                         m_brigades;
    std::vector<ObjectRef>                         m_cargoPiles;
    ObjectRef                                      m_city;
    std::vector<ObjectRef>                         m_buildings;
    RV3PtrList<BrigadeCallbackInfo>                m_brigadeCallbacks;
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
