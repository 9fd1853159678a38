// The message window over the engine's window tree: its one button, what
// closes it, the body following the font scale, and its title and body.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "../../rv3/gui/BoxTestSupport.h"
#include "EntityMarkup.h"
#include "GameBoxTest.h"
#include "game/KVLanguageModule.h"
#include "game/app/settings/KVSettings.h"
#include "game/dialogs/KVDialogManager.h"
#include "game/dialogs/KVMessageWindow.h"
#include "game/scenes/KVEntityGameScene.h"
#include "game/session/KVGame.h"
#include "rv3/entities/RV3EntityClassIds.h"
#include "rv3/files/RV3FileReference.h"
#include "rv3/gui/RV3EntityGUIButton.h"
#include "rv3/gui/text/RV3EntityGUIPageLayout.h"
#include "rv3/input/RV3InputManager.h"
#include "rv3/xml/RV3XMLDataAny.h"
#include "rv3/types/RV3ValueKind.h"
#include "rv3/xml/RV3XMLTree.h"

namespace {

// The window tree of the box tests, a game with its settings, and the
// message window's type as the dialog manager finds it.
class MessageWindow : public dialogtest::GameBoxTest {
protected:
    // The class is registered before the markup is loaded because the markup names it. The three
    // page names, Title, Message and Buttons, are the ones the tests look up through Page, so
    // renaming one here breaks those lookups.
    MessageWindow() {
        app.Entities().RegisterClass(&KVMessageWindowPrototype::Instance(), "KVMessageWindow");
        EXPECT_EQ(testsupport::LoadEntityMarkup(app.Entities(),
                                                "<entity><class>KVMessageWindow</class><type>KVMessageWindow</type>"
                                                "<size type=\"stringlist\">0.6, 0.4</size>"
                                                "<guielement><ent type=\"stringlist\">guipage, boxtitle</ent><name>Title</name>"
                                                "<pos type=\"stringlist\">0.02, 0.01, 0.5, 0.05</pos></guielement>"
                                                "<guielement><ent type=\"stringlist\">guipage, boxtext</ent><name>Message</name>"
                                                "<pos type=\"stringlist\">0.02, 0.07, 0.56, 0.2</pos></guielement>"
                                                "<guielement><ent type=\"stringlist\">guipage, boxtext</ent><name>Buttons</name>"
                                                "<pos type=\"stringlist\">0.02, 0.3, 0.56, 0.06</pos></guielement>"
                                                "</entity>",
                                                &app),
                  "");
    }

