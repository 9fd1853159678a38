#pragma once
// A computer faction's strategic goal, one per faction, made only as a saved game's or a
// scenario's "aigoal" element is read. It owns no task force; it keeps a target record on
// the point of interest of every object it manages (the faction's own cities, routes and
// buildings, the raid nodes it may use, the foreign objects handed to it), and each update
// advances one step of a cycle that visits at most five points a call: refreshing the region
// links, evaluating the targets (KVAIGoalDefenseManagerEvaluation.cpp), choosing a task per
// target and making or re-checking the goal that works it (KVAIGoalDefenseManagerTasks.cpp).
// Raids and the capture of cities go through the two managed-goal pools shared by every
// faction of the game (KVAIManagedPools, KVAIGoalDefenseManagerPools.cpp); the target records are in
// KVAIGoalDefenseManagerTargets.cpp.

#include <cstddef>
#include <cstdint>
#include <list>
#include <map>
#include <span>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "game/ai/KVAIGoal.h"
#include "game/ai/KVAIPointOfInterest.h"

class KVAITargetRecord;
class KVBrigadeFacts;
class KVBrigadeType;
class KVWorldContext;

class KVAIGoalDefenseManager : public KVAIGoal {
public:
    // The task of a target; the position in kTaskKeys is the value.
    enum ManagedTask : int32_t {
        kTaskNone, kTaskDefend, kTaskCapture, kTaskKill, kTaskBuild, kTaskReinforce, kTaskMine, kTaskRaid,
        kTaskOffense, kTaskTradeRoute, kTaskBlockade, kTaskCount
    };
    static const char* const kTaskKeys[kTaskCount];
    // The key of the task ("none", ...); empty for a value outside the table.
    static const char* TaskKey(int32_t task);

    // The record on a target's point of interest (declared below the class, so that the
    // point of interest can name it without this header).
    using POITargetData = KVAITargetRecord;

    // The phases of the update cycle.
    enum Phase : int32_t { kPhaseIdle = 0, kPhaseRegions = 1, kPhaseEvaluate = 3, kPhaseToTasks = 4, kPhaseTasks = 5 };
    // The POIs phases 3 and 5 visit in one call.
    static constexpr int kPOIsPerCall = 5;
    // The kind's own entry of its constants table, after the 24 shared ones.
    enum Constant : int32_t { kSearchRange = 24 };

    // The commands of the offense goals the tasks make.
    enum TaskCommand : int32_t {
        kCommandAttack = 8, kCommandCapture = 49, kCommandEnter = 55, kCommandSiege = 57, kCommandConstruct = 77
    };

    // The two managed-goal pools: requests against the player's targets, and all others;
    // kPoolBoth names both where requests are withdrawn.
    enum PoolIndex : int32_t { kPoolPlayer = 0, kPoolOthers = 1, kPoolCount = 2, kPoolBoth = 3 };

    // A request of a pool: a raid or a city's capture that a faction's manager asks for.
    struct ManagedGoalAssignment {
        float            priority = 0.0f;
        // (target object ID << 8) | the faction's number (low 8 bits); 0 until AssignId.
        uint32_t         id = 0;
        KVEntityFaction* faction = nullptr;  // not owned
        POIRef           target;
        ManagedTask      task = kTaskNone;
        CmdObjectRef     base;
        // Computes the id once: a second call raises "Error updating goal assignment id. ID
        // already defined.", and GetAssignmentId's errors pass through.
        void AssignId(KVEntityFaction* requester, const POIRef& targetPOI);
    };

    // One managed-goal pool: its requests, highest priority first (a new or repositioned
    // request after those of equal priority), found by id in constant time; the goals started
    // from it; and its commitment level.
    class ManagedGoalPool {
    public:
        using Requests = std::multimap<float, ManagedGoalAssignment, std::greater<float>>;
        static constexpr float kInitialLevel = 6.0f;

