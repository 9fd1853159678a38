// Tags over the world: their pieces, the object tag that follows a
// commandable object and the floating text that rises and fades.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>
#include <string>

#include "CmdObjectTestKinds.h"
#include "game/present/KVFloatingTag.h"
#include "game/present/KVObjectTag.h"
#include "game/world/KVProgressInfo.h"
#include "game/present/KVWindowParams.h"
#include "platform/CrtRand.h"
#include "rv3/gui/RV3EntityGUISprite.h"
#include "rv3/gui/RV3EntityGUIWindow.h"
#include "rv3/gui/RV3EntityGUIWindowType.h"

using namespace kvworldtest;

namespace {

// Commands by name as the world tests make them, and tag pieces: sprites of
// the class "tagpiece" named after their type.
class PieceRegistry : public CommandRegistry {
public:
    // The loader hands over both halves of a pair from the globals: "tagpiece, icon" arrives as
    // class "tagpiece" and type "icon".
    std::unique_ptr<RV3EntityBase> CreateEntity(const std::string& className, const std::string& typeName,
                                                uint32_t classTag) override {
        if (className != "tagpiece") return CommandRegistry::CreateEntity(className, typeName, classTag);
        // The sprite has no window type, so its own size and look come from nowhere but the tag.
        // The name set here does not last either, as after Create the pieces answer to "Tag".
        auto piece = std::make_unique<RV3EntityGUISprite>(nullptr);
        piece->SetName(typeName);
        return piece;
    }
};

// An object whose progress and place a test sets.
struct ShownObject : TestObject {
    // KVWorldObject is a virtual base, so the most derived class has to construct it; the
    // arguments TestObject gives it are not used for a ShownObject.
    explicit ShownObject(RV3App* app) : KVWorldObject(app), TestObject(app) {}
    void GetProgressInfo(KVProgressInfo& progress) override {
        // Kind 9 is the number the tests later read back as the tag's portrait cell. The fraction
        // is read afresh at each call, so a test can change it between two updates.
        progress.kind = 9;
        progress.flags = 0;
        progress.SetFraction(fraction);
    }
    // The arguments are ignored: the tag gets the corner as the test left it and adds half its
    // icon to reach the anchor.
    void GetScreenAnchor(RV3Vector& out, RV3EntityGUIWindow*, bool, bool, const RV3Vector&, RV3Vector*) override {
        out = corner;
    }
    float     fraction = 0.0f;
    RV3Vector corner{0.25f, 0.5f};
};

// One pair for each of the nine pieces. A test that wants a piece missing loads a shorter list of
// its own.
constexpr const char* kAllPieces = R"(<globals>
  <tagbackground type="stringlist">tagpiece, background</tagbackground>
  <tagicon type="stringlist">tagpiece, icon</tagicon>
  <tagarrow type="stringlist">tagpiece, arrow</tagarrow>
  <tagtext type="stringlist">tagpiece, text</tagtext>
  <tagprogressbar type="stringlist">tagpiece, bar</tagprogressbar>
  <tagbuttonclose type="stringlist">tagpiece, close</tagbuttonclose>
  <tagbuttonset type="stringlist">tagpiece, set</tagbuttonset>
  <taggearlarge type="stringlist">tagpiece, largegear</taggearlarge>
  <taggearsmall type="stringlist">tagpiece, smallgear</taggearsmall>
</globals>)";

class TagsTest : public ::testing::Test {
protected:
    // The scene owns the "Items" window that the tags put their pieces in, and the raw pointer
    // kept here serves to count them. Both random seeds are fixed, so whatever is drawn at random
    // comes out the same on each run.
    TagsTest() {
        app.SetEntityManager(&registry);
        auto items = std::make_unique<RV3EntityGUIWindow>(nullptr);
        itemsWindow = items.get();
        scene.AddChild(std::move(items), "Items", 0.0f);
        plat::crt::srand(7);
        plat::crt::showSrand(7);
    }
    // The text must be among the memory files before LoadGlobals looks for it. A failed ASSERT
    // leaves only this helper, not the test that called it.
    void LoadPieces(const std::string& globals) {
        app.memoryFiles->Add(L"resources\\data\\globals.xnt", globals);
        ASSERT_EQ(game.LoadGlobals(), 1);
    }
    // Runs a frame of the game's clock, in real milliseconds.
    void Frame(float ms) { game.StepWorld(KVFrameStep::ClockOnly(ms)); }
    // Members die in reverse order, so the registry stands before the app that holds a pointer to
    // it, and the world, which uses the game, goes before both.
    PieceRegistry         registry;
    kvtest::TestSession   app{{.files = kvtest::SessionFiles::MemoryOverData, .worldEvents = true}};
    KVGame&               game = *app.game;
    RV3EntityGUIWindowType sceneType{&app, nullptr};
    RV3EntityGUIWindow    scene{&sceneType};
    RV3EntityGUIWindow*   itemsWindow = nullptr;
    TestWorld             world{game};
};

