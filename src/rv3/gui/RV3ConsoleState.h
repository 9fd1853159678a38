#pragma once
// The developer console's memory, shared by every console window that ever
// opens and by the console log: the typed lines and the limits of the
// history and of the kept output. One per process, made on first use.

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>

class RV3ConsoleState {
public:
    // The process's console state, built with the defaults on the first call.
    static RV3ConsoleState& Get();

    std::deque<std::wstring> history;          // confirmed or saved input lines, oldest first
    std::size_t              historyPos = 0;   // the entry shown while browsing; history.size() when not
    uint32_t                 historySize = 20;        // most lines kept in history
    uint32_t                 scrollbackSize = 200;    // most output lines kept by the log and the output page
};
