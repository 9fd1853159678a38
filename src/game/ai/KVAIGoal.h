#pragma once
// An AI goal of a faction: one job its computer player pursues. The goal
// kinds derive from it; this base holds what they share: the goal's serial
// id, its faction and the goal it serves, its plans (owned by the
// application's plan manager, held here by tracked reference), the
// reinforcements on their way to it, and the debug switches every kind
// honours. Its faction's goal list owns it; the constructor puts it there.
//
// What the goals of every faction of a game share (the serial counter ids
// are taken from, the tuning tables, the saved kinds, the defense managers'
// pools) is the game's AI (KVAISession), which the goal reaches through its
// faction, the debug switches (the debug goal and the pause mode) among it.

#include <cstdint>
#include <functional>
#include <list>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "game/ai/KVAIForceSelection.h"
#include "game/world/KVDebugDraw.h"
#include "rv3/core/RV3PtrList.h"
#include "rv3/core/RV3Vector.h"

class KVAIConstants;
class KVAIForceDesc;
class KVAIGoalDefenseManager;
class KVAIPlan;
class KVAIPlanManager;
class KVAIPointOfInterest;
class KVAISession;
class KVBrigade;
class KVCity;
class KVSavedFields;
class RV3PathSegment;
struct KVAISubPlan;
class KVCmdObject;
class KVEntityCommand;
class KVEntityFaction;
class KVFactionTaskForce;
class KVPathRegion;
class KVWorldContext;
class RV3ConfigNode;
class RV3XMLTree;
struct KVAIRegion;
struct KVAISavedLookups;

class KVAIGoal {
public:
    using GoalRef = RV3PtrListIterTypes::tracked_iterator<KVAIGoal>;
    using PlanRef = RV3PtrListIterTypes::tracked_iterator<KVAIPlan>;
    using POIRef = RV3PtrListIterTypes::tracked_iterator<KVAIPointOfInterest>;
    using TaskForceRef = RV3PtrListIterTypes::tracked_iterator<KVFactionTaskForce>;
    using CmdObjectRef = RV3PtrListIterTypes::tracked_iterator<KVCmdObject>;
    // The scored plans, best first; equal scores stay side by side.
    using ScoredPlans = std::multimap<float, PlanRef, std::greater<float>>;

    // The goal-type ids; the position in kGoalTypeKeys is the id.
    enum GoalType : int32_t {
        kGoalRout, kGoalHoldGround, kGoalManageMigrants, kGoalManageTradeRoute, kGoalManageSheep, kGoalRaid,
        kGoalDefenseManager, kGoalDefend, kGoalOffense, kGoalCombat, kGoalPlayer, kGoalSeaPatrol, kGoalTypeCount
    };
    static const char* const kGoalTypeKeys[kGoalTypeCount];
    // The key of the goal type ("rout", ...); empty for an id outside the table.
    static const char* GoalTypeKey(int32_t type);

    // What the debug goal's kinds do where they would act on their chosen plan.
    enum DebugPauseMode : int32_t { kPause = 0, kPlay = 1, kStep = 2, kAct = 3 };
    // Joins the faction's goal list with the next serial id of the faction's
    // AI; serves parent (empty for a goal of its own). A null faction raises
    // "Faction cannot be null when creating goal.", a faction that joined no
    // AI "Faction has no AI when creating goal.".
    KVAIGoal(KVEntityFaction* faction, const GoalRef& parent);
    KVAIGoal(const KVAIGoal&) = delete;
    KVAIGoal& operator=(const KVAIGoal&) = delete;
    virtual ~KVAIGoal();