// Height 30 itself still counts as slow. In half a second the slow tag covers 0.4 of its
// velocity's way, 1 x 0.5 x 0.4 = 0.2 in x, and the fast one three times that way, 1.5.
TEST_F(TagsTest, AFloatingTagMovesSlowlyFromHeightThirtyAndFastAboveIt) {
    KVFloatingTag slow(RV3MacroString(), RV3Vector3D(0.0f, 0.0f, 30.0f), RV3Vector3D(1.0f, 2.0f, 0.0f), &scene);
    KVFloatingTag fast(RV3MacroString(), RV3Vector3D(0.0f, 0.0f, 30.5f), RV3Vector3D(1.0f, 2.0f, 0.0f), &scene);
    EXPECT_FALSE(slow.IsFast());
    EXPECT_TRUE(fast.IsFast());
    // The clock steps first and the tags are then updated by the same span, the order the other
    // tests keep too.
    Frame(500.0f);
    slow.Update(500.0f);
    fast.Update(500.0f);
    EXPECT_FLOAT_EQ(slow.GetPosition().x, 0.5f * 0.4f);
    EXPECT_FLOAT_EQ(slow.GetPosition().y, 2.0f * 0.5f * 0.4f);
    EXPECT_FLOAT_EQ(fast.GetPosition().x, 0.5f * 3.0f);
}

TEST_F(TagsTest, AFloatingTagShowsTwoSecondsFadesOneAndEndsItselfAtThree) {
    KVFloatingTag tag(RV3MacroString(), RV3Vector3D(), RV3Vector3D(), &scene);
    game.SetPaused(true);  // real time runs on while paused
    // Four frames of 500 ms reach exactly 2.0 s, the last moment of full alpha. The next half
    // second is half of the fade, hence 0.5.
    for (int frame = 0; frame < 4; ++frame) {
        Frame(500.0f);
        tag.Update(500.0f);
    }
    EXPECT_FLOAT_EQ(tag.GetAge(), 2.0f);
    EXPECT_FLOAT_EQ(tag.GetAlpha(), 1.0f);
    Frame(500.0f);
    tag.Update(500.0f);
    EXPECT_FLOAT_EQ(tag.GetAlpha(), 0.5f);
    EXPECT_FALSE(tag.IsDismissed());
    // This stops at 2.999 s, one millisecond short, to show that the tag stays until the full
    // three seconds are reached.
    Frame(499.0f);
    tag.Update(499.0f);
    EXPECT_FALSE(tag.IsDismissed());
    Frame(1.0f);
    tag.Update(1.0f);
    EXPECT_FLOAT_EQ(tag.GetAlpha(), 0.0f);
    EXPECT_TRUE(tag.IsDismissed());
}

TEST_F(TagsTest, AnObjectTagIsDismissedOnTheUpdateAfterItsObjectDies) {
    auto& object = world.Add(new ShownObject(&app), 5);
    // Create is not called, so the tag has no pieces: Update must follow the object and notice its
    // death without them.
    KVObjectTag tag(world.Ref(5), &scene);
    tag.Update(0.0f);
    EXPECT_FALSE(tag.IsDismissed());
    // The portrait cell is the progress kind the object reported, and by the end of the first
    // update the hover mode has come down to 0.
    EXPECT_EQ(tag.GetPortraitCell(), 9u);
    EXPECT_EQ(tag.GetHoverMode(), 0);
    (void)object;
    world.Destroy(5);
    EXPECT_FALSE(tag.IsDismissed()) << "only its update notices";
    tag.Update(0.0f);
    EXPECT_TRUE(tag.IsDismissed());
}

