#include "rv3/xml/RV3XMLTextReader.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "SeededRandom.h"
#include "XMLTestSupport.h"
#include "platform/DebugOutput.h"
#include "rv3/core/RV3Exception.h"
#include "rv3/xml/RV3XMLAttribute.h"
#include "rv3/xml/RV3XMLCData.h"
#include "rv3/xml/RV3XMLTree.h"

namespace {

class RV3XMLTextReaderTest : public testing::Test {
protected:
    void SetUp() override { xmltest::LoadXMLStrings(); }

    // Parses from a heap block of exactly the input's size, so that any read
    // past the end is caught by AddressSanitizer.
    static std::unique_ptr<RV3XMLTree> Load(const std::string& bytes) {
        std::vector<char> exact(bytes.begin(), bytes.end());
        auto tree = std::make_unique<RV3XMLTree>();
        tree->LoadTextFromMemory(exact.data(), exact.data() + exact.size());
        return tree;
    }

    static std::unique_ptr<RV3XMLTree> LoadStream(const std::string& bytes) {
        std::istringstream in(bytes);
        auto tree = std::make_unique<RV3XMLTree>();
        tree->LoadText(in);
        return tree;
    }
};

// The stream and memory readers must agree on every document.
std::string ErrorOf(const std::function<void()>& load) {
    try {
        load();
        return "no error";
    } catch (const RV3XMLParsingException& e) {
        return "parsing at " + std::to_string(e.Position()) + ": " + e.what();
    } catch (const RV3Exception& e) {
        return std::string(e.TypeName()) + ": " + e.what();
    }
}

TEST_F(RV3XMLTextReaderTest, EveryErrorFixtureReportsItsEntryAndPosition) {
    const struct {
        const char* file;
        std::string error;
    } cases[] = {
        {"error06_unknown_entity.xml",
         "RV3XMLException: Line 2, column 16, near '</item>\n</doc>\n': Unknown reference '&bogus'."},
        {"error06_blank_in_reference.xml",
         "RV3XMLException: Line 2, column 19, near 'chips</item>\n</doc>\n': Unknown reference '&amp'."},
        {"error07_text_before_root.xml",
         "RV3XMLException: Line 1, column 3, near 'hello <doc/>\n': Unexpected character 'h'."},
        {"error07_blank_before_equals.xml",
         "RV3XMLException: Line 2, column 13, near ' =\"x\"/>\n</doc>\n': Unexpected character ' '."},
        {"error07_blank_after_equals.xml",
         "RV3XMLException: Line 2, column 14, near ' \"x\"/>\n</doc>\n': Unexpected character ' '."},
        {"error07_bad_char_after_name.xml",
         "RV3XMLException: Line 2, column 9, near '/>\n</doc>\n': Unexpected character '!'."},
        {"error07_end_tag_not_closed.xml",
         "RV3XMLException: Line 2, column 16, near 'x>\n</doc>\n': Unexpected character 'x'."},
        {"error08_slash_without_gt.xml", "RV3XMLException: Line 2, column 9, near ' >\n</doc>\n': Unexpected '/ '."},
        {"error09_second_root.xml", "RV3XMLException: Line 4, column 2, near 'doc/>\n': A second root element."},
        {"error10_tag_mismatch.xml",
         "RV3XMLException: Line 4, column 11, near '\n</doc>\n': Start tag 'inner' is closed by 'outer'."},
        {"error12_two_byte_order_marks.xml", "RV3XMLException: Two byte-order marks."},
        // Errors found at the very end have no line: the parse error itself comes out.
        {"error13_cdata_at_end.xml", "parsing at 30: The text ends inside CDATA."},
        {"error14_comment_at_end.xml", "parsing at 30: The text ends inside a comment."},
        {"error14_comment_three_hyphens.xml", "parsing at 17: The text ends inside a comment."},
        {"error15_doctype_at_end.xml", "parsing at 30: The text ends inside a document type declaration."},
        {"error16_pi_two_question_marks.xml", "parsing at 22: The text ends inside a processing instruction."},
        // A document cut short inside its elements has its end as position.
        {"error18_unclosed_elements.xml", "RV3XMLException: Line 1, column 11, near '': The text ends inside 'b' (end of input)."},
    };
    for (const auto& c : cases) {
        const std::string bytes = xmltest::ReadFixture(c.file);
        EXPECT_EQ(ErrorOf([&] { Load(bytes); }), c.error) << c.file;
        EXPECT_EQ(ErrorOf([&] { LoadStream(bytes); }), c.error) << c.file << " (stream)";
    }
}

TEST_F(RV3XMLTextReaderTest, ReadsElementsAttributesAndReferences) {
    const auto tree = Load(
        "<?xml version='1.0'?><!DOCTYPE r><!-- head -->"
        "<r b=\"it's\" a='say &apos;hi&apos; &lt;&amp;&gt; &quot;' c='x<y\n\"z\"' c='last'>"
        "<e/><e></e>&#65;&#x41;&#x20ac;&#128512;&lt;&nbsp;</r>");
    const RV3XMLTree expected(
        L"r", new RV3XMLAttribute(L"a", new RV3XMLCData(L"say 'hi' <&> \"")),
        new RV3XMLAttribute(L"b", new RV3XMLCData(L"it's")), new RV3XMLAttribute(L"c", new RV3XMLCData(L"last")),
        new RV3XMLTree(L"e"), new RV3XMLTree(L"e"), new RV3XMLCData(L"AA\u20AC\xD83D\xDE00<\u00A0"));
    EXPECT_TRUE(tree->IsEqual(expected)) << xmltest::CompactText(*tree);
    EXPECT_EQ(tree->GetChildren().front()->GetParent(), tree.get());
}

// Attributes come in any order and are ordered once per start tag: also
// when the tag fails half-way, and among attributes the tree had before.
TEST_F(RV3XMLTextReaderTest, AttributesReadOutOfOrderAreFoundByName) {
    RV3XMLTree failed;
    EXPECT_THROW(failed.LoadTextFromMemory(std::string("<r z='1' a='2' z='3' !")), RV3XMLException);
    ASSERT_EQ(failed.GetAttributes().size(), 2u);
    EXPECT_EQ(failed.FindAttribute(L"a")->GetString().Get(), L"2");
    EXPECT_EQ(failed.FindAttribute(L"z")->GetString().Get(), L"3");

    RV3XMLTree appended(L"x", new RV3XMLAttribute(L"m", new RV3XMLCData(L"old")),
                        new RV3XMLAttribute(L"n", new RV3XMLCData(L"kept")));
    appended.LoadTextFromMemory(std::string("<y z='1' m='new' a='2'/>"));
    const RV3XMLTree expected(L"y", new RV3XMLAttribute(L"a", new RV3XMLCData(L"2")),
                              new RV3XMLAttribute(L"m", new RV3XMLCData(L"new")),
                              new RV3XMLAttribute(L"n", new RV3XMLCData(L"kept")),
                              new RV3XMLAttribute(L"z", new RV3XMLCData(L"1")));
    EXPECT_TRUE(appended.IsEqual(expected)) << xmltest::CompactText(appended);
}

TEST_F(RV3XMLTextReaderTest, KeepsEveryTextRunIncludingWhitespace) {
    const auto tree = Load("<a>\r\n <b/>\n</a>");
    ASSERT_EQ(tree->GetChildren().size(), 3u);
    auto it = tree->GetChildren().begin();
    EXPECT_EQ((*it++)->AsCData()->text, L"\r\n ") << "carriage returns stay";
    EXPECT_EQ((*it++)->AsTree()->GetName(), L"b");
    EXPECT_EQ((*it)->AsCData()->text, L"\n");

    const auto joined = Load(xmltest::ReadFixture("cdata_comment_join.xml"));
    ASSERT_EQ(joined->GetChildren().size(), 1u);
    EXPECT_EQ(joined->GetChildren().front()->AsCData()->text, L"x<&>yz");
}

TEST_F(RV3XMLTextReaderTest, SkipToDoesNotRestartOnTheMismatchingCharacter) {
    // "--->" and "??>" do not close; the next proper closing does.
    const auto tree = Load("<a>1<!-- x ---> y -->2<?p ?\?> q ?>3</a>");
    ASSERT_EQ(tree->GetChildren().size(), 1u);
    EXPECT_EQ(tree->GetChildren().front()->AsCData()->text, L"123");
    const auto cdata = Load("<a><![CDATA[]]]>]]></a>");
    EXPECT_EQ(cdata->GetChildren().front()->AsCData()->text, L"]]]>");
}

TEST_F(RV3XMLTextReaderTest, EmptyDocumentsLoadNothingAndOpenEndedOnesAreRefused) {
    for (const char* nothing : {"", " \r\n\t", "<!-- only --> <?pi?>"}) {
        RV3XMLTree tree(L"old", new RV3XMLCData(L"gone"));
        std::istringstream in(nothing);
        tree.LoadText(in);
        EXPECT_EQ(tree.GetName(), L"old");
        EXPECT_TRUE(tree.GetChildren().empty());
    }
    const auto trailing = Load("<r></r>\n<!-- c --><?pi x?>\n");
    EXPECT_TRUE(trailing->IsEqual(RV3XMLTree(L"r")));
    EXPECT_TRUE(Load("<r/>")->IsEqual(*Load("<r></r>")));

    // The innermost open element is named; a root written as an
    // empty-element tag is closed, so only what was opened after it counts.
    const struct {
        const char* document;
        std::string error;
    } open[] = {
        {"<r>", "Line 1, column 4, near '': The text ends inside 'r' (end of input)."},
        {"<r>\n  <s a='1'>x</s>\n  <t>", "Line 3, column 6, near '': The text ends inside 't' (end of input)."},
        {"<r><s/>text", "Line 1, column 12, near '': The text ends inside 'r' (end of input)."},
        {"<r/><s>", "Line 1, column 8, near '': The text ends inside 's' (end of input)."},
        {"<r><!-- c -->", "Line 1, column 14, near '': The text ends inside 'r' (end of input)."},
    };
    for (const auto& c : open) {
        EXPECT_EQ(ErrorOf([&] { Load(c.document); }), "RV3XMLException: " + c.error) << c.document;
        EXPECT_EQ(ErrorOf([&] { LoadStream(c.document); }), "RV3XMLException: " + c.error) << c.document;
    }
    EXPECT_TRUE(Load("<r/>text")->IsEqual(RV3XMLTree(L"r", new RV3XMLCData(L"text"))))
        << "content after an empty-element root still belongs to it";
}

TEST_F(RV3XMLTextReaderTest, ByteOrderMarkIsSkippedOnce) {
    const auto tree = Load(xmltest::ReadFixture("bom_one.xml"));
    EXPECT_TRUE(tree->IsEqual(RV3XMLTree(L"doc", new RV3XMLAttribute(L"a", new RV3XMLCData(L"1")))));
}

TEST_F(RV3XMLTextReaderTest, LoadTextClearsTheTreeButMemoryLoadingAppends) {
    RV3XMLTree tree(L"x", new RV3XMLCData(L"old"));
    tree.LoadTextFromMemory(std::string("<y>new</y>"));
    EXPECT_EQ(tree.GetName(), L"y");
    EXPECT_EQ(tree.GetChildren().size(), 2u);
    std::istringstream in("<z/>");
    tree.LoadText(in);
    EXPECT_TRUE(tree.IsEqual(RV3XMLTree(L"z")));
}

TEST_F(RV3XMLTextReaderTest, ErrorPositionCountsLinesColumnsAndQuotesAtMost32Characters) {
    // A carriage return counts as a column of the line it ends.
    const std::string document = "<a>\r\n<b>\r\n \r<c x ='1'>0123456789012345678901234567890123456789</c></b></a>";
    EXPECT_EQ(ErrorOf([&] { Load(document); }),
              "RV3XMLException: Line 3, column 7, near ' ='1'>01234567890123456789012345': Unexpected character ' '.");
}

// A saved game puts a binary header before the document: positions must count
// from where the document began, and the header's bytes (not UTF-8) must not
// replace the real error.
TEST_F(RV3XMLTextReaderTest, StreamErrorsCountFromWhereTheDocumentBegan) {
    const std::string header("\xFF\xFE\x01\x80\xC3", 5);
    std::istringstream in(header + "<a>\n <b>&zz;</b></a>");
    in.seekg(static_cast<std::streamoff>(header.size()));
    RV3XMLTree tree;
    EXPECT_EQ(ErrorOf([&] { tree.LoadText(in); }),
              "RV3XMLException: Line 2, column 9, near '</b></a>': Unknown reference '&zz'.");
    // Bytes after the error that do not decode end the nearby text; the
    // error about the markup still comes out.
    EXPECT_EQ(ErrorOf([&] { Load("<a>&zz;\xFF</a>"); }), "parsing at 7: Unknown reference '&zz'.");
}

TEST_F(RV3XMLTextReaderTest, NumericReferencesOutsideTheUnicodeRangeOrMalformedAreRefused) {
    for (const char* reference : {"&#;", "&#x;", "&#X41;", "&#xZZ;", "&#12a;", "&#1114112;", "&#x110000;"}) {
        const std::string document = std::string("<a>") + reference + "</a>";
        const std::string error = ErrorOf([&] { Load(document); });
        EXPECT_NE(error.find("Unknown reference '&"), std::string::npos) << reference << ": " << error;
    }
    EXPECT_EQ(std::wstring_view(Load("<a>&#x10FFFF;&#0;</a>")->GetChildren().front()->AsCData()->text),
              std::wstring(L"\xDBFF\xDFFF") + L'\0');
}

TEST_F(RV3XMLTextReaderTest, MalformedUTF8PassesThroughAsAUnicodeError) {
    EXPECT_EQ(ErrorOf([&] { Load("<a>\xC3</a>"); }),
              "RV3UnicodeException: Expected 10xxxxxx while parsing UTF8 char.");
    EXPECT_EQ(ErrorOf([&] { Load("<a>\xF0\x9F\x98\x80</a>"); }),
              "RV3UnicodeException: A 32 bit character was found, but your platform only supports 16 bit characters.");
    EXPECT_EQ(ErrorOf([&] { Load("<a>\xE2\x82"); }), "RV3UnicodeException: Expected 10xxxxxx while parsing UTF8 char.");
}

TEST_F(RV3XMLTextReaderTest, ImpossibleNameStartIsOnlyReportedToTheDebugger) {
    plat::CaptureDebugOutput(true);
    plat::ClearCapturedDebugOutput();
    const auto tree = Load("<a><></></a>");
    const std::vector<std::string> reports = plat::CapturedDebugOutput();
    plat::CaptureDebugOutput(false);
    EXPECT_TRUE(tree->IsEqual(RV3XMLTree(L"a", new RV3XMLTree())));
    EXPECT_EQ(reports, (std::vector<std::string>{"Unexpected character '>'.\n", "Unexpected character '>'.\n"}));
    EXPECT_EQ(ErrorOf([&] { Load("<a><1/></a>"); }),
              "RV3XMLException: Line 1, column 6, near '/></a>': Unexpected character '1'.");
}

// The whole document loads; every prefix of it raises the same engine error
// from both readers or, cut before the root, loads nothing. Load's
// exact-size block lets AddressSanitizer catch a read past the end.
TEST_F(RV3XMLTextReaderTest, TruncatedDocumentsNeverReadPastTheirEnd) {
    const std::string document =
        "\xEF\xBB\xBF<?xml version='1.0'?><!DOCTYPE d><d a='1' b=\"&amp;\">t\xC3\xA9xt<![CDATA[c]]>"
        "<!-- c --><e x='&#x41;'/>&lt;&#65;</d>";
    auto* e = new RV3XMLTree(L"e");
    e->SetAttribute(L"x", new RV3XMLCData(L"A"));
    RV3XMLTree expected(L"d", new RV3XMLCData(L"t\u00E9xtc"), e, new RV3XMLCData(L"<A"));
    expected.SetAttribute(L"a", new RV3XMLCData(L"1"));
    expected.SetAttribute(L"b", new RV3XMLCData(L"&"));
    ASSERT_TRUE(Load(document)->IsEqual(expected)) << xmltest::CompactText(*Load(document));
    ASSERT_TRUE(LoadStream(document)->IsEqual(expected)) << xmltest::CompactText(*LoadStream(document));

    for (std::size_t n = 0; n < document.size(); ++n) {
        SCOPED_TRACE(n);
        const std::string cut = document.substr(0, n);
        const std::string error = ErrorOf([&] { Load(cut); });
        EXPECT_EQ(error, ErrorOf([&] { LoadStream(cut); }));
        if (error != "no error") continue;
        EXPECT_TRUE(Load(cut)->GetName().empty()) << xmltest::CompactText(*Load(cut));
        EXPECT_LE(n, document.find("<d")) << "only a cut before the root loads";
    }
}

std::string ReadWholeFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("missing " + path);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Files the program writes for the user and reads back at the next start: a
// copy cut short (a full disk, a crash while it was written) must never read
// as a smaller document, which would quietly lose what was cut. The refusal
// of a file the program writes names the line and column where it ends,
// wherever the cut fell (inside a tag's name, an attribute or a reference
// too), so that the person can find it.
TEST_F(RV3XMLTextReaderTest, FilesCutThroughoutLoadWholeOrAreRefused) {
    // Every cut reloads the text before it, so the cost grows with the square of
    // the size: the large files are cut at every seventh or third byte, and at
    // every byte of their ends, where trailing whitespace decides.
    const struct {
        std::string file;
        bool        written;  // by the program, without comments
        std::size_t stride;
    } files[] = {
        {std::string(KESTRION_TEST_DATA_DIR) + "/settings/defaults.xml", true, 1},
        {std::string(KESTRION_DATA_DIR) + "/controls.xml", false, 7},
        {std::string(KESTRION_TEST_DATA_DIR) + "/scenario/session.xml", true, 3},
    };
    for (const auto& [file, written, stride] : files) {
        SCOPED_TRACE(file);
        const std::string whole = ReadWholeFile(file);
        const auto expected = Load(whole);
        ASSERT_FALSE(expected->GetChildren().empty());
        const std::size_t trailing = whole.find_last_not_of(" \t\r\n") + 1;
        const std::size_t end = whole.size() > 64 ? whole.size() - 64 : 0;
        for (std::size_t n = 0; n < whole.size(); n += n < end ? stride : 1) {
            const std::string cut = whole.substr(0, n);
            std::unique_ptr<RV3XMLTree> tree;
            try {
                tree = LoadStream(cut);
            } catch (const RV3XMLException& e) {
                EXPECT_LT(n, trailing) << "refused although only trailing whitespace was cut";
                if (written && n > 0) {
                    EXPECT_NE(std::string(e.what()).find(", column "), std::string::npos)
                        << "cut at " << n << ": " << e.what();
                }
                continue;
            }
            if (n == 0) {
                EXPECT_TRUE(tree->GetName().empty() && tree->GetChildren().empty()) << "an empty input is an empty tree";
                continue;
            }
            EXPECT_GE(n, trailing) << "cut at " << n << " and loaded";
            EXPECT_TRUE(tree->IsEqual(*expected)) << "cut at " << n;
        }
    }
}

TEST_F(RV3XMLTextReaderTest, DeeplyNestedDocumentsLoadAndFreeWithoutRecursion) {
    constexpr int kDepth = 200000;
    std::string document;
    for (int i = 0; i < kDepth; ++i) document += "<n>";
    document += "x";
    EXPECT_EQ(ErrorOf([&] { Load(document); }), "RV3XMLException: Line 1, column " +
                                                    std::to_string(document.size() + 1) +
                                                    ", near '': The text ends inside 'n' (end of input).");
    for (int i = 0; i < kDepth; ++i) document += "</n>";
    const auto closed = Load(document);
    const RV3XMLTree* tip = closed.get();
    int depth = 0;
    while (!tip->GetChildren().empty() && tip->GetChildren().front()->AsTree()) {
        tip = tip->GetChildren().front()->AsTree();
        ++depth;
    }
    EXPECT_EQ(depth, kDepth - 1);
}

// Documents are read a run of bytes at a time and, at anything that is not
// plainly right, again a character at a time. Random documents made of the
// grammar's pieces, well formed and not (every reference form, longer and
// broken UTF-8 characters, the searches' quirks, names that cannot start,
// open ends), must give the tree, the error and the debugger reports of the
// reader that reads a character at a time.
TEST_F(RV3XMLTextReaderTest, ReadingRunsOfBytesAgreesWithReadingCharacters) {
    const std::vector<std::string> pieces = {
        "<a>", "</a>", "<b x='1'>", "</b>", "<c/>", "text", " ", "\n\t", "&amp;", "&lt;", "&#65;", "&#x41;",
        "&#x1F600;", "&#X41;", "&bogus;", "&#;", "&nbsp;", "&apos;", "&quot;", "\xC3\xA9", "\xE2\x80\x94",
        "\xF0\x9F\x98\x80", "\xC3", "\x80", "\xFF", "<!-- c -->", "<!---->", "--->", "<![CDATA[x]]>",
        "<![CDATA[]]]>", "]]>", "<?pi x?>", "<!DOCTYPE d>", "<!x>", "<>", "</>", "<1/>", "<a b='&quot;\"'>",
        "<a b=\"'\">", "<a b=x>", "<a b = 'x'>", "<a b='1'c='2'>", "<a/ >", "\xEF\xBB\xBF", "<d z='1' a='2' z='3'>",
        "</d>", "<e\t\ta='&#233;&lt;' />", "<:f_.-9/>", "<a", "='", ">", "<", "&", ";", "a&b", "<a b='<'>",
        std::string(40, 'w') + "&amp;" + std::string(20, 'v'), "\r\n", std::string("\0", 1)};
    SeededRandom random(11);
    for (int round = 0; round < 20000; ++round) {
        std::string document = random.Below(3) ? "<r>" : "";
        for (int n = 1 + random.Below(12); n > 0; --n) document += pieces[random.Below(pieces.size())];
        if (random.Below(2)) document += "</r>";

        plat::CaptureDebugOutput(true);
        plat::ClearCapturedDebugOutput();
        RV3XMLTree        fast;
        const std::string fastError = ErrorOf([&] { fast.LoadTextFromMemory(document); });
        const std::vector<std::string> fastReports = plat::CapturedDebugOutput();
        plat::ClearCapturedDebugOutput();
        RV3XMLTree        reference;
        const std::string referenceError = ErrorOf([&] {
            RV3XMLTextReader::ReadDocumentByCharacter(reference, document.data(), document.data() + document.size());
        });
        const std::vector<std::string> referenceReports = plat::CapturedDebugOutput();
        plat::CaptureDebugOutput(false);

        ASSERT_EQ(fastError, referenceError) << "document: " << document;
        ASSERT_EQ(fastReports, referenceReports) << "document: " << document;
        ASSERT_EQ(fast.GetName(), reference.GetName()) << "document: " << document;
        ASSERT_TRUE(fast.IsEqual(reference)) << "document: " << document;
    }
}

}  // namespace
