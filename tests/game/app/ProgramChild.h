#pragma once
// The game program started as a child process, with changes to the test's
// environment, its standard output and error going to one file, so that a
// test can wait for a line, send it a signal and wait for its end.

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace apptest {

struct EnvChange {
    std::string                name;
    std::optional<std::string> value;  // none: unset
};

class ProgramChild {
public:
    ProgramChild(const std::string& program, const std::vector<std::string>& arguments,
                 const std::vector<EnvChange>& env, std::filesystem::path output)
        : m_output(std::move(output)) {
        std::vector<std::string> argv{program};
        argv.insert(argv.end(), arguments.begin(), arguments.end());
        // Emptied before the child starts, so nothing of an earlier run is read as this one's.
        const int fd = open(m_output.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        m_pid = fork();
        if (m_pid != 0) {
            if (fd >= 0) close(fd);
            return;
        }
        for (const EnvChange& change : env) {
            if (change.value)
                setenv(change.name.c_str(), change.value->c_str(), 1);
            else
                unsetenv(change.name.c_str());
        }
        if (fd < 0) _exit(120);
        dup2(fd, 1);
        dup2(fd, 2);
        close(fd);
        std::vector<char*> pointers;
        for (std::string& arg : argv) pointers.push_back(arg.data());
        pointers.push_back(nullptr);
        execv(program.c_str(), pointers.data());
        _exit(121);
    }
    ~ProgramChild() {
        if (m_pid > 0 && !m_ended) {
            kill(m_pid, SIGKILL);
            waitpid(m_pid, nullptr, 0);
        }
    }
    ProgramChild(const ProgramChild&) = delete;
    ProgramChild& operator=(const ProgramChild&) = delete;

    pid_t Pid() const { return m_pid; }
    std::string Output() const {
        std::ifstream in(m_output, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    bool Ended() {
        Poll();
        return m_ended;
    }

    // Whether `text` shows in the output before `limit` passes or the program ends.
    bool WaitForOutput(const std::string& text, std::chrono::milliseconds limit) {
        const auto end = std::chrono::steady_clock::now() + limit;
        for (;;) {
            if (Output().find(text) != std::string::npos) return true;
            if (Ended() || std::chrono::steady_clock::now() > end) return Output().find(text) != std::string::npos;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }
    // The exit code (-1: ended by a signal), or none while it still runs after `limit`.
    std::optional<int> WaitForExit(std::chrono::milliseconds limit) {
        const auto end = std::chrono::steady_clock::now() + limit;
        while (!Ended() && std::chrono::steady_clock::now() < end)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        if (!m_ended) return std::nullopt;
        return WIFEXITED(m_status) ? WEXITSTATUS(m_status) : -1;
    }

private:
    void Poll() {
        if (m_ended || m_pid <= 0) return;
        if (waitpid(m_pid, &m_status, WNOHANG) == m_pid) m_ended = true;
    }

    std::filesystem::path m_output;
    pid_t                 m_pid = -1;
    int                   m_status = 0;
    bool                  m_ended = false;
};

}  // namespace apptest
