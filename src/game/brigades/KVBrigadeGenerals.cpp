// A brigade as a container: a general who joins it marches in its ranks and takes his unit back
// when he leaves, carried brigades are released all at once, a dying unit leaves the lists of the
// brigades carried, slave brigades combine, and the brigade keeps the gate its carried brigades
// come out by.
#include <algorithm>
#include <string>
#include <vector>

#include "game/brigades/KVBrigade.h"
#include "game/nav/KVCollisionSystem.h"
#include "game/units/KVEntityUnit.h"
#include "game/world/KVPlayEventWatcher.h"
#include "game/world/KVSelectionRefresh.h"
#include "game/world/KVWorldContext.h"
#include "game/world/KVWorldMessages.h"
#include "game/world/KVWorldSelection.h"
#include "rv3/core/RV3Exception.h"
#include "rv3/core/RV3StringUtils.h"

// Objects that are not brigades, and anything boarding a water brigade, take the plain container
// path. A land brigade accepts only generals and merges their units into its own ranks. The
// general keeps his own list of entries as well, and GiveUnitsBack later uses it to find which
// units are his.
void KVBrigade::AddContained(const KVCmdObject::Ref& object) {
    KVCmdObject* added = object.Get();
    if (!added) return;
    auto* brigade = added->IsKindOf(kTypeBrigade) ? dynamic_cast<KVBrigade*>(added) : nullptr;
    if (IsOfSubclass(KVBrigadeType::Subclass::Trireme) && !(brigade && brigade->IsOfSubclass(KVBrigadeType::Subclass::Sheep))) {
        // With a capacity of 100 and 80 aboard there is room for 20, so an object bringing 50
        // hands over 20 and keeps 30. The max keeps the room from going negative when the hold is
        // over capacity.
        const float room = std::max(0.0f, GetSupplyCapacity() - GetCargo(kCargoSupplies));
        AddCargo(kCargoSupplies, added->RemoveCargo(kCargoSupplies, std::min(room, added->GetCargo(kCargoSupplies))));
    }
    if (!brigade || IsWaterUnit()) {
        KVCmdObject::AddContained(object);
        return;
    }
    // Refused before any ranks, group or container change.
    if (!brigade->IsOfSubclass(KVBrigadeType::Subclass::General)) {
        const KVBrigadeType* type = brigade->GetBrigadeType();
        RV3_THROW(RV3Exception,
                  FormatString("Error trying to add non-general (%d, %s) to a brigade (%d, %s).",
                               static_cast<int32_t>(brigade->GetID()), type ? type->GetTypeName().c_str() : "",
                               static_cast<int32_t>(GetID()), m_brigadeType ? m_brigadeType->GetTypeName().c_str() : ""),
                  "KVBrigade");
    }
    // A general still marching in another brigade's ranks gives his man back there first: the
    // man cannot stand in two brigades' ranks at once.
    if (KVCmdObject* previous = brigade->GetContainer().Get()) previous->RemoveContained(brigade->GetID());
    // Read before he is put inside, because a selected general passes the selection on to this
    // brigade at the end.
    const bool generalSelected = brigade->IsSelected();
    if (brigade->IsGrouped(0)) {
        const KVBrigade* leader = brigade->GetGroupLeader(0);
        float shift = 0.0f;
        brigade->DetachFromGroup(shift, leader && leader->GetPathSegment(), false);
    }
    // Both brigades must be in the same cache state before the ranks merge, so whichever is
    // uncached is cached first. If neither is cached, both stay so and only unit types are merged.
    if (AreUnitsCached() && !brigade->AreUnitsCached()) {
        // A general made straight into the ranks (a script's, a reward's) has no formation yet,
        // and his man needs one to stand on the map before he joins.
        if (!brigade->HasAnyFormation() && brigade->m_brigadeType)
            brigade->SetFormationType(brigade->m_brigadeType->GetDefaultFormation());
        brigade->SetCached();
    } else if (brigade->AreUnitsCached() && !AreUnitsCached())
        SetCached();
    if (brigade->AreUnitsCached()) {
        const bool inView = (GetDrawState() == 1 || GetDrawState() == 2) && GetDetailLevel() == 1;
        for (const UnitEntry& entry : brigade->m_units) {
            // The entry is copied, so the same unit now stands in both lists. Pushing each to the
            // front puts the general's units ahead of the ranks, in reverse order: A, B arrive as
            // B, A.
            m_units.push_front(entry);
            if (KVEntityUnit* unit = entry.unit.Get()) {
                unit->brigade = m_selfRef;
                if (inView) unit->MarkDrawn(1);
            }
        }
        m_unitCount = static_cast<uint32_t>(m_units.size());
        SyncFacts();
    } else {
        // Only types are shared here, which is why GiveUnitsBack matches by type when the brigades
        // are not cached.
        for (const UnitEntry& entry : brigade->m_units) AddUnitEntry(entry.type, true);
    }
    brigade->ClearPath();
    KVCmdObject::AddContained(object);
    brigade->UpdateRegion();
    // Skills and formation are worked out last, once the ranks and the contents both include the
    // general.
    UpdateGeneralSkills();
    RefitFormation(false);
    if (generalSelected)
        if (KVWorldContext* world = GetWorld()) world->Selection().SelectOnly(KVCmdObject::Ref(m_selfRef));
    RefreshSelectionIf(IsSelected(), KVSelectionRefresh::kRefreshAll);
}

