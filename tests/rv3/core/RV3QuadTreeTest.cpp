/*
 * Checks where two quadtrees place entries and how they query, remove and walk them, by reading
 * element ids back from the nodes. One tree stores rectangles and keeps in the parent whatever
 * touches a centre line; the other stores points with a radius, and its children's bounds reach
 * past their quadrants. Results are compared in exact order, a node's own entries before those of
 * its children. Child numbers add 1 for high x and 2 for high y, so [3] is high on both axes. The
 * last test runs the same random circles through two element kinds and expects identical answers.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "rv3/core/RV3Exception.h"
#include "rv3/core/RV3LooseQuadTree.h"
#include "rv3/core/RV3QuadTree.h"
#include "rv3/core/RV3Vector.h"

namespace {

// An element that a plane test can be told to cull.
struct QuadItem {
    int  id = 0;
    // A fixed answer in place of plane arithmetic: a query that passes planes drops the item when
    // this is true, and a query without planes returns it all the same.
    bool outside = false;
    bool IsOutsideFrustum(const RV3Vector3D*, uint32_t) const { return outside; }
};

template <class Node>
std::vector<int> EntryIds(const Node* node) {
    std::vector<int> ids;
    // A child that was never created arrives as null and gives an empty list, just as a node
    // without entries does. Tests that must tell the two apart also check GetChild() itself.
    if (node)
        for (const auto& entry : node->GetEntries()) ids.push_back(entry.element->id);
    return ids;
}

std::vector<int> Ids(const std::vector<QuadItem*>& items) {
    std::vector<int> ids;
    for (const QuadItem* item : items) ids.push_back(item->id);
    return ids;
}

template <class Action>
std::string QuadTreeError(Action&& action) {
    // Message and source name are joined so that one comparison covers both. If the action raises
    // nothing, the returned text matches no expected message and the comparison fails.
    try {
        action();
    } catch (const RV3Exception& e) {
        return std::string(e.what()) + " @" + e.SourceFile();
    }
    return "<nothing raised>";
}

using Tree = RV3QuadTree<QuadItem>;
using Loose = RV3LooseQuadTree<QuadItem>;

}  // namespace

TEST(sessionQuadTreeTest, TheSecondEntrySplitsTheRootAndMovesTheOldestDownOnlyWhenItFits) {
    QuadItem a{1}, b{2}, straddling{3}, c{4};
    Tree fits;
    fits.Insert(100, 100, 200, 200, &a);
    EXPECT_EQ(EntryIds(&fits), std::vector<int>{1});
    EXPECT_EQ(fits.GetChild(0), nullptr);
    // A lone entry sits in the unsplit root. This second insert creates the children, moves a down
    // into [3] and puts b into [0]; the centre is at 0 and the high edge at 1000.
    fits.Insert(-200, -200, -100, -100, &b);
    EXPECT_TRUE(EntryIds(&fits).empty());
    EXPECT_EQ(EntryIds(fits.GetChild(3)), std::vector<int>{1});
    EXPECT_EQ(EntryIds(fits.GetChild(0)), std::vector<int>{2});
    EXPECT_EQ(fits.GetChild(3)->GetX0(), 0.0f);
    EXPECT_EQ(fits.GetChild(3)->GetY1(), 1000.0f);

    Tree stays;
    // The oldest entry spans the centre here, so the split leaves it in the root, while c, low in
    // x and high in y, goes to [2].
    stays.Insert(-10, -10, 10, 10, &straddling);
    stays.Insert(-200, 100, -100, 200, &c);
    EXPECT_EQ(EntryIds(&stays), std::vector<int>{3});
    EXPECT_EQ(EntryIds(stays.GetChild(2)), std::vector<int>{4});
}

TEST(sessionQuadTreeTest, EntriesTouchingACentreLineStayInTheParentAndFarOnesGoByTheirSide) {
    QuadItem first{1}, touchesY{2}, touchesX{3}, far{4};
    Tree tree;
    tree.Insert(-10, -10, 10, 10, &first);
    // A box goes down only when it lies strictly on one side of both centre lines. With the centre
    // at 0, a high edge of 0 is not yet low and a low edge of 0 is not yet high, so this box and
    // the next stay in the root.
    tree.Insert(10, -50, 20, 0, &touchesY);  // ey1 = cy
    tree.Insert(0, 10, 20, 20, &touchesX);   // ex0 = cx
    // This box lies beyond the high edge of 1000 and is still accepted: its side of the centre
    // picks the quadrant, and the outer bounds do not refuse it.
    tree.Insert(1500, 1500, 1501, 1501, &far);
    EXPECT_EQ(EntryIds(&tree), (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(EntryIds(tree.GetChild(3)), std::vector<int>{4});
}

TEST(sessionQuadTreeTest, ANodeNoLargerThanTheMinimumHalfSizeNeverSplits) {
    QuadItem a{1}, b{2}, c{3};
    Tree tree(30.0f);
    // Bounds of 0 to 60 give a half-size of 30, which equals the minimum passed above, and a split
    // needs more than that. In a split node the three boxes would go to [0], [3] and [2].
    tree.Reset(0, 0, 60, 60);
    tree.Insert(1, 1, 2, 2, &a);
    tree.Insert(50, 50, 51, 51, &b);
    tree.Insert(1, 50, 2, 51, &c);
    EXPECT_EQ(EntryIds(&tree), (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(tree.GetChild(0), nullptr);
}

TEST(sessionQuadTreeTest, AQueryVisitsOnlyTheQuadrantsItReachesButReturnsEveryEntryOfThoseNodes) {
    QuadItem root{1}, low{2}, high{3}, culled{4, true};
    Tree tree;
    tree.Insert(-10, -10, 10, 10, &root);
    tree.Insert(-500, -500, -400, -400, &low);
    tree.Insert(400, 400, 500, 500, &high);
    tree.Insert(-5, -5, 5, 5, &culled);
    QuadItem* found[8] = {};
    // Query moves out forward and counts capacity down by one for each element written. The result
    // is therefore the range from found to out, and three hits leave 8 - 3 = 5.
    QuadItem** out = found;
    uint32_t capacity = 8;
    // Far from every entry, in the low quadrant only: the root's own entries come back unfiltered.
    EXPECT_EQ(tree.Query(-900, -900, -800, -800, nullptr, 0, out, capacity), 3u);
    EXPECT_EQ(Ids(std::vector<QuadItem*>(found, out)), (std::vector<int>{1, 4, 2}));
    EXPECT_EQ(capacity, 5u);

    // The first query changed both variables, so they have to be set again before the next one.
    out = found;
    capacity = 8;
    // QuadItem ignores the plane's values. Passing a plane at all is what makes the tree ask each
    // candidate, and that drops item 4 from the root's entries.
    const RV3Vector3D plane(1, 0, 0);
    EXPECT_EQ(tree.Query(100, 100, 600, 600, &plane, 1, out, capacity), 2u);
    EXPECT_EQ(Ids(std::vector<QuadItem*>(found, out)), (std::vector<int>{1, 3}));
}

TEST(sessionQuadTreeTest, AFullCallerArrayRaisesAndKeepsWhatWasWritten) {
    QuadItem a{1}, b{2}, c{3};
    Tree tree(1000.0f);  // everything stays in the root
    tree.Insert(0, 0, 1, 1, &a);
    tree.Insert(0, 0, 1, 1, &b);
    tree.Insert(0, 0, 1, 1, &c);
    QuadItem* found[2] = {};
    QuadItem** out = found;
    uint32_t capacity = 2;
    EXPECT_EQ(QuadTreeError([&] { tree.Query(0, 0, 1, 1, nullptr, 0, out, capacity); }),
              "Number of objects found in quad tree exceeds maximum array size. @rv3quadtree");
    // The third hit finds no room. The two elements already written stay valid, with capacity at 0
    // and out one past the last of them, so a caller that catches the exception can still read the
    // partial result.
    EXPECT_EQ(capacity, 0u);
    EXPECT_EQ(out, found + 2);
    EXPECT_EQ(found[0]->id, 1);
    EXPECT_EQ(found[1]->id, 2);
}

TEST(sessionQuadTreeTest, RemovalByPointerOrMatchSearchesDepthFirstAndAnswersFalseWhenAbsent) {
    QuadItem a{1}, b{2}, c{3}, absent{9};
    Tree tree;
    tree.Insert(100, 100, 200, 200, &a);
    tree.Insert(-200, -200, -100, -100, &b);
    tree.Insert(-10, -10, 10, 10, &c);
    EXPECT_FALSE(tree.Remove(&absent));
    // By now a has been moved to [3] and b sits in [0], so both removals must search below the
    // root, where only c remains.
    EXPECT_TRUE(tree.Remove(&a));
    EXPECT_TRUE(EntryIds(tree.GetChild(3)).empty());
    EXPECT_NE(tree.GetChild(3), nullptr);  // nodes are not merged
    EXPECT_FALSE(tree.Remove(&a));
    // The match form hands its first argument to the predicate along with an element, so an entry
    // can be removed without holding its pointer.
    const auto byId = [](int id, const QuadItem* item) { return item->id == id; };
    EXPECT_TRUE(tree.Remove(2, byId));
    EXPECT_FALSE(tree.Remove(2, byId));
    EXPECT_EQ(EntryIds(&tree), std::vector<int>{3});

    // Reset drops the children along with the entries and takes the new bounds, leaving a single
    // unsplit node.
    tree.Reset(0, 0, 2000, 2000);
    EXPECT_TRUE(EntryIds(&tree).empty());
    EXPECT_EQ(tree.GetChild(0), nullptr);
    EXPECT_EQ(tree.GetX1(), 2000.0f);
}

TEST(sessionLooseQuadTreeTest, APointOnTheRootsEdgeOrARadiusAboveTheHalfSizeIsRefused) {
    QuadItem a{1};
    Loose tree(0, 0, 2000, 2000);
    // The point must lie strictly inside the root: x = 0 is exactly on the low edge and is
    // refused.
    EXPECT_EQ(QuadTreeError([&] { tree.Insert(0, 5, 1, &a); }),
              "Cannot insert object into loose quad tree. Point is not inside head node. @rv3loosequadtree");
    // The root's half-size is 1000, so a radius of 1000.5 is refused while exactly 1000 is
    // accepted further down.
    EXPECT_EQ(QuadTreeError([&] { tree.Insert(5, 5, 1000.5f, &a); }),
              "Object is too big to be inserted into loose quad tree node. @rv3loosequadtree");
    // A refused insert leaves no entry behind.
    EXPECT_TRUE(tree.GetEntries().empty());
    tree.Insert(5, 5, 1000.0f, &a);
    EXPECT_EQ(EntryIds(&tree), std::vector<int>{1});
}

TEST(sessionLooseQuadTreeTest, OnlyNodesAboveHalfSizeTenSplitAndEntriesMoveDownOnlyBelowHalfTheirHalfSize) {
    QuadItem a{1}, b{2}, c{3};
    Loose small(0, 0, 20, 20);  // half-size 10
    small.Insert(1, 1, 1, &a);
    small.Insert(19, 19, 1, &b);
    small.Insert(1, 19, 1, &c);
    EXPECT_EQ(EntryIds(&small), (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(small.GetChild(0), nullptr);

    Loose larger(0, 0, 21, 21);  // half-size 10.5
    larger.Insert(1, 1, 1, &a);
    larger.Insert(20, 20, 1, &b);
    // The next lines dereference this child, so a missing one has to end the test here.
    ASSERT_NE(larger.GetChild(0), nullptr);
    EXPECT_EQ(larger.GetChild(0)->GetHalfSize(), 5.25f);
    EXPECT_EQ(EntryIds(larger.GetChild(0)), std::vector<int>{1});
    EXPECT_EQ(EntryIds(larger.GetChild(3)), std::vector<int>{2});

    Loose big(0, 0, 2000, 2000);
    big.Insert(100, 100, 1, &a);
    big.Insert(1000, 1000, 500, &b);  // radius = h / 2: stays
    big.Insert(1000, 1000, 1, &c);    // on both centre lines: the high side
    // The radius decides whether an entry goes down, and the point alone decides where. With a
    // half-size of 1000 the limit is 500, which b does not stay below. Unlike in the rectangle
    // tree, lying on a centre line does not hold c back.
    EXPECT_EQ(EntryIds(&big), std::vector<int>{2});
    EXPECT_EQ(EntryIds(big.GetChild(0)), std::vector<int>{1});
    EXPECT_EQ(EntryIds(big.GetChild(3)), std::vector<int>{3});
}

TEST(sessionLooseQuadTreeTest, AQueryVisitsAChildWhoseLooseBoundsItOnlyTouches) {
    QuadItem a{1}, b{2}, culled{3, true};
    Loose tree(0, 0, 2000, 2000);
    tree.Insert(100, 100, 1, &a);
    tree.Insert(1900, 1900, 1, &b);
    tree.Insert(1000, 1000, 600, &culled);  // too big for a child: stays in the root
    // Child [0] covers (0, 0)-(1000, 1000), loosely (-500, -500)-(1500, 1500).
    std::vector<QuadItem*> out;
    // The rectangle ends at -500, exactly on the loose edge of child [0], so the child is visited
    // and returns a, although a is nowhere near. Ending at -500.5 misses the child and leaves only
    // the root's entry.
    tree.Query(-600, -600, -500, -500, nullptr, 0, out);
    EXPECT_EQ(Ids(out), (std::vector<int>{3, 1}));
    out.clear();
    tree.Query(-600, -600, -500.5f, -500.5f, nullptr, 0, out);
    EXPECT_EQ(Ids(out), std::vector<int>{3});
    out.clear();
    const RV3Vector3D plane(1, 0, 0);
    tree.Query(0, 0, 2000, 2000, &plane, 1, out);
    EXPECT_EQ(Ids(out), (std::vector<int>{1, 2}));
}

namespace {

// The walk is taken by value, so running it to its end does not move the caller's iterator.
std::vector<int> WalkIds(Tree::RegionIterator walk) {
    std::vector<int> ids;
    for (; !walk.AtEnd(); ++walk) ids.push_back(walk->id);
    return ids;
}

}  // namespace

TEST(sessionQuadTreeTest, ARegionWalkYieldsEachReachedNodeBeforeItsChildrenAndTheLastPushedChildFirst) {
    // The root keeps the straddling c; b and d sit in quadrants 0 and 1; quadrant 3 has no
    // entries of its own but two children, a (low, low) and e (high, high).
    QuadItem a{1}, b{2}, c{3}, d{4}, e{5};
    Tree tree;
    tree.Insert(100, 100, 200, 200, &a);
    tree.Insert(-200, -200, -100, -100, &b);
    tree.Insert(-10, -10, 10, 10, &c);
    tree.Insert(300, -400, 400, -300, &d);
    // Quadrant 3 spans 0 to 1000 and already holds a, so this insert splits it at 500. Entry a
    // drops to its low child and e to its high one, which leaves the quadrant itself empty.
    tree.Insert(600, 600, 700, 700, &e);
    ASSERT_TRUE(tree.GetChild(3)->GetEntries().empty());

    struct Case {
        // The ids are the expected order. Over the whole tree the root's 3 comes first, then
        // quadrant 3 with its high child (5) before its low one (1), then quadrant 1 (4) and
        // quadrant 0 (2).
        float            x0, y0, x1, y1;
        std::vector<int> ids;
    };
    const Case cases[] = {
        {-1000, -1000, 1000, 1000, {3, 5, 1, 4, 2}},
        // Far from every entry in quadrant 0: the root's own entry comes unfiltered.
        {-900, -900, -800, -800, {3, 2}},
        // Past quadrant 3's own centre on both axes: only its high child.
        {550, 550, 560, 560, {3, 5}},
        // Touching a centre line does not reach across it.
        {0, -10, 10, 0, {3, 4}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(WalkIds(tree.Region(c.x0, c.y0, c.x1, c.y1)), c.ids) << c.x0 << "," << c.y0;

    // A tree whose root has entries nowhere is over at once.
    Tree empty;
    EXPECT_TRUE(empty.Region(-1, -1, 1, 1).AtEnd());
    // A default-constructed iterator serves as the end marker.
    EXPECT_TRUE(empty.Region(-1, -1, 1, 1) == Tree::RegionIterator());
}

TEST(sessionQuadTreeTest, RegionWalksCompareByTheirPendingNodesCurrentEntryAndRectangle) {
    QuadItem a{1}, b{2}, c{3};
    Tree tree;
    tree.Insert(100, 100, 200, 200, &a);
    tree.Insert(-200, -200, -100, -100, &b);
    tree.Insert(-10, -10, 10, 10, &c);
    Tree::RegionIterator first = tree.Region(-1000, -1000, 1000, 1000);
    Tree::RegionIterator second = tree.Region(-1000, -1000, 1000, 1000);
    EXPECT_TRUE(first == second);
    // Each iterator carries its own position: stepping one makes the two differ, and the same step
    // on the other makes them equal again.
    ++second;
    EXPECT_TRUE(first != second);
    ++first;
    EXPECT_TRUE(first == second);
    // The same nodes pending under another rectangle are another walk.
    EXPECT_TRUE(tree.Region(-1000, -1000, 1000, 1000) != tree.Region(-999, -1000, 1000, 1000));
    while (!first.AtEnd()) ++first;
    EXPECT_TRUE(first == Tree::RegionIterator());
    // Finished walks are equal whatever their rectangles were.
    Tree::RegionIterator other = tree.Region(-900, -900, -800, -800);
    while (!other.AtEnd()) ++other;
    EXPECT_TRUE(first == other);
}

namespace {

// The same element twice over: once as a kind whose frustum test the tree
// keeps as a circle, once as a kind it must ask.
struct CircleItem {
    int       id = 0;
    RV3Vector position;
    float     radius = 0.0f;
    // These accessors, with no IsOutsideFrustum() beside them, are enough for the tree to treat
    // the item as a circle.
    RV3Vector GetPosition() const { return position; }
    float     GetFrustumRadius() const { return radius; }
};
struct AskedItem {
    int       id = 0;
    RV3Vector position;
    float     radius = 0.0f;
    // The plane's z is the constant term of a line in x and y. The comparison is strict: with the
    // line (1, 0, -110) and radius 1, x = 109 gives -1 and stays in, while x = 108.5 gives -1.5
    // and is outside.
    bool      IsOutsideFrustum(const RV3Vector3D* planes, uint32_t count) const {
        for (uint32_t i = 0; i < count; ++i)
            if (planes[i].x * position.x + planes[i].y * position.y + planes[i].z < -radius) return true;
        return false;
    }
};
// A small seeded generator, the same on every platform.
struct Lcg {
    uint32_t state;
    float    Range(float low, float high) {
        // Unsigned arithmetic wraps modulo 2^32, so the sequence is well defined. The shift leaves
        // 24 bits, which a float holds exactly, and dividing by 2^24 gives a fraction from 0 to
        // just below 1.
        state = state * 1664525u + 1013904223u;
        return low + (high - low) * static_cast<float>(state >> 8) / 16777216.0f;
    }
};
// If both kinds took the same path, the comparison test would prove nothing, so the build stops in
// that case.
static_assert(RV3QuadTreeCulling<CircleItem>::kCircle && !RV3QuadTreeCulling<AskedItem>::kCircle);

template <class Item>
std::vector<int> QueryIds(const RV3QuadTree<Item>& tree, const float (&rect)[4], const std::vector<RV3Vector3D>& planes,
                          uint32_t capacity, bool* raised) {
    // The spare slot keeps the array non-empty even for a capacity of 0.
    std::vector<Item*> found(capacity + 1);
    Item**             out = found.data();
    *raised = false;
    try {
        tree.Query(rect[0], rect[1], rect[2], rect[3], planes.data(), static_cast<uint32_t>(planes.size()), out,
                   capacity);
    } catch (const RV3Exception&) {
        *raised = true;
    }
    // Since out is advanced during the query, the elements written before an exception are
    // collected too, which lets the too-small case compare its partial results.
    std::vector<int> ids;
    for (Item** it = found.data(); it != out; ++it) ids.push_back((*it)->id);
    return ids;
}

}  // namespace

TEST(sessionQuadTreeTest, KeptCirclesAnswerAsTheElementsOwnTestsInTheSameOrder) {
    // Clusters and a spread, of mixed radii, so that whole nodes fall behind
    // planes, lie wholly inside them, or are crossed.
    Lcg random{62};
    std::vector<CircleItem> circles;
    std::vector<AskedItem>  asked;
    for (int i = 0; i < 3000; ++i) {
        // Every third item falls into a 20 by 20 square, 1000 in all, and the rest spread over the
        // map. About a fifth get a radius from 0.5 to 30, the others 1.
        const bool  cluster = i % 3 == 0;
        const float x = cluster ? 100.0f + random.Range(0.0f, 20.0f) : random.Range(0.0f, 2000.0f);
        const float y = cluster ? 300.0f + random.Range(0.0f, 20.0f) : random.Range(0.0f, 2000.0f);
        const float r = random.Range(0.0f, 1.0f) < 0.2f ? random.Range(0.5f, 30.0f) : 1.0f;
        circles.push_back({i, RV3Vector(x, y), r});
        asked.push_back({i, RV3Vector(x, y), r});
    }
    RV3QuadTree<CircleItem> kept;
    RV3QuadTree<AskedItem>  reference;
    kept.Reset(0, 0, 2000, 2000);
    reference.Reset(0, 0, 2000, 2000);
    // The trees store pointers into the two vectors, so inserting has to wait until both are
    // filled; a later push_back could move the elements.
    for (int i = 0; i < 3000; ++i) {
        const RV3Vector& p = circles[i].position;
        kept.Insert(p.x - 0.5f, p.y - 0.5f, p.x + 0.5f, p.y + 0.5f, &circles[i]);
        reference.Insert(p.x - 0.5f, p.y - 0.5f, p.x + 0.5f, p.y + 0.5f, &asked[i]);
    }

    struct Case {
        const char*              what;
        float                    rect[4];
        std::vector<RV3Vector3D> planes;
        uint32_t                 capacity;
    };
    // A rotated footprint of four lines with normals of either sign and of
    // other lengths than 1, a line through the cluster, and one behind everything.
    const std::vector<RV3Vector3D> footprint = {
        {0.8f, 0.6f, -400.0f}, {-0.8f, -0.6f, 1400.0f}, {-1.2f, 1.6f, 500.0f}, {1.2f, -1.6f, 1500.0f}};
    // The footprint leaves out the whole cluster: its largest value on the first line is 0.8 * 120
    // + 0.6 * 320 - 400 = -112, well below the largest radius of 30. The line at x = 110 cuts
    // through the cluster, and with y - 5000 nothing is left.
    const Case cases[] = {
        {"footprint", {0, 0, 2000, 2000}, footprint, 3000},
        {"footprint, part of the map", {200, 100, 900, 800}, footprint, 3000},
        {"through the cluster", {0, 0, 2000, 2000}, {{1.0f, 0.0f, -110.0f}}, 3000},
        {"behind everything", {0, 0, 2000, 2000}, {{0.0f, 1.0f, -5000.0f}}, 3000},
        {"no planes", {0, 0, 500, 500}, {}, 3000},
        {"array too small", {0, 0, 2000, 2000}, footprint, 40},
    };
    for (const Case& c : cases) {
        bool             keptRaised = false, referenceRaised = false;
        std::vector<int> keptIds = QueryIds(kept, c.rect, c.planes, c.capacity, &keptRaised);
        std::vector<int> referenceIds = QueryIds(reference, c.rect, c.planes, c.capacity, &referenceRaised);
        EXPECT_EQ(keptIds, referenceIds) << c.what;
        EXPECT_EQ(keptRaised, referenceRaised) << c.what;
    }
    // The cases reach both ends: something found, something left out.
    bool raised = false;
    // These bounds guard against a comparison of two empty or two complete lists. More than 100
    // hits also means that the capacity of 40 really does overflow.
    const size_t inView = QueryIds(kept, cases[0].rect, footprint, 3000, &raised).size();
    EXPECT_GT(inView, 100u);
    EXPECT_LT(inView, 2900u);
}
