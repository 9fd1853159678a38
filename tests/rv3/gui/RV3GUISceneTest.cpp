/*
 * Exercises scenes built from XML types: how their elements are created and placed, how clicks,
 * option groups and focus act, what is drawn, and which type definitions are refused. Each test
 * gets a new app with the window, element and scene types loaded, opens scenes under the root or
 * another scene, and acts on the elements it finds by name. Clicks and raises are only recorded
 * when they happen; the next Think carries them out, so the checks depend on which side of a Think
 * they stand.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "GuiTestSupport.h"
#include "rv3/entities/RV3ConfigNode.h"
#include "rv3/types/RV3ValueKind.h"
#include "rv3/gui/RV3EntityGUIButton.h"
#include "rv3/gui/RV3EntityGUIScene.h"
#include "rv3/gui/RV3EntityGUISceneType.h"

namespace {

// A scene that notes its screen part's draws.
class ScreenCountingScene : public RV3EntityGUIScene {
public:
    using RV3EntityGUIScene::RV3EntityGUIScene;
    // The base version is not called, so this scene's screen part adds nothing to the device log.
    void DrawScreen() override { ++screenDraws; }
    int screenDraws = 0;
};

class gui_scene : public testing::Test {
protected:
    gui_scene() {
        app.LoadWindowTypes();
        app.LoadTypes("elements.xnt");
        app.LoadTypes("scenes.xnt");
    }

    // The lookup is dereferenced unchecked, so the name must be a loaded guiscene type. Where a
    // type may be absent, the test asks FindEntityType itself.
    RV3EntityGUISceneType& SceneType(const std::string& name) {
        return *dynamic_cast<RV3EntityGUISceneType*>(app.Entities().FindEntityType("guiscene", name, kRV3ClassUNKN));
    }
    // A scene of the type opened under the parent (the root when none).
    RV3EntityGUIScene& Open(const std::string& type, RV3EntityGUIWindow* parent = nullptr) {
        auto scene = app.Make<RV3EntityGUIScene>("guiscene", type);
        // The reference is taken before the pointer is moved into the tree. It holds for as long
        // as the scene stays a child of its parent.
        RV3EntityGUIScene& added = *scene;
        (parent ? *parent : static_cast<RV3EntityGUIWindow&>(app.Root())).AddChild(std::move(scene), type, 0.0f);
        return added;
    }
    static RV3EntityGUIButton& Button(RV3EntityGUIScene& scene, const std::string& name) {
        return *dynamic_cast<RV3EntityGUIButton*>(scene.FindChild(name, kRV3ClassGBTN, false));
    }
    static std::vector<std::string> ChildNames(const RV3EntityGUIWindow& window) {
        std::vector<std::string> names;
        for (const auto& child : window.GetChildren()) names.push_back(child->GetName());
        return names;
    }

    guitest::GuiTestApp app;
};

TEST_F(gui_scene, ElementsAreCreatedHighestDepthFirstAndPlacedFromPosOrTheirOwnExpressions) {
    std::vector<std::string> order;
    // The type already holds its entries in creation order, and the children of an opened scene
    // must come in that same order.
    for (const auto& entry : SceneType("menu").GetElementLayouts()) order.push_back(entry->name);
    EXPECT_EQ(order, (std::vector<std::string>{"OK", "Picture", "Cancel"}));

    RV3EntityGUIScene& scene = Open("menu");
    EXPECT_EQ(ChildNames(scene), (std::vector<std::string>{"OK", "Picture", "Cancel"}));
    const RV3EntityGUIWindow& picture = *scene.FindChild("Picture", kRV3ClassGSPR, false);
    // "pos" wins over a later "x".
    EXPECT_FLOAT_EQ(picture.GetPos().x, 0.1f);
    EXPECT_FLOAT_EQ(picture.GetPos().y, 0.2f);
    EXPECT_FLOAT_EQ(picture.GetWidth(), 0.3f);
    EXPECT_FLOAT_EQ(picture.GetHeight(), 0.4f);
    // Only "x" and "w": y is 0 and h is 1; the expression reads the scene as parent.
    const RV3EntityGUIWindow& ok = Button(scene, "OK");
    EXPECT_FLOAT_EQ(ok.GetPos().x, scene.GetWidth() / 2.0f);
    EXPECT_EQ(ok.GetPos().y, 0.0f);
    EXPECT_EQ(ok.GetWidth(), 0.25f);
    EXPECT_EQ(ok.GetHeight(), 1.0f);
}

TEST_F(gui_scene, AClickedDefaultButtonClosesTheSceneOnceEvenWhenTwoAreClicked) {
    RV3EntityGUIScene& scene = Open("menu");
    int closedEvents = 0;
    // The counter's address travels as the callback's user pointer, so the counter has to live
    // until the event fires in the second root Think.
    scene.AddEventCallback(
        &closedEvents, [](void* count, RV3EntityGUIWindow&, int32_t, const std::string&) { ++*static_cast<int*>(count); },
        RV3EntityGUIWindow::kEventClosed, std::string());
    app.Root().Think(10.0f);
    EXPECT_FALSE(scene.IsClosing());

    Button(scene, "OK").Click();
    Button(scene, "Cancel").Click();
    EXPECT_TRUE(scene.IsElementClicked("OK"));
    // One Think closes the scene, fires the event and takes the scene out of the root, so the
    // scene and its buttons must not be touched after it.
    app.Root().Think(10.0f);
    EXPECT_EQ(closedEvents, 1);
    EXPECT_TRUE(app.Root().GetChildren().empty());
}

TEST_F(gui_scene, ClickedReadsTrueInTheFrameOfTheClickAndNotAfter) {
    RV3EntityGUIScene& scene = Open("options");
    RV3EntityGUIButton& loner = Button(scene, "Loner");
    loner.Click();
    EXPECT_TRUE(scene.IsElementClicked("Loner"));
    // The scene's Think ends the frame of the click. This scene stays open, so its click state can
    // still be asked for afterwards.
    scene.Think(10.0f);
    EXPECT_FALSE(scene.IsElementClicked("Loner"));
    // An unknown name reads as not clicked instead of raising.
    EXPECT_FALSE(scene.IsElementClicked("Nobody"));
}

TEST_F(gui_scene, WithTheInterfaceHiddenOnlyTheScreenPartIsDrawnAndOnlyATopSceneDrawsThePointer) {
    // Made by hand instead of through app.Make, so the test itself calls AddInstance on the type
    // and then Init. The scene never gets a parent, which is what makes it a top scene.
    auto* type = &SceneType("menu");
    type->AddInstance();
    ScreenCountingScene top(type);
    top.Init();
    RV3EntityGUIScene& nested = Open("titled", &top);

    top.Draw();
    EXPECT_EQ(top.screenDraws, 1);
    EXPECT_EQ(app.cursorDraws, 1);
    // The mark stands before the nested scene's draw, so the loop at the end covers that draw as
    // well as the top scene's draw with the interface hidden.
    const uint64_t mark = app.Device().Log().Mark();
    nested.Draw();
    EXPECT_EQ(app.cursorDraws, 1);

    app.SetHideInterface(1);
    top.Draw();
    EXPECT_EQ(top.screenDraws, 2);
    EXPECT_EQ(app.cursorDraws, 1);
    for (const gfx9::CallRecord& record : app.Device().Log().Since(mark)) EXPECT_NE(record.method, "DrawPrimitive");
}

TEST_F(gui_scene, OptionButtonsOfOneGroupAreExclusiveAndAPressedOneStaysPressed) {
    RV3EntityGUIScene& scene = Open("options");
    RV3EntityGUIButton& first = Button(scene, "First");
    RV3EntityGUIButton& second = Button(scene, "Second");
    RV3EntityGUIButton& third = Button(scene, "Third");
    // Pressing the third releases the first, and clicking the second releases the third, so all
    // three share one group.
    first.SetPressed(true);
    third.SetPressed(true);
    EXPECT_FALSE(first.IsLatched());

    second.Click();
    EXPECT_TRUE(second.IsLatched());
    EXPECT_FALSE(third.IsLatched());
    second.Click();
    EXPECT_TRUE(second.IsLatched());

    bool pressed = true;
    // The final true makes the expression write the value instead of reading it. Setting
    // self.pressed this way obeys the group just as a click does.
    ASSERT_TRUE(first.ResolveExpression("self.pressed", &pressed, RV3ValueBool, true));
    EXPECT_TRUE(first.IsLatched());
    EXPECT_FALSE(second.IsLatched());
    pressed = false;
    // Writing false is accepted but changes nothing: a latched option is released by pressing
    // another of its group, so the group is not left without a choice.
    ASSERT_TRUE(first.ResolveExpression("self.pressed", &pressed, RV3ValueBool, true));
    EXPECT_TRUE(first.IsLatched());
}

TEST_F(gui_scene, BackgroundFramesSwapWithTheFocusAndGainingItRaisesTheScene) {
    RV3EntityGUIScene& scene = Open("framed");
    // Opened second, this scene lies above the framed one, which gives the raise something to
    // change.
    Open("titled");
    RV3EntityGUIWindow& frame = *scene.FindChild("BackgroundFrame", kRV3ClassUNKN, false);
    RV3EntityGUIWindow& disabledFrame = *scene.FindChild("BackgroundFrameDisabled", kRV3ClassUNKN, false);

    scene.SetFocused(false);
    EXPECT_FALSE(frame.IsVisible());
    EXPECT_TRUE(disabledFrame.IsVisible());
    scene.SetFocused(true);
    EXPECT_TRUE(frame.IsVisible());
    EXPECT_FALSE(disabledFrame.IsVisible());
    // The frames swap as soon as the focus does, but the raise waits for the root's Think. The
    // last child in the list is the topmost.
    app.Root().Think(10.0f);
    EXPECT_EQ(app.Root().GetChildren().back().get(), &scene);
}

// The game scene is given the focus as it opens, and the title menu it opens
// over itself takes it the next frame: the scene's raise, left waiting
// because its parent had passed it, must not lift it over the menu.
TEST_F(gui_scene, ASceneThatLosesTheFocusBeforeItIsRaisedStaysBelowTheOneThatTookIt) {
    RV3EntityGUIScene& menu = Open("framed");
    RV3EntityGUIScene& game = Open("titled");
    ASSERT_EQ(app.Root().GetChildren().back().get(), &game);
    // Both focus changes come before a single Think, so both scenes have asked to be raised. The
    // children start as menu, game and must end as game, menu.
    game.SetFocus();
    menu.SetFocus();
    app.Root().Think(10.0f);
    EXPECT_EQ(app.Root().GetChildren().back().get(), &menu);
    // The request has to be dropped, not just left unserved, or a later frame would lift the game
    // over the menu.
    EXPECT_FALSE(game.IsRaiseRequested());
}

TEST_F(gui_scene, AResizedSceneKeepsEachUnnamedElementAtItsOwnEntry) {
    RV3EntityGUIScene& scene = Open("unnamed");
    scene.SetSize(1.6f, 0.8f);
    const std::vector<RV3EntityGUIWindow*> children = {scene.GetChildren().front().get(),
                                                       scene.GetChildren().back().get()};
    // Without names the two cannot be told apart by lookup. If both were laid out from the first
    // entry found, the second would also land at x 0.1 instead of 0.6.
    EXPECT_FLOAT_EQ(children[0]->GetPos().x, 0.1f);
    EXPECT_FLOAT_EQ(children[0]->GetWidth(), 0.4f);
    EXPECT_FLOAT_EQ(children[1]->GetPos().x, 0.6f);
    EXPECT_FLOAT_EQ(children[1]->GetPos().y, 0.5f);
    EXPECT_FLOAT_EQ(children[1]->GetWidth(), 0.2f);
}

TEST_F(gui_scene, OnlyATangibleSceneTakesThePointerOverItsWholeRectangle) {
    RV3EntityGUIScene& scene = Open("titled");
    scene.SetSize(1.5f, 1.0f);
    // The corners at (0, 0) and (1.5, 1.0) count as inside; 0.01 past the right edge does not.
    EXPECT_TRUE(scene.ContainsPoint(RV3Vector(0.0f, 0.0f)));
    EXPECT_TRUE(scene.ContainsPoint(RV3Vector(1.5f, 1.0f)));
    EXPECT_FALSE(scene.ContainsPoint(RV3Vector(1.51f, 0.5f)));
}

// A scene type whose elements lead back to it would make scenes for ever when
// opened: the type that closes such a cycle is refused as it is made, with
// the types of the cycle named, and is not kept.
TEST_F(gui_scene, ATypeThatWouldContainItselfIsRefusedWhenMade) {
    // Builds a guiscene type with a single element, given as "class, type", and tries to load it.
    // Returns the error text, or an empty string when the type was accepted.
    const auto define = [&](const std::string& type, const std::string& element) {
        const std::string markup = "<entity><class>guiscene</class><type>" + type +
                                   "</type><guielement><ent type=\"stringlist\">" + element +
                                   "</ent></guielement></entity>";
        RV3ConfigNode parsed(&app, std::string(), 0);
        parsed.ParseText(markup.data(), markup.size());
        std::string refusal;
        try {
            app.Entities().LoadEntityType(parsed.Children().front().get(), false);
        } catch (const RV3Exception& error) {
            refusal = error.what();
        }
        return refusal;
    };
    // The order matters. "first" and "second" are accepted while the type each one names does not
    // exist yet; "third" then completes third > first > second > third, so it is the one refused.
    const struct {
        const char* type;
        const char* element;
        const char* refusal;  // empty: made
    } steps[] = {
        {"self", "guiscene, self", "Error creating entity. Class: guiscene, Type: self\n"
                                   "Entity type contains itself: guiscene|self > guiscene|self."},
        {"first", "guiscene, second", ""},
        {"second", "guiscene, third", ""},
        {"third", "guiscene, first", "Error creating entity. Class: guiscene, Type: third\n"
                                     "Entity type contains itself: guiscene|third > guiscene|first > guiscene|second > "
                                     "guiscene|third."},
        // The same names in another class are other types: no cycle.
        {"menuwindow", "guiwindow, menuwindow", ""},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.type);
        EXPECT_EQ(define(step.type, step.element), step.refusal);
        EXPECT_EQ(app.Entities().FindEntityType("guiscene", step.type, kRV3ClassUNKN) != nullptr,
                  std::string(step.refusal).empty());
    }
    // The kept end of the refused cycle opens and stops at the type that is missing.
    auto first = app.Make<RV3EntityGUIScene>("guiscene", "first");
    // Making the scene succeeds, because its elements are created when it is added to a parent.
    // That is where "second" asks for the refused "third" and the exception comes from.
    ASSERT_TRUE(first);
    EXPECT_THROW(app.Root().AddChild(std::move(first), "first", 0.0f), RV3Exception);
}

}  // namespace
