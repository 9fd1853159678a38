#pragma once
// SIGINT and SIGTERM as the person's request to quit. The first of them asks
// the program to quit the way closing its window does: the next message any
// window hands out is WM_CLOSE, so the program shuts down in order and
// writes what it keeps. A second one ends the process at once, by the
// signal's default action, for a program that no longer takes messages.

namespace plat {

// Installs the handlers of SIGINT and SIGTERM. Safe to call again.
void InstallQuitSignalHandlers();
// True once after a quit was asked for: the caller hands out WM_CLOSE.
bool TakeQuitRequest();
// Whether a quit was asked for and not taken yet.
bool QuitRequestPending();
// What the first quit signal does, for tests that send none.
void RequestQuit();

}  // namespace plat
