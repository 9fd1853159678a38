// The tutorial campaign as a player starts it: its first lesson asks for the view to be moved,
// and a drag of the map with the middle button moves the tutorial on to the next lesson.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "PlayTest.h"
#include "game/hud/KVCaptionManager.h"
#include "game/scenes/KVEntityGameScene.h"
#include "platform/Window.h"
#include "rv3/core/RV3Language.h"

namespace {

using playtest::Device;

const std::wstring kTutorialCampaign = L"resources\\entities\\campaigns\\tutorial.xml";

class TutorialPlay : public playtest::PlayTest {
protected:
    // The tutorial caption the caption line shows: its entry's name, or empty.
    std::string TutorialCaption() const {
        const KVCaptionManager& captions = GameScene()->GetCaptionManager();
        const RV3Language&      table = GetLanguage(kLanguageKV);
        for (const char* name : {"TutorialCaptionCameraPan", "TutorialCaptionCameraZoomRotate"})
            if (static_cast<int32_t>(table.GetIndex(name)) == captions.lastIndex) return name;
        return captions.lastIndex == 0 ? std::string() : "entry " + std::to_string(captions.lastIndex);
    }
};

TEST_F(TutorialPlay, DraggingTheMapEndsTheFirstLessonAndTheNextOneShows) {
    ASSERT_NO_FATAL_FAILURE(StartGame({Device::Null, {kTutorialCampaign}}));
    ASSERT_TRUE(RunToGameScene());
    ASSERT_TRUE(RunUntil([&] { return TutorialCaption() == "TutorialCaptionCameraPan"; }, 60))
        << "the first lesson shows " << TutorialCaption();
    EXPECT_FALSE(GameScene()->GetCaptionManager().lastTrailer);
    ASSERT_TRUE(RunFrames(30));
    EXPECT_EQ(TutorialCaption(), "TutorialCaptionCameraPan") << "the lesson waits for the player";

    uint32_t width = 0, height = 0;
    Window().ClientSize(width, height);
    const int middleX = static_cast<int>(width / 2), middleY = static_cast<int>(height / 2);
    ASSERT_TRUE(Drag(middleX, middleY, middleX + 120, middleY + 40, Button::Middle));
    EXPECT_TRUE(RunUntil([&] { return TutorialCaption() == "TutorialCaptionCameraZoomRotate"; }, 60))
        << "after the drag the caption line shows " << TutorialCaption();
}

}  // namespace
