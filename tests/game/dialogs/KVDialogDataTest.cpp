// The data set's diplomacy window, campaign chooser and difficulty chooser:
// their types hold the elements the windows use, the pictures the diplomacy
// page names exist, and the campaign list reads with its texts, levels and
// scenario files.

#include <gtest/gtest.h>

#include <filesystem>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "GameDialogFixture.h"
#include "game/dialogs/KVDiplomacyWindow.h"
#include "game/dialogs/KVEntityCampaignBox.h"
#include "game/dialogs/KVEntityDifficultyMessageBox.h"
#include "rv3/entities/RV3EntityClassIds.h"
#include "rv3/entities/RV3EntityManager.h"
#include "rv3/files/RV3FileReference.h"
#include "rv3/gui/RV3EntityGUISprite.h"
#include "rv3/gui/RV3EntityGUISpriteType.h"
#include "rv3/gui/text/RV3EntityGUIPageLayout.h"

namespace {

// A test here opens one window from the data set's own definitions and then checks it against
// types looked up in the same entity manager. A failure therefore points either at the markup or
// at a name the window code expects from it.
class DataSetDialogs : public dialogtest::GameDialogTest {
protected:
    DataSetDialogs() {
        app.Entities().RegisterClass(&KVEntityDiplomacyWindowPrototype::Instance(), "diplomacywindow");
        app.Entities().RegisterClass(&KVEntityCampaignBoxPrototype::Instance(), "campaignbox");
        app.Entities().RegisterClass(&KVEntityDifficultyMessageBoxPrototype::Instance(), "difficultymessagebox");
        // The classes are registered before these files are loaded, so that a class name met while
        // reading a file already has its prototype.
        for (const char* file :
             {"resources/data/widgets.xnt", "resources/data/diplomacywindow.xnt", "resources/data/campaignbox.xnt"})
            app.Entities().LoadEntityFile(RV3FileReference(file, RV3MakeId("DATA")));
    }
    // The one string serves as class name, type name and child name. The reference is taken before
    // the pointer is moved into the root; moving a unique_ptr doesn't move the object, so the
    // reference stays good for as long as the root keeps the child.
    template <class Window>
    Window& Open(const char* className) {
        auto made = app.Make<Window>(className, className);
        EXPECT_NE(made, nullptr) << className;
        Window& window = *made;
        app.Root().AddChild(std::move(made), className, 10.0f);
        return window;
    }
    // The lookup goes by class id as well as by name, so an element called "Factions" that is no
    // page layout doesn't count as the page.
    static bool HasPage(const RV3EntityGUIWindow& window, const char* name) {
        return window.FindChild(name, kRV3ClassGPLO, false) != nullptr;
    }
};

TEST_F(DataSetDialogs, TheDiplomacyWindowHasItsPageAndEveryPictureItNames) {
    KVEntityDiplomacyWindow& window = Open<KVEntityDiplomacyWindow>("diplomacywindow");
    EXPECT_TRUE(HasPage(window, "Factions"));
    EXPECT_EQ(window.GetTitleText(), Text("Diplomacy_Window::TITLE"));
    std::vector<std::string> pictures = {"diplomacyhostile", "diplomacytruce", "diplomacyalliance",
                                         "diplomacyexpandbtn", "diplomacyexpandbtnlit", "diplomacyhidebtn",
                                         "diplomacyhidebtnlit", "pedia_Goldcoin.png"};
    // With k from 0 to 7 this adds sixteen names, the last being "diplomacyintimidationbar7". With
    // the eight fixed names above and the nine button names below, 33 pictures are looked up.
    for (int k = 0; k < 8; ++k) {
        pictures.push_back("diplomacyhostilitybar" + std::to_string(k));
        pictures.push_back("diplomacyintimidationbar" + std::to_string(k));
    }
    for (const char* button : {"truce", "alliance", "hostile"})
        for (const char* state : {"", "lit", "disabled"})
            pictures.push_back(std::string("diplomacy") + button + "btn" + state);
    // The check is an EXPECT, so one missing picture doesn't hide the next: a single run names all
    // that are absent.
    for (const std::string& picture : pictures) {
        RV3EntityBaseType* type = app.Entities().FindEntityType("guisprite", picture, kRV3ClassGSPR);
        EXPECT_NE(type, nullptr) << picture;
    }
}

// A faction's line tabs to 8, 11 and 15 hundredths of the page's width for the hostility bar, the
// intimidation bar and the name; each picture is as tall as the line's face (its ascent less its
// descent, under 1.2 em for the game's faces) and as wide as its aspect makes it. A picture wider
// than the room to the next stop covers what follows: lying bars hid the second bar and the name.
TEST_F(DataSetDialogs, EachPictureOfAFactionsLineFitsBeforeTheNextStop) {
    KVEntityDiplomacyWindow& window = Open<KVEntityDiplomacyWindow>("diplomacywindow");
    // The cast gives null both for a missing page and for an element of another type, so the
    // assertion below covers the two cases before the page is used.
    auto* page = dynamic_cast<RV3EntityGUIPageLayout*>(window.FindChild("Factions", kRV3ClassGPLO, false));
    ASSERT_NE(page, nullptr);
    window.Think(16.0f);  // sets the page's em size from its type
    const float em = 1.25f * page->GetEmSize();
    // An em of zero would make the face height zero, and then every picture would pass as fitting.
    // The assertion keeps the comparison below meaningful.
    ASSERT_GT(em, 0.0f);
    const float faceHeight = 1.2f * em;
    const struct {
        const char* picture;
        // The room is the distance between neighbouring stops: 8 for a picture at the line's
        // start, 11 - 8 = 3 for the hostility bar and 15 - 11 = 4 for the intimidation bar.
        float       room;  // hundredths of the page's width to the next stop
    } cases[] = {
        {"diplomacyhostile", 8.0f},         {"diplomacytruce", 8.0f},
        {"diplomacyalliance", 8.0f},        {"diplomacyhostilitybar0", 3.0f},
        {"diplomacyhostilitybar7", 3.0f},   {"diplomacyintimidationbar0", 4.0f},
        {"diplomacyintimidationbar7", 4.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.picture);
        const auto* sprite = dynamic_cast<const RV3EntityGUISpriteType*>(
            app.Entities().FindEntityType("guisprite", c.picture, kRV3ClassGSPR));
        ASSERT_NE(sprite, nullptr);
        // On a page 1.0 wide the hostility bar has 0.03 of room. With an em of 0.02 the face is
        // 0.024 high, so the bar's aspect must stay below 0.03 / 0.024 = 1.25. An upright bar
        // passes and the same bar lying on its side would not.
        EXPECT_LT(sprite->GetAspect() * faceHeight, c.room / 100.0f * page->GetWidth());
    }
}

TEST_F(DataSetDialogs, TheCampaignListOffersThreeLevelsADisabledEntryAndScenariosThatExist) {
    KVEntityCampaignBox& box = Open<KVEntityCampaignBox>("campaignbox");
    for (const char* page : {"List", "Desc", "Buttons"}) EXPECT_TRUE(HasPage(box, page)) << page;
    EXPECT_EQ(box.FindChildByClass(typeid(RV3EntityGUISprite), true), box.FindChild("Highlight", kRV3ClassUNKN, false))
        << "the first sprite is the one the chooser moves over the selection";
    const KVCampaignEntry& tree = box.GetCampaignTree();
    // This has to be an ASSERT, because front, back and the step to the second child below need
    // the children to be there.
    ASSERT_EQ(tree.children.size(), 3u) << "the header, the scenarios and the tutorial";
    const KVCampaignEntry& header = tree.children.front();
    EXPECT_TRUE(header.showHeader);
    EXPECT_FALSE(header.pictureType.empty());
    const KVCampaignEntry& tutorial = tree.children.back();
    EXPECT_TRUE(tutorial.children.empty() && !tutorial.disabled) << "the tutorial is played as it is";
    const KVCampaignEntry& scenarios = *std::next(tree.children.begin());
    ASSERT_EQ(scenarios.children.size(), 2u);
    EXPECT_TRUE(scenarios.children.back().disabled);
    ASSERT_EQ(scenarios.children.front().children.size(), 3u)
        << "a third level: the ridge, the raid by sea and Kyme against Teos, which the computer plays alone";

    // Every entry names its texts and every playable one a scenario of the data set.
    std::vector<const KVCampaignEntry*> pending = {&tree};
    int playable = 0;
    while (!pending.empty()) {
        const KVCampaignEntry* entry = pending.back();
        pending.pop_back();
        for (const KVCampaignEntry& child : entry->children) {
            EXPECT_NE(child.title, nullptr) << ToUTF8(child.name);
            EXPECT_NE(child.description, nullptr) << ToUTF8(child.name);
            // An entry is playable when it has no children and isn't disabled. That leaves out the
            // scenarios entry and its first child, which are groups, and the disabled entry. The
            // header, the three third-level scenarios and the tutorial remain, which gives the
            // five expected below.
            if (child.children.empty() && !child.disabled) {
                ++playable;
                std::string path = ToUTF8(child.campaignFile);
                // The campaign file may be written with backslashes, which are not separators on
                // every platform. Turning them into slashes lets the path be joined to the data
                // directory anywhere.
                std::replace(path.begin(), path.end(), '\\', '/');
                EXPECT_TRUE(std::filesystem::exists(std::filesystem::path(KESTRION_BUILD_DATA_DIR) / path)) << path;
            }
            pending.push_back(&child);
        }
    }
    EXPECT_EQ(playable, 5) << "the demo campaign, its ridge scenario, the raid by sea, Kyme against Teos and the tutorial";
}

TEST_F(DataSetDialogs, TheDifficultyTextCarriesEveryChoiceAndPicture) {
    KVEntityDifficultyMessageBox& box = Open<KVEntityDifficultyMessageBox>("difficultymessagebox");
    const RV3XMLTree& message =
        dynamic_cast<RV3EntityGUIPageLayout&>(*box.FindChild("Message", kRV3ClassGPLO, false)).GetXML();
    // Three difficulties with three ids apiece: the choice itself and its checked and unchecked
    // pictures. A missing id is reported by name.
    for (const wchar_t* id : {L"casual", L"normal", L"expert", L"casualchecked", L"casualunchecked", L"normalchecked",
                              L"normalunchecked", L"expertchecked", L"expertunchecked"})
        EXPECT_NE(message.FindChildById(id, true), nullptr) << ToUTF8(id);
    for (const char* key : {"CampaignBoxCancelNext", "CampaignBoxBackNext", "CampaignBoxBackStart",
                            "CampaignBoxCancelNextDisabled"}) {
        RV3XMLTree buttons;
        RV3XMLElement::Parse(buttons, Text(key));
        EXPECT_NE(buttons.FindChildById(L"back", true), nullptr) << key;
        // Both sides are booleans, so the line checks presence and absence alike: "next" must be
        // found in the first three button rows and must not be found in the disabled one, while
        // "back" is required in all four.
        EXPECT_EQ(buttons.FindChildById(L"next", true) != nullptr, std::string(key) != "CampaignBoxCancelNextDisabled")
            << key;
    }
    RV3XMLTree difficulties;
    RV3XMLElement::Parse(difficulties, Text("CampaignBoxDifficultyList"));
    for (const wchar_t* id : {L"casual", L"normal", L"expert"})
        EXPECT_NE(difficulties.FindChildById(id, true), nullptr) << ToUTF8(id);
}

}  // namespace