TEST_F(TagsTest, CreateBuildsEachPieceOfItsTypeHiddenInItems) {
    LoadPieces(kAllPieces);
    {
        // The inner block ends the tag's life before the last check. A reference to no object is
        // enough for Create, which needs only the piece types and the scene.
        KVObjectTag tag(KVObjectTag::CmdObjectRef(), &scene);
        ASSERT_EQ(tag.Create(), 1);
        for (std::size_t k = 0; k < KVTagBase::kPieceCount; ++k) {
            RV3EntityGUIWindow* piece = tag.GetPiece(static_cast<KVTagBase::Piece>(k));
            ASSERT_NE(piece, nullptr) << k;
            EXPECT_EQ(piece->GetName(), "Tag");
            EXPECT_FALSE(piece->IsVisible()) << k;
        }
        RV3EntityGUIWindow* background = tag.GetPiece(KVTagBase::Piece::Background);
        EXPECT_FALSE(background->IsDisabled());
        // The width adds up to 0.29375 and the height to 0.04375; the hover test below uses half
        // of that height to place the background.
        EXPECT_FLOAT_EQ(background->GetWidth(), 0.025f + 0.25f + 0.01875f);
        EXPECT_FLOAT_EQ(background->GetHeight(), 0.05f - 0.00625f);
        const float* colour = FindWindowVector(background, "WindowColour");
        ASSERT_NE(colour, nullptr);
        EXPECT_FLOAT_EQ(colour[3], 0.45f);
        EXPECT_TRUE(tag.GetPiece(KVTagBase::Piece::Icon)->IsDisabled());
        // Behind the other pieces the background, in front the icon and its arrow.
        const float depth = tag.GetPiece(KVTagBase::Piece::Text)->GetDepth();
        // The text's depth is only known to lie in a range, so the other depths are checked
        // relative to it. A larger depth is further back: the background lies 0.001 behind the
        // text, the arrow 0.0015 in front.
        EXPECT_GE(depth, 0.9f);
        EXPECT_LT(depth, 0.99f);
        EXPECT_FLOAT_EQ(background->GetDepth(), depth + 0.001f);
        EXPECT_FLOAT_EQ(tag.GetPiece(KVTagBase::Piece::Arrow)->GetDepth(), depth - 0.0015f);
        EXPECT_EQ(itemsWindow->GetChildren().size(), 9u);
    }
    EXPECT_TRUE(itemsWindow->GetChildren().empty()) << "the tag takes its pieces with it";
}

TEST_F(TagsTest, APieceWithoutATypeIsLeftOutAndTheOthersStillShow) {
    LoadPieces(R"(<globals>
      <tagicon type="stringlist">tagpiece, icon</tagicon>
      <tagprogressbar type="stringlist">tagpiece, bar</tagprogressbar>
    </globals>)");
    world.Add(new ShownObject(&app), 5);
    KVObjectTag tag(world.Ref(5), &scene);
    // Create still answers 1 with seven types missing; their pieces stay null, and later code has
    // to test for that.
    ASSERT_EQ(tag.Create(), 1);
    EXPECT_EQ(tag.GetPiece(KVTagBase::Piece::Background), nullptr);
    EXPECT_EQ(tag.GetPiece(KVTagBase::Piece::Text), nullptr);
    // The first update leaves text and background hidden and the second would show them, so two
    // updates take the tag through both paths with those pieces null.
    tag.Update(0.0f);
    tag.Update(0.0f);
    EXPECT_TRUE(tag.GetPiece(KVTagBase::Piece::Icon)->IsVisible());
    EXPECT_TRUE(tag.GetPiece(KVTagBase::Piece::ProgressBar)->IsVisible());
}

