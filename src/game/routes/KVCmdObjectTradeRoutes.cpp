// The creation of trade routes that every commandable object shares: the
// preview while the player aims the route, and the clicks that lay its way
// points and end it on a route node; and whether a route of the object ends
// at an object short of supplies.
#include <algorithm>
#include <utility>

#include "game/cities/KVEntityBuilding.h"
#include "game/cities/KVEntityBuildingType.h"
#include "game/commands/KVEntityCommand.h"
#include "game/nav/KVPathRegion.h"
#include "game/nav/KVPathRegionGraph.h"
#include "game/nav/KVPathSearch.h"
#include "game/routes/KVCmdObjectTradeRouteOrders.h"
#include "game/routes/KVTradeRoute.h"
#include "game/world/KVCmdObject.h"
#include "game/world/KVCommandPreviewView.h"
#include "game/world/KVWorldContext.h"
#include "game/world/KVWorldGround.h"
#include "game/world/KVWorldObjects.h"
#include "rv3/core/RV3Exception.h"
#include "rv3/core/RV3Language.h"
#include "rv3/types/RV3MacroString.h"

namespace {

using Kind = KVEntityCommandType::CommandKind;
using Var = KVEntityCommandType::KVCommandVariableType;
using Err = KVEntityCommandType::KVCommandError;
using NodeRef = RV3PtrListIterTypes::tracked_iterator<KVEntityBuilding>;

// Path region flags.
constexpr uint32_t kRegionLand = 0x1;
// Surface flags are single bits, so one region can be both: flags 0x3 pass a test for land and a
// test for water.
constexpr uint32_t kRegionWater = 0x2;
constexpr uint32_t kRegionClosed = 0x10;

// The caption of a way point whose path was not found: 3609 holds "%ERROR%".
constexpr int32_t kWayPointCaption = 3609;
// This text fills the caption's %ERROR% placeholder when a leg of the route could not be plotted.
constexpr int32_t kWayPointPathNotFound = 3166;

// The preview path waits until the aim has rested this long.
constexpr float kPreviewRestTime = 0.1f;
// A new route is built up from nothing.
constexpr int32_t kRouteBuildFlag = 1;

int32_t Module() { return static_cast<int32_t>(kLanguageKV); }

// A node without a building type counts as a land node, so its paths are then requested over land.
bool IsWaterNode(const KVEntityBuilding& node) {
    const KVEntityBuildingType* type = node.GetBuildingType();
    return type && type->GetTradeNode() == KVEntityBuildingType::TradeNode::Water;
}

// The live route node with that ID; empty when none.
NodeRef FindNode(KVWorldContext& game, uint32_t id) {
    // An ID that names a living object of another kind is refused as well, so callers need to test
    // only IsValid() before they use the building.
    const KVWorldObjects::CmdObjectRef object = game.Objects().FindCmdObject(id);
    if (!object.IsValid() || !dynamic_cast<KVEntityBuilding*>(object.Get())) return {};
    return NodeRef(object);
}

// The preview stores node IDs through SetIntVariable as int32_t; they are read back unsigned here
// because FindCmdObject takes a uint32_t. The variable must be present, so the preview has to have
// set the start node before a click reads it.
uint32_t NodeIdOf(const KVEntityCommand& command, Var variable) {
    return command.GetVariableOrThrow(variable, nullptr).u;
}

// Both IDs go together when a first click is refused, so a command with an error carries no node
// from an earlier aim.
void EraseNodeIds(KVEntityCommand& command) {
    command.GetVariables().erase(Var::kStartNodeId);
    command.GetVariables().erase(Var::kEndNodeId);
}

// A ground point a route may reach: a path region that is not blocked, not
// closed and, when a surface is asked, of that surface.
bool IsOpenGround(const KVPathRegion* region, uint32_t surface) {
    // Surface 0 means that either surface will do. With kRegionWater, a region flagged 0x3 passes,
    // one flagged 0x1 fails, and one flagged 0x12 fails because it is closed.
    if (!region || region->IsBlocked() || (region->GetFlags() & kRegionClosed)) return false;
    return surface == 0 || (region->GetFlags() & surface) != 0;
}

// A node that already carries a live route loses it to the new one.
void DetachRoute(KVEntityBuilding& node) {
    // MarkForDeletion also clears the route from the node at its far end. When the new route joins
    // two nodes that already share one, the call for the start node frees both, and the call for
    // the end node finds nothing to do.
    if (!node.GetTradeRoute().IsValid()) return;
    node.GetTradeRoute()->MarkForDeletion();
    node.SetTradeRoute({});
}

// One failed leg is enough to fail the whole chain of way points, since the route needs every leg.
// Null entries are passed over.
bool HasFailedSearch(KVEntityCommand& command, uint32_t id) {
    for (const KVPathSearch* search : command.GetPathSearches(id))
        if (search && search->failed) return true;
    return false;
}

}  // namespace

