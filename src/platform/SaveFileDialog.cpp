/*
 * Gets a save path from one of two sources, then finishes it in one shared step. Under the null
 * backend the request is logged and the oldest scripted answer is taken; otherwise zenity is found
 * on PATH and run as a child whose standard output is a pipe, and the text it prints becomes the
 * path. The last step adds the default extension to either result. The answers and the log are
 * function-local statics shared by the whole process.
 */
#include "platform/SaveFileDialog.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <deque>

#include "platform/DebugOutput.h"
#include "platform/Headless.h"

extern char** environ;

namespace plat {

namespace {

std::deque<std::optional<std::string>>& Answers() {
    static std::deque<std::optional<std::string>> answers;
    return answers;
}

std::vector<SaveFileRequest>& Requests() {
    static std::vector<SaveFileRequest> requests;
    return requests;
}

// The program of that name on the search path, or empty.
std::string FindOnPath(const std::string& name) {
    const char* path = std::getenv("PATH");
    if (!path) return {};
    std::string folders = path;
    std::size_t start = 0;
    // The bound is <= so that an empty last entry is still tried: for "a:" the second pass has
    // start 2 and size 2, and looks in ".", which is what an empty PATH entry means.
    while (start <= folders.size()) {
        std::size_t end = folders.find(':', start);
        if (end == std::string::npos) end = folders.size();
        const std::string folder = folders.substr(start, end - start);
        const std::string candidate = (folder.empty() ? std::string(".") : folder) + "/" + name;
        if (access(candidate.c_str(), X_OK) == 0) return candidate;
        start = end + 1;
    }
    return {};
}

// zenity prints the chosen path and a line feed, and ends with 0; any other
// end is a cancel.
std::optional<std::string> AskZenity(const std::string& program, const SaveFileRequest& request) {
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0) return std::nullopt;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], 1);
    posix_spawn_file_actions_addclose(&actions, pipeEnds[0]);
    std::vector<std::string> arguments = {program, "--file-selection", "--save", "--confirm-overwrite",
                                          "--filename=" + request.defaultName};
    if (!request.filter.empty()) arguments.push_back("--file-filter=" + request.filter);
    std::vector<char*> argv;
    // The pointers aim into the strings of `arguments`, so that vector must be complete before
    // this loop and outlive the spawn.
    for (std::string& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);
    pid_t child = 0;
    const int started = posix_spawn(&child, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // The parent's write end has to go before the read loop: while it is open the pipe never
    // reports end of file, and the loop would not finish.
    close(pipeEnds[1]);
    std::string output;
    if (started == 0) {
        char buffer[512];
        for (;;) {
            const ssize_t got = read(pipeEnds[0], buffer, sizeof buffer);
            if (got > 0) {
                output.append(buffer, static_cast<std::size_t>(got));
                continue;
            }
            if (got < 0 && errno == EINTR) continue;
            break;
        }
    }
    close(pipeEnds[0]);
    if (started != 0) return std::nullopt;
    int status = 0;
    // Collects the child so that no zombie is left, asking again when a signal cut the wait short.
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return std::nullopt;
    while (!output.empty() && (output.back() == '\n' || output.back() == '\r')) output.pop_back();
    if (output.empty()) return std::nullopt;
    return output;
}

}  // namespace

std::optional<std::string> SaveFileDialog(const SaveFileRequest& request) {
    std::optional<std::string> chosen;
    if (NullBackendRequested()) {
        Requests().push_back(request);
        if (Answers().empty()) return std::nullopt;
        chosen = Answers().front();
        Answers().pop_front();
    } else {
        const std::string zenity = FindOnPath("zenity");
        if (zenity.empty()) {
            DebugOutput("No file chooser: zenity is not installed; the file is not saved.\n");
            return std::nullopt;
        }
        chosen = AskZenity(zenity, request);
    }
    if (!chosen || request.defaultExtension.empty()) return chosen;
    // Only the last path component is searched for a dot. With extension "txt", "/home/a.b/specs"
    // becomes "/home/a.b/specs.txt", while "specs.log" stays as it is.
    const std::size_t slash = chosen->find_last_of('/');
    const std::string leaf = slash == std::string::npos ? *chosen : chosen->substr(slash + 1);
    if (leaf.find('.') == std::string::npos) *chosen += "." + request.defaultExtension;
    return chosen;
}

void QueueSaveFileAnswer(std::optional<std::string> path) { Answers().push_back(std::move(path)); }

const std::vector<SaveFileRequest>& RecordedSaveFileRequests() { return Requests(); }

void ClearSaveFileDialogScript() {
    Answers().clear();
    Requests().clear();
}

}  // namespace plat
