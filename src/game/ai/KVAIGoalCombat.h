#pragma once
// The goal that fights one task force's battle for the goal it serves: the
// serving goal hands its task force over while the enemies are near and
// takes it back when they are gone (KVAIGoal::CreateCombatGoals). It never
// picks its own fights.
//
// Each update moves its state machine on by one step, so that a battle of
// many brigades costs a frame no more than a small one: the routes to every
// enemy are asked for together, then one route is examined, one pair of an
// own brigade (agent) and an enemy scored, one melee attacker's direction
// chosen and one agent given its orders per update. A full re-plan comes at
// most every 3 days, a pass of orders at most every day. What it knows of an
// agent or an enemy hangs on the point of interest as a record of its own
// (KVAIGoalCombatMatching.cpp scores and assigns, KVAIGoalCombatOrders.cpp
// turns tasks into commands).

#include <cstdint>
#include <functional>
#include <list>
#include <map>
#include <string>
#include <unordered_set>
#include <utility>

#include "game/ai/KVAIGoal.h"
#include "game/ai/KVAIPointOfInterest.h"
#include "rv3/core/RV3PtrList.h"
#include "rv3/core/RV3Vector.h"

class KVBrigade;
class KVSavedFields;
class RV3XMLTree;
struct KVAISavedLookups;

class KVAIGoalCombat : public KVAIGoal {
public:
    using BrigadeRef = RV3PtrListIterTypes::tracked_iterator<KVBrigade>;

    // What an agent is doing; evade is only ever shown, no step sets it.
    enum AgentMode : int32_t { kAttack = 0, kRange = 5, kEvade = 6, kHold = 7, kMerge = 8 };
    enum State : int32_t {
        kReplan = 0, kContacts = 1, kPause = 2, kRouteRequests = 3, kPathChecks = 4, kPairScoring = 5,
        kAssignByEnemy = 6, kAssignRemaining = 7, kOrders = 9, kWatch = 10, kComplete = 11,
    };
    static constexpr uint32_t kAgentTag = KVAIPOITag('C', 'B', 'T', 'A');
    static constexpr uint32_t kEnemyTag = KVAIPOITag('C', 'B', 'T', 'E');
    // Days between full re-plans, and between passes of orders.
    static constexpr float kReplanDays = 3.0f, kOrderDays = 1.0f;

    // Kept best first; a new entry goes before the first lower score, so the older of equal
    // scores stays ahead (a multimap places an equal key after those it holds).
    using Candidates = std::multimap<float, POIRef, std::greater<float>>;
    static void InsertCandidate(Candidates& list, float score, const POIRef& poi);

    // The fight as one own brigade sees it.
    struct POIAgentCombatData : KVAIPointOfInterest::UserDataBase {
        uint32_t GetTag() const override { return kAgentTag; }
        void SetTask(int32_t mode, const POIRef& target, const RV3Vector& position, const RV3Vector& direction,
                     float width);
        // No task and no candidates; the planned position and the blocked routes stay.
        void Reset();
        // No task; the candidates stay.
        void Idle();

        // Per enemy object ID: the way to it is missing, failed or passes another enemy first.
        std::map<uint32_t, bool> pathBlocked;
        Candidates               candidates;
        POIRef                   target;
        RV3Vector                direction;
        RV3Vector                position;
        float                    width = 0.0f;
        int32_t                  mode = kHold;
    };

    // The fight as one enemy brigade is met.
    struct POIEnemyCombatData : KVAIPointOfInterest::UserDataBase {
        uint32_t GetTag() const override { return kEnemyTag; }
        void Reset() {
            candidates.clear();
            attackers.clear();
        }
        // The direction nearest the requested one (from a side drawn at random, then the
        // other) that keeps more than 60 degrees from every melee attacker listed, and a dot
        // of at least limit with the request; (0, 0) when neither side finds one.
        RV3Vector ChooseAttackDirection(const RV3Vector& requested, float limit) const;
        // The widest front an agent attacking along direction may take before it crowds the
        // other attackers: twice the smallest angle to one of them, 20 with none near.
        float GetSmallestAttackerAngle(const RV3Vector& direction, const KVBrigade& agent) const;

        Candidates        candidates;
        std::list<POIRef> attackers;
    };

    // Takes over the live task force (a dead one raises "Error creating Combat goal. Taskforce
    // is not valid.") and makes a point of each live enemy.
    KVAIGoalCombat(KVEntityFaction* faction, const GoalRef& parent, const TaskForceRef& taskForce,
                   const std::list<BrigadeRef>& enemies);
    // An empty goal for its parent's loader to read into (Load).
    KVAIGoalCombat(KVEntityFaction* faction, const GoalRef& parent);
    // Gives a task force it still runs back to no goal.
    ~KVAIGoalCombat() override;

