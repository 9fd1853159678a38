#pragma once
// The saved state of one quest objective, matched to its objective by name
// when the quest manager links the quests. The manager's list holds the
// records by value and never moves them, so an objective keeps a pointer to
// its own.

#include <cstdint>
#include <string>

class KVQuestObjectiveData {
public:
    // "false", "true", "onload": a scenario marks with OnLoad the objectives
    // that start as soon as it is read; linking turns it into Discovered.
    enum DiscoverState : int32_t { Undiscovered = 0, Discovered = 1, OnLoad = 2 };

    std::wstring  name;
    DiscoverState discovered = Undiscovered;
    float         completedFraction = 0.0f;  // complete tasks / tasks; not saved
};
