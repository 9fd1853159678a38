#include "game/factions/KVEntityFaction.h"

#include "rv3/entities/RV3EntityBaseType.h"

KVEntityFaction::KVEntityFaction(RV3EntityBaseType* type) : RV3EntityBase(type) {}

KVEntityFaction::~KVEntityFaction() = default;

const std::string& KVEntityFaction::GetTypeName() const { return GetType()->GetTypeName(); }
