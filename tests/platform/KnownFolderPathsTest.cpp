/*
 * Checks how a known folder's path is chosen from environment variables, and what is reported when
 * none can be chosen. Both tests run tables of cases through one helper, which answers variable
 * lookups from a map, so the real environment of the test program plays no part in them.
 */
#include "platform/posix/KnownFolderPaths.h"

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>

namespace {

using plat::fs::KnownFolder;
using Env = std::map<std::string, std::string>;

// The lookup answers null for a name missing from the map but an empty string for one stored
// blank, so unset and blank reach the code under test as different inputs. The pointers it returns
// point into env, which outlives the call.
std::optional<std::string> PathWith(const Env& env, KnownFolder which, std::string* unset = nullptr) {
    return plat::fs::KnownFolderPath(
        which,
        [&env](const char* name) -> const char* {
            const auto found = env.find(name);
            return found == env.end() ? nullptr : found->second.c_str();
        },
        unset);
}

// The environments take away one source at a time. For the user folder, full gives /k/user, xdg
// gives /x/config and home gives /h/.config. Documents depends on HOME alone: it is /h/Documents
// even with everything set, and not found in xdgOnly.
TEST(KnownFolderPaths, OverridesThenXdgThenHome) {
    const Env full = {{"KESTRION_USER_DIR", "/k/user"}, {"KESTRION_COMMON_DIR", "/k/common"},
                      {"KESTRION_SAVES_DIR", "/k/saves"}, {"XDG_CONFIG_HOME", "/x/config"},
                      {"XDG_DATA_HOME", "/x/data"},      {"HOME", "/h"}};
    const Env xdg      = {{"XDG_CONFIG_HOME", "/x/config"}, {"XDG_DATA_HOME", "/x/data"}, {"HOME", "/h"}};
    const Env home     = {{"HOME", "/h"}};
    const Env blanks   = {{"KESTRION_USER_DIR", ""}, {"XDG_CONFIG_HOME", ""}, {"XDG_DATA_HOME", ""}, {"HOME", "/h"}};
    const Env relative = {{"XDG_CONFIG_HOME", "config"}, {"XDG_DATA_HOME", "data"}, {"HOME", "/h"}};
    const Env nothing  = {};
    const Env xdgOnly  = {{"XDG_CONFIG_HOME", "/x/config"}, {"XDG_DATA_HOME", "/x/data"}};
    // No XDG variable is set here, yet the common folder becomes /k/user/common instead of
    // /h/.local/share/common. The saves override leaves it alone.
    const Env userMoved = {{"KESTRION_USER_DIR", "/k/user"}, {"KESTRION_SAVES_DIR", "/k/saves"}, {"HOME", "/h"}};

    const struct {
        const Env*  env;
        KnownFolder which;
        const char* expected;  // null: not found
    } cases[] = {
        {&full, KnownFolder::User, "/k/user"},
        {&full, KnownFolder::Common, "/k/common"},
        {&full, KnownFolder::SavedGames, "/k/saves"},
        {&full, KnownFolder::Documents, "/h/Documents"},
        {&xdg, KnownFolder::User, "/x/config"},
        {&xdg, KnownFolder::Common, "/x/data/common"},
        {&xdg, KnownFolder::SavedGames, "/x/data"},
        {&home, KnownFolder::User, "/h/.config"},
        {&home, KnownFolder::Common, "/h/.local/share/common"},
        {&home, KnownFolder::SavedGames, "/h/.local/share"},
        {&blanks, KnownFolder::User, "/h/.config"},  // empty counts as unset
        {&relative, KnownFolder::User, "/h/.config"},  // XDG paths must be absolute
        {&relative, KnownFolder::SavedGames, "/h/.local/share"},
        {&nothing, KnownFolder::User, nullptr},
        {&nothing, KnownFolder::Common, nullptr},
        {&nothing, KnownFolder::SavedGames, nullptr},
        {&nothing, KnownFolder::Documents, nullptr},
        {&xdgOnly, KnownFolder::User, "/x/config"},
        {&xdgOnly, KnownFolder::Documents, nullptr},
        // The shared data (the sound cache and its index) follow a user folder that was moved.
        {&userMoved, KnownFolder::Common, "/k/user/common"},
        {&userMoved, KnownFolder::User, "/k/user"},
        {&userMoved, KnownFolder::SavedGames, "/k/saves"},
    };
    for (const auto& c : cases) {
        const auto path = PathWith(*c.env, c.which);
        // Null is split off first because a std::string can't be built from a null pointer.
        if (c.expected)
            EXPECT_EQ(std::optional<std::string>(c.expected), path) << static_cast<int>(c.which);
        else
            EXPECT_EQ(std::nullopt, path) << static_cast<int>(c.which);
    }
}

// Without HOME the person is told which variables would have named the folder.
TEST(KnownFolderPaths, AFolderThatCannotBeNamedSaysWhichVariablesAreMissing) {
    const Env nothing = {};
    // The variable is set but unusable, so the message has to name that reason instead of calling
    // it unset.
    const Env relative = {{"XDG_CONFIG_HOME", "config"}};
    const struct {
        const Env*  env;
        KnownFolder which;
        const char* unset;
    } cases[] = {
        {&nothing, KnownFolder::User, "neither XDG_CONFIG_HOME nor HOME is set"},
        {&nothing, KnownFolder::Common, "neither XDG_DATA_HOME nor HOME is set"},
        {&nothing, KnownFolder::SavedGames, "neither XDG_DATA_HOME nor HOME is set"},
        {&nothing, KnownFolder::Documents, "HOME is not set"},
        {&relative, KnownFolder::User, "HOME is not set and XDG_CONFIG_HOME is not an absolute path"},
    };
    for (const auto& c : cases) {
        // Made anew for each case, so text left by an earlier one can't satisfy the comparison.
        std::string unset;
        EXPECT_EQ(std::nullopt, PathWith(*c.env, c.which, &unset));
        EXPECT_EQ(c.unset, unset) << static_cast<int>(c.which);
    }
}

}  // namespace
