/*
 * Checks the XML text writer by its exact output, by reading its output back and by making its
 * target fail. Small hand-built trees fix the layouts, attribute order and escaping, and random
 * trees must survive a write followed by a load. A stream buffer with limited room stands in for a
 * full disk, so that a failed write has to surface as an exception.
 */
#include "rv3/xml/RV3XMLTextSink.h"

#include <gtest/gtest.h>

#include <random>
#include <sstream>
#include <streambuf>
#include <string>

#include "XMLTestSupport.h"
#include "rv3/core/RV3Exception.h"
#include "rv3/core/RV3StringUtils.h"
#include "rv3/xml/RV3XMLAttribute.h"
#include "rv3/xml/RV3XMLBasicType.h"
#include "rv3/xml/RV3XMLCData.h"
#include "rv3/xml/RV3XMLListType.h"
#include "rv3/xml/RV3XMLTree.h"

namespace {

// A stream buffer that takes only so many bytes, like a full disk.
class FullSinkBuffer : public std::streambuf {
public:
    explicit FullSinkBuffer(std::size_t room) : room(room) {}
    std::string taken;

protected:
    // No put area is ever set, so every byte written comes through here and is counted against the
    // room. Returning eof tells the writer that the byte was refused. A call with eof itself
    // carries no byte and succeeds even when the buffer is full.
    int_type overflow(int_type c) override {
        if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
        if (taken.size() >= room) return traits_type::eof();
        taken.push_back(traits_type::to_char_type(c));
        return c;
    }

private:
    std::size_t room;
};

RV3XMLTree ExampleTree() {
    return RV3XMLTree(L"a", new RV3XMLTree(L"b", new RV3XMLCData(L"1")), new RV3XMLTree(L"c"));
}

TEST(RV3XMLTextSinkTest, IndentedAndCompactLayoutsOfTheExampleTree) {
    const RV3XMLTree tree = ExampleTree();
    EXPECT_EQ(xmltest::IndentedText(tree), xmltest::ReadFixture("write_indented_example.xml"));
    EXPECT_EQ(xmltest::CompactText(tree), "<a><b>1</b><c/></a>");
}

TEST(RV3XMLTextSinkTest, IndentedLayoutPutsBlocksOnTheirOwnLines) {
    // The whitespace-only text among the blocks vanishes and " tail " is trimmed, yet the blank
    // text that is an only child still gives "<blank></blank>" instead of "<blank/>".
    const RV3XMLTree tree(L"r", new RV3XMLAttribute(L"z", new RV3XMLInt(1)), new RV3XMLCData(L"\n\t  "),
                          new RV3XMLTree(L"one", new RV3XMLTree(L"only")), new RV3XMLTree(L"num", new RV3XMLFloat(0.5f)),
                          new RV3XMLTree(L"blank", new RV3XMLCData(L"  ")), new RV3XMLInt(7),
                          new RV3XMLCData(L" tail "));
    std::ostringstream out;
    tree.WriteIndented(out, "  ", true);
    EXPECT_EQ(out.str(),
              "  <r z='1'>\n"
              "  \t<one>\n"
              "  \t\t<only/>\n"
              "  \t</one>\n"
              "  \t<num>0.5</num>\n"
              "  \t<blank></blank>\n"
              "  \t7\n"
              "  \ttail\n"
              "  </r>\n");
}

TEST(RV3XMLTextSinkTest, AttributesFollowCodeUnitOrderAndAreEscaped) {
    RV3XMLTree tree(L"t");
    // Upper case sorts before lower case by code unit, and "a" before the longer "aa", whatever
    // order they were set in. Values stand in single quotes, so the apostrophe is escaped and the
    // double quote is not.
    for (const wchar_t* name : {L"b", L"aa", L"B", L"a"}) tree.SetAttribute(name, new RV3XMLCData(name));
    tree.SetAttribute(L"q", new RV3XMLCData(L"it's <&> \"x\""));
    EXPECT_EQ(xmltest::CompactText(tree), "<t B='B' a='a' aa='aa' b='b' q='it&apos;s &lt;&amp;> \"x\"'/>");
}

TEST(RV3XMLTextSinkTest, EncodesTextAsTheEngineDoes) {
    const std::wstring text = L"\u00E9\u20AC\xD83D\xDE00\uFFFF";
    std::string encoded;
    // The surrogate pair arrives as two separate calls, one per half, and must still give the
    // bytes ToUTF8 makes of the whole string.
    for (wchar_t c : text) RV3XMLTextSink::AppendUTF8(encoded, c);
    EXPECT_EQ(encoded, ToUTF8(text));
}

// Anything a player can type (a saved game's name, a key text) must read back.
TEST(RV3XMLTextSinkTest, RandomTreesReadBackEqual) {
    xmltest::LoadXMLStrings();
    // The fixed seed makes a failing tree come up again on the next run.
    std::mt19937 random(20240611u);
    const wchar_t alphabet[] = L"ab <>&;'\"\t\r\n]]>\u00A0\u00E9\u20AC\xD83D\xDE00\uFFFF#x";
    auto text = [&](bool allowEmpty) {
        std::wstring s;
        const int n = static_cast<int>(random() % 12) + (allowEmpty ? 0 : 1);
        // The "- 1" keeps the terminating null out of the choice.
        for (int i = 0; i < n; ++i) s.push_back(alphabet[random() % (sizeof alphabet / sizeof alphabet[0] - 1)]);
        return s;
    };
    const wchar_t* names[] = {L"a", L"b:c", L"_d.e-f", L"G9"};
    for (int round = 0; round < 200; ++round) {
        RV3XMLTree root(names[random() % 4]);
        // A work list of elements still to be filled, with their depths, replaces recursion.
        // Elements at depth 4 get attributes but no children, which bounds the tree.
        std::vector<std::pair<RV3XMLTree*, int>> open{{&root, 0}};
        while (!open.empty()) {
            auto [tree, depth] = open.back();
            open.pop_back();
            const int attributes = static_cast<int>(random() % 3);
            for (int i = 0; i < attributes; ++i) tree->SetAttribute(names[random() % 4], new RV3XMLCData(text(true)));
            const int children = depth < 4 ? static_cast<int>(random() % 4) : 0;
            bool lastWasText = false;
            for (int i = 0; i < children; ++i) {
                // Two texts in a row would read back as one node, and an empty text as none, so an
                // element always follows a text and child texts have at least one character.
                if (!lastWasText && random() % 2) {
                    tree->AddChild(new RV3XMLCData(text(false)));
                    lastWasText = true;
                } else {
                    RV3XMLTree* child = new RV3XMLTree(names[random() % 4]);
                    tree->AddChild(child);
                    open.emplace_back(child, depth + 1);
                    lastWasText = false;
                }
            }
        }
        // Only the compact layout can be compared this way, since the indented one drops and trims
        // whitespace.
        const std::string written = xmltest::CompactText(root);
        RV3XMLTree back;
        back.LoadTextFromMemory(written);
        ASSERT_TRUE(back.IsEqual(root)) << written;
    }
}

TEST(RV3XMLTextSinkTest, AFailedWriteIsReported) {
    const RV3XMLTree tree(L"data", new RV3XMLCData(std::wstring(40000, L'x')), new RV3XMLTree(L"end"));
    // The compact form takes 6 + 40000 + 6 + 7 = 40019 bytes, so these rooms fail at the first
    // byte, early and late in the long text, and at the very last byte.
    for (std::size_t room : {std::size_t{0}, std::size_t{10}, std::size_t{39000}, std::size_t{40018}}) {
        FullSinkBuffer compact(room);
        EXPECT_THROW(tree.WriteText(compact), RV3XMLException) << room;
        FullSinkBuffer indented(room);
        std::ostream out(&indented);
        EXPECT_THROW(tree.WriteIndented(out, "", false), RV3XMLException) << room;
    }
    FullSinkBuffer enough(1 << 20);
    tree.WriteText(enough);
    EXPECT_EQ(enough.taken.size(), 40019u);
}

}  // namespace
