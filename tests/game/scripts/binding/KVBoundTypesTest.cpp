/*
 * Checks how values bound to a serializer are read from and written to XML elements, attributes
 * and command lines. A test binds a local variable, with or without a default, runs one read or
 * write and then looks at three things: the variable, the answer or error, and what is left in the
 * line or tree. The first test covers the lifetime of the default itself, counting destructions
 * through a small tracked type. Several blocks use the state left by the statements before them,
 * so their order is part of the test.
 */
#include <gtest/gtest.h>

#include <functional>
#include <list>
#include <memory>
#include <string>

#include "../ScriptCommandFixture.h"
#include "game/scenes/KVEntityWorldScene.h"
#include "game/scripts/KVScriptCommandPause.h"
#include "game/scripts/KVSoundScripts.h"
#include "game/units/KVUnitAction.h"
#include "rv3/core/RV3StringUtils.h"
#include "rv3/core/RV3Vector.h"
#include "rv3/types/RV3BoundSerializer.h"
#include "rv3/types/RV3BoundSerializerVector.h"
#include "rv3/types/RV3ParamList.h"
#include "rv3/types/RV3SznContainer.h"
#include "rv3/xml/RV3XMLBasicType.h"
#include "rv3/xml/RV3XMLCData.h"
#include "rv3/xml/RV3XMLTree.h"

using scriptstest::Raised;
using scriptstest::RecordCommand;
using PauseType = KVScriptCommandPause::PauseType;
using DrawFlag = KVEntityWorldScene::DrawFlag;

namespace {

// A default that says when it is destroyed; values bound beside it say nothing.
struct Tracked {
    // Without a counter the destructor reports nothing, so a bound value can go out of scope
    // without disturbing the counts.
    explicit Tracked(int* deaths = nullptr) : deaths(deaths) {}
    // With copying ruled out, one death in a counter stands for one default object and not for
    // some temporary copy of it.
    Tracked(const Tracked&) = delete;
    // Keeps the target's own counter. If the pointer were copied, a value assigned from a default
    // would start counting its own death as well.
    Tracked& operator=(const Tracked&) { return *this; }
    ~Tracked() {
        if (deaths) ++*deaths;
    }
    // All tracked values compare equal, so when IsDefault answers false the reason can only be
    // that there is no default.
    bool operator==(const Tracked&) const { return true; }
    int* deaths;
};

}  // namespace

// The specialisation has to stand in the namespace of its template, which is why the unnamed
// namespace closes before it and opens again after it. It must also come before the first use that
// would instantiate the general template.
template <>
class RV3BoundSerializer<Tracked> : public RV3BoundSerializerBase<Tracked> {
public:
    using RV3BoundSerializerBase<Tracked>::RV3BoundSerializerBase;
};

namespace {

// Must stay the same text as the one Raised returns when nothing was raised, since results are
// compared with it.
const std::string kNothing = "<nothing raised>";

// A parent holding the given children, in order.
template <class... Nodes>
RV3XMLTree Parent(Nodes... children) {
    return RV3XMLTree(L"parent", children...);
}
// Without content the element has no child node at all, which is a different case from an element
// holding an empty text.
RV3XMLTree* Element(const wchar_t* name, RV3XMLElement* content = nullptr) {
    auto* element = new RV3XMLTree(name);
    if (content) element->AddChild(content);
    return element;
}

// The texts of the tokens still available, in line order.
std::string Available(const RV3ParamList& params) {
    // Goes by the availability of each token and not by the cursor, so a token left behind the
    // cursor is listed too.
    std::string text;
    for (const RV3ParamList::Token& token : params.Tokens())
        if (token.available) text += (text.empty() ? "" : " ") + ToUTF8(token.text);
    return text;
}

}  // namespace

class scriptBoundTypes : public scriptstest::ScriptCommandTest {};