    // 1; no kind answers otherwise.
    virtual int IsAvailable(int) { return 1; }
    // Drops the reinforcements and marks the goal finished: its faction
    // deletes it on its next think.
    virtual void Cancel();
    // The frame's work, frame time in seconds: 1.
    virtual int Update(float seconds) = 0;
    // The goal's task force: 0 the land one, 1 the water one; empty by default.
    virtual TaskForceRef GetTaskForce(int which);
    // The object the goal's forces gather at; empty by default.
    virtual CmdObjectRef GetForceBase();
    // The kind's tuning tables (KVAIConstants.h); null by default.
    virtual const float* GetConstants() const { return nullptr; }
    virtual const float* GetThreatTable(int threatClass) const { return nullptr; }
    // The goal's kind (one of GoalType).
    virtual int32_t GetGoalType() const = 0;
    // Whether a managed-goal pool may count the goal among those it runs: no by default.
    virtual bool IsInterruptible() { return false; }
    virtual bool IsActiveOffense() const { return false; }
    // 2 without a live land task force, else 2 plus its land threat over the
    // difficulty's "managedgoalthreatweight" (nothing added while that weight
    // is not above 0).
    virtual float GetPriority();
    virtual bool AllowsTransferTo(const KVAIGoal* taker) const { return true; }
    virtual bool CanTakeBrigadesFrom(const KVAIGoal* taker) const { return true; }
    // Raises "Goal does not support adding a brigade."; the kinds that take
    // brigades add it to their task force.
    virtual bool AddBrigade(KVBrigade* brigade, int role);
    // Deletes all of the goal's plans and restarts a running state machine.
    virtual void AbandonPlans();
    // Puts the kind's state machine back to its first planning state.
    virtual void ResetState() = 0;
    virtual bool IsComplete() = 0;
    virtual bool IsRunning() = 0;
    // Restarts the plan numbering and deletes the scored plans.
    virtual void ClearPlan();
    // "Goal: <id> - <class name>\n".
    virtual std::string GetDebugText() const;
    // Told that one of the goal's brigades is gone; nothing by default, and nothing tells it yet.
    virtual void OnBrigadeLost(KVBrigade* brigade) {}

    // Deletes the plans being carried out (with the plan manager) and forgets them.
    void ReleaseActivePlans();
    // Deletes the scored plans waiting to be chosen and forgets them.
    void ClearCandidatePlans();
    // Forgets the reinforcements on their way; their task forces are left as they are.
    void ClearReinforcementRequests() { m_reinforcements.clear(); }
    // Stops watching every region, held or queued, so that the goal can grow its regions again
    // from another seed; the goal itself lives on.
    void ClearRegionLinks();
    // The faction's defense manager, which a goal linking to it needs: a faction without one raises
    // "Faction does not have defense manager goal.".
    KVAIGoalDefenseManager& DefenseManagerToLink() const;
    // The goal takes the target record of the manager's point and the manager becomes its parent;
    // false when the point holds no record. A record another live goal holds raises "Error linking
    // <kind> goal ...", the faction named by its title, or its type where the texts lack one.
    bool TakeTargetRecord(KVAIGoalDefenseManager& manager, const POIRef& poi, const char* kind);

    // True when this goal, or a goal it serves (its parent, and that one's,
    // for as long as the links are live), is of that kind.
    bool IsGoalType(int32_t type) const;
    // True when the goal's id is goalId or its live parent chain holds it.
    bool IsSameOrChildOf(int32_t goalId) const;
    // The kind test of IsSameOrChildOf: this goal or one up its live parent chain is of that kind.
    bool IsOrDescendsFromType(int32_t type) const { return IsGoalType(type); }

    // The goal this one serves; empty for a goal of its own.
    GoalRef parentGoal;

