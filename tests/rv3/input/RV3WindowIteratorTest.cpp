/*
 * Checks the order in which windows are offered input, and the conversion of the cursor's pixel
 * position to clip coordinates. The fixture builds a small window tree with a focused dialog; a
 * test then places the cursor, walks the iterator from Begin to PhaseEnd and compares the steps as
 * words. The outcome depends on state held by the app: cursor position, focus, modality and
 * disabled windows.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../gui/GuiTestSupport.h"
#include "rv3/input/RV3CursorManager.h"
#include "rv3/input/RV3InputManager.h"
#include "rv3/input/RV3WindowIterator.h"

using testing::ElementsAreArray;
using namespace guitest;

namespace {

// The root holds scene A, which holds dialog B (focused) and button C beside
// it; C holds D, placed outside C's own rectangle. A root unit is 900 pixels.
class window_walk : public testing::Test {
protected:
    window_walk() {
        app.Entities().DefineEntityType("guiwindow", "plain");
        RV3EntityBaseType* plain = app.Entities().FindEntityType("guiwindow", "plain", kRV3ClassUNKN);
        a = AddLogWindow(app.Root(), *plain, log, "A");
        // Rectangles are relative to the parent. In pixels A starts at (90, 90), B covers (720,
        // 180) to (1260, 630), C (180, 540) to (450, 720) and D (495, 540) to (585, 630); the
        // cursor positions in the tests rely on these.
        a->SetRect(0.1f, 0.1f, 1.5f, 0.8f);
        b = AddLogWindow(*a, *plain, log, "B");
        b->SetRect(0.7f, 0.1f, 0.6f, 0.5f);
        c = AddLogWindow(*a, *plain, log, "C");
        c->SetRect(0.1f, 0.5f, 0.3f, 0.2f);
        d = AddLogWindow(*c, *plain, log, "D");
        d->SetRect(0.35f, 0.0f, 0.1f, 0.1f);
        b->SetFocus();
    }

    // Each step as "phase window", the global step as "global", until the end.
    std::vector<std::string> Walk() {
        std::vector<std::string> steps;
        RV3WindowIterator walk;
        // The limit of 20 steps makes a walk that never ends fail the comparison instead of
        // hanging the test.
        for (walk.Begin(&app.GetInputManager()); walk.phase != PhaseEnd && steps.size() < 20; walk.Advance()) {
            const std::string name = walk.current == &app.Root() ? "root" : walk.current ? walk.current->GetName() : "";
            switch (walk.phase) {
            case PhaseCursor: steps.push_back("cursor " + name); break;
            case PhaseFocus: steps.push_back("focus " + name); break;
            // A window still set in the global step changes the text, so the plain "global"
            // expected below also proves that current is null there.
            default: steps.push_back(walk.current ? "global with " + name : "global"); break;
            }
        }
        return steps;
    }

    GuiTestApp               app;
    std::vector<std::string> log;
    LogWindow*               a = nullptr;
    LogWindow*               b = nullptr;
    LogWindow*               c = nullptr;
    LogWindow*               d = nullptr;
};

TEST_F(window_walk, CursorWindowsComeFirstThenTheFocusPathThenTheGlobalStep) {
    const struct {
        const char*              what;
        RV3Vector                cursor;
        bool                     modal;
        std::vector<std::string> steps;
    } cases[] = {
        {"no window under the cursor", {-50.0f, -50.0f}, false,
         {"focus B", "focus A", "focus root", "global"}},
        {"over C beside the modal dialog B", {315.0f, 630.0f}, true, {"focus B", "global"}},
        {"over C beside B", {315.0f, 630.0f}, false,
         {"cursor C", "cursor A", "focus B", "focus A", "focus root", "global"}},
        {"over D, outside its parent C", {540.0f, 585.0f}, false,
         {"cursor D", "cursor A", "focus B", "focus A", "focus root", "global"}},
        {"over the focused dialog", {1000.0f, 300.0f}, false,
         {"cursor B", "focus B", "focus A", "focus root", "global"}},
    };
    // The cases share one window tree, so modality is set both ways: left on, it would cut the
    // later walks down to B and the global step.
    for (const auto& c : cases) {
        b->MakeModal(c.modal);
        app.GetCursorManager().SetPixelPosition(c.cursor);
        EXPECT_THAT(Walk(), ElementsAreArray(c.steps)) << c.what;
    }
}

TEST_F(window_walk, HiddenOrDisabledWindowsOfTheFocusPathAreNotOffered) {
    // Outside the windows, the cursor adds no steps, which leaves the focus path alone to be seen.
    app.GetCursorManager().SetPixelPosition(RV3Vector(-50.0f, -50.0f));
    a->SetDisabled(true);  // also takes A, and with it B, off the focus path
    EXPECT_THAT(Walk(), ElementsAreArray({"focus root", "global"}));
}

TEST(cursor_manager, ClipPositionIsTheScreenPixelInClipCoordinates) {
    GuiTestApp app;
    RV3CursorManager& cursor = app.GetCursorManager();
    const struct {
        RV3Vector pixels;
        RV3Vector clip;
    } cases[] = {
        {{0.0f, 0.0f}, {-1.0f, 1.0f}},
        {{800.9f, 450.9f}, {0.0f, 0.0f}},  // whole pixels count
        {{1600.0f, 900.0f}, {1.0f, -1.0f}},
        {{-400.0f, 0.0f}, {-1.5f, 1.0f}},
    };
    // The screen is 1600 by 900 and y is flipped. Pixel 800.9 counts as 800, giving 800 / 1600 * 2
    // - 1 = 0; -400 gives -1.5, so positions off the screen are not clamped.
    for (const auto& c : cases) {
        cursor.SetPixelPosition(c.pixels);
        EXPECT_EQ(cursor.GetClipPosition(), c.clip) << c.pixels.x << ", " << c.pixels.y;
    }

    RV3App bare;
    bare.GetCursorManager().SetPixelPosition(RV3Vector(100.0f, 100.0f));
    EXPECT_EQ(bare.GetCursorManager().GetClipPosition(), RV3Vector(0.0f, 0.0f)) << "no screen";
}

}  // namespace
