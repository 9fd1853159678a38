#pragma once
// The goal that keeps one of a computer faction's holdings safe: made by the faction's defense
// manager for a force base (a city or another command object of the faction), it defends the
// targets the manager hands it with a land and a water task force of its own. For each medium
// it holds near the base, goes out to fight the enemies near the targets through a combat goal,
// or retreats into the base; it asks for brigades and ships as the enemy grows, and keeps the
// garrison of a city base at the right size.
//
// The state machine, the plans, the targets, the link to the manager and the saved form are in
// KVAIGoalDefend.cpp; the mode decision, the threat count, the requests for forces and the
// garrison work in KVAIGoalDefendForces.cpp.

#include <array>
#include <cstdint>
#include <list>
#include <string>

#include "game/ai/KVAIGoal.h"
#include "rv3/core/RV3Vector.h"

class KVAIPlan;
class KVSavedFields;
class RV3XMLTree;
struct KVAISavedLookups;

class KVAIGoalDefend : public KVAIGoal {
public:
    enum State : int32_t {
        kRestart = 0, kPlan = 1, kCollect = 2, kCarryOut = 3, kRun = 4, kFinished = 5, kModeCheck = 6, kRegions = 7
    };
    enum DefendMode : int32_t { kHold = 0, kEngage = 1, kRetreat = 2 };
    static constexpr int kLand = 0, kWater = 1;
    // Its own entries of the kind's constants table (after the 24 shared ones).
    enum Constant : int32_t { kSearchRange = 24, kMaxBrigades = 34, kMaxShips = 35 };
    // The plan kinds of its retreat and hold plans.
    static constexpr int32_t kHoldPlan = 4, kRetreatPlan = 5;

    // An empty goal for a saved game to read into.
    KVAIGoalDefend(KVEntityFaction* faction, const GoalRef& parent);
    // The defense manager's: defends from the live force base; the water medium too when the
    // faction builds triremes and the base is a coastal city.
    KVAIGoalDefend(KVEntityFaction* faction, const GoalRef& parent, const CmdObjectRef& forceBase);
    // Lets go the task forces it still runs and cancels its combat goals: left behind, they would
    // find their parent gone on their next update.
    ~KVAIGoalDefend() override;

    // --- Goal operations ---
    int Update(float seconds) override;
    TaskForceRef GetTaskForce(int medium) override { return m_taskForce[Medium(medium)]; }
    CmdObjectRef GetForceBase() override { return m_forceBase; }
    const float* GetConstants() const override;
    const float* GetThreatTable(int threatClass) const override;
    int32_t GetGoalType() const override { return kGoalDefend; }
    // The brigade joins the task force of the medium it moves on, made at the base when missing.
    bool AddBrigade(KVBrigade* brigade, int role) override;
    bool IsValidTarget(KVCmdObject* object) override;
    bool KeepPOI(const POIRef& poi) override;
    // The point's live object is a member of one of the goal's live task forces.
    bool IsPOIInArea(const POIRef& poi) const;
    POIRef GetReinforcementTarget() override { return m_forceBasePOI; }
    void ResetState() override { m_state = kRestart; }
    bool IsComplete() override { return m_state == kFinished; }
    bool IsRunning() override { return m_state > kRestart && m_state <= kCarryOut; }
    std::string GetDebugText() const override;

    // --- What the defense manager asks ---
    // The live object's point joins the defended targets (nothing for one already there).
    void AddTarget(const CmdObjectRef& object);
    // The first live target with that object ID stops being defended.
    void RemoveTarget(uint32_t objectId);
    // Days since either medium last engaged, at most 1000.
    float GetDaysSinceEngaged() const;
    // Takes the manager's records of its targets and the manager as parent; the reader calls it.
    void LinkToDefenseManager();

    // --- Plans ---
    // The retreat plan of the medium: its task force into the base.
    void MakeDefendPlan(int medium);
    // The scoring function of the goal's plans, also its test of a running plan: 1 while the
    // plan fits its medium's mode, 2 when it ends. It never scores.
    static int32_t CheckPlan(KVAIPlan* plan);

