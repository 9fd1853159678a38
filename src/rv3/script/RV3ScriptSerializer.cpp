/*
 * Turns a script into text and back, and the script manager into XML and back. Both XML methods
 * map "script" elements to a script serializer carrying the manager and the saved-game origin,
 * which FromString consults to pick a reader and make commands. Key binds go through a temporary
 * map over the manager's own table.
 */
#include "rv3/script/RV3ScriptSerializer.h"

#include <memory>

#include "rv3/script/RV3LogDeferred.h"
#include "rv3/script/RV3ScriptReader.h"
#include "rv3/script/RV3ShortcutKeySerializer.h"
#include "rv3/types/RV3BoundSerializer.h"
#include "rv3/types/RV3BoundSerializerPtrList.h"
#include "rv3/types/RV3SznMap.h"
#include "rv3/types/RV3XMLChildIterator.h"

template class RV3BoundSerializerBase<RV3Script>;
template class RV3BoundSerializerBase<RV3ScriptManager>;

void RV3BoundSerializer<RV3Script>::ToString(std::wstring& out) {
    out = WriteScriptText(*GetSerializer().GetManager(), *m_value);
}

void RV3BoundSerializer<RV3Script>::FromString(const RV3StringRef& text) {
    RV3ScriptManager& manager = *GetSerializer().GetManager();
    RV3Script& script = *m_value;
    script.SetManager(&manager);
    // Set before reading, since both readers report a bad line through script.Log() instead of
    // raising.
    script.SetLog(std::make_unique<RV3LogDeferred>(&manager.GetLogPlace(), std::wstring()));
    // A saved line is one command: "echo a;b" stays whole here, while the other branch cuts it
    // into "echo a" and "b".
    if (GetSerializer().GetOrigin() == RV3CommandOrigin::SavedGame)
        ReadSavedScriptText(manager, script, std::wstring(text.Get()));
    else
        ReadScriptText(manager, script, std::wstring(text.Get()));
}

void RV3BoundSerializer<RV3ScriptManager>::WriteXML(RV3XMLTree& tree) {
    RV3ScriptManager& manager = *m_value;
    RV3Serializer<RV3PtrList<RV3Script>> scripts;
    scripts.Map(RV3Serializer<RV3Script>(&manager, RV3CommandOrigin::SavedGame), L"script");
    scripts.Bind(&manager.GetScripts()).WriteXMLNotify(tree);

    RV3SznMap<RV3ScriptManager::Shortcuts> shortcuts(&manager.GetShortcuts(), L"key");
    MakeBoundSerializer(&shortcuts).WriteElementNotify(L"shortcut", tree);
}

void RV3BoundSerializer<RV3ScriptManager>::ReadXML(const RV3XMLTree& tree) {
    RV3ScriptManager& manager = *m_value;
    std::size_t saved = 0;
    for (RV3XMLChildIterator it(L"script", tree); !it.AtEnd(); it.Next()) ++saved;
    // Must precede the erasing loop, as a refusal after it could no longer keep the running
    // scripts.
    RV3ScriptManager::RequireRoomForSavedScripts(saved);
    RV3PtrList<RV3Script>& running = manager.GetScripts();
    // EraseScript returns the position to go on from, so the loop has no step of its own.
    for (auto position = running.Begin(); position != running.End();) position = manager.EraseScript(position);

    RV3Serializer<RV3PtrList<RV3Script>> scripts;
    scripts.Map(RV3Serializer<RV3Script>(&manager, RV3CommandOrigin::SavedGame), L"script");
    scripts.Bind(&running).ReadXMLNotify(tree);

    RV3SznMap<RV3ScriptManager::Shortcuts> shortcuts(&manager.GetShortcuts(), L"key");
    MakeBoundSerializer(&shortcuts).ReadElementNotify(L"shortcut", tree);
}