// The default lives in one cell that every copy of the type serializer and
// every binder made from one shares; it is freed once, with the last holder.
TEST_F(scriptBoundTypes, TheDefaultIsSharedByCopiesAndFreedOnceAfterTheLast) {
    int deaths = 0;
    Tracked value;
    {
        // This scope ends before the last check, so the default still held by the serializer is
        // counted there: the first tracked default brings deaths to 1, the second to 2.
        RV3Serializer<Tracked> serializer;
        serializer.SetDefault(std::make_unique<Tracked>(&deaths));
        {
            auto copy = std::make_unique<RV3Serializer<Tracked>>(serializer);
            // As Bind makes it, kept on the heap to outlive the copy it was made from.
            auto bound = std::make_unique<RV3BoundSerializer<Tracked>>(
                &value, std::make_unique<RV3Serializer<Tracked>>(*copy), nullptr);
            // Comparing the pointers shows that both hold the same object and not equal copies. It
            // has to happen before the next line, where the serializer lets its default go.
            EXPECT_EQ(bound->GetSerializer().GetDefault(), serializer.GetDefault());
            // After this assignment and the reset below, the serializer inside the binder is the
            // only holder left.
            serializer = RV3Serializer<Tracked>();
            copy.reset();
            EXPECT_EQ(deaths, 0) << "freed while a binder holds it";
            EXPECT_TRUE(bound->GetSerializer().HasDefault());
        }
        EXPECT_EQ(deaths, 1);

        // A new default replaces the old one, which goes once no copy holds it.
        int replacedDeaths = 0;
        serializer.SetDefault(std::make_unique<Tracked>(&replacedDeaths));
        // The copy shares the default counted by replacedDeaths. The SetDefault that follows
        // changes only the serializer it is called on, so the copy still holds the old default and
        // the count stays 0.
        RV3Serializer<Tracked> kept = serializer;
        serializer.SetDefault(std::make_unique<Tracked>(&deaths));
        EXPECT_EQ(replacedDeaths, 0);
        // Drops the last hold on the replaced default, which brings replacedDeaths to 1.
        kept.SetDefault(nullptr);
        EXPECT_EQ(replacedDeaths, 1);
        EXPECT_FALSE(kept.HasDefault()) << "a null default means none";
        EXPECT_FALSE(kept.IsDefault(value));
        EXPECT_EQ(deaths, 1);
    }
    EXPECT_EQ(deaths, 2);
}

