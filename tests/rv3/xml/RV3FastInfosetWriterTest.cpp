#include "rv3/xml/RV3FastInfosetWriter.h"

#include <gtest/gtest.h>

#include <functional>
#include <ios>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "FastInfosetTestSupport.h"
#include "rv3/xml/FIEncodingVocabulary.h"
#include "rv3/xml/RV3XMLAttribute.h"
#include "rv3/xml/RV3XMLBasicType.h"
#include "rv3/xml/RV3XMLCData.h"
#include "rv3/xml/RV3XMLListType.h"
#include "rv3/xml/RV3XMLName.h"
#include "rv3/xml/RV3XMLTree.h"

namespace {

using fitest::EngineError;
using fitest::Header;
using fitest::Hex;
using fitest::Octets;

struct DocumentCase {
    const char*                   what;
    std::function<RV3XMLTree*()>  tree;
    std::string                   octets;  // after the header
};

TEST(RV3FastInfosetWriterTest, WritesDocumentsOctetForOctet) {
    const std::vector<DocumentCase> cases = {
        {"the smallest document", [] { return new RV3XMLTree(L"a"); }, "3C 00 61 FF"},
        {"a repeated name is written as its index",
         [] { return new RV3XMLTree(L"a", new RV3XMLTree(L"a")); }, "3C 00 61 3C 80 FF F0"},
        {"an empty attribute value is index 0",
         [] { return new RV3XMLTree(L"a", new RV3XMLAttribute(L"x", new RV3XMLCData())); },
         "7C 00 61 78 00 78 FF FF F0"},
        {"a repeated int is written as its index",
         [] { return new RV3XMLTree(L"a", new RV3XMLInt(7), new RV3XMLInt(7)); },
         "3C 00 61 9C 0E 01 00 00 00 07 A0 FF"},
        {"-0.0 after 0.0 is the index of 0.0",
         [] { return new RV3XMLTree(L"a", new RV3XMLFloat(0.0f), new RV3XMLFloat(-0.0f)); },
         "3C 00 61 9C 1A 01 00 00 00 00 A0 FF"},
        {"booleans: one value, none, five, and a one-value list as its own kind",
         [] {
             return new RV3XMLTree(L"a", new RV3XMLBool(true), new RV3XMLBoolList(),
                                   new RV3XMLBoolList({true, false, true, true, false}), new RV3XMLBoolList({true}));
         },
         "3C 00 61 9C 14 38 9C 14 40 9C 15 7B 00 9C 14 38 FF"},
        {"character data with an empty text is left out",
         [] { return new RV3XMLTree(L"a", new RV3XMLCData(), new RV3XMLCData(L"x")); }, "3C 00 61 90 78 FF"},
        {"attributes in name order, the value contexts kept apart",
         [] {
             return new RV3XMLTree(L"a", new RV3XMLAttribute(L"y", new RV3XMLInt(1)),
                                   new RV3XMLAttribute(L"x", new RV3XMLCData(L"v")), new RV3XMLCData(L"v"));
         },
         "7C 00 61 78 00 78 40 76 78 00 79 70 33 00 00 00 01 F0 90 76 FF"},
        {"element and attribute names share one table",
         [] { return new RV3XMLTree(L"a", new RV3XMLAttribute(L"a", new RV3XMLCData(L"a"))); },
         "7C 00 61 78 80 40 61 FF F0"},
        {"the empty name is written as index 0", [] { return new RV3XMLTree(L""); }, "3C FF FF"},
    };
    for (const DocumentCase& c : cases) {
        const std::unique_ptr<RV3XMLTree> tree(c.tree());
        EXPECT_EQ(Hex(fitest::WriteDocument(*tree)), Hex(Octets(Header + c.octets))) << c.what;
    }
}

TEST(RV3FastInfosetWriterTest, LongNamesUseTheFourOctetLengthForm) {
    const std::wstring name(321, L'n');
    const RV3XMLTree tree(name.c_str());
    const std::string expected = Octets(std::string(Header) + "3C 60 00 00 00 00") + std::string(321, 'n') + "\xFF";
    EXPECT_EQ(Hex(fitest::WriteDocument(tree)), Hex(expected));
}

TEST(RV3FastInfosetWriterTest, EmptyNumberListsCannotBeWritten) {
    const std::vector<std::function<RV3XMLDataAny*()>> lists = {
        [] { return new RV3XMLShortList(); }, [] { return new RV3XMLIntList(); },
        [] { return new RV3XMLLongList(); },  [] { return new RV3XMLFloatList(); },
        [] { return new RV3XMLDoubleList(); },
    };
    for (const auto& list : lists) {
        const RV3XMLTree tree(L"a", list());
        EXPECT_EQ(EngineError([&] { fitest::WriteDocument(tree); }),
                  "Attempted to encode a length of zero for a non-empty octet string. (C.22.3, C.23.3, C.24.3)");
    }
}

TEST(RV3FastInfosetWriterTest, LeavesTheStreamRaisingItsFailureException) {
    std::ostringstream out;
    RV3XMLTree(L"a").WriteFastInfoset(out);
    EXPECT_EQ(out.exceptions(), std::ios::badbit | std::ios::failbit | std::ios::eofbit);
}

// A stream buffer that takes `room` octets and refuses the rest, or whose
// flush fails.
class FullStringBuffer : public std::stringbuf {
public:
    FullStringBuffer(std::size_t room, bool syncFails) : room(room), syncFails(syncFails) {}

protected:
    int_type overflow(int_type c) override {
        if (str().size() >= room) return traits_type::eof();
        return std::stringbuf::overflow(c);
    }
    std::streamsize xsputn(const char* s, std::streamsize n) override {
        const std::streamsize left = static_cast<std::streamsize>(room - std::min(room, str().size()));
        return std::stringbuf::xsputn(s, std::min(n, left));
    }
    int sync() override { return syncFails ? -1 : 0; }

private:
    std::size_t room;
    bool        syncFails;
};

TEST(RV3FastInfosetWriterTest, WriteFailuresRaiseTheStreamsFailure) {
    struct Case {
        const char* what;
        std::size_t room;
        bool        syncFails;
        bool        fails;
    };
    const std::vector<Case> cases = {
        {"a buffer that takes every octet", 1 << 20, false, false},
        {"a buffer that fills up", 100, false, true},
        {"a buffer that fills up at once", 0, false, true},
        {"a buffer whose flush fails", 1 << 20, true, true},
    };
    RV3XMLTree tree(L"root");
    for (int i = 0; i < 200; ++i) tree.AddChild(new RV3XMLTree(L"child", new RV3XMLInt(i)));
    for (const Case& c : cases) {
        FullStringBuffer buffer(c.room, c.syncFails);
        std::ostream out(&buffer);
        bool failed = false;
        try {
            tree.WriteFastInfoset(out);
        } catch (const std::ios_base::failure&) {
            failed = true;
        }
        EXPECT_EQ(failed, c.fails) << c.what;
    }
}

}  // namespace

