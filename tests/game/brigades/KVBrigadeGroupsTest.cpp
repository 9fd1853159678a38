/*
 * Checks how a group of linked brigades is walked, counted, searched and laid out in rows. The
 * first fixture builds one group of three rows behind a dummy, and Walk turns the visiting order
 * into text by starting at the leader and asking for followers until none is left. The tests then
 * destroy, link or splice members and expect the walks to follow the new shape. The second fixture
 * adds sizes and offsets in one slot, and its tests check the numbers that row layout writes
 * there.
 */
#include <gtest/gtest.h>

#include "FormationTestSupport.h"

namespace {

using namespace kvformationtest;
using kvworldtest::LinkBrigades;

// The dummy 1 heads a group of three rows: 2 3 4, then 5 6, then 7.
// Brigades 20 and 21 stand alone, 21 a dummy.
class groupwalks : public ::testing::Test {
protected:
    groupwalks() {
        for (uint32_t id : {1u, 2u, 3u, 4u, 5u, 6u, 7u, 20u, 21u}) Add(id);
        B(1).SetDummy(true);
        B(21).SetDummy(true);
        LinkBrigades(B(1), kBackDir, B(2));
        LinkBrigades(B(2), kNextDir, B(3));
        LinkBrigades(B(3), kNextDir, B(4));
        LinkBrigades(B(2), kBackDir, B(5));
        LinkBrigades(B(5), kNextDir, B(6));
        LinkBrigades(B(5), kBackDir, B(7));
    }
    FormationBrigade& Add(uint32_t id) { return world.Add(new FormationBrigade(&host.app, type.get(), 10), id); }
    FormationBrigade& B(uint32_t id) { return static_cast<FormationBrigade&>(*world.Ref(id)); }
    // The group of a brigade in visiting order, as "1 2 3".
    std::string Walk(uint32_t id, int32_t layer = 0) {
        std::string text;
        for (const KVBrigade* b = B(id).GetGroupLeader(layer); b; b = b->GetFollower(layer))
            text += (text.empty() ? "" : " ") + std::to_string(b->GetID());
        return text;
    }
    // Stands 0 for a null brigade, which is unambiguous because the ids used here start at 1.
    static uint32_t Id(const KVBrigade* brigade) { return brigade ? brigade->GetID() : 0; }

