// questcheck: reads quest objective files as the game reads them, for
// campaign authors, and prints what the game would make of them.
//
//   questcheck [--strings FOLDER] [--canonical] FILE...
//
// A FILE is an objective file, or a scenario (a document with a "quest"
// element), whose objective files are read by the names its "ObjectiveFile"
// elements give, inside the data folder that holds the scenario's
// "resources" folder (the scenario's own folder when its path has none),
// under the rule the game applies to every name a scenario or saved game
// gives. For each objective: "objective NAME (PATH)", then each task,
// "  task NAME", with its subtasks, "    KEY FULLPATH", and its rewards,
// "    KEY". A file that does not read prints "FILE: ERROR" on standard
// error, the whole chain of what failed, and the run goes on with the next
// one; the exit code is then 1. --canonical writes every objective file
// read back in the form the game's writer gives (text stays text, Fast
// Infoset stays Fast Infoset).

#include <cstdio>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "ToolStrings.h"
#include "game/KVLanguageModule.h"
#include "game/quests/KVQuestObjective.h"
#include "game/quests/KVQuestTask.h"
#include "game/quests/KVQuestTaskLists.h"
#include "platform/fs/FileSystem.h"
#include "rv3/files/RV3AppStrings.h"
#include "rv3/core/RV3Exception.h"
#include "rv3/core/RV3StringUtils.h"
#include "rv3/files/RV3File.h"
#include "rv3/files/RV3FileManager.h"
#include "rv3/win32/RV3Win32FileSystem.h"
#include "rv3/xml/RV3XMLCData.h"
#include "rv3/entities/RV3EntityBase.h"
#include "rv3/xml/RV3XMLTree.h"

namespace {

int Usage() {
    std::fputs("usage: questcheck [--strings FOLDER] [--canonical] FILE...\n", stderr);
    return 2;
}

bool IsSeparator(char c) { return c == '/' || c == '\\'; }

// The folder part of a path ("" for a bare name) and the name after it.
std::string FolderOf(const std::string& path) {
    const std::size_t cut = path.find_last_of("/\\");
    return cut == std::string::npos ? std::string() : path.substr(0, cut + 1);
}

std::string NameOf(const std::string& path) { return path.substr(FolderOf(path).size()); }

std::string Lower(std::string text) {
    for (char& c : text)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return text;
}

// The game's data folder for a scenario: where its path's last "resources" part begins.
std::string DataFolderOf(const std::string& scenario) {
    const std::string lower = Lower(scenario);
    for (std::size_t at = lower.rfind("resources"); at != std::string::npos;
         at = at == 0 ? std::string::npos : lower.rfind("resources", at - 1)) {
        const std::size_t end = at + 9;
        if ((at == 0 || IsSeparator(lower[at - 1])) && end < lower.size() && IsSeparator(lower[end]))
            return scenario.substr(0, at);
    }
    return FolderOf(scenario);
}

struct Checker {
    bool canonical = false;
    bool failed = false;

    void Fail(const std::string& file, const std::string& message) {
        std::fprintf(stderr, "%s: %s\n", file.c_str(), message.c_str());
        failed = true;
    }

    // The objective named by element, read through a file manager over folder.
    void CheckObjective(const std::string& folder, const RV3XMLTree& element, const std::string& shownAs) {
        RV3AppStrings strings;
        RV3FileManager files(&strings);
        files.Mount(std::make_unique<RV3Win32FileSystem>(ToWide(folder)), 0);
        KVQuestObjective objective;
        try {
            RV3Serializer<KVQuestObjective>(nullptr, &files).Bind(&objective).ReadXML(element);
        } catch (const std::exception& error) {
            Fail(shownAs, error.what());
            return;
        }
        Print(objective);
        if (canonical) WriteBack(folder + ToUTF8(objective.objectiveFile), objective, shownAs);
    }

    static void Print(KVQuestObjective& objective) {
        std::printf("objective %s (%s)\n", ToUTF8(objective.name).c_str(), ToUTF8(objective.objectiveFile).c_str());
        for (const std::unique_ptr<KVQuestTask>& task : objective.tasks) {
            std::printf("  task %s\n", ToUTF8(task->name).c_str());
            // The lists as the writer names them: subtasks first, then rewards, in order.
            RV3XMLTree written;
            KVQuestTaskLists::Write(*task, written);
            auto subtask = task->subtasks.begin();
            for (const RV3XMLElement* child : written.GetChildren()) {
                const RV3XMLTree* item = child->AsTree();
                if (!item) continue;
                std::string line = "    " + ToUTF8(item->GetName());
                if (subtask != task->subtasks.end()) {
                    line += " " + ToUTF8(objective.name + L"." + task->name + L"." + subtask->name);
                    ++subtask;
                }
                std::printf("%s\n", line.c_str());
            }
        }
    }

