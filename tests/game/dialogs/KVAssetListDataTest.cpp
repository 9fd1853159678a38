// The data set's asset list: its type holds every page the window drives,
// and every image its markup names is a sprite type of the data.

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>

#include "AssetListFixture.h"
#include "rv3/files/RV3FileReference.h"

// Named rather than anonymous: unity builds put this file beside the other dialog tests.
namespace assetlistdatatest {

using namespace assetlisttest;

struct Tabs : KVAssetList {
    using KVAssetList::currentTab;
};
struct TroopRows : KVAssetList {
    using KVAssetList::troopRows;
};

void CollectImages(const RV3XMLTree& tree, std::set<std::string>& names) {
    if (tree.GetName() == L"img")
        for (const wchar_t* attribute : {L"src", L"oversrc"})
            if (const RV3XMLDataAny* name = tree.FindAttribute(attribute)) names.insert(ToUTF8(name->GetString().Get()));
    for (const RV3XMLElement* child : tree.GetChildren())
        if (const auto* element = dynamic_cast<const RV3XMLTree*>(child)) CollectImages(*element, names);
}

TEST_F(AssetListTest, TheDataSetsTypeHasEveryPageAndASpriteForEveryImage) {
    for (const char* file : {"resources/data/gamescene.xnt", "resources/data/dialogs.xnt", "resources/data/assetlist.xnt"})
        app.Entities().LoadEntityFile(RV3FileReference(file, RV3MakeId("DATA")));
    BuildSession();
    for (uint32_t kind = 0; kind < KVAssetList::kFilterCount; ++kind) settings.SetAssetListFilter(kind, true);
    std::unique_ptr<RV3EntityBase> made =
        app.Entities().CreateEntity("KVAssetList", "KVAssetList", kRV3ClassUNKN);
    auto* window = dynamic_cast<KVAssetList*>(made.get());
    ASSERT_NE(window, nullptr);
    made.release();
    app.Root().AddChild(std::unique_ptr<RV3EntityGUIWindow>(window), "assets", 10.0f);
    for (const char* name : {"Tabs", "Reload", "ColumnLabels", "JumpButtons", "Assets", "Title"})
        EXPECT_NE(window->FindChild(name, kRV3ClassGPLO, false), nullptr) << name;

    std::set<std::string> images;
    for (uint32_t tab = 0; tab < KVAssetList::kTabCount; ++tab) {
        // The member reached through the subclass names the list's own: no cast of the window.
        window->*(&Tabs::currentTab) = static_cast<KVAssetList::Tab>(tab);
        window->BuildTabs();
        window->BuildRows();
        for (const char* name : {"Tabs", "Reload", "ColumnLabels", "JumpButtons", "Assets"})
            CollectImages(Page(*window, name).GetXML(), images);
    }
    // The session's fixture covers every state the markup shows but the recruiting buffs.
    for (const char* name : {"pedia_BuffHealing", "pedia_BuffRecruitsPending"}) images.insert(name);
    EXPECT_GT(images.size(), 30u);
    for (const std::string& name : images) {
        if (name.rfind("shield_", 0) == 0) continue;  // the factions' own
        EXPECT_NE(app.Entities().FindEntityType("guisprite", name, kRV3ClassGSPR), nullptr) << name;
    }
}

// The brigade column reads a kind's class from the field between its group and its type name: a
// kind without it leaves the column blank but for the ordinal.
TEST_F(AssetListTest, EveryBrigadeKindNamesItsClassForTheBrigadeColumn) {
    const RV3Language& texts = GetLanguage(kLanguageKV);
    constexpr uint32_t kClassField = 58;
    const std::string typeField = "::TYPENAME";
    int kinds = 0;
    for (uint32_t index = 1; index <= texts.IndexCount(); ++index) {
        const std::string& name = texts.GetName(index);
        if (name.size() <= typeField.size() || name.compare(name.size() - typeField.size(), typeField.size(), typeField) != 0)
            continue;
        const std::string owner = name.substr(0, name.size() - typeField.size());
        ++kinds;
        const uint32_t article = texts.GetIndex(owner);
        ASSERT_TRUE(texts.HasPairString(article, kClassField)) << owner;
        EXPECT_NE(LanguageEntryText(texts.GetString(texts.GetPairIndex(article, kClassField))), L"") << owner;
    }
    EXPECT_GT(kinds, 5);

    hopliteType =
        TroopType(KVBrigadeType::Subclass::None, 5.0f, 3.2f, 40, true, "<article>BrigadeLevy</article>");
    BuildSession();
    KVAssetList& window = Open();
    const auto& rows = window.*(&TroopRows::troopRows);
    const auto hoplites = std::find_if(rows.begin(), rows.end(), [](const auto& row) { return row.objectId == kHoplites; });
    ASSERT_NE(hoplites, rows.end());
    EXPECT_EQ(hoplites->classAndName, L"Levy (First)");
}

// Scrolled, the table takes the header across and the jump arrows down with it, and they stay
// in place when they are laid out again to be drawn.
TEST_F(AssetListTest, TheHeaderAndTheJumpArrowsFollowTheTablesScrollThroughANewLayout) {
    BuildSession();
    for (uint32_t i = 0; i < 40; ++i) AddTroop(*hopliteType, 2000 + i, 10);
    KVAssetList& window = Open();
    RV3EntityGUIPageLayout& table = Page(window, "Assets");
    app.Root().Think(16.0f);
    table.SetScroll(40, 60);
    app.Root().Think(16.0f);
    ASSERT_GT(table.GetScrollX(), 0);
    ASSERT_GT(table.GetScrollY(), 0);
    for (const char* name : {"ColumnLabels", "JumpButtons"}) {
        SCOPED_TRACE(name);
        RV3EntityGUIPageLayout& page = Page(window, name);
        page.InvalidateLayout();
        app.Root().Think(16.0f);
        (void)page.GetTextAreaSize();  // laid out as drawing does
        if (std::string(name) == "ColumnLabels") EXPECT_EQ(page.GetScrollX(), table.GetScrollX());
        else EXPECT_EQ(page.GetScrollY(), table.GetScrollY());
    }
}

}  // namespace assetlistdatatest
