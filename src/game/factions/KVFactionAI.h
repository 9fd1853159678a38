#pragma once
// What a faction's think asks of the AI, which knows the kinds of the goals
// the faction holds: that its goals be updated (the finished ones deleted),
// a goal for a task force that has none, and idle brigades joined in a
// task force. The AI implements it
// (KVAIFactionThink); whoever makes a faction hands it one.

#include <list>

class KVBrigade;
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

protected:
    KVFactionAI() = default;
    KVFactionAI(const KVFactionAI&) = default;
    KVFactionAI& operator=(const KVFactionAI&) = default;
    ~KVFactionAI() = default;
};
