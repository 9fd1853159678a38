// The trade route's saved form: its element in the saved game's "traderoute"
// rows, the caravans inside it, and the fix-ups that turn the saved IDs back
// into the route's nodes, ends and brigades.
#include <string>

#include "game/brigades/KVBrigade.h"
#include "game/cities/KVEntityBuilding.h"
#include "game/cities/KVEntityBuildingType.h"
#include "game/routes/KVTradeRoute.h"
#include "game/world/KVSavedFields.h"
#include "game/world/KVWorldContext.h"
#include "game/world/KVWorldObjects.h"
#include "rv3/2d/RV3PathSegment.h"
#include "rv3/2d/RV3PathSegmentSerializer.h"
#include "rv3/core/RV3Exception.h"
#include "rv3/core/RV3Language.h"
#include "rv3/core/RV3StringUtils.h"
#include "rv3/types/RV3BoundSerializerBase.h"
#include "rv3/types/RV3BoundSerializerBool.h"
#include "rv3/types/RV3BuiltInSerializer.h"
#include "rv3/types/RV3BoundSerializerVector.h"
#include "rv3/xml/RV3XMLTree.h"

// Turns a trade route into an XML element and back. Save and Load pass through the same field
// visitors, so one list of names and defaults serves both directions. References to other objects
// are stored as plain IDs; on reading, the ID setters look them up in the world, so those objects
// must already be there when Load runs. Load then works out the values that are not saved, such as
// faction and unit cost, and links the brigades to the route. Anything that can't be resolved ends
// in an exception.
template class RV3BoundSerializerBase<KVTradeRoute::RouteState>;
template class RV3BoundSerializerEnum<KVTradeRoute::RouteState>;
template class RV3BoundSerializer<KVTradeRoute::RouteState>;
template class RV3BoundSerializerBase<KVTradeCaravan::CaravanState>;
template class RV3BoundSerializerEnum<KVTradeCaravan::CaravanState>;
template class RV3BoundSerializer<KVTradeCaravan::CaravanState>;

