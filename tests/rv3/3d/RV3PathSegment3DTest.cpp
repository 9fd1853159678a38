/*
 * Checks chains of path segments and the geometry of straight ones. Each appended segment is
 * handed over to the chain and gets a start distance equal to the lengths before it, and lookups
 * by distance rely on those sums. Neighbours are reached through plain pointers, which are good
 * only while the chain keeps the segments.
 */
#include "rv3/3d/RV3PathSegment3D.h"

#include <gtest/gtest.h>

#include <memory>

#include "rv3/3d/RV3LineSegment3D.h"

namespace {

std::unique_ptr<RV3LineSegment3D> Line3D(RV3Vector3D a, RV3Vector3D b) {
    auto line = std::make_unique<RV3LineSegment3D>();
    line->SetPoints(a.x, a.y, a.z, b.x, b.y, b.z);
    return line;
}

// A -> B -> C along x, lengths 2, 3, 5.
std::unique_ptr<RV3PathSegment3D> ThreeLines() {
    // The start distances become 0, 2 and 5.
    std::unique_ptr<RV3PathSegment3D> head = Line3D({0, 0, 0}, {2, 0, 0});
    head->AppendAtEnd(Line3D({2, 0, 0}, {5, 0, 0}));
    head->AppendAtEnd(Line3D({5, 0, 0}, {10, 0, 0}));
    return head;
}

TEST(RV3PathSegment3D, ChainsGrowAtTheEndWithRunningStartDistances) {
    RV3LineSegment3D fresh;
    EXPECT_EQ(1.0f, fresh.GetLength());

    std::unique_ptr<RV3PathSegment3D> head = Line3D({0, 0, 0}, {2, 0, 0});
    RV3PathSegment3D* b = head->AppendAtEnd(Line3D({2, 0, 0}, {5, 0, 0}));
    // The answer is the segment that was last before the call, not the new one.
    EXPECT_EQ(head.get(), b);
    b = head->GetNext();
    // Appending on the head of A -> B goes behind B and answers B.
    EXPECT_EQ(b, head->AppendAtEnd(Line3D({5, 0, 0}, {10, 0, 0})));
    RV3PathSegment3D* c = b->GetNext();
    EXPECT_EQ(b, c->GetPrev());
    EXPECT_EQ(5.0f, c->GetStartDistance());
    EXPECT_EQ(10.0f, head->LengthToEnd());
    EXPECT_EQ(3, head->Count());
    EXPECT_EQ(c, head->GetLast());
}

TEST(RV3PathSegment3D, FindsSegmentsByIndexAndDistance) {
    std::unique_ptr<RV3PathSegment3D> head = ThreeLines();
    const RV3PathSegment3D* b = head->GetNext();
    const RV3PathSegment3D* c = b->GetNext();
    EXPECT_EQ(0, head->IndexOf(head.get()));
    EXPECT_EQ(2, head->IndexOf(c));
    RV3LineSegment3D stranger;
    // The result equals that for c, so an index does not prove membership.
    EXPECT_EQ(2, head->IndexOf(&stranger));  // not in the chain: steps to the last

    EXPECT_EQ(head.get(), head->FindAtDistance(2.0f));  // a boundary: the earlier segment
    EXPECT_EQ(b, head->FindAtDistance(2.5f));
    EXPECT_EQ(c, head->FindAtDistance(10.0f));
    EXPECT_EQ(nullptr, head->FindAtDistance(10.5f));

    // Starts with values no lookup here yields. Distance 7.5 lies 2.5 into c, which starts at 5,
    // and the failed lookup at 11 leaves the point untouched.
    RV3Vector3D p(-1, -1, -1);
    ASSERT_TRUE(head->PointAtDistance(7.5f, p));
    EXPECT_EQ(RV3Vector3D(7.5f, 0, 0), p);
    EXPECT_FALSE(head->PointAtDistance(11.0f, p));
    EXPECT_EQ(RV3Vector3D(7.5f, 0, 0), p);
}

TEST(RV3PathSegment3D, LineGeometry) {
    auto up = Line3D({0, 0, 0}, {0, 0, 1});
    RV3Vector3D v;
    // A vertical line has no sideways normal in the xy plane, so it gets +z. Otherwise the normal
    // is the direction turned a quarter in that plane: (0.6, 0.8) gives (-0.8, 0.6).
    up->NormalAt(0.5f, v);
    EXPECT_EQ(RV3Vector3D(0, 0, 1), v);
    auto slope = Line3D({1, 2, 3}, {4, 6, 3});
    slope->DirectionAt(0.0f, v);
    EXPECT_EQ(RV3Vector3D(0.6f, 0.8f, 0), v);
    slope->NormalAt(0.0f, v);
    EXPECT_EQ(RV3Vector3D(-0.8f, 0.6f, 0), v);
    slope->PointAt(2.5f, v);
    EXPECT_EQ(RV3Vector3D(2.5f, 4, 3), v);

    // Takes the new length, not a fraction: 2 of 5 moves the end's x to 1 + 3 * 0.4 = 2.2.
    slope->Truncate(5.0f * 0.4f);
    EXPECT_FLOAT_EQ(2.0f, slope->GetLength());
    EXPECT_FLOAT_EQ(2.2f, slope->GetEnd().x);

    std::unique_ptr<RV3PathSegment3D> head = ThreeLines();
    RV3LineSegment3D spanning;
    spanning.SetFromEnds(*head, *head->GetLast());
    EXPECT_EQ(10.0f, spanning.GetLength());
    // Only the end moves, to (2, 0, 0).
    spanning.SetEndFrom(*head);
    EXPECT_EQ(2.0f, spanning.GetLength());

    // The copy is unlinked but keeps the start distance it had in the chain.
    std::unique_ptr<RV3PathSegment3D> copy = head->GetNext()->Clone();
    EXPECT_EQ(nullptr, copy->GetNext());
    EXPECT_EQ(nullptr, copy->GetPrev());
    EXPECT_EQ(2.0f, copy->GetStartDistance());
    EXPECT_EQ(3.0f, copy->GetLength());

    // Coinciding points give no direction rather than NaN.
    auto point = Line3D({1, 1, 1}, {1, 1, 1});
    EXPECT_EQ(0.0f, point->GetLength());
    EXPECT_EQ(RV3Vector3D(0, 0, 0), point->GetDirection());
    point->PointAt(3.0f, v);
    EXPECT_EQ(RV3Vector3D(1, 1, 1), v);

    // Removes everything behind the head, not just one segment, so the count drops from 3 to 1.
    head->DeleteNext();
    EXPECT_EQ(1, head->Count());
}

}  // namespace
