#pragma once
// The goal that leads a raid of a computer faction from its home against a raid node, by land
// or by sea. The defense manager starts it from the managed-goal pools: it gathers a small task
// force at the home, marches (or ships) it to the node, burns, plunders, captures and kills
// around the node and brings the survivors home.
//
// Each update runs a prologue and one step of a state machine (the State enum); a planning pass
// goes plan → score targets → make plans → wait → choose → monitor over several faction turns.
// Which targets a raid may hit, the plans against them, the march and the landing, and the
// scoring of every raid plan are in KVAIGoalRaidTargets.cpp.

#include <cstdint>
#include <list>
#include <string>

#include "game/ai/KVAIGoal.h"
#include "game/ai/KVAIPointOfInterest.h"
#include "rv3/core/RV3Vector.h"
#include "rv3/types/RV3BoundSerializerEnum.h"

class KVAIPlan;
class KVRaidNode;
class KVSavedFields;
class KVWorldContext;
class RV3XMLTree;
struct KVAISavedLookups;

class KVAIGoalRaid : public KVAIGoal {
public:
    enum State : int32_t {
        kGather = 0, kPlan = 1, kScoreTargets = 2, kMakePlans = 3, kWaitForPlans = 4, kChoose = 5, kMonitor = 6,
        kFinished = 7, kRegions = 8, kWaitForEvaluation = 9, kReplan = 10,
    };
    enum AIMode : int32_t { kGatherForces = 0, kMoveNode = 1, kRaid = 2, kRetreat = 3 };
    // Its own entries of the kind's constants table (after the 24 shared ones).
    enum Constant : int32_t {
        kSearchRange = 24, kEvalPlanDays = 25, kEvalPlanDaysDelta = 26, kTargetValueRange = 27, kMaxBrigades = 28
    };
    static constexpr uint32_t kRaidTag = KVAIPOITag('R', 'A', 'I', 'D');
    // The plan kinds: an action against one target, and the march to the node.
    static constexpr int32_t kActionPlan = 0, kMoveNodePlan = 1;

    // What the goal knows of one target: the base's owner, what it is worth, the threat there,
    // and the plan that works it now.
    struct POIRaidData : KVAIPointOfInterest::UserDataBase {
        uint32_t GetTag() const override { return kRaidTag; }
        int32_t owner = -1;
        float   value = 0.0f;
        float   threat = 0.0f;
        PlanRef plan;
    };

    // A new raid on the node from the home (the defense manager's). The node learns of its raid.
    KVAIGoalRaid(KVEntityFaction* faction, const GoalRef& parent, const CmdObjectRef& raidNode,
                 const CmdObjectRef& home, bool amphibious);
    // An empty raid for a saved game to read into (monitor, moving to the node).
    KVAIGoalRaid(KVEntityFaction* faction, const GoalRef& parent);
    // Lets the task force go while it still runs this goal, cancels a live combat goal (left
    // behind it would find its parent gone) and frees the node for another raid.
    ~KVAIGoalRaid() override;

    // --- Goal operations ---
    int Update(float seconds) override;
    TaskForceRef GetTaskForce(int empty) override { return empty ? TaskForceRef() : m_taskForce; }
    CmdObjectRef GetForceBase() override { return m_home; }
    const float* GetConstants() const override;
    const float* GetThreatTable(int threatClass) const override;
    int32_t GetGoalType() const override { return kGoalRaid; }
    bool IsInterruptible() override { return !m_finished && m_mode != kRetreat; }
    bool IsCompatibleWith(const KVAIGoal*) const { return !m_amphibious; }
    bool CanTakeBrigadesFrom(const KVAIGoal* other) const override;
    // A brigade gathered for the raid joins the task force, made at the home when there is none.
    bool AddBrigade(KVBrigade* brigade, int role) override;
    bool IsValidTarget(KVCmdObject* object) override;
    bool KeepPOI(const POIRef& poi) override;
    bool IsPOIInArea(const POIRef& poi) const;
    POIRef GetReinforcementTarget() override { return m_homePOI; }
    void ResetState() override { m_state = kPlan; }
    bool IsComplete() override { return m_state == kFinished; }
    bool IsRunning() override { return m_state >= kScoreTargets && m_state <= kChoose; }
    std::string GetDebugText() const override;
    // A magenta cross and the node's ID at the node, and a blue line to each of its targets.
    void DrawDebug(KVDebugLabel*& labels, uint32_t& labelCount, KVDebugLineVertex*& lines, uint32_t& segmentCount,
                   KVDebugRoom room) override;
    // The node's drawing, its cross and ID at the point given (the sea patrol marks the landing).
    static void DrawNodeDebug(const KVRaidNode& node, const RV3Vector& at, const KVWorldContext& world,
                              KVDebugLabel*& labels, uint32_t& labelCount, KVDebugLineVertex*& lines,
                              uint32_t& segmentCount, KVDebugRoom room);