    // --- Points of interest and AI regions (KVAIGoalPOIs.cpp, KVAIGoalRegions.cpp) ---
    // Drops the target record of the object's point of interest, when the goal keeps one, and
    // marks a defense manager's targets dirty (defined with the defense manager's targets).
    void ReleaseTargetData(uint32_t objectId);
    // Told of each point of interest a call adds, with the caller's value.
    using POICallback = void (*)(uintptr_t userValue, const POIRef& poi);
    // The goal's point of interest for the object with that ID; empty when it keeps none.
    POIRef FindPOI(uint32_t objectId) const;
    // The first point of interest with that id; empty when none.
    POIRef FindPOIById(uint32_t id) const;
    // The point of interest of a live object, made (and told to callback) when
    // missing. A dead object raises "Object is invalid when creating object
    // POI.", one without a path region "Error adding object POI, region cannot
    // be NULL. (id, x, y)".
    POIRef AddObjectPOI(const CmdObjectRef& object, bool isVolatile, POICallback callback = nullptr,
                        uintptr_t userValue = 0);
    // The point of interest without a live object in region closer than 0.5 to
    // point, made when there is none; a permanent request makes a matching
    // volatile one permanent. A null region raises "Error adding POI, region
    // cannot be NULL. (x, y)".
    POIRef AddPositionPOI(const RV3Vector& point, KVPathRegion* region, bool isVolatile, POICallback callback = nullptr,
                          uintptr_t userValue = 0);
    // Files poi in the goal's list (which owns it from now on): a fresh id from
    // the faction, or its own registered there; a live object also in the
    // object index ("Error inserting object POI index. Object ID is already
    // indexed." for a second one).
    POIRef InsertPOI(KVAIPointOfInterest* poi, bool newId);
    // Deletes the volatile points nothing uses; prunes the others' routes.
    void PruneVolatilePOIs();
    // Deletes every point of interest KeepPOI refuses.
    void DropUnkeptPOIs();
    // Every point with a live object follows it.
    void RefreshPOIPositions();
    // Counts each point of interest filed in or deleted from the goal's list and each move of
    // one (SetPosition): an index over the points is current while the count stands.
    uint64_t GetPOIChanges() const { return m_poiChanges; }
    void NotePOIChange() { ++m_poiChanges; }
    // Counts the points filed in and deleted from the list alone: an order of the points taken
    // from the list holds while this count stands, however they move.
    uint64_t GetPOIListChanges() const { return m_poiListChanges; }
    // A point filed in the list, or deleted from it (the walk's next point lets it go).
    void NotePOIFiled() {
        ++m_poiChanges;
        ++m_poiListChanges;
    }
    void NotePOIDeleted(KVAIPointOfInterest* poi);
    // Each point of the list in the list's order with its live object, beside the list: a walk
    // that reads only the points' objects steps along an array the prefetcher follows instead of
    // loading each list link and point first. A point without a live object has a null object;
    // a deleted point leaves an empty entry (null point) until the next GetPOIObjects.
    struct POIObject {
        KVCmdObject*               object = nullptr;
        KVBrigade*                 brigade = nullptr;  // the object as a brigade, or null
        KVAIPointOfInterest*       poi = nullptr;
    };
    const std::vector<POIObject>& GetPOIObjects();
    // The point's object was set or has died.
    void NotePOIObject(KVAIPointOfInterest& poi);
    // The point a walk over the list visits next, held without a tracked reference (which would
    // write to the point's list link at every step of the walk): null at the end, and emptied as
    // the point is deleted, as such a reference would be.
    KVAIPointOfInterest* GetWalkPOI() const { return m_walkPOI; }
    void SetWalkPOI(KVAIPointOfInterest* poi) { m_walkPOI = poi; }
    // A region to grow from; null raises "Cannot add NULL ai region to goal.".
    // Nothing happens for a region queued or held already.
    void AddRegion(KVPathRegion* region);
    // Once the task force's land or water part (those the caller says it has) stands more than
    // sqrt(moveSquared) from where its regions were taken, the goal grows from the regions under
    // them instead, and the places move there; answers whether it did. A part standing in no
    // region raises.
    bool RetakeForceRegions(KVFactionTaskForce& force, bool hasLand, bool hasWater, RV3Vector& landAt,
                            RV3Vector& waterAt, float moveSquared);
    // Takes up to 6 queued regions into the goal's set, watches them for
    // entering brigades, offers their contents and queues their neighbours
    // closer than maxDistance along the way (a city region's city is offered
    // instead of queueing the region).
    void UpdateRegions(float maxDistance, POICallback callback = nullptr, uintptr_t userValue = 0);
    // A point of interest for an object the goal wants and does not know yet.
    virtual void ConsiderObject(KVCmdObject* object);
    // Whether the goal wants the object as a point of interest: no.
    virtual bool IsValidTarget(KVCmdObject* object) { return false; }
    // Whether the goal keeps the point: yes.
    virtual bool KeepPOI(const POIRef& poi) { return true; }

