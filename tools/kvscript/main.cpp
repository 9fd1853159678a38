// kvscript: reads campaign script files as the game reads them, with the
// engine's and the game's commands registered and nothing run, and prints
// each command the way a saved game writes it back.
//
//   kvscript [--strings FOLDER] FILE...
//
// For every file, in the order given: one line per command, "!" first for a
// command that runs when its script ends. The first line that does not read
// ends the run with its error, which names the file and the line, and exit
// code 1.

#include <cstdio>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "ToolStrings.h"
#include "game/KVLanguageModule.h"
#include "game/scripts/KVScriptCommands.h"
#include "rv3/app/RV3App.h"
#include "rv3/core/RV3Exception.h"
#include "rv3/core/RV3StringUtils.h"
#include "rv3/script/RV3Script.h"
#include "rv3/script/RV3ScriptManager.h"
#include "rv3/script/RV3ScriptReader.h"

namespace {

int Usage() {
    std::fputs("usage: kvscript [--strings FOLDER] FILE...\n", stderr);
    return 2;
}

// The file's commands in their saved form; a line that does not read raises.
std::wstring SavedForm(RV3ScriptManager& manager, const std::string& path) {
    std::ifstream bytes(path, std::ios::binary);
    if (!bytes) RV3_THROW(RV3Exception, L"Could not open " + ToWide(path) + L".", "kvscript");
    RV3Script script(&manager, ToWide(path));
    ReadScriptFile(manager, script, bytes);
    return WriteScriptText(manager, script);
}

int Run(std::vector<std::string> args) {
    toolsupport::LoadStringTables(args, KVGameLanguageModules());
    if (args.empty()) return Usage();
    for (const std::string& arg : args)
        if (arg.starts_with("--")) return Usage();

    RV3App app;
    RV3ScriptManager& manager = app.GetScriptManager();
    RegisterScriptCommands(manager);
    for (const std::string& path : args) {
        const std::string text = ToUTF8(SavedForm(manager, path));
        std::fwrite(text.data(), 1, text.size(), stdout);
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    return toolsupport::RunReportingErrors("kvscript", [&] { return Run({argv + 1, argv + argc}); });
}
