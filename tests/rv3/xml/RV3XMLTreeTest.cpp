/*
 * Checks the contract of RV3XMLTree on small trees built in memory: comparison, ownership, parent
 * links, lookup, renaming and the round trips through text and binary form. Nodes are made with
 * new and handed to a tree, which then deletes them; the raw pointers kept beside it serve to
 * check identity and stay valid only while the owner keeps the node. Expected shapes are mostly
 * compared as the compact text of the whole tree. Tests share no trees, so each can run alone.
 */
#include "rv3/xml/RV3XMLTree.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "XMLTestSupport.h"
#include "rv3/xml/RV3XMLAttribute.h"
#include "rv3/xml/RV3XMLBasicType.h"
#include "rv3/xml/RV3XMLCData.h"
#include "rv3/xml/RV3XMLListType.h"

namespace {

// A deep copy on the heap, so that a test can choose when the copy is freed.
std::unique_ptr<RV3XMLTree> Tree(const RV3XMLTree& tree) { return std::make_unique<RV3XMLTree>(tree); }

TEST(RV3XMLTreeTest, EqualityComparesStructureNotIdentity) {
    struct Case {
        const char* what;
        // Factories rather than finished nodes: each call builds a new graph, so equality can't
        // come from a shared pointer, and the loop takes ownership of the result.
        std::function<RV3XMLElement*()> a;
        std::function<RV3XMLElement*()> b;
        bool equal;
    };
    const std::vector<Case> cases = {
        {"attributes set in different orders",
         [] { return new RV3XMLTree(L"t", new RV3XMLAttribute(L"x", new RV3XMLInt(1)),
                                    new RV3XMLAttribute(L"y", new RV3XMLCData(L"2"))); },
         [] { return new RV3XMLTree(L"t", new RV3XMLAttribute(L"y", new RV3XMLCData(L"2")),
                                    new RV3XMLAttribute(L"x", new RV3XMLInt(1))); },
         true},
        {"same children in different orders",
         [] { return new RV3XMLTree(L"t", new RV3XMLTree(L"a"), new RV3XMLTree(L"b")); },
         [] { return new RV3XMLTree(L"t", new RV3XMLTree(L"b"), new RV3XMLTree(L"a")); }, false},
        {"names differ in case", [] { return new RV3XMLTree(L"t"); }, [] { return new RV3XMLTree(L"T"); }, false},
        {"attribute values of different classes",
         [] { return new RV3XMLTree(L"t", new RV3XMLAttribute(L"x", new RV3XMLInt(7))); },
         [] { return new RV3XMLTree(L"t", new RV3XMLAttribute(L"x", new RV3XMLCData(L"7"))); }, false},
        {"difference deep inside",
         [] { return new RV3XMLTree(L"t", new RV3XMLTree(L"a", new RV3XMLTree(L"b", new RV3XMLCData(L"x")))); },
         [] { return new RV3XMLTree(L"t", new RV3XMLTree(L"a", new RV3XMLTree(L"b", new RV3XMLCData(L"y")))); },
         false},
        {"tree against data node", [] { return new RV3XMLTree(L"5"); }, [] { return new RV3XMLCData(L"5"); },
         false},
        {"int against long", [] { return new RV3XMLInt(5); }, [] { return new RV3XMLLong(5); }, false},
        {"int against text", [] { return new RV3XMLInt(5); }, [] { return new RV3XMLCData(L"5"); }, false},
        {"attribute carriers", [] { return new RV3XMLAttribute(L"n", new RV3XMLInt(5)); },
         [] { return new RV3XMLAttribute(L"n", new RV3XMLInt(5)); }, true},
        {"attribute carriers with other names", [] { return new RV3XMLAttribute(L"n", new RV3XMLInt(5)); },
         [] { return new RV3XMLAttribute(L"m", new RV3XMLInt(5)); }, false},
    };
    for (const Case& c : cases) {
        std::unique_ptr<RV3XMLElement> a(c.a()), b(c.b());
        EXPECT_EQ(a->IsEqual(*b), c.equal) << c.what;
        // IsEqual is asked from both sides because the operands may be of different classes, as
        // with an int against a long, and the answer must not depend on which one is asked.
        EXPECT_EQ(b->IsEqual(*a), c.equal) << c.what << " (reversed)";
        EXPECT_EQ(a->IsNotEqual(*b), !c.equal) << c.what;
        std::unique_ptr<RV3XMLElement> copy(a->Clone());
        EXPECT_TRUE(copy->IsEqual(*a)) << c.what << ": a clone equals its source";
    }
}

// Emptiness counts child nodes only. Attributes don't count, a data node is empty whatever its
// value, and a text child without characters still makes its tree non-empty.
TEST(RV3XMLTreeTest, IsEmptyOnlyForTreesWithoutChildren) {
    RV3XMLTree attributesOnly(L"t", new RV3XMLAttribute(L"a", new RV3XMLInt(1)));
    EXPECT_TRUE(attributesOnly.IsEmpty());
    EXPECT_TRUE(RV3XMLCData(L"some text").IsEmpty());
    EXPECT_TRUE(RV3XMLInt(3).IsEmpty());
    RV3XMLTree withText(L"t", new RV3XMLCData(L""));
    EXPECT_FALSE(withText.IsEmpty());
}

TEST(RV3XMLTreeTest, ConstructorAdoptsChildrenAndAttributeValues) {
    RV3XMLCData* text = new RV3XMLCData(L"hello");
    RV3XMLTree* child = new RV3XMLTree(L"child");
    // The arguments are sorted by kind: six of them give two children, in argument order, and two
    // attributes. The null pointer is skipped, and the second "k" takes the place of the first,
    // whose value 1 must be released.
    RV3XMLTree tree(L"root", new RV3XMLAttribute(L"k", new RV3XMLInt(1)), text, nullptr, child,
                    new RV3XMLAttribute(L"k", new RV3XMLInt(2)), new RV3XMLAttribute(L"j", new RV3XMLCData(L"x")));
    EXPECT_EQ(tree.GetName(), L"root");
    ASSERT_EQ(tree.GetChildren().size(), 2u);
    EXPECT_EQ(tree.GetChildren().front(), text);
    EXPECT_EQ(tree.GetChildren().back(), child);
    EXPECT_EQ(text->GetParent(), &tree);
    EXPECT_EQ(child->GetParent(), &tree);
    ASSERT_EQ(tree.GetAttributes().size(), 2u);
    EXPECT_EQ(tree.FindAttribute(L"k")->GetInt(), 2) << "a later attribute of the same name replaces the earlier";
    EXPECT_EQ(tree.FindAttribute(L"j")->GetString().Get(), L"x");
}

TEST(RV3XMLTreeTest, FindChildIsPreOrderAndSkipsDataNodes) {
    // root: text, a(x: match "m" #1 deep), b "m" #2, text
    RV3XMLTree* deep = new RV3XMLTree(L"m", new RV3XMLAttribute(L"n", new RV3XMLInt(1)));
    // Both trees named "m" carry a different "n" only to tell them apart when reading; the checks
    // compare pointers. The text nodes holding "m" are decoys, since a search that looked at data
    // nodes would stop at the first of them.
    RV3XMLTree* later = new RV3XMLTree(L"m", new RV3XMLAttribute(L"n", new RV3XMLInt(2)));
    RV3XMLTree root(L"root", new RV3XMLCData(L"m"), new RV3XMLTree(L"a", new RV3XMLCData(L"m"), new RV3XMLTree(L"x", deep)),
                    later, new RV3XMLCData(L"tail"));
    EXPECT_EQ(root.FindChild(L"m", false), later) << "only direct children without the flag";
    // The order visited is a, x, deep, later: the whole subtree of "a" is searched before its
    // sibling, so a level-by-level search would fail here.
    EXPECT_EQ(root.FindChild(L"m", true), deep) << "a grandchild comes before a later sibling";
    EXPECT_EQ(root.FindChild(L"x", true)->GetName(), L"x");
    EXPECT_EQ(root.FindChild(L"root", true), nullptr) << "the tree itself is not a child";
    EXPECT_EQ(root.FindChild(L"M", true), nullptr);
}

// The id is compared as the text of its value, so an int 7 and the text "7" both match L"7", while
// "07" is a different id although it is the same number.
TEST(RV3XMLTreeTest, FindChildByIdComparesTheIdText) {
    RV3XMLTree* byInt = new RV3XMLTree(L"int", new RV3XMLAttribute(L"id", new RV3XMLInt(7)));
    RV3XMLTree* byText = new RV3XMLTree(L"text", new RV3XMLAttribute(L"id", new RV3XMLCData(L"7")));
    RV3XMLTree* padded = new RV3XMLTree(L"padded", new RV3XMLAttribute(L"id", new RV3XMLCData(L"07")));
    RV3XMLTree* inner = new RV3XMLTree(L"inner", new RV3XMLAttribute(L"id", new RV3XMLCData(L"9")));

    // Two direct children match "7" and the first in document order wins. The id "9" sits one
    // level down under "wrap", so only the search with the flag reaches it.
    RV3XMLTree intFirst(L"r", new RV3XMLTree(L"wrap", inner), byInt, byText);
    EXPECT_EQ(intFirst.FindChildById(L"7", false), byInt);
    EXPECT_EQ(intFirst.FindChildById(L"9", false), nullptr);
    EXPECT_EQ(intFirst.FindChildById(L"9", true), inner);

    // byText already belongs to intFirst, so a clone goes in here; adding the same node to two
    // trees would delete it twice. The result is therefore checked by name and not by pointer.
    RV3XMLTree textOnly(L"r", padded, byText->Clone());
    EXPECT_EQ(textOnly.FindChildById(L"7", true)->GetName(), L"text");
    EXPECT_EQ(textOnly.FindChildById(L"07", true), padded);

    // A matching child is the answer even when its descendants match too.
    RV3XMLTree* outer = new RV3XMLTree(L"outer", new RV3XMLAttribute(L"id", new RV3XMLCData(L"5")),
                                       new RV3XMLTree(L"nested", new RV3XMLAttribute(L"id", new RV3XMLCData(L"5"))));
    RV3XMLTree nested(L"r", outer);
    EXPECT_EQ(nested.FindChildById(L"5", true), outer);
}

TEST(RV3XMLTreeTest, AddChildUnderIdAppendsAMovedCopyWithoutParent) {
    RV3XMLTree* slot = new RV3XMLTree(L"slot", new RV3XMLAttribute(L"id", new RV3XMLCData(L"s")));
    RV3XMLTree root(L"r", new RV3XMLTree(L"wrap", slot));
    RV3XMLTree element(L"label", new RV3XMLCData(L"hi"));

    // A failed lookup must leave the element as it was: the next call passes the same one and
    // still has to find its name and text in place.
    root.AddChildUnderId(element, L"s", false);
    EXPECT_TRUE(slot->GetChildren().empty()) << "not found without the flag";

    // The first call moves the element's content under the slot, and the second, chained on the
    // returned tree, finds no such id and adds nothing. The slot therefore ends with one child,
    // not two.
    root.AddChildUnderId(element, L"s", true).AddChildUnderId(element, L"missing", true);
    ASSERT_EQ(slot->GetChildren().size(), 1u);
    const RV3XMLElement* added = slot->GetChildren().front();
    EXPECT_TRUE(added->IsEqual(RV3XMLTree(L"label", new RV3XMLCData(L"hi"))));
    // Unlike children given to the constructor, a node added this way has no parent link, so code
    // can't climb from it to the slot.
    EXPECT_EQ(added->GetParent(), nullptr);
    EXPECT_TRUE(element.GetName().empty() && element.GetChildren().empty()) << "the tree was moved out";

    RV3XMLCData text(L"kept");
    root.AddChildUnderId(text, L"s", true);
    EXPECT_EQ(text.text, L"kept") << "data nodes are copied";
    EXPECT_EQ(slot->GetChildren().size(), 2u);
}

TEST(RV3XMLTreeTest, SetAttributeOwnsValuesAndKeepsTheSameNode) {
    RV3XMLTree tree(L"t");
    RV3XMLInt* value = new RV3XMLInt(1);
    const auto first = tree.SetAttribute(L"a", value);
    // Setting the pointer already stored is the edge case: deleting the old value before storing
    // the new one would leave the attribute pointing at freed memory.
    const auto again = tree.SetAttribute(L"a", value);  // must neither delete nor replace
    EXPECT_EQ(first, again);
    EXPECT_EQ(tree.FindAttribute(L"a"), value);
    EXPECT_EQ(value->value, 1);
    // The tree frees the node behind "value" here, so that pointer must not be read below this
    // line.
    tree.SetAttribute(L"a", new RV3XMLInt(2));  // the old value is deleted (LeakSanitizer watches)
    EXPECT_EQ(tree.FindAttribute(L"a")->GetInt(), 2);
    // A missing name gives the end position of the attributes, which must be compared before it is
    // dereferenced.
    EXPECT_EQ(tree.FindAttributeEntry(L"b"), tree.GetAttributes().end());
    EXPECT_EQ(tree.FindAttributeEntry(L"a")->first.Get(), L"a");
}

TEST(RV3XMLTreeTest, CopyAndMoveKeepTheDocumentedParentLinks) {
    RV3XMLTree source(L"s", new RV3XMLAttribute(L"a", new RV3XMLCData(L"1")), new RV3XMLTree(L"c", new RV3XMLInt(3)));
    // An independent copy taken before any change, as the reference for the self-assignment checks
    // and for the moved tree after the source is emptied.
    const RV3XMLTree snapshot(source);

    source.Assign(source);
    source.MoveFrom(source);
    EXPECT_TRUE(source.IsEqual(snapshot)) << "self assignment and self move change nothing";

    RV3XMLTree copy;
    copy.Assign(source);
    EXPECT_TRUE(copy.IsEqual(source));
    EXPECT_EQ(copy.GetChildren().front()->GetParent(), nullptr) << "assigned copies are pushed without a parent";

    // Fetched before the move because the source's child list is empty afterwards. The node itself
    // survives, now owned by the moved tree, so the pointer stays usable.
    RV3XMLElement* child = source.GetChildren().front();
    std::unique_ptr<RV3XMLElement> moved(source.CloneMove());
    EXPECT_TRUE(moved->IsEqual(snapshot));
    EXPECT_TRUE(source.GetName().empty() && source.GetChildren().empty() && source.GetAttributes().empty());
    // CloneMove passes on the child nodes without visiting them, so their parent is still the
    // emptied source. Code that climbs from a moved child arrives there, not at the new owner.
    EXPECT_EQ(child->GetParent(), &source) << "moved children keep their parent link";
    EXPECT_EQ(moved->GetParent(), nullptr);
}

TEST(RV3XMLTreeTest, EraseChildHandsTheChildBack) {
    RV3XMLTree tree(L"t", new RV3XMLCData(L"a"), new RV3XMLCData(L"b"));
    auto position = tree.GetChildren().begin();
    // EraseChild unlinks the node without deleting it, so the caller must own it; here the pointer
    // takes it over beforehand, while the position can still be read.
    std::unique_ptr<RV3XMLElement> removed(*position);
    const auto after = tree.EraseChild(position);
    EXPECT_EQ(after, tree.GetChildren().begin());
    // The erased child keeps its old parent link, so a non-null parent doesn't prove that a node
    // is still in the list.
    EXPECT_EQ(removed->GetParent(), &tree);
    // Erasing at the end position is allowed and removes nothing, which leaves "b" as the one
    // child.
    EXPECT_EQ(tree.EraseChild(tree.GetChildren().end()), tree.GetChildren().end());
    EXPECT_EQ(tree.GetChildren().size(), 1u);

    RV3XMLCData* inserted = new RV3XMLCData(L"first");
    tree.InsertChild(tree.GetChildren().begin(), inserted);
    EXPECT_EQ(tree.GetChildren().front(), inserted);
    EXPECT_EQ(inserted->GetParent(), &tree);

    // ClearChildList forgets the children without deleting them. They are collected here first,
    // since after the call nothing else would point to them and they would leak.
    std::vector<std::unique_ptr<RV3XMLElement>> released(tree.GetChildren().begin(), tree.GetChildren().end());
    tree.ClearChildList();
    EXPECT_TRUE(tree.IsEmpty());
}

// Clearing a name leaves the element and its content in place, so it is written as "<>" and its
// children stay where they were.
TEST(RV3XMLTreeTest, ClearNamesEmptiesMatchingChildTrees) {
    auto make = [] {
        return RV3XMLTree(L"page", new RV3XMLTree(L"a", new RV3XMLTree(L"b", new RV3XMLTree(L"a"))),
                          new RV3XMLTree(L"p", new RV3XMLTree(L"a")));
    };
    const std::set<std::wstring> names{L"a", L"page"};
    RV3XMLTree flat = make();
    // Without the flag only direct children are looked at: the outer "a" loses its name, while the
    // "a" inside "b" and the one inside "p" keep theirs.
    flat.ClearNames(names, false);
    EXPECT_EQ(flat.GetName(), L"page") << "the tree itself keeps its name";
    EXPECT_EQ(xmltest::CompactText(flat), "<page><><b><a/></b></><p><a/></p></page>");

    RV3XMLTree deep = make();
    // With the flag the walk goes on below elements that matched and those that didn't, so all
    // three "a" elements are cleared. The root still keeps "page", though the set holds it.
    deep.ClearNames(names, true);
    EXPECT_EQ(xmltest::CompactText(deep), "<page><><b></></b></><p></></p></page>");
}

// Hostile documents can nest far deeper than the stack allows recursion.
TEST(RV3XMLTreeTest, DeepTreesAreCopiedComparedWrittenAndFreedWithoutRecursion) {
    constexpr int kDepth = 300000;
    auto root = std::make_unique<RV3XMLTree>(L"d");
    RV3XMLTree* tip = root.get();
    // AddChild returns the position of the new child, which becomes the next tip. Each round goes
    // one level deeper, giving 300001 nested "d" elements with the root.
    for (int i = 0; i < kDepth; ++i) tip = static_cast<RV3XMLTree*>(*tip->AddChild(new RV3XMLTree(L"d")));
    tip->AddChild(new RV3XMLInt(1));

    auto copy = Tree(*root);
    EXPECT_TRUE(copy->IsEqual(*root));
    // No element has this name, so the search has to go down the whole chain before it can give
    // up.
    EXPECT_NE(copy->FindChild(L"missing", true), root.get());
    // Each element writes "<d>" and "</d>", 7 characters, and the int at the tip adds one: 300001
    // * 7 + 1 = 2100008.
    EXPECT_EQ(xmltest::CompactText(*copy).size(), (kDepth + 1) * 7u + 1u);
    std::set<std::wstring> names{L"d"};
    copy->ClearNames(names, true);
    // Freed explicitly, so that taking down each long chain is a step of the test like the others.
    copy.reset();
    root.reset();
}

// Values six digits cannot hold: more digits than that, the ends of the
// ranges, subnormals and a negative zero, which must keep their sign.
TEST(RV3XMLTreeTest, ExactTextReadsBackEveryFloatAndDoubleBitForBit) {
    const std::vector<float> floats{0.1f, 1.0f / 3.0f, 123.456789f, 2.7182817f, 1234567.1f, 96.12345f, 16777215.0f,
                                    1e-7f, std::numeric_limits<float>::max(), std::numeric_limits<float>::min(),
                                    std::numeric_limits<float>::denorm_min(), -0.0f, -4003.0078f};
    const std::vector<double> doubles{0.1, 1.0 / 3.0, 3725.123456789, 9007199254740991.0,
                                      std::numeric_limits<double>::max(), std::numeric_limits<double>::min(),
                                      std::numeric_limits<double>::denorm_min(), -0.0, -1e-300};
    RV3XMLTree root(L"s");
    root.SetAttribute(std::wstring(L"at"), new RV3XMLFloat(floats[1]));
    // The order of adding is the order of reading below: 13 floats, 9 doubles, then the two lists,
    // 24 children in all.
    for (const float value : floats) root.AddChild(new RV3XMLTree(L"f", new RV3XMLFloat(value)));
    for (const double value : doubles) root.AddChild(new RV3XMLTree(L"d", new RV3XMLDouble(value)));
    root.AddChild(new RV3XMLTree(L"fl", new RV3XMLFloatList(floats)));
    root.AddChild(new RV3XMLTree(L"dl", new RV3XMLDoubleList(doubles)));
    std::ostringstream text;
    root.WriteExactText(*text.rdbuf());

    RV3XMLTree read;
    read.LoadTextFromMemory(text.str());
    const auto& children = read.GetChildren();
    // Must stop the test on failure, because the iterator below advances by the expected counts
    // without checking for the end.
    ASSERT_EQ(children.size(), floats.size() + doubles.size() + 2) << text.str();
    auto child = children.begin();
    // Unwraps one value element: its first child is the data node that holds the number.
    auto data = [](const RV3XMLElement* element) { return element->AsTree()->GetChildren().front()->AsDataAny(); };
    for (const float value : floats) {
        // Compared as bits because == calls -0.0 and 0.0 equal and would let a lost sign pass.
        EXPECT_EQ(std::bit_cast<uint32_t>(data(*child++)->GetFloat()), std::bit_cast<uint32_t>(value)) << value;
    }
    for (const double value : doubles) {
        EXPECT_EQ(std::bit_cast<uint64_t>(data(*child++)->GetDouble()), std::bit_cast<uint64_t>(value)) << value;
    }
    const RV3XMLDataAny* floatList = data(*child++);
    const RV3XMLDataAny* doubleList = data(*child++);
    // A list is a single data node whose items are read by index, so one element carries all 13
    // floats.
    for (uint32_t i = 0; i < floats.size(); ++i)
        EXPECT_EQ(std::bit_cast<uint32_t>(floatList->GetFloat(i)), std::bit_cast<uint32_t>(floats[i])) << i;
    for (uint32_t i = 0; i < doubles.size(); ++i)
        EXPECT_EQ(std::bit_cast<uint64_t>(doubleList->GetDouble(i)), std::bit_cast<uint64_t>(doubles[i])) << i;
    EXPECT_EQ(read.GetAttributes().begin()->second->GetFloat(), floats[1]);

    // The shortest such form: a float is not widened to a double's digits,
    // and the ordinary writer keeps its six digits.
    EXPECT_EQ(RV3XMLFloat(0.1f).GetExactString().Get(), L"0.1");
    EXPECT_EQ(RV3XMLFloat(1234567.1f).GetExactString().Get(), L"1234567.1");
    EXPECT_EQ(RV3XMLInt(-12).GetExactString().Get(), L"-12");
    EXPECT_EQ(xmltest::CompactText(RV3XMLTree(L"f", new RV3XMLFloat(1234567.1f))), "<f>1.23457e+06</f>");
}

}  // namespace

