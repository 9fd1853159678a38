// What the player's news of a relation's cost change changes of the factions' relations.

#include <cstdint>

#include "game/factions/KVEntityFaction.h"
#include "game/factions/KVFactionTable.h"
#include "game/session/KVGame.h"

void KVGame::AcceptTruceCost(uint32_t a, uint32_t b) {
    m_factionTable.RefreshRelationCost(a, b);
    m_factionTable.GetFactionRelation(a, b).ClearCostChange();
}

