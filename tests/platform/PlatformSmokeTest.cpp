#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

// Every test process runs with its home folders inside the build tree.
TEST(TestEnvironment, HomeFoldersPointIntoBuildTree) {
    for (const char* name : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "KESTRION_USER_DIR",
                             "KESTRION_COMMON_DIR", "KESTRION_SAVES_DIR"}) {
        const char* value = std::getenv(name);
        ASSERT_NE(nullptr, value) << name;
        EXPECT_NE(std::string::npos, std::string(value).find(KESTRION_TEST_HOME)) << name;
    }
}
