/*
 * Runs the groupplot tool through a command line and compares its exit code and printed text, with
 * stderr merged in by 2>&1, to what is expected. Good inputs and their golden outputs come from
 * the fixture folder, while bad inputs are written in turn to one scratch file under the test
 * home.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "TestHome.h"
#include "ToolRun.h"

namespace {

namespace fs = std::filesystem;

const fs::path kData = fs::path(KESTRION_TEST_DATA_DIR) / "groupplot";

// Binary mode keeps the bytes as stored, so the comparison is exact. A file that cannot be opened
// reads as an empty string.
std::string FileText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

}  // namespace

TEST(groupplot, DrawsTheGroupsSlotsStandingAndOnADragLine) {
    for (const char* name : {"facing-north", "dragged"}) {
        SCOPED_TRACE(name);
        const ToolRunResult run = RunTool("groupplot", (kData / (std::string(name) + ".txt")).string() + " 2>&1");
        EXPECT_EQ(run.exitCode, 0);
        EXPECT_EQ(run.out, FileText(kData / (std::string(name) + ".golden")));
    }
}

TEST(groupplot, RefusesABadFileWithTheReason) {
    struct Case {
        const char* text;
        const char* message;
    };
    const fs::path file = fs::path(KESTRION_TEST_HOME) / "groupplot.txt";
    for (const Case& c : {Case{"position 1 2\n", "groupplot: no facing given\n"},
                          Case{"facing 0 1\n", "groupplot: no position given\n"},
                          Case{"position 1 2\nfacing 0 0\n", "groupplot: the facing is zero\n"},
                          Case{"position 1 x\nfacing 0 1\n", "groupplot: line 1: position: not a coordinate: x\n"},
                          Case{"position 1 nan\n", "groupplot: line 1: position: not a coordinate: nan\n"},
                          Case{"position 1 2e9\n", "groupplot: line 1: position: not a coordinate: 2e9\n"},
                          Case{"position 1\n", "groupplot: line 1: position needs more numbers\n"},
                          Case{"position 1 2 3\n", "groupplot: line 1: position: too many values\n"},
                          Case{"# a comment\nwidth 3\n", "groupplot: line 2: unknown setting: width\n"},
                          Case{"units 201\n", "groupplot: line 1: units: not a count from 1 to 200\n"},
                          Case{"units 2.5\n", "groupplot: line 1: units: not a count from 1 to 200\n"},
                          Case{"position 0 0\nfacing 1 0\ndrag 3 3 3 3\n", "groupplot: the drag line is empty\n"}}) {
        SCOPED_TRACE(c.text);
        // The temporary stream closes at the end of this statement, so the text is on disk before
        // the tool starts. Opening it truncates what the previous case left.
        std::ofstream(file) << c.text;
        const ToolRunResult run = RunTool("groupplot", file.string() + " 2>&1");
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_EQ(run.out, c.message);
    }
    EXPECT_EQ(RunTool("groupplot", (kData / "absent.txt").string() + " 2>&1").exitCode, 1);
    fs::remove(file);
}
