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
class KVEntityFaction;
class RV3XMLTree;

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
    // The goal takes the task force; the fronts and agents start afresh.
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

    // The summed threat of the side's brigades against the table, their groups left out.
    float GetThreat(const float* table, int side) const;
    // The side's brigades by their roles there, against the table (defined with the AI's
    // force descriptors).
    KVAIForceDesc GetForceDesc(const float* table, int side) const;

private:
    static std::size_t Side(int side) { return side == kWater ? 1 : 0; }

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
