/*
 * Exercises a wrapper that lets a standard container be read and written as repeated items, each
 * handled by an item serializer. As elements, the items become same-named children directly under
 * the given parent, and reading replaces the container's content. As parameters, they become a run
 * of tokens or name and value pairs, and reading adds to what the container already holds. The
 * tests also fix what remains after a failure partway through: which items, elements and tokens
 * are kept.
 */
#include "rv3/types/RV3SznContainer.h"

#include <gtest/gtest.h>

#include <list>
#include <set>
#include <string>
#include <vector>

#include "SznParamTestSupport.h"
#include "SznTestSupport.h"
#include "rv3/types/RV3BoundSerializer.h"
#include "rv3/xml/RV3XMLBasicType.h"

namespace {

using szntest::AvailableTokens;
using szntest::Parse;
using szntest::Raised;
using szntest::Xml;

// A bool item would keep a named read looping (its switch never reports a
// missing name) and cannot write false as a named parameter.
static_assert(!RV3SznSerializableContainer<std::list<bool>>);
static_assert(!RV3SznSerializableContainer<std::set<bool>>);
// Shows that the refusal above concerns bool items and not lists as such.
static_assert(RV3SznSerializableContainer<std::list<int>>);

class RV3SznContainerTest : public szntest::EngineStringsTest {};

TEST_F(RV3SznContainerTest, WritesOneTypedElementPerItemAndReadsThemBackInOrder) {
    std::vector<float> weights = {1.0f, 0.5f};
    RV3XMLTree tree(L"p");
    RV3SznContainer wrapper(&weights);
    // The name belongs to each item and not to an element around them, so two items add two
    // children straight to p.
    MakeBoundSerializer(&wrapper).WriteElementNotify(L"weight", tree);
    EXPECT_EQ("<p><weight>1</weight><weight>0.5</weight></p>", Xml(tree));
    // Binary documents keep numbers as numbers: each item is a typed node.
    const RV3XMLTree* first = tree.GetChildren().front()->AsTree();
    ASSERT_NE(nullptr, first->GetChildren().front()->AsFloat());

    // Three old items against two in the document: a read that overwrote in place or appended
    // would leave a different size.
    std::vector<float> read = {9.0f, 9.0f, 9.0f};
    RV3SznContainer readWrapper(&read);
    EXPECT_TRUE(MakeBoundSerializer(&readWrapper).ReadElementNotify(L"weight", tree));
    EXPECT_EQ(weights, read);
}

TEST_F(RV3SznContainerTest, ReadElementEmptiesTheContainerAndTakesEveryMatchingElement) {
    struct Case {
        const char*        name;
        const char*        document;
        bool               result;
        std::vector<float> items;
    };
    const Case cases[] = {
        {"no match: emptied", "<p><other>4</other></p>", false, {}},
        {"matches apart, other names and text between", "<p><w>2</w>text<other>4</other><w>3</w></p>", true, {2, 3}},
        {"an empty element is a zero item", "<p><w>2</w><w/></p>", true, {2, 0}},
        {"names compare exactly", "<p><W>2</W><w>5</w></p>", true, {5}},
        {"nested matches are not children", "<p><q><w>2</w></q></p>", false, {}},
    };
    for (const Case& c : cases) {
        // Starts with a 7 so that leftovers would show. In the first case it has to vanish
        // although nothing matches and the read answers false.
        std::vector<float> items = {7.0f};
        RV3SznContainer wrapper(&items);
        EXPECT_EQ(c.result, MakeBoundSerializer(&wrapper).ReadElement(L"w", Parse(c.document))) << c.name;
        EXPECT_EQ(c.items, items) << c.name;
    }
}

TEST_F(RV3SznContainerTest, SetsDropRepeatedItemsAndWriteInTheirOwnOrder) {
    std::set<std::string> tags = {"old"};
    RV3SznContainer wrapper(&tags);
    // The second b adds nothing, and "old" is gone because an element read starts from an empty
    // container.
    MakeBoundSerializer(&wrapper).ReadElement(L"tag", Parse("<p><tag>b</tag><tag>a</tag><tag>b</tag></p>"));
    EXPECT_EQ((std::set<std::string>{"a", "b"}), tags);

    RV3XMLTree tree(L"p");
    MakeBoundSerializer(&wrapper).WriteElement(L"tag", tree);
    EXPECT_EQ("<p><tag>a</tag><tag>b</tag></p>", Xml(tree));
}

TEST_F(RV3SznContainerTest, AFailingItemReadKeepsTheItemsBeforeItAndSequencesKeepTheFailedOne) {
    const RV3XMLTree tree = Parse("<p><w>2</w><w>x</w><w>3</w></p>");
    std::vector<float> vector;
    RV3SznContainer vectorWrapper(&vector);
    EXPECT_EQ("std: Bad lexical cast.", Raised([&] { MakeBoundSerializer(&vectorWrapper).ReadElement(L"w", tree); }));
    // The 2 is read, then an item is added for x before its text is converted, so the failure
    // leaves a 0 behind. The 3 is not reached.
    EXPECT_EQ((std::vector<float>{2, 0}), vector);

    std::set<float> set;
    RV3SznContainer setWrapper(&set);
    EXPECT_EQ("std: Bad lexical cast.", Raised([&] { MakeBoundSerializer(&setWrapper).ReadElement(L"w", tree); }));
    // A set receives an item only after its read succeeded, so no zero appears here as it does in
    // the vector.
    EXPECT_EQ((std::set<float>{2}), set);
}

TEST_F(RV3SznContainerTest, AFailingItemWriteLeavesTheEarlierElementsAndItsEmptyNamedChild) {
    std::list<FakeMode> modes = {FakeMode::Retreat, FakeMode::Unnamed, FakeMode::Patrol};
    RV3SznContainer wrapper(&modes);
    RV3XMLTree tree(L"p");
    EXPECT_EQ("RV3Exception: No name for the value 7.",
              Raised([&] { MakeBoundSerializer(&wrapper).WriteElement(L"mode", tree); }));
    // The first item is complete. The second element was already attached when its value turned
    // out to have no name, so it stays empty, and the third item is not reached.
    EXPECT_EQ("<p><mode>retreat</mode><mode/></p>", Xml(tree));
}

TEST_F(RV3SznContainerTest, HasNoTextFormButFailsOnlyWhereTheFamilyReachesTheText) {
    std::vector<float> items = {1.0f};
    RV3SznContainer wrapper(&items);
    auto bound = MakeBoundSerializer(&wrapper);
    RV3XMLTree tree(L"p");
    EXPECT_EQ("RV3Exception: Could not serialize", Raised([&] { bound.WriteAttribute(L"a", tree); }));
    EXPECT_EQ("<p a=''/>", Xml(tree));  // stored before the text was asked for
    // Depends on the failed write above: attribute a now exists, so the read gets as far as asking
    // for text. The absent attribute answers false before any text is needed.
    EXPECT_EQ("RV3Exception: Could not serialize", Raised([&] { bound.ReadAttribute(L"a", tree); }));
    EXPECT_FALSE(bound.ReadAttribute(L"absent", tree));
    EXPECT_EQ("RV3Exception: Could not serialize", Raised([&] { bound.WriteXML(tree); }));
    // Content without a leading data node is not read at all.
    EXPECT_EQ("<nothing raised>", Raised([&] { bound.ReadXML(Parse("<p><w>1</w></p>")); }));
    EXPECT_EQ("RV3Exception: Could not serialize", Raised([&] { bound.ReadXML(Parse("<p>1</p>")); }));
    // None of the failed reads above emptied or changed the container, unlike an element read,
    // which empties it first.
    EXPECT_EQ((std::vector<float>{1.0f}), items);
}

TEST_F(RV3SznContainerTest, WritesItemsAsPositionalOrNamedParameters) {
    struct Case {
        std::vector<std::string> items;
        const wchar_t*           positional;
        const wchar_t*           named;
    };
    // Each token is preceded by a space. A space inside an item is escaped with a backslash and an
    // empty item is written as two quotes, since either would otherwise be lost when the line is
    // split again.
    const Case cases[] = {
        {{}, L"", L""},
        {{"1", "0.5"}, L" 1 0.5", L" N 1 N 0.5"},
        {{"a b", ""}, L" a\\ b ''", L" N a\\ b N ''"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> items = c.items;
        RV3SznContainer wrapper(&items);
        std::wstring positional, named;
        MakeBoundSerializer(&wrapper).WriteParamNotify(positional);
        MakeBoundSerializer(&wrapper).WriteNamedParamNotify(L"N", named);
        EXPECT_EQ(c.positional, positional);
        EXPECT_EQ(c.named, named);

        // Both forms read back to the same items.
        std::vector<std::string> fromPositional, fromNamed;
        // The targets have to start empty, because parameter reads add to the items already there.
        RV3SznContainer positionalWrapper(&fromPositional), namedWrapper(&fromNamed);
        RV3ParamList positionalList(positional), namedList(named);
        MakeBoundSerializer(&positionalWrapper).ReadParam(positionalList);
        MakeBoundSerializer(&namedWrapper).ReadNamedParam(L"N", namedList);
        EXPECT_EQ(c.items, fromPositional);
        EXPECT_EQ(c.items, fromNamed);
    }
}

TEST_F(RV3SznContainerTest, ReadParamAddsItemsUntilTheLineEndsOrATokenDoesNotConvert) {
    struct Case {
        const wchar_t*     line;
        const char*        raised;
        std::vector<float> items;
        const wchar_t*     left;
    };
    const Case cases[] = {
        {L"", "<nothing raised>", {1}, L""},
        {L"2 3", "<nothing raised>", {1, 2, 3}, L""},
        {L"2 x 3", "std: Bad lexical cast.", {1, 2}, L"x 3 "},
    };
    for (const Case& c : cases) {
        std::vector<float> items = {1.0f};
        RV3SznContainer wrapper(&items);
        RV3ParamList params(c.line);
        EXPECT_EQ(c.raised, Raised([&] { MakeBoundSerializer(&wrapper).ReadParamNotify(params); })) << c.line;
        // In the last case 2 is added, then x fails to convert. Unlike an element read into a
        // vector, no zero item is left for it, and x stays available together with the 3 after it.
        EXPECT_EQ(c.items, items) << c.line;
        EXPECT_EQ(c.left, AvailableTokens(params)) << c.line;
    }

    // A whole line taken, the next positional read meets its end.
    RV3ParamList params(L"2 3");
    std::vector<float> items;
    RV3SznContainer wrapper(&items);
    // Stops at the end of the line without an error, having used up both tokens. A container read
    // by position therefore leaves nothing for a positional parameter after it.
    MakeBoundSerializer(&wrapper).ReadParam(params);
    float next = 0.0f;
    EXPECT_EQ("RV3ExceptionUnexpectedEndOfParams: A command is missing an argument.",
              Raised([&] { MakeBoundSerializer(&next).ReadParam(params); }));
}

TEST_F(RV3SznContainerTest, ReadNamedParamTakesEveryOccurrenceAndAnswersFalse) {
    struct Case {
        const wchar_t*     line;
        std::vector<float> items;
        const wchar_t*     left;
    };
    // In the first case the pairs N 1 and N 2 are taken from around the 7, which stays available.
    // The leading 0 in each result is the item present before the read.
    const Case cases[] = {
        {L"N 1 7 N 2", {0, 1, 2}, L"7 "},
        {L"7 N 1 N", {0, 1}, L"7 N "},  // a last name without a value stays
        {L"7", {0}, L"7 "},
    };
    for (const Case& c : cases) {
        std::vector<float> items = {0.0f};  // not emptied first
        RV3SznContainer wrapper(&items);
        RV3ParamList params(c.line);
        // The answer is false even when items were added, so a caller cannot learn from it whether
        // the name occurred.
        EXPECT_FALSE(MakeBoundSerializer(&wrapper).ReadNamedParamNotify(L"N", params)) << c.line;
        EXPECT_EQ(c.items, items) << c.line;
        EXPECT_EQ(c.left, AvailableTokens(params)) << c.line;
        // The cursor is back where it stood: on the first token still available.
        ASSERT_FALSE(params.AtEnd()) << c.line;
        EXPECT_EQ(L"7", params.CurrentText()) << c.line;
    }
}

TEST_F(RV3SznContainerTest, ParameterReadsEndEvenWhenAnItemReadTakesNoToken) {
    // An item serializer with a default answers the end of the line by taking
    // the default instead of reporting it.
    const RV3Serializer<RV3SznContainer<std::vector<float>>> serializer{
        RV3Serializer<float>().SetDefault(std::make_unique<float>(5.0f))};
    std::vector<float> positional, named;
    RV3SznContainer positionalWrapper(&positional), namedWrapper(&named);
    RV3ParamList positionalList(L"1 2"), namedList(L"N 1 x");
    serializer.Bind(&positionalWrapper).ReadParam(positionalList);
    serializer.Bind(&namedWrapper).ReadNamedParam(L"N", namedList);
    // Reading stops after 2 and does not append the default 5, although the item serializer would
    // supply it at the end of the line.
    EXPECT_EQ((std::vector<float>{1, 2}), positional);
    // After N 1 there is no further N, so the default is not added here either, and the unrelated
    // x is left alone.
    EXPECT_EQ((std::vector<float>{1}), named);
    EXPECT_EQ(L"x ", AvailableTokens(namedList));
}

// Item serializers may carry context; the container hands each item binder a
// copy of its own.
struct FakeScaled {
    float value = 0.0f;
};

}  // namespace

template <>
class RV3Serializer<FakeScaled> : public RV3SerializerBase<FakeScaled> {
public:
    // The default argument lets the serializer be built without a scale, in which case values pass
    // through unchanged.
    explicit RV3Serializer(float scale = 1.0f) : scale(scale) {}
    float scale;
};

template <>
class RV3BoundSerializer<FakeScaled> : public RV3BoundSerializerBase<FakeScaled> {
public:
    using RV3BoundSerializerBase<FakeScaled>::RV3BoundSerializerBase;
    // Writing multiplies by the scale and reading divides by it, so both directions need the same
    // non-zero scale: 2.5 at scale 10 is written as 25 and read back as 2.5.
    void ToString(std::wstring& out) override { out = LexicalCast<std::wstring>(m_value->value * GetSerializer().scale); }
    void FromString(const RV3StringRef& text) override {
        m_value->value = LexicalCast<float>(std::wstring(text.Get())) / GetSerializer().scale;
    }
};

namespace {

TEST_F(RV3SznContainerTest, EveryItemIsBoundThroughTheGivenItemSerializer) {
    std::list<FakeScaled> items = {{1.0f}, {2.5f}};
    RV3SznContainer wrapper(&items);
    // The container's serializer is built from an item serializer, and its scale of 10 has to
    // reach every item.
    const RV3Serializer<RV3SznContainer<std::list<FakeScaled>>> serializer{RV3Serializer<FakeScaled>(10.0f)};
    RV3XMLTree tree(L"p");
    serializer.Bind(&wrapper).WriteElement(L"v", tree);
    // With the default scale of 1 the texts would be 1 and 2.5, so 10 and 25 prove that the given
    // item serializer was used.
    EXPECT_EQ("<p><v>10</v><v>25</v></p>", Xml(tree));

    std::list<FakeScaled> read;
    RV3SznContainer readWrapper(&read);
    serializer.Bind(&readWrapper).ReadElement(L"v", tree);
    ASSERT_EQ(2u, read.size());
    EXPECT_EQ(2.5f, read.back().value);
}

}  // namespace
