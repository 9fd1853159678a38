#include <gtest/gtest.h>

#include <cmath>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "game/nav/KVPathRegion.h"
#include "game/nav/KVPathSearch.h"
#include "rv3/2d/RV3ArcSegment.h"
#include "rv3/2d/RV3LineSegment.h"
#include "rv3/2d/RV3PathSegment.h"

namespace {

// A region whose edge 0 is the portal from a to b.
struct Portal {
    Portal(RV3Vector a, RV3Vector b) : region(std::make_unique<KVPathRegion>()) {
        region->SetOutline({a, b, RV3Vector(b.x + 100.0f, b.y + 100.0f)});
    }
    KVPathRegionEdge* edge() const { return region->GetEdge(0); }
    std::unique_ptr<KVPathRegion> region;
};

std::unique_ptr<KVPathSearch> MakeSearch(RV3Vector start, RV3Vector goal, const std::vector<Portal*>& portals) {
    auto search = std::make_unique<KVPathSearch>(nullptr);
    search->start = start;
    search->goal = goal;
    search->radius = 0.3f;
    for (Portal* p : portals) search->portals.push_back(p->edge());
    return search;
}

std::vector<const RV3PathSegment*> Segments(const RV3PathSegment* head) {
    std::vector<const RV3PathSegment*> out;
    for (const RV3PathSegment* s = head; s; s = s->GetNext()) out.push_back(s);
    return out;
}

std::unique_ptr<RV3PathSegment> Line(RV3Vector a, RV3Vector b) {
    auto line = std::make_unique<RV3LineSegment>();
    line->SetPoints(a.x, a.y, b.x, b.y);
    return line;
}

TEST(PathSmoothing, TightenMovesAPortalTowardTheLineAndStops) {
    Portal portal({5, 0}, {5, 10});
    auto search = MakeSearch({0, 0}, {10, 0}, {&portal});
    // The straight line meets the portal at its start; the crossing stays
    // (0.3 / 2 + 0.25) / 10 inside it.
    EXPECT_NEAR(search->Tighten(), 4.6f, 1e-4f);
    EXPECT_NEAR(portal.edge()->crossing, 0.04f, 1e-6f);
    EXPECT_EQ(search->Tighten(), 0.0f);

    // Already on the line within the 0.01 cross-product tolerance.
    Portal straight({5, -5}, {5, 5});
    auto inLine = MakeSearch({0, 0}, {10, 0.0019f}, {&straight});
    EXPECT_EQ(inLine->Tighten(), 0.0f);
    EXPECT_EQ(straight.edge()->crossing, 0.5f);

    // A portal shorter than 0.5 keeps its middle.
    Portal narrow({5, 1}, {5, 1.4f});
    auto tight = MakeSearch({0, 0}, {10, 0}, {&narrow});
    tight->Tighten();
    EXPECT_EQ(narrow.edge()->crossing, 0.5f);
}

TEST(PathSmoothing, TightenWalksAZigZagStraightPassByPass) {
    // Three portals of length 4 whose middles zig-zag about the line from
    // start to goal; each pass aims at the following portal's last crossing.
    Portal first({2, -1}, {2, 3});
    Portal second({4, -3}, {4, 1});
    Portal third({6, -1}, {6, 3});
    auto search = MakeSearch({0, 0}, {8, 0}, {&first, &second, &third});
    struct Pass {
        float moved;
        float crossings[3];
    };
    const Pass passes[] = {
        {3.625f, {0.125f, 0.8125f, 0.28125f}},
        {0.8125f, {0.28125f, 0.78125f, 0.265625f}},
        {0.15625f, {0.265625f, 0.765625f, 0.2578125f}},
        {0.078125f, {0.2578125f, 0.7578125f, 0.25390625f}},
    };
    for (std::size_t i = 0; i < std::size(passes); ++i) {
        SCOPED_TRACE("pass " + std::to_string(i + 1));
        EXPECT_NEAR(search->Tighten(), passes[i].moved, 1e-5f);
        EXPECT_NEAR(first.edge()->crossing, passes[i].crossings[0], 1e-6f);
        EXPECT_NEAR(second.edge()->crossing, passes[i].crossings[1], 1e-6f);
        EXPECT_NEAR(third.edge()->crossing, passes[i].crossings[2], 1e-6f);
    }
}

TEST(PathSmoothing, AZeroLengthPortalStaysAtItsMiddleAndBuildsAFiniteChain) {
    Portal zero({5, 3}, {5, 3});
    auto search = MakeSearch({0, 0}, {10, 0}, {&zero});
    EXPECT_EQ(search->Tighten(), 0.0f);
    EXPECT_EQ(zero.edge()->crossing, 0.5f);
    const auto chain = search->BuildSegments();
    ASSERT_NE(chain, nullptr);
    for (const RV3PathSegment* s : Segments(chain.get())) EXPECT_TRUE(std::isfinite(s->GetLength()));
    RV3Vector end;
    chain->GetEndPoint(end);
    EXPECT_EQ(end, RV3Vector(10, 0));
}

TEST(PathSmoothing, BuildSegmentsRoundsCornersAsTheyBecomeKnown) {
    auto none = MakeSearch({0, 0}, {3, 4}, {});
    auto line = none->BuildSegments();
    ASSERT_EQ(Segments(line.get()).size(), 1u);
    EXPECT_FLOAT_EQ(line->GetLength(), 5.0f);
    EXPECT_EQ(MakeSearch({1, 1}, {1, 1}, {})->BuildSegments(), nullptr);

    // Straight through a portal whose corner reaches the goal: one line.
    Portal through({5, -10}, {5, 10});
    auto run = MakeSearch({0, 0}, {7, 0}, {&through})->BuildSegments();
    ASSERT_EQ(Segments(run.get()).size(), 1u);
    EXPECT_FLOAT_EQ(run->GetLength(), 7.0f);

    // A crossing at the portal's end has limit 0: as the last corner it makes no arc.
    Portal atEnd({5, 5}, {5, 15});
    atEnd.edge()->crossing = 0.0f;
    auto corner = MakeSearch({0, 0}, {10, 0}, {&atEnd})->BuildSegments();
    const auto pieces = Segments(corner.get());
    ASSERT_EQ(pieces.size(), 2u);
    EXPECT_EQ(pieces[0]->GetEnd(), RV3Vector(5, 5));
    EXPECT_FLOAT_EQ(pieces[1]->GetStartDistance(), pieces[0]->GetLength());

    // Two crossings within 0.1 of each other make one corner.
    Portal first({5, 0}, {5, 10});
    Portal second({5.05f, 0}, {5.05f, 10});
    auto once = MakeSearch({0, 0}, {10, 0}, {&first, &second})->BuildSegments();
    int arcs = 0;
    for (const RV3PathSegment* s : Segments(once.get())) arcs += s->GetSegmentType() == RV3PathSegment::Arc;
    EXPECT_EQ(arcs, 1);

    // A zig-zag: line, arc, line, arc, line, ending at the goal, distances running on.
    Portal up({3, 0}, {3, 4}), down({6, -4}, {6, 0});
    auto zig = MakeSearch({0, 0}, {9, 0}, {&up, &down})->BuildSegments();
    const auto parts = Segments(zig.get());
    ASSERT_EQ(parts.size(), 5u);
    EXPECT_EQ(parts[1]->GetSegmentType(), RV3PathSegment::Arc);
    EXPECT_EQ(parts[3]->GetSegmentType(), RV3PathSegment::Arc);
    float distance = 0.0f;
    for (const RV3PathSegment* s : parts) {
        EXPECT_NEAR(s->GetStartDistance(), distance, 1e-4f);
        distance += s->GetLength();
    }
    EXPECT_EQ(parts.back()->GetEnd(), RV3Vector(9, 0));
}

TEST(PathSmoothing, AppendRoundsTheCornerWithATangentOfAtMostOne) {
    std::unique_ptr<RV3PathSegment> head;
    AppendPathSegmentSmoothed(head, Line({0, 0}, {10, 0}));
    ASSERT_NE(head, nullptr);
    AppendPathSegmentSmoothed(head, Line({10, 0}, {20, 0.005f}));  // within the 0.1 cross product
    EXPECT_EQ(Segments(head.get()).size(), 2u);

    std::unique_ptr<RV3PathSegment> turn = Line({0, 0}, {10, 0});
    AppendPathSegmentSmoothed(turn, Line({10, 0}, {10, 10}));
    auto parts = Segments(turn.get());
    ASSERT_EQ(parts.size(), 3u);
    EXPECT_EQ(parts[0]->GetEnd(), RV3Vector(9, 0));
    const auto* arc = static_cast<const RV3ArcSegment*>(parts[1]);
    ASSERT_EQ(arc->GetSegmentType(), RV3PathSegment::Arc);
    EXPECT_NEAR(arc->GetRadius(), 1.0f, 1e-5f);
    EXPECT_NEAR(parts[2]->GetStart().y, 1.0f, 1e-5f);
    EXPECT_EQ(parts[2]->GetEnd(), RV3Vector(10, 10));
    EXPECT_NEAR(parts[2]->GetStartDistance(), 9.0f + arc->GetLength(), 1e-4f);

    // A shallow turn: the tangent stays 1, the radius grows past it.
    std::unique_ptr<RV3PathSegment> shallow = Line({0, 0}, {10, 0});
    AppendPathSegmentSmoothed(shallow, Line({10, 0}, {10 + 10 * std::cos(0.5236f), 10 * std::sin(0.5236f)}));
    const auto* wide = static_cast<const RV3ArcSegment*>(shallow->GetNext());
    EXPECT_NEAR(shallow->GetLength(), 9.0f, 1e-4f);
    EXPECT_GT(wide->GetRadius(), 3.5f);

    // Legs folding back (|c| above 0.999) get no arc.
    std::unique_ptr<RV3PathSegment> back = Line({0, 0}, {10, 0});
    AppendPathSegmentSmoothed(back, Line({10, 0}, {-10, 0.5f}));
    EXPECT_EQ(Segments(back.get()).size(), 2u);
}

TEST(PathSmoothing, AppendKeepsALastArcWhole) {
    std::unique_ptr<RV3PathSegment> chain = Line({0, 0}, {10, 0});
    AppendPathSegmentSmoothed(chain, Line({10, 0}, {10, 10}));
    // Drop the closing line: the chain now ends in its arc.
    chain->GetNext()->DeleteNext();
    const RV3PathSegment* arc = chain->GetNext();
    RV3Vector arcEnd;
    chain->GetEndPoint(arcEnd);
    AppendPathSegmentSmoothed(chain, Line(arcEnd, {0, 10}));
    const auto parts = Segments(chain.get());
    ASSERT_EQ(parts.size(), 3u);
    EXPECT_EQ(parts[1], arc);
    EXPECT_EQ(parts[2]->GetStart(), arcEnd);
    EXPECT_EQ(parts[2]->GetEnd(), RV3Vector(0, 10));
}

}  // namespace
