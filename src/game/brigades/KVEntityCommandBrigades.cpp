// What a command answers of the brigades it aims at: the target as a brigade,
// and whether its siege formation shows. Only the brigades and their units ask.
#include "game/brigades/KVBrigade.h"
#include "game/commands/KVEntityCommand.h"
#include "game/world/KVTarget.h"
#include "rv3/core/RV3Exception.h"

namespace {

// As the command's own file tests it: an object target whose object lives.
bool LiveObject(const KVTarget& target) {
    return (target.GetKind() & KVTarget::kKindObject) != 0 && target.GetObject().IsValid();
}

}  // namespace

KVBrigade* KVEntityCommand::GetTargetBrigade() const {
    if (!m_target.IsObjectOfKind(KVWorldObject::kTypeBrigade)) return nullptr;
    return dynamic_cast<KVBrigade*>(&*m_target.GetObject());
}

bool KVEntityCommand::UsesSiegeFormation(bool forInformation) const {
    const int32_t mode = GetCommandType()->GetSiegeFormationUse();
    if (mode == KVEntityCommandType::kSiegeAlways) {
        if (LiveObject(m_target)) return true;
        RV3_THROW(RV3Exception, "Siege command does not have target obj.", "KVEntityCommand");
    }
    if (mode != KVEntityCommandType::kSiegeInformation || !forInformation || !LiveObject(m_target)) return false;
    KVBrigade* siege = m_target.GetObject()->FindSiegeBrigade(0);
    return siege && siege->GetFollower(0) != nullptr;
}
