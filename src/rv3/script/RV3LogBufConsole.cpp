#include "rv3/script/RV3LogBufConsole.h"

#include "rv3/gui/RV3ConsoleWindow.h"
#include "rv3/gui/RV3RootWindow.h"
#include "rv3/script/RV3ConsoleState.h"
#include "rv3/script/RV3ScriptHost.h"

RV3LogBufConsole::RV3LogBufConsole(RV3ScriptHost* app) : app(app) {}

int RV3LogBufConsole::OutputLine() {
    lines.push_back(line);
    ++newLineCount;
    // Read afresh: "setscrollback" may have changed it since the last line.
    const uint32_t limit = RV3ConsoleState::Get().scrollbackSize;
    while (lines.size() > limit) lines.pop_front();
    UpdateConsoleWindow();
    return 0;
}

void RV3LogBufConsole::UpdateConsoleWindow() {
    if (!app || !app->HasGame()) return;
    RV3RootWindow* root = app->GetRootWindow();
    if (!root) return;
    RV3EntityGUIWindow* console = root->FindChildByClass(typeid(RV3ConsoleWindow), false);
    if (!console) return;
    // Copying the lines into the console's output page comes with the console window.
}
