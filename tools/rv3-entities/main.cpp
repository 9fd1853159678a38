// rv3-entities: loads a folder of entity files the way the game does at
// start-up and prints what the entity manager made of them.
//
//   rv3-entities [--strings FOLDER] [--twice] FOLDER
//
// FOLDER is mounted as the entities archive ('ENTS'); every "*.xnt" file and
// then every "*.ent" file (each list sorted, sub-folders included) goes
// through LoadEntityFile with the engine's classes registered. The debugger
// lines the loader writes are echoed, one per line, then every type key with
// the class ids its type answers, then the anonymous types. A file whose
// loading raises an error is reported on stderr and the others still load.
// With --twice the folder is loaded a second time into the same manager;
// that pass shows only what differs from a first load: refused duplicates,
// errors and any new type, not the progress lines. Error texts come from
// the string tables the build makes, or from --strings FOLDER.

#include <cstdio>
#include <filesystem>
#include <iterator>
#include <list>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "ToolStrings.h"
#include "platform/DebugOutput.h"
#include "rv3/app/RV3App.h"
#include "rv3/app/RV3EngineEntityClasses.h"
#include "rv3/core/RV3Exception.h"
#include "rv3/core/RV3StringUtils.h"
#include "rv3/entities/RV3EntityBaseType.h"
#include "rv3/entities/RV3EntityClassIds.h"
#include "rv3/entities/RV3EntityFiles.h"
#include "rv3/entities/RV3EntityManager.h"
#include "rv3/files/RV3AppStrings.h"
#include "rv3/files/RV3FileManager.h"
#include "rv3/files/RV3FileReference.h"
#include "rv3/types/RV3ExpressionManager.h"
#include "rv3/win32/RV3Win32FileSystem.h"

namespace {

// The lines every load writes, whatever the files hold.
const char* const kProgressLines[] = {"Parsing Config File ", "Done\n", "Failed\n", "Unable to Open\n"};

bool IsProgressLine(const std::string& line) {
    for (const char* progress : kProgressLines)
        if (line.rfind(progress, 0) == 0) return true;
    return false;
}

int Usage() {
    std::fputs("usage: rv3-entities [--strings FOLDER] [--twice] FOLDER\n", stderr);
    return 2;
}

// The files of one pass: every "*.xnt", then every "*.ent".
std::vector<RV3FileReference> EntityFiles(RV3FileManager& files) {
    std::vector<RV3FileReference> all;
    for (const wchar_t* pattern : {L"*.xnt", L"*.ent"}) {
        std::list<RV3FileReference> found;
        files.FindFiles(pattern, L"", true, found);
        found.sort();
        all.insert(all.end(), found.begin(), found.end());
    }
    return all;
}

// Loads every file; answers false when one raised an error.
bool LoadPass(RV3EntityManager& entities, const std::vector<RV3FileReference>& files) {
    bool clean = true;
    for (const RV3FileReference& file : files) {
        try {
            entities.LoadEntityFile(file);
        } catch (const RV3Exception& error) {
            std::fprintf(stderr, "error: %s\n", error.what());
            clean = false;
        }
    }
    return clean;
}

void PrintDebugLines(bool progressToo) {
    for (std::string line : plat::CapturedDebugOutput()) {
        if (!progressToo && IsProgressLine(line)) continue;
        while (!line.empty() && line.back() == '\n') line.pop_back();
        std::printf("%s\n", line.c_str());
    }
    plat::ClearCapturedDebugOutput();
}

// The ids the type answers, its own class's first: the table lists base
// classes before the classes derived from them, so it is read backwards.
std::string ClassIds(const RV3EntityBaseType& type) {
    std::string ids;
    for (auto entry = std::rbegin(kRV3EntityClassIdNames); entry != std::rend(kRV3EntityClassIdNames); ++entry) {
        if (!type.IsA(entry->id)) continue;
        if (!ids.empty()) ids += ' ';
        ids += entry->text;
    }
    return ids;
}

// Prints the types whose keys are not in `seen` and adds them to it.
void PrintTypes(const RV3EntityManager& entities, std::set<std::string>& seen) {
    for (const auto& [key, type] : entities.Types())
        if (seen.insert(key).second) std::printf("%s\t%s\n", key.c_str(), ClassIds(*type).c_str());
}

void PrintAnonymous(const RV3EntityManager& entities) {
    std::printf("anonymous types:\n");
    for (int32_t i = 0; i < entities.GetAnonymousCounter(); ++i) {
        const std::string name = "Anon" + std::to_string(i);
        const RV3EntityBaseType* type = entities.FindTypeByTypeName(name);
        std::printf("%s\t%s\n", name.c_str(), type ? type->GetClassName().c_str() : "(none)");
    }
}

int Run(std::vector<std::string> args) {
    toolsupport::LoadStringTables(args);
    bool twice = false;
    std::string folder;
    for (const std::string& argument : args) {
        if (argument == "--twice")
            twice = true;
        else if (!argument.empty() && argument[0] != '-' && folder.empty())
            folder = argument;
        else
            return Usage();
    }
    if (folder.empty()) return Usage();
    if (!std::filesystem::is_directory(folder)) {
        std::fprintf(stderr, "rv3-entities: not a folder: %s\n", folder.c_str());
        return 1;
    }
    plat::CaptureDebugOutput(true);
    RV3AppStrings strings;
    RV3FileManager files(&strings);
    files.Initialize();
    files.Mount(std::make_unique<RV3Win32FileSystem>(ToWide(folder)), kRV3EntitiesFileSystemId);
    RV3ExpressionManager expressions;
    RV3EntityManager entities;
    RV3App app;
    expressions.Initialize(&app);
    app.SetFileManager(&files);
    app.SetExpressionManager(&expressions);
    app.SetEntityManager(&entities);
    entities.Init(&app);
    RegisterEngineEntityClasses(entities);

    const std::vector<RV3FileReference> list = EntityFiles(files);
    bool clean = LoadPass(entities, list);
    PrintDebugLines(true);
    std::set<std::string> seen;
    std::printf("types:\n");
    PrintTypes(entities, seen);
    PrintAnonymous(entities);
    if (twice) {
        std::printf("second pass:\n");
        clean = LoadPass(entities, list) && clean;
        PrintDebugLines(false);
        PrintTypes(entities, seen);
    }
    return clean ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    return toolsupport::RunReportingErrors("rv3-entities", [&] { return Run({argv + 1, argv + argc}); });
}
