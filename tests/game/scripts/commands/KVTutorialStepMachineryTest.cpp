// What every tutorial step shares, seen through the plainest one: the caption
// entry found by its name, the answer without a game, and a step the console
// kept from a game that has ended.

#include <gtest/gtest.h>

#include <memory>

#include "CommandSceneFixture.h"
#include "game/scripts/KVTutorialScriptCommands.h"
#include "rv3/core/RV3Language.h"
#include "rv3/script/RV3ConsoleScript.h"

namespace {

class scriptTutorialMachinery : public scriptcommandstest::CommandSceneTest {
protected:
    static int32_t Entry(const char* name) { return static_cast<int32_t>(GetLanguage(kLanguageKV).GetIndex(name)); }
};

TEST_F(scriptTutorialMachinery, TheUnpauseStepWaitsForBothPausesAndShowsItsCaptionOnce) {
    game().SetPaused(true);
    game().SetPauseLock(true);
    RV3Script* script = CreateScript(L"", L"tutorial");
    auto step = CreateCommand(L"tutorialunpause surplus words");
    EXPECT_EQ(step->Execute(33.0f, 0.0f, script), RV3ScriptCommand::kBlocked);
    EXPECT_EQ(Captions().lastIndex, Entry("TutorialCaptionUnpause"));
    EXPECT_FALSE(Captions().lastTrailer);
    const uint32_t shown = Captions().tutorial.number;

    game().SetPaused(false);
    EXPECT_EQ(step->Execute(33.0f, 0.0f, script), RV3ScriptCommand::kBlocked) << "the system pause still holds";
    Captions().SetCaption(Entry("TutorialCaptionExit"), false);
    game().SetPauseLock(false);
    EXPECT_EQ(step->Execute(33.0f, 33.0f, script), RV3ScriptCommand::kDone);
    EXPECT_EQ(Captions().lastIndex, Entry("TutorialCaptionExit")) << "only the first run sets the caption";
    EXPECT_NE(Captions().tutorial.number, shown);
}

TEST_F(scriptTutorialMachinery, AStepFailsWithoutAGameAndOnceTheSceneItRanInIsGone) {
    RV3Script* script = CreateScript(L"", L"tutorial");
    game().SetPaused(true);
    auto kept = CreateCommand(L"tutorialunpause");
    ASSERT_EQ(kept->Execute(33.0f, 0.0f, script), RV3ScriptCommand::kBlocked);
    MakeScene();
    Captions().SetCaption(Entry("TutorialCaptionExit"), false);
    EXPECT_EQ(kept->Execute(33.0f, 0.0f, CreateScript(L"", L"next")), RV3ScriptCommand::kFailed);
    kept.reset();
    EXPECT_EQ(Captions().lastIndex, Entry("TutorialCaptionExit")) << "the new scene's caption stays";

    auto fresh = CreateCommand(L"tutorialunpause");
    scene.reset();
    host.AdoptGame(nullptr);
    host.game = nullptr;
    EXPECT_EQ(fresh->Execute(33.0f, 33.0f, CreateScript(L"", L"nogame")), RV3ScriptCommand::kFailed);
}

// The console keeps a waiting step across games: once its scene is gone the
// step fails and goes, touching neither that scene nor the next game's.
TEST_F(scriptTutorialMachinery, AConsoleStepOutlivingItsGameLeavesTheNextGamesCaptionAlone) {
    game().SetPaused(true);
    RV3ConsoleScript& console = Scripts().GetConsoleScript();
    console.AppendCommand(CreateCommand(L"tutorialunpause"));
    Think();
    ASSERT_EQ(Captions().lastIndex, Entry("TutorialCaptionUnpause"));

    game().SetGameScene(nullptr);
    scene.reset();
    host.NewGame();
    game().SetCameraLogic(std::make_unique<CameraLogic>(&game(), &game()));
    MakeScene();
    game().SetPaused(true);
    Captions().SetCaption(Entry("TutorialCaptionExit"), false);
    Think();
    EXPECT_EQ(Captions().lastIndex, Entry("TutorialCaptionExit"));
    console.GetCommands().Clear();
    EXPECT_EQ(Captions().lastIndex, Entry("TutorialCaptionExit"));
    EXPECT_TRUE(Captions().tutorial.HasText());
}

}  // namespace
