/*
 * Exercises a wrapper that stores a map as one element per entry, with the key in an attribute and
 * the value as the element's content. The main value type holds three floats whose bits are
 * written as integers, so the helpers build and describe such data through bit casts and compare
 * it as text. Write and Read turn an exception into a string, which lets each test check both the
 * error and what was left in the tree or map. A second value type brings an attribute of its own,
 * to test a clash with the key attribute.
 */
#include "rv3/types/RV3SznMap.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <map>
#include <sstream>
#include <string>
#include <unordered_map>

#include "SznFakeGame.h"
#include "SznTestSupport.h"
#include "rv3/xml/RV3XMLListType.h"

namespace {

using szntest::Parse;
using szntest::Raised;
using szntest::Xml;

class RV3SznMapTest : public szntest::EngineStringsTest {};

// Stores the bits of each integer in a float without converting the number: Words(1, 0, 0) puts
// the bit pattern 1 into x, not 1.0f.
FakeVariableData Words(int32_t a, int32_t b, int32_t c) {
    FakeVariableData data;
    data.point = {std::bit_cast<float>(a), std::bit_cast<float>(b), std::bit_cast<float>(c)};
    return data;
}

// Undoes Words by reading the same bits back as integers, so results can be compared exactly.
std::string WordsOf(const FakeVariableData& data) {
    return std::to_string(std::bit_cast<int32_t>(data.point.x)) + " " +
           std::to_string(std::bit_cast<int32_t>(data.point.y)) + " " +
           std::to_string(std::bit_cast<int32_t>(data.point.z));
}

// Gives one piece per entry, for example "5=1 0 0;" for drag with the words 1, 0 and 0.
std::string Describe(const FakeVariables& variables) {
    std::string text;
    for (const auto& [type, data] : variables) text += std::to_string(type) + "=" + WordsOf(data) + ";";
    return text;
}

// Returns the error text instead of throwing, so the caller can still inspect what reached the
// tree before a failure.
std::string Write(FakeVariables& variables, RV3XMLTree& tree) {
    RV3SznMap wrapper(&variables, L"type");
    return Raised([&] { MakeBoundSerializer(&wrapper).WriteElementNotify(L"variable", tree); });
}

// The result is stored only when the read finishes; after an exception the caller's variable keeps
// its earlier value.
std::string Read(FakeVariables& variables, const RV3XMLTree& tree, bool* result = nullptr) {
    RV3SznMap wrapper(&variables, L"type");
    return Raised([&] {
        const bool read = MakeBoundSerializer(&wrapper).ReadElementNotify(L"variable", tree);
        if (result) *result = read;
    });
}

TEST_F(RV3SznMapTest, WritesOneKeyedElementPerEntryInKeyOrderAndReadsThemBack) {
    FakeVariables variables;
    variables[Drag]         = Words(1, 0, 0);
    // The bits of 1.0f read as an integer are 1065353216, which is the number expected in the
    // element below.
    variables[TargetHeight] = Words(std::bit_cast<int32_t>(1.0f), 0, 0);
    variables[Unknown]      = Words(-7, 2, 3);
    RV3XMLTree tree(L"command");
    EXPECT_EQ("<nothing raised>", Write(variables, tree));
    // The signed key orders "unknown" (-1) first.
    EXPECT_EQ("<command><variable type='unknown'>-7 2 3</variable>"
              "<variable type='targetheight'>1065353216 0 0</variable>"
              "<variable type='drag'>1 0 0</variable></command>",
              Xml(tree));
    // The three words are held as a typed list of integers and not as text.
    ASSERT_NE(nullptr, tree.GetChildren().front()->AsTree()->GetChildren().front()->AsIntList());

    FakeVariables read;
    read[Loot] = Words(5, 5, 5);  // replaced
    bool result = false;
    EXPECT_EQ("<nothing raised>", Read(read, tree, &result));
    EXPECT_TRUE(result);
    EXPECT_EQ(Describe(variables), Describe(read));
}

TEST_F(RV3SznMapTest, AFloatTravelsBitForBitThroughEveryDocumentForm) {
    FakeVariables variables;
    // More digits than the text form of a float keeps.
    variables[TargetHeight]   = Words(std::bit_cast<int32_t>(3.14159274f), 0, 0);
    // These bits would defeat a comparison of floats: negative zero equals zero, and -1 is the
    // pattern of a NaN, which is unequal even to itself. Describe compares them as integers
    // instead.
    variables[Sprint]         = Words(0, std::bit_cast<int32_t>(-0.0f), -1);
    RV3XMLTree tree(L"command");
    Write(variables, tree);

    std::ostringstream text;
    tree.WriteIndented(text, "", true);
    std::istringstream textIn(text.str());
    std::stringstream binary;
    tree.WriteFastInfoset(binary);
    // The casts give both pointers one type, which the braced list needs because the two streams
    // have different classes.
    for (std::istream* in : {static_cast<std::istream*>(&textIn), static_cast<std::istream*>(&binary)}) {
        RV3XMLTree loaded;
        loaded.Load(*in);
        FakeVariables read;
        EXPECT_EQ("<nothing raised>", Read(read, loaded));
        EXPECT_EQ(Describe(variables), Describe(read));
        EXPECT_EQ(3.14159274f, read[TargetHeight].point.x);
    }
}

TEST_F(RV3SznMapTest, ReadsThreeWordsOrOneNumberPadding) {
    struct Case {
        const char*  name;
        // Attached to a new tree in the loop, so each element serves a single pass.
        RV3XMLTree*  entry;
        const char*  raised;
        const char*  words;
    };
    // Lists and text differ when the count is not three. A list of two gives its first number
    // padded with zeros, so {4, 5} becomes 4 0 0, while the text "4 5" is an error and leaves 0 0
    // 0.
    const Case cases[] = {
        {"text holding one number", new RV3XMLTree(L"variable", new RV3XMLCData(L"7")), "<nothing raised>", "7 0 0"},
        {"text holding three numbers", new RV3XMLTree(L"variable", new RV3XMLCData(L" 1 2 3 ")), "<nothing raised>",
         "1 2 3"},
        {"a list of two", new RV3XMLTree(L"variable", new RV3XMLIntList({4, 5})), "<nothing raised>", "4 0 0"},
        {"text holding two numbers", new RV3XMLTree(L"variable", new RV3XMLCData(L"4 5")), "std: Bad lexical cast.",
         "0 0 0"},
        {"text holding four numbers", new RV3XMLTree(L"variable", new RV3XMLCData(L"1 2 3 4")),
         "std: Bad lexical cast.", "0 0 0"},
        {"an empty list", new RV3XMLTree(L"variable", new RV3XMLIntList()), "std: invalid vector<T> subscript",
         "0 0 0"},
        // The file gives no value: the entry holds three zero words.
        {"no content", new RV3XMLTree(L"variable"), "<nothing raised>", "0 0 0"},
        {"an element as content", new RV3XMLTree(L"variable", new RV3XMLTree(L"x")), "<nothing raised>", "0 0 0"},
    };
    for (const Case& c : cases) {
        // Without this key every case would fail on the missing attribute before its content was
        // looked at.
        c.entry->SetAttribute(L"type", new RV3XMLCData(L"sprint"));
        RV3XMLTree tree(L"command", c.entry);
        FakeVariables read;
        EXPECT_EQ(c.raised, Read(read, tree)) << c.name;
        // The entry is in the map before its value is read.
        ASSERT_EQ(1u, read.count(Sprint)) << c.name;
        // Indexing would itself create a zero entry if there were none, so the count has to be
        // checked first.
        EXPECT_EQ(c.words, WordsOf(read[Sprint])) << c.name;
    }

    // Whatever the variable held before, content without data clears it.
    FakeVariableData held = Words(5, 5, 5);
    MakeBoundSerializer(&held).ReadXML(RV3XMLTree(L"variable"));
    EXPECT_EQ("0 0 0", WordsOf(held));
}

TEST_F(RV3SznMapTest, RefusesMissingUnknownAndRepeatedKeysKeepingTheEntriesBefore) {
    struct Case {
        const char* document;
        const char* raised;
        const char* entries;
    };
    // A repeated key keeps the first value, so loot stays 1 when the second loot is refused. A
    // value that fails to convert leaves its own entry behind with zero words, and elements of
    // another name are skipped even if they carry the key attribute.
    const Case cases[] = {
        {"<c><variable type='drag'>1</variable><variable>2</variable></c>",
         "RV3Exception: Key named 'variable' was expected to have an attribute named 'type'.", "5=1 0 0;"},
        {"<c><variable type='loot'>1</variable><variable type='loot'>2</variable></c>",
         "RV3Exception: Key named 'variable' with attribute type='loot' is a duplicate!", "32=1 0 0;"},
        {"<c><variable type='drag'>1</variable><variable type='Loot'>2</variable></c>",
         "RV3Exception: Unknown name 'Loot'.", "5=1 0 0;"},
        {"<c><other>1</other><variable type='drag'>x</variable></c>", "std: Bad lexical cast.", "5=0 0 0;"},
        {"<c><other type='drag'>1</other></c>", "<nothing raised>", ""},
    };
    for (const Case& c : cases) {
        FakeVariables read;
        // Shows that the map is emptied before reading: had this entry stayed, the first loot in
        // the second case would already be a duplicate and its words would still be 5 5 5.
        read[Loot] = Words(5, 5, 5);
        bool result = true;
        EXPECT_EQ(c.raised, Read(read, Parse(c.document), &result)) << c.document;
        EXPECT_EQ(c.entries, Describe(read)) << c.document;
        // When an error was raised the result was not assigned and still holds its starting value,
        // so it says nothing.
        if (std::string(c.raised) == "<nothing raised>") {
            EXPECT_FALSE(result);
        }
    }
}

// A value whose own content holds an attribute of the key attribute's name.
struct FakeTagged {
    int kind = 0;
    bool operator==(const FakeTagged&) const = default;
};

}  // namespace

