// The HUD's buttons as a player points at them in the game scene on a 1280 x 720 screen: each
// tooltip that offers a shortcut names its key, as a picture of the key cap the data set draws,
// never an empty line nor a placeholder of the text left unfilled, and so do the tooltips of the
// rows of a selected brigade's details. The message log, the season's line and the caption line
// keep clear of one another on that screen.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "HudLayout.h"
#include "MapPointer.h"
#include "PlayTest.h"
#include "game/brigades/KVBrigade.h"
#include "game/scenes/KVEntityGameScene.h"
#include "game/session/KVGame.h"
#include "game/session/KVSelection.h"
#include "rv3/entities/RV3EntityClassIds.h"
#include "rv3/entities/RV3EntityManager.h"
#include "game/app/KVApp.h"
#include "platform/Window.h"
#include "rv3/gui/text/RV3EntityGUIPageLayout.h"
#include "rv3/xml/RV3XMLCData.h"
#include "rv3/xml/RV3XMLDataAny.h"
#include "rv3/xml/RV3XMLTree.h"

namespace {

class HudTooltips : public playtest::MapPointerPlayTest {
protected:
    // What the tooltip page holds: the pictures it names, in order, and its words.
    struct Shown {
        std::vector<std::wstring> images;
        std::wstring              text;
    };
    static void Collect(const RV3XMLTree& tree, Shown& shown) {
        if (tree.GetName() == L"img")
            if (const RV3XMLDataAny* source = tree.FindAttribute(L"src")) shown.images.emplace_back(source->GetString().Get());
        for (const RV3XMLElement* child : tree.GetChildren()) {
            if (const RV3XMLTree* element = child->AsTree())
                Collect(*element, shown);
            else if (const auto* data = dynamic_cast<const RV3XMLCData*>(child))
                shown.text += data->GetString().Get();
        }
    }

    RV3EntityGUIWindow* Items() const { return GameScene()->FindChild("Items", kRV3ClassUNKN, false); }
    RV3EntityGUIPageLayout* TooltipPage() const {
        RV3EntityGUIWindow* items = Items();
        RV3EntityGUIWindow* page = items ? items->FindChild("Tooltip", kRV3ClassGPLO, false) : nullptr;
        if (!page) page = GameScene()->FindChild("Tooltip", kRV3ClassGPLO, false);
        return dynamic_cast<RV3EntityGUIPageLayout*>(page);
    }
};

// The pointer rests on each button of the HUD that has a key: its tooltip shows, says
// "Shortcut:" and then the key of controls.xml's binding as the key cap's picture, which the
// data set has (not the missing picture's stand-in). These are the interface's own bindings,
// named by the game's input manager on this platform's devices, where the device names that the
// text would otherwise fall back on are empty.
TEST_F(HudTooltips, EachButtonsTooltipNamesItsKey) {
    ASSERT_NO_FATAL_FAILURE(StartGame({playtest::Device::Null, {playtest::kDemoCampaign},
                                       "<Settings><Windowed>true</Windowed><Resolution><x>1280</x><y>720</y>"
                                       "</Resolution></Settings>\n"}));
    ASSERT_TRUE(RunToGameScene());
    uint32_t width = 0, height = 0;
    Window().ClientSize(width, height);
    ASSERT_EQ(1280u, width);
    ASSERT_NO_FATAL_FAILURE(playtest::ExpectTheLogTheSeasonAndTheCaptionApart(*this));
    struct Case {
        const char*               button;
        std::vector<std::wstring> keys;
    };
    const Case cases[] = {
        {"EscMenu", {L"BindingKeyEscape"}},
        {"Pause", {L"BindingKeyPause"}},
        {"Pedia", {L"BindingKeyF1"}},
        {"QuestLog", {L"BindingKeyF2"}},
        {"Skills", {L"BindingKeyF3"}},
        {"Diplomacy", {L"BindingKeyF4"}},
        {"Assets", {L"BindingKeyF5"}},
        {"CamNorth", {L"BindingKeyO"}},
        {"ZoomAll", {L"BindingKeyZ"}},
        {"SelectKing", {L"BindingKeyK"}},
        {"SelectCapital", {L"BindingKeyC"}},
        {"HistoryBack", {L"BindingKeyBackspace"}},
        {"HistoryForward", {L"BindingKeyShift", L"BindingKeyBackspace"}},
    };
    auto& entities = dynamic_cast<RV3EntityManager&>(*App().GetEntityManager());
    int pointedAt = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        RV3EntityGUIWindow* button = Items()->FindChild(c.button, kRV3ClassUNKN, false);
        // The demo's scene leaves out what its campaign does not offer; a button it shows must tell its key.
        if (!button || !IsShown(*button)) continue;
        ++pointedAt;
        const RV3Vector middle = MiddleOf(*button);
        ASSERT_TRUE(MovePointer(static_cast<int>(std::lround(middle.x)), static_cast<int>(std::lround(middle.y))));
        RV3EntityGUIPageLayout* page = TooltipPage();
        ASSERT_NE(page, nullptr);
        ASSERT_TRUE(RunUntil([&] { return IsShown(*page); }, 120)) << "no tooltip";
        ASSERT_TRUE(RunFrames(2));
        Shown shown;
        Collect(page->GetXML(), shown);
        ASSERT_NE(shown.text.find(L"Shortcut:"), std::wstring::npos) << ToUTF8(shown.text);
        EXPECT_EQ(playtest::LeftPlaceholder(shown.text), "") << ToUTF8(shown.text);
        // The key line's pictures come first (a button with an article names the encyclopedia's
        // key after them); a combination's keys in any order.
        ASSERT_GE(shown.images.size(), c.keys.size()) << ToUTF8(shown.text);
        std::vector<std::wstring> keys(shown.images.begin(), shown.images.begin() + static_cast<std::ptrdiff_t>(c.keys.size()));
        std::vector<std::wstring> expected = c.keys;
        std::sort(keys.begin(), keys.end());
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(keys, expected);
        for (const std::wstring& image : shown.images)
            EXPECT_NE(entities.FindEntityType("guisprite", ToUTF8(image), kRV3ClassGSPR), nullptr)
                << "no picture " << ToUTF8(image);
        // Away from the HUD and from the cities and routes of the opening view, whose rollover
        // would keep a tooltip up, so that the next button's tooltip is a new one.
        ASSERT_TRUE(MovePointer(100, 100));
        ASSERT_TRUE(RunUntil([&] { return !IsShown(*page); }, 120));
    }
    EXPECT_GE(pointedAt, 10) << "the HUD shows few of its buttons";

