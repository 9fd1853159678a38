// The trade route's model and life cycle: its making between two node
// buildings, its ends, its faction rule, its detaching and its destruction.
#include "game/routes/KVTradeRoute.h"

#include <cmath>

#include "game/brigades/KVBrigade.h"
#include "game/cities/KVEntityBuilding.h"
#include "game/cities/KVEntityBuildingType.h"
#include "game/nav/KVPathMesh.h"
#include "game/nav/KVPathSearch.h"
#include "game/world/KVObjectWatcher.h"
#include "game/world/KVTradeRoutePiece.h"
#include "game/world/KVWorldContext.h"
#include "game/world/KVWorldClock.h"
#include "game/world/KVWorldLists.h"
#include "game/world/KVWorldObjects.h"
#include "game/world/KVWorldRules.h"
#include "game/world/KVWorldSelection.h"
#include "game/world/KVWorldPatch.h"
#include "game/world/KVYearQuarterRamp.h"
#include "rv3/2d/RV3PathSegment.h"
#include "rv3/3d/mesh/RV3EntityMeshType.h"
#include "rv3/core/RV3Exception.h"
#include "rv3/core/RV3StringUtils.h"

namespace {

// The live node building of that ID among the game's objects; empty when none.
KVTradeRoute::NodeRef FindNode(KVWorldContext* world, uint32_t id) {
    if (!world) return {};
    // A missing world, an unknown ID and an object that is not a node building all give the same
    // empty reference, which the constructor turns into its own error for the start or the end.
    const KVWorldObjects::CmdObjectRef object = world->Objects().FindCmdObject(id);
    if (!object.IsValid() || !dynamic_cast<KVEntityBuilding*>(object.Get())) return {};
    return KVTradeRoute::NodeRef(object);
}

// The object a node trades for: its owner (a city or a fort), or the node itself.
KVCmdObject::Ref EndObjectOf(const KVTradeRoute::NodeRef& node) {
    // The faction check and the flow work on this object, while the path runs between the nodes
    // themselves.
    const KVCmdObject::Ref& owner = node->GetContainer();
    if (owner.IsValid()) return owner;
    return KVCmdObject::Ref(node);
}

}  // namespace

// The loader registers the empty route (KVWorldLists::AddTradeRoute) before it reads it.
KVTradeRoute::KVTradeRoute(RV3App* app) : KVWorldObject(app), KVCmdObject(app) {}

// Builds a route between two nodes and takes over the searches in pathRequests. The nodes should
// be free of older routes by then, because their route references are overwritten here without the
// old route being told.
KVTradeRoute::KVTradeRoute(RV3App* app, uint32_t startNodeId, uint32_t endNodeId,
                           std::list<KVPathSearch*>& pathRequests)
    : KVWorldObject(app), KVCmdObject(app) {
    // This goes first since it needs no lookup; a route from a node to itself would have no other
    // end to trade with.
    if (startNodeId == endNodeId)
        RV3_THROW(RV3Exception,
                  FormatWString(L"Error creating trade route. Start node and node cannot be the same. (%d)",
                                static_cast<int>(startNodeId)),
                  "KVTradeRoute");
    // Every check runs before the route registers, so a refused route leaves
    // nothing behind: no list entry, no ID and no node pointing at it.
    KVWorldContext* world = GetWorld();
    // Without a world this lookup comes back empty and throws, so the world pointer is not null
    // when the route is registered further down.
    const NodeRef start = FindNode(world, startNodeId);
    if (!start.IsValid())
        RV3_THROW(RV3Exception,
                  FormatString("Can't create trade route, start node not found (%d)", static_cast<int>(startNodeId)),
                  "KVTradeRoute");
    const NodeRef end = FindNode(world, endNodeId);
    if (!end.IsValid())
        RV3_THROW(RV3Exception,
                  FormatString("Can't create trade route, end node not found (%d)", static_cast<int>(endNodeId)),
                  "KVTradeRoute");
    const Ref startObject = EndObjectOf(start);
    const Ref endObject = EndObjectOf(end);
    // A city held by capture trades for its holder, as it is commanded by it.
    if (startObject->GetFactionIndex() != endObject->GetFactionIndex())
        RV3_THROW(RV3Exception, std::wstring(L"Error setting trade route faction. Start/End object factions don't match."),
                  "KVTradeRoute");

    // Registering yields the tracked reference that the nodes are given just below, so it has to
    // come before them.
    m_selfRef = world->Lists().AddTradeRoute(this);
    m_startNode = start;
    m_endNode = end;
    m_startObject = startObject;
    m_endObject = endObject;
    m_startNode->SetTradeRoute(m_selfRef);
    m_endNode->SetTradeRoute(m_selfRef);
    m_mineRoute = (m_endObject->IsKindOf(kTypeMine) || m_startObject->IsKindOf(kTypeMine)) ? 1 : 0;
    // Splicing moves the entries without copying and leaves the caller's list empty. From here on
    // the route holds the searches and releases them in its destructor.
    m_pathRequests.splice(m_pathRequests.end(), pathRequests);
    SetOwnFaction(m_startObject->GetFactionIndex());
    // A route given no searches looks for its own path between the nodes' entrances, over the
    // ground its start node trades on.
    m_startPos = m_startNode->GetExit();
    // Exits are used instead of the nodes' positions, so the path begins and ends at the
    // entrances.
    m_endPos = m_endNode->GetExit();
    const KVEntityBuildingType* type = m_startNode->GetBuildingType();
    m_water = type && type->GetTradeNode() == KVEntityBuildingType::TradeNode::Water;
}

