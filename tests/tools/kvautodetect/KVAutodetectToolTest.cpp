/*
 * Runs kvautodetect on rule files from the fixtures and checks the exit code with the output: 0
 * and the exact expected text for good rules, 1 and a message for refused ones.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "ToolRun.h"

namespace {

std::string ReadText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Adjacent literals are joined at compile time, so the macro must expand to a string literal.
const std::string kFixtures = KESTRION_TEST_DATA_DIR "/autodetect";

TEST(settings_autodetect_tool, PrintsTheVariablesAndTheSettingsTheRulesGive) {
    const ToolRunResult run =
        RunTool("kvautodetect", "--var videomem=256 '" + kFixtures + "/tool.xml' 2>&1");
    EXPECT_EQ(0, run.exitCode);
    EXPECT_EQ(ReadText(kFixtures + "/tool.expected"), run.out);
}

TEST(settings_autodetect_tool, ReportsRulesTheEngineRefuses) {
    const ToolRunResult run = RunTool("kvautodetect", "'" + kFixtures + "/unknown_tag.xml' 2>&1");
    EXPECT_EQ(1, run.exitCode);
    EXPECT_NE(std::string::npos,
              run.out.find("kvautodetect: Unknown tag name 'rule' encountered in autodetect file '" + kFixtures +
                           "/unknown_tag.xml'.\n"))
        << run.out;
    // The variable has no =value and no rules file is named; this expects 2, apart from the 1 for
    // refused rules.
    EXPECT_EQ(2, RunTool("kvautodetect", "--var videomem 2>&1").exitCode);
}

}  // namespace
