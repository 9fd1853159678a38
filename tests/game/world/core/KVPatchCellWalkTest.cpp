#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <deque>
#include <map>
#include <optional>
#include <vector>

#include "WorldPatchGrid.h"
#include "game/world/KVPatchCellRef.h"
#include "game/world/KVPatchCellSpiral.h"
#include "game/world/KVUnitCellSpiral.h"
#include "platform/CrtRand.h"

using namespace kvworldtest;

// Patches at columns 14-16 and rows 7-9 without (14, 8): the middle patch
// (15, 8) has no west neighbour.
class PatchCellWalkTest : public ::testing::Test {
protected:
    WorldPatchGrid grid{{14, 7}, {16, 9}, {{14, 8}}};
    KVWorldPatch& middle = grid.At(15, 8);

    // A new unit put into the cell (column, row) of the patch.
    TestUnit& Put(KVWorldPatch& patch, uint32_t column, uint32_t row) {
        TestUnit& unit = m_units.emplace_back();
        patch.AddUnitToCell(row * 16 + column, &unit);
        return unit;
    }

private:
    std::deque<TestUnit> m_units;  // linked units never move
};

namespace {

// A cell as (patch column, patch row, index); no patch as nullopt.
using Cell = std::optional<std::array<uint32_t, 3>>;

Cell Describe(const KVPatchCellRef& ref) {
    if (!ref.patch) return std::nullopt;
    return std::array<uint32_t, 3>{ref.patch->gridX, ref.patch->gridZ, ref.index};
}

}  // namespace

TEST_F(PatchCellWalkTest, NeighboursCrossPatchBordersAndCorners) {
    struct Case {
        uint32_t column, row, index;
        int      direction;
        bool     found;
        Cell     expected;
    };
    const Case cases[] = {
        {15, 8, 17, KVPatchCellRef::kNorthWest, true, {{15, 8, 0}}},
        {15, 8, 17, KVPatchCellRef::kSouthEast, true, {{15, 8, 34}}},
        {15, 8, 17, KVPatchCellRef::kSelf, true, {{15, 8, 17}}},
        {15, 8, 15, KVPatchCellRef::kEast, true, {{16, 8, 0}}},
        {15, 8, 5, KVPatchCellRef::kNorth, true, {{15, 7, 245}}},
        {15, 8, 245, KVPatchCellRef::kSouth, true, {{15, 9, 5}}},
        {15, 8, 15, KVPatchCellRef::kNorthEast, true, {{16, 7, 240}}},
        {15, 8, 255, KVPatchCellRef::kSouthEast, true, {{16, 9, 0}}},
        {15, 8, 15, KVPatchCellRef::kSouthEast, true, {{16, 8, 16}}},
        // No west neighbour: the corner is reached through the north or south one.
        {15, 8, 0, KVPatchCellRef::kNorthWest, true, {{14, 7, 255}}},
        {15, 8, 240, KVPatchCellRef::kSouthWest, true, {{14, 9, 15}}},
        {15, 8, 16, KVPatchCellRef::kWest, false, std::nullopt},
        {15, 8, 16, KVPatchCellRef::kNorthWest, false, std::nullopt},
        // The map's edges.
        {14, 7, 0, KVPatchCellRef::kWest, false, std::nullopt},
        {14, 7, 3, KVPatchCellRef::kNorthEast, false, std::nullopt},
        {16, 9, 255, KVPatchCellRef::kSouthEast, false, std::nullopt},
    };
    for (const Case& c : cases) {
        const KVPatchCellRef from{&grid.At(c.column, c.row), c.index, 16};
        KVPatchCellRef out{nullptr, 0, 99};
        EXPECT_EQ(from.GetNeighbour(c.direction, &out), c.found) << c.index << " direction " << c.direction;
        EXPECT_EQ(Describe(out), c.expected) << c.index << " direction " << c.direction;
        EXPECT_EQ(out.n, 99u) << "the caller's n stays";
    }

    const KVPatchCellRef from{&middle, 17, 16};
    KVPatchCellRef out{nullptr, 0, 16};
    EXPECT_FALSE(from.GetNeighbour(9, &out));
    EXPECT_FALSE(from.GetNeighbour(-1, &out));
    EXPECT_EQ(out.patch, nullptr) << "nothing written";
    EXPECT_FALSE(from.GetNeighbour(KVPatchCellRef::kEast, nullptr));
    EXPECT_FALSE((KVPatchCellRef{nullptr, 17, 16}).GetNeighbour(KVPatchCellRef::kEast, &out));
}

