// The difficulty chooser: the pictures the choice shows, OK loading the
// campaign scenario before the difficulty is set and the callback runs, a
// failed load changing nothing, and Cancel.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "EntityMarkup.h"
#include "GameDialogFixture.h"
#include "game/dialogs/KVEntityDifficultyMessageBox.h"
#include "platform/fs/FileSystem.h"
#include "rv3/entities/RV3EntityClassIds.h"
#include "rv3/gui/text/RV3EntityGUIPageLayout.h"

namespace {

// The process's files, with the campaign scenario answered from a file the test wrote.
class CampaignFileOverlay final : public plat::fs::FileSystem {
public:
    // The inner file system is held by reference and must outlive the overlay. The tests pass the
    // one that is current before the overlay is installed, so a forwarded call goes to the earlier
    // file system and not back into the overlay.
    CampaignFileOverlay(plat::fs::FileSystem& inner, std::string scenario) : m_inner(inner), m_scenario(std::move(scenario)) {}

    // The four calls that look up or open a single path go through Map. Those that change files or
    // folders, and List, pass their paths on as given, so the redirected name has no effect there.
    std::string Resolve(const std::string& path) override { return m_inner.Resolve(Map(path)); }
    std::optional<plat::fs::FileInfo> Stat(const std::string& path) override { return m_inner.Stat(Map(path)); }
    std::FILE* Open(const std::string& path, const char* mode) override { return m_inner.Open(Map(path), mode); }
    std::unique_ptr<std::streambuf> OpenRead(const std::string& path) override { return m_inner.OpenRead(Map(path)); }
    bool MakeFolder(const std::string& path, plat::fs::FolderError* error) override { return m_inner.MakeFolder(path, error); }
    bool Move(const std::string& from, const std::string& to) override { return m_inner.Move(from, to); }
    bool Copy(const std::string& from, const std::string& to) override { return m_inner.Copy(from, to); }
    bool RemoveFolder(const std::string& path) override { return m_inner.RemoveFolder(path); }
    bool RemoveFile(const std::string& path) override { return m_inner.RemoveFile(path); }
    bool RemoveLink(const std::string& path) override { return m_inner.RemoveLink(path); }
    bool MoveToTrash(const std::string& path) override { return m_inner.MoveToTrash(path); }
    std::vector<plat::fs::DirEntry> List(const std::string& pattern) override { return m_inner.List(pattern); }
    std::optional<std::string> FindKnownFolder(plat::fs::KnownFolder which, plat::fs::FolderError* error) override {
        return m_inner.FindKnownFolder(which, error);
    }

private:
    // The comparison is exact. "Resources/campaign.fi" becomes the test's own file, while any
    // other spelling of it, such as a lower-case "resources", reaches the inner file system
    // unchanged.
    std::string Map(const std::string& path) const { return path == "Resources/campaign.fi" ? m_scenario : path; }

    plat::fs::FileSystem& m_inner;
    std::string           m_scenario;
};

class DifficultyBox : public dialogtest::GameDialogTest {
protected:
    // The prototype is registered under the name that the markup gives in its class element. The
    // three element names, Title, Message and Buttons, are the ones Page looks up, so a renamed
    // element breaks the helpers below.
    DifficultyBox() {
        app.Entities().RegisterClass(&KVEntityDifficultyMessageBoxPrototype::Instance(), "difficultymessagebox");
        EXPECT_EQ(testsupport::LoadEntityMarkup(app.Entities(),
                                                "<entity><class>difficultymessagebox</class><type>difficultymessagebox</type>"
                                                "<size type=\"stringlist\">0.5, 0.3</size>"
                                                "<guielement><ent type=\"stringlist\">guipage, boxtitle</ent><name>Title</name>"
                                                "<pos type=\"stringlist\">0.02, 0.01, 0.4, 0.05</pos></guielement>"
                                                "<guielement><ent type=\"stringlist\">guipage, boxtext</ent><name>Message</name>"
                                                "<pos type=\"stringlist\">0.02, 0.07, 0.46, 0.15</pos></guielement>"
                                                "<guielement><ent type=\"stringlist\">guipage, boxtext</ent><name>Buttons</name>"
                                                "<pos type=\"stringlist\">0.02, 0.24, 0.46, 0.05</pos></guielement>"
                                                "</entity>",
                                                &app),
                  "");
        // An output stream does not create folders, so this one has to exist before a test writes
        // campaign.fi into it.
        std::filesystem::create_directories(folder);
        // Casual differs both from the box's own first choice, normal, and from the expert choice
        // the tests click. A difficulty set by mistake therefore shows up in the tests that expect
        // no change.
        game->SetDifficulty(KVGame::Difficulty::Casual);
    }
    // The whole folder goes after each test, so a scenario written by one test cannot be read by
    // the next.
    ~DifficultyBox() override { std::filesystem::remove_all(folder); }

