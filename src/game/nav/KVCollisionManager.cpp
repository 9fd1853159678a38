/*
 * Steps the relaxing collision systems, deletes the released ones and draws the system of one
 * chosen brigade. A system's state field decides what Update does with it.
 */
#include "game/nav/KVCollisionManager.h"

RV3PtrListIterTypes::tracked_iterator<KVRegionOccupant> KVCollisionManager::DebugBrigade;

KVCollisionManager::SystemRef KVCollisionManager::CreateSystem() {
    return SystemRef(m_systems.PushBack(new KVCollisionSystem(this)));
}

void KVCollisionManager::Update() {
    // The loop advances by hand because Erase already returns the following system; a further
    // increment would skip one.
    for (auto it = m_systems.begin(); it.IsValid();) {
        if (it->state == KVCollisionSystem::kRelaxing) it->Step(1.0f);
        if (it->state == KVCollisionSystem::kReleased)
            it = m_systems.Erase(it);
        else
            ++it;
    }
}

void KVCollisionManager::DrawDebug(KVDebugVertex* lines, uint32_t& lineCount, uint32_t capacity) const {
    KVRegionOccupant* brigade = DebugBrigade.Get();
    if (!brigade) return;
    if (const KVCollisionSystem* system = SystemOf(*brigade)) system->DrawDebug(lines, lineCount, capacity);
}

// The base class knows no brigade's system, so DrawDebug adds no lines unless a derived manager
// overrides this.
KVCollisionSystem* KVCollisionManager::SystemOf(KVRegionOccupant&) const { return nullptr; }
