/*
 * Checks the two functions used to compare saved games: Comparable, which reduces a save to the
 * text worth comparing, and FindDifference, which tells where two saves part. The first test feeds
 * pairs of input and expected text, the second checks that ignored content counts as equal and
 * that a real difference is named by its element path.
 */
#include <gtest/gtest.h>

#include <string>

#include "SaveDifference.h"

namespace {

TEST(SaveDifference, LeavesOutOnlyWhatNoSaveCanShareOrALoadDoesNotRead) {
    struct Case {
        const char* name;
        std::string saved, comparable;
    };
    // Several rows guard against removing too much. In the row with an empty goal, <aigoal/>
    // closes itself, so the region after it lies outside a goal and stays, while the region inside
    // the next goal goes. For signs, "-1 -0" becomes "-1 0", but "-0.5" and "x-0" stay because the
    // whole number must be -0.
    const Case cases[] = {
        {"the play time, wherever it stands", "<scenario><timeplayed>12.5</timeplayed><day>3</day></scenario>",
         "<scenario><day>3</day></scenario>"},
        {"a goal's region records, with attributes on the goal and each record's children",
         "<aigoal faction='Kyme' goaltype='offense'><poi id='1'><x>2</x></poi><region><id>1</id></region>"
         "<region><id>2</id><w>1</w></region></aigoal>",
         "<aigoal faction='Kyme' goaltype='offense'><poi id='1'><x>2</x></poi></aigoal>"},
        {"an empty region record in a goal", "<aigoal><region/><poi/></aigoal>", "<aigoal><poi/></aigoal>"},
        {"the game's own regions and a region deeper in a goal stay",
         "<scenario><region><id>1</id></region><aigoal><poi><region>4</region></poi></aigoal></scenario>",
         "<scenario><region><id>1</id></region><aigoal><poi><region>4</region></poi></aigoal></scenario>"},
        {"an element whose name only begins with the goal's",
         "<aigoalset><region>1</region></aigoalset>", "<aigoalset><region>1</region></aigoalset>"},
        {"the next goal after an empty one", "<s><aigoal/><region>1</region><aigoal><region>2</region></aigoal></s>",
         "<s><aigoal/><region>1</region><aigoal></aigoal></s>"},
        {"a zero's sign, alone or in a list", "<pos>-1 -0</pos><a>-0</a><b>0 -0 2</b>", "<pos>-1 0</pos><a>0</a><b>0 0 2</b>"},
        {"numbers that only begin or end with a zero keep their sign", "<a>-0.5 -0e1 -05 -10</a><n>x-0</n>",
         "<a>-0.5 -0e1 -05 -10</a><n>x-0</n>"},
    };
    for (const Case& c : cases) EXPECT_EQ(soak::Comparable(c.saved), c.comparable) << c.name;
}

TEST(SaveDifference, NamesTheElementsOpenWhereTheTwoPart) {
    // The play times 1 and 9 differ, yet no difference is reported, so the comparison works on the
    // reduced text.
    EXPECT_FALSE(soak::FindDifference("<a><timeplayed>1</timeplayed><b>2</b></a>",
                                      "<a><timeplayed>9</timeplayed><b>2</b></a>"));
    const auto difference = soak::FindDifference("<s><brigade id='66100'><pos>1 2</pos></brigade></s>",
                                                 "<s><brigade id='66100'><pos>1 3</pos></brigade></s>");
    ASSERT_TRUE(difference);
    // The path runs from the root to the innermost open element, with attributes in brackets to
    // tell one brigade from another.
    EXPECT_EQ(difference->path, "s/brigade[id='66100']/pos");
    EXPECT_EQ(difference->left.find("1 2"), difference->right.find("1 3"));
}

}  // namespace
