// The game program run as a person runs it: headless, on the null backends,
// with folders of the test's own.

#include <gtest/gtest.h>

#include "ProgramChild.h"
#include "TestFolderName.h"
#include "UnwritableFolder.h"

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>
#include <vector>

namespace {

namespace fs = std::filesystem;
using apptest::EnvChange;
using namespace std::chrono_literals;

struct ProgramRun {
    int         exitCode;  // -1 when it did not exit normally
    std::string output;    // standard output and error
};

std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The program folder's file moved beside the folder, and a link to it left in its place.
void LinkOut(const fs::path& folder, const fs::path& file) {
    const fs::path outside = folder.parent_path() / ("outside-" + file.filename().string());
    fs::remove(outside);
    fs::copy_file(folder / file, outside);
    fs::remove(folder / file);
    fs::create_symlink(outside, folder / file);
}

std::size_t Count(const std::string& text, const std::string& part) {
    std::size_t count = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) ++count;
    return count;
}

// A write cut short must not leave its temporary file beside the file it was to replace.
std::size_t TemporaryFilesBeside(const fs::path& file) {
    std::size_t count = 0;
    for (const auto& entry : fs::directory_iterator(file.parent_path()))
        if (entry.path().extension() == ".tmp") ++count;
    return count;
}

class program : public testing::Test {
protected:
    program() : m_root(fs::path(KESTRION_TEST_HOME) / apptest::TestFolderName()) {
        fs::remove_all(m_root);
        fs::create_directories(m_root / "user");
        fs::create_directories(m_root / "common");
    }

    // Headless, five frames, the test's folders; `changes` go on top.
    std::vector<EnvChange> Environment(const std::vector<EnvChange>& changes = {}) const {
        std::vector<EnvChange> env = {{"KESTRION_BACKEND", "null"},
                                      {"KESTRION_FRAMES", "5"},
                                      {"KESTRION_USER_DIR", (m_root / "user").string()},
                                      {"KESTRION_COMMON_DIR", (m_root / "common").string()}};
        env.insert(env.end(), changes.begin(), changes.end());
        return env;
    }

    ProgramRun Run(const std::string& programPath, const std::vector<std::string>& arguments = {},
                   const std::vector<EnvChange>& changes = {}) {
        apptest::ProgramChild child(programPath, arguments, Environment(changes), m_root / "output.txt");
        const std::optional<int> exitCode = child.WaitForExit(300s);
        if (!exitCode) return {-1, "did not end: " + child.Output()};
        return {*exitCode, child.Output()};
    }

    // A program folder of the test's own: the built one copied, the program hard-linked.
    fs::path MakeProgramFolder() {
        const fs::path folder = m_root / "program";
        fs::copy(KESTRION_BUILD_DATA_DIR, folder, fs::copy_options::recursive | fs::copy_options::skip_symlinks);
        fs::remove(folder / "kestrion");
        fs::create_hard_link(KESTRION_PROGRAM, folder / "kestrion");
        return folder;
    }

    fs::path SettingsFile() const { return m_root / "user" / "Kestrion" / "Kestrion" / "Settings.xml"; }

    fs::path m_root;
};

TEST_F(program, HeadlessRunsWriteAndThenReadTheSettings) {
    const ProgramRun first = Run(KESTRION_PROGRAM);
    EXPECT_EQ(first.exitCode, 0) << first.output;
    EXPECT_EQ(first.output.find("failed"), std::string::npos) << first.output;
    ASSERT_TRUE(fs::exists(SettingsFile()));
    const std::string written = ReadFile(SettingsFile());
    EXPECT_NE(written.find("<Settings>"), std::string::npos);

    const ProgramRun second = Run(KESTRION_PROGRAM);
    EXPECT_EQ(second.exitCode, 0) << second.output;
    EXPECT_EQ(ReadFile(SettingsFile()), written);
}

