/*
 * Checks which formation a brigade is held to have, and how a preview is laid beside it without
 * disturbing it. Each brigade's group links hold formations in slots 0 to 3, with slot 1 for its
 * own, 2 for its place in a group and 3 for the preview. The fixture fills slots directly and
 * links brigades, then the tests ask for the current, target and final target formation or start a
 * preview. Refusals are checked by exact message, whose letters give grouped or not (G, NG) and
 * then whether slots 0 to 3 are filled.
 */
#include <gtest/gtest.h>

#include "FormationTestSupport.h"
#include "game/brigades/KVFormationManager.h"

namespace {

using namespace kvformationtest;
using kvworldtest::LinkBrigades;
using kvworldtest::ThrownMessage;

// Brigades 2, 3 and 4 of type "spearmen" (line and siege formations, ten
// units each); the dummy 1 heads 2 and 3.
class formationchoice : public ::testing::Test {
protected:
    formationchoice() {
        type->SetKey("brigade", "spearmen");
        type.SetFormation(FormationKind::Line, line);
        type.SetFormation(FormationKind::Siege, siege);
        Add(1).SetDummy(true);
        Add(2);
        Add(3);
        Add(4);
        // Brigade 4 is left out of the links on purpose: it is the ungrouped case, while 2 and 3
        // count as grouped.
        LinkBrigades(B(1), kBackDir, B(2));
        LinkBrigades(B(2), kNextDir, B(3));
    }
    FormationBrigade& Add(uint32_t id) { return world.Add(new FormationBrigade(&host.app, type.get(), 10), id); }
    // The cast holds because the fixture puts only FormationBrigade objects into the world,
    // through Add. The id must still be in the world, so 2 can't be asked for after it is
    // destroyed.
    FormationBrigade& B(uint32_t id) { return static_cast<FormationBrigade&>(*world.Ref(id)); }
    KVEntityFormation* Slot(uint32_t id, int32_t slot) { return B(id).GetGroupLinks().GetFormation(slot); }
    // Puts a fresh line formation straight into the slot, past the brigade's own choosing. The
    // units may differ from the brigade's effective count, which lets a test tell a resized copy
    // from a plain one.
    void Fill(uint32_t id, int32_t slot, uint32_t units = 10) {
        B(id).GetGroupLinks().SetFormation(slot, line->CreateFormation(units));
    }
    bool Previewing(uint32_t id) { return (B(id).GetFlags() & 0x10) != 0; }
    size_t PreviewListSize() { return host.game.GetPreviewList().size(); }

