/*
 * Decides which of a brigade's formation slots answers for it, how its units stagger their stance
 * changes, and whether its formation may be adjusted now. The getters differ in which slots they
 * try and in what order, and they raise an exception with a slot report when none fits, so their
 * callers get a usable pointer and need no null check. The slots themselves are only read here;
 * the stance code writes to the units and to the group's formed flag.
 */
#include <string>

#include "game/brigades/KVBrigade.h"
#include "game/brigades/KVFormations.h"
#include "game/commands/KVEntityCommand.h"
#include "game/units/KVEntityUnit.h"
#include "platform/CrtRand.h"
#include "rv3/core/RV3Base.h"
#include "rv3/core/RV3Exception.h"
#include "rv3/core/RV3StringUtils.h"

namespace {

// "(id, type, G|NG Y|N Y|N Y|N Y|N)": the brigade, whether it is grouped and which slots hold a formation.
std::string SlotReport(const KVBrigade& brigade) {
    const KVBrigadeGroupLinks& links = brigade.GetGroupLinks();
    const auto filled = [&links](int32_t slot) { return links.GetFormation(slot) ? "Y" : "N"; };
    const KVBrigadeType* type = brigade.GetBrigadeType();
    return FormatString("(%d, %s, %s %s %s %s %s)", static_cast<int>(brigade.GetID()),
                        type ? type->GetTypeName().c_str() : "", brigade.IsGrouped(0) ? "G" : "NG", filled(0),
                        filled(1), filled(2), filled(3));
}

// Marked noreturn so that the getters may end with this call instead of a return value.
[[noreturn]] void RaiseNoFormation(const char* what, const KVBrigade& brigade) {
    RV3_THROW(RV3Exception,
              std::string(what) + " No valid formations are defined. " + SlotReport(brigade), "KVBrigade");
}

}  // namespace

// A formation in the current slot hides the targets behind it. The group slot counts only while
// the brigade is grouped.
KVEntityFormation* KVBrigade::GetFormation() const {
    if (KVEntityFormation* current = m_group.links.GetFormation(FormationSlotCurrent)) return current;
    if (KVEntityFormation* own = m_group.links.GetFormation(FormationSlotLocalTarget)) return own;
    if (IsGrouped(0))
        if (KVEntityFormation* group = m_group.links.GetFormation(FormationSlotGroupTarget)) return group;
    RaiseNoFormation("Error getting brigade formation.", *this);
}

// Searches upwards from the slot asked for, without looking at whether the brigade is grouped:
// with only the group slot filled, asking for the current slot gives the group slot. The preview
// slot and numbers out of range come back unchanged, filled or not.
int32_t KVBrigade::GetActualPosType(int32_t slot) const {
    if (slot >= FormationSlotPreview || slot < FormationSlotCurrent) return slot;
    for (int32_t k = slot; k < FormationSlotPreview; ++k)
        if (m_group.links.GetFormation(k)) return k;
    RV3_THROW(RV3Exception, std::string("Error getting actual pos type. No types are valid."), "KVBrigade");
}

// Passes over the current slot, so a brigade squeezed into a narrower layout still reports the
// formation it will return to.
KVEntityFormation* KVBrigade::GetTargetFormation() const {
    if (IsDummy())
        RV3_THROW(RV3Exception, std::string("Cannot get target formation for dummy brigade."), "KVBrigade");
    if (KVEntityFormation* own = m_group.links.GetFormation(FormationSlotLocalTarget)) return own;
    if (IsGrouped(0))
        if (KVEntityFormation* group = m_group.links.GetFormation(FormationSlotGroupTarget)) return group;
    RaiseNoFormation("Error getting target formation.", *this);
}

KVEntityFormation* KVBrigade::GetFinalTargetFormation() const {
    if (IsDummy())
        RV3_THROW(RV3Exception, std::string("Cannot get final target formation for dummy brigade."), "KVBrigade");
    // The links pick one slot and there is no fallback: a linked brigade with only its own target
    // filled raises.
    const bool follows = m_group.links.HasLink(0, 0) || m_group.links.HasLink(1, 0);
    if (KVEntityFormation* formation =
            m_group.links.GetFormation(follows ? FormationSlotGroupTarget : FormationSlotLocalTarget))
        return formation;
    RaiseNoFormation("Error getting final target formation.", *this);
}

int32_t KVBrigade::FindFormationType(std::string_view name) {
    return static_cast<int32_t>(FormationKindFromString(name));
}

void KVBrigade::SetStanceDelays(bool formed) {
    if (AreUnitsCached()) {
        // A brigade that is not formed, or has no type, takes the random delays of mode 1.
        const int32_t mode = formed && m_brigadeType ? m_brigadeType->GetDefinition().stancechangestyle : 1;
        // Fetched for mode 2 alone, because GetFormation raises when the brigade has no formation.
        const KVEntityFormation* formation = mode == 2 ? GetFormation() : nullptr;
        for (const UnitEntry& entry : m_units) {
            KVEntityUnit* unit = entry.unit.Get();
            if (!unit) continue;
            if (mode == 0) {
                unit->stance.stanceDelay = 0.3f;
            } else if (mode == 1) {
                // Spreads the units from 0.1 to just under 0.7, so they do not move as one.
                unit->stance.stanceDelay = 0.1f + 0.6f * static_cast<float>(plat::crt::rand() % 1000) / 1000.0f;
            } else if (mode == 2) {
                // The front row (y = 0) turns first, each row 0.3 behind it 0.4 later.
                const float y = formation->GetPosition(static_cast<uint32_t>(unit->targets.formationIndex)).offset.y;
                // At y = -0.6 this gives 0.1 + 0.4 * 2 = 0.9.
                unit->stance.stanceDelay = 0.1f + 0.4f * (y / -0.3f);
            }
        }
    }
    // Set even when the units are not cached and no delay was written.
    m_group.formed = formed;
}

bool KVBrigade::CanAdjustFormation() const {
    if (m_dragPath || GetContainer().IsValid() || IsRoutingOrSurrendered()) return false;
    const KVBrigadeType::Subclass subclass = m_brigadeType ? m_brigadeType->GetSubclass() : KVBrigadeType::Subclass::None;
    if (subclass == KVBrigadeType::Subclass::Caravan) return false;
    // A single unit has no rows to arrange; the trireme is the exception.
    if (GetMaxUnits() == 1 && subclass != KVBrigadeType::Subclass::Trireme) return false;
    const KVBrigade* leader = GetGroupLeader(0);
    const KVEntityCommand* pending = leader->GetPendingCommand();
    // The leader's order decides for the whole group. With an order pending and no drag, only a
    // move that carries a direction still allows a change.
    if (!pending || leader->m_dragPath) return true;
    return pending->GetCommandKind() == KVEntityCommandType::kMove && pending->HasVariable(KVEntityCommandType::kDir);
}
