/*
 * Checks how file references compare and which of several equal ones a container keeps. Insert
 * feeds a list through FileNameInserter into the container under test, and Paths turns the result
 * back into strings, so one comparison covers both order and survivors. The last test builds a
 * single reference from a narrow string.
 */
#include "rv3/files/RV3FileReference.h"

#include <gtest/gtest.h>

#include <list>
#include <set>
#include <string>
#include <vector>

#include "rv3/files/RV3FileSystem.h"

namespace {

template <class Container>
std::vector<std::wstring> Paths(const Container& container) {
    std::vector<std::wstring> paths;
    for (const RV3FileReference& reference : container) paths.push_back(reference.path);
    return paths;
}

// Inserts the references, in order, through a file-name inserter.
template <class Container>
Container Insert(const std::vector<RV3FileReference>& references) {
    Container container;
    RV3FileSystem::FileNameInserter<Container> inserter(container);
    for (const RV3FileReference& reference : references) inserter.Insert(reference);
    return container;
}

}  // namespace

TEST(RV3FileReference, OrdersByPathComponentsWhicheverSeparator) {
    // Components are compared one at a time and letter case counts: A comes before a, and a comes
    // before the longer a-b, so everything under a precedes a-b.
    const auto sorted = Insert<std::set<RV3FileReference>>({
        RV3FileReference(L"z.xnt"),
        RV3FileReference(L"a-b\\c.xnt"),
        RV3FileReference(L"a\\x.xnt"),
        RV3FileReference(L"a/b/y.xnt"),
        RV3FileReference(L"A\\x.xnt"),
    });
    // Whole-text order would put "a-b\..." first ('-' sorts before '\').
    EXPECT_EQ(Paths(sorted), (std::vector<std::wstring>{L"A\\x.xnt", L"a/b/y.xnt", L"a\\x.xnt", L"a-b\\c.xnt",
                                                         L"z.xnt"}));
}

TEST(RV3FileReference, SetKeepsTheFirstOfEqualPaths) {
    // All three spellings are one path, as a doubled separator counts once. The ids 1 to 3 tell
    // which object stayed.
    const auto set = Insert<std::set<RV3FileReference>>({
        RV3FileReference(L"maps\\a.xml", 1),
        RV3FileReference(L"maps/a.xml", 2),
        RV3FileReference(L"maps\\\\a.xml", 3),
    });
    ASSERT_EQ(set.size(), 1u);
    EXPECT_EQ(set.begin()->fileSystemId, 1u);
}

TEST(RV3FileReference, InsertersFollowTheirContainersRules) {
    const std::vector<RV3FileReference> listed = {
        RV3FileReference(L"c", 0, 30), RV3FileReference(L"a", 0, 10), RV3FileReference(L"b", 0, 30),
        RV3FileReference(L"c", 0, 20)};
    using ByTime = RV3FileReference::TimeModifiedPredicate;

    EXPECT_EQ(Paths(Insert<std::list<RV3FileReference>>(listed)),
              (std::vector<std::wstring>{L"c", L"a", L"b", L"c"}));
    EXPECT_EQ(Paths(Insert<std::set<RV3FileReference>>(listed)), (std::vector<std::wstring>{L"a", L"b", L"c"}));
    // Only the time decides equality here, so b at 30 is dropped as a duplicate of the first c,
    // while the c at 20 stays.
    EXPECT_EQ(Paths(Insert<std::set<RV3FileReference, ByTime>>(listed)),
              (std::vector<std::wstring>{L"a", L"c", L"c"}));
    // Equal keys keep their insertion order in a multiset, so c stands before b at time 30.
    EXPECT_EQ(Paths(Insert<std::multiset<RV3FileReference, ByTime>>(listed)),
              (std::vector<std::wstring>{L"a", L"c", L"c", L"b"}));
}

TEST(RV3FileReference, NarrowPathIsReadAsUtf8AndKeptAsGiven) {
    // The two bytes C3 A9 must become the single character U+00E9, and the backslash must stay.
    const RV3FileReference reference(std::string("Saves\\Caf\xC3\xA9.sav"), 7);
    EXPECT_EQ(reference.path, L"Saves\\Caf\u00E9.sav");
    EXPECT_EQ(reference.fileSystemId, 7u);
    EXPECT_EQ(reference.timeModified, 0);
}
