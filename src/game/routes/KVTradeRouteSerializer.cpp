// The trade route's saved form: its element in the saved game's "traderoute"
// rows, the caravans inside it, and the fix-ups that turn the saved IDs back
// into the route's nodes, ends and brigades.
#include <string>

#include "game/brigades/KVBrigade.h"
#include "game/cities/KVEntityBuilding.h"
#include "game/cities/KVEntityBuildingType.h"
#include "game/routes/KVTradeRoute.h"
#include "game/world/KVWorldContext.h"
#include "rv3/2d/RV3PathSegment.h"
#include "rv3/2d/RV3PathSegmentSerializer.h"
#include "rv3/core/RV3Exception.h"
#include "rv3/core/RV3StringUtils.h"
#include "rv3/types/RV3BoundSerializerBase.h"
#include "rv3/types/RV3BoundSerializerBool.h"
#include "rv3/types/RV3BuiltInSerializer.h"
#include "rv3/types/RV3BoundSerializerVector.h"
#include "rv3/xml/RV3XMLTree.h"

template class RV3BoundSerializerBase<KVTradeRoute::RouteState>;
template class RV3BoundSerializerEnum<KVTradeRoute::RouteState>;
template class RV3BoundSerializer<KVTradeRoute::RouteState>;
template class RV3BoundSerializerBase<KVTradeCaravan::CaravanState>;
template class RV3BoundSerializerEnum<KVTradeCaravan::CaravanState>;
template class RV3BoundSerializer<KVTradeCaravan::CaravanState>;

namespace {

[[noreturn]] void Refuse(const std::string& message) { RV3_THROW(RV3Exception, message, "KVTradeRoute"); }

template <class T>
uint32_t IdOf(const T& ref) {
    return ref.IsValid() ? ref->GetID() : 0u;
}

bool StartsOnWater(const KVTradeRoute::NodeRef& node) {
    const KVEntityBuildingType* type = node.IsValid() ? node->GetBuildingType() : nullptr;
    return type && type->GetTradeNode() == KVEntityBuildingType::TradeNode::Water;
}

void SaveCaravan(KVTradeCaravan& caravan, RV3XMLTree& element) {
    MakeBoundSerializer(&caravan.state).WriteElementNotify(L"state", element);
    MakeBoundSerializer(&caravan.forward).WriteElementNotify(L"fwd", element);
    MakeBoundSerializer(&caravan.targetPathPos).WriteElementNotify(L"trgtpathpos", element);
    MakeBoundSerializer(&caravan.pathPos).WriteElementNotify(L"pathpos", element);
    MakeBoundSerializer(&caravan.targetPos).WriteElementNotify(L"trgtpos", element);
    MakeBoundSerializer(&caravan.alpha).WriteElementNotify(L"alpha", element);
    MakeBoundSerializer(&caravan.cargo).WriteElementNotify(L"cargo", element);
    uint32_t brigade = IdOf(caravan.brigade);
    MakeBoundSerializer(&brigade).WriteElementNotify(L"brigadeid", element);
}

void LoadCaravan(KVTradeCaravan& caravan, const RV3XMLTree& element, KVWorldContext* world) {
    MakeBoundSerializer(&caravan.state).ReadElementNotify(L"state", element);
    MakeBoundSerializer(&caravan.forward).ReadElementNotify(L"fwd", element);
    MakeBoundSerializer(&caravan.targetPathPos).ReadElementNotify(L"trgtpathpos", element);
    MakeBoundSerializer(&caravan.pathPos).ReadElementNotify(L"pathpos", element);
    MakeBoundSerializer(&caravan.targetPos).ReadElementNotify(L"trgtpos", element);
    MakeBoundSerializer(&caravan.alpha).ReadElementNotify(L"alpha", element);
    MakeBoundSerializer(&caravan.cargo).ReadElementNotify(L"cargo", element);
    uint32_t brigade = 0;
    MakeBoundSerializer(&brigade).ReadElementNotify(L"brigadeid", element);
    if (brigade == 0) return;
    const KVWorldContext::CmdObjectRef found = world ? world->Objects().FindCmdObject(brigade) : KVWorldContext::CmdObjectRef();
    if (!found.IsValid() || !dynamic_cast<KVBrigade*>(found.Get()))
        Refuse(FormatString("Error loading trade route. Could not caravan brigade (%d).", static_cast<int>(brigade)));
    caravan.brigade = RV3PtrListIterTypes::tracked_iterator<KVBrigade>(found);
}

}  // namespace

