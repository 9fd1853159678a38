#pragma once
// What every game command shares when it reads and runs its arguments: the
// objects a designator names, the texts a "string:" argument names, and the
// four forms of a command's usage error. A command that finds no game, game
// scene, player faction, terrain or sound designer to act on answers Failed
// and changes nothing, unless its own description gives another answer.

#include <string>

#include "game/world/KVCmdObject.h"

class KVScriptContext;
class RV3Exception;

// The commandable object a designator names: "selected" the first object of
// the selection, text beginning with a digit the object of that ID (the whole
// text a number, else "Bad lexical cast."), any other text (the empty one
// too) the object of that script tag. None raises RV3ScriptException
// "Object ID not found (<designator>)".
KVCmdObject::Ref ResolveObjectDesignator(KVScriptContext& context, const std::string& designator);

// The text to show for a text argument: for one beginning with exactly
// "string:", the game's string-table text of the key after it (an unknown key
// raises the table's RV3LanguageException, an empty text RV3ScriptException
// "Could not find string named '<key>'."); any other text as it stands.
std::wstring ResolveScriptText(const std::wstring& text);

// The usage errors a command's reader raises in place of what its reading
// raised: "Usage: <syntax>" and "Invalid syntax: <syntax>" drop the caught
// error; "<caught>\nSyntax: <syntax>" keeps the engine error's text;
// "<message>. Syntax: <syntax>" names what the reader did not know.
[[noreturn]] void ThrowUsage(const std::string& syntax);
[[noreturn]] void ThrowInvalidSyntax(const std::string& syntax);
[[noreturn]] void ThrowSyntax(const RV3Exception& caught, const std::string& syntax);
[[noreturn]] void ThrowSyntaxMessage(const std::string& message, const std::string& syntax);
