// The data set's game scene and what its Init builds: the HUD elements every
// Part looks up, the portrait slots by aspect, the required buttons, the
// choice between the title menu and a saved game, the start-up script, and a
// scene that goes leaves no hotkey behind.

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <sstream>

#include "GameSceneDataFixture.h"
#include "game/commands/KVEntityCommand.h"
#include "game/hud/KVCommandSlot.h"
#include "game/hud/KVPortraitSlot.h"
#include "rv3/core/RV3Exception.h"
#include "rv3/files/RV3FileManager.h"
#include "rv3/win32/RV3Win32FileSystem.h"
#include "rv3/3d/mesh/RV3EntitySpriteMesh.h"
#include "rv3/3d/mesh/RV3EntitySpriteMeshType.h"
#include "rv3/gui/RV3EntityGUIButton.h"
#include "rv3/gui/RV3EntityGUISprite.h"
#include "rv3/gui/RV3EntityGUISceneType.h"
#include "rv3/gui/RV3GUIElementLayout.h"
#include "rv3/core/RV3StringUtils.h"
#include "rv3/script/RV3Script.h"
#include "rv3/script/RV3ScriptManager.h"

namespace gamescenetest {
namespace {

class GameSceneData : public GameSceneTest {};
class GameSceneInit : public GameSceneTest {};

TEST_F(GameSceneData, TheSceneTypeHoldsEveryElementTheInterfaceLooksUp) {
    ASSERT_EQ(LoadGameSceneData(), "");
    auto& entities = dynamic_cast<RV3EntityManager&>(*app.GetEntityManager());
    auto* sceneType = dynamic_cast<RV3EntityGUISceneType*>(
        entities.FindEntityType("KVGameScene", "KVGameScene", KVEntityGameScene::kClassId));
    ASSERT_NE(sceneType, nullptr);
    for (const char* name : {"Tooltip", "TooltipBackground"}) EXPECT_NE(sceneType->FindElementLayout(name), nullptr) << name;
    const RV3GUIElementLayout* items = sceneType->FindElementLayout("Items");
    ASSERT_NE(items, nullptr);
    auto* itemsType = dynamic_cast<RV3EntityGUISceneType*>(
        entities.FindEntityType(items->entity.className, items->entity.typeName, kRV3ClassUNKN));
    ASSERT_NE(itemsType, nullptr);
    for (const std::string& name : ItemsElementNames()) EXPECT_NE(itemsType->FindElementLayout(name), nullptr) << name;
    EXPECT_NE(entities.FindEntityType("guibutton", "brigadeportrait", kRV3ClassGBTN), nullptr);
}

TEST_F(GameSceneData, TheProjectsControlsBindEveryNameTheSceneRegisters) {
    RV3XMLTree tree;
    tree.LoadFile(ToWide(std::string(KESTRION_DATA_DIR) + "/controls.xml"));
    RV3InputManager input(nullptr);
    input.LoadSettings(tree);
    for (const wchar_t* name :
         {L"CamNorth", L"CamZoomAll", L"QuickSelectJump", L"SelectKing", L"JumpKing", L"SelectCapital", L"JumpCapital",
          L"HistoryBack", L"HistoryForward", L"CancelAndMenu", L"Pause", L"Pedia", L"QuestLog", L"Skills",
          L"Diplomacy", L"Assets", L"CommandTopLeft", L"CommandTopMiddle", L"CommandTopRight", L"CommandMiddleLeft",
          L"CommandMiddle", L"CommandMiddleRight", L"CommandBottomLeft", L"CommandBottomMiddle",
          L"CommandBottomRight", L"QuickSave", L"SelectGroup", L"SlowTime", L"StepTime", L"PauseTime"}) {
        SCOPED_TRACE(ToUTF8(name));
        EXPECT_EQ(input.GetBindings().count(name), 1u);
    }
}

TEST(GameScenePortraits, ThreeRowsOfPortraitsFillTheWidthBetweenTheFixedParts) {
    const struct Case {
        const char* aspect;
        float       width;
        uint32_t    slots;
    } cases[] = {{"4:3", 4.0f / 3.0f, 33}, {"16:10", 16.0f / 10.0f, 45}, {"16:9", 16.0f / 9.0f, 54},
                 {"5:4", 5.0f / 4.0f, 27}, {"narrower than the fixed parts", 0.5f, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.aspect);
        EXPECT_EQ(KVEntityGameScene::PortraitSlotCountForWidth(c.width), c.slots);
    }
}

TEST_F(GameSceneInit, BuildsTheHudAndOpensTheTitleMenuOverAnUnseenScene) {
    ASSERT_EQ(LoadGameSceneData(), "");
    KVEntityGameScene& made = AddScene(16.0f / 9.0f);
    // Each portrait slot has its hidden button under "Items", in the panel's record of the same index.
    ASSERT_EQ(made.GetPortraitSlots().size(), 54u);
    uint32_t portraits = 0;
    for (const auto& child : made.FindChild("Items", kRV3ClassUNKN, false)->GetChildren())
        if (child->GetName() == "Portrait") {
            ++portraits;
            EXPECT_FALSE(child->IsVisible());
        }
    EXPECT_EQ(portraits, 54u);
    EXPECT_EQ(made.portraitSlots[7].window, made.GetPortraitSlots()[7]->button);
    uint32_t unitTexts = 0;
    for (RV3EntityGUIPageLayout* text : made.unitTexts) unitTexts += text && !text->IsVisible() ? 1 : 0;
    EXPECT_EQ(unitTexts, KVSelectionPanel::kRowCount);
    // The bound rows show; the side-panel rows wait for the fillers.
    for (const char* shown : {"CamNorth", "HistoryForward", "EscMenu", "Assets"}) EXPECT_TRUE(Item(shown)->IsVisible()) << shown;
    for (const char* hidden : {"ScrollPortraitsUp", "DecreaseStockpile"}) EXPECT_FALSE(Item(hidden)->IsVisible()) << hidden;
    EXPECT_FALSE(made.largePortrait->IsVisible());
    EXPECT_EQ(made.hudBindings[KVEntityGameScene::kHudCamNorth].Name(), L"CamNorth");
    EXPECT_EQ(made.hudBindings[KVEntityGameScene::kHudZoomAll].Name(), L"CamZoomAll");
    EXPECT_EQ(made.hudBindings[KVEntityGameScene::kHudGeneralPool].Manager(), nullptr);
    // Started without arguments: the title menu over the scene, which it fades in.
    bool titled = false;
    for (const auto& child : app.GetRootWindow()->GetChildren())
        titled = titled || dynamic_cast<KVTitleSceneWindow*>(child.get()) != nullptr;
    EXPECT_TRUE(titled);
    EXPECT_EQ(made.GetAlpha(), 0.0f);
    EXPECT_FALSE(game->GetGameTime().IsPaused());
    EXPECT_EQ(game->GetGameScene(), &made);
}

// Each border tiles its texture along its own length: a border of the whole width and a short one
// show the pattern at one size, not one texture stretched over either.
TEST_F(GameSceneInit, EachFrameBorderRepeatsItsTextureAlongItsLength) {
    ASSERT_EQ(LoadGameSceneData(), "");
    KVEntityGameScene&  made = AddScene();
    RV3EntityGUIWindow* items = made.FindChild("Items", kRV3ClassUNKN, false);
    ASSERT_NE(items, nullptr);
    const auto textureEnd = [items](const char* name) {
        auto* sprite = dynamic_cast<RV3EntityGUISprite*>(items->FindChild(name, kRV3ClassUNKN, false));
        EXPECT_TRUE(sprite && sprite->GetMesh()) << name;
        const float* end =
            sprite && sprite->GetMesh() ? sprite->GetMesh()->GetSpriteType()->GetTexCoordEnd() : nullptr;
        return end ? std::array<float, 2>{end[0], end[1]} : std::array<float, 2>{};
    };
    // The mini-map alone: a short top border on the left and a short bottom one; then all three panels.
    for (const uint32_t panels : {1u, 7u}) {
        SCOPED_TRACE(panels);
        made.KVEntityWorldScene::panelsWanted = panels;
        made.KVEntityWorldScene::panelFlags = panels & 6u;
        made.KVEntityWorldScene::UpdateGUI();
        for (const char* name : {"FrameTopLeft", "FrameBottom"}) {
            const float width = items->FindChild(name, kRV3ClassUNKN, false)->GetWidth();
            EXPECT_NEAR(textureEnd(name)[0], width * 1.16f, 1e-5f) << name;
            EXPECT_FLOAT_EQ(textureEnd(name)[1], 0.058f) << name;
        }
    }
    // The right border was never shown: its texture is left whole.
    EXPECT_FLOAT_EQ(textureEnd("FrameTopRight")[0], 1.0f);
}

TEST_F(GameSceneInit, WithASavedGameNamedTheGamePausesForItsAfterLoadStep) {
    ASSERT_EQ(LoadGameSceneData(), "");
    app.arguments = {L"kestrion", L"saved.KestrionSaveGame"};
    KVEntityGameScene& made = AddScene();
    for (const auto& child : app.GetRootWindow()->GetChildren())
        EXPECT_EQ(dynamic_cast<KVTitleSceneWindow*>(child.get()), nullptr);
    EXPECT_TRUE(game->GetGameTime().IsPaused());
    EXPECT_TRUE(game->IsPostLoadPending());
    EXPECT_EQ(made.GetAlpha(), 1.0f);
}

TEST_F(GameSceneInit, WithoutCamNorthInitRaisesBeforeAnyRowIsBound) {
    ASSERT_EQ(LoadGameSceneData([](std::string& text) {
                  const std::size_t at = text.find("<name>CamNorth</name>");
                  ASSERT_NE(at, std::string::npos);
                  const std::size_t begin = text.rfind("<guielement>", at);
                  const std::size_t end = text.find("</guielement>", at) + std::string("</guielement>").size();
                  text.erase(begin, end - begin);
              }),
              "");
    std::string message;
    try {
        AddScene();
    } catch (const RV3Exception& error) {
        message = error.NarrowMessage();
        EXPECT_STREQ(error.SourceFile(), "KVGameScene");
    }
    EXPECT_EQ(message, "CamNorth button not found.");
    for (const RV3InputCallbackHandle& binding : scene->hudBindings) EXPECT_EQ(binding.Manager(), nullptr);
    EXPECT_EQ(scene->quickJumpKingBinding.Manager(), nullptr);
}

TEST_F(GameSceneInit, TheStartupScriptRunsWhenTheDataHasOne) {
    ASSERT_EQ(LoadGameSceneData(), "");
    // The data set holds one; the memory files, read first, give one that waits, so that it is
    // seen running.
    app.memoryFiles->Add(L"resources\\scripts\\gamestartup.gsc", "delay 100000\n");
    AddScene();
    RV3ScriptManager& scripts = app.GetScriptManager();
    EXPECT_NE(scripts.FindScript(L"resources\\scripts\\gamestartup.gsc", scripts.GetScripts().Begin()),
              scripts.GetScripts().End());
    RemoveScene();
}

// A mod may bring a startup script the game cannot read: the scene comes up, the console says why.
TEST_F(GameSceneInit, AStartupScriptThatDoesNotReadIsReportedOnTheConsole) {
    ASSERT_EQ(LoadGameSceneData(), "");
    app.memoryFiles->Add(L"resources\\scripts\\gamestartup.gsc", "delay 100000\nnosuchcommand 3\n");
    std::wstringstream console;
    app.GetScriptManager().GetConsoleScript().SetLog(std::make_unique<std::wostream>(console.rdbuf()));
    AddScene();
    EXPECT_NE(console.str().find(L"resources\\scripts\\gamestartup.gsc: "), std::wstring::npos)
        << ToUTF8(console.str());
    EXPECT_NE(console.str().find(L"nosuchcommand"), std::wstring::npos) << ToUTF8(console.str());
    RemoveScene();
}

TEST_F(GameSceneInit, ANewLayoutDropsTheCommandGridForItsRebuild) {
    ASSERT_EQ(LoadGameSceneData(), "");
    KVEntityGameScene& made = AddScene();
    ASSERT_EQ(made.GetCommandSlot(6).hotkey.Name(), L"CommandTopLeft");
    ASSERT_EQ(made.GetCommandSlot(2).hotkey.Name(), L"CommandBottomRight");
    made.RecomputeLayout();
    for (uint32_t slot = 0; slot < KVEntityGameScene::kCommandSlotCount; ++slot) {
        SCOPED_TRACE(slot);
        EXPECT_EQ(made.GetCommandSlot(slot).hotkey.Manager(), nullptr);
        EXPECT_EQ(made.GetCommandSlot(slot).button, nullptr);
        EXPECT_EQ(made.GetCommandSlot(slot).command, nullptr);
    }
}

TEST_F(GameSceneInit, AGoneSceneAnswersNoHotkey) {
    ASSERT_EQ(LoadGameSceneData(), "");
    LoadControls();
    // No title menu holds the keys: a saved game was named; the loading scene gives the scene the focus.
    app.arguments = {L"kestrion", L"saved.KestrionSaveGame"};
    AddScene().FocusInParent();
    PressBinding(L"CamNorth");
    ASSERT_EQ(camera->moves.size(), 1u) << "the scene's hotkey reaches the camera";
    RemoveScene();
    for (const wchar_t* name : {L"CamNorth", L"QuickSelectJump", L"CommandTopLeft", L"SelectGroup", L"Pause"})
        PressBinding(name);
    EXPECT_EQ(camera->moves.size(), 1u);
}

}  // namespace
}  // namespace gamescenetest