// Lets go of everything the route holds or is known by. A route that went through MarkForDeletion
// has already left its patches and has an empty footprint; for one destroyed directly, the loop
// over the footprint keeps the patches from pointing at a dead route.
KVTradeRoute::~KVTradeRoute() {
    for (KVTradeCaravan& caravan : m_caravans) ReleaseCaravan(caravan);
    m_caravans.clear();
    m_selectionMesh.reset();
    // Searches are reference counted, so the route gives up its reference here and does not delete
    // them.
    for (KVPathSearch* search : m_pathRequests)
        if (search) search->ReleaseReference();
    m_pathRequests.clear();
    m_path.reset();
    FreeRouteMesh();
    m_strategyMapQuads.clear();
    for (KVWorldPatch* patch : m_footprint)
        if (patch) patch->RemoveRoute(this);
    m_threats.clear();
    m_scanCandidates.clear();
    m_footprint.clear();
    m_pieces.clear();
}

// Watchers on both end objects are evaluated after the new state is stored, so they see the new
// value. Setting the same state again does nothing and wakes no watcher.
void KVTradeRoute::SetState(RouteState state) {
    if (state == m_state) return;
    m_state = state;
    for (const Ref* end : {&m_startObject, &m_endObject})
        if (end->IsValid())
            for (KVObjectWatcher* watcher : (*end)->TradeRouteWatchers())
                if (watcher) watcher->Evaluate();
}

// The ID must be that of one of the two end objects, not of a node that belongs to them. Both ends
// must still be alive, so this throws for a route that MarkForDeletion has already detached.
KVCmdObject* KVTradeRoute::GetOtherEnd(uint32_t id) {
    if (!m_startObject.IsValid() || !m_endObject.IsValid())
        RV3_THROW(RV3Exception, std::string("Error finding trade route object. Trade route objects not valid."),
                  "KVTradeRoute");
    if (m_startObject->GetID() == id) return m_endObject.Get();
    if (m_endObject->GetID() == id) return m_startObject.Get();
    RV3_THROW(RV3Exception, std::string("Error finding trade route object. Given id doesn't match start or end object."),
              "KVTradeRoute");
}

// Nodes are compared as well as end objects, so a city's ID and the ID of its trading node both
// match. References already reset match nothing.
bool KVTradeRoute::ReferencesObject(uint32_t id) const {
    const auto names = [id](const auto& ref) { return ref.IsValid() && ref->GetID() == id; };
    return names(m_startObject) || names(m_endObject) || names(m_startNode) || names(m_endNode);
}