TEST_F(PatchCellWalkTest, UnitSpiralGivesEachRingHeadFirstThenTheSquareInSpiralOrder) {
    // One unit in each cell of the 5 x 5 block around (7, 7), named by offset.
    std::map<std::pair<int, int>, KVEntityUnit*> at;
    for (int dz = -2; dz <= 2; ++dz)
        for (int dx = -2; dx <= 2; ++dx) at[{dx, dz}] = &Put(middle, 7 + dx, 7 + dz);
    TestUnit& second = Put(middle, 7, 7);
    TestUnit& third = Put(middle, 7, 7);

    KVUnitCellSpiral one(&middle, 7 * 16 + 7, 16);
    const std::vector<KVEntityUnit*> start = {at[{0, 0}], &third, &second};
    for (KVEntityUnit* unit : start) EXPECT_EQ(one.Next(1), unit);
    EXPECT_EQ(one.Next(1), nullptr);
    EXPECT_EQ(one.Next(1), nullptr) << "the walk stays over";

    const std::vector<std::pair<int, int>> square = {{1, 0}, {1, 1}, {0, 1}, {-1, 1}, {-1, 0}, {-1, -1}, {0, -1}, {1, -1}};
    KVUnitCellSpiral nine(&middle, 7 * 16 + 7, 16);
    for (KVEntityUnit* unit : start) EXPECT_EQ(nine.Next(3), unit);
    for (const auto& offset : square) EXPECT_EQ(nine.Next(3), at[offset]) << offset.first << ", " << offset.second;
    EXPECT_EQ(nine.Next(3), nullptr);

    KVUnitCellSpiral otherDivision(&middle, 7 * 8 + 7, 8);
    EXPECT_EQ(otherDivision.Next(3), nullptr);
}

TEST_F(PatchCellWalkTest, UnitSpiralCrossesIntoNeighboursButNotBackOntoTheMap) {
    KVWorldPatch& east = grid.At(16, 8);
    TestUnit& start = Put(middle, 15, 5);
    TestUnit& eastCell = Put(east, 0, 5);
    TestUnit& southEast = Put(east, 0, 6);
    TestUnit& south = Put(middle, 15, 6);
    Put(middle, 14, 5);  // west: outside a square of side 2
    KVUnitCellSpiral walk(&middle, 5 * 16 + 15, 16);
    for (KVEntityUnit* unit : std::vector<KVEntityUnit*>{&start, &eastCell, &southEast, &south})
        EXPECT_EQ(walk.Next(2), unit);
    EXPECT_EQ(walk.Next(2), nullptr);

    // From (0, 1) the walk steps south-west off the map (there is no
    // (14, 8)) and does not find the patch again when it comes back north.
    TestUnit& home = Put(middle, 0, 1);
    TestUnit& homeEast = Put(middle, 1, 1);
    Put(middle, 0, 0);
    KVUnitCellSpiral lost(&middle, 1 * 16 + 0, 16);
    std::vector<KVEntityUnit*> seen;
    while (KVEntityUnit* unit = lost.Next(3)) seen.push_back(unit);
    EXPECT_EQ(seen, (std::vector<KVEntityUnit*>{&home, &homeEast}));
}

namespace {

// Every cell a walk writes, with what Next answered for it.
std::vector<std::pair<bool, Cell>> WalkCells(KVPatchCellSpiral& walk, uint32_t maxLeg) {
    std::vector<std::pair<bool, Cell>> cells;
    for (;;) {
        KVPatchCellRef out{nullptr, 0, 0};
        const bool found = walk.Next(maxLeg, &out);
        if (out.n == 0) return cells;
        cells.emplace_back(found, Describe(out));
    }
}

}  // namespace

