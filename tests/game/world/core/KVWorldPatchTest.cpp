#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <memory>
#include <utility>
#include <vector>

#include "WorldPatchGrid.h"
#include "game/routes/KVTradeRoute.h"
#include "game/world/KVTradeRoutePiece.h"
#include "rv3/2d/RV3ArcSegment.h"
#include "rv3/2d/RV3LineSegment.h"
#include "rv3/core/RV3PtrList.h"

using namespace kvworldtest;

namespace {

std::unique_ptr<RV3PathSegment> Line(const RV3Vector& a, const RV3Vector& b) {
    auto line = std::make_unique<RV3LineSegment>();
    line->SetPoints(a.x, a.y, b.x, b.y);
    return line;
}

// The centre of fog cell (column, row) of the patch at (gridX, gridZ).
RV3Vector FogCellCentre(uint32_t gridX, uint32_t gridZ, uint32_t column, uint32_t row) {
    // A fog cell is 1.44 wide, so its centre lies 0.72 past its corner. Column 2, row 3 gives
    // offsets of 3.6 and 5.04 from the patch's corner.
    return RV3Vector(static_cast<float>(gridX) * kPatchSide + 0.72f + 1.44f * static_cast<float>(column),
                     static_cast<float>(gridZ) * kPatchSide + 0.72f + 1.44f * static_cast<float>(row));
}

// Walks the ring from the head by its next links and stops on coming back to the head, or at a
// null link. A ring that closed on a unit other than the head would keep this loop running, so
// tests that delete units assert the closing link first.
std::vector<KVEntityUnit*> Ring(KVWorldPatch& patch, uint32_t cell) {
    std::vector<KVEntityUnit*> ring;
    KVEntityUnit* head = patch.GetUnitInCell(cell);
    for (KVEntityUnit* unit = head; unit; unit = unit->cellLink.next) {
        ring.push_back(unit);
        // The links are circular: a lone unit points to itself, so without this test the walk
        // would not end.
        if (unit->cellLink.next == head) break;
    }
    return ring;
}

}  // namespace

TEST(worldPatchTest, UnitCellRingsRunHeadNewestToOldestAndAHeadHandsOverToItsSuccessor) {
    KVWorldPatchType type(nullptr, nullptr);
    KVWorldPatch patch(&type);
    std::array<TestUnit, 3> units;
    // A new unit goes in directly behind the head, which stays in place. Adding 0, 1, 2 gives 0,
    // then 0 1, then 0 2 1, so the head's prev is the oldest of the others.
    for (TestUnit& unit : units) patch.AddUnitToCell(17, &unit);
    EXPECT_EQ(Ring(patch, 17), (std::vector<KVEntityUnit*>{&units[0], &units[2], &units[1]}));
    EXPECT_EQ(units[0].cellLink.prev, &units[1]);

    // Taking out the head makes its next unit, number 2, the new head. The removed unit must come
    // out with both links null.
    patch.RemoveUnitFromCell(17, &units[0]);
    EXPECT_EQ(Ring(patch, 17), (std::vector<KVEntityUnit*>{&units[2], &units[1]}));
    EXPECT_EQ(units[0].cellLink.next, nullptr);
    EXPECT_EQ(units[0].cellLink.prev, nullptr);
    patch.RemoveUnitFromCell(17, &units[1]);
    EXPECT_EQ(Ring(patch, 17), (std::vector<KVEntityUnit*>{&units[2]}));
    EXPECT_EQ(units[2].cellLink.next, &units[2]);
    patch.RemoveUnitFromCell(17, &units[2]);
    EXPECT_EQ(patch.GetUnitInCell(17), nullptr);
}

// Units die in play while others stand in their cell: the ring closes over
// a deleted unit, a deleted head hands over, and a patch that goes first
// leaves its units unlinked.
TEST(worldPatchTest, ADeletedUnitLeavesItsCellRing) {
    KVWorldPatchType type(nullptr, nullptr);
    auto patch = std::make_unique<KVWorldPatch>(&type);
    TestUnit* a = new TestUnit();
    TestUnit* b = new TestUnit();
    TestUnit* c = new TestUnit();
    for (TestUnit* unit : {a, b, c}) patch->AddUnitToCell(40, unit);  // the ring runs a, c, b

    delete c;
    EXPECT_EQ(a->cellLink.next, b);
    EXPECT_EQ(b->cellLink.prev, a);
    // This one is an ASSERT because Ring, called next, relies on the last unit leading back to the
    // head.
    ASSERT_EQ(b->cellLink.next, a);
    EXPECT_EQ(Ring(*patch, 40), (std::vector<KVEntityUnit*>{a, b}));

    delete a;
    ASSERT_EQ(patch->GetUnitInCell(40), b) << "the head hands over";
    EXPECT_EQ(b->cellLink.next, b);
    EXPECT_EQ(b->cellLink.prev, b);

    TestUnit* d = new TestUnit();
    patch->AddUnitToCell(41, d);
    // The patch goes while b and d still stand in cells 40 and 41. Their links must be null
    // afterwards, because both are deleted below, when there is no ring left to leave.
    patch.reset();
    EXPECT_EQ(b->cellLink.next, nullptr);
    EXPECT_EQ(d->cellLink.prev, nullptr);
    delete b;
    delete d;
}

