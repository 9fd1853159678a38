/*
 * Checks the geometry of brigade groups: the area their formations cover, the gaps between row
 * neighbours, where a dragged preview block fits on a siege line, what a turn costs and when a
 * brigade has arrived. The tests build small groups by adding brigades by id, placing a formation
 * in one of their slots and linking them. Expected values follow from those placements, with a
 * width spread evenly around its x and a depth running towards negative y. The preview tests share
 * a leader whose path is 100 long and which may be closed into a loop.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "GroupRowTestSupport.h"
#include "game/commands/KVEntityCommand.h"

namespace {

using namespace kvgrouprowtest;

class group_extents : public GroupRows {};

TEST_F(group_extents, AnExtentSpansTheFormationsAtTheirOffsets) {
    Add(2);
    Place(2, 2, 2.0f, 10.0f, 0.0f, 4.0f, 0.0f);
    F(2, 2).SetFrontOffset(1.0f);
    const KVGroupExtent e = B(2).GetGroupExtent(2, 0, false);
    // Ten wide around x = 2 gives -3 to 7. The front offset of 1 puts the front at -1, and the
    // depth of 4 puts the back at -5.
    EXPECT_FLOAT_EQ(e.left, -3.0f);
    EXPECT_FLOAT_EQ(e.front, -1.0f);
    EXPECT_FLOAT_EQ(e.right, 7.0f);
    EXPECT_FLOAT_EQ(e.back, -5.0f);
    // Kind 0 resolves to the first slot from it that holds a formation.
    const KVGroupExtent resolved = B(2).GetGroupExtent(0, 0, false);
    EXPECT_FLOAT_EQ(resolved.left, -3.0f);
    EXPECT_FLOAT_EQ(resolved.back, -5.0f);
}

TEST_F(group_extents, DummiesAndBrigadesWithoutFormationsCoverNothing) {
    Add(1).SetDummy(true);
    Add(2).SetDummy(true);
    // Counted, this formation would reach from 45 to 55. The extent must stay at zero because
    // brigade 2 is a dummy, even though its slot is filled.
    Place(2, 2, 50.0f, 10.0f);
    Link(1, 2, 2);
    const KVGroupExtent e = B(1).GetGroupExtent(2, 0, false);
    EXPECT_EQ(e.left, 0.0f);
    EXPECT_EQ(e.front, 0.0f);
    EXPECT_EQ(e.right, 0.0f);
    EXPECT_EQ(e.back, 0.0f);
    Add(3);
    Link(2, 3, 3);
    const KVGroupExtent none = B(3).GetGroupExtent(2, 0, false);
    EXPECT_EQ(none.left, 0.0f);
    EXPECT_EQ(none.back, 0.0f);
}

// A dummy-led group of two rows: 2, 3 in front, 4 behind.
TEST_F(group_extents, ARowExtentCoversOnlyTheRowFromTheBrigadeOn) {
    Add(1).SetDummy(true);
    for (uint32_t id = 2; id <= 4; ++id) Add(id);
    Place(2, 2, -1.0f, 2.0f, 0.0f, 1.0f, 0.0f);
    Place(3, 2, 1.0f, 2.0f, 0.0f, 1.0f, 0.0f);
    Place(4, 2, 0.0f, 6.0f, 0.0f, 1.0f, -1.5f);
    Row(1, {2, 3});
    Link(2, 2, 4);
    // Brigades 2 and 3 cover -2 to 0 and 0 to 2. The wider brigade 4 behind them, -3 to 3, must
    // not show when the last argument limits the extent to the row.
    const KVGroupExtent row = B(2).GetGroupExtent(2, 0, true);
    EXPECT_FLOAT_EQ(row.left, -2.0f);
    EXPECT_FLOAT_EQ(row.right, 2.0f);
    EXPECT_FLOAT_EQ(row.back, -1.0f);
    const KVGroupExtent fromThree = B(3).GetGroupExtent(2, 0, true);
    EXPECT_FLOAT_EQ(fromThree.left, 0.0f);
    const KVGroupExtent group = B(1).GetGroupExtent(2, 0, false);
    EXPECT_FLOAT_EQ(group.left, -3.0f);
    EXPECT_FLOAT_EQ(group.right, 3.0f);
    // Brigade 4 sits at -1.5 and is 1 deep, so its back edge at -2.5 is the group's.
    EXPECT_FLOAT_EQ(group.back, -2.5f);
}

TEST_F(group_extents, GapsToRowNeighboursAndWhetherTheyAreClose) {
    struct Case {
        float x;
        float gap;
        bool  close;
    };
    uint32_t id = 0;
    // Both are 10 wide, so the gap is the distance less 10. Close means less than 2: a gap of 1.9
    // is, one of exactly 2 is not.
    for (const Case c : {Case{12.0f, 2.0f, false}, Case{11.9f, 1.9f, true}, Case{10.0f, 0.0f, true}}) {
        SCOPED_TRACE(c.x);
        const uint32_t a = id += 2, b = a + 1;
        Add(a);
        Add(b);
        Place(a, 2, 0.0f, 10.0f);
        Place(b, 2, c.x, 10.0f);
        Link(a, 3, b);
        EXPECT_NEAR(B(a).GetSlotGap(3, 2, 0), c.gap, 1e-5f);
        EXPECT_NEAR(B(b).GetSlotGap(1, 2, 0), c.gap, 1e-5f);
        float gap = -1.0f;
        EXPECT_EQ(B(a).IsNeighbourClose(3, 0, &gap), c.close);
        EXPECT_NEAR(gap, c.gap, 1e-5f);
        // Only row neighbours count.
        EXPECT_EQ(B(a).GetSlotGap(1, 2, 0), 0.0f);
        EXPECT_EQ(B(a).GetSlotGap(2, 2, 0), 0.0f);
        EXPECT_FALSE(B(a).IsNeighbourClose(1, 0, &gap));
        // With no neighbour on that side the gap is written as 0, the same as for two that touch,
        // so only the return value tells the two apart.
        EXPECT_EQ(gap, 0.0f);
    }
    // A neighbour without a formation has no width.
    Add(20);
    Add(21);
    Place(20, 2, 0.0f, 4.0f);
    B(21).GetGroupLinks().SetSlotOffset(2, {5.0f, 0.0f});
    Link(20, 3, 21);
    // The distance of 5 less half the width of brigade 20, which is 2. Brigade 21 adds nothing.
    EXPECT_FLOAT_EQ(B(20).GetSlotGap(3, 2, 0), 3.0f);
}

TEST_F(group_extents, RecentringShiftsTheFollowersAndLeavesTheHead) {
    Add(1).SetDummy(true);
    Add(2);
    Add(3);
    B(1).GetGroupLinks().SetSlotOffset(2, {7.0f, 0.0f});
    Place(2, 2, 0.0f, 4.0f);  // -2 .. 2
    Place(3, 2, 5.0f, 6.0f);  // 2 .. 8
    Row(1, {2, 3});
    // The followers span -2 to 8, whose middle is 3. That shift is returned and taken off each
    // follower, 0 to -3 and 5 to 2, while the head keeps its 7.
    EXPECT_FLOAT_EQ(B(1).CenterGroupOffsets(0), 3.0f);
    EXPECT_FLOAT_EQ(X(1, 2), 7.0f);
    EXPECT_FLOAT_EQ(X(2, 2), -3.0f);
    EXPECT_FLOAT_EQ(X(3, 2), 2.0f);
}

class fit_preview : public GroupRows {
protected:
    fit_preview() { AddSiegeLeader(1, 100.0f); }
    // The leader's pending command asks for a closed loop.
    void SetLoop() {
        auto* command = new KVEntityCommand(nullptr);
        // The entry holds default data: its mere presence asks for the loop.
        command->GetVariables()[KVEntityCommandType::kSiegeLineLoop] = KVEntityCommandType::KVCommandVariableData{};
        B(1).SetPendingCommand(command);
    }
    void Members(const std::vector<std::pair<float, float>>& places) {
        std::vector<uint32_t> ids;
        for (const auto& [x, width] : places) {
            const uint32_t id = 2 + static_cast<uint32_t>(ids.size());
            Add(id);
            Place(id, 3, x, width);
            ids.push_back(id);
        }
        Row(1, ids, 1);
    }
};

TEST_F(fit_preview, AnEmptyRowKeepsTheBlockOnThePath) {
    // A block 20 wide needs 10 on either side, so its middle stays within 10 to 90. One of 120
    // cannot fit and goes to the middle of the path, 50. A loop without members returns the place
    // unchanged, even 130.
    EXPECT_FLOAT_EQ(B(1).FitPreviewInRow(5.0f, 20.0f), 10.0f);
    EXPECT_FLOAT_EQ(B(1).FitPreviewInRow(95.0f, 20.0f), 90.0f);
    EXPECT_FLOAT_EQ(B(1).FitPreviewInRow(30.0f, 120.0f), 50.0f);
    EXPECT_FLOAT_EQ(B(1).FitPreviewInRow(30.0f, 20.0f), 30.0f);
    SetLoop();
    EXPECT_FLOAT_EQ(B(1).FitPreviewInRow(0.0f, 20.0f), 0.0f);
    EXPECT_FLOAT_EQ(B(1).FitPreviewInRow(130.0f, 20.0f), 130.0f);
}

// Members at 45..55 and (packed against it) 55.05..65.05.
TEST_F(fit_preview, TheBlockGoesIntoTheGapBesideTheNearestMember) {
    Members({{50.0f, 10.0f}, {60.05f, 10.0f}});
    struct Case {
        float x, width, fitted;
    };
    // At 44 the block would run into 45, so it backs off to 40. At 51 it belongs right of the
    // first member, but the gap there is only 0.05, so it goes behind the second: 65.05 + 5. The
    // block of 60 is too wide for the 45 in front and starts at 0, reaching over the members.
    for (const Case c : {Case{20.0f, 10.0f, 20.0f}, Case{44.0f, 10.0f, 40.0f}, Case{51.0f, 10.0f, 70.05f},
                         Case{99.0f, 10.0f, 95.0f}, Case{20.0f, 60.0f, 30.0f}}) {
        SCOPED_TRACE(c.x);
        EXPECT_NEAR(B(1).FitPreviewInRow(c.x, c.width), c.fitted, 1e-4f);
    }
}

TEST_F(fit_preview, InALoopTheRoomRunsOnRoundThePathsEnd) {
    SetLoop();
    Members({{50.0f, 10.0f}});
    // Past the last member the room runs from 55 - 100 to 45; a block wider
    // than it sits in its middle: 0, answered as 100.
    EXPECT_FLOAT_EQ(B(1).FitPreviewInRow(60.0f, 95.0f), 100.0f);
    // The room ends at 45, so the middle of a block 10 wide can be at most 40, and 60 is pulled
    // back to it.
    EXPECT_FLOAT_EQ(B(1).FitPreviewInRow(60.0f, 10.0f), 40.0f);
    // Before the first member: from 55 round to 45 + 100.
    EXPECT_FLOAT_EQ(B(1).FitPreviewInRow(10.0f, 20.0f), 65.0f);
}

TEST_F(fit_preview, AFullLoopLeavesTheDraggedPlaceWrappedIntoThePath) {
    SetLoop();
    Members({{25.0f, 50.0f}, {75.0f, 50.0f}});
    EXPECT_FLOAT_EQ(B(1).FitPreviewInRow(30.0f, 10.0f), 30.0f);
    // 130 - 100 = 30: with members in the loop the place is wrapped, unlike in the empty loop.
    EXPECT_FLOAT_EQ(B(1).FitPreviewInRow(130.0f, 10.0f), 30.0f);
}

TEST_F(fit_preview, AMemberWithoutAPreviewFormationIsAnError) {
    Members({{50.0f, 10.0f}});
    B(2).GetGroupLinks().SetFormation(3, nullptr);
    try {
        B(1).FitPreviewInRow(60.0f, 10.0f);
        ADD_FAILURE();
    } catch (const RV3Exception& e) {
        EXPECT_STREQ(e.what(), "Preview formation not defined.");
    }
}

TEST_F(group_extents, APointOnAFormationIsInsideItsFootprintOutsideThePreview) {
    RowBrigade& b = Add(2);
    b.formation = {{0.0f, 0.0f}, {4.0f, 0.0f}, {4.0f, 2.0f}, {0.0f, 2.0f}};
    EXPECT_FALSE(b.FormationContainsPoint(0, {1.0f, 1.0f})) << "no formation in the slot";
    Place(2, 0, 0.0f, 4.0f);
    Place(2, 3, 0.0f, 4.0f);
    EXPECT_TRUE(b.FormationContainsPoint(0, {1.0f, 1.0f}));
    EXPECT_FALSE(b.FormationContainsPoint(0, {5.0f, 1.0f}));
    EXPECT_FALSE(b.FormationContainsPoint(3, {1.0f, 1.0f}));
}

TEST_F(group_extents, TurningCostsTheDepthPlusOneScaledByHowFarItTurns) {
    RowBrigade& b = Add(2);
    Place(2, 1, 0.0f, 2.0f, 0.0f, 3.0f);
    b.m_dir = {0.0f, -1.0f};
    struct Case {
        RV3Vector direction;
        float     cost;
    };
    // Makes (h, -0.5) a unit vector, as 0.75 + 0.25 = 1. It is 60 degrees off the facing, cosine
    // 0.5, and costs half of 3 + 1. From a quarter turn on the cost stays at the full 4.
    const float h = std::sqrt(0.75f);
    for (const Case c : {Case{{0.0f, -1.0f}, 0.0f}, Case{{1.0f, 0.0f}, 4.0f}, Case{{0.0f, 1.0f}, 4.0f},
                         Case{{h, -0.5f}, 2.0f}}) {
        EXPECT_NEAR(b.GetTurnCost(c.direction), c.cost, 1e-5f) << c.direction.x << "," << c.direction.y;
    }
    // A dummy turns its group: the depth of the group's extent.
    RowBrigade& head = Add(1);
    head.SetDummy(true);
    head.m_dir = {0.0f, -1.0f};
    Link(1, 2, 2);
    Add(3);
    Place(3, 1, 0.0f, 2.0f, 0.0f, 1.0f, -3.0f);
    Link(2, 2, 3);
    // Brigade 3 reaches back to -3 - 1 = -4, so the group is 4 deep and the turn costs 5.
    EXPECT_NEAR(head.GetTurnCost({1.0f, 0.0f}), 5.0f, 1e-5f);
    b.m_orders.containerExit = std::make_unique<KVBrigade::ContainerExit>();
    EXPECT_EQ(b.GetTurnCost({1.0f, 0.0f}), 0.0f);
}

TEST_F(group_extents, AFollowerStaysArrivedUntilItStraysTwoFromItsGoal) {
    RowBrigade& head = Add(1);
    RowBrigade& follower = Add(2);
    Link(1, 3, 2);
    struct Step {
        float distance;
        bool  mayArrive, arrived;
    };
    // The steps depend on their order, as the arrived state carries over: 1.9 counts as arrived
    // only because the step before it arrived at 0.4.
    const Step steps[] = {
        {0.4f, false, false},  // not allowed to arrive
        {0.6f, true, false},   // too far to arrive
        {0.4f, true, true},    // arrives
        {1.9f, false, true},   // stays
        {2.1f, false, false},  // strays
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.distance);
        follower.m_goal = {5.0f, 5.0f};
        follower.m_pos = {5.0f + s.distance, 5.0f};
        follower.m_group.mayArrive = s.mayArrive;
        follower.UpdateArrived();
        EXPECT_EQ(follower.m_group.arrived, s.arrived);
    }
    // The head needs no leave: within 0.5 of its goal it has arrived.
    head.m_goal = {0.0f, 0.0f};
    head.m_pos = {0.4f, 0.0f};
    head.UpdateArrived();
    EXPECT_TRUE(head.m_group.arrived);
    // Unlike a follower, which holds on until 2, the head loses its arrival as soon as it is more
    // than 0.5 away.
    head.m_pos = {0.6f, 0.0f};
    head.UpdateArrived();
    EXPECT_FALSE(head.m_group.arrived);
}

}  // namespace