// ReadElement takes the default first, then reads every child of the name in
// order, the last one winning; names compare exactly, only an element's first
// node is its content, and a match without content still answers true.
TEST_F(scriptBoundTypes, ReadElementTakesTheDefaultThenEveryMatchingChildInOrder) {
    struct Case {
        const char*                  what;
        std::function<RV3XMLTree()>  parent;
        bool                         withDefault;  // 3
        bool                         answer;
        int                          value;        // before: 9
    };
    // The two cases without children differ only in the default: without one the answer is false
    // and the value stays 9, with one the answer is true and the value becomes 3.
    const Case cases[] = {
        {"no children, no default", [] { return Parent(); }, false, false, 9},
        {"no children, a default", [] { return Parent(); }, true, true, 3},
        {"two matches, the last wins", [] { return Parent(Element(L"v", new RV3XMLInt(1)), Element(L"v", new RV3XMLInt(2))); },
         false, true, 2},
        {"a typed node or text",
         [] { return Parent(Element(L"v", new RV3XMLInt(4)), Element(L"v", new RV3XMLCData(L"5"))); }, false, true, 5},
        {"names in another case", [] { return Parent(Element(L"V", new RV3XMLInt(1))); }, false, false, 9},
        {"a name with a trailing space", [] { return Parent(Element(L"v ", new RV3XMLInt(1))); }, true, true, 3},
        {"text under the parent", [] { return Parent(new RV3XMLCData(L"7")); }, false, false, 9},
        {"an element before the text",
         [] {
             // The first node of v is the element x, which gives no value. The 7 behind it is not
             // looked at, so the value stays 9 although the match answers true.
             RV3XMLTree* v = Element(L"v", Element(L"x"));
             v->AddChild(new RV3XMLInt(7));
             return Parent(v);
         },
         false, true, 9},
        {"an empty match", [] { return Parent(Element(L"v")); }, true, true, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const RV3XMLTree parent = c.parent();
        // 9 is neither the default nor a number in any of the trees, so finding it afterwards
        // means that nothing was assigned.
        int value = 9;
        auto bound = c.withDefault ? MakeBoundSerializer(&value, 3) : MakeBoundSerializer(&value);
        EXPECT_EQ(bound.ReadElement(L"v", parent), c.answer);
        EXPECT_EQ(value, c.value);
    }

    // The enumerations read their names, the default first as well.
    const RV3XMLTree named = Parent(Element(L"v", new RV3XMLCData(L"all")), Element(L"v", new RV3XMLCData(L"sys")));
    // Starts at the value the first child names, so only reading the second child, sys, can
    // produce the expected result.
    PauseType type = KVScriptCommandPause::kPauseAll;
    EXPECT_TRUE(MakeBoundSerializer(&type).ReadElement(L"v", named));
    EXPECT_EQ(type, KVScriptCommandPause::kPauseSystem);
    EXPECT_TRUE(MakeBoundSerializer(&type, KVScriptCommandPause::kPauseUser).ReadElement(L"w", named));
    EXPECT_EQ(type, KVScriptCommandPause::kPauseUser);
    // An empty text node counts as content, so the conversion runs on the empty text. What comes
    // of it depends on the type: a unit action becomes NoType, a sound channel raises.
    const RV3XMLTree unnamed = Parent(Element(L"v", new RV3XMLCData(L"")));
    auto action = KVUnitAction::Idle;
    EXPECT_TRUE(MakeBoundSerializer(&action).ReadElement(L"v", unnamed));
    EXPECT_EQ(action, KVUnitAction::NoType) << "empty content is no unit action";
    SoundScripts::SoundEngine channel = SoundScripts::kGui;
    EXPECT_EQ(Raised([&] { MakeBoundSerializer(&channel).ReadElement(L"v", unnamed); }), "Unnown Sound Engine");

    // A command and the name class have no text form: content raises, no content answers true.
    RecordCommand command;
    const RV3XMLTree empty = Parent(Element(L"v"));
    EXPECT_TRUE(MakeBoundSerializer(&command).ReadElement(L"v", empty));
    const RV3XMLTree text = Parent(Element(L"v", new RV3XMLCData(L"x")));
    EXPECT_EQ(Raised([&] { MakeBoundSerializer(&command).ReadElement(L"v", text); }), "Could not serialize");
    KVNameClass nameClass = kNameClassName;
    EXPECT_EQ(Raised([&] { MakeBoundSerializer(&nameClass).ReadElement(L"v", text); }), "Could not serialize");
}

// WriteElement leaves a value at its default out, writes any value without
// one, writes a list as one element per item and refuses a command.
TEST_F(scriptBoundTypes, WriteElementLeavesTheDefaultOutAndWritesAListAsARunOfElements) {
    // Runs one write on a fresh parent and returns either the tree's text or the error's, so one
    // comparison covers both outcomes. If the write raised, the tree's text is dropped.
    const auto written = [](auto&& write) {
        RV3XMLTree parent(L"parent");
        const std::string raised = Raised([&] { write(parent); });
        std::stringbuf text;
        parent.WriteText(text);
        return raised == kNothing ? text.str() : raised;
    };
    int number = 3;
    EXPECT_EQ(written([&](RV3XMLTree& p) { MakeBoundSerializer(&number, 3).WriteElement(L"v", p); }), "<parent/>");
    number = 0;
    EXPECT_EQ(written([&](RV3XMLTree& p) { MakeBoundSerializer(&number).WriteElement(L"v", p); }),
              "<parent><v>0</v></parent>");
    // Both writes go to the same parent. The first differs from its default and is written, the
    // second equals its default and is left out, so a single element remains.
    PauseType type = KVScriptCommandPause::kPauseSystem;
    EXPECT_EQ(written([&](RV3XMLTree& p) {
                  MakeBoundSerializer(&type, KVScriptCommandPause::kPauseUser).WriteElement(L"v", p);
                  MakeBoundSerializer(&type, KVScriptCommandPause::kPauseSystem).WriteElement(L"v", p);
              }),
              "<parent><v>sys</v></parent>");
    // NoType is written as an element with an empty text, the form that reads back as NoType in
    // the test above.
    auto action = KVUnitAction::NoType;
    EXPECT_EQ(written([&](RV3XMLTree& p) { MakeBoundSerializer(&action).WriteElement(L"v", p); }),
              "<parent><v></v></parent>");

    // The empty string in the middle keeps an element of its own; if it were skipped, the list
    // would come back one item shorter.
    std::list<std::string> names = {"a", "", "b"};
    RV3SznContainer<std::list<std::string>> wrapper(&names);
    EXPECT_EQ(written([&](RV3XMLTree& p) { MakeBoundSerializer(&wrapper).WriteElement(L"n", p); }),
              "<parent><n>a</n><n></n><n>b</n></parent>");
    // An empty list leaves no trace in the parent. Reading a name that has no element gives an
    // empty list again, though that read answers false.
    std::list<RV3Vector> points;
    RV3SznContainer<std::list<RV3Vector>> noPoints(&points);
    EXPECT_EQ(written([&](RV3XMLTree& p) { MakeBoundSerializer(&noPoints).WriteElement(L"p", p); }), "<parent/>");

    RecordCommand command;
    EXPECT_EQ(written([&](RV3XMLTree& p) { MakeBoundSerializer(&command).WriteElement(L"c", p); }),
              "Could not serialize");
}

// ReadAttribute answers false without the attribute or a default, true with
// the default when the attribute is missing, and true with the value read.
TEST_F(scriptBoundTypes, AttributesAnswerWhetherAValueWasSet) {
    RV3XMLTree tree(L"e");
    tree.SetAttribute(L"n", new RV3XMLInt(8));
    tree.SetAttribute(L"t", new RV3XMLCData(L"all"));
    tree.SetAttribute(L"c", new RV3XMLCData(L"atmos"));
    struct Case {
        const char*           what;
        std::function<bool()> read;
        bool                  answer;
        std::function<int()>  value;
    };
    // Declared before the table because its functions capture these variables by reference.
    int number = 9;
    PauseType type = KVScriptCommandPause::kPauseUser;
    SoundScripts::SoundEngine channel = SoundScripts::kMusic;
    // The first three cases share number and build on each other: it stays 9, takes the default 2
    // and then reads 8. Reordering them would change the expected values.
    const Case cases[] = {
        {"absent, no default", [&] { return MakeBoundSerializer(&number).ReadAttribute(L"x", tree); }, false,
         [&] { return number; }},
        {"absent, a default", [&] { return MakeBoundSerializer(&number, 2).ReadAttribute(L"x", tree); }, true,
         [&] { return number; }},
        {"present", [&] { return MakeBoundSerializer(&number, 2).ReadAttribute(L"n", tree); }, true,
         [&] { return number; }},
        {"an enumeration present", [&] { return MakeBoundSerializer(&type).ReadAttribute(L"t", tree); }, true,
         [&] { return static_cast<int>(type); }},
        {"a channel present", [&] { return MakeBoundSerializer(&channel).ReadAttribute(L"c", tree); }, true,
         [&] { return static_cast<int>(channel); }},
    };
    // Matched to the cases by index, so a new case needs its value at the same position.
    const int values[] = {9, 2, 8, KVScriptCommandPause::kPauseAll, SoundScripts::kAtmos};
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].what);
        // The read has to run before the value is fetched, which is why the table holds a function
        // for the value and not the value itself.
        EXPECT_EQ(cases[i].read(), cases[i].answer);
        EXPECT_EQ(cases[i].value(), values[i]);
    }

    // Uses what the cases above left behind: number is 8, equal to the default given here, so it
    // is omitted, while the channel is atmos and differs from all.
    RV3XMLTree out(L"e");
    MakeBoundSerializer(&number, 8).WriteAttribute(L"n", out);
    MakeBoundSerializer(&channel, SoundScripts::kAll).WriteAttribute(L"c", out);
    std::stringbuf text;
    out.WriteText(text);
    EXPECT_EQ(text.str(), "<e c='atmos'/>");
    std::list<std::string> names = {"a"};
    RV3SznContainer<std::list<std::string>> wrapper(&names);
    EXPECT_EQ(Raised([&] { MakeBoundSerializer(&wrapper).WriteAttribute(L"n", out); }), "Could not serialize");
}

