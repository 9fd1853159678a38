/*
 * Checks how a leading brigade lays out a row along a path of given length by setting offsets,
 * widths and links. A test adds the leader with its path, adds and places the brigades, links them
 * with Row, calls ArrangeSiegeRow with the brigade just added and reads back what changed.
 * Formation index 2 goes with link layer 0 when the last argument is false, index 3 with layer 1
 * when it is true. A row without room can be refused with false, while the faults in the table of
 * messages throw RV3Exception.
 */
#include <gtest/gtest.h>

#include "GroupRowTestSupport.h"

namespace {

using namespace kvgrouprowtest;

// Leader 1 leads a row along its path; brigades 2 and up stand in it.
class siege_rows : public GroupRows {
protected:
    // Link 2 of the leader names the first brigade, whose link 0 names the leader; later brigades
    // must have no link 0. Links 3 and 1 run to the next and the previous brigade and are checked
    // from both sides, so a half-done relink shows up. The ids must not be empty, since front()
    // and back() are read, and the leader is fixed as brigade 1.
    void ExpectRow(const std::vector<uint32_t>& ids, int32_t layer = 0) {
        EXPECT_EQ(Linked(1, 2, layer), &B(ids.front()));
        EXPECT_EQ(Linked(ids.front(), 0, layer), &B(1));
        EXPECT_EQ(Linked(ids.front(), 1, layer), nullptr);
        for (std::size_t i = 1; i < ids.size(); ++i) {
            EXPECT_EQ(Linked(ids[i - 1], 3, layer), &B(ids[i])) << ids[i];
            EXPECT_EQ(Linked(ids[i], 1, layer), &B(ids[i - 1])) << ids[i];
            EXPECT_EQ(Linked(ids[i], 0, layer), nullptr) << ids[i];
        }
        EXPECT_EQ(Linked(ids.back(), 3, layer), nullptr);
    }
};

TEST_F(siege_rows, ALoneBrigadeOnAShortPathIsCentredAndNarrowedToIt) {
    AddSiegeLeader(1, 1.0f);
    Add(2);
    Place(2, 2, 7.0f, 3.0f);
    Row(1, {2});
    EXPECT_TRUE(B(1).ArrangeSiegeRow(&B(2), false, false));
    // Offsets are centres measured from the path's start: a width of 1 at 0.5 covers the path from
    // 0 to 1.
    EXPECT_FLOAT_EQ(X(2, 2), 0.5f);
    EXPECT_FLOAT_EQ(F(2, 2).GetWidth(), 1.0f);
}

TEST_F(siege_rows, TwoBrigadesOnAPathShorterThanTheirMinimumAreRefusedUntouched) {
    for (const bool loop : {false, true}) {
        SCOPED_TRACE(loop);
        // The brigades of the first pass stay in the fixture, so the second takes ids 11 to 13.
        const uint32_t leader = loop ? 11 : 1, a = leader + 1, b = leader + 2;
        AddSiegeLeader(leader, 2.0f);
        Add(a);
        Add(b);
        Place(a, 2, 0.5f, 1.5f);
        Place(b, 2, 1.5f, 1.5f);
        Row(leader, {a, b});
        EXPECT_FALSE(B(leader).ArrangeSiegeRow(&B(b), loop, false));
        EXPECT_FLOAT_EQ(X(a, 2), 0.5f);
        EXPECT_FLOAT_EQ(X(b, 2), 1.5f);
        // Empty means the refusal came before a formation was asked for another width.
        EXPECT_TRUE(F(a, 2).asked.empty());
        EXPECT_TRUE(F(b, 2).asked.empty());
    }
}

// Two brigades that cannot narrow below 5 on paths of 9.9 and 9.89: the row
// ends 0.1 and 0.11 past the path's end; the second is refused after every
// offset was set.
TEST_F(siege_rows, NormalModeAcceptsAnOverhangOfATenthAtMost) {
    struct Case {
        uint32_t leader;
        float    length;
        bool     fits;
    };
    for (const Case c : {Case{1, 9.9f, true}, Case{11, 9.89f, false}}) {
        SCOPED_TRACE(c.length);
        AddSiegeLeader(c.leader, c.length);
        Add(c.leader + 1);
        Add(c.leader + 2);
        Place(c.leader + 1, 2, 1.0f, 5.0f, 5.0f);
        Place(c.leader + 2, 2, 6.0f, 5.0f, 5.0f);
        Row(c.leader, {c.leader + 1, c.leader + 2});
        EXPECT_EQ(B(c.leader).ArrangeSiegeRow(&B(c.leader + 2), false, false), c.fits);
        // Placed at 1 and 6 with width 5 the two touch, but the row starts at -1.5. Moved to the
        // start they cover 0 to 5 and 5 to 10. The refused case ends up the same, so a false
        // result does not promise that nothing moved.
        EXPECT_FLOAT_EQ(X(c.leader + 1, 2), 2.5f);
        EXPECT_FLOAT_EQ(X(c.leader + 2, 2), 7.5f);
    }
}

// Normal mode keeps the minimum widths of both sides free, shrinks the
// neighbours into the room left and packs the row inside the path.
TEST_F(siege_rows, NormalModeShrinksTheNeighboursIntoThePath) {
    AddSiegeLeader(1, 12.0f);
    for (uint32_t id = 2; id <= 4; ++id) Add(id);
    Place(2, 2, 1.0f, 4.0f);
    Place(3, 2, 3.0f, 4.0f);  // the brigade just added
    Place(4, 2, 11.0f, 8.0f);
    Row(1, {2, 3, 4});
    EXPECT_TRUE(B(1).ArrangeSiegeRow(&B(3), false, false));
    // B keeps 4 (12 - 1.2 - 1.2 is more) and stands at 3.2: 1.2 + 2 from the start.
    EXPECT_FLOAT_EQ(F(3, 2).GetWidth(), 4.0f);
    // At its old offset 3 it would begin at 1.0, inside the 1.2 kept for brigade 2.
    EXPECT_FLOAT_EQ(X(3, 2), 3.2f);
    // Left of it 1.2 remain for 4: scaled to 1.2 and pushed to 0.6.
    EXPECT_NEAR(F(2, 2).GetWidth(), 1.2f, 1e-5f);
    EXPECT_NEAR(X(2, 2), 0.6f, 1e-5f);
    // Right of it 6.8 remain for 8: scaled to 6.8, and packed from the end.
    EXPECT_NEAR(F(4, 2).GetWidth(), 6.8f, 1e-5f);
    // Brigade 3 ends at 3.2 + 2 = 5.2; half of the remaining 6.8 back from the end is 12 - 3.4 =
    // 8.6.
    EXPECT_NEAR(X(4, 2), 8.6f, 1e-5f);
    ExpectRow({2, 3, 4});
}

TEST_F(siege_rows, LoopModeWrapsAFirstBrigadeBeforeTheStartToTheEndOfTheRow) {
    AddSiegeLeader(1, 40.0f);
    for (uint32_t id = 2; id <= 4; ++id) Add(id);
    Place(2, 2, 0.0f, 3.0f);
    Place(3, 2, 1.0f, 2.0f);  // pushes 2 to -1.5
    Place(4, 2, 20.0f, 2.0f);
    Row(1, {2, 3, 4});
    EXPECT_TRUE(B(1).ArrangeSiegeRow(&B(3), true, false));
    // Brigade 3 begins at 0, so 2 is pushed to -1.5, and one path length is added: 40 - 1.5 =
    // 38.5. It now has the largest offset and must become the last in the row.
    EXPECT_FLOAT_EQ(X(2, 2), 38.5f);
    ExpectRow({3, 4, 2});
}

TEST_F(siege_rows, LoopModeWrapsALastBrigadePastTheEndToTheStartOfTheRow) {
    AddSiegeLeader(1, 40.0f);
    for (uint32_t id = 2; id <= 4; ++id) Add(id);
    Place(2, 2, 10.0f, 2.0f);
    Place(3, 2, 38.0f, 2.0f);  // pushes 4 to 41
    Place(4, 2, 35.0f, 4.0f);
    Row(1, {2, 3, 4});
    EXPECT_TRUE(B(1).ArrangeSiegeRow(&B(3), true, false));
    // Brigade 3 ends at 39, which puts the centre of 4 at 39 + 2 = 41, and 41 - 40 = 1. With the
    // smallest offset it must take over the link to the leader.
    EXPECT_FLOAT_EQ(X(4, 2), 1.0f);
    ExpectRow({4, 2, 3});
}

TEST_F(siege_rows, ALoopRowOfOneWrapsItsOffsetWithoutRelinking) {
    AddSiegeLeader(1, 40.0f);
    Add(2);
    Place(2, 3, -1.5f, 2.0f);
    Row(1, {2}, 1);
    EXPECT_TRUE(B(1).ArrangeSiegeRow(&B(2), true, true));
    EXPECT_FLOAT_EQ(X(2, 3), 38.5f);
    ExpectRow({2}, 1);
    // The row was linked on layer 1 alone, and arranging it must not create links on layer 0.
    EXPECT_FALSE(B(2).IsGrouped(0));
}

TEST_F(siege_rows, LoopModeAsksTheAddedBrigadeForItsOwnWidthWhenTheRowFillsThePath) {
    AddSiegeLeader(1, 10.0f);
    Add(2);
    Add(3);
    Place(2, 2, 2.0f, 4.0f);
    Place(3, 2, 7.0f, 6.0f);
    Row(1, {2, 3});
    EXPECT_TRUE(B(1).ArrangeSiegeRow(&B(3), true, false));
    // Widths 4 and 6 use up the path of 10. The added brigade is asked once, for the 6 it already
    // has.
    EXPECT_EQ(F(3, 2).asked, std::vector<float>{6.0f});
    EXPECT_TRUE(F(2, 2).asked.empty());
}

// A row 2, 3, 4 (ids from a base) on a loop of 40, 3 just added, 2 pushed to -1.5.
TEST_F(siege_rows, ArrangingFailsWithTheMessageOfEachFault) {
    struct Case {
        const char*                                  name;
        bool                                         loop;
        std::function<std::string(uint32_t)>         message;
        std::function<void(siege_rows&, uint32_t)>   setUp;
    };
    // The inner lambda copies the pointer and not the text, so pass literals or strings that
    // outlive the table.
    const auto fixed = [](const char* text) { return [text](uint32_t) { return std::string(text); }; };
    const Case cases[] = {
        {"no siege path", false, fixed("Error arranging siege row. Siege path not defined."),
         [](siege_rows& t, uint32_t base) { t.B(base + 1).SetPathSegment(nullptr); }},
        {"no formation, loop", true,
         [](uint32_t base) {
             return "Error arranging siege row. Brigade " + std::to_string(base + 4) +
                    " () does not have a formation defined.";
         },
         [](siege_rows& t, uint32_t base) { t.B(base + 4).GetGroupLinks().SetFormation(2, nullptr); }},
        {"no formation", false,
         [](uint32_t base) {
             return "Error arranging siege row. Brigade " + std::to_string(base + 4) +
                    " does not have a formation defined.";
         },
         [](siege_rows& t, uint32_t base) { t.B(base + 4).GetGroupLinks().SetFormation(2, nullptr); }},
        {"stays too wide", true, fixed("Error arranging siege row. Brigade width greater than target width."),
         [](siege_rows& t, uint32_t base) { t.Place(base + 2, 2, 0.0f, 40.0f, 40.0f); }},
        {"first has a row behind", true,
         fixed("When wrapping at the front of a group the brigade should be the first in the row."),
         [](siege_rows& t, uint32_t base) {
             t.Add(base + 5);
             t.Link(base + 2, 2, base + 5);
         }},
        {"wraps at both ends", true, fixed("Should not be wrapping brigades around front and back in siege row."),
         [](siege_rows& t, uint32_t base) { t.Place(base + 4, 2, 45.0f, 2.0f); }},
    };
    uint32_t base = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Steps of 10 keep the ids of the cases apart, including the extra brigade base + 5.
        base += 10;
        AddSiegeLeader(base + 1, 40.0f);
        for (uint32_t id = base + 2; id <= base + 4; ++id) Add(id);
        Place(base + 2, 2, 0.0f, 3.0f);
        Place(base + 3, 2, 1.0f, 2.0f);
        Place(base + 4, 2, 20.0f, 2.0f);
        Row(base + 1, {base + 2, base + 3, base + 4});
        // The fault goes in last, because some cases replace a placement or formation that the
        // lines above have set.
        c.setUp(*this, base);
        try {
            B(base + 1).ArrangeSiegeRow(&B(base + 3), c.loop, false);
            ADD_FAILURE() << "no exception";
        } catch (const RV3Exception& e) {
            EXPECT_EQ(std::string(e.what()), c.message(base));
        }
    }
}

