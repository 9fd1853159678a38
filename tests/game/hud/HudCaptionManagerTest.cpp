// The caption line frame by frame: which of the error, queued and tutorial
// captions holds the page, for how long by the real clock, and the page's
// alpha; the page found at Init.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "../gamescene/GameSceneTestSupport.h"
#include "../world/GameTextTables.h"
#include "game/hud/KVCaptionManager.h"
#include "rv3/core/RV3Exception.h"
#include "rv3/core/RV3Language.h"
#include "rv3/core/RV3StringUtils.h"
#include "rv3/input/RV3InputManager.h"

namespace hudcaptiontest {

using gamescenetest::Markup;
using gamescenetest::Text;

class HudCaptionTest : public gamescenetest::GameSceneFixture {
protected:
    HudCaptionTest() {
        pageType.AddInstance();
        auto owned = std::make_unique<gamescenetest::UnlaidPage>(&pageType);
        page = owned.get();
        scene->AddChild(std::move(owned), "Caption", 0.0f);
        captions.Init();
    }

    // One frame: the clock moves on by ms, then the manager's pass.
    void Frame(float ms = 16.0f) {
        Step(ms);
        captions.Update();
    }
    std::string OnPage() { return Text(page->GetXML()); }
    // The markup a caption of that text shows.
    static std::string Caption(const std::string& text) { return Text(*Markup("<c>" + text + "</c>")); }
    // The markup an entry of the game's table shows, its keys filled in.
    std::string Entry(uint32_t index) {
        RV3XMLTree tree;
        RV3XMLElement::Parse(tree, LanguageEntryText(GetLanguage(kLanguageKV).GetString(index)));
        session.GetInputManager().FillKeyPlaceholders(tree);
        return Text(tree);
    }