        // The request with the id, or null.
        ManagedGoalAssignment* Find(uint32_t id);
        // Files the request under its priority (its id must be set and not filed yet).
        ManagedGoalAssignment& Insert(const ManagedGoalAssignment& request);
        // Moves the request with the id to priority, after those of equal priority.
        ManagedGoalAssignment& Reposition(uint32_t id, float priority);
        // Takes out the request with the id; false when there is none.
        bool Remove(uint32_t id);
        // The first request, or null for an empty pool (asked every frame: inline).
        ManagedGoalAssignment* Best() { return m_requests.empty() ? nullptr : &m_requests.begin()->second; }
        // The n-th request in priority order (0 first), or null.
        ManagedGoalAssignment* At(size_t n);
        const Requests& GetRequests() const { return m_requests; }
        size_t Size() const { return m_requests.size(); }
        // No requests, no goals, the level at its start.
        void Clear();

        std::list<GoalRef> goals;
        float              level = kInitialLevel;

    private:
        Requests                                          m_requests;
        std::unordered_map<uint32_t, Requests::iterator>  m_index;
    };

    // The base with the faction and no parent; the fields at their start.
    explicit KVAIGoalDefenseManager(KVEntityFaction* faction);
    // Forgets the managed goals; the faction's link to it goes with the goal.
    ~KVAIGoalDefenseManager() override;

    // The reinforcements' upkeep, then one phase of the cycle; 1.
    int Update(float seconds) override;
    int32_t GetGoalType() const override { return kGoalDefenseManager; }
    bool IsValidTarget(KVCmdObject* object) override;
    bool KeepPOI(const POIRef& poi) override;
    void ResetState() override { m_phase = kPhaseIdle; }
    bool IsComplete() override { return false; }
    bool IsRunning() override { return false; }
    void OnBrigadeLost(KVBrigade*) override {}
    // A label over each target record in view: task, assignment, exposure, goal; threat,
    // garrison threat, value, defense; garrison units and combatants; last offense day.
    void DrawDebug(KVDebugLabel*& labels, uint32_t& labelCount, KVDebugLineVertex*& lines, uint32_t& segmentCount,
                   KVDebugRoom room) override;
    // The debug text of a target record's label.
    static std::string FormatDebugLabel(const POITargetData& record);

    // The saved form is the goal base's alone: nothing of its own is written. Read after the base
    // part, it becomes its faction's manager; a faction that has one raises "Error loading
    // defense manager. Faction already has a defense manager.".
    void SaveFields(RV3XMLTree&) const {}
    void LoadFields(const RV3XMLTree& element);

    // --- Target records (KVAIGoalDefenseManagerTargets.cpp) ---
    // The record of a live object's point of interest (made, with the point, when missing; a
    // new record marks the targets dirty); null for a dead object.
    POITargetData* GetTargetData(const CmdObjectRef& object);
    // Every record dropped, then records for the faction's cities, its trade routes and the
    // raid nodes of the game that accept the faction.
    void ReleaseAllTargets();
    // Whether the point keeps the faction's AI region links: the escorted, the captive and
    // the faction's own or allied holdings.
    bool IsManagedTarget(const POIRef& poi);
    // The brigade rules of KeepPOI and IsManagedTarget, for a brigade known by its type, its
    // captive state (KVBrigade::BrigadeCaptiveState) and faction: evaluation decides a player's
    // band from its row of the brigade facts by the same rules.
    static bool KeepsBrigade(const KVBrigadeType* type, int32_t brigadeFaction, int32_t self, int32_t player);
    static bool IsManagedBrigade(const KVBrigadeType* type, int32_t captive);
    // The goals the manager made, by goal id, with the point whose task each works. Defend,
    // offense, raid and sea-patrol goals add their entry as they link themselves after loading.
    std::map<uint32_t, POIRef>& GetManagedGoals() { return m_managedGoals; }
    void AddManagedGoal(uint32_t goalId, const POIRef& poi) { m_managedGoals[goalId] = poi; }

