/*
 * Tests the launcher's controls and drawing helpers one at a time: picture choice, label fitting,
 * premultiplied colours, strips, the drop-down list and the slider. Messages sent straight to a
 * control act at once, while posted ones wait in the null window's queue until Pump runs the
 * dialog's loop. The font, image and strip tests call their functions directly and never start a
 * dialog.
 */
#include "LauncherFixture.h"

#include "KVLStrip.h"
#include "ui/Font.h"

namespace launchertest {
namespace {

class LauncherControls : public LauncherTest {
protected:
    // Puts the pointer over the control or away from it, as the dialog delivers moves.
    static void Hover(ui::Control& control, bool over) {
        const ui::Rect rect = control.GetClientRect();
        control.SendMessage(ui::WM_MOUSEMOVE, 0,
                            over ? plat::MakeLParam(rect.right / 2, rect.bottom / 2) : plat::MakeLParam(-5, -5));
    }
    // Sends the message to the control instead of calling SetFocus, so the button and the check
    // box can both count as focused in one case, which a single dialog focus would not allow.
    static void Focus(ui::Control& control, bool focused) {
        control.SendMessage(focused ? ui::WM_SETFOCUS : ui::WM_KILLFOCUS, 0, 0);
    }
};

TEST_F(LauncherControls, ButtonAndCheckBoxPicturesPreferDisabledThenHoveredThenFocused) {
    KVLDialogue& dialogue = Start();
    Command(KVLDialogue::IDC_OPTIONS);
    KVLButton& button = Get<KVLButton>(KVLDialogue::IDC_ADVANCED);
    KVLCheckBox& box = Get<KVLCheckBox>(KVLDialogue::IDC_FULLSCREEN);
    struct Case {
        bool    disabled, hovered, focused;
        int32_t buttonFace;
        int32_t boxState;  // the check box's state; its picture is 2 * state + (checked ? 0 : 1)
    };
    // The two controls number their states differently. The button uses 0 plain, 1 hovered, 2
    // focused, 3 disabled; the box uses 0 plain, 1 disabled, 2 hovered, 3 focused. A hovered box
    // therefore shows picture 2 * 2 + 0 = 4 when checked and 5 when not.
    const Case cases[] = {
        {false, false, false, 0, 0}, {false, true, false, 1, 2}, {false, false, true, 2, 3},
        {false, true, true, 1, 2},   {true, false, false, 3, 1}, {true, true, true, 3, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.disabled << c.hovered << c.focused);
        for (bool checked : {true, false}) {
            box.SetChecked(checked);
            for (ui::Control* control : {static_cast<ui::Control*>(&button), static_cast<ui::Control*>(&box)}) {
                // Enabled first, so that a case following a disabled one sets hover and focus on a
                // live control. Disabling comes last because it has to win over a hover and focus
                // that are already set.
                control->EnableWindow(true);
                Hover(*control, c.hovered);
                Focus(*control, c.focused);
                control->EnableWindow(!c.disabled);
            }
            EXPECT_EQ(button.FaceIndex(), c.buttonFace);
            EXPECT_EQ(box.PictureIndex(), 2 * c.boxState + (checked ? 0 : 1));
        }
    }
    (void)dialogue;
}

TEST_F(LauncherControls, ALongLabelIsDrawnAtTheFirstHeightThatFitsDownToTheFloor) {
    const std::string font = std::string(KESTRION_BUILD_DATA_DIR) + "/resources/fonts/DejaVuSerif.ttf";
    // The margins are 20 across and 10 down, and both limits are strict: on a 100 by 50 button the
    // text must measure less than 80 wide and less than 40 high.
    auto fits = [&](const std::wstring& text, int32_t height) {
        const ui::TextSize size = ui::Font(font, height).Measure(text);
        return size.width < 100 - 20 && size.height < 50 - 10;
    };
    EXPECT_EQ(KVLButton::FitFontHeight(font, L"Play", 100, 50), 32);
    const std::wstring longer = L"Advanced options";
    const int32_t height = KVLButton::FitFontHeight(font, longer, 100, 50);
    EXPECT_LT(height, 32);
    EXPECT_GT(height, 8);
    EXPECT_TRUE(fits(longer, height));
    // One step higher must fail, which shows that the search returned the tallest height that fits
    // and not just some height that does.
    EXPECT_FALSE(fits(longer, height + 1));
    // The search ends at 8 and returns it even when the text is still too wide, so a caller cannot
    // take the result as proof of a fit.
    EXPECT_EQ(KVLButton::FitFontHeight(font, L"A label far too long for any oval to hold", 100, 50), 8);
}

TEST_F(LauncherControls, PremultiplyingRoundsEveryColourAndAlpha) {
    ui::Canvas pixels(256, 256);
    // Each row is one alpha and each column one colour value, so all 65536 pairs are covered.
    // Green runs backwards as 255 - c, which never equals c, so mixing it up with red or blue
    // would show.
    for (uint32_t a = 0; a < 256; ++a)
        for (uint32_t c = 0; c < 256; ++c) pixels.SetPixel(static_cast<int32_t>(c), static_cast<int32_t>(a), (a << 24) | (c << 16) | ((255 - c) << 8) | c);
    KVLImage::Premultiply(pixels);
    int mismatches = 0;
    for (uint32_t a = 0; a < 256; ++a)
        for (uint32_t c = 0; c < 256; ++c) {
            // Adding 127 before dividing rounds to the nearest value. For v = 3 and a = 128 this
            // gives (384 + 127) / 255 = 2, where plain division would give 1.
            auto expect = [a](uint32_t v) { return a == 255 ? v : (v * a + 127) / 255; };
            const uint32_t want = (a << 24) | (expect(c) << 16) | (expect(255 - c) << 8) | expect(c);
            if (pixels.Pixel(static_cast<int32_t>(c), static_cast<int32_t>(a)) != want) ++mismatches;
        }
    EXPECT_EQ(mismatches, 0);
}

TEST_F(LauncherControls, AStripTilesTheMiddleStretchesTheRestAndDrawsTheRightCapLast) {
    auto piece = [](uint32_t width, uint32_t argb) {
        KVLImage image;
        image.Create(width, 2);
        for (uint32_t& p : image.Pixels().Pixels()) p = argb;
        return image;
    };
    const KVLImage left = piece(3, 0xFFFF0000u), middle = piece(2, 0xFF00FF00u), right = piece(4, 0xFF0000FFu);
    // Turns row 1 of the face into one letter per column. A colour that belongs to none of the
    // three pieces, such as a blend at a seam, becomes a dot and fails the comparison.
    auto columns = [](const KVLImage& face) {
        std::string text;
        for (int32_t x = 0; x < face.GetWidth(); ++x) {
            const uint32_t p = face.Pixels().Pixel(x, 1);
            text += p == 0xFFFF0000u ? 'L' : p == 0xFF00FF00u ? 'M' : p == 0xFF0000FFu ? 'R' : '.';
        }
        return text;
    };
    struct Case {
        int32_t     width;
        const char* expected;
    };
    // The caps take 3 + 4 = 7 columns. Width 12 leaves 5 for the 2-wide middle, two tiles and half
    // of a third; width 7 leaves none. At width 5 the right cap starts at column 5 - 4 = 1 and
    // covers all but one column of the left cap.
    for (const Case& c : {Case{12, "LLLMMMMMRRRR"}, Case{9, "LLLMMRRRR"}, Case{7, "LLLRRRR"}, Case{5, "LRRRR"}}) {
        KVLImage face;
        RenderStrip(face, c.width, 2, left, middle, right);
        EXPECT_EQ(columns(face), c.expected) << c.width;
    }
}

TEST_F(LauncherControls, TheDropDownFitsItsFaceCommitsOnSelEndOkAndClosesWhenItLosesTheFocus) {
    KVLDialogue& dialogue = Start();
    Command(KVLDialogue::IDC_ADVANCED);
    KVLDropDown& texture = Get<KVLDropDown>(KVLDialogue::IDC_TEXTURE);
    EXPECT_FALSE(texture.FirstPaintPending());
    // The control's window is just as high as its closed face, so the room for the list is not
    // part of it.
    EXPECT_EQ(texture.GetWindowRect().Height(), texture.FaceHeight());
    EXPECT_EQ(texture.FaceHeight(), 30);

    // The list: opened by a press on the face, chosen with the keys.
    const int32_t before = texture.CommittedSelection();
    int32_t x = 0, y = 0;
    Centre(texture, x, y);
    Post(ui::WM_LBUTTONDOWN, plat::MK_LBUTTON, plat::MakeLParam(x, y));
    Pump();
    ASSERT_TRUE(texture.IsDropped());
    // Moves away from whichever end the selection may stand at: down from entry 0, up from any
    // other, so the key has an entry to move to.
    Key(before == 0 ? ui::VK_DOWN : ui::VK_UP);
    Key(ui::VK_RETURN);
    Pump();
    EXPECT_FALSE(texture.IsDropped());
    EXPECT_NE(texture.CommittedSelection(), before);
    // The choice must have reached the settings too, not just the control.
    EXPECT_EQ(texture.CommittedSelection(), dialogue.Settings().GetTextureDetailPreset());
    EXPECT_EQ(dialogue.GetFocus(), &texture);

    texture.SendMessage(ui::CB_SHOWDROPDOWN, 1);
    ASSERT_TRUE(texture.IsDropped());
    dialogue.FocusSink().SetFocus();
    EXPECT_FALSE(texture.IsDropped());
    EXPECT_FALSE(texture.IsFocused());
}

TEST_F(LauncherControls, ASliderSendsOneChangeWhenADragEndsAndOnePerKeyAndHoversOnlyOverItsThumb) {
    KVLDialogue& dialogue = Start();
    Command(KVLDialogue::IDC_SOUND_TAB);
    KVLSlider& slider = Get<KVLSlider>(KVLDialogue::IDC_VOLUME_EFFECTS);
    // Empties the window's queue and counts the change notifications of this slider; everything
    // else taken out is dropped. Each call therefore starts from nothing, and a Pump between a
    // slider message and this count would consume what it looks for.
    auto changes = [&] {
        int count = 0;
        plat::Msg msg;
        while (Window().PeekMessage(msg))
            if (msg.message == ui::WM_COMMAND && plat::HiWord(msg.wParam) == KVL_SLIDER_CHANGED &&
                plat::LoWord(msg.wParam) == KVLDialogue::IDC_VOLUME_EFFECTS)
                ++count;
        return count;
    };
    slider.SendMessage(ui::TBM_SETPOS, 1, 50);
    ui::Rect thumb = slider.ThumbRect();
    const int32_t y = (thumb.top + thumb.bottom) / 2;
    // Grabs the thumb 5 pixels in from its left edge. Ten moves of 8 pixels end at 5 + 80 = 85,
    // the same x as the release, so the release itself adds no movement.
    slider.SendMessage(ui::WM_LBUTTONDOWN, plat::MK_LBUTTON, plat::MakeLParam(thumb.left + 5, y));
    for (int32_t step = 1; step <= 10; ++step)
        slider.SendMessage(ui::WM_MOUSEMOVE, plat::MK_LBUTTON, plat::MakeLParam(thumb.left + 5 + 8 * step, y));
    EXPECT_EQ(changes(), 0);
    slider.SendMessage(ui::WM_LBUTTONUP, 0, plat::MakeLParam(thumb.left + 85, y));
    EXPECT_EQ(changes(), 1);
    EXPECT_GT(slider.SendMessage(ui::TBM_GETPOS), 50);

    for (uintptr_t key : {ui::VK_LEFT, ui::VK_RIGHT, ui::VK_NEXT}) slider.SendMessage(ui::WM_KEYDOWN, key, 0);
    EXPECT_EQ(changes(), 3);

    // The drag and the keys have moved the thumb, so the earlier rectangle no longer holds.
    thumb = slider.ThumbRect();
    // Picks a point on the slider well away from the thumb: x = 10 when the thumb starts beyond
    // 200, otherwise 10 short of the right end.
    const int32_t far = thumb.left > 200 ? 10 : slider.GetClientRect().right - 10;
    slider.SendMessage(ui::WM_MOUSEMOVE, 0, plat::MakeLParam(far, y));
    EXPECT_FALSE(slider.IsHovered());
    slider.SendMessage(ui::WM_MOUSEMOVE, 0, plat::MakeLParam((thumb.left + thumb.right) / 2, y));
    EXPECT_TRUE(slider.IsHovered());
    // The press may have given the slider the focus, so the hovered state is expected as 3 with it
    // and 1 without.
    EXPECT_EQ(slider.StateIndex(), slider.IsFocused() ? 3 : 1);
    (void)dialogue;
}

}  // namespace
}  // namespace launchertest
