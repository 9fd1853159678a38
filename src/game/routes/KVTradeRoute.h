#pragma once
// A trade route between two route nodes: its life cycle (made between two
// node buildings, built over some days, active, detached and deleted), the
// end lookup that supply questions read, its nodes and end objects, the path
// the world patches measure and draw, the goods it moves between its ends and
// the caravans that travel it (KVTradeRouteThink.cpp), and the ribbon the
// world scene draws along it.

#include <array>
#include <cstdint>
#include <list>
#include <memory>
#include <string>
#include <vector>

#include "game/map/KVMapObjectVertex.h"
#include "rv3/3d/shader/RV3Shader.h"
#include "rv3/types/RV3BoundSerializerEnum.h"
#include "rv3/types/RV3MacroString.h"

#include "game/world/KVCmdObject.h"

class KVAIPointOfInterest;
class KVBrigade;
class KVEntityBuilding;
class KVPathMesh;
class KVPathSearch;
class KVSavedFields;
struct KVTradeRoutePiece;
class KVWorldPatch;
class RV3PathSegment;
class RV3SharedIBChunk;

// One caravan of a route: where along the path it is and is heading, its
// fade, its cargo and, while it is near the camera, its brigade.
struct KVTradeCaravan {
    enum class CaravanState : int32_t { Normal = 0, Paused = 1, Retreating = 2, Exiting = 3, Entering = 4 };

    RV3PtrListIterTypes::tracked_iterator<KVBrigade>           brigade;  // empty until cached
    RV3PtrListIterTypes::tracked_iterator<KVAIPointOfInterest> pointOfInterest;
    float        targetPathPos = 0.0f;
    RV3Vector    targetPos;
    float        pathPos = 0.0f;
    bool         forward = true;
    int32_t      lane = 0;  // into the lane offsets -0.6, 0, 0.6
    float        alpha = 0.0f;
    CaravanState state = CaravanState::Exiting;
    float        cargo = 0.0f;
    RV3Vector    lastPoint{9.0e9f, 9.0e9f};
    float        turnValue = 0.0f;
};

class KVTradeRoute : public KVCmdObject {
public:
    enum class RouteState : int32_t { Delete = 0, Initializing = 1, Building = 2, Active = 3, Detaching = 4 };

    // The empty route a saved game fills: no nodes, no path; the loader registers it with the
    // game before it reads it.
    explicit KVTradeRoute(RV3App* app);
    // A route between the node buildings of those IDs, which takes the path
    // searches over (the list is left empty) and belongs to the faction of its
    // ends. Raises, in this order, for equal IDs, a start or an end node the
    // game lacks and ends of two factions; a refused route leaves no entry in
    // the game's list, no node pointing at it and no ID taken.
    KVTradeRoute(RV3App* app, uint32_t startNodeId, uint32_t endNodeId, std::list<KVPathSearch*>& pathRequests);
    ~KVTradeRoute() override;

    bool IsKindOf(int32_t code) const override { return code == kTypeTradeRoute || code == kTypeAny; }
    int32_t GetObjectType() const override { return kTypeTradeRoute; }

