/*
 * Settles once per process whether windows can be opened, starting Xvfb only if DISPLAY is unset
 * or empty. The server's process id is kept in gServer, which the environment registered with
 * GoogleTest uses to stop it after the last test.
 */
#include "XDisplay.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

extern char** environ;

namespace wintest {

namespace {

pid_t gServer = -1;

// Empty PATH entries are skipped. With "/a:/b", start goes from 0 to 3, and the missing second
// colon ends the loop.
bool OnPath(const char* program) {
    const char* path = std::getenv("PATH");
    if (!path) return false;
    std::string list = path;
    size_t start = 0;
    while (start <= list.size()) {
        const size_t end = list.find(':', start);
        const std::string dir = list.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (!dir.empty() && access((dir + "/" + program).c_str(), X_OK) == 0) return true;
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return false;
}

// Xvfb picks a free display number itself and writes it to the pipe. It
// keeps running when its last client leaves: a reset then would refuse a
// program connecting at that moment, as a test's short-lived connections
// can make it happen at any time.
bool StartXvfb() {
    if (!OnPath("Xvfb")) return false;
    int fds[2];
    if (pipe(fds) != 0) return false;
    const std::string fd = std::to_string(fds[1]);
    const char* argv[] = {"Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1024x768x24", "-nolisten", "tcp",
                          "-noreset", nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    const int spawned = posix_spawnp(&gServer, "Xvfb", &actions, nullptr, const_cast<char**>(argv), environ);
    posix_spawn_file_actions_destroy(&actions);
    // The parent must drop its write end: if Xvfb exits without writing a number, the read below
    // then sees end of file instead of blocking forever.
    close(fds[1]);
    if (spawned != 0) {
        close(fds[0]);
        // A failed spawn leaves the id unspecified, and TearDown signals any positive one.
        gServer = -1;
        return false;
    }
    std::string number;
    char c;
    while (read(fds[0], &c, 1) == 1 && c != '\n') number += c;
    close(fds[0]);
    if (number.empty()) return false;
    // A reply of "99" and a newline becomes ":99", which programs started by the tests inherit
    // too.
    setenv("DISPLAY", (":" + number).c_str(), 1);
    return true;
}

class XvfbEnvironment : public testing::Environment {
public:
    void TearDown() override {
        if (gServer > 0) {
            kill(gServer, SIGTERM);
            waitpid(gServer, nullptr, 0);
            gServer = -1;
        }
    }
};

// Registered during static initialisation, before main runs the tests; GoogleTest owns and deletes
// the object.
[[maybe_unused]] testing::Environment* const kEnvironment = testing::AddGlobalTestEnvironment(new XvfbEnvironment);

}  // namespace

bool HaveXDisplay() {
    // The static keeps the first answer, so a failed start is not tried again.
    static const bool have = [] {
        const char* display = std::getenv("DISPLAY");
        if (display && *display) return true;
        return StartXvfb();
    }();
    return have;
}

}  // namespace wintest
