#include "game/factions/KVEntityFaction.h"

#include "rv3/entities/RV3EntityBaseType.h"

// Room for the hundreds of brigades a faction fields, so the map is not rehashed as they come.
KVEntityFaction::KVEntityFaction(KVEntityFactionType* type) : RV3EntityBase(type) { m_brigades.reserve(1024); }

KVEntityFaction::~KVEntityFaction() = default;

const std::string& KVEntityFaction::GetTypeName() const { return GetType()->GetTypeName(); }
