#pragma once
// What a faction's think asks of the AI, which knows the kinds of the goals
// the faction holds: that its goals be updated (the finished ones deleted),
// a goal for a task force that has none, idle brigades joined in a task
// force, a settled migrant forgotten by the goal that spawned it, migrants
// ordered at a spawn point of that goal, and the goal of a routing brigade with
// what its rout reads of the goals (where it rallies, where its men go home). The AI
// implements it (KVAIFactionThink); whoever makes a faction hands it one.

#include <cstdint>
#include <list>
#include <string>

#include "rv3/core/RV3PtrList.h"
#include "game/world/KVCmdObject.h"
#include "rv3/core/RV3Vector.h"

class KVBrigade;
class KVCmdObject;
class KVEntityFaction;
class KVFactionTaskForce;

class KVFactionAI {
public:
    // Walks the faction's goals from the head: a finished goal is deleted,
    // every other one is updated with the elapsed seconds.
    virtual void UpdateGoals(KVEntityFaction& faction, float seconds) = 0;
    // Gives the faction's goal-less task force a goal of its own; false
    // when the AI has no goal for it, and the task force stays as it is.
    virtual bool GiveGoal(KVEntityFaction& faction, KVFactionTaskForce& taskForce) = 0;
    // Makes the brigades, in list order, one new untagged task force of the faction at (x, y).
    virtual void FormTaskForce(KVEntityFaction& faction, const std::list<KVBrigade*>& brigades, float x, float y) = 0;
    // The migrant brigade of that object ID settled in a city: the faction's migrant goal, when it
    // has one, no longer counts it and does not replace it.
    virtual void ForgetMigrant(KVEntityFaction& faction, uint32_t brigadeId) = 0;
    // Quest rewards order migrants from the faction's migrant goal: count more at its spawn point
    // of that script tag. Raises "Spawn migrant goal not found in faction." when the faction has
    // no goal of the migrant kind, "Spawn migrant goal not valid in faction." when that goal is no
    // migrant goal, and the goal's own error for a tag none of its points has.
    virtual void AddMigrants(KVEntityFaction& faction, const std::wstring& tag, uint32_t count) = 0;
    // Where the migrant goal's spawn point of that tag stands; false when it has no such point.
    // The two goal errors as AddMigrants raises them.
    virtual bool FindMigrantSpawnPoint(KVEntityFaction& faction, const std::wstring& tag, RV3Vector& pos) = 0;
    using CmdObjectRef = RV3PtrListIterTypes::tracked_iterator<KVCmdObject>;
    // The routing brigade (of this faction) gets its rout goal: parentBrigade is the object ID of
    // the brigade its units broke from, home that brigade's home, rally the force base it rallies
    // at; either may be empty.
    virtual void MakeRoutGoal(KVEntityFaction& faction, KVBrigade& routing, uint32_t parentBrigade,
                              const CmdObjectRef& home, const CmdObjectRef& rally) = 0;
    // Where a brigade of the task force rallies when it routs: the force base of the goal that runs
    // the task force (of the goal a combat goal serves); empty without one.
    virtual CmdObjectRef GetRallyObject(const KVFactionTaskForce& taskForce) = 0;
    // The object ID of the brigade whose units the task force's rout goal runs; 0 when its goal is
    // no rout goal.
    virtual uint32_t GetRoutParent(const KVFactionTaskForce& taskForce) = 0;
    // The faction's defense manager and the targets it keeps records for. Cities and buildings
    // add themselves as the AI takes them over and release themselves as it lets them go; the
    // faction asks whether an object is a target, and what its managed cities are worth to it
    // (the sum of each live city's value times its AI weight, a point of a city that has no
    // record yet given one). Without a defense manager nothing is added or released, no object
    // is a target and the cities are worth 0.
    virtual void AddDefenseTarget(KVEntityFaction& faction, const KVCmdObject::Ref& object) = 0;
    virtual void ReleaseDefenseTarget(KVEntityFaction& faction, uint32_t objectId) = 0;
    virtual bool IsDefenseTarget(const KVEntityFaction& faction, uint32_t objectId) = 0;
    virtual float GetManagedCityValue(KVEntityFaction& faction) = 0;

protected:
    KVFactionAI() = default;
    KVFactionAI(const KVFactionAI&) = default;
    KVFactionAI& operator=(const KVFactionAI&) = default;
    ~KVFactionAI() = default;
};
