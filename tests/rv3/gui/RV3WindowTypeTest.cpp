/*
 * Windows are built from types loaded out of the test data, then driven through Think, Init,
 * RecomputeLayout or ResolveExpression, and their layout, alpha, clock and scripts are checked.
 * The fixture loads the types, and AddWindow turns a type name into a window owned by the tree.
 * Think takes the length of a frame and moves the animation clock by it, so expected values follow
 * from the sum of the frames. ResolveExpression reads or writes a variable through the same
 * pointer, chosen by its last argument. The expected sizes depend on the root being 1.7777778 wide
 * and 1 high at the start.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "GuiTestSupport.h"
#include "rv3/core/RV3Exception.h"
#include "rv3/resources/RV3ScreenResource.h"
#include "rv3/types/RV3ValueKind.h"

using testing::Each;
using testing::ElementsAre;
using namespace guitest;

namespace {

class window_types : public testing::Test {
protected:
    // GoogleTest builds a new fixture for each test, so a test may resize the screen or leave
    // windows under the root without disturbing the next one.
    window_types() { app.LoadWindowTypes(); }

    // A new window of the loaded type, added to the parent; answers it.
    RV3EntityGUIWindow* AddWindow(RV3EntityGUIWindow& parent, const std::string& typeName,
                                  const std::string& name = std::string()) {
        std::unique_ptr<RV3EntityGUIWindow> window = app.MakeWindow(typeName);
        // The raw pointer is taken before the move, because the unique_ptr is empty afterwards.
        // The parent owns the window from then on, so the result must not be used once the window
        // has been destroyed.
        RV3EntityGUIWindow* added = window.get();
        parent.AddChild(std::move(window), name, 0.0f);
        return added;
    }

    static float ReadFloat(RV3EntityGUIWindow& window, const std::string& path) {
        // The start value of -1 is what a failed read returns if nothing was written. EXPECT_TRUE
        // does not stop the test, so the caller's own comparison then fails as well and shows the
        // number.
        float value = -1.0f;
        EXPECT_TRUE(window.ResolveExpression(path, &value, RV3ValueFloat, false)) << path;
        return value;
    }

    GuiTestApp app;
};

TEST_F(window_types, TypesLayOutTheirWindowsFromTheirExpressions) {
    // This type is made in code and carries no expressions, so its row below shows what a window
    // has without them: a size of 1 by 1 at the origin.
    app.Entities().DefineEntityType("guiwindow", "incode");
    const struct {
        const char* type;
        const char* name;
        RV3Vector   size;
        RV3Vector   pos;
        bool        disabled;
        bool        bottommost;
    } cases[] = {
        {"filler", "", {1.7777778f, 1.0f}, {0.0f, 0.0f}, false, false},
        // The position's y reads the height set just before it.
        {"half", "halfpanel", {0.8888889f, 0.5f}, {0.1f, 0.5f}, false, false},
        {"floor", "", {1.7777778f, 1.0f}, {0.0f, 0.0f}, true, true},
        {"incode", "", {1.0f, 1.0f}, {0.0f, 0.0f}, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        RV3EntityGUIWindow* window = AddWindow(app.Root(), c.type);
        ASSERT_TRUE(window);
        EXPECT_EQ(window->GetName(), c.name);
        EXPECT_FLOAT_EQ(window->GetWidth(), c.size.x);
        EXPECT_FLOAT_EQ(window->GetHeight(), c.size.y);
        EXPECT_FLOAT_EQ(window->GetPos().x, c.pos.x);
        EXPECT_FLOAT_EQ(window->GetPos().y, c.pos.y);
        EXPECT_EQ(window->IsDisabled(), c.disabled);
        EXPECT_EQ(window->IsBottommost(), c.bottommost);
    }
}

TEST_F(window_types, RecomputeLayoutCarriesANewRootSizeDownTheTree) {
    RV3EntityGUIWindow* outer = AddWindow(app.Root(), "filler");
    RV3EntityGUIWindow* inner = AddWindow(*outer, "filler");
    RV3EntityGUIWindow* half = AddWindow(*inner, "half");
    EXPECT_FLOAT_EQ(inner->GetWidth(), 1.7777778f);

    // 1000 by 800 gives a root width of 1000 / 800 = 1.25 at height 1. The fillers take that width
    // and the half panel takes 0.625.
    app.GetPrimaryScreen()->SetSize(1000, 800);
    EXPECT_FLOAT_EQ(inner->GetWidth(), 1.7777778f) << "set sizes stay until the layout is recomputed";
    app.Root().RecomputeLayout();
    for (RV3EntityGUIWindow* window : {outer, inner}) {
        EXPECT_FLOAT_EQ(window->GetWidth(), 1.25f);
        EXPECT_FLOAT_EQ(window->GetHeight(), 1.0f);
    }
    EXPECT_FLOAT_EQ(half->GetWidth(), 0.625f);
    // The root height is 1 before and after the resize, so the position derived from it stays at
    // 0.5 while the widths change.
    EXPECT_FLOAT_EQ(half->GetPos().y, 0.5f);
}

TEST_F(window_types, AlphaKeysAnimateAPlayingWindowAndHoldTheLastValue) {
    RV3EntityGUIWindow* window = AddWindow(app.Root(), "fader");
    ASSERT_TRUE(window->IsPlaying());
    // The frame is the step passed to Think and the clock is the sum so far: 250, then 250 + 250 =
    // 500, then 500 + 1000 = 1500. The last step goes far past the point where alpha reached 0, to
    // show that the value is held.
    const struct {
        float frame;
        float clock;
        float alpha;
    } steps[] = {{250.0f, 250.0f, 0.5f}, {250.0f, 500.0f, 0.0f}, {1000.0f, 1500.0f, 0.0f}};
    for (const auto& step : steps) {
        window->Think(step.frame);
        EXPECT_FLOAT_EQ(window->GetAnimationTime(), step.clock);
        EXPECT_FLOAT_EQ(window->GetAlpha(), step.alpha) << "at " << step.clock;
    }
    EXPECT_TRUE(window->IsAnimationDone());
}

TEST_F(window_types, FadeOutReachesZeroInItsTimeAndStaysThere) {
    RV3EntityGUIWindow* window = AddWindow(app.Root(), "filler");
    window->FadeOut(1000.0f);
    // Ten frames of 50 are 500 of the 1000 asked for, so half of the alpha is left. The near
    // comparisons allow for the rounding that adds up over many small float steps.
    for (int frame = 0; frame < 10; ++frame) window->Think(50.0f);
    EXPECT_NEAR(window->GetAlpha(), 0.5f, 1e-5f);
    for (int frame = 0; frame < 10; ++frame) window->Think(50.0f);
    EXPECT_NEAR(window->GetAlpha(), 0.0f, 1e-5f);
    for (int frame = 0; frame < 10; ++frame) window->Think(50.0f);
    // Another 500 would carry alpha to about -0.5 without a bound. The comparison is exact here
    // because a bounded value is 0 itself, not a rounded sum.
    EXPECT_EQ(window->GetAlpha(), 0.0f);
    EXPECT_LT(window->GetFadeRate(), 0.0f) << "the rate is kept at the bound";

    // No time to fade: the end at once, not a rate divided by zero.
    window->FadeIn(0.0f);
    EXPECT_EQ(window->GetAlpha(), 1.0f);
    EXPECT_EQ(window->GetFadeRate(), 0.0f);
}

TEST_F(window_types, ALoopingWindowRunsItsScheduledScriptOncePerCycle) {
    // The frame lengths differ so that the end of the animation and the script's time fall at
    // different places within a frame. Forty frames of 30 cover 1200, so the three cycles asked
    // for below leave at most 400 for a cycle on average.
    for (const float frame : {50.0f, 30.0f, 100.0f, 200.0f}) {
        SCOPED_TRACE(frame);
        // The application is shared by the four rounds and script names pile up in it, so the list
        // is emptied to let the count start from zero with the cycles.
        app.GetScriptManager().GetScripts().Clear();
        RV3EntityGUIWindow* window = AddWindow(app.Root(), "looper");
        int cycles = 0;
        for (int i = 0; i < 40; ++i) {
            window->Think(frame);
            // A clock at exactly 0 after a frame of positive length marks a restart. Other frames
            // are skipped, since the script may or may not have run yet in the middle of a cycle.
            if (window->GetAnimationTime() != 0.0f) continue;
            ++cycles;  // auto-destruction with loop started the animation again
            EXPECT_EQ(app.ScriptNames().size(), static_cast<std::size_t>(cycles));
        }
        EXPECT_GE(cycles, 3);
        EXPECT_THAT(app.ScriptNames(), Each(std::wstring(L"Unnamed script")));
        app.Root().RemoveChild(window);
    }
}

TEST_F(window_types, AScriptAtTimeZeroRunsInTheFirstFrameOnly) {
    RV3EntityGUIWindow* window = AddWindow(app.Root(), "starter");
    window->Think(0.0f);
    EXPECT_TRUE(app.ScriptNames().empty()) << "a frame that does not move the clock runs nothing";
    window->Think(16.0f);
    window->Think(16.0f);
    // ElementsAre asks for exactly one entry, so the second frame of 16 must not run the script
    // again.
    EXPECT_THAT(app.ScriptNames(), ElementsAre(L"Unnamed script"));
}

TEST_F(window_types, AutoDestructionWithoutLoopClosesTheWindow) {
    RV3EntityGUIWindow* window = AddWindow(app.Root(), "oneshot");
    window->Think(16.0f);
    // Closing is a state that can be read on the window after Think, so the pointer is still
    // usable here.
    EXPECT_TRUE(window->IsClosing()) << "no keyframes: done at once";
}

TEST_F(window_types, InitRebuildsTheKeysFromTheTypeAlone) {
    RV3EntityGUIWindow* parent = AddWindow(app.Root(), "filler");
    // The parent's width decides the key's time: width 2 gives 200 and width 1 gives 100. The
    // first Init must therefore see the wide parent, and the second the narrow one.
    parent->SetSize(2.0f, 1.0f);
    RV3EntityGUIWindow* window = AddWindow(*parent, "stretchy");
    parent->SetSize(1.0f, 1.0f);
    window->Init();
    // 150 lies between the two possible key times, so it tells them apart: a leftover key at 200
    // would keep the animation from being done.
    window->SetAnimationTime(150.0f);
    EXPECT_TRUE(window->IsAnimationDone()) << "the key at 200 of the first Init is gone; the one at 100 is passed";
}

TEST_F(window_types, KeysAndScriptsAtATimeThatIsNoNumberAreLeftOut) {
    RV3EntityGUIWindow* window = AddWindow(app.Root(), "nokey");
    // Three frames give a wrongly accepted key or script the chance to act. With none accepted,
    // alpha and size stay as the type set them and the animation counts as done.
    for (int frame = 0; frame < 3; ++frame) window->Think(16.0f);
    EXPECT_EQ(window->GetAlpha(), 1.0f);
    EXPECT_EQ(window->GetSize(), app.Root().GetSize());
    EXPECT_TRUE(window->IsAnimationDone());
    EXPECT_TRUE(app.ScriptNames().empty());
}

TEST_F(window_types, SizeAndPositionVariablesReadTheKeysAtAGivenTimeWithoutChangingTheWindow) {
    RV3EntityGUIWindow* window = AddWindow(app.Root(), "grower");
    window->Think(16.0f);  // not playing: the clock stays at 0, where the type's own size holds
    // A path may end in a time, either plain or as a quoted expression. '50 50 +' is a postfix
    // sum, so that row reads posy at time 100. The bare width gives the present 0.5, while the
    // same variable at 250 gives 0.4 from the keys.
    const struct {
        const char* path;
        float       value;
    } cases[] = {
        {"width", 0.5f},        {"width.'250'", 0.4f}, {"self.height.'250'", 0.2f},
        {"height.600", 0.3f},   {"posx.200", 0.2f},    {"posy.'50 50 +'", 0.2f},
    };
    for (const auto& c : cases) EXPECT_NEAR(ReadFloat(*window, c.path), c.value, 1e-6f) << c.path;
    EXPECT_FLOAT_EQ(window->GetWidth(), 0.5f);
    EXPECT_FLOAT_EQ(window->GetHeight(), 0.5f);
    EXPECT_FLOAT_EQ(window->GetPos().x, 0.0f);
}

TEST_F(window_types, WindowVariablesReachParentsChildrenAndTheRoot) {
    RV3EntityGUIWindow* dialog = AddWindow(app.Root(), "half");
    RV3EntityGUIWindow* ok = AddWindow(*dialog, "filler", "OK");
    // The child gets a size of its own, because a filler's size would be hard to tell from its
    // parent's.
    ok->SetSize(0.3f, 0.2f);
    // Controls and elements both lead from a window to its children, and the next part of the path
    // is the name given when the child was added.
    EXPECT_FLOAT_EQ(ReadFloat(*dialog, "Controls.OK.Width"), 0.3f);
    EXPECT_FLOAT_EQ(ReadFloat(*dialog, "elements.OK.height"), 0.2f);
    EXPECT_FLOAT_EQ(ReadFloat(*ok, "parent.width"), 0.8888889f);
    EXPECT_FLOAT_EQ(ReadFloat(*ok, "root.aspect"), 1.7777778f);
    float unused = 0.0f;
    // Seen from ok, the parent is the dialog and the parent's parent is the root, so a third
    // parent step finds no window. An unresolved path is answered with false, not with an
    // exception.
    for (const char* path : {"controls.ok.width", "controls.OK", "dialogs.OK.width", "parent.parent.parent.width"})
        EXPECT_FALSE(ok->ResolveExpression(path, &unused, RV3ValueFloat, false)) << path;
}

TEST_F(window_types, SceneRaisesTheDeprecationMessage) {
    RV3EntityGUIWindow* window = AddWindow(app.Root(), "filler");
    float value = 0.0f;
    try {
        window->ResolveExpression("scene.width", &value, RV3ValueFloat, false);
        // FAIL returns from the test and throws nothing, so the catch below cannot swallow it.
        FAIL() << "expected an exception";
    } catch (const RV3Exception& error) {
        // The text is compared letter for letter, spelling included.
        EXPECT_STREQ(error.what(),
                     "Programmer error: RV3ExprettionManager::Scene is deprecated.  Consider "
                     "RV3ExpressionManager::Parent, RV3ExpressionManager::Root, or RV3ExpressionManager::Self");
    }
}

TEST_F(window_types, WritesChangeOnlyTheirVariableAndAnUnconvertibleValueChangesNothing) {
    RV3EntityGUIWindow* window = AddWindow(app.Root(), "half");
    window->SetRect(0.1f, 0.2f, 0.4f, 0.5f);
    // The rows build on each other: each expects what the earlier writes left behind, so their
    // order matters. Writing the aspect keeps the height and sets the width, here 2.0 * 0.5 = 1.0.
    const struct {
        const char* path;
        float       value;
        RV3Vector   pos;
        RV3Vector   size;
        float       alpha;
    } cases[] = {
        {"posy", 0.7f, {0.1f, 0.7f}, {0.4f, 0.5f}, 1.0f},
        {"width", 0.6f, {0.1f, 0.7f}, {0.6f, 0.5f}, 1.0f},
        {"aspect", 2.0f, {0.1f, 0.7f}, {1.0f, 0.5f}, 1.0f},
        {"alpha", 2.0f, {0.1f, 0.7f}, {1.0f, 0.5f}, 2.0f},  // not clamped
    };
    for (const auto& c : cases) {
        float value = c.value;
        EXPECT_TRUE(window->ResolveExpression(c.path, &value, RV3ValueFloat, true)) << c.path;
        EXPECT_EQ(window->GetPos(), c.pos) << c.path;
        EXPECT_EQ(window->GetSize(), c.size) << c.path;
        EXPECT_FLOAT_EQ(window->GetAlpha(), c.alpha) << c.path;
    }

    std::string name = "renamed";
    EXPECT_TRUE(window->ResolveExpression("name", &name, RV3ValueString, true));
    EXPECT_EQ(window->GetName(), "renamed");

    // A pair of floats converts to neither a number, a string nor a flag. The 0.9 differs from the
    // present width of 1.0, so a partial write of the first float would show.
    float pair[2] = {0.9f, 0.9f};
    for (const char* path : {"width", "name", "visible"})
        EXPECT_FALSE(window->ResolveExpression(path, pair, RV3ValueVector2D, true)) << path;
    EXPECT_EQ(window->GetSize(), RV3Vector(1.0f, 0.5f));
    EXPECT_EQ(window->GetName(), "renamed");
    EXPECT_TRUE(window->IsVisible());
}

}  // namespace
