#include <gtest/gtest.h>

#include "FormationTestSupport.h"
#include "game/brigades/KVEntityArmyLayout.h"

namespace {

using namespace kvformationtest;
using BrigadeRef = KVBrigadeGroupLinks::BrigadeRef;

// A leader (id 1) and brigades whose default formation is a plain box: ten
// units stand 2.0 wide and 0.96 deep, four units 0.8 wide.
class armylayout : public ::testing::Test {
protected:
    armylayout() {
        for (FormationBrigadeType* type : {&battle, &flank, &support}) type->SetFormation(FormationKind::Line, box);
        FormationBrigade& leader = world.Add(new FormationBrigade(&host.app, battle.get(), 0), 1);
        leader.SetDummy(true);
    }
    FormationBrigade& Add(uint32_t id, FormationBrigadeType& type, uint32_t units) {
        return world.Add(new FormationBrigade(&host.app, type.get(), units), id);
    }
    FormationBrigade& B(uint32_t id) { return static_cast<FormationBrigade&>(*world.Ref(id)); }
    BrigadeRef Ref(uint32_t id) { return BrigadeRef(world.Ref(id)); }
    KVBrigade* Link(uint32_t id, int32_t dir, int32_t layer) { return B(id).GetGroupLinks().GetLink(dir, layer); }
    void ExpectOffset(uint32_t id, int32_t slot, float x, float y) {
        SCOPED_TRACE("brigade " + std::to_string(id));
        const RV3Vector& offset = B(id).GetGroupLinks().GetSlotOffset(slot);
        EXPECT_NEAR(offset.x, x, 1e-5f);
        EXPECT_NEAR(offset.y, y, 1e-5f);
    }
    // Battle line 2 and 3 (ten units), flanks 4 and 5, support 6 (four units each).
    std::vector<KVBrigade*> FiveBrigades() {
        Add(2, battle, 10);
        Add(3, battle, 10);
        Add(4, flank, 4);
        Add(5, flank, 4);
        Add(6, support, 4);
        return {&B(6), &B(4), &B(2), &B(5), &B(3)};
    }

