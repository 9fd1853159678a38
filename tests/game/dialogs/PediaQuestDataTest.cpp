// The data set's encyclopedia and quest-log types: every control the windows
// look up, the highlight as the quest log's first sprite, and the home
// article and quest templates of the game's texts, which parse.

#include <gtest/gtest.h>

#include <typeinfo>

#include "PediaQuestFixture.h"
#include "game/dialogs/KVPediaWindow.h"
#include "game/dialogs/KVQuestWindow.h"
#include "rv3/core/RV3Language.h"
#include "rv3/core/RV3StringUtils.h"
#include "rv3/files/RV3FileReference.h"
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
    for (uint32_t text : {1699u, 1700u, 1701u, 1702u, 4561u, 4562u, 4563u, 4564u, 4565u, 4566u}) {
        RV3XMLTree parsed;
        EXPECT_NO_THROW(RV3XMLElement::Parse(parsed, LanguageEntryText(GetLanguage(kLanguageKV).GetString(text))))
            << text;
    }
}

}  // namespace
