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
// A line of a script file or a saved script, and a command joined from a
// file's continued lines, hold at most kMaxScriptLineLength characters; a
// longer one is a bad line, found before it is read whole.

#include <cstddef>
#include <istream>
#include <string>

inline constexpr std::size_t kMaxScriptLineLength = 65536;

class RV3Script;
class RV3ScriptManager;

// The line trimmed of tabs, line feeds, carriage returns and spaces at both ends.
std::wstring TrimScriptLine(const std::wstring& line);

// Appends the commands of script text to script, whose log receives errors.
void ReadScriptText(RV3ScriptManager& manager, RV3Script& script, const std::wstring& text);
// Appends the commands of a saved script's text to script.
void ReadSavedScriptText(RV3ScriptManager& manager, RV3Script& script, const std::wstring& text);
// Appends the commands of a script file's bytes to script; errors raise.
void ReadScriptFile(RV3ScriptManager& manager, RV3Script& script, std::istream& bytes);
// The script as script text: one line per pending command, "!" first for a
// flagged one. Raises for a command whose class is not registered.
std::wstring WriteScriptText(const RV3ScriptManager& manager, RV3Script& script);
