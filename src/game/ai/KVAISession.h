#pragma once
// The AI of one game: the think every faction of the game hands its goals and
// idle brigades to, and the state the goals of every faction share. The game
// owns it and hands it to each faction it makes (Join); a goal reaches it
// through its faction. Two games never share it, so nothing of one game's AI
// is left for the next.
//
// What it holds: the serial counter goal ids are taken from (ids are not
// saved and a loaded goal gets a fresh one), the debug goal and the pause
// mode (set by the AI debug script commands, read by the world scene's
// AI-actions layer and by the kinds' plan choice), the goal kinds' tuning tables,
// the makers of the goal kinds a saved game reads, the defense managers'
// managed-goal pools, the prop types the migrant and sheep goals save, and the
// tables the goals' region route searches work in.

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "game/ai/KVAIConstants.h"
#include "game/ai/KVAIFactionThink.h"
#include "game/ai/KVAIGoal.h"

class KVAIManagedPools;
class KVEntityFaction;
struct KVPOIRouteScratch;

class KVAISession {
public:
    // Serial 0, no debug goal, pause mode Play, the tables zero-filled, no
    // saved kind entered and the pools empty.
    KVAISession();
    KVAISession(const KVAISession&) = delete;
    KVAISession& operator=(const KVAISession&) = delete;
    ~KVAISession();

    // The faction thinks through this AI and its goals share its state.
    void Join(KVEntityFaction& faction);
    KVAIFactionThink& Think() { return m_think; }

    // The next goal id (the first is 1).
    int32_t NextGoalSerial() { return ++m_goalSerial; }

    // The goal whose debug output the world scene draws; empty at start. A copy, so that a
    // reader holding it sees it go with its goal.
    KVAIGoal::GoalRef DebugGoal() const { return m_debugGoal; }
    void SetDebugGoal(const KVAIGoal::GoalRef& goal) { m_debugGoal = goal; }
    bool IsDebugGoal(const KVAIGoal* goal) const { return m_debugGoal.IsValid() && m_debugGoal.Get() == goal; }
    // KVAIGoal::DebugPauseMode: Play at start; "pauseai" sets it.
    int32_t pauseMode = KVAIGoal::kPlay;

    // The goal kinds' tuning tables of the globals file.
    KVAIConstants constants;

    // The goal kinds a saved game can make, by goal-type key (KVAIGoal::SavedKindMaker);
    // each game enters the built kinds as it is made (KVRegisterSavedGoalKinds).
    void RegisterSavedKind(const std::string& key, KVAIGoal::SavedKindMaker maker);
    void RegisterSavedKind(const std::string& key, KVAIGoal::SavedKindMaker maker, KVAIGoal::SavedKindFields fields);
    // The kind's maker; null for a key no kind entered.
    KVAIGoal::SavedKindMaker FindSavedKind(const std::string& key) const;
    // The kind's own fields; null for a key no kind entered, or one entered without fields.
    const KVAIGoal::SavedKindFields* FindSavedKindFields(const std::string& key) const;

    // The two managed-goal pools every defense manager of the game and the game's think share.
    KVAIManagedPools& Pools() { return *m_pools; }
    const KVAIManagedPools& Pools() const { return *m_pools; }

    // The prop types the migrant and the sheep goals save; reading one such goal replaces its kind's.
    std::vector<std::string> migrantPropTypes;
    std::vector<std::string> sheepPropTypes;

    // The tables every region route search of the game's goals works in, one search after another.
    KVPOIRouteScratch& RouteScratch() { return *m_routeScratch; }

private:
    struct SavedKind {
        KVAIGoal::SavedKindMaker  maker = nullptr;
        KVAIGoal::SavedKindFields fields;
    };

    KVAIFactionThink                  m_think;
    int32_t                           m_goalSerial = 0;
    KVAIGoal::GoalRef                 m_debugGoal;
    std::map<std::string, SavedKind>  m_savedKinds;
    std::unique_ptr<KVAIManagedPools> m_pools;
    std::unique_ptr<KVPOIRouteScratch> m_routeScratch;
};
