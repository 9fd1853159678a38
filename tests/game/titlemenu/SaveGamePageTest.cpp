// The save page: the new-game link and the name box, saving over a saved
// game, and the errors of saving.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "FailingFileSystem.h"
#include "TitleMenuTestSupport.h"
#include "game/session/KVGameText.h"
#include "platform/fs/FileSystem.h"
#include "rv3/gui/RV3EntityGUIInput.h"

namespace {

using titlemenutest::TitleMenuTest;

// Saves games through the save page opened during play, and checks the files on disk as well as
// the boxes and fades that follow. There are two ways to a save: the new-game link opens a name
// box, which asks before it replaces a file, while the activate link writes over the selected game
// at once. Success closes the page and fades the menu out; an error leaves the page open with a
// message. Where a box hangs matters to the checks: questions and notices about a name open on the
// name box, errors of saving on the page.
class savePage : public TitleMenuTest {
protected:
    KVSaveGameScene& Open() { return OpenPage<KVSaveGameScene>(OpenMenu(false), L"save"); }
    // Clicks the new-game link and answers the name box that opens.
    RV3EntityGUIInputBox& NameBox(KVSaveGameScene& page) {
        // The new-game link is picked by its "newgame" attribute, while the saved games in the
        // same list are picked by "filename".
        Click(Page(page, "Files"), L"true", L"newgame");
        auto* box = dynamic_cast<RV3EntityGUIInputBox*>(page.FindChildByClass(typeid(RV3EntityGUIInputBox), false));
        // The function returns a reference and so has no null to give; the exception fails the one
        // test that asked for the box.
        if (!box) throw std::runtime_error("no name box");
        return *box;
    }
    static void Type(RV3EntityGUIInputBox& box, const std::wstring& text) {
        // Sent character by character as from a keyboard, so the box's filter sees each one with
        // the text already kept before it.
        for (wchar_t c : text) box.GetInputElement()->OnChar(c);
    }
    // The boxes opened on the window itself (not on its boxes).
    static std::vector<RV3EntityGUIMessageBox*> OwnBoxes(RV3EntityGUIWindow& window) {
        std::vector<RV3EntityGUIMessageBox*> boxes;
        // Boxes on their way out are still children until their fade ends, and a name box is
        // itself a kind of message box; both are skipped, so the counts mean open questions and
        // notices only.
        for (const auto& child : window.GetChildren())
            if (auto* box = dynamic_cast<RV3EntityGUIMessageBox*>(child.get()); box && !box->IsClosing())
                if (!dynamic_cast<RV3EntityGUIInputBox*>(box)) boxes.push_back(box);
        return boxes;
    }
    bool MenuFading() { return FindMenu() && FindMenu()->GetFadeState() == KVTitleSceneWindow::MenuOut; }
};

TEST_F(savePage, TheListStartsWithTheNewGameLink) {
    SaveAt("older", 1'600'000'000);
    // Stamped 100 seconds after "older", so it must come first: the list runs from the newest to
    // the oldest, whatever the order of saving.
    SaveAt("newer", 1'600'000'100);
    KVSaveGameScene& page = Open();
    EXPECT_EQ(ListEntries(page), std::vector<std::wstring>({KVGameText(1244), L"br", L"newer", L"br", L"older"}));

    Click(Page(page, "Files"), L"newer", L"filename");
    Click(Page(page, "Activate"), L"delete");
    Answer(*OwnBoxes(page).at(0), L"yes");
    EXPECT_EQ(ListEntries(page), std::vector<std::wstring>({KVGameText(1244), L"br", L"older"}))
        << "the new-game link stays on top after a deletion";
}

TEST_F(savePage, TheNameBoxTakesOnlyWhatANameMayHold) {
    KVSaveGameScene& page = Open();
    // A dash, an underscore or a space is dropped only at the start of a name: "-x" keeps "x", but
    // "a-b_c" stays whole. A slash is dropped anywhere.
    const struct {
        std::wstring typed;
        std::wstring kept;
    } cases[] = {
        {L"-x", L"x"}, {L"_x", L"x"}, {L" x", L"x"},
        {L"Autumn 2 of 3", L"Autumn 2 of 3"},
        {L"a/b", L"ab"}, {L"/", L""}, {L"a-b_c", L"a-b_c"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(ToUTF8(c.typed));
        RV3EntityGUIInputBox& box = NameBox(page);
        EXPECT_EQ(box.GetFlags().flags, KVSaveGameScene::kNameBoxFlags);
        Type(box, c.typed);
        EXPECT_EQ(box.GetInputElement()->GetText(), c.kept);
        // Taken away so that the next pass finds its own new box and not this one with its text;
        // the reference must not be used after this.
        page.RemoveChild(&box);
    }
}

TEST_F(savePage, AnEmptyNameIsRefusedAndTheBoxStays) {
    KVSaveGameScene& page = Open();
    RV3EntityGUIInputBox& box = NameBox(page);
    Answer(box, L"ok");
    std::vector<RV3EntityGUIMessageBox*> notices = OwnBoxes(box);
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices[0]->GetMessage(), KVGameText(1306));
    EXPECT_FALSE(box.IsClosing());
    EXPECT_FALSE(page.IsPageClosing());
}

TEST_F(savePage, AnExistingNameAsksFirstNoReturnsToTheBoxYesSavesOverIt) {
    SaveAt("taken", 1'600'000'000);
    const std::string before = ReadBytes(SavePath("taken"));
    // Changes something the saved game records, so that saving over the file must give bytes
    // unlike those read above.
    app.game->SetDifficulty(KVGame::Difficulty::Expert);
    KVSaveGameScene& page = Open();
    RV3EntityGUIInputBox& box = NameBox(page);
    Type(box, L"taken");
    Answer(box, L"ok");
    std::vector<RV3EntityGUIMessageBox*> questions = OwnBoxes(box);
    ASSERT_EQ(questions.size(), 1u);
    EXPECT_EQ(questions[0]->GetMessage(), KVGameText(1307));
    Answer(*questions[0], L"no");
    Frame();
    EXPECT_TRUE(OwnBoxes(box).empty());
    EXPECT_FALSE(box.IsClosing()) << "back to the name box";
    EXPECT_EQ(ReadBytes(SavePath("taken")), before);

    // The box has kept the typed name through the refusal, so confirming again leads to the same
    // question.
    Answer(box, L"ok");
    Answer(*OwnBoxes(box).at(0), L"yes");
    EXPECT_NE(ReadBytes(SavePath("taken")), before);
    EXPECT_TRUE(MenuFading());
    for (int i = 0; i < 200 && MenuOpen(); ++i) Frame();
    EXPECT_FALSE(MenuOpen());
}

TEST_F(savePage, ANewNameSavesAndTheMenuFadesAway) {
    KVSaveGameScene& page = Open();
    RV3EntityGUIInputBox& box = NameBox(page);
    Type(box, L"Fresh start");
    Answer(box, L"ok");
    EXPECT_TRUE(std::filesystem::exists(SavePath("Fresh start")));
    EXPECT_TRUE(MenuFading());
    EXPECT_TRUE(page.IsPageClosing());
}

TEST_F(savePage, ActivateSavesOverTheSelectedGameWithoutAQuestion) {
    SaveAt("slot", 1'600'000'000);
    KVSaveGameScene& page = Open();
    Click(Page(page, "Files"), L"slot", L"filename");
    // Overwritten after the page has listed and selected the game, so the entry is still there to
    // activate. If the save did not write, these bytes would remain.
    WriteBytes(SavePath("slot"), "stand-in");
    Click(Page(page, "Activate"), L"activate");
    EXPECT_TRUE(OwnBoxes(page).empty());
    EXPECT_EQ(ReadBytes(SavePath("slot")).substr(0, 4), "RGMH") << "saved again over the stand-in bytes";
    EXPECT_TRUE(MenuFading());
}

TEST_F(savePage, ASaveErrorShowsItsMessageCaptionedFromTheBoxAndPlainFromTheList) {
    SaveAt("slot", 1'600'000'000);
    KVSaveGameScene& page = Open();
    FailingFileSystem failing(plat::fs::Current());
    // Installed only after the page is open, so that listing the games works as usual and just the
    // creation of the save file fails.
    plat::fs::FileSystem* previous = plat::fs::SetCurrent(&failing);
    failing.Fail(FailingFileSystem::Failure::Create);

    Click(Page(page, "Files"), L"slot", L"filename");
    Click(Page(page, "Activate"), L"activate");
    std::vector<RV3EntityGUIMessageBox*> errors = OwnBoxes(page);
    ASSERT_EQ(errors.size(), 1u);
    // Searching backwards from position 0 can match only at the start, so this tests the beginning
    // of the message and leaves the rest of it open.
    EXPECT_EQ(errors[0]->GetMessage().rfind(L"<p  align='left'>Could not open saved game file", 0), 0u)
        << ToUTF8(errors[0]->GetMessage());
    EXPECT_TRUE(errors[0]->GetTitleText().empty());
    EXPECT_FALSE(page.IsPageClosing());
    // Removed so that the count below sees only the error of the second attempt.
    page.RemoveChild(errors[0]);

    RV3EntityGUIInputBox& box = NameBox(page);
    Type(box, L"nowhere");
    Answer(box, L"ok");
    // The error is looked for on the page, not on the name box: the box is closing and would take
    // its children with it.
    errors = OwnBoxes(page);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0]->GetMessage().rfind(L"<p align='left'>Could not open saved game file", 0), 0u)
        << ToUTF8(errors[0]->GetMessage());
    EXPECT_EQ(errors[0]->GetTitleText(), L"Error");
    EXPECT_TRUE(box.IsClosing()) << "the name box goes";
    EXPECT_FALSE(MenuFading());
    plat::fs::SetCurrent(previous);
}

}  // namespace