    RV3PtrList<KVAIPointOfInterest>& GetPOIs() { return m_pois; }
    const std::unordered_map<uint32_t, POIRef>& GetObjectIndex() const { return m_objectIndex; }
    std::unordered_map<uint32_t, POIRef>& GetObjectIndex() { return m_objectIndex; }
    const std::unordered_map<KVPathRegion*, KVAIRegion*>& GetRegions() const { return m_regions; }
    const std::list<KVAIRegion*>& GetPendingRegions() const { return m_pendingRegions; }
    float GetLastObjectPOITime() const { return m_lastObjectPOITime; }
    // Whether re-planning is worth its cost: an object point was added after time, or a live
    // brigade of the points changed after it.
    bool HasPOIChangesSince(float time) const;
    // The saved form of the goal's points and regions, appended to its
    // element: each point as "poi", then each held region as "region" in
    // ascending region id.
    void SavePOIs(RV3XMLTree& element) const;
    // Reads the element's "poi" children back as points under their saved
    // ids; its "region" children are not read (the kinds grow their regions
    // again from their seeds).
    void LoadPOIs(const RV3XMLTree& element, const KVAISavedLookups& lookups);
    // The base part of the goal's saved "aigoal" element: the "goaltype" and "faction" (its type
    // name) attributes, "scripttag", the points and the regions. The kinds add their own
    // fields after it.
    void SaveBase(RV3XMLTree& element) const;
    // Reads "scripttag" (kept when absent) and the points back under their saved ids.
    void LoadBase(const RV3XMLTree& element, const KVAISavedLookups& lookups);
    // The base part's fields, both ways; the lookups are given when reading.
    void VisitSavedBase(KVSavedFields& fields, const KVAISavedLookups* lookups);
    // The goal kinds a saved game can make, by goal-type key: a maker makes a goal of the kind
    // for the faction, which keeps it. The game's AI keeps the table (KVAISession::RegisterSavedKind).
    using SavedKindMaker = KVAIGoal* (*)(KVEntityFaction& faction);
    // A kind with fields of its own enters, besides its maker, how they are written after the
    // base part and read back after it (with the lookups the base part read through, for a kind
    // that reads goals of its own inside its element). Each is handed a goal of the key's type,
    // and leaves alone a goal that is not of its class.
    struct SavedKindFields {
        void (*save)(const KVAIGoal& goal, RV3XMLTree& element) = nullptr;
        void (*load)(KVAIGoal& goal, const RV3XMLTree& element, const KVAISavedLookups& lookups) = nullptr;
    };
    // The session the goal plans in, as the game handed it to its AI; null without one.
    KVWorldContext* GetWorld() const;

    int32_t GetId() const { return m_id; }
    KVEntityFaction* GetFaction() const { return m_faction; }
    KVAIPlanManager* GetPlanManager() const { return m_planManager; }
    // The game's AI, the faction's when the goal was made.
    KVAISession& AI() const { return *m_ai; }
    // Whether the goal is its AI's debug goal.
    bool IsDebugged() const;
    const GoalRef& GetSelf() const { return m_self; }
    bool IsFinished() const { return m_finished; }
    const std::wstring& GetScriptTag() const { return m_scriptTag; }
    void SetScriptTag(const std::wstring& tag) { m_scriptTag = tag; }

    // The next plan's number within the goal (the plan's constructor takes it).
    int32_t NextPlanNumber() { return ++m_planCounter; }
    std::list<PlanRef>& GetPendingPlans() { return m_pendingPlans; }
    std::list<PlanRef>& GetImplementedPlans() { return m_implementedPlans; }
    ScoredPlans& GetScoredPlans() { return m_scoredPlans; }
    std::list<TaskForceRef>& GetReinforcements() { return m_reinforcements; }
    // The land forces of the live reinforcements, summed against the global threat table.
    void GetReinforcementForce(KVAIForceDesc& out) const;
    // The brigades of the live reinforcements' water lists that move on water, whether under
    // way or waiting.
    int CountMovingReinforcements() const;