// Positional and named reads of one line: what each takes, where the cursor
// stands after it and in which order the tokens were taken.
TEST_F(scriptBoundTypes, ParameterReadsTakeTheirTokensAndLeaveTheRest) {
    {
        // The option is read first although it stands in the middle; the two positional reads then
        // pass over its tokens and get a and b.
        RV3ParamList params(L"a -x 5 b");
        int x = 0;
        std::wstring first, second;
        EXPECT_TRUE(MakeBoundSerializer(&x).ReadNamedParam(L"-x", params));
        MakeBoundSerializer(&first).ReadParam(params);
        MakeBoundSerializer(&second).ReadParam(params);
        EXPECT_EQ(x, 5);
        EXPECT_EQ(first, L"a");
        EXPECT_EQ(second, L"b");
        EXPECT_EQ(Available(params), "");
        // Giving back all but the first n takings shows the order they were taken in.
        const char* kept[] = {"a -x 5 b", "a -x b", "a b", "b", ""};
        // Runs from 3 down to 0, giving back one more taking each time. The expected texts show
        // the order 5, -x, a, b: the option's value is taken before its name.
        for (std::size_t n = 4; n-- > 0;) {
            params.Restore({0, n});
            EXPECT_EQ(Available(params), kept[n]) << n;
        }
    }
    {
        RV3ParamList params(L"-x 5 a");
        int x = 0;
        MakeBoundSerializer(&x).ReadNamedParam(L"-x", params);
        // Stops the test here if the line is used up, before the current token is asked for.
        ASSERT_FALSE(params.AtEnd());
        EXPECT_EQ(params.CurrentText(), L"a");
    }
    {
        // A single value takes one occurrence, the first, and leaves the second whole. A list
        // bound to the same option would go on to the next one.
        RV3ParamList params(L"-x 1 -x 2");
        int x = 0;
        MakeBoundSerializer(&x).ReadNamedParam(L"-x", params);
        EXPECT_EQ(x, 1);
        EXPECT_EQ(Available(params), "-x 2");
    }
    {
        RV3ParamList params(L"5 -x");
        int x = 0;
        // The option is the last token and has no value after it; the 5 in front does not count as
        // one. The failed read takes nothing, so the line is unchanged for the next read.
        EXPECT_THROW(MakeBoundSerializer(&x).ReadNamedParam(L"-x", params), RV3ExceptionUnexpectedEndOfParams);
        EXPECT_EQ(Available(params), "5 -x");
        // With a default the same lone option is accepted: its name is taken, the value becomes 7
        // and the 5 stays for a positional read.
        EXPECT_TRUE(MakeBoundSerializer(&x, 7).ReadNamedParam(L"-x", params));
        EXPECT_EQ(x, 7);
        EXPECT_EQ(Available(params), "5");
    }
    {
        RV3ParamList params(L"");
        int x = 0;
        MakeBoundSerializer(&x, 4).ReadParam(params);
        EXPECT_EQ(x, 4);
        EXPECT_TRUE(params.AtEnd());
        EXPECT_THROW(MakeBoundSerializer(&x).ReadParam(params), RV3ExceptionUnexpectedEndOfParams);
        PauseType type = KVScriptCommandPause::kPauseAll;
        EXPECT_TRUE(MakeBoundSerializer(&type, KVScriptCommandPause::kPauseUser).ReadNamedParam(L"-t", params));
        EXPECT_EQ(type, KVScriptCommandPause::kPauseUser);
    }
    {
        // A word that looks like an option is a value to a positional read.
        RV3ParamList params(L"-x 5");
        int x = 0;
        // A failed conversion leaves its token available, so the string read below gets the same
        // -x.
        EXPECT_EQ(Raised([&] { MakeBoundSerializer(&x).ReadParam(params); }), "Bad lexical cast.");
        EXPECT_EQ(Available(params), "-x 5");
        std::wstring word;
        MakeBoundSerializer(&word).ReadParam(params);
        EXPECT_EQ(word, L"-x");
    }
    {
        // An option is written unless it is at its default.
        std::wstring line;
        int x = 7;
        MakeBoundSerializer(&x, 7).WriteNamedParam(L"-x", line);
        EXPECT_EQ(line, L"");
        // Appends to the line with a space in front. The value is still 7, but with no default
        // bound it is written.
        MakeBoundSerializer(&x).WriteNamedParam(L"-x", line);
        auto action = KVUnitAction::NoType;
        // The empty text is written as a quoted pair, so the option keeps a value token when the
        // line is read again.
        MakeBoundSerializer(&action, KVUnitAction::Idle).WriteNamedParam(L"-a", line);
        EXPECT_EQ(line, L" -x 7 -a ''");
    }
}

