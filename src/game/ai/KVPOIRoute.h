#pragma once
// The cached way from one point of interest to another over land or water:
// a straight line (mode 1), a coarse route over path regions (mode 2) or a
// full move path from the path search, with its length, cost and starting
// direction. It is recomputed when either end has moved more than the
// staleness limit. A route holds one counted reference to its path search
// and lets it go whenever it drops the search; the path finder deletes
// searches nobody holds.

#include <cstdint>

#include "rv3/core/RV3PtrList.h"
#include "rv3/core/RV3Vector.h"

class KVAIPointOfInterest;
class KVPathSearch;
class KVWorldContext;

class KVPOIRoute {
public:
    using POIRef = RV3PtrListIterTypes::tracked_iterator<KVAIPointOfInterest>;

    enum State : int32_t { kNone = 0, kStraight = 1, kRegionRoute = 2, kPathReady = 3, kPathFailed = 4 };
    // An end that moved farther than this (squared) makes the route stale.
    static constexpr float kStaleDistanceSquared = 0.3f;
    // Region routes are searched only this far, straight and along the search.
    static constexpr float kRegionRouteReach = 50.0f;

    KVPOIRoute() = default;
    KVPOIRoute(const POIRef& from, const POIRef& to, bool water) : from(from), to(to), water(water) {}
    // Copies every field; a copy holds a count of its own on the search, since
    // every holder lets it go when it drops it.
    KVPOIRoute(const KVPOIRoute& other);
    KVPOIRoute& operator=(const KVPOIRoute& other);
    virtual ~KVPOIRoute();

    // Mode 1 a straight line, 2 a region route: 1 computed, 2 not (too far,
    // not found, or a failed move path), 0 a move path still searched. Mode 3
    // raises "Cannot call calc move path with calcroute function."; other
    // modes do only the common part and answer 2.
    int CalcRoute(KVWorldContext& world, int mode);
    // A move path with that clearance: 0 still searching, 1 ready, 2 failed.
    int CalcMovePath(KVWorldContext& world, float spacing);
    // The arrival direction; taken from the found path's end when not yet a unit vector.
    RV3Vector GetEndDirection();
    // Lets the search go (its count taken down) and holds none.
    void ReleaseRequest();

    POIRef        from;
    POIRef        to;
    int32_t       state = kNone;
    RV3Vector     start;
    RV3Vector     end;
    bool          water = false;
    float         length = 0.0f;
    float         cost = 0.0f;
    RV3Vector     startDirection;
    RV3Vector     endDirection;
    KVPathSearch* pathRequest = nullptr;  // one reference held
};