    // Each debug operation appends labels at *labels and segments (two
    // vertices each) at *lines, advances both cursors and both counts, and
    // stays within room: the labels and segments the layer's stores still
    // take when it is called.
    //
    // The goal's own lines; a goal that has none adds nothing.
    virtual void DrawDebug(KVDebugLabel*& labels, uint32_t& labelCount, KVDebugLineVertex*& lines,
                           uint32_t& segmentCount, KVDebugRoom room) {}
    // Each point of interest in the camera's view (within 2 of it): "POI:<id> (<object ID or
    // 0>)" 1 above the ground (a point inside a container a quarter higher for each object
    // listed before it there, and a quarter more), and a label for each of its land and
    // water routes to a live target that is straight ("RT:<target> <length> (St)"), a region
    // route ("... <cost> (Pa)", each with a line to it) or a found path ("... <length> (Mv
    // <search serial>)", a line per leg), 1.5 along the route's start. Nothing without a
    // session or a view of it.
    virtual void GetDebugLabels(KVDebugLabel*& labels, uint32_t& labelCount, KVDebugLineVertex*& lines,
                                uint32_t& segmentCount, KVDebugRoom room);
    // "R:<region id>" a quarter above the centre of each watched map region in the camera's
    // view (within 10 of it).
    virtual void GetDebugRegionLabels(KVDebugLabel*& labels, uint32_t& labelCount, KVDebugLineVertex*& lines,
                                      uint32_t& segmentCount, KVDebugRoom room);
    // The labels and marks of the implemented plans, then of the scored ones, best first.
    virtual void DrawPlansDebug(KVDebugLabel*& labels, uint32_t& labelCount, KVDebugLineVertex*& lines,
                                uint32_t& segmentCount, KVDebugRoom room);

    // --- Influence (KVAIGoalInfluence.cpp) ---
    // The influence the object exerts at point, seen from the goal's faction,
    // with the object standing at objectPoint: a friendly brigade, city or
    // fort adds, an enemy one takes away, anything else is 0. A goal without
    // constants raises "AI constants not found. Cannot calculate ai combat
    // influence.".
    // With a step given, its own agents weigh nothing, nor a brigade that is
    // its target.
    float GetCombatInfluence(const KVAISubPlan* subPlan, const RV3Vector& point, KVCmdObject& object,
                             const RV3Vector& objectPoint) const;
    // The combat influence of the point's live object at point, from where its
    // move tracking places it; 0 for a dead object or one of the step's agents.
    float GetPOIInfluence(const KVAISubPlan* subPlan, const RV3Vector& point, const RV3Vector& direction,
                          const POIRef& poi, uintptr_t userValue);
    // What a group meets along path: evaluate is asked for each point with a
    // live object at each timeStep up to endTime while the group moves 4 a
    // unit of time and the objects follow their own paths; each point's sum
    // over time, divided by the time the loop stopped at, is added to *out.
    // A step not above 0 runs no step and adds nothing. Answers 1.
    using PathEvaluator = float (*)(KVAIGoal* goal, void* context, const RV3Vector& point, const RV3Vector& direction,
                                    const POIRef& poi, uintptr_t userValue);
    int EvaluatePathInfluence(float* out, const RV3Vector& startPoint, const RV3Vector& startDirection,
                              const RV3PathSegment* path, void* context, float endTime, float timeStep,
                              PathEvaluator evaluate, uintptr_t userValue);

    // What the task force whose agents act tells MakeTargetCommand.
    enum TargetFlags : uint32_t {
        kNotAllLandMelee = 0x01,     // not every land brigade a fit melee brigade, or none
        kNoLandFighters  = 0x02,     // no land brigade fights but catapults and ships
        kShips           = 0x08,     // the agents are ships
        kLowSupplies     = 0x20,     // supplies below half the capacity
    };
    // The order the agents give against target, or null when they have none
    // for it: "execute", "capture", "attack", "movesupplyrange" or "destruct"
    // by the target's kind and state and the flags (TargetFlags).
    std::unique_ptr<KVEntityCommand> MakeTargetCommand(const CmdObjectRef& target, uint32_t flags) const;

    // The combat goal of one task force, combatLink the caller's reference to it. Out of
    // combat a live combat goal gives the task force back to this goal and is cancelled;
    // in combat a live one is told the live brigades of enemies' live objects, in order, and
    // without one a new combat goal serving this one takes the task force over against them
    // (a dead task force raises as the combat goal's construction does).
    void CreateCombatGoals(GoalRef& combatLink, bool inCombat, const TaskForceRef& taskForceLink,
                           const std::list<POIRef>& enemies);

