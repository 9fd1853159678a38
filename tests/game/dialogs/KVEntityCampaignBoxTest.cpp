// The campaign chooser over a fixture list: walking into sub-lists and back,
// disabled entries, the description page, the difficulty page and its
// highlight, Start handing the scenario to the title menu, and a missing or
// empty list.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "../../rv3/files/FakeFileSystem.h"
#include "../session/KVGameTestSupport.h"
#include "EntityMarkup.h"
#include "GameDialogFixture.h"
#include "game/dialogs/KVEntityCampaignBox.h"
#include "game/scenes/KVTitleSceneWindow.h"
#include "game/session/KVSessionSound.h"
#include "rv3/entities/RV3EntityClassIds.h"
#include "rv3/files/RV3FileManager.h"
#include "rv3/win32/RV3Win32FileSystem.h"
#include "rv3/gui/RV3EntityGUISprite.h"
#include "rv3/gui/text/RV3EntityGUIPageLayout.h"

namespace {

// Notes the number of each interface sound in the order played, so a test can compare the whole
// sequence of clicks.
struct RecordingSounds : KVSessionSound {
    void PlayGUISound(int32_t sound) override { sounds.push_back(sound); }
    void Think(float) override {}
    std::vector<int32_t> sounds;
};

// A title menu that keeps the loads it is asked for.
struct RecordingTitle : KVTitleSceneWindow {
    using KVTitleSceneWindow::KVTitleSceneWindow;
    // Keeps the request and starts no load, so the title menu and the box stay alive for the
    // checks after Start.
    void BeginLoad(const LoadRequest& request) override { loads.push_back(request); }
    std::vector<LoadRequest> loads;
};
// Makes the factory produce the recording title, as app.Make is asked for that class below.
struct RecordingTitleType : KVTitleSceneWindowType {
    using KVTitleSceneWindowType::KVTitleSceneWindowType;
    std::unique_ptr<RV3EntityBase> CreateInstance() override { return std::make_unique<RecordingTitle>(this); }
};

// The first entry has no children and leads to the difficulties; the second opens two further
// levels. Its sub-list begins with a disabled entry, so that Next starts out disabled there, and
// deeper has no name, which gives an empty title. Only the first entry asks for the header.
const char kChooserList[] =
    "<campaignlist>"
    "<campaign name=\"first\"><name>TestCampaignFirst</name><desc>TestCampaignFirst::DESC</desc>"
    "  <showheader>true</showheader><numcities>3</numcities><capital>TestCampaignFirst::CAPITAL</capital>"
    "  <location>TestCampaignFirst::LOCATION</location><image>resources\\images\\gui\\boxpanel.png</image>"
    "  <factionnum>2</factionnum><campaignfile>resources\\entities\\campaigns\\first.xml</campaignfile></campaign>"
    "<campaign name=\"set\"><name>TestCampaignSet</name><desc>TestCampaignSet::DESC</desc>"
    "  <campaign name=\"closed\"><disabled>true</disabled><name>TestCampaignClosed</name></campaign>"
    "  <campaign name=\"middle\"><name>TestCampaignMiddle</name>"
    "    <campaign name=\"deep\"><name>TestCampaignDeep</name></campaign>"
    "    <campaign name=\"deeper\"/></campaign>"
    "</campaign>"
    "</campaignlist>";

class CampaignBox : public dialogtest::GameDialogTest {
protected:
    CampaignBox() {
        AddTexts({{"TestCampaignFirst", "The first war"},
                  {"TestCampaignFirst::DESC", "<p>Take <a href=\"Abdera\">Abdera</a>.</p>"},
                  {"TestCampaignFirst::CAPITAL", "<b>Abdera</b>"},
                  {"TestCampaignFirst::LOCATION", "The east"},
                  {"TestCampaignSet", "More wars"}, {"TestCampaignSet::DESC", "<p>Several.</p>"},
                  {"TestCampaignClosed", "Not yet"}, {"TestCampaignMiddle", "Middle"},
                  {"TestCampaignDeep", "Deep"}});
        // The pointer is kept before ownership moves to the file manager, so that tests can still
        // add files after the mount.
        auto fake = std::make_unique<FakeFileSystem>("fixture");
        files = fake.get();
        app.GetFileManager()->Mount(std::move(fake), 1);
        game->SetSoundDesigner(&sounds);
        app.Entities().RegisterClass(&KVEntityCampaignBoxPrototype::Instance(), "campaignbox");
        app.Entities().RegisterClass(&RV3EntityTypePrototypeOf<RecordingTitleType>::Instance(), "KVTitleSceneWindow");
        // The box is looked into through these child names: Title, Highlight, List, Desc and
        // Buttons. An empty result from the loader means that both entities were accepted.
        EXPECT_EQ(testsupport::LoadEntityMarkup(app.Entities(),
                                                "<entity><class>campaignbox</class><type>campaignbox</type>"
                                                "<size type=\"stringlist\">0.6, 0.5</size>"
                                                "<guielement><ent type=\"stringlist\">guipage, boxtitle</ent><name>Title</name>"
                                                "<pos type=\"stringlist\">0.02, 0.01, 0.5, 0.05</pos></guielement>"
                                                "<guielement><ent type=\"stringlist\">guisprite, picture</ent><name>Highlight</name>"
                                                "<pos type=\"stringlist\">0, 0, 0.1, 0.1</pos></guielement>"
                                                "<guielement><ent type=\"stringlist\">guipage, boxtext</ent><name>List</name>"
                                                "<pos type=\"stringlist\">0.04, 0.07, 0.25, 0.3</pos></guielement>"
                                                "<guielement><ent type=\"stringlist\">guipage, boxtext</ent><name>Desc</name>"
                                                "<pos type=\"stringlist\">0.31, 0.07, 0.25, 0.3</pos></guielement>"
                                                "<guielement><ent type=\"stringlist\">guipage, boxtext</ent><name>Buttons</name>"
                                                "<pos type=\"stringlist\">0.02, 0.4, 0.5, 0.06</pos></guielement>"
                                                "</entity>"
                                                "<entity><class>KVTitleSceneWindow</class><type>testtitle</type>"
                                                "<size type=\"stringlist\">1, 1</size></entity>",
                                                &app),
                  "");
        // The title is owned by the root once added; the fixture keeps a plain pointer to read the
        // recorded loads.
        auto madeTitle = app.Make<RecordingTitle>("KVTitleSceneWindow", "testtitle");
        title = madeTitle.get();
        app.Root().AddChild(std::move(madeTitle), "title", 10.0f);
    }
    // The sound recorder is a member of this fixture and is destroyed before the base class's
    // game, so the game must let go of it first.
    ~CampaignBox() override { game->SetSoundDesigner(nullptr); }

