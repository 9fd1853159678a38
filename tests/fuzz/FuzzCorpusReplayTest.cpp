// Runs every committed corpus file through its fuzz target, so inputs that
// once found a fault (and the seeds) stay covered by the ordinary test run.
// A broken property aborts the program; a sanitizer report fails it too.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "FuzzTargets.h"

namespace {

// One fuzz target as a test parameter.
struct Target {
    const char* name;  // the fuzz program's source name, and its corpus folder
    // Takes the input and its size; the replay test counts any result other than 0 as a failure.
    int (*run)(const uint8_t*, std::size_t);
};

// Each name also becomes part of a test name, so it must be unique and hold only letters, digits
// and underscores. A new row needs a corpus folder with at least one file, or its test fails.
const Target kTargets[] = {
    {"xml_text_reader", FuzzXMLTextReader},
    {"xml_fastinfoset_reader", FuzzFastInfosetReader},
    {"xml_loader", FuzzXMLLoader},
    {"command_line", FuzzCommandLine},
    {"update_list", FuzzUpdateList},
    {"http_reply", FuzzHttpReply},
    {"launcher_args", FuzzLauncherArgs},
    {"archive", FuzzArchive},
    {"config_markup", FuzzConfigMarkup},
    {"config_legacy", FuzzConfigLegacy},
    {"entity_file", FuzzEntityFile},
    {"window_file", FuzzWindowFile},
    {"scene_file", FuzzSceneFile},
    {"mesh_file", FuzzMeshFile},
    {"image_file", FuzzImageFile},
    {"avi_texture", FuzzAVITexture},
    {"theora_texture", FuzzTheoraTexture},
    {"savegame_header", FuzzSavedGameHeader},
    {"path_data", FuzzPathData},
    {"string_table", FuzzStringTable},
    {"shader_file", FuzzShaderFile},
    {"settings_file", FuzzSettingsFile},
    {"wave_file", FuzzWaveFile},
    {"ogg_copy", FuzzOggCopy},
    {"autodetect_rules", FuzzAutodetectRules},
    {"controls_file", FuzzControlsFile},
    {"script_file", FuzzScriptFile},
    {"saved_scripts", FuzzSavedScripts},
    {"font_registry", FuzzFontRegistry},
    {"page_markup", FuzzPageMarkup},
    {"cursor_registry", FuzzCursorRegistry},
    {"crash_report", FuzzCrashReport},
    {"groupplot_input", FuzzGroupPlotInput},
    {"cmd_object_records", FuzzCmdObjectRecords},
    {"map_reader", FuzzMapReader},
    {"session_records", FuzzSessionRecords},
    {"saved_game", FuzzSavedGame},
    {"saved_game_details", FuzzSavedGameDetails},
    {"path_search", FuzzPathSearch},
    {"game_data", FuzzGameData},
    {"command_read", FuzzCommandRead},
    {"combat_goal", FuzzCombatGoal},
    {"game_scripts", FuzzGameScripts},
    {"camera_path", FuzzCameraPath},
    {"campaign_list", FuzzCampaignList},
    {"cache_index", FuzzCacheIndex},
    {"tip_lists", FuzzTipLists},
    {"quest_data", FuzzQuestData},
    {"sound_definitions", FuzzSoundDefinitions},
};

// Lists the regular files directly inside the target's corpus folder, without descending into
// subfolders.
std::vector<std::filesystem::path> CorpusFiles(const char* target) {
    std::vector<std::filesystem::path> files;
    const std::filesystem::path folder = std::filesystem::path(KESTRION_FUZZ_DIR) / target / "corpus";
    // Iterating a missing folder would throw; returning an empty list lets the caller's assertion
    // name the target instead.
    if (!std::filesystem::is_directory(folder)) return files;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        if (entry.is_regular_file()) files.push_back(entry.path());
    // Directory iteration has no specified order, so sorting makes runs replay the files in the
    // same sequence.
    std::sort(files.begin(), files.end());
    return files;
}

class FuzzCorpusReplay : public testing::TestWithParam<Target> {};

// Runs once per row of the table. All files of a target go through the same process one after
// another, so static state left by one input is still there for the next.
TEST_P(FuzzCorpusReplay, EveryCorpusFileRunsCleanly) {
    const Target& target = GetParam();
    const std::vector<std::filesystem::path> files = CorpusFiles(target.name);
    // An empty or misplaced corpus would make this test pass vacuously.
    ASSERT_FALSE(files.empty()) << "no corpus for " << target.name;
    for (const auto& file : files) {
        // Adds the file's name to a failed expectation, which would otherwise not tell which input
        // caused it.
        SCOPED_TRACE(file.filename().string());
        std::ifstream in(file, std::ios::binary);
        // Exactly sized, so reading past the input is caught by AddressSanitizer.
        const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // An empty corpus file reaches the target as size 0 with a pointer that may be null.
        std::vector<uint8_t> exact(bytes.begin(), bytes.end());
        // A non-fatal check, so a wrong result from one file does not keep the remaining ones from
        // running.
        EXPECT_EQ(target.run(exact.data(), exact.size()), 0);
    }
}

// Without the name generator the tests would be numbered by table position; with it, one target
// can be picked by a filter such as Targets/FuzzCorpusReplay.EveryCorpusFileRunsCleanly/archive,
// and reordering rows changes no test name.
INSTANTIATE_TEST_SUITE_P(Targets, FuzzCorpusReplay, testing::ValuesIn(kTargets),
                         [](const testing::TestParamInfo<Target>& info) { return std::string(info.param.name); });

}  // namespace
