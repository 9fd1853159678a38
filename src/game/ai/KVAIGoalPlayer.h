#pragma once
// The goal of one brigade of the player's faction: the faction's think gives one to each idle
// task force of the player. It keeps the points of interest and AI regions around the brigade
// up to date, measures the hostile brigades near it and how hard pressed it is, and carries out
// and re-checks the best plan that reaches it through the plan manager. No goal kind makes
// plans for it, so without plans it tracks its brigade's surroundings and idles. It ends when
// its brigade leaves the task force, dies, or boards a ship or enters a place; it is never saved.

#include <cstdint>
#include <list>
#include <string>

#include "game/ai/KVAIGoal.h"
#include "rv3/core/RV3Vector.h"

class KVAIPlan;

class KVAIGoalPlayer : public KVAIGoal {
public:
    enum State : int32_t {
        kRestart = 0, kAssess = 1, kCollect = 2, kChoose = 3, kRun = 4, kFinished = 5, kRecheck = 6, kRegions = 7
    };

    // Runs the task force from now on; a task force that is not live raises "Player goal needs a
    // valid task force." and nothing is built.
    KVAIGoalPlayer(KVEntityFaction* faction, const GoalRef& parent, const TaskForceRef& taskForce);
    // Lets the task force go when it still runs this goal.
    ~KVAIGoalPlayer() override;

    int Update(float seconds) override;
    TaskForceRef GetTaskForce(int) override { return m_taskForce; }
    const float* GetConstants() const override;
    const float* GetThreatTable(int threatClass) const override;
    int32_t GetGoalType() const override { return kGoalPlayer; }
    bool AllowsTransferTo(const KVAIGoal*) const override { return false; }
    bool IsValidTarget(KVCmdObject* object) override;
    bool KeepPOI(const POIRef& poi) override;
    void ResetState() override {
        if (m_state != kFinished) m_state = kRestart;
    }
    bool IsComplete() override { return m_state == kFinished; }
    bool IsRunning() override { return false; }
    // "Goal: <id> - Player\n" and "Threat: <threat>, <nearest enemy>\n".
    std::string GetDebugText() const override;

    // The brigade from the task force; more than one raises "Player ai goal should not have more
    // than one brigade.".
    void EnsureBrigade();
    // The hostile brigades near the brigade, their threat and how hard pressed it is.
    void AssessBrigade();
    // The scoring function of a player goal's plans: 1 scored, 2 impossible, 0 while a route is searched.
    static int32_t ScorePlan(KVAIPlan* plan);

    int32_t GetState() const { return m_state; }
    void SetState(int32_t state) { m_state = state; }
    int32_t GetNeed() const { return m_need; }
    const BrigadeRef& GetBrigade() const { return m_brigade; }
    const std::list<POIRef>& GetEnemies() const { return m_enemies; }
    float GetThreat() const { return m_threat; }
    // The smallest distance from the brigade to a hostile brigade at the last assessment
    // (beyond its radius); 8999999488 without one.
    float GetNearestEnemy() const { return m_nearestEnemy; }
    float GetLastPlanDay() const { return m_lastPlanDay; }
    float GetLastAssessDay() const { return m_lastAssessDay; }
    const RV3Vector& GetRegionCentre() const { return m_regionCentre; }

private:
    float Now() const;
    PlanRef ActivePlan() const;
    void Choose();
    void Run();
    void Recheck();

    int32_t           m_state = kRun;
    int32_t           m_need = 0;
    TaskForceRef      m_taskForce;
    BrigadeRef        m_brigade;
    std::list<POIRef> m_enemies;
    float             m_threat = 0.0f;
    float             m_nearestEnemy = 0.0f;
    float             m_lastAssessDay = 0.0f;
    float             m_lastPlanDay = 0.0f;
    RV3Vector         m_regionCentre{0.0f, 0.0f};
};
