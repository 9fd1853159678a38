// The orders a building carries out itself, the availability of the building
// orders, and the building as one end of a trade route.

#include <cmath>

#include "game/cities/KVEntityBuilding.h"
#include "game/cities/KVEntityBuildingType.h"
#include "game/commands/KVEntityCommand.h"
#include "game/factions/KVEntityFaction.h"
#include "game/factions/KVFactionAI.h"
#include "game/routes/KVTradeRoute.h"
#include "game/world/KVSelectionRefresh.h"
#include "game/world/KVWorldContext.h"
#include "game/world/KVWorldFactions.h"
#include "game/world/KVWorldMessages.h"
#include "game/world/KVWorldSelection.h"
#include "game/world/KVWorldEvents.h"

namespace {

using Cmd = KVEntityCommandType;

// The flag bit that the AI control orders set and clear in ExecuteCommand.
constexpr uint32_t kAIControlBit = 0x1;
constexpr int32_t  kCaptureAbandoned = 2;

// A missing order reads as kind -1, so the callers can compare or switch on the result without a
// null test of their own.
int32_t BuildingCommandKind(const KVEntityCommand* command) { return command ? command->GetCommandKind() : -1; }

// Goes up one level only: the container of a container is not looked for.
KVCmdObject* ContainerOrSelf(KVCmdObject* object) {
    const KVCmdObject::Ref& container = object->GetContainer();
    return container.IsValid() ? container.Get() : object;
}

// A fort, a city, or a building whose definition is a trade node.
bool IsRouteEnd(KVCmdObject* object) {
    // Forts and cities pass before the definition is read, so they count as route ends even when
    // their trade node is None.
    if (object->IsKindOf(KVWorldObject::kTypeFort) || object->IsKindOf(KVWorldObject::kTypeCity)) return true;
    if (!object->IsKindOf(KVWorldObject::kTypeBuilding)) return false;
    const auto* building = dynamic_cast<KVEntityBuilding*>(object);
    const KVEntityBuildingType* type = building ? building->GetBuildingType() : nullptr;
    return type && type->GetTradeNode() != KVEntityBuildingType::TradeNode::None;
}

bool IsFarmOrMine(const KVCmdObject& object) {
    return object.IsKindOf(KVWorldObject::kTypeFarm) || object.IsKindOf(KVWorldObject::kTypeMine);
}

// A damage age under 0.1 counts as a fresh hit for every kind of building; a burn level above zero
// counts for farms alone.
bool BurnsOrWasHit(const KVEntityBuilding& building) {
    if (building.GetDamageAge() < 0.1f) return true;
    return building.IsKindOf(KVWorldObject::kTypeFarm) && building.GetActiveBurnLevel() > 0.0f;
}

// A building without a definition reads as having no trade node.
KVEntityBuildingType::TradeNode NodeOf(const KVEntityBuilding& building) {
    const KVEntityBuildingType* type = building.GetBuildingType();
    return type ? type->GetTradeNode() : KVEntityBuildingType::TradeNode::None;
}

}  // namespace

void KVEntityBuilding::ProcessPendingCommand() {
    // A trade route order waits for its other end only while the building stays selected. Other
    // pending orders are left as they are.
    if (BuildingCommandKind(GetPendingCommand()) == Cmd::kCreateTradeRoute && !IsSelected()) SetPendingCommand(nullptr);
}

// Writes place 0 and keeps whatever else the list holds, so a derived kind can call this first and
// then add its own places.
void KVEntityBuilding::GetCommands(std::vector<CommandEntry>& list) {
    if (list.empty()) list.resize(1);
    list[0] = {"centercameraselect", Cmd::kErrNone};
}

void KVEntityBuilding::GetCommands(KVCommandPanelButtons& buttons, int32_t page) const {
    if (page != 1) return;
    // The kinds fill their lists without changing the building.
    std::vector<CommandEntry> list;
    const_cast<KVEntityBuilding*>(this)->GetCommands(list);
    // Stops at the shorter of the two: entries beyond the last button are dropped, and buttons
    // beyond the list keep what they held.
    for (size_t slot = 0; slot < buttons.size() && slot < list.size(); ++slot) {
        buttons[slot].name = list[slot].key;
        buttons[slot].errorCode = list[slot].code;
    }
}

