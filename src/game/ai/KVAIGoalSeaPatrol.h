#pragma once
// The goal that keeps a task force on watch at one raid node of its faction. It runs the plan
// cycle over the plans it holds (it makes none of its own), watches the enemy brigades near its
// task force, hands the task force to a combat goal when enemies come close, and turns to
// retreat when outmatched, short of supplies or without a brigade in good heart. The faction's
// defense manager's record of the node names it as the goal that serves it; the node names it
// as its raid.
//
// The game makes no sea patrol, and its saved games hold none; the kind's reader and writer
// and its link to the defense manager are here for whoever makes one.

#include <cstdint>
#include <list>
#include <string>

#include "game/ai/KVAIGoal.h"
#include "rv3/types/RV3BoundSerializerEnum.h"

class KVAIPlan;
class KVRaidNode;
class KVSavedFields;
class RV3ConfigNode;
class RV3XMLTree;
struct KVAISavedLookups;

class KVAIGoalSeaPatrol : public KVAIGoal {
public:
    enum State : int32_t {
        kIdle = 0, kStart = 1, kEvaluate = 2, kPreview = 3, kChoose = 4, kPatrol = 5, kDone = 6, kRepreview = 7,
        kRescore = 8,
    };
    enum AIMode : int32_t { kPatrolMode = 0, kRetreat = 1 };

    // The patrol of the node (idle until ResetState); the node names it as its raid.
    KVAIGoalSeaPatrol(KVEntityFaction* faction, const GoalRef& parent, const CmdObjectRef& raidNode);
    // An empty patrol for a saved game to read into.
    KVAIGoalSeaPatrol(KVEntityFaction* faction, const GoalRef& parent);
    // Lets the task force go while it runs this goal, cancels a live combat goal and frees the node.
    ~KVAIGoalSeaPatrol() override;

    // --- Goal operations ---
    int Update(float seconds) override;
    TaskForceRef GetTaskForce(int which) override { return which == 0 ? m_taskForce : TaskForceRef(); }
    const float* GetConstants() const override;
    const float* GetThreatTable(int threatClass) const override;
    int32_t GetGoalType() const override { return kGoalSeaPatrol; }
    bool IsActiveOffense() const override { return false; }
    bool AllowsTransferTo(const KVAIGoal*) const override { return false; }
    bool CanTakeBrigadesFrom(const KVAIGoal*) const override { return true; }
    bool AddBrigade(KVBrigade* brigade, int role) override;
    bool IsValidTarget(KVCmdObject* object) override;
    bool KeepPOI(const POIRef& poi) override;
    bool IsOwnAgent(const POIRef& poi) const;
    POIRef GetReinforcementTarget() override { return m_nodePOI; }
    void ResetState() override { m_state = kStart; }
    bool IsComplete() override { return m_state == kDone; }
    bool IsRunning() override { return m_state == kEvaluate || m_state == kPreview || m_state == kChoose; }
    std::string GetDebugText() const override;
    void DrawDebug(KVDebugLabel*& labels, uint32_t& labelCount, KVDebugLineVertex*& lines, uint32_t& segmentCount,
                   KVDebugRoom room) override;

    // Counts the enemies near the task force; sets engage, the mode and the threat POIs.
    void EvaluateThreats();
    // The weight of an enemy d away: about 1 up to nearDistance, a half midway, next to nothing
    // at farDistance.
    static float LogisticCurve(float nearDistance, float farDistance, float d);
    // Takes the defense manager's record of the node, as the reader does.
    void LinkToDefenseManager();
    // The scoring function of the plans a sea patrol holds: 1, 2 or the route's answer.
    static int32_t ScorePlan(KVAIPlan* plan);
    // The kind's tuning tables from its "aiconst" entry.
    static void LoadConstants(KVAIConstants& tables, RV3ConfigNode& node);

    // --- Saved form: after the goal base's part ---
    void SaveFields(RV3XMLTree& element) const;
    void LoadFields(const RV3XMLTree& element, const KVAISavedLookups& lookups);
    void VisitSavedFields(KVSavedFields& fields, const KVAISavedLookups* lookups);

    int32_t GetState() const { return m_state; }
    void SetState(int32_t state) { m_state = state; }
    int32_t GetMode() const { return m_mode; }
    bool IsEngaging() const { return m_engage; }
    KVRaidNode* GetRaidNode() const;
    const POIRef& GetNodePOI() const { return m_nodePOI; }
    const GoalRef& GetCombatGoal() const { return m_combatGoal; }
    const std::list<POIRef>& GetThreatPOIs() const { return m_threatPOIs; }
    float GetLastEvalTime() const { return m_lastEvalTime; }
    float GetLastReplanTime() const { return m_lastReplanTime; }

private:
    float Now() const;
    bool ForceLive() const;
    bool ForceEmpty() const;
    PlanRef CurrentPlan() const;
    void Evaluate();
    void Choose();
    void Patrol();
    void Rescore();
    void DeletePlans(std::list<PlanRef>& plans);

    int32_t           m_state = kIdle;
    int32_t           m_mode = kPatrolMode;
    TaskForceRef      m_taskForce;
    CmdObjectRef      m_raidNode;
    POIRef            m_nodePOI;
    float             m_lastReplanTime = 0.0f;
    float             m_lastEvalTime = 0.0f;
    bool              m_engage = false;
    std::list<POIRef> m_threatPOIs;
    GoalRef           m_combatGoal;
};

RV3_ENUM_NAMES(KVAIGoalSeaPatrol::AIMode, {"retreat", KVAIGoalSeaPatrol::kRetreat},
               {"patrol", KVAIGoalSeaPatrol::kPatrolMode});
