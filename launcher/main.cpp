// The launcher program: in the game's folder (its own, links resolved), it
// runs its one dialog modally and ends with the dialog's quit code: 0 after
// Play, Exit or Escape, 1 after a start-up failure it has shown.
//
// After an update that replaced it, the launcher restarts itself through
// its command line: "copy <launcher>" and "remove <folder>" (KVLApp.h).
//
// KESTRION_BACKEND=null KESTRION_FRAMES=N runs it headless on a virtual
// clock: it shows the main page and ends after N presented frames.

#include <algorithm>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "KVLDialogue.h"
#include "platform/SanitizerDefaults.h"
#include "platform/SystemInfo.h"
#include "platform/Window.h"
#include "platform/WindowedGraphics.h"
#include "rv3/core/RV3StringUtils.h"

namespace {

// The MFC application of the original: it runs the dialog and gives the
// process its end.
class CKVLApp {
public:
    int InitInstance() {
        KVLDialogue dialogue;
        dialogue.DoModal();
        return dialogue.ExitCode();
    }
};

void EnterProgramFolder() {
    const std::filesystem::path program(plat::ProgramPath());
    std::error_code ignored;
    if (program.has_parent_path()) std::filesystem::current_path(program.parent_path(), ignored);
}

}  // namespace

int main(int argc, char** argv) {
    EnterProgramFolder();
    // The settings list the graphics adapters the game would see.
    plat::InstallProgramBackends();
    try {
        // A new launcher in ".update" installs itself and ends here; the
        // restarted one removes the run's folders and goes on.
        const std::vector<std::string> arguments(argv + std::min(argc, 1), argv + argc);
        if (KVLApp::FinishUpdate(arguments, plat::ProgramPath())) return 0;
        CKVLApp app;
        return app.InitInstance();
    } catch (const std::exception& error) {
        plat::MessageBoxNoWindow(L"Kestrion's launcher could not start:\n" + ToWide(error.what()), L"Kestrion",
                                 plat::MB_OK | plat::MB_ICONERROR);
        return 1;
    }
}
