#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "ToolRun.h"

namespace {

const std::string kData = KESTRION_DATA_DIR;
const std::string kBroken = std::string(KESTRION_TEST_DATA_DIR) + "/quests/questcheck/";

std::string FileBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

}  // namespace

// The demo campaign's objective files read as the game reads them: each
// objective, its tasks with each subtask's key and path, and the rewards.
TEST(questcheck, ReadsTheDemoCampaignsObjectives) {
    const std::string quests = kData + "/resources/entities/quests/";
    const ToolRunResult run = RunTool("questcheck", quests + "kyme.xml " + quests + "shore.xml 2>&1");
    EXPECT_EQ(run.out,
              "objective kyme (kyme.xml)\n"
              "  task hold\n"
              "    capture kyme.hold.city\n"
              "  task farm\n"
              "    capture kyme.farm.farm\n"
              "objective shore (shore.xml)\n"
              "  task landing\n"
              "    garrison shore.landing.abdera\n"
              "    rewardgold\n");
    EXPECT_EQ(run.exitCode, 0);
}

// Every fault of a broken section is named with its chain of errors, the
// good objective after them still printed, and the run fails.
TEST(questcheck, NamesEachErrorOfABrokenSection) {
    const ToolRunResult run = RunTool("questcheck", kBroken + "broken.xml 2>&1");
    for (const char* expected : {
             "The file '/etc/passwd' cannot be read: a data file may name only a relative path",
             "The objective '' could not be read: The file '../objective-a.xml' cannot be read",
             "The objective '' could not be read: The file 'absent.xml' is not a file in the game's folders.",
             "The objective 'badtitle' could not be read: Could not find string named 'NoSuchQuestTitle'.",
             "The objective 'nameless' could not be read: The task 'watch' could not be read: Subtasks must have a name.",
             "The objective '' could not be read: Error in XML file 'unclosed.xml'",
             "objective good (good.xml)\n  task watch\n    discover good.watch.shore\n    rewardgold\n",
         })
        EXPECT_NE(run.out.find(expected), std::string::npos) << expected << "\n" << run.out;
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(RunTool("questcheck", "2>&1").exitCode, 2);
}

// --canonical writes an objective file back in the writer's form, text as
// text and Fast Infoset as Fast Infoset, through a file renamed over the old
// one: a compact copy of a data set's file (whose files are in that form)
// becomes the same bytes, and a file that does not read is left as it was.
TEST(questcheck, WritesObjectiveFilesBackInTheWritersForm) {
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / "questcheck-canonical";
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    const std::string quests = kData + "/resources/entities/quests/";
    {
        std::ofstream compact(folder / "shore.xml", std::ios::binary);
        compact << "<objective><task><name>landing</name><title>DemoQuestLandingTitle</title>"
                   "<description>DemoQuestLandingText</description><garrison><name>abdera</name>"
                   "<status>DemoQuestLandingStatus</status><numtotal>2</numtotal><scripttag>Abdera</scripttag>"
                   "</garrison><rewardgold><stringcomplete>DemoQuestLandingPaid</stringcomplete><gold>100</gold>"
                   "</rewardgold></task><discoverregion>lakeshore</discoverregion><name>shore</name>"
                   "<title>DemoQuestShoreTitle</title><description>DemoQuestShoreText</description><pos>90 100</pos>"
                   "</objective>";
    }
    std::filesystem::copy_file(quests + "kyme.xml", folder / "kyme.xml");
    ASSERT_EQ(RunTool("xmlconv", "--to-fi " + quests + "kyme.xml " + (folder / "kyme.fi").string()).exitCode, 0);
    std::filesystem::copy_file(std::string(KESTRION_TEST_DATA_DIR) + "/quests/objective-b.fi", folder / "b.fi");

    const ToolRunResult run =
        RunTool("questcheck", "--canonical " + (folder / "shore.xml").string() + " " + (folder / "kyme.xml").string() +
                                  " " + (folder / "kyme.fi").string() + " 2>&1");
    EXPECT_EQ(run.exitCode, 0) << run.out;
    EXPECT_EQ(FileBytes(folder / "shore.xml"), FileBytes(quests + "shore.xml"));
    EXPECT_EQ(FileBytes(folder / "kyme.xml"), FileBytes(quests + "kyme.xml"));
    const std::string binary = FileBytes(folder / "kyme.fi");
    EXPECT_EQ(binary.substr(0, 2), std::string("\xE0\x00", 2));
    const ToolRunResult again = RunTool("questcheck", (folder / "kyme.fi").string() + " 2>&1");
    EXPECT_EQ(again.out, "objective kyme (kyme.fi)\n  task hold\n    capture kyme.hold.city\n  task farm\n    capture kyme.farm.farm\n");

    // The fixture's binary file names texts the game lacks.
    const std::string refused = FileBytes(folder / "b.fi");
    EXPECT_EQ(RunTool("questcheck", "--canonical " + (folder / "b.fi").string() + " 2>&1").exitCode, 1);
    EXPECT_EQ(FileBytes(folder / "b.fi"), refused);
    int entries = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder)) ++entries;
    EXPECT_EQ(entries, 4);  // no temporary file left behind
    std::filesystem::remove_all(folder);
}