TEST_F(siege_rows, PushingStopsAtTheFirstNeighbourClearOfTheEdge) {
    AddSiegeLeader(1, 40.0f);
    for (uint32_t id = 2; id <= 6; ++id) Add(id);
    Place(2, 3, -1.0f, 2.0f);  // overlaps 3 once it is checked
    Place(3, 3, 0.5f, 2.0f);   // touches the pushing brigade's left edge
    Place(4, 3, 2.5f, 2.0f);   // pushes
    Place(5, 3, 3.0f, 2.0f);
    Place(6, 3, 10.0f, 2.0f);  // clear of the edge
    Row(1, {2, 3, 4, 5, 6}, 1);
    B(4).PushBrigades(3, 0.5f, true);
    // Brigade 4 ends at 3.5, and with the 0.5 passed in the edge is 4.0, so 5 is centred at 5.0.
    // It then ends at 6.0, short of brigade 6, which begins at 9.0.
    EXPECT_FLOAT_EQ(X(5, 3), 5.0f);
    EXPECT_FLOAT_EQ(X(6, 3), 10.0f);
    // The touching neighbour is set where it is and the walk goes on past it.
    B(4).PushBrigades(1, 0.0f, true);
    EXPECT_FLOAT_EQ(X(3, 3), 0.5f);
    // Brigade 3 begins at -0.5 while 2 reached to 0, so 2 goes back to -0.5 - 1 = -1.5.
    EXPECT_FLOAT_EQ(X(2, 3), -1.5f);
    // Links 0 and 2 join leader and row, not neighbours within it.
    for (const int32_t dir : {0, 2}) {
        try {
            B(4).PushBrigades(dir, 0.0f, true);
            ADD_FAILURE() << dir;
        } catch (const RV3Exception& e) {
            EXPECT_STREQ(e.what(), "Push brigades only supports left/right directions.");
        }
    }
}

TEST_F(siege_rows, OnlyTheDummyThatOwnsTheSiegePathLeadsTheRow) {
    AddSiegeLeader(1, 40.0f);
    Add(2);
    Add(3);
    Row(1, {2});
    RV3LineSegment line;
    line.SetPoints(0.0f, 0.0f, 1.0f, 0.0f);
    // Brigade 4 has a segment but was not made by AddSiegeLeader: a path alone must not make it a
    // leader.
    Add(4).SetPathSegment(&line);
    struct Case {
        uint32_t id;
        bool     hasPath, leads;
    };
    for (const Case c : {Case{1, true, true}, Case{2, false, false}, Case{3, false, false}, Case{4, true, false}}) {
        SCOPED_TRACE(c.id);
        EXPECT_EQ(B(c.id).HasSiegePath(), c.hasPath);
        EXPECT_EQ(B(c.id).LeadsSiege(), c.leads);
    }
}

}  // namespace
