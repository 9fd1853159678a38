// kvcrash REPORT: prints a crash report of the game with each frame named by
// its module and offset and, where addr2line (binutils) resolves it, by its
// function and source line.

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cinttypes>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "CrashReportReader.h"

extern char** environ;

namespace {

// Runs addr2line on one address of a file, without a shell: its two lines
// (function, then file:line), or empty when it could not run.
std::vector<std::string> Resolve(const std::string& path, uint64_t offset) {
    char address[32];
    std::snprintf(address, sizeof address, "0x%" PRIx64, offset);
    std::vector<std::string> arguments = {"addr2line", "-f", "-C", "-e", path, address};
    std::vector<char*> argv;
    for (std::string& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);

    int pipeFds[2];
    if (::pipe(pipeFds) != 0) return {};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
    pid_t child = 0;
    const int started = posix_spawnp(&child, "addr2line", &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipeFds[1]);
    std::string output;
    char chunk[512];
    ssize_t got = 0;
    while (started == 0 && (got = ::read(pipeFds[0], chunk, sizeof chunk)) > 0) output.append(chunk, got);
    ::close(pipeFds[0]);
    if (started != 0) return {};
    int status = 0;
    ::waitpid(child, &status, 0);
    std::vector<std::string> lines;
    std::size_t begin = 0;
    for (std::size_t end; (end = output.find('\n', begin)) != std::string::npos; begin = end + 1)
        lines.push_back(output.substr(begin, end - begin));
    return lines;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: kvcrash REPORT\n");
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "kvcrash: cannot read %s\n", argv[1]);
        return 1;
    }
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::optional<kvcrash::CrashReport> report = kvcrash::ReadCrashReport(text);
    if (!report) {
        std::fprintf(stderr, "kvcrash: %s is not a crash report\n", argv[1]);
        return 1;
    }
    std::printf("%s\n", report->firstLine.c_str());
    for (const std::string& header : report->headers) std::printf("%s\n", header.c_str());
    for (std::size_t i = 0; i < report->frames.size(); ++i) {
        const uint64_t address = report->frames[i];
        const std::optional<kvcrash::ModuleOffset> module = kvcrash::FindModule(*report, address);
        if (!module) {
            std::printf("#%zu 0x%016" PRIx64 "\n", i, address);
            continue;
        }
        std::printf("#%zu %s+0x%" PRIx64, i, module->path.c_str(), module->offset);
        // A return address points past its call; the call's own line is one
        // byte before. The faulting instruction is itself.
        const bool returnAddress = address != report->instruction && module->offset > 0;
        const std::vector<std::string> where = Resolve(module->path, returnAddress ? module->offset - 1 : module->offset);
        if (where.size() >= 2 && where[0] != "??") std::printf(" %s %s", where[0].c_str(), where[1].c_str());
        std::printf("\n");
    }
    return 0;
}
