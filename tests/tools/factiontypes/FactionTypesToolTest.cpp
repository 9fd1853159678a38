/*
 * Runs the built factiontypes tool on two fixture folders: good data must reproduce the golden
 * text exactly, and data naming an unknown brigade type must fail.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "ToolRun.h"

namespace {

std::string ReadGolden() {
    std::ifstream     in(KESTRION_TEST_DATA_DIR "/factions/factiontypes.txt");
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace

TEST(factiontypes, PrintsTheFixturesTypesAsTheGoldenTextHasThem) {
    const ToolRunResult run = RunTool("factiontypes", KESTRION_TEST_DATA_DIR "/factions 2>&1");
    EXPECT_EQ(run.out, ReadGolden());
    EXPECT_EQ(run.exitCode, 0);
}

TEST(factiontypes, ABrigadeTypeTheDataLacksEndsTheRunWithTheLoadersMessage) {
    const ToolRunResult run = RunTool("factiontypes", KESTRION_TEST_DATA_DIR "/factions_badbrigade 2>&1");
    // Only this part of the output is required, so text around the message may change.
    EXPECT_NE(run.out.find("Faction brigade type not found: brigade phantoms"), std::string::npos) << run.out;
    EXPECT_EQ(run.exitCode, 1);
}