    // --- Assessment and forces (KVAIGoalDefendForces.cpp) ---
    // Counts the enemies near the base per medium, drops dead targets and sets both modes.
    void UpdateModes();
    // The strength per unit of enemy threat at which the goal goes out for the target.
    float GetTargetRatio(const POIRef& target) const;
    void RequestLandForces();
    void RequestShips();
    void ManageGarrison();
    // 2 when the player holds more than 20 cities, 1.5 above 10, else 1.
    float GetRequestMultiplier() const;
    // -1000 for a brigade that must not go; tired, hungry brigades near the base score highest.
    float ScoreGarrisonReinforcement(KVBrigade* brigade) const;
    // -1000 for a brigade that must stay; the most depleted one in the base scores highest.
    float ScoreGarrisonRelease(KVBrigade* brigade) const;

    // --- Saved form: after the goal base's part ---
    void SaveFields(RV3XMLTree& element) const;
    void LoadFields(const RV3XMLTree& element, const KVAISavedLookups& lookups);
    void VisitSavedFields(KVSavedFields& fields, const KVAISavedLookups* lookups);

    int32_t GetState() const { return m_state; }
    void SetState(int32_t state) { m_state = state; }
    int32_t GetMode(int medium) const { return m_mode[Medium(medium)]; }
    float GetThreat(int medium) const { return m_threat[Medium(medium)]; }
    const std::list<POIRef>& GetEnemies(int medium) const { return m_enemies[Medium(medium)]; }
    const GoalRef& GetCombatGoal(int medium) const { return m_combatGoal[Medium(medium)]; }
    const PlanRef& GetCurrentPlan(int medium) const { return m_currentPlan[Medium(medium)]; }
    const PlanRef& GetCandidatePlan(int medium) const { return m_candidatePlan[Medium(medium)]; }
    const POIRef& GetForceBasePOI() const { return m_forceBasePOI; }
    bool DefendsWater() const { return m_defendWater; }
    const std::list<POIRef>& GetTargets() const { return m_targets; }
    const RV3Vector& GetTargetCentre() const { return m_targetCentre; }
    float GetTargetRadius() const { return m_targetRadius; }
    bool TargetsChanged() const { return m_targetsChanged; }
    float GetEngageDay(int medium) const { return m_engageDay[Medium(medium)]; }
    float GetGarrisonDay() const { return m_garrisonDay; }
    float GetLandRequestDay() const { return m_landRequestDay; }
    float GetLandRequestThreat() const { return m_landRequestThreat; }
    float GetWaterRequestDay() const { return m_waterRequestDay; }
    float GetWaterRequestCount() const { return m_waterRequestCount; }

private:
    static std::size_t Medium(int medium) { return medium == kWater ? 1 : 0; }
    // The media the goal runs: land, and water when it defends water.
    int MediaCount() const { return m_defendWater ? 2 : 1; }
    float Now() const;
    bool BaseLive() const;
    bool ForceLive(int medium) const;
    // The live task force's brigades of its own medium.
    std::size_t ForceSize(int medium) const;
    // The rounded constant; raises boost's rounding error outside the int range.
    int32_t RoundedConstant(int32_t entry) const;
    const float* GlobalThreatTable() const;
    // Hands a plan back to the plan manager, which deletes it.
    void ReleasePlan(PlanRef& plan);
    void Plan();
    void CarryOut();
    void Run();
    void ModeCheck();
    void RebuildTargetArea();

    int32_t                      m_state = kRun;
    std::array<int32_t, 2>       m_mode{kRetreat, kRetreat};
    std::array<PlanRef, 2>       m_currentPlan;
    std::array<PlanRef, 2>       m_candidatePlan;
    std::array<TaskForceRef, 2>  m_taskForce;
    std::array<GoalRef, 2>       m_combatGoal;
    std::array<float, 2>         m_threat{};
    std::array<std::list<POIRef>, 2> m_enemies;
    CmdObjectRef                 m_forceBase;
    POIRef                       m_forceBasePOI;
    bool                         m_defendWater = false;
    std::list<POIRef>            m_targets;
    RV3Vector                    m_targetCentre{0.0f, 0.0f};
    float                        m_targetRadius = 0.0f;
    bool                         m_targetsChanged = true;
    std::array<float, 2>         m_engageDay{};
    float                        m_modeCheckDay = 0.0f;
    float                        m_garrisonDay = 0.0f;
    float                        m_landRequestDay = 0.0f;
    float                        m_waterRequestDay = 0.0f;
    float                        m_landRequestThreat = 0.0f;
    float                        m_waterRequestCount = 0.0f;
};