TEST_F(program, StartupFailuresShowTheReasonAndExitWithMinusOne) {
    struct Case {
        const char* name;
        void (*arrange)(const fs::path& folder, const fs::path& settings);
        const char* sentence;
        const char* reason;
    };
    const Case cases[] = {
        {"no lang.txt", [](const fs::path& folder, const fs::path&) { fs::remove(folder / "lang.txt"); },
         "Kestrion failed systems initialization and was unable to open.", "Reason: Could not load lang.txt."},
        {"empty first line",
         [](const fs::path& folder, const fs::path&) { std::ofstream(folder / "lang.txt") << "\nEnglish\n"; },
         "Kestrion failed systems initialization and was unable to open.", "Reason: Could not load lang.txt."},
        {"damaged settings",
         [](const fs::path&, const fs::path& settings) {
             fs::create_directories(settings.parent_path());
             std::ofstream(settings) << "<Settings><Windowed>true</Resolution></Settings>";
         },
         "Kestrion failed systems initialization and was unable to open.", "Reason: Error loading settings file:"},
        {"a registry without 'None'",
         [](const fs::path& folder, const fs::path&) {
             const fs::path registry = folder / "resources" / "data" / "cursorregistry.xnt";
             std::string text = ReadFile(registry);
             const std::string none = "<cursor name=\"None\"/>";
             text.erase(text.find(none), none.size());
             fs::remove(registry);
             std::ofstream(registry, std::ios::binary) << text;
         },
         "Kestrion failed initialization and was unable to open.", "Reason: Could not find cursor named 'None'"},
        {"no controls.xml", [](const fs::path& folder, const fs::path&) { fs::remove(folder / "controls.xml"); },
         "Kestrion failed initialization and was unable to open.", "controls.xml"},
        // The program's own files are read where they really lie: a link that leads out of its
        // folder is refused with the file named.
        {"lang.txt a link out", [](const fs::path& folder, const fs::path&) { LinkOut(folder, "lang.txt"); },
         "Kestrion failed systems initialization and was unable to open.",
         "Reason: lang.txt leads outside the game's folders."},
        {"controls.xml a link out", [](const fs::path& folder, const fs::path&) { LinkOut(folder, "controls.xml"); },
         "Kestrion failed initialization and was unable to open.",
         "The file 'controls.xml' is not a file in the game's folders."},
        {"the cursor registry a link out",
         [](const fs::path& folder, const fs::path&) { LinkOut(folder, "resources/data/cursorregistry.xnt"); },
         "Kestrion failed initialization and was unable to open.",
         "The file 'resources\\data\\cursorregistry.xnt' is not a file in the game's folders."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(m_root / "program");
        fs::remove_all(m_root / "user");
        const fs::path folder = MakeProgramFolder();
        c.arrange(folder, SettingsFile());
        const std::string settingsBefore = ReadFile(SettingsFile());
        const ProgramRun run = Run((folder / "kestrion").string());
        EXPECT_EQ(run.exitCode, 255);
        EXPECT_NE(run.output.find(c.sentence), std::string::npos) << run.output;
        EXPECT_NE(run.output.find(c.reason), std::string::npos) << run.output;
        if (!settingsBefore.empty()) {
            EXPECT_EQ(ReadFile(SettingsFile()), settingsBefore);
        }
    }
}

TEST_F(program, AUserControlsFileWinsOverTheProgramsOwn) {
    const fs::path folder = MakeProgramFolder();
    fs::remove(folder / "controls.xml");
    fs::create_directories(SettingsFile().parent_path());
    fs::copy_file(fs::path(KESTRION_BUILD_DATA_DIR) / "controls.xml", SettingsFile().parent_path() / "controls.xml");
    const ProgramRun run = Run((folder / "kestrion").string());
    EXPECT_EQ(run.exitCode, 0) << run.output;
}

TEST_F(program, DeleteCommonRemovesTheCommonFolderButNotWhatItsLinksPointAt) {
    const fs::path common = m_root / "common" / "Kestrion" / "Kestrion";
    fs::create_directories(common / "cache" / "sounds");
    std::ofstream(common / "cache" / "sounds" / "a.wav") << "RIFF";
    std::ofstream(common / "top.txt") << "x";
    fs::create_directories(m_root / "outside");
    std::ofstream(m_root / "outside" / "keep.txt") << "keep";
    fs::create_directory_symlink(m_root / "outside", common / "link");

    const ProgramRun run = Run(KESTRION_PROGRAM, {"-deletecommon"});
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_FALSE(fs::exists(common));
    EXPECT_TRUE(fs::exists(m_root / "outside" / "keep.txt"));
    EXPECT_FALSE(fs::exists(SettingsFile()));
}

// A run without a frame limit says how it ends, and a quit signal ends it as
// closing the window does: the settings written in whole.
TEST_F(program, AHeadlessRunWithoutAFrameLimitSaysHowToEndItAndQuitsOnASignal) {
    for (const int signal : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(signal);
        fs::remove_all(SettingsFile().parent_path());
        apptest::ProgramChild child(KESTRION_PROGRAM, {}, Environment({{"KESTRION_FRAMES", std::nullopt}}),
                                    m_root / "output.txt");
        ASSERT_TRUE(child.WaitForOutput("running headless", 300s)) << child.Output();
        kill(child.Pid(), signal);
        EXPECT_EQ(child.WaitForExit(2s), std::optional<int>(0)) << child.Output();
        const std::string output = child.Output();
        // One line of its own; the texture loads' lines on standard output come and go with
        // how far the start got before the signal.
        EXPECT_EQ(Count(output, "\n") - Count(output, "Loading Texture: "), 1u) << output;
        EXPECT_NE(output.find("kestrion: running headless"), std::string::npos) << output;
        EXPECT_NE(output.find("Ctrl-C or kill " + std::to_string(child.Pid())), std::string::npos) << output;
        EXPECT_NE(ReadFile(SettingsFile()).find("<Settings>"), std::string::npos);
        EXPECT_EQ(TemporaryFilesBeside(SettingsFile()), 0u);
    }
}

// A run with a frame limit shows nothing either: it says once that it runs
// headless, for how many frames, and how to end it sooner.
TEST_F(program, AHeadlessRunWithAFrameLimitSaysSoInOneLine) {
    const ProgramRun run = Run(KESTRION_PROGRAM);
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_EQ(Count(run.output, "kestrion: running headless"), 1u) << run.output;
    EXPECT_NE(run.output.find("running headless (no display, or KESTRION_BACKEND=null) for 5 frames"),
              std::string::npos)
        << run.output;
    EXPECT_NE(run.output.find("or until Ctrl-C or kill "), std::string::npos) << run.output;
}

// A settings file the program cannot read is the person's to mend: the
// message says where it stopped and why in words of the file, not of the
// engine's classes, and that removing the file starts from detected settings.
TEST_F(program, ADamagedSettingsFileIsNamedWithWhereAndWhyAndThatItCanBeRemoved) {
    ASSERT_EQ(Run(KESTRION_PROGRAM).exitCode, 0);
    const std::string written = ReadFile(SettingsFile());
    const std::size_t windowed = written.find("<Windowed>");
    ASSERT_NE(windowed, std::string::npos);
    struct Case {
        const char* name;
        std::string bytes;
        std::string reason;
    };
    std::string badValue = written;
    badValue.replace(windowed, written.find("</Windowed>") - windowed, "<Windowed>maybe");
    const Case cases[] = {
        {"cut inside a name", written.substr(0, windowed + 4), "XML error at line "},
        {"cut inside text", written.substr(0, windowed + 11), "XML error at line "},
        {"a bad value", badValue, "Bad value 'maybe' in element 'Settings/Windowed': expected 'true' or 'false'."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::ofstream(SettingsFile(), std::ios::binary | std::ios::trunc) << c.bytes;
        const ProgramRun run = Run(KESTRION_PROGRAM);
        EXPECT_EQ(run.exitCode, 255);
        EXPECT_NE(run.output.find(c.reason), std::string::npos) << run.output;
        EXPECT_EQ(run.output.find("RV3XMLCData"), std::string::npos) << run.output;
        EXPECT_EQ(run.output.find("report it to the Kestrion developers"), std::string::npos) << run.output;
        EXPECT_NE(run.output.find("can be removed: the game then starts again from the settings it detects"),
                  std::string::npos)
            << run.output;
        EXPECT_EQ(ReadFile(SettingsFile()), c.bytes) << "the damaged file is the person's: it is left as it was";
    }
}

// A file that holds nothing gives the settings a missing file gives.
TEST_F(program, AnEmptySettingsFileIsDetectedAfreshLikeAMissingOne) {
    ASSERT_EQ(Run(KESTRION_PROGRAM).exitCode, 0);
    const std::string detected = ReadFile(SettingsFile());
    ASSERT_FALSE(detected.empty());
    for (const char* empty : {"", " \n\n"}) {
        SCOPED_TRACE(testing::PrintToString(std::string(empty)));
        std::ofstream(SettingsFile(), std::ios::binary | std::ios::trunc) << empty;
        const ProgramRun run = Run(KESTRION_PROGRAM);
        EXPECT_EQ(run.exitCode, 0) << run.output;
        EXPECT_EQ(ReadFile(SettingsFile()), detected);
    }
}

// A user folder that cannot be had is named, with why.
TEST_F(program, AUserFolderThatCannotBeHadIsNamedWithTheReason) {
    const auto unwritable = testsupport::FindUnwritableFolder(m_root);
    struct Case {
        const char*            name;
        std::vector<EnvChange> changes;
        std::string            reason;
    };
    std::vector<Case> cases = {
        {"no HOME",
         {{"KESTRION_USER_DIR", std::nullopt}, {"XDG_CONFIG_HOME", std::nullopt}, {"HOME", std::nullopt}},
         "Reason: Could not find requested directory: neither XDG_CONFIG_HOME nor HOME is set"},
    };
    // A file where a folder of the path should be refuses whoever runs the program, root too.
    const fs::path file = m_root / "not-a-folder";
    std::ofstream(file) << "a file";
    cases.push_back({"a file in the way", {{"KESTRION_USER_DIR", (file / "user").string()}},
                     "Reason: Could not create the folder: " +
                         std::make_error_code(std::errc::not_a_directory).message() + " [" + (file / "user").string() +
                         "]"});
    if (unwritable)
        cases.push_back({"a folder that refuses", {{"KESTRION_USER_DIR", unwritable->path}},
                         unwritable->reason + " [" + unwritable->path + "/Kestrion]"});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ProgramRun run = Run(KESTRION_PROGRAM, {}, c.changes);
        EXPECT_EQ(run.exitCode, 255);
        EXPECT_NE(run.output.find("Kestrion failed systems initialization and was unable to open."), std::string::npos)
            << run.output;
        EXPECT_NE(run.output.find(c.reason), std::string::npos) << run.output;
    }
}

// Settings that cannot be written cost the person the changes of this run,
// not the run: it is said once, and the program ends as it would.
TEST_F(program, SettingsThatCannotBeWrittenAreToldOfOnceAndTheRunGoesOn) {
    // A folder where the file should be refuses the rename whoever runs it.
    fs::create_directories(SettingsFile());
    const ProgramRun run = Run(KESTRION_PROGRAM);
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_EQ(Count(run.output, "Could not write the settings file '" + SettingsFile().string() + "'"), 1u)
        << run.output;
    EXPECT_TRUE(fs::is_directory(SettingsFile()));
    EXPECT_EQ(TemporaryFilesBeside(SettingsFile()), 0u);
}

TEST_F(program, DeleteCommonRemovesACommonFolderThatIsALinkAsTheLinkOnly) {
    const fs::path common = m_root / "common" / "Kestrion" / "Kestrion";
    fs::create_directories(m_root / "elsewhere" / "inner");
    std::ofstream(m_root / "elsewhere" / "keep.txt") << "keep";
    std::ofstream(m_root / "elsewhere" / "inner" / "deep.txt") << "deep";
    fs::create_directories(common.parent_path());
    fs::create_directory_symlink(m_root / "elsewhere", common);

    const ProgramRun run = Run(KESTRION_PROGRAM, {"-deletecommon"});
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_FALSE(fs::exists(fs::symlink_status(common)));
    EXPECT_EQ(ReadFile(m_root / "elsewhere" / "keep.txt"), "keep");
    EXPECT_EQ(ReadFile(m_root / "elsewhere" / "inner" / "deep.txt"), "deep");
}

TEST_F(program, AnArgumentThatIsNotUtf8IsRefusedNamingItsPosition) {
    const ProgramRun run = Run(KESTRION_PROGRAM, {"-windowed", "bad\377name"});
    EXPECT_EQ(run.exitCode, 255) << run.output;
    EXPECT_NE(run.output.find("Argument 2 of the command line is not valid UTF-8."), std::string::npos)
        << run.output;
    EXPECT_FALSE(fs::exists(SettingsFile())) << "the program stopped before it started";
}

}  // namespace
