// pediacheck over the project's data and over a copy of the built texts with
// one broken article of each kind added.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "TestHome.h"
#include "ToolRun.h"

namespace {

namespace fs = std::filesystem;

const std::string kDataFolder = std::string(KESTRION_TEST_DATA_DIR) + "/../../data";

TEST(pediacheck, TheProjectsDataPassesWithItsPlacesLeftToAGame) {
    const ToolRunResult run = RunTool("pediacheck", "--entities " + kDataFolder + " --campaigns " + kDataFolder +
                                                        "/resources/entities/campaigns/campaignlist.xnt 2>&1");
    EXPECT_EQ(run.out, "unchecked PediaHalvoria city Abdera\nunchecked PediaHalvoria region eastridge\n");
    EXPECT_EQ(run.exitCode, 0);
}

TEST(pediacheck, NamesEachBrokenArticleByKey) {
    const fs::path folder = fs::path(KESTRION_TEST_HOME) / "pediacheck";
    fs::remove_all(folder);
    // The string tables the build makes: the language and the modules' files.
    fs::create_directories(folder / "Resources");
    fs::copy_file(fs::path(KESTRION_BUILD_DATA_DIR) / "lang.txt", folder / "lang.txt");
    fs::copy(fs::path(KESTRION_BUILD_DATA_DIR) / "Resources" / "Entities", folder / "Resources" / "Entities",
             fs::copy_options::recursive);
    // The difficulty texts lose two of their three links.
    const fs::path textFile = folder / "Resources" / "Entities" / "language.str";
    std::string texts = [&] {
        std::ifstream in(textFile, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }();
    const std::size_t choices = texts.find("%%NAME=Strings::DifficultyChoices\n%%STRING=");
    ASSERT_NE(choices, std::string::npos);
    const std::size_t start = texts.find("%%STRING=", choices) + 9;
    texts.replace(start, texts.find('\n', start) - start, "<p><a id=\"casual\">Casual</a> <b id=\"normal\">Normal</b></p>");
    {
        std::ofstream out(textFile, std::ios::binary);
        std::ifstream broken(std::string(KESTRION_TEST_DATA_DIR) + "/pedia/broken-articles.str", std::ios::binary);
        out << texts << "\n" << broken.rdbuf();
    }
    const fs::path list = folder / "resources" / "entities" / "campaigns" / "campaignlist.xnt";
    fs::create_directories(list.parent_path());
    fs::copy_file(std::string(KESTRION_TEST_DATA_DIR) + "/pedia/broken-campaigns.xnt", list);
    const ToolRunResult run = RunTool("pediacheck", "--strings " + folder.string() + " --entities " + kDataFolder +
                                                        " --campaigns " + list.string() + " 2>&1");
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
    EXPECT_NE(run.out.find("campaign lost: text CampaignList_NoSuchTitle\n"
                           "campaign missing: file resources\\entities\\campaigns\\nosuchcampaign.xml\n"
                           "difficulty normal\ndifficulty expert\n"),
              std::string::npos)
        << run.out;
    EXPECT_EQ(run.exitCode, 1);
    fs::remove_all(folder);
}

}  // namespace
