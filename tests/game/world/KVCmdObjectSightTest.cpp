/*
 * Drives UpdateSightPatches on small grids of world patches and checks three records that must
 * agree: the observer's patch list, the patches' observer lists and the game's sight patch queue.
 * A patch comes into reach when its centre lies nearer than the sight plus half a patch diagonal,
 * so the fixture takes that half diagonal off a wanted reach to get the sight. Whole vectors are
 * compared, which makes the order of joining and queueing part of the contract. Two tests do
 * without the fixture: one collects path regions by square, the other puts a city with shipped
 * tuning on a single row of patches.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <utility>
#include <vector>

#include "../session/ShippedTuning.h"
#include "CmdObjectTestKinds.h"
#include "ScopedValue.h"
#include "WorldPatchTestGrid.h"
#include "game/cities/KVCity.h"
#include "game/nav/KVPathRegion.h"
#include "game/world/KVSessionConstants.h"

namespace {

using kvworldtest::PatchGrid;
using kvworldtest::TestObserver;
using GridPosition = std::pair<uint32_t, uint32_t>;

// Patches of a 0.5 spacing put every centre on a whole number: patch (x, z)
// has its centre at (8 + 16x, 8 + 16z).
constexpr float kSpacing = 0.5f;
// Centres are 16 apart at this spacing, so half a patch diagonal is 8 times the square root of 2,
// about 11.31, which sqrt(512) * 0.5 gives.
const float kHalfDiagonal = std::sqrt(512.0f) * kSpacing;

RV3Vector Centre(uint32_t column, uint32_t row) {
    return RV3Vector(8.0f + 16.0f * static_cast<float>(column), 8.0f + 16.0f * static_cast<float>(row));
}

std::vector<GridPosition> Positions(const std::vector<KVWorldPatch*>& patches) {
    std::vector<GridPosition> positions;
    for (const KVWorldPatch* patch : patches) positions.emplace_back(patch->gridX, patch->gridZ);
    return positions;
}

// The inner call passes an exact vector, for which the plain overload above wins over this
// template; without that overload it would call itself endlessly.
template <class List>
std::vector<GridPosition> Positions(const List& patches) {
    return Positions(std::vector<KVWorldPatch*>(patches.begin(), patches.end()));
}

bool Observes(const KVWorldPatch& patch, const KVCmdObject* object) {
    const auto& observers = patch.GetObservers();
    return std::find(observers.begin(), observers.end(), object) != observers.end();
}

class worldSightTest : public ::testing::Test {
protected:
    // Centre() holds only for this spacing, so it has to be set before an observer is updated.
    worldSightTest() { grid.game.GetTerrain()->spacing = kSpacing; }

    // An observer of faction 1 at the centre of patch (column, row) whose
    // reach ends that far from its position.
    std::unique_ptr<TestObserver> ObserverReaching(float reach, uint32_t column = 0, uint32_t row = 0) {
        // A reach of 17 becomes a sight of about 5.69. The reach must exceed 11.31, or the sight
        // is not positive and the observer joins nothing.
        return std::make_unique<TestObserver>(grid.app, 1, Centre(column, row), reach - kHalfDiagonal);
    }
    // Left unmarked, an update can set up a starting position without filling the queue that a
    // test inspects later.
    void Update(TestObserver& observer, bool markForRefresh = false) {
        observer.UpdateSightPatches(observer.position.x, observer.position.y, markForRefresh);
    }
    std::vector<GridPosition> Queued() const { return Positions(grid.game.GetSightPatchQueue()); }

    PatchGrid grid{{0, 0}, {3, 3}};
};

TEST_F(worldSightTest, AnObjectJoinsThePatchesWhoseCentresItsReachCoversCutOffAtTheMapsLowEdges) {
    struct Case {
        float                     reach;
        GridPosition              at;
        std::vector<GridPosition> expected;  // in the order joined: row by row, column by column
    };
    // Side neighbours have their centres 16 away and diagonal ones about 22.63. A reach of 12
    // therefore covers the observer's own patch alone, 17 adds the side neighbours and 23 the
    // diagonal ones.
    const Case cases[] = {
        {12.0f, {0, 0}, {{0, 0}}},
        {17.0f, {0, 0}, {{0, 0}, {1, 0}, {0, 1}}},
        {23.0f, {0, 0}, {{0, 0}, {1, 0}, {0, 1}, {1, 1}}},
        {17.0f, {2, 1}, {{2, 0}, {1, 1}, {2, 1}, {3, 1}, {2, 2}}},
        {17.0f, {3, 3}, {{3, 2}, {2, 3}, {3, 3}}},  // nothing past the grid
    };
    for (const Case& c : cases) {
        auto observer = ObserverReaching(c.reach, c.at.first, c.at.second);
        Update(*observer);
        EXPECT_EQ(Positions(observer->GetWorldPatches()), c.expected) << "reach " << c.reach;
        for (const KVWorldPatch* patch : observer->GetWorldPatches()) EXPECT_TRUE(Observes(*patch, observer.get()));
    }
}

TEST_F(worldSightTest, ACentreExactlyAtTheReachIsKeptButNotAdded) {
    auto observer = ObserverReaching(16.0f);
    // The sum is rounded in float. If it came out just beside 16, the checks below would no longer
    // stand on the boundary.
    ASSERT_EQ(observer->sight + kHalfDiagonal, 16.0f) << "the reach must come out exact for this test";
    Update(*observer);
    EXPECT_EQ(Positions(observer->GetWorldPatches()), (std::vector<GridPosition>{{0, 0}}));

    observer->sight = 23.0f - kHalfDiagonal;
    Update(*observer);
    // The reach of 23 had joined all four patches. Shrinking it to 16 drops only (1, 1), 22.63
    // away, while the side neighbours at exactly 16 stay, though that distance did not let them in
    // at first.
    observer->sight = 16.0f - kHalfDiagonal;
    Update(*observer);
    EXPECT_EQ(Positions(observer->GetWorldPatches()), (std::vector<GridPosition>{{0, 0}, {1, 0}, {0, 1}}));
    EXPECT_FALSE(Observes(grid.At(1, 1), observer.get()));
}

TEST_F(worldSightTest, MovingAwayLeavesThePatchesOutOfReachAndKeepsTheOthersInOrder) {
    auto observer = ObserverReaching(17.0f, 1, 1);
    Update(*observer);
    observer->position = Centre(2, 1);
    // Of the five patches joined round (1, 1), this move keeps (1, 1) and (2, 1). They hold their
    // places at the front of the list, and (2, 0), (3, 1) and (2, 2) are appended behind them.
    Update(*observer, true);
    EXPECT_EQ(Positions(observer->GetWorldPatches()),
              (std::vector<GridPosition>{{1, 1}, {2, 1}, {2, 0}, {3, 1}, {2, 2}}));
    // Left first, in the old order, then every patch in reach as the square is walked.
    EXPECT_EQ(Queued(), (std::vector<GridPosition>{{1, 0}, {0, 1}, {1, 2}, {2, 0}, {1, 1}, {2, 1}, {3, 1}, {2, 2}}));
    EXPECT_FALSE(Observes(grid.At(0, 1), observer.get()));
}

TEST_F(worldSightTest, CallingTwiceAtOnePointChangesNothingAndQueuesEveryKeptPatchEachTime) {
    auto observer = ObserverReaching(17.0f, 1, 1);
    Update(*observer, true);
    const std::vector<GridPosition> joined = Positions(observer->GetWorldPatches());
    const std::vector<GridPosition> once = Queued();
    EXPECT_EQ(once, joined);
    Update(*observer, true);
    EXPECT_EQ(Positions(observer->GetWorldPatches()), joined);
    std::vector<GridPosition> twice = once;
    // The queue does not filter duplicates: the second marked update appends the same five patches
    // again, which makes ten entries.
    twice.insert(twice.end(), once.begin(), once.end());
    EXPECT_EQ(Queued(), twice);
    EXPECT_EQ(grid.At(1, 1).GetObservers().size(), 1u) << "registered once";
}

TEST_F(worldSightTest, WithTheFogSwitchOffNothingChanges) {
    auto observer = ObserverReaching(17.0f);
    Update(*observer);
    {
        // The switch is off only inside this block. The observer moves meanwhile, so its list is
        // out of date until the first update after the block, which leaves the old patches and
        // joins the new ones together.
        ScopedValue<bool> off(grid.game.EditTuning().fogOfWar, false);
        observer->position = Centre(3, 3);
        Update(*observer, true);
        EXPECT_EQ(Positions(observer->GetWorldPatches()), (std::vector<GridPosition>{{0, 0}, {1, 0}, {0, 1}}));
        EXPECT_TRUE(Queued().empty());
    }
    Update(*observer);
    EXPECT_EQ(Positions(observer->GetWorldPatches()), (std::vector<GridPosition>{{3, 2}, {2, 3}, {3, 3}}));
}

TEST_F(worldSightTest, AnObjectThatSeesNothingNeverJoinsAPatch) {
    auto observer = ObserverReaching(17.0f);
    Update(*observer);
    // The zero sight drops the three joined patches. The negative one then finds nothing left to
    // drop, so the queue below holds the three just once.
    for (float sight : {0.0f, -1.0f}) {
        observer->sight = sight;
        Update(*observer, true);
        EXPECT_TRUE(observer->GetWorldPatches().empty()) << sight;
    }
    EXPECT_EQ(Queued(), (std::vector<GridPosition>{{0, 0}, {1, 0}, {0, 1}}));
    EXPECT_TRUE(grid.At(0, 0).GetObservers().empty());
}

// A sight past the map (a data file's "constviewrange" of 1e30) joins every patch of the map, in
// the walk's order, for no more work than the map has patches: a walk of its square would visit
// 65,536 x 65,536 grid cells every update. One that is not a number sees nothing.
TEST_F(worldSightTest, AHugeSightJoinsThePatchesOfTheMapAndNoMore) {
    std::vector<GridPosition> everyPatch;
    for (uint32_t row = 0; row < 4; ++row)
        for (uint32_t column = 0; column < 4; ++column) everyPatch.emplace_back(column, row);
    for (float sight : {1e30f, std::numeric_limits<float>::infinity(), 1e6f}) {
        auto observer = std::make_unique<TestObserver>(grid.app, 1, Centre(2, 1), sight);
        // These unmarked repeats also show that registration does not pile up: after 600 updates
        // the patches still list one observer each.
        for (int update = 0; update < 599; ++update) Update(*observer);
        // The queue still holds entries from the sights tried before, so only the part added by
        // the marked update is compared.
        const std::size_t before = Queued().size();
        Update(*observer, true);
        EXPECT_EQ(Positions(observer->GetWorldPatches()), everyPatch) << sight;
        const std::vector<GridPosition> queued = Queued();
        EXPECT_EQ(std::vector<GridPosition>(queued.begin() + static_cast<std::ptrdiff_t>(before), queued.end()),
                  everyPatch)
            << "each kept patch queued once, " << sight;
        for (uint32_t row = 0; row < 4; ++row)
            for (uint32_t column = 0; column < 4; ++column)
                EXPECT_EQ(grid.At(column, row).GetObservers().size(), 1u) << sight;
    }
    auto blind = std::make_unique<TestObserver>(grid.app, 1, Centre(2, 1), std::nanf(""));
    Update(*blind);
    EXPECT_TRUE(blind->GetWorldPatches().empty());
}

TEST_F(worldSightTest, EnteringAContainerDropsEveryPatchAndLeavingItRegainsThem) {
    kvworldtest::TestWorld world(grid.game);
    auto& observer = world.Add(new TestObserver(grid.app, 1, Centre(1, 1), 17.0f - kHalfDiagonal), 2);
    auto& container = world.Add(new kvworldtest::TestObject(grid.app), 3);
    Update(observer);
    const std::vector<GridPosition> joined = Positions(observer.GetWorldPatches());
    ASSERT_EQ(joined.size(), 5u);

    // Position and sight stay as they were; being contained is by itself enough to lose the
    // patches.
    container.AddContained(world.Ref(2));
    Update(observer, true);
    EXPECT_TRUE(observer.GetWorldPatches().empty());
    EXPECT_EQ(Queued(), joined);
    for (uint32_t row = 0; row < 4; ++row)
        for (uint32_t column = 0; column < 4; ++column) EXPECT_FALSE(Observes(grid.At(column, row), &observer));

    container.RemoveContained(2);
    Update(observer);
    EXPECT_EQ(Positions(observer.GetWorldPatches()), joined);
}

TEST_F(worldSightTest, AnObserverAndAPatchThatGoAwayLeaveNoPointerBehind) {
    // The type is declared before the patch made from it and so outlives it. Column 4 lies outside
    // the fixture's grid, which lets the test destroy this patch on its own.
    auto type = std::make_unique<KVWorldPatchType>(grid.app, nullptr);
    type->engine = grid.game.GetTerrain();
    std::unique_ptr<KVWorldPatch> extra(static_cast<KVWorldPatch*>(type->CreateInstance().release()));
    extra->gridX = 4;
    grid.game.GetRegionIndex().GetWorldPatches()[KVGame::WorldPatchKey(4, 0)] = extra.get();

    auto observer = ObserverReaching(17.0f, 4, 0);
    Update(*observer);
    ASSERT_EQ(Positions(observer->GetWorldPatches()), (std::vector<GridPosition>{{3, 0}, {4, 0}}));
    // The map holds a raw pointer, so the entry has to go before the patch does.
    grid.game.GetRegionIndex().GetWorldPatches().erase(KVGame::WorldPatchKey(4, 0));
    // No update runs between this and the check, so it is the patch's own end that takes it off
    // the observer's list. Resetting the observer further down tests the opposite direction.
    extra.reset();
    EXPECT_EQ(Positions(observer->GetWorldPatches()), (std::vector<GridPosition>{{3, 0}}));

    observer.reset();
    EXPECT_TRUE(grid.At(3, 0).GetObservers().empty());
}

TEST(worldSquareQueryTest, TheSquareCollectsTheMoversRegionsReachingIntoItAndKeepsWhatTheListHeld) {
    kvworldtest::TestApp host;
    KVGame& game = host.game;
    std::vector<std::unique_ptr<KVPathRegion>> regions;
    // Square regions of side 2 with their lower corner at each point.
    for (const RV3Vector corner : {RV3Vector(10.0f, 10.0f), RV3Vector(14.5f, 11.0f), RV3Vector(16.0f, 10.0f),
                                   RV3Vector(10.0f, 3.5f), RV3Vector(300.0f, 300.0f)}) {
        auto region = std::make_unique<KVPathRegion>(nullptr, static_cast<int32_t>(regions.size()));
        region->SetOutline({corner, RV3Vector(corner.x + 2.0f, corner.y), RV3Vector(corner.x + 2.0f, corner.y + 2.0f),
                            RV3Vector(corner.x, corner.y + 2.0f)});
        // A radius of 1.5 round the centre covers the whole outline, whose half diagonal is about
        // 1.41.
        game.GetRegionIndex().GetRegionTrees()[KVGame::kOpenRegionTree].Insert(corner.x + 1.0f, corner.y + 1.0f, 1.5f, region.get());
        regions.push_back(std::move(region));
    }
    KVPathRegion elsewhere(nullptr, 99);
    // It lies inside the queried square but in another tree, and the caller's list already holds
    // it. The result must show 99 once, in front.
    game.GetRegionIndex().GetRegionTrees()[KVGame::kWaterRegionTree].Insert(11.0f, 11.0f, 1.5f, &elsewhere);

    kvworldtest::TestObject object(&host.app);
    std::vector<KVPathRegion*> found{&elsewhere};
    // The square runs from 5 to 15 on both axes. Region 1 spans 14.5 to 16.5 in x and crosses the
    // east side, region 2 starts at 16, and region 3 spans 3.5 to 5.5 in y and crosses the south
    // side.
    object.QueryObjectsInSquare(5.0f, RV3Vector(10.0f, 10.0f), found);
    std::vector<int32_t> ids;
    for (const KVPathRegion* region : found) ids.push_back(region->GetId());
    // The first entry stays out of the sort, so the test still sees that it kept its place; the
    // order of the regions found is left open.
    std::sort(ids.begin() + 1, ids.end());
    // 0 inside, 1 across the east side, 3 across the south side; 2 lies wholly east of it.
    EXPECT_EQ(ids, (std::vector<int32_t>{99, 0, 1, 3}));
}

// On the data set's own figures a city watches the land its catapults reach and more: the
// patches whose centres lie within its view (and the half diagonal a patch adds) round it.
TEST(worldCitySightTest, OnTheShippedFiguresACityWatchesTheLandRoundItAsFarAsItsCatapultsReach) {
    // One row of ten patches puts the centres 0 to 144 away from the city.
    PatchGrid grid{{0, 0}, {9, 0}};
    grid.game.GetTerrain()->spacing = kSpacing;
    kvtest::UseShippedConstants(grid.game);
    // KVWorldObject is a virtual base, so the most derived class has to construct it itself.
    struct ShippedSightCity : kvworldtest::KindAnswers<KVCity> {
        explicit ShippedSightCity(RV3App* app) : KVWorldObject(app), KindAnswers<KVCity>(app) {}
    } city(grid.app);
    const float sight = city.GetSightRadius();
    const float catapults = grid.game.GetTuning().cityCatapultRange;
    ASSERT_GE(sight, catapults);
    city.UpdateSightPatches(Centre(0, 0).x, Centre(0, 0).y, false);
    for (uint32_t column = 0; column <= 9; ++column) {
        const float away = 16.0f * static_cast<float>(column);
        const bool watched = Observes(grid.At(column, 0), &city);
        // Distances between the catapults' range and the sight plus half diagonal are deliberately
        // not asserted, so the tuning can change within those bounds.
        if (away <= catapults) EXPECT_TRUE(watched) << away << " away, in the catapults' reach";
        if (away >= sight + kHalfDiagonal) EXPECT_FALSE(watched) << away << " away, beyond sight";
    }
}

}  // namespace