    // Types first: the brigades' formations go before them.
    FormationBrigadeType   type;
    std::unique_ptr<KVEntityFormationType> formationType = MakeType<KVEntityFormationType>();
    kvworldtest::TestApp   host;
    kvworldtest::TestWorld world{host.game};
};

TEST_F(groupwalks, VisitsTheFrontRowFirstAndEachRowFromItsHead) {
    for (uint32_t id : {1u, 3u, 4u, 6u, 7u}) EXPECT_EQ(Walk(id), "1 2 3 4 5 6 7") << "from " << id;
    EXPECT_EQ(Id(B(4).GetFollower(0, false)), 5u) << "a row's last goes on to the next row's head";
    // With true the walk stays within the row, so the last of the row has no follower.
    EXPECT_EQ(Id(B(4).GetFollower(0, true)), 0u);
    EXPECT_EQ(Id(B(7).GetFollower(0, false)), 0u);
    EXPECT_EQ(Id(B(6).GetRowHead(0)), 5u);
    EXPECT_EQ(Walk(3, 1), "3") << "layer 1 holds no links";
}

TEST_F(groupwalks, PredecessorOfARowHeadIsTheHeadInFront) {
    // Going back is not the reverse of going forward: 5 follows 4, but its predecessor is 2, the
    // head of the row in front. Limited to its own row, a head has none.
    EXPECT_EQ(Id(B(5).GetPredecessor(0, false)), 2u);
    EXPECT_EQ(Id(B(5).GetPredecessor(0, true)), 0u);
    EXPECT_EQ(Id(B(6).GetPredecessor(0, true)), 5u);
    EXPECT_EQ(Id(B(2).GetPredecessor(0, false)), 1u);
    EXPECT_EQ(Id(B(1).GetPredecessor(0, false)), 0u);
}

TEST_F(groupwalks, AnswersWhereEachBrigadeStands) {
    struct Case {
        uint32_t id;
        bool     grouped, heads, frontRow;
    };
    // HasValidLinkAt is true only for the brigade that heads a group: 1 qualifies, 20 does not
    // because nothing is linked to it. Brigades 2 and 4 count as front row although the dummy
    // stands before them.
    for (const Case& c : {Case{1, true, true, true}, Case{2, true, false, true}, Case{4, true, false, true},
                          Case{5, true, false, false}, Case{6, true, false, false}, Case{20, false, false, true}}) {
        SCOPED_TRACE("brigade " + std::to_string(c.id));
        EXPECT_EQ(B(c.id).IsGrouped(0), c.grouped);
        EXPECT_EQ(B(c.id).HasValidLinkAt(0), c.heads);
        EXPECT_EQ(B(c.id).IsInFrontRow(0), c.frontRow);
    }
    EXPECT_TRUE(B(7).IsInSameGroup(&B(3), 0));
    EXPECT_FALSE(B(20).IsInSameGroup(&B(20), 0)) << "alone is no group";
    EXPECT_FALSE(B(3).IsInSameGroup(&B(20), 0));
}

TEST_F(groupwalks, CountsMembersAndALoneBrigadeAsItself) {
    EXPECT_EQ(B(6).CountGroupMembers(0, false), 6u);
    EXPECT_EQ(B(6).CountGroupMembers(0, true), 7u);
    EXPECT_EQ(B(20).CountGroupMembers(0, false), 1u);
    // The flag decides whether dummies count. A lone brigade counts as 1, but a lone dummy counts
    // as 0 unless they are included.
    EXPECT_EQ(B(21).CountGroupMembers(0, false), 0u);
    EXPECT_EQ(B(21).CountGroupMembers(0, true), 1u);
    EXPECT_EQ(Id(B(20).GetGroupLeader(0)), 20u);
    EXPECT_EQ(Id(B(20).GetFollower(0)), 0u);
    EXPECT_EQ(Id(B(20).GetRowHead(0)), 20u);
}

// A ring of links made in play (the saved game's check refuses one) must not hang a walk: a
// brigade linked to itself, and two each other's front.
TEST_F(groupwalks, WalksOverARingOfLinksEnd) {
    Add(30);
    Add(31);
    Add(32);
    LinkBrigades(B(30), kPrevDir, B(30));
    LinkBrigades(B(31), kBackDir, B(32));
    LinkBrigades(B(32), kBackDir, B(31));
    for (uint32_t id : {30u, 31u, 32u}) {
        SCOPED_TRACE("brigade " + std::to_string(id));
        const KVBrigade* leader = B(id).GetGroupLeader(0);
        ASSERT_NE(leader, nullptr);
        EXPECT_NE(B(id).GetRowHead(0), nullptr);
        // In a ring the count has no natural end, so the limit on steps is the only thing a caller
        // can rely on; the exact number is not fixed here.
        EXPECT_LE(B(id).CountGroupMembers(0, true), static_cast<uint32_t>(KVBrigade::kMaxGroupWalk));
        EXPECT_TRUE(B(id).IsInSameGroup(&B(id), 0));
        // The results of these four calls are ignored: what matters is that each returns at all.
        B(id).FindGroupMember(0, 1, 0, true, true);
        B(id).GetLastInDirection(kBackDir, 0, KVBrigade::kAnyMember);
        B(id).CentreRow(0);
        B(id).StaggerRow(0);
    }
}

TEST_F(groupwalks, ADestroyedMemberReadsAsAMissingLink) {
    // Brigade 4 was joined to the group only through 3 and has no link to the front or back, so it
    // falls out. The rows behind hang on 2 and remain.
    world.Destroy(3);
    EXPECT_EQ(Walk(2), "1 2 5 6 7");
    EXPECT_EQ(Walk(4), "4") << "cut off from its row, it leads itself";
    EXPECT_FALSE(B(4).IsGrouped(0));
    EXPECT_EQ(B(4).CountGroupMembers(0, false), 1u);
    world.Destroy(1);
    EXPECT_EQ(Walk(6), "2 5 6 7");
    EXPECT_TRUE(B(2).HasValidLinkAt(0)) << "the first row's head now heads the group";
    EXPECT_TRUE(B(2).IsInFrontRow(0));
}

// Each member's leader is remembered once walked to; a member that leaves the game or a link
// made afterwards is seen by every member asked again, and the preview layer keeps its own.
TEST_F(groupwalks, LeadersAskedBeforeTheGroupChangesAreWalkedAfresh) {
    // This first round fills the remembered leaders, so a stale answer of 1 would show up in the
    // rounds below.
    for (uint32_t id : {2u, 3u, 4u, 5u, 6u, 7u}) ASSERT_EQ(Id(B(id).GetGroupLeader(0)), 1u) << id;
    EXPECT_EQ(Id(B(7).GetGroupLeader(1)), 7u);
    world.Destroy(1);
    for (uint32_t id : {2u, 3u, 4u, 5u, 6u, 7u}) EXPECT_EQ(Id(B(id).GetGroupLeader(0)), 2u) << id;
    // The new link touches only 20 and 2, yet 5, 6 and 7, further down the group, must also forget
    // their old leader.
    LinkBrigades(B(20), kBackDir, B(2));
    for (uint32_t id : {2u, 3u, 4u, 5u, 6u, 7u}) EXPECT_EQ(Id(B(id).GetGroupLeader(0)), 20u) << id;
    // Brigade 6 takes over the place of 5: it now stands behind 2 and has 7 behind it.
    B(5).GetGroupLinks().SpliceOut(0);
    EXPECT_EQ(Walk(7), "20 2 3 4 6 7") << "the second row closed up behind the first";
    EXPECT_EQ(Id(B(7).GetGroupLeader(1)), 7u);
}

TEST_F(groupwalks, FindsMembersBySelectionAndHover) {
    B(2).Select();
    B(3).Select();
    B(3).SetHover();
    // For selected and hovered, 0 accepts either state, 1 demands it and 2 demands its absence.
    // With wantMatch true the question is whether some member fits, with false whether every
    // member does. "Hovered, not selected" fails because 3, the only hovered one, is selected too.
    struct Case {
        const char* name;
        int32_t     selected, hovered;
        bool        wantMatch, includeDummies, result;
    };
    for (const Case& c : {Case{"some member selected", 1, 0, true, false, true},
                          Case{"some member selected and hovered", 1, 1, true, false, true},
                          Case{"some member hovered, not selected", 2, 1, true, false, false},
                          Case{"every member selected", 1, 0, false, false, false},
                          Case{"every member any state", 0, 0, false, true, true},
                          Case{"every member unhovered", 0, 2, false, false, false}}) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(B(7).FindGroupMember(0, c.selected, c.hovered, c.wantMatch, c.includeDummies), c.result);
    }
    for (uint32_t id : {4u, 5u, 6u, 7u}) B(id).Select();
    EXPECT_TRUE(B(7).FindGroupMember(0, 1, 0, false, false)) << "every brigade but the dummy";
    EXPECT_FALSE(B(7).FindGroupMember(0, 1, 0, false, true)) << "the dummy is not selected";
}