    // --- What targets are worth, recruiting for a role, contacts on a path (KVAIGoalEvaluation.cpp) ---
    // The tuning entries the evaluations read, by index of the kind's constants table.
    enum SharedConstant : int32_t {
        kWorkerValue = 13, kMigrantValue = 14, kOxcartValue = 15, kSurrenderedValue = 17, kRoutingValue = 18,
        kShrineValue = 19, kMineValue = 20, kFarmValue = 21, kOutpostValue = 22, kUndefendedCityValue = 23,
    };
    // What the step's live target object is worth to the goal when the step's command (of
    // commandKind) is given against it; margin is how far the goal's side is ahead (a shrine
    // whose reach the margin does not cover is worth a quarter). 0 without constants.
    float GetTargetValue(const KVAISubPlan& step, int commandKind, float margin) const;
    // What the step's target is worth as a source of supplies for the step's group: 0 to 10 by
    // the share of the group's capacity it can fill, a farm adding what it yields a day beyond
    // the group's need. 0 for a group that is full or eats nothing, and without constants.
    float GetSupplyValue(const KVAISubPlan& step) const;
    // Recruits in the live city home one brigade of the type of its faction that serves the
    // force role best among those its unpromised recruits can fill (the earlier of equals, never
    // one of role value 0; no ships, and phalangites and catapults only as the game allows);
    // empty when it recruits none.
    RV3PtrListIterTypes::tracked_iterator<KVBrigade> SelectBrigadeForRole(const CmdObjectRef& home, int role);
    // distance: the first whole distance along path at which the group comes within reach (and
    // the brigade's radius and 1) of a fighting enemy brigade other than the target; -1 when
    // there is none, or when the path reaches the target (within reach and its radius) first.
    // Answers 1.
    int FindPathContact(float& distance, const RV3PathSegment* path, float reach, const std::list<POIRef>& enemies,
                        const POIRef& target) const;
    // The city's contained ships that can carry troops and are free to: not dummies, in no
    // live task force, not held by a script.
    int CountMovingTroopCarriers(const KVCity& city) const;
    // The brigade's live task force is run by this goal (by id).
    bool IsBrigadeRunByGoal(const KVBrigade& brigade) const;
    // The point's live object is a brigade this goal runs.
    bool IsPOIRunByGoal(const POIRef& poi) const;

