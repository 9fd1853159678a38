/*
 * Checks the links that join brigades into groups and the formation slots each brigade keeps
 * beside them. Links run in four directions on two layers, and each link is mirrored at the
 * neighbour in direction (dir + 2) % 4. The tests build short chains with SetLink, then take over,
 * splice or insert, and read both ends. The slot test counts the live instances of a formation
 * type to prove who owns and frees them.
 */
#include <gtest/gtest.h>

#include "FormationTestSupport.h"

namespace {

using namespace kvformationtest;
using BrigadeRef = KVBrigadeGroupLinks::BrigadeRef;

class formation_grouplinks : public ::testing::Test {
protected:
    formation_grouplinks() {
        for (uint32_t id = 1; id <= 5; ++id) world.Add(new FormationBrigade(&host.app, brigadeType.get(), 4), id);
    }
    FormationBrigade& B(uint32_t id) { return static_cast<FormationBrigade&>(*world.Ref(id)); }
    BrigadeRef Ref(uint32_t id) { return BrigadeRef(world.Ref(id)); }
    KVBrigadeGroupLinks& Links(uint32_t id) { return B(id).GetGroupLinks(); }
    // Setting up links raises the changed mark too, so tests call this between set-up and the step
    // they examine. Destroyed brigades are skipped because their reference no longer resolves.
    void ClearFlags() {
        for (uint32_t id = 1; id <= 5; ++id)
            if (world.Ref(id).IsValid()) Links(id).SetLinksChanged(false);
    }

