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

// Goes two levels up from the test data to the project's own data folder, which the tests only
// read.
const std::string kDataFolder = std::string(KESTRION_TEST_DATA_DIR) + "/../../data";

TEST(pediacheck, TheProjectsDataPassesWithItsPlacesLeftToAGame) {
    const ToolRunResult run = RunTool("pediacheck", "--entities " + kDataFolder + " 2>&1");
    // The whole output is compared, so any new finding in the project's data fails here. Places
    // that cannot be checked are listed as unchecked but leave the exit code at 0.
    EXPECT_EQ(run.out, "unchecked PediaHalvoria city Abdera\nunchecked PediaHalvoria region abderalands\n");
    EXPECT_EQ(run.exitCode, 0);
}

TEST(pediacheck, NamesEachBrokenArticleByKey) {
    const fs::path folder = fs::path(KESTRION_TEST_HOME) / "pediacheck";
    // Leftovers of an interrupted run must go first: fs::copy without an overwrite option reports
    // an error for files that already exist.
    fs::remove_all(folder);
    fs::copy(KESTRION_BUILD_DATA_DIR, folder, fs::copy_options::recursive);
    {
        // Append mode keeps the built texts and adds the broken ones behind them. The enclosing
        // block closes the stream, so everything is on disk before pediacheck starts.
        std::ofstream texts(folder / "Resources" / "Entities" / "language.str", std::ios::app | std::ios::binary);
        std::ifstream broken(std::string(KESTRION_TEST_DATA_DIR) + "/pedia/broken-articles.str", std::ios::binary);
        // The leading newline makes the first added line start on its own, even if the built file
        // does not end with one.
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
    // Both lines are searched for as one string, which also fixes their order and that nothing
    // comes between them.
    EXPECT_NE(run.out.find("unchecked PediaPlaces city Atlantis\nunchecked PediaPlaces region deepsea\n"),
              std::string::npos)
        << run.out;
    // The leading space and the colon limit the match to a finding about this key, so its name may
    // still occur inside another message.
    EXPECT_EQ(run.out.find(" PediaUntitledMember:"), std::string::npos) << "its own page is sound";
    EXPECT_EQ(run.out.find("PediaWorkers"), std::string::npos) << "the data set's articles stay sound";
    EXPECT_EQ(run.exitCode, 1);
    fs::remove_all(folder);
}

}  // namespace

namespace {

TEST(pediacheck, TheProjectsCampaignListPasses) {
    // Adding the campaign list must add no output: the expected text is the same two lines as
    // without it.
    const ToolRunResult run = RunTool("pediacheck", "--entities " + kDataFolder + " --campaigns " + kDataFolder +
                                                        "/resources/entities/campaigns/campaignlist.xnt 2>&1");
    EXPECT_EQ(run.out, "unchecked PediaHalvoria city Abdera\nunchecked PediaHalvoria region abderalands\n");
    EXPECT_EQ(run.exitCode, 0);
}

TEST(pediacheck, NamesEachBrokenCampaignEntryAndDifficultyText) {
    // A folder name of its own keeps this test from deleting the other test's files if both run at
    // once.
    const fs::path folder = fs::path(KESTRION_TEST_HOME) / "pediacheck-campaigns";
    fs::remove_all(folder);
    fs::create_directories(folder);
    fs::copy(KESTRION_BUILD_DATA_DIR, folder / "strings", fs::copy_options::recursive);
    {
        // A later text of a name is added to the earlier one: the list's markup closes what it never opened.
        std::ofstream texts(folder / "strings" / "Resources" / "Entities" / "language.str", std::ios::app | std::ios::binary);
        texts << "\n%%LANGUAGE=English\n%%NAME=CampaignBoxDifficultyList\n%%STRING=<p>More</b>\n";
    }
    // The list names its files with backslashes and a lowercase "resources", while the folder here
    // is "Resources". The tool therefore has to resolve resources\entities\campaigns\here.xml
    // regardless of separator and case.
    const fs::path campaigns = folder / "data" / "Resources" / "entities" / "campaigns";
    fs::create_directories(campaigns);
    // The unnamed stream is destroyed at the end of the statement, which closes the file before
    // the tool reads it.
    std::ofstream(campaigns / "here.xml") << "<scenario/>";
    // The entry "lost" has both an unknown title and a missing file, so one fault must not hide
    // the other. The entry "inner" sits inside "set", so its unknown text is found only if nested
    // campaigns are visited too.
    std::ofstream(campaigns / "list.xnt")
        << "<campaignlist><campaign name=\"lost\"><name>NoSuchCampaignTitle</name>"
           "<campaignfile>resources\\entities\\campaigns\\gone.xml</campaignfile></campaign>"
           "<campaign name=\"set\"><name>CampaignList_Scenarios</name>"
           "<campaign name=\"inner\"><desc>NoSuchCampaignText</desc>"
           "<campaignfile>resources\\entities\\campaigns\\here.xml</campaignfile></campaign></campaign>"
           "</campaignlist>";
    std::ofstream(campaigns / "empty.xnt") << "<campaignlist/>";
    const std::string strings = "--strings " + (folder / "strings").string();

    const ToolRunResult run = RunTool("pediacheck", strings + " --campaigns " + (campaigns / "list.xnt").string() + " 2>&1");
    EXPECT_NE(run.out.find("campaign lost: text NoSuchCampaignTitle\n"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("campaign lost: file resources\\entities\\campaigns\\gone.xml\n"), std::string::npos)
        << run.out;
    EXPECT_NE(run.out.find("campaign inner: text NoSuchCampaignText\n"), std::string::npos) << run.out;
    EXPECT_EQ(run.out.find("here.xml"), std::string::npos) << "found from the folder above its resources";
    EXPECT_NE(run.out.find("difficulty CampaignBoxDifficultyList: "), std::string::npos) << run.out;
    // Only the list that received the stray closing tag may be reported; the other difficulty text
    // was not changed.
    EXPECT_EQ(run.out.find("difficulty Strings::DifficultyChoices"), std::string::npos) << run.out;
    EXPECT_EQ(run.exitCode, 1);

    const ToolRunResult empty = RunTool("pediacheck", strings + " --campaigns " + (campaigns / "empty.xnt").string() + " 2>&1");
    // The strings folder still holds the broken difficulty list, so the exit code alone would not
    // show that an empty campaign list is reported. The message does.
    EXPECT_NE(empty.out.find("empty.xnt: no campaign to offer\n"), std::string::npos) << empty.out;
    EXPECT_EQ(empty.exitCode, 1);
    fs::remove_all(folder);
}

}  // namespace