    // --- The situation ---
    // Sets the mode, whether the task force fights and the enemies near it.
    void Assess();

    // --- Targets, plans and scoring (KVAIGoalRaidTargets.cpp) ---
    // May the raid hit the point's object now.
    bool IsRaidable(const POIRef& poi) const;
    // The land agents of the task force that fight and work no active plan.
    void UpdateIdleRaiders();
    void MakeRaidPlans();
    void MakeTargetPlan(const POIRef& target, const std::string& commandName, const std::string& planName);
    // The march to the node; by sea an amphibious node must have a landing, else "No landing
    // region defined for amphibious raid node (%d).".
    void MakeMoveNodePlan(bool water);
    // The scoring function of every raid plan: 1 scored, 2 rejected, the route's answer while it
    // is not usable.
    static int32_t ScorePlan(KVAIPlan* plan);
    // The point's record; made when missing and create is set, else null.
    static POIRaidData* RaidData(const POIRef& poi, bool create);

    // --- Saved form: after the goal base's part ---
    void SaveFields(RV3XMLTree& element) const;
    // link clear leaves the defense manager alone.
    void LoadFields(const RV3XMLTree& element, const KVAISavedLookups& lookups, bool link);
    void VisitSavedFields(KVSavedFields& fields, const KVAISavedLookups* lookups, bool link);
    // Takes the defense manager's record of the node and the manager as parent. No manager
    // raises "Faction does not have defense manager goal.".
    void LinkToDefenseManager();

    int32_t GetState() const { return m_state; }
    void SetState(int32_t state) { m_state = state; }
    int32_t GetMode() const { return m_mode; }
    void SetMode(int32_t mode) { m_mode = mode; }
    bool IsAmphibious() const { return m_amphibious; }
    bool IsEmbarked() const { return m_embarked; }
    bool IsInCombat() const { return m_inCombat; }
    KVRaidNode* GetRaidNode() const;
    const POIRef& GetNodePOI() const { return m_nodePOI; }
    const CmdObjectRef& GetHome() const { return m_home; }
    const POIRef& GetHomePOI() const { return m_homePOI; }
    const GoalRef& GetCombatGoal() const { return m_combatGoal; }
    const std::list<POIRef>& GetEnemies() const { return m_enemies; }
    const std::list<POIRef>& GetIdleRaiders() const { return m_idleRaiders; }
    uint32_t GetNoPlanCount() const { return m_noPlanCount; }
    const RV3Vector& GetLandRegionPos() const { return m_landRegionPos; }

private:
    float Now() const;
    bool ForceLive() const;
    bool HasBrigades(int side) const;
    PlanRef ActivePlan() const;
    void Prologue();
    void Gather();
    void StartPlanning();
    void ScoreTargets();
    void MakePlans();
    void Choose();
    void Monitor();
    void Replan();
    // Every ship of the task force lies idle within reach of the node's landing point.
    bool ShipsIdleAtLanding(float reachSquared) const;
    void RefreshAgentGroup(int side);

    int32_t           m_state = kGather;
    int32_t           m_mode = kGatherForces;
    TaskForceRef      m_taskForce;
    std::list<POIRef> m_idleRaiders;
    bool              m_amphibious = false;
    bool              m_embarked = false;
    CmdObjectRef      m_raidNode;
    POIRef            m_nodePOI;
    CmdObjectRef      m_home;
    POIRef            m_homePOI;
    RV3Vector         m_landRegionPos{0.0f, 0.0f};
    RV3Vector         m_waterRegionPos{0.0f, 0.0f};
    float             m_lastEvalDay = 0.0f;
    float             m_lastPlanDay = 0.0f;
    uint32_t          m_noPlanCount = 0;
    bool              m_inCombat = false;
    std::list<POIRef> m_enemies;
    GoalRef           m_combatGoal;
};

// The saved modes, first match first when read.
RV3_ENUM_NAMES(KVAIGoalRaid::AIMode, {"gatherforces", KVAIGoalRaid::kGatherForces},
               {"movenode", KVAIGoalRaid::kMoveNode}, {"raid", KVAIGoalRaid::kRaid},
               {"retreat", KVAIGoalRaid::kRetreat});
