#include "KVLUpdateJournal.h"

#include <algorithm>
#include <optional>
#include <sstream>

#include "KVLApp.h"
#include "KVLUpdateList.h"
#include "platform/fs/FileSystem.h"
#include "rv3/core/RV3StringUtils.h"

namespace {

constexpr const char* kPlanHeading = "kestrion update plan 1";

plat::fs::FileSystem& Disk() { return plat::fs::Current(); }

const char* PhaseName(KVLUpdateJournal::Phase phase) {
    switch (phase) {
    case KVLUpdateJournal::Phase::Archive: return "archive";
    case KVLUpdateJournal::Phase::Commit: return "commit";
    case KVLUpdateJournal::Phase::Done: return "done";
    }
    return "";
}

std::optional<std::string> ReadText(const std::string& path) {
    std::FILE* file = Disk().Open(path, "rb");
    if (!file) return std::nullopt;
    std::string text;
    char        bytes[65536];
    for (size_t got; (got = std::fread(bytes, 1, sizeof bytes, file)) > 0;) text.append(bytes, got);
    const bool failed = std::ferror(file) != 0;
    std::fclose(file);
    if (failed) return std::nullopt;
    return text;
}

struct Plan {
    std::vector<std::string> archive, commit;
};

// The plan as Begin wrote it; none for anything else, whose paths are never acted on.
std::optional<Plan> ReadPlan(const std::string& text) {
    std::istringstream lines(text);
    std::string        line;
    if (!std::getline(lines, line) || line != kPlanHeading) return std::nullopt;
    Plan plan;
    bool ended = false;
    while (std::getline(lines, line)) {
        if (line == "end") {
            ended = true;
            break;
        }
        const size_t space = line.find(' ');
        if (space == std::string::npos) return std::nullopt;
        const std::string verb = line.substr(0, space), path = line.substr(space + 1);
        if (!KVLUpdateList::IsSafePath(path)) return std::nullopt;
        if (verb == "archive")
            plan.archive.push_back(path);
        else if (verb == "commit")
            plan.commit.push_back(path);
        else
            return std::nullopt;
    }
    if (!ended) return std::nullopt;
    return plan;
}

bool IsPlainFile(const std::string& path) {
    const std::optional<plat::fs::FileInfo> info = Disk().Stat(path);
    return info && !info->isFolder && !info->isLink;
}

}  // namespace

KVLUpdateJournal::KVLUpdateJournal(std::string gameFolder) : m_gameFolder(std::move(gameFolder)) {}

std::string KVLUpdateJournal::Path(const std::string& path) const {
    return m_gameFolder.empty() ? path : m_gameFolder + "/" + path;
}

bool KVLUpdateJournal::Begin(const std::vector<std::string>& archive, const std::vector<std::string>& commit) {
    std::string text = std::string(kPlanHeading) + "\n";
    for (const std::string& path : archive) text += "archive " + path + "\n";
    for (const std::string& path : commit) text += "commit " + path + "\n";
    text += "end\n";
    // A plan without a step is one whose run moved nothing.
    return plat::fs::WriteFileReplacing(Disk(), Path(kPlanFile), text) && Note(Phase::Archive, 0);
}

bool KVLUpdateJournal::Note(Phase phase, size_t count) {
    return plat::fs::WriteFileReplacing(Disk(), Path(kStepFile),
                                        std::string(PhaseName(phase)) + " " + std::to_string(count) + "\n");
}

bool KVLUpdateJournal::Exists() const {
    return Disk().Exists(Path(kStepFile)) || Disk().Exists(Path(kPlanFile));
}

bool KVLUpdateJournal::End() {
    plat::fs::RemoveStaleTemporaries(Disk(), m_gameFolder.empty() ? "." : m_gameFolder, kPlanFile);
    plat::fs::RemoveStaleTemporaries(Disk(), m_gameFolder.empty() ? "." : m_gameFolder, kStepFile);
    // The plan goes first: a step left alone still says what the run had reached.
    const bool plan = !Disk().Exists(Path(kPlanFile)) || Disk().RemoveFile(Path(kPlanFile));
    const bool step = plan && (!Disk().Exists(Path(kStepFile)) || Disk().RemoveFile(Path(kStepFile)));
    return plan && step;
}

