/*
 * Runs the script commands that open, close, focus, animate and fill windows, and checks the
 * window tree, the console and the raised errors afterwards. Most tests queue a line with Run and
 * let Frame drive the scripts and windows, because a dialog or a closing window needs several
 * frames to finish. Where the exact result or exception of one command matters, the test creates
 * that command and executes it directly instead. Answers to dialogs are read back from the echo
 * lines that the script prints in the branch it took.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "BoxTestSupport.h"
#include "rv3/core/RV3Exception.h"
#include "rv3/entities/RV3EntityClassIds.h"
#include "rv3/gui/RV3EntityGUIButton.h"
#include "rv3/gui/RV3EntityGUIMessageBox.h"
#include "rv3/gui/RV3EntityGUIScene.h"
#include "rv3/gui/text/RV3EntityGUIPageLayout.h"
#include "rv3/script/RV3ScriptCommandAddWindow.h"
#include "rv3/xml/RV3XMLCData.h"
#include "rv3/xml/RV3XMLTree.h"

using testing::Contains;
using testing::ElementsAre;

namespace {

// The engine's game base with an in-game scene a test can give it.
class SceneGame : public RV3Game {
public:
    using RV3Game::RV3Game;
    // A null scene, the initial state, stands for a game that has no scene to host a box.
    RV3EntityGUIScene* GetGameScene() override { return scene; }
    RV3EntityGUIScene* scene = nullptr;
};

// The text of every character-data node of the page's markup, in document order.
std::wstring MarkupText(RV3EntityGUIPageLayout& page) {
    std::wstring text;
    // The walker visits tags as well; AsCData gives null for those, so what remains is the text a
    // reader would see, with entities already resolved.
    RV3XMLElement::TreeWalker walker(page.GetPageTexture().GetXML());
    for (; !walker.IsDone(); walker.Next())
        if (RV3XMLCData* data = walker.Current()->AsCData()) text += data->GetString().Get();
    return text;
}

class windowcmd : public boxtest::BoxTest {
protected:
    RV3EntityGUIMessageBox* OpenBox() {
        // The search covers the whole tree, so it finds the box under the root or under a scene;
        // with no box open the result is null.
        return dynamic_cast<RV3EntityGUIMessageBox*>(app.Root().FindChild("messagebox", kRV3ClassMSBX, true));
    }
    RV3EntityGUIPageLayout& Page(RV3EntityGUIWindow& window, const char* name) {
        // The page has to exist, since the result of FindChild is dereferenced; a window of
        // another kind makes the reference cast throw.
        return dynamic_cast<RV3EntityGUIPageLayout&>(*window.FindChild(name, kRV3ClassGPLO, true));
    }
    // Activates the link of the box's Buttons page with that id.
    void Answer(RV3EntityGUIMessageBox& box, const wchar_t* id) {
        RV3EntityGUIPageLayout& buttons = Page(box, "Buttons");
        // Hands the box the event that a click on the link would cause, without going through the
        // mouse or the page layout.
        box.OnAnchor({&buttons, buttons.GetXML().FindChildById(id, true)});
    }
    // The message the command of the line raises when it runs, or "(none)".
    std::wstring RaisedBy(const std::wstring& line) {
        // Executing the command outside the script manager's frame lets its exception arrive here.
        // Creation is inside the try as well, so errors in parsing the line are caught too.
        RV3Script script(&Scripts(), L"direct");
        try {
            Scripts().CreateCommand(line)->Execute(0.0f, 0.0f, &script);
        } catch (const RV3Exception& error) {
            return error.WideMessage();
        }
        return L"(none)";
    }
    std::vector<std::wstring> Echoes() {
        std::vector<std::wstring> echoes;
        // Each echo comes out with the prefix "scriptman: ", and the tests start their own texts
        // with "said ". Together that is 16 characters, which are cut off so that the answer alone
        // remains.
        for (const std::wstring& line : ConsoleLines())
            if (line.rfind(L"scriptman: said ", 0) == 0) echoes.push_back(line.substr(16));
        return echoes;
    }
    std::vector<std::string> RootChildNames() {
        // The names come in child order, from the back to the front.
        std::vector<std::string> names;
        for (const auto& child : app.Root().GetChildren()) names.push_back(child->GetName());
        return names;
    }
};

// Three separate ifs rather than one chain, so a dialog that left two answers would echo twice and
// fail the check.
const wchar_t* const kBranches = L"; if Yes; echo 'said yes'; endif; if No; echo 'said no'; endif; if Close; echo 'said close'; endif";

TEST_F(windowcmd, ADialogAnsweredThroughItsNoLinkLeavesNoSoOnlyIfNoRuns) {
    Run(std::wstring(L"dialog Yes|No 'Save?'") + kBranches);
    // The box opens when the script runs, not when the line is queued, so one frame has to pass
    // before it can be found.
    Frame();
    RV3EntityGUIMessageBox* box = OpenBox();
    ASSERT_TRUE(box) << "with no game scene the box opens under the root window";
    EXPECT_EQ(box->GetParent(), &app.Root());
    Answer(*box, L"no");
    Frame();  // the command closes the answered box; the root removes it
    EXPECT_EQ(OpenBox(), nullptr);
    // The branches after the dialog run one frame later, once the box is gone.
    Frame();
    EXPECT_THAT(Echoes(), ElementsAre(L"no"));
    // The script has reached its end and was taken off the list, so the dialog does not hold it
    // any longer.
    EXPECT_TRUE(Scripts().GetScripts().Empty());
}

TEST_F(windowcmd, ADialogClosedByItsCloseButtonLeavesClose) {
    Run(std::wstring(L"dialog OK|Close 'Done'") + kBranches);
    Frame();
    RV3EntityGUIMessageBox* box = OpenBox();
    ASSERT_TRUE(box && box->GetCloseButton());
    // Naming Close among the choices is what shows the button in the corner of the box.
    EXPECT_TRUE(box->GetCloseButton()->IsVisible());
    box->GetCloseButton()->Click();
    for (int i = 0; i < 3; ++i) Frame();
    EXPECT_THAT(Echoes(), ElementsAre(L"close"));
}

TEST_F(windowcmd, ABoxDestroyedWithItsHostSceneEndsTheDialogWithNoAnswer) {
    auto game = std::make_unique<SceneGame>(&app);
    // The unique_ptr is given away next, so the reference keeps the game reachable for setting its
    // scene.
    SceneGame& sceneGame = *game;
    app.AdoptGame(std::move(game));
    sceneGame.scene = app.Root().OpenScene(RV3EntityTypeKey{"guiscene", "story"});
    ASSERT_TRUE(sceneGame.scene);
    Run(L"dialog Yes|No 'Leave?'; if Yes; echo 'said yes'; else; echo 'said nothing'; endif");
    Frame();
    RV3EntityGUIMessageBox* box = OpenBox();
    ASSERT_TRUE(box);
    EXPECT_EQ(box->GetParent(), sceneGame.scene) << "the game's scene hosts the box";
    // The scene goes with its children and fires no closed event for the box.
    RV3EntityGUIScene* scene = sceneGame.scene;
    // Cleared before the scene is destroyed, or the game would hand out a dangling pointer in the
    // next frame.
    sceneGame.scene = nullptr;
    app.Root().RemoveChild(scene);
    Frame();
    // The else branch shows two things: the dialog set no answer, and it let the script go on
    // although its box vanished without an event.
    EXPECT_THAT(Echoes(), ElementsAre(L"nothing"));
}

TEST_F(windowcmd, ALiteralMessageShowsAsTextAndAStringEntryKeepsItsMarkup) {
    // The literal holds a tag, a bare ampersand and a link with a quoted id, each of which would
    // mean something if it were taken as markup.
    Run(L"dialog OK 'Use <b> & <a id=\"yes\">'");
    Frame();
    RV3EntityGUIMessageBox* box = OpenBox();
    ASSERT_TRUE(box);
    RV3EntityGUIPageLayout& message = Page(*box, "Message");
    EXPECT_EQ(MarkupText(message), L"Use <b> & <a id=\"yes\">");
    EXPECT_EQ(message.GetXML().FindChildById(L"yes", true), nullptr) << "no link was injected";
    // The first box has to be gone before the second dialog, or OpenBox could return the old one.
    box->Close();
    Frame();
    Frame();

    Run(L"dialog OK string:MessageBoxButtons");
    Frame();
    box = OpenBox();
    ASSERT_TRUE(box);
    // This text comes from the string table, so its link is real and can be found by id.
    EXPECT_NE(Page(*box, "Message").GetXML().FindChildById(L"yes", true), nullptr);
}

TEST_F(windowcmd, FailuresRaiseTheirTextsBeforeAnythingChanges) {
    // Each line fails for one missing thing: a window, a type, a page or a string. The marker
    // "(language)" stands for a case where the exception's type is checked and not its text.
    const struct {
        const wchar_t* line;
        std::wstring   message;
    } cases[] = {
        {L"addwindow filler nowhere", L"No window found named 'nowhere'"},
        {L"addwindow nosuchtype", L"No window entity found with type 'nosuchtype'"},
        {L"showwindow nowhere false", L"No window found named 'nowhere'"},
        {L"windowanimationplay nowhere", L"No window found named 'nowhere'"},
        {L"settext nowhere MessageBoxButtons", L"No guipage found named 'nowhere'."},
        {L"dialog OK string:HACK::HACK 'string:NoSuchName'", L"(language)"},
        {L"dialog OK string:LangSuffix", L"Could not find string named 'LangSuffix'."},
    };
    for (const auto& entry : cases) {
        if (entry.message == L"(language)") {
            // Both strings on that line are bad, so the type of the exception tells which one was
            // looked up first.
            RV3Script script(&Scripts(), L"direct");
            EXPECT_THROW(Scripts().CreateCommand(entry.line)->Execute(0.0f, 0.0f, &script), RV3LanguageException)
                << "the title's error comes first";
        } else {
            EXPECT_EQ(RaisedBy(entry.line), entry.message) << ToUTF8(entry.line);
        }
    }
    EXPECT_TRUE(RootChildNames().empty()) << "no window or box was left behind";

    // Without a game the command raises an engine text even though the message itself is fine.
    app.AdoptGame(nullptr);
    EXPECT_EQ(RaisedBy(L"dialog OK 'Hi'"), boxtest::EngineString(48));
    EXPECT_TRUE(RootChildNames().empty());
}

TEST_F(windowcmd, AddWindowTakesItsSwitchAnywhereAndFocusesTheParent) {
    for (const wchar_t* line : {L"addwindow -setfocus panel top", L"addwindow panel -setfocus top",
                                L"addwindow panel top -setfocus"}) {
        // Creating the command already parses the line, so the fields can be checked without
        // adding a window.
        std::unique_ptr<RV3ScriptCommand> command = Scripts().CreateCommand(line);
        auto* add = dynamic_cast<RV3ScriptCommandAddWindow*>(command.get());
        ASSERT_TRUE(add);
        EXPECT_EQ(add->typeName, "panel");
        EXPECT_EQ(add->parentName, "top");
        EXPECT_TRUE(add->setFocus) << ToUTF8(line);
    }
    // The first window gets its type's name because none was given, and that is how the second
    // command finds it as its parent within the same script.
    Run(L"addwindow panel; addwindow panel panel");
    Frame();
    ASSERT_THAT(RootChildNames(), ElementsAre("panel"));
    RV3EntityGUIWindow* top = app.Root().GetChildren().front().get();
    EXPECT_EQ(top->GetChildren().size(), 1u) << "the second went under the first";

    // The focus starts on a child, so the switch has to take it away from there and not merely set
    // it on a parent that had no focused child.
    top->GetChildren().front()->SetFocus();
    Run(L"addwindow panel panel -setfocus");
    Frame();
    EXPECT_EQ(top->GetChildren().size(), 2u);
    EXPECT_TRUE(top->IsOnFocusPath());
    EXPECT_EQ(top->GetFocusedChild(), nullptr) << "the parent holds the focus with no focused child";
}

TEST_F(windowcmd, RemoveWindowOfAMissingWindowPrintsOneLineAndTheScriptGoesOn) {
    // In contrast to showwindow, a missing name is no exception here, so the echo after it still
    // runs.
    Run(L"removewindow ghost; echo 'said after'");
    Frame();
    EXPECT_THAT(ConsoleLines(), Contains(L"No window found named 'ghost'."));
    EXPECT_THAT(Echoes(), ElementsAre(L"after"));
}

TEST_F(windowcmd, BlockOnWindowHoldsUntilTheParentHasTakenTheClosedWindowOut) {
    app.Root().AddChild(app.MakeWindow("filler"), "door", 0.0f);
    RV3Script script(&Scripts(), L"direct");
    std::unique_ptr<RV3ScriptCommand> remove = Scripts().CreateCommand(L"removewindow door");
    std::unique_ptr<RV3ScriptCommand> block = Scripts().CreateCommand(L"blockonwindow door");
    // Removing reports that it is done at once, although the window stays in the tree until its
    // parent thinks.
    EXPECT_EQ(remove->Execute(0.0f, 0.0f, &script), RV3ScriptCommand::kDone);
    EXPECT_EQ(block->Execute(0.0f, 0.0f, &script), RV3ScriptCommand::kBlocked) << "only marked closing";
    app.Root().Think(16.0f);
    // The same command object is asked again and looks the name up anew; with the window gone it
    // lets the script pass.
    EXPECT_EQ(block->Execute(0.0f, 0.0f, &script), RV3ScriptCommand::kDone);
}

TEST_F(windowcmd, WindowAnimationPlayStopsAndRestartsTheClocksOfTheWholeSubtree) {
    app.Root().AddChild(app.MakeWindow("spinner"), "spinner", 0.0f);
    RV3EntityGUIWindow* top = app.Root().GetChildren().front().get();
    top->AddChild(app.MakeWindow("spinner"), "child", 0.0f);
    RV3EntityGUIWindow* child = top->GetChildren().front().get();
    // Three levels show that the command reaches past the direct children.
    child->AddChild(app.MakeWindow("spinner"), "grandchild", 0.0f);
    RV3EntityGUIWindow* grandchild = child->GetChildren().front().get();
    app.Root().Think(10.0f);
    // Taken after one Think, so that the clock has had time to run before it is stopped.
    const float before = grandchild->GetAnimationTime();

    Run(L"windowanimationplay spinner false");
    Frame();
    EXPECT_FALSE(top->IsPlaying() || child->IsPlaying() || grandchild->IsPlaying());
    EXPECT_EQ(grandchild->GetAnimationTime(), before) << "a stopped clock stands still";

    // Without a second argument the command starts the clocks.
    Run(L"windowanimationplay spinner");
    Frame();
    EXPECT_TRUE(top->IsPlaying() && child->IsPlaying() && grandchild->IsPlaying());
    EXPECT_GT(grandchild->GetAnimationTime(), before);
}

TEST_F(windowcmd, SetTextLaysOutAgainAPageThatIsADirectChildOfAScene) {
    RV3EntityGUIScene* scene = app.Root().OpenScene(RV3EntityTypeKey{"guiscene", "story"});
    ASSERT_TRUE(scene);
    RV3EntityGUIPageLayout& story = Page(*scene, "Story");
    RV3EntityGUIWindow* holder = scene->FindChild("Holder", kRV3ClassWIND, false);
    auto nested = app.Make<RV3EntityGUIPageLayout>("guipage", "boxtext");
    RV3EntityGUIPageLayout& inner = *nested;
    // This page sits one level deeper, under a plain window, so the scene has no entry that places
    // it.
    holder->AddChild(std::move(nested), "Nested", 0.0f);
    // Both sizes differ from what the scene would set, so a new layout shows up as a changed size.
    story.SetSize(0.9f, 0.9f);
    inner.SetSize(0.3f, 0.3f);

    Run(L"settext Story MessageBoxButtons; settext Nested MessageBoxButtons");
    Frame();
    // The new text brings a link with the id "next", which serves below as the sign of which text
    // a page holds.
    EXPECT_NE(story.GetXML().FindChildById(L"next", true), nullptr);
    EXPECT_FLOAT_EQ(story.GetWidth(), 0.5f) << "the scene placed it from its entry again";
    EXPECT_FLOAT_EQ(story.GetHeight(), 0.2f);
    EXPECT_NE(inner.GetXML().FindChildById(L"next", true), nullptr);
    EXPECT_FLOAT_EQ(inner.GetWidth(), 0.3f) << "no scene layout for a nested page";

    EXPECT_EQ(RaisedBy(L"settext Story NoSuchString"), L"No string found named 'NoSuchString'.");
    RV3Script script(&Scripts(), L"direct");
    // This string exists but does not parse as page markup, so the failure comes after the lookup
    // and has another type.
    EXPECT_THROW(Scripts().CreateCommand(L"settext Story ConsoleEchoCommand")->Execute(0.0f, 0.0f, &script),
                 RV3XMLException);
    EXPECT_NE(story.GetXML().FindChildById(L"next", true), nullptr) << "a failed settext leaves the page alone";
}

}  // namespace