// Takes the units of a carried brigade out of this brigade's ranks. The carried list is only read,
// since it has held its entries all along. An entry with no counterpart here is passed over, so
// calling this for a brigade whose units were never merged changes no ranks.
void KVBrigade::GiveUnitsBack(KVBrigade& carried) {
    const bool bothCached = AreUnitsCached() && carried.AreUnitsCached();
    for (const UnitEntry& entry : carried.m_units) {
        const KVEntityUnit* own = entry.unit.Get();
        auto match = m_units.end();
        if (bothCached) {
            // Cached units are matched by ID, so the very same unit goes back; an entry without a
            // unit matches nothing.
            match = std::find_if(m_units.begin(), m_units.end(), [own](const UnitEntry& held) {
                return own && held.unit.IsValid() && held.unit->GetID() == own->GetID();
            });
        } else {
            // Any entry of the same type will do. One is erased for each carried entry, so two of
            // a type take out two.
            match = std::find_if(m_units.begin(), m_units.end(),
                                 [&entry](const UnitEntry& held) { return held.type == entry.type; });
        }
        if (match == m_units.end()) continue;
        if (bothCached) {
            KVEntityUnit* unit = match->unit.Get();
            unit->brigade = carried.m_selfRef;
            // The carried brigade resumes where its unit stands. With several units, the last one
            // matched sets the position and facing.
            carried.m_pos = unit->position;
            carried.m_dir = unit->direction;
            unit->UpdateRegion();
            unit->UpdateCell();
            unit->positionChanged = true;
            ForgetUnitCollision(unit);
        } else {
            carried.m_pos = m_pos;
            carried.m_dir = m_dir;
            // No single unit can be named here, so null drops all of this brigade's collision
            // objects.
            ForgetUnitCollision(nullptr);
        }
        carried.UpdateGeneralSkills();
        // Must come last in the pass, as match is invalid once erased.
        m_units.erase(match);
    }
    m_unitCount = static_cast<uint32_t>(m_units.size());
    SyncFacts();
}

