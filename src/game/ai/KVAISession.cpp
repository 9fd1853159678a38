/*
 * Holds the state one game's factions share for their AI, and the table of goal kinds a saved game
 * can hold. The kinds are entered by key first, and the two lookups then read the table without
 * adding to it, so an unknown key gives null.
 */
#include "game/ai/KVAISession.h"

#include "game/ai/KVAIGoalDefenseManager.h"
#include "game/ai/KVPOIRouteScratch.h"
#include "game/factions/KVEntityFaction.h"

KVAISession::KVAISession()
    : m_pools(std::make_unique<KVAIManagedPools>()), m_routeScratch(std::make_unique<KVPOIRouteScratch>()) {}

KVAISession::~KVAISession() = default;

void KVAISession::Join(KVEntityFaction& faction) {
    faction.SetAI(&m_think);
    faction.SetAISession(this);
}

void KVAISession::RegisterSavedKind(const std::string& key, KVAIGoal::SavedKindMaker maker) {
    // Entering a key again replaces the whole entry, so this overload also clears fields given
    // earlier.
    m_savedKinds[key] = {maker, {}};
}

void KVAISession::RegisterSavedKind(const std::string& key, KVAIGoal::SavedKindMaker maker,
                                    KVAIGoal::SavedKindFields fields) {
    m_savedKinds[key] = {maker, fields};
}

KVAIGoal::SavedKindMaker KVAISession::FindSavedKind(const std::string& key) const {
    const auto found = m_savedKinds.find(key);
    return found == m_savedKinds.end() ? nullptr : found->second.maker;
}

const KVAIGoal::SavedKindFields* KVAISession::FindSavedKindFields(const std::string& key) const {
    const auto found = m_savedKinds.find(key);
    // One of save and load is enough for the fields to count; an entry with neither is answered
    // like an unknown key.
    if (found == m_savedKinds.end() || (!found->second.fields.save && !found->second.fields.load)) return nullptr;
    return &found->second.fields;
}
