// The data set's encyclopedia and quest-log types: every control the windows
// look up, the highlight as the quest log's first sprite, and the home
// article and quest templates of the game's texts, which parse.

#include <gtest/gtest.h>

#include <string>
#include <typeinfo>

#include "PediaQuestFixture.h"
#include "game/dialogs/KVPediaWindow.h"
#include "game/dialogs/KVQuestWindow.h"
#include "rv3/core/RV3Language.h"
#include "rv3/core/RV3StringUtils.h"
#include "rv3/files/RV3FileReference.h"
#include "rv3/gui/RV3EntityGUIScene.h"
#include "rv3/gui/RV3EntityGUISprite.h"
#include "rv3/xml/RV3XMLElement.h"

namespace {

class PediaQuestData : public pediaquesttest::DialogTest {
protected:
    PediaQuestData() {
        app.Entities().RegisterClass(&KVPediaWindowPrototype::Instance(), "KVPediaWindow");
        app.Entities().RegisterClass(&KVQuestWindowPrototype::Instance(), "KVQuestWindow");
        for (const char* file : {"resources/data/widgets.xnt", "resources/data/questpedia.xnt"})
            app.Entities().LoadEntityFile(RV3FileReference(file, RV3MakeId("DATA")));
        // The HUD's images the dialogs share, without the game scene itself.
        LoadType("<entity><class>spritemesh</class><type>hudshade</type>"
                 "<textureparam type=\"stringlist\">TexClr, resources\\images\\gui\\hudshade.png</textureparam></entity>"
                 "<entity><class>spritemesh</class><type>hudpanel</type>"
                 "<textureparam type=\"stringlist\">TexClr, resources\\images\\gui\\hudpanel.png</textureparam></entity>"
                 "<entity><class>spritemesh</class><type>hudbutton</type>"
                 "<textureparam type=\"stringlist\">TexClr, resources\\images\\gui\\hudbutton.png</textureparam></entity>"
                 "<entity><class>guisprite</class><type>hudpanel</type>"
                 "<meshent type=\"stringlist\">spritemesh, hudpanel</meshent></entity>");
    }
};

TEST_F(PediaQuestData, TheEncyclopediaHasItsControlsAndOpensAtTheHomeArticle) {
    KVPediaWindow& window = Open<KVPediaWindow>("KVPediaWindow");
    for (const char* name : {"BackButton", "ForwardButton", "HomeButton"})
        EXPECT_NE(window.FindChild(name, kRV3ClassGBTN, true), nullptr) << name;
    const RV3XMLTree& page = Page(window, "Message").GetXML();
    ASSERT_NE(page.FindChild(L"h2", false), nullptr) << "the home article has its heading";
    EXPECT_NE(page.FindChild(L"size", true), nullptr) << "and its categories";
    // Its links' go-to arrows are the pages' shared sprites, which the alert page's data test finds.
}

TEST_F(PediaQuestData, TheQuestLogHasItsPagesItsHighlightFirstAndTemplatesThatParse) {
    KVQuestWindow& window = Open<KVQuestWindow>("KVQuestWindow");
    EXPECT_NE(window.FindChild("QuestList", kRV3ClassGPLO, true), nullptr);
    EXPECT_NE(window.FindChild("QuestDesc", kRV3ClassGPLO, true), nullptr);
    const auto* first = window.FindChildByClass(typeid(RV3EntityGUISprite), true);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first, window.FindChild("Highlight", kRV3ClassUNKN, true));
    // Its text stands on a panel of its own, the whole window's size, under everything else.
    const RV3EntityGUIWindow* background = window.FindChild("Background", kRV3ClassUNKN, false);
    ASSERT_NE(background, nullptr);
    EXPECT_EQ(background, window.GetChildren().front().get()) << "deepest, drawn first";
    EXPECT_FLOAT_EQ(background->GetWidth(), window.GetWidth());
    EXPECT_FLOAT_EQ(background->GetHeight(), window.GetHeight());
    for (uint32_t text : {1699u, 1700u, 1701u, 1702u, 4561u, 4562u, 4563u, 4564u, 4565u, 4566u}) {
        RV3XMLTree parsed;
        EXPECT_NO_THROW(RV3XMLElement::Parse(parsed, LanguageEntryText(GetLanguage(kLanguageKV).GetString(text))))
            << text;
    }
}

// The dialog manager gives both windows its row's size, narrower than their types': every
// element stays inside the window then, so that neither window's text runs out over the
// world or over the other window beside it.
TEST_F(PediaQuestData, EveryElementStaysInsideTheWindowAtTheRowsSize) {
    for (const char* typeName : {"KVPediaWindow", "KVQuestWindow"}) {
        SCOPED_TRACE(typeName);
        RV3EntityGUIWindow& window = std::string(typeName) == "KVPediaWindow"
                                         ? static_cast<RV3EntityGUIWindow&>(Open<KVPediaWindow>(typeName))
                                         : static_cast<RV3EntityGUIWindow&>(Open<KVQuestWindow>(typeName));
        window.SetSize(0.5f, 0.675f);
        if (auto* scene = dynamic_cast<RV3EntityGUIScene*>(&window)) scene->LayoutElements();
        for (const auto& child : window.GetChildren()) {
            const RV3EntityGUIWindow& element = *child;
            if (element.GetWidth() == 0.0f) continue;  // the highlight, placed when a line is chosen
            SCOPED_TRACE(element.GetName());
            EXPECT_GE(element.GetPos().x, 0.0f);
            EXPECT_GE(element.GetPos().y, 0.0f);
            EXPECT_LE(element.GetPos().x + element.GetWidth(), window.GetWidth() + 1e-5f);
            EXPECT_LE(element.GetPos().y + element.GetHeight(), window.GetHeight() + 1e-5f);
        }
        app.Root().RemoveChild(&window);
    }
}

}  // namespace