    virtual RouteState GetState() const { return m_state; }
    // The one setter of the state: the quest subtasks watching either end's
    // routes hear of each change.
    void SetState(RouteState state);
    // The object at the end of the route that is not the one with this ID;
    // raises when either end is gone or the ID is neither end's.
    virtual KVCmdObject* GetOtherEnd(uint32_t id);
    // One of the route's two ends or two trade nodes has that object ID.
    virtual bool ReferencesObject(uint32_t id) const;
    // Detaches the route from its nodes, ends, caravans and world patches; the
    // next think halts the caravans and the route is deleted after it.
    virtual void MarkForDeletion();
    // Winter stops a sea route's trade; fighting near it stopped it a short while ago.
    virtual bool IsWinterBlocked() const;
    virtual bool IsRecentlyInterrupted() const;
    bool IsDisrupted() const { return IsWinterBlocked() || IsRecentlyInterrupted(); }
    // Active, for that faction, and neither winter-blocked nor recently interrupted.
    bool IsTradingFor(int32_t faction) const;
    bool IsFaction(int32_t faction) const override { return IsTradingFor(faction); }
    // While trading, once a frame with the frame's share of a game day: the
    // flow moves toward what the ends' trade pressures ask, and the goods
    // move between the ends.
    virtual void UpdateFlow(float days);
    virtual void TransferGoods(float days);
    // The route's drawing (KVTradeRouteDisplay.cpp). The ribbon drawn along
    // the path, built when it is missing or its chunks are no longer placed;
    // the world patches call it before they hand the route to the scene. A
    // lock that fails leaves no ribbon, so the next call builds it again.
    virtual void BuildRouteMesh();
    // Lets go of the ribbon's two chunks; the route has no ribbon until it is built again.
    void FreeRouteMesh();
    // A route leaving view lets its ribbon go; one drawn this frame or the last keeps it.
    void ReleaseRenderCache() override;
    // The world patches the path crosses, their pieces of the route and the path's bounds.
    void BuildPatchFootprint();
    // The strategy map's quads along the path; nothing while they exist.
    void BuildMapMarkers();
    void FreeMapMarkers();
    // The look of the route: 4 at sea, else its length class less its upgrades (0 to 3).
    uint32_t GetKindIndex() const;
    // Takes a path found elsewhere in place of the route's own: its measures,
    // footprint, threat scan and markers follow it, its ribbon is built anew.
    void SetPath(std::unique_ptr<RV3PathSegment> path);
    // The path's bounds (min first, min second, max first, max second), 2 units around its samples.
    const std::array<float, 4>& GetPathBounds() const { return m_bounds; }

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

    // A land route below its highest level, neither detaching nor deleted.
    bool CanUpgrade() const;
    // A route above level 0, neither detaching nor deleted; sea routes too.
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
    // What a downgrade gives back: the level's cost, shown as negative on its button.
    int32_t GetDowngradeRefund() const { return -m_unitCost; }
    // Gold per day, the same on every route whatever its length, level or ends,
    // while it trades: active and not disrupted.
    int32_t GetIncome() const;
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
    // The saved route holds only the flow's direction: a loaded game that is to go on as another
    // moment's did is given that moment's flow.
    void TakeFlow(float flow) { m_flow = flow; }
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

    // The commandable object's own questions, answered for a line on the map.
    bool IsIdle() const override { return true; }
    uint32_t GetPortraitIndex() const override { return 0; }
    float GetFootprintRadius() const override { return 0.0f; }
    void GetTargetPoint(RV3Vector& out, int32_t) const override { out = GetPosition(); }
    float GetSpeed() const override { return 0.0f; }
    bool IsInCombat(float) const override { return false; }
    // The centre of the path's bounds.
    RV3Vector GetPosition() const override;
    // Only the faction changes: the ends' captures detach their routes.
    void Capture(int32_t faction, int32_t mode) override;
    void GetTrackedSelf(Ref& out) const override;
    // The state machine of the route (KVTradeRouteThink.cpp).
    void Think() override;

    // Delete, upgrade and downgrade (KVTradeRouteCommands.cpp): an upgrade the faction's
    // income cannot carry beside its expenses, or one past the route's highest level, changes
    // nothing; a level change builds the route anew.
    int32_t ExecuteCommand(KVEntityCommand* command) override;
    bool CanAffordUpgrade() const;
    // The panel's first page: delete, always offered; upgrade and downgrade with the command error
    // that keeps them back (not for sea routes or past the levels, 64 when the faction's income
    // cannot carry the upgrade).
    void GetCommands(KVCommandPanelButtons& buttons, int32_t page) const override;
    // What the route says of itself (KVTradeRouteTexts.cpp): the tooltip's record (null, the
    // record emptied, for a route on its way out or with an end gone), with the line of what it
    // does now, and the status line of the side panel.
    RV3MacroString* FillTooltip();
    RV3MacroString* GetTooltip(const KVSelectionPanel& panel, int32_t mode) override;
    // Every panel entry shows the tooltip's record without its input hints.
    RV3MacroString* GetDetailsText(int32_t entry) override;
    // The width both ask for, in the interface's pixels.
    static constexpr float kTooltipWidth = 460.0f;
    std::wstring GetDescription() const;
    // Rates shown to the player are per rate period of the calendar, in whole numbers (halves
    // away from zero).
    static constexpr float kShownRatePeriod = 5.0f;
    static int32_t NearestWhole(float x);
    const RV3MacroString& GetStatusLine();
    // The panel operations, which the session's presenter carries out.
    void FillSidePanel(KVSelectionPanel& panel) override;
    void FillPortraitSlot(KVSelectionPanel& panel) override;
    // The panel's small portraits are the route's two ends.
    bool IsPortraitListed(const Ref& object) const override {
        return object.IsValid() && (object.Get() == m_startObject.Get() || object.Get() == m_endObject.Get());
    }
    void FillRolloverWindow(RV3EntityGUIWindow* sceneWindow) override;

