#pragma once
// The goal of one routing brigade. When units of a brigade break, the brigade's rout moves them
// into a rout brigade of their own and makes this goal for it: the goal puts the brigade in a
// task force of its own, keeps it invulnerable until its first flight has been ordered and half
// a game day after, looks for somewhere to flee (its home, the force base of the goal that ran
// it, another own city or finished fort, or straight away from the enemy), orders it there and
// re-plans as it runs. Enemies that catch it make it surrender; a surrendered brigade takes up
// its flight again once no enemy stands near. The goal finishes when the brigade is gone, safe
// inside a container, rallied, or out of its task force.
//
// One step of the state machine runs per update: restart, plan, wait for the plan manager's
// scores, choose, run, surrendered, finished, grow the regions, find the direction away from
// the enemy, score the running plan again. The plans, the retreat walk and the scoring are in
// KVAIGoalRoutPlans.cpp.

#include <cstdint>
#include <list>
#include <string>

#include "game/ai/KVAIGoal.h"
#include "game/ai/KVAIPointOfInterest.h"
#include "rv3/core/RV3Vector.h"

class KVAIPlan;
class KVPathRegion;
class KVSavedFields;
class RV3XMLTree;

class KVAIGoalRout : public KVAIGoal {
public:
    enum State : int32_t {
        kRestart = 0, kMakePlans = 1, kWaitForScores = 2, kChoose = 3, kRun = 4, kSurrendered = 5, kFinished = 6,
        kRegions = 7, kInitialDirection = 8, kRescore = 9
    };
    // Its own entries of the kind's constants table (after the 24 shared ones).
    enum Constant : int32_t {
        kSearchRange = 24, kMoveRank = 25, kCityRank = 26, kFortRank = 27, kHomeRank = 28, kBaseRank = 29,
        kMinBlockDist = 30, kMaxBlockDist = 31, kBlockPenalty = 32, kInitialDirDot = 33, kMaxSurrenderDist = 34,
        kMinReturnDist = 35
    };

    static constexpr uint32_t kRoutTag = KVAIPOITag('R', 'O', 'U', 'T');

    // The goal's record on a point of interest: whether the goal has turned away from it as its
    // target, after which plans towards it fail.
    class POIRoutData : public KVAIPointOfInterest::UserDataBase {
    public:
        explicit POIRoutData(KVAIPointOfInterest* owner) : owner(owner) {}
        uint32_t GetTag() const override { return kRoutTag; }
        KVAIPointOfInterest* owner;
        bool                 used = false;
    };
    // The point's rout record; with create a missing one is made (not used), else null.
    static POIRoutData* GetRoutData(const POIRef& poi, bool create);

    // The goal of the routing brigade: a task force of its own at the brigade's place, the
    // brigade invulnerable, points for the brigade, its home and the force base (each when live
    // and standing in a region), and the regions grown around the brigade.
    KVAIGoalRout(KVEntityFaction* faction, const GoalRef& parent, const BrigadeRef& brigade, uint32_t parentBrigade,
                 const CmdObjectRef& home, const CmdObjectRef& forceBase);
    // A goal for a saved game's reader to fill: no brigade, no task force, nothing grown.
    KVAIGoalRout(KVEntityFaction* faction, const GoalRef& parent);
    ~KVAIGoalRout() override;

    // The finish checks, the invulnerability, then one step of the state machine; 1. A task
    // force run by another goal raises "Rout AI lost control of brigade. This shouldn't happen
    // ...".
    int Update(float seconds) override;
    const float* GetConstants() const override;
    const float* GetThreatTable(int threatClass) const override;
    int32_t GetGoalType() const override { return kGoalRout; }
    bool AllowsTransferTo(const KVAIGoal*) const override { return false; }
    bool CanTakeBrigadesFrom(const KVAIGoal*) const override { return false; }
    // Brigades of any faction that could block a route (combatants on land, not fleeing, not
    // inside anything), and the faction's own cities and finished forts other than home and base.
    bool IsValidTarget(KVCmdObject* object) override;
    bool KeepPOI(const POIRef& poi) override;
    // Only the goal's own brigade, and only while it flees or has surrendered outside any container.
    bool IsUsableAgent(const POIRef& poi) override;
    void ResetState() override { m_state = kRestart; }
    bool IsComplete() override { return m_state == kFinished; }
    bool IsRunning() override { return m_state == kMakePlans || m_state == kWaitForScores || m_state == kChoose; }
    void OnBrigadeLost(KVBrigade* brigade) override;
    // A magenta line from the brigade along the direction away from the enemy.
    void DrawDebug(KVDebugLabel*& labels, uint32_t& labelCount, KVDebugLineVertex*& lines, uint32_t& segmentCount,
                   KVDebugRoom room) override;

