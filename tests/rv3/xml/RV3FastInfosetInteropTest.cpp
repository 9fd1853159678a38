// Agreement with the reference Fast Infoset codec (Debian's
// libfastinfoset-java): documents it made from the XML files in
// tests/data/fi read here as those files read as text, and, when Java is
// installed, documents written here decode there to the same infoset.
// tools/fi-oracle/fi-oracle regenerates the committed documents.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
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

// Ends in a slash because the tests append bare fixture names to it.
const std::string FixtureDir = KESTRION_TEST_DATA_DIR "/fi/";
const std::string Oracle = KESTRION_TEST_DATA_DIR "/../../tools/fi-oracle/fi-oracle";
// Each name needs both an .xml and an .fi file in the folder: the text is the expected tree, the
// other the document under test.
const std::vector<std::string> TextFixtures = {"smallest", "attributes", "nested", "text"};

// Binary mode keeps line-end translation from altering the octets of a document. A file that
// cannot be opened throws, which fails the calling test.
std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + path);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The stream closes on return, so the octets are flushed before Peer starts the command that reads
// them.
void WriteFile(const std::string& path, const std::string& octets) {
    std::ofstream out(path, std::ios::binary);
    out << octets;
}

std::unique_ptr<RV3XMLTree> LoadText(const std::string& text) {
    auto tree = std::make_unique<RV3XMLTree>();
    tree->LoadTextFromMemory(text);
    return tree;
}

// The infoset as both codecs see it: readers may split a run of character
// data into several chunks, so adjacent texts are joined into one.
std::unique_ptr<RV3XMLTree> JoinedText(const RV3XMLTree& tree) {
    // Every value is rebuilt as character data, so a typed 7 and the text "7" compare equal after
    // this step.
    auto copy = std::make_unique<RV3XMLTree>(tree.GetName().c_str());
    for (const auto& [name, value] : tree.GetAttributes())
        copy->SetAttribute(name, new RV3XMLCData(value->GetString().Get()));
    // Points at the text node that is still growing, or is null when the next text must start a
    // new one. Children "a", "b", <x/>, "c" become "ab", <x/>, "c". A child that is neither tree
    // nor data is left out and does not end the run.
    RV3XMLCData* run = nullptr;
    for (const RV3XMLElement* child : tree.GetChildren()) {
        if (const RV3XMLTree* childTree = child->AsTree()) {
            copy->AddChild(JoinedText(*childTree).release());
            run = nullptr;
        } else if (const RV3XMLDataAny* data = child->AsDataAny()) {
            // The node joins the copy while still empty and is filled in place afterwards.
            if (!run) copy->AddChild(run = new RV3XMLCData());
            run->text += data->GetString().Get();
        }
    }
    return copy;
}

// Both sides are normalised before the comparison, but the message prints the trees as they were
// given, with their original chunks unjoined.
void ExpectSameInfoset(const RV3XMLTree& actual, const RV3XMLTree& expected, const std::string& what) {
    EXPECT_TRUE(JoinedText(actual)->IsEqual(*JoinedText(expected)))
        << what << "\nactual   " << fitest::TextOf(actual) << "\nexpected " << fitest::TextOf(expected);
}

// The document tools/fi-oracle makes many.fi from.
std::unique_ptr<RV3XMLTree> ManyTree() {
    // The second pass repeats every name, value and text of the first, so a codec can write those
    // as table indices. With 8300 distinct element names the indices run past 8257, which takes
    // the three-octet form seen in the reader tests. The shape must stay in step with many.fi, or
    // the comparison with that file fails.
    auto root = std::make_unique<RV3XMLTree>(L"many");
    for (int pass = 0; pass < 2; ++pass) {
        for (int i = 0; i < 8300; ++i) {
            const std::wstring number = std::to_wstring(i);
            auto* element = new RV3XMLTree((L"e" + number).c_str(), new RV3XMLAttribute(L"v", new RV3XMLCData(number)));
            // The "c" prefix keeps these texts different from the attribute values, which are the
            // bare numbers.
            if (i < 1100) element->AddChild(new RV3XMLCData(L"c" + number));
            root->AddChild(element);
        }
    }
    return root;
}

TEST(RV3FastInfosetInteropTest, PeerMadeDocumentsReadAsTheirTextForm) {
    for (const std::string& name : TextFixtures) {
        const std::unique_ptr<RV3XMLTree> expected = LoadText(ReadFile(FixtureDir + name + ".xml"));
        // Declared outside the assertion because ASSERT_NO_THROW runs its statement in a block of
        // its own.
        std::unique_ptr<RV3XMLTree> read;
        ASSERT_NO_THROW(read = fitest::ReadDocument(ReadFile(FixtureDir + name + ".fi"))) << name;
        ExpectSameInfoset(*read, *expected, name);
    }
}

TEST(RV3FastInfosetInteropTest, PeerAndWriterAgreeOnTheSmallestDocument) {
    // After the five header octets, 3C opens an element with a literal name, 00 is the name's
    // length less one, 61 is "a", and FF holds two four-bit terminators, for the element and for
    // the document.
    EXPECT_EQ(fitest::Hex(ReadFile(FixtureDir + "smallest.fi")), "E0 00 00 01 00 3C 00 61 FF");
    EXPECT_EQ(fitest::WriteDocument(RV3XMLTree(L"a")), ReadFile(FixtureDir + "smallest.fi"));
}