TEST(worldPatchTest, TheUnitCellTableGoesWithItsLastUnitAndComesBackEmpty) {
    KVWorldPatchType type(nullptr, nullptr);
    KVWorldPatch patch(&type);
    TestUnit a, b, c;
    patch.AddUnitToCell(5, &a);
    patch.AddUnitToCell(200, &b);
    // Cell 200 is still occupied, so emptying cell 5 must not take the table away.
    patch.RemoveUnitFromCell(5, &a);
    EXPECT_EQ(patch.GetUnitInCell(200), &b);

    // Once the table has gone, removing does nothing at all: the links of a
    // unit that was never added stay as they were.
    patch.RemoveUnitFromCell(200, &b);
    // The self links are a marker: a removal that really unlinked the unit would null them.
    c.cellLink.next = c.cellLink.prev = &c;
    patch.RemoveUnitFromCell(9, &c);
    EXPECT_EQ(c.cellLink.next, &c);

    // The marker links are undone first, so that the unit enters the new table unlinked.
    c.cellLink.next = c.cellLink.prev = nullptr;
    patch.AddUnitToCell(7, &c);
    EXPECT_EQ(patch.GetUnitInCell(7), &c);
    EXPECT_EQ(patch.GetUnitInCell(5), nullptr);
    EXPECT_EQ(patch.GetUnitInCell(200), nullptr);
}

TEST(worldPatchTest, ACellOutsideTheTableIsRefusedByNumber) {
    KVWorldPatchType type(nullptr, nullptr);
    KVWorldPatch patch(&type);
    TestUnit unit;
    EXPECT_EQ(ThrownMessage([&] { patch.AddUnitToCell(256, &unit); }), "Unit cell 256 exceeds table size.");
    EXPECT_EQ(ThrownMessage([&] { patch.RemoveUnitFromCell(300, &unit); }), "Unit cell 300 exceeds table size.");
    // The message prints the cell as a signed number, so the largest unsigned value reads as -1.
    // Reading an outside cell, unlike adding or removing, gives null and does not throw.
    EXPECT_EQ(ThrownMessage([&] { patch.AddUnitToCell(0xFFFFFFFFu, &unit); }), "Unit cell -1 exceeds table size.");
    EXPECT_EQ(patch.GetUnitInCell(256), nullptr);
    EXPECT_EQ(unit.cellLink.next, nullptr);
}

class WorldPatchFogTest : public ::testing::Test {
protected:
    // Two patches side by side at row 7; the player is faction 1.
    WorldPatchGrid grid{{14, 7}, {15, 7}};
    // These references point into the grid, so the grid has to be declared before them.
    StandInWorld&  game = grid.world;
    KVWorldPatch& west = grid.At(14, 7);
    KVWorldPatch& east = grid.At(15, 7);
};

TEST_F(WorldPatchFogTest, WithoutObserversEveryCellGoesOutOfSightAndThePatchIsQueuedOnce) {
    // The cells start at 0x30, which is already the result for a patch without observers, so an
    // unforced update finds no change and does not queue it.
    west.UpdateFogVisibility(false);
    EXPECT_FALSE(west.queued) << "nothing changed";

    // Going out of sight sets 0x20 and leaves 0x10 as it was: 0x00 becomes 0x20 and 0x10 becomes
    // 0x30. The second update then changes nothing.
    west.fogCells[0] = 0x00;
    west.fogCells[63] = 0x10;
    west.UpdateFogVisibility(false);
    west.UpdateFogVisibility(false);
    EXPECT_EQ(west.fogCells[0], 0x20);
    EXPECT_EQ(west.fogCells[63], 0x30);
    EXPECT_EQ(west.fogCells[1], 0x30);
    EXPECT_EQ(game.GetFogRedrawQueue(), (std::list<KVWorldPatch*>{&west}));

    east.UpdateFogVisibility(true);
    EXPECT_TRUE(east.queued) << "forced";
}

