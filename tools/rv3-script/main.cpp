// rv3-script: runs a script file in a headless application and prints what
// its scripts logged, for checks by hand and by the tests.
//
//   rv3-script [--frames N] [--step MS] [--strings FOLDER] FILE.gsc
//
// Loads FILE into the script manager, runs the manager's update N times
// (default 1) with MS milliseconds (default 16) as both the frame time and
// the game step, then prints every line that reached the console's store,
// one a line, in UTF-8. Error texts come from the string tables the build
// makes, or from --strings FOLDER.

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "ToolStrings.h"
#include "base/RV3FourCC.h"
#include "rv3/app/RV3App.h"
#include "rv3/core/RV3StringUtils.h"
#include "rv3/files/RV3FileManager.h"
#include "rv3/script/RV3LogConsole.h"
#include "rv3/win32/RV3Win32FileSystem.h"

namespace {

int Usage() {
    std::fputs("usage: rv3-script [--frames N] [--step MS] [--strings FOLDER] FILE.gsc\n", stderr);
    return 2;
}

// Takes "name VALUE" out of args; false when name is there without a number.
bool TakeNumber(std::vector<std::string>& args, const char* name, double& value) {
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] != name) continue;
        if (i + 1 >= args.size()) return false;
        char* end = nullptr;
        value = std::strtod(args[i + 1].c_str(), &end);
        if (end == args[i + 1].c_str() || *end) return false;
        args.erase(args.begin() + static_cast<std::ptrdiff_t>(i), args.begin() + static_cast<std::ptrdiff_t>(i) + 2);
        return true;
    }
    return true;
}

// "--strings FOLDER" anywhere moves to the front, where the table loader looks.
void MoveStringsOptionFirst(std::vector<std::string>& args) {
    for (std::size_t i = 1; i + 1 < args.size(); ++i) {
        if (args[i] != "--strings") continue;
        const std::string folder = args[i + 1];
        args.erase(args.begin() + static_cast<std::ptrdiff_t>(i), args.begin() + static_cast<std::ptrdiff_t>(i) + 2);
        args.insert(args.begin(), {"--strings", folder});
        return;
    }
}

int Run(std::vector<std::string> args) {
    double frames = 1.0;
    double step = 16.0;
    if (!TakeNumber(args, "--frames", frames) || !TakeNumber(args, "--step", step) || frames < 0) return Usage();
    MoveStringsOptionFirst(args);
    toolsupport::LoadStringTables(args);
    if (args.size() != 1) return Usage();

    RV3App app;
    // As in the game, the files a script names are found in its folders, the working folder first.
    app.AdoptFileManager(std::make_unique<RV3FileManager>(&app.GetStrings()));
    app.GetFileManager()->Mount(std::make_unique<RV3Win32FileSystem>(L""), RV3MakeFourCC("DFLT"));
    RV3ScriptManager& manager = app.GetScriptManager();
    manager.LoadScriptFile(ToWide(args[0]));
    for (int frame = 0; frame < static_cast<int>(frames); ++frame)
        manager.Think(static_cast<float>(step), static_cast<float>(step));

    auto& console = static_cast<RV3LogConsole&>(*manager.GetConsoleScript().LogPlace());
    for (const std::wstring& line : console.GetBuffer().GetLines()) std::printf("%s\n", ToUTF8(line).c_str());
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    return toolsupport::RunReportingErrors("rv3-script", [&] { return Run({argv + 1, argv + argc}); });
}
