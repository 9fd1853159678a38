// The trade route's own commands: delete, upgrade and downgrade.
#include "game/commands/KVCommandButtonInfo.h"
#include "game/commands/KVEntityCommand.h"
#include "game/commands/KVEntityCommandType.h"
#include "game/factions/KVEntityFaction.h"
#include "game/nav/KVPathMesh.h"
#include "game/routes/KVTradeRoute.h"
#include "game/world/KVSelectionRefresh.h"
#include "game/world/KVWorldContext.h"
#include "game/world/KVWorldSelection.h"

namespace {

using Kind = KVEntityCommandType::CommandKind;
using Err = KVEntityCommandType::KVCommandError;

}  // namespace

void KVTradeRoute::GetCommands(KVCommandPanelButtons& buttons, int32_t page) const {
    if (page != 1) return;
    const bool leaving = GetState() == RouteState::Delete || GetState() == RouteState::Detaching;
    int32_t upgrade = Err::kErrNone;
    // Support is tested before cost, so a route already at its highest level shows as unsupported
    // even when the faction could not pay either.
    if (m_water || !CanUpgrade())
        upgrade = Err::kErrNotsupported;
    else if (!CanAffordUpgrade())
        upgrade = Err::kErrUnknown;
    const int32_t downgrade = m_water || m_upgradeLevel == 0 || leaving ? Err::kErrNotsupported : Err::kErrNone;
    buttons[0] = {"deletetraderoute", Err::kErrNone, {}};
    buttons[1] = {"upgradetraderoute", upgrade, {}};
    buttons[2] = {"downgradetraderoute", downgrade, {}};
}

bool KVTradeRoute::CanAffordUpgrade() const {
    const KVEntityFaction* faction = GetOwnFaction();
    // Only one more level's cost is added, and an exact match passes: cost 3 with expenses 10
    // needs an income of 13. A route without a faction can afford nothing.
    return faction && GetUnitCost() + faction->GetExpenses() <= faction->GetIncome();
}

// Expects the new level to be set already; the route stops trading until it is active again.
void KVTradeRoute::Rebuild() {
    m_build = 0.0f;
    SetState(RouteState::Building);
    if (KVEntityFaction* faction = GetOwnFaction()) faction->RecalculateHoldings();
    FreeRouteMesh();
    // BuildMapMarkers returns early while quads exist, so they go first. Their pattern follows the
    // level: from level 1 to 2 of 3 the kind drops from 2 to 1, turning dash-dot-dot into
    // dash-dot.
    FreeMapMarkers();
    BuildMapMarkers();
    m_selectionMesh.reset();
}

// Returns 1 for a command dealt with, even one refused without effect, and 0 for a null or unknown
// one.
int32_t KVTradeRoute::ExecuteCommand(KVEntityCommand* command) {
    if (KVCmdObject::ExecuteCommand(command) == 1) return 1;
    if (!command) return 0;
    KVWorldContext* world = GetWorld();
    switch (command->GetCommandKind()) {
    case Kind::kDeleteTradeRoute:
        MarkForDeletion();
        if (world) world->Selection().GetSelectionRefresh().SetMask(KVSelectionRefresh::kRefreshAll);
        return 1;
    case Kind::kUpgradeTradeRoute:
        if (!CanUpgrade() || !CanAffordUpgrade()) return 1;
        ++m_upgradeLevel;
        Rebuild();
        return 1;
    case Kind::kDowngradeTradeRoute:
        // The level is unsigned, so lowering it from 0 would wrap to a huge value.
        if (m_upgradeLevel == 0 || GetState() == RouteState::Delete || GetState() == RouteState::Detaching) return 1;
        --m_upgradeLevel;
        Rebuild();
        return 1;
    default:
        return 0;
    }
}