template <>
class RV3BoundSerializer<FakeTagged> : public RV3BoundSerializerBase<FakeTagged> {
public:
    using RV3BoundSerializerBase<FakeTagged>::RV3BoundSerializerBase;
    // Writes onto the very element it is given. For a map entry that element also carries the key,
    // so a key attribute called type collides with this one.
    void WriteXML(RV3XMLTree& tree) override { MakeBoundSerializer(&m_value->kind).WriteAttributeNotify(L"type", tree); }
    void ReadXML(const RV3XMLTree& tree) override { MakeBoundSerializer(&m_value->kind).ReadAttributeNotify(L"type", tree); }
};

namespace {

TEST_F(RV3SznMapTest, WritingFailsForValuesWithoutKeyTextOrUsingTheKeyAttribute) {
    FakeVariables variables;
    variables[TargetHeight] = Words(1, 0, 0);
    variables[NoName]       = Words(2, 0, 0);
    RV3XMLTree tree(L"c");
    EXPECT_EQ("RV3Exception: No name for the value 9.", Write(variables, tree));
    // Entries go out in key order, so the named one was complete before the nameless key stopped
    // the write.
    EXPECT_EQ("<c><variable type='targetheight'>1 0 0</variable></c>", Xml(tree));

    std::map<int, FakeTagged> tagged = {{1, {4}}, {2, {5}}};
    RV3SznMap wrapper(&tagged, L"type");
    RV3XMLTree taggedTree(L"c");
    // The value has already put its own type attribute on the element when the key is to be added,
    // and the key is refused rather than overwriting it.
    EXPECT_EQ("RV3Exception: Attempted to set attribute for key named 'type' but the type being serialized already "
              "used an attribute with the same name!",
              Raised([&] { MakeBoundSerializer(&wrapper).WriteElement(L"e", taggedTree); }));
    EXPECT_EQ("<c/>", Xml(taggedTree));  // an entry reaches the parent only when complete

    // With a different key attribute the same values can be written. The tree can be used again
    // because the failed attempt left nothing in it.
    RV3SznMap other(&tagged, L"id");
    MakeBoundSerializer(&other).WriteElement(L"e", taggedTree);
    EXPECT_EQ("<c><e id='1' type='4'/><e id='2' type='5'/></c>", Xml(taggedTree));
}

TEST_F(RV3SznMapTest, UnorderedMapsAreWrittenInKeyOrderAndKeysThatConvertAlikeAreDuplicates) {
    std::unordered_map<uint32_t, bool> flags;
    // Odd keys hold true. The key 4000000000 does not fit a signed 32-bit integer and would come
    // out negative if it were handled as one.
    for (uint32_t key : {40u, 3u, 17u, 4000000000u, 0u}) flags[key] = key % 2 == 1;
    RV3SznMap wrapper(&flags, L"id");
    RV3XMLTree tree(L"q");
    MakeBoundSerializer(&wrapper).WriteElement(L"flag", tree);
    EXPECT_EQ("<q><flag id='0'>false</flag><flag id='3'>true</flag><flag id='17'>true</flag>"
              "<flag id='40'>false</flag><flag id='4000000000'>false</flag></q>",
              Xml(tree));

    std::unordered_map<uint32_t, bool> read;
    RV3SznMap readWrapper(&read, L"id");
    MakeBoundSerializer(&readWrapper).ReadElement(L"flag", tree);
    EXPECT_EQ(flags, read);

    // Duplicates are judged by the converted key: ' 3' converts to 3, which is already taken,
    // while the message quotes the text as it stands in the document. The entries read earlier do
    // not matter, as the map is emptied first.
    EXPECT_EQ("RV3Exception: Key named 'flag' with attribute id=' 3' is a duplicate!",
              Raised([&] {
                  MakeBoundSerializer(&readWrapper)
                      .ReadElement(L"flag", Parse("<q><flag id='3'>true</flag><flag id=' 3'>true</flag></q>"));
              }));
}

TEST_F(RV3SznMapTest, MapsAndVariablesHaveNoTextOrParameterForm) {
    FakeVariables variables = {{Drag, Words(1, 0, 0)}};
    RV3SznMap wrapper(&variables, L"type");
    std::wstring line;
    EXPECT_EQ("RV3Exception: Could not serialize", Raised([&] { MakeBoundSerializer(&wrapper).WriteParam(line); }));
    // A single variable refuses the parameter form just as the whole map does, and the attribute
    // form below as well; its three words travel as element content.
    EXPECT_EQ("RV3Exception: Could not serialize",
              Raised([&] { MakeBoundSerializer(&variables[Drag]).WriteNamedParam(L"v", line); }));
    RV3XMLTree tree(L"c");
    EXPECT_EQ("RV3Exception: Could not serialize",
              Raised([&] { MakeBoundSerializer(&variables[Drag]).WriteAttribute(L"v", tree); }));
}

}  // namespace
