// The load page: the list of saved games, the thumbnail and details of the
// one clicked, handing its load to the menu, deleting, and the saved games
// that are not what they should be.

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "TitleMenuTestSupport.h"
#include "game/quests/KVQuestManager.h"
#include "platform/gfx9/ImageBgra.h"
#include "platform/gfx9/PngWriter.h"
#include "rv3/3d/shader/RV3ShaderParam.h"
#include "rv3/entities/RV3EntityClassIds.h"
#include "rv3/gui/RV3EntityGUISprite.h"
#include "rv3/resources/RV3MemoryTextureResource.h"
#include "rv3/script/RV3ScriptManager.h"
#include "rv3/xml/RV3XMLCData.h"
#include "rv3/xml/RV3XMLTree.h"

namespace {

using titlemenutest::TitleMenuTest;

// Counts the loads: the game marks its quests changed once per load, and the menu once more.
struct CountingQuests : KVQuestManager {
    std::unique_ptr<RV3XMLTree> BuildCriticalTaskList() override { return nullptr; }
    void NotifyDiscoverSubTasks(const std::string&) override {}
    void PostDiscoveredMessage(KVQuestObjective&, KVQuestTask*) override {}
    void PostCompleteMessage(KVQuestObjective&, KVQuestTask*) override {}
    void RebuildTracker() override {}
    void UpdateTrackerFrame(float) override {}
    void NotifyCreateRelationSubTasks(KVEntityFaction::FactionRelation&) override {}
    void FindSubTask(const std::wstring&, KVQuestObjective*&, KVQuestTask*&, KVQuestSubTask*&) override {}
    // Clears both results, so a caller reads null for "no such task" and not whatever its pointers
    // held before.
    void FindTask(const std::wstring&, KVQuestObjective*& objective, KVQuestTask*& task) override {
        objective = nullptr;
        task = nullptr;
    }
    void MarkChanged() override { ++changes; }
    int changes = 0;
};

// The tests give their pictures different sizes, so the width and height after decoding tell which
// picture a texture holds.
std::vector<uint8_t> Png(uint32_t width, uint32_t height) {
    gfx9::ImageBgra image(width, height);
    return gfx9::WritePng(image, true);
}

// Writes the children and not the tree's own element, so the expected text in a test starts at the
// first paragraph, without a wrapper around it.
std::wstring Markup(const RV3XMLTree& tree) {
    std::stringbuf out;
    for (RV3XMLElement* child : tree.GetChildren()) child->WriteText(out);
    return ToWide(out.str());
}

// Drives the page the way a player would: Open goes through the menu's own load link, and Select
// clicks a name in the Files list. Header builds a saved game's header in memory, for tests that
// need a level name or thumbnail that the running game would not write.
class loadPage : public TitleMenuTest {
protected:
    KVLoadGameScene& Open() { return OpenPage<KVLoadGameScene>(OpenMenu(false), L"load"); }
    KVTitleSceneWindow& Menu() { return *FindMenu(); }
    void Select(KVLoadGameScene& page, const std::wstring& name) { Click(Page(page, "Files"), name, L"filename"); }
    // The thumbnail is taken by value and moved into the header; an empty vector makes a header
    // without a picture.
    RV3SavedGame Header(const std::wstring& saveName, const std::wstring& levelName, std::vector<uint8_t> thumbnail) {
        RV3SavedGame header;
        header.gameName = L"Kestrion";
        header.saveName = saveName;
        header.levelName = levelName;
        header.thumbnail = std::move(thumbnail);
        return header;
    }
};

TEST_F(loadPage, ListsTheSavedGamesNewestFirstOnePerLine) {
    // The saves are written neither in time order nor in its reverse, and the expected order is
    // not the alphabetical one either (middle, newest, oldest). Only sorting by time gives newest,
    // middle, oldest.
    SaveAt("middle", 1'600'000'100);
    SaveAt("oldest", 1'600'000'000);
    SaveAt("newest", 1'600'000'200);
    WriteBytes(app.SavesFolder() + "/notes.txt", "not a saved game");
    KVLoadGameScene& page = Open();
    // The line breaks stand between the names, with none after the last, and notes.txt is left
    // out.
    EXPECT_EQ(ListEntries(page), std::vector<std::wstring>({L"newest", L"br", L"middle", L"br", L"oldest"}));
    EXPECT_EQ(Page(page, "Files").GetPageTexture().GetXML().GetName(), L"p");
    EXPECT_FALSE(Shown(page, "Screenshot"));
    EXPECT_FALSE(Shown(page, "Details"));
    EXPECT_FALSE(Shown(page, "Activate"));
}

// Saves killed mid-write leave hidden temporaries of any name (99999999 is past any process id the
// system hands out); whichever writes or lists the saves folder next removes them, but never a
// running writer's (process 1 runs) nor a file named otherwise.
TEST_F(loadPage, WritingOrListingTheSavesRemovesWhatKilledSavesOfEveryNameLeft) {
    const std::string folder = app.SavesFolder() + "/";
    const std::vector<std::string> stale = {".first.KestrionSaveGame.99999999-0.tmp",
                                            ".second.KestrionSaveGame.99999999-3.tmp"};
    // Three reasons to stay: the first belongs to a running process, the second is hidden but
    // lacks the save pattern, and the third is a finished save's name without the leading dot.
    const std::vector<std::string> kept = {".first.KestrionSaveGame.1-0.tmp", ".notes.tmp", "kept.KestrionSaveGame"};
    const auto leave = [&](const std::vector<std::string>& names) {
        for (const std::string& name : names) WriteBytes(folder + name, "half a save");
    };
    const auto expectSwept = [&](const char* by) {
        for (const std::string& name : stale) EXPECT_FALSE(std::filesystem::exists(folder + name)) << by << name;
        for (const std::string& name : kept) EXPECT_TRUE(std::filesystem::exists(folder + name)) << by << name;
    };
    leave(stale);
    leave(kept);
    SaveAt("third", 1'600'000'000);
    expectSwept("a save of another name: ");

    // The save above has already removed the stale files, so they are put back to show that
    // listing alone removes them too.
    leave(stale);
    KVLoadGameScene& page = Open();
    expectSwept("the load page's list: ");
    // The kept save comes first because it was written just now, while the other carries the older
    // time given to SaveAt. Its contents are no real save, yet the list still shows its name.
    EXPECT_EQ(ListEntries(page), std::vector<std::wstring>({L"kept", L"br", L"third"}));
}

TEST_F(loadPage, ASelectedSaveShowsItsThumbnailAndItsDetails) {
    // The game's thumbnail is a picture of its scene.
    RV3EntityGUISceneType sceneType(&app, nullptr);
    RV3EntityGUIScene scene(&sceneType);
    // The game needs a scene while it saves in order to have something to picture. The scene is a
    // local of this test, so the game is made to let go of it right after the save.
    app.game->SetGameScene(&scene);
    SaveAt("autumn", 1'600'000'000);
    app.game->SetGameScene(nullptr);
    // The line feed in the level name must come out as a br element in the details, as the markup
    // below expects.
    WriteHeaderOnly("twolines", Header(L"Two lines", L"Corvane\nafter 1 h 2 min", Png(16, 8)));
    KVLoadGameScene& page = Open();

    Select(page, L"autumn");
    EXPECT_TRUE(Shown(page, "Screenshot"));
    EXPECT_TRUE(Shown(page, "Activate"));
    ASSERT_TRUE(page.GetThumbnail());
    // Cache decodes the picture, so it has to succeed before the width and height mean anything.
    ASSERT_EQ(page.GetThumbnail()->Cache(), 1);
    EXPECT_EQ(page.GetThumbnail()->GetImageWidth(), 256u) << "the game's thumbnail of the null screen";
    EXPECT_EQ(page.GetThumbnail()->GetImageHeight(), 256u);
    // The sprite draws with its element's parameters (a sprite's mesh keeps no parameters of its own).
    auto* screenshot = dynamic_cast<RV3EntityGUISprite*>(page.FindChild("Screenshot", kRV3ClassUNKN, true));
    ASSERT_TRUE(screenshot);
    RV3TextureResource* bound = nullptr;
    // Compares the pointer in the sprite's parameters with the page's thumbnail: the sprite must
    // show that very resource, not merely one of equal size.
    ASSERT_EQ(GetShaderTextureParam("TexClr", bound, screenshot->GetExtraShaderParams()), 1);
    EXPECT_EQ(bound, page.GetThumbnail());

    Select(page, L"twolines");
    EXPECT_TRUE(Shown(page, "Details"));
    EXPECT_EQ(Markup(Page(page, "Details").GetXML()),
              L"<p id='name'>Two lines</p><p id='level'>Corvane<br/>after 1 h 2 min</p>");
    EXPECT_EQ(page.GetSelectedName(), L"twolines");
}

TEST_F(loadPage, APlainSaveShowsNoThumbnailNorDetailsAndStillLoads) {
    // The difficulty serves as a marker: saved as Expert, then changed to Casual, so finding
    // Expert at the end can come only from the loaded file.
    app.game->SetDifficulty(KVGame::Difficulty::Expert);
    app.game->SaveGame(L"plain", true, false);
    app.game->SetDifficulty(KVGame::Difficulty::Casual);
    KVLoadGameScene& page = Open();
    Select(page, L"plain");
    EXPECT_FALSE(Shown(page, "Screenshot"));
    EXPECT_FALSE(Shown(page, "Details"));
    EXPECT_TRUE(Shown(page, "Activate"));
    Click(Page(page, "Activate"), L"activate");
    // The load runs over several frames behind a fade. The limit of 300 makes a menu that never
    // closes fail the check below and not hang the test.
    for (int i = 0; i < 300 && MenuOpen(); ++i) Frame();
    EXPECT_FALSE(MenuOpen());
    EXPECT_EQ(app.game->GetDifficulty(), KVGame::Difficulty::Expert);
}

TEST_F(loadPage, ActivateTwiceStartsOneLoad) {
    SaveAt("once", 1'600'000'000);
    auto quests = std::make_unique<CountingQuests>();
    // The reference is taken before the pointer is moved into the game, which owns the object from
    // then on, so the count can still be read at the end.
    CountingQuests& counted = *quests;
    app.game->SetQuestManager(std::move(quests));
    KVLoadGameScene& page = Open();
    Select(page, L"once");
    RV3EntityGUIPageLayout& activate = Page(page, "Activate");
    // Tries each way to disturb a load that has been asked for: a second click before any frame
    // has run, then, during the fade to black, a third click, another file selection and Back.
    // None may start a second load or keep the menu open.
    Click(activate, L"activate");
    Click(activate, L"activate");
    Frame();
    EXPECT_EQ(Menu().GetFadeState(), KVTitleSceneWindow::ToBlack);
    Click(activate, L"activate");
    Select(page, L"once");
    Click(Page(page, "Back"), L"back");
    for (int i = 0; i < 300 && MenuOpen(); ++i) Frame();
    EXPECT_FALSE(MenuOpen());
    EXPECT_EQ(counted.changes, 2) << "one load: the game's mark and the menu's";
}

TEST_F(loadPage, DeleteAsksWithTheNameThenRemovesTheFileAndRebuildsTheList) {
    SaveAt("keep", 1'600'000'000);
    SaveAt("drop", 1'600'000'100);
    KVLoadGameScene& page = Open();
    // The selected save is the newer one, so it heads the list, and the other must be left
    // untouched by the deletion.
    Select(page, L"drop");
    Click(Page(page, "Activate"), L"delete");
    std::vector<RV3EntityGUIMessageBox*> boxes = Boxes(page);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0]->GetMessage().find(L"drop"), std::wstring::npos) << ToUTF8(boxes[0]->GetMessage());
    EXPECT_EQ(boxes[0]->GetFlags().flags, 108);
    Answer(*boxes[0], L"yes");
    EXPECT_FALSE(std::filesystem::exists(SavePath("drop")));
    EXPECT_TRUE(std::filesystem::exists(SavePath("keep")));
    // The rebuilt list has a single name and no line break. The deleted save was the selected one,
    // so its picture, details and buttons must be hidden as well.
    EXPECT_EQ(ListEntries(page), std::vector<std::wstring>({L"keep"}));
    EXPECT_FALSE(Shown(page, "Screenshot"));
    EXPECT_FALSE(Shown(page, "Details"));
    EXPECT_FALSE(Shown(page, "Activate"));
}

TEST_F(loadPage, ADamagedHeaderShowsTheEnginesMessageAndRaisesNothing) {
    RV3SavedGame good = Header(L"Broken", L"Level", Png(4, 4));
    std::ostringstream bytes;
    // A valid header is written first and one byte of it changed, so the version is the only thing
    // wrong with the file.
    good.WriteHeader(bytes);
    std::string damaged = bytes.str();
    damaged[4] = 9;  // a header version the reader does not accept
    WriteBytes(SavePath("broken"), damaged);
    KVLoadGameScene& page = Open();
    EXPECT_NO_THROW(Select(page, L"broken"));
    std::vector<RV3EntityGUIMessageBox*> boxes = Boxes(page);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0]->GetFlags().flags, 97);
    // rfind with position 0 can match only at the very start, so this checks that the message
    // begins with the paragraph tag. The two spaces in the tag are part of the expected text.
    EXPECT_EQ(boxes[0]->GetMessage().rfind(L"<p  align='left'>", 0), 0u) << ToUTF8(boxes[0]->GetMessage());
    // Selecting a save that cannot be read neither removes it from the list nor shows details for
    // it.
    EXPECT_EQ(ListEntries(page), std::vector<std::wstring>({L"broken"}));
    EXPECT_FALSE(Shown(page, "Details"));
}

TEST_F(loadPage, EachThumbnailDecodesItsOwnBytesAfterTheHeaderMovesOnAndTheDeviceResets) {
    WriteHeaderOnly("wide", Header(L"Wide", L"", Png(16, 8)));
    WriteHeaderOnly("tall", Header(L"Tall", L"", Png(4, 32)));
    app.game->SaveGame(L"plain", true, false);
    KVLoadGameScene& page = Open();
    Select(page, L"wide");
    RV3MemoryTextureResource* wide = page.GetThumbnail();
    ASSERT_TRUE(wide);
    ASSERT_EQ(wide->Cache(), 1);
    EXPECT_EQ(wide->GetImageWidth(), 16u);

    Select(page, L"tall");
    // The plain save has no picture, but selecting it moves the page's header on. The page still
    // holds the tall thumbnail afterwards, which is what the next lines fetch.
    Select(page, L"plain");
    RV3MemoryTextureResource* tall = page.GetThumbnail();
    ASSERT_TRUE(tall);
    EXPECT_NE(tall, wide);
    // The header no longer holds the tall picture's bytes; the reset decodes it again.
    page.OnLostDevice();
    // The reset has to drop the decoded texture first; otherwise the Cache below could succeed
    // without decoding anything.
    EXPECT_FALSE(tall->IsCached());
    ASSERT_EQ(tall->Cache(), 1);
    EXPECT_EQ(tall->GetImageWidth(), 4u);
    EXPECT_EQ(tall->GetImageHeight(), 32u);
}

TEST_F(loadPage, AMemoryTextureKeepsTheBytesItCopied) {
    RV3MemoryTextureResource texture;
    texture.SetPool(gfx9::D3DPOOL_MANAGED);
    {
        std::vector<uint8_t> bytes = Png(8, 2);
        texture.SetImageCopy(bytes);
        // The source is zeroed and then destroyed at the end of the block, so the texture can
        // decode an 8 by 2 picture only from a copy of its own.
        bytes.assign(bytes.size(), 0);
    }
    ASSERT_EQ(texture.Cache(), 1);
    EXPECT_EQ(texture.GetImageWidth(), 8u);
    texture.Release();
}

TEST_F(loadPage, ALevelNamesLinkShowsItsTextAndRunsNoScript) {
    // The level name comes from a file and may hold markup. Here it carries a link that would run
    // a script if its attributes reached the details page.
    WriteHeaderOnly("planted", Header(L"Planted", L"<a script=\"quit\" scriptfile=\"x.txt\">x</a>", {}));
    KVLoadGameScene& page = Open();
    Select(page, L"planted");
    RV3EntityGUIPageLayout& details = Page(page, "Details");
    // The link element and its text stay, while both script attributes must be gone.
    RV3XMLTree* link = details.GetPageTexture().GetXML().FindChild(L"a", true);
    ASSERT_TRUE(link);
    EXPECT_EQ(TextOf(*link), L"x");
    EXPECT_EQ(link->FindAttribute(L"script"), nullptr);
    EXPECT_EQ(link->FindAttribute(L"scriptfile"), nullptr);
    // Delivers the click straight to the game's handler, then lets the script manager think twice,
    // so that a script started or queued by the click would have had its turn before the quit flag
    // is read.
    app.game->OnAnchorClicked({&details, link});
    app.GetScriptManager().Think(16.0f, 16.0f);
    app.GetScriptManager().Think(16.0f, 16.0f);
    EXPECT_FALSE(app.GetQuit());
}

TEST_F(loadPage, BackBringsTheMenuBackAndIgnoresLaterClicks) {
    SaveAt("one", 1'600'000'000);
    KVLoadGameScene& page = Open();
    Click(Page(page, "Back"), L"back");
    EXPECT_TRUE(page.IsPageClosing());
    // The page still exists while it closes and can receive clicks, but this one must not select
    // the save or bring up its buttons.
    Select(page, L"one");
    EXPECT_FALSE(Shown(page, "Activate")) << "a file click while closing does nothing";
    // The third entry of the menu is a live link here because a saved game exists. The next test
    // expects the opposite at the same index.
    EXPECT_EQ(LinkNames(Menu())[2], L"a");
}

// A saves folder that cannot be made (a file stands where it should be) is no
// crash: the menu opens with no saved game to load or continue, and the save
// page tells why in a box with a title, its list holding only the new game.
TEST_F(loadPage, ASavesFolderThatCannotBeMadeIsToldAndTheMenuGoesOn) {
    const std::string folder = app.SavesFolder();
    // The folder has to go first, because a file cannot be written where a directory stands.
    std::filesystem::remove_all(folder);
    WriteBytes(folder, "a file where the saved games should go");
    // Puts the folder back from a destructor, since a failed ASSERT returns from the test at once
    // and would skip any clean-up written at its end. The file must be removed before the
    // directory can be made.
    struct Restore {
        std::string folder;
        ~Restore() {
            std::filesystem::remove(folder);
            std::filesystem::create_directories(folder);
        }
    } restore{folder};

    // Held as a pointer because the assignment happens inside the macro's own block, and a
    // reference declared there could not be used after it.
    KVTitleSceneWindow* menu = nullptr;
    ASSERT_NO_THROW(menu = &OpenMenu(false));
    FinishFade(*menu);
    EXPECT_NE(LinkNames(*menu)[2], L"a") << "nothing to load";
    KVSaveGameScene* page = nullptr;
    ASSERT_NO_THROW(page = &OpenPage<KVSaveGameScene>(*menu, L"save"));
    EXPECT_EQ(ListEntries(*page).size(), 2u) << "the new game's link and its line break";
    std::vector<RV3EntityGUIMessageBox*> boxes = Boxes(*page);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0]->GetMessage().find(L"Could not create the folder: "), std::wstring::npos)
        << ToUTF8(boxes[0]->GetMessage());
    // The message must name the folder in square brackets, so the player learns which path is
    // blocked.
    EXPECT_NE(boxes[0]->GetMessage().find(ToWide("[" + folder + "]")), std::wstring::npos)
        << ToUTF8(boxes[0]->GetMessage());
    EXPECT_EQ(boxes[0]->GetTitleText(), L"Saved games");
    Answer(*boxes[0], L"ok");
    Click(Page(*page, "Back"), L"back");
    // Runs 120 frames after leaving the save page, so trouble that shows up only later, while the
    // menu returns, would also be caught.
    EXPECT_NO_THROW(Frames(120));
    EXPECT_TRUE(MenuOpen());
}

}  // namespace
