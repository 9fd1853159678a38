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

// The whole-map view looks north onto the middle of the known map from a little more than its
// width away, never nearer than 125; before anything is known the camera stays.
TEST_F(GameSceneActions, ZoomingOutJumpsOverTheMiddleOfTheKnownMap) {
    KVEntityGameScene& made = AddScene();
    struct Case {
        const char* what;
        RV3VRect    known;
        float       wantZoom;
    };
    const Case cases[] = {
        {"a wide map", {100.0f, 300.0f, 500.0f, 400.0f}, 440.0f},
        {"a small map", {100.0f, 300.0f, 150.0f, 400.0f}, 125.0f},
    };
    for (const Case& c : cases) {
        game->SetDiscoveredArea(c.known);
        camera->moves.clear();
        sounds.played.clear();
        made.ZoomAll();
        ASSERT_EQ(camera->moves.size(), 1u) << c.what;
        const worldscenetest::FixedCamera::Move& move = camera->moves[0];
        EXPECT_TRUE(move.timed) << c.what;
        EXPECT_FLOAT_EQ(move.point.x, (c.known.left + c.known.right) / 2.0f) << c.what;
        EXPECT_FLOAT_EQ(move.point.y, 350.0f) << c.what;
        EXPECT_FLOAT_EQ(move.zoom, c.wantZoom) << c.what;
        EXPECT_FLOAT_EQ(move.angle, 4.712389f) << c.what;
        EXPECT_FLOAT_EQ(move.timeScale, 1.0f) << c.what;
        EXPECT_EQ(sounds.played, (std::vector<int32_t>{1})) << "buttonsmall";
    }
    // The key does the same.
    LoadControls();
    made.FocusInParent();
    camera->moves.clear();
    PressBinding(L"CamZoomAll");
    ASSERT_EQ(camera->moves.size(), 1u) << "CamZoomAll";
    EXPECT_FLOAT_EQ(camera->moves[0].zoom, 125.0f);

    game->SetDiscoveredArea({5000.0f, 5000.0f, -5000.0f, -5000.0f});
    camera->moves.clear();
    made.ZoomAll();
    EXPECT_TRUE(camera->moves.empty()) << "nothing discovered yet";
}

TEST_F(GameSceneActions, ThePortraitRowsScrollTowardTheirTargetNeverPastIt) {
    KVEntityGameScene& made = AddScene();
    game->GetSelectionRefresh().SetMask(0);
    made.StepPanelForward();
    EXPECT_EQ(made.portraitScrollTarget, 1.0f);
    EXPECT_EQ(game->GetSelectionRefresh().GetMask(), KVSelectionRefresh::kRefreshPortraits);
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
