// The game scene's keys: the menu key's rules in order, the time keys into
// the application's handles, the two "QuickSelectJump" registrations over
// their buttons, and the command kinds the scene carries out itself.

#include <gtest/gtest.h>

#include "GameSceneDataFixture.h"
#include "game/commands/KVEntityCommand.h"
#include "game/hud/KVContextWheel.h"
#include "game/world/KVSelectionRefresh.h"
#include "rv3/gui/RV3ConsoleWindow.h"
#include "rv3/gui/RV3RootWindow.h"
#include "rv3/script/RV3ScriptManager.h"

namespace gamescenetest {
namespace {

// A wheel whose resets the test counts.
struct CountingWheel : KVContextWheel {
    // Replaces the base class's Hide altogether: it counts the call and sets the state, nothing
    // more.
    void Hide() override {
        ++hides;
        state = Hidden;
    }
    int hides = 0;
};

// A selectable object that keeps the orders it is given.
struct OrderedObject : kvworldtest::PlainObject {
    explicit OrderedObject(RV3App* app) : KVWorldObject(app), kvworldtest::PlainObject(app) {}
    int32_t ExecuteCommand(KVEntityCommand* command) override {
        // Keeps the kind rather than the pointer, because the tests destroy their commands while
        // the list is still read.
        orders.push_back(command->GetCommandKind());
        return 1;
    }
    void EndPreview(bool removeFromList) override {
        ends.push_back(removeFromList);
        // Still runs the base class's work after recording, so the preview really ends.
        KVCmdObject::EndPreview(removeFromList);
    }
    std::vector<int32_t> orders;
    std::vector<bool>    ends;
};

class GameSceneKeys : public GameSceneTest {
protected:
    GameSceneKeys() {
        EXPECT_EQ(LoadGameSceneData(), "");
        // Must be set before AddScene: with a saved game named, the scene's Init opens no title
        // menu, which would otherwise hold the keys.
        app.arguments = {L"kestrion", L"saved.KestrionSaveGame"};
    }
    ~GameSceneKeys() override {
        // The selection lets go of its references before the objects they point to are cleared.
        game->GetSelection().Reset();
        objects.Clear();
    }
    OrderedObject& AddObject(uint32_t id) {
        auto* object = new OrderedObject(&app);
        object->SetID(id);
        object->SetFogFlags(false, true);  // seen: the player may select it
        KVGame::CmdObjectRef ref(objects.PushBack(object));
        game->RegisterCmdObject(ref);
        // Tests reach objects by order of adding: the first AddObject is refs[0], whatever its ID.
        refs.push_back(ref);
        return *object;
    }
    void Select(const KVGame::CmdObjectRef& ref) { game->GetSelection().SetSelection({ref}, false, false); }
    std::unique_ptr<KVEntityCommand> Command(int32_t kind) {
        // A command gets only a raw pointer to its type, so the fixture owns the types. Each sits
        // behind its own unique_ptr, and its address holds when the vector grows.
        types.push_back(std::make_unique<kvworldtest::TestCommandType>(kind, "order"));
        return std::make_unique<KVEntityCommand>(types.back().get());
    }
    uint32_t TitleMenus() const {
        uint32_t count = 0;
        for (const auto& child : app.GetRootWindow()->GetChildren())
            count += dynamic_cast<KVTitleSceneWindow*>(child.get()) ? 1 : 0;
        return count;
    }

