// The missile questions of a unit: how far its brigade shoots and what a missile takes off a target.

#include <algorithm>

#include "game/brigades/KVBrigade.h"
#include "game/units/KVEntityUnit.h"

// Squared lengths are compared, which spares a root; a point exactly at the range is out. Without
// a brigade type nothing is in range.
bool KVEntityUnit::IsWithinMissileRange(const RV3Vector& point) const {
    const KVBrigade* owner = brigade.Get();
    const KVBrigadeType* type = owner ? owner->GetBrigadeType() : nullptr;
    if (!type) return false;
    const float dx = point.x - position.x, dy = point.y - position.y;
    const float range = type->GetMissileRange();
    return dx * dx + dy * dy < range * range;
}

float KVEntityUnit::GetMissileDamage(const KVEntityUnit& target) const {
    const KVBrigade* owner = brigade.Get();
    const KVBrigadeType* type = owner ? owner->GetBrigadeType() : nullptr;
    if (!type) return 0.0f;
    const KVBrigade* struck = target.brigade.Get();
    const float defence = struck ? struck->GetMissileDefence() : 0.0f;
    // The defence is a share taken off: 20 damage against 0.25 leaves 15, and missile cover then
    // halves that to 7.5. A defence above 1 would give a negative value, so the result is held at
    // 0.
    float damage = std::max(0.0f, type->GetBuildValues().missileDamage * (1.0f - defence));
    if (struck && struck->HasBuff(kBuffMissileCover)) damage *= 0.5f;
    if ((target.GetFlags() & KVBrigade::kFlagHalfDamage) != 0) damage *= 0.5f;
    return damage;
}
