#include "platform/ShellOpen.h"

#include <spawn.h>
#include <sys/types.h>
#include <sys/wait.h>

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
    std::erase_if(children, [](pid_t child) { return waitpid(child, nullptr, WNOHANG) != 0; });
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

void SetShellOpenRecording(bool on) { RecordingChoice() = on; }

const std::vector<std::string>& RecordedShellOpens() { return Recorded(); }

void ClearRecordedShellOpens() { Recorded().clear(); }

}  // namespace plat
