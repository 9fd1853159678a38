/*
 * Hands web addresses, regular files and programs to child processes, or only logs them while
 * recording is on. Each of the three calls checks its input first, so a refused one reaches
 * neither a log nor a child. Started children go on a shared list of process ids, which the next
 * start sweeps for those that have ended.
 */
#include "platform/ShellOpen.h"

#include <spawn.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/wait.h>

#include <cstdlib>
#include <cstring>
#include <optional>

#include "platform/Headless.h"

extern char** environ;

namespace plat {

namespace {

std::optional<bool>& RecordingChoice() {
    static std::optional<bool> choice;
    return choice;
}

std::vector<std::string>& Recorded() {
    static std::vector<std::string> recorded;
    return recorded;
}

// The first call settles the choice from NullBackendRequested unless SetShellOpenRecording already
// did; the setter can still change it later.
bool Recording() {
    std::optional<bool>& choice = RecordingChoice();
    if (!choice) choice = NullBackendRequested();
    return *choice;
}

bool StartsWithFolded(const std::string& text, const char* prefix) {
    std::size_t i = 0;
    for (; prefix[i]; ++i) {
        if (i >= text.size()) return false;
        char c = text[i];
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c != prefix[i]) return false;
    }
    return true;
}

// xdg-open hands the address to the browser and ends; the game does not wait
// for it, and reaps the ones that have ended whenever it starts another.
std::vector<pid_t>& Children() {
    static std::vector<pid_t> children;
    return children;
}

void ReapEndedChildren() {
    std::vector<pid_t>& children = Children();
    // With WNOHANG, waitpid answers 0 for a child still running, which stays listed. The id of an
    // ended child, or -1 for one that cannot be waited for, drops the entry.
    std::erase_if(children, [](pid_t child) { return waitpid(child, nullptr, WNOHANG) != 0; });
}

std::vector<StartedProcess>& Starts() {
    static std::vector<StartedProcess> starts;
    return starts;
}

std::vector<std::string>& Documents() {
    static std::vector<std::string> documents;
    return documents;
}

bool Spawn(const std::string& program, const std::vector<std::string>& arguments, bool searchPath) {
    ReapEndedChildren();
    // The argument array wants writable char pointers, so the strings are copied, and the copies
    // live until the spawn has returned.
    std::vector<std::string> copies = arguments;
    std::vector<char*> argv;
    for (std::string& argument : copies) argv.push_back(argument.data());
    argv.push_back(nullptr);
    pid_t child = 0;
    const int result = searchPath ? posix_spawnp(&child, program.c_str(), nullptr, nullptr, argv.data(), environ)
                                  : posix_spawn(&child, program.c_str(), nullptr, nullptr, argv.data(), environ);
    if (result != 0) return false;
    Children().push_back(child);
    return true;
}

bool SpawnXdgOpen(const std::string& url) {
    ReapEndedChildren();
    char program[] = "xdg-open";
    std::string argument = url;
    char* argv[] = {program, argument.data(), nullptr};
    pid_t child = 0;
    if (posix_spawnp(&child, program, nullptr, nullptr, argv, environ) != 0) return false;
    Children().push_back(child);
    return true;
}

}  // namespace

bool IsOpenableWebAddress(const std::string& url) {
    for (const char* scheme : {"http://", "https://"}) {
        const std::size_t length = std::char_traits<char>::length(scheme);
        if (url.size() > length && StartsWithFolded(url, scheme)) return true;
    }
    return false;
}

bool ShellOpen(const std::string& url) {
    if (!IsOpenableWebAddress(url)) return false;
    if (Recording()) {
        Recorded().push_back(url);
        return true;
    }
    return SpawnXdgOpen(url);
}

bool StartProcess(const std::string& program, const std::vector<std::string>& arguments) {
    if (program.empty()) return false;
    const char* real = std::getenv("KESTRION_REAL_STARTS");
    // Exactly "1" turns real starts on; with another value or none, the start is logged. ShellOpen
    // and OpenDocument do not read this variable.
    if (Recording() && !(real && std::strcmp(real, "1") == 0)) {
        Starts().push_back({program, arguments});
        return true;
    }
    return Spawn(program, arguments, false);
}

bool OpenDocument(const std::string& path) {
    struct stat info {};
    // stat follows symbolic links, so a link to a regular file passes, while a folder or a missing
    // path is refused, also while recording.
    if (path.empty() || stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return false;
    if (Recording()) {
        Documents().push_back(path);
        return true;
    }
    return Spawn("xdg-open", {"xdg-open", path}, true);
}

const std::vector<StartedProcess>& RecordedStarts() { return Starts(); }

const std::vector<std::string>& RecordedDocuments() { return Documents(); }

void SetShellOpenRecording(bool on) { RecordingChoice() = on; }

const std::vector<std::string>& RecordedShellOpens() { return Recorded(); }

void ClearRecordedShellOpens() {
    Recorded().clear();
    Starts().clear();
    Documents().clear();
}

}  // namespace plat