    void WriteBack(const std::string& path, KVQuestObjective& objective, const std::string& shownAs) {
        plat::fs::FileSystem& disk = plat::fs::Current();
        RV3XMLTree original;
        original.LoadFile(ToWide(path));
        std::unique_ptr<std::streambuf> head = disk.OpenRead(path);
        const bool fastInfoset = head && head->sgetc() == 0xE0;
        RV3XMLTree tree;
        tree.SetName(original.GetName());
        objective.WriteDefinition(tree);
        std::ostringstream out;
        if (fastInfoset) {
            tree.WriteFastInfoset(out);
        } else {
            tree.WriteIndented(out, "", true);
        }
        const std::string bytes = out.str();
        // Written beside the file and renamed over it, so a failed write leaves the old one.
        const std::string temporary = path + ".questcheck";
        std::FILE* file = disk.Open(temporary, "wb");
        bool written = file && std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
        if (file) {
            written = disk.Sync(file) && written;
            written = std::fclose(file) == 0 && written;
        }
        if (!written || !disk.Move(temporary, path)) {
            disk.RemoveFile(temporary);
            Fail(shownAs, "could not write " + path + " back");
        }
    }

    void CheckScenario(const std::string& path, const RV3XMLTree& quest) {
        const std::string folder = DataFolderOf(path);
        for (const RV3XMLElement* child : quest.GetChildren()) {
            const RV3XMLTree* element = child->AsTree();
            if (!element) continue;
            if (element->GetName() == L"ObjectiveFile") CheckObjective(folder, *element, path);
            if (element->GetName() == L"CriticalCompleteScriptFile") CheckScriptFile(folder, *element, path);
        }
    }

    void CheckScriptFile(const std::string& folder, const RV3XMLTree& element, const std::string& shownAs) {
        const RV3XMLElement* first = element.GetChildren().empty() ? nullptr : element.GetChildren().front();
        const RV3XMLDataAny* data = first ? first->AsDataAny() : nullptr;
        const std::wstring name = data ? std::wstring(data->GetString().Get()) : std::wstring();
        if (name.empty()) return;
        RV3AppStrings strings;
        RV3FileManager files(&strings);
        files.Mount(std::make_unique<RV3Win32FileSystem>(ToWide(folder)), 0);
        try {
            files.OpenNamedFile(name);
            std::printf("script %s\n", ToUTF8(name).c_str());
        } catch (const std::exception& error) {
            Fail(shownAs, error.what());
        }
    }

    void Check(const std::string& path) {
        RV3XMLTree tree;
        try {
            tree.LoadFile(ToWide(path));
        } catch (const std::exception& error) {
            Fail(path, error.what());
            return;
        }
        for (const RV3XMLElement* child : tree.GetChildren()) {
            const RV3XMLTree* element = child->AsTree();
            if (element && element->GetName() == L"quest") return CheckScenario(path, *element);
        }
        // An objective file on its own: named from its folder as a scenario beside it would name it.
        RV3XMLTree element;
        element.SetName(L"ObjectiveFile");
        element.AddChild(new RV3XMLCData(ToWide(NameOf(path))));
        CheckObjective(FolderOf(path), element, path);
    }
};

int Run(std::vector<std::string> args) {
    toolsupport::LoadStringTables(args, KVGameLanguageModules());
    Checker checker;
    std::vector<std::string> files;
    for (const std::string& arg : args) {
        if (arg == "--canonical") {
            checker.canonical = true;
        } else if (arg.starts_with("--")) {
            return Usage();
        } else {
            files.push_back(arg);
        }
    }
    if (files.empty()) return Usage();
    for (const std::string& file : files) checker.Check(file);
    return checker.failed ? 1 : 0;
}

}  // namespace

int main(int argc, char** argv) {
    return toolsupport::RunReportingErrors("questcheck", [&] { return Run({argv + 1, argv + argc}); });
}
