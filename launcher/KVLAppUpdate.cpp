// The launcher's start-up end of an update that replaced the launcher: the
// three processes of a self-update (the launcher that ran the update, the
// new one in ".update", the restarted one) meet here through their
// command lines. Only the launcher file beside the ".update" folder the new
// launcher runs from is ever overwritten, and only that folder and
// ".archive" are ever removed.

#include <chrono>
#include <map>
#include <thread>

#include "KVLApp.h"
#include "KVLUpdateJournal.h"
#include "platform/FileMode.h"
#include "platform/ShellOpen.h"
#include "platform/Window.h"
#include "platform/fs/FileSystem.h"
#include "rv3/core/RV3StringUtils.h"

namespace {

constexpr int      kAttempts = 10;
constexpr uint32_t kAttemptGapMs = 1000;
constexpr uint32_t kNewProgramMode = 0755;

plat::fs::FileSystem& AppDisk() { return plat::fs::Current(); }

// The quotes a Windows command line puts around a path are no part of it.
std::string Unquoted(const std::string& value) {
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"') return value.substr(1, value.size() - 2);
    return value;
}

std::string ParentOf(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string(".") : (slash == 0 ? std::string("/") : path.substr(0, slash));
}

std::string LastPartOf(const std::string& path) { return path.substr(path.find_last_of('/') + 1); }

struct CommandLine {
    std::map<std::string, std::string> values;
    std::vector<std::string>           removals;
};

CommandLine ReadPairs(const std::vector<std::string>& arguments) {
    CommandLine line;
    for (size_t i = 0; i + 1 < arguments.size(); i += 2) {
        const std::string value = Unquoted(arguments[i + 1]);
        if (arguments[i] == "remove")
            line.removals.push_back(value);
        else
            line.values[arguments[i]] = value;
    }
    return line;
}

// Tries `step` up to ten times a second apart, asking whether to go on after each ten.
bool Persist(const std::function<bool()>& step, const std::wstring& text, const std::wstring& caption) {
    for (;;) {
        for (int attempt = 0; attempt < kAttempts; ++attempt) {
            if (step()) return true;
            if (attempt + 1 < kAttempts) std::this_thread::sleep_for(std::chrono::milliseconds(kAttemptGapMs));
        }
        if (plat::MessageBoxNoWindow(text, caption, plat::MB_RETRYCANCEL | plat::MB_ICONERROR) != plat::IDRETRY)
            return false;
    }
}

// True when `target` is the launcher file in the folder that holds the
// ".update" folder this program runs from.
bool IsLauncherBesideUpdateFolder(const std::string& programPath, const std::string& target) {
    const std::string updateFolder = ParentOf(programPath);
    if (LastPartOf(updateFolder) != KVLApp::UpdateFolder() || LastPartOf(target) != LastPartOf(programPath)) return false;
    const std::optional<std::string> game = AppDisk().RealPath(ParentOf(updateFolder));
    const std::optional<std::string> targetFolder = AppDisk().RealPath(ParentOf(target));
    const std::optional<plat::fs::FileInfo> existing = AppDisk().Stat(target);
    if (existing && (existing->isLink || existing->isFolder)) return false;
    return game && targetFolder && *game == *targetFolder;
}

bool CopyStep(const std::string& programPath, const std::string& target) {
    // A copy beside the running program's file, renamed over it: the old
    // file stays whole until the new one is complete.
    const std::string fresh = target + ".new";
    const uint32_t    mode = plat::fs::FileMode(target).value_or(plat::fs::FileMode(programPath).value_or(kNewProgramMode));
    const bool copied = Persist(
        [&] { return AppDisk().Copy(programPath, fresh) && plat::fs::SetFileMode(fresh, mode) && AppDisk().Move(fresh, target); },
        L"The launcher needs to wait for the old launcher to shut down before it can install itself.\nIt has tried to "
        L"do this for ten seconds, but continues to fail.\nIf you click Cancel then you will be stuck with an old "
        L"version of the launcher, which could cause problems later on.",
        L"Critical error while updating!");
    if (!copied) AppDisk().RemoveFile(fresh);
    plat::StartProcess(target, {target, "remove", KVLApp::UpdateFolder(), "remove", KVLApp::ArchiveFolder()});
    return true;
}

void RemovalStep(const std::vector<std::string>& removals) {
    std::wstring errors;
    for (const std::string& path : removals) {
        const bool removed = Persist([&] { return KVLApp::RemoveTree(path) && !AppDisk().Stat(path); },
                                     L"The launcher has been attempting to delete the following file for ten "
                                     L"seconds:\n" + ToWide(path),
                                     L"Critical error while updating");
        if (removed)
            WriteLog("The launcher removed its " + path + " folder.");
        else
            errors += ToWide(path) + L"\n";
    }
    if (!errors.empty())
        plat::MessageBoxNoWindow(L"One or more errors occurred while attempting to clean up after the update "
                                 L"process.\nTo remedy this, delete the following files:\n\n" + errors,
                                 L"Critical error while updating", plat::MB_OK | plat::MB_ICONERROR);
}

}  // namespace

