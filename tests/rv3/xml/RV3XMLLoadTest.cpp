// Loading documents in either form: the choice by the first two octets,
// streams that start mid-file, and LoadFile's one error message per file.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <ios>
#include <memory>
#include <sstream>
#include <string>

#include "FastInfosetTestSupport.h"
#include "XMLTestSupport.h"
#include "rv3/core/RV3Exception.h"
#include "rv3/core/RV3StringUtils.h"
#include "rv3/files/RV3ArchiveIStreamBuf.h"
#include "rv3/files/RV3IStream.h"
#include "rv3/xml/RV3XMLBasicType.h"
#include "rv3/xml/RV3XMLCData.h"
#include "rv3/xml/RV3XMLTree.h"

namespace {

// The smallest Fast Infoset document: the element "a" alone.
const std::string kSmallestFastInfoset("\xE0\x00\x00\x01\x00\x3C\x00\x61\xFF", 9);

// <save turn=7><name>Sparta</name></save>, with typed values only the binary
// form keeps.
std::unique_ptr<RV3XMLTree> SampleTree() {
    auto tree = std::make_unique<RV3XMLTree>(L"save", new RV3XMLTree(L"name", new RV3XMLCData(L"Sparta")));
    tree->SetAttribute(L"turn", new RV3XMLInt(7));
    return tree;
}

class RV3XMLLoadTest : public testing::Test {
protected:
    void SetUp() override {
        xmltest::LoadXMLStrings();
        const testing::TestInfo* test = testing::UnitTest::GetInstance()->current_test_info();
        folder = std::string(KESTRION_TEST_HOME) + "/xml-load/" + test->name();
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
    }

    std::string WriteFile(const std::string& name, const std::string& bytes) const {
        const std::string path = folder + "/" + name;
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }

    // The message LoadFile raises for path, or "loaded".
    static std::string LoadFileError(const std::wstring& path) {
        RV3XMLTree tree;
        try {
            tree.LoadFile(path);
            return "loaded";
        } catch (const RV3XMLException& e) {
            EXPECT_STREQ(e.TypeName(), "RV3XMLException");
            EXPECT_STREQ(e.SourceFile(), "RV3XMLElement");
            return e.what();
        }
    }