    // --- Reinforcements (KVAIGoalReinforcements.cpp) ---
    using BrigadeRef = RV3PtrListIterTypes::tracked_iterator<KVBrigade>;
    // How a request may find its brigades.
    enum ReinforcementFlags : uint32_t {
        kMayRecruit        = 0x01,  // recruit brigades for unmet roles, and ships to carry them
        kRecruitAtMostTwo  = 0x02,
        kNoGarrison        = 0x04,  // keep no garrison back in a home city
        kNeedsTransport    = 0x08,  // each brigade with a ship of the same home, listed before it
        kTakeAllThatFit    = 0x20,  // go on while any candidate fits, past the required force and the count
        kHomeOnly          = 0x40,  // a request looks in the home only
    };
    // Finds brigades for the needs, land ones (forceType 0) or ships (1), at most maxCount of
    // them (the last source taken may pass it): in the home (a city or fort of the goal, may be
    // empty) first, recruiting there when allowed and its stores feed the recruits, then in the
    // faction's free task forces, cities and forts. Each source found travels to the goal as a
    // reinforcement. True when a brigade was queued.
    bool RequestReinforcements(int forceType, const KVAINeeds& needs, uint32_t maxCount, const CmdObjectRef& home,
                               uint32_t flags);
    // The free land brigades of the home chosen for the needs, a city's garrison kept back, and
    // its recruits when allowed. Empty when nothing is required.
    KVAIForceSelection FindMostNeededRole(const CmdObjectRef& home, const KVAINeeds& needs, uint32_t maxCount,
                                          uint32_t flags);
    // A free troop ship of the home, none of exclude: an empty one, one loaded by another
    // goal's task force as it is, or one unloaded into the home; else a ship the home city
    // recruits when allowed and affordable; empty for none.
    BrigadeRef FindFreeBrigade(const CmdObjectRef& home, const std::list<BrigadeRef>& exclude, bool allowRecruit);
    // A task force of the selection's brigades (each under its role) that travels to this goal.
    // An empty selection raises "Error adding reinforcement. Brigade list is empty.".
    void AddReinforcement(const KVAIForceSelection& selection);
    // The housekeeping of every update: implemented plans no longer under way pruned (every 0.2
    // days while nothing is pending), and each reinforcement waited for, escorted, delivered
    // within 10 of the reinforcement target, or released. 1.
    int UpdateReinforcements();
    // Halts and deletes the implemented plans that are no longer under way.
    void PruneImplementedPlans();
    // Moves the pending plans that are scored or failed to the scored ones; a score that is not
    // a number ranks as failed. True while some plan is still pending.
    bool RankPendingPlans();
    // The arrived task force's brigades join this goal under their roles; the task force is
    // released. Nothing unless this goal (or one that leads to it) runs the task force.
    virtual void DeliverReinforcement(const TaskForceRef& taskForce);
    // The candidates join the agents: a general on an agent stays there, one on another brigade
    // leaves it; each joins the agent it helps most by its skills over distance, or becomes an
    // agent of its own. candidates ends empty.
    void MergeIntoAgents(std::list<BrigadeRef>& agents, std::list<BrigadeRef>& candidates);
    // The score of a reinforcement candidate (lower is taken first): 1 for every kind.
    virtual float GetThreatScale(const KVAIForceSelection& selection, const KVAINeeds& needs) const { return 1.0f; }
    // Where the goal's reinforcements travel to; none by default.
    virtual POIRef GetReinforcementTarget() { return POIRef(); }

    // --- Groups (KVAIGoalGroups.cpp) ---
    // The point that will front the agents (out gets it too): front when live; a single agent;
    // else the city, fort or ship all of them are in, the leader of their one group, the position
    // when its region suits them, or the first agent's place that does. Raises for no agents, a
    // dead or non-brigade agent, and when no place suits.
    POIRef PreviewGroup(POIRef& out, const std::list<POIRef>& agents, const RV3Vector& position, const POIRef& front);
    // Forms the group behind front and answers its leader's point (out gets it too): the agents
    // fitted under a front brigade, a dummy leader's layout or a siege row, or behind a new dummy
    // leader at the front's place. Empty when it cannot be formed. A real front brigade given
    // others raises "Error implementing AI group. Non-dummy leader ...", a blocked place for the
    // new leader "Can't place AI group. Given position is blocked. (x, y)".
    POIRef ImplementGroup(POIRef& out, const POIRef& front, const std::list<POIRef>& agents, float spacing);
    // Forms each step's group and gives its leader the step's command with the route found for
    // it; a step joining another goal moves its brigades into that goal's task force instead.
    // 1 when done (the plan is then implemented, unless it joined), 0 at a step whose target,
    // front or front brigade is gone.
    virtual int ImplementPlan(const PlanRef& plan);

