/*
 * Checks where plat::DebugOutput sends its text, which may be a list in memory, stderr or a file,
 * and that wide text arrives as UTF-8. The destination depends on environment variables, so a test
 * changes those first and then calls CaptureDebugOutput(false) to have the choice made again.
 * Environment and captured list outlast a single test, hence the clean-up on both sides of it.
 */
#include "platform/DebugOutput.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>

namespace {

std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Switching capture off makes the layer choose from the environment again;
// this puts tests back on capture whatever they changed.
class DebugOutputTest : public testing::Test {
protected:
    void SetUp() override {
        plat::CaptureDebugOutput(true);
        plat::ClearCapturedDebugOutput();
    }
    void TearDown() override {
        unsetenv("KESTRION_DEBUG_LOG");
        plat::CaptureDebugOutput(true);
        plat::ClearCapturedDebugOutput();
    }
};

TEST_F(DebugOutputTest, CapturesEachTextAsUTF8) {
    plat::DebugOutput(std::wstring(L"caf\u00E9 \u20AC\n"));
    plat::DebugOutput(std::string("narrow\n"));
    // A surrogate pair given as two separate wide characters: each half is encoded by itself in
    // three bytes, D83D as ED A0 BD and DE00 as ED B8 80, and not joined into one four-byte
    // character.
    plat::DebugOutput(std::wstring{static_cast<wchar_t>(0xD83D), static_cast<wchar_t>(0xDE00)});
    const std::vector<std::string> expected = {"caf\xC3\xA9 \xE2\x82\xAC\n", "narrow\n", "\xED\xA0\xBD\xED\xB8\x80"};
    EXPECT_EQ(expected, plat::CapturedDebugOutput());
    plat::ClearCapturedDebugOutput();
    EXPECT_TRUE(plat::CapturedDebugOutput().empty());
}

TEST_F(DebugOutputTest, NullBackendCapturesAndOtherwiseWritesToStderr) {
    ASSERT_STREQ("null", std::getenv("KESTRION_BACKEND"));
    plat::CaptureDebugOutput(false);  // choose from the environment again: null backend
    plat::DebugOutput(std::string("kept\n"));
    EXPECT_EQ(std::vector<std::string>{"kept\n"}, plat::CapturedDebugOutput());

    setenv("KESTRION_BACKEND", "real", 1);
    plat::CaptureDebugOutput(false);
    testing::internal::CaptureStderr();
    plat::DebugOutput(std::wstring(L"to stderr \u00E9\n"));
    const std::string written = testing::internal::GetCapturedStderr();
    // Put back before the checks, because TearDown clears only the log variable and later tests
    // count on the null backend.
    setenv("KESTRION_BACKEND", "null", 1);
    EXPECT_EQ("to stderr \xC3\xA9\n", written);
    EXPECT_EQ(std::vector<std::string>{"kept\n"}, plat::CapturedDebugOutput());
}

TEST_F(DebugOutputTest, AppendsToFileNamedByEnvironment) {
    const auto folder = std::filesystem::path(KESTRION_TEST_HOME) / "debug-output";
    std::filesystem::create_directories(folder);
    const auto file = folder / "debug.log";
    std::filesystem::remove(file);
    setenv("KESTRION_DEBUG_LOG", file.c_str(), 1);
    plat::CaptureDebugOutput(false);
    plat::DebugOutput(std::string("one\n"));
    plat::DebugOutput(std::wstring(L"two\n"));
    // Read while the log is still the chosen destination, so the text must have reached the file
    // by the time DebugOutput returns.
    EXPECT_EQ("one\ntwo\n", ReadFile(file));
    // The backend is still "null" here, so a named log file takes precedence over capturing.
    EXPECT_TRUE(plat::CapturedDebugOutput().empty());

    // A log that cannot be opened loses the text and nothing else happens.
    setenv("KESTRION_DEBUG_LOG", (folder / "missing" / "debug.log").c_str(), 1);
    plat::CaptureDebugOutput(false);
    EXPECT_NO_THROW(plat::DebugOutput(std::string("lost\n")));
    EXPECT_FALSE(std::filesystem::exists(folder / "missing"));
}

TEST_F(DebugOutputTest, CaptureKeepsTheNewestTextsWithinItsBound) {
    for (int i = 0; i < 5000; ++i) plat::DebugOutput(std::to_string(i));
    const std::vector<std::string> captured = plat::CapturedDebugOutput();
    // Of the 5000 texts "0" to "4999" the oldest 5000 - 4096 = 904 are dropped, which makes "904"
    // the first one kept.
    ASSERT_EQ(4096u, captured.size());
    EXPECT_EQ("904", captured.front());
    EXPECT_EQ("4999", captured.back());
}

TEST_F(DebugOutputTest, ThreadsMayWriteAtOnce) {
    auto write = [](char letter) {
        for (int i = 0; i < 500; ++i) plat::DebugOutput(std::string(20, letter));
    };
    std::thread a(write, 'a');
    std::thread b(write, 'b');
    a.join();
    b.join();
    const std::vector<std::string> captured = plat::CapturedDebugOutput();
    // Two threads with 500 texts each stay below the bound of 4096, so a smaller count would mean
    // a lost text; a mix of letters would mean two texts ran together.
    ASSERT_EQ(1000u, captured.size());
    for (const std::string& text : captured)
        EXPECT_TRUE(text == std::string(20, 'a') || text == std::string(20, 'b'));
}

}  // namespace
