#include <gtest/gtest.h>

#include "GroupRowTestSupport.h"

namespace {

using namespace kvgrouprowtest;

// The dummy 1 heads a group: 2 and 3 in the front row at -1 and 1, 4 in the
// row behind at depth -1.25; every formation 2 wide and 1 deep. Brigade 5
// is dragged in.
class drag_rows : public GroupRows {
public:
    drag_rows() {
        Add(1).SetDummy(true);
        for (uint32_t id = 2; id <= 5; ++id) Add(id);
        Place(2, 2, -1.0f, 2.0f);
        Place(3, 2, 1.0f, 2.0f);
        Place(4, 2, 0.0f, 2.0f, 0.0f, 1.0f, -1.25f);
        Place(5, 1, 9.0f, 2.0f);
        Place(5, 2, 9.0f, 2.0f);
        Row(1, {2, 3});
        Link(2, 2, 4);
    }
    float Drag(uint32_t target, int32_t side, float offset) {
        float moved = -1.0f;
        B(5).DragFormation(&B(target), side, offset, 0, moved);
        return moved;
    }
    void ExpectAt(uint32_t id, float x, float y) {
        EXPECT_FLOAT_EQ(X(id, 2), x) << id;
        EXPECT_FLOAT_EQ(Y(id, 2), y) << id;
    }
};

TEST_F(drag_rows, InFrontOfTheFrontRowMakesANewFrontRow) {
    EXPECT_FLOAT_EQ(Drag(2, 0, 0.5f), 1.25f);
    EXPECT_EQ(Linked(1, 2), &B(5));
    EXPECT_EQ(Linked(5, 2), &B(2));
    ExpectAt(5, -0.5f, 0.0f);
    ExpectAt(2, -1.0f, -1.25f);
    ExpectAt(3, 1.0f, -1.25f);
    ExpectAt(4, 0.0f, -2.5f);
}

TEST_F(drag_rows, InFrontOfASecondRowJoinsTheRowInFrontWhereItHasRoom) {
    EXPECT_FLOAT_EQ(Drag(4, 0, 4.0f), 0.0f);
    EXPECT_EQ(Linked(3, 3), &B(5));
    EXPECT_EQ(Linked(5, 1), &B(3));
    ExpectAt(5, 4.0f, 0.0f);
    ExpectAt(4, 0.0f, -1.25f);
}

TEST_F(drag_rows, InFrontOfASecondRowWhereTheRowInFrontIsTakenMakesAMiddleRow) {
    EXPECT_FLOAT_EQ(Drag(4, 0, 0.0f), 0.0f);
    EXPECT_EQ(Linked(2, 2), &B(5));
    EXPECT_EQ(Linked(5, 2), &B(4));
    ExpectAt(5, 0.0f, -1.25f);
    ExpectAt(4, 0.0f, -2.5f);
    ExpectAt(2, -1.0f, 0.0f);
}

TEST_F(drag_rows, BehindTheLastRowMakesANewLastRowAQuarterBehindIt) {
    EXPECT_FLOAT_EQ(Drag(4, 2, 0.5f), 0.0f);
    EXPECT_EQ(Linked(4, 2), &B(5));
    ExpectAt(5, 0.5f, -2.5f);
}

TEST_F(drag_rows, BehindARowWhoseRowBehindHasRoomJoinsThatRow) {
    Drag(2, 2, 3.0f);
    EXPECT_EQ(Linked(4, 3), &B(5));
    ExpectAt(5, 2.0f, -1.25f);
    ExpectAt(4, 0.0f, -1.25f);
}

TEST_F(drag_rows, BesideABrigadeStandsLevelAndPushesTheRowApart) {
    Drag(3, 3, 0.0f);
    EXPECT_EQ(Linked(3, 3), &B(5));
    ExpectAt(5, 3.0f, 0.0f);
    ExpectAt(4, 0.0f, -1.25f);
}

TEST_F(drag_rows, BesideABrigadeSetBackMovesTheRowsBehindBack) {
    Drag(3, 3, -0.5f);
    ExpectAt(5, 3.0f, -0.5f);
    ExpectAt(4, 0.0f, -1.75f);
}

TEST_F(drag_rows, BetweenCloseNeighboursPushesBothAside) {
    Drag(3, 1, 0.0f);
    EXPECT_EQ(Linked(2, 3), &B(5));
    EXPECT_EQ(Linked(5, 3), &B(3));
    ExpectAt(5, 0.0f, 0.0f);
    ExpectAt(3, 2.0f, 0.0f);
    ExpectAt(2, -2.0f, 0.0f);
}

TEST_F(drag_rows, ADraggedMemberLeavesItsOldPlaceClosed) {
    float moved = 0.0f;
    B(3).DragFormation(&B(4), 2, 0.0f, 0, moved);
    EXPECT_EQ(Linked(2, 3), nullptr);
    EXPECT_EQ(Linked(4, 2), &B(3));
    EXPECT_EQ(Linked(3, 1), nullptr);
}

// 2 3 4 touch; 5 stands 0.5 clear of 4; 6 touches 5.
TEST_F(drag_rows, ShiftingARowSidewaysStopsAfterTheFirstGap) {
    for (uint32_t id = 12; id <= 16; ++id) Add(id);
    const float at[] = {0.0f, 2.0f, 4.0f, 6.5f, 8.5f};
    for (uint32_t i = 0; i < 5; ++i) Place(12 + i, 2, at[i], 2.0f);
    for (uint32_t id = 12; id < 16; ++id) Link(id, 3, id + 1);
    KVBrigade::ShiftRowSideways(&B(12), 3, 1.0f, 0);
    const float shifted[] = {0.0f, 1.0f, 3.0f, 6.5f, 8.5f};
    for (uint32_t i = 0; i < 5; ++i) EXPECT_FLOAT_EQ(X(12 + i, 2), shifted[i]) << 12 + i;
    KVBrigade::ShiftRowSideways(&B(16), 1, 1.0f, 0);
    EXPECT_FLOAT_EQ(X(15, 2), 7.5f);
    EXPECT_FLOAT_EQ(X(14, 2), 3.0f);
    for (const int32_t dir : {0, 2}) {
        try {
            KVBrigade::ShiftRowSideways(&B(12), dir, 1.0f, 0);
            ADD_FAILURE() << dir;
        } catch (const RV3Exception& e) {
            EXPECT_STREQ(e.what(), "Push brigades only supports left/right directions.");
        }
    }
}

// The target 12 stands alone at its goal (0, 0) facing (0, -1), its own
// target formation 4 wide and 2 deep: its centre lies at (0, 1), U runs
// along x and V against y.
class drop_slots : public GroupRows {
public:
    drop_slots() {
        Add(12);
        Add(15);
        Place(12, 1, 0.0f, 4.0f, 0.0f, 2.0f);
        Place(15, 1, 0.0f, 2.0f);
    }
};

TEST_F(drop_slots, TheNearestSideItsDistanceAndTheOffsetAlongIt) {
    struct Case {
        RV3Vector point;
        int32_t   side;
        float     distance, offset;
    };
    const Case cases[] = {
        {{0.0f, -5.0f}, 0, 5.0f, 0.0f},          // straight ahead: in front
        {{0.2f, -5.0f}, 0, 5.0f, 0.0f},          // within 0.25 of the middle: no offset
        {{0.0f, 5.0f}, 2, 3.0f, 0.0f},           // straight behind
        {{3.0f, -2.0f}, 0, 2.2360680f, 3.0f},    // past the front corner's diagonal
        {{3.0f, 1.0f}, 3, 1.0f, -1.0f},          // level with the centre, to the right
        {{-3.0f, 0.9f}, 1, 1.0f, -0.9f},         // to the left
        {{3.0f, 0.2f}, 3, 1.0f, 0.0f},           // less than 0.25 back: level with the target
        {{6.0f, -1.0f}, 3, 4.1231056f, 0.0f},    // beside and ahead of the front
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.point.x) + ", " + std::to_string(c.point.y));
        float   distance = -1.0f, offset = -1.0f;
        int32_t side = -1;
        ASSERT_TRUE(B(15).FindDropSlot(&B(12), 1, c.point, distance, offset, side));
        EXPECT_EQ(side, c.side);
        EXPECT_NEAR(distance, c.distance, 1e-5f);
        EXPECT_NEAR(offset, c.offset, 1e-5f);
    }
}

TEST_F(drop_slots, AFormationWithoutAreaGivesNoSlot) {
    Place(12, 1, 0.0f, 0.0f, 0.0f, 2.0f);
    float   distance = -1.0f, offset = -1.0f;
    int32_t side = -1;
    EXPECT_FALSE(B(15).FindDropSlot(&B(12), 1, {0.0f, -5.0f}, distance, offset, side));
}

// Within its own group a brigade is dropped in the preview layer, measured against the target's preview.
TEST_F(drop_slots, AMemberOfTheTargetsGroupMeasuresAgainstThePreview) {
    Add(11).SetDummy(true);
    Row(11, {12, 15});
    Place(12, 2, 0.0f, 4.0f, 0.0f, 2.0f);
    Place(12, 3, 0.0f, 8.0f, 0.0f, 2.0f);
    float   distance = -1.0f, offset = -1.0f;
    int32_t side = -1;
    ASSERT_TRUE(B(15).FindDropSlot(&B(12), 2, {6.0f, 1.0f}, distance, offset, side));
    EXPECT_EQ(side, 3);
    EXPECT_NEAR(distance, 2.0f, 1e-5f);
}

}  // namespace
