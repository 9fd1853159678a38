// A brigade as a container: generals who march in its ranks take their units back when they
// leave, carried brigades are released all at once, and the brigade keeps the gate its carried
// brigades come out by.
#include <algorithm>
#include <string>
#include <vector>

#include "game/brigades/KVBrigade.h"
#include "game/map/KVCollisionSystem.h"
#include "game/units/KVEntityUnit.h"
#include "rv3/core/RV3Exception.h"

namespace {

void ForgetCollision(KVCollisionSystem* system, const KVEntityUnit* unit) {
    if (system && unit) system->RemoveObject(static_cast<int32_t>(unit->GetID()));
}

}  // namespace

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
            ForgetCollision(m_collisionSystem.Get(), unit);
        } else {
            carried.m_pos = m_pos;
            carried.m_dir = m_dir;
        }
        carried.UpdateGeneralSkills();
        m_units.erase(match);
    }
    m_unitCount = static_cast<uint32_t>(m_units.size());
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
        if (!carried->IsOfSubclass(KVBrigadeType::Subclass::General)) carried->m_morale = m_morale;
        GiveUnitsBack(*carried);
        out.push_back(carried->m_selfRef);
        KVCmdObject::RemoveContained(carried->GetID());
    }
    UpdateGeneralSkills();
    RefitFormation(false);
}

void KVBrigade::SetExit(int32_t, const BrigadeRef& brigade) { m_boundBrigade = brigade; }

bool KVBrigade::IsExitBusy(uint32_t) const {
    const KVBrigade* bound = m_boundBrigade.Get();
    return bound && (bound->IsExitingFrom(GetID()) || bound->IsHeadingTo(GetID()));
}
