// The brackets and handles a selected brigade of the player's shows round
// its target formation, by the formation's kind, its units and its group.

#include <gtest/gtest.h>

#include <list>
#include <memory>
#include <vector>

#include "../brigades/FormationTestSupport.h"
#include "../brigades/RecordBrigade.h"
#include "../session/TestSession.h"
#include "game/scenes/KVEntityWorldScene.h"
#include "game/scenes/KVMarkerAtlas.h"
#include "game/session/KVGame.h"
#include "game/world/KVSessionConstants.h"

namespace {

using kvbrigadetest::RecordBrigade;
using MarkVertex = KVEntityWorldScene::SpriteVertex;

// Selects brigades of known size and place in a live test session, has the scene write their
// formation marks into its quad staging, then checks the number of quads and some corners and
// colours. Brigade and Select set the stage, and Marks runs the scene's own marker code. Staging
// is shared: a further Marks call starts again at its front, so At must be read before then.
// dragMode picks the marks that turn white, while a nonzero dragState hides them.
constexpr int32_t kMarksPlayer = 0, kMarksRivals = 1;

// The same box either way; only the answer to CanResize differs. The case table's wedge is this
// box with the flag off, so the tests show that handles depend on CanResize and brackets do not.
struct MarkedBox : kvformationtest::SizedFormation {
    MarkedBox(KVEntityFormationType* type, float width, float length, bool resizable)
        : SizedFormation(type, width, length), resizable(resizable) {}
    bool CanResize() const override { return resizable; }
    bool resizable;
};

struct MarkScene : KVEntityWorldScene {
    using KVEntityWorldScene::AddFormationMarkers;
    using KVEntityWorldScene::KVEntityWorldScene;
};

class WorldSceneFormationMarksTest : public ::testing::Test {
protected:
    WorldSceneFormationMarksTest() {
        session.AddFaction("player");
        session.AddFaction("rivals");
        game.GetFactionTable().SetPlayerFactionIndex(kMarksPlayer);
        game.DefineSchedulerBins();
        // Pure green at full alpha packs to 0xFF00FF00, alpha in the top byte, which the checks
        // expect of marks that are not highlighted.
        game.EditTuning().interfaceColours[KVSession::kColourSelectFriendly] = RV3Color(0.0f, 1.0f, 0.0f, 1.0f);
    }
    // The selection is dropped before the brigades it refers to, and both while the types and
    // formation type they were built from still exist.
    ~WorldSceneFormationMarksTest() override {
        game.GetSelection().Reset();
        game.GetBrigades().Clear();
    }
    // A brigade of the faction at (30, 10) facing +u, seen, its target 4 wide and 2 deep.
    RecordBrigade& Brigade(int32_t faction, bool resizable, uint32_t units = 10) {
        kvbrigadetest::RecordType& type = types.NewType(KVBrigadeType::Subclass::None, 1.0f);
        type.SetBaseUnits(20);
        auto* brigade = new RecordBrigade(&session, type.get());  // the game's list owns it
        brigade->AllocateID(KVWorldObject::kPlayIdAndMask, KVWorldObject::kPlayIdOrMask);
        brigade->SetOwnFaction(faction);
        brigade->SetUnitCount(units);
        brigade->PlaceAt(RV3Vector(30.0f, 10.0f));
        // With this facing, forward adds to u and left takes away from v, so a point 2.4 to the
        // left lies at v = 10 - 2.4 = 7.6.
        brigade->SetFacingDirect(RV3Vector(1.0f, 0.0f));
        brigade->SetFogFlags(false, true);
        brigade->GetGroupLinks().SetFormation(KVBrigade::FormationSlotLocalTarget,
                                              std::make_unique<MarkedBox>(formationType.get(), 4.0f, 2.0f, resizable));
        return *brigade;
    }
    void Select(KVCmdObject& object) {
        KVWorldObjects::CmdObjectRef ref;
        object.GetTrackedSelf(ref);
        game.GetSelection().SetSelection({ref}, false, false);
    }
    // Each quad takes four vertices, so eight marks must leave out 32 vertices in; the check
    // catches a count and a write pointer that drift apart.
    uint32_t Marks(KVBrigade& brigade) {
        MarkVertex*  out = scene.quadStaging.data();
        uint32_t n = 0;
        scene.AddFormationMarkers(brigade, out, n);
        EXPECT_EQ(out, scene.quadStaging.data() + 4 * n);
        return n;
    }
    const MarkVertex& At(uint32_t quad, int corner) const { return scene.quadStaging[4 * quad + corner]; }