namespace {

// A tree whose names are counted (not lasting), so that a name of the next
// document can take the address a deleted one had.
std::unique_ptr<RV3XMLTree> NamedTree(const std::wstring& prefix, int count) {
    auto root = std::make_unique<RV3XMLTree>();
    root->SetName(RV3XMLName(prefix + L"root"));
    for (int i = 0; i < count; ++i) {
        auto* child = new RV3XMLTree();
        child->SetName(RV3XMLName(prefix + std::to_wstring(i % 7) + std::wstring(70, L'n')));
        child->SetAttribute(RV3XMLName(prefix + L"v"), new RV3XMLCData(prefix + std::to_wstring(i % 5)));
        child->AddChild(new RV3XMLInt(i % 3));
        root->AddChild(child);
    }
    return root;
}

// A tree of count distinct values of each class, whose tables grow many
// times over.
std::unique_ptr<RV3XMLTree> ValuedTree(const std::wstring& prefix, int count) {
    auto root = std::make_unique<RV3XMLTree>();
    root->SetName(RV3XMLName(L"root"));
    for (int i = 0; i < count; ++i) {
        auto* child = new RV3XMLTree();
        child->SetName(RV3XMLName(L"item"));
        child->SetAttribute(RV3XMLName(L"v"), new RV3XMLCData(prefix + std::to_wstring(i)));
        child->AddChild(new RV3XMLInt(i * 7));
        child->AddChild(new RV3XMLCData(std::to_wstring(i) + prefix));
        root->AddChild(child);
    }
    return root;
}

// The writer keeps its tables for the next document on its thread (a
// document after a larger one starts them small again in the same room):
// what it writes must not depend on what it wrote before.
TEST(RV3FastInfosetWriterTest, ADocumentIsWrittenAsIfItWereTheFirst) {
    std::string small;
    std::string large;
    std::thread([&] { small = fitest::WriteDocument(*NamedTree(L"b", 40)); }).join();
    std::thread([&] { large = fitest::WriteDocument(*ValuedTree(L"x", 30000)); }).join();
    std::string smallAfterSmall;
    std::string smallAfterLarge;
    std::string largeAfterLarge;
    std::thread([&] {
        for (int i = 0; i < 3; ++i) fitest::WriteDocument(*NamedTree(L"a", 30 + i));
        smallAfterSmall = fitest::WriteDocument(*NamedTree(L"b", 40));
        fitest::WriteDocument(*ValuedTree(L"y", 50000));
        smallAfterLarge = fitest::WriteDocument(*NamedTree(L"b", 40));
        fitest::WriteDocument(*ValuedTree(L"z", 20000));
        largeAfterLarge = fitest::WriteDocument(*ValuedTree(L"x", 30000));
    }).join();
    EXPECT_EQ(Hex(smallAfterSmall), Hex(small));
    EXPECT_EQ(Hex(smallAfterLarge), Hex(small));
    EXPECT_TRUE(largeAfterLarge == large) << "a large document after others differs";
}

}  // namespace

