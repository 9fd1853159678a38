// The object index's square queries through its grid of cells, against the
// answer its quadtree gives for the same elements and squares.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "game/world/KVObjectIndex.h"
#include "game/world/KVWorldObject.h"

namespace {

// A map object with whatever rectangle it is given.
class SquareItem : public KVWorldObject {
public:
    SquareItem(uint32_t id, const RV3VRect& bounds) : m_bounds(bounds) { SetID(id); }
    RV3Vector GetPosition() const override {
        return {(m_bounds.left + m_bounds.right) * 0.5f, (m_bounds.top + m_bounds.bottom) * 0.5f};
    }
    RV3VRect GetBounds() const override { return m_bounds; }
    std::string GetScriptTag() const { return ""; }
    void SetBounds(const RV3VRect& bounds) { m_bounds = bounds; }

private:
    RV3VRect m_bounds;
};

using SquareIndex = KVObjectIndex<SquareItem>;

constexpr float    kCell = 40.0f;
constexpr RV3VRect kMap{0.0f, 0.0f, 400.0f, 400.0f};  // 10 x 10 cells
constexpr float    kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float    kInf = std::numeric_limits<float>::infinity();

std::vector<uint32_t> Ids(const std::vector<SquareItem*>& found) {
    std::vector<uint32_t> ids;
    for (const SquareItem* item : found) ids.push_back(item->GetID());
    std::sort(ids.begin(), ids.end());
    return ids;
}

// The grid's answer, its IDs sorted; a duplicate stays in and fails the comparison.
std::vector<uint32_t> GridAnswer(const SquareIndex& index, const RV3VRect& square) {
    std::vector<SquareItem*> found;
    index.QuerySquare(square.left, square.top, square.right, square.bottom, found);
    return Ids(found);
}

std::vector<uint32_t> TreeAnswer(const SquareIndex& index, const RV3VRect& square) {
    std::vector<SquareItem*> found;
    index.GetTree().ForEachMeeting(square.left, square.top, square.right, square.bottom, nullptr, 0,
                                   [&found](SquareItem* item) { found.push_back(item); });
    return Ids(found);
}

struct Placed {
    uint32_t id;
    RV3VRect bounds;
};

// Elements that sit where a grid goes wrong: on cell lines, across several cells, across the whole
// map, outside it, with bounds that are not finite, and one inverted.
const Placed kAwkward[] = {
    {1, {40.0f, 40.0f, 80.0f, 80.0f}},       // exactly one cell, its edges on the lines
    {2, {79.5f, 10.0f, 80.5f, 11.0f}},       // across a column line
    {3, {10.0f, 10.0f, 150.0f, 30.0f}},      // four cells wide
    {4, {0.0f, 0.0f, 400.0f, 400.0f}},       // the whole map: more cells than one element is filed in
    {5, {-90.0f, -70.0f, -60.0f, -50.0f}},   // before the map's corner
    {6, {430.0f, 100.0f, 440.0f, 110.0f}},   // past its right edge
    {7, {390.0f, 395.0f, 420.0f, 460.0f}},   // across its far corner
    {8, {kNaN, 5.0f, kNaN, 6.0f}},           // NaN across: every square meets it in x, the tree's way
    {9, {-kInf, 200.0f, kInf, 201.0f}},      // an endless row
    {10, {300.0f, 300.0f, 260.0f, 260.0f}},  // inverted
    {11, {200.0f, 200.0f, 200.0f, 200.0f}},  // a point on a corner of four cells
    {12, {120.0f, 0.0f, 121.0f, 1.0f}},
};

const RV3VRect kSquares[] = {
    {40.0f, 40.0f, 80.0f, 80.0f},        // the cell itself
    {0.0f, 0.0f, 39.99f, 39.99f},        // the cell before it, touching none of its edges
    {80.0f, 80.0f, 120.0f, 120.0f},      // touching element 1's far corner only
    {80.25f, 0.0f, 100.0f, 20.0f},       // the right half of element 2
    {100.0f, 15.0f, 110.0f, 25.0f},      // inside element 3, away from its first cell
    {180.0f, 180.0f, 220.0f, 220.0f},    // around the point
    {200.0f, 0.0f, 240.0f, 200.0f},      // touching the point and the endless row from one side
    {-100.0f, -100.0f, -80.0f, -60.0f},  // outside the map, before the corner
    {-30.0f, -30.0f, -20.0f, -20.0f},    // outside the map, meeting nothing there
    {425.0f, 90.0f, 435.0f, 105.0f},     // outside the map, past the right edge
    {410.0f, 450.0f, 500.0f, 500.0f},    // past the far corner
    {270.0f, 270.0f, 290.0f, 290.0f},    // inside the inverted rectangle's span
    {255.0f, 255.0f, 305.0f, 305.0f},    // around it
    {-1000.0f, -1000.0f, 1000.0f, 1000.0f},
};

void ExpectAsTree(const SquareIndex& index, const char* when) {
    for (const RV3VRect& square : kSquares) {
        SCOPED_TRACE(::testing::Message() << when << ": square (" << square.left << ", " << square.top << ")-("
                                          << square.right << ", " << square.bottom << ")");
        EXPECT_EQ(TreeAnswer(index, square), GridAnswer(index, square));
    }
}

TEST(KVObjectIndexSquareTest, AwkwardElementsAreFoundOnceWhereverTheTreeFindsThem) {
    SquareIndex index(4, 0, kCell);
    std::vector<SquareIndex::Ref> refs;
    for (const Placed& placed : kAwkward) refs.push_back(index.Insert(new SquareItem(placed.id, placed.bounds)));
    index.Rebuild(kMap);
    ExpectAsTree(index, "rebuilt over the map");
    // A few answers stated outright, so that both cannot be wrong alike.
    EXPECT_EQ((std::vector<uint32_t>{1, 4}), GridAnswer(index, kSquares[2]));
    EXPECT_EQ((std::vector<uint32_t>{2, 3, 4, 8}), GridAnswer(index, kSquares[3]));
    EXPECT_EQ((std::vector<uint32_t>{5}), GridAnswer(index, kSquares[7]));
    EXPECT_EQ((std::vector<uint32_t>{}), GridAnswer(index, kSquares[8]));

    index.Erase(refs[0]);  // filed in four cells
    index.Erase(refs[3]);  // in the wide list
    index.Erase(refs[7]);
    ExpectAsTree(index, "three erased");
    EXPECT_EQ((std::vector<uint32_t>{}), GridAnswer(index, kSquares[0]));

    index.Insert(new SquareItem(20, {41.0f, 41.0f, 42.0f, 42.0f}), true);
    ExpectAsTree(index, "one entered after the rebuild");
    EXPECT_EQ((std::vector<uint32_t>{20}), GridAnswer(index, kSquares[0]));

    // Rebuilt over the elements alone (no map), the grid spans them and not (0, 0)-(400, 400).
    index.Rebuild();
    ExpectAsTree(index, "rebuilt without a map");

    index.Clear();
    EXPECT_EQ((std::vector<uint32_t>{}), GridAnswer(index, kSquares[13]));
    index.Insert(new SquareItem(30, {0.0f, 0.0f, 1.0f, 1.0f}), true);
    EXPECT_EQ((std::vector<uint32_t>{30}), GridAnswer(index, kSquares[13]));
}

// An element that moved is found where it is after the index is rebuilt, not where it was filed.
TEST(KVObjectIndexSquareTest, ARebuildFilesMovedElementsAnew) {
    SquareIndex index(4, 0, kCell);
    SquareItem* item = new SquareItem(1, {10.0f, 10.0f, 12.0f, 12.0f});
    index.Insert(item);
    index.Rebuild(kMap);
    item->SetBounds({310.0f, 310.0f, 312.0f, 312.0f});
    index.Rebuild(kMap);
    EXPECT_EQ((std::vector<uint32_t>{}), GridAnswer(index, {0.0f, 0.0f, 40.0f, 40.0f}));
    EXPECT_EQ((std::vector<uint32_t>{1}), GridAnswer(index, {300.0f, 300.0f, 320.0f, 320.0f}));
}

// A filled field with buildings of every size, some beyond the map, and squares of the shrines'
// size and others, against the tree, through erasures and entries in between.
TEST(KVObjectIndexSquareTest, AFilledFieldAnswersAsTheTree) {
    std::mt19937                          random(85);
    std::uniform_real_distribution<float> at(-60.0f, 460.0f), size(0.0f, 30.0f), wide(0.0f, 160.0f);
    SquareIndex                           index(4, 0, kCell);
    std::vector<SquareIndex::Ref>         refs;
    uint32_t                              id = 0;
    const auto place = [&] {
        const float x = at(random), y = at(random);
        const bool  large = random() % 10 == 0;
        const float w = large ? wide(random) : size(random), h = large ? wide(random) : size(random);
        return RV3VRect{x, y, x + w, y + h};
    };
    for (int i = 0; i < 600; ++i) refs.push_back(index.Insert(new SquareItem(++id, place())));
    index.Rebuild(kMap);
    const auto sweep = [&](const char* when) {
        for (int i = 0; i < 300; ++i) {
            const float half = i % 3 == 0 ? 20.0f : size(random);
            const float x = at(random), y = at(random);
            const RV3VRect square{x - half, y - half, x + half, y + half};
            ASSERT_EQ(TreeAnswer(index, square), GridAnswer(index, square))
                << when << ": (" << x << ", " << y << ") half " << half;
        }
    };
    sweep("rebuilt");
    for (std::size_t i = 0; i < refs.size(); i += 3) index.Erase(refs[i]);
    for (int i = 0; i < 100; ++i) index.Insert(new SquareItem(++id, place()), true);
    sweep("a third erased, a hundred entered");
}

// The grid stays within its bound of cells on a huge map and still answers as the tree.
TEST(KVObjectIndexSquareTest, AHugeMapKeepsItsGridBounded) {
    SquareIndex index(4, 0, kCell);
    index.Insert(new SquareItem(1, {10.0f, 10.0f, 20.0f, 20.0f}));
    index.Insert(new SquareItem(2, {1.0e6f, 1.0e6f, 1.0e6f + 50.0f, 1.0e6f + 50.0f}));
    index.Rebuild({0.0f, 0.0f, 4.0e6f, 4.0e6f});
    EXPECT_EQ((std::vector<uint32_t>{1}), GridAnswer(index, {0.0f, 0.0f, 40.0f, 40.0f}));
    EXPECT_EQ((std::vector<uint32_t>{2}), GridAnswer(index, {1.0e6f + 20.0f, 1.0e6f + 20.0f, 1.0e6f + 60.0f, 1.0e6f + 60.0f}));
    EXPECT_EQ((std::vector<uint32_t>{}), GridAnswer(index, {1.0e6f + 51.0f, 1.0e6f, 1.0e6f + 90.0f, 1.0e6f + 40.0f}));
}

}  // namespace
