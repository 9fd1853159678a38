#pragma once
// The game phases' names, as saved games and the "setgamephase" script
// command read and write them. They stand beside the phase itself, not with
// the session's game, so that whatever reads a phase by name needs the rules
// alone.

#include "game/world/KVWorldRules.h"
#include "rv3/types/RV3BoundSerializerEnum.h"

// "corvanelost" and "game" both read as the last phase; it is written as
// "corvanelost".
RV3_ENUM_NAMES(KVWorldRules::GamePhase, {"intro", KVWorldRules::GamePhase::Intro},
               {"readycompanions", KVWorldRules::GamePhase::ReadyCompanions},
               {"prelude", KVWorldRules::GamePhase::Prelude}, {"rurevuz", KVWorldRules::GamePhase::Rurevuz},
               {"vidoduvi", KVWorldRules::GamePhase::Vidoduvi}, {"game", KVWorldRules::GamePhase::Game},
               {"corvanelost", KVWorldRules::GamePhase::Game});