bool KVEntityBuilding::OffersTradeRoute() const {
    KVWorldContext* game = GetWorld();
    if (!game || !game->Factions().IsPlayerFaction(GetFactionIndex())) return false;
    if (m_constructionStage < 1.0f) return false;
    if (NodeOf(*this) == KVEntityBuildingType::TradeNode::None || m_tradeRoute.IsValid()) return false;
    // With nothing highlighted the offer stands. A highlighted object must be able to trade with
    // this building, so highlighting the building itself withdraws the offer.
    KVCmdObject* highlighted = game->Selection().GetFirstHighlighted(kTypeAny);
    return !highlighted || CanTradeBetween(const_cast<KVEntityBuilding*>(this), highlighted);
}

// The default slot is set to 0 in every case, but the command keeps the caller's values when no
// route is offered.
void KVEntityBuilding::GetContextCommand(KVCommandButtonInfo& command, int32_t& defaultSlot) {
    defaultSlot = 0;
    if (!OffersTradeRoute()) return;
    command.name = "createtraderoute";
    command.errorCode = Cmd::kErrNone;
}

int32_t KVEntityBuilding::ExecuteCommand(KVEntityCommand* command) {
    // The base class has the first say, and 1 means the order was carried out. Only what it leaves
    // over reaches the switch, where an unknown kind gives 0.
    if (KVCmdObject::ExecuteCommand(command) == 1) return 1;
    switch (BuildingCommandKind(command)) {
    case Cmd::kDeleteTradeRoute:
        if (m_tradeRoute.IsValid()) {
            // The route is marked through the reference, so the mark must come before the reset.
            // Without a route the order still refreshes the selection and counts as done.
            m_tradeRoute->MarkForDeletion();
            m_tradeRoute.Reset();
        }
        RefreshSelection(*this, KVSelectionRefresh::kRefreshAll);
        return 1;
    case Cmd::kAbandon:
        // The owner is fetched before Capture hands the building to faction 0, so that the
        // holdings counted again are those of the faction that gave it up. A building already at
        // faction 0 stays as it is.
        if (KVEntityFaction* faction = GetFaction(); faction && GetFactionIndex() != 0) {
            Capture(0, kCaptureAbandoned);
            faction->RecalculateHoldings();
        }
        return 1;
    // The owner's defense manager takes the building among its targets, and lets it go.
    case Cmd::kAIControlOn:
        // The flag changes even when the owner has no AI; only the defense target depends on one.
        SetFlags(GetFlags() | kAIControlBit);
        if (KVEntityFaction* owner = GetOwnFaction(); owner && owner->GetAI())
            owner->GetAI()->AddDefenseTarget(*owner, GetListRef());
        return 1;
    case Cmd::kAIControlOff:
        SetFlags(GetFlags() & ~kAIControlBit);
        if (KVEntityFaction* owner = GetOwnFaction(); owner && owner->GetAI())
            owner->GetAI()->ReleaseDefenseTarget(*owner, GetID());
        return 1;
    default:
        return 0;
    }
}

bool KVEntityBuilding::HasCommandProgress() const {
    const KVEntityCommand* running = GetRunningCommand();
    if (running && running->GetCommandType()->ShowsRunningProgress()) {
        switch (running->GetCommandKind()) {
        case Cmd::kSiege:
            // A siege shows its progress only while hits keep landing, with the last one less than
            // 0.2 old.
            return GetDamageAge() < 0.2f;
        case Cmd::kConstruct:
        case Cmd::kDestruct:
            return !GetContainer().IsValid();
        default:
            break;
        }
    }
    // Reached with no running order, with one that shows no progress, or with a kind that has no
    // rule above.
    return KVCmdObject::HasCommandProgress();
}

void KVEntityBuilding::FocusCamera() {
    KVWorldContext* game = GetWorld();
    // The angle is that of the entrance direction reversed: an entrance along (0, 1) gives
    // atan2(-1, 0), or -pi/2.
    if (KVWorldEvents* events = game ? game->Messages().GetWorldEvents() : nullptr)
        events->MoveCamera(m_position, std::atan2(-m_entranceDir.y, -m_entranceDir.x), true, 1.0f);
}

