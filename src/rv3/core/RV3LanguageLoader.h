#pragma once
// Start-up of the string tables, shared by the game and the launcher: the
// language named by the first line of "lang.txt", then the engine's three
// modules' names, pairs and language files and those of the modules the
// program passes in (the game's), all read from the working folder (never
// from the archives).

#include <span>
#include <string>

#include "rv3/core/RV3LanguageModule.h"

// The engine's modules in loading order: RV3C, RV3, RV3X.
std::span<const RV3LanguageModule* const> RV3StartupLanguageModules();

// The first line of "lang.txt" in workingFolder (a trailing carriage return
// dropped); raises RV3Exception "Could not load lang.txt." when the file
// cannot be read or the line is empty.
std::string ReadLanguageName(const std::string& workingFolder);

// Registers each module's names and pairs in its table and loads its file,
// relative to workingFolder, for the language; errors propagate.
void LoadStringTables(const std::string& workingFolder, const std::string& language,
                      std::span<const RV3LanguageModule* const> modules = RV3StartupLanguageModules());

// ReadLanguageName, then LoadStringTables of the engine's modules and then
// of the program's own; returns the language name.
std::string LoadLanguages(const std::string& workingFolder,
                          std::span<const RV3LanguageModule* const> programModules = {});
