#pragma once
// Opening a web address in the user's browser, a document in its viewer,
// and starting a program. Only http:// and https://
// addresses are opened (the scheme in any ASCII case); anything else, a file
// or a program path among them, is refused and nothing starts. The real
// backend starts xdg-open with the address as its one argument, without a
// shell and without waiting for it; the null backend records each address it
// would have opened. KESTRION_REAL_STARTS=1 has the null backend start
// programs for real (a headless run of the launcher's self-update).

#include <string>
#include <vector>

namespace plat {

// Opens url; false when the address was refused or could not be handed on.
bool ShellOpen(const std::string& url);

// Starts the program at `program` (a path, never looked up on the search
// path) with `arguments` as its argument list, argument zero first, in the
// same way: no shell, not waited for. An empty program starts nothing.
// False when nothing started.
bool StartProcess(const std::string& program, const std::vector<std::string>& arguments);
// Hands an existing regular file to xdg-open, the user's viewer for its
// kind; false for anything else or when it could not be handed on.
bool OpenDocument(const std::string& path);

// What StartProcess was asked to start under the null backend.
struct StartedProcess {
    std::string              program;
    std::vector<std::string> arguments;
};

// True for the addresses ShellOpen accepts.
bool IsOpenableWebAddress(const std::string& url);

// The null backend is used while this is on; it starts as NullBackendRequested() answers.
void SetShellOpenRecording(bool on);
// The addresses the null backend was asked to open, oldest first.
const std::vector<std::string>& RecordedShellOpens();
void ClearRecordedShellOpens();
// The programs and documents the null backend was asked for, oldest first;
// cleared with the addresses.
const std::vector<StartedProcess>& RecordedStarts();
const std::vector<std::string>& RecordedDocuments();

}  // namespace plat
