/*
 * Checks what the launcher dialogue does between its start and the first page. A start reads
 * lang.txt, brings up the file manager and loads the settings; the tests spoil one of these at a
 * time and expect a single error box and exit code 1. The last test covers a start without a
 * settings file, where detected values fill the pages and reach the disk only through Apply.
 */
#include "LauncherFixture.h"

#include "rv3/files/RV3FileManager.h"

namespace launchertest {
namespace {

class LauncherStartup : public LauncherTest {};

// A file manager whose start fails, as one that cannot reach its folders would.
class RefusingFileManager : public RV3FileManager {
public:
    using RV3FileManager::RV3FileManager;
    // Zero is the failing result: the start that gets this manager ends with the box about the
    // file manager.
    int Initialize() override { return 0; }
};

TEST_F(LauncherStartup, ReadsTheLanguageNameWithLineFeedOrCarriageReturnAndLineFeed) {
    for (const char* line : {"English\n", "English\r\n"}) {
        // "English" fills indexes 0 to 6, so index 7 holds the first character of the line ending.
        SCOPED_TRACE(line[7] == '\r' ? "CRLF" : "LF");
        WriteWhole(gameFolder / "lang.txt", line);
        KVLDialogue& dialogue = Start();
        EXPECT_FALSE(dialogue.Ended());
        EXPECT_TRUE(Window().MessageBoxes().empty());
        EXPECT_EQ(dialogue.ControlById(KVLDialogue::IDC_PLAY)->GetWindowText(), L"Play");
        this->dialogue.reset();
    }
}

TEST_F(LauncherStartup, EveryStartFailureShowsOneBoxWithItsReasonAndEndsWithOne) {
    struct Case {
        const char* name;
        std::function<void(LauncherStartup&)> arrange;
        // An empty factory leaves the start with its usual file manager.
        KVLApp::FileManagerFactory files;
        std::wstring reason;
    };
    const Case cases[] = {
        {"missing lang.txt", [](LauncherStartup& t) { std::filesystem::remove(t.gameFolder / "lang.txt"); }, {},
         L"Could not load lang.txt."},
        {"empty first line", [](LauncherStartup& t) { WriteWhole(t.gameFolder / "lang.txt", "\nEnglish\n"); }, {},
         L"Could not load lang.txt."},
        {"file manager fails", [](LauncherStartup&) {},
         [](RV3AppStrings* strings) { return std::make_unique<RefusingFileManager>(strings); }, L"file manager"},
        {"broken Settings.xml", [](LauncherStartup&) {}, {}, L"cannot be read"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Put back for each case, because the cases before may have removed or emptied it.
        WriteWhole(gameFolder / "lang.txt", "English\n");
        c.arrange(*this);
        // Compared by its text, so the name in the table and the one here have to change together.
        if (std::string(c.name) == "broken Settings.xml") {
            // The user's folder is the file manager's: made by a first dialog.
            Start();
            const std::filesystem::path settings = SettingsFile();
            // The first dialogue is closed before its settings file is spoilt, so that only the
            // next start meets the broken text.
            this->dialogue.reset();
            WriteWhole(settings, "<Settings><Windowed>1</Wind");
        }
        KVLDialogue& dialogue = Start(c.files);
        EXPECT_TRUE(dialogue.Ended());
        EXPECT_EQ(dialogue.ExitCode(), 1);
        ASSERT_EQ(Window().MessageBoxes().size(), 1u);
        EXPECT_NE(Window().MessageBoxes()[0].text.find(c.reason), std::wstring::npos) << ToUTF8(Window().MessageBoxes()[0].text);
        EXPECT_NE(Window().MessageBoxes()[0].type & plat::MB_ICONERROR, 0u);
        this->dialogue.reset();
        // Emptied after each case, so no settings file is carried over into the next start.
        std::filesystem::remove_all(userRoot);
        std::filesystem::create_directories(userRoot);
    }
}

TEST_F(LauncherStartup, WithoutSettingsThePagesShowDetectedValuesAndApplyCreatesTheFile) {
    KVLDialogue& dialogue = Start();
    ASSERT_FALSE(std::filesystem::exists(SettingsFile()));
    EXPECT_FALSE(dialogue.Settings().Windowed);
    // Detection runs a second time on a separate object, which gives an expected value that does
    // not come from the dialogue's own settings.
    KVSettings detected;
    detected.AutoDetect(dialogue.App());
    Command(KVLDialogue::IDC_OPTIONS);
    // The box shows the opposite of Windowed: false there means checked here.
    EXPECT_TRUE(Get<KVLCheckBox>(KVLDialogue::IDC_FULLSCREEN).IsChecked());
    EXPECT_EQ(Get<KVLDropDown>(KVLDialogue::IDC_DETAIL).SendMessage(ui::CB_GETCURSEL), detected.GetDetailPreset());
    Command(KVLDialogue::IDC_APPLY);
    ASSERT_TRUE(std::filesystem::exists(SettingsFile()));
    // Apply without an edit writes the detected values unchanged.
    EXPECT_EQ(ReadWhole(SettingsFile()), detected.FileText());
}

}  // namespace
}  // namespace launchertest
