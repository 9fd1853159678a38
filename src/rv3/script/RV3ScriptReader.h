#pragma once
// The text forms of scripts. Lines are split at line feeds; each is trimmed
// of tabs, line feeds, carriage returns and spaces at both ends. A trimmed
// line ending in an odd number of backslashes continues on the next line
// (its last backslash dropped, no blank between the parts). Each finished
// command text becomes one command (RV3ScriptManager::CreateCommand: "#"
// comments, "!" for a last run when the script dies, the name up to the
// first blank or tab, the arguments after it).
//
//   script text    several commands on a line, separated by ";" outside
//                  double quotes (every double quote counts, escaped or not);
//                  a bad line is written to the script's log and ends the
//                  reading, keeping the commands before it;
//   script file    UTF-8, one command per (joined) line, no ";" splitting;
//                  a bad line raises;
//   saved script   what the script writer makes: one command per line,
//                  no continuation, no ";" splitting; a bad line, or a command
//                  a saved game may not start, ends the reading as in script text.
//
// A last line that asks for a continuation raises RV3ScriptException quoting
// the joined text.
//
// A command holds at most kMaxScriptLineLength characters, and so does a
// line of a script file, before and after it is joined to continued lines;
// a line of a saved script, which the writer quotes and escapes, holds at
// most kMaxSavedScriptLineLength. A longer one is a bad line, found in a file
// or a saved script before it is read or copied whole.

#include <cstddef>
#include <istream>
#include <string>

#include "rv3/script/RV3ScriptManager.h"

inline constexpr std::size_t kMaxScriptLineLength = 65536;
// Writing a command back at most doubles its characters (escapes) and adds
// quotes around its arguments.
inline constexpr std::size_t kMaxSavedScriptLineLength = 4 * kMaxScriptLineLength;

// Raises RV3ScriptException saying that a script line may hold at most bound characters.
[[noreturn]] void ThrowScriptLineTooLong(std::size_t bound);

class RV3Script;
class RV3ScriptManager;

// The line trimmed of tabs, line feeds, carriage returns and spaces at both ends.
std::wstring TrimScriptLine(const std::wstring& line);

// Appends the commands of script text to script, whose log receives errors.
void ReadScriptText(RV3ScriptManager& manager, RV3Script& script, const std::wstring& text);
// Appends the commands of a saved script's text to script.
void ReadSavedScriptText(RV3ScriptManager& manager, RV3Script& script, const std::wstring& text);
// Appends the commands of a script file's bytes to script; errors raise.
void ReadScriptFile(RV3ScriptManager& manager, RV3Script& script, std::istream& bytes,
                    RV3CommandOrigin origin = RV3CommandOrigin::Program);
// The script as script text: one line per pending command, "!" first for a
// flagged one. Raises for a command whose class is not registered.
std::wstring WriteScriptText(const RV3ScriptManager& manager, RV3Script& script);