    // The brigades it fights from now on, in the order the serving goal met them: enemies no
    // longer listed are dropped and the agents tasked against them idled.
    void SetEnemies(const std::list<BrigadeRef>& enemies);

    int Update(float seconds) override;
    TaskForceRef GetTaskForce(int which) override { return m_taskForce; }
    const float* GetConstants() const override;
    const float* GetThreatTable(int threatClass) const override;
    int32_t GetGoalType() const override { return kGoalCombat; }
    bool AllowsTransferTo(const KVAIGoal* taker) const override { return false; }
    bool AddBrigade(KVBrigade* brigade, int role) override;
    void ResetState() override { m_state = kReplan; }
    bool IsComplete() override { return m_state == kComplete; }
    bool IsRunning() override { return m_state >= kReplan + 1 && m_state <= kOrders; }
    std::string GetDebugText() const override;
    void GetDebugLabels(KVDebugLabel*& labels, uint32_t& labelCount, KVDebugLineVertex*& lines,
                        uint32_t& segmentCount, KVDebugRoom room) override;

    // The saved form, inside the element of the goal that made it: the base part, then
    // "taskforceid" and an "enemy" element per live enemy. Loading an enemy ID that names no
    // live brigade of the goal's points raises "Error loading combat goal enemy. ID %d was not
    // found or is not a brigade.". The plan itself is not saved: a loaded goal watches.
    void Save(RV3XMLTree& element) const;
    void Load(const RV3XMLTree& element, const KVAISavedLookups& lookups);
    void VisitSavedFields(KVSavedFields& fields, const KVAISavedLookups* lookups);
    // A parent goal's live combat goal saved as a child element named key; nothing for none.
    static void SaveChild(const GoalRef& combat, RV3XMLTree& parentElement, const wchar_t* key);
    // The first child element named key, loaded as a combat goal of the parent held in into (set
    // before the goal reads, so a parent whose load raises still cancels it); nothing for none.
    static void LoadChild(KVAIGoal& parent, const RV3XMLTree& parentElement, const wchar_t* key,
                          const KVAISavedLookups& lookups, GoalRef& into);

    // --- Matching (KVAIGoalCombatMatching.cpp) ---
    // Scores the pair into both candidate lists when positive; 2 when either side is gone.
    int ScorePair(const POIRef& agent, const POIRef& enemy);
    // Each enemy without attackers gets the best free candidate that can reach it.
    void AssignByEnemy();
    // The agents left from the cursor on; ends after the first melee direction attempt.
    void AssignRemaining();

    // --- Orders (KVAIGoalCombatOrders.cpp) ---
    // The agent's task as commands to its brigade: 1 handled, 2 no agent of this goal.
    int ExecuteAgent(const POIRef& agent);
    // The ground is blocked, or an enemy or another agent's planned place is within reach.
    bool IsPositionBlocked(const RV3Vector& point, const KVBrigade& agent) const;

    // The agents and enemies in the order the stepwise states go through them.
    void RebuildSweeps();
    // Every agent record tasked against the object is idled.
    void ReleaseAgentsOf(uint32_t objectId);

    // The records of a point: made (and attached) when missing and create is set, else null.
    static POIAgentCombatData* AgentData(const POIRef& poi, bool create);
    static POIEnemyCombatData* EnemyData(const POIRef& poi, bool create);

    int32_t GetState() const { return m_state; }
    void SetState(int32_t state) { m_state = state; }
    bool HasArmedEnemy() const { return m_armedEnemy; }
    const std::list<POIRef>& GetEnemies() const { return m_enemies; }
    float GetLastPlanDay() const { return m_lastPlanDay; }
    float GetLastOrderDay() const { return m_lastOrderDay; }

private:
    using Sweep = std::list<POIRef>;
    bool IsCursorAgentValid() const;
    bool IsCursorEnemyValid() const;
    // End-of-list handling of the stepwise states: true once the agents are all done.
    bool AdvanceCursors();
    float GameDay() const;
    void Replan();
    void FindContacts();
    void RequestRoutes();
    void CheckNextPath();
    void Watch();
    // The agent lists of the task force, land then water; empty without one.
    std::list<POIRef> AllAgents() const;
    // The enemy points by address, for the cursor's check of every update.
    void IndexEnemies();

    int32_t            m_state = kWatch;
    TaskForceRef       m_taskForce;
    bool               m_armedEnemy = false;
    std::list<POIRef>  m_enemies;
    std::unordered_set<const KVAIPointOfInterest*> m_enemyIndex;
    Sweep              m_agentSweep;
    Sweep              m_enemySweep;
    Sweep::iterator    m_agentCursor = m_agentSweep.end();
    Sweep::iterator    m_enemyCursor = m_enemySweep.end();
    float              m_lastPlanDay = 0.0f;
    float              m_lastOrderDay = 0.0f;
};
