/*
 * Runs navquery as a separate process on a map that mkmap builds from an XML fixture, and judges
 * it by its exit code, its printed text and the SVG it writes. The map is made on first use and
 * shared by the tests through TwoForestsMap. Exit code 0 means the query ran, even if no route was
 * found, 1 means the map could not be used, and 2 means the arguments were wrong.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "ToolRun.h"

namespace {

namespace fs = std::filesystem;

// A file that cannot be opened gives an empty string, so a missing printout shows up as a failed
// comparison.
std::string FileText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Single quotes keep a path with spaces as one shell argument; the path itself must not contain a
// single quote.
std::string Quoted(const fs::path& path) { return "'" + path.string() + "'"; }

// The forest-detour fixture made into a map file by mkmap, as a map author would.
const fs::path& TwoForestsMap() {
    // The static is initialized by the first call only, so mkmap runs once per test process,
    // whichever test comes first.
    static const fs::path map = [] {
        const fs::path out = fs::path(KESTRION_TEST_HOME) / "two-forests.map";
        const fs::path description = fs::path(KESTRION_TEST_DATA_DIR) / "maps" / "two-forests.xml";
        const ToolRunResult made = RunTool("mkmap", "--from " + Quoted(description) + " --out " + Quoted(out) + " 2>&1");
        EXPECT_EQ(made.exitCode, 0) << made.out;
        return out;
    }();
    return map;
}

// The route printed for a query across both forest groups and round the
// wall, against the printout kept beside the fixture: the regions and
// portals chosen, the detour meshes and the tightened chain all show in it.
TEST(NavQuery, PrintsTheRouteAcrossTheTwoForestMap) {
    const struct {
        const char* options;
        const char* golden;
    } cases[] = {
        {"--avoid-forests", "two-forests.txt"},
        {"--avoid-forests --no-detours", "two-forests-no-detours.txt"},
    };
    for (const auto& c : cases) {
        const ToolRunResult run =
            RunTool("navquery", Quoted(TwoForestsMap()) + " 0.5 1.5 11.5 1.5 " + c.options + " 2>&1");
        EXPECT_EQ(run.exitCode, 0) << c.options;
        // The comparison is exact, and 2>&1 merges the error stream into the output, so even a
        // stray warning would fail it.
        EXPECT_EQ(run.out, FileText(fs::path(KESTRION_TEST_DATA_DIR) / "navquery" / c.golden)) << c.options;
    }
}

TEST(NavQuery, DrawsTheRouteAsSvg) {
    const fs::path svg = fs::path(KESTRION_TEST_HOME) / "route.svg";
    const ToolRunResult run =
        RunTool("navquery", Quoted(TwoForestsMap()) + " 0.5 1.5 11.5 1.5 --avoid-forests --svg " + Quoted(svg) + " 2>&1");
    ASSERT_EQ(run.exitCode, 0) << run.out;
    const std::string text = FileText(svg);
    // Searching backwards from position 0 can only match at the very start, which makes this a
    // prefix test.
    EXPECT_EQ(text.rfind("<svg ", 0), 0u);
    EXPECT_NE(text.find("<polyline "), std::string::npos) << "the chain";
    EXPECT_NE(text.find("fill=\"#4f8a3c\""), std::string::npos) << "forest regions";
    EXPECT_NE(text.find("stroke-dasharray"), std::string::npos) << "a detour mesh";
    // The closing tag and its newline are 7 characters. A shorter text would make the subtraction
    // wrap around and substr throw, which also fails the test.
    EXPECT_EQ(text.substr(text.size() - 7), "</svg>\n");
}

TEST(NavQuery, ReportsFailuresAndRefusals) {
    // A start outside the map is a valid question with a negative answer: the failure is in the
    // printed result, not in the exit code.
    const ToolRunResult outside = RunTool("navquery", Quoted(TwoForestsMap()) + " 20 20 1.5 0.5 2>&1");
    EXPECT_EQ(outside.exitCode, 0);
    EXPECT_NE(outside.out.find("failed yes"), std::string::npos) << outside.out;
    EXPECT_NE(outside.out.find("segments: none"), std::string::npos) << outside.out;

    const ToolRunResult missing = RunTool("navquery", Quoted(fs::path(KESTRION_TEST_HOME) / "none.map") + " 1 1 2 2 2>&1");
    EXPECT_EQ(missing.exitCode, 1);
    EXPECT_NE(missing.out.find("Could not open file"), std::string::npos) << missing.out;

    // The file exists but is the XML description, not a map, so this reaches the reading of the
    // contents, unlike the missing file above.
    const fs::path description = fs::path(KESTRION_TEST_DATA_DIR) / "maps" / "two-forests.xml";
    const ToolRunResult notAMap = RunTool("navquery", Quoted(description) + " 1 1 2 2 2>&1");
    EXPECT_EQ(notAMap.exitCode, 1) << notAMap.out;

    // The map is good in every case, so only the arguments can cause the refusal: a missing
    // coordinate, one that is no number, a radius without a value, a negative radius and an
    // unknown option.
    for (const char* bad : {"1 1 2", "1 1 2 x", "1 1 2 2 --radius", "1 1 2 2 --radius -1", "1 1 2 2 --fly"}) {
        const ToolRunResult usage = RunTool("navquery", Quoted(TwoForestsMap()) + " " + bad + " 2>&1");
        EXPECT_EQ(usage.exitCode, 2) << bad;
        EXPECT_EQ(usage.out.rfind("usage: navquery", 0), 0u) << bad;
    }
}

}  // namespace
