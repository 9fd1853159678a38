#include "platform/QuitSignals.h"

#include <signal.h>

#include <atomic>

namespace plat {

namespace {

constexpr int kQuitSignals[] = {SIGINT, SIGTERM};

// Lock-free, so the handler may touch it.
std::atomic<bool> gPending{false};
static_assert(std::atomic<bool>::is_always_lock_free);

void SetAction(int signal, void (*handler)(int)) {
    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    ::sigaction(signal, &action, nullptr);
}

// Only async-signal-safe calls: the flag, then the default actions back, so
// that the next quit signal ends the process whatever it is doing.
void OnQuitSignal(int) {
    gPending.store(true);
    for (int signal : kQuitSignals) SetAction(signal, SIG_DFL);
}

}  // namespace

void InstallQuitSignalHandlers() {
    for (int signal : kQuitSignals) SetAction(signal, OnQuitSignal);
}

bool TakeQuitRequest() { return gPending.exchange(false); }

bool QuitRequestPending() { return gPending.load(); }

void RequestQuit() { gPending.store(true); }

}  // namespace plat
