// The tutorial campaign as a player starts it on the smallest screen the game offers: the view
// opens where the tutorial's scenario puts it, among the tutorial's own troops only, its first
// lesson asks for the view to be moved, and a drag of the map with the middle button moves the
// tutorial on to the next lesson. Every caption a lesson can show fits the caption line there.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "PlayTest.h"
#include "SmallScreenSettings.h"
#include "game/brigades/KVBrigade.h"
#include "game/camera/CameraLogic.h"
#include "game/hud/KVCaptionManager.h"
#include "game/scenes/KVEntityGameScene.h"
#include "game/session/KVGame.h"
#include "game/session/KVGameText.h"
#include "platform/Window.h"
#include "rv3/core/RV3Language.h"
#include "rv3/gui/text/RV3EntityGUIPageLayout.h"
#include "rv3/xml/RV3XMLCData.h"
#include "rv3/xml/RV3XMLTree.h"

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

    // The caption line does not wrap: a text wider than its page loses its end at the page's edge,
    // and one that breaks into a second line loses that line below the page. Empty when the text
    // on the line, laid out by the page, fits it; else both sizes in page pixels.
    static std::string Overflow(RV3EntityGUIPageLayout& page) {
        page.UpdateLayout();
        const RV3PageLayoutTexture& line = page.GetPageTexture();
        if (page.contentSize.width <= line.width && page.contentSize.height <= line.height) return {};
        return std::to_string(page.contentSize.width) + " x " + std::to_string(page.contentSize.height) +
               " pixels on a line of " + std::to_string(line.width) + " x " + std::to_string(line.height);
    }

    // Every tutorial text the lessons show, alone and followed by the way out of the tutorial (a
    // lesson shows most of them with it during its first seconds), then the HUD's own notices:
    // the alert bar's pause captions and first-time tips, and the lost campaign's line.
    void ExpectEveryCaptionFitsTheLine() {
        KVCaptionManager& captions = GameScene()->GetCaptionManager();
        ASSERT_NE(captions.page, nullptr);
        RV3EntityGUIPageLayout& page = *captions.page;
        const RV3Language&      table = GetLanguage(kLanguageKV);
        int                     measured = 0;
        for (uint32_t index = 0; index < table.IndexCount(); ++index) {
            const std::string&      name = table.GetName(index);
            const RV3LanguageEntry* entry = nullptr;
            if (name.rfind("Tutorial", 0) != 0 || name == "TutorialCancel" || !table.TryGetString(index, entry))
                continue;
            for (const bool trailer : {false, true}) {
                captions.SetCaption(static_cast<int32_t>(index), trailer);
                captions.Update();
                EXPECT_EQ(Overflow(page), "")
                    << name << (trailer ? " with the way out: " : ": ") << ToUTF8(entry->text);
            }
            ++measured;
        }
        EXPECT_GE(measured, 40) << "the tutorial's texts were found by their names";
        captions.ClearCaption();

        std::vector<std::pair<std::string, RV3XMLTree>> notices;
        for (const char* name : {"AlertPause_EnemySighted", "AlertPause_LowOnFood", "AlertPause_UnderAttack"}) {
            RV3XMLTree markup;
            markup.LoadTextFromMemory(ToUTF8(KVGameText(name)));
            notices.emplace_back(name, std::move(markup));
        }
        for (const char* name :
             {"AlertTip_FirstEnemy", "AlertTip_DolmarchSpotted", "AlertTip_FirstRaiders", "CorvaneLost"})
            notices.emplace_back(name, RV3XMLTree(nullptr, new RV3XMLCData(KVGameText(name))));
        for (const auto& [name, text] : notices) {
            captions.QueueCaption(text, 0.0f);
            captions.Update();
            EXPECT_EQ(Overflow(page), "") << name << ": " << ToUTF8(KVGameText(name.c_str()));
            captions.queue.clear();
        }
    }
};

TEST_F(TutorialPlay, TheTutorialOpensOnItsViewADragEndsTheFirstLessonAndEveryCaptionFitsTheLine) {
    ASSERT_NO_FATAL_FAILURE(StartGame({Device::Null, {kTutorialCampaign}, kvtest::kSmallScreenSettings}));
    ASSERT_TRUE(RunToGameScene());
    ASSERT_TRUE(RunUntil([&] { return TutorialCaption() == "TutorialCaptionCameraPan"; }, 60))
        << "the first lesson shows " << TutorialCaption();
    EXPECT_FALSE(GameScene()->GetCaptionManager().lastTrailer);
    // The scenario's opening view over the ridge, Aldessa and the Companions, at its zoom: no
    // other campaign's opening moved it, nor brought its troop.
    auto* camera = dynamic_cast<CameraLogic*>(Game().GetCameraLogic());
    ASSERT_NE(camera, nullptr);
    EXPECT_NEAR(camera->GetMapPosition().x, 90.0f, 0.5f);
    EXPECT_NEAR(camera->GetMapPosition().y, 50.0f, 0.5f);
    EXPECT_NEAR(camera->GetNormalizedZoom(), 2.0f, 1e-3f);
    for (const KVBrigade& brigade : Game().GetBrigades())
        EXPECT_NE(brigade.GetScriptTag(), "westscouts") << "the demo campaign's scouts joined the tutorial";
    ASSERT_TRUE(RunFrames(30));
    EXPECT_EQ(TutorialCaption(), "TutorialCaptionCameraPan") << "the lesson waits for the player";

    uint32_t width = 0, height = 0;
    Window().ClientSize(width, height);
    const int middleX = static_cast<int>(width / 2), middleY = static_cast<int>(height / 2);
    ASSERT_TRUE(Drag(middleX, middleY, middleX + 120, middleY + 40, Button::Middle));
    EXPECT_TRUE(RunUntil([&] { return TutorialCaption() == "TutorialCaptionCameraZoomRotate"; }, 60))
        << "after the drag the caption line shows " << TutorialCaption();

    ASSERT_EQ(width, 800u);
    ASSERT_NO_FATAL_FAILURE(ExpectEveryCaptionFitsTheLine());
}

}  // namespace
