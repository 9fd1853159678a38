/*
 * Answers whether one brigade may merge with, enter, group with, be blocked by or capture another,
 * without changing either. Each method rejects the simple cases first and leaves the deciding
 * comparison to the end. The tests share captive state, faction, type subclass and container,
 * while entering also depends on the side panel mode and blocking on the threat table from the
 * world's rules.
 */
#include "game/brigades/KVBrigade.h"
#include "game/commands/KVEntityCommand.h"
#include "game/commands/KVEntityCommandType.h"
#include "game/world/KVWorldContext.h"
#include "game/world/KVWorldRules.h"
#include "game/world/KVWorldSelection.h"

namespace {

using Captive = KVBrigade::BrigadeCaptiveState;
using Subclass = KVBrigadeType::Subclass;

bool OfSubclass(const KVBrigade& brigade, Subclass subclass) {
    // A brigade without a type matches no subclass, so it counts as neither a general nor a ship.
    return brigade.GetBrigadeType() && brigade.GetBrigadeType()->GetSubclass() == subclass;
}

bool IsSlave(const KVBrigade& brigade) { return brigade.GetCaptiveState() == Captive::Slave; }

// The threat of the brigade's layer-0 group, all its members counted: its leader's with followers.
float GroupThreat(const KVBrigade& brigade, const std::array<float, KVBrigade::kThreatClassCount>& table) {
    const KVBrigade* leader = brigade.GetGroupLeader(0);
    // No leader means a threat of 0, which IsPathBlockedBy treats as no obstacle.
    return leader ? leader->GetThreatFromTable(true, table.data()) : 0.0f;
}

}  // namespace

bool KVBrigade::CanMergeWith(const KVBrigade* other) const {
    if (!other || other == this || m_pendingRemoval || other->m_pendingRemoval) return false;
    if (GetFactionIndex() != other->GetFactionIndex()) return false;
    if (GetUnitCount() == 0 || other->GetUnitCount() == 0) return false;
    // Slaves are settled here and skip the tests below. Both must be slaves with fewer than 40
    // units each: 39 and 39 may merge, 39 and 40 may not.
    if (IsSlave(*this) || IsSlave(*other))
        return IsSlave(*this) && IsSlave(*other) && GetUnitCount() < 40 && other->GetUnitCount() < 40;
    if (IsRoutingOrSurrendered() || other->IsRoutingOrSurrendered()) return false;
    if (GetContainer().Get() == other || other->GetContainer().Get() == this) return false;
    if (!IsCombatant() || !other->IsCombatant()) return false;
    for (const KVBrigade* b : {this, other})
        if (OfSubclass(*b, Subclass::Trireme) || OfSubclass(*b, Subclass::Catapult)) return false;
    // True when exactly one of the two is a general, so two generals or two ordinary brigades do
    // not merge.
    return OfSubclass(*this, Subclass::General) != OfSubclass(*other, Subclass::General);
}

bool KVBrigade::CanEnter(const Ref& target) const {
    const KVCmdObject* object = target.Get();
    if (!object) return false;
    if (object->IsKindOf(kTypeCargoPile) && !(m_brigadeType && m_brigadeType->GetDefinition().carrycargo))
        return false;
    const auto* brigade = object->IsKindOf(kTypeBrigade) ? dynamic_cast<const KVBrigade*>(object) : nullptr;
    if (!brigade) return true;
    const KVWorldContext* world = GetWorld();
    // Without a world the brigade is judged as in mode 0. In mode 1 a dummy can be entered when
    // the whole group is selected and a real brigade when it is not, so head and member are never
    // both open for the same selection.
    switch (world ? world->Selection().GetSidePanelMode() : 0) {
    case 0: return !brigade->IsDummy();
    case 1: {
        const bool wholeGroupSelected = brigade->IsGrouped(0) && brigade->FindGroupMember(0, 1, 0, false, true);
        return brigade->IsDummy() ? wholeGroupSelected : !wholeGroupSelected;
    }
    default: return true;
    }
}

bool KVBrigade::CanGroupWith(const KVBrigade* other) const {
    if (!other || other == this) return false;
    if (other->IsRoutingOrSurrendered() || other->GetFactionIndex() != GetFactionIndex() || other->IsDummy() ||
        OfSubclass(*other, Subclass::General) || OfSubclass(*other, Subclass::Caravan))
        return false;
    if (IsWaterUnit() != other->IsWaterUnit()) return false;
    const KVBrigade* leader = other->GetGroupLeader(0);
    const KVEntityCommand* pending = leader->GetPendingCommand();
    // The order is read from the other group's leader: a pending move still allows joining, any
    // other pending order does not.
    if (pending && pending->GetCommandKind() != KVEntityCommandType::kMove) return false;
    if (leader->m_dragPath) return false;
    // A brigade inside a container can group just while it has a drag path.
    return !GetContainer().IsValid() || m_dragPath != nullptr;
}

bool KVBrigade::IsPathBlockedBy(const KVBrigade* other) const {
    if (!other || other == this || other->IsMoving()) return false;
    // The brigade that the pending order aims at must not block the way, or it could never be
    // reached. An id of 0 means no target.
    if (const KVEntityCommand* pending = GetPendingCommand(); pending && pending->GetTargetId() != 0 &&
                                                              pending->GetTargetId() == other->GetID())
        return false;
    if (other->GetFactionIndex() == GetFactionIndex() || other->GetUnitCount() == 0) return false;
    if (other->GetContainer().IsValid() || other->IsDummy()) return false;
    if (const KVCmdObject* container = GetContainer().Get(); container && container->GetID() == other->GetID())
        return false;
    if (other->IsRoutingOrSurrendered() || OfSubclass(*other, Subclass::Sheep) || IsInSameGroup(other, 0))
        return false;
    const KVWorldContext* world = GetWorld();
    if (!world) return false;
    const std::array<float, kThreatClassCount>& table = world->Rules().GetBrigadeThreatTable();
    const float theirs = GroupThreat(*other, table), ours = GroupThreat(*this, table);
    // Blocks when their group has more than half our threat: 41 against 80 blocks, 40 against 80
    // does not. Testing ours first avoids dividing by zero, and a group of ours without threat is
    // stopped by any that has some.
    return theirs > 0.0f && (ours <= 0.0f || theirs / ours > 0.5f);
}

bool KVBrigade::IsCaptureTarget(const KVWorldObject* other) const {
    const auto* brigade = other && other->IsKindOf(kTypeBrigade) ? dynamic_cast<const KVBrigade*>(other) : nullptr;
    if (!brigade || brigade->GetUnitCount() == 0) return false;
    // Slaves can be taken whatever their faction, even our own; a surrendered brigade must belong
    // to another one.
    if (IsSlave(*brigade)) return true;
    return brigade->GetCaptiveState() == Captive::Surrendered && brigade->GetFactionIndex() != GetFactionIndex();
}
