// The data set's asset list: its type holds every page the window drives,
// and every image its markup names is a sprite type of the data.

#include <gtest/gtest.h>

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

}  // namespace assetlistdatatest
