#pragma once
// Asking the user where to save a file. The real backend starts zenity's
// file chooser (without a shell) and waits for its answer; without zenity
// the question is answered as cancelled, with one line of debug output. The
// null backend answers what a test scripted (cancelled when nothing is
// queued) and records each request.

#include <optional>
#include <string>
#include <vector>

namespace plat {

struct SaveFileRequest {
    std::string defaultName;       // "kestrion_specs.txt"
    std::string defaultExtension;  // added to a chosen name without one; empty adds none
    std::string filter;            // a glob the list shows, "*.txt"
};

// The path chosen, or nullopt when the user cancelled. An existing file is
// confirmed with the user before it is chosen.
std::optional<std::string> SaveFileDialog(const SaveFileRequest& request);

// The null backend's next answer (nullopt: cancelled), oldest first.
void QueueSaveFileAnswer(std::optional<std::string> path);
const std::vector<SaveFileRequest>& RecordedSaveFileRequests();
// Forgets the answers and the requests.
void ClearSaveFileDialogScript();

}  // namespace plat
