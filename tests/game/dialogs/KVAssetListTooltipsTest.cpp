// The asset list's tooltips for rows and column headers, and the highlight
// bars behind the rows of the selected objects.

#include <gtest/gtest.h>

#include <cmath>
#include <list>
#include <string>

#include "AssetListFixture.h"
#include "game/commands/KVTooltipText.h"

// Named rather than anonymous: unity builds put this file beside the other dialog tests.
namespace assetlisttooltipstest {

using namespace assetlisttest;

struct Window : KVAssetList {
    using KVAssetList::currentTab;
    using KVAssetList::selectionBars;
    using KVAssetList::troopRows;
};

Window& Of(KVAssetList& window) { return static_cast<Window&>(window); }

// A brigade whose tooltip is a plain text that says which mode it was asked in.
struct Speaking : assetlisttest::Troop {
    // The world object is a virtual base: it is given the application here too.
    Speaking(RV3App* app, KVBrigadeType* type, uint32_t units) : KVWorldObject(app), assetlisttest::Troop(app, type, units) {}
    RV3MacroString* GetTooltip(const KVSelectionPanel&, int32_t mode) override {
        text.SetStringRef(0, static_cast<int32_t>(kLanguageKV));
        text.SetArgument(L"%MODE%", mode);
        askedMode = mode;
        return &text;
    }
    RV3MacroString text;
    int32_t        askedMode = -1;
};

class AssetListTips : public AssetListTest {
protected:
    // Puts the mouse over the page's first link with the attribute (and value).
    static void Hover(KVAssetList& window, const char* pageName, const wchar_t* attribute, int32_t value) {
        RV3EntityGUIPageLayout& page = Page(window, pageName);
        RV3XMLTree* link = FindLink(const_cast<RV3XMLTree&>(page.GetXML()), attribute, value);
        ASSERT_NE(link, nullptr);
        page.GetPageTexture().hoveredAnchor = link;
    }
    // A header link of a column the page does not hold.
    static void HoverForged(KVAssetList& window, int32_t column, RV3XMLTree& link) {
        link.SetAttribute(L"id", new RV3XMLInt(column));
        Page(window, "ColumnLabels").GetPageTexture().hoveredAnchor = &link;
    }
    void Select(std::initializer_list<uint32_t> ids) {
        std::list<KVCmdObject::Ref> objects;
        for (uint32_t id : ids) objects.push_back(game->FindCmdObject(id));
        game->GetSelection().SetSelection(objects, false, false);
    }

