#include "game/factions/KVEntityFactionType.h"

KVEntityFactionType::KVEntityFactionType(RV3EntityHost* app, RV3ConfigNode* definition)
    : RV3EntityBaseType(app, definition) {}

KVEntityFactionType::~KVEntityFactionType() = default;