// Cuts the route off from the world but does not destroy it. The order matters: the state change
// and RefreshEnds need the ends still set, and so does the loop that clears the nodes, so the
// references are reset only after those.
void KVTradeRoute::MarkForDeletion() {
    SetState(RouteState::Detaching);
    RefreshEnds();
    for (const NodeRef* node : {&m_startNode, &m_endNode}) {
        if (!node->IsValid()) continue;
        const KVEntityBuilding::RouteRef& held = (*node)->GetTradeRoute();
        // A node that already serves another route keeps it.
        if (held.IsValid() && held->GetID() == GetID()) (*node)->SetTradeRoute({});
    }
    m_startObject.Reset();
    m_startNode.Reset();
    m_endObject.Reset();
    m_endNode.Reset();
    // The brigades forget the route, but the caravans stay in the list until the destructor
    // releases them.
    for (KVTradeCaravan& caravan : m_caravans)
        if (caravan.brigade.IsValid()) caravan.brigade->SetTradeRoute({});
    for (KVWorldPatch* patch : m_footprint)
        if (patch) patch->RemoveRoute(this);
    m_footprint.clear();
    m_pieces.clear();
    // Clearing the footprint invalidates any iterator to its elements, so the cursor is moved to
    // the end of the now empty container.
    m_scanCursor = m_footprint.end();
    m_scanCandidates.clear();
    // The selection would otherwise go on holding the ID of a route that is on its way out.
    if (IsSelected())
        if (KVWorldContext* world = GetWorld()) world->Selection().ForgetSelected(GetID());
}

// Land routes are open all year. A water route is blocked while the ramp for the current day is
// above 0, however small the value.
bool KVTradeRoute::IsWinterBlocked() const {
    if (!m_water) return false;
    const KVWorldContext* world = GetWorld();
    return world && YearQuarterRamp(world->Clock().GetGameDay(), world->Rules().GetTuning().daysInYear) > 0.0f;
}

// The block ends exactly when the set number of days has passed. With tradeRouteBlockDays at 5, a
// route interrupted on day 100 is still blocked on day 104 and open again on day 105.
bool KVTradeRoute::IsRecentlyInterrupted() const {
    const KVWorldContext* world = GetWorld();
    if (!world) return false;
    return world->Clock().GetGameDay() - m_lastInterrupt < world->Rules().GetTuning().tradeRouteBlockDays;
}

// The daily income is rounded to the nearest whole number with halves going up, so 2.5 gives 3 and
// 2.4 gives 2. It does not depend on the route's length, level or flow.
int32_t KVTradeRoute::GetIncome() const {
    const KVWorldContext* world = GetWorld();
    if (!world || GetState() != RouteState::Active || IsDisrupted()) return 0;
    return static_cast<int32_t>(std::floor(world->Rules().GetTuning().tradeRouteIncomePerDay + 0.5f));
}

// All four conditions must hold, so an active route of the right faction still does not count
// during a winter block or soon after an interruption.
bool KVTradeRoute::IsTradingFor(int32_t faction) const {
    return faction == GetOwnFactionIndex() && GetState() == RouteState::Active && !IsWinterBlocked() &&
           !IsRecentlyInterrupted();
}

// The middle of the bounds, whose elements 0 and 2 span x and 1 and 3 span y: {10, 20, 30, 60}
// gives (20, 40).
RV3Vector KVTradeRoute::GetPosition() const {
    return RV3Vector((m_bounds[0] + m_bounds[2]) * 0.5f, (m_bounds[1] + m_bounds[3]) * 0.5f);
}

// Only the route's own faction changes; the end objects and nodes keep theirs, and the mode makes
// no difference.
void KVTradeRoute::Capture(int32_t faction, int32_t /*mode*/) { SetOwnFaction(faction); }

// The reference received at registration is preferred, and a route that has none falls back on the
// general lookup.
void KVTradeRoute::GetTrackedSelf(Ref& out) const {
    if (m_selfRef.IsValid())
        out = Ref(m_selfRef);
    else
        KVCmdObject::GetTrackedSelf(out);
}

// The counts are zeroed along with the buffers, so they do not describe geometry that has been
// released.
void KVTradeRoute::FreeRouteMesh() {
    RV3EntityMeshType::ReleaseStreamCaches(m_routeStreams);
    RV3EntityMeshType::DropIndexChunk(m_routeIndexChunk);
    m_routeVertexCount = 0;
    m_routeTriangleCount = 0;
}

