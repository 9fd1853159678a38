#include "game/brigades/KVBrigade.h"

#include "game/world/KVWorldContext.h"

KVBrigade::KVBrigade(RV3App* app) : KVWorldObject(app), KVCmdObject(app), KVMobileObject(app) {}

KVBrigade::~KVBrigade() = default;

bool KVBrigade::IsKindOf(int code) const {
    return code == kTypeBrigade || code == kTypeMobileObject || KVCmdObject::IsKindOf(code);
}

bool KVBrigade::IsCombatant() const {
    if (!m_brigadeType) return false;
    const bool armed = m_brigadeType->GetMeleeAttack() > 0.0f || m_brigadeType->GetRangedAttack() > 0.0f;
    return armed && m_captiveState != BrigadeCaptiveState::Slave;
}

// The game's brigade list, which owns and destroys the brigade, comes with
// the brigade's own update; until then the brigade stays with its holder.
void KVBrigade::DeleteFromGame(RV3App*, KVBrigade* brigade) {
    if (!brigade) return;
    const uint32_t id = brigade->GetID();
    if (KVWorldContext* world = brigade->GetWorld()) world->ForgetSelected(id);
    if (KVCmdObject* container = brigade->GetContainer().Get()) container->RemoveContained(id);
}

template <>
bool KVSchedulerTraits<KVBrigade>::IsFinished(const KVBrigade& brigade) {
    return brigade.IsFinished();
}
