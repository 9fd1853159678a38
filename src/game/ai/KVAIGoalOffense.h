#pragma once
// The goal that takes a task force against one target: an enemy brigade to attack, a city or
// building to besiege, capture, enter, construct or pull down, or a point to march to. It
// gathers (or is handed) its task force, plans against the target and the enemies met on the
// way, hands fights to a combat goal, asks for more brigades while too weak and ends when the
// target is done, out of reach or the force is gone. The same class escorts a reinforcement on
// its way to the goal that asked for it (made by that goal's KVAIGoal::UpdateReinforcements).
//
// Each update runs a prologue and one step of a state machine (the State enum); a planning pass
// goes 1 → 2 → 3 → 4 → (5 → 6 → 7 → 8 →) 9 over several faction turns, route searches waited
// for rather than blocked on. How the goal marks its points, scans its route, weighs the enemies,
// sizes its force and builds and scores its plans is in KVAIGoalOffensePlans.cpp.

#include <cstdint>
#include <list>
#include <string>

#include "game/ai/KVAIForceDesc.h"
#include "game/ai/KVAIGoal.h"
#include "game/ai/KVAIPointOfInterest.h"
#include "rv3/core/RV3Vector.h"
#include "rv3/types/RV3BoundSerializerEnum.h"

class KVAIPlan;
class KVSavedFields;
class RV3XMLTree;
struct KVAISavedLookups;

class KVAIGoalOffense : public KVAIGoal {
public:
    enum State : int32_t {
        kRequestForces = 0, kPlanAfresh = 1, kMarkPOIs = 2, kScanRoute = 3, kAssess = 4, kTargetPlan = 5,
        kSidePlans = 6, kPrune = 7, kImplement = 8, kWatch = 9, kFinished = 10, kRescore = 11, kRegions = 12,
    };
    enum Mode : int32_t { kAdvance = 0, kFight = 1, kWithdraw = 2 };
    enum TaskStatus : int32_t { kActive = 0, kCompleted = 1, kCanceled = 2 };
    // Its own entries of the kind's constants table (after the 24 shared ones).
    enum Constant : int32_t { kSearchRange = 24, kEvalPlanDays = 25, kEvalPlanDaysDelta = 26, kMaxBrigades = 27 };
    static constexpr uint32_t kOffenseTag = KVAIPOITag('O', 'F', 'N', 'S');
    // The squared distance a fresh record starts at (9e9 as a float).
    static constexpr float kFarSquared = 9e9f;

    // What the goal knows of one point during a planning pass.
    struct POIOffenseData : KVAIPointOfInterest::UserDataBase {
        enum Kind : int32_t { kNeutral = 0, kFighter = 1, kDefendedPlace = 2, kTakeable = 3 };
        uint32_t GetTag() const override { return kOffenseTag; }
        int32_t kind = kNeutral;
        float   minDistSq = kFarSquared;
        bool    onRoute = false;
        float   routeDistance = 0.0f;
    };

    // Against a live object with a live task force, which the goal runs from now on (state 9).
    KVAIGoalOffense(KVEntityFaction* faction, const GoalRef& parent, const TaskForceRef& taskForce, int32_t command,
                    const CmdObjectRef& target);
    // Towards a point with a live task force (state 9).
    KVAIGoalOffense(KVEntityFaction* faction, const GoalRef& parent, const TaskForceRef& taskForce, int32_t command,
                    const RV3Vector& position);
    // Against a live object with the forces still to gather at a live base (state 0).
    KVAIGoalOffense(KVEntityFaction* faction, const GoalRef& parent, const CmdObjectRef& forceBase, int32_t command,
                    const CmdObjectRef& target);
    // Towards a point with the forces still to gather at a live base (state 0).
    KVAIGoalOffense(KVEntityFaction* faction, const GoalRef& parent, const CmdObjectRef& forceBase, int32_t command,
                    const RV3Vector& position);
    // An empty siege goal for a saved game to read into (state 9).
    KVAIGoalOffense(KVEntityFaction* faction, const GoalRef& parent);
    // Lets the task force go while it still runs this goal, and cancels a live combat goal: left
    // behind, it would find its parent gone on its next update.
    ~KVAIGoalOffense() override;

    // --- Goal operations ---
    void Cancel() override;
    int Update(float seconds) override;
    TaskForceRef GetTaskForce(int empty) override { return empty ? TaskForceRef() : m_taskForce; }
    CmdObjectRef GetForceBase() override { return m_forceBase; }
    const float* GetConstants() const override;
    const float* GetThreatTable(int threatClass) const override;
    int32_t GetGoalType() const override { return kGoalOffense; }
    // An active siege or capture of a live city of the player's, unless a reinforcement.
    bool IsInterruptible() override;
    bool CanTakeBrigadesFrom(const KVAIGoal* other) const override;
    // A reinforcement joins the task force (made at the force base when there is none); true.
    bool AddBrigade(KVBrigade* brigade, int role) override;
    bool IsValidTarget(KVCmdObject* object) override;
    bool KeepPOI(const POIRef& poi) override;
    bool IsPOIInArea(const POIRef& poi) const;
    POIRef GetReinforcementTarget() override;
    void ResetState() override { m_state = kPlanAfresh; }
    bool IsComplete() override { return m_state == kFinished; }
    bool IsRunning() override { return m_state >= kMarkPOIs && m_state <= kImplement; }
    std::string GetDebugText() const override;

