// A script of the game's commands as a saved game holds it (one command a
// line, as the script writer makes it), read into the script manager of an
// application that registered the game's commands beside the engine's. A
// line the reader refuses ends the reading; what was read must write a text
// that reads into a second script writing the same text, and no command that
// a saved game may not start may be among them.

#include <string>

#include "FuzzTargets.h"
#include "game/scripts/KVScriptCommands.h"
#include "rv3/app/RV3App.h"
#include "rv3/core/RV3Exception.h"
#include "rv3/core/RV3StringUtils.h"
#include "rv3/script/RV3Script.h"
#include "rv3/script/RV3ScriptManager.h"
#include "rv3/script/RV3ScriptReader.h"

namespace {

void CheckOnlyAllowedCommands(RV3Script& script) {
    for (RV3ScriptCommand& command : script.GetCommands())
        if (!command.MayRunFromSavedGame()) fuzz::Fail("a saved script holds a command it may not start");
}

}  // namespace

int FuzzGameScripts(const uint8_t* data, std::size_t size) {
    fuzz::LoadStrings();
    std::wstring text;
    try {
        text = ToWide(std::string(reinterpret_cast<const char*>(data), size));
    } catch (const RV3Exception&) {
        return 0;  // not UTF-8: a saved game's text never is
    }
    RV3App app;
    RV3ScriptManager& scripts = app.GetScriptManager();
    RegisterScriptCommands(scripts);
    RV3Script* script = scripts.CreateScript(L"", L"saved");
    try {
        ReadSavedScriptText(scripts, *script, text);
    } catch (const RV3Exception&) {
        return 0;
    }
    CheckOnlyAllowedCommands(*script);
    const std::wstring written = WriteScriptText(scripts, *script);

    RV3Script* again = scripts.CreateScript(L"", L"again");
    ReadSavedScriptText(scripts, *again, written);
    if (again->GetCommands().Size() != script->GetCommands().Size())
        fuzz::Fail("a written script does not read back whole");
    if (WriteScriptText(scripts, *again) != written) fuzz::Fail("a written script does not write back the same");
    scripts.GetScripts().Clear();
    return 0;
}

#ifdef KESTRION_LIBFUZZER
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) { return FuzzGameScripts(data, size); }
#endif
