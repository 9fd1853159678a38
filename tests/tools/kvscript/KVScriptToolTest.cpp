#include <gtest/gtest.h>

#include <string>

#include "ToolRun.h"

namespace {

const std::string kScripts = std::string(KESTRION_TEST_DATA_DIR) + "/scripts/kvscript/";

}  // namespace

// Each command of every file as a saved game writes it, in file order:
// blanks, quotes and continued lines as the game reads them.
TEST(kvscript, PrintsEachCommandOfTheFilesInItsSavedForm) {
    const ToolRunResult run = RunTool("kvscript", kScripts + "campaign.gsc " + kScripts + "campaign.gsc 2>&1");
    const std::string once =
        "echo The\\ gate\\ opens.\n"
        "load scripts/start.gsc intro\n"
        "dialog Yes|No Go\\ on? Question\n"
        "!echo two\\ words\n"  // the word no argument takes is dropped, as the game drops it
        "addpressureplate -unittag scout -radius 4 camp\n"
        "addpressureplate -region 1 -region 3 gate\n"
        "delay 1.5\n";
    EXPECT_EQ(run.out, once + once);
    EXPECT_EQ(run.exitCode, 0);
}

// The first line that does not read ends the run, named by its file and line.
TEST(kvscript, NamesTheFileAndLineOfALineThatDoesNotRead) {
    const ToolRunResult run = RunTool("kvscript", kScripts + "broken.gsc 2>&1");
    EXPECT_NE(run.out.find("broken.gsc"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("2"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("Bad lexical cast."), std::string::npos) << run.out;
    EXPECT_EQ(run.out.find("echo first"), std::string::npos) << run.out;
    EXPECT_EQ(run.exitCode, 1);

    const ToolRunResult missing = RunTool("kvscript", kScripts + "absent.gsc 2>&1");
    EXPECT_NE(missing.out.find("absent.gsc"), std::string::npos) << missing.out;
    EXPECT_EQ(missing.exitCode, 1);
    EXPECT_EQ(RunTool("kvscript", "2>&1").exitCode, 2);
}
