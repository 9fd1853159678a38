#include "game/ai/KVAIGoalDefenseManager.h"
#include "game/ai/KVAIPlanManager.h"
#include "game/ai/KVAISession.h"
#include "game/factions/KVEntityFaction.h"
#include "game/quests/KVQuestManager.h"
#include "game/session/KVGame.h"
#include "game/session/KVSessionHost.h"
#include "game/session/KVSessionSound.h"
#include "rv3/app/RV3App.h"
#include "rv3/core/RV3Profiler.h"
#include "rv3/resources/RV3ResourceManager.h"
#include "rv3/sound/RV3SoundManager.h"

namespace {

// Frame time between two clean-ups of unused cached resources.
constexpr float kCleanupPeriodMs = 5000.0f;

}  // namespace

int KVGame::Think(float frameMs) {
    {
        RV3ProfileScope section("resourcecleanup", __LINE__);
        m_cleanupCountdownMs -= frameMs;
        RV3ResourceManager* resources = m_app ? m_app->GetResourceManager() : nullptr;
        // A long frame runs one clean-up: what it overran by is not carried over.
        if (resources && m_cleanupCountdownMs <= 0.0f) {
            resources->FlushUnusedResources();
            m_cleanupCountdownMs = kCleanupPeriodMs;
        }
    }
    if (m_postLoadPending) {
        if (m_questManager) m_questManager->EvaluateActiveSubTasks();
        m_postLoadPending = false;
    }
    return 1;
}

void KVGame::ThinkAfterWorldStep() {
    if (!m_afterStepDue) return;
    // The whole of the time since the last run: a frame whose draw ended early handed its time on.
    const float frameMs = m_afterStepMs;
    m_afterStepMs = 0.0f;
    m_afterStepDue = false;
    if (!m_gameScene) return;
    // The computer plans with the world it sees: while the world stands still
    // (paused, or held by the menu) it would recruit, order and make goals no
    // time has passed for. A load pauses before this runs, so a loaded world
    // does not act on the time the old one stepped.
    const bool worldStands = m_gameTime.IsPaused() || m_gameTime.IsPauseLocked();
    KVSessionHost* host = GetHost();
    if (!worldStands)
        if (KVAIPlanManager* targets = host ? host->GetAIPlanManager() : nullptr) targets->Update();
    {
        RV3ProfileScope quests("questupdate", __LINE__);
        if (m_questManager) m_questManager->Update(frameMs);
    }
    if (worldStands) return;
    RV3ProfileScope factions("factionthink", __LINE__);
    m_aiSession->Pools().Think(*this, frameMs);
    for (KVEntityFaction* faction : m_factionTable.GetFactions())
        if (faction) faction->Think(frameMs);
}

int KVGame::PostDrawThink(float frameMs) {
    RV3ProfileScope section("KVGame::PostDrawThink", __LINE__);
    ThinkAfterWorldStep();
    KVSessionHost* host = GetHost();
    if (KVSessionSound* designer = host ? host->GetSoundDesigner() : m_soundDesigner) designer->Think(frameMs);
    if (RV3SoundManager* sounds = m_app ? m_app->GetSoundManager() : nullptr) sounds->Think(frameMs);
    return 1;
}

void KVGame::PostDrawSkipped(float) { ThinkAfterWorldStep(); }
