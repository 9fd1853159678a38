#pragma once
// The end of every script log: keeps the last lines (as many as the
// console's scrollback size) for the developer console, which takes the lines
// it has not shown yet whenever one arrives while it is open.

#include <list>
#include <string>

#include "rv3/script/RV3LogBufLine.h"

class RV3ScriptHost;

class RV3LogBufConsole : public RV3LogBufLine {
public:
    // The host (not owned) is asked for the game and the console window.
    explicit RV3LogBufConsole(RV3ScriptHost* app);

    // Shows the lines the open console window has not taken yet; nothing
    // while there is no game object or no console window.
    void UpdateConsoleWindow();

    const std::list<std::wstring>& GetLines() const { return lines; }
    int GetNewLineCount() const { return newLineCount; }
    void SetNewLineCount(int count) { newLineCount = count; }

protected:
    int OutputLine() override;

private:
    RV3ScriptHost*          app;               // not owned
    std::list<std::wstring> lines;             // oldest first
    int                     newLineCount = 0;  // stored since a console window last took them
};
