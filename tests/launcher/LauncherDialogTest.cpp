/*
 * Tests the dialog as a whole: how it routes keys and mouse presses, moves its window, switches
 * pages, passes the focus along and ends. Posted input waits in the null window's queue, so checks
 * on it follow a Pump, while Command sends directly and pumps by itself. Many steps build on the
 * page or focus left by the one before, so their order within a test matters.
 */
#include "LauncherFixture.h"

namespace launchertest {
namespace {

class LauncherDialog : public LauncherTest {};

TEST_F(LauncherDialog, ReturnPressesTheFocusedButtonAndTogglesTheFocusedCheckBox) {
    KVLDialogue& dialogue = Start();
    // On the invisible sink, Return presses a button that has no command.
    Key(ui::VK_RETURN);
    Pump();
    // Play belongs to the main page, so its being visible shows that Return on the sink changed no
    // page.
    EXPECT_TRUE(Get<KVLButton>(KVLDialogue::IDC_PLAY).IsWindowVisible());
    dialogue.ControlById(KVLDialogue::IDC_OPTIONS)->SetFocus();
    Key(ui::VK_RETURN);
    Pump();
    EXPECT_TRUE(Get<KVLDropDown>(KVLDialogue::IDC_RESOLUTION).IsWindowVisible());
    const bool windowed = dialogue.Settings().Windowed;
    dialogue.ControlById(KVLDialogue::IDC_FULLSCREEN)->SetFocus();
    Key(ui::VK_RETURN);
    Pump();
    EXPECT_EQ(dialogue.Settings().Windowed, !windowed);
    // The box shows the opposite of Windowed. If Windowed was true it is now false and the box is
    // checked, so the box's new state equals the setting's old value.
    EXPECT_EQ(Get<KVLCheckBox>(KVLDialogue::IDC_FULLSCREEN).IsChecked(), windowed);
}

TEST_F(LauncherDialog, ADoubleClickTogglesTheCheckBoxTwiceAndRunsAButtonOnce) {
    KVLDialogue& dialogue = Start();
    Command(KVLDialogue::IDC_OPTIONS);
    int32_t x = 0, y = 0;
    Centre(*dialogue.ControlById(KVLDialogue::IDC_FULLSCREEN), x, y);
    const bool windowed = dialogue.Settings().Windowed;
    Press(x, y);
    Pump();
    EXPECT_EQ(dialogue.Settings().Windowed, !windowed);
    // The fixture's clock advances 20 with each posted message, so this press comes 40 after the
    // first at the same point. Pumping between the two lets each toggle be checked separately.
    Press(x, y);
    Pump();
    EXPECT_EQ(dialogue.Settings().Windowed, windowed);

    // Returns to the main page, since Play is not shown on the settings pages.
    Command(KVLDialogue::IDC_CANCEL);
    Centre(*dialogue.ControlById(KVLDialogue::IDC_PLAY), x, y);
    // Both presses are queued before the loop runs. The first click ends the dialog, and the
    // second, still waiting, must not start the game again.
    Press(x, y);
    Press(x, y);
    Pump();
    EXPECT_EQ(plat::RecordedStarts().size(), 1u);
}

TEST_F(LauncherDialog, DraggingTheBackgroundMovesTheWindowAndAPressOnAControlDoesNot) {
    KVLDialogue& dialogue = Start();
    const int32_t startX = Window().X(), startY = Window().Y();
    Post(ui::WM_LBUTTONDOWN, plat::MK_LBUTTON, plat::MakeLParam(600, 300));
    Post(ui::WM_MOUSEMOVE, plat::MK_LBUTTON, plat::MakeLParam(620, 330));
    Pump();
    EXPECT_EQ(Window().X(), startX + 20);
    EXPECT_EQ(Window().Y(), startY + 30);
    // The window moved under the pointer: the same client point is 20 and 30 further on the desktop.
    Post(ui::WM_MOUSEMOVE, plat::MK_LBUTTON, plat::MakeLParam(600, 300));
    Post(ui::WM_LBUTTONUP, 0, plat::MakeLParam(600, 300));
    Pump();
    EXPECT_EQ(Window().X(), startX + 20);
    // Releasing the button must also give up the mouse capture, or later moves would still go to
    // the drag.
    EXPECT_FALSE(dialogue.DialogHasCapture());

    int32_t x = 0, y = 0;
    Centre(*dialogue.ControlById(KVLDialogue::IDC_EXIT), x, y);
    Post(ui::WM_LBUTTONDOWN, plat::MK_LBUTTON, plat::MakeLParam(x, y));
    Post(ui::WM_MOUSEMOVE, plat::MK_LBUTTON, plat::MakeLParam(x + 50, y + 50));
    Pump();
    // The window stays where the first drag left it; a drag begun on the button would have added
    // 50 to both co-ordinates.
    EXPECT_EQ(Window().X(), startX + 20);
    EXPECT_EQ(Window().Y(), startY + 30);
}

TEST_F(LauncherDialog, EachPageShowsExactlyItsControlsInOrderWithTheFocusOnTheSink) {
    constexpr uint16_t L = KVLDialogue::IDC_NONE;  // a label
    using D = KVLDialogue;
    const std::vector<uint16_t> footer = {D::IDC_GRAPHICS_TAB, D::IDC_SOUND_TAB, D::IDC_APPLY, D::IDC_CANCEL,
                                          D::IDC_DETECT};
    // Appends the footer after the page's own controls, because the first comparison below depends
    // on order.
    auto with = [&](std::vector<uint16_t> ids) {
        ids.insert(ids.end(), footer.begin(), footer.end());
        return ids;
    };
    struct Case {
        uint16_t              command;
        std::vector<uint16_t> shown;
        uint16_t              focus;
    };
    // The cases run in sequence on one dialog, each starting from the page the last one opened.
    // The sound page is the exception for the focus: it goes to the master volume instead of the
    // sink.
    const Case cases[] = {
        {D::IDC_OPTIONS, with({L, D::IDC_RESOLUTION, L, D::IDC_FULLSCREEN, L, D::IDC_DETAIL, D::IDC_ADVANCED}),
         D::IDC_FOCUS_SINK},
        {D::IDC_ADVANCED,
         with({L, D::IDC_TEXTURE, L, D::IDC_SHADER, L, D::IDC_SHADOW, L, D::IDC_WATER, L, D::IDC_GRASS, L, D::IDC_MODEL,
               D::IDC_SIMPLE}),
         D::IDC_FOCUS_SINK},
        {D::IDC_SOUND_TAB,
         with({L, D::IDC_VOLUME_MASTER, L, D::IDC_VOLUME_MUSIC, L, D::IDC_VOLUME_EFFECTS, L, D::IDC_VOLUME_AMBIENT, L,
               D::IDC_VOLUME_GUI, L, D::IDC_VOLUME_CUTSCENE, L, D::IDC_SOUND_DETAIL}),
         D::IDC_VOLUME_MASTER},
        {D::IDC_FOOTER, footer, D::IDC_FOCUS_SINK},
        {D::IDC_SIMPLE, with({L, D::IDC_RESOLUTION, L, D::IDC_FULLSCREEN, L, D::IDC_DETAIL, D::IDC_ADVANCED}),
         D::IDC_FOCUS_SINK},
        {D::IDC_CANCEL, {D::IDC_PLAY, D::IDC_OPTIONS, D::IDC_MANUAL, D::IDC_UPDATE, D::IDC_EXIT, L}, D::IDC_FOCUS_SINK},
    };
    KVLDialogue& dialogue = Start();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        // Moves the focus off the sink first, so that finding it there afterwards is the work of
        // the page change and not a leftover.
        dialogue.ControlById(D::IDC_APPLY)->SetFocus();
        Command(c.command);
        std::vector<uint16_t> shown;
        for (ui::Control* control : dialogue.ShownControls()) shown.push_back(control->GetDlgCtrlID());
        EXPECT_EQ(shown, c.shown);
        std::vector<uint16_t> visible;
        // Checks the controls' real visibility apart from the dialog's own list, so a control of
        // an earlier page that was not hidden is caught. The sink belongs to no page's list and is
        // skipped.
        for (ui::Control* control : dialogue.Children())
            if (control->IsWindowVisible() && control != &dialogue.FocusSink()) visible.push_back(control->GetDlgCtrlID());
        std::vector<uint16_t> expected = c.shown;
        // Children come in another order than the page's list, so both sides are sorted. Labels
        // share one id and stay as duplicates, which means that their number is still compared.
        std::sort(expected.begin(), expected.end());
        std::sort(visible.begin(), visible.end());
        EXPECT_EQ(visible, expected);
        ASSERT_NE(dialogue.GetFocus(), nullptr);
        EXPECT_EQ(dialogue.GetFocus()->GetDlgCtrlID(), c.focus);
    }
}

TEST_F(LauncherDialog, TabAndShiftTabMoveTheFocusInTheOrderTheControlsWereMade) {
    KVLDialogue& dialogue = Start();
    Command(KVLDialogue::IDC_OPTIONS);
    ASSERT_EQ(dialogue.GetFocus(), &dialogue.FocusSink());
    // The tabs were made before the page's controls; the hidden main page is passed over.
    const uint16_t order[] = {KVLDialogue::IDC_GRAPHICS_TAB, KVLDialogue::IDC_SOUND_TAB, KVLDialogue::IDC_RESOLUTION,
                              KVLDialogue::IDC_FULLSCREEN};
    for (uint16_t id : order) {
        Key(ui::VK_TAB);
        Pump();
        // Stops at the first wrong step, since each Tab moves on from where the previous one
        // landed.
        ASSERT_EQ(dialogue.GetFocus(), dialogue.ControlById(id)) << id;
    }
    EXPECT_TRUE(Get<KVLCheckBox>(KVLDialogue::IDC_FULLSCREEN).IsFocused());
    // Shift is held by posting its key-down before Tab and its key-up after it; released earlier,
    // Tab would move forwards.
    Post(ui::WM_KEYDOWN, ui::VK_SHIFT, 0);
    Key(ui::VK_TAB);
    Post(plat::WM_KEYUP, ui::VK_SHIFT, 0);
    Pump();
    EXPECT_EQ(dialogue.GetFocus(), dialogue.ControlById(KVLDialogue::IDC_RESOLUTION));
    EXPECT_FALSE(Get<KVLCheckBox>(KVLDialogue::IDC_FULLSCREEN).IsFocused());
}

TEST_F(LauncherDialog, EscapeEndsTheDialog) {
    KVLDialogue& dialogue = Start();
    Key(ui::VK_ESCAPE);
    Pump();
    EXPECT_TRUE(dialogue.Ended());
    // Escape gives the same code 0 as Play, so the exit code does not tell whether the game was
    // started.
    EXPECT_EQ(dialogue.ExitCode(), 0);
}

}  // namespace
}  // namespace launchertest