bool KVLUpdateJournal::Undo(const std::string& from, const std::string& to, std::vector<std::string>& failures,
                            const std::string& path) {
    for (size_t slash = path.find('/', 1); slash != std::string::npos; slash = path.find('/', slash + 1)) {
        const std::string prefix = to.substr(0, to.size() - path.size());
        if (!Disk().MakeFolder(prefix + path.substr(0, slash))) {
            failures.push_back(path);
            return false;
        }
    }
    if (Disk().Move(from, to)) return true;
    failures.push_back(path);
    return false;
}

bool KVLUpdateJournal::Recover(std::vector<std::string>& failures) {
    m_finished = false;
    // A writer of either file killed mid-write leaves its temporary file.
    const std::string folder = m_gameFolder.empty() ? std::string(".") : m_gameFolder;
    plat::fs::RemoveStaleTemporaries(Disk(), folder, kPlanFile);
    plat::fs::RemoveStaleTemporaries(Disk(), folder, kStepFile);
    const std::string update = Path(KVLApp::UpdateFolder()) + "/", archive = Path(KVLApp::ArchiveFolder()) + "/";
    const std::optional<std::string> step = ReadText(Path(kStepFile));
    if (!step) {
        if (!Disk().Exists(Path(kStepFile)) && !Disk().Exists(Path(kPlanFile))) return true;
        // A plan without a step: the run was killed before its first move.
        if (!Disk().Exists(Path(kStepFile))) return End();
        failures.push_back(kStepFile);
        return false;
    }
    std::istringstream words(*step);
    std::string        phase;
    size_t             count = 0;
    words >> phase >> count;
    if (phase == "done") {
        WriteLog("The launcher finishes an update that had put every file in place.");
        m_finished = true;
        if (!KVLApp::RemoveTree(Path(KVLApp::UpdateFolder())) || !KVLApp::RemoveTree(Path(KVLApp::ArchiveFolder()))) {
            failures.push_back(KVLApp::UpdateFolder());
            return false;
        }
        return End();
    }
    const std::optional<std::string> planText = ReadText(Path(kPlanFile));
    const std::optional<Plan>        plan = planText ? ReadPlan(*planText) : std::nullopt;
    if (!plan || (phase != "archive" && phase != "commit") || words.fail()) {
        WriteLog("The launcher's update journal does not read: nothing of the interrupted update is removed.");
        failures.push_back(kPlanFile);
        return false;
    }
    WriteLog("The launcher undoes an update that was interrupted.");
    const size_t before = failures.size();
    // Files put in place go back into the update folder, the last first; a
    // file still in that folder was never moved.
    if (phase == "commit") {
        for (size_t i = std::min(count, plan->commit.size()); i-- > 0;) {
            const std::string& path = plan->commit[i];
            if (!Disk().Exists(update + path) && IsPlainFile(Path(path))) Undo(Path(path), update + path, failures, path);
        }
        count = plan->archive.size();
    }
    for (size_t i = std::min(count, plan->archive.size()); i-- > 0;) {
        const std::string& path = plan->archive[i];
        if (!Disk().Exists(archive + path)) continue;
        // Something stands where the old file goes back: neither is touched.
        if (Disk().Exists(Path(path)))
            failures.push_back(path);
        else
            Undo(archive + path, Path(path), failures, path);
    }
    if (failures.size() != before) {
        WriteLog("The launcher could not undo the interrupted update: its " + std::string(KVLApp::ArchiveFolder()) +
                 " folder is kept.");
        return false;
    }
    if (!KVLApp::RemoveTree(Path(KVLApp::UpdateFolder())) || !KVLApp::RemoveTree(Path(KVLApp::ArchiveFolder()))) {
        failures.push_back(KVLApp::UpdateFolder());
        return false;
    }
    return End();
}
