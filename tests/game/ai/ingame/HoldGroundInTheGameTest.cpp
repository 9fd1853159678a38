// The program headless over the demo campaign with Teos's soldiers on the fields near the
// player's (resources\entities\campaigns\teosraid.xml): the computer's idle brigades become task
// forces that hold their ground, and the run ends cleanly.

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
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
    // Teos is faction 3 of the campaign; its hoplites and its archers stand apart, each a task force
    // (the goals' numbers follow those of the independents' migrants and sheep).
    for (const char* line : {" - Holdground takes task force 1 of faction 3\n",
                             " - Holdground takes task force 2 of faction 3\n"})
        EXPECT_NE(lines.find(line), std::string::npos) << line;
    EXPECT_EQ(lines.find("xception"), std::string::npos) << lines;
    EXPECT_EQ(lines.find("cannot run its task force"), std::string::npos);
}

}  // namespace