    // Order matters here: members are destroyed in reverse, so the scene goes before the session
    // and the session before the types, and game can bind only once session is built.
    kvbrigadetest::RecordTypes             types;
    std::unique_ptr<KVEntityFormationType> formationType = kvformationtest::MakeType<KVEntityFormationType>();
    kvtest::TestSession                    session;
    KVGame&                                game = *session.game;
    MarkScene                              scene{nullptr, &game};
};

TEST_F(WorldSceneFormationMarksTest, ABoxShowsFourBracketsAndFourHandles) {
    RecordBrigade& brigade = Brigade(kMarksPlayer, true);
    Select(brigade);
    scene.dragMode = 5;  // the front handle is under the mouse
    ASSERT_EQ(Marks(brigade), 8u);
    // The front-left bracket: lateral 2 to 2.4 left of the front (forward 0.2), 0.2 either side of it;
    // a vertex is (v, 0, u).
    EXPECT_NEAR(At(0, 0).z, 30.0f, 1e-5f);
    EXPECT_NEAR(At(0, 0).x, 7.6f, 1e-5f);
    // Corner 0 is the outer rear corner and corner 3 the inner front one: u runs from 30 + 0.2 -
    // 0.2 = 30.0 to 30.4, v from 7.6 to 8.0.
    EXPECT_NEAR(At(0, 3).z, 30.4f, 1e-5f);
    EXPECT_NEAR(At(0, 3).x, 8.0f, 1e-5f);
    EXPECT_EQ(At(0, 0).u, KVMarkerAtlas::kBracketU1);
    EXPECT_EQ(At(0, 3).v, KVMarkerAtlas::kBracketV1);
    // The front handle, white while it is dragged; the others in the friendly colour.
    EXPECT_NEAR(At(2, 0).z, 30.0f, 1e-5f);
    EXPECT_NEAR(At(2, 0).x, 9.8f, 1e-5f);
    EXPECT_EQ(At(2, 0).colour, 0xFFFFFFFFu);
    EXPECT_EQ(At(0, 0).colour, 0xFF00FF00u);
    EXPECT_EQ(At(3, 0).colour, 0xFF00FF00u);
    // The left side handle reaches 0.4 out from the side's middle (forward -1).
    EXPECT_NEAR(At(3, 0).z, 28.8f, 1e-5f);
    EXPECT_NEAR(At(3, 0).x, 7.6f, 1e-5f);
    EXPECT_NEAR(At(3, 1).x, 8.0f, 1e-5f);
    EXPECT_EQ(At(3, 2).v, KVMarkerAtlas::kHandleV1);
    // The back brackets stand 0.2 behind the rear (forward -2.2).
    EXPECT_NEAR(At(5, 0).z, 27.6f, 1e-5f);
    // Along u the bracket's middle is 30 - 2.2 = 27.8, and its rear edge another 0.2 back at 27.6.
    EXPECT_NEAR(At(5, 0).x, 7.6f, 1e-5f);
}

TEST_F(WorldSceneFormationMarksTest, WhatABrigadeShowsFollowsItsFormationUnitsGroupAndTheDrag) {
    const struct {
        const char* name;
        bool        resizable;
        uint32_t    units;
        int32_t     faction, dragState;
        bool        grouped;
        uint32_t    quads;
    } cases[] = {
        {"a box", true, 10, kMarksPlayer, 0, false, 8},
        {"a wedge: brackets, no handles", false, 10, kMarksPlayer, 0, false, 4},
        {"a box of one unit", true, 1, kMarksPlayer, 0, false, 4},
        {"grouped: handles, no brackets", true, 10, kMarksPlayer, 0, true, 4},
        {"while a drag is under way", true, 10, kMarksPlayer, 2, false, 0},
        {"a rival's", true, 10, kMarksRivals, 0, false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        game.GetSelection().Reset();
        game.GetBrigades().Clear();
        RecordBrigade& brigade = Brigade(c.faction, c.resizable, c.units);
        if (c.grouped) {
            // Behind an unselected head of its group.
            brigade.GetGroupLinks().SetFormation(KVBrigade::FormationSlotGroupTarget,
                                                 std::make_unique<MarkedBox>(formationType.get(), 4.0f, 2.0f, true));
            RecordBrigade& head = Brigade(kMarksPlayer, true);
            head.GetGroupLinks().SetLink(kvformationtest::kNextDir, 0, brigade.Self());
        }
        Select(brigade);
        // Set for each row, so the 2 of the drag row does not reach the rival's, whose 0 quads
        // must come from its faction.
        scene.dragState = c.dragState;
        EXPECT_EQ(Marks(brigade), c.quads);
    }
    scene.dragState = 0;
}

TEST_F(WorldSceneFormationMarksTest, AWhollySelectedGroupShowsFourBracketsRoundItsHead) {
    RecordBrigade& head = Brigade(kMarksPlayer, true);
    RecordBrigade& member = Brigade(kMarksPlayer, true);
    head.SetDummy(true);
    for (RecordBrigade* brigade : {&head, &member})
        brigade->GetGroupLinks().SetFormation(KVBrigade::FormationSlotGroupTarget,
                                              std::make_unique<MarkedBox>(formationType.get(), 4.0f, 2.0f, true));
    head.GetGroupLinks().SetLink(kvformationtest::kNextDir, 0, member.Self());
    Select(head);
    // Select named the head alone; the member has to come with it, or the group would not be
    // wholly selected.
    ASSERT_TRUE(member.IsSelected());
    scene.dragMode = 7;  // turning the group
    ASSERT_EQ(Marks(head), 4u);
    // Mode 7 whitens all four brackets, where mode 5 in the first test left the front-left one
    // green.
    for (uint32_t quad = 0; quad < 4; ++quad) EXPECT_EQ(At(quad, 0).colour, 0xFFFFFFFFu);
    // The member shows none of its own: it is grouped, and more than one brigade is selected.
    EXPECT_EQ(Marks(member), 0u);
    // State 1 hides the marks just as state 2 does in the case table. The head stays selected, so
    // the drag alone accounts for the drop from 4 to 0.
    scene.dragState = 1;
    EXPECT_EQ(Marks(head), 0u);
    scene.dragState = 0;
}

}  // namespace