    // --- Evaluation (KVAIGoalDefenseManagerEvaluation.cpp) ---
    // A target that is not a raid node: 1, 2 when it has no record.
    int EvaluateTarget(const POIRef& poi);
    // A raid node: 1, 2 without a record or for the player's faction; a live object that is
    // no raid node raises "Target is not a raid node.".
    int EvaluateRaidNode(const POIRef& poi);
    // The worth and the defence of the target for the task, the hostile brigades of its
    // regions counted with includeNearby.
    void EvaluateTargetValue(float& value, float& defense, const POIRef& target, ManagedTask task,
                             bool includeNearby);
    bool IsTargetUnderAttack(const POIRef& poi);
    bool NeedsTradeRoute(const POIRef& poi);
    void UpdateGarrisonStatus(POITargetData& record);
    void RecruitForTarget(POITargetData& record);
    void ReleaseGarrisonBrigade(POITargetData& record);

    // --- Tasks (KVAIGoalDefenseManagerTasks.cpp) ---
    // Phase 5 for one point: 1 settled for now, 2 nothing could be assigned.
    int StepManagedTask(const POIRef& poi);
    static bool IsPooledTask(const KVCmdObject* object, ManagedTask task);
    // The best base for the record's task; empty when none scores above 0.
    POIRef FindTaskBase(POITargetData& record);
    // The bases FindTaskBase weighs, in the order it weighs them, each a city or fort of the
    // faction: for a troop, those in and beside the regions it stands in (each region's city, then
    // its buildings) that the manager already has a point for; for another target, every one the
    // faction holds, given a point when it has none.
    void CollectTaskBaseCandidates(POITargetData& record, std::vector<POIRef>& out);
    float ScoreTaskBase(POITargetData& record, const POIRef& base);

