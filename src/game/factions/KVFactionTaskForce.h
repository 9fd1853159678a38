#pragma once
// A group of one faction's brigades that acts together under one AI goal at
// a time: the land brigades and the ships that carry or escort them. The
// faction's task-force list owns it (its link deletes it); the constructor
// puts it there. A brigade is in at most one task force and holds a tracked
// reference to it; a brigade that dies stays in the lists as an empty
// reference, which every operation passes over.
//
// What involves its goal (AddBrigade, SetGoal) reads the goal, so the AI
// defines it (ai/KVFactionTaskForceGoal.cpp), as it does the faction's goal
// lookups.

#include <array>
#include <cstdint>
#include <functional>
#include <list>
#include <map>
#include <string>

#include "rv3/core/RV3PtrList.h"
#include "rv3/core/RV3Vector.h"

class KVAIForceDesc;
class KVAIGoal;
class KVAIPointOfInterest;
class KVBrigade;
class KVCmdObject;
class KVEntityFaction;
class RV3XMLTree;
class KVSavedFields;

class KVFactionTaskForce {
public:
    using Ref = RV3PtrListIterTypes::tracked_iterator<KVFactionTaskForce>;
    using BrigadeRef = RV3PtrListIterTypes::tracked_iterator<KVBrigade>;
    using GoalRef = RV3PtrListIterTypes::tracked_iterator<KVAIGoal>;
    using POIRef = RV3PtrListIterTypes::tracked_iterator<KVAIPointOfInterest>;
    // Brigades by descending score; equal scores keep the order they were ranked in.
    using Ranking = std::multimap<float, BrigadeRef, std::greater<float>>;
    using ScoreFunction = float (*)(void* context, float value, KVBrigade* brigade);
    static constexpr int kLand = 0, kWater = 1;

    // An empty task force at the end of the faction's list; its id and tag
    // are its maker's to set.
    explicit KVFactionTaskForce(KVEntityFaction* faction);
    KVFactionTaskForce(const KVFactionTaskForce&) = delete;
    KVFactionTaskForce& operator=(const KVFactionTaskForce&) = delete;
    // Gives its id back to the faction; its brigades are not told.
    ~KVFactionTaskForce();

    uint32_t GetId() const { return m_id; }
    void SetId(uint32_t id) { m_id = id; }
    KVEntityFaction* GetFaction() const { return m_faction; }
    const Ref& GetSelf() const { return m_self; }
    const std::wstring& GetScriptTag() const { return m_scriptTag; }
    void SetScriptTag(const std::wstring& tag) { m_scriptTag = tag; }
    bool IsScripted() const { return m_scripted; }
    void SetScripted(bool scripted) { m_scripted = scripted; }
    const GoalRef& GetGoal() const { return m_goal; }
    std::list<BrigadeRef>& GetBrigades(int side) { return m_brigades[Side(side)]; }
    const std::list<BrigadeRef>& GetBrigades(int side) const { return m_brigades[Side(side)]; }
    std::list<POIRef>& GetAgents(int side) { return m_agents[Side(side)]; }
    POIRef& GetFront(int side) { return m_fronts[Side(side)]; }
    const RV3Vector& GetPosition(int side) const { return m_positions[Side(side)]; }
    void SetPosition(int side, const RV3Vector& at) { m_positions[Side(side)] = at; }

    // The brigade leaves its task force and joins this one with the role, on
    // the side it moves on; the first brigade of a side sets its position.
    // A goal that runs the task force plans afresh.
    void AddBrigade(KVBrigade* brigade, int32_t role);
    // Takes the first live brigade with that ID out of the lists; false for
    // none. A brigade whose link names another task force raises "Error
    // removing brigade from taskforce. Brigade is in a different taskforce.".
    bool RemoveBrigade(uint32_t brigadeId);
    // Takes the agent of the live object with that ID out of the agent lists (land first),
    // the first one only.
    void RemoveAgent(uint32_t objectId);
    // Drops every agent whose point of interest or whose object is gone; true when one went.
    bool PruneAgents();
    // The goal takes the task force; the fronts start afresh and the goal makes an agent for
    // each live brigade, side by side in list order.
    void SetGoal(const GoalRef& goal);
    // The goal gives it up: fronts and agents emptied, and, while the goal
    // lives, every brigade stopped.
    void ReleaseFromGoal();
    // Every ship stands on a shore region, at its move target and within 10
    // of the point; true without ships. A brigade of the water list that is
    // no ship raises "Ship is not a ship.".
    bool AreShipsReady(const RV3Vector& point) const;
    // Scores every live brigade of the side into the ranking.
    void RankBrigades(int side, Ranking& ranking, ScoreFunction score, void* context, float value) const;

    // The saved form ("aitaskforce"): its id and faction as attributes, then
    // "scripttag", "scripted", a "brigadeid" per live brigade (land first),
    // "pos" and "waterpos".
    void Save(RV3XMLTree& element) const;
    // Reads what Save writes into a task force just made for its faction:
    // the id taken from the faction's pool ("Faction id collision"), each
    // brigade found by its ID ("Taskforce brigade not found." for none, a
    // brigade already in a task force refused). Agents are not made: the goal
    // that loads with it sets itself as its goal.
    using BrigadeLookup = std::function<BrigadeRef(uint32_t id)>;
    void Load(const RV3XMLTree& element, const BrigadeLookup& findBrigade);
    // The elements after the attributes, one list for both ways; reading finds the brigades
    // through the lookup.
    void VisitSavedFields(KVSavedFields& fields, const BrigadeLookup* findBrigade);

