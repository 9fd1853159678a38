// A brigade as a container: generals who march in its ranks take their units back when they
// leave, carried brigades are released all at once, a dying unit leaves the lists of the brigades
// carried, slave brigades combine, and the brigade keeps the gate its carried brigades come out by.
#include <algorithm>
#include <string>
#include <vector>

#include "game/brigades/KVBrigade.h"
#include "game/nav/KVCollisionSystem.h"
#include "game/units/KVEntityUnit.h"
#include "game/world/KVPlayEventWatcher.h"
#include "game/world/KVWorldContext.h"
#include "game/world/KVWorldMessages.h"
#include "rv3/core/RV3Exception.h"

void KVBrigade::GiveUnitsBack(KVBrigade& carried) {
    const bool bothCached = AreUnitsCached() && carried.AreUnitsCached();
    for (const UnitEntry& entry : carried.m_units) {
        const KVEntityUnit* own = entry.unit.Get();
        auto match = m_units.end();
        if (bothCached) {
            match = std::find_if(m_units.begin(), m_units.end(), [own](const UnitEntry& held) {
                return own && held.unit.IsValid() && held.unit->GetID() == own->GetID();
            });
        } else {
            match = std::find_if(m_units.begin(), m_units.end(),
                                 [&entry](const UnitEntry& held) { return held.type == entry.type; });
        }
        if (match == m_units.end()) continue;
        if (bothCached) {
            KVEntityUnit* unit = match->unit.Get();
            unit->brigade = carried.m_selfRef;
            carried.m_pos = unit->position;
            carried.m_dir = unit->direction;
            unit->UpdateRegion();
            ForgetUnitCollision(unit);
        } else {
            carried.m_pos = m_pos;
            carried.m_dir = m_dir;
            ForgetUnitCollision(nullptr);
        }
        carried.UpdateGeneralSkills();
        m_units.erase(match);
    }
    m_unitCount = static_cast<uint32_t>(m_units.size());
    SyncFacts();
}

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

void KVBrigade::ReleaseContents(std::vector<BrigadeRef>& out) {
    if (GetContents().empty()) return;
    SetPendingCommand(nullptr);
    const std::list<KVCmdObject::Ref> contents = GetContents();
    for (const KVCmdObject::Ref& ref : contents) {
        auto* carried = dynamic_cast<KVBrigade*>(ref.Get());
        if (!carried) continue;
        carried->m_stamina = m_stamina;
        if (!carried->IsOfSubclass(KVBrigadeType::Subclass::General)) carried->m_condition.morale = m_condition.morale;
        carried->SyncFacts();
        GiveUnitsBack(*carried);
        out.push_back(carried->m_selfRef);
        KVCmdObject::RemoveContained(carried->GetID());
    }
    UpdateGeneralSkills();
    RefitFormation(false);
}

void KVBrigade::SetExit(int32_t, const BrigadeRef& brigade) { m_orders.boundBrigade = brigade; }

bool KVBrigade::IsExitBusy(uint32_t) const {
    const KVBrigade* bound = m_orders.boundBrigade.Get();
    return bound && (bound->IsExitingFrom(GetID()) || bound->IsHeadingTo(GetID()));
}

void KVBrigade::ForgetUnitCollision(const KVEntityUnit* unit) {
    KVCollisionSystem* system = m_collisionSystem.Get();
    if (!system) return;
    if (unit) {
        system->RemoveObject(static_cast<int32_t>(unit->GetID()));
        return;
    }
    std::vector<int32_t> ids;
    for (const auto& [id, object] : system->GetObjects()) ids.push_back(id);
    for (int32_t id : ids) system->RemoveObject(id);
}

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

void KVBrigade::AbsorbSlaves(KVBrigade& other) {
    if (m_captiveState != BrigadeCaptiveState::Slave || other.m_captiveState != BrigadeCaptiveState::Slave ||
        other.m_units.empty())
        return;
    const float base = static_cast<float>(other.m_units.size());
    const bool bothCached = AreUnitsCached() && other.AreUnitsCached();
    uint32_t moved = 0;
    while (m_units.size() < kSlaveBrigadeSize && !other.m_units.empty()) {
        UnitEntry entry = other.m_units.front();
        other.ForgetUnitCollision(entry.unit.Get());
        other.m_units.pop_front();
        if (bothCached) {
            if (KVEntityUnit* unit = entry.unit.Get()) unit->brigade = m_selfRef;
            m_units.push_back(entry);
        } else {
            AddUnitEntry(entry.type, false);
        }
        ++moved;
    }
    m_unitCount = static_cast<uint32_t>(m_units.size());
    other.m_unitCount = static_cast<uint32_t>(other.m_units.size());
    SyncFacts();
    other.SyncFacts();
    const float share = other.GetCargo(kCargoSupplies) * static_cast<float>(moved) / base;
    AddCargo(kCargoSupplies, other.RemoveCargo(kCargoSupplies, share));
    if (other.m_units.empty()) {
        other.m_pendingRemoval = true;
        if (other.IsGrouped(0)) {
            const KVBrigade* head = other.GetGroupLeader(0);
            float shift = 0.0f;
            other.DetachFromGroup(shift, head && !head->GetPathSegment(), false);
        }
    }
    UpdateGeneralSkills();
    RefitFormation(false);
    KVWorldContext* world = GetWorld();
    if (!GetScriptTag().empty() && !other.GetScriptTag().empty())
        if (KVPlayEventWatcher* events = world ? world->Messages().GetPlayEventWatcher() : nullptr)
            events->NotifyMergeSubTasks(other.GetScriptTag(), GetScriptTag());
}
