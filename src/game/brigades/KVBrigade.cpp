#include "game/brigades/KVBrigade.h"

#include "game/brigades/KVFormations.h"
#include "game/world/KVWorldContext.h"
#include "rv3/core/RV3Base.h"
#include "rv3/core/RV3Exception.h"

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

KVEntityFormation* KVBrigade::GetPreviewFormation() const {
    KVEntityFormation* formation = m_groupLinks.GetFormation(kPreviewSlot);
    if (!formation) RV3_THROW(RV3Exception, std::wstring(L"Preview formation not defined."), "KVBrigade");
    return formation;
}

bool KVBrigade::IsGroupChainEnd(const KVBrigade* brigade, int32_t layer) {
    const KVBrigadeGroupLinks& links = brigade->GetGroupLinks();
    if (links.HasLink(1, layer)) return false;
    return !(links.HasLink(0, layer) && links.HasLink(2, layer) && links.HasLink(3, layer));
}

template <>
bool KVSchedulerTraits<KVBrigade>::IsFinished(const KVBrigade& brigade) {
    return brigade.IsFinished();
}
