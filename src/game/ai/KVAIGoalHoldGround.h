#pragma once
// The default goal of a computer faction's task force: it keeps the task force's brigades
// together under one leader, watches the points of interest around them and, at each re-plan,
// holds the ground (camps, takes targets near by, faces the threat), joins a larger friendly
// group, withdraws (retreats, leaves the area, shelters in a city or fort) or hands the enemies
// near by to a combat goal. The faction's think makes one for each task force without a goal;
// it is never saved, and a loaded game makes new ones.
//
// Its update runs one step of a small state machine per faction turn: reset, plan, wait for the
// plan manager's scores, choose, watch the running plan, done, re-check, grow the regions. The
// group upkeep and the assessment are in KVAIGoalHoldGroundGroup.cpp, the plans and their
// scoring in KVAIGoalHoldGroundPlans.cpp.

#include <cstdint>
#include <list>
#include <string>

#include "game/ai/KVAIGoal.h"
#include "rv3/core/RV3Vector.h"

class KVAIPlan;

class KVAIGoalHoldGround : public KVAIGoal {
public:
    enum Mode : int32_t { kHold = 0, kJoin = 1, kWithdraw = 2, kFight = 3 };
    enum State : int32_t {
        kReset = 0, kPlan = 1, kWaitForScores = 2, kChoose = 3, kWatch = 4, kDone = 5, kRecheck = 6, kRegions = 7
    };
    // Its own entries of the kind's constants table (after the 24 shared ones).
    enum Constant : int32_t {
        kSearchRange = 24, kEvalPlanDays = 25, kEvalPlanDaysDelta = 26, kRetreatBonus = 27, kHavenBonus = 28
    };

    // Runs the task force from now on (it must be live, else "Hold ground goal needs a valid
    // task force."); a land brigade held as a rebel marks the goal as the rebels'.
    KVAIGoalHoldGround(KVEntityFaction* faction, const GoalRef& parent, const TaskForceRef& taskForce);
    // Lets the task force go when it still runs this goal, and cancels the combat goal.
    ~KVAIGoalHoldGround() override;

    // One step of the state machine; 1.
    int Update(float seconds) override;
    // The task force for the goal's medium (0 land, 1 water), else empty.
    TaskForceRef GetTaskForce(int medium) override;
    const float* GetConstants() const override;
    const float* GetThreatTable(int threatClass) const override;
    int32_t GetGoalType() const override { return kGoalHoldGround; }
    // Any goal but another hold-ground goal; that one only of the same medium and rebel state.
    bool AllowsTransferTo(const KVAIGoal* taker) const override;
    // The brigade joins the task force and the running plan is dropped; false for a dead task force.
    bool AddBrigade(KVBrigade* brigade, int role) override;
    bool IsValidTarget(KVCmdObject* object) override;
    bool KeepPOI(const POIRef& poi) override;
    // An enter plan sends the group inside and ends the goal; any other goes through the base.
    int ImplementPlan(const PlanRef& plan) override;
    void ResetState() override {
        if (m_state != kDone) m_state = kReset;
    }
    bool IsComplete() override { return m_state == kDone; }
    bool IsRunning() override { return m_state == kPlan || m_state == kWaitForScores || m_state == kChoose; }
    // "Goal: <id> - Holdground\n" and "Threat: <enemy threat>, <own strength>\n".
    std::string GetDebugText() const override;

    // --- The group and the situation (KVAIGoalHoldGroundGroup.cpp) ---
    // Keeps the task force fit to act as one group under a leader (a single brigade's own
    // point, or a dummy leader of two or more); true when anything changed. Raises when the
    // task force's agents no longer match its brigades.
    bool UpdateGroup();
    // Measures the group and what stands around it, and picks the mode.
    void AssessSituation();

    // --- Plans (KVAIGoalHoldGroundPlans.cpp) ---
    void MakeCampPlan();
    void MakeShelterPlans();
    void MakeFacingPlan();
    void MakeJoinPlans();
    void MakeRetreatPlan();
    void MakeExitPlans();
    // The scoring function of the goal's plans: 1 scored, 2 impossible, 0 while a route is searched.
    static int32_t ScorePlan(KVAIPlan* plan);
    // The weight of a threat at a distance, against a reference distance.
    static float ThreatFalloff(float distance, float reference);

    int32_t GetMode() const { return m_mode; }
    void SetMode(int32_t mode) { m_mode = mode; }
    int32_t GetState() const { return m_state; }
    void SetState(int32_t state) { m_state = state; }
    const POIRef& GetLeader() const { return m_leader; }
    const GoalRef& GetCombatGoal() const { return m_combatGoal; }
    const std::list<POIRef>& GetNearbyEnemies() const { return m_nearbyEnemies; }
    int32_t GetMedium() const { return m_water; }
    bool HasRebel() const { return m_hasRebel; }
    bool CanMelee() const { return m_canMelee; }
    bool CanShoot() const { return m_canShoot; }
    bool HasFieldTroops() const { return m_hasFieldTroops; }
    float GetAggression() const { return m_aggression; }
    float GetLastEnemyNearDay() const { return m_lastEnemyNearDay; }
    void SetLastEnemyNearDay(float day) { m_lastEnemyNearDay = day; }
    float GetEnemyThreat() const { return m_enemyThreat; }
    float GetOwnStrength() const { return m_ownStrength; }
    float GetSupplyDays() const { return m_supplyDays; }
    float GetLastPlanDay() const { return m_lastPlanDay; }
    float GetLastCheckDay() const { return m_lastCheckDay; }
    const RV3Vector& GetRegionCentre() const { return m_regionCentre; }

private:
    float Now() const;
    // The game phase as a number (0 before any world).
    int32_t Phase() const;
    // The plans of the current mode, handed to the plan manager.
    void MakePlans();
    void Choose();
    void Watch();
    void Recheck();
    // The running plan: the first implemented plan while it lives.
    PlanRef RunningPlan() const;
    // Registers a plan of one step for the group against target with the command.
    void AddGroupPlan(const std::string& name, const POIRef& target, std::unique_ptr<KVEntityCommand> command,
                      bool water);
    // The live brigade of the leader point, else null.
    KVBrigade* LeaderBrigade() const;

    int32_t           m_mode = kHold;
    int32_t           m_state = kWatch;
    POIRef            m_leader;
    TaskForceRef      m_taskForce;
    std::list<POIRef> m_nearbyEnemies;
    GoalRef           m_combatGoal;
    int32_t           m_water = 0;
    bool              m_hasRebel = false;
    bool              m_canMelee = false;
    bool              m_canShoot = false;
    bool              m_hasFieldTroops = false;
    float             m_aggression = 0.75f;
    float             m_lastEnemyNearDay = 0.0f;
    float             m_enemyThreat = 0.0f;
    float             m_ownStrength = 0.0f;
    float             m_supplyDays = 0.0f;
    float             m_lastCheckDay = 0.0f;
    float             m_lastPlanDay = 0.0f;
    RV3Vector         m_regionCentre{0.0f, 0.0f};
};