    // Types first: the brigades' formations go before them.
    testsupport::TypeShelf            shelf;
    KVEntityFormationBoxType* box = shelf.Define<KVEntityFormationBoxType>("formationbox", "box");
    FormationBrigadeType battle{20.0f, FormationKind::Line, &shelf}, flank{5.0f, FormationKind::Line, &shelf},
        support{-5.0f, FormationKind::Line, &shelf};
    kvworldtest::TestApp   host;
    kvworldtest::TestWorld world{host.game};
};

// Rows: the battle line 2, 3 in front; then flank 4 at the right end, flank
// 5 at the left end and support 6 in the centre between them.
TEST_F(armylayout, APreviewPlacesRowsAndChainsThemInLayerOne) {
    KVEntityArmyLayout::Arrange(&B(1), FiveBrigades(), true, 12.0f);
    ExpectOffset(2, 3, -1.0f, 0.0f);
    ExpectOffset(3, 3, 1.0f, 0.0f);
    ExpectOffset(5, 3, -1.6f, -1.21f);
    ExpectOffset(6, 3, 0.0f, -1.21f);
    ExpectOffset(4, 3, 1.6f, -1.21f);
    EXPECT_FLOAT_EQ(B(1).GetLayoutWidth(), 4.0f);

    EXPECT_EQ(Link(1, 2, 1), &B(2));
    EXPECT_EQ(Link(2, 3, 1), &B(3));
    EXPECT_EQ(Link(2, 2, 1), &B(5));
    EXPECT_EQ(Link(5, 3, 1), &B(6));
    EXPECT_EQ(Link(6, 3, 1), &B(4));
    EXPECT_EQ(Link(4, 1, 1), &B(6));
    for (uint32_t id = 2; id <= 6; ++id) {
        EXPECT_FALSE(B(id).GetGroupLinks().HasLink(2, 0) || B(id).GetGroupLinks().HasLink(3, 0));
        EXPECT_NE(B(id).GetGroupLinks().GetFormation(3), nullptr);
        EXPECT_EQ(B(id).refits, 0);
        EXPECT_EQ(B(id).previewEnds, 0);
    }
}

TEST_F(armylayout, TheRealGroupTakesItsFormationsAndIsCollectedRowByRow) {
    KVEntityArmyLayout::Arrange(&B(1), FiveBrigades(), false, 12.0f);
    ExpectOffset(6, 2, 0.0f, -1.21f);
    ExpectOffset(4, 2, 1.6f, -1.21f);
    EXPECT_EQ(Link(1, 2, 0), &B(2));
    EXPECT_EQ(Link(5, 3, 0), &B(6));
    for (uint32_t id = 2; id <= 6; ++id) {
        SCOPED_TRACE(id);
        EXPECT_EQ(B(id).GetGroupLinks().GetFormation(3), nullptr);
        ASSERT_NE(B(id).GetGroupLinks().GetFormation(2), nullptr);
        EXPECT_EQ(B(id).refits, 1);
        EXPECT_EQ(B(id).previewEnds, 1);
        EXPECT_TRUE(B(id).GetGroupLinks().HaveLinksChanged());
    }
    std::vector<KVBrigade*> group;
    KVEntityArmyLayout::CollectGroup(&B(1), group);
    EXPECT_EQ(group, (std::vector<KVBrigade*>{&B(2), &B(3), &B(5), &B(4), &B(6)}));

    // A flank brigade joining ranks behind the flanks of the second row and before its support.
    FormationBrigade& late = Add(7, flank, 4);
    KVEntityArmyLayout::MergeByRank(group, {&late});
    EXPECT_EQ(group, (std::vector<KVBrigade*>{&B(2), &B(3), &B(5), &B(4), &late, &B(6)}));
}

TEST_F(armylayout, ABattleLineFillsRowsBelowTheWidthAndShrinksABrigadeWiderThanIt) {
    for (uint32_t id = 2; id <= 4; ++id) Add(id, battle, 10);
    KVEntityArmyLayout::Arrange(&B(1), {&B(2), &B(3), &B(4)}, true, 4.5f);
    // 2.0 + 2.0 < 4.5, 6.0 is not: two rows.
    ExpectOffset(2, 3, -1.0f, 0.0f);
    ExpectOffset(3, 3, 1.0f, 0.0f);
    ExpectOffset(4, 3, 0.0f, -1.21f);
    EXPECT_EQ(Link(2, 2, 1), &B(4));

    FormationBrigade& wide = Add(5, battle, 10);
    FormationBrigade& leader = Add(6, battle, 0);
    leader.SetDummy(true);
    KVEntityArmyLayout::Arrange(&leader, {&wide}, true, 1.0f);
    EXPECT_LE(wide.GetPreviewFormation()->GetWidth(), 1.0f);
    EXPECT_FLOAT_EQ(leader.GetLayoutWidth(), wide.GetPreviewFormation()->GetWidth());
}

TEST_F(armylayout, WithoutABattleLineFlanksShareTheFirstRow) {
    Add(2, flank, 4);
    Add(3, flank, 4);
    KVEntityArmyLayout::Arrange(&B(1), {&B(2), &B(3)}, true, 12.0f);
    ExpectOffset(2, 3, -0.4f, 0.0f);
    ExpectOffset(3, 3, 0.4f, 0.0f);
    EXPECT_EQ(Link(2, 3, 1), &B(3));
}

// Behind a battle line 4.0 wide, flanks of 2.0 and 0.8 leave support of 0.8
// no room to stand centred: it starts right after the left flank, or ends
// at the right one when that comes first.
TEST_F(armylayout, SupportStandsCentredOnlyWhenTheFlanksLeaveRoom) {
    struct Case {
        uint32_t firstFlankUnits, secondFlankUnits;
        float    right, left, centre;
    };
    const Case cases[] = {
        {4, 10, 1.6f, -1.0f, 0.4f},
        {10, 4, 1.0f, -1.6f, -0.4f},
    };
    uint32_t id = 2;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.firstFlankUnits);
        FormationBrigade& leader = Add(id++, battle, 0);
        leader.SetDummy(true);
        std::vector<KVBrigade*> added;
        for (uint32_t units : {10u, 10u}) added.push_back(&Add(id++, battle, units));
        FormationBrigade& first = Add(id++, flank, c.firstFlankUnits);
        FormationBrigade& second = Add(id++, flank, c.secondFlankUnits);
        FormationBrigade& centre = Add(id++, support, 4);
        added.insert(added.end(), {&first, &second, &centre});
        KVEntityArmyLayout::Arrange(&leader, added, true, 12.0f);
        EXPECT_NEAR(first.GetGroupLinks().GetSlotOffset(3).x, c.right, 1e-5f);
        EXPECT_NEAR(second.GetGroupLinks().GetSlotOffset(3).x, c.left, 1e-5f);
        EXPECT_NEAR(centre.GetGroupLinks().GetSlotOffset(3).x, c.centre, 1e-5f);
        EXPECT_NEAR(centre.GetGroupLinks().GetSlotOffset(3).y, -1.21f, 1e-5f);
        // The chain runs from the left flank through the centre to the right flank.
        EXPECT_EQ(second.GetGroupLinks().GetLink(3, 1), &centre);
        EXPECT_EQ(centre.GetGroupLinks().GetLink(3, 1), &first);
    }
}

