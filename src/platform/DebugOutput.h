#pragma once
// The debugger output of the platform: diagnostics nobody has to read. Text
// goes to stderr as UTF-8, or is appended to the file named by the
// environment variable KESTRION_DEBUG_LOG, or, under the null backend
// (KESTRION_BACKEND=null), is kept in memory for tests to inspect. The choice
// is made once per process; tests may switch capture on and off explicitly.
// Writing never fails visibly and is safe from any thread.

#include <string>
#include <vector>

namespace plat {

// Sends UTF-8 text as it is; nothing is added (callers end their lines).
void DebugOutput(const std::string& utf8Text);
// Sends wide text (UTF-16 code units) as UTF-8 in the engine's stored form.
void DebugOutput(const std::wstring& text);

// Whether the output goes to stderr (no log file named, no capture), so that
// a line the person must see is not written there twice.
bool DebugOutputIsStderr();

// Keeps later output in memory (true), or goes back to what the environment
// chooses now (false).
void CaptureDebugOutput(bool capture);
// The texts captured so far, one per call, oldest first.
std::vector<std::string> CapturedDebugOutput();
// Forgets the captured texts.
void ClearCapturedDebugOutput();

}  // namespace plat
