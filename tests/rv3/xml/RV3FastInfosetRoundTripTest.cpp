// Trees written by the Fast Infoset writer read back equal, over random
// trees of every data class and over documents large enough to reach the
// longest index forms.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "FastInfosetTestSupport.h"
#include "rv3/xml/RV3XMLAttribute.h"
#include "rv3/xml/RV3XMLBasicType.h"
#include "rv3/xml/RV3XMLCData.h"
#include "rv3/xml/RV3XMLListType.h"
#include "rv3/xml/RV3XMLTree.h"

namespace {

// Random trees drawn from small pools, so names and values repeat and the
// writer's tables are used.
class RandomTrees {
public:
    // The seed fixes the sequence of raw random numbers, so the seed printed by a failing run
    // rebuilds the same tree in the same build.
    explicit RandomTrees(uint32_t seed) : random(seed) {}

    std::unique_ptr<RV3XMLTree> Tree(int depth) {
        auto tree = std::make_unique<RV3XMLTree>();
        FillTree(*tree, depth);
        return tree;
    }

private:
    // An element gets 0 to 3 attributes and 0 to 5 children. Each level passes on depth - 1, and
    // at depth 0 no element child is made, so the recursion ends: Tree(4) gives at most five
    // levels of elements.
    void FillTree(RV3XMLTree& tree, int depth) {
        static const wchar_t* const names[] = {L"a", L"unit", L"pos", L"\u00fcber", L"x-y.z", L"_"};
        tree.SetName(names[Below(6)]);
        // Below(4) runs once, before the first pass, so the draws made in the body don't change
        // the count. The same name may be drawn twice for one element.
        for (int i = Below(4); i > 0; --i) tree.SetAttribute(names[Below(6)], Value());
        for (int i = Below(6); i > 0; --i) {
            if (depth > 0 && Below(3) == 0) {
                auto* child = new RV3XMLTree();
                // The child is handed over while still empty and filled through the raw pointer
                // afterwards.
                tree.AddChild(child);
                FillTree(*child, depth - 1);
            } else {
                tree.AddChild(Value());
            }
        }
    }

    // Both bounds of the distribution are inclusive, hence n - 1: Below(6) gives 0 to 5. n must be
    // at least 1.
    int Below(int n) { return std::uniform_int_distribution<int>(0, n - 1)(random); }

    template <class T>
    T Pick(const std::vector<T>& pool) {
        return pool[Below(static_cast<int>(pool.size()))];
    }

    // Gives least to least + 4 items. The calls below pass 1, so an empty number list is not
    // drawn.
    template <class T>
    std::vector<T> Items(const std::vector<T>& pool, int least) {
        // The parentheses make this a size. With braces an int32_t vector would hold one item, the
        // drawn number itself.
        std::vector<T> items(least + Below(5));
        for (auto&& item : items) item = Pick(pool);
        return items;
    }

    // Each of the 13 classes is equally likely. The number pools hold both zeros, the integer
    // limits, the smallest denormals and infinities. NaN is left to its own test below, which
    // checks it with std::isnan and not with IsEqual.
    RV3XMLDataAny* Value() {
        static const std::vector<std::wstring> texts = {
            L"", L"x", L"hello world", L"\u03a9mega \u4e2d", L"<&>\"'", std::wstring(300, L't'), L" \t\n"};
        static const std::vector<int16_t> shorts = {0, 7, -1, 32767, -32768};
        static const std::vector<int32_t> ints = {0, 7, -7, INT32_MAX, INT32_MIN};
        static const std::vector<int64_t> longs = {0, 7, -1, INT64_MAX, INT64_MIN};
        static const std::vector<float> floats = {0.0f, -0.0f, 1.5f, -2.25f, 3.4e38f, 1e-45f,
                                                  std::numeric_limits<float>::infinity()};
        static const std::vector<double> doubles = {0.0, -0.0, 0.1, -1e308, 5e-324,
                                                    -std::numeric_limits<double>::infinity()};
        static const std::vector<bool> bools = {false, true};
        switch (Below(13)) {
            case 0: return new RV3XMLCData(Pick(texts));
            case 1: return new RV3XMLShort(Pick(shorts));
            case 2: return new RV3XMLInt(Pick(ints));
            case 3: return new RV3XMLLong(Pick(longs));
            case 4: return new RV3XMLFloat(Pick(floats));
            case 5: return new RV3XMLDouble(Pick(doubles));
            case 6: return new RV3XMLBool(Pick(bools));
            case 7: return new RV3XMLShortList(Items(shorts, 1));
            case 8: return new RV3XMLIntList(Items(ints, 1));
            case 9: return new RV3XMLLongList(Items(longs, 1));
            case 10: return new RV3XMLFloatList(Items(floats, 1));
            case 11: return new RV3XMLDoubleList(Items(doubles, 1));
            default: {
                // Gives 0 to 19 items, so the empty list is covered too. The packed bits follow a
                // four-bit count, so 4 or 12 items end exactly on an octet and other lengths
                // between them need padding.
                std::vector<bool> items(Below(20));
                for (auto&& item : items) item = Pick(bools);
                return new RV3XMLBoolList(items);
            }
        }
    }

