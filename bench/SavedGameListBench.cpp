// The load and save pages' list of saved games: BuildSavedGameList over a
// saved-games folder of 1,000 (and 4,000) saved games, each with a time of
// its own, against the floor of listing the same folder with
// std::filesystem, keeping the files of the extension and sorting them by
// the time of their last write. The list reads each file's time from the
// listing, not from the file, so a list that opened every file would show
// far above the floor. The folder is one of this process under the system's
// temporary folder; every file holds a few bytes.

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "base/RV3FourCC.h"
#include "game/scenes/KVSavedGameList.h"
#include "rv3/files/RV3AppStrings.h"
#include "rv3/core/RV3StringUtils.h"
#include "rv3/files/RV3FileManager.h"
#include "rv3/win32/RV3Win32FileSystem.h"
#include "rv3/xml/RV3XMLTree.h"

namespace {

// A saved-games folder of `count` saved games and a few other files.
struct SavedGamesFolder {
    explicit SavedGamesFolder(int count) {
        base = std::filesystem::temp_directory_path() / ("kestrion-bench-list-" + std::to_string(std::random_device()()));
        setenv("KESTRION_SAVES_DIR", base.c_str(), 1);
        strings.company = L"Kestrion Bench";
        strings.product = L"SavedGameList";
        files = std::make_unique<RV3FileManager>(&strings);
        files->Mount(std::make_unique<RV3Win32FileSystem>(L""), RV3MakeId("DFLT"));
        folder = ToUTF8(files->GetSavedGamesFolder());
        std::filesystem::create_directories(folder);
        std::mt19937 random(7);
        for (int i = 0; i < count; ++i) {
            const std::string path = folder + "/game " + std::to_string(i) + ".KestrionSaveGame";
            std::ofstream(path, std::ios::binary) << "RGMH";
            const time_t when = 1'600'000'000 + static_cast<time_t>(random() % 10'000'000);
            const timespec times[2] = {{when, 0}, {when, 0}};
            utimensat(AT_FDCWD, path.c_str(), times, 0);
        }
        for (int i = 0; i < 10; ++i) std::ofstream(folder + "/notes " + std::to_string(i) + ".txt") << "x";
    }
    ~SavedGamesFolder() { std::filesystem::remove_all(base); }

    std::filesystem::path           base;
    std::string                     folder;
    RV3AppStrings                   strings;
    std::unique_ptr<RV3FileManager> files;
};

void BM_BuildSavedGameList(benchmark::State& state) {
    SavedGamesFolder saved(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        RV3XMLTree root(L"p");
        BuildSavedGameList(root, *saved.files);
        benchmark::DoNotOptimize(root.GetChildren().size());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

// The floor: the folder listed, the saved games kept and sorted newest first by their write time.
void BM_ListAndSortFloor(benchmark::State& state) {
    SavedGamesFolder saved(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        std::vector<std::pair<std::filesystem::file_time_type, std::string>> found;
        for (const auto& entry : std::filesystem::directory_iterator(saved.folder)) {
            if (entry.path().extension() != ".KestrionSaveGame") continue;
            found.emplace_back(entry.last_write_time(), entry.path().stem().string());
        }
        std::stable_sort(found.begin(), found.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
        benchmark::DoNotOptimize(found.data());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

BENCHMARK(BM_BuildSavedGameList)->Arg(1000)->Arg(4000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ListAndSortFloor)->Arg(1000)->Arg(4000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