TEST_F(WorldPatchFogTest, OnlyThePlayersObserversUncoverCellsAndExploredCellsStayExplored) {
    const RV3Vector cell = FogCellCentre(14, 7, 2, 3);
    // A radius of 50 reaches far beyond the patch, so only the faction can keep this observer from
    // uncovering cells.
    TestObserver enemy(grid.app, 2, cell, 50.0f);
    // A radius of 1 is less than the 1.44 between cell centres, so from the centre of cell 26 (3 *
    // 8 + 2) it uncovers that cell alone.
    TestObserver own(grid.app, 1, cell, 1.0f);
    west.AddObserver(&enemy);
    west.UpdateFogVisibility(false);
    EXPECT_EQ(west.fogCells[3 * 8 + 2], 0x30) << "another faction never uncovers";
    EXPECT_FALSE(west.queued);

    west.AddObserver(&own);
    west.UpdateFogVisibility(false);
    for (uint32_t index = 0; index < 64; ++index)
        EXPECT_EQ(west.fogCells[index], index == 3 * 8 + 2 ? 0x00 : 0x30) << index;
    EXPECT_TRUE(west.queued);

    // Out of sight again, the cell goes from 0x00 to 0x20 and not back to 0x30. Only ResetFog
    // restores the 0x10 bit.
    west.RemoveObserver(&own);
    west.UpdateFogVisibility(false);
    EXPECT_EQ(west.fogCells[3 * 8 + 2], 0x20);
    west.ResetFog();
    EXPECT_EQ(west.fogCells[3 * 8 + 2], 0x30);
}

TEST_F(WorldPatchFogTest, BrigadesObserveBeforeOtherKinds) {
    TestObserver city(grid.app, 1, RV3Vector(), 1.0f);
    TestObserver brigade(grid.app, 1, RV3Vector(), 1.0f, true);
    TestObserver building(grid.app, 1, RV3Vector(), 1.0f);
    west.AddObserver(&city);
    west.AddObserver(&brigade);
    west.AddObserver(&building);
    // The brigade was added second but comes first, while the other two keep their order of
    // adding.
    EXPECT_EQ(west.GetObservers(), (std::list<KVCmdObject*>{&brigade, &city, &building}));
    west.RemoveObserver(&city);
    EXPECT_EQ(west.GetObservers(), (std::list<KVCmdObject*>{&brigade, &building}));
}

TEST_F(WorldPatchFogTest, AnUnexploredRunGoesOnIntoTheEastNeighbourAndEndsAtTheMapsEdge) {
    // The arguments are row, column and length. Six cells from column 5 cover 5, 6 and 7 here,
    // then 0, 1 and 2 of the same row in the east patch. Each cell loses the 0x10 bit.
    west.ClearUnexploredRun(2, 5, 6);
    for (uint32_t column = 0; column < 8; ++column) {
        EXPECT_EQ(west.fogCells[2 * 8 + column], column >= 5 ? 0x20 : 0x30) << column;
        EXPECT_EQ(east.fogCells[2 * 8 + column], column <= 2 ? 0x20 : 0x30) << column;
    }
    EXPECT_EQ(west.fogCells[3 * 8 + 0], 0x30) << "the run keeps to its row";
    EXPECT_EQ(game.GetFogRedrawQueue(), (std::list<KVWorldPatch*>{&west, &east}));

    east.ResetFog();
    // No patch lies further east, so of the 100 cells asked for only columns 6 and 7 are marked,
    // and the rest do not wrap into row 5.
    east.ClearUnexploredRun(4, 6, 100);
    EXPECT_EQ(east.fogCells[4 * 8 + 6], 0x20);
    EXPECT_EQ(east.fogCells[4 * 8 + 7], 0x20);
    EXPECT_EQ(east.fogCells[5 * 8 + 0], 0x30);

    // A row or column outside the cells, or no length, marks nothing.
    const auto before = west.fogCells;
    west.ClearUnexploredRun(8, 0, 4);
    west.ClearUnexploredRun(0, 9, 4);
    west.ClearUnexploredRun(0, 0, -3);
    EXPECT_EQ(west.fogCells, before);
}

