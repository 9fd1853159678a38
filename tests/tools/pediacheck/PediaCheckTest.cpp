// pediacheck over the project's data and over a copy of the built texts with
// one broken article of each kind added.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "TestHome.h"
#include "ToolRun.h"

namespace {

namespace fs = std::filesystem;

const std::string kDataFolder = std::string(KESTRION_TEST_DATA_DIR) + "/../../data";

TEST(pediacheck, TheProjectsDataPassesWithItsPlacesLeftToAGame) {
    const ToolRunResult run = RunTool("pediacheck", "--entities " + kDataFolder + " 2>&1");
    EXPECT_EQ(run.out, "unchecked PediaHalvoria city Abdera\nunchecked PediaHalvoria region eastridge\n");
    EXPECT_EQ(run.exitCode, 0);
}

TEST(pediacheck, NamesEachBrokenArticleByKey) {
    const fs::path folder = fs::path(KESTRION_TEST_HOME) / "pediacheck";
    fs::remove_all(folder);
    fs::copy(KESTRION_BUILD_DATA_DIR, folder, fs::copy_options::recursive);
    {
        std::ofstream texts(folder / "Resources" / "Entities" / "language.str", std::ios::app | std::ios::binary);
        std::ifstream broken(std::string(KESTRION_TEST_DATA_DIR) + "/pedia/broken-articles.str", std::ios::binary);
        texts << "\n" << broken.rdbuf();
    }
    const ToolRunResult run =
        RunTool("pediacheck", "--strings " + folder.string() + " --entities " + kDataFolder + " 2>&1");
    EXPECT_NE(run.out.find("category PediaBrokenCategory: PediaUntitledCategory\n"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("text PediaBrokenIndex: "), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("markup PediaBrokenMarkup: "), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("stats PediaBrokenStats: Unknown brigade stat reference (nosuchbrigade) in pedia article "
                           "(PediaBrokenStats).\n"),
              std::string::npos)
        << run.out;
    EXPECT_NE(run.out.find("unchecked PediaPlaces city Atlantis\nunchecked PediaPlaces region deepsea\n"),
              std::string::npos)
        << run.out;
    EXPECT_EQ(run.out.find(" PediaUntitledMember:"), std::string::npos) << "its own page is sound";
    EXPECT_EQ(run.out.find("PediaWorkers"), std::string::npos) << "the data set's articles stay sound";
    EXPECT_EQ(run.exitCode, 1);
    fs::remove_all(folder);
}

}  // namespace
