/*
 * Passes the definition to the base entity and casts it back to the buff's own type.
 */
#include "game/units/KVEntityBuff.h"

#include "game/units/KVEntityBuffType.h"
#include "game/world/KVCmdObject.h"

KVEntityBuff::KVEntityBuff(KVEntityBuffType* type) : RV3EntityBase(type) {}

KVEntityBuff::~KVEntityBuff() = default;

KVEntityBuffType* KVEntityBuff::GetBuffType() const { return static_cast<KVEntityBuffType*>(GetType()); }
