// Cold loads: each document of XMLBenchDocuments.h read once by a fresh
// process, as a game loads a saved game once, with nothing warmed up (no
// pool blocks, tables or heap left over from an earlier document, code and
// data not in the caches). The files stay in the system's file cache.
//
//   bench_xml_cold [--rounds N] [--dir FOLDER] [--started]
//       writes every document in both forms into FOLDER (default: a new
//       folder under the system's temporary folder), then runs N rounds
//       (default 7); each round loads every file once in its own process,
//       text and Fast Infoset of a document one after the other (which goes
//       first alternates from round to round). Prints the
//       median and the fastest load of each file and the text / Fast Infoset
//       ratio of the medians.
//   bench_xml_cold --write FOLDER
//       only writes the files (<kind>-<size>.xml and .fi).
//   bench_xml_cold --load FILE
//       loads FILE with RV3XMLTree::LoadFile and prints the microseconds it
//       took, then how long deleting the tree took. The process first opens
//       and reads another file through the engine's file system, as the game
//       has by the time it loads a saved game (settings, string tables): the
//       first use of the C++ streams (about 0.15 ms) is not the readers' cost.
//   --started (with the rounds or with --load)
//       before the timed load the process also reads a small settings
//       document as text XML, as the game has read its settings by the time
//       it loads a saved game: the tree's code and the heap are then in use,
//       and what remains of a tiny document's load is the reader's own
//       set-up (the Fast Infoset reader's code is still untouched). A fresh
//       page or code page costs about 10-25 us on the virtual machines these
//       figures come from, so without it a tiny load mostly measures the
//       first use of the program's code.

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "XMLBenchDocuments.h"
#include "platform/fs/FileSystem.h"
#include "rv3/core/RV3StringUtils.h"

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

struct File {
    std::string document;  // "dataheavy/5MB"
    std::string form;      // "text" or "fi"
    std::string path;
    std::vector<double> loadMs;
};

const struct {
    xmlbench::Kind kind;
    const char*    size;
    std::size_t    bytes;
} kDocuments[] = {
    {xmlbench::Kind::Tiny, "15B", 0},           {xmlbench::Kind::Settings, "1MB", 1u << 20},
    {xmlbench::Kind::SavedGame, "1MB", 1u << 20}, {xmlbench::Kind::DataHeavy, "5MB", 5u << 20},
    {xmlbench::Kind::TextHeavy, "5MB", 5u << 20},  {xmlbench::Kind::Settings, "20MB", 20u << 20},
    {xmlbench::Kind::SavedGame, "20MB", 20u << 20},
};

void WriteBytes(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) {
        std::fprintf(stderr, "cannot write %s\n", path.c_str());
        std::exit(1);
    }
}

std::vector<File> WriteFiles(const std::string& folder) {
    std::filesystem::create_directories(folder);
    std::vector<File> files;
    for (const auto& d : kDocuments) {
        const xmlbench::Document& document = xmlbench::GetDocument(d.kind, d.bytes);
        const std::string         name     = std::string(xmlbench::KindName(d.kind)) + "-" + d.size;
        const std::string         label    = std::string(xmlbench::KindName(d.kind)) + "/" + d.size;
        files.push_back({label, "text", folder + "/" + name + ".xml", {}});
        WriteBytes(files.back().path, document.text);
        files.push_back({label, "fi", folder + "/" + name + ".fi", {}});
        WriteBytes(files.back().path, document.fastInfoset);
    }
    return files;
}

int Load(const char* path, bool started) {
    if (auto other = plat::fs::Current().OpenRead("/proc/self/stat")) other->sgetc();
    if (started) RV3XMLTree().LoadTextFromMemory(std::string("<settings><video width=\"1024\" height=\"768\"/></settings>"));
    // The clock's first reading maps the kernel's time pages into the
    // process (two page faults, about 20 us here): the timer's own cost.
    (void)Clock::now();
    const Clock::time_point start = Clock::now();
    auto                    tree  = std::make_unique<RV3XMLTree>();
    tree->LoadFile(ToWide(path));
    const Clock::time_point loaded = Clock::now();
    tree.reset();
    const Clock::time_point deleted = Clock::now();
    std::printf("%.1f %.1f\n", std::chrono::duration<double, std::micro>(loaded - start).count(),
                std::chrono::duration<double, std::micro>(deleted - loaded).count());
    return 0;
}

// Runs this program with --load path in a new process; the load time in ms.
double LoadInChild(const std::string& self, const std::string& path, bool started) {
    int channel[2];
    if (pipe(channel) != 0) std::exit(1);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, channel[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, channel[0]);
    const char* argv[] = {self.c_str(), "--load", path.c_str(), started ? "--started" : nullptr, nullptr};
    pid_t       child  = 0;
    if (posix_spawn(&child, self.c_str(), &actions, nullptr, const_cast<char**>(argv), environ) != 0) std::exit(1);
    posix_spawn_file_actions_destroy(&actions);
    close(channel[1]);
    char    line[128] = {};
    ssize_t got       = read(channel[0], line, sizeof line - 1);
    close(channel[0]);
    int status = 0;
    waitpid(child, &status, 0);
    if (got <= 0 || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "loading %s failed\n", path.c_str());
        std::exit(1);
    }
    return std::strtod(line, nullptr) / 1000.0;
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

void Report(const std::vector<File>& files, int rounds, bool started) {
    std::printf("| document | form | cold median | cold fastest | text / fi |\n|---|---|---|---|---|\n");
    for (std::size_t i = 0; i + 1 < files.size(); i += 2) {
        const File& text = files[i];
        const File& fi   = files[i + 1];
        for (const File* f : {&text, &fi}) {
            std::printf("| %s | %s | %.3f ms | %.3f ms | ", f->document.c_str(), f->form.c_str(), Median(f->loadMs),
                        *std::min_element(f->loadMs.begin(), f->loadMs.end()));
            if (f == &fi) std::printf("%.2f", Median(text.loadMs) / Median(fi.loadMs));
            std::printf("|\n");
        }
    }
    std::printf("\n%d rounds, one process per load%s\n", rounds,
                started ? ", after a settings document read as text" : "");
}

}  // namespace

int main(int argc, char** argv) {
    if ((argc == 3 || argc == 4) && std::strcmp(argv[1], "--load") == 0)
        return Load(argv[2], argc == 4 && std::strcmp(argv[3], "--started") == 0);
    if (argc == 3 && std::strcmp(argv[1], "--write") == 0) {
        WriteFiles(argv[2]);
        return 0;
    }
    int         rounds  = 7;
    bool        started = false;
    std::string folder;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--started") == 0) started = true;
        else if (i + 1 < argc && std::strcmp(argv[i], "--rounds") == 0) rounds = std::max(1, std::atoi(argv[++i]));
        else if (i + 1 < argc && std::strcmp(argv[i], "--dir") == 0) folder = argv[++i];
    }
    if (folder.empty())
        folder = (std::filesystem::temp_directory_path() / ("bench_xml_cold." + std::to_string(getpid()))).string();
    const std::string self  = std::filesystem::canonical("/proc/self/exe").string();
    std::vector<File> files = WriteFiles(folder);
    for (int round = 0; round < rounds; ++round) {
        // Which form of a document goes first alternates from round to round.
        for (std::size_t i = 0; i + 1 < files.size(); i += 2) {
            File& first  = files[i + round % 2];
            File& second = files[i + 1 - round % 2];
            first.loadMs.push_back(LoadInChild(self, first.path, started));
            second.loadMs.push_back(LoadInChild(self, second.path, started));
        }
    }
    Report(files, rounds, started);
    return 0;
}