TEST_F(groupwalks, AGroupOfDummiesAloneHasNoMemberToFail) {
    FormationBrigade& other = Add(22);
    other.SetDummy(true);
    LinkBrigades(B(21), kBackDir, other);
    // With the dummies left out nobody remains to be tested, so "every member" holds and "some
    // member" does not.
    EXPECT_TRUE(B(21).FindGroupMember(0, 1, 0, false, false));
    EXPECT_FALSE(B(21).FindGroupMember(0, 0, 0, true, false));
    EXPECT_TRUE(B(21).FindGroupMember(0, 0, 0, true, true));
}

TEST_F(groupwalks, StepsInADirectionWhileTheFilterHolds) {
    B(3).Select();
    EXPECT_EQ(Id(B(2).GetLastInDirection(kNextDir, 0, KVBrigade::kAnyMember)), 4u);
    // The filter is applied to the brigade stepped onto, not to the start: 2 is unselected, yet
    // the walk reaches 3 and stops before 4.
    EXPECT_EQ(Id(B(2).GetLastInDirection(kNextDir, 0, KVBrigade::kSelectedMember)), 3u);
    EXPECT_EQ(Id(B(2).GetLastInDirection(kNextDir, 0, KVBrigade::kUnselectedMember)), 2u) << "the first step fails";
    EXPECT_EQ(Id(B(4).GetLastInDirection(kPrevDir, 0, KVBrigade::kAnyMember)), 2u);
    // Follows the heads from 7 through 5 and 2 to 1, so a dummy counts as a member here.
    EXPECT_EQ(Id(B(7).GetLastInDirection(kFrontDir, 0, KVBrigade::kAnyMember)), 1u);
}

