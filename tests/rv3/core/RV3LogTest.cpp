/*
 * Runs WriteLog and LogFormat against a real log.txt and compares two outputs: the bytes in the
 * file and the lines captured from debug output. The fixture changes the process working folder
 * for each test and puts it back afterwards.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/DebugOutput.h"
#include "rv3/core/RV3StringUtils.h"

namespace {

// The log is "log.txt" in the working folder, so each test runs in a fresh
// folder of its own.
class LogTest : public testing::Test {
protected:
    void SetUp() override {
        // Saved before the switch, because TearDown needs it to return. The test's folder is
        // emptied first: the log is appended to, so lines from an earlier run would otherwise show
        // up in the comparison.
        m_previous = std::filesystem::current_path();
        m_folder = std::filesystem::path(KESTRION_TEST_HOME) / "log-tests" /
                   testing::UnitTest::GetInstance()->current_test_info()->name();
        std::filesystem::remove_all(m_folder);
        std::filesystem::create_directories(m_folder);
        std::filesystem::current_path(m_folder);
        plat::CaptureDebugOutput(true);
        plat::ClearCapturedDebugOutput();
    }
    void TearDown() override { std::filesystem::current_path(m_previous); }

    std::string LogContents() const {
        // Binary mode keeps each CR LF visible; text mode on Windows would fold it into a single
        // newline.
        std::ifstream in(m_folder / "log.txt", std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    std::filesystem::path m_previous;
    std::filesystem::path m_folder;
};

TEST_F(LogTest, AppendsLinesWithCRLFAndSendsThemToDebugOutput) {
    WriteLog("first");
    WriteLog("100%s %d");  // never used as a format
    LogFormat("unit %d of %s", 3, "Abdera");
    EXPECT_EQ("first\r\n100%s %d\r\nunit 3 of Abdera\r\n", LogContents());
    const std::vector<std::string> expected = {"first\r\n", "100%s %d\r\n", "unit 3 of Abdera\r\n"};
    EXPECT_EQ(expected, plat::CapturedDebugOutput());
}

TEST_F(LogTest, FormattedLineIsCutSoThatLineEndFitsTheBuffer) {
    const std::string longText(3000, 'q');
    LogFormat("%s", longText.c_str());
    // Of 3000 letters 2045 remain, which makes 2047 characters with CR LF.
    EXPECT_EQ(std::string(2045, 'q') + "\r\n", LogContents());
}

TEST_F(LogTest, UnwritableLogIsSkippedSilently) {
    // A folder that already has the log's name makes opening the file fail, while debug output
    // must still receive both lines.
    std::filesystem::create_directory(m_folder / "log.txt");
    EXPECT_NO_THROW(WriteLog("still shown"));
    EXPECT_NO_THROW(LogFormat("%s", "also shown"));
    const std::vector<std::string> expected = {"still shown\r\n", "also shown\r\n"};
    EXPECT_EQ(expected, plat::CapturedDebugOutput());
}

}  // namespace
