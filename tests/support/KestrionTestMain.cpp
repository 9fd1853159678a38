// Entry point of every test program: isolates the process from the real home
// folders, selects the null platform backends and fixes the time zone to UTC
// before any test runs.

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/SanitizerDefaults.h"

namespace {

std::string& HomeFolder() {
    static std::string folder = std::string(KESTRION_TEST_HOME_BASE) + "/p" + std::to_string(getpid());
    return folder;
}

void IsolateFromHome() {
    const std::string& home = HomeFolder();
    std::filesystem::remove_all(home);
    std::filesystem::create_directories(home);
    const struct {
        const char* name;
        const char* folder;
    } folders[] = {
        {"HOME", "/home"},
        {"XDG_CONFIG_HOME", "/config"},
        {"XDG_DATA_HOME", "/data"},
        {"XDG_CACHE_HOME", "/cache"},
        {"KESTRION_USER_DIR", "/user"},
        {"KESTRION_COMMON_DIR", "/common"},
        {"KESTRION_SAVES_DIR", "/saves"},
    };
    for (const auto& f : folders) setenv(f.name, (home + f.folder).c_str(), 1);
    setenv("KESTRION_BACKEND", "null", 1);
    // Local times (a saved game's description) come out the same on every machine.
    setenv("TZ", "UTC", 1);
}

}  // namespace

const char* KestrionTestHome() { return HomeFolder().c_str(); }

int main(int argc, char** argv) {
    IsolateFromHome();
    testing::InitGoogleTest(&argc, argv);
    const int result = RUN_ALL_TESTS();
    // A failing run keeps its files for a look afterwards.
    if (result == 0) {
        std::error_code ignored;
        std::filesystem::remove_all(HomeFolder(), ignored);
    }
    return result;
}