    // Life cycle and trade (KVTradeRouteThink.cpp).
    // The length class of a path of that length, 0 to kMaxUpgradeLevel: as many upgrades as it takes.
    static constexpr uint32_t kMaxUpgradeLevel = 3;
    static uint32_t GetLengthClass(float length);
    // Days of build work a unit of length takes, limited to lengths 10 to 60.
    static float GetBuildLength(float length);
    float GetBuild() const { return m_build; }
    bool IsForward() const { return m_forward; }
    bool IsMineRoute() const { return m_mineRoute != 0; }
    const RV3Vector& GetStartPos() const { return m_startPos; }
    const RV3Vector& GetEndPos() const { return m_endPos; }
    const std::list<KVPathSearch*>& GetPathRequests() const { return m_pathRequests; }
    // 0 half a day after an interruption, rising to 1 when it ends.
    float GetRecoveryFraction() const;
    // The ends' panels show the route; they are asked to refresh.
    void RefreshEnds();
    // Caravans.
    float GetCaravanSpacing() const { return m_water ? 40.0f : 20.0f; }
    uint32_t GetMaxCaravans() const;
    std::list<KVTradeCaravan>& GetCaravans() { return m_caravans; }
    bool HasReachedEnd(const KVTradeCaravan& caravan) const;
    void HaltCaravan(KVTradeCaravan& caravan);
    void MoveCaravan(KVTradeCaravan& caravan);
    bool ReleaseCaravan(KVTradeCaravan& caravan);
    void SpawnCaravan();
    // Gives the caravan a brigade when it has none; false when none could be made.
    bool CacheCaravan(KVTradeCaravan& caravan);
    void RetreatCaravan(KVTradeCaravan& caravan);
    void ResumeCaravan(KVTradeCaravan& caravan);
    RV3Vector GetCaravanPosition(const KVTradeCaravan& caravan) const;
    RV3Vector GetCaravanDirection(const KVTradeCaravan& caravan) const;
    // The saved form (KVTradeRouteSerializer.cpp): the "traderoute" element's content, its
    // keys left out at their defaults, a caravan element per caravan. Load resolves the
    // saved IDs and readies the route to go on; it raises for an ID the game lacks, a node
    // that already has a route, ends of two factions and a caravan brigade it cannot find.
    void Save(RV3XMLTree& element);
    void Load(const RV3XMLTree& element);
    // The saved elements, listed once for both directions.
    void VisitSavedFields(KVSavedFields& fields);
    uint32_t GetStartNodeId() const;
    uint32_t GetStartObjId() const;
    uint32_t GetEndNodeId() const;
    uint32_t GetEndObjId() const;
    void SetStartNodeId(uint32_t id);
    void SetStartObjId(uint32_t id);
    void SetEndNodeId(uint32_t id);
    void SetEndObjId(uint32_t id);

    // The threat scan over the world patches the path crosses, one candidate a think.
    void RestartThreatScan();
    void ScanThreats();
    void CheckBombardment();
    const std::list<Ref>& GetThreats() const { return m_threats; }
    // What the patch's GetDistanceToTradeRoute answers for this route, read from the stretches
    // the route laid rather than from every stretch the patch holds.
    float GetDistanceInPatch(const KVWorldPatch& patch, const RV3Vector& point) const;
    std::list<KVWorldPatch*>& GetFootprint() { return m_footprint; }

