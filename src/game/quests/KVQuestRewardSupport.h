#pragma once
// What the reward kinds share: the binding of a game text field by its name,
// the game a task plays in and the player's faction. Included only by the
// rewards' sources and the objective's and task's definitions.

#include <cstdint>
#include <string>

#include "rv3/types/RV3BoundSerializer.h"

class KVEntityFaction;
class KVQuestTask;
class KVWorldContext;

namespace kvquests {

// A game text index bound as the entry's name; with a default, the empty name
// (0) is the default and is not written.
RV3BoundSerializer<std::string> BindTextName(int32_t& index, bool withDefault = true);

// The game the task plays in; raises without one.
KVWorldContext& RewardWorld(const KVQuestTask& task);
// The player's faction of that game; raises without one.
KVEntityFaction& PlayerFaction(KVWorldContext& world);
// The game's first faction, whose AI keeps the migrants; raises "Migrant faction not found."
// without one.
KVEntityFaction& MigrantFaction(KVWorldContext& world);

}  // namespace kvquests