    // Members are built in this order and destroyed in reverse: the shelf must exist before line,
    // siege and type use it, and the world goes before the types its brigades were made with.
    testsupport::TypeShelf            shelf;
    KVEntityFormationBoxType* line = shelf.Define<KVEntityFormationBoxType>("formationbox", "line");
    KVEntityFormationBoxType* siege =
        shelf.Define<KVEntityFormationBoxType>("formationbox", "siege", "<formationtype>Siege</formationtype>");
    FormationBrigadeType      type{-10.0f, FormationKind::Line, &shelf};
    kvworldtest::TestApp   host;
    kvworldtest::TestWorld world{host.game};
};

TEST_F(formationchoice, TheCurrentFormationIsTheFirstFilledSlotNeverThePreview) {
    Fill(4, 2);
    EXPECT_EQ(ThrownMessage([&] { B(4).GetFormation(); }),
              "Error getting brigade formation. No valid formations are defined. (4, spearmen, NG N N Y N)")
        << "the group slot counts only while grouped";
    Fill(4, 3);
    EXPECT_EQ(ThrownMessage([&] { B(4).GetFormation(); }),
              "Error getting brigade formation. No valid formations are defined. (4, spearmen, NG N N Y Y)")
        << "nor does the preview";
    // Brigade 2 is filled from the last choice to the first, so each new slot must win over the
    // one before: 2, then 1, then 0.
    Fill(2, 2);
    EXPECT_EQ(B(2).GetFormation(), Slot(2, 2));
    Fill(2, 1);
    EXPECT_EQ(B(2).GetFormation(), Slot(2, 1));
    Fill(4, 1);
    EXPECT_EQ(B(4).GetFormation(), Slot(4, 1));
    Fill(2, 0);
    EXPECT_EQ(B(2).GetFormation(), Slot(2, 0));
}

TEST_F(formationchoice, TargetSlotsFallBackInOrder) {
    Fill(4, 2);
    struct Case {
        int32_t asked, answer;
    };
    // With only slot 2 filled, 0 and 1 fall through to 2. Slot 3 is empty and 7 is no slot used
    // here, yet both come back unchanged: only the lower slots are looked up.
    for (const Case& c : {Case{0, 2}, Case{1, 2}, Case{2, 2}, Case{3, 3}, Case{7, 7}}) {
        SCOPED_TRACE(c.asked);
        EXPECT_EQ(B(4).GetActualPosType(c.asked), c.answer);
    }
    // The search runs upward only: with 0 and 2 filled, asking for 1 gives 2 and not 0.
    Fill(4, 0);
    EXPECT_EQ(B(4).GetActualPosType(0), 0);
    EXPECT_EQ(B(4).GetActualPosType(1), 2);
    EXPECT_EQ(ThrownMessage([&] { B(3).GetActualPosType(0); }), "Error getting actual pos type. No types are valid.");

    // Slots 0 and 2 are filled, but neither serves as the target of an ungrouped brigade, which
    // needs slot 1.
    EXPECT_EQ(ThrownMessage([&] { B(4).GetTargetFormation(); }),
              "Error getting target formation. No valid formations are defined. (4, spearmen, NG Y N Y N)");
    Fill(3, 2);
    EXPECT_EQ(B(3).GetTargetFormation(), Slot(3, 2)) << "grouped, the group formation";
    EXPECT_EQ(B(3).GetFinalTargetFormation(), Slot(3, 2)) << "3 stands right of 2";
    Fill(2, 1);
    EXPECT_EQ(ThrownMessage([&] { B(2).GetFinalTargetFormation(); }),
              "Error getting final target formation. No valid formations are defined. (2, spearmen, G N Y N N)")
        << "behind its dummy, 2 takes the group formation whatever its own";
    Fill(4, 1);
    EXPECT_EQ(B(4).GetFinalTargetFormation(), Slot(4, 1)) << "alone, its own";
    EXPECT_EQ(ThrownMessage([&] { B(1).GetTargetFormation(); }), "Cannot get target formation for dummy brigade.");
    EXPECT_EQ(ThrownMessage([&] { B(1).GetFinalTargetFormation(); }),
              "Cannot get final target formation for dummy brigade.");
    // Destroying 2 also unlinks 3, so the message turns to NG and the group formation still in its
    // slot 2 no longer counts.
    world.Destroy(2);
    EXPECT_EQ(ThrownMessage([&] { B(3).GetFinalTargetFormation(); }),
              "Error getting final target formation. No valid formations are defined. (3, spearmen, NG N N Y N)")
        << "its left neighbour gone, it heads itself and has no own formation";
}

TEST_F(formationchoice, PreviewingAFormationReplacesTheOneBeforeAndRefusesWhatItCannotShow) {
    B(4).PreviewFormation(FormationKind::Line);
    KVEntityFormation* first = Slot(4, 3);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->GetCount(), 10u);
    EXPECT_TRUE(Previewing(4));
    B(4).PreviewFormation(FormationKind::Siege);
    EXPECT_EQ(Slot(4, 3)->GetFormationType(), siege) << "the first preview is deleted (LeakSanitizer)";
    EXPECT_EQ(PreviewListSize(), 1u) << "listed once";

    // Both refusals must come before anything is changed: 4 keeps the very same preview object,
    // and the dummy's slot stays empty.
    KVEntityFormation* shown = Slot(4, 3);
    EXPECT_EQ(ThrownMessage([&] { B(4).PreviewFormation(FormationKind::Wedge); }),
              "Formation (4) not defined for brigadetype: spearmen");
    EXPECT_EQ(ThrownMessage([&] { B(1).PreviewFormation(FormationKind::Line); }),
              "Group leaders cannot preview a formation type (1).");
    EXPECT_EQ(Slot(4, 3), shown);
    EXPECT_EQ(Slot(1, 3), nullptr);
}

