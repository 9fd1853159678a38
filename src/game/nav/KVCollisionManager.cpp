#include "game/nav/KVCollisionManager.h"

#include "game/world/KVWorldObject.h"

RV3PtrListIterTypes::tracked_iterator<KVWorldObject> KVCollisionManager::DebugBrigade;

KVCollisionManager::SystemRef KVCollisionManager::CreateSystem() {
    return SystemRef(m_systems.PushBack(new KVCollisionSystem(this)));
}

void KVCollisionManager::Update() {
    for (auto it = m_systems.begin(); it.IsValid();) {
        if (it->state == KVCollisionSystem::kRelaxing) it->Step(1.0f);
        if (it->state == KVCollisionSystem::kReleased)
            it = m_systems.Erase(it);
        else
            ++it;
    }
}

void KVCollisionManager::DrawDebug(KVDebugVertex* lines, uint32_t& lineCount, uint32_t capacity) const {
    KVWorldObject* brigade = DebugBrigade.Get();
    if (!brigade) return;
    if (const KVCollisionSystem* system = SystemOf(*brigade)) system->DrawDebug(lines, lineCount, capacity);
}

KVCollisionSystem* KVCollisionManager::SystemOf(KVWorldObject&) const { return nullptr; }
