/*
 * Pins down how a tree of config nodes is searched, edited, copied and read as typed values. Many
 * tests parse a scrap of markup, put the root's cursor on a child with Rewind and FindChild, and
 * then read through Scan or a GetChild method, which work on that current child. The cursor is the
 * state to watch: a search goes on after the last match, and a failed one leaves no current child
 * until a rewind. Other tests build nodes in code, to cover what parsing would hide, such as names
 * that are not folded.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "SeededRandom.h"
#include "XntTestSupport.h"
#include "rv3/entities/RV3ConfigBinary.h"
#include "rv3/entities/RV3ConfigNode.h"
#include "rv3/entities/RV3ConfigString.h"
#include "rv3/types/RV3ExpressionNode.h"

namespace {

class RV3ConfigNodeTest : public XntTest {};

// Packs the values into a byte buffer that the node takes over. Count and size are passed
// separately: {5, 7} gives 2 values in 4 bytes.
std::unique_ptr<RV3ConfigBinary> Shorts(RV3App* app, std::vector<int16_t> values) {
    const int32_t bytes = static_cast<int32_t>(values.size() * sizeof(int16_t));
    std::unique_ptr<uint8_t[]> data(new uint8_t[static_cast<std::size_t>(bytes)]);
    std::memcpy(data.get(), values.data(), static_cast<std::size_t>(bytes));
    return std::make_unique<RV3ConfigBinary>(app, "s", 0, static_cast<int32_t>(values.size()), std::move(data), bytes,
                                             RV3ValueShort);
}

TEST_F(RV3ConfigNodeTest, FindChildWalksMatchingChildrenAndStopsAtTheEndUntilRewound) {
    auto root = Markup("<a>1</a><b>2</b><A>3</A><c/>");
    root->Rewind();
    // Parsing stores <A> as "a" and the search folds its argument as well, so the two searches
    // give the first and the third child whatever the case.
    ASSERT_EQ(root->FindChild("A"), 1);
    EXPECT_EQ(Strings(*root->CurrentChild()), std::vector<std::string>{"1"});
    ASSERT_EQ(root->FindChild("a"), 1);
    EXPECT_EQ(Strings(*root->CurrentChild()), std::vector<std::string>{"3"});
    EXPECT_EQ(root->FindChild("a"), 0);
    EXPECT_EQ(root->CurrentChild(), nullptr);
    // A failed search leaves the cursor at the end: nothing is found until a rewind.
    EXPECT_EQ(root->FindChild("b"), 0);
    root->Rewind();
    EXPECT_EQ(root->FindChild("b"), 1);
    // The empty name matches whatever follows.
    EXPECT_EQ(root->FindChild(""), 1);
    EXPECT_EQ(root->CurrentChild()->GetName(), "a");
    // Counting ignores the cursor: it stands on the third child here, yet both matches are
    // counted.
    EXPECT_EQ(root->CountChildren("A"), 2);
}

// A node of many children finds them by name through an index; searches,
// appends, removals and renames in any order find what a walk over the
// children in order finds.
TEST_F(RV3ConfigNodeTest, ANodeOfManyChildrenFindsThemAsAWalkInOrderDoes) {
    // With four names for a hundred or so children, nearly every search has several candidates, so
    // an index that loses the order shows up soon.
    const char* const names[] = {"a", "b", "c", "guielement"};
    SeededRandom random(47);
    RV3ConfigNode root(&app, "root", 0);
    std::vector<RV3ConfigNode*> model;  // the children in order
    RV3ConfigNode* next = nullptr;      // where the model's search goes on; null at the end
    // Gives a child's position in the model. Null gives the size, so a walk that starts there
    // finds nothing, just as a search at the end does.
    const auto place = [&](const RV3ConfigNode* child) {
        return child ? static_cast<std::size_t>(std::find(model.begin(), model.end(), child) - model.begin())
                     : model.size();
    };
    const auto add = [&] {
        auto child = std::make_unique<RV3ConfigNode>(&app, names[random.Below(4)], 0);
        // The pointer is noted before the move, which leaves the local unique_ptr empty.
        model.push_back(child.get());
        root.AddChild(std::move(child));
    };
    for (int i = 0; i < 100; ++i) add();
    root.Rewind();
    next = model.front();
    for (int step = 0; step < 3000; ++step) {
        SCOPED_TRACE(step);
        // 0 rewinds, 1 appends, 2 removes the current child, 3 renames a random one and 4 to 9
        // search. When 2 has no current child or 3 has no children, the step falls through to a
        // search.
        const unsigned what = random.Below(10);
        if (what == 0) {
            root.Rewind();
            next = model.empty() ? nullptr : model.front();
        } else if (what == 1) {
            // The model's next stays as it is: if it is already null, the appended child cannot be
            // found until a rewind.
            add();
        } else if (what == 2 && root.CurrentChild()) {
            const std::size_t at = place(root.CurrentChild());
            ASSERT_LT(at, model.size());
            next = at + 1 < model.size() ? model[at + 1] : nullptr;
            // The pointer has to leave the model first, because the result of TakeCurrentChild is
            // discarded and the child dies with it.
            model.erase(model.begin() + static_cast<std::ptrdiff_t>(at));
            root.TakeCurrentChild();
        } else if (what == 3 && !model.empty()) {
            // The child may lie before, at or after the cursor; later searches must go by its new
            // name without the cursor moving.
            model[random.Below(static_cast<unsigned>(model.size()))]->SetName(names[random.Below(4)]);
        } else {
            const std::string name = names[random.Below(4)];
            std::size_t found = place(next);
            while (found < model.size() && model[found]->GetName() != name) ++found;
            ASSERT_EQ(root.FindChild(name), found < model.size() ? 1 : 0) << name;
            EXPECT_EQ(root.CurrentChild(), found < model.size() ? model[found] : nullptr);
            // Recorded at the time of the match, so finding the last child sets null even if
            // another is appended before the next search.
            next = found + 1 < model.size() ? model[found + 1] : nullptr;
        }
    }
}

TEST_F(RV3ConfigNodeTest, NamesMadeInCodeAreNotFoldedSoLowerCaseSearchesMissThem) {
    RV3ConfigNode root(&app, "root", 0);
    root.AddChild(std::make_unique<RV3ConfigNode>(&app, "Foo", 0));
    auto read = Markup("<FOO/>");
    root.Rewind();
    // The search looks for "foo" and compares it exactly with the stored "Foo". CountChildren
    // compares without regard to case, so it still counts that child.
    EXPECT_EQ(root.FindChild("Foo"), 0);
    read->Rewind();
    EXPECT_EQ(read->FindChild("Foo"), 1);
    EXPECT_EQ(root.CountChildren("foo"), 1);
}

TEST_F(RV3ConfigNodeTest, TakeCurrentChildHandsOverTheChildAndMovesToTheNextOne) {
    auto root = Markup("<a/><b/><c/>");
    root->Rewind();
    root->FindChild("b");
    std::unique_ptr<RV3ConfigNode> taken = root->TakeCurrentChild();
    ASSERT_TRUE(taken);
    EXPECT_EQ(taken->GetName(), "b");
    EXPECT_EQ(taken->GetParent(), nullptr);
    EXPECT_EQ(root->CurrentChild()->GetName(), "c");
    // After a removal the cursor stands on c but no search has returned it yet, so the next search
    // gives c instead of passing over it.
    EXPECT_EQ(root->FindChild(""), 1);
    EXPECT_EQ(root->CurrentChild()->GetName(), "c");
    EXPECT_EQ(root->Children().size(), 2u);
    EXPECT_EQ(root->FindChild(""), 0);
    // The failed search left no current child, so there is nothing to hand over.
    EXPECT_EQ(root->TakeCurrentChild(), nullptr);
}

TEST_F(RV3ConfigNodeTest, AssignCopiesStructureButNoValuesAndCloneCopiesEverything) {
    auto root = Markup("<e id=\"9\" type=\"int\">5<s>x, y</s><n type=\"short\" numvals=\"2\">5,7</n></e>");
    root->Rewind();
    root->FindChild("e");
    const RV3ConfigNode& e = *root->CurrentChild();

    RV3ConfigString target(&app, "old", 0, "kept");
    target.AddChild(std::make_unique<RV3ConfigNode>(&app, "gone", 0));
    // Name, attributes and children are replaced, so "gone" disappears, and the cursor is reset.
    // The target's own string value is not touched.
    target.Assign(e);
    EXPECT_EQ(target.GetName(), "e");
    EXPECT_EQ(target.GetAttribute("ID"), "9");
    EXPECT_EQ(Strings(target), std::vector<std::string>{"kept"});
    ASSERT_EQ(target.Children().size(), 2u);
    EXPECT_EQ(target.Children().front()->GetName(), "s");
    EXPECT_EQ(target.Children().front()->GetParent(), &target);
    EXPECT_EQ(target.CurrentChild(), nullptr);

    std::unique_ptr<RV3ConfigNode> copy = e.Clone();
    // The copy has the class of the source, not the base class: type="int" made e a binary node,
    // and its value goes along.
    EXPECT_NE(dynamic_cast<RV3ConfigBinary*>(copy.get()), nullptr);
    EXPECT_EQ(copy->GetValueType(), RV3ValueInt);
    const RV3ConfigNode& n = *copy->Children().back();
    int16_t values[2] = {};
    ASSERT_EQ(n.GetValues(values, RV3ValueShort, 2, 2), 1);
    EXPECT_EQ(values[0], 5);
    EXPECT_EQ(values[1], 7);

    // Assigning a node from its own subtree must not destroy the source first.
    RV3ConfigNode& self = *root->CurrentChild();
    self.Assign(*self.Children().front());
    EXPECT_EQ(self.GetName(), "s");
}

TEST_F(RV3ConfigNodeTest, GetValuesFollowsTheRulesOfEachNodeClass) {
    auto root = Markup(
        "<list type=\"stringlist\">1, 2.5, x</list>"
        "<ints type=\"int\" numvals=\"3\">4,5,6</ints>");
    RV3ConfigNode& list = *Child(*root, "list");
    int32_t ints[3] = {-1, -1, -1};
    // A string list converts each text on reading: "2.5" is cut to 2, and "x" gives 0 without
    // making the call fail.
    EXPECT_EQ(list.GetValues(ints, RV3ValueInt, 4, 3), 1);
    EXPECT_EQ(ints[0], 1);
    EXPECT_EQ(ints[1], 2);
    EXPECT_EQ(ints[2], 0);
    EXPECT_EQ(list.GetValues(ints, RV3ValueInt, 4, 4), 0);
    std::string texts[2];
    EXPECT_EQ(list.GetValues(texts, RV3ValueString, 4, 2), 1);
    EXPECT_EQ(texts[1], "2.5");

    RV3ConfigNode& binary = *Child(*root, "ints");
    int32_t copied[3] = {};
    EXPECT_EQ(binary.GetValues(copied, RV3ValueInt, 4, 3), 1);
    EXPECT_EQ(copied[2], 6);
    float wrongKind[3] = {};
    // A binary node does not convert here: another value type is refused, even one of the same
    // size.
    EXPECT_EQ(binary.GetValues(wrongKind, RV3ValueFloat, 4, 3), 0);
    int32_t clipped[4] = {0, 0, 0, 77};
    // Asking a binary node for 4 of its 3 values succeeds, where the string list above refused the
    // same request. The return value therefore does not tell that the whole array was filled.
    EXPECT_EQ(binary.GetValues(clipped, RV3ValueInt, 4, 4), 1);
    EXPECT_EQ(clipped[3], 77);  // only the node's bytes are copied

    // A plain node reads one value from each child; a string node without
    // values (an element holding only elements) does not.
    auto plain = Markup("<a type=\"int\">7</a><b>8</b><c type=\"float\">9.5</c>");
    float fromChildren[3] = {};
    EXPECT_EQ(plain->GetValues(fromChildren, RV3ValueFloat, 4, 3), 1);
    EXPECT_FLOAT_EQ(fromChildren[0], 7.0f);
    EXPECT_FLOAT_EQ(fromChildren[1], 8.0f);
    EXPECT_FLOAT_EQ(fromChildren[2], 9.5f);
    // The children must fit the number asked for: one value from three children is refused instead
    // of being cut short.
    EXPECT_EQ(plain->GetValues(fromChildren, RV3ValueFloat, 4, 1), 0);
    // A single child without a value makes the whole read fail.
    EXPECT_EQ(Markup("<a type=\"int\">1</a><b/>")->GetValues(ints, RV3ValueInt, 4, 2), 0);
    auto holder = Markup("<h><a>1</a><b>2</b></h>");
    EXPECT_EQ(Child(*holder, "h")->GetValues(ints, RV3ValueInt, 4, 2), 0);
}

TEST_F(RV3ConfigNodeTest, GetValueAtReadsOneElementOfTheValueType) {
    auto shorts = Shorts(&app, {5, 7});
    int32_t value = 0;
    // Unlike GetValues, this converts the one element it reads, so a short can be fetched as an
    // int or as text. The index starts at 0, which makes 2 the first one past the end.
    EXPECT_EQ(shorts->GetValueAt(1, &value, RV3ValueInt, 4), 1);
    EXPECT_EQ(value, 7);
    EXPECT_EQ(shorts->GetValueAt(2, &value, RV3ValueInt, 4), 0);
    std::string text;
    EXPECT_EQ(shorts->GetValueAt(0, &text, RV3ValueString, 4), 1);
    EXPECT_EQ(text, "5");

    RV3ConfigString strings(&app, "s", 0, "a");
    strings.AddValue("b");
    EXPECT_EQ(strings.GetValueAt(1, &text, RV3ValueString, 4), 1);
    EXPECT_EQ(text, "b");
    EXPECT_EQ(strings.GetValueAt(2, &text, RV3ValueString, 4), 0);
}

TEST_F(RV3ConfigNodeTest, ScanReadsValuesOrChildrenOfTheCurrentChild) {
    auto root = Markup(
        "<pair type=\"stringlist\">1, 2</pair>"
        "<parts><x>3</x><y>4.5</y><z>true</z><w>wide</w></parts>"
        "<count type=\"int\">9</count>");
    int32_t a = 0;
    int32_t b = 0;
    root->Rewind();
    root->FindChild("pair");
    // The current child holds values of its own, so the conversions take those; "parts" below has
    // only elements, so there each conversion takes a child.
    EXPECT_EQ(root->Scan("%d %d", &a, &b), 1);
    EXPECT_EQ(a, 1);
    EXPECT_EQ(b, 2);

    root->FindChild("parts");
    float f = 0.0f;
    bool flag = false;
    std::wstring wide;
    // Every conversion takes the next child, an unknown letter too.
    EXPECT_EQ(root->Scan("%D %q %b %8", &a, &flag, &wide), 1);
    EXPECT_EQ(a, 3);
    EXPECT_TRUE(flag);
    EXPECT_EQ(wide, L"wide");
    std::string text;
    // Five conversions meet four children. The first four outputs are written before the call
    // gives 0, so a failed Scan may still have changed its arguments.
    EXPECT_EQ(root->Scan("%d %f %b %s %d", &a, &f, &flag, &text, &b), 0);
    EXPECT_EQ(text, "wide");
    EXPECT_FLOAT_EQ(f, 4.5f);

    root->FindChild("count");
    EXPECT_EQ(root->Scan("%f", &f), 1);
    EXPECT_FLOAT_EQ(f, 9.0f);  // one element converted from the node's value type
    EXPECT_EQ(root->Scan(""), 1);
    // The node has one value for two conversions and the result is still 1, so just the first
    // output is checked. The lone % at the end asks for no argument.
    EXPECT_EQ(root->Scan("%d %d%", &a, &b), 1);
    EXPECT_EQ(a, 9);

    root->FindChild("nothing");
    EXPECT_EQ(root->Scan("%d", &a), 0);
}

TEST_F(RV3ConfigNodeTest, ScanRefusesArgumentsThatDoNotFitTheFormat) {
    auto root = Markup("<v>1</v>");
    root->Rewind();
    root->FindChild("v");
    float f = 0.0f;
    int32_t i = 0;
    // A wrong argument type or a missing argument is a mistake in the call and throws, whereas
    // missing data just gives 0.
    EXPECT_THROW(root->Scan("%d", &f), RV3Exception);
    EXPECT_THROW(root->Scan("%d %d", &i), RV3Exception);
}

TEST_F(RV3ConfigNodeTest, ScanAndGetChildExpressionsCompileExpressions) {
    auto root = Markup(
        "<one>2 3 +</one>"
        "<two type=\"stringlist\">1 2 +, 10</two>"
        "<nested><a>4</a><b>5 5 *</b></nested>");
    root->Rewind();
    root->FindChild("one");
    std::unique_ptr<RV3ExpressionNode> expression;
    // Expressions are written in postfix order, so "2 3 +" is 5. The caller's unique_ptr owns the
    // compiled tree.
    ASSERT_EQ(root->Scan("%e", &expression), 1);
    ASSERT_TRUE(expression);
    EXPECT_FLOAT_EQ(expression->Evaluate(nullptr, nullptr), 5.0f);

    std::unique_ptr<RV3ExpressionNode> out[2];
    root->FindChild("two");
    // The comma separates the expressions: "1 2 +" gives 3 and "10" stands alone. A count that
    // does not match throws, as the next call shows, instead of giving 0.
    ASSERT_EQ(root->GetChildExpressions(out, 2), 1);
    EXPECT_FLOAT_EQ(out[0]->Evaluate(nullptr, nullptr), 3.0f);
    EXPECT_FLOAT_EQ(out[1]->Evaluate(nullptr, nullptr), 10.0f);
    try {
        std::unique_ptr<RV3ExpressionNode> three[3];
        root->GetChildExpressions(three, 3);
        FAIL() << "expected an exception";
    } catch (const RV3Exception& error) {
        EXPECT_STREQ(error.what(), "Expected 3 expressions, found 2.");
    }

    root->FindChild("nested");
    // Without values of its own, the node gives one expression per child. The trees already in out
    // are released as the new ones are assigned.
    ASSERT_EQ(root->GetChildExpressions(out, 2), 1);
    EXPECT_FLOAT_EQ(out[1]->Evaluate(nullptr, nullptr), 25.0f);
    std::unique_ptr<RV3ExpressionNode> three[3];
    EXPECT_THROW(root->GetChildExpressions(three, 3), RV3Exception);
}

TEST_F(RV3ConfigNodeTest, GetChildColorReadsHexTextOrFloatsOverWhite) {
    auto root = Markup(
        "<hex>#ff0000</hex>"
        "<spaced>0.5 0.5</spaced>"
        "<list type=\"stringlist\">0.25, 0.5</list>"
        "<short type=\"float\" numvals=\"2\">0.1, 0.2</short>");
    struct Case {
        const char* child;
        float expected[4];
    } cases[] = {
        {"hex", {1.0f, 0.0f, 0.0f, 1.0f}},
        {"spaced", {0.5f, 1.0f, 1.0f, 1.0f}},  // one string, read as 0.5
        {"list", {0.25f, 0.5f, 1.0f, 1.0f}},
        {"short", {0.1f, 0.2f, 1.0f, 1.0f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.child);
        root->Rewind();
        ASSERT_EQ(root->FindChild(c.child), 1);
        // Starting from -1 shows that all four components are written: those the text does not
        // give come out as 1, so two floats leave blue and alpha at 1.
        float colour[4] = {-1, -1, -1, -1};
        EXPECT_EQ(root->GetChildColor(colour), 1);
        for (int i = 0; i < 4; ++i) EXPECT_FLOAT_EQ(colour[i], c.expected[i]);
    }
    root->FindChild("none");
    float colour[4] = {};
    EXPECT_EQ(root->GetChildColor(colour), 0);
}

TEST_F(RV3ConfigNodeTest, GetChildEntityTypeReadsNamesOrDefinesAnInlineType) {
    auto root = Markup(
        "<named type=\"stringlist\">mesh, tree</named>"
        "<pair><class>mesh</class><type>rock</type></pair>"
        "<inline><class>mesh</class><scale type=\"float\">2</scale></inline>"
        "<half>mesh</half>");
    RV3EntityTypeKey key;
    root->Rewind();
    root->FindChild("named");
    ASSERT_EQ(root->GetChildEntityType(key), 1);
    EXPECT_EQ(key.className, "mesh");
    EXPECT_EQ(key.typeName, "tree");

    root->FindChild("pair");
    ASSERT_EQ(root->GetChildEntityType(key), 1);
    EXPECT_EQ(key.typeName, "rock");
    // Both forms so far only name a type, so nothing has been handed to the entity manager.
    EXPECT_TRUE(entities.loaded.empty());

    root->FindChild("inline");
    // This element has a class but no type name, so it is taken as a definition: it is loaded as
    // an anonymous type, and the key gets the generated name.
    ASSERT_EQ(root->GetChildEntityType(key), 1);
    EXPECT_EQ(key.className, "mesh");
    EXPECT_EQ(key.typeName, "anonymous1");
    ASSERT_EQ(entities.loaded.size(), 1u);
    EXPECT_TRUE(entities.loaded[0].anonymous);

    root->FindChild("half");
    EXPECT_EQ(root->GetChildEntityType(key), 0);
    // One value is not enough for a class and a type; the refused call leaves the key from the
    // previous one as it was.
    EXPECT_EQ(key.typeName, "anonymous1");
}

TEST_F(RV3ConfigNodeTest, TypedChildGettersReadTheCurrentChild) {
    auto root = Markup(
        "<i type=\"int\" numvals=\"2\">-1, 0x20</i>"
        "<u type=\"uint\">4294967295</u>"
        "<s type=\"stringlist\">3, 4</s>");
    int32_t ints[2] = {};
    EXPECT_EQ(root->GetChildInts(ints, 2), 0);  // no current child yet
    root->Rewind();
    root->FindChild("i");
    EXPECT_EQ(root->GetChildInts(ints, 2), 1);
    EXPECT_EQ(ints[1], 32);
    root->FindChild("u");
    // 4294967295 is the largest 32-bit unsigned value, so a detour through a signed int would not
    // keep it.
    uint32_t u = 0;
    EXPECT_EQ(root->GetChildUInts(&u, 1), 1);
    EXPECT_EQ(u, 4294967295u);
    root->FindChild("s");
    int16_t shorts[2] = {};
    float floats[2] = {};
    // The string list is converted anew on each call, so the same texts can be read as shorts and
    // then as floats.
    EXPECT_EQ(root->GetChildShorts(shorts, 2), 1);
    EXPECT_EQ(root->GetChildFloats(floats, 2), 1);
    EXPECT_EQ(shorts[1], 4);
    EXPECT_FLOAT_EQ(floats[0], 3.0f);
}

TEST_F(RV3ConfigNodeTest, AttributesAreFoundIgnoringCaseOrByKeyId) {
    auto root = Markup("<e Name=\"a\" name=\"b\" id=\"0x1F\" id=\"2\"/>");
    RV3ConfigNode& e = *Child(*root, "e");
    // Attributes that differ only in case are both kept. The lookup by name gives the first of
    // them, while the lookup by key id below gives "b".
    EXPECT_EQ(e.GetAttribute("NAME"), "a");
    EXPECT_EQ(e.GetAttributeById(kRV3KeyName), "b");
    EXPECT_EQ(e.GetAttribute("missing"), "");
    int32_t id = 0;
    EXPECT_EQ(e.GetAttributeAsData("ID", &id, RV3ValueInt), 1);
    // The first id counts, not the second, and its hexadecimal text 0x1F is read as 31.
    EXPECT_EQ(id, 31);
    EXPECT_EQ(e.GetAttributeAsData("missing", &id, RV3ValueInt), 0);
    EXPECT_EQ(e.Attributes().size(), 4u);
}

TEST_F(RV3ConfigNodeTest, AdoptCurrentChildTakesTheChildsPlace) {
    auto root = Markup("<x/><entity id=\"3\"><class>unit</class><type>a</type></entity><y/>");
    root->AddAttribute({0, "own", "1"});
    root->Rewind();
    root->FindChild("entity");
    // The root takes over the child's name and children, which drops the siblings x and y. The
    // child's attributes are added after the root's own.
    EXPECT_EQ(root->AdoptCurrentChild(), 1);
    EXPECT_EQ(root->GetName(), "entity");
    ASSERT_EQ(root->Children().size(), 2u);
    EXPECT_EQ(root->Children().front()->GetName(), "class");
    EXPECT_EQ(root->Children().front()->GetParent(), root.get());
    ASSERT_EQ(root->Attributes().size(), 2u);
    EXPECT_EQ(root->Attributes()[0].name, "own");
    EXPECT_EQ(root->Attributes()[1].name, "id");
    EXPECT_EQ(root->CurrentChild(), nullptr);
    // Adoption resets the cursor, so a second call has no current child to take and gives 0.
    EXPECT_EQ(root->AdoptCurrentChild(), 0);
}

}  // namespace
