#include "rv3/xml/RV3XMLChildList.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <iterator>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "rv3/xml/RV3XMLBasicType.h"
#include "rv3/xml/RV3XMLTree.h"

namespace {

static_assert(std::bidirectional_iterator<RV3XMLChildList::iterator>);
static_assert(std::bidirectional_iterator<RV3XMLChildList::const_iterator>);
static_assert(std::is_convertible_v<RV3XMLChildList::iterator, RV3XMLChildList::const_iterator>);
static_assert(!std::is_convertible_v<RV3XMLChildList::const_iterator, RV3XMLChildList::iterator>);

// Nodes numbered 0..n-1 that outlive the lists of a test: lists own nothing.
class Nodes {
public:
    explicit Nodes(int n) {
        for (int i = 0; i < n; ++i) nodes.push_back(std::make_unique<RV3XMLInt>(i));
    }
    RV3XMLElement* operator[](int i) const { return nodes[static_cast<std::size_t>(i)].get(); }

private:
    std::vector<std::unique_ptr<RV3XMLInt>> nodes;
};

int Number(const RV3XMLElement* node) { return node->AsInt()->GetInt(); }

// The numbers walking forward, then checks that walking back from the end
// meets the same nodes, so both directions of every link are tested.
std::vector<int> Walk(const RV3XMLChildList& list) {
    std::vector<int> forward;
    for (const RV3XMLElement* node : list) forward.push_back(Number(node));
    std::vector<int> backward;
    for (auto at = list.end(); at != list.begin();) backward.push_back(Number(*--at));
    std::reverse(backward.begin(), backward.end());
    EXPECT_EQ(forward, backward) << "links back and forth disagree";
    EXPECT_EQ(list.size(), forward.size());
    EXPECT_EQ(list.empty(), forward.empty());
    if (!forward.empty()) {
        EXPECT_EQ(Number(list.front()), forward.front());
        EXPECT_EQ(Number(list.back()), forward.back());
    }
    return forward;
}

TEST(RV3XMLChildListTest, InsertAndEraseKeepOrderAtEveryPosition) {
    struct Case {
        const char* what;
        std::function<void(RV3XMLChildList&, const Nodes&)> edit;  // starts on the list 0 1 2
        std::vector<int> expected;
    };
    const std::vector<Case> cases = {
        {"nothing", [](RV3XMLChildList&, const Nodes&) {}, {0, 1, 2}},
        {"push front", [](RV3XMLChildList& l, const Nodes& n) { l.push_front(n[3]); }, {3, 0, 1, 2}},
        {"insert at the beginning",
         [](RV3XMLChildList& l, const Nodes& n) { EXPECT_EQ(*l.insert(l.begin(), n[3]), n[3]); }, {3, 0, 1, 2}},
        {"insert in the middle",
         [](RV3XMLChildList& l, const Nodes& n) {
             const auto at = l.insert(std::next(l.begin()), n[3]);
             EXPECT_EQ(*at, n[3]);
             EXPECT_EQ(*std::next(at), n[1]);
         },
         {0, 3, 1, 2}},
        {"insert at the end appends",
         [](RV3XMLChildList& l, const Nodes& n) { EXPECT_EQ(*l.insert(l.cend(), n[3]), n[3]); }, {0, 1, 2, 3}},
        {"erase the first answers the second",
         [](RV3XMLChildList& l, const Nodes& n) { EXPECT_EQ(*l.erase(l.begin()), n[1]); }, {1, 2}},
        {"erase the middle answers the last",
         [](RV3XMLChildList& l, const Nodes& n) { EXPECT_EQ(*l.erase(std::next(l.begin())), n[2]); }, {0, 2}},
        {"erase the last answers the end",
         [](RV3XMLChildList& l, const Nodes&) { EXPECT_EQ(l.erase(std::prev(l.end())), l.end()); }, {0, 1}},
        {"pop front and back", [](RV3XMLChildList& l, const Nodes&) { l.pop_front(); l.pop_back(); }, {1}},
        {"emptied then filled again",
         [](RV3XMLChildList& l, const Nodes& n) {
             while (!l.empty()) l.pop_back();
             EXPECT_EQ(l.begin(), l.end());
             l.push_back(n[2]);
             l.push_front(n[0]);
         },
         {0, 2}},
        {"an erased node inserted elsewhere",
         [](RV3XMLChildList& l, const Nodes& n) {
             l.erase(l.begin());
             l.push_back(n[0]);
         },
         {1, 2, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Nodes nodes(4);
        RV3XMLChildList list;
        for (int i = 0; i < 3; ++i) list.push_back(nodes[i]);
        c.edit(list, nodes);
        EXPECT_EQ(Walk(list), c.expected);
    }
}

TEST(RV3XMLChildListTest, PositionsStayValidWhileOtherNodesComeAndGo) {
    const Nodes nodes(8);
    RV3XMLChildList list;
    for (int i = 0; i < 4; ++i) list.push_back(nodes[i]);
    const RV3XMLChildList::iterator one = std::next(list.begin());
    const RV3XMLChildList::const_iterator two = std::next(one);  // constant from mutable

    list.erase(list.begin());
    list.erase(std::next(two));
    list.insert(two, nodes[4]);
    list.push_front(nodes[5]);
    RV3XMLChildList other;
    other.push_back(nodes[6]);
    other.push_back(nodes[7]);
    const auto six = other.begin();
    list.splice(two, other);

    EXPECT_EQ(Walk(list), (std::vector<int>{5, 1, 4, 6, 7, 2}));
    EXPECT_EQ(*one, nodes[1]);
    EXPECT_EQ(*two, nodes[2]);
    EXPECT_EQ(*std::next(one), nodes[4]);
    EXPECT_EQ(*std::prev(two), nodes[7]);
    EXPECT_EQ(std::next(two), list.end());
    EXPECT_TRUE(one != two && std::next(one, 4) == two);  // mixed constant and mutable positions
    // A spliced node keeps its position, now inside the receiving list.
    EXPECT_EQ(*six, nodes[6]);
    EXPECT_EQ(*std::prev(six), nodes[4]);
    EXPECT_EQ(std::distance(list.cbegin(), list.cend()), 6);
}

TEST(RV3XMLChildListTest, SpliceMovesAWholeListInOrder) {
    struct Case {
        const char* what;
        int receiving;  // nodes 0.. in the receiving list
        int given;      // the next nodes in the given list
        int at;         // the receiving list's position spliced before
        std::vector<int> expected;
    };
    const std::vector<Case> cases = {
        {"before the first", 2, 2, 0, {2, 3, 0, 1}},
        {"in the middle", 2, 2, 1, {0, 2, 3, 1}},
        {"at the end", 2, 2, 2, {0, 1, 2, 3}},
        {"into an empty list", 0, 3, 0, {0, 1, 2}},
        {"an empty list", 2, 0, 1, {0, 1}},
        {"a single node", 1, 1, 1, {0, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Nodes nodes(c.receiving + c.given);
        RV3XMLChildList list, given;
        for (int i = 0; i < c.receiving; ++i) list.push_back(nodes[i]);
        for (int i = 0; i < c.given; ++i) given.push_back(nodes[c.receiving + i]);
        list.splice(std::next(list.begin(), c.at), given);
        EXPECT_EQ(Walk(list), c.expected);
        EXPECT_TRUE(Walk(given).empty());
        // The emptied list takes nodes again, once they left the other.
        RV3XMLElement* first = list.front();
        list.pop_front();
        given.push_back(first);
        EXPECT_EQ(Walk(given), (std::vector<int>{c.expected.front()}));
        EXPECT_EQ(Walk(list), std::vector<int>(c.expected.begin() + 1, c.expected.end()));
    }
}

TEST(RV3XMLChildListTest, SwapAndMoveLeaveBothListsWhole) {
    // Every list here ends with its nodes linked to its own end: a list that
    // took another's nodes without relinking the last of them would walk
    // back into the list it came from.
    const Nodes nodes(6);
    RV3XMLChildList a, b;
    for (int i = 0; i < 3; ++i) a.push_back(nodes[i]);
    b.push_back(nodes[3]);

    a.swap(b);
    EXPECT_EQ(Walk(a), (std::vector<int>{3}));
    EXPECT_EQ(Walk(b), (std::vector<int>{0, 1, 2}));
    swap(a, a);
    EXPECT_EQ(Walk(a), (std::vector<int>{3}));
    RV3XMLChildList empty;
    swap(b, empty);
    EXPECT_TRUE(Walk(b).empty());
    EXPECT_EQ(Walk(empty), (std::vector<int>{0, 1, 2}));

    RV3XMLChildList moved(std::move(empty));
    EXPECT_TRUE(Walk(empty).empty());
    EXPECT_EQ(Walk(moved), (std::vector<int>{0, 1, 2}));
    moved.push_back(nodes[4]);
    empty.push_back(nodes[5]);
    EXPECT_EQ(Walk(moved), (std::vector<int>{0, 1, 2, 4}));

    // Assigning over a list forgets its nodes, which may then join another.
    a = std::move(moved);
    EXPECT_EQ(Walk(a), (std::vector<int>{0, 1, 2, 4}));
    EXPECT_TRUE(Walk(moved).empty());
    b.push_back(nodes[3]);
    EXPECT_EQ(Walk(b), (std::vector<int>{3}));
    EXPECT_EQ(Walk(a), (std::vector<int>{0, 1, 2, 4}));
}

TEST(RV3XMLChildListTest, ClearedNodesJoinAnotherListInAnyOrder) {
    const Nodes nodes(4);
    RV3XMLChildList first, second;
    for (int i = 0; i < 4; ++i) first.push_back(nodes[i]);
    first.clear();
    EXPECT_TRUE(Walk(first).empty());
    for (int i : {2, 0, 3, 1}) second.push_back(nodes[i]);
    EXPECT_EQ(Walk(second), (std::vector<int>{2, 0, 3, 1}));
    // The cleared list is usable again, and a node moves on once erased.
    second.erase(std::prev(second.end()));
    first.push_back(nodes[1]);
    EXPECT_EQ(Walk(first), (std::vector<int>{1}));
    EXPECT_EQ(Walk(second), (std::vector<int>{2, 0, 3}));
}

// A node linked into a second list would tear both: it is refused, and both
// lists stay as they were.
TEST(RV3XMLChildListTest, ANodeStillInAListIsRefusedElsewhere) {
    const Nodes nodes(3);
    RV3XMLChildList first, second;
    for (int i = 0; i < 3; ++i) first.push_back(nodes[i]);
    second.push_back(nodes[0]->Clone());
    for (int i = 0; i < 3; ++i) {
        EXPECT_THROW(second.push_front(nodes[i]), std::logic_error) << i;
        EXPECT_THROW(first.push_back(nodes[i]), std::logic_error) << "twice in one list: " << i;
    }
    EXPECT_EQ(Walk(first), (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(Walk(second), (std::vector<int>{0}));

    RV3XMLTree from(L"from");
    RV3XMLTree to(L"to");
    RV3XMLElement* child = new RV3XMLInt(7);
    from.AddChild(child);
    EXPECT_THROW(to.AddChild(child), std::logic_error);
    EXPECT_THROW(to.InsertChild(to.GetChildren().end(), child), std::logic_error);
    EXPECT_EQ(child->GetParent(), &from) << "a refused child keeps its parent";
    EXPECT_TRUE(to.GetChildren().empty());
    // Once out of its list, by erase or by clearing the list, it may move.
    from.EraseChild(from.GetChildren().begin());
    to.AddChild(child);
    EXPECT_EQ(child->GetParent(), &to);
    to.ClearChildList();
    from.AddChild(child);
    EXPECT_EQ(Walk(from.GetChildren()), (std::vector<int>{7}));
    const std::unique_ptr<RV3XMLElement> clone(second.front());
    second.clear();
}

TEST(RV3XMLChildListTest, CopiesOfLinkedNodesAreInNoList) {
    // A copy that took over its original's links would, once inserted,
    // unhook its original's neighbours from their own list.
    RV3XMLTree source(L"s", new RV3XMLInt(0), new RV3XMLTree(L"t", new RV3XMLInt(1)), new RV3XMLInt(2));
    RV3XMLTree target(L"d");
    for (const RV3XMLElement* child : source.GetChildren()) target.AddChild(child->Clone());
    RV3XMLInt copied(*source.GetChildren().front()->AsInt());
    RV3XMLInt assigned(9);
    RV3XMLChildList held;  // unlinks its nodes when it goes, before they go
    held.push_back(&copied);
    held.push_back(&assigned);
    assigned = *source.GetChildren().back()->AsInt();  // keeps its own links

    EXPECT_EQ(source.GetChildren().size(), 3u);
    EXPECT_TRUE(source.IsEqual(RV3XMLTree(L"s", new RV3XMLInt(0), new RV3XMLTree(L"t", new RV3XMLInt(1)),
                                          new RV3XMLInt(2))));
    EXPECT_TRUE(target.IsEqual(RV3XMLTree(L"d", new RV3XMLInt(0), new RV3XMLTree(L"t", new RV3XMLInt(1)),
                                          new RV3XMLInt(2))));
    EXPECT_EQ(Walk(held), (std::vector<int>{0, 2}));
    for (const RV3XMLElement* child : target.GetChildren()) EXPECT_EQ(child->GetParent(), &target);
}

}  // namespace