    FormationBrigadeType   brigadeType;
    // Declared above host and world so that it is destroyed after the brigades whose formations it
    // created and counts.
    std::unique_ptr<KVEntityFormationWedgeType> type = MakeType<KVEntityFormationWedgeType>();
    kvworldtest::TestApp   host;
    kvworldtest::TestWorld world{host.game};
};

TEST_F(formation_grouplinks, LinkingIsSymmetricInEveryDirectionAndLayer) {
    for (int32_t layer = 0; layer < 2; ++layer) {
        for (int32_t dir = 0; dir < 4; ++dir) {
            SCOPED_TRACE("dir " + std::to_string(dir) + " layer " + std::to_string(layer));
            ClearFlags();
            Links(1).SetLink(dir, layer, Ref(2));
            EXPECT_EQ(Links(1).GetLink(dir, layer), &B(2));
            EXPECT_EQ(Links(2).GetLink((dir + 2) % 4, layer), &B(1));
            // Only layer 0 raises the changed mark; a link made on layer 1 must leave it down at
            // both ends.
            EXPECT_EQ(Links(1).HaveLinksChanged(), layer == 0);
            EXPECT_EQ(Links(2).HaveLinksChanged(), layer == 0);
            for (int32_t other = 0; other < 8; ++other) {
                // Unpacks 0 to 7 into each pair of direction and layer, for example 5 into
                // direction 2, layer 1.
                const int32_t d = other / 2, l = other % 2;
                if (l != layer || d != dir) {
                    EXPECT_FALSE(Links(1).HasLink(d, l)) << d << "/" << l;
                }
            }
            // Taking the link over from 2: 1 gets 2's neighbour beyond, and 2 lets go.
            Links(2).SetLink(dir, layer, Ref(3));
            // The chain is 1, 2, 3 before this call. Brigade 1 takes over what 2 had beyond it in
            // the same direction, so 1 and 3 end up joined at both ends.
            Links(1).Unlink(dir, layer, Ref(2));
            EXPECT_EQ(Links(1).GetLink(dir, layer), &B(3));
            EXPECT_EQ(Links(3).GetLink((dir + 2) % 4, layer), &B(1));
            EXPECT_FALSE(Links(2).HasLink(dir, layer));
            Links(1).ClearLink(dir, layer);
            Links(3).ClearLink((dir + 2) % 4, layer);
            // Brigade 2 gave up only its onward link and still points back at 1. All three
            // leftovers have to go, or the next round would find links it did not make.
            Links(2).ClearLink((dir + 2) % 4, layer);
        }
    }
}

TEST_F(formation_grouplinks, UnlinkingAnEmptyLinkChangesNothing) {
    Links(1).SetLink(2, 0, Ref(2));
    ClearFlags();
    // Brigade 2 has nothing beyond it in direction 2, so there is nothing to take over: the link
    // between 1 and 2 stays whole instead of being cut.
    Links(1).Unlink(2, 0, Ref(2));
    EXPECT_EQ(Links(1).GetLink(2, 0), &B(2));
    EXPECT_FALSE(Links(1).HaveLinksChanged());
    EXPECT_FALSE(Links(2).HaveLinksChanged());
}

TEST_F(formation_grouplinks, ADestroyedNeighbourReadsAsNoLink) {
    Links(1).SetLink(3, 1, Ref(2));
    world.Destroy(2);
    EXPECT_FALSE(Links(1).HasLink(3, 1));
    EXPECT_EQ(Links(1).GetLink(3, 1), nullptr);
}

// A row 1-2-3 along direction 3 with 4 behind 2: taking 2 out joins 1 to 3
// and puts 4 behind 1's old neighbour, as the row closes up.
TEST_F(formation_grouplinks, SplicingOutJoinsTheNeighbours) {
    Links(1).SetLink(3, 0, Ref(2));
    Links(2).SetLink(3, 0, Ref(3));
    Links(2).SetLink(2, 0, Ref(4));
    ClearFlags();
    // Brigade 3, next in the row, takes over both sides: it becomes the neighbour of 1 and gets 4
    // behind it. Brigade 2 is marked as changed although its own link to 3 is still set.
    Links(2).SpliceOut(0);
    EXPECT_EQ(Links(1).GetLink(3, 0), &B(3));
    EXPECT_EQ(Links(3).GetLink(1, 0), &B(1));
    EXPECT_EQ(Links(3).GetLink(2, 0), &B(4));
    EXPECT_EQ(Links(4).GetLink(0, 0), &B(3));
    EXPECT_TRUE(Links(2).HaveLinksChanged());
    EXPECT_EQ(Links(2).GetLink(3, 0), &B(3));  // its own links wait for the brigade
}

TEST_F(formation_grouplinks, InsertingPutsABrigadeBetweenTwoNeighbours) {
    Links(1).SetLink(2, 1, Ref(2));
    // Turns 1, 2 into 1, 3, 2, which takes four writes: 1 and 2 must each point to 3, and 3 must
    // point to both.
    Links(1).InsertLink(2, 1, Ref(3));
    EXPECT_EQ(Links(1).GetLink(2, 1), &B(3));
    EXPECT_EQ(Links(3).GetLink(0, 1), &B(1));
    EXPECT_EQ(Links(3).GetLink(2, 1), &B(2));
    EXPECT_EQ(Links(2).GetLink(0, 1), &B(3));

    // To the left of a chain end, the new brigade takes over the front and back links.
    Links(4).SetLink(0, 0, Ref(5));
    // Brigade 3 was linked on layer 1 only, so on layer 0 it has no neighbour yet and 4 simply
    // becomes its left one.
    Links(3).InsertLink(1, 0, Ref(4));
    EXPECT_EQ(Links(3).GetLink(1, 0), &B(4));
    EXPECT_EQ(Links(4).GetLink(3, 0), &B(3));
}

TEST_F(formation_grouplinks, SlotsOwnTheirFormationsAndFreeThemWithTheBrigade) {
    Links(1).SetFormation(0, type->CreateFormation(4));
    Links(1).CopyFormation(1, 0);
    ASSERT_NE(Links(1).GetFormation(1), nullptr);
    EXPECT_TRUE(Links(1).GetFormation(1)->IsEqual(*Links(1).GetFormation(0)));
    // The target slot comes first and the source second, as in CopyFormation; here slot 1 is
    // emptied into slot 2.
    Links(1).MoveFormation(2, 1);
    EXPECT_EQ(Links(1).GetFormation(1), nullptr);
    Links(1).SetFormation(3, type->CreateFormation(4));
    // Slots 0, 2 and 3 are filled. A move creates no instance, so the count is three, not four.
    EXPECT_EQ(type->GetInstanceCount(), 3);
    Links(1).CopyFormation(3, 1);  // from an empty slot: the target's formation goes too
    EXPECT_EQ(Links(1).GetFormation(3), nullptr);
    EXPECT_EQ(type->GetInstanceCount(), 2);

    Links(2).SetFormation(3, type->CreateFormation(4));
    Links(2).SetSlotOffset(3, RV3Vector(1.0f, 2.0f));
    Links(2).SetLink(0, 0, Ref(1));
    // Setting the link on layer 0 raised the changed mark, so the last check below shows that
    // Reset lowers it as well as emptying slots, offsets and links.
    Links(2).Reset();
    EXPECT_EQ(Links(2).GetFormation(3), nullptr);
    EXPECT_EQ(Links(2).GetSlotOffset(3), RV3Vector());
    EXPECT_FALSE(Links(2).HasLink(0, 0));
    EXPECT_FALSE(Links(2).HaveLinksChanged());

    // Brigade 2 freed its formation in Reset, so the two instances left belong to brigade 1 and
    // must go with it.
    world.Destroy(1);
    EXPECT_EQ(type->GetInstanceCount(), 0);
}

}  // namespace
