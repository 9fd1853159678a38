#include "game/brigades/KVBrigade.h"

KVBrigade::KVBrigade(RV3EntityHost* app, KVGame* game) : KVCmdObject(app, game) {}

KVBrigade::~KVBrigade() = default;

bool KVBrigade::IsKindOf(int32_t code) const {
    return code == kTypeBrigade || code == kTypeMobileObject || KVCmdObject::IsKindOf(code);
}

bool KVBrigade::IsCombatant() const {
    if (!m_brigadeType) return false;
    const bool armed = m_brigadeType->GetMeleeAttack() > 0.0f || m_brigadeType->GetRangedAttack() > 0.0f;
    return armed && m_captiveState != BrigadeCaptiveState::Slave;
}
