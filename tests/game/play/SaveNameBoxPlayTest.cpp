// The save page's name box as a player types into it over the game: the keys typed there are the
// box's, not the camera's, and Escape closes the box.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "PlayTest.h"
#include "game/camera/CameraLogic.h"
#include "game/scenes/KVSaveGameScene.h"
#include "game/session/KVGame.h"
#include "platform/Clock.h"
#include "platform/Keyboard.h"
#include "platform/Window.h"
#include "rv3/entities/RV3EntityClassIds.h"
#include "rv3/gui/RV3EntityGUIInput.h"
#include "rv3/gui/RV3EntityGUIInputBox.h"
#include "rv3/gui/text/RV3EntityGUIPageLayout.h"

namespace {

// The keys the camera turns with while they are held, and the menu key.
constexpr uint32_t kKeyQ = 0x51, kKeyE = 0x45, kEscape = 0x1B;

class SaveNameBox : public playtest::PlayTest {
protected:
    CameraLogic& Camera() const { return *dynamic_cast<CameraLogic*>(Game().GetCameraLogic()); }
    // A letter key held for half a second while its character is typed, as a keyboard sends it.
    void HoldLetter(uint32_t virtualKey, wchar_t character) {
        const plat::KeyCodes codes = [&] {
            for (const plat::KeyRow& row : plat::KeyboardTable())
                if (row.codes.virtualKey == virtualKey) return row.codes;
            return plat::KeyCodes{static_cast<uint8_t>(virtualKey), 0, false};
        }();
        Window().PostMessage({plat::WM_KEYDOWN, virtualKey,
                              plat::KeyLParam(1, codes.scanCode, codes.extended, false, false), plat::MsecNow()});
        Window().PostMessage({plat::WM_CHAR, static_cast<uintptr_t>(character),
                              plat::KeyLParam(1, codes.scanCode, codes.extended, false, false), plat::MsecNow()});
        ASSERT_TRUE(RunFrames(30));
        Window().PostMessage({plat::WM_KEYUP, virtualKey,
                              plat::KeyLParam(1, codes.scanCode, codes.extended, true, true), plat::MsecNow()});
        ASSERT_TRUE(RunFrames(1));
    }
};

// In the in-game menu's save page, "New saved game" asks for a name. The letters typed into its
// box, Q and E held among them, go into the box and turn no camera behind the menu, nor does the
// wheel; Escape closes the box and leaves the page open.
TEST_F(SaveNameBox, TypingMovesNoCameraAndEscapeClosesTheBox) {
    ASSERT_NO_FATAL_FAILURE(StartGame({playtest::Device::Null, {playtest::kDemoCampaign}}));
    Window().SetCursorPosition(400, 300);
    ASSERT_TRUE(RunToGameScene());
    ASSERT_TRUE(OpenGameMenu());
    auto* page = OpenMenuPage<KVSaveGameScene>(L"save");
    ASSERT_NE(page, nullptr);
    auto* files = dynamic_cast<RV3EntityGUIPageLayout*>(page->FindChild("Files", kRV3ClassGPLO, true));
    ASSERT_NE(files, nullptr);
    ASSERT_TRUE(ClickLinkWith(*files, L"newgame"));
    RV3EntityGUIInputBox* box = nullptr;
    ASSERT_TRUE(RunUntil([&] { return (box = Find<RV3EntityGUIInputBox>()) != nullptr; }, 180));

    const RV3Vector at = Camera().GetMapPosition();
    const float zoom = Camera().GetNormalizedZoom(), angle = Camera().GetAngle();
    ASSERT_NO_FATAL_FAILURE(HoldLetter(kKeyE, L'e'));
    ASSERT_NO_FATAL_FAILURE(HoldLetter(kKeyQ, L'q'));
    TypeText(L"see");
    Window().PostMessage({plat::WM_MOUSEWHEEL, static_cast<uintptr_t>(static_cast<uint16_t>(-plat::WHEEL_DELTA)) << 16,
                          plat::MakeLParam(400, 300), plat::MsecNow()});
    ASSERT_TRUE(RunFrames(60));
    ASSERT_NE(box->GetInputElement(), nullptr);
    EXPECT_EQ(box->GetInputElement()->GetText(), L"eqsee");
    EXPECT_EQ(Camera().GetAngle(), angle);
    EXPECT_EQ(Camera().GetNormalizedZoom(), zoom);
    EXPECT_EQ(Camera().GetMapPosition(), at);

    PressKey(kEscape);
    EXPECT_TRUE(RunUntil([this] { return Find<RV3EntityGUIInputBox>() == nullptr; }, 120)) << "the box stayed";
    EXPECT_NE(Find<KVSaveGameScene>(), nullptr) << "the page went with the box";
}

}  // namespace