    // The summed threat of the side's brigades against the table, their groups left out.
    float GetThreat(const float* table, int side) const;
    // The summed threat of the land brigades that fight (combatants, never slaves), against the
    // game's own threat table.
    float GetCombatStrength() const;
    // The side's brigades by their roles there, against the table (defined with the AI's
    // force descriptors).
    KVAIForceDesc GetForceDesc(const float* table, int side) const;

    // The queries over the brigades. A side argument `which` is 0 the land list, 1 the water
    // list, 3 both (land first), anything else neither; dead entries are passed over.
    static constexpr int kBoth = 3;
    // The side's position: the average of its agents' live brigades, (0, 0) without one
    // (defined with the AI, which reads the points).
    void UpdatePositions(int which);
    // The smallest squared distance from a brigade's group position; 8999999488 for none.
    float GetNearestDistanceSq(const RV3Vector& point, int which) const;
    bool ContainsBrigade(uint32_t objectId) const;
    // The land brigades that fight: their daily siege damage summed.
    float GetLandSiegeDamage() const;
    bool HasLandFighterNotCatapult() const;
    bool HasLandWorkerOrSlave() const;
    uint32_t CountLandWorkerOrSlaveUnits() const;
    // A land brigade with melee attack, neither routing, surrendered nor held as slaves.
    bool HasLandMelee() const;
    // Every land entry such a live brigade, and at least one entry.
    bool AreAllLandMelee() const;
    bool HasLandMissile() const;
    bool HasLandFighterNotShipOrCatapult() const;
    // A land brigade without a subclass, a worker or a slave.
    bool HasLandNonCombatant() const;
    // The brigades' three lowest unit condition values against level.
    bool IsAnyBrigadeAboveFirstLevel(int which, float level) const;
    bool IsAnyBrigadeOutsideRange(int which, float level) const;
    bool IsAnyBrigadeBelowSecondLevel(int which, float level) const;
    bool IsAnyBrigadeBelowThirdLevel(int which, float level) const;
    // The supplies the brigades of both lists carry.
    float GetTotalSupplies() const;
    float GetSupplyCapacity(int which) const;
    // The land brigades that eat: units times a man's daily food with the flags
    // (KVBrigade::GetUnitSupplyConsumption).
    float GetLandDailySupplyNeed(int32_t flags) const;
    bool IsAnyLandConsumerOutOfSupply() const;
    // Days the land brigades' supplies last, with the stores of the ships that carry the
    // eaters; 1000 when they need nothing (or there are none).
    float GetLandSupplyDays(int32_t flags) const;
    // Every brigade looked at is inside something, all in the same outermost container (that
    // one when given); false when none is looked at.
    bool AreAllInOneContainer(const KVCmdObject* container, int which) const;
    // Every land brigade rides on a ship of this task force; true without land brigades.
    bool AreLandBrigadesAboardOwnShips() const;
    // The slowest walk of the side's brigades that are not dummies, from 1000 down.
    float GetSlowestWalkSpeed(int side) const;
    // The land brigades that are not dummies against the morale level: all of them (true for
    // none) or any of them.
    bool MoraleTest(float level, bool all) const;
    // The group leader every brigade of the side (or its outermost container) shares; null
    // when they differ, one is no brigade, or the side is empty.
    KVBrigade* GetCommonLeader(int side) const;
    // A land brigade's group leader leads a siege of the object with that ID.
    bool IsBesieging(uint32_t objectId) const;
    // 0 as soon as a brigade has no units, or lacks men it could recruit where it stands
    // (supplied, no recruits pending); else 1, or 2 when no brigade was looked at.
    int32_t GetReinforcementState() const;
    // A brigade's attacker contacts, or its target contacts, hold the object ID.
    bool HasBrigadeWithKey(uint32_t key, int which) const;
    bool HasBrigadeWithKey2(uint32_t key, int which) const;

    // How the agents' objects are read: the goal that makes them says, as it knows the points.
    using AgentObjectFunction = uint32_t (*)(const POIRef& agent);

private:
    static std::size_t Side(int side) { return side == kWater ? 1 : 0; }
    // Calls visit on each live brigade of the lists which selects until visit answers true;
    // true when it did.
    template <typename Visit>
    bool AnyBrigade(int which, Visit visit) const;
    std::vector<uint32_t> KeptBrigadeIds() const;
    void LoadBrigadeIds(const std::vector<uint32_t>& brigadeIds, const BrigadeLookup& findBrigade);

    // The object ID of an agent's live object, 0 when it is dead; set by whoever makes agents.
    AgentObjectFunction              m_agentObject = nullptr;

    uint32_t                         m_id = 0;
    KVEntityFaction*                 m_faction;  // not owned
    Ref                              m_self;
    std::wstring                     m_scriptTag;
    bool                             m_scripted = false;
    GoalRef                          m_goal;
    std::array<std::list<BrigadeRef>, 2> m_brigades;
    std::array<std::list<POIRef>, 2>     m_agents;
    std::array<POIRef, 2>            m_fronts;
    std::array<RV3Vector, 2>         m_positions{};
};