TEST_F(PatchCellWalkTest, CellSpiralWritesTheSquareLessItsLastCellAndFindsPatchesAgain) {
    // From the last column of (15, 8), row 5: east is column 0 of (16, 8).
    KVPatchCellSpiral walk(grid.world, 15 * kPatchSide + 15.5f * 0.72f, 8 * kPatchSide + 5.5f * 0.72f, 16);
    const std::vector<std::pair<int, int>> spiral = {{0, 0},  {1, 0},  {1, 1}, {0, 1}, {-1, 1}, {-1, 0}, {-1, -1}, {0, -1},
                                                     {1, -1}, {2, -1}, {2, 0}, {2, 1}, {2, 2},  {1, 2},  {0, 2}};
    std::vector<std::pair<bool, Cell>> expected;
    for (auto [dx, dz] : spiral) {
        const uint32_t column = static_cast<uint32_t>(15 + dx), row = static_cast<uint32_t>(5 + dz);
        expected.push_back({true, std::array<uint32_t, 3>{15 + column / 16, 8, row * 16 + column % 16}});
    }
    EXPECT_EQ(WalkCells(walk, 2), expected);

    // From cell 0 of (15, 8) the walk leaves the map at (14, 8) and comes back in (14, 7).
    KVPatchCellSpiral back(grid.world, 15 * kPatchSide + 0.36f, 8 * kPatchSide + 0.36f, 16);
    const std::vector<std::pair<bool, Cell>> around = {
        {true, {{15, 8, 0}}},  {true, {{15, 8, 1}}},  {true, {{15, 8, 17}}},   {true, {{15, 8, 16}}},
        {false, std::nullopt}, {false, std::nullopt}, {true, {{14, 7, 255}}}, {true, {{15, 7, 240}}}};
    EXPECT_EQ(WalkCells(back, 1), around);
}

