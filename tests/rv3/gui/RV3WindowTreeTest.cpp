/*
 * Pins down the rules of the window tree: the stacking order, focus, modality, hit tests,
 * transforms, scissor state, events and destruction. The windows under test write focus changes
 * and their own deletion into a log shared by the fixture, so a test can check the order of
 * notifications and not just the final state. Raising and closing a window are requests that its
 * parent carries out in Think, which is why many tests act first, call Think and then look. Setup
 * also writes to the log, so it is cleared before the step that counts.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "GuiTestSupport.h"
#include "platform/DebugOutput.h"
#include "platform/gfx9/CallLog.h"
#include "rv3/core/RV3Exception.h"
#include "rv3/entities/RV3EntityTypePrototype.h"
#include "rv3/gui/RV3EntityGUIButton.h"
#include "rv3/gui/RV3EntityGUIButtonType.h"
#include "rv3/gui/RV3EntityGUIScene.h"
#include "rv3/gui/RV3EntityGUISceneType.h"

using testing::ElementsAre;
using namespace guitest;

namespace {

class window_tree : public testing::Test {
protected:
    window_tree() {
        // The type has to be defined before it can be found; the windows of the tests share this
        // one.
        app.Entities().DefineEntityType("guiwindow", "plain");
        plain = app.Entities().FindEntityType("guiwindow", "plain", kRV3ClassUNKN);
    }

    LogWindow* Add(RV3EntityGUIWindow& parent, const std::string& name, float depth = 0.0f) {
        // The parent takes ownership; the returned pointer is good until the window is closed and
        // removed or its parent goes.
        return AddLogWindow(parent, *plain, log, name, depth);
    }

    static std::vector<std::string> ChildNames(const RV3EntityGUIWindow& window) {
        std::vector<std::string> names;
        // The list runs from back to front, so the last name is the window on top.
        for (const auto& child : window.GetChildren()) names.push_back(child->GetName());
        return names;
    }

    // The screen point of a point in the window's units.
    static RV3Vector OnScreen(const RV3EntityGUIWindow& window, float x, float y) {
        RV3Vector screen;
        // Goes up through all the parents, so a test can aim at a spot inside a nested window and
        // get the clip point for a hit test.
        return window.LocalToScreen(screen, RV3Vector(x, y));
    }

    GuiTestApp               app;
    RV3EntityBaseType*       plain = nullptr;
    std::vector<std::string> log;
};

TEST_F(window_tree, ChildrenLieByDepthAndRaisedChildrenMoveOnTopAtTheParentsThink) {
    app.LoadWindowTypes();
    RV3EntityBaseType* floorType = app.Entities().FindEntityType("guiwindow", "floor", kRV3ClassUNKN);
    ASSERT_TRUE(floorType);
    LogWindow* parent = Add(app.Root(), "parent");
    // A greater depth lies further back. Equal depths keep the order in which they were added, and
    // the floor window goes to the very back although its depth is 3.
    Add(*parent, "five", 5.0f);
    Add(*parent, "zero", 0.0f);
    LogWindow* secondFive = Add(*parent, "five again", 5.0f);
    Add(*parent, "ten", 10.0f);
    LogWindow* floor = AddLogWindow(*parent, *floorType, log, "floor", 3.0f);
    EXPECT_THAT(ChildNames(*parent), ElementsAre("floor", "ten", "five", "five again", "zero"));

    secondFive->BringToFront();
    floor->BringToFront();
    EXPECT_THAT(ChildNames(*parent), ElementsAre("floor", "ten", "five", "five again", "zero"))
        << "a raise waits for the parent's Think";
    // The raised window passes "zero" in spite of its greater depth: a raise puts it last in the
    // list, on top of everything.
    parent->Think(16.0f);
    EXPECT_THAT(ChildNames(*parent), ElementsAre("floor", "ten", "five", "zero", "five again"));
    EXPECT_FALSE(floor->IsRaiseRequested()) << "a bottommost child's request is dropped";
}

void NoteClosed(void* userData, RV3EntityGUIWindow& window, int32_t, const std::string&) {
    auto* log = static_cast<std::vector<std::string>*>(userData);
    // A closed event is sent before the window leaves its parent; the suffix records that the
    // parent pointer is still set at that point.
    log->push_back("closed " + window.GetName() + (window.GetParent() ? " while attached" : ""));
}

TEST_F(window_tree, ChildThatClosesInItsThinkIsGoneAfterItsParentsThinkAndFocusPassesOn) {
    LogWindow* parent = Add(app.Root(), "parent");
    parent->SetFocus();
    LogWindow* first = Add(*parent, "first");
    LogWindow* leaving = Add(*parent, "leaving");
    Add(*parent, "last");
    first->FocusInParent();
    // The order of these two calls is the focus history: "leaving" has the focus now and "first"
    // had it before.
    leaving->FocusInParent();
    leaving->closeInThink = true;
    leaving->AddEventCallback(&log, NoteClosed, RV3EntityGUIWindow::kEventClosed, std::string());
    log.clear();

    app.Root().Think(16.0f);

    // The event comes first, then the focus moves, and the window is deleted last, so a handler
    // still sees it whole. "last" lies on top but was never focused, so the focus goes back to
    // "first".
    EXPECT_THAT(log, ElementsAre("closed leaving while attached", "first true", "delete leaving"));
    EXPECT_THAT(ChildNames(*parent), ElementsAre("first", "last"));
    EXPECT_EQ(parent->GetFocusedChild(), first);
    // The parent is on the focus path, so its new focused child becomes the end of that path.
    EXPECT_EQ(app.Root().GetFocusLeaf(), first);
}

TEST_F(window_tree, SetFocusTellsTheOldBranchDeepestFirstThenTheNewBranchTopFirst) {
    LogWindow* a = Add(app.Root(), "A");
    LogWindow* a1 = Add(*a, "A1");
    LogWindow* a2 = Add(*a1, "A2");
    LogWindow* b = Add(app.Root(), "B");
    LogWindow* b1 = Add(*b, "B1");
    LogWindow* b2 = Add(*b1, "B2");
    LogWindow* beside = Add(*b, "beside");
    // Puts all of branch A on the focus path, so that moving to B2 has three windows to leave and
    // three to enter.
    a2->SetFocus();
    log.clear();

    b2->SetFocus();
    EXPECT_THAT(log, ElementsAre("A2 false", "A1 false", "A false", "B true", "B1 true", "B2 true"));
    EXPECT_TRUE(b2->IsOnFocusPath());
    EXPECT_FALSE(a2->IsOnFocusPath());
    EXPECT_EQ(a1->GetFocusedChild(), a2) << "the old branch keeps its own links";

    log.clear();
    b2->SetFocus();
    EXPECT_TRUE(log.empty()) << "a window already on the focus path is told nothing";

    // The focus is on B2, inside B1, so B1 is the modal dialog that decides the cases below.
    b1->MakeModal();
    const struct {
        RV3EntityGUIWindow* window;
        bool                blocked;
    } cases[] = {
        {beside, true},  // beside the focused modal dialog
        {a2, true},      // on another branch
        {b, true},       // above it: the dialog holds its focus
        {b1, false},     // the dialog itself
        {b2, false},     // inside the dialog
    };
    for (const auto& c : cases) EXPECT_EQ(c.window->IsBlockedByModal(), c.blocked) << c.window->GetName();
}

TEST_F(window_tree, HitTestSkipsAFullyTransparentChildWithItsSubtree) {
    LogWindow* parent = Add(app.Root(), "parent");
    parent->SetRect(0.0f, 0.0f, 1.0f, 1.0f);
    LogWindow* below = Add(*parent, "below");
    below->SetRect(0.2f, 0.2f, 0.5f, 0.5f);
    LogWindow* above = Add(*parent, "above");
    above->SetRect(0.2f, 0.2f, 0.5f, 0.5f);
    LogWindow* inner = Add(*above, "inner");
    inner->SetRect(0.1f, 0.1f, 0.2f, 0.2f);
    // The centre of "inner", at (0.2 + 0.1 + 0.1) = 0.4 root units both ways. "above" and "below"
    // share one rectangle that covers it, so the hit depends on which of them is considered.
    const RV3Vector point = OnScreen(*inner, 0.1f, 0.1f);

    const struct {
        float               alpha;
        RV3EntityGUIWindow* hit;
    } cases[] = {{0.0f, below}, {0.01f, inner}, {1.0f, inner}};
    for (const auto& c : cases) {
        // Just zero takes the window and its children out; at 0.01 they are still hit, however
        // faint.
        above->SetAlpha(c.alpha);
        EXPECT_EQ(app.Root().HitTest(point), c.hit) << "alpha " << c.alpha;
    }
    above->SetVisible(false);
    // Hiding has the same effect as zero alpha: the hit falls through to the window behind.
    EXPECT_EQ(app.Root().HitTest(point), below);
    // Clip coordinates end at 1, so 1.5 is past the right edge and not even the root answers.
    EXPECT_EQ(app.Root().HitTest(RV3Vector(1.5f, 0.0f)), nullptr) << "off the screen";
}

TEST_F(window_tree, UpdateTransformOfARotatedGrandchildGivesTheHandComputedMatrices) {
    LogWindow* child = Add(app.Root(), "child");
    child->SetRect(0.2f, 0.1f, 0.8f, 0.6f);
    LogWindow* grandchild = Add(*child, "grandchild");
    grandchild->SetRect(0.1f, 0.2f, 0.4f, 0.2f);
    // A quarter turn in radians; window rotation is not in degrees, unlike that of a sprite.
    grandchild->SetRotation(1.5707964f);

    // Its corner lies at (0.3, 0.3) of the 16:9 root: clip (-0.6625, 0.4). One
    // root unit is 2 / 1.7777778 = 1.125 clip units across and 2 down; a
    // quarter turn swaps the axes.
    const float unscaled[4][4] = {
        {0.0f, -2.0f, 0.0f, 0.0f}, {-1.125f, 0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 1.0f, 0.0f}, {-0.6625f, 0.4f, 0.0f, 1.0f}};
    // Scaled to the window (0.8 / 1.7777778 = 0.45 across, 0.4 down), centred on it.
    const float scaled[4][4] = {
        {0.0f, -0.4f, 0.0f, 0.0f}, {-0.45f, 0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 1.0f, 0.0f}, {-0.4375f, 0.2f, 0.0f, 1.0f}};
    // Compares element by element with a small tolerance, since the sines and cosines are not
    // exact; the text names the step that failed.
    auto expectMatrix = [&](const float (&expected)[4][4], const char* what) {
        for (int row = 0; row < 4; ++row)
            for (int column = 0; column < 4; ++column)
                EXPECT_NEAR(grandchild->GetTransform().m[row][column], expected[row][column], 1e-5f)
                    << what << " [" << row << "][" << column << "]";
    };

    grandchild->UpdateTransform(false);
    expectMatrix(unscaled, "unscaled");
    // The flag for scaling counts when the matrix is computed anew. Here nothing is dirty, so the
    // unscaled result stays although a scaled one is asked for.
    grandchild->UpdateTransform(true);
    expectMatrix(unscaled, "a clean transform is kept");
    child->SetPos(0.2f, 0.1f);
    grandchild->UpdateTransform(true);
    expectMatrix(unscaled, "setting the same position marks nothing");
    // Marking it dirty by hand makes the next call compute again, now with the size. The centre is
    // the corner plus half the size, (0.3 + 0.2, 0.3 + 0.1) = (0.5, 0.4) in root units, and that
    // is clip (0.5 * 1.125 - 1, 1 - 0.4 * 2) = (-0.4375, 0.2).
    grandchild->MarkTransformDirty();
    grandchild->UpdateTransform(true);
    expectMatrix(scaled, "scaled");
}

TEST_F(window_tree, SetScissorSavesTheStateSetsAClampedRectangleAndRestoreScissorPutsItBack) {
    gfx9::Device& device = *app.GetDevice();
    const gfx9::RECT before{1, 2, 3, 4};
    // A known state, with the test off and an odd rectangle, so that the log shows these very
    // values coming back.
    device.SetRenderState(gfx9::D3DRS_SCISSORTESTENABLE, 0);
    device.SetScissorRect(&before);
    LogWindow* window = Add(app.Root(), "clipped");
    window->SetRect(0.5f, 0.25f, 0.5f, 0.5f);

    // A root unit is 900 pixels; pixel positions are truncated, then clamped to the screen.
    const struct {
        // Relative to the window's corner at (0.5, 0.25). In the first case the left edge is (0.5
        // + 0.0005) * 900 = 450.45, cut to 450. In the second it is (0.5 - 0.6) * 900 = -90,
        // clamped to 0, and the right edge is 2.0 * 900 = 1800, clamped to 1600.
        RV3VRect    rect;
        const char* scissor;
    } cases[] = {
        {{0.0005f, 0.0005f, 0.2505f, 0.1005f}, "SetScissorRect((450, 225, 675, 315)) = 0"},
        {{-0.6f, -0.3f, 1.5f, 1.0f}, "SetScissorRect((0, 0, 1600, 900)) = 0"},
    };
    for (const auto& c : cases) {
        const uint64_t mark = device.Log().Mark();
        RV3EntityGUIWindow::ScissorState saved;
        window->SetScissor(saved, true, &c.rect);
        window->RestoreScissor(saved);
        // The log fixes the whole sequence: both values are read before either is changed, and
        // both are written back on restoring.
        EXPECT_EQ(device.Log().TextSince(mark),
                  "GetRenderState(SCISSORTESTENABLE) = 0\n"
                  "GetScissorRect() = 0\n"
                  "SetRenderState(SCISSORTESTENABLE, 1) = 0\n" +
                      std::string(c.scissor) +
                      "\n"
                      "SetRenderState(SCISSORTESTENABLE, 0) = 0\n"
                      "SetScissorRect((1, 2, 3, 4)) = 0\n");
    }

    const uint64_t mark = device.Log().Mark();
    RV3EntityGUIWindow::ScissorState saved;
    try {
        // Enabling the test needs a rectangle. The check comes after the state is saved and before
        // anything is set, so the device is unchanged when the exception leaves.
        window->SetScissor(saved, true, nullptr);
        ADD_FAILURE() << "expected an exception";
    } catch (const RV3Exception& error) {
        EXPECT_STREQ(error.what(), "Cannot set scissor test. Rect is NULL.");
    }
    EXPECT_EQ(device.Log().TextSince(mark), "GetRenderState(SCISSORTESTENABLE) = 0\nGetScissorRect() = 0\n")
        << "saved, but nothing set";
}

TEST_F(window_tree, DestroyingAWindowDeletesChildrenBeforeParentsAndLeavesNoFocusOnThem) {
    LogWindow* other = Add(app.Root(), "other");
    LogWindow* doomed = Add(app.Root(), "doomed");
    LogWindow* first = Add(*doomed, "first");
    Add(*first, "first.a");
    LogWindow* firstB = Add(*first, "first.b");
    LogWindow* second = Add(*doomed, "second");
    Add(*second, "second.a");
    other->SetFocus();
    firstB->SetFocus();
    second->FocusInParent();
    // The focus history now runs from "other" to "doomed" in the root, and from "second" to
    // "first" inside "doomed", so each level has a window to fall back on.
    first->FocusInParent();
    log.clear();

    app.Root().RemoveChild(doomed);
    // The doomed window, detached first, is the top of its own tree while its
    // children go: its next focused child is told so before it goes too.
    EXPECT_THAT(log, ElementsAre("other true", "second true", "delete first.a", "delete first.b", "delete first",
                                 "delete second.a", "delete second", "delete doomed"));
    // Nothing of the deleted branch is left in the focus path, which ends at the window that had
    // the focus before it.
    EXPECT_EQ(app.Root().GetFocusedChild(), other);
    EXPECT_EQ(app.Root().GetFocusLeaf(), other);

    // A window deleted while attached leaves its parent's lists by itself.
    LogWindow* leaf = Add(*other, "leaf");
    leaf->SetFocus();
    log.clear();
    // The temporary pointer deletes the window while the parent still lists it. The log holds one
    // deletion, so taking it off the list does not delete it a second time.
    std::unique_ptr<RV3EntityGUIWindow>(leaf).reset();
    EXPECT_THAT(log, ElementsAre("delete leaf"));
    EXPECT_TRUE(other->GetChildren().empty());
    EXPECT_EQ(other->GetFocusedChild(), nullptr);
    // With the leaf gone the focus path ends at "other", and no modal window is left that could
    // block it.
    EXPECT_FALSE(other->IsBlockedByModal());
}

TEST_F(window_tree, AHierarchyDestroyedWithChildrenEndsTheProgram) {
    // No owning window is given, so nobody clears the children before the hierarchy's own
    // destructor runs at the end of the block.
    struct BareHierarchy : RV3GUIWindowHierarchy {
        BareHierarchy() : RV3GUIWindowHierarchy(nullptr) {}
    };
    // The block runs in a child process, so changing the environment and the debug output there
    // does not touch the other tests. The expected text is a regular expression, which is why its
    // full stop is escaped.
    EXPECT_DEATH(
        {
            // The message goes to stderr, whatever the test run chose.
            unsetenv("KESTRION_DEBUG_LOG");
            unsetenv("KESTRION_BACKEND");
            plat::CaptureDebugOutput(false);
            BareHierarchy hierarchy;
            hierarchy.InsertChild(hierarchy.GetChildren().end(), std::make_unique<RV3EntityGUIWindow>(plain));
        },
        "Programmer error: Window children must be cleared in the ancestor's destructor\\.");
}

TEST_F(window_tree, FindChildSearchesEachChildsSubtreeBeforeItsNextSibling) {
    LogWindow* top = Add(app.Root(), "top");
    LogWindow* first = Add(*top, "first");
    // Two windows bear the same name on different levels: the deep search meets this one first,
    // and the flat search sees just its uncle.
    LogWindow* deep = Add(*first, "x");
    LogWindow* second = Add(*top, "x");
    EXPECT_EQ(top->FindChild("x", kRV3ClassUNKN, true), deep);
    EXPECT_EQ(top->FindChild("x", kRV3ClassUNKN, false), second);
    EXPECT_EQ(top->FindChild("X", kRV3ClassUNKN, true), nullptr) << "names are case-sensitive";
    EXPECT_EQ(top->FindChild("x", kRV3ClassSCNE, true), nullptr) << "a plain window is no scene";
    // The search by class can do without a name and gives the first child of that type.
    EXPECT_EQ(top->FindChildByClass(typeid(LogWindow), false), first);
    // A null window is refused with false, and nothing is added.
    EXPECT_FALSE(top->AddChild(nullptr, "none", 0.0f));
}

TEST_F(window_tree, EventsReachTheHandlersWhoseFilterIsEmptyOrTheName) {
    struct Calls {
        static void Note(void* userData, RV3EntityGUIWindow&, int32_t id, const std::string& filter) {
            // The handler gets the filter it was registered with, not the name of the event:
            // firing "ok" logs "7:" for the handler with the empty filter and "7:ok" for the
            // other.
            static_cast<std::vector<std::string>*>(userData)->push_back(std::to_string(id) + ":" + filter);
        }
    };
    LogWindow* window = Add(app.Root(), "window");
    window->AddEventCallback(&log, Calls::Note, 7, "");
    window->AddEventCallback(&log, Calls::Note, 7, "ok");
    window->AddEventCallback(&log, Calls::Note, 7, "ok");  // identical: not added again
    window->AddEventCallback(&log, Calls::Note, 8, "");
    log.clear();
    window->FireEvent(7, "ok");
    // No handler asks for "cancel", so just the one with the empty filter answers. The handler for
    // event 8 stays silent throughout.
    window->FireEvent(7, "cancel");
    EXPECT_THAT(log, ElementsAre("7:", "7:ok", "7:"));
}

TEST_F(window_tree, DestroyCallbacksRunOnceEachWhenTheWindowGoesUnlessRemovedFirst) {
    struct Calls {
        static void Note(void* owner, RV3EntityGUIWindow& window) {
            static_cast<std::vector<std::string>*>(owner)->push_back("note " + window.GetName());
        }
        static void Other(void* owner, RV3EntityGUIWindow& window) {
            static_cast<std::vector<std::string>*>(owner)->push_back("other " + window.GetName());
        }
    };
    LogWindow* window = Add(app.Root(), "box");
    window->AddDestroyCallback(&log, Calls::Note, 0, "");
    window->AddDestroyCallback(&log, Calls::Note, 0, "");  // equal: not added again
    window->AddDestroyCallback(&log, Calls::Note, 1, "");
    window->AddDestroyCallback(&log, Calls::Other, 0, "named");
    // A callback is identified by its owner, function, number and text together, so a different
    // text alone makes the lookup fail.
    EXPECT_NE(window->FindDestroyCallback(&log, Calls::Other, 0, "named"), nullptr);
    EXPECT_EQ(window->FindDestroyCallback(&log, Calls::Other, 0, ""), nullptr) << "every value must match";
    // Takes out the entry with number 1 and leaves the one with number 0, although owner and
    // function are the same.
    window->RemoveDestroyCallback(&log, Calls::Note, 1, "");
    EXPECT_EQ(window->FindDestroyCallback(&log, Calls::Note, 1, ""), nullptr);

    log.clear();
    app.Root().RemoveChild(window);
    // The callbacks see the whole window: they run before its parts go.
    EXPECT_THAT(log, ElementsAre("note box", "other box", "delete box"));
}

TEST_F(window_tree, SetAnimationPlayingReachesDescendantsOnlyWhenRecursive) {
    LogWindow* top = Add(app.Root(), "top");
    LogWindow* child = Add(*top, "child");
    LogWindow* grandchild = Add(*child, "grandchild");
    top->SetAnimationPlaying(true, true);
    EXPECT_TRUE(top->IsPlaying() && child->IsPlaying() && grandchild->IsPlaying());
    // Stopping without recursion leaves the descendants running, so a parent and its children can
    // be in different states.
    top->SetAnimationPlaying(false, false);
    EXPECT_FALSE(top->IsPlaying());
    EXPECT_TRUE(child->IsPlaying() && grandchild->IsPlaying());
    // The call goes down the tree even though the top has already stopped.
    top->SetAnimationPlaying(false, true);
    EXPECT_FALSE(child->IsPlaying() || grandchild->IsPlaying());
}

TEST_F(window_tree, RootConvertsBetweenClipCoordinatesAndItsUnits) {
    // The centre and two opposite corners. Clip x and y run from -1 to 1 with y up, while the
    // root's units run from 0 to 1.7777778 and from 0 to 1 with y down.
    const struct {
        RV3Vector screen;
        RV3Vector local;
    } cases[] = {
        {{0.0f, 0.0f}, {0.8888889f, 0.5f}},
        {{-1.0f, 1.0f}, {0.0f, 0.0f}},
        {{1.0f, -1.0f}, {1.7777778f, 1.0f}},
    };
    for (const auto& c : cases) {
        RV3Vector local, back;
        app.Root().ScreenToLocal(local, c.screen);
        EXPECT_NEAR(local.x, c.local.x, 1e-6f);
        EXPECT_NEAR(local.y, c.local.y, 1e-6f);
        app.Root().LocalToScreen(back, local);
        EXPECT_NEAR(back.x, c.screen.x, 1e-6f);
        EXPECT_NEAR(back.y, c.screen.y, 1e-6f);
    }
    // A detached window that is not the root answers its own position, and the point unchanged.
    RV3EntityGUIWindow detached(plain);
    detached.SetRect(0.25f, 0.5f, 1.0f, 1.0f);
    RV3Vector out;
    EXPECT_EQ(detached.LocalToScreen(out, RV3Vector(0.1f, 0.1f)), RV3Vector(0.25f, 0.5f));
    EXPECT_EQ(detached.ScreenToLocal(out, RV3Vector(0.1f, 0.2f)), RV3Vector(0.1f, 0.2f));
}

TEST_F(window_tree, ShowingHidingAndDisablingFollowAlphaFadeAndFocus) {
    LogWindow* window = Add(app.Root(), "window");
    window->SetFocus();
    window->SetAlpha(0.3f);
    // Showing a window that is already visible leaves its alpha alone; a reset would spoil a fade
    // in progress.
    window->SetVisible(true);
    EXPECT_FLOAT_EQ(window->GetAlpha(), 0.3f);
    window->FadeOut(100.0f);
    // Hiding ends the running fade as well as setting alpha to zero, so the fade cannot go on
    // changing alpha afterwards. It also takes the focus away from the window.
    window->SetVisible(false);
    EXPECT_EQ(window->GetAlpha(), 0.0f);
    EXPECT_EQ(window->GetFadeRate(), 0.0f);
    EXPECT_EQ(app.Root().GetFocusedChild(), nullptr);
    // From zero, showing brings alpha back to full and not to the 0.3 it had before.
    window->SetVisible(true);
    EXPECT_EQ(window->GetAlpha(), 1.0f);

    // Hiding dropped the focus, so it has to be set again before the test can show that disabling
    // drops it too.
    window->SetFocus();
    window->SetDisabled(true);
    EXPECT_EQ(app.Root().GetFocusedChild(), nullptr);
}

// A button whose click the test can make.
class ClickButton : public RV3EntityGUIButton {
public:
    using RV3EntityGUIButton::RV3EntityGUIButton;
    void Click() {
        // With no callback set the click does nothing.
        if (m_clickCallback) m_clickCallback(*this);
    }
};

// A scene that makes its own close button when it is added.
class ClosableScene : public RV3EntityGUIScene {
public:
    using RV3EntityGUIScene::RV3EntityGUIScene;
    bool Init() override {
        // The scene sets itself up first, and then the button goes in as its child.
        RV3EntityGUIScene::Init();
        RV3EntityBaseType* buttonType = GetType();
        buttonType->AddInstance();
        auto button = std::make_unique<ClickButton>(buttonType);
        // Kept as a plain pointer because the scene's child list owns the button from the next
        // step on; it is valid as long as the scene has that child.
        closeButton = button.get();
        AddChild(std::move(button), "CloseButton", 0.0f);
        return true;
    }
    ClickButton* closeButton = nullptr;
};

// OpenScene builds the scene through its type, so the test scene needs a type of its own whose
// CreateInstance makes it.
class ClosableSceneType : public RV3EntityGUISceneType {
public:
    using RV3EntityGUISceneType::RV3EntityGUISceneType;
    std::unique_ptr<RV3EntityBase> CreateInstance() override { return std::make_unique<ClosableScene>(this); }
};

TEST_F(window_tree, OpenSceneAddsAFocusedSceneOnTopThatItsCloseButtonCloses) {
    // The class name has to be registered before a type of that class can be defined.
    app.Entities().RegisterClass(&RV3EntityTypePrototypeOf<ClosableSceneType>::Instance(), "closable");
    app.Entities().DefineEntityType("closable", "menu");
    Add(app.Root(), "under");

    // A type that makes a plain window gives null, and the root's children stay as they were.
    EXPECT_EQ(app.Root().OpenScene(RV3EntityTypeKey{"guiwindow", "plain"}), nullptr) << "no scene";
    ASSERT_THAT(ChildNames(app.Root()), ElementsAre("under"));

    // The scene takes the name of its type, "menu". Nothing in the test gives the button a
    // callback, so the click below works because adding and opening the scene connected it.
    auto* scene = dynamic_cast<ClosableScene*>(app.Root().OpenScene(RV3EntityTypeKey{"closable", "menu"}));
    ASSERT_TRUE(scene);
    EXPECT_THAT(ChildNames(app.Root()), ElementsAre("under", "menu"));
    EXPECT_EQ(app.Root().GetFocusedChild(), scene);
    scene->closeButton->Click();
    // The click marks the scene as closing; the root removes it in its next Think, so the pointer
    // is still valid for this check.
    EXPECT_TRUE(scene->IsClosing());
    app.Root().Think(16.0f);
    EXPECT_THAT(ChildNames(app.Root()), ElementsAre("under"));
}

}  // namespace
