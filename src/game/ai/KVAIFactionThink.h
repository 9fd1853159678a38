#pragma once
// The AI's share of every faction's think: it updates the faction's goals,
// deleting the finished ones, joins idle brigades into task forces and gives
// a goal-less task force its goal: the player's goal in the player's faction,
// holding the ground in any other. It keeps no state of its own: each game's
// AI (KVAISession) holds one, which every faction of the game is handed.

#include <cstdint>
#include <list>

#include "game/factions/KVFactionAI.h"

class KVAIFactionThink final : public KVFactionAI {
public:
    void UpdateGoals(KVEntityFaction& faction, float seconds) override;
    bool GiveGoal(KVEntityFaction& faction, KVFactionTaskForce& taskForce) override;
    void FormTaskForce(KVEntityFaction& faction, const std::list<KVBrigade*>& brigades, float x, float y) override;
    void ForgetMigrant(KVEntityFaction& faction, uint32_t brigadeId) override;
    void AddMigrants(KVEntityFaction& faction, const std::wstring& tag, uint32_t count) override;
    bool FindMigrantSpawnPoint(KVEntityFaction& faction, const std::wstring& tag, RV3Vector& pos) override;
    void MakeRoutGoal(KVEntityFaction& faction, KVBrigade& routing, uint32_t parentBrigade, const CmdObjectRef& home,
                      const CmdObjectRef& rally) override;
    CmdObjectRef GetRallyObject(const KVFactionTaskForce& taskForce) override;
    uint32_t GetRoutParent(const KVFactionTaskForce& taskForce) override;
    void AddDefenseTarget(KVEntityFaction& faction, const KVCmdObject::Ref& object) override;
    void ReleaseDefenseTarget(KVEntityFaction& faction, uint32_t objectId) override;
    bool IsDefenseTarget(const KVEntityFaction& faction, uint32_t objectId) override;
    float GetManagedCityValue(KVEntityFaction& faction) override;
};