// Handles one click of the route being laid. A click on an object ends the route and creates it; a
// click on the ground either opens the pending command, which gathers the legs between clicks, or
// adds a leg to it. The result is 0 when the click is refused and 1 otherwise, also when there was
// nothing to do.
int32_t KVCmdObject::ExecuteCreateTradeRoute(KVEntityCommand* command) {
    KVWorldContext* game = GetWorld();
    if (!game) return 0;
    // A pending command of another kind would be mistaken below for a route in progress, and its
    // variables read for a start node, so it is dropped first.
    if (m_pendingCommand && m_pendingCommand->GetCommandKind() != Kind::kCreateTradeRoute) SetPendingCommand(nullptr);
    const uint32_t id = GetID();

    if (command->GetTarget().GetObject().IsValid()) {
        // With way points laid, the start node was fixed by the first click and is kept in the
        // pending command. A route made with a single click has it in the command itself.
        const KVEntityCommand& source = m_pendingCommand ? *m_pendingCommand : *command;
        const NodeRef start = FindNode(*game, NodeIdOf(source, Var::kStartNodeId));
        if (!start.IsValid()) return 0;
        NodeRef end;
        // The end node must trade on the same surface as the start node, and of the target's nodes
        // the one nearest to the start is taken. Both nodes are settled before any old route is
        // detached, so a refusal up to here leaves existing routes alone.
        command->GetTarget().GetObject()->FindNearestRouteNode(end, start->GetPosition(), IsWaterNode(*start));
        if (!end.IsValid()) return 0;
        DetachRoute(*start);
        DetachRoute(*end);
        std::list<KVPathSearch*> wayPoints;
        if (m_pendingCommand && m_pendingCommand->GetCommandKind() == Kind::kCreateTradeRoute) {
            // The last leg, from the final way point to the end node, still belongs to the clicked
            // command. It is appended to the pending one first, so that the list taken next holds
            // the legs in travel order. The list must be taken before the pending command is
            // cleared.
            for (KVPathSearch* search : command->TakePathSearches(id)) m_pendingCommand->AddPathSearch(id, search);
            wayPoints = m_pendingCommand->TakePathSearches(id);
            SetPendingCommand(nullptr);
        } else {
            wayPoints = command->TakePathSearches(id);
        }
        // The searches pass to the new route, which releases them when it is destroyed. An empty
        // list is allowed too: the route then looks for its own path.
        game->Objects().CreateTradeRoute(start->GetID(), end->GetID(), std::move(wayPoints), kRouteBuildFlag);
        return 1;
    }

    if (!command->HasVariable(Var::kWayPoint)) return 1;
    // The first way point click stores a copy of the command as the pending one; later clicks add
    // their legs to that copy and move its target forward.
    if (!m_pendingCommand) {
        std::unique_ptr<RV3EntityBase> clone = command->Clone();
        SetPendingCommand(dynamic_cast<KVEntityCommand*>(clone.get()));
        // Ownership is given up only once the pending command is set. If the cast fails, nothing
        // was handed over and the unique_ptr still frees the clone.
        if (m_pendingCommand) clone.release();
        return 1;
    }
    const RV3Vector from = m_pendingCommand->GetTarget().GetPosition();
    // The last way point is checked again on every click, because the ground there may have become
    // blocked or closed since it was laid. The whole pending route is given up in that case.
    if (!IsOpenGround(game->Ground().FindPathRegionAt(from), 0)) {
        SetPendingCommand(nullptr);
        return 0;
    }
    const RV3Vector to = command->GetTarget().GetPosition();
    if (command->HasPathSearches(id)) {
        const NodeRef start = FindNode(*game, NodeIdOf(*m_pendingCommand, Var::kStartNodeId));
        if (!start.IsValid()) return 0;
        if (KVPathRegionGraph* graph = game->Ground().GetPathRegionGraph())
            m_pendingCommand->AddPathSearch(
                id, graph->RequestPath(from, to, IsWaterNode(*start), 1.0f, true, true, false, nullptr,
                                       "Player Create Trade Route"));
    }
    // The clicked point becomes the start of the next leg: after clicks at A, B and C the pending
    // target is C, and the next path is requested from there.
    m_pendingCommand->SetTarget(KVTarget(to));
    return 1;
}