    KVEntityDifficultyMessageBox& Open() {
        auto made = app.Make<KVEntityDifficultyMessageBox>("difficultymessagebox", "difficultymessagebox");
        KVEntityDifficultyMessageBox& box = *made;
        // The callback copies the difficulty and the scenario name at the moment it runs. That
        // lets a test prove what was already in place by then, which a look at the game afterwards
        // could not.
        box.SetCompletionCallback([this] {
            completions.push_back(game->GetDifficulty());
            scenarioAtCompletion = game->GetScenarioFile();
        });
        // Ownership moves to the root here. The reference stays good because moving the pointer
        // does not move the box, but it must not be used once the box has closed.
        app.Root().AddChild(std::move(made), "difficulty", 10.0f);
        return box;
    }
    // The name must be that of an element in the fixture's markup. The cast is to a reference, so
    // an element of another class throws instead of giving null.
    static RV3EntityGUIPageLayout& Page(KVEntityDifficultyMessageBox& box, const char* name) {
        return dynamic_cast<RV3EntityGUIPageLayout&>(*box.FindChild(name, kRV3ClassGPLO, false));
    }
    // Calls the page's anchor callback directly with the link found by id, so no mouse position or
    // layout is involved. The assertion leaves this helper only; the calling test carries on after
    // a missing id.
    static void Click(KVEntityDifficultyMessageBox& box, const char* pageName, const wchar_t* id) {
        RV3EntityGUIPageLayout& page = Page(box, pageName);
        RV3XMLTree* anchor = page.GetXML().FindChildById(id, true);
        ASSERT_NE(anchor, nullptr) << ToUTF8(id);
        page.anchorCallback({&page, anchor});
    }
    // The element name of each picture, in the order casual, normal, expert (checked, unchecked).
    static std::vector<std::wstring> Pictures(KVEntityDifficultyMessageBox& box) {
        std::vector<std::wstring> names;
        for (const wchar_t* id : {L"casualchecked", L"casualunchecked", L"normalchecked", L"normalunchecked",
                                  L"expertchecked", L"expertunchecked"}) {
            const RV3XMLTree* picture = Page(box, "Message").GetXML().FindChildById(id, true);
            // A picture that is not found yields a name that matches neither expected one, so the
            // comparison fails with a readable list.
            names.push_back(picture ? picture->GetName() : L"<missing>");
        }
        return names;
    }

    const std::filesystem::path     folder = std::filesystem::path(KESTRION_TEST_HOME) / "difficulty-box";
    std::vector<KVGame::Difficulty> completions;
    std::wstring                    scenarioAtCompletion;
};

// A hidden picture keeps its id and is still found by it; what tells it from a shown one is the
// name of its element.
const std::wstring kShown = L"img", kHidden = L"img-placeholder";

TEST_F(DifficultyBox, ShowsTheCheckedPictureOfTheChoiceOnly) {
    KVEntityDifficultyMessageBox& box = Open();
    // The choice is an index: 0 casual, 1 normal, 2 expert. The box starts at normal, so each pair
    // below has one shown picture, and normal's is the checked one.
    EXPECT_EQ(box.GetSelectedDifficulty(), 1);
    EXPECT_EQ(box.GetTitleText(), Text("DifficultyMsgBoxTitle"));
    EXPECT_EQ(Pictures(box), (std::vector<std::wstring>{kHidden, kShown, kShown, kHidden, kHidden, kShown}));
    Click(box, "Message", L"expert");
    EXPECT_EQ(Pictures(box), (std::vector<std::wstring>{kHidden, kShown, kHidden, kShown, kShown, kHidden}));
    RV3XMLTree stranger(L"a");
    stranger.SetAttribute(L"id", new RV3XMLCData(L"legendary"));
    // Click could not deliver this link, since it searches the page for the id. An id that is no
    // difficulty must leave the choice at 2.
    Page(box, "Message").anchorCallback({&Page(box, "Message"), &stranger});
    EXPECT_EQ(box.GetSelectedDifficulty(), 2);
}

TEST_F(DifficultyBox, OkLoadsTheScenarioThenSetsTheDifficultyAndRunsTheCallback) {
    std::ofstream(folder / "campaign.fi") << "<scenario/>";
    CampaignFileOverlay files(plat::fs::Current(), (folder / "campaign.fi").string());
    // Declared after the overlay it installs and therefore destroyed before it, also when the test
    // ends early.
    plat::fs::ScopedCurrent overlay(files);
    KVEntityDifficultyMessageBox& box = Open();
    Click(box, "Message", L"expert");
    Click(box, "Buttons", L"ok");
    // Comparing the whole vector also proves that the callback ran exactly once.
    EXPECT_EQ(completions, std::vector<KVGame::Difficulty>{KVGame::Difficulty::Expert});
    // The game keeps the name it asked for and not the path of the temporary file, so the
    // redirection stays invisible to it.
    EXPECT_EQ(scenarioAtCompletion, KVEntityDifficultyMessageBox::kCampaignFile) << "loaded before the callback";
    // The box is looked up after a Think of the root, so the reference is not used from here on.
    app.Root().Think(16.0f);
    EXPECT_EQ(app.Root().FindChild("difficulty", kRV3ClassUNKN, false), nullptr) << "answered boxes close";
}

TEST_F(DifficultyBox, AScenarioThatDoesNotLoadChangesNothing) {
    // The tag is never closed, so the file exists and opens but cannot be parsed.
    std::ofstream(folder / "campaign.fi") << "<scenario";
    CampaignFileOverlay files(plat::fs::Current(), (folder / "campaign.fi").string());
    plat::fs::ScopedCurrent overlay(files);
    KVEntityDifficultyMessageBox& box = Open();
    // Picking expert first matters: had the failed load still set the difficulty, it would no
    // longer be the Casual of the fixture.
    Click(box, "Message", L"expert");
    Click(box, "Buttons", L"ok");
    EXPECT_TRUE(completions.empty());
    EXPECT_EQ(game->GetDifficulty(), KVGame::Difficulty::Casual);
}

TEST_F(DifficultyBox, CancelChangesNothing) {
    KVEntityDifficultyMessageBox& box = Open();
    Click(box, "Message", L"expert");
    Click(box, "Buttons", L"cancel");
    // No Think of the root has run since the click, so the box can still be asked for its result.
    EXPECT_EQ(box.GetResult(), MsgBox::kCancel);
    EXPECT_TRUE(completions.empty());
    EXPECT_EQ(game->GetDifficulty(), KVGame::Difficulty::Casual);
    // No overlay is installed here because cancelling must not load a scenario at all.
    EXPECT_TRUE(game->GetScenarioFile().empty());
}

}  // namespace
