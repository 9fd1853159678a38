/*
 * Chooses which items the status panel lists for a brigade from its subclass, captive state and
 * type, then requests a refresh of the icons if it is selected.
 */
#include <initializer_list>

#include "game/brigades/KVBrigade.h"
#include "game/world/KVSelectionRefresh.h"

namespace {

using Subclass = KVBrigadeType::Subclass;
using Captive  = KVBrigade::BrigadeCaptiveState;

// The item kinds of the panel: what each shows. The four skills are items 10 to 13, shown in the
// order 11, 10, 13, 12; clicking one opens the level-up window.
enum Item : int32_t {
    kUnits = 1, kMorale = 2, kSupplies = 4, kSlaveUnits = 8, kUnrest = 9, kSkill10 = 10, kSkill11 = 11,
    kSkill12 = 12, kSkill13 = 13, kCargo = 14, kExperience = 15, kHerdFood = 30
};

}  // namespace

void KVBrigade::RebuildStatusItems() {
    m_statusItems.clear();
    // A dummy keeps the empty list.
    if (!m_dummy) {
        const auto set = [this](std::initializer_list<int32_t> items) { m_statusItems.assign(items); };
        const bool water = m_brigadeType && m_brigadeType->IsWaterUnit();
        // Cargo takes the place of supplies in the last, general case.
        const bool cargo = m_brigadeType && m_brigadeType->GetDefinition().carrycargo;
        // The first match wins, so the order matters: an enslaved worker still gets the worker's
        // items, and a routing water combatant keeps units and cargo.
        if (IsOfSubclass(Subclass::Migrant)) set({kUnits, kMorale});
        else if (IsOfSubclass(Subclass::Catapult) || IsOfSubclass(Subclass::Escort)) set({kUnits});
        else if (IsOfSubclass(Subclass::Sheep)) set({kHerdFood});
        else if (IsCombatant() && water) set({kUnits, kCargo});
        else if (IsOfSubclass(Subclass::Caravan)) set({kUnits, kCargo});
        else if (IsOfSubclass(Subclass::Worker)) set({kUnits, kMorale, kCargo});
        else if (m_captiveState == Captive::Slave) set({kSlaveUnits, kUnrest, kCargo});
        else if (m_captiveState == Captive::Rebel || IsRoutingOrSurrendered()) set({kUnits});
        else if (IsOfSubclass(Subclass::General))
            set({kUnits, kSkill11, kSkill10, kSkill13, kSkill12});
        else
            set({kUnits, kMorale, cargo ? kCargo : kSupplies, kExperience, kSkill11, kSkill10, kSkill13, kSkill12});
    }
    // Runs for dummies too, so an emptied list also reaches the panel.
    RefreshSelectionIf(IsSelected(), KVSelectionRefresh::kRefreshStatusIcons);
}
