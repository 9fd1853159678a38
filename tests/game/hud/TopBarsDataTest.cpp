// The resource and select bars in the data set's game scene: what they find
// in data/ (elements, types, keys, texts, shaders, drawn textures) and the
// select keys pressed as a player presses them.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "../gamescene/GameSceneDataFixture.h"
#include "game/KVLanguageModule.h"
#include "game/commands/KVTooltipText.h"
#include "game/hud/KVResourceBar.h"
#include "game/hud/KVSelectBar.h"
#include "rv3/core/RV3Language.h"
#include "rv3/core/RV3PtrList.h"
#include "rv3/gui/RV3EntityGUIButton.h"
#include "rv3/gui/RV3EntityGUISpriteGroup.h"
#include "rv3/xml/RV3Color.h"

namespace topbarsdatatest {

namespace fs = std::filesystem;
using gamescenetest::GameSceneTest;

// Adds brigades of the player's to the scene fixture. The game's selection and select groups refer
// to these brigades, which belong to the fixture, so both have to let go of them before the
// fixture's members are destroyed.
class TopBarsData : public GameSceneTest {
protected:
    // A destructor's body runs before its members go, so the selection and the groups are emptied
    // while pieces still holds the brigades.
    ~TopBarsData() override {
        game->GetSelection().Reset();
        for (uint32_t i = 0; i < KVGame::kSelectGroupCount; ++i) game->GetSelectGroup(i).members.clear();
    }
    KVCmdObject::Ref Add(uint32_t id) {
        // A brigade of the player's that may be selected (a selection holds one object of other kinds at most).
        auto* piece = new kvworldtest::TestBrigade(nullptr, troops.get());
        piece->SetID(id);
        piece->SetOwnFaction(game->GetPlayerFactionIndex());
        piece->SetFogFlags(false, true);
        return KVCmdObject::Ref(pieces.PushBack(piece));
    }
    // Declared before pieces, so destroyed after it: the brigades are built with a pointer to this
    // type.
    std::unique_ptr<KVBrigadeType> troops = kvworldtest::BrigadeTypeOf(KVBrigadeType::Subclass::None, 1.0f);
    RV3PtrList<KVCmdObject> pieces;
};

TEST_F(TopBarsData, TheDataSetHoldsWhatTheBarsName) {
    ASSERT_EQ(LoadGameSceneData(), "");
    LoadControls();
    KVEntityGameScene& made = AddScene();
    for (const char* name : {"SelectIcons", "Resource Text", "Resource Icons"}) EXPECT_NE(Item(name), nullptr) << name;
    for (uint32_t i = 0; i < KVSelectBar::kGroupCount; ++i) EXPECT_NE(made.GetSelectBar().GetButton(i), nullptr) << i;
    EXPECT_NE(made.GetResourceBar().GetItem(0).textElement, nullptr);

    // Three single names and four for each of the ten groups make 43 bindings. The names count
    // groups from 1 while the code's indices start at 0, so Select3 belongs to group 2.
    std::vector<std::wstring> bindings = {L"GUI", L"QuickSelectJump", L"QuickSelectAssign"};
    for (int n = 1; n <= 10; ++n)
        for (const wchar_t* suffix : {L"", L"Toggle", L"Jump", L"Set"})
            bindings.push_back(L"Select" + std::to_wstring(n) + suffix);
    for (const std::wstring& name : bindings)
        EXPECT_NE(app.GetInputManager().GetBindings().count(name), 0u) << ToUTF8(name);

    const RV3Language& texts = GetLanguage(kLanguageKV);
    for (uint32_t index : {1909u, 3583u, 3616u, 3624u, 3631u, 3632u, 3633u, 3634u, 3643u, 3644u,
                           texts.GetPairIndex(915, 2), texts.GetPairIndex(915, 3)})
        EXPECT_FALSE(texts.GetString(index)->text.empty()) << index;

    for (const char* shader : {"GUITextShadow.shd", "MiniMapIcons.shd", "SelectPortrait.shd"})
        EXPECT_TRUE(fs::exists(fs::path(KESTRION_DATA_DIR) / "resources" / "shaders" / shader)) << shader;
    for (const char* image : {"guiicons1.tga", "selectbar.png", "selportraits.png"})
        EXPECT_TRUE(fs::exists(fs::path(KESTRION_BUILD_DATA_DIR) / "resources" / "images" / "gui" / image)) << image;
}

// The treasury's text and coin sit in the top-right corner, where the HUD's buttons once lay under
// them: no button of the scene may cover either, at the narrowest and the widest screens.
TEST_F(TopBarsData, TheResourceBarLeavesTheTopButtonsClear) {
    ASSERT_EQ(LoadGameSceneData(), "");
    struct Box {
        float left, top, right, bottom;
        // The comparisons are strict, so boxes that share just an edge don't overlap: one ending
        // at 0.5 leaves room for one beginning at 0.5.
        bool Overlaps(const Box& o) const { return left < o.right && o.left < right && top < o.bottom && o.top < bottom; }
    };
    const auto boxOf = [](const RV3EntityGUIWindow& window) {
        const RV3Vector& pos = window.GetPos();
        const RV3Vector& size = window.GetSize();
        return Box{pos.x, pos.y, pos.x + size.x, pos.y + size.y};
    };
    for (const float aspect : {5.0f / 4.0f, 4.0f / 3.0f, 16.0f / 9.0f}) {
        SCOPED_TRACE(aspect);
        KVEntityGameScene& made = AddScene(aspect);
        const RV3EntityGUIWindow* text = made.GetResourceBar().GetItem(0).textElement;
        ASSERT_NE(text, nullptr);
        const float w = made.GetSize().x;
        // The second box is the coin, measured from the right edge: it starts 0.04375 from it and
        // is 0.03125 wide, which leaves a margin of 0.0125, the same as above it. It moves with
        // the width, so it is made anew for each aspect.
        const Box bar[] = {boxOf(*text), Box{w - 0.04375f, 0.0125f, w - 0.04375f + 0.03125f, 0.0125f + 0.03125f}};
        uint32_t buttons = 0;
        RV3EntityGUIWindow* items = made.FindChild("Items", kRV3ClassUNKN, false);
        ASSERT_NE(items, nullptr);
        for (const auto& child : items->GetChildren()) {
            const auto* button = dynamic_cast<const RV3EntityGUIButton*>(child.get());
            // Windows that aren't buttons and buttons that are hidden can't be in the way, so they
            // are neither measured nor counted.
            if (!button || !button->IsVisible()) continue;
            ++buttons;
            for (const Box& part : bar)
                EXPECT_FALSE(part.Overlaps(boxOf(*button)))
                    << button->GetName() << " at " << button->GetPos().x << ", " << button->GetPos().y;
        }
        // Without this count the test would pass even if Items held no visible button, since the
        // loop would then compare nothing.
        EXPECT_GT(buttons, 10u) << "the top row and the panels' buttons were looked at";
        RemoveScene();
    }
}

// The name of the region in view sits in the top row beside the select bar and the treasury,
// covering neither, at the narrowest and the widest screens.
TEST_F(TopBarsData, TheRegionNameLeavesTheSelectBarAndTheTreasuryClear) {
    ASSERT_EQ(LoadGameSceneData(), "");
    struct Box {
        float left, top, right, bottom;
        bool Overlaps(const Box& o) const { return left < o.right && o.left < right && top < o.bottom && o.top < bottom; }
    };
    const auto boxOf = [](const RV3EntityGUIWindow& window) {
        const RV3Vector& pos = window.GetPos();
        const RV3Vector& size = window.GetSize();
        return Box{pos.x, pos.y, pos.x + size.x, pos.y + size.y};
    };
    for (const float aspect : {5.0f / 4.0f, 4.0f / 3.0f, 16.0f / 9.0f}) {
        SCOPED_TRACE(aspect);
        KVEntityGameScene& made = AddScene(aspect);
        const RV3EntityGUIWindow* region = Item("MapRegion");
        ASSERT_NE(region, nullptr);
        const Box name = boxOf(*region);
        // Overlaps compares windows with each other and can't tell when the name runs off the
        // right side, so its edge is checked against the scene's width.
        EXPECT_LE(name.right, made.GetSize().x) << "on the screen";
        for (uint32_t i = 0; i < KVSelectBar::kGroupCount; ++i) {
            const RV3EntityGUIWindow* button = made.GetSelectBar().GetButton(i);
            ASSERT_NE(button, nullptr);
            EXPECT_FALSE(name.Overlaps(boxOf(*button))) << "select button " << i << " at " << button->GetPos().x;
        }
        const RV3EntityGUIWindow* treasury = made.GetResourceBar().GetItem(0).textElement;
        ASSERT_NE(treasury, nullptr);
        EXPECT_FALSE(name.Overlaps(boxOf(*treasury))) << "the treasury at " << treasury->GetPos().x;
        RemoveScene();
    }
}

TEST_F(TopBarsData, TheSelectKeysStoreSelectAndListAGroup) {
    ASSERT_EQ(LoadGameSceneData(), "");
    LoadControls();
    app.arguments = {L"kestrion", L"saved.KestrionSaveGame"};
    KVEntityGameScene& made = AddScene();
    made.FocusInParent();
    const KVCmdObject::Ref a = Add(501), b = Add(502);
    game->GetSelection().SetSelection({a, b}, false, false);
    ASSERT_EQ(game->GetSelection().GetEntries().size(), 2u);
    // Whatever was played so far is dropped, so the list compared below holds the sounds of the
    // key press alone.
    sounds.played.clear();

    // An empty group takes the selection: the sound plays for the key and for the storing.
    PressBinding(L"Select3");
    ASSERT_EQ(game->GetSelectGroup(2).members.size(), 2u);
    EXPECT_EQ(game->GetSelection().GetEntries().size(), 2u);
    EXPECT_EQ(sounds.played, (std::vector<int32_t>{0, 0}));
    const RV3EntityGUISpriteGroup* icons = dynamic_cast<RV3EntityGUISpriteGroup*>(Item("SelectIcons"));
    ASSERT_NE(icons, nullptr);
    // Left edge of the button row, taken from the middle of the screen in units of its height. At
    // 4:3 it is 0.6667 - 0.1125 - 0.5 = 0.0542, and group 2, two steps of 0.05 further, sits at
    // 0.1542.
    const float left = 0.5f * made.GetWidth() / made.GetHeight() - 0.1125f - 0.5f;
    std::vector<uint32_t> frames;
    // The icon is recognised by the left edge of its texture, 0.8125, which a float holds exactly,
    // so comparing with == works here.
    for (const RV3SpriteQuad& quad : icons->GetQuads())
        if (quad.uv[0][0] == 0.8125f) {
            frames.push_back(quad.colour[0]);
            EXPECT_FLOAT_EQ(quad.position[0][0], left + 2 * 0.05f);
        }
    // One entry, opaque white: the icon is drawn once, at the group just filled, and the empty
    // groups add none.
    EXPECT_EQ(frames, (std::vector<uint32_t>{ColourToARGB(1.0f, 1.0f, 1.0f, 1.0f)}));

    // Ctrl and 0 store the selection in the tenth group; its tooltip names it 0 and its keys.
    game->GetSelection().SetSelection({a}, false, false);
    sounds.played.clear();
    PressBinding(L"Select10Set");
    ASSERT_EQ(game->GetSelectGroup(9).members.size(), 1u);
    // Storing by this key makes one sound, not the two of Select3, where the key and the storing
    // both play.
    EXPECT_EQ(sounds.played, (std::vector<int32_t>{0}));
    const std::wstring tip = made.GetSelectBar().GetTooltip(9).text.Expand();
    // A result of 0 means the tooltip begins with this text; the group at index 9 is shown under
    // the digit 0.
    EXPECT_EQ(tip.find(L"Group 0<br/>"), 0u) << ToUTF8(tip);
    const RV3InputManager& input = app.GetInputManager();
    for (const wchar_t* key : {L"Select10", L"Select10Set", L"Select10Jump"})
        EXPECT_NE(tip.find(input.FormatBindingText(key, 0, false)), std::wstring::npos) << ToUTF8(key);

    // The group's own key selects it alone again.
    game->GetSelection().SetSelection({b}, false, false);
    // Group 9 holds a by now, so its key selects, where Select3 on an empty group stored. The
    // selection was b alone before; a single entry that is a shows it was replaced, not added to.
    PressBinding(L"Select10");
    ASSERT_EQ(game->GetSelection().GetEntries().size(), 1u);
    EXPECT_EQ(game->GetSelection().GetEntries().front().Get(), a.Get());
}

}  // namespace topbarsdatatest
