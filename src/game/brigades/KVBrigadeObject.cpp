/*
 * Answers the simple questions other code asks of a brigade, such as its capacity, sight and
 * movement state, and carries out the change of its pending command. SetPendingCommand is the
 * centre: it looks at the command being replaced, undoes what a camp or an entry order has left
 * behind, and only then hands the new one to the base class. Camps are broken up for the brigade
 * and its followers, while entered units are either brought back into view or taken out of the
 * brigade. Several getters depend on the brigade type and fall back to a fixed value or the base
 * class when there is none.
 */
#include "game/brigades/KVBrigade.h"

#include <cmath>
#include <string>

#include "game/brigades/KVFormations.h"
#include "game/commands/KVEntityCommand.h"
#include "game/commands/KVEntityCommandType.h"
#include "game/nav/KVPathSearch.h"
#include "game/units/KVEntityUnit.h"
#include "game/units/KVEntityUnitType.h"
#include "game/world/KVEntityTerrainProp.h"
#include "game/world/KVTarget.h"
#include "game/world/KVWorldContext.h"
#include "game/world/KVWorldLists.h"

// A valid stored self reference is handed out; otherwise the base class supplies one.
void KVBrigade::GetTrackedSelf(KVCmdObject::Ref& out) const {
    if (m_selfRef.IsValid()) out = KVCmdObject::Ref(m_selfRef);
    else KVCmdObject::GetTrackedSelf(out);
}

bool KVBrigade::IsIdle() const { return GetPendingCommand() == nullptr; }

uint32_t KVBrigade::GetPortraitIndex() const {
    if (m_dummy) return 1;
    return m_brigadeType ? static_cast<uint32_t>(m_brigadeType->GetDefinition().portraitslot) : 0;
}

// Surrendered brigades take work in proportion to their size, so 20 units give 2.0; in any other
// state it is a flat 3.0.
float KVBrigade::GetCaptureWork() const {
    if (m_captiveState == BrigadeCaptiveState::Surrendered) return 0.1f * static_cast<float>(m_unitCount);
    return 3.0f;
}

float KVBrigade::GetSupplyCapacity() const {
    if (!m_brigadeType) return 0.0f;
    return m_brigadeType->GetConstant(KVBrigadeType::kCargoCapacityPerUnit) * static_cast<float>(m_unitCount);
}

void KVBrigade::Select() {
    KVCmdObject::Select();
    UpdateSchedulerPriority();
}

void KVBrigade::BeginPreview() {
    // The flag keeps a second call from entering the brigade in the preview again; EndPreview
    // clears it.
    if (GetFlags() & kFlagInPreviewList) return;
    SetFlags(GetFlags() | kFlagInPreviewList);
    KVCmdObject::BeginPreview();
}

void KVBrigade::EndPreview(bool removeFromList) {
    SetFlags(GetFlags() & ~kFlagInPreviewList);
    // Undoes the preview's traces in the group links: the layer 1 links in each direction, the
    // slot offset and the formation. A dummy keeps its preview formation.
    for (int32_t dir = 0; dir < KVBrigadeGroupLinks::kDirections; ++dir) m_group.links.ClearLink(dir, 1);
    m_group.links.SetSlotOffset(kPreviewSlot, RV3Vector(0.0f, 0.0f));
    if (!m_dummy) m_group.links.SetFormation(kPreviewSlot, nullptr);
    KVCmdObject::EndPreview(removeFromList);
}

bool KVBrigade::IsWaterUnit() const { return m_brigadeType && m_brigadeType->IsWaterUnit(); }

int32_t KVBrigade::GetMoveStyle() const { return m_brigadeType ? m_brigadeType->GetMoveStyle() : 0; }

// The axes are reordered: the plane's y comes first, the height second and the plane's x last.
RV3Vector3D KVBrigade::GetPosition3D(int32_t, int32_t) { return RV3Vector3D(m_centre.y, m_height, m_centre.x); }

bool KVBrigade::IsMoving() const {
    const float dx = m_pos.x - m_goal.x, dy = m_pos.y - m_goal.y;
    // The distance is compared squared, so a standing brigade counts as moving once its goal is
    // more than about 0.32 units away.
    return GetCurrentSpeed() > 0.0f || dx * dx + dy * dy > 0.1f;
}

void KVBrigade::FormatBonusPercent(std::wstring& text, float x) {
    // Turns a bonus factor into the matching reduction and appends it rounded to the nearest whole
    // number. For x = 0.25 this is 1 - 1 / 1.25 = 0.2, so "20" is added.
    text += std::to_wstring(static_cast<int32_t>(std::floor(100.0f * (1.0f - 1.0f / (1.0f + x)) + 0.5f)));
}

void KVBrigade::SetPathSegments(std::list<KVPathSearch*>& searches) {
    // The old searches are released before their list is cleared. The new ones are spliced in,
    // which empties the caller's list and hands over its references. If the brigade's own list is
    // passed in, it has just been emptied and there is nothing to move.
    for (KVPathSearch* search : m_pendingSearches) search->ReleaseReference();
    m_pendingSearches.clear();
    if (&searches != &m_pendingSearches) m_pendingSearches.splice(m_pendingSearches.end(), searches);
}

bool KVBrigade::IsPointInSight(const RV3Vector& point) const {
    if (IsRoutingOrSurrendered()) return false;
    // The brigade's radius extends its sight: a radius of 5 and a sight of 40 reach points less
    // than 45 units from its position.
    const float reach = m_radius + GetSightRadius();
    return m_pos.DistanceSquared(point) < reach * reach;
}

