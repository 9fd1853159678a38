#pragma once
// One path search of the game's path finder: an A* over path regions from
// the start's region to the goal's, optional detours through triangulated
// forest groups, the tightening of the crossing points on the chosen edges
// and the chain of line and arc segments built from them. Stepped by the
// graph's Think through numbered states until it reaches 16 (finished);
// shared by reference count (see KVPathRegionGraph).
//
// States: 1 check the ends; 2 region search and detour planning; 6 detour
// meshes; 11 wait for the detours' sub-searches; 12 splice their routes;
// 13 tighten; 15 build segments; 16 finished.

#include <cstdint>
#include <list>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "game/nav/KVPathMesh.h"
#include "rv3/core/RV3Vector.h"

class KVPathRegion;
class KVPathRegionEdge;
class KVPathRegionGraph;
class KVPathSearch;
class RV3PathSegment;
class RV3Shader;

// A forest stretch of a route and the finer mesh the route is sent through.
struct KVDetourPiece {
    KVDetourPiece();
    KVDetourPiece(const KVDetourPiece&) = delete;
    KVDetourPiece& operator=(const KVDetourPiece&) = delete;
    // Deletes the mesh regions and drops the sub-search.
    ~KVDetourPiece();

    bool HasRegion(const KVPathRegion* region) const;

    std::vector<KVPathRegion*>                 regions;               // the forest group (not owned)
    std::list<std::unique_ptr<KVPathRegion>>   mesh;                  // temporary regions over the group
    KVPathRegionEdge*                          entryEdge = nullptr;   // null: the route starts inside
    KVPathRegionEdge*                          exitEdge = nullptr;    // null: the route ends inside
    RV3Vector                                  entryPoint;
    RV3Vector                                  exitPoint;
    std::vector<RV3Vector>                     vertices;              // the group's border points
    std::vector<int32_t>                       edgeList;              // two vertex indices per triangulation edge
    std::vector<int32_t>                       triangles;             // three edge numbers per triangle
    KVPathSearch*                              subSearch = nullptr;   // one reference held
};

class KVPathSearch {
public:
    static constexpr int32_t kFinished = 16;

    // A search node: a region reached, with where the route entered it.
    struct Node {
        RV3Vector     point;
        RV3Vector     entry;
        KVPathRegion* region = nullptr;
        Node*         parent = nullptr;
        float         cost = 0.0f;
        float         estimate = 0.0f;
        bool          closed = false;
        std::multimap<float, Node*>::iterator place;  // in the open list while open
        float Total() const { return cost + estimate; }
    };

    // State 0, no references, options on, land mover.
    explicit KVPathSearch(KVPathRegionGraph* graph);
    KVPathSearch(const KVPathSearch&) = delete;
    KVPathSearch& operator=(const KVPathSearch&) = delete;
    ~KVPathSearch();

    // Finished with a path built.
    bool Succeeded() const { return state == kFinished && !failed; }

    void AddReference() { ++references; }
    void ReleaseReference() { --references; }

    // One pass of the state machine with the frame's time.
    void Step(float frameTime);
    // Gives up, for its map is going: finished and failed, holding nothing of the map (no nodes,
    // portals, detours, end regions or segments). Its holders let it go as any failed search.
    void Abandon();
    // Puts the first open node: the start point in the start region.
    void OpenStart();

    // One tightening pass over the portals; the total movement of their
    // crossing points.
    float Tighten();
    // The chain of lines and corner arcs through the crossing points; null
    // when start and goal coincide and there are no portals.
    std::unique_ptr<RV3PathSegment> BuildSegments() const;

    // Forest detours (KVPathSearchDetour.cpp).
    void PlanDetours();
    void BuildDetourMesh(KVDetourPiece& piece);
    void ConstrainDetourMesh(KVDetourPiece& piece);
    void DropOutsideTriangles(KVDetourPiece& piece);
    void MergeDetourMesh(KVDetourPiece& piece);
    void StartDetourSearch(KVDetourPiece& piece);
    void SpliceDetours();

    // Rebuilds the drawing of the found chain (made on first use) at that
    // width with the colour keys; false while there is no chain.
    bool BuildPathMesh(float width, const std::vector<KVPathColourKey>& keys);
    // Draws the drawing with the shader; false when none was built.
    bool DrawPathMesh(RV3Shader* shader);

    // True when some portal's region is that region.
    bool IsPortalRegion(const KVPathRegion* region) const;
    // Expansions taken by the region search (nodes closed).
    uint32_t GetExpansions() const { return m_expansions; }
    const std::vector<Node*>& GetOpenOrder() const;

    int32_t                                   serial = 0;
    int32_t                                   references = 0;
    std::string                               name;
    KVPathRegionGraph*                        graph;
    int32_t                                   state = 0;
    bool                                      failed = false;
    float                                     runningTime = 0.0f;
    float                                     finishedTime = 0.0f;
    RV3Vector                                 start;
    RV3Vector                                 goal;
    KVPathRegion*                             goalRegion = nullptr;
    KVPathRegion*                             startRegion = nullptr;
    std::list<std::unique_ptr<KVDetourPiece>> detourPieces;
    float                                     radius = 0.0f;
    bool                                      tighten = true;
    bool                                      buildSegments = true;
    bool                                      detourForests = true;
    bool                                      restrictedAllowed = false;
    int32_t                                   startZone = 0;
    int32_t                                   goalZone = 0;
    uint32_t                                  moverFlags = 2;
    uint32_t                                  moverClass = 1;
    std::vector<KVPathRegionEdge*>            portals;   // start to goal
    std::unique_ptr<RV3PathSegment>           segments;  // the taker moves it out
    std::unique_ptr<KVPathMesh>               pathMesh;  // built on request

private:
    // The A* over regions and the read-back of the portals.
    void SearchRegions();
    void Expand(Node& n);
    void Open(Node& node);
    void Reopen(Node& node);
    void ReadBack(const Node* found);
    void ClearNodes();
    // States 6, 11 and 12; false from 11 while a sub-search runs.
    void PrepareDetours();
    bool AwaitDetours();
    // The host's setting, false without one.
    bool AvoidsForests() const;

    std::multimap<float, Node*>                            m_open;     // by estimated total, first come first
    std::unordered_map<const KVPathRegion*, std::unique_ptr<Node>> m_nodes;  // open and closed, by region
    uint32_t                                               m_expansions = 0;
    mutable std::vector<Node*>                             m_openOrder;
};