// Positional list reads add to the items, element reads replace them; a
// repeated option takes one item per occurrence and answers false; a point
// list leaves an odd last number.
TEST_F(scriptBoundTypes, ListsAddWhatALineHoldsAndReplaceWhatAnElementHolds) {
    // The list starts with one item to tell adding from replacing: the line adds three, the quoted
    // empty one included, and makes it four.
    std::list<std::string> names = {"a"};
    RV3SznContainer<std::list<std::string>> wrapper(&names);
    RV3ParamList line(L"b '' c");
    MakeBoundSerializer(&wrapper).ReadParam(line);
    EXPECT_EQ(names, (std::list<std::string>{"a", "b", "", "c"}));
    const RV3XMLTree parent = Parent(Element(L"n", new RV3XMLCData(L"x")), Element(L"m"), Element(L"n", new RV3XMLCData(L"y")));
    EXPECT_TRUE(MakeBoundSerializer(&wrapper).ReadElement(L"n", parent));
    EXPECT_EQ(names, (std::list<std::string>{"x", "y"}));
    // The list is emptied even when no child has the name, so false here does not mean that the
    // items were left alone.
    EXPECT_FALSE(MakeBoundSerializer(&wrapper).ReadElement(L"o", parent));
    EXPECT_TRUE(names.empty());

    std::list<RV3Vector> points;
    RV3SznContainer<std::list<RV3Vector>> pointWrapper(&points);
    // Two occurrences are complete and give two points. The third has only one number, so it stays
    // on the line, name included, and no error is raised.
    RV3ParamList options(L"x -move 1 2 y -move 3 4 -move 5");
    EXPECT_FALSE(MakeBoundSerializer(&pointWrapper).ReadNamedParam(L"-move", options));
    EXPECT_EQ(points, (std::list<RV3Vector>{RV3Vector(1, 2), RV3Vector(3, 4)}));
    EXPECT_EQ(Available(options), "x y -move 5");
    ASSERT_FALSE(options.AtEnd());
    EXPECT_EQ(options.CurrentText(), L"x");
    std::wstring written;
    MakeBoundSerializer(&pointWrapper).WriteNamedParam(L"-move", written);
    EXPECT_EQ(written, L" -move 1 2 -move 3 4");

    points.clear();
    // Numbers are taken in pairs: 1 and 2 make a point, and the 3 is left for whatever reads the
    // line next.
    RV3ParamList odd(L"1 2 3");
    MakeBoundSerializer(&pointWrapper).ReadParam(odd);
    EXPECT_EQ(points, (std::list<RV3Vector>{RV3Vector(1, 2)}));
    EXPECT_EQ(Available(odd), "3");

    std::list<DrawFlag> flags;
    RV3SznContainer<std::list<DrawFlag>> flagWrapper(&flags);
    RV3ParamList draw(L"trees units nonsense");
    // Items read before the bad word stay in the list; the error does not undo them. The write
    // below therefore gives trees and units.
    EXPECT_NE(Raised([&] { MakeBoundSerializer(&flagWrapper).ReadParam(draw); }), kNothing);
    EXPECT_EQ(flags, (std::list<DrawFlag>{KVEntityWorldScene::kDrawTrees, KVEntityWorldScene::kDrawUnits}));
    std::wstring flagLine;
    MakeBoundSerializer(&flagWrapper).WriteParam(flagLine);
    EXPECT_EQ(flagLine, L" trees units");
}