TEST_F(WorldPatchFogTest, CellCornersAndTheCentreFollowTheGridPosition) {
    // The second argument is the number of cells along a side. With 8, cell 17 is column 1, row 2,
    // each 1.44 wide. With 16, cell 255 is the last column and row, whose corner lies one 0.72
    // cell short of the patch's far edge.
    const RV3Vector corner = west.GetCellOrigin(17, 8);
    EXPECT_FLOAT_EQ(corner.x, 14 * kPatchSide + 1 * 1.44f);
    EXPECT_FLOAT_EQ(corner.y, 7 * kPatchSide + 2 * 1.44f);
    const RV3Vector unitCell = west.GetCellOrigin(255, 16);
    EXPECT_FLOAT_EQ(unitCell.x, 15 * kPatchSide - 0.72f);
    EXPECT_FLOAT_EQ(unitCell.y, 8 * kPatchSide - 0.72f);
    const RV3Vector centre = east.GetCenter();
    EXPECT_FLOAT_EQ(centre.x, 15.5f * kPatchSide);
    EXPECT_FLOAT_EQ(centre.y, 7.5f * kPatchSide);
}

class WorldPatchRouteTest : public ::testing::Test {
protected:
    TestRoute& AddRoute(uint32_t id, bool withPath = true) {
        auto* route = new TestRoute(grid.app);
        route->SetID(id);
        if (withPath) {
            auto line = std::make_unique<RV3LineSegment>();
            line->SetPoints(0.0f, 0.0f, 30.0f, 0.0f);
            route->SetPath(std::move(line));
        }
        // The list owns the route and the reference only follows it: once the route is erased,
        // pieces holding that reference count as dead.
        refs.emplace_back(routes.PushBack(route));
        return *route;
    }
    // The route is given by its position in refs, not by its ID. Start and end are distances along
    // the route's path.
    void AddPiece(uint32_t route, float start, float end) {
        auto piece = std::make_unique<KVTradeRoutePiece>();
        piece->route = refs.at(route);
        piece->patch = &patch;
        piece->start = start;
        piece->end = end;
        patch.routePieces.push_back(std::move(piece));
    }
    std::vector<const KVTradeRoute*> PieceRoutes() const {
        std::vector<const KVTradeRoute*> out;
        for (const auto& piece : patch.routePieces) out.push_back(piece->route.Get());
        return out;
    }

    WorldPatchGrid           grid{{0, 0}, {0, 0}};
    KVWorldPatch&            patch = grid.At(0, 0);
    RV3PtrList<KVTradeRoute> routes;
    std::vector<KVWorldPatch::RouteRef> refs;  // by order of adding
};

TEST_F(WorldPatchRouteTest, DistanceIsTheNearestSquaredOverPointsThreeUnitsApart) {
    AddRoute(41);
    AddRoute(42);
    AddPiece(0, 0.0f, 10.0f);   // samples at 0, 3, 6, 9
    AddPiece(1, 0.0f, 30.0f);   // another route
    // The nearest sample to (4, 1) is (3, 0), and 1 + 1 gives 2. Measured against the line itself
    // it would be 1.
    EXPECT_FLOAT_EQ(patch.GetDistanceToTradeRoute(41, RV3Vector(4.0f, 1.0f)), 2.0f);
    EXPECT_FLOAT_EQ(patch.GetDistanceToTradeRoute(41, RV3Vector(10.0f, 0.0f)), 1.0f) << "10 is not sampled";
    EXPECT_EQ(patch.GetDistanceToTradeRoute(43, RV3Vector(4.0f, 1.0f)), 8999999488.0f);
    // The result starts at a ceiling, the float nearest to 9e9. A squared distance of about 1e12
    // is above it, so the ceiling is returned just as for a route with no piece here.
    EXPECT_EQ(patch.GetDistanceToTradeRoute(41, RV3Vector(4.0f, 1.0e6f)), 8999999488.0f) << "nothing nearer";

    AddRoute(44, false);
    AddPiece(2, 0.0f, 3.0f);
    EXPECT_EQ(ThrownMessage([&] { patch.GetDistanceToTradeRoute(44, RV3Vector()); }),
              "Cannot calc dist to trade route. Path not foudn.");
}