bool KVLApp::RemoveTree(const std::string& path, const std::string& keep) {
    const std::optional<plat::fs::FileInfo> info = AppDisk().Stat(path);
    if (!info) {
        // Nothing there, or a link that leads nowhere.
        AppDisk().RemoveLink(path);
        return true;
    }
    if (info->isLink) return AppDisk().RemoveLink(path);
    if (!info->isFolder) return path == keep || AppDisk().RemoveFile(path);
    bool kept = false;
    for (const plat::fs::DirEntry& entry : AppDisk().List(path + "/*")) {
        const std::string child = path + "/" + entry.name;
        if (!keep.empty() && (child == keep || keep.compare(0, child.size() + 1, child + "/") == 0)) kept = true;
        if (!RemoveTree(child, keep)) return false;
    }
    return kept || AppDisk().RemoveFolder(path);
}

KVLApp::UpdateFinishPlan KVLApp::PlanFinishUpdate(const std::vector<std::string>& arguments,
                                                  const std::string& programPath) {
    const CommandLine line = ReadPairs(arguments);
    UpdateFinishPlan  plan;
    plan.accountIgnored = line.values.count("user") || line.values.count("domain");
    const auto copy = line.values.find("copy");
    if (copy != line.values.end()) {
        // The file is named as it really is: the platform matches a name in
        // another case, a program start does not.
        if (IsLauncherBesideUpdateFolder(programPath, copy->second))
            plan.copyTarget = *AppDisk().RealPath(ParentOf(copy->second)) + "/" + LastPartOf(copy->second);
        else
            plan.refusals.push_back("The launcher refused to copy itself over " + copy->second +
                                    ": only the launcher beside its " + UpdateFolder() + " folder is replaced.");
        return plan;
    }
    for (const std::string& path : line.removals) {
        if (path == UpdateFolder() || path == ArchiveFolder())
            plan.removals.push_back(path);
        else
            plan.refusals.push_back("The launcher refused to remove " + path + ": only its " + UpdateFolder() +
                                    " and " + ArchiveFolder() + " folders are removed.");
    }
    return plan;
}

bool KVLApp::FinishUpdate(const std::vector<std::string>& arguments, const std::string& programPath) {
    const UpdateFinishPlan plan = PlanFinishUpdate(arguments, programPath);
    // No account is logged on to here: the work runs as the launcher's own user.
    if (plan.accountIgnored)
        WriteLog("The launcher ignores the account it was given (\"user\", \"domain\"): it updates as its own user.");
    for (const std::string& refusal : plan.refusals) WriteLog(refusal);
    if (!plan.copyTarget.empty()) return CopyStep(programPath, plan.copyTarget);
    if (!plan.removals.empty()) {
        // A run cut short keeps the only copy of the files it moved aside in
        // ".archive": it is undone, or finished, before any folder goes.
        std::vector<std::string> failures;
        if (!KVLUpdateJournal(std::string()).Recover(failures)) {
            WriteLog("The launcher keeps its " + std::string(UpdateFolder()) + " and " + ArchiveFolder() +
                     " folders: an interrupted update in them could not be undone.");
            return false;
        }
        RemovalStep(plan.removals);
    }
    return false;
}
