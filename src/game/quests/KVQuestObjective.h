#pragma once
// A quest objective: a goal of the campaign made of tasks. Map regions list
// the objectives that their discovery starts; the objective's definition,
// tasks, scripts and pillar come with the quests.

class KVQuestObjective {
public:
    virtual ~KVQuestObjective();

    // Whether the objective has been discovered (its saved discover state is not 0).
    virtual bool IsDiscovered() const = 0;
    // Starts the objective unless it is discovered already.
    virtual void Start() = 0;
};