// A general leaving a brigade other than a trireme takes his units along, and the ranks are
// refitted. In all other cases, including an ID not found among the contents, the base class does
// the removal alone.
void KVBrigade::RemoveContained(uint32_t id) {
    if (!IsOfSubclass(KVBrigadeType::Subclass::Trireme)) {
        const auto found = std::find_if(GetContents().begin(), GetContents().end(), [id](const KVCmdObject::Ref& ref) {
            return ref.IsValid() && ref->GetID() == id;
        });
        auto* general = found != GetContents().end() ? dynamic_cast<KVBrigade*>(found->Get()) : nullptr;
        if (general && general->IsOfSubclass(KVBrigadeType::Subclass::General)) {
            // Checked before any unit moves: a mismatch must leave both brigades as they were.
            if (general->AreUnitsCached() != AreUnitsCached() && !general->m_units.empty())
                RV3_THROW(RV3Exception,
                          std::string("Error removing general from brigade. General and brigade cache status "
                                      "doesn't match."),
                          "KVBrigade");
            // The units leave the ranks before the general leaves the contents; skills and
            // formation follow, so that they reflect the ranks without him.
            GiveUnitsBack(*general);
            KVCmdObject::RemoveContained(id);
            if (KVCmdObject* outer = GetContainer().Get()) outer->AddContained(KVCmdObject::Ref(m_selfRef));
            // A general whose last unit died leaves to be ended, standing nowhere.
            if (!general->m_units.empty()) general->UpdateRegion();
            UpdateGeneralSkills();
            RefitFormation(false);
            return;
        }
    }
    KVCmdObject::RemoveContained(id);
}

// Lets all carried brigades go in one pass and appends them to the output, which is not cleared
// first. Contents that are not brigades stay inside. With nothing inside, even the pending command
// is kept.
void KVBrigade::ReleaseContents(std::vector<BrigadeRef>& out) {
    if (GetContents().empty()) return;
    SetPendingCommand(nullptr);
    // Copied because each removal below changes the real list while the loop runs.
    const std::list<KVCmdObject::Ref> contents = GetContents();
    for (const KVCmdObject::Ref& ref : contents) {
        auto* carried = dynamic_cast<KVBrigade*>(ref.Get());
        if (!carried) continue;
        carried->m_stamina = m_stamina;
        // Stamina passes to everyone released, but a general keeps his own morale.
        if (!carried->IsOfSubclass(KVBrigadeType::Subclass::General)) carried->m_condition.morale = m_condition.morale;
        carried->SyncFacts();
        GiveUnitsBack(*carried);
        out.push_back(carried->m_selfRef);
        // The base version is called on purpose: the units have already gone back, and skills and
        // formation are refitted once after the loop instead of for each brigade.
        KVCmdObject::RemoveContained(carried->GetID());
    }
    UpdateGeneralSkills();
    RefitFormation(false);
}

// There is one exit whatever index is passed, and a new binding replaces the last.
void KVBrigade::SetExit(int32_t, const BrigadeRef& brigade) { m_orders.boundBrigade = brigade; }

// Busy while the bound brigade is coming out of this one or on its way to it. With none bound, or
// one that no longer resolves, the exit is free.
bool KVBrigade::IsExitBusy(uint32_t) const {
    const KVBrigade* bound = m_orders.boundBrigade.Get();
    return bound && (bound->IsExitingFrom(GetID()) || bound->IsHeadingTo(GetID()));
}

// Null means all objects, not none. Without a collision system there is nothing to do.
void KVBrigade::ForgetUnitCollision(const KVEntityUnit* unit) {
    KVCollisionSystem* system = m_collisionSystem.Get();
    if (!system) return;
    if (unit) {
        system->RemoveObject(static_cast<int32_t>(unit->GetID()));
        return;
    }
    // The IDs are gathered first, because removing objects while walking the system's own
    // collection could invalidate the walk.
    std::vector<int32_t> ids;
    for (const auto& [id, object] : system->GetObjects()) ids.push_back(id);
    for (int32_t id : ids) system->RemoveObject(id);
}

