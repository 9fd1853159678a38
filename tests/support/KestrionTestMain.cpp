// Entry point of every test program: isolates the process from the real home
// folders and selects the null platform backends before any test runs.

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

extern "C" {
// Leaks inside system libraries only; never our own code.
const char* __lsan_default_suppressions() {
    return "leak:libEGL\nleak:libGLX\nleak:libgallium\nleak:libLLVM\nleak:libSDL2\n"
           "leak:libfontconfig\nleak:libdbus\n";
}
const char* __ubsan_default_options() { return "print_stacktrace=1:halt_on_error=1"; }
}

namespace {

void IsolateFromHome() {
    const std::string home = KESTRION_TEST_HOME;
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
}

}  // namespace

int main(int argc, char** argv) {
    IsolateFromHome();
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
