/*
 * Carries the operations that scripts may perform over to the current game, so script commands
 * depend on the context's interface instead of on KVGame. Each method passes its arguments to the
 * game and returns what the game returns; the only state is the game pointer. That pointer starts
 * out null and isn't tested here, so Over must have been called before any of these methods.
 */
#include "game/app/KVGameScriptContext.h"

#include <utility>

#include "game/session/KVGame.h"
#include "rv3/2d/RV3StaticPoly.h"

// The game object itself serves as the world context, so scripts that change the world through
// this reference change the running game.
KVWorldContext& KVGameScriptContext::World() const { return *m_game; }
RV3EntityGUIScene* KVGameScriptContext::GetGameScene() const { return m_game->GetGameScene(); }
KVGameCamera* KVGameScriptContext::GetCameraLogic() const { return m_game->GetCameraLogic(); }
RV3Camera* KVGameScriptContext::GetCamera() const { return m_game->GetCamera(); }
void KVGameScriptContext::ShowTipIn(std::size_t topic, RV3EntityGUIScene* scene) { m_game->ShowTipIn(topic, scene); }

const KVGameTime& KVGameScriptContext::GetGameTime() const { return m_game->GetGameTime(); }
void KVGameScriptContext::SetPaused(bool paused) { m_game->SetPaused(paused); }
void KVGameScriptContext::SetPauseLock(bool locked) { m_game->SetPauseLock(locked); }
void KVGameScriptContext::SetTimeRateIndex(int32_t index) { m_game->SetTimeRateIndex(index); }
void KVGameScriptContext::SetGameDay(float day) { m_game->SetGameDay(day); }

KVSelection& KVGameScriptContext::GetSelection() const { return m_game->GetSelection(); }
// Only the member list of the group is handed out; the rest of the group stays with the game. The
// slot isn't checked here.
const std::list<KVScriptContext::CmdObjectRef>& KVGameScriptContext::GetSelectGroupMembers(uint32_t slot) const {
    return m_game->GetSelectGroup(slot).members;
}
KVBrigade* KVGameScriptContext::GetSelectedBrigade() const { return m_game->GetSelectedBrigade(); }

KVObjectIndex<KVCity>& KVGameScriptContext::GetCities() const { return m_game->GetCities(); }
KVObjectIndex<KVEntityBuilding>& KVGameScriptContext::GetBuildings() const { return m_game->GetBuildings(); }
RV3PtrList<KVBrigade>& KVGameScriptContext::GetBrigades() const { return m_game->GetBrigades(); }
KVBrigade* KVGameScriptContext::GetBrigadeById(uint32_t id) const { return m_game->GetBrigadeById(id); }
KVScriptContext::BrigadeRef KVGameScriptContext::FindBrigadeLinkByTag(const std::string& tag) const {
    return m_game->FindBrigadeLinkByTag(tag);
}
KVRegionIndex& KVGameScriptContext::GetRegionIndex() const { return m_game->GetRegionIndex(); }
const std::vector<std::unique_ptr<KVEnvSoundRegion>>& KVGameScriptContext::GetEnvSoundRegions() const {
    return m_game->GetEnvSoundRegions();
}
KVAISession& KVGameScriptContext::GetAISession() const { return m_game->GetAISession(); }

KVTuning& KVGameScriptContext::EditTuning() { return m_game->EditTuning(); }
void KVGameScriptContext::SetGamePhase(KVWorldRules::GamePhase phase) { m_game->SetGamePhase(phase); }
void KVGameScriptContext::SetCanBuild(uint32_t unlock, bool can) { m_game->SetCanBuild(unlock, can); }
int KVGameScriptContext::LoadGlobals() { return m_game->LoadGlobals(); }
// Ownership of the polygon passes to the game, so the caller's pointer is empty after the call.
// Destroying the parameter needs the complete type, which is why RV3StaticPoly.h is included.
void KVGameScriptContext::SetBoundary(std::unique_ptr<RV3StaticPoly> boundary) {
    m_game->SetBoundary(std::move(boundary));
}
// The boundary message shares the game's table of command error texts. Scripts can set only this
// one slot through the context, so the other messages stay out of their reach.
void KVGameScriptContext::SetBoundaryMessage(const std::string& key) {
    m_game->SetCommandErrorText(KVGame::kBoundaryMessageSlot, key);
}

std::wstring KVGameScriptContext::GetSaveGamePath(const std::wstring& name, bool nameIsPath) const {
    return m_game->GetSaveGamePath(name, nameIsPath);
}
// Both flags are bool, so swapping plain and nameIsPath would still compile; keep the order the
// same here and in the game's method.
void KVGameScriptContext::SaveGame(const std::wstring& name, bool plain, bool nameIsPath) {
    m_game->SaveGame(name, plain, nameIsPath);
}
void KVGameScriptContext::RequestLoad(const std::wstring& name, bool nameIsPath) { m_game->RequestLoad(name, nameIsPath); }
double KVGameScriptContext::GetAutosaveTimer() const { return m_game->GetAutosaveTimer(); }
