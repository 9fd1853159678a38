// The program headless over the demo campaign with Teos's soldiers on the fields near the
// player's (resources\entities\campaigns\teosraid.xml): the computer's idle brigades become task
// forces that hold their ground, and the run ends cleanly.

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <regex>
#include <set>
#include <string>

namespace {

namespace fs = std::filesystem;

TEST(HoldGroundInTheGame, TheComputersBrigadesNearThePlayersHoldTheirGroundFor2000Frames) {
    const fs::path root = fs::path(KESTRION_TEST_HOME) / "holdgroundgame";
    fs::create_directories(root);
    const fs::path log = root / "debug.log";
    fs::remove(log);
    const std::string command = "cd " + fs::path(KESTRION_PROGRAM).parent_path().string() +
                                " && KESTRION_BACKEND=null KESTRION_FRAMES=2000 KESTRION_DEBUG_LOG=" + log.string() +
                                " KESTRION_USER_DIR=" + (root / "user").string() +
                                " KESTRION_COMMON_DIR=" + (root / "common").string() +
                                 " ./kestrion 'resources\\entities\\campaigns\\teosraid.xml' > " +
                                (root / "output.txt").string() + " 2>&1";
    const int status = std::system(command.c_str());
    std::ifstream in(log, std::ios::binary);
    const std::string lines((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << command;
    // Teos is faction 3 of the campaign: its hoplites and its archers stand apart, and its fort's
    // guard far from both, each a task force of its own; Kyme's hoplites (faction 2) before its
    // gate one more (the goals' and task forces' numbers follow those of the independents'
    // migrants and sheep).
    std::map<int, std::set<int>> held;  // faction: its task forces that hold their ground
    const std::regex takes(" - Holdground takes task force ([0-9]+) of faction ([0-9]+)\n");
    for (std::sregex_iterator it(lines.begin(), lines.end(), takes), end; it != end; ++it)
        held[std::stoi((*it)[2])].insert(std::stoi((*it)[1]));
    EXPECT_EQ(held[3].size(), 3u) << lines;
    EXPECT_EQ(held[2].size(), 1u) << lines;
    EXPECT_EQ(lines.find("xception"), std::string::npos) << lines;
    EXPECT_EQ(lines.find("cannot run its task force"), std::string::npos);
}

}  // namespace