    RV3PtrList<KVCmdObject>                                       objects;
    std::vector<KVGame::CmdObjectRef>                             refs;
    std::vector<std::unique_ptr<kvworldtest::TestCommandType>>    types;
};

// Each row switches on one condition together with those that rank below it, so the single effect
// expected shows which rule won. In "a dialog open", for instance, a tutorial, a locked order and
// a selection are also present, yet only the dialog may close.
TEST_F(GameSceneKeys, TheMenuKeyTakesTheFirstRuleThatApplies) {
    KVEntityGameScene& made = AddScene();
    auto owned = std::make_unique<CountingWheel>();
    // Taken before the move below, as the scene owns the wheel afterwards and the test still has
    // to set and read it.
    CountingWheel& wheel = *owned;
    made.SetContextWheel(std::move(owned));
    AddObject(7);
    RV3ScriptManager& scripts = app.GetScriptManager();
    const auto running = [&](const wchar_t* name) {
        return scripts.FindScript(name, scripts.GetScripts().Begin()) != scripts.GetScripts().End();
    };
    // Declared outside the loop so that it outlives the dialog windows made from it.
    RV3EntityGUIWindowType dialogType(&app, nullptr);
    RV3EntityGUIWindow* dialog = nullptr;
    const struct Case {
        const char* name;
        bool        title, dialogOpen, tutorial, lockedOrder, selected;
        // What the key did.
        bool dialogClosed, tutorialEnded, wheelReset, selectionCleared, titleOpened;
    } cases[] = {
        {"title menu open", true, true, true, true, true, false, false, false, false, false},
        {"a dialog open", false, true, true, true, true, true, false, false, false, false},
        {"the tutorial running", false, false, true, true, true, false, true, false, false, false},
        {"an order locked in the wheel", false, false, false, true, true, false, false, true, false, false},
        {"a selection", false, false, false, false, true, false, false, false, true, false},
        {"nothing", false, false, false, false, false, false, false, false, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Set up.
        std::unique_ptr<KVTitleSceneWindow> title;
        if (c.title) made.OpenTitleScene();
        if (c.dialogOpen) {
            auto window = std::make_unique<RV3EntityGUIWindow>(&dialogType);
            // The root window takes ownership on the next line; this raw pointer is good only
            // until the clear-up erases the dialog.
            dialog = window.get();
            app.GetRootWindow()->AddChild(std::move(window), "Dialog", 0.0f);
            // Entered by hand in the dialog manager's Pedia record, so the scene counts this plain
            // window as an open dialog.
            made.GetDialogManager()->defs[KVDialogManager::kPedia].dialog = dialog;
        }
        // The long delay keeps the script running until the key or the clear-up ends it.
        if (c.tutorial) scripts.CreateScript(L"delay 100000", L"tutorial");
        // A locked order takes three things that agree: a command in entry 0, that entry selected,
        // and the state Locked.
        wheel.commands[0] = c.lockedOrder ? Command(KVEntityCommandType::kMove) : nullptr;
        wheel.selected = 0;
        wheel.state = c.lockedOrder ? KVContextWheel::Locked : KVContextWheel::Hidden;
        wheel.hides = 0;
        if (c.selected) Select(refs[0]);
        // Counted after the set-up, so a title menu opened by the row itself is in the base. In
        // the first row the count must stay the same; in the last it must rise by one.
        const uint32_t titles = TitleMenus();

        made.CancelOrOpenMenu();

        // The flag is tested first because in later rows the pointer still holds the address of an
        // erased dialog.
        EXPECT_EQ(c.dialogOpen && dialog->IsClosing(), c.dialogClosed);
        EXPECT_EQ(c.tutorial && !running(L"tutorial"), c.tutorialEnded);
        // Exactly one reset; the count was zeroed during the set-up.
        EXPECT_EQ(wheel.hides == 1, c.wheelReset);
        EXPECT_EQ(c.selected && game->GetSelection().CountSelected(0) == 0, c.selectionCleared);
        EXPECT_EQ(TitleMenus() == titles + 1, c.titleOpened);
        // Clear up for the next case.
        for (auto it = app.GetRootWindow()->GetChildren().begin(); it != app.GetRootWindow()->GetChildren().end();)
            it = (*it)->GetName() == "Dialog" || dynamic_cast<KVTitleSceneWindow*>(it->get())
                     ? app.GetRootWindow()->EraseChild(it)
                     : std::next(it);
        // The dialog was destroyed by the loop above, so its record must not keep the pointer into
        // the next row.
        made.GetDialogManager()->defs[KVDialogManager::kPedia].dialog = nullptr;
        while (running(L"tutorial")) scripts.EraseScript(scripts.FindScript(L"tutorial", scripts.GetScripts().Begin()));
        game->GetSelection().ClearSelection();
        wheel.commands[0].reset();
    }
}

// The same key is pressed twice. The first press ends the script and leaves the selection at 1;
// with no cutscene left, the second falls through to the selection rule and clears it.
TEST_F(GameSceneKeys, TheCancelKeyEndsACutsceneBeforeAnyOtherRule) {
    LoadControls();
    AddScene().FocusInParent();
    AddObject(7);
    Select(refs[0]);
    RV3ScriptManager& scripts = app.GetScriptManager();
    scripts.CreateScript(L"delay 100000", L"cutscene");
    PressBinding(L"CancelAndMenu");
    EXPECT_EQ(scripts.FindScript(L"cutscene", scripts.GetScripts().Begin()), scripts.GetScripts().End());
    EXPECT_EQ(game->GetSelection().CountSelected(0), 1u) << "the cutscene's end is all the key did";
    PressBinding(L"CancelAndMenu");
    EXPECT_EQ(game->GetSelection().CountSelected(0), 0u);
}

// The console key opens the data set's console (class and type "console") under the root window,
// and closes it again.
TEST_F(GameSceneKeys, TheConsoleKeyOpensTheDataSetsConsoleAndClosesIt) {
    auto& entities = dynamic_cast<RV3EntityManager&>(*app.GetEntityManager());
    // Loaded before the key is pressed, since the scene opens the console from this data.
    EXPECT_EQ(testsupport::LoadEntityMarkup(entities, DataText("resources/data/guiboxes.xnt"), &app), "");
    LoadControls();
    AddScene().FocusInParent();
    RV3RootWindow& root = *app.GetRootWindow();
    PressBinding(L"Console");
    RV3EntityGUIWindow* console = root.FindChildByClass(typeid(RV3ConsoleWindow), false);
    ASSERT_NE(console, nullptr);
    EXPECT_FALSE(console->IsClosing());
    EXPECT_NE(console->FindChild("Input", kRV3ClassUNKN, false), nullptr);
    PressBinding(L"Console");
    // The second press only starts the closing: the window is still there, so the pointer may be
    // read.
    EXPECT_TRUE(console->IsClosing());
}

TEST_F(GameSceneKeys, TheTimeKeysDriveTheApplicationsTimeModes) {
    LoadControls();
    AddScene().FocusInParent();
    // AddScene fills these handles, which belong to the application and not to the scene.
    EXPECT_EQ(app.slowTime.Name(), L"SlowTime");
    EXPECT_EQ(app.pauseTime.Name(), L"PauseTime");
    EXPECT_EQ(app.stepTime.Name(), L"StepTime");
    PressBinding(L"SlowTime");
    PressBinding(L"PauseTime");
    PressBinding(L"StepTime");
    EXPECT_EQ(app.toggles, (std::vector<std::string>{"slow", "pause", "step"}));
}

TEST_F(GameSceneKeys, TheQuickJumpsBelongToTheirButtons) {
    KVEntityGameScene& made = AddScene();
    // The king's and the capital's quick jumps are told apart by their owner, each being tied to
    // its own button and driven by the cursor. The plain jump to the king belongs to the scene and
    // is not cursor-driven.
    EXPECT_EQ(made.quickJumpKingBinding.Name(), L"QuickSelectJump");
    EXPECT_EQ(made.quickJumpKingBinding.Spec().owner, Item("SelectKing"));
    EXPECT_TRUE(made.quickJumpKingBinding.Spec().cursorDriven);
    EXPECT_EQ(made.quickJumpCapitalBinding.Spec().owner, Item("SelectCapital"));
    EXPECT_TRUE(made.quickJumpCapitalBinding.Spec().cursorDriven);
    EXPECT_EQ(made.jumpKingBinding.Spec().owner, &made);
    EXPECT_FALSE(made.jumpKingBinding.Spec().cursorDriven);
}

TEST_F(GameSceneKeys, TheScenesOwnCommandKinds) {
    KVEntityGameScene& made = AddScene();
    OrderedObject& held = AddObject(7);
    OrderedObject& holder = AddObject(8);
    // Puts object 7 inside object 8, so the container command has something to select: the primary
    // selection goes from 7 to 8.
    held.SetContainerRef(refs[1]);
    using Kind = KVEntityCommandType;
    const struct Case {
        const char* name;
        int32_t     kind;
        int32_t     page;
        bool        ordered;         // the selected object was given the order
        uint32_t    selectedAfter;   // the primary selection's ID afterwards
        bool        cameraMoved;
    } cases[] = {
        {"formation menu", Kind::kFormationMenu, 2, false, 7, false},
        {"advanced formations", Kind::kFormationAdvanced, 3, false, 7, false},
        {"build menu", Kind::kBuildMenu, 4, false, 7, false},
        {"back", Kind::kFormationBack, 1, false, 7, false},
        {"stop", Kind::kStop, 1, true, 7, false},
        {"container", Kind::kSelectContainer, 1, false, 8, false},
        {"camera on the selection", Kind::kCenterCameraSelect, 3, false, 7, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Repeated for each row, because the container row leaves object 8 selected.
        Select(refs[0]);
        // Page 3 is the common start. The 1 expected after "stop" therefore shows a return to the
        // first page, while the 3 after the camera command shows the page left alone.
        made.SetCommandPage(3);
        held.orders.clear();
        camera->moves.clear();
        game->GetSelectionRefresh().SetMask(0);
        std::unique_ptr<KVEntityCommand> command = Command(c.kind);
        // Carried out by the scene or passed on to the object, each kind in the table answers 1; a
        // null command, checked at the end, answers 0.
        EXPECT_EQ(made.IssueCommand(command.get()), 1);
        EXPECT_EQ(made.GetCommandPage(), c.page);
        EXPECT_EQ(!held.orders.empty(), c.ordered);
        KVCmdObject* primary = game->GetSelection().GetPrimarySelection(0);
        ASSERT_NE(primary, nullptr);
        EXPECT_EQ(primary->GetID(), c.selectedAfter);
        EXPECT_EQ(!camera->moves.empty(), c.cameraMoved);
    }
    // Being selected through the container command gives the holder no order of its own.
    EXPECT_TRUE(holder.orders.empty());
    EXPECT_EQ(made.IssueCommand(nullptr), 0);
}

TEST_F(GameSceneKeys, ReleasingTheMarkedObjectsEndsEachLivePreviewOnceAndEmptiesTheList) {
    OrderedObject& first = AddObject(7);
    AddObject(8);
    OrderedObject& last = AddObject(9);
    // AddObject's result for ID 8 was not kept, so that object is reached through its reference
    // and cast back to its type.
    for (OrderedObject* object : {&first, static_cast<OrderedObject*>(refs[1].Get()), &last}) object->BeginPreview();
    // Object 8 goes while its preview is still on, so the release has to cope with an entry whose
    // object is gone.
    objects.Erase(refs[1]);
    game->ReleaseMarkedObjects();
    // One entry means one call, and false means the object was not asked to take itself off the
    // list; the last check shows that the list is emptied all the same.
    EXPECT_EQ(first.ends, std::vector<bool>{false});
    EXPECT_EQ(last.ends, std::vector<bool>{false});
    EXPECT_TRUE(game->GetPreviewList().empty());
}

}  // namespace
}  // namespace gamescenetest