    // What the strategy map copies: the route's prepared quads (six
    // vertices each; none until the route draws) and their bounds (left,
    // top, right, bottom in map coordinates).
    const std::vector<KVMapObjectVertex>& GetStrategyMapQuads() const { return m_strategyMapQuads; }
    const std::array<float, 4>& GetStrategyMapBounds() const { return m_strategyMapBounds; }

protected:
    // The path is known: its length and class, ends and cost follow it.
    void TakePathMeasures();
    void ThinkInitializing();
    void ThinkBuilding(float elapsed);
    void ThinkActive(float elapsed);
    void CaravanPass(float elapsed);
    void WalkCaravan(KVTradeCaravan& caravan, KVBrigade& brigade);
    void SpawnCheck();
    void CollectScanCandidates();
    void UpdateSelectionRibbon();
    void PostCompletionMessage();
    void ReportPathNotFound();
    void Rebuild();

    RV3PtrListIterTypes::tracked_iterator<KVTradeRoute> m_selfRef;
    std::list<KVPathSearch*>        m_pathRequests;  // one reference each
    std::unique_ptr<KVPathMesh>     m_selectionMesh;
    std::array<float, 4>            m_bounds{};
    int32_t                         m_mineRoute = 0;
    bool                            m_forward = true;
    float                           m_build = 0.0f;
    RV3Vector                       m_startPos;
    RV3Vector                       m_endPos;
    std::list<KVTradeCaravan>       m_caravans;
    std::list<KVWorldPatch*>        m_footprint;  // the game's
    // The stretches the route laid in its footprint's patches, which own them; in footprint order.
    std::vector<const KVTradeRoutePiece*> m_pieces;
    std::list<Ref>                  m_threats;
    float                           m_lastThreatCheck = 0.0f;
    std::list<KVWorldPatch*>::iterator m_scanCursor = m_footprint.end();
    std::list<Ref>                  m_scanCandidates;
    std::unique_ptr<RV3PathSegment> m_path;
    int32_t                         m_unitCost = 0;
    float                           m_length = 0.0f;
    NodeRef                         m_startNode;
    NodeRef                         m_endNode;
    std::vector<RV3ShaderMeshStream> m_routeStreams;
    RV3SharedIBChunk*               m_routeIndexChunk = nullptr;  // one reference
    uint32_t                        m_routeVertexCount = 0;
    uint32_t                        m_routeTriangleCount = 0;
    float                           m_routeAlpha = 1.0f;
    bool                            m_routeLayer = false;
    RV3MacroString                  m_statusLine;
    std::vector<KVMapObjectVertex>  m_strategyMapQuads;
    std::array<float, 4>            m_strategyMapBounds{};
    // What the frame's walk over every route reads of each (whether it trades, its flow and its
    // ends), together and last, beside the world object's stamps and draw state that the walk
    // also reads: the walk then costs a route few cache lines, which a frame over a thousand
    // routes and their cities would otherwise spread past the core's cache.
    RouteState                      m_state = RouteState::Initializing;
    bool                            m_water = false;
    uint32_t                        m_upgradeLevel = 0;
    uint32_t                        m_maxUpgradeLevel = 0;
    float                           m_lastInterrupt = -10.0f;
    float                           m_flow = 0.0f;
    Ref                             m_startObject;
    Ref                             m_endObject;
};

RV3_ENUM_NAMES(KVTradeRoute::RouteState, {"initializing", KVTradeRoute::RouteState::Initializing},
               {"building", KVTradeRoute::RouteState::Building}, {"active", KVTradeRoute::RouteState::Active},
               {"detaching", KVTradeRoute::RouteState::Detaching}, {"delete", KVTradeRoute::RouteState::Delete});
RV3_ENUM_NAMES(KVTradeCaravan::CaravanState, {"normal", KVTradeCaravan::CaravanState::Normal},
               {"paused", KVTradeCaravan::CaravanState::Paused},
               {"retreating", KVTradeCaravan::CaravanState::Retreating},
               {"exiting", KVTradeCaravan::CaravanState::Exiting},
               {"entering", KVTradeCaravan::CaravanState::Entering});

// Compiled once, in KVTradeRouteSerializer.cpp (see RV3BoundSerializerBase.h).
extern template class RV3BoundSerializerBase<KVTradeRoute::RouteState>;
extern template class RV3BoundSerializerEnum<KVTradeRoute::RouteState>;
extern template class RV3BoundSerializerBase<KVTradeCaravan::CaravanState>;
extern template class RV3BoundSerializerEnum<KVTradeCaravan::CaravanState>;
