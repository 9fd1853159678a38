#pragma once
// Opening a web address in the user's browser. Only http:// and https://
// addresses are opened (the scheme in any ASCII case); anything else, a file
// or a program path among them, is refused and nothing starts. The real
// backend starts xdg-open with the address as its one argument, without a
// shell and without waiting for it; the null backend records each address it
// would have opened.

#include <string>
#include <vector>

namespace plat {

// Opens url; false when the address was refused or could not be handed on.
bool ShellOpen(const std::string& url);

// True for the addresses ShellOpen accepts.
bool IsOpenableWebAddress(const std::string& url);

// The null backend is used while this is on; it starts as NullBackendRequested() answers.
void SetShellOpenRecording(bool on);
// The addresses the null backend was asked to open, oldest first.
const std::vector<std::string>& RecordedShellOpens();
void ClearRecordedShellOpens();

}  // namespace plat