TEST(RV3XMLTreeTest, ElementsReadWithOneNameAreRenamedOneAtATime) {
    // Readers let the elements of a document share the text of their names;
    // renaming one must leave the others, and other documents, as they were.
    RV3XMLTree text;
    text.LoadTextFromMemory("<a><b/><b><b/></b></a>");
    std::stringstream binary;
    // The binary form is written from the tree just read and read back, so the same checks cover
    // the names made by both readers.
    text.WriteFastInfoset(binary);
    RV3XMLTree fast;
    fast.ReadFastInfoset(binary);
    for (RV3XMLTree* tree : {&text, &fast}) {
        auto children = tree->GetChildren().begin();
        RV3XMLTree* first = (*children)->AsTree();
        // The second "b" contains another "b", which gives three elements with one name at two
        // depths.
        RV3XMLTree* second = (*++children)->AsTree();
        second->SetName(L"c");
        EXPECT_EQ(first->GetName(), L"b");
        EXPECT_EQ(second->FindChild(L"b", false)->GetName(), L"b");
        // Only the first child still matches: the second is now "c", and the "b" inside it is out
        // of reach without the flag.
        tree->ClearNames({L"b"}, false);
        EXPECT_EQ(first->GetName(), L"");
        EXPECT_EQ(second->FindChild(L"b", false)->GetName(), L"b");
    }
    EXPECT_EQ(xmltest::CompactText(text), "<a></><c><b/></c></a>");
    // Both trees went through the same renames, so any name that one reader let change along with
    // another would show as a difference.
    EXPECT_TRUE(text.IsEqual(fast));
}