    // The hoplites selected with a click on their figures, then the general: the pointer rests on
    // each row of the panel's details (units, morale, food, experience, the skills...), each on the
    // screen, and what a row's tooltip names is filled in. The hoplites show their eight rows, the
    // general his strength and his four skills.
    const auto pointAtEachRow = [&](const char* tag) {
        KVBrigade* troop = Game().FindBrigadeByTag(tag);
        EXPECT_NE(troop, nullptr);
        if (!troop) return 0;
        EXPECT_TRUE(ClickFigures(*troop)) << tag << " are not in view";
        EXPECT_TRUE(RunFrames(2));
        EXPECT_EQ(std::vector<KVBrigade*>{troop}, Game().GetSelection().GetLiveBrigades()) << "the click selects no " << tag;
        int rows = 0;
        for (RV3EntityGUIPageLayout* row : GameScene()->unitTexts) {
            if (!row || !IsShown(*row)) continue;
            ++rows;
            const RV3VRect on = playtest::HudScreenRect(*this, *row);
            EXPECT_TRUE(on.left >= 0.0f && on.right <= 1280.0f) << "row " << rows << " at " << playtest::HudRectText(on);
            const RV3Vector middle = MiddleOf(*row);
            EXPECT_TRUE(MovePointer(static_cast<int>(std::lround(middle.x)), static_cast<int>(std::lround(middle.y))));
            EXPECT_TRUE(RunFrames(1));
            const std::wstring shown = ShownTooltipText();
            EXPECT_EQ(playtest::LeftPlaceholder(shown), "") << "row " << rows << ": " << ToUTF8(shown);
        }
        return rows;
    };
    EXPECT_EQ(pointAtEachRow("westhoplites"), 8) << "the hoplites' rows";
    EXPECT_EQ(pointAtEachRow("strategos"), 5) << "the general's rows";
}

}  // namespace
