/*
 * Checks message boxes from the flags they are shown with to the answer they give: which links and
 * buttons appear, how each source of an answer acts, when the box closes, how tall it gets and
 * where the focus goes. Show opens a box under the root, which owns it, and Activate stands in for
 * a click on a link. An answer is stored as a flag value and runs the callback set for that value.
 * Some effects wait for a Think, and the tests check on both sides of it.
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
#include "rv3/gui/RV3EntityGUIInput.h"
#include "rv3/gui/RV3EntityGUIInputBox.h"
#include "rv3/gui/RV3EntityGUIMessageBox.h"
#include "rv3/gui/text/RV3EntityGUIPageLayout.h"
#include "rv3/input/RV3InputManager.h"
#include "platform/Window.h"
#include "rv3/xml/RV3XMLCData.h"
#include "rv3/xml/RV3XMLDataAny.h"
#include "rv3/xml/RV3XMLTree.h"

using testing::ElementsAre;

namespace {

class message_box : public boxtest::BoxTest {
protected:
    RV3EntityGUIMessageBox& Show(uint16_t flags, const std::wstring& text = L"Save the game?") {
        RV3EntityGUIMessageBox* box = app.Root().ShowMessageBox(text, L"Question", MsgBox{flags});
        // Throws instead of using an ASSERT macro, which would need a function returning void.
        if (!box) throw std::runtime_error("no box");
        return *box;
    }
    // The box must have a page of this name, as the lookup is not checked for null. A child of
    // another class makes the reference cast throw.
    static RV3EntityGUIPageLayout& Page(RV3EntityGUIWindow& box, const char* name) {
        return dynamic_cast<RV3EntityGUIPageLayout&>(*box.FindChild(name, kRV3ClassGPLO, true));
    }
    // The ids of the Buttons page's links that are not hidden, in markup order.
    static std::vector<std::wstring> ShownLinks(RV3EntityGUIMessageBox& box) {
        std::vector<std::wstring> shown;
        const RV3XMLTree& markup = Page(box, "Buttons").GetXML();
        for (const wchar_t* id : {L"yes", L"no", L"ok", L"cancel", L"next"}) {
            const RV3XMLTree* link = markup.FindChildById(id, true);
            const RV3XMLDataAny* visible = link ? link->FindAttribute(L"visible") : nullptr;
            // A link without a "visible" attribute counts as shown, and an id missing from the
            // markup is skipped.
            if (link && (!visible || visible->GetBool())) shown.push_back(id);
        }
        return shown;
    }
    // Calls the box's anchor handler directly, with no pointer involved. An id that is not in the
    // markup passes a null link, which gives no answer.
    static void Activate(RV3EntityGUIMessageBox& box, const wchar_t* id) {
        RV3EntityGUIPageLayout& buttons = Page(box, "Buttons");
        box.OnAnchor({&buttons, buttons.GetXML().FindChildById(id, true)});
    }
};

TEST_F(message_box, FlagsChooseTheLinksTheCloseButtonAndTheDefaultAnswer) {
    // A default exists when the number of offered answers is odd. The close button counts as an
    // answer and kModal does not: OK alone is one, OK with close is two, Cancel with Next and
    // kModal is still two.
    const struct {
        uint16_t                  flags;
        std::vector<std::wstring> links;
        bool                      closeShown;
        bool                      hasDefault;
        uint16_t                  defaultResult;
    } cases[] = {
        {MsgBox::kYes | MsgBox::kNo, {L"yes", L"no"}, false, false, 0},
        {0, {}, false, false, 0},
        {MsgBox::kOK, {L"ok"}, false, true, MsgBox::kOK},
        {MsgBox::kOK | MsgBox::kClose, {L"ok"}, true, false, 0},
        // Three answers: an odd count asks for a default, whose answer is OK's bit: none here.
        {MsgBox::kYes | MsgBox::kNo | MsgBox::kClose, {L"yes", L"no"}, true, true, 0},
        {MsgBox::kCancel | MsgBox::kNext | MsgBox::kModal, {L"cancel", L"next"}, false, false, 0},
    };
    for (const auto& entry : cases) {
        SCOPED_TRACE(entry.flags);
        RV3EntityGUIMessageBox& box = Show(entry.flags);
        EXPECT_EQ(ShownLinks(box), entry.links);
        // The close button is there whatever the flags say; they only decide whether it is
        // visible.
        ASSERT_TRUE(box.GetCloseButton());
        EXPECT_EQ(box.GetCloseButton()->IsVisible(), entry.closeShown);
        EXPECT_EQ(box.HasDefaultButton(), entry.hasDefault);
        if (entry.hasDefault) {
            EXPECT_EQ(box.GetDefaultResult(), entry.defaultResult);
        }
        EXPECT_EQ(box.IsModal(), (entry.flags & MsgBox::kModal) != 0);
        EXPECT_EQ(app.Root().GetFocusedChild(), &box);
        // Taken away so that the next entry starts without an older box. The reference is dead
        // from here on.
        app.Root().RemoveChild(&box);
    }
}

TEST_F(message_box, EachSourceGivesItsAnswerAndRunsItsCallback) {
    RV3EntityGUIMessageBox& box = Show(MsgBox::kYes | MsgBox::kNo | MsgBox::kClose);
    std::vector<std::string> calls;
    // Each lambda copies its own result value but shares the list, so the list shows which
    // callbacks ran and in what order.
    for (const uint16_t result : {0, 4, 8, 128})
        box.SetButtonCallback(result, [&calls, result] { calls.push_back(std::to_string(result)); });

    Activate(box, L"no");
    EXPECT_EQ(box.GetResult(), MsgBox::kNo);
    box.OnAnchor({&Page(box, "Buttons"), nullptr});
    EXPECT_EQ(box.GetResult(), MsgBox::kNo) << "no link, no answer";

    // A new answer replaces the earlier one, so No gives way to the default. OK is not offered
    // here, which makes that default 0.
    box.OnDefaultButton();
    EXPECT_EQ(box.GetResult(), 0) << "the default answer is given even when it is 0";

    box.GetCloseButton()->Click();
    EXPECT_EQ(box.GetResult(), 0) << "the close button's answer waits for the box's Think";
    app.Root().Think(16.0f);
    EXPECT_EQ(box.GetResult(), MsgBox::kClose);
    EXPECT_FALSE(box.IsClosing()) << "without flag 32 the owner closes the box";
    // Exactly three calls: the null link ran none, the callback for 4 was never due, and the close
    // button's ran once, in the Think.
    EXPECT_THAT(calls, ElementsAre("8", "0", "128"));
}

// The key that backs out (Escape, the controls' "CancelButton") answers Cancel when the box offers
// it, else the close button's answer, and nothing on a box that offers neither.
TEST_F(message_box, TheCancelKeyAnswersCancelOrTheCloseButton) {
    RV3XMLTree controls;
    controls.LoadFile(ToWide(std::string(KESTRION_DATA_DIR) + "/controls.xml"));
    RV3InputManager& input = app.GetInputManager();
    // The key bindings come from the controls file, so without it Escape would not be tied to
    // "CancelButton".
    input.LoadSettings(controls);
    const auto escape = [&input] {
        constexpr uint32_t kEscape = 0x1B;
        // A full key stroke. The last two flags are set for the release alone, matching the
        // previous-state and transition bits that Windows sets in WM_KEYUP.
        for (const bool down : {true, false})
            input.HandleWindowMessage(nullptr, down ? plat::WM_KEYDOWN : plat::WM_KEYUP, kEscape,
                                      plat::KeyLParam(1, 1, false, !down, !down));
    };
    // Cancel wins where both it and the close button are offered, as the third row shows. The last
    // row offers neither, so the result stays 0 and no callback may run.
    const struct {
        uint16_t flags, result;
        const char* call;
    } cases[] = {{MsgBox::kOK | MsgBox::kCancel | MsgBox::kModal, MsgBox::kCancel, "2"},
                 {MsgBox::kOK | MsgBox::kClose, MsgBox::kClose, "128"},
                 {MsgBox::kCancel | MsgBox::kClose, MsgBox::kCancel, "2"},
                 {MsgBox::kYes | MsgBox::kNo, 0, nullptr}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.flags);
        RV3EntityGUIMessageBox& box = Show(c.flags);
        // This is true for a box that offers nothing but the close button to back out with, as
        // well as for one with Cancel.
        EXPECT_EQ(box.HasCancelButton(), c.result != 0);
        std::vector<std::string> calls;
        for (const uint16_t result : {MsgBox::kCancel, MsgBox::kClose})
            box.SetButtonCallback(result, [&calls, result] { calls.push_back(std::to_string(result)); });
        escape();
        // Read without a Think: through the key, even the close answer is given at once, while a
        // click on the close button waits.
        EXPECT_EQ(box.GetResult(), c.result);
        EXPECT_EQ(calls, c.call ? std::vector<std::string>{c.call} : std::vector<std::string>{});
        app.Root().RemoveChild(&box);
    }
}

TEST_F(message_box, AnIdIsMatchedExactly) {
    RV3EntityGUIMessageBox& box = Show(MsgBox::kYes);
    RV3EntityGUIPageLayout& buttons = Page(box, "Buttons");
    RV3XMLTree* link = buttons.GetXML().FindChildById(L"yes", true);
    ASSERT_TRUE(link);
    // A copy is altered, so the page's own markup keeps its lower-case id. "Yes" must not pass for
    // "yes", and the result stays 0.
    RV3XMLTree capital(*link);
    capital.SetAttribute(L"id", new RV3XMLCData(L"Yes"));
    box.OnAnchor({&buttons, &capital});
    EXPECT_EQ(box.GetResult(), 0);
}

TEST_F(message_box, FlagThirtyTwoClosesTheBoxOnceItHasAnAnswer) {
    RV3EntityGUIMessageBox& box = Show(MsgBox::kYes | MsgBox::kNo | MsgBox::kAutoClose);
    app.Root().Think(16.0f);
    EXPECT_FALSE(box.IsClosing()) << "no answer yet";
    Activate(box, L"yes");
    // The box's own Think is enough to act on the answer; the root need not think.
    box.Think(16.0f);
    EXPECT_TRUE(box.IsClosing());
    EXPECT_EQ(box.GetResult(), MsgBox::kYes);
}

TEST_F(message_box, FlagTwoFiftySixCapsTheMessageAtHalfTheParentsHeight) {
    std::wstring text;
    for (int i = 0; i < 30; ++i) text += L"<p>A line of the long message</p>";
    RV3EntityGUIMessageBox& full = Show(MsgBox::kOK, text);
    const float fullHeight = Page(full, "Message").GetHeight();
    // Makes sure there is something to cut. The root is 1 unit high, so the cap is 0.5.
    EXPECT_GT(fullHeight, 0.5f) << "thirty lines are taller than half the screen";
    RV3EntityGUIMessageBox& capped = Show(MsgBox::kOK | MsgBox::kHalfPage, text);
    EXPECT_FLOAT_EQ(Page(capped, "Message").GetHeight(), 0.5f);
    // The flag sets a maximum, not a fixed height: a short message stays as low as its text.
    RV3EntityGUIMessageBox& shortOne = Show(MsgBox::kOK | MsgBox::kHalfPage, L"Short");
    EXPECT_LT(Page(shortOne, "Message").GetHeight(), 0.5f);
    EXPECT_GT(Page(shortOne, "Message").GetHeight(), 0.0f);
}

TEST_F(message_box, RecomputeLayoutKeepsTheMessage) {
    RV3EntityGUIMessageBox& box = Show(MsgBox::kOK, L"Keep me");
    const float height = box.GetHeight();
    box.RecomputeLayout();
    // Checked after a Think, so that any layout work put off until then is covered as well.
    app.Root().Think(16.0f);
    EXPECT_EQ(box.GetMessage(), L"Keep me");
    EXPECT_FLOAT_EQ(box.GetHeight(), height);
}

TEST_F(message_box, AnInputBoxKeepsTheFocusOnItsInput) {
    RV3EntityGUIInputBox* box = app.Root().ShowInputBox(L"Your name?", L"Name", MsgBox{MsgBox::kOK});
    ASSERT_TRUE(box && box->GetInputElement());
    EXPECT_TRUE(box->GetInputElement()->IsOnFocusPath());
    // Another window takes the focus away first. Focusing the box again must then lead to its
    // input and not stop at the box itself.
    app.Root().AddChild(app.MakeWindow("filler"), "other", 0.0f);
    app.Root().FindChild("other", kRV3ClassWIND, false)->SetFocus();
    EXPECT_FALSE(box->GetInputElement()->IsOnFocusPath());
    box->SetFocus();
    EXPECT_TRUE(box->GetInputElement()->IsOnFocusPath());
}

TEST_F(message_box, ATypeWithoutItsPagesIsRefusedNamingTheTypeAndThePage) {
    // Making the box succeeds even though its type is incomplete; the pages are looked up when it
    // is added to a parent, so the exception comes from AddChild.
    auto box = app.Make<RV3EntityGUIMessageBox>("guimessagebox", "nobuttons");
    ASSERT_TRUE(box);
    try {
        app.Root().AddChild(std::move(box), "broken", 0.0f);
        FAIL() << "no exception";
    } catch (const RV3Exception& error) {
        EXPECT_EQ(error.WideMessage(), L"The message box type 'nobuttons' has no page layout named 'Buttons'.");
    }
}

TEST_F(message_box, ClosingAWindowsMessageBoxesClosesOnlyItsOwnBoxes) {
    RV3EntityGUIMessageBox& first = Show(MsgBox::kYes | MsgBox::kNo);
    RV3EntityGUIMessageBox& second = Show(MsgBox::kYes | MsgBox::kNo, L"Quit?");
    app.Root().AddChild(app.MakeWindow("filler"), "other", 0.0f);
    RV3EntityGUIWindow* other = app.Root().FindChild("other", kRV3ClassWIND, false);
    ASSERT_TRUE(other);
    RV3EntityGUIMessageBox* nested = other->ShowMessageBox(L"Inside", L"Question", MsgBox{MsgBox::kYes});
    ASSERT_TRUE(nested);

    // Marks the root's own message boxes as closing at once. They are checked before any Think,
    // while the references are still good.
    app.Root().CloseMessageBoxes();
    EXPECT_TRUE(first.IsClosing());
    EXPECT_TRUE(second.IsClosing());
    EXPECT_FALSE(other->IsClosing()) << "not a message box";
    EXPECT_FALSE(nested->IsClosing()) << "a grandchild is left alone";
}

}  // namespace