const std::string& KVBrigade::GetTypeKey() const {
    return m_brigadeType ? m_brigadeType->GetTypeName() : KVCmdObject::GetTypeKey();
}

int32_t KVBrigade::GetPanelEntry(int32_t index) const {
    // An index outside the list gives 0 instead of an access past its end.
    if (index < 0 || static_cast<size_t>(index) >= m_statusItems.size()) return 0;
    return m_statusItems[static_cast<size_t>(index)];
}

int32_t KVBrigade::GetPanelEntryCount() const { return static_cast<int32_t>(m_statusItems.size()); }

float KVBrigade::GetPathRadius() const {
    // A dummy answers with its stored layout width, without asking for a formation.
    if (m_dummy) return m_group.layoutWidth;
    return GetFormation()->GetWidth();
}

bool KVBrigade::CanMove() const { return GetContainer().Get() == nullptr; }

void KVBrigade::Reset() {
    KVCmdObject::Reset();
    m_group.links.Reset();
}

// The clean-up has to come before the base class call, because it reads the command about to be
// replaced. Replacing one camp order with another leaves the camp standing. The dereference in the
// entry case is valid, since only an existing command can yield those kinds.
void KVBrigade::SetPendingCommand(KVEntityCommand* command) {
    if (!command && m_orders.camped) m_running = false;
    const int32_t replaced = PendingCommandKind(GetPendingCommand());
    if (replaced == KVEntityCommandType::kCamp && PendingCommandKind(command) != KVEntityCommandType::kCamp)
        BreakGroupCamp();
    else if (replaced == KVEntityCommandType::kEnter || replaced == KVEntityCommandType::kSettle)
        RecallEnteredUnits(!IsEntryKept(*GetPendingCommand()));
    KVCmdObject::SetPendingCommand(command);
}

// Gives -1 both for no command and for a command without a type.
int32_t KVBrigade::PendingCommandKind(const KVEntityCommand* command) {
    const KVEntityCommandType* type = command ? command->GetCommandType() : nullptr;
    return type ? type->GetCommandType() : -1;
}

void KVBrigade::BreakGroupCamp() {
    int walked = 0;
    for (KVBrigade* member = this; member && walked < kMaxGroupWalk; member = member->GetFollower(0), ++walked) {
        const KVBrigadeType* type = member->m_brigadeType;
        // Dummies and types without a camp formation are passed over, but the walk goes on to
        // their followers.
        if (member->m_dummy || !type || !type->GetFormationType(FormationKind::Camp)) continue;
        if (KVEntityTerrainProp* prop = member->m_orders.campProp.Get()) {
            prop->SetFadeState(KVEntityTerrainProp::kFadingOutHidden);
            member->m_orders.campProp.Reset();
        }
        // Only a member that is actually in camp formation returns to its type's default; one in
        // another formation keeps it.
        if (member->HoldsFormationOfKind(FormationKind::Camp)) member->SetFormationType(type->GetDefaultFormation());
    }
}

bool KVBrigade::HoldsFormationOfKind(FormationKind kind) const {
    // Checks that a formation is set in one of the slots before GetFormation is asked and its
    // result dereferenced. The group target slot counts only while the brigade is grouped.
    const bool any = m_group.links.GetFormation(FormationSlotCurrent) || m_group.links.GetFormation(FormationSlotLocalTarget) ||
                     (IsGrouped(0) && m_group.links.GetFormation(FormationSlotGroupTarget));
    return any && GetFormation()->GetFormationType()->GetFormationKind() == kind;
}

// The units that went in stay only when they went into an object of the brigade's own side.
bool KVBrigade::IsEntryKept(const KVEntityCommand& entry) const {
    const KVTarget& target = entry.GetTarget();
    const KVCmdObject::Ref object = target.GetObject();
    return object.IsValid() && (target.GetKind() & KVTarget::kKindObject) != 0 &&
           object->BelongsToFaction(GetFactionIndex());
}

// Ends an entry. With giveUp set, hidden units are removed from the world and the brigade, except
// generals; the units that remain are made visible again.
void KVBrigade::RecallEnteredUnits(bool giveUp) {
    if (AreUnitsCached()) {
        KVWorldContext* world = GetWorld();
        for (auto at = m_units.begin(); at != m_units.end();) {
            KVEntityUnit* unit = at->unit.Get();
            const bool inside = unit && (unit->GetFlags() & KVEntityUnit::kFlagHidden) != 0;
            if (giveUp && inside && !(at->type && at->type->general)) {
                // The unit leaves the world list first, while its entry still exists. The erase
                // returns the next entry, so the loop must not advance again.
                if (world) world->Lists().EraseUnit(*unit);
                at = m_units.erase(at);
                continue;
            }
            if (unit) {
                unit->SetFlags(unit->GetFlags() & ~KVEntityUnit::kFlagHidden);
                unit->fading.fadeState = 3;
            }
            ++at;
        }
        // Count and facts are brought in line with the list, which may have become shorter.
        m_unitCount = static_cast<uint32_t>(m_units.size());
        SyncFacts();
    }
    // Cleared even when the units are not cached, so the brigade does not stay marked as entering.
    SetFlags(GetFlags() & ~kFlagUnitsEntering);
}