    std::mt19937 random;
};

// What a value reads back as: a list of one item comes back as its scalar.
RV3XMLDataAny* AsRead(const RV3XMLDataAny& value) {
    // A scalar may also count 1. It matches none of the list casts and falls through to the clone,
    // as do empty and longer lists. The caller gets a new object to own.
    if (value.Count() == 1) {
        if (const auto* list = value.AsShortList()) return new RV3XMLShort(list->items[0]);
        if (const auto* list = value.AsIntList()) return new RV3XMLInt(list->items[0]);
        if (const auto* list = value.AsLongList()) return new RV3XMLLong(list->items[0]);
        if (const auto* list = value.AsFloatList()) return new RV3XMLFloat(list->items[0]);
        if (const auto* list = value.AsDoubleList()) return new RV3XMLDouble(list->items[0]);
        if (const auto* list = value.AsBoolList()) return new RV3XMLBool(list->items[0]);
    }
    return static_cast<RV3XMLDataAny*>(value.Clone());
}

// The tree a reader gives back for tree: one-item lists as scalars and no
// character data with an empty text among the children.
std::unique_ptr<RV3XMLTree> AsRead(const RV3XMLTree& tree) {
    auto copy = std::make_unique<RV3XMLTree>(tree.GetName().c_str());
    // Attribute values are converted but not filtered: an empty text stays here, while among the
    // children it is dropped.
    for (const auto& [name, value] : tree.GetAttributes()) copy->SetAttribute(name, AsRead(*value));
    for (const RV3XMLElement* child : tree.GetChildren()) {
        if (const RV3XMLTree* childTree = child->AsTree()) {
            copy->AddChild(AsRead(*childTree).release());
        } else if (const RV3XMLDataAny* data = child->AsDataAny()) {
            const RV3XMLCData* text = data->AsCData();
            // Data that isn't text is kept even when it has no items, such as an empty boolean
            // list. Only the empty text goes.
            if (!text || !text->text.empty()) copy->AddChild(AsRead(*data));
        }
    }
    return copy;
}

// The comparison is with AsRead(*tree) and not with the tree itself, because one-item lists and
// empty texts are expected to change on the way.
TEST(RV3FastInfosetRoundTripTest, RandomTreesOfEveryDataClassReadBackEqual) {
    for (uint32_t seed = 1; seed <= 300; ++seed) {
        RandomTrees trees(seed);
        const std::unique_ptr<RV3XMLTree> tree = trees.Tree(4);
        const std::unique_ptr<RV3XMLTree> read = fitest::ReadDocument(fitest::WriteDocument(*tree));
        ASSERT_TRUE(read->IsEqual(*AsRead(*tree))) << "seed " << seed << "\nwritten " << fitest::TextOf(*tree)
                                                   << "\nread    " << fitest::TextOf(*read);
    }
}

TEST(RV3FastInfosetRoundTripTest, NaNAndNegativeZeroKeepTheirBitsWhenWrittenAsLiterals) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // The double -0.0 comes first of its kind and is written as a literal, which keeps its sign.
    // The float -0.0 follows an equal 0.0, becomes a reference to it and so reads back positive.
    const RV3XMLTree tree(L"a", new RV3XMLFloat(nan), new RV3XMLFloat(nan), new RV3XMLDouble(-0.0),
                          new RV3XMLFloat(0.0f), new RV3XMLFloat(-0.0f));
    const std::unique_ptr<RV3XMLTree> read = fitest::ReadDocument(fitest::WriteDocument(tree));
    std::vector<const RV3XMLElement*> children(read->GetChildren().begin(), read->GetChildren().end());
    // An ASSERT, because the lines below index up to children[4] and must not run on a shorter
    // list.
    ASSERT_EQ(children.size(), 5u);
    EXPECT_TRUE(std::isnan(children[0]->AsFloat()->value));
    EXPECT_TRUE(std::isnan(children[1]->AsFloat()->value));
    EXPECT_TRUE(std::signbit(children[2]->AsDouble()->value));
    EXPECT_FALSE(std::signbit(children[4]->AsFloat()->value)) << "-0.0 after 0.0 is 0.0's index";
}

