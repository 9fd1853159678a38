/*
 * Checks how a text page scrolls, shows its bars, reports hovered links and keeps inline windows.
 * Each test adds pages to its own TextWidgetApp through AddPage, then drives them by direct calls,
 * pointer moves or key input. Scroll offsets and content sizes are in pixels, while positions and
 * rectangles are in interface units. Page and scroll bar exchange state when the page thinks, so a
 * Think stands between a change on one side and a check on the other.
 */
#include <gtest/gtest.h>

#include <string>

#include "TextWidgetTestSupport.h"
#include "rv3/gui/RV3EntityGUIButton.h"
#include "rv3/gui/RV3EntityGUIScrollBar.h"
#include "rv3/gui/text/RV3EntityGUIPageLayout.h"
#include "rv3/input/RV3InputButton.h"
#include "rv3/input/RV3InputCallbackBinding.h"
#include "rv3/input/RV3InputManager.h"
#include "rv3/xml/RV3XMLDataAny.h"
#include "rv3/xml/RV3XMLTree.h"

using namespace guitest;

namespace {

// Lines enough to overflow any page of these tests.
std::wstring ManyLines() {
    // Forty lines of 18-pixel text come to some 720 pixels, about four times the 180 pixels of a
    // page.
    std::wstring text;
    for (int i = 0; i < 40; ++i) text += L"line " + std::to_wstring(i) + L"<br/>";
    return text;
}

// Pages of 0.5 x 0.2 units (450 x 180 pixels) at (0.1, 0.1); text at 18 pixels, bars 0.03 thick.
class gui_page : public testing::Test {
protected:
    // The page has had one Think when it is returned, so a test can read its content size and bars
    // at once. The root owns it.
    RV3EntityGUIPageLayout* AddPage(const std::string& type, const std::wstring& text) {
        RV3EntityGUIPageLayout* page = app.Add<RV3EntityGUIPageLayout>("guipage", type, 0.1f, 0.1f, 0.5f, 0.2f);
        page->SetText(text);
        page->Think(0.0f);
        return page;
    }
    // The default text size in pixels, which is also the distance one arrow click or one down key
    // scrolls.
    static int32_t Line(RV3EntityGUIPageLayout& page) { return page.GetPageTexture().defaultStyle.pixelSize; }

    TextWidgetApp app;
};

TEST_F(gui_page, ScrollingIsClampedToTheContent) {
    RV3EntityGUIPageLayout* page = AddPage("textpage", ManyLines());
    // The furthest scroll puts the last row of the content on the page's last row. It must be
    // above 0, or the clamping cases would prove nothing.
    const int32_t bottom = page->contentSize.height - page->GetPageTexture().height;
    ASSERT_GT(bottom, 0);
    // No case may leave x away from 0, since the wrapped text is no wider than the page; even x =
    // 1000 is cut back.
    const struct {
        int32_t x, y;
        int32_t expectedY;
    } cases[] = {{-5, -5, 0}, {0, 1000000, bottom}, {0, 40, 40}, {1000, 40, 40}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.y);
        page->SetScroll(c.x, c.y);
        EXPECT_EQ(page->GetScrollX(), 0);
        EXPECT_EQ(page->GetScrollY(), c.expectedY);
    }
    page->ScrollToBottom();
    EXPECT_EQ(page->GetScrollY(), bottom);

    RV3EntityGUIPageLayout* shortPage = AddPage("textpage", L"short");
    // Content shorter than the page would give a negative limit, so the range shrinks to 0 alone.
    shortPage->SetScroll(0, 50);
    EXPECT_EQ(shortPage->GetScrollY(), 0);
}