    std::string folder;
};

TEST_F(RV3XMLLoadTest, ChoosesTheFormByTheFirstTwoOctetsOnly) {
    const struct {
        const char* what;
        std::string bytes;
        std::string compact;
    } cases[] = {
        {"Fast Infoset", kSmallestFastInfoset, "<a/>"},
        {"Fast Infoset with typed values", fitest::WriteDocument(*SampleTree()), "<save turn='7'><name>Sparta</name></save>"},
        {"text", "<a x='1'>t</a>", "<a x='1'>t</a>"},
        {"text after a byte-order mark", "\xEF\xBB\xBF<a/>", "<a/>"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::istringstream in(c.bytes);
        RV3XMLTree tree;
        EXPECT_EQ(&tree.Load(in), &tree);
        EXPECT_EQ(xmltest::CompactText(tree), c.compact);
    }
}

TEST_F(RV3XMLLoadTest, TypedValuesSurviveOnlyTheBinaryForm) {
    const std::unique_ptr<RV3XMLTree> original = SampleTree();
    std::istringstream binary(fitest::WriteDocument(*original));
    RV3XMLTree fromBinary;
    fromBinary.Load(binary);
    EXPECT_TRUE(fromBinary.IsEqual(*original));
    ASSERT_NE(fromBinary.FindAttribute(L"turn"), nullptr);
    EXPECT_NE(fromBinary.FindAttribute(L"turn")->AsInt(), nullptr);

    std::istringstream text(xmltest::CompactText(*original));
    RV3XMLTree fromText;
    fromText.Load(text);
    EXPECT_NE(fromText.FindAttribute(L"turn")->AsCData(), nullptr);
}

TEST_F(RV3XMLLoadTest, StartsWithAClearedTree) {
    RV3XMLTree tree(L"old", new RV3XMLTree(L"child"));
    tree.SetAttribute(L"stale", new RV3XMLInt(1));
    for (const std::string& bytes : {kSmallestFastInfoset, std::string("<a/>")}) {
        std::istringstream in(bytes);
        tree.Load(in);
        EXPECT_EQ(xmltest::CompactText(tree), "<a/>");
    }
}

// An empty input is no error and must leave the stream usable: peeking with
// get() would have left it failed, and a Fast Infoset reader arming the
// stream's exceptions on a failed stream throws at once.
TEST_F(RV3XMLLoadTest, EmptyOrOneOctetStreamLoadsAsTextAndLeavesTheStreamGood) {
    std::istringstream empty("");
    RV3XMLTree tree(L"old", new RV3XMLTree(L"child"));
    tree.Load(empty);
    EXPECT_TRUE(tree.GetChildren().empty());
    EXPECT_TRUE(tree.GetAttributes().empty());
    EXPECT_TRUE(empty.good());

    // E0 without 00 after it is no Fast Infoset start: the text reader gets
    // it, and finds no "<" (here U+0905, "\xE0\xA4\x85").
    for (const std::string& bytes : {std::string("\xE0", 1), std::string("\xE0\xA4\x85<a/>")}) {
        std::istringstream in(bytes);
        EXPECT_THROW(tree.Load(in), RV3Exception);
    }
}

TEST_F(RV3XMLLoadTest, FastInfosetOnAStreamLeftFailedEarlierStillLoads) {
    std::istringstream in(kSmallestFastInfoset);
    in.setstate(std::ios::failbit);
    RV3XMLTree tree;
    tree.Load(in);
    EXPECT_EQ(xmltest::CompactText(tree), "<a/>");
}

// Saved games hand Load a stream positioned after their own header.
TEST_F(RV3XMLLoadTest, ReadsFromTheStreamsCurrentPosition) {
    for (const std::string& document : {kSmallestFastInfoset, std::string("<a/>")}) {
        std::istringstream in("HDR\xE0" + document);
        in.ignore(4);
        RV3XMLTree tree;
        tree.Load(in);
        EXPECT_EQ(xmltest::CompactText(tree), "<a/>");
    }
}

// An archive entry is read in chunks and cannot put back across a chunk's
// edge; one-octet chunks put the second octet of the signature in a chunk
// of its own.
TEST_F(RV3XMLLoadTest, LooksAheadAcrossTheChunksOfAnArchiveEntry) {
    const std::string document = fitest::WriteDocument(*SampleTree());
    const std::string path = WriteFile("entries.rva", "prefix" + document + "suffix");
    for (const std::streamsize chunk : {1, 2, 4096}) {
        SCOPED_TRACE(chunk);
        RV3IStream in(std::make_unique<RV3ArchiveIStreamBuf>(path, 6, static_cast<int64_t>(document.size())), chunk);
        RV3XMLTree tree;
        tree.Load(in);
        EXPECT_TRUE(tree.IsEqual(*SampleTree()));
    }
}

// Buffers that cannot seek: one holds all its bytes and can put one back,
// the other hands out one octet at a time and can put nothing back.
class UnseekableBuffer : public std::streambuf {
public:
    UnseekableBuffer(const std::string& bytes, bool octetAtATime) : bytes(bytes), octetAtATime(octetAtATime) {
        if (!octetAtATime) setg(this->bytes.data(), this->bytes.data(), this->bytes.data() + this->bytes.size());
    }

protected:
    int_type underflow() override {
        if (!octetAtATime || next >= bytes.size()) return traits_type::eof();
        current = bytes[next++];
        setg(&current, &current, &current + 1);
        return traits_type::to_int_type(current);
    }

private:
    std::string bytes;
    bool octetAtATime;
    std::size_t next = 0;
    char current = 0;
};

TEST_F(RV3XMLLoadTest, UnseekableStreamsLoadWhenTheyCanPutBackAndFailPlainlyOtherwise) {
    UnseekableBuffer whole(kSmallestFastInfoset, false);
    std::istream wholeStream(&whole);
    RV3XMLTree tree;
    tree.Load(wholeStream);
    EXPECT_EQ(xmltest::CompactText(tree), "<a/>");

    // Reading on would start inside the document and misread it.
    UnseekableBuffer octets(kSmallestFastInfoset, true);
    std::istream octetStream(&octets);
    try {
        tree.Load(octetStream);
        FAIL() << "no error";
    } catch (const RV3Exception& e) {
        EXPECT_STREQ(e.what(), "Could not return to the start of the document");
    }
}

TEST_F(RV3XMLLoadTest, LoadReportsEachReadersOwnErrors) {
    std::istringstream text("<a>\n</b>\n");
    RV3XMLTree tree;
    try {
        tree.Load(text);
        FAIL() << "no error";
    } catch (const RV3XMLException& e) {
        EXPECT_STREQ(e.what(), "Line 2, column 5, near '\n': Start tag 'a' is closed by 'b'.");
    }

    // Gzip data is only refused by LoadFile; Load hands it to the text reader.
    std::istringstream gzip(std::string("\x1F\x8B\x08\x00", 4));
    EXPECT_THROW(tree.Load(gzip), RV3XMLException);

    std::istringstream truncated(kSmallestFastInfoset.substr(0, 7));
    EXPECT_ANY_THROW(tree.Load(truncated));
}

TEST_F(RV3XMLLoadTest, LoadFileReadsEitherFormWhateverTheFileIsCalled) {
    const std::string binaryAsXml = WriteFile("save.xml", fitest::WriteDocument(*SampleTree()));
    const std::string textAsFi = WriteFile("save.fi", xmltest::IndentedText(*SampleTree()));
    const std::string empty = WriteFile("empty.xml", "");

    RV3XMLTree tree;
    EXPECT_EQ(&tree.LoadFile(ToWide(binaryAsXml)), &tree);
    EXPECT_TRUE(tree.IsEqual(*SampleTree()));

    tree.LoadFile(ToWide(textAsFi));
    EXPECT_EQ(xmltest::CompactText(tree), "<save turn='7'>\n\t<name>Sparta</name>\n</save>");

    tree.LoadFile(ToWide(empty));
    EXPECT_TRUE(tree.GetChildren().empty());
}

TEST_F(RV3XMLLoadTest, LoadFileNamesTheFileInEveryError) {
    const std::string missing = folder + "/no such folder\\Missing.xml";
    const std::string gzip = WriteFile("packed.xml", std::string("\x1F\x8B\x08\x00\x00\x00", 6));
    const std::string badText = WriteFile("bad.xml", "<a>\n</b>\n");
    const std::string badBinary = WriteFile("bad.fi", std::string("\xE0\x00\x00\x02", 4));
    const std::string truncated = WriteFile("short.fi", kSmallestFastInfoset.substr(0, 7));
    const std::string placeholders = folder + "/%ERROR% and %FILE%.xml";

    const struct {
        const char* what;
        std::string path;
        std::string error;  // the text after "In '<path>':\n"
        bool exact;         // false: any text will do
    } cases[] = {
        {"missing file", missing, "Could not open file", true},
        {"gzip data", gzip, "RV3 was not built with gzip support", true},
        {"text error", badText, "Line 2, column 5, near '\n': Start tag 'a' is closed by 'b'.", true},
        {"Fast Infoset error", badBinary, "Fast Infoset document is not a version 1 document", true},
        // The stream's failure exception, whose text is the C++ library's own.
        {"Fast Infoset ending early", truncated, "", false},
        {"placeholders in the path stay as given", placeholders, "Could not open file", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string message = LoadFileError(ToWide(c.path));
        const std::string prefix = "In '" + c.path + "':\n";
        ASSERT_EQ(message.substr(0, prefix.size()), prefix);
        if (c.exact)
            EXPECT_EQ(message.substr(prefix.size()), c.error);
        else
            EXPECT_GT(message.size(), prefix.size());
    }
}

// The %FILE% text is the path as the caller wrote it, even when the platform
// layer had to resolve separators and case to find the file.
TEST_F(RV3XMLLoadTest, LoadFileResolvesWindowsPathsButReportsThemAsGiven) {
    WriteFile("Bad.xml", "<a>\n</b>\n");
    const std::wstring windowsPath = ToWide(folder) + L"\\BAD.XML";
    const std::string message = LoadFileError(windowsPath);
    EXPECT_EQ(message.substr(0, message.find(':', message.find('\''))), "In '" + ToUTF8(windowsPath) + "'");
    EXPECT_NE(message.find("Start tag 'a'"), std::string::npos);
}

}  // namespace
