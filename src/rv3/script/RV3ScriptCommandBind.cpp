/*
 * Turns the key text into a key only when the command runs, then stores the script text under it
 * in the manager's shared table. Reading the line does not parse the key stroke.
 */
#include "rv3/script/RV3ScriptCommandBind.h"

#include <exception>

#include "rv3/core/RV3Base.h"
#include "rv3/core/RV3Exception.h"
#include "rv3/input/RV3ShortcutKey.h"
#include "rv3/script/RV3Script.h"
#include "rv3/script/RV3ScriptManager.h"

int RV3ScriptCommandBind::Execute(float, float, RV3Script* script) {
    RV3ShortcutKey key;
    key.ParseKeyCodes(keys);
    script->GetManager()->GetShortcuts()[key] = scriptText;
    return kDone;
}

bool RV3ScriptCommandBind::MayRunFromSavedGame() const { return true; }

void RV3ScriptCommandBind::BindArguments(RV3ScriptArguments& args) {
    try {
        // The keys take the first token and the script text the second, so a script of several
        // words has to arrive as a single token.
        args.Required(keys);
        args.Required(scriptText);
    } catch (const std::exception&) {
        RV3_THROW(RV3Exception, L"Usage: bind <key stroke> <script>", "RV3ScriptManager");
    }
}
