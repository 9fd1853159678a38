// The program headless on the data set: it starts through the loading
// screen, every load step writes its row, the game scene is made and the
// run ends cleanly. The demo campaign is named on the command line, so the
// game scene opens no title menu.

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace {

namespace fs = std::filesystem;

TEST(RunningGame, LoadsTheDataSetThroughTheLoadingScreenAndMakesTheGameScene) {
    const fs::path root = fs::path(KESTRION_TEST_HOME) / "runninggame";
    fs::create_directories(root);
    const fs::path log = root / "debug.log";
    fs::remove(log);
    const std::string command = "cd " + fs::path(KESTRION_PROGRAM).parent_path().string() +
                                " && KESTRION_BACKEND=null KESTRION_FRAMES=2000 KESTRION_DEBUG_LOG=" + log.string() +
                                " KESTRION_USER_DIR=" + (root / "user").string() +
                                " KESTRION_COMMON_DIR=" + (root / "common").string() +
                                " ./kestrion 'resources\\entities\\campaigns\\corvane.xml' > " +
                                (root / "output.txt").string() + " 2>&1";
    const int status = std::system(command.c_str());
    std::ifstream in(log, std::ios::binary);
    const std::string lines((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << command;
    std::size_t at = 0;
    // In running order; each row is "name: seconds seconds".
    for (const char* row : {"InitLoad: ", "Entities/*.xnt: ", "Entities/*.ent: ", "VectorMapLoadItem: ", "MapLoadItem: ",
                            "ScenarioParse/corvane.xml: ", "ScenarioLoad/corvane.xml: ", "Textures: ", "Meshes: ",
                            "TotalLoad: ", "Loading done: the scene KVGameScene is made."}) {
        const std::size_t found = lines.find(row, at);
        EXPECT_NE(std::string::npos, found) << row;
        if (found != std::string::npos) at = found;
    }
}

}  // namespace
