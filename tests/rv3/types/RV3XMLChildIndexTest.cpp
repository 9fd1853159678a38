#include "rv3/types/RV3XMLChildIndex.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "SznTestSupport.h"
#include "rv3/types/RV3ElementTrail.h"
#include "rv3/types/RV3SznContainer.h"
#include "rv3/types/RV3SznMap.h"
#include "rv3/xml/RV3XMLBasicType.h"
#include "rv3/xml/RV3XMLCData.h"

namespace {

using szntest::Parse;
using szntest::Raised;

// The "n" attribute of every element the index hands back for name, in order.
std::vector<std::wstring> Seen(const RV3XMLChildIndex& index, const std::wstring& name) {
    std::vector<std::wstring> seen;
    for (const RV3XMLTree* element : index.Named(name))
        seen.emplace_back(element->FindAttribute(L"n") ? element->FindAttribute(L"n")->GetString().Get() : L"");
    return seen;
}

TEST(RV3XMLChildIndexTest, HandsBackTheChildElementsOfEachNameInDocumentOrder) {
    struct Case {
        const char*               document;
        std::vector<std::wstring> brigades;
        std::vector<std::wstring> others;
    };
    const Case cases[] = {
        {"<p/>", {}, {}},
        {"<p>text only</p>", {}, {}},
        {"<p><other n='a'/><Brigade n='x'/></p>", {}, {L"a"}},  // names compare exactly
        // Runs of one name broken by another, text between, and an element of the name inside another.
        {"<p><brigade n='1'/>t<other n='a'/><brigade n='2'><brigade n='inner'/></brigade>u<other n='b'/>"
         "<brigade n='3'/><brigade n='4'/></p>",
         {L"1", L"2", L"3", L"4"},
         {L"a", L"b"}},
    };
    for (const Case& c : cases) {
        const RV3XMLTree tree = Parse(c.document);
        const RV3XMLChildIndex index(tree);
        EXPECT_EQ(&tree, &index.Tree());
        EXPECT_EQ(c.brigades, Seen(index, L"brigade")) << c.document;
        EXPECT_EQ(c.others, Seen(index, L"other")) << c.document;
        EXPECT_EQ(c.brigades.empty() ? nullptr : index.Named(L"brigade").front(), index.First(L"brigade"));
    }
}

// Elements whose names are equal text but not one shared text (past the table of
// lasting names, or made by hand) are one name all the same.
TEST(RV3XMLChildIndexTest, GroupsEqualNamesThatDoNotShareTheirText) {
    RV3XMLTree tree(L"p", new RV3XMLInt(3));
    for (const wchar_t* n : {L"1", L"2", L"3"}) {
        auto* element = new RV3XMLTree();
        element->SetName(RV3XMLName(std::wstring(L"city")));
        element->SetAttribute(L"n", new RV3XMLCData(n));
        tree.AddChild(element);
        if (*n == L'2') tree.AddChild(new RV3XMLTree(L"other"));
    }
    const RV3XMLChildIndex index(tree);
    EXPECT_EQ((std::vector<std::wstring>{L"1", L"2", L"3"}), Seen(index, L"city"));
    EXPECT_EQ(1u, index.Named(L"other").size());
    EXPECT_TRUE(index.Named(L"").empty());
}

// What a read of the name leaves: the value, whether it says it read one, or the error with its element.
struct Outcome {
    std::string value;
    std::string result;
    bool operator==(const Outcome&) const = default;
};
void PrintTo(const Outcome& outcome, std::ostream* out) { *out << outcome.value << " / " << outcome.result; }

// Reads name of document both ways, from the same starting value, through an element trail as a
// user's file is read.
template <class Read>
void ExpectBothReadsAlike(const char* document, const std::wstring& name, Read&& read) {
    const RV3XMLTree tree = Parse(document);
    const RV3XMLChildIndex index(tree);
    const auto outcome = [&](const std::function<bool(RV3BoundSerializerABC&)>& how) {
        Outcome found;
        found.result = Raised([&] {
            RV3ElementTrail::Read([&] { found.value = read(how); });
        });
        return found;
    };
    const Outcome byTree = outcome([&](RV3BoundSerializerABC& bound) { return bound.ReadElementNotify(name, tree); });
    const Outcome byIndex = outcome([&](RV3BoundSerializerABC& bound) { return bound.ReadElementsNotify(index.Named(name)); });
    EXPECT_EQ(byTree, byIndex) << document;
}

class RV3XMLChildIndexReadTest : public szntest::EngineStringsTest {};

// The elements of one name gathered beforehand read as the parent's children of that name: a
// value's default when there are none and the last when there are many, a container emptied and
// filled from all of them, a map keyed by each, and an error named by its element.
TEST_F(RV3XMLChildIndexReadTest, ReadingGatheredElementsIsReadingTheChildrenOfTheirName) {
    const char* documents[] = {
        "<p/>",
        "<p><other>4</other></p>",
        "<p><w>2</w>text<other>4</other><w>3</w></p>",
        "<p><w>2</w><w/></p>",
        "<p><W>2</W><w>5</w></p>",
        "<p><q><w>2</w></q></p>",
        "<p><w>2</w><w>x</w><w>3</w></p>",
    };
    for (const char* document : documents) {
        ExpectBothReadsAlike(document, L"w", [](const auto& how) {
            int32_t value = 7;
            auto bound = MakeBoundSerializer(&value, 11);
            const bool read = how(bound);
            return std::to_string(value) + (read ? " read" : " not read");
        });
        ExpectBothReadsAlike(document, L"w", [](const auto& how) {
            std::vector<float> items = {7.0f};
            RV3SznContainer wrapper(&items);
            auto bound = MakeBoundSerializer(&wrapper);
            const bool read = how(bound);
            std::string text = read ? "read:" : "not read:";
            for (float item : items) text += " " + std::to_string(item);
            return text;
        });
    }
    const char* keyed[] = {
        "<p/>",
        "<p><v k='1'>2</v><other k='2'>4</other><v k='3'>5</v></p>",
        "<p><v k='1'>2</v><v k='1'>3</v></p>",  // a key taken twice
        "<p><v>2</v></p>",                      // no key
    };
    for (const char* document : keyed) {
        ExpectBothReadsAlike(document, L"v", [](const auto& how) {
            std::map<int32_t, int32_t> entries = {{9, 9}};
            RV3SznMap wrapper(&entries, L"k");
            auto bound = MakeBoundSerializer(&wrapper);
            const bool read = how(bound);
            std::string text = read ? "read:" : "not read:";
            for (const auto& [key, value] : entries) text += " " + std::to_string(key) + "=" + std::to_string(value);
            return text;
        });
    }
}

}  // namespace
