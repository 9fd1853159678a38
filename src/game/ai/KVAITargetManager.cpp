/*
 * Prunes and empties the two target lists; an entry goes once its tracked reference no longer
 * leads to an object.
 */
#include "game/ai/KVAITargetManager.h"
#include "game/world/KVWorldObjects.h"

void KVAITargetManager::Update() {
    const auto gone = [](const KVWorldObjects::CmdObjectRef& target) { return !target.IsValid(); };
    m_targets.remove_if(gone);
    m_candidates.remove_if(gone);
}

void KVAITargetManager::CleanUp() {
    m_targets.clear();
    m_candidates.clear();
}