TEST_F(TagsTest, AnObjectTagSitsOnItsObjectAndShowsItsTextOnlyOnceTheObjectHoversIt) {
    LoadPieces(kAllPieces);
    auto& object = world.Add(new ShownObject(&app), 5);
    object.fraction = 0.0f;
    KVObjectTag tag(world.Ref(5), &scene);
    ASSERT_EQ(tag.Create(), 1);
    tag.Update(0.0f);
    // The corner (0.25, 0.5) and half the icon of 0.05.
    EXPECT_FLOAT_EQ(tag.GetAnchorX(), 0.275f);
    EXPECT_FLOAT_EQ(tag.GetAnchorY(), 0.525f);
    EXPECT_FALSE(tag.GetPiece(KVTagBase::Piece::Text)->IsVisible()) << "hover mode 2 when the update began";
    EXPECT_FALSE(tag.GetPiece(KVTagBase::Piece::Background)->IsVisible());
    RV3EntityGUIWindow* bar = tag.GetPiece(KVTagBase::Piece::ProgressBar);
    EXPECT_TRUE(bar->IsVisible()) << "an empty bar still shows";
    EXPECT_FLOAT_EQ(bar->GetWidth(), 0.0f);

    // The full bar is 0.25 wide, so half the progress gives 0.125. This second update is also the
    // first to begin with the hover mode already at 0, which brings out the text.
    object.fraction = 0.5f;
    tag.Update(0.0f);
    EXPECT_TRUE(tag.GetPiece(KVTagBase::Piece::Text)->IsVisible());
    // From the anchor, half the icon (0.025) and a gap of 0.0125 lead to the text's left edge at
    // 0.3125.
    EXPECT_FLOAT_EQ(tag.GetPiece(KVTagBase::Piece::Text)->GetPos().x, 0.275f + 0.025f + 0.0125f);
    RV3EntityGUIWindow* background = tag.GetPiece(KVTagBase::Piece::Background);
    EXPECT_TRUE(background->IsVisible());
    EXPECT_FALSE(background->IsDisabled());
    // The background is centred on the anchor's height: 0.525 less half of 0.04375 is 0.503125.
    EXPECT_FLOAT_EQ(background->GetPos().y, 0.525f - 0.04375f / 2.0f);
    EXPECT_FLOAT_EQ(bar->GetWidth(), 0.125f);
    // The icon ends at 0.525 + 0.025 = 0.55, and the bar starts 0.01875 before that, at 0.53125.
    EXPECT_FLOAT_EQ(bar->GetPos().y, 0.525f + 0.025f - 0.01875f);
    // Portrait cell 9 of the 8-column atlas: column 1, row 1.
    const float* slot = FindWindowVector(tag.GetPiece(KVTagBase::Piece::Icon), "PortraitSlot");
    ASSERT_NE(slot, nullptr);
    // A column is an eighth of the atlas wide and a row a sixteenth high, so column 1, row 1
    // starts at (0.125, 0.0625).
    EXPECT_FLOAT_EQ(slot[0], 0.125f);
    EXPECT_FLOAT_EQ(slot[1], 0.0625f);
}

TEST_F(TagsTest, TheGearsTurnWithTheScaledTimeAndStandWhilePaused) {
    world.Add(new ShownObject(&app), 5);
    KVObjectTag tag(world.Ref(5), &scene);
    Frame(2000.0f);
    // The two real seconds are scaled by the game's speed; the test reads the result from the
    // clock and so does not depend on that scale.
    const float seconds = game.GetFrameTime().gameMs / 1000.0f;
    ASSERT_GT(seconds, 0.0f);
    tag.Update(0.0f);
    const float pi = std::numbers::pi_v<float>;
    // The large gear turns by pi/4 a second, the small one three times as fast the other way, both
    // kept within one full turn. At 2 scaled seconds the large gear would stand at pi/2 and the
    // small one at 2 pi - 3 pi/2, also pi/2.
    EXPECT_NEAR(tag.GetLargeGearAngle(), std::fmod(seconds * pi / 4.0f, 2.0f * pi), 1e-5f);
    EXPECT_NEAR(tag.GetSmallGearAngle(), 2.0f * pi - std::fmod(seconds * 3.0f * pi / 4.0f, 2.0f * pi), 1e-5f);
    const float large = tag.GetLargeGearAngle();
    // The frame is run while paused, so the real clock moves but adds nothing to the angle.
    game.SetPaused(true);
    Frame(1000.0f);
    tag.Update(0.0f);
    EXPECT_FLOAT_EQ(tag.GetLargeGearAngle(), large);
}

}  // namespace