TEST_F(formationchoice, ABrigadesPreviewIsCopiedOnceAndSwitchesToTheSiegeFormation) {
    // With no formation to copy the call throws before it sets the preview flag.
    EXPECT_EQ(ThrownMessage([&] { B(4).BeginFormationPreview(false); }),
              "Error previewing formation. Formation not found.");
    EXPECT_FALSE(Previewing(4));
    // The last argument picks the link set: 0 is the standing one, and the preview's copy is read
    // back from set 1.
    LinkBrigades(B(4), kNextDir, B(3), 0);
    Fill(4, 1);
    B(4).GetGroupLinks().SetSlotOffset(1, RV3Vector(1.0f, 2.0f));
    // Differs from the 10 units in slot 1, so a count of 12 shows the copy was resized.
    B(4).effectiveUnits = 12;

    B(4).BeginFormationPreview(false);
    ASSERT_NE(Slot(4, 3), nullptr);
    EXPECT_NE(Slot(4, 3), Slot(4, 1)) << "a copy";
    EXPECT_EQ(Slot(4, 3)->GetCount(), 12u) << "sized for the effective units";
    EXPECT_EQ(B(4).GetGroupLinks().GetSlotOffset(3), RV3Vector(1.0f, 2.0f));
    EXPECT_EQ(B(4).GetGroupLinks().GetLink(kNextDir, 1), &B(3));
    EXPECT_TRUE(Previewing(4));

    // The source offset and link are changed after the first copy, so a second copying would show
    // up in slot 3 or link set 1.
    B(4).GetGroupLinks().SetSlotOffset(1, RV3Vector(5.0f, 5.0f));
    B(4).GetGroupLinks().ClearLink(kNextDir, 0);
    B(4).BeginFormationPreview(true);
    EXPECT_EQ(B(4).GetGroupLinks().GetSlotOffset(3), RV3Vector(1.0f, 2.0f)) << "the first copy stays";
    EXPECT_EQ(B(4).GetGroupLinks().GetLink(kNextDir, 1), &B(3));
    EXPECT_EQ(Slot(4, 3)->GetFormationType(), siege);
    EXPECT_EQ(Slot(4, 3)->GetCount(), 12u);
    B(4).BeginFormationPreview(false);
    EXPECT_EQ(Slot(4, 3)->GetFormationType(), line) << "back to the default formation";
    EXPECT_EQ(PreviewListSize(), 1u);

    // A preview already standing doesn't spare the lookup: the type must still have a siege
    // formation when the switch is asked for.
    type.SetFormation(FormationKind::Siege, nullptr);
    EXPECT_EQ(ThrownMessage([&] { B(4).BeginFormationPreview(true); }), "Formation type not found.");
}

TEST_F(formationchoice, ADummyReadiesThePreviewOfItsWholeGroup) {
    Fill(2, 2, 10);
    // Four places against six effective units: the preview of 3 must come out with 6.
    Fill(3, 2, 4);
    B(2).GetGroupLinks().SetSlotOffset(2, RV3Vector(-1.0f, 0.0f));
    B(3).effectiveUnits = 6;
    B(1).BeginFormationPreview(true);
    for (uint32_t id : {1u, 2u, 3u}) EXPECT_TRUE(Previewing(id)) << id;
    EXPECT_EQ(Slot(1, 3), nullptr) << "the dummy shows no formation";
    EXPECT_EQ(Slot(2, 3)->GetFormationType(), line) << "the siege switch is a single brigade's";
    EXPECT_EQ(B(2).GetGroupLinks().GetSlotOffset(3), RV3Vector(-1.0f, 0.0f));
    EXPECT_EQ(Slot(3, 3)->GetCount(), 6u);
    EXPECT_EQ(B(1).GetGroupLinks().GetLink(kBackDir, 1), &B(2));
    // The link back from 3 to 2, direction 1, is copied as well, so the preview's links can be
    // walked both ways.
    EXPECT_EQ(B(3).GetGroupLinks().GetLink(1, 1), &B(2));
    EXPECT_EQ(PreviewListSize(), 3u);
}

TEST(formationnames, LeaderSlotsAndFormationNames) {
    EXPECT_EQ(KVFormationManager::GetLeaderPosKind(1), 0);
    EXPECT_EQ(KVFormationManager::GetLeaderPosKind(2), 1);
    EXPECT_EQ(KVFormationManager::GetLeaderPosKind(3), 3);
    // Values on either side of the accepted 1 to 3 are refused.
    for (int32_t kind : {0, 4, -1})
        EXPECT_EQ(ThrownMessage([&] { KVFormationManager::GetLeaderPosKind(kind); }),
                  "Follower pos does not have a valid leader pos.");
    // Names match whatever their case, and an unknown name gives 0 instead of throwing.
    EXPECT_EQ(KVBrigade::FindFormationType("echelonLEFT"), 8);
    EXPECT_EQ(KVBrigade::FindFormationType("Rout"), 17);
    EXPECT_EQ(KVBrigade::FindFormationType("Phalanx"), 0);
}

}  // namespace
