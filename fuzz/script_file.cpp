// A script file (".gsc"), which mods and saved folders bring along: loaded
// from the disk as the game loads "gamestartup.gsc", with the engine's and
// the game's commands registered, run for a few frames,
// and, when its bytes are text, read as script text too. The script written
// back from what was read must read to the same text again.

#include <string>

#include "FuzzEngine.h"
#include "FuzzTargets.h"
#include "game/scripts/KVScriptCommands.h"
#include "platform/ShellOpen.h"
#include "rv3/app/RV3App.h"
#include "rv3/core/RV3Exception.h"
#include "rv3/core/RV3StringUtils.h"
#include "rv3/script/RV3ScriptManager.h"
#include "rv3/script/RV3ScriptSerializer.h"

namespace {

void RunFrames(RV3ScriptManager& manager) {
    for (int frame = 0; frame < 3; ++frame) {
        try {
            manager.Think(16.0f, 16.0f);
        } catch (const RV3Exception&) {
            // "crash" lets its exception through on purpose; the script stays.
            for (RV3Script& script : manager.GetScripts()) script.ClearCommands();
        }
    }
}

// What the script's pending commands write as text must read back, as a
// saved game reads it, to the same text. Commands a saved game may not start
// would be refused there, so a script holding one is not compared.
void CheckWritesBack(RV3ScriptManager& manager, RV3Script& script) {
    for (RV3ScriptCommand& command : script.GetCommands())
        if (!command.MayRunFromSavedGame()) return;
    std::wstring text;
    RV3Serializer<RV3Script>(&manager).Bind(&script).ToString(text);
    RV3Script again;
    RV3Serializer<RV3Script>(&manager, RV3CommandOrigin::SavedGame).Bind(&again).FromString(RV3StringRef(text));
    std::wstring textAgain;
    RV3Serializer<RV3Script>(&manager).Bind(&again).ToString(textAgain);
    if (textAgain != text) fuzz::Fail("a script's text does not read back to the same commands");
}

}  // namespace

int FuzzScriptFile(const uint8_t* data, std::size_t size) {
    fuzz::LoadStrings();
    plat::SetShellOpenRecording(true);
    plat::ClearRecordedShellOpens();
    fuzz::Session session;
    RV3ScriptManager& manager = session.App().GetScriptManager();
    // The session's application lives as long as the process and every target shares it: its
    // manager takes the game's commands once.
    if (!manager.GetCommands().count(L"addpressureplate")) RegisterScriptCommands(manager);
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    session.PutFile("scripts/fuzz.gsc", bytes);

    try {
        RV3Script* loaded = manager.LoadScriptFile(L"scripts/fuzz.gsc");
        CheckWritesBack(manager, *loaded);
    } catch (const RV3Exception&) {
    }
    try {
        RV3Script* fromText = manager.CreateScript(ToWide(bytes), L"text");
        CheckWritesBack(manager, *fromText);
    } catch (const RV3Exception&) {
    }
    RunFrames(manager);
    manager.GetScripts().Clear();
    return 0;
}

#ifdef KESTRION_LIBFUZZER
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) { return FuzzScriptFile(data, size); }
#endif
