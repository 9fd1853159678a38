#pragma once
// The saved state of one quest task, matched by the task's own name (not
// qualified by its objective, so equally named tasks of two objectives share
// one). The quest manager's list holds the records by value and never moves
// them, so a task keeps a pointer to its own.

#include <string>

class KVQuestTaskData {
public:
    std::wstring name;
    bool         tracked = false;    // the tracker shows the task
    bool         discovered = true;  // the player knows of it; undiscovered tasks' subtasks ignore events
};
