#pragma once
// The engine's string tables for the command-line tools, so that an engine
// error reaches the user as its text. A tool loads the tables the build
// makes (build/data: lang.txt and Resources/Entities/*.str), found from the
// tool's own location the way the game finds its program folder; a leading
// "--strings FOLDER" names another folder laid out the same way.

#include <exception>
#include <span>
#include <string>
#include <vector>

#include "rv3/core/RV3LanguageModule.h"

namespace toolsupport {

// Takes a leading "--strings FOLDER" out of args and loads the tables from
// FOLDER; without it, from the built tables when they are found: the
// engine's, then the program modules a tool that words the game's texts
// passes. Raises the loader's error when a folder does not hold the tables.
void LoadStringTables(std::vector<std::string>& args, std::span<const RV3LanguageModule* const> programModules = {});

// Where this program finds the built tables: its own folder when that holds
// a lang.txt, else the build's data folder beside the tools folder; empty
// when neither does.
std::string BuiltStringTablesFolder();

// Prints "tool: message" on standard error for an error that ends the tool;
// a string-table error raised while no tables are loaded points to --strings.
void ReportError(const char* tool, const std::exception& error);

// Runs body and answers its exit code; an error escaping it is reported and
// answers 1.
template <class Body>
int RunReportingErrors(const char* tool, Body&& body) {
    try {
        return body();
    } catch (const std::exception& error) {
        ReportError(tool, error);
        return 1;
    }
}

}  // namespace toolsupport