uint32_t KVTradeRoute::GetStartNodeId() const { return IdOf(m_startNode); }
uint32_t KVTradeRoute::GetStartObjId() const { return IdOf(m_startObject); }
uint32_t KVTradeRoute::GetEndNodeId() const { return IdOf(m_endNode); }
uint32_t KVTradeRoute::GetEndObjId() const { return IdOf(m_endObject); }

namespace {

bool Gone(KVTradeRoute::RouteState state) {
    return state == KVTradeRoute::RouteState::Detaching || state == KVTradeRoute::RouteState::Delete;
}

// An end of a route read from a saved game: none for 0 once the route is going, else the object
// with that ID, which must exist.
void ReadEnd(KVTradeRoute& route, KVCmdObject::Ref& end, uint32_t id, const char* which) {
    if (id == 0 && Gone(route.GetState())) {
        end.Reset();
        return;
    }
    KVWorldContext* world = route.GetWorld();
    end = world ? world->Objects().FindCmdObject(id) : KVCmdObject::Ref();
    if (!end.IsValid())
        Refuse(FormatString("Error loading trade route. Could not find %s obj with id %d.", which, static_cast<int>(id)));
}

}  // namespace

void KVTradeRoute::SetStartObjId(uint32_t id) { ReadEnd(*this, m_startObject, id, "start"); }

void KVTradeRoute::SetEndObjId(uint32_t id) { ReadEnd(*this, m_endObject, id, "end"); }

namespace {

void SetNode(KVTradeRoute& route, KVTradeRoute::NodeRef& node, uint32_t id, bool gone, const char* which) {
    if (id == 0 && gone) {
        node.Reset();
        return;
    }
    KVWorldContext* world = route.GetWorld();
    const KVWorldContext::CmdObjectRef found = world ? world->Objects().FindCmdObject(id) : KVWorldContext::CmdObjectRef();
    auto* building = dynamic_cast<KVEntityBuilding*>(found.Get());
    if (!building)
        Refuse(FormatString("Error loading trade route. Could not find %s node with id %d.", which, static_cast<int>(id)));
    if (building->GetTradeRoute().IsValid() && building->GetTradeRoute().Get() != &route)
        Refuse(FormatString("Error loading trade route. Building already has a trade route. %d",
                            static_cast<int>(building->GetID())));
    node = KVTradeRoute::NodeRef(found);
    KVCmdObject::Ref self;
    route.GetTrackedSelf(self);
    building->SetTradeRoute(KVEntityBuilding::RouteRef(self));
}

}  // namespace

void KVTradeRoute::SetStartNodeId(uint32_t id) { SetNode(*this, m_startNode, id, Gone(m_state), "start"); }
void KVTradeRoute::SetEndNodeId(uint32_t id) { SetNode(*this, m_endNode, id, Gone(m_state), "end"); }

void KVTradeRoute::Save(RV3XMLTree& element) {
    uint32_t id = GetID();
    MakeBoundSerializer(&id).WriteAttributeNotify(L"id", element);
    MakeBoundSerializer(&m_state, RouteState::Initializing).WriteElementNotify(L"state", element);
    MakeBoundSerializer(&m_length, 0.0f).WriteElementNotify(L"pathlength", element);
    uint32_t startNode = GetStartNodeId(), startObject = GetStartObjId();
    MakeBoundSerializer(&startNode).WriteElementNotify(L"startnodeid", element);
    MakeBoundSerializer(&startObject).WriteElementNotify(L"startobjid", element);
    MakeBoundSerializer(&m_startPos, RV3Vector()).WriteElementNotify(L"startpos", element);
    uint32_t endNode = GetEndNodeId(), endObject = GetEndObjId();
    MakeBoundSerializer(&endNode).WriteElementNotify(L"endnodeid", element);
    MakeBoundSerializer(&endObject).WriteElementNotify(L"endobjid", element);
    MakeBoundSerializer(&m_endPos, RV3Vector()).WriteElementNotify(L"endpos", element);
    MakeBoundSerializer(&m_water, StartsOnWater(m_startNode)).WriteElementNotify(L"waterroute", element);
    MakeBoundSerializer(&m_build, 1.0f).WriteElementNotify(L"build", element);
    MakeBoundSerializer(&m_lastInterrupt, 0.0f).WriteElementNotify(L"lastinterupt", element);
    MakeBoundSerializer(&m_forward, true).WriteElementNotify(L"fwrd", element);
    MakeBoundSerializer(&m_upgradeLevel, 0u).WriteElementNotify(L"upgrade", element);
    if (m_path) MakeBoundSerializer(&m_path).WriteElementNotify(L"path", element);
    for (KVTradeCaravan& caravan : m_caravans) {
        auto* child = new RV3XMLTree(L"caravan");
        element.AddChild(child);
        SaveCaravan(caravan, *child);
    }
}

