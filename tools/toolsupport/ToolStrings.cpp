#include "ToolStrings.h"

#include <cstdio>
#include <filesystem>

#include "platform/SystemInfo.h"
#include "platform/fs/FileSystem.h"
#include "rv3/core/RV3Exception.h"
#include "rv3/core/RV3LanguageLoader.h"

namespace toolsupport {

namespace {

// Folders, relative to the program's own, that may hold the tables: an
// installed tool sits beside them as the game does; a built one lands in
// build/tools while the build writes the tables to build/data.
const char* const kTableFolders[] = {"", "../data/"};

bool g_tablesLoaded = false;

std::string ProgramFolder() {
    const std::string path = plat::ProgramPath();
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

}  // namespace

std::string BuiltStringTablesFolder() {
    const std::string program = ProgramFolder();
    if (program.empty()) return {};
    for (const char* relative : kTableFolders) {
        // Without its "..": the lookup that forgives a name's case stops at a ".." behind a
        // named folder, and the data files name their files in any case.
        const std::string folder = std::filesystem::path(program + relative).lexically_normal().string();
        if (plat::fs::Current().Exists(folder + "lang.txt")) return folder;
    }
    return {};
}

void LoadStringTables(std::vector<std::string>& args, std::span<const RV3LanguageModule* const> programModules) {
    if (args.size() >= 2 && args[0] == "--strings") {
        const std::string folder = args[1];
        args.erase(args.begin(), args.begin() + 2);
        LoadLanguages(folder, programModules);
        g_tablesLoaded = true;
        return;
    }
    const std::string built = BuiltStringTablesFolder();
    if (built.empty()) return;
    LoadLanguages(built, programModules);
    g_tablesLoaded = true;
}

void ReportError(const char* tool, const std::exception& error) {
    const bool tablesMissing = !g_tablesLoaded && dynamic_cast<const RV3LanguageException*>(&error) != nullptr;
    std::fprintf(stderr, "%s: %s%s\n", tool, error.what(),
                 tablesMissing ? " (are the string tables loaded? see --strings)" : "");
}

}  // namespace toolsupport