    // The list file has to be in place before the box is attached, because the box reads it while
    // setting itself up. The box becomes a child of the title menu, which is to receive the load
    // request.
    KVEntityCampaignBox& Open(const std::string& list = kChooserList) {
        files->Add(ToWide(std::string(KVEntityCampaignBox::kListFile)), list);
        auto made = app.Make<KVEntityCampaignBox>("campaignbox", "campaignbox");
        KVEntityCampaignBox& box = *made;
        title->AddChild(std::move(made), "campaignbox", 0.0f);
        return box;
    }
    static RV3EntityGUIPageLayout& Page(KVEntityCampaignBox& box, const char* name) {
        return dynamic_cast<RV3EntityGUIPageLayout&>(*box.FindChild(name, kRV3ClassGPLO, false));
    }
    // Clicks the anchor of that id in the page; an anchor the page lacks is made up.
    static void Click(KVEntityCampaignBox& box, const char* pageName, const wchar_t* id) {
        // Goes through the page's own callback, as a click on the page would. Making up an absent
        // anchor lets a test send a command the page does not offer. That anchor lives only for
        // this call, so it must not be kept.
        RV3EntityGUIPageLayout& page = Page(box, pageName);
        RV3XMLTree* anchor = page.GetXML().FindChildById(id, true);
        RV3XMLTree madeUp(L"a");
        if (!anchor) {
            madeUp.SetAttribute(L"id", new RV3XMLCData(id));
            anchor = &madeUp;
        }
        page.anchorCallback({&page, anchor});
    }
    static std::vector<std::wstring> ListTitles(KVEntityCampaignBox& box) {
        std::vector<std::wstring> titles;
        for (RV3XMLTree* link : All(Page(box, "List").GetXML(), L"a")) titles.push_back(PlainText(*link));
        return titles;
    }
    // The markup of the buttons page, as the text it was made from parses.
    bool ButtonsAre(KVEntityCampaignBox& box, const char* key) {
        // Parses the text into a nameless element below the root, the same shape the page gives
        // its content, and compares the trees. Without that extra level the two would not be equal
        // even for the same text.
        RV3XMLTree expected(L"text");
        RV3XMLTree* holder = new RV3XMLTree(L"");
        expected.AddChild(holder);
        RV3XMLElement::Parse(*holder, Text(key));
        return Page(box, "Buttons").GetXML().IsEqual(expected);
    }