    // The reference is taken before the move, as the window tree owns the window from AddChild on.
    // It stays good only until a frame after Close, when the tree destroys the window.
    KVMessageWindow& Open() {
        auto made = app.Make<KVMessageWindow>("KVMessageWindow", "KVMessageWindow");
        KVMessageWindow& window = *made;
        app.Root().AddChild(std::move(made), "message", 10.0f);
        return window;
    }
    // The named child has to exist, since the result of the search is dereferenced unchecked. A
    // child of another class makes the reference cast throw std::bad_cast, which fails the test at
    // once.
    static RV3EntityGUIPageLayout& Page(RV3EntityGUIWindow& window, const char* name) {
        return dynamic_cast<RV3EntityGUIPageLayout&>(*window.FindChild(name, kRV3ClassGPLO, true));
    }
    // A link counts as shown when it is on the page and has either no "visible" attribute or one
    // that reads true. A link that is not on the page at all counts as not shown.
    static bool Shown(RV3EntityGUIPageLayout& buttons, const wchar_t* id) {
        const RV3XMLTree* link = buttons.GetXML().FindChildById(id, true);
        const RV3XMLDataAny* visible = link ? link->FindAttribute(L"visible") : nullptr;
        return link && (!visible || visible->GetBool());
    }
};

TEST_F(MessageWindow, OfTheEngineButtonBarOnlyTheAcknowledgingButtonShowsAndAnyButtonCloses) {
    KVMessageWindow& window = Open();
    RV3EntityGUIPageLayout& buttons = Page(window, "Buttons");
    EXPECT_TRUE(Shown(buttons, L"ok"));
    // These expectations hold for a link that is hidden as well as for one the page does not have,
    // because Shown gives false for both.
    for (const wchar_t* id : {L"yes", L"no", L"cancel", L"next"}) EXPECT_FALSE(Shown(buttons, id));
    EXPECT_FALSE(window.IsClosing());
    // The page's callback is called directly with the page and the link, so no mouse position or
    // layout is involved. The check just before it shows that the window was not already closing.
    buttons.anchorCallback({&buttons, buttons.GetXML().FindChildById(L"ok", true)});
    EXPECT_TRUE(window.IsClosing());
}

TEST_F(MessageWindow, TheDefaultButtonKeyClosesTheWindowWhileItLivesAndNothingAfter) {
    RV3InputManager& input = app.GetInputManager();
    RV3InputCallbackBinding enter;
    enter.buttons.insert(RV3InputButton{RV3KeyboardDeviceId, 0x1C, 1, false});  // the return key
    input.AddBinding(L"DefaultButton", enter);
    // Each call sends a press and a release for the bound key, so the key is not left held down
    // and the second call is a fresh press.
    auto press = [&] {
        for (const RV3InputButton& button : enter.buttons) {
            input.OnButton(button, true);
            input.OnButton(button, false);
        }
    };

    KVMessageWindow& window = Open();
    window.SetFocus();  // the key is the window's, as the focus path hands it out
    press();
    EXPECT_TRUE(window.IsClosing());
    app.Root().Think(16.0f);  // the tree destroys the closed window
    // From here on the reference above names a destroyed object, so the check searches the tree by
    // name instead of asking the window.
    EXPECT_EQ(app.Root().FindChild("message", kRV3ClassUNKN, false), nullptr);
    // No expectation follows, as the test passes by getting through this call. A callback still
    // registered for the destroyed window would run on freed memory here.
    press();  // its registration went with it
}

TEST_F(MessageWindow, TheBodyFollowsTheFontScaleOnTheNextFrame) {
    KVMessageWindow& window = Open();
    // One frame runs before the size is read, so the base value is the one the window settles on
    // at the starting scale.
    app.Root().Think(16.0f);
    RV3EntityGUIPageLayout& body = Page(window, "Message");
    const float base = body.GetEmSize();
    // A base of zero would make the last comparison hold without any scaling (0 * 1.5 is 0), so
    // the test stops here in that case.
    ASSERT_GT(base, 0.0f);
    settings.GUIFontScale = 1.5f;
    // Changing the setting does not touch the page by itself. The window picks the new scale up in
    // Think, so the size is still exactly the old one.
    EXPECT_EQ(body.GetEmSize(), base);
    app.Root().Think(16.0f);
    EXPECT_FLOAT_EQ(body.GetEmSize(), base * 1.5f);
}

TEST_F(MessageWindow, TitleAndBodyAndMarkupThatDoesNotParse) {
    KVMessageWindow& window = Open();
    // The first argument is parsed as markup and the second is taken as plain text. The bare
    // ampersand in the title would not be well-formed in markup, so it shows that the title skips
    // the parser.
    window.SetMessageMarkup(L"<p>The <b>harvest</b> is in.</p>", L"News & notes");
    const RV3XMLTree& body = Page(window, "Message").GetXML();
    EXPECT_NE(body.FindChild(L"p", true), nullptr);
    EXPECT_NE(body.FindChild(L"b", true), nullptr);
    EXPECT_EQ(window.GetTitleText(), L"News & notes");
    const RV3XMLTree& title = Page(window, "Title").GetXML();
    EXPECT_EQ(title.GetName(), L"text") << "the title element shows the text as plain text";
    ASSERT_EQ(title.GetChildren().size(), 1u);
    EXPECT_EQ(title.FindChild(L"b", true), nullptr);

    // The closing tag does not match the open one, so the parse throws. Title and body must both
    // stay as the first call left them, which means that parsing comes before either is changed.
    EXPECT_ANY_THROW(window.SetMessageMarkup(L"<p>a</b>", L"Other"));
    EXPECT_EQ(window.GetTitleText(), L"News & notes") << "a body that does not parse changes nothing";
    // The rejected body opens no b element, so one found here can only come from the first
    // message.
    EXPECT_NE(Page(window, "Message").GetXML().FindChild(L"b", true), nullptr);
}

}  // namespace

