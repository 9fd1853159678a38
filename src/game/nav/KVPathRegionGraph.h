#pragma once
// The game's path finder. A caller asks for a path between two map points
// and gets a search record at once; every frame Think steps the open
// searches, so a result arrives over the following frames. Searches are
// shared by reference count: the caller holds one reference, a detour piece
// holds one on its sub-search, and Think deletes a search nobody holds.
//
// The game makes it at its start (KVGame::Initialize) and owns it; the world
// step steps it under "paththink", after the scripts and before the brigade
// scheduler. The smoothing of a found route into lines and arcs is
// KVPathSearchSmoothing.cpp, over AppendPathSegmentSmoothed beside
// RV3PathSegment.

#include <cstdint>
#include <list>
#include <string>
#include <vector>

#include "rv3/core/RV3Vector.h"

class KVNavigationHost;
class KVPathRegion;
class KVPathSearch;
class RV3App;

class KVPathRegionGraph {
public:
    // An empty list; the game gives itself as host right after.
    explicit KVPathRegionGraph(RV3App* app);
    KVPathRegionGraph(const KVPathRegionGraph&) = delete;
    KVPathRegionGraph& operator=(const KVPathRegionGraph&) = delete;
    // Deletes every search still listed.
    ~KVPathRegionGraph();

    // A new search from start to goal with one reference (the caller's),
    // listed and in its first state. With regions, start and goal regions
    // are the first of the list that contain the points; otherwise the host
    // finds them.
    KVPathSearch* RequestPath(const RV3Vector& start, const RV3Vector& goal, bool ship, float radius, bool tighten,
                              bool buildSegments, bool detourForests, const std::vector<KVPathRegion*>* regions,
                              const std::string& name);
    // Steps every held search and deletes those nobody holds; searches added
    // during the walk are reached in the same walk.
    void Think(float frameTime);
    // The first listed search with that serial, or null.
    KVPathSearch* FindSearch(int32_t serial) const;
    // Lists a search made elsewhere (a detour's sub-search).
    void AddSearch(KVPathSearch* search);
    // Every listed search gives up (KVPathSearch::Abandon): the map's regions are about to go.
    void AbandonSearches();

    KVNavigationHost* GetHost() const { return m_host; }
    void SetHost(KVNavigationHost* host) { m_host = host; }
    RV3App* GetApp() const { return m_app; }
    const std::list<KVPathSearch*>& GetSearches() const { return m_searches; }

    // The search the world scene draws for debugging; cleared when it is deleted.
    KVPathSearch* debugSearch = nullptr;

private:
    RV3App*                  m_app;             // not owned
    KVNavigationHost*        m_host = nullptr;  // not owned
    std::list<KVPathSearch*> m_searches;        // owned; creation order
    int32_t                  m_serial = 0;
};
