// The quest tracker's windows of the data set's game scene, as the quests
// reach them through the interface's events: the page "QuestTracker" under
// "Items" that takes the tracker's markup, and "QuestTrackerBackground", which
// the quests frame and fade behind it.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "GameSceneDataFixture.h"
#include "GameSceneTestSupport.h"
#include "game/world/KVWorldEvents.h"
#include "rv3/gui/text/RV3EntityGUIPageLayout.h"
#include "platform/gfx9/null/NullBackend.h"
#include "rv3/app/RV3Display.h"
#include "rv3/resources/RV3ScreenResource.h"
#include "rv3/xml/RV3XMLTree.h"

namespace {

using gamescenetest::GameSceneTest;

class GameSceneQuestTracker : public GameSceneTest {
protected:
    GameSceneQuestTracker() {
        // The pages lay out in pixels of the primary screen.
        app.GetDisplay()->AttachDevice(gfx9::null::CreateTestDevice());
        app.GetPrimaryScreen()->SetSize(1024, 768);
        EXPECT_EQ(LoadGameSceneData(), "");
        AddScene();
        events = game->GetWorldEvents();
        page = dynamic_cast<RV3EntityGUIPageLayout*>(Item("QuestTracker"));
        background = Item("QuestTrackerBackground");
    }

    // Lines enough to scroll the page several times its height.
    static std::unique_ptr<RV3XMLTree> Tall(const std::string& word) {
        std::string text = "<x>";
        for (int i = 0; i < 80; ++i) text += "<p>" + word + " " + std::to_string(i) + "</p>";
        auto tree = std::make_unique<RV3XMLTree>();
        tree->LoadTextFromMemory(text + "</x>");
        tree->SetName(L"");
        return tree;
    }

    KVWorldEvents*          events = nullptr;
    RV3EntityGUIPageLayout* page = nullptr;
    RV3EntityGUIWindow*     background = nullptr;
};

// The new markup keeps the reader's place, as far down as one page height; a place further
// down comes back to one page height, and the view returns to the left edge.
TEST_F(GameSceneQuestTracker, NewMarkupKeepsTheScrollUpToThePagesHeight) {
    ASSERT_NE(events, nullptr);
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(events->SetQuestTrackerMarkup(*Tall("first")));
    const int32_t height = page->GetPageTexture().height;
    ASSERT_GT(height, 0);
    page->SetScroll(0, height / 2);
    ASSERT_EQ(height / 2, page->GetScrollY());
    ASSERT_TRUE(events->SetQuestTrackerMarkup(*Tall("second")));
    EXPECT_EQ(height / 2, page->GetScrollY());
    page->SetScroll(0, height * 3);
    ASSERT_GT(page->GetScrollY(), height);
    ASSERT_TRUE(events->SetQuestTrackerMarkup(*Tall("third")));
    EXPECT_EQ(height, page->GetScrollY());
    EXPECT_EQ(0, page->GetScrollX());
    EXPECT_NE(std::string::npos, gamescenetest::Text(page->GetPageTexture().GetXML()).find("third 79"));
}

// The frame reports the page where the scene's data puts it and the background's opacity; the
// background takes the rectangle and opacity it is given, shown only above 0, and hiding takes
// both away.
TEST_F(GameSceneQuestTracker, TheBackgroundTakesItsFrameAndShowsOnlyWhileOpaqueAtAll) {
    ASSERT_NE(background, nullptr);
    KVWorldEvents::QuestTrackerFrame frame;
    ASSERT_TRUE(events->GetQuestTrackerFrame(frame));
    EXPECT_EQ(page->GetPos(), frame.position);
    EXPECT_EQ(page->GetSize(), frame.size);
    EXPECT_GT(frame.screenHeight, 0.0f);
    EXPECT_EQ(0.0f, frame.backgroundOpacity) << "the scene starts it transparent";

    events->ShowQuestTracker(RV3Vector(0.5f, 0.1f), RV3Vector(0.3f, 0.4f), 0.25f);
    EXPECT_TRUE(page->IsVisible());
    EXPECT_TRUE(background->IsVisible());
    EXPECT_EQ(RV3Vector(0.5f, 0.1f), background->GetPos());
    EXPECT_EQ(RV3Vector(0.3f, 0.4f), background->GetSize());
    ASSERT_TRUE(events->GetQuestTrackerFrame(frame));
    EXPECT_EQ(0.25f, frame.backgroundOpacity);

    events->ShowQuestTracker(RV3Vector(0.5f, 0.1f), RV3Vector(0.3f, 0.4f), 0.0f);
    EXPECT_FALSE(background->IsVisible());
    EXPECT_EQ(0.0f, background->GetAlpha());
    events->HideQuestTracker();
    EXPECT_FALSE(page->IsVisible());
    EXPECT_FALSE(background->IsVisible());
}

}  // namespace
