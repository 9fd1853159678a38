// The game scene's small actions: the pause button, facing north, the camera's history, the
// portrait rows' scroll toward their target while something is selected.

#include <gtest/gtest.h>

#include "GameSceneDataFixture.h"
#include "game/world/KVSelectionRefresh.h"

namespace gamescenetest {
namespace {

struct SelectableObject : kvworldtest::PlainObject {
    explicit SelectableObject(RV3App* app) : KVWorldObject(app), kvworldtest::PlainObject(app) {}
};

class GameSceneActions : public GameSceneTest {
protected:
    GameSceneActions() {
        EXPECT_EQ(LoadGameSceneData(), "");
        app.arguments = {L"kestrion", L"saved.KestrionSaveGame"};
    }
    ~GameSceneActions() override {
        game->GetSelection().Reset();
        objects.Clear();
    }
    void SelectOne() {
        auto* object = new SelectableObject(&app);
        object->SetID(7);
        object->SetFogFlags(false, true);
        KVGame::CmdObjectRef ref(objects.PushBack(object));
        game->RegisterCmdObject(ref);
        game->GetSelection().SetSelection({ref}, false, false);
    }
    RV3PtrList<KVCmdObject> objects;
};

TEST_F(GameSceneActions, ThePauseButtonTogglesThePlayersPauseWithAClick) {
    KVEntityGameScene& made = AddScene();
    ASSERT_TRUE(game->GetGameTime().IsPaused()) << "a saved game starts paused";
    sounds.played.clear();
    made.TogglePause();
    EXPECT_FALSE(game->GetGameTime().IsPaused());
    made.TogglePause();
    EXPECT_TRUE(game->GetGameTime().IsPaused());
    EXPECT_EQ(sounds.played, (std::vector<int32_t>{0, 0})) << "buttondefault";
}

TEST_F(GameSceneActions, FacingNorthIsAnInstantMoveThatKeepsThePoint) {
    KVEntityGameScene& made = AddScene();
    sounds.played.clear();
    camera->moves.clear();
    made.FaceNorth();
    ASSERT_EQ(camera->moves.size(), 1u);
    EXPECT_FALSE(camera->moves[0].timed);
    EXPECT_EQ(camera->moves[0].point.x, camera->GetMapPosition().x);
    EXPECT_EQ(camera->moves[0].point.y, camera->GetMapPosition().y);
    made.CameraHistoryBack();
    made.CameraHistoryForward();
    EXPECT_EQ(sounds.played, (std::vector<int32_t>{1, 1, 1})) << "buttonsmall";
}

TEST_F(GameSceneActions, ThePortraitRowsScrollTowardTheirTargetNeverPastIt) {
    KVEntityGameScene& made = AddScene();
    KVSelectionRefresh::SetMask(0);
    made.StepPanelForward();
    EXPECT_EQ(made.portraitScrollTarget, 1.0f);
    EXPECT_EQ(KVSelectionRefresh::GetMask(), KVSelectionRefresh::kRefreshPortraits);
    // The side-panel fillers clamp the target as the frame rebuilds the panel; each frame here
    // sets it again before the scroll step reads it.
    made.portraitScrollTarget = 2.0f;
    made.Think(100.0f);
    EXPECT_EQ(made.portraitScroll, 0.0f) << "nothing selected: the rows stay";
    SelectOne();
    // The frame after a new selection rebuilds the panel for it (and starts its rows at the top).
    made.Think(16.0f);
    made.portraitScroll = 0.0f;
    made.portraitScrollTarget = 2.0f;
    made.Think(100.0f);
    EXPECT_FLOAT_EQ(made.portraitScroll, 0.2f) << "at most two rows a second";
    made.portraitScroll = 1.99f;
    made.portraitScrollTarget = 2.0f;
    made.Think(100.0f);
    EXPECT_EQ(made.portraitScroll, 2.0f) << "at least a third of a row a second, stopping at the target";
}

}  // namespace
}  // namespace gamescenetest
