// The save page's name box as a player types into it over the game: the keys typed there are the
// box's, not the camera's, and Escape closes the box. Then the player's whole round through the
// saved-games list: a new save named by typing, that save picked on the load page (the entries
// light up under the pointer), its details and Load link shown, and loaded.

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>

#include "PlayTest.h"
#include "game/camera/CameraLogic.h"
#include "game/scenes/KVLoadGameScene.h"
#include "game/scenes/KVSaveGameScene.h"
#include "game/session/KVGame.h"
#include "platform/Clock.h"
#include "platform/Keyboard.h"
#include "platform/Window.h"
#include "rv3/entities/RV3EntityClassIds.h"
#include "rv3/gui/RV3EntityGUIInput.h"
#include "rv3/gui/RV3EntityGUIInputBox.h"
#include "rv3/gui/text/RV3EntityGUIPageLayout.h"
#include "rv3/gui/text/RV3PageLayoutTexture.h"
#include "rv3/xml/RV3XMLCData.h"
#include "rv3/xml/RV3XMLDataAny.h"
#include "rv3/xml/RV3XMLTree.h"

namespace {

// The keys the camera turns with while they are held, and the menu key.
constexpr uint32_t kKeyQ = 0x51, kKeyE = 0x45, kEscape = 0x1B;

// The attribute of the link the page draws lit (under the pointer); empty when none is.
std::wstring LitLink(RV3EntityGUIPageLayout& page, const wchar_t* attribute) {
    const RV3XMLTree* lit = page.GetPageTexture().hoveredAnchor;
    const RV3XMLDataAny* value = lit ? lit->FindAttribute(attribute) : nullptr;
    return value ? std::wstring(value->GetString().Get()) : std::wstring();
}

RV3EntityGUIPageLayout* PageNamed(RV3EntityGUIWindow& window, const char* name) {
    return dynamic_cast<RV3EntityGUIPageLayout*>(window.FindChild(name, kRV3ClassGPLO, true));
}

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

    // The new-save link lights under the pointer, and a second click opens the box again; the
    // name typed and Return save the game under it, and the menu gives the game back.
    ASSERT_TRUE(PointAtLinkWith(*files, L"newgame"));
    EXPECT_EQ(LitLink(*files, L"newgame"), L"true");
    ASSERT_TRUE(ClickLinkWith(*files, L"newgame"));
    ASSERT_TRUE(RunUntil([&] { return (box = Find<RV3EntityGUIInputBox>()) != nullptr; }, 180));
    TypeText(L"kept");
    PressKey(0x0D);
    ASSERT_TRUE(RunUntil([&] { return std::filesystem::exists(SavedGamePath(L"kept")); }, 180));
    ASSERT_TRUE(RunToGameScene(600));

    // On the load page the save lights under the pointer; clicked, its details and the Load link
    // show, and Load brings the game back from it.
    ASSERT_TRUE(OpenGameMenu());
    auto* load = OpenMenuPage<KVLoadGameScene>(L"load");
    ASSERT_NE(load, nullptr);
    RV3EntityGUIPageLayout* list = PageNamed(*load, "Files");
    RV3EntityGUIPageLayout* details = PageNamed(*load, "Details");
    RV3EntityGUIPageLayout* activate = PageNamed(*load, "Activate");
    ASSERT_TRUE(list && details && activate);
    EXPECT_FALSE(IsShown(*details));
    EXPECT_FALSE(IsShown(*activate));
    ASSERT_TRUE(PointAtLinkWith(*list, L"filename", L"kept"));
    EXPECT_EQ(LitLink(*list, L"filename"), L"kept");
    ASSERT_TRUE(ClickLinkWith(*list, L"filename", L"kept"));
    ASSERT_TRUE(RunFrames(1));
    EXPECT_TRUE(IsShown(*details));
    EXPECT_TRUE(IsShown(*activate));
    const RV3XMLTree* name = details->GetXML().FindChildById(L"name", true);
    ASSERT_NE(name, nullptr);
    std::wstring shown;
    for (const RV3XMLElement* part : name->GetChildren())
        if (const auto* text = dynamic_cast<const RV3XMLCData*>(part)) shown += text->GetString().Get();
    EXPECT_EQ(shown, L"kept");
    ASSERT_TRUE(ClickLink(*activate, L"activate"));
    EXPECT_TRUE(RunUntil([this] { return Find<KVLoadGameScene>() == nullptr; }, 600)) << "the load page stayed";
    ASSERT_TRUE(RunToGameScene(600));
    EXPECT_TRUE(Game().GetGameTime().IsPaused()) << "a loaded game starts paused";
    EXPECT_TRUE(ShowsPauseIcon()) << "the loaded game stands paused with no pause icon shown";
}

}  // namespace
