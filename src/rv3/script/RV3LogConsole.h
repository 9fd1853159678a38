#pragma once
// The console's log stream: every line written to it is kept for the
// developer console (RV3LogBufConsole).

#include <ostream>

#include "rv3/script/RV3LogBufConsole.h"

class RV3LogConsole : public std::wostream {
public:
    // The host (not owned) is asked for the game and the console window.
    explicit RV3LogConsole(RV3ScriptHost* app);

    RV3LogBufConsole& GetBuffer() { return m_buffer; }

private:
    RV3LogBufConsole m_buffer;
};
