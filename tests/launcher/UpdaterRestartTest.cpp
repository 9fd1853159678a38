// The end of a self-update at start-up: the new launcher in ".update"
// replaces the old one and starts it, which removes the run's folders.

#include <gtest/gtest.h>

#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <thread>

#include "../game/app/ProgramChild.h"
#include "KVLApp.h"
#include "KVLUpdateJournal.h"
#include "LauncherFixture.h"
#include "platform/DebugOutput.h"

namespace launchertest {
namespace {

namespace fs = std::filesystem;

// Tells whether a path still names the same file, which its contents alone cannot. A path that
// stat cannot read gives 0.
ino_t Inode(const fs::path& path) {
    struct stat info {};
    return stat(path.c_str(), &info) == 0 ? info.st_ino : 0;
}

// Looks at the owner's execute bit alone.
bool Executable(const fs::path& path) {
    return (fs::status(path).permissions() & fs::perms::owner_exec) != fs::perms::none;
}

// Lays out a game folder in the middle of a self-update: the old launcher in place, the new one in
// ".update", an archived file in ".archive", and a victim file outside the game folder that has to
// outlive each test. Debug output is captured, since a refused argument shows itself only there.
class UpdaterRestart : public LauncherTest {
public:
    void SetUp() override {
        LauncherTest::SetUp();
        WriteWhole(gameFolder / "launcher", "old launcher");
        fs::permissions(gameFolder / "launcher", fs::perms::owner_all);
        WriteWhole(gameFolder / ".update/launcher", "new launcher");
        fs::permissions(gameFolder / ".update/launcher", fs::perms::owner_all);
        WriteWhole(gameFolder / ".archive/old.txt", "archived");
        WriteWhole(root / "victim/file", "keep");
        plat::CaptureDebugOutput(true);
        // Lines logged during the set-up are dropped, so Log holds only what the test causes.
        plat::ClearCapturedDebugOutput();
    }
    void TearDown() override {
        plat::CaptureDebugOutput(false);
        LauncherTest::TearDown();
    }
    // Joins the captured lines as they are, so one find covers the whole log.
    std::string Log() {
        std::string all;
        for (const std::string& line : plat::CapturedDebugOutput()) all += line;
        return all;
    }
};

TEST_F(UpdaterRestart, TheNewLauncherReplacesTheOldOneAndStartsItWithTheRemoveVerbs) {
    // Read before the replacement, since afterwards the path names another file.
    const ino_t old = Inode(gameFolder / "launcher");
    const std::string program = (gameFolder / ".update/launcher").string();
    const std::string target = (gameFolder / "launcher").string();
    // The target comes in quotation marks, which have to be taken off, and the user and domain
    // pairs are accepted but unused apart from a log line. The result true tells the caller to
    // quit, because the other launcher has been started.
    EXPECT_TRUE(KVLApp::FinishUpdate({"copy", "\"" + target + "\"", "user", "x", "domain", "y"}, program));
    EXPECT_EQ("new launcher", ReadWhole(gameFolder / "launcher"));
    // A different inode means that a new file took over the name instead of new bytes being
    // written into the old file. Linux refuses to open a running program's file for writing, so
    // the replacement has to work this way.
    EXPECT_NE(old, Inode(gameFolder / "launcher"));
    EXPECT_TRUE(Executable(gameFolder / "launcher"));
    EXPECT_FALSE(fs::exists(gameFolder / "launcher.new"));
    ASSERT_EQ(1u, plat::RecordedStarts().size());
    EXPECT_EQ(target, plat::RecordedStarts()[0].program);
    // The first argument is the program's own path, as argv expects; the verbs with their folders
    // follow, and the restarted launcher handles them in this order.
    EXPECT_EQ((std::vector<std::string>{target, "remove", ".update", "remove", ".archive"}),
              plat::RecordedStarts()[0].arguments);
    EXPECT_NE(std::string::npos, Log().find("ignores the account"));
}

TEST_F(UpdaterRestart, TheLauncherToReplaceIsNamedAsItReallyIs) {
    // Links in the temporary path are resolved first, so the comparison at the end is made with
    // the real name.
    const fs::path game = fs::canonical(gameFolder);
    std::string    otherCase = game.string();
    // Changes the case of the final letter: a folder called "game" would be asked for as "gamE".
    otherCase.back() = otherCase.back() == 'e' ? 'E' : 'e';
    // Only the plan is made here, which shows the chosen target without a copy or a start.
    const KVLApp::UpdateFinishPlan plan =
        KVLApp::PlanFinishUpdate({"copy", otherCase + "/launcher"}, (game / ".update/launcher").string());
    EXPECT_EQ((game / "launcher").string(), plan.copyTarget);
}

TEST_F(UpdaterRestart, TheRestartedLauncherRemovesOnlyTheRunsFolders) {
    // Removing ".update" meets this link to a folder outside; following it would delete the
    // victim.
    fs::create_directory_symlink(root / "victim", gameFolder / ".update/link");
    // Quoted folder names are accepted, and the last "remove", which has no folder after it, is
    // passed over. The result false lets the launcher go on with its own start.
    EXPECT_FALSE(KVLApp::FinishUpdate({"remove", "\".update\"", "remove", "\".archive\"", "remove"}, "unused"));
    EXPECT_FALSE(fs::exists(gameFolder / ".update"));
    EXPECT_FALSE(fs::exists(gameFolder / ".archive"));
    EXPECT_EQ("keep", ReadWhole(root / "victim/file")) << "a link inside is removed, never followed";
    EXPECT_TRUE(plat::RecordedStarts().empty());
}

// A run killed while it archived, then a restart told to remove the folders:
// the archived file is the game's only copy.
TEST_F(UpdaterRestart, TheRestartedLauncherUndoesAnInterruptedRunBeforeRemovingItsFolders) {
    KVLUpdateJournal journal(gameFolder.string());
    // The plan is to archive old.txt and add nothing. Together with the step noted below, it says
    // that this one file has already been moved to ".archive", where the set-up put it.
    ASSERT_TRUE(journal.Begin({"old.txt"}, {}));
    ASSERT_TRUE(journal.Note(KVLUpdateJournal::Phase::Archive, 1));
    // The archived file has to go back before the folders are removed; the other way round, its
    // last copy would be deleted.
    EXPECT_FALSE(KVLApp::FinishUpdate({"remove", ".update", "remove", ".archive"}, "unused"));
    EXPECT_EQ("archived", ReadWhole(gameFolder / "old.txt"));
    EXPECT_FALSE(fs::exists(gameFolder / ".archive"));
    EXPECT_FALSE(journal.Exists());

    // A journal that does not read keeps everything where it is.
    WriteWhole(gameFolder / ".archive/old.txt", "archived");
    // The undo above restored this file; without it the copy in ".archive" is again the only one.
    fs::remove(gameFolder / "old.txt");
    WriteWhole(gameFolder / KVLUpdateJournal::kStepFile, "archive 1\n");
    // The step file reads well, but the plan names a path outside the game folder. A plan like
    // that cannot say what was archived, so removing ".archive" on its word could lose the file.
    WriteWhole(gameFolder / KVLUpdateJournal::kPlanFile, "kestrion update plan 1\narchive ../elsewhere\nend\n");
    EXPECT_FALSE(KVLApp::FinishUpdate({"remove", ".update", "remove", ".archive"}, "unused"));
    EXPECT_EQ("archived", ReadWhole(gameFolder / ".archive/old.txt"));
}

TEST_F(UpdaterRestart, ItRefusesEveryOtherRemovalOrCopyWithALogLine) {
    WriteWhole(gameFolder / "other", "other");
    WriteWhole(gameFolder / "elsewhere/launcher", "elsewhere");
    const std::string game = gameFolder.string();
    struct Case {
        const char*              name;
        std::vector<std::string> arguments;
        std::string              program;
    };
    // A copy is accepted only when the running program is the launcher in ".update" and the target
    // is the launcher beside that folder; a removal only for ".update" and ".archive". Each case
    // breaks one of these conditions.
    const Case cases[] = {
        {"remove an absolute path", {"remove", (root / "victim").string()}, game + "/launcher"},
        {"remove a parent", {"remove", "../victim"}, game + "/launcher"},
        {"remove another folder", {"remove", "Resources"}, game + "/launcher"},
        {"copy from outside .update", {"copy", game + "/launcher"}, game + "/elsewhere/launcher"},
        {"copy over another file", {"copy", game + "/other"}, game + "/.update/launcher"},
        {"copy into another folder", {"copy", game + "/elsewhere/launcher"}, game + "/.update/launcher"},
    };
    for (const Case& c : cases) {
        // Cleared for each case, so a refusal logged earlier cannot stand in for a missing one.
        plat::ClearCapturedDebugOutput();
        const bool quit = KVLApp::FinishUpdate(c.arguments, c.program);
        EXPECT_FALSE(quit) << c.name;
        EXPECT_NE(std::string::npos, Log().find("refused")) << c.name;
    }
    // Checked once after the loop, since no case was allowed to change anything on disk.
    EXPECT_EQ("old launcher", ReadWhole(gameFolder / "launcher"));
    EXPECT_EQ("other", ReadWhole(gameFolder / "other"));
    EXPECT_EQ("elsewhere", ReadWhole(gameFolder / "elsewhere/launcher"));
    EXPECT_EQ("keep", ReadWhole(root / "victim/file"));
    EXPECT_TRUE(fs::exists(gameFolder / ".update/launcher"));
    EXPECT_TRUE(fs::exists(gameFolder / ".archive/old.txt"));
    EXPECT_TRUE(plat::RecordedStarts().empty());
}

// The three processes for real: the built launcher copied into the game folder and into ".update".
TEST_F(UpdaterRestart, TheRealProgramsReplaceTheLauncherAndCleanUp) {
    const fs::path built = fs::path(KESTRION_BUILD_DATA_DIR) / "launcher";
    fs::remove(gameFolder / "launcher");
    fs::remove(gameFolder / ".update/launcher");
    fs::copy_file(built, gameFolder / "launcher");
    fs::copy_file(built, gameFolder / ".update/launcher");
    const ino_t old = Inode(gameFolder / "launcher");
    // The restarted launcher is the copy's child; once the copy ends it becomes
    // this process's, which can then see how it ends.
    ASSERT_EQ(0, prctl(PR_SET_CHILD_SUBREAPER, 1));
    // Its destructor gives the role back on each way out, including a failed ASSERT, so later
    // tests do not inherit orphans.
    struct Subreaper {
        ~Subreaper() { prctl(PR_SET_CHILD_SUBREAPER, 0); }
    } subreaper;
    const std::vector<apptest::EnvChange> env{{"KESTRION_BACKEND", "null"}, {"KESTRION_FRAMES", "20"},
                                              {"KESTRION_DEBUG_LOG", std::nullopt}, {"KESTRION_REAL_STARTS", "1"},
                                              {"KESTRION_USER_DIR", userRoot.string()}};
    apptest::ProgramChild child((gameFolder / ".update/launcher").string(),
                                {"copy", "\"" + (gameFolder / "launcher").string() + "\""}, env, root / "output.txt");
    // This is the end of the copying process only; the launcher it started may still be running,
    // so the checks below have to poll.
    EXPECT_EQ(std::optional<int>(0), child.WaitForExit(std::chrono::seconds(60)));
    EXPECT_NE(old, Inode(gameFolder / "launcher"));
    EXPECT_TRUE(Executable(gameFolder / "launcher"));
    // The restarted launcher logs its clean-up in its folder, then runs its dialog's frames.
    const fs::path log = gameFolder / "log.txt";
    // Waits up to 600 times 100 ms, a minute. The ".archive" line is the one to wait for because
    // that folder is removed second, so the ".update" line is there by then.
    for (int i = 0; i < 600 && ReadWhole(log).find("removed its .archive folder") == std::string::npos; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_NE(std::string::npos, ReadWhole(log).find("removed its .update folder")) << ReadWhole(log);
    EXPECT_NE(std::string::npos, ReadWhole(log).find("removed its .archive folder")) << ReadWhole(log);
    EXPECT_FALSE(fs::exists(gameFolder / ".update"));
    EXPECT_FALSE(fs::exists(gameFolder / ".archive"));
    std::optional<int> restarted;
    for (int i = 0; i < 600 && !restarted; ++i) {
        int         status = 0;
        // With -1 any child will do, which covers the restarted launcher once it has been handed
        // over; its process id is not known here. WNOHANG gives 0 while it is still running.
        const pid_t ended = waitpid(-1, &status, WNOHANG);
        if (ended > 0)
            restarted = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        else if (ended < 0)
            break;  // none left to wait for: the copy waited for it itself
        else
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    EXPECT_EQ(std::optional<int>(0), restarted) << "the restarted launcher's exit";
}

}  // namespace
}  // namespace launchertest