TEST_F(gui_page, BarsShowByTheirModesAndTheTextAreaMakesRoomForThem) {
    const struct {
        const char* type;
        bool        longText;
        bool        vertical;
        float       areaWidth;
    } cases[] = {
        {"textpage", false, false, 0.5f},
        {"textpage", true, true, 0.47f},
        {"alwaysvert", false, true, 0.47f},
        {"neververt", true, false, 0.5f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.type) + (c.longText ? " long" : " short"));
        RV3EntityGUIPageLayout* page = AddPage(c.type, c.longText ? ManyLines() : L"short");
        EXPECT_EQ(page->GetVerticalBar()->IsVisible(), c.vertical);
        EXPECT_FALSE(page->GetHorizontalBar()->IsVisible());
        EXPECT_NEAR(page->GetTextAreaSize().x, c.areaWidth, 1e-5f);
        if (c.vertical) {
            // The bar's position is relative to the page: 0.5 wide less 0.03 of bar gives 0.47,
            // though the page itself starts at 0.1. With no horizontal bar it takes the full
            // height of 0.2.
            EXPECT_NEAR(page->GetVerticalBar()->GetPos().x, 0.47f, 1e-5f);
            EXPECT_NEAR(page->GetVerticalBar()->GetHeight(), 0.2f, 1e-5f);
        }
    }
}

TEST_F(gui_page, TheBarFollowsTheScrollAndAMovedBarScrollsThePage) {
    RV3EntityGUIPageLayout* page = AddPage("textpage", ManyLines());
    RV3EntityGUIScrollBar& bar = *page->GetVerticalBar();
    const float content = static_cast<float>(page->contentSize.height);
    // The bar works in fractions of the content height. With 720 pixels of content, a page of 180
    // would give a thumb of 0.25, a line of 18 a step of 0.025, and a scroll of 100 a position of
    // about 0.139.
    EXPECT_NEAR(bar.GetThumbSize(), static_cast<float>(page->GetPageTexture().height) / content, 1e-5f);
    EXPECT_NEAR(bar.GetStep(), static_cast<float>(Line(*page)) / content, 1e-5f);

    page->SetScroll(0, 100);
    page->Think(0.0f);
    EXPECT_NEAR(bar.GetPosition(), 100.0f / content, 1e-5f);

    // An arrow click is one line, whether the page takes it from the button or from the bar's step.
    bar.GetAdvanceButton()->Click();
    page->Think(0.0f);
    // One pixel of tolerance, because the scroll may pass through the bar's float fraction and
    // back to whole pixels.
    EXPECT_NEAR(page->GetScrollY(), 100 + Line(*page), 1);
    EXPECT_FALSE(bar.IsMoved());
}

TEST_F(gui_page, EmptyContentGivesItsBarsAWholeThumbAndNoStep) {
    RV3EntityGUIPageLayout* page = AddPage("alwaysvert", L"");
    page->Think(0.0f);
    ASSERT_EQ(page->contentSize.height, 0);
    RV3EntityGUIScrollBar& bar = *page->GetVerticalBar();
    EXPECT_TRUE(bar.IsVisible());
    // With a content height of 0 the usual ratios would divide by zero, so these fixed values
    // stand in for them.
    EXPECT_FLOAT_EQ(bar.GetThumbSize(), 1.0f);
    EXPECT_FLOAT_EQ(bar.GetPosition(), 0.0f);
    EXPECT_FLOAT_EQ(bar.GetStep(), 0.0f);
    EXPECT_EQ(page->GetScrollY(), 0);
}

TEST_F(gui_page, TheWheelScrollsByTruncatedLinesOnItsTwoAxesOnly) {
    RV3EntityGUIPageLayout* page = AddPage("textpage", ManyLines());
    page->SetScroll(0, 100);
    const int32_t step = static_cast<int32_t>(static_cast<float>(Line(*page)) * 0.4f);
    // The cases build on each other. With 18-pixel text the step is 7.2 cut to 7: axis 1 goes from
    // 100 to 107, axis 2 runs the opposite way back to 100, a negative value on axis 1 gives 93
    // (not 92, as truncation is towards zero), and axis 3 changes nothing.
    const struct {
        int32_t axis;
        float   value;
        int32_t expected;
    } cases[] = {{1, 0.4f, 100 + step}, {2, 0.4f, 100}, {1, -0.4f, 100 - step}, {3, 5.0f, 100 - step}};
    for (const auto& c : cases) {
        page->OnGUIScroll(c.axis, c.value);
        EXPECT_EQ(page->GetScrollY(), c.expected) << c.axis << " " << c.value;
    }
}

