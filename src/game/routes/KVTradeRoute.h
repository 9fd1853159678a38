#pragma once
// A trade route between two route nodes. Declared here are the state and the
// end lookup that supply questions read, its nodes and end objects, the path
// the world patches measure and draw and the ribbon the world scene draws
// along it; the route's behaviour comes with the trade routes.
//
// Its state and ends are pure, and BuildRouteMesh builds nothing yet: both
// come with the trade routes.

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "game/map/KVMapObjectVertex.h"
#include "rv3/3d/shader/RV3Shader.h"

#include "game/world/KVCmdObject.h"

class KVEntityBuilding;
class RV3PathSegment;
class RV3SharedIBChunk;

class KVTradeRoute : public KVCmdObject {
public:
    enum class RouteState : int32_t { Delete = 0, Initializing = 1, Building = 2, Active = 3, Detaching = 4 };

    explicit KVTradeRoute(RV3App* app);
    ~KVTradeRoute() override;

    bool IsKindOf(int32_t code) const override { return code == kTypeTradeRoute || code == kTypeAny; }
    int32_t GetObjectType() const override { return kTypeTradeRoute; }

    virtual RouteState GetState() const = 0;
    // The object at the end of the route that is not the one with this ID.
    virtual KVCmdObject* GetOtherEnd(uint32_t id) = 0;
    // One of the route's two ends or two trade nodes has that object ID.
    virtual bool ReferencesObject(uint32_t id) const = 0;
    // Sets the route to be deleted at its next update.
    virtual void MarkForDeletion() = 0;
    // Winter stops the route's trade; fighting near it stopped it a short while ago.
    virtual bool IsWinterBlocked() const = 0;
    virtual bool IsRecentlyInterrupted() const = 0;
    // While trading, once a frame with the frame's share of a game day: the
    // rate moves toward what the ends give, and the goods move between them.
    // The route's trade comes with the trade routes; until then nothing moves.
    virtual void UpdateTradeRate(float dayFraction) { (void)dayFraction; }
    virtual void TransferGoods(float dayFraction) { (void)dayFraction; }
    // Builds the ribbon drawn along the path when it is missing or no longer
    // valid; the world patches call it before they hand the route to the
    // scene. Until the route draws, there is nothing to build.
    virtual void BuildRouteMesh() {}
    // Lets go of the ribbon's two chunks; the route has no ribbon until it is built again.
    void FreeRouteMesh();

    // The ribbon the world scene draws: its vertex stream (one record, of the
    // stream signature the trade-route shader takes, while a ribbon exists),
    // its indices, the vertices and triangles they make, the ribbon's fade and
    // which of the two ground overlays it belongs to.
    const std::vector<RV3ShaderMeshStream>& GetRouteStreams() const { return m_routeStreams; }
    RV3SharedIBChunk* GetRouteIndexChunk() const { return m_routeIndexChunk; }
    bool HasRouteMesh() const { return !m_routeStreams.empty() && m_routeIndexChunk; }
    uint32_t GetRouteVertexCount() const { return m_routeVertexCount; }
    uint32_t GetRouteTriangleCount() const { return m_routeTriangleCount; }
    float GetRouteAlpha() const { return m_routeAlpha; }
    bool GetRouteLayer() const { return m_routeLayer; }

    // A land route below its highest level, neither being set up nor deleted.
    bool CanUpgrade() const;
    // A route above level 0, neither being set up nor deleted; sea routes too.
    bool CanDowngrade() const;
    // Goods per day: 20 at sea; on land falling with each level the route
    // lacks of its highest.
    float GetTradeRate() const override;
    // The same one level up or down.
    float GetTradeRateAfterUpgrade() const;
    float GetTradeRateAfterDowngrade() const;
    // Gold per day of one level; the route costs that times its level.
    int32_t GetUnitCost() const { return m_unitCost; }
    int32_t GetCurrentCost() const { return m_unitCost * static_cast<int32_t>(m_upgradeLevel); }
    bool IsWaterRoute() const { return m_water; }
    uint32_t GetUpgradeLevel() const { return m_upgradeLevel; }
    uint32_t GetMaxUpgradeLevel() const { return m_maxUpgradeLevel; }

    // Brigades that fight near a route cut its trade for a while: Interrupt stamps the calendar
    // day (not while the route detaches); -10 before the first.
    void Interrupt();
    float GetLastInterrupt() const { return m_lastInterrupt; }
    // The current signed trade flow: positive runs from the start object to
    // the end object. The route's flow update moves it; 0 until then.
    float GetFlow() const { return m_flow; }
    // The object that owns the start node (or the start node itself).
    const Ref& GetStartObject() const { return m_startObject; }
    // The same at the end, and the two trade nodes; every one empty once
    // its object is gone or the route detached.
    const Ref& GetEndObject() const { return m_endObject; }
    using NodeRef = RV3PtrListIterTypes::tracked_iterator<KVEntityBuilding>;
    const NodeRef& GetStartNode() const { return m_startNode; }
    const NodeRef& GetEndNode() const { return m_endNode; }
    // The size of the flow when it runs towards the place (inflow) or away from it (outflow), else 0.
    float GetInflow(uint32_t placeId) const;
    float GetOutflow(uint32_t placeId) const;
    // Either end is a mine or a villa, whose trade a place's route lines leave out.
    bool HasMineOrVillaEnd();
    // The length of the route's path, which the path home sums.
    float GetLength() const { return m_length; }

    // The chain of segments from the start point to the end point; null until found.
    const RV3PathSegment* GetPath() const { return m_path.get(); }

    // What the strategy map copies: the route's prepared quads (six
    // vertices each; none until the route draws) and their bounds (left,
    // top, right, bottom in map coordinates).
    const std::vector<KVMapObjectVertex>& GetStrategyMapQuads() const { return m_strategyMapQuads; }
    const std::array<float, 4>& GetStrategyMapBounds() const { return m_strategyMapBounds; }

protected:
    std::unique_ptr<RV3PathSegment> m_path;
    bool                            m_water = false;
    uint32_t                        m_upgradeLevel = 0;
    uint32_t                        m_maxUpgradeLevel = 0;
    int32_t                         m_unitCost = 0;
    float                           m_lastInterrupt = -10.0f;
    float                           m_length = 0.0f;
    float                           m_flow = 0.0f;
    NodeRef                         m_startNode;
    NodeRef                         m_endNode;
    Ref                             m_startObject;
    Ref                             m_endObject;
    std::vector<RV3ShaderMeshStream> m_routeStreams;
    RV3SharedIBChunk*               m_routeIndexChunk = nullptr;  // one reference
    uint32_t                        m_routeVertexCount = 0;
    uint32_t                        m_routeTriangleCount = 0;
    float                           m_routeAlpha = 1.0f;
    bool                            m_routeLayer = false;
    std::vector<KVMapObjectVertex>  m_strategyMapQuads;
    std::array<float, 4>            m_strategyMapBounds{};
};
