// The data set's side of the menu: its types hold every element the menu
// and its pages look for, and its texts hold every link and value the code
// fills or answers.

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "TitleMenuTestSupport.h"
#include "game/scenes/KVOptionsScene.h"
#include "rv3/gui/RV3EntityGUISprite.h"
#include "rv3/gui/text/RV3ColourRamp.h"
#include "rv3/gui/text/RV3PageLayoutTexture.h"

namespace {

using titlemenutest::TitleMenuTest;

class titleMenuData : public TitleMenuTest {
protected:
    // Every "id" in the markup of the game's texts.
    static std::set<std::wstring> IdsOf(std::initializer_list<uint32_t> texts) {
        std::set<std::wstring> ids;
        for (uint32_t index : texts) {
            RV3XMLTree tree;
            tree.LoadTextFromMemory(ToUTF8(KVGameText(index)));
            Collect(tree, ids);
        }
        return ids;
    }
    static void Collect(const RV3XMLTree& tree, std::set<std::wstring>& ids) {
        if (const RV3XMLDataAny* id = tree.FindAttribute(L"id")) ids.insert(std::wstring(id->GetString().Get()));
        for (RV3XMLElement* child : tree.GetChildren())
            if (const RV3XMLTree* inner = child->AsTree()) Collect(*inner, ids);
    }
    static std::vector<std::wstring> Missing(const std::set<std::wstring>& ids, const std::vector<std::wstring>& wanted) {
        std::vector<std::wstring> missing;
        for (const std::wstring& id : wanted)
            if (!ids.count(id)) missing.push_back(id);
        return missing;
    }
};

TEST_F(titleMenuData, TheTypesHoldEveryElementTheMenuAndItsPagesLookFor) {
    KVTitleSceneWindow& menu = OpenMenu(false);
    RV3EntityGUIWindow* items = menu.FindChild("Items", kRV3ClassUNKN, false);
    ASSERT_TRUE(items);
    EXPECT_TRUE(dynamic_cast<RV3EntityGUISprite*>(menu.FindChild("Blackout", kRV3ClassUNKN, false)));
    for (const char* name : {"TitleOnly", "Starburst", "Lambda", "Owl"})
        EXPECT_TRUE(items->FindChild(name, kRV3ClassUNKN, false)) << name;
    for (const char* name : {"Version", "Buttons"}) EXPECT_TRUE(items->FindChild(name, kRV3ClassGPLO, false)) << name;
    for (const char* name : {"Credits1", "Credits2"}) EXPECT_TRUE(menu.FindChild(name, kRV3ClassGPLO, true)) << name;
    FinishFade(menu);

    for (const char* className : {"KVLoadGameScene", "KVSaveGameScene", "KVOptionsScene"}) {
        SCOPED_TRACE(className);
        std::unique_ptr<RV3EntityBase> made = app.Entities().CreateEntity(className, className, kRV3ClassSCNE);
        auto* page = dynamic_cast<RV3EntityGUIWindow*>(made.get());
        ASSERT_TRUE(page);
        (void)made.release();
        items->AddChild(std::unique_ptr<RV3EntityGUIWindow>(page), "", 0.0f);
        const bool options = std::string(className) == "KVOptionsScene";
        const std::vector<const char*> pages =
            options ? std::vector<const char*>{"Header", "Footer", "OptionsList"}
                    : std::vector<const char*>{"Details", "Back", "Activate", "Files"};
        for (const char* name : pages) EXPECT_TRUE(page->FindChild(name, kRV3ClassGPLO, true)) << name;
        if (!options) {
            EXPECT_TRUE(dynamic_cast<RV3EntityGUISprite*>(page->FindChild("Screenshot", kRV3ClassUNKN, true)));
        }
        items->RemoveChild(page);
    }
}

// While a page is open the menu fades out "TitleOnly": the credits go with it, or they would
// stand over the page's text. And the slides cross-fade over an opaque backdrop of the whole
// menu, under them: two slides at half strength must not show the world behind the menu.
TEST_F(titleMenuData, TheCreditsFadeWithTheTitleAndTheSlidesLieOnABackdrop) {
    KVTitleSceneWindow& menu = OpenMenu(false);
    RV3EntityGUIWindow* items = menu.FindChild("Items", kRV3ClassUNKN, false);
    ASSERT_TRUE(items);
    RV3EntityGUIWindow* titleOnly = items->FindChild("TitleOnly", kRV3ClassUNKN, false);
    ASSERT_TRUE(titleOnly);
    for (const char* name : {"Credits1", "Credits2"}) EXPECT_TRUE(titleOnly->FindChild(name, kRV3ClassGPLO, true)) << name;

    const RV3EntityGUIWindow* backdrop = items->FindChild("Backdrop", kRV3ClassUNKN, false);
    ASSERT_TRUE(dynamic_cast<const RV3EntityGUISprite*>(backdrop));
    EXPECT_EQ(backdrop, items->GetChildren().front().get()) << "drawn first, under the slides";
    EXPECT_FLOAT_EQ(backdrop->GetWidth(), items->GetWidth());
    EXPECT_FLOAT_EQ(backdrop->GetHeight(), items->GetHeight());
    EXPECT_EQ(backdrop->GetType(), menu.FindChild("Blackout", kRV3ClassUNKN, false)->GetType())
        << "the opaque black of the menu's own fade";
}

// The saved-game pages' details line once ran past the right edge of a 4:3 screen: every element
// of both pages lies within the menu, which is as wide as the screen.
TEST_F(titleMenuData, TheSavedGamePagesKeepTheirElementsOnTheScreen) {
    KVTitleSceneWindow& menu = OpenMenu(false);
    RV3EntityGUIWindow* items = menu.FindChild("Items", kRV3ClassUNKN, false);
    ASSERT_TRUE(items);
    FinishFade(menu);
    // The narrowest screens the game offers are 4:3.
    const float width = 4.0f / 3.0f;
    menu.SetSize(width, 1.0f);
    items->SetSize(width, 1.0f);
    for (const char* className : {"KVLoadGameScene", "KVSaveGameScene"}) {
        SCOPED_TRACE(className);
        std::unique_ptr<RV3EntityBase> made = app.Entities().CreateEntity(className, className, kRV3ClassSCNE);
        auto* page = dynamic_cast<RV3EntityGUIWindow*>(made.get());
        ASSERT_TRUE(page);
        (void)made.release();
        items->AddChild(std::unique_ptr<RV3EntityGUIWindow>(page), "", 0.0f);
        ASSERT_FLOAT_EQ(page->GetSize().x, width);
        for (const auto& child : page->GetChildren()) {
            const float right = child->GetPos().x + child->GetSize().x;
            EXPECT_LE(right, width) << child->GetName();
            EXPECT_GT(child->GetSize().x, 0.0f) << child->GetName();
        }
        items->RemoveChild(page);
    }
}

// The slides stretch over the whole menu and draw their figure in the middle half of their width;
// the list of saved games stays left of it, under the menu's links, at the narrowest and the
// widest screens.
TEST_F(titleMenuData, TheSavedGameListLeavesTheSlidesFigureAndTheLinksClear) {
    KVTitleSceneWindow& menu = OpenMenu(false);
    RV3EntityGUIWindow* items = menu.FindChild("Items", kRV3ClassUNKN, false);
    ASSERT_TRUE(items);
    FinishFade(menu);
    for (const float width : {4.0f / 3.0f, 16.0f / 9.0f}) {
        SCOPED_TRACE(width);
        menu.SetSize(width, 1.0f);
        items->SetSize(width, 1.0f);
        const RV3EntityGUIWindow* slide = items->FindChild("Lambda", kRV3ClassUNKN, false);
        ASSERT_TRUE(slide);
        const float figureLeft = slide->GetPos().x + slide->GetSize().x / 4.0f;
        RV3EntityGUIPageLayout& links = Page(menu, "Buttons");
        links.UpdateLayout();
        const float linksBottom = links.GetPos().y + links.GetScreenScale(0.0f, links.contentSize.height).y;
        for (const char* className : {"KVLoadGameScene", "KVSaveGameScene"}) {
            SCOPED_TRACE(className);
            std::unique_ptr<RV3EntityBase> made = app.Entities().CreateEntity(className, className, kRV3ClassSCNE);
            auto* page = dynamic_cast<RV3EntityGUIWindow*>(made.get());
            ASSERT_TRUE(page);
            (void)made.release();
            items->AddChild(std::unique_ptr<RV3EntityGUIWindow>(page), "", 0.0f);
            const RV3EntityGUIWindow* files = page->FindChild("Files", kRV3ClassGPLO, false);
            ASSERT_TRUE(files);
            EXPECT_LE(files->GetPos().x + files->GetSize().x, figureLeft);
            EXPECT_GE(files->GetPos().y, linksBottom);
            items->RemoveChild(page);
        }
    }
}

// The open page's link is no link and no placeholder: it shows in a colour of its own.
TEST_F(titleMenuData, TheChosenLinkShowsInAColourUnlikeTheLinksNotOffered) {
    struct Colours : RV3PageLayoutTexture::LayoutPolicy {
        using LayoutPolicy::LayoutPolicy;
        std::map<std::wstring, RV3ColourRamp> byWords;
        bool DrawGlyph(const Placed& placed) override {
            if (placed.text.data()) byWords.emplace(std::wstring(placed.text), TopStyle().colour);
            return true;
        }
    };
    SaveAt("old", 1'600'000'000);
    KVTitleSceneWindow& menu = OpenMenu(true);  // at start-up "save" is not offered
    FinishFade(menu);
    RV3EntityGUIPageLayout& buttons = Page(menu, "Buttons");
    Click(buttons, L"load");
    ASSERT_EQ(LinkNames(menu)[2], L"colour");
    ASSERT_EQ(LinkNames(menu)[3], L"placeholder-a");
    Colours colours(buttons.GetPageTexture());
    colours.Layout(false);
    ASSERT_TRUE(colours.byWords.count(L"Load game") && colours.byWords.count(L"Save game"));
    EXPECT_FALSE(colours.byWords.at(L"Load game") == colours.byWords.at(L"Save game"));
    EXPECT_FALSE(colours.byWords.at(L"Load game") == RV3ColourRamp()) << "the page's own white";
}

TEST_F(titleMenuData, TheTextsHoldEveryLinkAndValueTheCodeAnswers) {
    EXPECT_EQ(Missing(IdsOf({1240}), {L"continue", L"new", L"load", L"save", L"options", L"quit"}),
              std::vector<std::wstring>());
    EXPECT_EQ(Missing(IdsOf({1242}), {L"activate", L"delete"}), std::vector<std::wstring>());
    EXPECT_EQ(Missing(IdsOf({1305}), {L"activate", L"delete"}), std::vector<std::wstring>());
    EXPECT_EQ(Missing(IdsOf({1283}), {L"graphics", L"sound", L"gameplay", L"graphicstext", L"soundtext", L"gameplaytext",
                                      L"scenariotext"}),
              std::vector<std::wstring>());
    EXPECT_EQ(Missing(IdsOf({1265}), {L"apply", L"cancel", L"detect", L"applytext", L"canceltext", L"detecttext"}),
              std::vector<std::wstring>());

    // Every control and value of the options page, on one tab or another.
    std::vector<std::wstring> wanted = {
        L"fullscreen", L"graphicsadvanced", L"graphicsbasic", L"verbosemessages", L"showresourcechips", L"controls",
        L"resolution", L"fullscreenchecked", L"fullscreenunchecked", L"detail", L"texture", L"shader", L"shadow",
        L"water", L"grass", L"model", L"graphicsdetailwarning", L"badweiwarning", L"master", L"music", L"effects",
        L"ambient", L"gui", L"cutscene", L"sound", L"quicksaveslots", L"autosaveslots", L"autosavefreq",
        L"verbosemessageschecked", L"verbosemessagesunchecked", L"showresourcechipschecked",
        L"showresourcechipsunchecked", L"edgepan", L"mousepan", L"doubleclickdelay", L"primaryselection", L"fontsize",
        L"resupplymethod"};
    for (const wchar_t* stepped : {L"resolution", L"detail", L"texture", L"shader", L"shadow", L"water", L"grass",
                                   L"model", L"master", L"music", L"effects", L"ambient", L"gui", L"cutscene", L"sound",
                                   L"quicksaveslots", L"autosaveslots", L"autosavefreq", L"edgepan", L"mousepan",
                                   L"doubleclickdelay", L"primaryselection", L"resupplymethod", L"fontsize",
                                   L"difficulty", L"recruitment", L"foodproduction"}) {
        wanted.push_back(std::wstring(stepped) + L"prev");
        wanted.push_back(std::wstring(stepped) + L"next");
    }
    for (const std::wstring option : {L"difficulty", L"recruitment", L"foodproduction"})
        for (const wchar_t* part : {L"", L"colour", L"leftnormal", L"rightnormal", L"leftdisabled", L"rightdisabled"})
            wanted.push_back(option + part);
    EXPECT_EQ(Missing(IdsOf({1281, 1270, 1297, 1269, 1248}), wanted), std::vector<std::wstring>());
}

}  // namespace
