// The launcher's verb pairs at start-up, as a self-update hands them on,
// planned (never carried out) for a launcher in a game folder of the
// target's own. Items are separated by 0 bytes; the first byte chooses
// whether the program runs from ".update". Whatever the pairs, the plan may
// copy only over the launcher file beside ".update" and remove only
// ".update" and ".archive".

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "FuzzTargets.h"
#include "KVLApp.h"

namespace {

const std::filesystem::path& GameFolder() {
    static const std::filesystem::path folder = [] {
        // Every run makes the same files, so runs may share the folder.
        const std::filesystem::path made = std::filesystem::temp_directory_path() / "kestrion-fuzz-launcher-args";
        std::filesystem::create_directories(made / ".update");
        std::ofstream(made / "launcher") << "old";
        std::ofstream(made / ".update/launcher") << "new";
        return std::filesystem::canonical(made);
    }();
    return folder;
}

}  // namespace

int FuzzLauncherArgs(const uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::filesystem::path& game = GameFolder();
    const std::string program = (data[0] & 1) ? (game / ".update/launcher").string() : (game / "launcher").string();
    std::vector<std::string> arguments(1);
    for (std::size_t i = 1; i < size; ++i) {
        if (data[i] == 0)
            arguments.emplace_back();
        else
            arguments.back() += static_cast<char>(data[i]);
    }
    const KVLApp::UpdateFinishPlan plan = KVLApp::PlanFinishUpdate(arguments, program);
    if (!plan.copyTarget.empty()) {
        if (!(data[0] & 1)) fuzz::Fail("a launcher outside .update may copy itself");
        std::error_code failed;
        const std::filesystem::path target = std::filesystem::weakly_canonical(plan.copyTarget, failed);
        if (failed || target != game / "launcher") fuzz::Fail("a copy over another file was planned");
        if (!plan.removals.empty()) fuzz::Fail("a copy also removes");
    }
    for (const std::string& path : plan.removals)
        if (path != ".update" && path != ".archive") fuzz::Fail("a removal of another path was planned");
    return 0;
}

#ifdef KESTRION_LIBFUZZER
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) { return FuzzLauncherArgs(data, size); }
#endif