// Row layouts on the row 2 3 4 of the group above, in layer 0 (slot 2).
class rowlayout : public groupwalks {
protected:
    static constexpr int32_t kSlot = 2;
    // Replaces the formation and resets the offset on each call, so nothing from an earlier case
    // carries over for this brigade.
    void Size(uint32_t id, float width, float length, float x = 0.0f, float y = 0.0f) {
        B(id).GetGroupLinks().SetFormation(kSlot, std::make_unique<SizedFormation>(formationType.get(), width, length));
        B(id).GetGroupLinks().SetSlotOffset(kSlot, RV3Vector(x, y));
    }
    RV3Vector Offset(uint32_t id, int32_t slot = kSlot) { return B(id).GetGroupLinks().GetSlotOffset(slot); }
};

TEST_F(rowlayout, CentresARowSideBySide) {
    Size(5, 2.0f, 1.0f);
    Size(6, 4.0f, 1.0f);
    // The widths 2 and 4 make a row from -3 to 3. Offsets are the middles of the spans: -3 + 1 =
    // -2, then -1 + 2 = 1.
    B(5).CentreRow(0);
    EXPECT_FLOAT_EQ(Offset(5).x, -2.0f);
    EXPECT_FLOAT_EQ(Offset(6).x, 1.0f);
    Size(2, 1.0f, 1.0f);
    Size(3, 2.0f, 1.0f);
    Size(4, 3.0f, 1.0f);
    // Only the brigade asked and those after it are laid out: 2 + 3 = 5 starts at -2.5, so 3 gets
    // -1.5 and 4 gets 1.
    B(3).CentreRow(0);
    EXPECT_FLOAT_EQ(Offset(3).x, -1.5f) << "the row that starts at 3";
    EXPECT_FLOAT_EQ(Offset(4).x, 1.0f);
    EXPECT_FLOAT_EQ(Offset(2).x, 0.0f) << "left of it, untouched";
}

TEST_F(rowlayout, ShiftsEveryMemberBehindFromAnotherSlot) {
    // The x of 9 is a marker: it must not turn up in the target slot, because only y is carried
    // over.
    for (uint32_t id : {4u, 5u, 6u, 7u}) B(id).GetGroupLinks().SetSlotOffset(3, RV3Vector(9.0f, -float(id)));
    // The target slot comes before the source. Each member of the rows behind gets its y from slot
    // 3 plus the shift, so 5 ends at -5 - 0.5 = -5.5.
    B(2).ShiftRowsBehind(-0.5f, kSlot, 3, 0);
    EXPECT_FLOAT_EQ(Offset(5).y, -5.5f);
    EXPECT_FLOAT_EQ(Offset(6).y, -6.5f);
    EXPECT_FLOAT_EQ(Offset(7).y, -7.5f);
    EXPECT_FLOAT_EQ(Offset(5).x, 0.0f) << "only the forward offset";
    EXPECT_FLOAT_EQ(Offset(4).y, 0.0f) << "4 stands in 2's row";
}

