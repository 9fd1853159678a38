#include "rv3/xml/RV3FastInfosetReader.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <ios>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "FastInfosetTestSupport.h"
#include "rv3/xml/RV3XMLAttribute.h"
#include "rv3/xml/RV3XMLBasicType.h"
#include "rv3/xml/RV3XMLCData.h"
#include "rv3/xml/RV3XMLListType.h"
#include "rv3/xml/RV3XMLTree.h"

namespace {

using fitest::EngineError;
using fitest::Header;
using fitest::Octets;
using fitest::ReadDocument;

void ExpectTree(const std::string& octets, const RV3XMLTree& expected, const char* what) {
    std::unique_ptr<RV3XMLTree> tree;
    ASSERT_NO_THROW(tree = ReadDocument(octets)) << what;
    EXPECT_TRUE(tree->IsEqual(expected)) << what << ": " << fitest::TextOf(*tree);
}

TEST(RV3FastInfosetReaderTest, ReadsTheSmallestDocument) {
    const std::unique_ptr<RV3XMLTree> tree = ReadDocument(Octets("E0 00 00 01 00 3C 00 61 FF"));
    EXPECT_EQ(tree->GetName(), L"a");
    EXPECT_TRUE(tree->GetChildren().empty());
    EXPECT_TRUE(tree->GetAttributes().empty());
}

TEST(RV3FastInfosetReaderTest, ReadsNamesGivenAsElementAndAttributeNameIndices) {
    // As another writer makes <r x="1" y="">t<a b="1"/>t<a b="1">x</a></r>:
    // the second a and its b are table indices, and terminations are padded
    // with 0000 before the next item.
    const std::string octets = Octets(std::string(Header) +
                                      "7C 00 72 78 00 78 40 31 78 00 79 FF F0 90 74 7C 00 61 78 00 62 80 FF A0 41 02 "
                                      "80 F0 90 78 FF F0");
    const RV3XMLTree expected(L"r", new RV3XMLAttribute(L"x", new RV3XMLCData(L"1")),
                              new RV3XMLAttribute(L"y", new RV3XMLCData()), new RV3XMLCData(L"t"),
                              new RV3XMLTree(L"a", new RV3XMLAttribute(L"b", new RV3XMLCData(L"1"))),
                              new RV3XMLCData(L"t"),
                              new RV3XMLTree(L"a", new RV3XMLAttribute(L"b", new RV3XMLCData(L"1")),
                                             new RV3XMLCData(L"x")));
    ExpectTree(octets, expected, "indexed names");
}

TEST(RV3FastInfosetReaderTest, RepeatedAttributeNameKeepsTheLastValueAndTheTableItsOwn) {
    // x="1" then x="2" on the root, whose second value replaces (deletes) the
    // first node; the child then refers to "1" by its table index.
    const std::string octets = Octets(std::string(Header) + "7C 00 61 78 00 78 40 31 00 40 32 F0 40 00 80 FF FF");
    const RV3XMLTree expected(L"a", new RV3XMLAttribute(L"x", new RV3XMLCData(L"2")),
                              new RV3XMLTree(L"a", new RV3XMLAttribute(L"x", new RV3XMLCData(L"1"))));
    ExpectTree(octets, expected, "repeated attribute");
}

// Every value of a repeated name enters the table, but the element keeps only
// the last: the others must stay readable by index. The name comes again by
// its index, or as a second literal (two LOCAL-NAME entries of one text); a
// tag of many attributes as well as one of a few; values short enough for the
// table to hold them itself, and longer ones it refers to.
TEST(RV3FastInfosetReaderTest, ValuesOfRepeatedAttributeNamesStayReferable) {
    struct Case {
        int         distinct;
        const char* repeat;  // the name A again
        bool        ascii;   // every value one ASCII letter, else one accented letter
        const char* what;
    };
    const std::vector<Case> cases = {
        {2, "00", false, "by index"},
        {40, "00", false, "by index, many attributes"},
        {2, "78 00 41", false, "as a second literal"},
        {2, "00", true, "values the table holds itself"},
    };
    for (const Case& c : cases) {
        // <a A="A" B="B" ... A="!"><a A=(value 1) B=(value distinct + 1)/></a>,
        // every literal added to its table; the letters accented unless ascii.
        auto character = [&](char letter) {
            return c.ascii || letter == '!' ? static_cast<wchar_t>(letter) : static_cast<wchar_t>(0xC0 + letter - 'A');
        };
        auto value = [&](char letter) {
            const wchar_t wide = character(letter);
            char          hex[16];
            // 0, add, 00, then the length less one on the fifth bit.
            if (wide < 0x80) std::snprintf(hex, sizeof hex, " 40 %02X", static_cast<unsigned>(wide));
            else std::snprintf(hex, sizeof hex, " 41 C3 %02X", static_cast<unsigned>(0x80 | (wide & 0x3F)));
            return std::string(hex);
        };
        auto text = [&](char letter) { return std::wstring(1, character(letter)); };
        std::string octets = std::string(Header) + "7C 00 61";
        RV3XMLTree  expected(L"a");
        auto*       child = new RV3XMLTree(L"a");
        for (int k = 0; k < c.distinct; ++k) {
            const char letter = static_cast<char>('A' + k);
            char       hex[3];
            std::snprintf(hex, sizeof hex, "%02X", letter);
            octets += std::string(" 78 00 ") + hex + value(letter);
            expected.SetAttribute(std::wstring(1, static_cast<wchar_t>(letter)),
                                  new RV3XMLCData(text(k == 0 ? '!' : letter)));
        }
        char replaced[3];
        std::snprintf(replaced, sizeof replaced, "%02X", 0x80 | c.distinct);
        octets += std::string(" ") + c.repeat + value('!') + " F0 40 00 80 01 " + replaced + " FF FF";
        child->SetAttribute(L"A", new RV3XMLCData(text('A')));
        child->SetAttribute(L"B", new RV3XMLCData(text('!')));
        expected.AddChild(child);
        ExpectTree(Octets(octets), expected, c.what);
    }
}

TEST(RV3FastInfosetReaderTest, AcceptsTheEmptyNameAsIndexZero) {
    ExpectTree(Octets(std::string(Header) + "3C FF FF"), RV3XMLTree(L""), "empty name");
}

TEST(RV3FastInfosetReaderTest, ClearsTheTreeAndLeavesTheStreamAfterTheDocument) {
    RV3XMLTree tree(L"old", new RV3XMLTree(L"child"), new RV3XMLAttribute(L"x", new RV3XMLInt(1)));
    std::istringstream in(Octets("E0 00 00 01 00 3C 00 61 FF") + "rest");
    tree.ReadFastInfoset(in);
    EXPECT_TRUE(tree.IsEqual(RV3XMLTree(L"a")));
    EXPECT_EQ(in.exceptions(), std::ios::failbit);
    std::string rest;
    in >> rest;
    EXPECT_EQ(rest, "rest");
}

TEST(RV3FastInfosetReaderTest, RefusesMalformedDocumentsWithTheirError) {
    struct Case {
        std::string octets;
        const char* error;
    };
    const std::vector<Case> cases = {
        {"<?xml version=\"1.0\" encoding=\"finf\"?>" + Octets("E0 00 00 01 00 3C 00 61 FF"),
         "Fast Infoset document does not start with bit-pattern 1110000000000000"},
        {Octets("E0 00 00 02 00 3C 00 61 FF"), "Fast Infoset document is not a version 1 document"},
        {Octets("E0 00 00 01 80 3C 00 61 FF"), "Expected padding bit after version number"},
        {Octets("E0 00 00 01 01 3C 00 61 FF"), "Fast Infoset document specifies optional parameters"},
        {Octets("E0 00 00 01 00 E2 00 61 F0 3C 00 61 FF"),
         "Fast Infoset document specifies processing instruction, comment, or document type declaration.  These "
         "features are not yet supported."},
        {Octets("E0 00 00 01 00 38 00 61 FF"),
         "Namespace attributes are not currently supported for Fast Infoset documents."},
        {Octets("E0 00 00 01 00 3E 00 61 FF"), "Prefixes are not currently supported for Fast Infoset documents."},
        {Octets("E0 00 00 01 00 3D 00 61 FF"), "Namespaces are not currently supported for Fast Infoset documents."},
        {Octets("E0 00 00 01 00 7C 00 61 80 FF"), "Expected identification bit of 0 when reading attribute"},
        {Octets("E0 00 00 01 00 7C 00 61 7A 00 78 FF FF F0"),
         "Attribute specified prefix component, which isn't currently supported"},
        {Octets("E0 00 00 01 00 7C 00 61 79 00 78 FF FF F0"),
         "Attribute specified namespace-name component, which isn't currently supported"},
        {Octets("E0 00 00 01 00 3C 00 61 E1 00 FF"),
         "Processing instructions currently aren't supported by our Fast Infoset implementation"},
        {Octets("E0 00 00 01 00 3C 00 61 C8 00 FF"),
         "Unexpanded entity references currently aren't supported by our Fast Infoset implementation"},
        {Octets("E0 00 00 01 00 3C 00 61 E2 00 FF"),
         "Comments currently aren't supported by our Fast Infoset implementation"},
        {Octets("E0 00 00 01 00 3C 00 61 C0 00 FF"), "Unknown component found in Fast Infoset document"},
        {Octets("E0 00 00 01 00 3C 00 61 F0"), "Fast Infoset document was expected to end with the bit pattern 1111."},
        {Octets("E0 00 00 01 00 3C 00 61 9C 14 F0 FF"),
         "Invalid number of unused bits in boolean encoding. (Section 10)"},
    };
    for (const Case& c : cases) EXPECT_EQ(EngineError([&] { ReadDocument(c.octets); }), c.error) << c.error;
}

TEST(RV3FastInfosetReaderTest, RefusesIndicesPastTheirTable) {
    const char* const error = "Fast Infoset document refers to a table entry that does not exist.";
    const std::vector<const char*> cases = {
        "E0 00 00 01 00 02 FF",                      // ELEMENT-NAME 3 of 0
        "E0 00 00 01 00 3C 85 FF",                   // LOCAL-NAME 6 of 0
        "E0 00 00 01 00 7C 00 61 01 80 FF F0",       // ATTRIBUTE-NAME 2 of 0
        "E0 00 00 01 00 7C 00 61 78 00 78 83 FF F0", // ATTRIBUTE-VALUE 4 of 0
        "E0 00 00 01 00 3C 00 61 A4 FF",             // CONTENT-CHARACTER-CHUNK 5 of 0
        "E0 00 00 01 00 3C 00 61 90 78 A1 FF",       // CONTENT-CHARACTER-CHUNK 2 of 1
        "E0 00 00 01 00 3C E0 00 00 FF",             // LOCAL-NAME 8257 of 0
    };
    for (const char* octets : cases) EXPECT_EQ(EngineError([&] { ReadDocument(Octets(octets)); }), error) << octets;
}

RV3XMLTree RichTree() {
    return RV3XMLTree(L"save", new RV3XMLAttribute(L"version", new RV3XMLInt(3)),
                      new RV3XMLAttribute(L"name", new RV3XMLCData(L"Delos")),
                      new RV3XMLTree(L"unit", new RV3XMLAttribute(L"id", new RV3XMLLong(1)),
                                     new RV3XMLTree(L"pos", new RV3XMLFloatList({1.5f, -2.0f})),
                                     new RV3XMLTree(L"alive", new RV3XMLBool(true))),
                      new RV3XMLTree(L"unit", new RV3XMLAttribute(L"id", new RV3XMLLong(2)),
                                     new RV3XMLTree(L"pos", new RV3XMLFloatList({1.5f, -2.0f})),
                                     new RV3XMLTree(L"flags", new RV3XMLBoolList({true, false, true}))),
                      new RV3XMLCData(L"text"), new RV3XMLTree(L"empty"));
}

std::string EndsEarlyAt(std::size_t octet) {
    return "Fast Infoset document ends early, at octet " + std::to_string(octet) + " of the document.";
}

TEST(RV3FastInfosetReaderTest, EveryTruncatedDocumentIsRefusedAtTheOctetWhereItEnds) {
    const std::string whole = fitest::WriteDocument(RichTree());
    ASSERT_TRUE(ReadDocument(whole)->IsEqual(RichTree()));
    for (std::size_t length = 0; length < whole.size(); ++length) {
        RV3XMLTree tree;
        std::istringstream in(whole.substr(0, length));
        EXPECT_EQ(EngineError([&] { tree.ReadFastInfoset(in); }), EndsEarlyAt(length)) << "first " << length << " octets";
    }
}

// The offset counts from where the document starts, whatever precedes it in
// the stream (a saved game's header).
TEST(RV3FastInfosetReaderTest, TheEndOfACutDocumentIsCountedFromTheDocumentsStart) {
    const std::string whole = fitest::WriteDocument(RichTree());
    std::istringstream in("header" + whole.substr(0, 20));
    in.ignore(6);
    RV3XMLTree tree;
    EXPECT_EQ(EngineError([&] { tree.ReadFastInfoset(in); }), EndsEarlyAt(20));
}

// A thread reuses the tables of the document it read last: nothing of that
// document may show through in the next one.
TEST(RV3FastInfosetReaderTest, EachDocumentStartsWithEmptyTables) {
    const std::string rich = fitest::WriteDocument(RichTree());
    const char* const error = "Fast Infoset document refers to a table entry that does not exist.";
    const std::vector<const char*> laterReferences = {
        "E0 00 00 01 00 00 FF",                      // ELEMENT-NAME 1
        "E0 00 00 01 00 3C 80 FF",                   // LOCAL-NAME 1
        "E0 00 00 01 00 7C 00 61 00 80 FF F0",       // ATTRIBUTE-NAME 1
        "E0 00 00 01 00 7C 00 61 78 00 78 80 FF F0", // ATTRIBUTE-VALUE 1
        "E0 00 00 01 00 3C 00 61 A0 FF",             // CONTENT-CHARACTER-CHUNK 1
    };
    for (const char* octets : laterReferences) {
        ASSERT_TRUE(ReadDocument(rich)->IsEqual(RichTree()));
        EXPECT_EQ(EngineError([&] { ReadDocument(Octets(octets)); }), error) << octets;
    }
    // Read again on tables a failed document left behind, the same octets
    // give the same tree.
    EXPECT_TRUE(ReadDocument(rich)->IsEqual(RichTree()));
}

TEST(RV3FastInfosetReaderTest, HugeLengthsInATruncatedDocumentFailWithoutAllocatingThem) {
    const std::vector<const char*> cases = {
        "E0 00 00 01 00 3C 60 FF FF FF FF 61",          // element name
        "E0 00 00 01 00 3C 00 61 93 FF FF FF FF 41",    // character data
        "E0 00 00 01 00 3C 00 61 9C 17 FF FF FF FF 40", // boolean list
    };
    for (const char* octets : cases)
        EXPECT_EQ(EngineError([&] { ReadDocument(Octets(octets)); }), EndsEarlyAt(Octets(octets).size())) << octets;
}

}  // namespace
