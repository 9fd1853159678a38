/*
 * Runs the built brigadetypes tool on fixture folders and checks its text and exit code, once
 * against a golden file and once for a loader error.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "ToolRun.h"

namespace {

std::string ReadGolden() {
    std::ifstream     in(KESTRION_TEST_DATA_DIR "/brigades/brigadetypes.txt");
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace

TEST(brigadetypes, PrintsTheFixturesTypesAsTheGoldenTextHasThem) {
    const ToolRunResult run = RunTool("brigadetypes", KESTRION_TEST_DATA_DIR "/brigades 2>&1");
    // Errors are merged into the output, so a stray warning also breaks this exact match.
    EXPECT_EQ(run.out, ReadGolden());
    EXPECT_EQ(run.exitCode, 0);
}

TEST(brigadetypes, ABadUnitLineEndsTheRunWithTheLoadersMessage) {
    const ToolRunResult run = RunTool("brigadetypes", KESTRION_TEST_DATA_DIR "/brigades_badunit 2>&1");
    EXPECT_NE(run.out.find("Bad unit composition in brigade shortline: \"spearman, 2\""), std::string::npos)
        << run.out;
    EXPECT_EQ(run.exitCode, 1);
}