namespace messagewindowdatatest {

// A game scene standing alone with a plain "Items", as the dialog manager opens dialogs under.
struct Scene : KVEntityGameScene {
    explicit Scene(KVGame* game) : KVEntityGameScene(nullptr, game) {}
};

// The data set's message window opened by a game scene's dialog manager,
// its pages laid out with the build's fonts on the window tree's screen.
class MessageWindowData : public dialogtest::GameBoxTest {
protected:
    // The class is registered before the data set's dialog file is loaded. The scene then gets its
    // "Items" child before the dialog manager is initialised with it, as the dialogs open under
    // that child.
    MessageWindowData() {
        app.Entities().RegisterClass(&KVMessageWindowPrototype::Instance(), "KVMessageWindow");
        app.Entities().LoadEntityFile(RV3FileReference("resources/data/dialogs.xnt", RV3MakeId("DATA")));
        scene = std::make_unique<Scene>(game);
        // The screen is 16/9 wide and 1 high, so its middle lies at x = 8/9, the value the test
        // compares the window's centre with.
        scene->SetSize(16.0f / 9.0f, 1.0f);
        scene->AddChild(std::make_unique<RV3EntityGUIWindow>(nullptr), "Items", 0.0f);
        scene->GetDialogManager()->Init(scene.get());
    }
    // As a member of the derived fixture the scene is destroyed before anything the base fixture
    // holds, so it never outlives the game it was given.
    std::unique_ptr<Scene> scene;
};

TEST_F(MessageWindowData, AShortMessageAloneIsSizedToItsLaidOutTextAndItsCloseButtonClosesIt) {
    KVDialogManager& manager = *scene->GetDialogManager();
    manager.ShowMessage(L"<p>The harvest is in.</p>", L"News", true);
    RV3EntityGUIWindow& message = *manager.defs[KVDialogManager::kMessage].dialog;
    float textHeight = 0.0f;
    // The height is read by the same kind of expression path that entity markup can use, from the
    // window to its Message control. The assertion stops the test if the path does not resolve, as
    // the later numbers depend on it.
    ASSERT_TRUE(message.ResolveExpression("self.controls.Message.textheight", &textHeight, RV3ValueFloat, false));
    EXPECT_GT(textHeight, 0.0f);
    EXPECT_LT(textHeight, 0.4f) << "one short line";
    // The window's height is the laid-out text's height plus a fixed 0.19 for the rest. A text
    // 0.05 high would give a window 0.24 high.
    EXPECT_FLOAT_EQ(message.GetHeight(), textHeight + 0.19f);
    EXPECT_FLOAT_EQ(message.GetWidth(), 0.6f);
    // Half of the 0.6 width added to the left edge gives the window's centre, so a centred window
    // starts at 8/9 - 0.3, about 0.589.
    EXPECT_FLOAT_EQ(message.GetPos().x + 0.3f, 8.0f / 9.0f);

    auto* close = dynamic_cast<RV3EntityGUIButton*>(message.FindChild("CloseButton", kRV3ClassUNKN, false));
    ASSERT_NE(close, nullptr);
    close->Click();
    EXPECT_TRUE(message.IsClosing());
    // Only "Items" is given a frame, as that is the parent that removes its closed children. The
    // manager must drop its pointer when the window goes, and the local reference may not be used
    // after this line.
    scene->FindChild("Items", kRV3ClassUNKN, false)->Think(16.0f);
    EXPECT_EQ(manager.defs[KVDialogManager::kMessage].dialog, nullptr);
}

}  // namespace messagewindowdatatest
