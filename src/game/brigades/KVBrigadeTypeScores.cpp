/*
 * Rates a brigade type for each AI role from its constants, subclass and definition, and keeps the
 * results in m_aiRoleScores. The update loop asks for one role at a time, and skill constants are
 * rounded to a level and looked up as a weight before they enter a score. A role or skill level
 * out of range throws.
 */
#include <cmath>

#include "game/brigades/KVBrigadeType.h"
#include "rv3/core/RV3Base.h"
#include "rv3/core/RV3Exception.h"

namespace {

// A skill constant as a level: halves away from zero.
int32_t RoleSkillLevel(float value) { return static_cast<int32_t>(std::lround(value)); }

}  // namespace

float KVBrigadeType::GetSkillValue(int32_t level) {
    static constexpr float kValues[] = {0.0f, 0.125f, 0.25f, 0.5f, 1.0f};
    if (level < 0 || level >= 5) RV3_THROW(RV3Exception, std::string("Skill level exceeds maximum levels."), "KVBrigade");
    return kValues[level];
}

float KVBrigadeType::ComputeAIRoleScore(int32_t role) const {
    const float hp      = GetConstant(kHitPoints);
    const float melee   = GetConstant(kMeleeDamagePerDay);
    const float missile = GetConstant(kMissileDamagePerThrow);
    const float defence = GetConstant(kMissileDefence);
    const float range   = GetConstant(kMissileRange);
    const float cargo   = GetConstant(kCargoCapacityPerUnit);
    const float rpm     = GetConstant(kRecruitsPerMan);
    const float run     = GetConstant(kRunSpeed);
    // At least 1, so a zero or fractional recruit count can neither divide by zero nor inflate a
    // score.
    const float perMan  = std::max(1.0f, rpm);
    const bool  combat  = melee > 0.0f || missile > 0.0f;
    const bool  water   = m_definition.waterunit;
    const bool  plainLandCombat = m_subclass == Subclass::None && combat && !water;
    const auto raider = [&] {
        if (!combat) return 0.0f;
        // Speed 8, logistics level 2 and cargo 4 give 0.8 + 1.25 * 4 * 0.0625 = 1.1125. The skill
        // is looked up only for a fighting type, so a bad level does not throw for the others.
        return run / 10.0f + (GetSkillValue(RoleSkillLevel(GetConstant(kLogistics))) + 1.0f) * cargo * 0.0625f;
    };
    const auto bySubclass = [&](float slave, float worker) {
        if (m_subclass == Subclass::Slave) return slave;
        if (m_subclass == Subclass::Worker) return worker;
        return 0.0f;
    };
    switch (role) {
        case 0: return 0.0f;
        case 1: return raider();
        case 2: return raider() + (missile > 0.0f ? missile / 60.0f + range / 10.0f : 0.0f);
        case 3: return raider() + (melee > 0.0f ? melee / 100.0f / perMan + hp / 100.0f / perMan : 0.0f);
        case 4: return combat ? melee / 100.0f / perMan + hp / 100.0f / perMan : 0.0f;
        // Cheaper men score higher: 4 recruits per man give 0.25. Zero recruits score 0 instead of
        // dividing by zero.
        case 5: return combat && m_subclass == Subclass::None && rpm > 0.0f ? 1.0f / rpm : 0.0f;
        case 6:
            return plainLandCombat ? defence * hp + GetSkillValue(RoleSkillLevel(GetConstant(kEngineering))) + 1.0f
                                   : 0.0f;
        case 7: return missile > 0.0f ? missile / 30.0f + range / 6.0f : 0.0f;
        case 8: return m_subclass == Subclass::Catapult ? 1.0f : 0.0f;
        case 9:
            if (water) return 0.0f;
            return m_subclass == Subclass::None ? 0.5f : bySubclass(1.0f, 0.75f);
        case 10: return bySubclass(1.0f, 0.5f);
        case 11: return bySubclass(1.0f, 0.75f);
        case 12: return m_definition.carrytroops ? 1.0f : 0.0f;
        case 13: return water ? melee / 2000.0f + hp / 2000.0f : 0.0f;
        default: break;
    }
    RV3_THROW(RV3Exception, std::string("Error update ai role scores. Unknown role."), "KVBrigade");
}

void KVBrigadeType::UpdateAIRoleScores() {
    // kAIRoleCount must stay within the roles the switch knows; otherwise the throw comes after
    // the lower roles have already been written.
    for (int32_t role = 0; role < kAIRoleCount; ++role)
        m_aiRoleScores[static_cast<std::size_t>(role)] = ComputeAIRoleScore(role);
}
