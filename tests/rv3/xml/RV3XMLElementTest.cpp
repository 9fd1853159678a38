/*
 * Checks walking an element tree node by node, reading its text character by character, and
 * parsing wide markup into it. A walk is compared as a list of short event strings, so one
 * expected vector states both the order and the enter or leave direction. A default-constructed
 * walker serves as the end mark for finished walks and for the text iterator. Tests that compare
 * error messages call LoadXMLStrings first.
 */
#include "rv3/xml/RV3XMLElement.h"

#include <gtest/gtest.h>

#include <cwchar>
#include <string>
#include <vector>

#include "XMLTestSupport.h"
#include "rv3/core/RV3Exception.h"
#include "rv3/xml/RV3XMLAttribute.h"
#include "rv3/xml/RV3XMLBasicType.h"
#include "rv3/xml/RV3XMLCData.h"
#include "rv3/xml/RV3XMLTree.h"

namespace {

// One event as text: "+name" entering a tree, "-name" leaving it, the text
// of a data node otherwise.
std::string EventText(const RV3XMLElement::TreeWalker& walker) {
    const RV3XMLElement* e = walker.Current();
    if (const RV3XMLTree* tree = e->AsTree())
        return (walker.IsEntering() ? "+" : "-") + std::string(tree->GetName().begin(), tree->GetName().end());
    // Anything that is not a tree must be a data node, as the result of AsDataAny is used without
    // a null check. The copy below narrows each wide character on its own, so texts used in events
    // have to stay ASCII.
    const std::wstring text(e->AsDataAny()->GetString().Get());
    return std::string(text.begin(), text.end());
}

std::vector<std::string> Walk(RV3XMLElement& start) {
    std::vector<std::string> events;
    // IsDone is tested before each event is read, because a finished walker has no event to
    // describe and a further Next raises.
    for (RV3XMLElement::TreeWalker walker(start); !walker.IsDone(); walker.Next()) events.push_back(EventText(walker));
    return events;
}

TEST(RV3XMLElementTest, WalkerVisitsDepthFirstWithEnterAndLeave) {
    RV3XMLTree root(L"r", new RV3XMLCData(L"t1"), new RV3XMLTree(L"a", new RV3XMLInt(5), new RV3XMLTree(L"b")),
                    new RV3XMLTree(L"c"));
    // Trees give two events and data nodes one: four trees and two data nodes make these ten.
    EXPECT_EQ(Walk(root), (std::vector<std::string>{"+r", "t1", "+a", "5", "+b", "-b", "-a", "+c", "-c", "-r"}));

    RV3XMLTree empty(L"e");
    EXPECT_EQ(Walk(empty), (std::vector<std::string>{"+e", "-e"}));
}

TEST(RV3XMLElementTest, WalkersBegunAtOneNodeAndAdvancedAlikeAreEqualUpToTheEnd) {
    RV3XMLTree a(L"A", new RV3XMLCData(L"T"), new RV3XMLTree(L"B"));
    EXPECT_EQ(Walk(a), (std::vector<std::string>{"+A", "T", "+B", "-B", "-A"}));
    RV3XMLElement::TreeWalker first(a), second(a);
    const RV3XMLElement::TreeWalker end;
    // Five steps match the five events above. In step 2 first goes from +B to -B while second
    // stays at +B, so equality must take the direction into account and not just the node. In step
    // 4 a finished walker is compared with one still at -A.
    for (int step = 0; step < 5; ++step) {
        EXPECT_EQ(first, second) << "step " << step;
        EXPECT_NE(first, end) << "step " << step;
        first.Next();
        EXPECT_NE(first, second) << "step " << step;
        second.Next();
    }
    EXPECT_EQ(first, end) << "one Next after A's leaving visit ends the walk";
    EXPECT_EQ(second, end);
}

TEST(RV3XMLElementTest, WalkerOnADataNodeYieldsOneEventThenRefusesToGoOn) {
    xmltest::LoadXMLStrings();
    RV3XMLCData text(L"x");
    RV3XMLElement::TreeWalker walker(text);
    EXPECT_EQ(walker.Current(), &text);
    walker.Next();
    EXPECT_TRUE(walker.IsDone());
    EXPECT_EQ(walker, RV3XMLElement::TreeWalker());
    try {
        walker.Next();
        FAIL() << "a finished walk must raise";
    } catch (const RV3XMLException& e) {
        EXPECT_EQ(e.WideMessage(), L"The walk is over.");
        EXPECT_STREQ(e.SourceFile(), "RV3XMLElement");
    }
}

TEST(RV3XMLElementTest, SkipChildrenGoesOnAfterTheCurrentSubtree) {
    RV3XMLTree root(L"r", new RV3XMLTree(L"a", new RV3XMLCData(L"hidden"), new RV3XMLTree(L"h")), new RV3XMLTree(L"b"));
    RV3XMLElement::TreeWalker walker(root);
    walker.Next();
    ASSERT_EQ(EventText(walker), "+a");
    // Turns +a into -a without visiting "hidden" or "h", so the following Next moves on to the
    // sibling b.
    walker.SkipChildren();
    EXPECT_EQ(EventText(walker), "-a") << "the current element is now being left";
    walker.Next();
    EXPECT_EQ(EventText(walker), "+b");

    RV3XMLElement::TreeWalker other(root);
    other.Next();
    other.SkipChildren();
    // Depth includes the current element: r and a make 2.
    EXPECT_EQ(other.Depth(), 2u);
    EXPECT_NE(walker, other) << "walkers at different events differ";
}

TEST(RV3XMLElementTest, TextIteratorStepsThroughCharactersAndNeverStopsOnEmptyText) {
    RV3XMLTree root(L"p", new RV3XMLCData(L"ab"), new RV3XMLCData(L""), new RV3XMLCData(L"cd"));
    RV3XMLElement::TextIterator it(root);
    const RV3XMLElement::TreeWalker end;
    std::wstring seen;
    for (int i = 0; i < 4; ++i) {
        // The iterator starts at +p, which has no character, so the first call reaches 'a'. The
        // third call goes from 'b' past the empty text straight to 'c'.
        it.NextChar(end);
        ASSERT_FALSE(it.walker.Current()->AsTree()) << "step " << i;
        seen.push_back(it.CurrentChar());
    }
    EXPECT_EQ(seen, L"abcd");
    // Tree events are stops too: this call lands on -p, and only the next one reaches the end.
    it.NextChar(end);
    ASSERT_EQ(it.walker.Current(), &root);
    EXPECT_FALSE(it.walker.IsEntering());
    it.NextChar(end);
    EXPECT_EQ(it.walker, end);
}

TEST(RV3XMLElementTest, TextIteratorNextNodeSkipsTheRestOfAText) {
    RV3XMLTree root(L"p", new RV3XMLCData(L"abc"), new RV3XMLInt(42), new RV3XMLTree(L"br"));
    RV3XMLElement::TextIterator it(root);
    const RV3XMLElement::TreeWalker end;
    it.NextNode(end);
    EXPECT_EQ(it.walker.Current(), &root) << "nothing happens at a tree event";
    it.NextChar(end);
    EXPECT_EQ(it.CurrentChar(), L'a');
    // Drops the unread "bc" and lands on the first character of 42.
    it.NextNode(end);
    EXPECT_EQ(it.CurrentChar(), L'4') << "typed values give their text";
    it.NextNode(end);
    EXPECT_EQ(EventText(it.walker), "+br");
}

TEST(RV3XMLElementTest, ParseAppendsWideMarkupAsContent) {
    xmltest::LoadXMLStrings();
    RV3XMLTree page(L"page", new RV3XMLCData(L"kept"));
    RV3XMLElement::Parse(page, std::wstring(L"Gold: <b size='2'>5&#x20AC;</b><!-- note --><![CDATA[<x>]]> \u00E9<br/>"));
    // New text is not merged into the existing "kept" node. The comment leaves nothing behind,
    // while the CDATA content and the text after it join into one node.
    const RV3XMLTree expected(L"page", new RV3XMLCData(L"kept"), new RV3XMLCData(L"Gold: "),
                              new RV3XMLTree(L"b", new RV3XMLAttribute(L"size", new RV3XMLCData(L"2")),
                                             new RV3XMLCData(L"5\u20AC")),
                              new RV3XMLCData(L"<x> \u00E9"), new RV3XMLTree(L"br"));
    EXPECT_TRUE(page.IsEqual(expected)) << xmltest::CompactText(page);

    RV3XMLTree plain;
    RV3XMLElement::Parse(plain, std::wstring(L"just text"));
    ASSERT_EQ(plain.GetChildren().size(), 1u);
    EXPECT_EQ(plain.GetChildren().front()->AsCData()->text, L"just text");
}

TEST(RV3XMLElementTest, ParseErrorsCarryTheirPosition) {
    xmltest::LoadXMLStrings();
    struct Case {
        const wchar_t* markup;
        // Counts the characters read when the error is raised, including the offending construct:
        // "a &nope;" gives 8, and input that ends too early gives its full length, as with the 7
        // characters of "<i a='1".
        int32_t position;
        const wchar_t* message;
    };
    const Case cases[] = {
        {L"ab<i>x</b>", 10, L"Start tag 'i' is closed by 'b'."},
        {L"ab</i>", 6, L"Start tag '' is closed by 'i'."},  // the element itself has no end tag here
        {L"a &nope; b", 8, L"Unknown reference '&nope'."},
        {L"<i a='1", 7, L"Unexpected character ''."},
        {L"x<![CDATA[y", 11, L"The text ends inside CDATA."},
    };
    for (const Case& c : cases) {
        // A new unnamed tree for each case keeps content from a failed parse out of the next one;
        // its empty name is what the second message quotes.
        RV3XMLTree element;
        try {
            RV3XMLElement::Parse(element, std::wstring(c.markup));
            // Unlike FAIL, this does not return from the test, so the remaining cases still run.
            ADD_FAILURE() << "no error for " << std::string(c.markup, c.markup + wcslen(c.markup));
        } catch (const RV3XMLParsingException& e) {
            EXPECT_EQ(e.Position(), c.position);
            EXPECT_EQ(e.WideMessage(), c.message);
        }
    }
}

}  // namespace