namespace {

// Never returns, so callers may use the pointer or reference they have just checked without an
// else branch.
[[noreturn]] void Refuse(const std::string& message) { RV3_THROW(RV3Exception, message, "KVTradeRoute"); }

// The game's text for a saved route whose ends belong to two factions, naming the route; the
// plain words when the game has no texts.
constexpr uint32_t kDifferentFactionsText = 5425;  // Strings::TradeErrorCorruptSaveGameDifferentFactions
std::string DifferentFactionsMessage(uint32_t id) {
    const RV3LanguageEntry* entry = nullptr;
    if (!GetLanguage(kLanguageKV).TryGetString(kDifferentFactionsText, entry) || !entry)
        return "Error setting trade route faction. Start/End object factions don't match.";
    std::wstring text = LanguageEntryText(entry);
    const std::wstring key = L"%ID%", value = std::to_wstring(id);
    // The search resumes after the inserted digits, so they are not scanned again: with ID 12 put
    // in at position 6, it goes on from position 8.
    for (std::size_t at = text.find(key); at != std::wstring::npos; at = text.find(key, at + value.size()))
        text.replace(at, key.size(), value);
    return ToUTF8(text);
}

template <class T>
uint32_t IdOf(const T& ref) {
    // 0 is the saved form of "no object"; the reading side tests for it before any lookup.
    return ref.IsValid() ? ref->GetID() : 0u;
}

// A missing node, or one without a building type, counts as land.
bool StartsOnWater(const KVTradeRoute::NodeRef& node) {
    const KVEntityBuildingType* type = node.IsValid() ? node->GetBuildingType() : nullptr;
    return type && type->GetTradeNode() == KVEntityBuildingType::TradeNode::Water;
}

// A caravan's elements, both ways; reading also finds its brigade, which must exist.
void VisitCaravan(KVTradeCaravan& caravan, KVSavedFields& fields, KVWorldContext* world) {
    fields.Always(L"state", caravan.state);
    fields.Always(L"fwd", caravan.forward);
    fields.Always(L"trgtpathpos", caravan.targetPathPos);
    fields.Always(L"pathpos", caravan.pathPos);
    fields.Always(L"trgtpos", caravan.targetPos);
    fields.Always(L"alpha", caravan.alpha);
    fields.Always(L"cargo", caravan.cargo);
    uint32_t brigade = fields.Writing() ? IdOf(caravan.brigade) : 0u;
    fields.Always(L"brigadeid", brigade);
    // Writing ends here, which is why Save can pass a null world. On reading, ID 0 leaves the
    // caravan without a brigade.
    if (fields.Writing() || brigade == 0) return;
    const KVWorldObjects::CmdObjectRef found = world ? world->Objects().FindCmdObject(brigade) : KVWorldObjects::CmdObjectRef();
    // The lookup covers more kinds of object than brigades, so an ID that belongs to something
    // else is refused just like an unknown one.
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

// True for a route on its way out. Such a route may lack nodes and ends, and Load skips the rest
// of its setup.
bool Gone(KVTradeRoute::RouteState state) {
    return state == KVTradeRoute::RouteState::Detaching || state == KVTradeRoute::RouteState::Delete;
}

// An end of a route read from a saved game: none for 0 once the route is going, else the object
// with that ID, which must exist.
void ReadEnd(KVTradeRoute& route, KVCmdObject::Ref& end, uint32_t id, const char* which) {
    // The state must already be loaded when this runs. For a route still in use, 0 gets no
    // exemption and goes through the lookup like any other ID.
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

// Resolves a saved node ID and links both sides: the route keeps the building, and the building
// gets a reference back to the route.
void SetNode(KVTradeRoute& route, KVTradeRoute::NodeRef& node, uint32_t id, bool gone, const char* which) {
    if (id == 0 && gone) {
        node.Reset();
        return;
    }
    KVWorldContext* world = route.GetWorld();
    const KVWorldObjects::CmdObjectRef found = world ? world->Objects().FindCmdObject(id) : KVWorldObjects::CmdObjectRef();
    auto* building = dynamic_cast<KVEntityBuilding*>(found.Get());
    if (!building)
        Refuse(FormatString("Error loading trade route. Could not find %s node with id %d.", which, static_cast<int>(id)));
    // A building holds one route at most. Finding this same route there is accepted, so a node can
    // be set again.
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

// The ends' IDs are read through their setters, which resolve them (the state first: a route
// on its way out may name none).
void KVTradeRoute::VisitSavedFields(KVSavedFields& fields) {
    fields.Field(L"state", m_state, RouteState::Initializing);
    fields.Field(L"pathlength", m_length, 0.0f);
    uint32_t startNode = GetStartNodeId(), startObject = GetStartObjId();
    if (fields.Always(L"startnodeid", startNode)) SetStartNodeId(startNode);
    if (fields.Always(L"startobjid", startObject)) SetStartObjId(startObject);
    fields.Field(L"startpos", m_startPos, RV3Vector());
    uint32_t endNode = GetEndNodeId(), endObject = GetEndObjId();
    if (fields.Always(L"endnodeid", endNode)) SetEndNodeId(endNode);
    if (fields.Always(L"endobjid", endObject)) SetEndObjId(endObject);
    fields.Field(L"endpos", m_endPos, RV3Vector());
    // The default comes from the start node, so this must stay below the read of "startnodeid";
    // earlier, the node would not be resolved yet.
    fields.Field(L"waterroute", m_water, StartsOnWater(m_startNode));
    fields.Field(L"build", m_build, 1.0f);
    fields.Field(L"lastinterupt", m_lastInterrupt, 0.0f);
    fields.Field(L"fwrd", m_forward, true);
    fields.Field(L"upgrade", m_upgradeLevel, 0u);
    // A route without a path writes no "path" element, while reading asks for it regardless.
    if (fields.Reading() || m_path) fields.Always(L"path", m_path);
}

void KVTradeRoute::Save(RV3XMLTree& element) {
    uint32_t id = GetID();
    MakeBoundSerializer(&id).WriteAttributeNotify(L"id", element);
    KVSavedFields fields(element);
    VisitSavedFields(fields);
    for (KVTradeCaravan& caravan : m_caravans) {
        auto* child = new RV3XMLTree(L"caravan");
        element.AddChild(child);
        KVSavedFields caravanFields(*child);
        VisitCaravan(caravan, caravanFields, nullptr);
    }
}

void KVTradeRoute::Load(const RV3XMLTree& element) {
    // Set before anything else because the brigades are handed this reference at the end of Load.
    if (!m_selfRef.IsValid() && GetListRef().IsValid())
        m_selfRef = RV3PtrListIterTypes::tracked_iterator<KVTradeRoute>(GetListRef());
    uint32_t id = 0;
    // The saved ID is taken over before the fields are read, so a later refusal over factions
    // names the route by its saved number.
    if (MakeBoundSerializer(&id).ReadAttributeNotify(L"id", element) && id != GetID()) SetID(id);
    KVSavedFields fields(element);
    VisitSavedFields(fields);
    // Caravans from before the load are dropped, or the saved ones would be added after them.
    m_caravans.clear();
    KVWorldContext* world = GetWorld();
    for (const auto& item : element.GetChildren()) {
        const RV3XMLTree* child = item->AsTree();
        // The route's own fields are children of the same element, so anything not named "caravan"
        // is passed over here.
        if (!child || child->GetName() != L"caravan") continue;
        m_caravans.emplace_back();
        KVSavedFields caravanFields(*child);
        VisitCaravan(m_caravans.back(), caravanFields, world);
    }

    // A route saved on its way out goes on to be deleted; the scene's walk takes it.
    if (Gone(m_state)) return;
    if (!m_startObject.IsValid() || !m_endObject.IsValid())
        Refuse("Error loading trade route. Trade route objects not valid.");
    // The route takes its faction from the start object, and the end must match it: start 2 with
    // end 3 is refused.
    SetOwnFaction(m_startObject->GetFactionIndex());
    if (m_endObject->GetFactionIndex() != GetOwnFactionIndex())
        Refuse(DifferentFactionsMessage(GetID()));
    m_maxUpgradeLevel = GetLengthClass(m_length);
    // Half the build length, rounded to the nearest whole number with halves going up: 6 gives 3.5
    // and is cut to 3, 7 gives 4.
    m_unitCost = static_cast<int32_t>(0.5f * GetBuildLength(m_length) + 0.5f);
    if (m_state == RouteState::Initializing) {
        // A squared length of zero means no position was saved, as zero is the field's default, so
        // the node's exit is used. A saved (3, 4) gives 25 and is kept.
        if (m_startNode.IsValid() && m_startPos.x * m_startPos.x + m_startPos.y * m_startPos.y <= 0.0f)
            m_startPos = m_startNode->GetExit();
        if (m_endNode.IsValid() && m_endPos.x * m_endPos.x + m_endPos.y * m_endPos.y <= 0.0f)
            m_endPos = m_endNode->GetExit();
    }
    // Footprint, markers and threat scan are not saved, so they are rebuilt here, for these two
    // states only.
    if (m_state == RouteState::Building || m_state == RouteState::Active) {
        BuildPatchFootprint();
        BuildMapMarkers();
        RestartThreatScan();
    }
    // The brigades are linked only after all checks have passed, so a route that is refused or on
    // its way out does not get attached to them here.
    for (KVTradeCaravan& caravan : m_caravans) {
        CacheCaravan(caravan);
        if (caravan.brigade.IsValid()) caravan.brigade->SetTradeRoute(m_selfRef);
    }
}
