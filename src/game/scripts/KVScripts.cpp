/*
 * Turns command arguments into objects and texts, and raises the errors for those that cannot be
 * read. The two Resolve functions either give a usable result or throw, so their callers need no
 * test for a missing one. The Throw helpers never return, so a reader can end on them.
 */
#include "game/scripts/KVScripts.h"

#include <string_view>

#include "game/scripts/KVScriptContext.h"
#include "game/session/KVSelection.h"
#include "game/world/KVWorldObjects.h"
#include "rv3/core/RV3Base.h"
#include "rv3/core/RV3Exception.h"
#include "rv3/core/RV3Language.h"
#include "rv3/core/RV3LexicalCast.h"
#include "rv3/core/RV3StringUtils.h"

namespace {

constexpr std::wstring_view kStringPrefix = L"string:";

KVCmdObject::Ref FindDesignated(KVScriptContext& context, const std::string& designator) {
    if (designator == "selected") return context.GetSelection().TrackPrimarySelection(0);
    // The first character alone picks the branch: "12" is looked up as an ID, "12a" fails in
    // LexicalCast instead of being tried as a tag, and "-1" is taken as a tag.
    if (!designator.empty() && designator[0] >= '0' && designator[0] <= '9')
        return context.Objects().FindCmdObject(static_cast<uint32_t>(LexicalCast<unsigned long>(designator)));
    return context.Objects().FindCmdObjectByName(designator);
}

}  // namespace

KVCmdObject::Ref ResolveObjectDesignator(KVScriptContext& context, const std::string& designator) {
    KVCmdObject::Ref found = FindDesignated(context, designator);
    if (!found.IsValid()) RV3_THROW(RV3ScriptException, "Object ID not found (" + designator + ")", "KVScripts");
    return found;
}

std::wstring ResolveScriptText(const std::wstring& text) {
    // The match is case-sensitive: "string:abc" gives the key "abc", while "String:abc" comes back
    // unchanged.
    if (!text.starts_with(kStringPrefix)) return text;
    const std::string key = ToUTF8(text.substr(kStringPrefix.size()));
    std::wstring found = GetLanguageText(key);
    if (found.empty()) RV3_THROW(RV3ScriptException, "Could not find string named '" + key + "'.", "KVScripts");
    return found;
}

void ThrowUsage(const std::string& syntax) { RV3_THROW(RV3ScriptException, "Usage: " + syntax, "KVScripts"); }

void ThrowInvalidSyntax(const std::string& syntax) {
    RV3_THROW(RV3ScriptException, "Invalid syntax: " + syntax, "KVScripts");
}

void ThrowSyntax(const RV3Exception& caught, const std::string& syntax) {
    // Raises the general RV3Exception, where the other three helpers raise RV3ScriptException.
    RV3_THROW(RV3Exception, caught.NarrowMessage() + "\nSyntax: " + syntax, "KVDebugScripts");
}

void ThrowSyntaxMessage(const std::string& message, const std::string& syntax) {
    RV3_THROW(RV3ScriptException, message + ". Syntax: " + syntax, "KVScripts");
}
