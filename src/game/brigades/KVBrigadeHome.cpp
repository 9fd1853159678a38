/*
 * Handles what a brigade holds and where it belongs: finding a carried brigade by its unit, giving
 * up its own units, recording who damaged it and moving it to another home city. ChangeHome keeps
 * the brigade's m_home and the cities' lists of home brigades in agreement, and undoes its changes
 * to both if the new city fails to give a number.
 */
#include <algorithm>
#include <iterator>

#include "game/brigades/KVBrigade.h"
#include "game/cities/KVCity.h"
#include "game/nav/KVCollisionManager.h"
#include "game/nav/KVCollisionSystem.h"
#include "game/units/KVEntityUnit.h"
#include "game/world/KVPlayEventWatcher.h"
#include "game/world/KVWorldContext.h"
#include "game/world/KVWorldGround.h"
#include "game/world/KVWorldLists.h"
#include "game/world/KVWorldMessages.h"
#include "rv3/core/RV3Base.h"
#include "rv3/core/RV3Exception.h"

KVBrigade* KVBrigade::FindContainedBrigadeByUnit(const KVEntityUnit& unit) const {
    for (const KVCmdObject::Ref& ref : GetContents()) {
        KVCmdObject* object = ref.Get();
        auto* carried = object && object->IsKindOf(kTypeBrigade) ? dynamic_cast<KVBrigade*>(object) : nullptr;
        if (!carried) continue;
        // The contents are searched in order, so an uncached brigade met before the match throws,
        // while one after it is never reached.
        if (!carried->AreUnitsCached())
            RV3_THROW(RV3Exception, std::string("Cannot find subgroup by unit when the brigade is not cached."),
                      "KVBrigade");
        for (const UnitEntry& entry : carried->m_units)
            if (const KVEntityUnit* own = entry.unit.Get(); own && own->GetID() == unit.GetID()) return carried;
    }
    return nullptr;
}

void KVBrigade::ReleaseUnits() {
    KVWorldContext* world = GetWorld();
    for (UnitEntry& entry : m_units) {
        KVEntityUnit* unit = entry.unit.Get();
        // A unit that has since been given to another brigade is left in the world; only its entry
        // here goes.
        if (!unit || unit->brigade.Get() != this) continue;
        unit->brigade.Reset();
        // The unit owns its particle systems and takes its linked units with it.
        if (world) world->Lists().EraseUnit(*unit);
    }
    m_units.clear();
    m_unitCount = 0;
    SyncFacts();
    if (KVCollisionSystem* system = m_collisionSystem.Get()) {
        system->state = KVCollisionSystem::kReleased;
        if (KVCollisionManager* manager = world ? world->Ground().GetCollisionManager() : nullptr) manager->Update();
    }
}

// Keeps one entry per attacker, matched by ID. Damage of 5 on day 2 and 3 on day 4 leaves a weight
// of 8 dated day 4. Entries whose brigade is gone are passed over and stay in the list.
void KVBrigade::AddDamageCredit(KVBrigade* attacker, float amount, float day) {
    if (!attacker) return;
    for (DamageContributor& entry : m_damageContributors) {
        const KVBrigade* known = entry.brigade.Get();
        if (known && known->GetID() == attacker->GetID()) {
            entry.weight += amount;
            entry.day = day;
            return;
        }
    }
    m_damageContributors.push_back({attacker->m_selfRef, amount, day});
}

void KVBrigade::ChangeHome(KVCity& city) {
    if (!m_brigadeType || city.GetFactionIndex() != GetFactionIndex()) return;
    if (!m_brigadeType->GetDefinition().canchangehome) return;
    if (m_brigadeType->IsWaterUnit() && !city.IsCoastal()) return;
    if (IsRoutingOrSurrendered()) return;

    // Kept aside, not dropped, so that a refused number puts the brigade back where it stood.
    KVCmdObject::Ref oldHome = m_home;
    auto*            oldCity = oldHome.Get() && oldHome->IsKindOf(kTypeCity) ? dynamic_cast<KVCity*>(oldHome.Get()) : nullptr;
    std::list<KVCity::BrigadeRef> leftEntry;
    std::list<KVCity::BrigadeRef>::iterator leftBefore;
    if (oldCity) {
        std::list<KVCity::BrigadeRef>& list = oldCity->GetHomeBrigades();
        auto self = std::find_if(list.begin(), list.end(), [&](const KVCity::BrigadeRef& ref) {
            return ref.IsValid() && ref->GetID() == GetID();
        });
        if (self != list.end()) {
            // Must be taken before the splice, after which self belongs to leftEntry and its
            // successor there is no longer the old neighbour. Splicing moves the node itself, so
            // putting it back needs no allocation.
            leftBefore = std::next(self);
            leftEntry.splice(leftEntry.end(), list, self);
        }
    }
    m_home.Reset();
    // The stored route led to the old home, so it is dropped along with it.
    m_homeRoute.clear();
    m_homeRouteLength = -1.0f;

    // Brigades that cannot be disbanded get no new number and keep the one they have.
    if (m_brigadeType->GetDefinition().disbandable) {
        try {
            m_supply.homecitynumber = city.AssignBrigadeNumber(*this);
        } catch (...) {
            // leftBefore is set only if the old city listed this brigade, hence the check for an
            // empty leftEntry. The entry returns to its former position, and the caller still gets
            // the exception.
            if (oldCity && !leftEntry.empty()) oldCity->GetHomeBrigades().splice(leftBefore, leftEntry);
            m_home = oldHome;
            throw;
        }
    }
    // The new home is recorded only after the number was granted, so nothing in the new city's
    // list has to be undone on failure.
    city.GetTrackedSelf(m_home);
    city.GetHomeBrigades().push_back(m_selfRef);

    if (KVWorldContext* world = GetWorld())
        if (KVPlayEventWatcher* events = world->Messages().GetPlayEventWatcher()) events->NotifyChangeHomeSubTasks(city, *this);
    UpdateStatus();
}