// A stretch's samples are read along the path from sample to sample; each must be the point the
// path's own lookup from its head gives, over lines, arcs and a segment of no length.
TEST_F(WorldPatchRouteTest, AStretchSamplesThePointsThePathGivesForEachDistance) {
    std::unique_ptr<RV3PathSegment> path = Line(RV3Vector(0.0f, 0.0f), RV3Vector(4.0f, 0.0f));
    // AttachNext returns the segment just attached, so tail moves along the chain while path stays
    // at its head and owns the rest.
    RV3PathSegment* tail = path->AttachNext(Line(RV3Vector(4.0f, 0.0f), RV3Vector(4.0f, 0.0f)));
    auto arc = std::make_unique<RV3ArcSegment>();
    // The half circle of radius 2 around (4, 2) joins (4, 0) to (4, 4) and adds about 6.28, for a
    // total length near 19.98.
    arc->SetFromAngles(RV3Vector(4.0f, 2.0f), 2.0f, -1.5707964f, 1.5707964f, false);
    tail = tail->AttachNext(std::move(arc));
    tail = tail->AttachNext(Line(RV3Vector(4.0f, 4.0f), RV3Vector(-3.0f, 4.0f)));
    tail->AttachNext(Line(RV3Vector(-3.0f, 4.0f), RV3Vector(-3.0f, 1.3f)));
    const float length = path->LengthToEnd();
    // The second stretch starts exactly on the joint at 4, where the segment of no length sits.
    // The third has one sample, at 3.5. The last one ends beyond the path and samples 10, 13, 16
    // and 19.
    const std::pair<float, float> stretches[] = {{0.0f, length}, {4.0f, 9.0f}, {3.5f, 4.5f}, {10.0f, length + 2.0f}};
    for (const auto& [start, end] : stretches) {
        KVTradeRoutePiece piece;
        piece.start = start;
        piece.end = end;
        for (const RV3Vector& point : {RV3Vector(0.0f, 0.0f), RV3Vector(5.5f, 2.5f), RV3Vector(-3.0f, 0.0f)}) {
            float expected = KVWorldPatch::kNoRouteDistance;
            for (float d = start; d < end; d += 3.0f) {
                RV3Vector sample;
                if (path->GetPointAtDistance(d, sample)) expected = std::min(expected, sample.DistanceSquared(point));
            }
            // The comparison is exact, so the patch has to reach the same float samples as the
            // loop above, not merely close ones.
            EXPECT_EQ(KVWorldPatch::GetDistanceToStretch(piece, *path, point), expected)
                << start << " to " << end << " from " << point.x << ", " << point.y;
        }
    }
}

TEST_F(WorldPatchRouteTest, RemovingARouteAlsoDropsThePiecesOfRoutesThatAreGone) {
    TestRoute& kept = AddRoute(1);
    TestRoute& removed = AddRoute(2);
    AddRoute(3);
    AddPiece(0, 0, 5);
    AddPiece(1, 0, 5);
    AddPiece(2, 0, 5);
    AddPiece(1, 5, 9);
    routes.Erase(refs[2]);  // route 3 dies
    EXPECT_EQ(patch.GetDistanceToTradeRoute(3, RV3Vector()), 8999999488.0f) << "a dead piece counts for nothing";
    // Four pieces shrink to one: both pieces of route 2 go, though they are not adjacent, and so
    // does the piece whose route has died.
    patch.RemoveRoute(&removed);
    EXPECT_EQ(PieceRoutes(), (std::vector<const KVTradeRoute*>{&kept}));
}

TEST_F(WorldPatchRouteTest, CollectingHandsOutEachRouteOnceUpToTheLimitAndMarksItDrawn) {
    TestRoute& first = AddRoute(1);
    TestRoute& drawn = AddRoute(2);
    TestRoute& third = AddRoute(3);
    TestRoute& fourth = AddRoute(4);
    // A route already marked drawn is passed over and takes no place under the limit.
    drawn.MarkDrawn(1);
    AddPiece(0, 0, 5);
    AddPiece(0, 5, 9);  // a second stretch of the first route
    AddPiece(1, 0, 5);
    AddPiece(2, 0, 5);
    AddPiece(3, 0, 5);

    std::array<KVWorldPatch::RouteRef, 4> out;
    uint32_t count = 0;
    // Going through the pieces in order, the first route is taken once, its second stretch and the
    // drawn route are skipped, and the third route fills the limit of 2 before the fourth is
    // reached.
    patch.CollectRoutes(out.data(), &count, 2);
    ASSERT_EQ(count, 2u);
    EXPECT_EQ(out[0].Get(), &first);
    EXPECT_EQ(out[1].Get(), &third);
    EXPECT_EQ(first.meshBuilds, 1);
    EXPECT_EQ(drawn.meshBuilds, 0);
    EXPECT_EQ(fourth.meshBuilds, 0) << "past the limit";
    EXPECT_EQ(third.GetDrawState(), 2);
    EXPECT_EQ(third.GetDetailLevel(), 1);
}
