/*
 * Sends the launcher dialog its menu commands over a null window and checks what they leave
 * behind: a recorded program start, a recorded document, a debug line or a report file. Start
 * builds the dialog, Command sends the message and pumps the loop, and the checks then read the
 * recorders. Those recorders outlive a single command, so a test that launches several times has
 * to clear them in between.
 */
#include "LauncherFixture.h"

#include "FailingFileSystem.h"
#include "platform/DebugOutput.h"
#include "rv3/app/RV3Caps.h"

namespace launchertest {
namespace {

class LauncherCommands : public LauncherTest {};

TEST_F(LauncherCommands, PlayStartsTheGameProgramOfTheGameFolderAndQuits) {
    struct Case {
        std::string command;
        std::string program;  // empty: nothing starts
    };
    const std::string folder = (gameFolder).string();
    // A relative command is joined to the game folder with its spaces kept, an absolute one is
    // used as it stands, and an empty one starts nothing although the dialog still ends with code
    // 0.
    const Case cases[] = {
        {"kestrion", folder + "/kestrion"},
        {"My Game", folder + "/My Game"},
        {"/opt/My Games/kestrion bin", "/opt/My Games/kestrion bin"},
        {"", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        // Without this the starts of earlier cases would still be listed and the expected size of
        // 1 would fail from the second case on.
        plat::ClearRecordedShellOpens();
        KVLDialogue& dialogue = Start();
        dialogue.Settings().Command = c.command;
        Command(KVLDialogue::IDC_PLAY);
        EXPECT_TRUE(dialogue.Ended());
        EXPECT_EQ(dialogue.ExitCode(), 0);
        if (c.program.empty()) {
            EXPECT_TRUE(plat::RecordedStarts().empty());
        } else {
            ASSERT_EQ(plat::RecordedStarts().size(), 1u);
            EXPECT_EQ(plat::RecordedStarts()[0].program, c.program);
            // The one argument is the command as configured, not the joined path: for "kestrion"
            // the program is folder + "/kestrion" but the argument stays "kestrion".
            EXPECT_EQ(plat::RecordedStarts()[0].arguments, std::vector<std::string>{c.command});
        }
        // Start builds the new dialog before its assignment destroys the old one, so resetting
        // here keeps two from living at once. The local reference hides the member, hence this->.
        this->dialogue.reset();
    }
}

TEST_F(LauncherCommands, ManualOpensTheGameFoldersManual) {
    WriteWhole(gameFolder / "Kestrion Manual.pdf", "%PDF-1.4\n");
    Start();
    Command(KVLDialogue::IDC_MANUAL);
    ASSERT_EQ(plat::RecordedDocuments().size(), 1u);
    EXPECT_EQ(plat::RecordedDocuments()[0], (gameFolder / "Kestrion Manual.pdf").string());
    EXPECT_FALSE(dialogue->Ended());
}

TEST_F(LauncherCommands, ThePerformanceToolIsNoneHereAndItsCommandWritesOneLogLine) {
    Start();
    Command(KVLDialogue::IDC_OPTIONS);
    EXPECT_FALSE(dialogue->ControlById(KVLDialogue::IDC_PERFORMANCE)->IsWindowVisible());
    plat::CaptureDebugOutput(true);
    // Drops lines captured before the command, so the count of 1 below covers this command alone.
    plat::ClearCapturedDebugOutput();
    Command(KVLDialogue::IDC_PERFORMANCE);
    const std::vector<std::string> lines = plat::CapturedDebugOutput();
    plat::CaptureDebugOutput(false);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("performance assessment"), std::string::npos);
    EXPECT_TRUE(plat::RecordedStarts().empty());
}

TEST_F(LauncherCommands, TheSystemReportIsTheAdapterReportAndReplacesTheChosenFileWhole) {
    KVLDialogue& dialogue = Start();
    std::ostringstream report;
    report << dialogue.Settings().GetAdapters();
    // Proves the report has content, so the later comparison cannot pass on two empty strings.
    ASSERT_NE(report.str().find("Graphics Adapters"), std::string::npos);
    const std::filesystem::path chosen = root / "specs.txt";
    // A write over the start of a longer file, without truncating it, would leave a tail of x and
    // fail the comparison.
    WriteWhole(chosen, std::string(100000, 'x'));

    plat::QueueSaveFileAnswer(chosen.string());
    Command(KVLDialogue::IDC_SPECFILE);
    ASSERT_EQ(plat::RecordedSaveFileRequests().size(), 1u);
    EXPECT_EQ(plat::RecordedSaveFileRequests()[0].defaultName, "kestrion_specs.txt");
    EXPECT_EQ(ReadWhole(chosen), report.str());
    EXPECT_TRUE(Window().MessageBoxes().empty());

    // Cancelled: nothing is written and nothing shown.
    std::filesystem::remove(chosen);
    // An empty optional stands for a cancelled dialog. The file was removed first, so its
    // existence would reveal a write.
    plat::QueueSaveFileAnswer(std::nullopt);
    Command(KVLDialogue::IDC_SPECFILE);
    EXPECT_FALSE(std::filesystem::exists(chosen));
    EXPECT_TRUE(Window().MessageBoxes().empty());
}

TEST_F(LauncherCommands, ASystemReportThatCannotBeWrittenLeavesTheOldFile) {
    Start();
    const std::filesystem::path chosen = root / "specs.txt";
    WriteWhole(chosen, "the old report\n");
    FailingFileSystem failing(plat::fs::Current());
    // Declared after failing and so destroyed before it, which means the scope never outlives the
    // file system it refers to.
    plat::fs::ScopedCurrent scope(failing);
    struct Case {
        FailingFileSystem::Failure failure;
        std::wstring               caption;
    };
    for (const Case& c : {Case{FailingFileSystem::Failure::Create, L"Cannot open file."},
                          Case{FailingFileSystem::Failure::DiskFull, L"Couldn't write to file."},
                          Case{FailingFileSystem::Failure::Move, L"Couldn't write to file."}}) {
        failing.Fail(c.failure);
        // One dialog serves all three failures, so each case expects one box more than it found.
        const std::size_t boxes = Window().MessageBoxes().size();
        plat::QueueSaveFileAnswer(chosen.string());
        Command(KVLDialogue::IDC_SPECFILE);
        ASSERT_EQ(Window().MessageBoxes().size(), boxes + 1);
        EXPECT_EQ(Window().MessageBoxes().back().caption, c.caption);
        EXPECT_EQ(ReadWhole(chosen), "the old report\n");
    }
}

}  // namespace
}  // namespace launchertest
