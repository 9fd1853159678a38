// aitables: shows the AI's tuning tables of a data folder as the game reads them, so that a tuning
// author can check a file before a game runs.
//
//   aitables [--strings FOLDER] DIR
//
// Reads DIR/globals.xnt (or DIR/resources/data/globals.xnt) as the game's globals load does and
// prints the global threat table, then each goal kind with a reader (in the order the readers are
// chosen) with its constants by key and its threat table by class. A file the game would refuse
// ends the run with the loader's message, exit status 1.

#include <array>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "ToolFiles.h"
#include "ToolStrings.h"
#include "game/KVLanguageModule.h"
#include "game/ai/KVAIConstants.h"
#include "game/brigades/KVBrigade.h"
#include "rv3/core/RV3Exception.h"
#include "rv3/entities/RV3ConfigNode.h"

namespace {

namespace fs = std::filesystem;

void PrintThreat(const char* title, const float* table) {
    std::printf("%s", title);
    for (int32_t c = 0; c < KVAIConstants::kThreatClassCount; ++c)
        std::printf(" %s=%g", KVBrigade::ThreatClassKey(c), static_cast<double>(table[c]));
    std::printf("\n");
}

int Run(std::vector<std::string> args) {
    toolsupport::LoadStringTables(args, KVGameLanguageModules());
    if (args.size() != 1) {
        std::fputs("usage: aitables [--strings FOLDER] DIR\n", stderr);
        return 2;
    }
    const fs::path data(args[0]);
    fs::path file;
    for (const fs::path& globals : {data / "globals.xnt", data / "resources" / "data" / "globals.xnt"})
        if (fs::is_regular_file(globals)) {
            file = globals;
            break;
        }
    if (file.empty()) {
        std::fprintf(stderr, "aitables: %s holds no globals.xnt\n", args[0].c_str());
        return 2;
    }
    const std::string text = toolsupport::ReadFileText(file);
    RV3ConfigNode document(nullptr, std::string(), 0);
    document.ParseText(text.c_str(), text.size());
    RV3ConfigNode* root = nullptr;
    for (const auto& child : document.Children())
        if (child->GetName() == "globals") root = child.get();
    if (!root) RV3_THROW(RV3Exception, file.string() + " has no \"globals\" root", "aitables");
    std::array<float, KVAIConstants::kThreatClassCount> threat{};
    KVAIConstants tables;
    tables.LoadGlobals(*root, threat);

    PrintThreat("brigadethreatperunit", threat.data());
    int32_t count = 0;
    const KVAIConstants::Layout* layouts = KVAIConstants::Layouts(count);
    for (int32_t k = 0; k < count; ++k) {
        const KVAIConstants::Layout& layout = layouts[k];
        std::printf("%s\n  constants", layout.key);
        const float* table = tables.Constants(layout.goalType);
        for (int32_t e = 0; e < layout.length; ++e)
            std::printf(" %s=%g", KVAIConstants::EntryKey(layout, e), static_cast<double>(table[e]));
        std::printf("\n");
        if (const float* kindThreat = tables.ThreatTable(layout.goalType)) PrintThreat("  threat", kindThreat);
    }
    std::fflush(stdout);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    return toolsupport::RunReportingErrors("aitables", [&] { return Run(args); });
}
