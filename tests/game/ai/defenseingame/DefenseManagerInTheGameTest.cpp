// The program headless over the demo campaign (resources\entities\campaigns\corvane.xml), whose
// two computer factions each read a defense manager: the managers evaluate and choose their
// tasks through 3,000 frames, and the run ends cleanly.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include <sys/wait.h>

namespace {

namespace fs = std::filesystem;

TEST(DefenseManagerInTheGame, TheComputersManagersRunThroughTheDemoCampaignFor3000Frames) {
    const fs::path root = fs::path(KESTRION_TEST_HOME) / "defensemanagergame";
    fs::create_directories(root);
    const fs::path log = root / "debug.log";
    fs::remove(log);
    const std::string command = "cd " + fs::path(KESTRION_PROGRAM).parent_path().string() +
                                " && KESTRION_BACKEND=null KESTRION_FRAMES=3000 KESTRION_DEBUG_LOG=" + log.string() +
                                " KESTRION_USER_DIR=" + (root / "user").string() +
                                " KESTRION_COMMON_DIR=" + (root / "common").string() +
                                " ./kestrion 'resources\\entities\\campaigns\\corvane.xml' > " +
                                (root / "output.txt").string() + " 2>&1";
    const int status = std::system(command.c_str());
    std::ifstream in(log, std::ios::binary);
    const std::string lines((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::ifstream outIn(root / "output.txt", std::ios::binary);
    const std::string output((std::istreambuf_iterator<char>(outIn)), std::istreambuf_iterator<char>());
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << command << "\n" << output;
    EXPECT_EQ(lines.find("xception"), std::string::npos) << lines;
    EXPECT_EQ(lines.find("defense manager"), std::string::npos) << "both managers read: " << lines;
}

}  // namespace
