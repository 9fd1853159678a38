#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "NavBuilder.h"
#include "game/nav/KVPathRegion.h"

namespace {

using kvtest::NavMap;

std::unique_ptr<KVPathRegion> Polygon(std::vector<RV3Vector> points, uint32_t flags = KVPathRegion::kLand,
                                      int32_t id = 0) {
    auto region = std::make_unique<KVPathRegion>(nullptr, id);
    region->SetFlags(flags);
    region->SetOutline(points);
    return region;
}

void Link(KVPathRegion& a, uint32_t edgeA, KVPathRegion& b, uint32_t edgeB) {
    a.GetEdge(edgeA)->neighbour = &b;
    b.GetEdge(edgeB)->neighbour = &a;
}

TEST(PathRegionEdge, GeometryWrapsAndHoldsItsMargins) {
    auto region = Polygon({{0, 0}, {4, 0}, {4, 4}, {4, 4}, {0, 4}});
    const KVPathRegionEdge& last = *region->GetEdge(4);
    EXPECT_EQ(last.GetStart(), 4u);
    EXPECT_EQ(last.GetEnd(), 0u);
    EXPECT_FLOAT_EQ(last.length, 4.0f);
    EXPECT_FLOAT_EQ(last.direction.y, -1.0f);

    const KVPathRegionEdge& zero = *region->GetEdge(2);
    EXPECT_EQ(zero.length, 0.0f);
    EXPECT_EQ(zero.direction, RV3Vector(0, 0));
    EXPECT_EQ(zero.GetClosestPoint({7, 7}, 1.0f), RV3Vector(4, 4));

    const KVPathRegionEdge& bottom = *region->GetEdge(0);
    struct Case {
        RV3Vector point;
        float margin;
        RV3Vector expected;
    };
    const Case cases[] = {
        {{0.5f, -1}, 0.0f, {0.5f, 0}},  // margin 0: the plain closest point
        {{0.5f, -1}, 1.0f, {1.0f, 0}},  // held the margin from the start
        {{3.8f, 2}, 1.0f, {3.0f, 0}},   // and from the end
        {{2.0f, 1}, 1.0f, {2.0f, 0}},   // inside the margins: untouched
        {{0.5f, -1}, 3.0f, {2.0f, 0}},  // a margin above half the edge gives the middle
        {{3.9f, -1}, 3.0f, {2.0f, 0}},
    };
    for (const Case& c : cases) {
        const RV3Vector got = bottom.GetClosestPoint(c.point, c.margin);
        EXPECT_NEAR(got.x, c.expected.x, 1e-5f) << c.point.x << " margin " << c.margin;
        EXPECT_NEAR(got.y, c.expected.y, 1e-5f);
    }

    // Segment crossings are held inside; a margin above half the length
    // gives length - margin, nearer the start than the margin.
    EXPECT_NEAR(bottom.GetSegmentCrossing({0.2f, -1}, {0.2f, 1}, 0.5f).x, 0.5f, 1e-5f);
    EXPECT_NEAR(bottom.GetSegmentCrossing({3.9f, -1}, {3.9f, 1}, 0.5f).x, 3.5f, 1e-5f);
    EXPECT_NEAR(bottom.GetSegmentCrossing({1.0f, -1}, {1.0f, 1}, 3.0f).x, 1.0f, 1e-5f);
    EXPECT_EQ(bottom.GetSegmentCrossing({1.0f, 1}, {1.0f, 2}, 0.5f), RV3Vector(2, 0));
}

TEST(PathRegion, FindsRayAndLineCrossings) {
    auto square = Polygon({{0, 0}, {4, 0}, {4, 4}, {0, 4}});
    KVPathRegionEdge *first = nullptr, *second = nullptr;
    RV3Vector a, b;
    ASSERT_TRUE(square->FindLineCrossings({2, 2}, {1, 0}, first, a, second, b));
    EXPECT_EQ(first->index, 1);
    EXPECT_EQ(second->index, 3);
    EXPECT_NEAR(a.x, 4.0f, 1e-5f);
    EXPECT_NEAR(b.x, 0.0f, 1e-5f);
    EXPECT_FALSE(square->FindLineCrossings({9, 9}, {1, 0}, first, a, second, b));

    RV3Vector hit;
    const KVPathRegionEdge* exit = square->FindRayExit({2, 2}, {-1, 0}, &hit);
    ASSERT_NE(exit, nullptr);
    EXPECT_EQ(exit->index, 3);
    EXPECT_NEAR(hit.x, 0.0f, 1e-5f);
    EXPECT_EQ(square->FindRayExit({5, 2}, {1, 0}, nullptr), nullptr);

    RV3Vector crossing;
    EXPECT_EQ(square->FindCrossedEdge({2, 2}, {2, 9}, crossing)->index, 2);
    EXPECT_NEAR(crossing.y, 4.0f, 1e-5f);
    square->SetCentre({2, 2});
    EXPECT_EQ(square->FindExitEdge({2, -3})->index, 0);
    EXPECT_FALSE(Polygon({{0, 0}, {1, 0}})->Contains({0.5f, 0}));
}

TEST(PathRegion, ForestZonesSplitAtAGapAndLinksDetachBothWays) {
    NavMap map({"FF.F",
                "F..F"});
    EXPECT_EQ(map.At(0, 1)->GetZone(), 1);
    EXPECT_EQ(map.At(1, 1)->GetZone(), 1);
    EXPECT_EQ(map.At(0, 0)->GetZone(), 1);
    EXPECT_EQ(map.At(2, 1)->GetZone(), 0);
    EXPECT_EQ(map.At(3, 0)->GetZone(), 2);
    EXPECT_EQ(map.At(3, 1)->GetZone(), 2);

    KVPathRegion& a = *map.At(1, 0);
    KVPathRegion& b = *map.At(2, 0);
    a.DetachNeighbours(&b);
    EXPECT_EQ(a.FindEdgeTo(&b), nullptr);
    EXPECT_EQ(b.FindEdgeTo(&a), nullptr);
    EXPECT_NE(a.FindEdgeTo(map.At(0, 0)), nullptr);
    b.DetachNeighbours(nullptr);
    for (uint32_t i = 0; i < 4; ++i) EXPECT_EQ(b.GetEdge(i)->neighbour, nullptr);
    EXPECT_EQ(map.At(2, 1)->FindEdgeTo(&b), nullptr);
}

TEST(PathRegion, ShoreWalksFindTheNextLandingAndVerticesSeeOtherGround) {
    // Land along the bottom, shore above it, water on top.
    NavMap map({"~~~",
                "ss.",
                "..."});
    const KVPathRegionEdge& up = *map.At(0, 0)->GetEdge(2);
    EXPECT_TRUE(up.IsLandToShore());
    EXPECT_TRUE(map.At(0, 1)->GetEdge(0)->IsShoreToLand());
    // From the land corner beside the shore's end, the coast leads to the shore.
    const KVPathRegionEdge* landing = map.At(2, 0)->GetEdge(2)->FindShoreForward();
    ASSERT_NE(landing, nullptr);
    EXPECT_EQ(landing->region, map.At(1, 1));

    // The middle vertex of the land row touches only land and shore: no
    // other ground for a land test; the map's corner is an open fan.
    EXPECT_FALSE(map.At(1, 0)->GetEdge(2)->StartTouchesOther(false, false));
    EXPECT_TRUE(map.At(0, 0)->GetEdge(0)->StartTouchesOther(false, false));
    EXPECT_TRUE(map.At(1, 1)->GetEdge(2)->EndTouchesOther(false, false));  // the water row above
}

TEST(PathRegion, MergesAcrossOnlyIntoOneConvexPiece) {
    // Two triangles of a square, linked across the diagonal.
    auto lower = Polygon({{0, 0}, {2, 0}, {2, 2}});
    auto upper = Polygon({{0, 0}, {2, 2}, {0, 2}});
    Link(*lower, 2, *upper, 0);
    EXPECT_TRUE(lower->CanMergeAcross(2));

    upper->SetFlags(KVPathRegion::kLand | KVPathRegion::kEndOnly);
    EXPECT_FALSE(lower->CanMergeAcross(2));
    upper->SetFlags(KVPathRegion::kLand | KVPathRegion::kCity);
    EXPECT_FALSE(lower->CanMergeAcross(2));
    upper->SetFlags(KVPathRegion::kLand);
    lower->SetFlags(KVPathRegion::kLand | KVPathRegion::kCity);
    EXPECT_FALSE(lower->CanMergeAcross(2));
    lower->SetFlags(KVPathRegion::kLand);
    upper->GetEdge(2)->neighbour = lower.get();  // a second border back
    EXPECT_FALSE(lower->CanMergeAcross(2));

    // A dent: the union of these two is concave at the shared edge's start.
    auto left = Polygon({{0, 0}, {2, 0}, {2, 2}, {0, 2}});
    auto right = Polygon({{2, 0}, {4, -1}, {3, 1}, {2, 2}});
    Link(*left, 1, *right, 3);
    EXPECT_FALSE(left->CanMergeAcross(1));
    // Collinear at the start is allowed, at the end it is not.
    auto flat = Polygon({{2, 0}, {4, 0}, {4, 1.5f}, {2, 2}});
    Link(*left, 1, *flat, 3);
    EXPECT_TRUE(left->CanMergeAcross(1));
}

}  // namespace
