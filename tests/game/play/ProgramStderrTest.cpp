// The program run headless as the README runs it (KESTRION_BACKEND=null
// build/kestrion), through its start to the title menu and a while in it,
// then asked to quit: its standard error holds the headless line and the
// game's own messages, and nothing else (the engine's notes go to its debug
// output, never to the player's terminal).

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// What a headless run of the game may say on standard error, each line by
// its start: its own messages, worded for the player.
const char* const kGameMessages[] = {
    // A headless run without a frame limit shows nothing else: it says how it ends.
    "kestrion: running headless ",
    // The user folder refused the settings (said once a run).
    "Could not write the settings file '",
};

bool IsGameMessage(const std::string& line) {
    for (const char* start : kGameMessages)
        if (line.rfind(start, 0) == 0) return true;
    return false;
}

// Every line of the run's standard error is the game's own, and the headless line comes once.
void ExpectOnlyTheGamesOwnMessages(const std::string& errors) {
    std::istringstream lines(errors);
    int headless = 0;
    for (std::string line; std::getline(lines, line);) {
        EXPECT_TRUE(IsGameMessage(line)) << "not the game's own message: " << line;
        headless += line.rfind(kGameMessages[0], 0) == 0;
    }
    EXPECT_EQ(headless, 1);
}

TEST(ProgramStderr, AHeadlessRunSaysOnlyThatItRunsHeadlessAndTheGamesOwnMessages) {
    const fs::path root = fs::path(KESTRION_TEST_HOME) / "programstderr";
    fs::remove_all(root);
    fs::create_directories(root / "user");
    fs::create_directories(root / "common");
    fs::create_directories(root / "saves");
    const fs::path errors = root / "stderr.txt", log = root / "debug.log";

    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        setenv("KESTRION_BACKEND", "null", 1);
        unsetenv("KESTRION_FRAMES");
        unsetenv("KESTRION_CAPTURE");
        // The engine's notes go to a file of the test's instead of the run's memory: the test
        // reads there when the title menu is up; standard error is not touched by it.
        setenv("KESTRION_DEBUG_LOG", log.c_str(), 1);
        setenv("KESTRION_USER_DIR", (root / "user").c_str(), 1);
        setenv("KESTRION_COMMON_DIR", (root / "common").c_str(), 1);
        setenv("KESTRION_SAVES_DIR", (root / "saves").c_str(), 1);
        const int err = open(errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int out = open("/dev/null", O_WRONLY);
        if (err < 0 || out < 0) _exit(120);
        dup2(out, 1);
        dup2(err, 2);
        execl(KESTRION_PROGRAM, KESTRION_PROGRAM, static_cast<char*>(nullptr));
        _exit(121);
    }
    // The start is over once the loading scene has made the game scene, which opens the menu.
    const auto limit = std::chrono::steady_clock::now() + 300s;
    bool started = false;
    while (!started && std::chrono::steady_clock::now() < limit) {
        started = ReadFile(log).find("Loading done: the scene KVGameScene is made.") != std::string::npos;
        int status = 0;
        if (waitpid(child, &status, WNOHANG) == child) FAIL() << "the program ended: " << ReadFile(errors);
        if (!started) std::this_thread::sleep_for(100ms);
    }
    EXPECT_TRUE(started);
    // A few seconds in the title menu.
    std::this_thread::sleep_for(3s);
    kill(child, SIGTERM);
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;

    ExpectOnlyTheGamesOwnMessages(ReadFile(errors));
}

// The README's headless run of the demo campaign, with its frame limit, as a person types it: the
// whole load of the map and the campaign (whose cities' gates are checked against their regions)
// and the 300 frames, then the program ends by itself.
TEST(ProgramStderr, TheReadmesHeadlessCampaignRunSaysOnlyThatItRunsHeadless) {
    const fs::path root = fs::path(KESTRION_TEST_HOME) / "programstderr-campaign";
    fs::remove_all(root);
    for (const char* folder : {"user", "common", "saves"}) fs::create_directories(root / folder);
    const fs::path errors = root / "stderr.txt";

    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        setenv("KESTRION_BACKEND", "null", 1);
        setenv("KESTRION_FRAMES", "300", 1);
        unsetenv("KESTRION_CAPTURE");
        unsetenv("KESTRION_DEBUG_LOG");
        setenv("KESTRION_USER_DIR", (root / "user").c_str(), 1);
        setenv("KESTRION_COMMON_DIR", (root / "common").c_str(), 1);
        setenv("KESTRION_SAVES_DIR", (root / "saves").c_str(), 1);
        const int err = open(errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int out = open("/dev/null", O_WRONLY);
        if (err < 0 || out < 0) _exit(120);
        dup2(out, 1);
        dup2(err, 2);
        execl(KESTRION_PROGRAM, KESTRION_PROGRAM, "resources\\entities\\campaigns\\corvane.xml",
              static_cast<char*>(nullptr));
        _exit(121);
    }
    const auto limit = std::chrono::steady_clock::now() + 300s;
    int status = 0;
    bool ended = false;
    while (!ended && std::chrono::steady_clock::now() < limit) {
        ended = waitpid(child, &status, WNOHANG) == child;
        if (!ended) std::this_thread::sleep_for(100ms);
    }
    if (!ended) {
        kill(child, SIGKILL);
        waitpid(child, &status, 0);
        FAIL() << "the run did not end after its frames";
    }
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    ExpectOnlyTheGamesOwnMessages(ReadFile(errors));
}

}  // namespace