TEST(patchCellIndexTest, CellIndexesConvertBetweenDivisions) {
    struct Case {
        uint32_t index, from, to, expected;
    };
    const Case cases[] = {
        {17, 8, 16, 66}, {66, 16, 8, 17}, {67, 16, 8, 17}, {255, 16, 8, 63}, {63, 8, 16, 238},
        {5, 8, 8, 5},    {255, 16, 4, 15}, {3, 4, 16, 12},  {7, 0, 8, 0},     {7, 8, 0, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(KVWorldPatch::ConvertCellIndex(c.index, c.from, c.to), c.expected)
            << c.index << " of " << c.from << " in " << c.to;
}

TEST(UnitSpiralOrderTest, EveryWalkFollowsTheCellSpiralFromEveryStartCell) {
    // One unit in every cell of a full 3 x 3 grid of patches; squares of the sides up to 17 from
    // each cell of the middle patch, some inside it and some reaching into its neighbours.
    WorldPatchGrid                                     grid{{0, 0}, {2, 2}};
    std::deque<TestUnit>                               units;
    std::map<std::pair<KVWorldPatch*, uint32_t>, KVEntityUnit*> unitAt;
    for (uint32_t row = 0; row <= 2; ++row)
        for (uint32_t column = 0; column <= 2; ++column)
            for (uint32_t cell = 0; cell < 256; ++cell) {
                KVWorldPatch& patch = grid.At(column, row);
                patch.AddUnitToCell(cell, &units.emplace_back());
                unitAt[{&patch, cell}] = &units.back();
            }
    KVWorldPatch& middle = grid.At(1, 1);
    for (uint32_t cell = 0; cell < 256; ++cell)
        for (uint32_t side : {2u, 3u, 6u, 15u, 16u, 17u}) {
            SCOPED_TRACE(testing::Message() << "cell " << cell << " side " << side);
            const float x = kPatchSide + (static_cast<float>(cell % 16) + 0.5f) * 0.72f;
            const float z = kPatchSide + (static_cast<float>(cell / 16) + 0.5f) * 0.72f;
            KVPatchCellSpiral cells(grid.world, x, z, 16);
            KVUnitCellSpiral  walk(&middle, cell, 16);
            uint32_t          seen = 0;
            for (KVPatchCellRef out{nullptr, 0, 16}; cells.Next(side - 2, &out); ++seen) {
                KVEntityUnit* expected = unitAt[std::make_pair(out.patch, out.index)];
                ASSERT_EQ(walk.Next(side), expected);
            }
            EXPECT_EQ(seen, side * side - 1);
            EXPECT_NE(walk.Next(side), nullptr) << "the square's last cell";
            EXPECT_EQ(walk.Next(side), nullptr);
        }
}

TEST_F(PatchCellWalkTest, AWalkOfACellFollowsItsRingThroughAddsAndRemovals) {
    std::vector<TestUnit*> in;
    const uint32_t         cell = 3 * 16 + 4;
    plat::crt::srand(11);
    for (int round = 0; round < 200; ++round) {
        if (in.empty() || plat::crt::rand() % 3 != 0) {
            in.push_back(&Put(middle, 4, 3));
        } else {
            const size_t at = static_cast<size_t>(plat::crt::rand()) % in.size();
            middle.RemoveUnitFromCell(cell, in[at]);
            in.erase(in.begin() + static_cast<std::ptrdiff_t>(at));
        }
        std::vector<KVEntityUnit*> ring;
        if (KVEntityUnit* head = middle.GetUnitInCell(cell)) {
            ring.push_back(head);
            for (KVEntityUnit* unit = head->cellLink.next; unit != head; unit = unit->cellLink.next) ring.push_back(unit);
        }
        std::vector<KVEntityUnit*> walked;
        KVUnitCellSpiral           walk(&middle, cell, 16);
        while (KVEntityUnit* unit = walk.Next(1)) walked.push_back(unit);
        ASSERT_EQ(walked, ring) << "round " << round;
        ASSERT_EQ(ring.size(), in.size());
    }
}

// A walk a cell at a time gives the units Next gives, in its order, from every start cell of a
// patch whose square stays inside it, crosses into linked neighbours, or meets the missing
// (14, 8) and the map's edge (crossing step by step and losing the patch there as Next does).
TEST_F(PatchCellWalkTest, ACellAtATimeWalkGivesTheUnitsOfNextInItsOrder) {
    plat::crt::srand(7);
    for (uint32_t row = 7; row <= 9; ++row)
        for (uint32_t column = 14; column <= 16; ++column) {
            if (column == 14 && row == 8) continue;
            KVWorldPatch& patch = grid.At(column, row);
            for (uint32_t cell = 0; cell < 256; ++cell)
                for (int count = plat::crt::rand() % 4; count > 0; --count) Put(patch, cell % 16, cell / 16);
        }
    for (const auto& [column, row] : {std::pair{15u, 8u}, {16u, 8u}, {15u, 7u}})
        for (uint32_t cell = 0; cell < 256; ++cell)
            // Every side the crossing walk keeps runs for, and two wider.
            for (uint32_t side = 1; side <= 17; ++side) {
                SCOPED_TRACE(testing::Message() << column << ", " << row << " cell " << cell << " side " << side);
                KVWorldPatch&              start = grid.At(column, row);
                std::vector<KVEntityUnit*> byUnit, byCell, eachUnit;
                KVUnitCellSpiral           next(&start, cell, 16);
                while (KVEntityUnit* unit = next.Next(side)) byUnit.push_back(unit);
                KVUnitCellSpiral cells(&start, cell, 16);
                EXPECT_FALSE(cells.ForEachCell(side, [&](const KVUnitCellUnits& units) {
                    EXPECT_NE(units.size(), 0u) << "an empty cell handed out";
                    byCell.insert(byCell.end(), units.begin(), units.end());
                    return false;
                }));
                ASSERT_EQ(byCell, byUnit);
                // Stopped at its third unit, the walk answers so and goes no further.
                KVUnitCellSpiral units(&start, cell, 16);
                const bool stopped = units.ForEachUnit(side, [&](KVEntityUnit* unit) {
                    eachUnit.push_back(unit);
                    return eachUnit.size() == 3;
                });
                EXPECT_EQ(stopped, byUnit.size() >= 3);
                byUnit.resize(std::min<std::size_t>(byUnit.size(), 3));
                ASSERT_EQ(eachUnit, byUnit);
            }
    KVUnitCellSpiral otherDivision(&middle, 7 * 8 + 7, 8);
    EXPECT_FALSE(otherDivision.ForEachUnit(3, [](KVEntityUnit*) { return true; }));
}
