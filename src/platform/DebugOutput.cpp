/*
 * Routes each diagnostic text to one of three sinks, picked from the environment on first use. One
 * shared state holds the choice, the log path and the captured texts; its mutex is held through
 * the whole write, so texts sent here from different threads do not mix. The wide overload
 * converts its text and goes through the narrow one.
 */
#include "platform/DebugOutput.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <mutex>

#include "base/RV3UTF8.h"

namespace plat {
namespace {

enum class Sink { Stderr, File, Capture };

// A headless run captures too, so the kept texts are bounded: the oldest go
// first once the limit is reached.
constexpr std::size_t kMaxCapturedTexts = 4096;

struct DebugState {
    std::mutex mutex;
    bool chosen = false;
    Sink sink = Sink::Stderr;
    std::string logPath;
    std::deque<std::string> captured;
};

DebugState& State() {
    static DebugState state;
    return state;
}

// The caller holds the state's mutex. A named log file wins over the null backend, and an empty
// KESTRION_DEBUG_LOG counts as unset.
void ChooseFromEnvironment(DebugState& state) {
    if (state.chosen) return;
    state.chosen = true;
    const char* log = std::getenv("KESTRION_DEBUG_LOG");
    const char* backend = std::getenv("KESTRION_BACKEND");
    if (log && *log) {
        state.sink = Sink::File;
        state.logPath = log;
    } else if (backend && std::strcmp(backend, "null") == 0) {
        state.sink = Sink::Capture;
    } else {
        state.sink = Sink::Stderr;
    }
}

void WriteTo(std::FILE* file, const std::string& text) {
    std::fwrite(text.data(), 1, text.size(), file);
    // Flushed at once, so the text has left the stdio buffer even if the process dies right after.
    std::fflush(file);
}

}  // namespace

void DebugOutput(const std::string& utf8Text) {
    DebugState& state = State();
    std::lock_guard lock(state.mutex);
    ChooseFromEnvironment(state);
    switch (state.sink) {
        case Sink::Capture:
            if (state.captured.size() == kMaxCapturedTexts) state.captured.pop_front();
            state.captured.push_back(utf8Text);
            break;
        case Sink::File:
            // Opened afresh for each text, in append mode so earlier content stays. When the file
            // cannot be opened, the text is dropped silently.
            if (std::FILE* file = std::fopen(state.logPath.c_str(), "ab")) {
                WriteTo(file, utf8Text);
                std::fclose(file);
            }
            break;
        case Sink::Stderr:
            WriteTo(stderr, utf8Text);
            break;
    }
}

// The stored form, which the engine's narrow texts given to the other overload
// are in too: the same text gives the same bytes whichever way it comes.
void DebugOutput(const std::wstring& text) { DebugOutput(RV3StoredUTF8(text)); }

bool DebugOutputIsStderr() {
    DebugState& state = State();
    std::lock_guard lock(state.mutex);
    ChooseFromEnvironment(state);
    return state.sink == Sink::Stderr;
}

void CaptureDebugOutput(bool capture) {
    DebugState& state = State();
    std::lock_guard lock(state.mutex);
    // Clearing the flag makes the environment be read again, which is how false undoes an earlier
    // capture. Texts already captured stay until they are cleared.
    state.chosen = false;
    ChooseFromEnvironment(state);
    if (capture) state.sink = Sink::Capture;
}

std::vector<std::string> CapturedDebugOutput() {
    DebugState& state = State();
    std::lock_guard lock(state.mutex);
    // Copied while the lock is held, so the caller can walk the result as other threads go on
    // writing.
    return {state.captured.begin(), state.captured.end()};
}

void ClearCapturedDebugOutput() {
    DebugState& state = State();
    std::lock_guard lock(state.mutex);
    state.captured.clear();
}

}  // namespace plat