TEST(RV3FastInfosetRoundTripTest, LargeTablesReachTheLongestIndexForms) {
    // More than 8256 names and attribute values (numbers and texts),
    // referred to on the second bit in the 20-bit form, and more than 1040 character chunks, referred
    // to on the fourth bit in the 18-bit form; each is used twice.
    RV3XMLTree root(L"root");
    // The first pass fills the tables with 9000 element names, 18000 attribute values and 1100
    // texts. The second repeats them all, so they are found again at both low and high indexes.
    for (int pass = 0; pass < 2; ++pass) {
        for (int i = 0; i < 9000; ++i) {
            auto* element = new RV3XMLTree((L"e" + std::to_wstring(i)).c_str(),
                                           new RV3XMLAttribute(L"v", new RV3XMLInt(i)),
                                           new RV3XMLAttribute(L"t", new RV3XMLCData(L"t" + std::to_wstring(i))));
            if (i < 1100) element->AddChild(new RV3XMLCData(L"c" + std::to_wstring(i)));
            root.AddChild(element);
        }
    }
    const std::string octets = fitest::WriteDocument(root);
    // This tree has no lists and no empty texts, so it can be compared directly, without AsRead.
    EXPECT_TRUE(fitest::ReadDocument(octets)->IsEqual(root));
}

TEST(RV3FastInfosetRoundTripTest, TextsAtTheEdgesOfEachLengthFormReadBackEqual) {
    // Attribute values give their length on the fifth bit (forms up to 8,
    // 264 and beyond), character data on the seventh (up to 2, 258 and
    // beyond); each text is written as a literal, then as its index.
    RV3XMLTree root(L"root");
    for (int pass = 0; pass < 2; ++pass) {
        // The lengths lie on both sides of each border: 2 and 3, 8 and 9, 258 and 259, 264 and
        // 265. With two-octet characters the same lengths double, so 400 characters take 800
        // octets.
        for (const std::size_t length : {1, 2, 3, 8, 9, 258, 259, 264, 265, 400}) {
            root.AddChild(new RV3XMLTree(L"e", new RV3XMLAttribute(L"v", new RV3XMLCData(std::wstring(length, L'v'))),
                                         new RV3XMLCData(std::wstring(length, L'c'))));
            // Two-octet characters: the length counts octets.
            root.AddChild(new RV3XMLTree(L"e", new RV3XMLAttribute(L"v", new RV3XMLCData(std::wstring(length, L'\u00e9'))),
                                         new RV3XMLCData(std::wstring(length, L'\u03c0'))));
        }
    }
    const std::unique_ptr<RV3XMLTree> read = fitest::ReadDocument(fitest::WriteDocument(root));
    EXPECT_TRUE(read->IsEqual(root)) << fitest::TextOf(*read);
}

TEST(RV3FastInfosetRoundTripTest, NamesOfEveryLengthFormAndCharacterReadBackEqual) {
    // Few names and many, so that both ways of finding a name are taken.
    for (const int others : {0, 12}) {
        RV3XMLTree root(L"root");
        for (int i = 0; i < others; ++i) root.AddChild(new RV3XMLTree((L"o" + std::to_wstring(i)).c_str()));
        for (int pass = 0; pass < 2; ++pass) {
            // Name lengths count octets and change form after 64. 64 and 65 plain letters lie on
            // either side of that border, and 33 two-octet letters take 66 octets and cross it
            // with fewer characters.
            for (const std::wstring& name : {std::wstring(64, L'n'), std::wstring(65, L'n'), std::wstring(L"caf\u00e9"),
                                             std::wstring(33, L'\u00e9'), std::wstring(L"\u6e2f")}) {
                root.AddChild(new RV3XMLTree(name.c_str(), new RV3XMLAttribute(name, new RV3XMLCData(L"v"))));
            }
        }
        const std::unique_ptr<RV3XMLTree> read = fitest::ReadDocument(fitest::WriteDocument(root));
        EXPECT_TRUE(read->IsEqual(root)) << others << " " << fitest::TextOf(*read);
    }
}

// Building, writing, reading, comparing and destroying all pass through 50000 levels here. A step
// that recursed once per level could exhaust the stack, so keep each of them iterative.
TEST(RV3FastInfosetRoundTripTest, DeepNestingCostsNoStack) {
    RV3XMLTree root(L"d");
    RV3XMLTree* innermost = &root;
    for (int i = 0; i < 50000; ++i) {
        auto* child = new RV3XMLTree(L"d");
        innermost->AddChild(child);
        innermost = child;
    }
    // The one value sits at the very bottom, so it is compared only if the comparison gets through
    // every level.
    innermost->AddChild(new RV3XMLInt(1));
    const std::unique_ptr<RV3XMLTree> read = fitest::ReadDocument(fitest::WriteDocument(root));
    EXPECT_TRUE(read->IsEqual(root));
}

}  // namespace
