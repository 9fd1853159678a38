#pragma once
// The session's world objects by ID and name: the object-ID registry, which
// world objects enter and leave themselves, the lookups, the references into
// the lists of their kinds, and the creation of trade routes.

#include <cstdint>
#include <list>
#include <map>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "rv3/core/RV3PtrList.h"

class KVBrigade;
class KVCity;
class KVCmdObject;
class KVPathSearch;
class KVTradeRoute;
class KVTradeRouteOrders;
class KVWorldObject;

class KVWorldObjects {
public:
    using CmdObjectRef = RV3PtrListIterTypes::tracked_iterator<KVCmdObject>;
    using WorldObjectRef = RV3PtrListIterTypes::tracked_iterator<KVWorldObject>;
    // World objects by ID. Hashed, not sorted: a load finds every object its
    // document names here, and nothing walks the map in order.
    using ObjectIdMap = std::unordered_map<uint32_t, KVWorldObject*>;
    // The last ID each space handed out, by (AND mask, OR mask).
    using IdSpaceCursors = std::map<std::pair<uint32_t, uint32_t>, uint32_t>;

    virtual ObjectIdMap& GetObjectIds() = 0;
    virtual IdSpaceCursors& GetIdSpaceCursors() = 0;
    // The command object with that ID; empty when none.
    virtual CmdObjectRef FindCmdObject(uint32_t id) = 0;
    // A reference to the object from the list of its kind; empty for a kind
    // the session lists nowhere.
    virtual WorldObjectRef TrackWorldObject(KVWorldObject* object) = 0;
    // The first city of the game's list of that exact name; null when none.
    virtual KVCity* FindCityByName(const std::string& name) = 0;
    // The first brigade of the game's list whose script tag is exactly the text; null when none.
    virtual KVBrigade* FindBrigadeByTag(const std::string& tag) = 0;
    // The command object whose script tag is exactly the text: brigades,
    // cities, buildings, dropped cargo piles, in that order; empty when none.
    virtual CmdObjectRef FindCmdObjectByName(const std::string& tag) = 0;
    // The first building of the game's list with that exact script tag; empty when none.
    virtual CmdObjectRef FindBuildingByTag(const std::string& tag) = 0;
    // A reference into the game's list of brigades or of trade routes to the one with that ID;
    // empty when none.
    virtual RV3PtrListIterTypes::tracked_iterator<KVBrigade> TrackBrigadeById(uint32_t id) = 0;
    virtual RV3PtrListIterTypes::tracked_iterator<KVTradeRoute> TrackTradeRouteById(uint32_t id) = 0;
    // The game's brigades and cities, in the order of their lists.
    virtual std::vector<KVBrigade*> ListBrigades() = 0;
    virtual std::vector<KVCity*> ListCities() = 0;
    // Makes a trade route between the two route nodes along the way-point
    // path searches (their references pass to it), which joins the game's
    // list of routes; the last argument is the route's build flag.
    virtual void CreateTradeRoute(uint32_t startNodeId, uint32_t endNodeId, std::list<KVPathSearch*> wayPoints,
                                  int32_t flag) = 0;
    // The creation of trade routes from commandable objects; null when the session makes none.
    virtual KVTradeRouteOrders* GetTradeRouteOrders() = 0;

protected:
    ~KVWorldObjects() = default;
};
