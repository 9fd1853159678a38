// The "scriptmanager" element of a saved game, which players pass around:
// read as loading a game reads it (the engine's and the game's commands
// registered), written again, and read into a second manager, which must
// write the same element. Commands a saved game may not
// start must never end up among the running scripts.

#include <sstream>
#include <string>

#include "FuzzEngine.h"
#include "FuzzTargets.h"
#include "game/scripts/KVScriptCommands.h"
#include "rv3/app/RV3App.h"
#include "rv3/core/RV3Exception.h"
#include "rv3/script/RV3ScriptManager.h"
#include "rv3/script/RV3ScriptSerializer.h"
#include "rv3/types/RV3BoundSerializer.h"
#include "rv3/xml/RV3XMLTree.h"

namespace {

std::string ElementText(RV3ScriptManager& manager) {
    RV3XMLTree element(L"scriptmanager");
    MakeBoundSerializer(&manager).WriteXML(element);
    std::stringbuf text;
    element.WriteText(text);
    return text.str();
}

void CheckOnlyAllowedCommands(RV3ScriptManager& manager) {
    for (RV3Script& script : manager.GetScripts())
        for (RV3ScriptCommand& command : script.GetCommands())
            if (!command.MayRunFromSavedGame()) fuzz::Fail("a saved game started a command it may not start");
}

}  // namespace

int FuzzSavedScripts(const uint8_t* data, std::size_t size) {
    fuzz::LoadStrings();
    fuzz::Session session;
    RV3ScriptManager& manager = session.App().GetScriptManager();
    // The session's application lives as long as the process and every target shares it: its
    // manager takes the game's commands once.
    if (!manager.GetCommands().count(L"addpressureplate")) RegisterScriptCommands(manager);
    RV3XMLTree element;
    try {
        element.LoadTextFromMemory(std::string(reinterpret_cast<const char*>(data), size));
        MakeBoundSerializer(&manager).ReadXML(element);
    } catch (const RV3Exception&) {
        manager.GetScripts().Clear();
        return 0;
    }
    CheckOnlyAllowedCommands(manager);
    const std::string written = ElementText(manager);

    RV3App other;
    RV3ScriptManager& again = other.GetScriptManager();
    RegisterScriptCommands(again);
    RV3XMLTree reread;
    reread.LoadTextFromMemory(written);
    MakeBoundSerializer(&again).ReadXML(reread);
    if (ElementText(again) != written) fuzz::Fail("a script manager's element does not read back the same");
    manager.GetScripts().Clear();
    again.GetScripts().Clear();
    return 0;
}

#ifdef KESTRION_LIBFUZZER
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) { return FuzzSavedScripts(data, size); }
#endif