    // --- What other goals and the script commands set ---
    void SetForceBase(const CmdObjectRef& object);
    void SetReinforcementTarget(const CmdObjectRef& object);
    void SetReinforcementPosition(const RV3Vector& point);
    void SetDontReinforce(bool on) { m_dontReinforce = on; }
    void SetDontInterrupt(bool on) { m_dontInterrupt = on; }
    void SetAlwaysSprint(bool on) { m_alwaysSprint = on; }
    void SetReinforcement(bool on) { m_reinforcement = on; }
    void SetDontLink(bool on) { m_dontLink = on; }
    bool IsReinforcement() const { return m_reinforcement; }
    // Takes the defense manager's record of the target and the manager as parent; the reader
    // calls it. No manager raises "Faction does not have defense manager goal.".
    void LinkToDefenseManager();

    // --- Tests of the state machine ---
    // More than three quarters of the task force's live brigades stand at the target.
    void UpdateAtTarget();
    bool IsTargetDone();

    // --- Planning (KVAIGoalOffensePlans.cpp) ---
    void ClearOffenseData();
    // 1 done, 2 without a task force.
    int MarkPOIs();
    // 0 while the route is searched, 1 done, 2 cannot.
    int ScanRoute();
    void Assess();
    float GetTargetStrength() const;
    // The force the target calls for: (minimum, wanted).
    KVAINeeds GetForceRequirement() const;
    bool NeedsReinforcement() const;
    void MakeTargetPlans();
    // The scoring function of every offense plan: 0 wait, 1 scored, 2 invalid.
    static int32_t ScorePlan(KVAIPlan* plan);
    // The point's record; made (kind 0) when missing and create is set, else null.
    static POIOffenseData* OffenseData(const POIRef& poi, bool create);

    // --- Saved form: after the goal base's part ---
    void SaveFields(RV3XMLTree& element) const;
    // link clear leaves the defense manager alone (the game's loader sets it).
    void LoadFields(const RV3XMLTree& element, const KVAISavedLookups& lookups, bool link);
    void VisitSavedFields(KVSavedFields& fields, const KVAISavedLookups* lookups, bool link);

    int32_t GetState() const { return m_state; }
    void SetState(int32_t state) { m_state = state; }
    int32_t GetMode() const { return m_mode; }
    void SetMode(int32_t mode) { m_mode = mode; }
    bool IsAtTarget() const { return m_atTarget; }
    const POIRef& GetTarget() const { return m_target; }
    int32_t GetCommand() const { return m_command; }
    TaskStatus GetTaskStatus() const { return m_taskStatus; }
    void SetTaskStatus(TaskStatus status) { m_taskStatus = status; }
    const POIRef& GetForceBasePOI() const { return m_forceBasePOI; }
    bool GetDontReinforce() const { return m_dontReinforce; }
    bool GetDontInterrupt() const { return m_dontInterrupt; }
    bool GetAlwaysSprint() const { return m_alwaysSprint; }
    bool GetDontLink() const { return m_dontLink; }
    const GoalRef& GetCombatGoal() const { return m_combatGoal; }
    float GetEnemyThreat() const { return m_enemyThreat; }
    const std::list<POIRef>& GetEnemies() const { return m_enemies; }
    float GetTargetPlanThreat() const { return m_targetPlanThreat; }
    bool IsTargetPlanImplemented() const { return m_targetPlanImplemented; }
    float GetLastReinforceDay() const { return m_lastReinforceDay; }
    float GetLastEvalDay() const { return m_lastEvalDay; }
    float GetLastPlanDay() const { return m_lastPlanDay; }
    const RV3Vector& GetLandRegionPos() const { return m_landRegionPos; }

private:
    // What every constructor does before its own part.
    void InitTarget(const CmdObjectRef& target);
    void InitTarget(const RV3Vector& position);
    void TakeTaskForce(const TaskForceRef& taskForce);
    float Now() const;
    int32_t Phase() const;
    int32_t Medium() const;
    bool ForceLive() const;
    bool TargetObjectLive() const;
    KVCmdObject* TargetObject() const;
    PlanRef ActivePlan() const;
    void Prologue();
    void RequestForces();
    void PlanAfresh();
    void TargetPlan();
    void SidePlans();
    void Implement();
    void Watch();
    void Rescore();

    int32_t           m_state = kRequestForces;
    int32_t           m_mode = kAdvance;
    bool              m_atTarget = false;
    bool              m_water = false;
    POIRef            m_target;
    int32_t           m_command = 0;
    TaskStatus        m_taskStatus = kActive;
    CmdObjectRef      m_forceBase;
    POIRef            m_forceBasePOI;
    TaskForceRef      m_taskForce;
    bool              m_dontReinforce = false;
    bool              m_dontInterrupt = false;
    bool              m_alwaysSprint = false;
    bool              m_reinforcement = false;
    bool              m_dontLink = false;
    GoalRef           m_combatGoal;
    float             m_enemyThreat = 0.0f;
    std::list<POIRef> m_enemies;
    // The points state 6 has still to look at, by id, the next first: an iterator into the
    // goal's list would not survive a point dropped between two updates. Empty at the end.
    std::list<uint32_t> m_poiQueue;
    float             m_targetPlanThreat = 0.0f;
    bool              m_targetPlanImplemented = false;
    float             m_lastReinforceDay = 0.0f;
    float             m_lastEvalDay = 0.0f;
    float             m_lastPlanDay = 0.0f;
    RV3Vector         m_landRegionPos{0.0f, 0.0f};
    RV3Vector         m_waterRegionPos{0.0f, 0.0f};
};

// The saved task states, first match first when read.
RV3_ENUM_NAMES(KVAIGoalOffense::TaskStatus, {"active", KVAIGoalOffense::kActive},
               {"completed", KVAIGoalOffense::kCompleted}, {"canceled", KVAIGoalOffense::kCanceled});
