#pragma once
// The objects the computer players have marked as targets. The application
// owns one from start-up to shutdown; the AI planning fills it.

#include <cstdint>
#include <list>

#include "game/world/KVWorldObjects.h"

class RV3App;

class KVAITargetManager {
public:
    // An empty manager of the application (not owned).
    explicit KVAITargetManager(RV3App* app) : m_app(app) {}
    KVAITargetManager(const KVAITargetManager&) = delete;
    KVAITargetManager& operator=(const KVAITargetManager&) = delete;

    // 1: nothing can fail.
    int Initialize() { return 1; }
    // Drops the targets whose objects are gone.
    void Update();
    // Empties both lists; the manager is deleted next.
    void CleanUp();

    // Adds a target that stays followed until its object goes.
    void AddTarget(const KVWorldObjects::CmdObjectRef& target) { m_targets.push_back(target); }
    // Adds a target the planning chose this round.
    void AddCandidate(const KVWorldObjects::CmdObjectRef& target) { m_candidates.push_back(target); }
    const std::list<KVWorldObjects::CmdObjectRef>& GetTargets() const { return m_targets; }
    const std::list<KVWorldObjects::CmdObjectRef>& GetCandidates() const { return m_candidates; }

    bool GetAIEnabled() const { return m_aiEnabled; }
    void SetAIEnabled(bool enabled) { m_aiEnabled = enabled; }
    RV3App* GetApp() const { return m_app; }

private:
    RV3App*                         m_app;  // not owned
    std::list<KVWorldObjects::CmdObjectRef> m_targets;     // tracked: an entry outlives its object
    std::list<KVWorldObjects::CmdObjectRef> m_candidates;
    bool                            m_aiEnabled = true;
};