    // --- Plans (KVAIGoalRoutPlans.cpp) ---
    // The plans of state 1: home, force base, each safehouse, and on the first plan the retreat
    // straight away from the enemy; the enemy list rebuilt on the way.
    void MakePlans();
    // The enemies that can block a route; while the first plan is made, those within 2.0 of the
    // brigade are left out (they block no route of the first flight).
    void RebuildEnemies(bool firstPlanException);
    // The retreat: about 20 along the direction away from the enemy through the path regions.
    void MakeRetreatPlan();
    // Where the retreat walk ends, or false when there is no retreat (no region, or the other medium).
    bool FindRetreatPoint(RV3Vector& point, KVPathRegion*& region) const;
    // The scoring function of the goal's plans: 1 scored, 2 unusable, 0 while a route is searched.
    static int32_t ScorePlan(KVAIPlan* plan);

    // The saved form after the base part: "taskforceid", "firstplan", "invulnerabledays",
    // "initialroutdir", "parentbrigade" and "home".
    void SaveFields(RV3XMLTree& element) const;
    void LoadFields(const RV3XMLTree& element);
    void VisitSavedFields(KVSavedFields& fields);

    int32_t GetState() const { return m_state; }
    void SetState(int32_t state) { m_state = state; }
    bool IsFirstPlan() const { return m_firstPlan; }
    float GetInvulnerableDays() const { return m_invulnerableDays; }
    const RV3Vector& GetInitialRoutDir() const { return m_initialRoutDir; }
    void SetInitialRoutDir(const RV3Vector& dir) { m_initialRoutDir = dir; }
    const BrigadeRef& GetBrigade() const { return m_brigade; }
    const POIRef& GetBrigadePOI() const { return m_brigadePOI; }
    const POIRef& GetHomePOI() const { return m_homePOI; }
    const POIRef& GetForceBasePOI() const { return m_forceBasePOI; }
    const CmdObjectRef& GetHome() const { return m_home; }
    const CmdObjectRef& GetForceBaseObject() const { return m_forceBase; }
    const TaskForceRef& GetRoutTaskForce() const { return m_taskForce; }
    uint32_t GetParentBrigade() const { return m_parentBrigade; }
    const std::list<POIRef>& GetEnemies() const { return m_enemies; }
    const POIRef& GetLastTargetPOI() const { return m_lastTargetPOI; }
    const RV3Vector& GetRegionPos() const { return m_regionPos; }

private:
    float Now() const;
    bool IsBrigadeLive() const;
    // The pre-update checks; false when the goal is finished.
    bool CheckBrigade();
    void Choose();
    void Run();
    void Rescore();
    void ReleaseCheck();
    void ComputeInitialDirection();
    // No plan qualifies: surrender to a near enemy, else go home.
    void SurrenderOrReturn();
    // The brigade is given the command of that name aimed at itself.
    void OrderSelf(const char* name);
    // A region for the brigade's path region, and the regions grown until nothing is pending.
    void GrowRegions();
    // A plan of one step for the brigade towards target with the command.
    void AddRoutPlan(const std::string& name, const POIRef& target, std::unique_ptr<KVEntityCommand> command);
    // The "enter" plan into object from a point.
    void AddEnterPlan(const std::string& name, const CmdObjectRef& object, const POIRef& target,
                      const RV3Vector& from);

    int32_t           m_state = kRestart;
    TaskForceRef      m_taskForce;
    POIRef            m_brigadePOI;
    BrigadeRef        m_brigade;
    bool              m_firstPlan = true;
    RV3Vector         m_initialRoutDir{0.0f, 0.0f};
    POIRef            m_lastTargetPOI;
    float             m_invulnerableDays = 0.0f;
    uint32_t          m_parentBrigade = 0;
    std::list<POIRef> m_enemies;
    CmdObjectRef      m_home;
    POIRef            m_homePOI;
    CmdObjectRef      m_forceBase;
    POIRef            m_forceBasePOI;
    RV3Vector         m_regionPos{0.0f, 0.0f};
    float             m_lastCheckDay = 0.0f;
    float             m_lastEvalDay = 0.0f;
    float             m_lastRestartDay = 0.0f;
};