TEST(RV3FastInfosetInteropTest, PeerMadeDocumentWithLargeTablesReads) {
    std::unique_ptr<RV3XMLTree> read;
    ASSERT_NO_THROW(read = fitest::ReadDocument(ReadFile(FixtureDir + "many.fi")));
    // The expected tree needs no joining: its values are already character data and no element has
    // two adjacent texts. A failure here does not print the 16,600 elements.
    EXPECT_TRUE(JoinedText(*read)->IsEqual(*ManyTree()));
}

// Hands documents to the external tool through files in a folder of the test's own. When the tool
// reports that it is not available, SetUp skips the test and its body does not run.
class RV3FastInfosetLivePeerTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (std::system(("\"" + Oracle + "\" available").c_str()) != 0)
            GTEST_SKIP() << "java or libfastinfoset-java is not installed";
        std::filesystem::create_directories(work);
    }

    // Runs the peer: "encode" text XML to a document, or "decode" back.
    std::string Peer(const std::string& command, const std::string& input) {
        const std::string in = work + "/in", out = work + "/out";
        WriteFile(in, input);
        // A test may call Peer several times in one folder. Removing the old output keeps a failed
        // run from returning the previous result.
        std::filesystem::remove(out);
        const std::string line =
            "\"" + Oracle + "\" " + command + " \"" + in + "\" \"" + out + "\" 2>\"" + work + "/err\"";
        // The failure is recorded without ending the test, and the caller gets an empty string if
        // no output was made.
        if (std::system(line.c_str()) != 0) ADD_FAILURE() << command << " failed:\n" << ReadFile(work + "/err");
        return std::filesystem::exists(out) ? ReadFile(out) : std::string();
    }

    // One folder per test: CTest runs the tests of this program side by side.
    const std::string work = std::string(KESTRION_TEST_HOME) + "/fi-oracle/" +
                             testing::UnitTest::GetInstance()->current_test_info()->name();
};

TEST_F(RV3FastInfosetLivePeerTest, DocumentsWrittenHereDecodeThereToTheSameInfoset) {
    std::vector<std::unique_ptr<RV3XMLTree>> trees;
    for (const std::string& name : TextFixtures) trees.push_back(LoadText(ReadFile(FixtureDir + name + ".xml")));
    trees.push_back(ManyTree());
    for (const auto& tree : trees) {
        const std::string decoded = Peer("decode", fitest::WriteDocument(*tree));
        // The label is cut to 60 characters because the tree from ManyTree is very long as text.
        ExpectSameInfoset(*LoadText(decoded), *tree, "through the peer: " + fitest::TextOf(*tree).substr(0, 60));
    }
}

// Compares exact text, since joining both trees would hide how a number is spelled: 1.0f must come
// out as "1.0", not "1". The long does not fit in 32 bits, and the five booleans fill only part of
// an octet, leaving three bits unused.
TEST_F(RV3FastInfosetLivePeerTest, TypedValuesWrittenHereDecodeThereToTheirText) {
    const RV3XMLTree tree(
        L"r", new RV3XMLAttribute(L"i", new RV3XMLInt(7)), new RV3XMLAttribute(L"f", new RV3XMLFloat(1.5f)),
        new RV3XMLTree(L"s", new RV3XMLShort(-3)), new RV3XMLTree(L"l", new RV3XMLLong(-9000000000LL)),
        new RV3XMLTree(L"b", new RV3XMLBool(true)), new RV3XMLTree(L"d", new RV3XMLDouble(0.25)),
        new RV3XMLTree(L"sl", new RV3XMLShortList({1, 2})), new RV3XMLTree(L"il", new RV3XMLIntList({1, -2})),
        new RV3XMLTree(L"ll", new RV3XMLLongList({1, 2})),
        new RV3XMLTree(L"bl", new RV3XMLBoolList({true, false, true, true, false})),
        new RV3XMLTree(L"fl", new RV3XMLFloatList({1.0f, 0.5f})),
        new RV3XMLTree(L"dl", new RV3XMLDoubleList({-2.0, 0.5})),
        new RV3XMLTree(L"again", new RV3XMLInt(7), new RV3XMLCData(L"t"), new RV3XMLInt(7)));
    std::string decoded = Peer("decode", fitest::WriteDocument(tree));
    // Drops the XML declaration, so the peer's output has to begin with one.
    decoded = decoded.substr(decoded.find("?>") + 2);
    EXPECT_EQ(decoded,
              "<r f=\"1.5\" i=\"7\"><s>-3</s><l>-9000000000</l><b>true</b><d>0.25</d><sl>1 2</sl><il>1 -2</il>"
              "<ll>1 2</ll><bl>true false true true false</bl><fl>1.0 0.5</fl><dl>-2.0 0.5</dl>"
              "<again>7t7</again></r>");
}

TEST_F(RV3FastInfosetLivePeerTest, DocumentsThePeerMakesNowReadHere) {
    for (const std::string& name : TextFixtures) {
        const std::string text = ReadFile(FixtureDir + name + ".xml");
        std::unique_ptr<RV3XMLTree> read;
        // If encoding fails, Peer returns an empty string, which the reader refuses as ending at
        // octet 0, so the assertion fails as well.
        ASSERT_NO_THROW(read = fitest::ReadDocument(Peer("encode", text))) << name;
        ExpectSameInfoset(*read, *LoadText(text), name);
    }
}

}  // namespace