    // --- The managed-goal pools (KVAIGoalDefenseManagerPools.cpp) ---
    // The id of the faction's request against the target (see ManagedGoalAssignment).
    static uint32_t GetAssignmentId(KVEntityFaction* faction, const POIRef& target);
    // Starts the goal the request asks for: 1 when one was made, 2 otherwise.
    int ImplementRequest(int pool, const ManagedGoalAssignment& request);

private:
    // A new offense goal serving the manager, its forces to gather at the base against the target.
    KVAIGoal* MakeOffenseGoal(const CmdObjectRef& base, int32_t command, const CmdObjectRef& target);
    // The "traderoute" task's route between the target and the base; false when no pair of free
    // nodes of one kind joins them.
    bool MakeTradeRoute(KVCmdObject& target, KVCmdObject& base);
    // Phase 0's refresh: the region search seeded again from the managed habitations.
    void RefreshTargets();
    void StepEvaluation();
    void StepTasks();
    // One call's share of the walk: up to kPOIsPerCall points from where the last call left off,
    // each handed with its entry of the file (null when the walk read it from the list); the
    // points' lines asked of memory first (a brigade's facts rows, given the table).
    template <class Visit>
    void WalkOneCall(const KVBrigadeFacts* facts, Visit visit);
    // Whether the walk's next point is read from the file of points.
    bool WalkReadsFile() const { return m_cursorOrderAt == GetPOIListChanges() && FileOrderHolds(); }
    // The walk of phases 3 and 5 (its next point the goal's walk point): from the list's front, and
    // on from a point to the one after it, read from the file of points while its order holds
    // (so that the walk streams through one array instead of the points' list links).
    void StartWalk();
    // Its entry of the file when the walk read the next point from there, else null.
    struct FiledPoint;
    const FiledPoint* AdvanceWalk(KVAIPointOfInterest& point);
    // Evaluation's visit of a brigade's point from its row of the brigade facts, when the row
    // decides it: true when done, false when the visit must go the whole way (nothing of it
    // changed then that the whole way would not set alike).
    bool EvaluateFiledBrigade(KVAIPointOfInterest& point, const FiledPoint& filed);
    // Asks memory for what the call's visits will read of its points (each point, its object or,
    // given the facts, a brigade's row, and its record), all at once before the first is read.
    void PrefetchWalk(const KVBrigadeFacts* facts) const;
    // The first lines of a filed point, of its object (or its brigade's row, given the facts) and
    // its record.
    static void PrefetchFiled(const FiledPoint& filed, const KVBrigadeFacts* facts);
    // What the position refresh reads of a filed point: given the facts, a brigade's row and its
    // position and region; else as PrefetchFiled.
    static void PrefetchFiledPlace(const FiledPoint& filed, const KVBrigadeFacts* facts);
    // Every point follows its object (RefreshPOIPositions), walked through the file while its
    // order holds.
    void RefreshFiledPositions();
    bool FileOrderHolds() const { return m_pointCellsBuilt && m_pointsOrderAt == GetPOIListChanges(); }
    // A point as the file holds it: where it stood and what stood there when filed, so that a
    // search reads one array instead of following every point; a brigade's facts are read from
    // its row of the world's brigade facts while it holds the slot filed with it.
    struct FiledPoint {
        RV3Vector            position;
        KVAIPointOfInterest* point;
        const KVPathRegion*  region;   // the point's, as position
        const KVCmdObject*   object;   // the point's object when filed, or null
        KVBrigade*           brigade;  // that object as a brigade, or null
        uint32_t             factSlot;  // KVBrigadeFacts::kNoSlot without a row in this world
        uint32_t             factGeneration;
        // The point's target record when filed: only ever handed to the prefetch (a record dropped
        // since is never read through it).
        const void*          recordHint;
        // The point's brigade now: the filed one while the point still holds the object it held
        // (an object's kind never changes), else asked afresh.
        KVBrigade* Brigade() const;
    };
    // The points that may stand within range of centre, in the list's order: those of the cells
    // the range reaches, and every point without a finite position (the caller's distance test
    // decides). A place's threat count asks this in place of walking the whole list. The answer
    // lasts until the next search or change to the points.
    std::span<const FiledPoint> FindPointsNear(const RV3Vector& centre, float range);
    // The points in that path region, in the list's order (a target's nearby fighters).
    void FindPointsInRegion(const KVPathRegion* region, std::vector<KVAIPointOfInterest*>& out);
    // Files every point in the list's order, by the cell it stands in and by its region; the
    // goal's change count says when to again.
    void IndexPoints();
    // The same while the file's order holds: the entries kept, their positions read again.
    void RefilePoints();
    // Files the point of that order under its cell (or among those standing nowhere) and its region.
    void FilePlace(const RV3Vector& at, const KVPathRegion* region, uint32_t order);
    void SortFiledPoints();
    void EnsurePointsIndexed();

    // A point of the file by its cell (column and row in one key) or its region, and its place in
    // the list (its index in m_pointsInOrder).
    struct PointCell {
        uint64_t cell;
        uint32_t order;
    };

    std::map<uint32_t, POIRef> m_managedGoals;
    int32_t                    m_phase = kPhaseIdle;
    float                      m_lastEvaluationDay = 0.0f;
    bool                       m_targetsDirty = true;
    bool                       m_cursorAtStart = true;
    // The place of the walk's next point in m_pointsInOrder, while the list's count of points
    // joining and leaving is m_cursorOrderAt.
    static constexpr uint64_t  kNoOrder = ~uint64_t{0};
    uint32_t                   m_cursorOrder = 0;
    uint64_t                   m_cursorOrderAt = kNoOrder;
    // The points in the list's order, by cell (sorted by cell then list order), those standing
    // nowhere, and by region; current while the goal's change count equals m_pointCellsAt.
    std::vector<FiledPoint> m_pointsInOrder;
    std::vector<PointCell>  m_pointCells;
    std::vector<uint32_t>   m_pointsNowhere;
    std::vector<PointCell>  m_pointRegions;  // keyed by the region's address
    uint64_t                m_pointCellsAt = 0;
    uint64_t                m_pointsOrderAt = 0;  // the list's count of joins and leaves then
    bool                    m_pointCellsBuilt = false;
    // Scratch of FindPointsNear: the runs of m_pointCells in reach, the places they name, and
    // the answer when it is not every point.
    std::vector<std::pair<std::ptrdiff_t, std::ptrdiff_t>> m_pointColumns;
    std::vector<uint32_t>                                  m_pointOrders;
    std::vector<FiledPoint>                                m_pointsFound;

public:
    int32_t GetPhase() const { return m_phase; }
    float GetLastEvaluationDay() const { return m_lastEvaluationDay; }
    bool AreTargetsDirty() const { return m_targetsDirty; }
    void MarkTargetsDirty() { m_targetsDirty = true; }
};