// A merged unit is listed both here and in the brigade that brought it, so a dying one must be
// struck from the carried lists too. This brigade's own list is not touched.
void KVBrigade::RemoveUnitFromSubgroups(KVEntityUnit& unit) {
    std::vector<KVBrigade*> carried;
    for (const KVCmdObject::Ref& ref : GetContents())
        if (auto* brigade = dynamic_cast<KVBrigade*>(ref.Get())) carried.push_back(brigade);
    // Every carried brigade is checked before any list changes.
    for (const KVBrigade* brigade : carried)
        if (!brigade->AreUnitsCached())
            RV3_THROW(RV3Exception, std::string("Cannot remove unit from subgroup when the brigade is not cached."),
                      "KVBrigade");
    for (KVBrigade* brigade : carried) {
        for (auto it = brigade->m_units.begin(); it != brigade->m_units.end();) {
            const KVEntityUnit* own = it->unit.Get();
            if (own && own->GetID() == unit.GetID()) {
                // The collision object goes before the entry, while the unit is still reached
                // through it.
                brigade->ForgetUnitCollision(own);
                it = brigade->m_units.erase(it);
            } else {
                ++it;
            }
        }
        brigade->m_unitCount = static_cast<uint32_t>(brigade->m_units.size());
        brigade->SyncFacts();
    }
}

// Moves slaves from the front of the other brigade to the back of this one until this one is full
// or the other is empty. Both must be slave brigades, and the other must have units.
void KVBrigade::AbsorbSlaves(KVBrigade& other) {
    if (m_captiveState != BrigadeCaptiveState::Slave || other.m_captiveState != BrigadeCaptiveState::Slave ||
        other.m_units.empty())
        return;
    // Taken before any unit moves, as the supplies are shared out by the original headcount. It
    // cannot be zero, because an empty brigade was turned away above.
    const float base = static_cast<float>(other.m_units.size());
    const bool bothCached = AreUnitsCached() && other.AreUnitsCached();
    uint32_t moved = 0;
    while (m_units.size() < kSlaveBrigadeSize && !other.m_units.empty()) {
        // Copied, since the pop destroys the original entry.
        UnitEntry entry = other.m_units.front();
        other.ForgetUnitCollision(entry.unit.Get());
        other.m_units.pop_front();
        if (bothCached) {
            if (KVEntityUnit* unit = entry.unit.Get()) unit->brigade = m_selfRef;
            m_units.push_back(entry);
        } else {
            // Unless both are cached only the type crosses over, and a new entry is made for it
            // here.
            AddUnitEntry(entry.type, false);
        }
        ++moved;
    }
    m_unitCount = static_cast<uint32_t>(m_units.size());
    other.m_unitCount = static_cast<uint32_t>(other.m_units.size());
    SyncFacts();
    other.SyncFacts();
    // If 4 of 10 units move and the other brigade holds 50 supplies, 50 * 4 / 10 = 20 go along.
    const float share = other.GetCargo(kCargoSupplies) * static_cast<float>(moved) / base;
    AddCargo(kCargoSupplies, other.RemoveCargo(kCargoSupplies, share));
    if (other.m_units.empty()) {
        // Only marks the emptied brigade for removal; it still exists for the rest of this method,
        // which reads its group and script tag.
        other.m_pendingRemoval = true;
        // The emptied brigade leaves as any removed brigade does: a standing row keeps its places.
        if (other.IsGrouped(0)) {
            const KVBrigade* head = other.GetGroupLeader(0);
            float shift = 0.0f;
            other.DetachFromGroup(shift, head && head->GetPathSegment(), false);
        }
    }
    UpdateGeneralSkills();
    RefitFormation(false);
    KVWorldContext* world = GetWorld();
    // Sent only when both brigades carry a script tag, the absorbed one's first.
    if (!GetScriptTag().empty() && !other.GetScriptTag().empty())
        if (KVPlayEventWatcher* events = world ? world->Messages().GetPlayEventWatcher() : nullptr)
            events->NotifyMergeSubTasks(other.GetScriptTag(), GetScriptTag());
}
