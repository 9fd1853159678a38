/*
 * Pins down which children RV3XMLChildIterator stops at: direct child elements of the asked name,
 * in document order. Visit runs the AtEnd, Current, Next loop and reduces each stop to a string.
 * Both tests compare such lists, for parsed documents and for trees built from typed values.
 */
#include "rv3/types/RV3XMLChildIterator.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "rv3/xml/RV3XMLBasicType.h"
#include "rv3/xml/RV3XMLCData.h"

namespace {

// The "n" attribute of every child the iterator visits, in order.
std::vector<std::wstring> Visit(const RV3XMLTree& tree, const std::wstring& name) {
    std::vector<std::wstring> seen;
    for (RV3XMLChildIterator it(name, tree); !it.AtEnd(); it.Next()) {
        const RV3XMLTree* child = it.Current().AsTree();
        // A child without the attribute adds an empty string instead of being dropped, so the
        // length of the result is the number of stops.
        seen.emplace_back(child->FindAttribute(L"n") ? child->FindAttribute(L"n")->GetString().Get() : L"");
    }
    return seen;
}

TEST(RV3XMLChildIteratorTest, VisitsTheElementsOfOneNameInDocumentOrder) {
    struct Case {
        const char*               document;
        std::vector<std::wstring> seen;
    };
    const Case cases[] = {
        {"<p/>", {}},
        {"<p>text only</p>", {}},
        {"<p><other/><Brigade n='x'/></p>", {}},  // names compare exactly
        {"<p><brigade n='1'/>t<other/><brigade n='2'><brigade n='inner'/></brigade>u<brigade n='3'/></p>",
         {L"1", L"2", L"3"}},
    };
    for (const Case& c : cases) {
        RV3XMLTree tree;
        tree.LoadTextFromMemory(c.document);
        EXPECT_EQ(c.seen, Visit(tree, L"brigade")) << c.document;
    }
}

TEST(RV3XMLChildIteratorTest, PassesOverTypedValues) {
    RV3XMLTree tree(L"p", new RV3XMLInt(3), new RV3XMLCData(L"x"), new RV3XMLTree(L"brigade"), new RV3XMLFloat(1));
    // The single empty string stands for the brigade element, which has no "n".
    EXPECT_EQ(std::vector<std::wstring>{L""}, Visit(tree, L"brigade"));
    RV3XMLTree onlyValues(L"p", new RV3XMLInt(3));
    EXPECT_TRUE(RV3XMLChildIterator(L"brigade", onlyValues).AtEnd());
}

}  // namespace
