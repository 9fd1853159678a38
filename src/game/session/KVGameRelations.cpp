// What the player's news of a relation's cost change and the diplomacy window change of the
// factions' relations.

#include <cstdint>

#include "game/factions/KVEntityFaction.h"
#include "game/factions/KVFactionTable.h"
#include "game/session/KVGame.h"

namespace {

// The reason SetRelationStatus takes for an alliance made out of a truce: the truce is not broken.
constexpr int32_t kTruceBecomesAlliance = 3;

}  // namespace

void KVGame::AcceptTruceCost(uint32_t a, uint32_t b) {
    m_factionTable.RefreshRelationCost(a, b);
    m_factionTable.GetFactionRelation(a, b).ClearCostChange();
}

void KVGame::ProposeRelation(uint32_t a, uint32_t b, FactionRelation::Status status) {
    using Status = FactionRelation::Status;
    if (m_factionTable.CheckRelationChange(a, b, static_cast<int32_t>(status)) != 0) return;
    const Status current = m_factionTable.GetFactionRelation(a, b).status;
    if (current == status) {
        m_factionTable.RefreshRelationCost(a, b);
        return;
    }
    const bool fromTruce = status == Status::Alliance && current == Status::Truce;
    m_factionTable.SetRelationStatus(a, b, status, fromTruce ? kTruceBecomesAlliance : 0);
}

void KVGame::SetFactionExpanded(int32_t index, bool expanded) {
    if (KVEntityFaction* faction = m_factionTable.GetFaction(index)) faction->SetExpanded(expanded);
}
