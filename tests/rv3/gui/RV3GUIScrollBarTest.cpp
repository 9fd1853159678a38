/*
 * Tests a vertical scroll bar's geometry, position rules, mouse handling, disabled look and type
 * checks. The fixture puts one bar under the root and moves the pointer in interface units.
 * Positions, thumb size and step are fractions of the track, so a position p lies at 0.05 + 0.8 *
 * p on the screen. The bar follows pointer and position changes when it thinks, so Settle must run
 * before a press or a check that relies on them.
 */
#include <gtest/gtest.h>

#include <string>

#include "GuiTestSupport.h"
#include "rv3/core/RV3Exception.h"
#include "rv3/gui/RV3EntityGUIButton.h"
#include "rv3/gui/RV3EntityGUIFrame.h"
#include "rv3/gui/RV3EntityGUIScrollBar.h"

using namespace guitest;

namespace {

// A vertical bar at the root's top left, 0.1 wide and 0.9 high (the 1600 x
// 900 screen makes one unit 900 pixels). Its arrows are twice as wide as
// high, so 0.05 each: the track runs from 0.05 to 0.85 (0.8 long).
class gui_scrollbar : public testing::Test {
protected:
    gui_scrollbar() {
        app.LoadTypes("widgets.xnt");
        auto made = app.Make<RV3EntityGUIScrollBar>("guivscrollbar", "vbar");
        made->SetPos(0.0f, 0.0f);
        made->SetSize(0.1f, 0.9f);
        // The raw pointer is kept for the tests while the root takes ownership. A thumb of 0.25
        // covers 0.2 units of the track and leaves positions 0 to 0.75.
        bar = made.get();
        app.Root().AddChild(std::move(made), "bar", 0.0f);
        bar->SetStep(0.1f);
        bar->SetThumbSize(0.25f);
        Settle();
    }
    // Points at interface units of the root and lets the bar follow.
    void PointAtUnits(float x, float y) {
        app.PointAt(x * 900.0f, y * 900.0f);
        Settle();
    }
    // Thinks twice, so that anything the first pass leaves to the next one is in place too.
    void Settle() {
        bar->Think(0.0f);
        bar->Think(0.0f);
    }
    // Where the thumb's current frame starts along the track.
    float ThumbTop() const { return bar->GetThumb().Current()->GetPos().y; }

