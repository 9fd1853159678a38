// The game program run as a person runs it: headless, on the null backends,
// with folders of the test's own.

#include <gtest/gtest.h>

#include "TestFolderName.h"
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace {

namespace fs = std::filesystem;

struct ProgramRun {
    int         exitCode;  // -1 when it did not exit normally
    std::string output;    // standard output and error
};

std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class program : public testing::Test {
protected:
    program() : m_root(fs::path(KESTRION_TEST_HOME) / apptest::TestFolderName()) {
        fs::remove_all(m_root);
        fs::create_directories(m_root / "user");
        fs::create_directories(m_root / "common");
    }

    ProgramRun Run(const std::string& programPath, const std::string& arguments = std::string()) {
        const std::string command = "env KESTRION_BACKEND=null KESTRION_FRAMES=5 KESTRION_USER_DIR='" +
                                    (m_root / "user").string() + "' KESTRION_COMMON_DIR='" +
                                    (m_root / "common").string() + "' '" + programPath + "' " + arguments + " 2>&1";
        FILE* pipe = popen(command.c_str(), "r");
        if (!pipe) return {-1, "cannot start"};
        std::string output;
        char chunk[512];
        while (const std::size_t got = std::fread(chunk, 1, sizeof chunk, pipe)) output.append(chunk, got);
        const int status = pclose(pipe);
        return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, output};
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

    const ProgramRun run = Run(KESTRION_PROGRAM, "-deletecommon");
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_FALSE(fs::exists(common));
    EXPECT_TRUE(fs::exists(m_root / "outside" / "keep.txt"));
    EXPECT_FALSE(fs::exists(SettingsFile()));
}

TEST_F(program, DeleteCommonRemovesACommonFolderThatIsALinkAsTheLinkOnly) {
    const fs::path common = m_root / "common" / "Kestrion" / "Kestrion";
    fs::create_directories(m_root / "elsewhere" / "inner");
    std::ofstream(m_root / "elsewhere" / "keep.txt") << "keep";
    std::ofstream(m_root / "elsewhere" / "inner" / "deep.txt") << "deep";
    fs::create_directories(common.parent_path());
    fs::create_directory_symlink(m_root / "elsewhere", common);

    const ProgramRun run = Run(KESTRION_PROGRAM, "-deletecommon");
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_FALSE(fs::exists(fs::symlink_status(common)));
    EXPECT_EQ(ReadFile(m_root / "elsewhere" / "keep.txt"), "keep");
    EXPECT_EQ(ReadFile(m_root / "elsewhere" / "inner" / "deep.txt"), "deep");
}

TEST_F(program, AnArgumentThatIsNotUtf8IsRefusedNamingItsPosition) {
    const ProgramRun run = Run(KESTRION_PROGRAM, "-windowed \"$(printf 'bad\\377name')\"");
    EXPECT_EQ(run.exitCode, 255) << run.output;
    EXPECT_NE(run.output.find("Argument 2 of the command line is not valid UTF-8."), std::string::npos)
        << run.output;
    EXPECT_FALSE(fs::exists(SettingsFile())) << "the program stopped before it started";
}

}  // namespace