namespace {

// A route that is detaching or due for deletion can no longer change its level.
bool Settled(KVTradeRoute::RouteState state) {
    return state != KVTradeRoute::RouteState::Detaching && state != KVTradeRoute::RouteState::Delete;
}

// A level above the highest, or more than five below it, is none the data
// makes; the table's ends answer for them.
float LandRateAt(uint32_t level, uint32_t maxLevel) {
    static constexpr float kLandRates[] = {20.0f, 10.0f, 5.0f, 3.0f, 1.0f, 1.0f};
    // This test also protects the unsigned subtraction below, which would wrap round if level were
    // above maxLevel.
    if (level >= maxLevel) return kLandRates[0];
    const uint32_t missing = maxLevel - level;
    // The rate depends on how many levels are missing, not on the level itself. With a highest
    // level of 4, level 4 gives 20, level 3 gives 10 and level 1 gives 3; six or more missing
    // levels share the last entry, 1.
    return kLandRates[missing < 6 ? missing : 5];
}

}  // namespace

// Water routes have a fixed trade rate whatever their level, so they cannot be upgraded.
bool KVTradeRoute::CanUpgrade() const {
    return !m_water && m_upgradeLevel < m_maxUpgradeLevel && Settled(GetState());
}

bool KVTradeRoute::CanDowngrade() const { return m_upgradeLevel > 0 && Settled(GetState()); }

// The sign of the flow gives its direction. With a flow of 5, the start object has an inflow of 0
// and the other end 5; with -5 it is the reverse. Any ID other than the start object's is read as
// the far end, so pass one of the route's two ends.
float KVTradeRoute::GetInflow(uint32_t placeId) const {
    const bool fromPlace = m_startObject.IsValid() && m_startObject->GetID() == placeId;
    // A positive flow runs from the start object to the other end.
    const float towardsPlace = fromPlace ? -m_flow : m_flow;
    return towardsPlace > 0.0f ? towardsPlace : 0.0f;
}

// Mirrors GetInflow with the signs swapped, so for one place at most one of the two is above 0.
float KVTradeRoute::GetOutflow(uint32_t placeId) const {
    const bool fromPlace = m_startObject.IsValid() && m_startObject->GetID() == placeId;
    const float awayFromPlace = fromPlace ? m_flow : -m_flow;
    return awayFromPlace > 0.0f ? awayFromPlace : 0.0f;
}

bool KVTradeRoute::HasMineOrVillaEnd() {
    const auto mineOrVilla = [](const KVCmdObject* end) {
        return end && (end->IsKindOf(kTypeMine) || end->IsKindOf(kTypeVilla));
    };
    KVCmdObject* start = m_startObject.Get();
    // A null start ends the test before GetOtherEnd, which would throw for it. The far end is
    // looked up only if the start is neither a mine nor a villa.
    return mineOrVilla(start) || (start && mineOrVilla(GetOtherEnd(start->GetID())));
}

float KVTradeRoute::GetTradeRate() const { return m_water ? 20.0f : LandRateAt(m_upgradeLevel, m_maxUpgradeLevel); }

float KVTradeRoute::GetTradeRateAfterUpgrade() const {
    // At the highest level this asks for one level above it, which LandRateAt answers with the top
    // rate, so the result equals the current rate.
    return m_water ? 20.0f : LandRateAt(m_upgradeLevel + 1, m_maxUpgradeLevel);
}

// Below level 0 there is nothing to lose: the rate stays that of level 0.
float KVTradeRoute::GetTradeRateAfterDowngrade() const {
    // The test for 0 also avoids a wrap: 0 - 1 as a uint32_t is a huge level, and LandRateAt would
    // answer with the top rate of 20.
    return m_water ? 20.0f : LandRateAt(m_upgradeLevel > 0 ? m_upgradeLevel - 1 : 0, m_maxUpgradeLevel);
}

// Only the day is recorded, and the state stays as it is; IsRecentlyInterrupted works out the
// block from that day. A second interruption during a block starts the count again. A route being
// detached ignores the call.
void KVTradeRoute::Interrupt() {
    if (GetState() == RouteState::Detaching) return;
    if (const KVWorldContext* world = GetWorld()) m_lastInterrupt = world->Clock().GetGameDay();
}