int32_t KVEntityBuilding::GetConstructAvailability() const {
    const KVEntityBuildingType* type = GetBuildingType();
    // A missing definition counts as zero stages, so nothing can be built on. With three stages,
    // 2.5 may still be built and 3.0 is finished.
    const float stages = type ? static_cast<float>(type->GetStageCount()) : 0.0f;
    return m_constructionStage < stages ? Cmd::kErrNone : Cmd::kErrWallsalreadybuilt;
}

int32_t KVEntityBuilding::GetDestructAvailability() const {
    // Asked first, so a ruin reports itself as ruined even with brigades inside.
    if (m_constructionStage <= 0.0f) return Cmd::kErrWallsalreadyruined;
    if (CountContainedBrigades(true) > 0) return Cmd::kErrUnitsinside;
    return Cmd::kErrNone;
}

bool KVEntityBuilding::CanTradeBetween(KVCmdObject* a, KVCmdObject* b) {
    if (!a || !b) return false;
    // Comparing the holders rules out an object with itself, with its own container, and with
    // another object in the same container.
    if (ContainerOrSelf(a) == ContainerOrSelf(b)) return false;
    if (a->GetFactionIndex() != b->GetFactionIndex()) return false;
    return IsRouteEnd(a) && IsRouteEnd(b);
}

// The first test that fails names the error, so their order decides which reason is reported when
// several apply.
int32_t KVEntityBuilding::CheckTradeRoute(KVEntityBuilding& other) {
    if (!CanTradeBetween(this, &other)) return Cmd::kErrNotsupported;
    if (NodeOf(*this) != NodeOf(other)) return Cmd::kErrTradedifferenttypes;
    // Two farms, two mines, or one of each are refused alike.
    if (IsFarmOrMine(*this) && IsFarmOrMine(other)) return Cmd::kErrTradetwofarms;
    if (BurnsOrWasHit(*this) || BurnsOrWasHit(other)) return Cmd::kErrTradefire;
    const Ref& mine = GetContainer();
    const Ref& theirs = other.GetContainer();
    // Asked before the check for free ends, so that a pair whose containers are already linked
    // gets the more exact answer. It needs both containers.
    if (mine.IsValid() && theirs.IsValid() && mine->HasRoute(static_cast<int32_t>(theirs->GetID())))
        return Cmd::kErrTradealreadyconnected;
    // A building holds one route at most, so either end being taken is enough to refuse.
    if (m_tradeRoute.IsValid() || other.m_tradeRoute.IsValid()) return Cmd::kErrTradeunavailable;
    return Cmd::kErrNone;
}

// The point plays no part, since the building is its own only node. The result is empty when that
// node is missing or already taken.
KVCmdObject::Ref KVEntityBuilding::FindNearestRouteNode(const RV3Vector&, bool water) {
    const KVEntityBuildingType::TradeNode node = NodeOf(*this);
    if (node == KVEntityBuildingType::TradeNode::None || m_tradeRoute.IsValid()) return Ref();
    // The match is exact both ways: a water node answers only water requests, and any other node
    // only the rest.
    if (water != (node == KVEntityBuildingType::TradeNode::Water)) return Ref();
    return GetListRef();
}

void KVEntityBuilding::FindNearestRouteNode(RV3PtrListIterTypes::tracked_iterator<KVEntityBuilding>& out,
                                            const RV3Vector& point, bool naval) {
    out = RV3PtrListIterTypes::tracked_iterator<KVEntityBuilding>(FindNearestRouteNode(point, naval));
}

void KVEntityBuilding::GetRoute(RouteRef& out, int32_t objectId) {
    // The output is cleared when the route doesn't touch the object, so the caller never keeps an
    // earlier route.
    if (m_tradeRoute.IsValid() && m_tradeRoute->ReferencesObject(static_cast<uint32_t>(objectId)))
        out = m_tradeRoute;
    else
        out.Reset();
}

// Returns how many routes were written, 0 or 1; the array is untouched when it is 0.
int32_t KVEntityBuilding::ListRoutes(KVTradeRoute** out, int32_t max) {
    if (!m_tradeRoute.IsValid() || max == 0) return 0;
    out[0] = m_tradeRoute.Get();
    return 1;
}
