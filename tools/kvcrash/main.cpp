// kvcrash REPORT: prints a crash report of the game with each frame named by
// its module and offset and, where addr2line (binutils) resolves it, by its
// function and source line.

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "CrashReportReader.h"

extern char** environ;

namespace {

// Runs addr2line on addresses of one file, without a shell: two lines per
// address (function, then file:line), or empty when it could not run.
std::vector<std::string> Resolve(const std::string& path, const std::vector<uint64_t>& offsets) {
    std::vector<std::string> arguments = {"addr2line", "-f", "-C", "-e", path};
    char address[32];
    for (const uint64_t offset : offsets) {
        std::snprintf(address, sizeof address, "0x%" PRIx64, offset);
        arguments.emplace_back(address);
    }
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
    char chunk[4096];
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

// Whether the file is an ELF program linked to load at a fixed address
// (type ET_EXEC), whose symbols are the addresses it runs at; a file that
// cannot be read counts as relocatable, as shared objects and PIE are.
bool LoadsAtFixedAddress(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    unsigned char header[18] = {};
    if (!file.read(reinterpret_cast<char*>(header), sizeof header)) return false;
    if (header[0] != 0x7f || header[1] != 'E' || header[2] != 'L' || header[3] != 'F') return false;
    const bool little = header[5] == 1;
    const unsigned type = little ? header[16] | (header[17] << 8) : (header[16] << 8) | header[17];
    return type == 2;
}

// A frame's place: its module, the offset printed and the offset looked up.
struct Place {
    std::optional<kvcrash::ModuleOffset> module;
    uint64_t                             lookup = 0;
    std::string                          where;  // " function file:line", or empty
};

// Addresses given to one addr2line run, well inside the limit of a command line.
constexpr std::size_t kAddressesPerRun = 1000;

// Resolves every placed frame, one addr2line run per file (and per thousand
// of its frames) rather than one per frame.
void ResolveAll(std::vector<Place>& places) {
    std::map<std::string, std::vector<std::size_t>> framesOfFile;
    for (std::size_t i = 0; i < places.size(); ++i)
        if (places[i].module) framesOfFile[places[i].module->path].push_back(i);
    for (const auto& [path, frames] : framesOfFile) {
        for (std::size_t first = 0; first < frames.size(); first += kAddressesPerRun) {
            const std::size_t count = std::min(kAddressesPerRun, frames.size() - first);
            std::vector<uint64_t> offsets;
            for (std::size_t k = 0; k < count; ++k) offsets.push_back(places[frames[first + k]].lookup);
            const std::vector<std::string> lines = Resolve(path, offsets);
            for (std::size_t k = 0; k < count && 2 * k + 1 < lines.size(); ++k)
                if (lines[2 * k] != "??") places[frames[first + k]].where = " " + lines[2 * k] + " " + lines[2 * k + 1];
        }
    }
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
    std::set<std::string> fixedAddressFiles;
    for (const kvcrash::MappedModule& module : report->modules)
        if (fixedAddressFiles.count(module.path) == 0 && LoadsAtFixedAddress(module.path))
            fixedAddressFiles.insert(module.path);
    const kvcrash::ModuleIndex modules(*report, fixedAddressFiles);
    std::vector<Place> places(report->frames.size());
    for (std::size_t i = 0; i < places.size(); ++i) {
        const uint64_t address = report->frames[i];
        Place& place = places[i];
        place.module = modules.Find(address);
        if (!place.module) continue;
        // A return address points past its call; the call's own line is one
        // byte before. The faulting instruction is itself.
        const bool returnAddress = address != report->instruction && place.module->offset > 0;
        place.lookup = returnAddress ? place.module->offset - 1 : place.module->offset;
    }
    ResolveAll(places);
    for (std::size_t i = 0; i < places.size(); ++i) {
        const Place& place = places[i];
        if (!place.module) {
            std::printf("#%zu 0x%016" PRIx64 "\n", i, report->frames[i]);
            continue;
        }
        std::printf("#%zu %s+0x%" PRIx64 "%s\n", i, place.module->path.c_str(), place.module->offset, place.where.c_str());
    }
    return 0;
}
