#pragma once
// What the strategy map reads of the session and of the interface. The map is
// drawn by the interface (game/strategymap), and the session holds it only as
// a KVSessionStrategyMap: the game answers KVVectorMapSource (its object
// lists, the fog redraw queue and area, the control-mesh table, the lit trade
// routes, the objective markers and where the player has explored; KVGameMapSource,
// session/KVGameStrategyMap.cpp) and hands it to the map, and the world scene
// answers KVStrategyMapView (camera distance, blend, the objective under the
// mouse, the alert groups) while it lives. A map without a view draws
// nothing.

#include <array>
#include <cstdint>
#include <list>
#include <map>
#include <vector>

#include "rv3/core/RV3Vector.h"

class KVCity;
class KVEntityBuilding;
class KVEntityTerrainProp;
class KVQuestObjective;
class KVTradeRoute;
class KVWorldObject;
class KVWorldPatch;

class KVVectorMapSource {
public:
    // An objective's marker on the map; the point (0, 0) shows none.
    struct ObjectiveMarker {
        RV3Vector               point;
        const KVQuestObjective* objective = nullptr;
    };

    virtual ~KVVectorMapSource() = default;

    // The patches whose fog changed, and the texels they cover (min x,
    // min z, max x, max z; max exclusive; empty when max is not above min).
    virtual const std::list<KVWorldPatch*>& GetFogRedrawQueue() const = 0;
    virtual const std::array<int32_t, 4>& GetFogRedrawArea() const = 0;
    // Control-mesh group index to the object ID of the city it colours.
    virtual const std::map<uint32_t, uint32_t>& GetControlLayerCities() const = 0;
    // The city of the game's city list with that object ID; null when none.
    virtual KVCity* FindMapCity(uint32_t id) = 0;
    // The game's objects, appended to out in list order.
    virtual void ListCities(std::vector<KVCity*>& out) = 0;
    virtual void ListBuildings(std::vector<KVEntityBuilding*>& out) = 0;
    virtual void ListTerrainProps(std::vector<KVEntityTerrainProp*>& out) = 0;
    // Every trade route of the game, or the live ones of its list of lit routes.
    virtual void ListTradeRoutes(std::vector<KVTradeRoute*>& out, bool lit) = 0;
    virtual void ListObjectiveMarkers(std::vector<ObjectiveMarker>& out) = 0;
    // The game phase as its number (scripts raise it with "setgamephase").
    virtual int32_t GetMapGamePhase() const = 0;
    virtual int32_t GetMapPlayerFaction() const = 0;
    // Whether the fog cell under the map point (first, second) is still unexplored; ground beyond
    // the world's patches is not.
    virtual bool IsMapPointUnexplored(float first, float second) const = 0;
};

class KVStrategyMapView {
public:
    static constexpr uint32_t kAlertGroupCount = 3;

    // An alert of a group: its object and the icon cell (of a 32 x 32 grid) its kind shows.
    struct Alert {
        const KVWorldObject* object = nullptr;
        uint32_t             cell = 0;
    };

    virtual ~KVStrategyMapView() = default;

    // The camera's zoom distance.
    virtual float GetViewDistance() const = 0;
    // 0 (terrain view) to 1 (strategy map).
    virtual float GetStrategyMapBlend() const = 0;
    // The objective whose marker is under the mouse; null when none.
    virtual const KVQuestObjective* GetHighlightedObjective() const = 0;
    // The live alerts of a group (0 to 2), appended to out.
    virtual void ListAlerts(uint32_t group, std::vector<Alert>& out) const = 0;
};