    kvworldtest::GameTextTables texts;
    gamescenetest::UnlaidPage*  page = nullptr;
    KVCaptionManager            captions{scene.get()};
};

TEST_F(HudCaptionTest, TheTutorialCaptionTakesANewNumberOnlyWhenTheIndexOrTheTrailerChanges) {
    // The first call with the starting index and no trailer is the same call as "none yet".
    captions.SetCaption(0, false);
    EXPECT_EQ(captions.captionCounter, 0u);

    captions.SetCaption(8, false);
    EXPECT_EQ(captions.captionCounter, 1u);
    Frame();
    EXPECT_EQ(OnPage(), Entry(8));
    const int thinks = page->thinks;

    captions.SetCaption(8, false);
    Frame();
    EXPECT_EQ(captions.captionCounter, 1u);
    EXPECT_EQ(page->thinks, thinks) << "the same caption was laid out again";

    captions.SetCaption(8, true);
    Frame();
    EXPECT_EQ(captions.captionCounter, 2u);
    // The entry, then the trailer, each its own element.
    const RV3XMLTree& shown = page->GetXML();
    ASSERT_EQ(shown.GetChildren().size(), 2u);
    auto child = shown.GetChildren().begin();
    EXPECT_EQ(Text(**child), Entry(8));
    EXPECT_EQ(Text(**++child), Entry(GetLanguage(kLanguageKV).GetIndex("TutorialCancel")));
}

TEST_F(HudCaptionTest, OfTwoErrorCaptionsInOneFrameOnlyTheSecondIsShown) {
    captions.AddCaption(*Markup("<c>first</c>"));
    captions.AddCaption(*Markup("<c>second</c>"));
    const int thinks = page->thinks;
    Frame();
    EXPECT_EQ(OnPage(), Caption("second"));
    EXPECT_EQ(captions.shownNumber, 2u);
    EXPECT_EQ(page->thinks, thinks + 1);
}

TEST_F(HudCaptionTest, TheErrorCaptionPulsesAndLeavesAfterTwoSecondsOfRealTime) {
    captions.AddCaption(*Markup("<c>refused</c>"));
    Frame();
    // Shown at this frame's clock: a quarter second on, the pulse is halfway down.
    Frame(250.0f);
    EXPECT_FLOAT_EQ(page->GetAlpha(), 0.75f);
    Frame(1750.0f);
    EXPECT_TRUE(captions.error.HasText()) << "two seconds exactly are not past";
    Frame(16.0f);
    EXPECT_FALSE(captions.error.HasText());
}

TEST_F(HudCaptionTest, AnErrorCaptionInterruptsAQueuedOneWhoseTimeThenStartsAgain) {
    captions.QueueCaption(*Markup("<c>news</c>"), 3.0f);
    Frame();
    EXPECT_EQ(OnPage(), Caption("news"));

    Frame(1000.0f);
    captions.AddCaption(*Markup("<c>refused</c>"));
    Frame();
    EXPECT_EQ(OnPage(), Caption("refused"));
    Frame(2000.0f);
    EXPECT_EQ(OnPage(), Caption("refused"));
    Frame();  // the error caption's last frame: past its 2 s, it is cleared
    EXPECT_FALSE(captions.error.HasText());

    Frame();
    EXPECT_EQ(OnPage(), Caption("news"));
    // 5 s after the news first showed, but 2.5 s after it came back: still there.
    Frame(2500.0f);
    EXPECT_EQ(captions.queue.size(), 1u);
    Frame(600.0f);
    EXPECT_TRUE(captions.queue.empty());
}

TEST_F(HudCaptionTest, QueuedCaptionsFollowOneAnotherAlsoWhileTheGameIsPaused) {
    game->SetPaused(true);
    captions.QueueCaption(*Markup("<c>one</c>"), 3.0f);
    captions.QueueCaption(*Markup("<c>two</c>"), 1.0f);
    Frame();
    EXPECT_EQ(OnPage(), Caption("one"));
    Frame(3000.0f);
    EXPECT_EQ(captions.queue.size(), 2u) << "three seconds exactly are not past";
    Frame();
    EXPECT_EQ(captions.queue.size(), 1u);
    EXPECT_EQ(OnPage(), Caption("one")) << "the caption leaves after its last frame";
    Frame();
    EXPECT_EQ(OnPage(), Caption("two"));
}

TEST_F(HudCaptionTest, WithNothingLeftThePageIsEmptiedAndMadeClearOnce) {
    captions.QueueCaption(*Markup("<c>one</c>"), 0.5f);
    Frame();
    EXPECT_FLOAT_EQ(page->GetAlpha(), 1.0f);
    Frame(600.0f);
    Frame();
    EXPECT_EQ(captions.shownNumber, 0u);
    EXPECT_FLOAT_EQ(page->GetAlpha(), 0.0f);
    EXPECT_TRUE(page->GetXML().IsEmpty());
    // Once: a later frame with nothing to show leaves the page alone.
    page->SetAlpha(0.4f);
    Frame();
    EXPECT_FLOAT_EQ(page->GetAlpha(), 0.4f);
}

TEST_F(HudCaptionTest, AnErrorComesBeforeTheQueueWhichComesBeforeTheTutorialCaption) {
    captions.SetCaption(8, false);
    captions.QueueCaption(*Markup("<c>news</c>"), 1.0f);
    captions.AddCaption(*Markup("<c>refused</c>"));
    Frame();
    EXPECT_EQ(OnPage(), Caption("refused"));
    Frame(2100.0f);
    Frame();
    EXPECT_EQ(OnPage(), Caption("news"));
    Frame(1100.0f);
    Frame();
    EXPECT_EQ(OnPage(), Entry(8));
    // The tutorial caption stays until replaced.
    Frame(60000.0f);
    EXPECT_EQ(OnPage(), Entry(8));
}

TEST_F(HudCaptionTest, InThePhaseSixItsTextHoldsThePageAndTheOthersWait) {
    captions.QueueCaption(*Markup("<c>news</c>"), 1.0f);
    game->SetGamePhase(static_cast<KVGame::GamePhase>(KVCaptionManager::kPhaseSix));
    Frame();
    Frame(5000.0f);
    EXPECT_EQ(OnPage(), Entry(KVCaptionManager::kPhaseSixText));
    EXPECT_EQ(captions.shownNumber, KVCaptionManager::kPhaseSixText);
    ASSERT_EQ(captions.queue.size(), 1u);
    EXPECT_EQ(captions.queue.front().shownAt, 0.0);

    game->SetGamePhase(KVGame::GamePhase::Game);
    Frame();
    EXPECT_EQ(OnPage(), Caption("news"));
}

TEST_F(HudCaptionTest, ACaptionsKeyPlaceholdersShowTheBoundKey) {
    RV3InputCallbackBinding binding;
    RV3InputButton key;
    key.code = 0x50;  // P
    key.isVKey = 1;
    binding.buttons.insert(key);
    session.GetInputManager().AddBinding(L"Pause", binding);
    captions.AddCaption(*Markup("<c>Press <key-placeholder binding=\"Pause\"/></c>"));
    Frame();
    const std::string shown = ToUTF8(session.GetInputManager().FormatBindingText(L"Pause", 0, true));
    ASSERT_FALSE(shown.empty());
    EXPECT_NE(OnPage().find(shown), std::string::npos) << OnPage();
}

TEST_F(HudCaptionTest, InitNeedsACaptionPageAmongTheScenesOwnChildren) {
    KVCaptionManager elsewhere(scene.get());
    scene->RemoveChild("Caption");
    AddPage("Caption");  // under "Items": not the scene's own
    try {
        elsewhere.Init();
        FAIL() << "no error";
    } catch (const RV3Exception& error) {
        EXPECT_EQ(error.NarrowMessage(),
                  "Error initializing caption layout. Caption gui element not found in scene.");
    }
}

}  // namespace hudcaptiontest