TEST_F(rowlayout, StaggersEachBrigadeIntoItsLeftNeighboursDepth) {
    // In the first case e is 0.3 and the neighbour's back lies at -1, so the front goes to -0.7.
    // In the second e is 0.1 and the neighbour's front lies at -2, so the back goes to -2.1 and
    // the front to -1.7. In the third the overlap is 0.5 against an e of 0.25. In the last 0.3 +
    // 0.3 = 0.6 is cut to 0.
    struct Case {
        const char* name;
        float       prevY, prevLength, y, length, expected;
    };
    // e = min(0.25 length, 0.3); the left neighbour spans prevY - prevLength .. prevY.
    for (const Case& c : {Case{"behind the neighbour's back: pulled to reach e in", 0.0f, 1.0f, -3.0f, 2.0f, -0.7f},
                          Case{"ahead of its front: pushed back to reach e in", -2.0f, 1.0f, 1.0f, 0.4f, -1.7f},
                          Case{"overlapping by e or more: left alone", 0.0f, 1.0f, -0.5f, 1.0f, -0.5f},
                          Case{"never ahead of 0", 0.5f, 0.2f, -2.0f, 2.0f, 0.0f}}) {
        SCOPED_TRACE(c.name);
        Size(2, 1.0f, c.prevLength, 0.0f, c.prevY);
        Size(3, 1.0f, c.length, 0.0f, c.y);
        B(2).StaggerRow(0);
        EXPECT_NEAR(Offset(3).y, c.expected, 1e-5f);
        EXPECT_NEAR(Offset(2).y, c.prevY, 1e-5f) << "the first brigade stays";
    }
    Size(5, 1.0f, 1.0f, 0.0f, 0.0f);
    Size(6, 1.0f, 1.0f, 0.0f, -5.0f);
    // If 5 were no dummy, 6 would be pulled up to -1 + 0.25 = -0.75.
    B(5).SetDummy(true);
    B(5).StaggerRow(0);
    EXPECT_FLOAT_EQ(Offset(6).y, -5.0f) << "a dummy's row is not staggered";
}

TEST_F(rowlayout, FindsFreeSpansAndInsertPoints) {
    // With these offsets and widths the row covers -4 to -2, -1 to 1 and 2 to 4. A span may share
    // an edge with a neighbour, but ending at -0.9 cuts 0.1 into brigade 3.
    Size(2, 2.0f, 1.0f, -3.0f);
    Size(3, 2.0f, 1.0f, 0.0f);
    Size(4, 2.0f, 1.0f, 3.0f);
    EXPECT_TRUE(B(4).IsRowSpanFree(-2.0f, -1.0f, 0)) << "touching both neighbours";
    EXPECT_FALSE(B(4).IsRowSpanFree(-2.0f, -0.9f, 0));
    EXPECT_TRUE(B(3).IsRowSpanFree(4.0f, 9.0f, 1)) << "layer 1 has no row here";
    B(3).SetDummy(true);
    EXPECT_TRUE(B(4).IsRowSpanFree(-0.5f, 0.5f, 0)) << "dummies take no room";

    struct Case {
        float    x;
        uint32_t brigade;
        int32_t  side;
    };
    // A point left of the middle of 2, at -3, goes before it; a point exactly on a middle already
    // counts as after. Brigade 3 is still a dummy at this stage and is found all the same,
    // although it took no room in the span check.
    for (const Case& c : {Case{-3.5f, 2, kPrevDir}, Case{-3.0f, 2, kNextDir}, Case{0.0f, 3, kNextDir},
                          Case{1.0f, 3, kNextDir}, Case{10.0f, 4, kNextDir}}) {
        SCOPED_TRACE("x " + std::to_string(c.x));
        const KVBrigade::RowInsertPoint point = B(4).FindRowInsertPoint(c.x, 0);
        EXPECT_EQ(Id(point.brigade), c.brigade);
        EXPECT_EQ(point.side, c.side);
    }
}

}  // namespace