TEST_F(gui_page, TheAnchorCallbackHearsOfAHoveredLinkOnly) {
    RV3EntityGUIPageLayout* page = AddPage("textpage", L"<a id=\"yes\">Yes</a> or no");
    const RV3VRect rect = page->GetAnchorRect(L"yes");
    ASSERT_GT(rect.right, rect.left);
    EXPECT_EQ(page->GetAnchorRect(L"missing").right, 0.0f);

    app.PointAtUnits((rect.left + rect.right) * 0.5f, (rect.top + rect.bottom) * 0.5f);
    page->Think(0.0f);
    EXPECT_FALSE(page->IsAnchorUnderCursor());  // no callback yet: the click is not the page's

    std::wstring heard;
    page->anchorCallback = [&heard](const RV3EntityGUIPageLayout::AnchorCallbackStruct& anchor) {
        heard = anchor.anchor->FindAttribute(L"id")->GetString().Get();
    };
    // True without another Think: the hovered link was already found, and setting the callback is
    // what makes it count.
    EXPECT_TRUE(page->IsAnchorUnderCursor());
    EXPECT_TRUE(page->OnGUIPressed());
    page->FireAnchorCallback();
    EXPECT_EQ(heard, L"yes");

    heard.clear();
    // 0.2 units is 180 pixels to the right on the same line, well off the link.
    app.PointAtUnits(rect.right + 0.2f, (rect.top + rect.bottom) * 0.5f);
    page->Think(0.0f);
    EXPECT_FALSE(page->IsAnchorUnderCursor());
    page->FireAnchorCallback();
    EXPECT_EQ(heard, L"");
}

TEST_F(gui_page, TwoPagesKeepTheirOwnKeysWhenOneIsDestroyed) {
    RV3InputManager& input = app.GetInputManager();
    RV3InputCallbackBinding down;
    down.buttons.insert(RV3InputButton{RV3KeyboardDeviceId, 0x28, 1, false});  // the down arrow
    input.AddBinding(L"GUIDown", down);

    RV3EntityGUIPageLayout* kept = AddPage("textpage", ManyLines());
    RV3EntityGUIPageLayout* gone = AddPage("textpage", ManyLines());
    kept->SetFocus();
    // The page that was added last goes away, and the first must still answer the key. The pointer
    // to the removed page is not used again.
    app.Root().RemoveChild(gone);

    for (const RV3InputButton& button : down.buttons) {
        input.OnButton(button, true);
        input.OnButton(button, false);
    }
    EXPECT_EQ(kept->GetScrollY(), Line(*kept));
}

TEST_F(gui_page, AnInlineWindowOutsideThePageIsDeleted) {
    app.LoadWindowTypes();
    RV3EntityGUIPageLayout* page = AddPage("textpage", L"text");
    // Inline windows are placed and sized in fractions of the page, so x = 1.2 starts beyond the
    // right edge at 1.0. For a page of 0.5 x 0.2, the window kept below lands at x 0.25 with a
    // height of 0.1.
    auto outside = app.MakeWindow("filler");
    outside->SetSize(0.1f, 0.1f);
    outside->SetPos(1.2f, 0.0f);
    page->AddInlineWindow(std::move(outside));
    auto inside = app.MakeWindow("filler");
    inside->SetSize(0.1f, 0.5f);
    inside->SetPos(0.5f, 0.0f);
    page->AddInlineWindow(std::move(inside));
    ASSERT_EQ(page->GetInlineContainer()->GetChildren().size(), 1u);
    const RV3EntityGUIWindow& kept = *page->GetInlineContainer()->GetChildren().front();
    EXPECT_NEAR(kept.GetPos().x, 0.5f * page->GetPageSize().x, 1e-5f);
    EXPECT_NEAR(kept.GetHeight(), 0.5f * page->GetPageSize().y, 1e-5f);
}

}  // namespace