    GuiTestApp             app;
    RV3EntityGUIScrollBar* bar = nullptr;
};

TEST_F(gui_scrollbar, AVerticalBarSizesItsArrowsFromTheirMeshesAspect) {
    // A width of 0.02 gives arrows 0.01 high. The advance arrow then starts at 0.5 - 0.01 = 0.49,
    // and the trough fills the 0.48 between the two.
    bar->SetSize(0.02f, 0.5f);
    bar->Think(0.0f);
    EXPECT_NEAR(bar->GetRecedeButton()->GetHeight(), 0.01f, 1e-6f);
    EXPECT_NEAR(bar->GetAdvanceButton()->GetHeight(), 0.01f, 1e-6f);
    EXPECT_NEAR(bar->GetAdvanceButton()->GetPos().y, 0.49f, 1e-6f);
    EXPECT_NEAR(bar->GetTrough().Current()->GetHeight(), 0.48f, 1e-6f);
    EXPECT_NEAR(bar->GetTrough().Current()->GetPos().y, 0.01f, 1e-6f);
}

TEST_F(gui_scrollbar, ThePositionIsKeptOnTheTrackAtTheNextThink) {
    // SetPosition caps the value at 1 but lets a negative one through; Think then brings it into 0
    // to 1 - thumb. So 2.0 is stored as 1.0 and kept as 0.75, and a thumb of 1 leaves only 0.
    const struct {
        float thumb;
        float set;
        float stored;  // right after SetPosition
        float kept;    // after the bar's Think
    } cases[] = {
        {0.25f, 0.9f, 0.9f, 0.75f},
        {0.25f, 2.0f, 1.0f, 0.75f},
        {0.25f, -0.5f, -0.5f, 0.0f},
        {1.0f, 0.4f, 0.4f, 0.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.set);
        bar->SetThumbSize(c.thumb);
        bar->SetPosition(c.set);
        EXPECT_FLOAT_EQ(bar->GetPosition(), c.stored);
        bar->Think(0.0f);
        EXPECT_FLOAT_EQ(bar->GetPosition(), c.kept);
    }
}

TEST_F(gui_scrollbar, ChangesBelowOneScreenPixelAreIgnored) {
    bar->SetPosition(0.3f);
    // The screen is 1600 pixels wide, so the threshold is 1/1600: half of that is dropped, twice
    // that is taken.
    bar->SetPosition(0.3f + 0.5f / 1600.0f);
    EXPECT_FLOAT_EQ(bar->GetPosition(), 0.3f);
    bar->SetPosition(0.3f + 2.0f / 1600.0f);
    EXPECT_FLOAT_EQ(bar->GetPosition(), 0.3f + 2.0f / 1600.0f);
    // Setting the position from code does not count as a move, unlike the presses and drags tested
    // below.
    EXPECT_FALSE(bar->IsMoved());
}

TEST_F(gui_scrollbar, TroughClicksPageByOneThumb) {
    bar->SetPosition(0.5f);
    Settle();
    // The thumb covers 0.45 .. 0.65; a press below it pages down, then above it back up.
    const struct {
        float y;
        float before;
        float after;
    } presses[] = {{0.75f, 0.5f, 0.75f}, {0.3f, 0.75f, 0.5f}};
    for (const auto& press : presses) {
        SCOPED_TRACE(press.y);
        EXPECT_FLOAT_EQ(bar->GetPosition(), press.before);
        PointAtUnits(0.05f, press.y);
        EXPECT_TRUE(bar->OnPress());
        EXPECT_FLOAT_EQ(bar->GetPosition(), press.after);
        EXPECT_TRUE(bar->IsMoved());
        // Cleared so that the next round's IsMoved can come only from its own press.
        bar->ClearMoved();
        Settle();
    }
    bar->SetPosition(0.1f);
    Settle();
    // At position 0.1 the thumb starts at 0.13, so 0.06 is on the track above it. Paging gives 0.1
    // - 0.25 = -0.15, which the press itself clamps to 0 without waiting for a Think.
    PointAtUnits(0.05f, 0.06f);
    EXPECT_TRUE(bar->OnPress());
    EXPECT_FLOAT_EQ(bar->GetPosition(), 0.0f);
}

TEST_F(gui_scrollbar, ADragKeepsTheGrabbedPointUnderTheMouseUntilRelease) {
    bar->SetPosition(0.5f);
    Settle();
    // A quarter down the thumb (0.45 .. 0.65).
    PointAtUnits(0.05f, 0.5f);
    ASSERT_TRUE(bar->OnPress());
    // The offset is a fraction of the track: (0.5 - 0.05) / 0.8 = 0.5625, less the position 0.5.
    // Moving to 0.6 gives 0.6875 - 0.0625 = 0.625, so the thumb starts at 0.55 and the grabbed
    // point is again under the mouse.
    EXPECT_NEAR(bar->GetGrabOffset(), 0.0625f, 1e-5f);
    PointAtUnits(0.05f, 0.6f);
    EXPECT_NEAR(bar->GetPosition(), 0.625f, 1e-5f);
    EXPECT_NEAR(ThumbTop() + 0.25f * 0.2f, 0.6f, 1e-5f);
    EXPECT_TRUE(bar->IsMoved());

    bar->OnRelease();
    PointAtUnits(0.05f, 0.8f);
    EXPECT_NEAR(bar->GetPosition(), 0.625f, 1e-5f);
}

TEST_F(gui_scrollbar, APressAwayFromTheBarIsNotTakenAndAnArrowKeepsTheTrackUnlit) {
    PointAtUnits(1.0f, 0.5f);
    EXPECT_FALSE(bar->OnPress());
    EXPECT_FALSE(bar->IsUnderMouse());
    PointAtUnits(0.05f, 0.02f);  // over the recede arrow
    // Bit 2 of the state is the lit look. The pointer is inside the bar here, but over an arrow,
    // so neither track part may carry it.
    EXPECT_EQ(bar->GetTrough().state & 2, 0);
    EXPECT_EQ(bar->GetThumb().state & 2, 0);
}

TEST_F(gui_scrollbar, DisablingShowsEveryPartDisabledAndEnablingTheNormalLook) {
    bar->SetDisabled(true);
    EXPECT_EQ(bar->GetTrough().state, 4);
    EXPECT_EQ(bar->GetThumb().state, 4);
    EXPECT_TRUE(bar->GetAdvanceButton()->IsDisabled());
    bar->SetDisabled(false);
    EXPECT_EQ(bar->GetTrough().state, 0);
    EXPECT_FALSE(bar->GetRecedeButton()->IsDisabled());
}

TEST_F(gui_scrollbar, AnIncompleteTypeIsRefusedNamingTheTypeAndWhatItLacks) {
    const struct {
        const char* type;
        const char* message;
    } cases[] = {
        {"nothumbdisabled", "Scroll bar type 'nothumbdisabled' has no 'thumbdisabled'."},
        {"nomesharrow", "Scroll bar type 'nomesharrow' has no normal mesh for 'advance'."},
    };
    for (const auto& c : cases) {
        try {
            app.Make<RV3EntityGUIScrollBar>("guivscrollbar", c.type);
            // Records the failure without leaving the test, so the remaining case still runs.
            ADD_FAILURE() << c.type << ": no exception";
        } catch (const RV3Exception& error) {
            EXPECT_STREQ(error.what(), c.message);
        }
    }
}

}  // namespace