    // --- Plan makers (KVAIGoalPlanMakers.cpp) ---
    // Each builds a plan of one shape for the task force, queues it with the plan manager (the
    // scoring function weighs it) and answers 1, or 2 when the plan cannot be made. Flag 0x08
    // selects the water side; flag 0x10 lets a siege skip its approach.
    using PlanScore = int32_t (*)(KVAIPlan* plan);
    static constexpr uint32_t kPlanWater = 0x08, kPlanNoApproach = 0x10;
    // One step: the side's front and agents given the order the target calls for (asked with
    // kLowSupplies while the task force holds less than half its room). Raises "Taskforce is
    // invalid. Cannot make non-combat plan." and "Cannot make non-combat plan. Leader is not
    // valid. Force Type: %d".
    int MakeNonCombatPlan(const TaskForceRef& taskForce, const POIRef& target, uint32_t flags, PlanScore score);
    // A step for each land agent not yet aboard: into the free ship of its place, else the
    // nearest; a general shares its ship. 1 when every one got a ship.
    int MakeBoardingPlan(const TaskForceRef& taskForce, int32_t unused, PlanScore score, int32_t planType);
    // Into the target: the whole group while it is farther than 10, else a step for each agent
    // not yet inside. Always 1; the plan is queued even when empty.
    int MakeEnterPlan(PlanRef& out, const TaskForceRef& taskForce, const POIRef& target, uint32_t flags, PlanScore score,
                      int32_t planType);
    // A step for each ship to a landing place on the shore of the land region. 2 without ships
    // or places; raises "Error making landing plans. Number of positions doesn't match the
    // number of brigade pois." when they do not pair up.
    int MakeLandingPlans(const TaskForceRef& taskForce, const RV3Vector& landingPoint, KVPathRegion* landRegion,
                         int32_t unused, PlanScore score, int32_t planType);
    // To the target city's land siege line: first near it along the route (0 while the route is
    // searched), then the brigades that fit the line by role, and catapults shooting with a siege.
    int MakeSiegePlans(PlanRef& out, const TaskForceRef& taskForce, const POIRef& target, const std::string& commandName,
                       uint32_t flags, PlanScore score, int32_t planType);

    // --- Plans at work (KVAIGoalPlans.cpp) ---
    // A live object that can act: not a brigade, or a brigade neither routing
    // nor surrendered that has units.
    virtual bool IsUsableAgent(const POIRef& poi);
    // Some step's front brigade already carries out that step's order: the
    // same command kind at the same live object, or at a point no farther than 0.1.
    virtual bool IsPlanUnderway(const PlanRef& plan);
    // Stops the front brigades of the plan's steps that this goal's own task
    // forces hold; brigades another goal runs are left alone.
    virtual void HaltPlan(KVAIPlan* plan);

    // --- The tuning tables of the globals file (KVAIConstants.h) ---
    // One "aiconst" entry to its kind's reader; an unknown kind raises
    // "Unknown ai goal type: %s".
    static void LoadGoalConstants(KVAIConstants& tables, RV3ConfigNode& node);
    // Entries 0 to 23 of table from node's children; length is the table's.
    static void LoadSharedConstants(RV3ConfigNode& node, float* table, int32_t length);
    // A ten-entry threat table from node's "brigadethreatperunit" children.
    static void LoadBrigadeThreatTable(RV3ConfigNode& node, float* table);

protected:
    int32_t                 m_planCounter = 0;
    std::list<KVAIRegion*>  m_pendingRegions;  // owned
    // The regions of m_pendingRegions, each once: asked of every neighbour the search meets,
    // which walking a long frontier's list made the dearest step of a large map's search.
    std::unordered_set<const KVPathRegion*> m_pendingRegionSet;
    int32_t                 m_id = 0;
    GoalRef                 m_self;
    std::wstring            m_scriptTag;
    KVAIPlanManager*        m_planManager = nullptr;  // not owned
    KVEntityFaction*        m_faction = nullptr;      // not owned; never null
    KVAISession*            m_ai = nullptr;           // not owned; never null
    bool                    m_finished = false;
    RV3PtrList<KVAIPointOfInterest>      m_pois;
    std::unordered_map<uint32_t, POIRef> m_objectIndex;
    uint64_t                             m_poiChanges = 0;
    uint64_t                             m_poiListChanges = 0;
    KVAIPointOfInterest*                 m_walkPOI = nullptr;  // in m_pois, or null
    std::vector<POIObject>               m_poiObjects;
    bool                                 m_poiObjectGaps = false;  // an entry before the last is empty
    float                   m_lastObjectPOITime = 0.0f;
    std::list<TaskForceRef> m_reinforcements;
    std::unordered_map<KVPathRegion*, KVAIRegion*> m_regions;  // owned records
    std::list<PlanRef>      m_implementedPlans;
    std::list<PlanRef>      m_pendingPlans;
    ScoredPlans             m_scoredPlans;
    float                   m_lastImplementedTime = 0.0f;
    float                   m_lastPlanPruneTime = 0.0f;
};

// The threat of the live brigades held by holder, against table: a holder with less than 10
// supplies counts the brigades that eat at a third of their threat.
float GetContainedThreat(const KVCmdObject& holder, const float* table);