    TestGameScene scene;
};

TEST_F(AssetListTips, ARowAnswersWithItsObjectsTooltipAndADestroyedOneFallsThrough) {
    auto* speaking = new Speaking(&app, hopliteType.get(), 10);
    speaking->SetID(500);
    speaking->SetOwnFaction(0);
    game->AddBrigade(speaking);
    KVAssetList& window = Open();
    Hover(window, "Assets", L"select", 500);

    KVTooltipText tip;
    ASSERT_TRUE(window.GetTooltip(&scene, tip));
    EXPECT_EQ(speaking->askedMode, 2);
    EXPECT_TRUE(tip.text.Equals(speaking->text));
    EXPECT_TRUE(tip.layoutFlag);

    game->GetBrigades().Erase(game->TrackBrigadeById(500));
    tip.layoutFlag = false;
    EXPECT_FALSE(window.GetTooltip(&scene, tip)) << "no header under the mouse either";
    EXPECT_FALSE(tip.layoutFlag) << "a tooltip not given is left alone";
}

TEST_F(AssetListTips, AHeaderExplainsItsColumnFromItsKeysTexts) {
    KVAssetList& window = Open();
    struct Case {
        int32_t      column;
        std::wstring title, tip;
    };
    const Case cases[] = {
        {5, L"Cost", GameText("AssetList::ColumnTroopCost::TOOLTIP")},
        // No "::TITLE": the key's own text is the title.
        {12, L"XP", GameText("AssetList::ColumnTroopXp::TOOLTIP")},
        // No "::TOOLTIP": nothing where it would stand.
        {3, L"Faction", L""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.column);
        Hover(window, "ColumnLabels", L"id", c.column);
        KVTooltipText tip;
        ASSERT_TRUE(window.GetTooltip(&scene, tip));
        const std::wstring text = tip.text.Expand();
        EXPECT_EQ(text.rfind(c.title + L"<br/>" + c.tip + L"<br/>", 0), 0u) << ToUTF8(text);
        EXPECT_NE(text.find(L"to sort by this column"), std::wstring::npos) << ToUTF8(text);
        EXPECT_EQ(tip.subject, 0u);
        EXPECT_TRUE(tip.layoutFlag);
    }
}

TEST_F(AssetListTips, AHeaderPastTheColumnsOrOfAnEmptyCellGivesNone) {
    KVAssetList& window = Open();
    RV3XMLTree past(L"a"), empty(L"a");
    KVTooltipText tip;
    HoverForged(window, 14, past);
    EXPECT_FALSE(window.GetTooltip(&scene, tip));
    HoverForged(window, -1, past);
    EXPECT_FALSE(window.GetTooltip(&scene, tip)) << "compared unsigned";
    Of(window).currentTab = KVAssetList::Buildings;
    HoverForged(window, 9, empty);
    EXPECT_FALSE(window.GetTooltip(&scene, tip));
}

TEST_F(AssetListTips, EachSelectedObjectWithAShownRowGetsABarThatFollowsTheSelection) {
    BuildSession();
    KVAssetList& window = Open();
    Window& bars = Of(window);
    app.Root().Think(16.0f);
    // Slaves are filtered out by default.
    Select({kGeneral, kHoplites, kSlaves});
    ASSERT_EQ(game->GetSelectedObjects().size(), 3u);
    app.Root().Think(16.0f);
    ASSERT_EQ(bars.selectionBars.size(), 2u);
    for (RV3EntityGUIWindow* bar : bars.selectionBars) EXPECT_TRUE(bar->IsVisible());

    Select({kHoplites, kSlaves});
    app.Root().Think(16.0f);
    EXPECT_EQ(bars.selectionBars.size(), 1u);
    Select({});
    app.Root().Think(16.0f);
    EXPECT_TRUE(bars.selectionBars.empty());
}

TEST_F(AssetListTips, ABarCoversItsRowsVisiblePartAndGrowsWithTheFontScale) {
    BuildSession();
    for (uint32_t i = 0; i < 40; ++i) AddTroop(*hopliteType, 1000 + i, 10);
    settings.GUIFontScale = 2.0f;
    KVAssetList& window = Open();
    Window& bars = Of(window);
    RV3EntityGUIPageLayout& rows = Page(window, "Assets");
    app.Root().Think(16.0f);
    const uint32_t first = static_cast<uint32_t>(bars.troopRows.front().objectId);
    Select({first});
    app.Root().Think(16.0f);
    const RV3VRect row = rows.GetAnchorRect(std::to_wstring(first));
    ASSERT_GT(row.bottom - row.top, 0.0f);
    ASSERT_EQ(bars.selectionBars.size(), 1u);
    const RV3EntityGUIWindow& bar = *bars.selectionBars.front();
    EXPECT_NEAR(bar.GetPos().y, row.top - 0.005f, 1e-5f);
    EXPECT_NEAR(bar.GetSize().y, row.bottom - row.top + 0.01f, 1e-5f);
    EXPECT_FLOAT_EQ(bar.GetPos().x, 0.0f);

    // Scrolled until the row shows only in part, its bar covers that part.
    const float fullHeight = row.bottom - row.top;
    RV3VRect cut = row;
    for (int32_t scroll = 1; scroll < 200 && !(cut.bottom - cut.top < fullHeight); ++scroll) {
        rows.SetScroll(0, scroll);
        app.Root().Think(16.0f);
        cut = rows.GetAnchorRect(std::to_wstring(first));
    }
    ASSERT_GT(cut.bottom - cut.top, 0.0f);
    ASSERT_LT(cut.bottom - cut.top, fullHeight);
    ASSERT_EQ(bars.selectionBars.size(), 1u);
    EXPECT_NEAR(bars.selectionBars.front()->GetSize().y, cut.bottom - cut.top + 0.01f, 1e-5f);

    // Scrolled out of view, no bar.
    rows.SetScroll(0, 400);
    app.Root().Think(16.0f);
    EXPECT_TRUE(bars.selectionBars.empty());
}

}  // namespace assetlisttooltipstest