    FakeFileSystem* files = nullptr;
    RecordingSounds sounds;
    RecordingTitle* title = nullptr;
};

// Page 0 is the list and page 1 the difficulties. Back from page 1 returns to the list with the
// selection kept, and only Back on the top list closes the box.
TEST_F(CampaignBox, AnEntryWithoutChildrenGoesToTheDifficultiesAndBackTwiceCloses) {
    KVEntityCampaignBox& box = Open(
        "<campaignlist><campaign name=\"only\"><name>TestCampaignDeep</name></campaign></campaignlist>");
    EXPECT_EQ(box.GetPage(), 0);
    EXPECT_EQ(box.GetTitleText(), Text("CampaignBoxCampaignTitle"));
    EXPECT_TRUE(ButtonsAre(box, "CampaignBoxCancelNext"));
    Click(box, "Buttons", L"next");
    EXPECT_EQ(box.GetPage(), 1);
    EXPECT_EQ(box.GetTitleText(), Text("CampaignBoxDifficultyTitle"));
    EXPECT_TRUE(ButtonsAre(box, "CampaignBoxBackStart"));
    EXPECT_EQ(PlainText(Page(box, "Desc").GetXML()), Text("CampaignBoxDifficultyDesc"));
    Click(box, "Buttons", L"back");
    EXPECT_EQ(box.GetPage(), 0);
    EXPECT_EQ(box.GetSelectedIndex(), 0u);
    EXPECT_FALSE(box.IsClosing());
    Click(box, "Buttons", L"back");
    EXPECT_TRUE(box.IsClosing());
    // One sound for each of the three clicks: 1 for Next, then 0 for each Back.
    EXPECT_EQ(sounds.sounds, (std::vector<int32_t>{1, 0, 0}));
}

TEST_F(CampaignBox, SubListsOpenInPlaceAndBackSelectsTheEntryThatWasLeft) {
    KVEntityCampaignBox& box = Open();
    EXPECT_EQ(ListTitles(box), (std::vector<std::wstring>{L"The first war", L"More wars"}));
    // Selects the second entry, the one with children. Next then replaces the list but stays on
    // page 0, since the difficulties come only after an entry without children.
    Click(box, "List", L"1");
    Click(box, "Buttons", L"next");
    EXPECT_EQ(box.GetPage(), 0);
    EXPECT_EQ(ListTitles(box), (std::vector<std::wstring>{L"Not yet", L"Middle"}));
    // The first entry of a newly opened list is selected. Here it is disabled, so Next is too,
    // until the second entry is chosen.
    EXPECT_TRUE(ButtonsAre(box, "CampaignBoxCancelNextDisabled")) << "its first entry is disabled";
    Click(box, "List", L"1");
    EXPECT_TRUE(ButtonsAre(box, "CampaignBoxBackNext"));
    Click(box, "Buttons", L"next");
    EXPECT_EQ(ListTitles(box), (std::vector<std::wstring>{L"Deep", L""}));
    Click(box, "Buttons", L"back");
    EXPECT_EQ(ListTitles(box), (std::vector<std::wstring>{L"Not yet", L"Middle"}));
    // Going back must select the entry whose sub-list was left, here Middle at index 1, and not
    // fall back to the first one.
    EXPECT_EQ(box.GetSelectedIndex(), 1u) << "found by its name";
    Click(box, "Buttons", L"back");
    EXPECT_EQ(box.GetSelectedIndex(), 1u);
    // The second Back has climbed to the top of the tree. Both steps only moved up a level, so the
    // box must still be open.
    EXPECT_EQ(box.GetCurrentList(), &box.GetCampaignTree());
    EXPECT_FALSE(box.IsClosing());
}

TEST_F(CampaignBox, ADisabledEntryIsGreyAndCannotBeEnteredEvenThroughANextAnchor) {
    KVEntityCampaignBox& box = Open();
    Click(box, "List", L"1");
    Click(box, "Buttons", L"next");
    const std::vector<RV3XMLTree*> links = All(Page(box, "List").GetXML(), L"a");
    ASSERT_EQ(links.size(), 2u);
    // A disabled entry has the same grey for both states, so it does not react to the mouse, while
    // the enabled one has its own colour.
    EXPECT_EQ(Attribute(*links[0], L"up"), L"#666");
    EXPECT_EQ(Attribute(*links[0], L"over"), L"#666");
    EXPECT_EQ(Attribute(*links[1], L"up"), L"#fa0");
    const KVCampaignEntry* list = box.GetCurrentList();
    // The disabled first entry is selected. Click makes up the Next anchor if the page has none,
    // so the box itself has to refuse, not just the button text.
    Click(box, "Buttons", L"next");  // a buttons text that still offered it
    EXPECT_EQ(box.GetCurrentList(), list);
    EXPECT_EQ(box.GetPage(), 0);
}

TEST_F(CampaignBox, AHeaderEntryShowsTitleFactsPictureThenTheDescriptionWithoutLinks) {
    KVEntityCampaignBox& box = Open();
    app.Root().Think(16.0f);  // the picture's sprite is drawn in the page
    const RV3XMLTree& desc = Page(box, "Desc").GetXML();
    std::vector<std::wstring> order;
    // The nameless last element holds the parsed description. Before it come the title, the facts
    // and the picture.
    for (const RV3XMLElement* child : desc.GetChildren()) order.push_back(child->AsTree()->GetName());
    EXPECT_EQ(order, (std::vector<std::wstring>{L"h3", L"p", L"p", L""}));
    const std::vector<RV3XMLTree*> facts = All(desc, L"i");
    ASSERT_EQ(facts.size(), 2u);
    // The capital's text contains bold markup, which PlainText drops, leaving the number of cities
    // and the name in brackets.
    EXPECT_EQ(PlainText(*facts[0]), L"Cities: 3 (Abdera)");
    EXPECT_EQ(PlainText(*facts[1]), L"Location: The east");
    const std::vector<RV3XMLTree*> images = All(desc, L"img");
    ASSERT_EQ(images.size(), 1u);
    // The picture is referred to by the type name kept in the entry, not by the file path written
    // in the list.
    EXPECT_EQ(ToUTF8(Attribute(*images[0], L"src")), box.GetCampaignTree().children.front().pictureType);
    EXPECT_TRUE(All(desc, L"a").empty()) << "the description's link keeps its text only";
    EXPECT_EQ(PlainText(*desc.GetChildren().back()), L"Take Abdera.");

    Click(box, "List", L"1");
    const RV3XMLTree& plain = Page(box, "Desc").GetXML();
    ASSERT_EQ(plain.GetChildren().size(), 1u) << "without the header flag only the description";
    EXPECT_EQ(PlainText(plain), L"Several.");
}

TEST_F(CampaignBox, TheHighlightFollowsTheDifficultyAndStartHandsTheScenarioToTheTitleMenu) {
    KVEntityCampaignBox& box = Open();
    auto* highlight = dynamic_cast<RV3EntityGUISprite*>(box.FindChild("Highlight", kRV3ClassUNKN, false));
    ASSERT_NE(highlight, nullptr);
    RV3EntityGUIPageLayout& list = Page(box, "List");
    app.Root().Think(16.0f);  // the page lays the list out
    app.Root().Think(16.0f);  // and the highlight follows on the next frame
    EXPECT_TRUE(highlight->IsVisible());
    // The highlight extends 0.00625 beyond the anchor at the top and at the bottom, which is why
    // its height is 0.0125 more. An anchor from 0.10 to 0.12 gives a top of 0.09375 and a height
    // of 0.0325, ending at 0.12625.
    EXPECT_FLOAT_EQ(highlight->GetPos().y, list.GetAnchorRect(L"0").top - 0.00625f) << "the selected entry";
    Click(box, "Buttons", L"next");
    ASSERT_EQ(box.GetPage(), 1);
    // The list page now holds the difficulties, so it again takes one frame for the layout and one
    // for the highlight.
    app.Root().Think(16.0f);
    app.Root().Think(16.0f);
    const RV3VRect normal = list.GetAnchorRect(L"normal");
    // Makes sure the anchor was really laid out, as an empty rectangle would make the position
    // checks below meaningless.
    ASSERT_GT(normal.bottom, normal.top);
    EXPECT_TRUE(highlight->IsVisible());
    EXPECT_FLOAT_EQ(highlight->GetPos().y, normal.top - 0.00625f);
    EXPECT_FLOAT_EQ(highlight->GetHeight(), normal.bottom - normal.top + 0.0125f);
    EXPECT_FLOAT_EQ(highlight->GetPos().x, list.GetPos().x - 0.025f);

    Click(box, "List", L"expert");
    // Called directly so that the new position can be checked without waiting for a frame.
    box.UpdateHighlight();
    EXPECT_FLOAT_EQ(highlight->GetPos().y, list.GetAnchorRect(L"expert").top - 0.00625f);
    Click(box, "List", L"nowhere");
    box.UpdateHighlight();
    EXPECT_FALSE(highlight->IsVisible()) << "an anchor the page does not show";
    // Chooses a real difficulty again, because the unknown one is still selected and Start would
    // use it.
    Click(box, "List", L"expert");

    // The same id that opened the difficulties starts the game on page 1.
    Click(box, "Buttons", L"next");
    ASSERT_EQ(title->loads.size(), 1u);
    EXPECT_EQ(title->loads[0].fileName, L"resources\\entities\\campaigns\\first.xml");
    EXPECT_TRUE(title->loads[0].isPath);
    // Expert is difficulty 2. The player faction checked next is also 2, but that comes from
    // factionnum in the list.
    EXPECT_EQ(title->loads[0].difficulty, 2);
    EXPECT_EQ(game->GetPlayerFactionIndex(), 2);
    EXPECT_EQ(game->GetScenarioName(), L"The first war");
    EXPECT_TRUE(box.IsClosing());
}

TEST_F(CampaignBox, AMissingOrEmptyListRaises) {
    // Initialises a box that has no parent, so the error reaches the test directly and the box is
    // destroyed as the lambda is left.
    auto open = [&] {
        auto made = app.Make<KVEntityCampaignBox>("campaignbox", "campaignbox");
        made->Init();
    };
    // The data set's list stands behind the fixture's: a campaign file the game does not have.
    app.GetFileManager()->Unmount(RV3MakeId("DATA"));
    EXPECT_EQ(kvtest::RaisedBy(open), "Campaign list file not found.");
    // Mounted again before the remaining cases, which put their own list in front of the one from
    // the data.
    app.GetFileManager()->Mount(std::make_unique<RV3Win32FileSystem>(ToWide(KESTRION_BUILD_DATA_DIR)), RV3MakeId("DATA"));
    // An empty list, markup that breaks off and a wrong root element all end in the same message.
    // The last one does contain a campaign, so the root's name must be checked and not just the
    // presence of entries.
    for (const char* list : {"<campaignlist/>", "<campaignlist><campaign", "<other><campaign name=\"a\"/></other>"}) {
        files->Add(ToWide(std::string(KVEntityCampaignBox::kListFile)), list);
        EXPECT_EQ(kvtest::RaisedBy(open), "Error opening scenario box. No scenarios found.") << list;
    }
}

}  // namespace