// Runs while the player aims. It works out the leg's two ends, drops a path that no longer fits
// them and requests a new one once the aim rests. Problems are reported through the command's
// error code, not through the result, which is 1 on every path.
int32_t KVCmdObject::PreviewCreateTradeRoute(KVCommandPreviewView& view, KVEntityCommand* command, float restTime) {
    if (!command || command->HasError() || command->GetCommandKind() != Kind::kCreateTradeRoute) return 1;
    KVWorldContext* game = GetWorld();
    if (!game) return 1;
    RV3Vector start;
    RV3Vector end;
    // Both helpers fill start and end and give back the node whose surface decides between a land
    // and a water path. If they set an error, end may be unset, so the code below tests HasError()
    // before it requests anything.
    const NodeRef node = m_pendingCommand && m_pendingCommand->GetCommandKind() == Kind::kCreateTradeRoute
                             ? PreviewRouteWayPoint(view, *command, start, end)
                             : PreviewRouteStart(*command, start, end);

    const uint32_t id = GetID();
    const bool controlled = IsPlayerControlled();
    // A path is kept while the aim still has the same goal, so holding the cursor still does not
    // request it anew each time. Once the goal moves, the old path is released and the wait for a
    // rested aim applies again.
    if (command->HasPathSearches(id) &&
        (!controlled || command->HasError() || !(command->GetLastPathSearchGoal(id) == end)))
        command->ReleasePathSearches(id);
    if (command->HasPathSearches(id) || !controlled || command->HasError()) return 1;
    if (!node.IsValid()) return 1;
    const float dx = end.x - start.x;
    const float dz = end.y - start.y;
    // The distance is compared squared, so a leg must be longer than 1 unit: an offset of (0.6,
    // 0.6) gives 0.72 and asks for no path, while (1, 1) gives 2 and does. A forced preview skips
    // both this and the rest time.
    const bool rested = restTime > kPreviewRestTime && dx * dx + dz * dz > 1.0f;
    if (!command->IsPreviewForced() && !rested) return 1;
    if (KVPathRegionGraph* graph = game->Ground().GetPathRegionGraph())
        command->AddPathSearch(id, graph->RequestPath(start, end, IsWaterNode(*node), 1.0f, true, true, true, nullptr,
                                                      "Trade Route Preview"));
    return 1;
}

int32_t KVCmdObjectTradeRouteOrders::Execute(KVCmdObject& object, KVEntityCommand& command) {
    return object.ExecuteCreateTradeRoute(&command);
}

int32_t KVCmdObjectTradeRouteOrders::Preview(KVCmdObject& object, KVCommandPreviewView& view,
                                             KVEntityCommand& command, float restTime) {
    return object.PreviewCreateTradeRoute(view, &command, restTime);
}

// Way points are being laid: the route goes on from the pending command's
// last point.
RV3PtrListIterTypes::tracked_iterator<KVEntityBuilding> KVCmdObject::PreviewRouteWayPoint(
    KVCommandPreviewView& view, KVEntityCommand& command, RV3Vector& start, RV3Vector& end) {
    KVWorldContext& game = *GetWorld();
    const uint32_t id = GetID();
    KVEntityCommand& pending = *m_pendingCommand;
    const NodeRef node = FindNode(game, NodeIdOf(pending, Var::kStartNodeId));
    if (!node.IsValid())
        RV3_THROW(RV3Exception, L"Error plotting trade route way point. Start node is not defined.", "KVCmdObject");

    // A failed leg takes the route back to where that leg began. The player is shown the error,
    // the pending target moves to the start of the first failed search, and all the pending
    // searches are released.
    if (HasFailedSearch(pending, id)) {
        RV3MacroString caption;
        caption.SetStringRef(kWayPointCaption, Module());
        caption.SetTextArgument(L"%ERROR%", kWayPointPathNotFound, Module());
        view.ShowCaption(caption);
        view.ShowCommandError(Err::kErrPathnotfound);
        RV3Vector from = pending.GetTarget().GetPosition();
        for (const KVPathSearch* search : pending.GetPathSearches(id))
            if (search && search->failed) {
                from = search->start;
                break;
            }
        pending.SetTarget(KVTarget(from));
        pending.ReleasePathSearches(id);
    }
    // The start has to be read before the next step, which may drop the pending command and leave
    // the reference to it dangling.
    start = pending.GetTarget().GetPosition();
    const bool naval = IsWaterNode(*node);
    // A pending route without searches has nothing to build on, so it ends here. That includes the
    // case where the failed searches were released just above.
    if (!pending.HasPathSearches(id)) SetPendingCommand(nullptr);

    if (command.GetTarget().GetObject().IsValid()) {
        NodeRef endNode;
        command.GetTarget().GetObject()->FindNearestRouteNode(endNode, start, naval);
        // The target must have a node on the start node's surface, and that node must also pass
        // the start node's own trade check, whose result becomes the command's error.
        command.SetErrorCode(endNode.IsValid() ? node->CheckTradeRoute(*endNode) : Err::kErrTradeunavailable);
        if (!command.HasError()) {
            command.SetIntVariable(Var::kEndNodeId, static_cast<int32_t>(endNode->GetID()));
            end = endNode->GetPosition();
        }
    } else {
        const RV3Vector point = command.GetTarget().GetPosition();
        // A way point must lie on the surface the start node trades on: a water node cannot route
        // over dry land, nor a land node over open water.
        if (IsOpenGround(game.Ground().FindPathRegionAt(point), naval ? kRegionWater : kRegionLand))
            end = point;
        else
            command.SetErrorCode(Err::kErrTerrainblocked);
    }
    if (command.HasError()) command.GetVariables().erase(Var::kEndNodeId);
    return node;
}