// The defense manager's record on a target's point of interest (KVAIGoalDefenseManager::
// POITargetData): what the evaluation found and the task it chose. The point owns it. What a walk
// over thousands of points reads of a record it has nothing to do for (its goal, task and
// assignment, the owner and capture flags, the threat) is in its first cache line.
class alignas(64) KVAITargetRecord : public KVAIPointOfInterest::UserDataBase {
public:
    using ManagedTask = KVAIGoalDefenseManager::ManagedTask;
    explicit KVAITargetRecord(KVAIPointOfInterest* poi) : owner(poi) {}
    uint32_t GetTag() const override { return KVAIPointOfInterest::kTargetTag; }

    KVAIPointOfInterest* owner;  // the point
    KVAIGoal::GoalRef    assignedGoal;
    ManagedTask          task = KVAIGoalDefenseManager::kTaskNone;
    int32_t              assignment = 2;  // 0 while a goal is assigned, 2 when none is
    bool                 playerOwned = false;
    bool                 dontCapture = false;
    bool                 dontBuild = false;
    float                threat = 0.0f;
    float                value = 0.0f;
    float                defense = 0.0f;
    int32_t              exposure = 2;  // 0 front, 1 near, 2 rear
    float                exposureDay = 0.0f;
    int32_t              garrisonAction = 0;  // 0 none, 1 recruit, 2 release
    float                garrisonActionDay = 0.0f;
    float                garrisonThreat = 0.0f;
    int32_t              garrisonUnits = 0;
    float                garrisonSupplyUse = 0.0f;
    int32_t              garrisonCombatants = 0;
    float                defendConfirmDay = 0.0f;
    float                responseTime = 20.0f;
    float                offenseConfirmDay = 0.0f;
};

// The two managed-goal pools of a game (their requests, goal lists and levels), the day of the
// last implementation pass and the pool the debug listing shows (set by the debug command). The
// factions of a game share them and the game's think reaches them without a faction, so the
// game's AI holds them (KVAISession::Pools).
class KVAIManagedPools {
public:
    using Manager = KVAIGoalDefenseManager;

    // Puts or refreshes the faction's request in the pool, and takes it out of the other one.
    // A priority that is not a finite number withdraws the request instead.
    void UpdateRequest(int pool, KVEntityFaction* faction, const Manager::POIRef& target, Manager::ManagedTask task,
                       const Manager::CmdObjectRef& base, float priority);
    // Takes the faction's request against the target out of pool 0, pool 1 or both (3).
    void WithdrawRequests(int which, KVEntityFaction* faction, const Manager::POIRef& target);
    // Appends a goal started from the pool, or one re-registered after loading.
    void AddGoal(int pool, const Manager::GoalRef& goal);
    // Once a frame (of frameMs milliseconds), before the factions think: the levels follow the
    // pools' goals, and every 10 days each pool's best request is tried.
    void Think(KVWorldContext& world, float frameMs);
    // The n-th request of the pool tried through its faction's manager and removed whatever the
    // answer; nothing when the pool has fewer.
    void ImplementRequestAt(int pool, size_t n);
    // Empties the pools as a game is cleared; the debug listing keeps its pool.
    void Reset();
    // The debug listing of the pool chosen for display.
    void DescribeTasks(std::string& out, const KVWorldContext& world) const;

    Manager::ManagedGoalPool pools[Manager::kPoolCount];
    float                    lastImplementationDay = 0.0f;
    int32_t                  debugList = Manager::kPoolPlayer;
};