void KVTradeRoute::Load(const RV3XMLTree& element) {
    if (!m_selfRef.IsValid() && GetListRef().IsValid())
        m_selfRef = RV3PtrListIterTypes::tracked_iterator<KVTradeRoute>(GetListRef());
    uint32_t id = 0;
    if (MakeBoundSerializer(&id).ReadAttributeNotify(L"id", element) && id != GetID()) SetID(id);
    MakeBoundSerializer(&m_state, RouteState::Initializing).ReadElementNotify(L"state", element);
    MakeBoundSerializer(&m_length, 0.0f).ReadElementNotify(L"pathlength", element);
    uint32_t value = 0;
    if (MakeBoundSerializer(&value).ReadElementNotify(L"startnodeid", element)) SetStartNodeId(value);
    if (MakeBoundSerializer(&value).ReadElementNotify(L"startobjid", element)) SetStartObjId(value);
    MakeBoundSerializer(&m_startPos, RV3Vector()).ReadElementNotify(L"startpos", element);
    if (MakeBoundSerializer(&value).ReadElementNotify(L"endnodeid", element)) SetEndNodeId(value);
    if (MakeBoundSerializer(&value).ReadElementNotify(L"endobjid", element)) SetEndObjId(value);
    MakeBoundSerializer(&m_endPos, RV3Vector()).ReadElementNotify(L"endpos", element);
    MakeBoundSerializer(&m_water, StartsOnWater(m_startNode)).ReadElementNotify(L"waterroute", element);
    MakeBoundSerializer(&m_build, 1.0f).ReadElementNotify(L"build", element);
    MakeBoundSerializer(&m_lastInterrupt, 0.0f).ReadElementNotify(L"lastinterupt", element);
    MakeBoundSerializer(&m_forward, true).ReadElementNotify(L"fwrd", element);
    MakeBoundSerializer(&m_upgradeLevel, 0u).ReadElementNotify(L"upgrade", element);
    MakeBoundSerializer(&m_path).ReadElementNotify(L"path", element);
    m_caravans.clear();
    KVWorldContext* world = GetWorld();
    for (const auto& item : element.GetChildren()) {
        const RV3XMLTree* child = item->AsTree();
        if (!child || child->GetName() != L"caravan") continue;
        m_caravans.emplace_back();
        LoadCaravan(m_caravans.back(), *child, world);
    }

    // A route saved on its way out goes on to be deleted; the scene's walk takes it.
    if (Gone(m_state)) return;
    if (!m_startObject.IsValid() || !m_endObject.IsValid())
        Refuse("Error loading trade route. Trade route objects not valid.");
    SetOwnFaction(m_startObject->GetOwnFactionIndex());
    if (m_endObject->GetOwnFactionIndex() != GetOwnFactionIndex())
        Refuse("Error setting trade route faction. Start/End object factions don't match.");
    m_maxUpgradeLevel = GetLengthClass(m_length);
    m_unitCost = static_cast<int32_t>(0.5f * GetBuildLength(m_length) + 0.5f);
    if (m_state == RouteState::Initializing) {
        if (m_startNode.IsValid() && m_startPos.x * m_startPos.x + m_startPos.y * m_startPos.y <= 0.0f)
            m_startPos = m_startNode->GetExit();
        if (m_endNode.IsValid() && m_endPos.x * m_endPos.x + m_endPos.y * m_endPos.y <= 0.0f)
            m_endPos = m_endNode->GetExit();
    }
    if (m_state == RouteState::Building || m_state == RouteState::Active) {
        BuildPatchFootprint();
        BuildMapMarkers();
        RestartThreatScan();
    }
    for (KVTradeCaravan& caravan : m_caravans) {
        CacheCaravan(caravan);
        if (caravan.brigade.IsValid()) caravan.brigade->SetTradeRoute(m_selfRef);
    }
}