// Re-laying a real group with one more brigade keeps the old rows' order by
// rank; a support brigade too wide for what is left opens a row of its own.
TEST_F(armylayout, AnAddedBrigadeJoinsTheCollectedGroup) {
    std::vector<KVBrigade*> five = FiveBrigades();
    KVEntityArmyLayout::Arrange(&B(1), five, false, 12.0f);
    FormationBrigade& more = Add(8, support, 10);
    KVEntityArmyLayout::Arrange(&B(1), {&more}, true, 12.0f);
    ExpectOffset(5, 3, 1.6f, -1.21f);  // first of the collected flanks: now the right end
    ExpectOffset(4, 3, -1.6f, -1.21f);
    ExpectOffset(8, 3, 0.0f, -2.42f);
    EXPECT_EQ(Link(5, 2, 1), nullptr);
    EXPECT_EQ(Link(2, 2, 1), &B(4));
    EXPECT_EQ(Link(4, 2, 1), &B(8));
}

TEST_F(armylayout, RowOrdersThatCannotStackAreRefused) {
    EXPECT_EQ(kvworldtest::ThrownMessage([] { KVEntityArmyLayout::Arrange(nullptr, {}, true, 12.0f); }),
              "Error adding brigades to group. Leader is invalid.");
    B(1).MarkForRemoval();
    EXPECT_EQ(kvworldtest::ThrownMessage([&] { KVEntityArmyLayout::Arrange(&B(1), {}, true, 12.0f); }),
              "Error adding brigades to group. Leader is invalid.");

    // An old group whose first row is a flank and whose second a battle line.
    FormationBrigade& leader = Add(2, battle, 0);
    leader.SetDummy(true);
    Add(3, flank, 4);
    Add(4, battle, 4);
    leader.GetGroupLinks().SetLink(2, 0, Ref(3));
    B(3).GetGroupLinks().SetLink(2, 0, Ref(4));
    EXPECT_EQ(kvworldtest::ThrownMessage([&] { KVEntityArmyLayout::Arrange(&leader, {}, true, 12.0f); }),
              "Cannot insert battleline unit behind other brigade type.");

    FormationBrigade& other = Add(5, battle, 0);
    other.SetDummy(true);
    Add(6, support, 4);
    Add(7, flank, 4);
    other.GetGroupLinks().SetLink(2, 0, Ref(6));
    B(6).GetGroupLinks().SetLink(2, 0, Ref(7));
    EXPECT_EQ(kvworldtest::ThrownMessage([&] { KVEntityArmyLayout::Arrange(&other, {}, true, 12.0f); }),
              "Cannot insert flanking troops behind support troops.");
    EXPECT_EQ(kvworldtest::ThrownMessage([&] { B(6).GetGroupLinks().SetFormation(3, nullptr); B(6).GetPreviewFormation(); }),
              "Preview formation not defined.");
}

}  // namespace