// The first click: the start node is this object's nearest to the target.
RV3PtrListIterTypes::tracked_iterator<KVEntityBuilding> KVCmdObject::PreviewRouteStart(KVEntityCommand& command,
                                                                                     RV3Vector& start, RV3Vector& end) {
    KVWorldContext& game = *GetWorld();
    const KVWorldObjects::CmdObjectRef target = command.GetTarget().GetObject();
    NodeRef startNode;
    NodeRef endNode;
    if (target.IsValid()) {
        int32_t error = Err::kErrTradeunavailable;
        // Water is tried before land, and the first surface with a valid pair of nodes wins. When
        // both fail, the player sees the error of the land attempt, since it overwrites the one
        // from water.
        for (const bool naval : {true, false}) {
            FindNearestRouteNode(startNode, target->GetPosition(), naval);
            target->FindNearestRouteNode(endNode, GetPosition(), naval);
            if (!startNode.IsValid() || !endNode.IsValid()) {
                error = Err::kErrTradeunavailable;
                continue;
            }
            error = startNode->CheckTradeRoute(*endNode);
            if (error == Err::kErrNone) break;
        }
        command.SetErrorCode(error);
        if (error == Err::kErrNone) {
            start = startNode->GetPosition();
            end = endNode->GetPosition();
            command.SetIntVariable(Var::kStartNodeId, static_cast<int32_t>(startNode->GetID()));
            command.SetIntVariable(Var::kEndNodeId, static_cast<int32_t>(endNode->GetID()));
        }
    } else {
        const RV3Vector point = command.GetTarget().GetPosition();
        const KVPathRegion* region = game.Ground().FindPathRegionAt(point);
        if (!IsOpenGround(region, 0)) {
            command.SetErrorCode(Err::kErrTerrainblocked);
        } else {
            // The region under the cursor picks the surface: water if it has the water flag, so a
            // shore region with both flags looks for a water node.
            FindNearestRouteNode(startNode, point, (region->GetFlags() & kRegionWater) != 0);
            if (startNode.IsValid()) {
                start = startNode->GetPosition();
                end = point;
                command.SetIntVariable(Var::kStartNodeId, static_cast<int32_t>(startNode->GetID()));
                command.SetErrorCode(Err::kErrNone);
            } else {
                command.SetErrorCode(Err::kErrTradeunavailable);
            }
        }
    }
    if (command.HasError()) {
        // An empty node reference together with the error stops the caller from requesting a path,
        // and the erased IDs keep a refused aim from supplying nodes to a click.
        EraseNodeIds(command);
        return {};
    }
    return startNode;
}

bool KVCmdObject::HasRouteNeedingSupply() {
    constexpr int32_t kMaxListedRoutes = 20;
    KVTradeRoute* routes[kMaxListedRoutes] = {};
    // The result is capped at the array's size, so the loop stays inside it even if ListRoutes
    // reports a higher count.
    const int32_t count = std::min(ListRoutes(routes, kMaxListedRoutes), kMaxListedRoutes);
    for (int32_t i = 0; i < count; ++i) {
        KVTradeRoute* route = routes[i];
        // Inactive routes are skipped before GetOtherEnd is called. That call throws when an end
        // is gone, as it is on a route marked for deletion.
        if (!route || route->GetState() != KVTradeRoute::RouteState::Active) continue;
        KVCmdObject* end = route->GetOtherEnd(GetID());
        if (!end) continue;
        const float shortfall = end->GetSupplyShortfall();
        // A margin of 10 keeps small gaps from counting. With a shortfall of 50, an end holding 39
        // supplies needs more, because 40 exceeds 39, while one holding 40 does not.
        if (shortfall > 0.0f && shortfall - 10.0f > end->GetCargo(kCargoSupplies)) return true;
    }
    return false;
}
