/*
 * Checks the text rules for file names and paths: wildcard matching, listing order, splitting and
 * slash conversion. The functions get plain strings, so no file needs to exist.
 */
#include "platform/fs/PathText.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using plat::fs::MatchesWildcard;

// The long row of stars ahead of a "b" that never comes guards the running time: a matcher that
// retries every star against every position would take practically forever to answer false.
TEST(WildcardMatch, FollowsWindowsRules) {
    const struct {
        const char* pattern;
        const char* name;
        bool        matches;
    } cases[] = {
        {"*.xnt", "unit.xnt", true},
        {"*.xnt", "UNIT.XNT", true},
        {"*.XNT", "unit.xnt", true},
        {"*.xnt", "unit.xnt.bak", false},
        {"*.xnt", "unitxnt", false},
        {"*.*", "readme", true},  // names without a dot too
        {"*.*", "a.b.c", true},
        {"*.*", ".hidden", true},
        {"*", "anything", true},
        {"save.*", "save", true},  // a trailing ".*" may match nothing
        {"save.*", "save.sav", true},
        {"save.*", "saves", false},
        {"a?c", "abc", true},
        {"a?c", "ac", false},
        {"a?c", "abbc", false},
        {"?", "", false},
        {"Map*.xml", "mapeditor.XML", true},
        {"*a*b*c", "xxaxxbxxc", true},
        {"*a*b*c", "xxaxxbxxd", false},
        {"unit.xnt", "Unit.Xnt", true},  // no wildcard: a case-blind name
        {"", "", true},
        {"", "a", false},
        {"**********************************b", "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.matches, MatchesWildcard(c.pattern, c.name)) << c.pattern << " vs " << c.name;
}

TEST(WildcardMatch, LowersOnlyAsciiLetters) {
    // Bytes above 0x7F (UTF-8 sequences) must match only themselves.
    EXPECT_TRUE(MatchesWildcard("\xC3\x84*", "\xC3\x84rger.txt"));
    // 0xA4 and 0x84 differ by 0x20, just as "a" and "A" do, so lowering by that bit alone would
    // wrongly match them.
    EXPECT_FALSE(MatchesWildcard("\xC3\xA4*", "\xC3\x84rger.txt"));
    EXPECT_FALSE(MatchesWildcard("[", "{"));  // 0x5B vs 0x7B: not a case pair
}

// "A.txt" and "a.txt" are equal once lowered, so the exact bytes decide and 0x41 goes before 0x61.
// Without that second step std::sort, which isn't stable, could leave them in either order.
TEST(ListingOrder, SortsByLoweredBytesThenExactBytes) {
    std::vector<std::string> names = {"b.txt", "_x", "A.txt", "a.txt", "Z", "a", "\xC3\xA9", "B.TXT", "a_"};
    std::sort(names.begin(), names.end(),
              [](const std::string& a, const std::string& b) { return plat::fs::ListingOrderLess(a, b); });
    // "_" (0x5F) sorts before the lowered letters; bytes above 0x7F come last.
    const std::vector<std::string> expected = {"_x", "a", "A.txt", "a.txt", "a_", "B.TXT", "b.txt", "Z", "\xC3\xA9"};
    EXPECT_EQ(expected, names);
}

// The separator itself is dropped, except for the root: "/top" keeps "/" as its folder. A path
// that ends in a separator has an empty name.
TEST(PathSplit, CutsAtTheLastSeparatorOfEitherKind) {
    const struct {
        const char* path;
        const char* folder;
        const char* name;
    } cases[] = {
        {"maps\\*.xml", "maps", "*.xml"},
        {"a/b\\c.txt", "a/b", "c.txt"},
        {"*.xnt", "", "*.xnt"},
        {"/top", "/", "top"},
        {"folder\\", "folder", ""},
    };
    for (const auto& c : cases) {
        const auto [folder, name] = plat::fs::SplitFolderAndName(c.path);
        EXPECT_EQ(c.folder, folder) << c.path;
        EXPECT_EQ(c.name, name) << c.path;
    }
    // A trailing separator is converted, not removed.
    EXPECT_EQ("a/b/c/", plat::fs::ToSlashes("a\\b/c\\"));
}

}  // namespace
