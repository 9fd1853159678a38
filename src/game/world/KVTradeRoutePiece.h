#pragma once
// One stretch of a trade route's path that lies inside one world patch. The
// patch owns its pieces and finds through them the routes it draws and the
// distance from a point to a route.

#include "rv3/core/RV3PtrList.h"

class KVTradeRoute;
class KVWorldPatch;
class RV3PathSegment;

struct KVTradeRoutePiece {
    RV3PtrListIterTypes::tracked_iterator<KVTradeRoute> route;  // empty once the route dies
    KVWorldPatch*   patch = nullptr;    // not owned
    float           start = 0.0f;       // path distance where the stretch begins
    float           end = 0.0f;         // path distance where it ends
    RV3PathSegment* segment = nullptr;  // the route's segment walked when the stretch was closed; not owned
};