namespace {

// Names are found by the address of their shared text: after Clear, a text
// at an address a name of the last document had is a new name.
TEST(RV3FastInfosetWriterTest, ClearedNameTablesForgetTheAddressesTheyMet) {
    FIEncodingVocabulary vocabulary;
    std::wstring         text = L"first";
    EXPECT_TRUE(vocabulary.localNames.FindOrAddShared(text).added);
    EXPECT_TRUE(vocabulary.localNames.FindOrAddShared(text).found);
    vocabulary.Clear();
    text = L"other";
    const FIValueContext::Lookup again = vocabulary.localNames.FindOrAddShared(text);
    EXPECT_FALSE(again.found);
    EXPECT_EQ(again.index, 1u);
}

// Names are numbered in order of first use whether they are found by their
// address, by an equal text at another address, or by text alone (which
// may meet a text that does not stay in place), and whatever the number of
// names the document has had so far.
TEST(RV3FastInfosetWriterTest, NamesKeepTheirIndicesWhateverWayTheyAreFound) {
    constexpr int Never = -2, BeforeAny = -1;
    for (const int textAloneAfter : {Never, BeforeAny, 5}) {
        FIEncodingVocabulary             vocabulary;
        FIEncodingVocabulary::NameIndex& names = vocabulary.localNames;
        std::vector<std::wstring>        texts;
        for (int i = 0; i < 20; ++i) texts.push_back(L"name" + std::to_wstring(i));
        const std::vector<std::wstring> copies = texts;
        if (textAloneAfter == BeforeAny) {
            EXPECT_TRUE(names.FindOrAdd(L"loose").added);
        }
        const uint32_t first = textAloneAfter == BeforeAny ? 2 : 1;
        for (int i = 0; i < 20; ++i) {
            const FIValueContext::Lookup added = names.FindOrAddShared(texts[i]);
            EXPECT_TRUE(added.added) << textAloneAfter << " " << i;
            EXPECT_EQ(added.index, first + i) << textAloneAfter << " " << i;
            for (int k = 0; k <= i; ++k) {
                EXPECT_EQ(names.FindOrAddShared(texts[k]).index, first + k) << textAloneAfter << " " << i << " " << k;
                const FIValueContext::Lookup copy = names.FindOrAddShared(copies[k]);
                EXPECT_TRUE(copy.found) << textAloneAfter << " " << i << " " << k;
                EXPECT_EQ(copy.index, first + k) << textAloneAfter << " " << i << " " << k;
            }
            if (i == textAloneAfter) {
                EXPECT_EQ(names.FindOrAdd(std::wstring(texts[3])).index, first + 3);
            }
        }
        EXPECT_EQ(names.FindOrAddShared(std::wstring()).index, 0u) << "the empty name";
    }
}

}  // namespace
