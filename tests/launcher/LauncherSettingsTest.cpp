/*
 * Works the launcher dialogue through its buttons, lists and sliders and compares three views of
 * the settings: the object the dialogue holds, the text FileText makes of it, and the bytes on
 * disk. The tests call Start for a dialogue, send it control notifications with Command and read
 * the state back. Apply writes the held settings and Cancel reads the stored ones again, so a copy
 * of the text taken before the click tells a saved, a dropped and a kept edit apart.
 */
#include "LauncherFixture.h"

#include "FailingFileSystem.h"

namespace launchertest {
namespace {

class LauncherSettings : public LauncherTest {};

TEST_F(LauncherSettings, ApplyWritesTheSettingsWriterTextAndTheMainPageReloadsIt) {
    KVLDialogue& dialogue = Start();
    Command(KVLDialogue::IDC_OPTIONS);
    Command(KVLDialogue::IDC_FULLSCREEN);
    dialogue.Settings().Volume(0) = -10.0f;
    // Taken before Apply, so the file is compared with what the dialogue held at the click and not
    // with what it loaded afterwards.
    const std::string edited = dialogue.Settings().FileText();
    Command(KVLDialogue::IDC_APPLY);
    EXPECT_EQ(ReadWhole(SettingsFile()), edited);
    EXPECT_EQ(dialogue.Settings().FileText(), edited);
    // A first start is fullscreen, so one click on the box turns Windowed on; still finding it on
    // here shows that the edit survived the reload.
    EXPECT_TRUE(dialogue.Settings().Windowed);
    EXPECT_EQ(dialogue.ShownControls().front(), dialogue.ControlById(KVLDialogue::IDC_PLAY));
}

TEST_F(LauncherSettings, CancelThrowsTheEditsAway) {
    KVLDialogue& dialogue = Start();
    Command(KVLDialogue::IDC_OPTIONS);
    // A first start leaves no settings file, so this Apply makes the one that Cancel goes back to.
    Command(KVLDialogue::IDC_APPLY);
    const std::string stored = ReadWhole(SettingsFile());
    Command(KVLDialogue::IDC_OPTIONS);
    Command(KVLDialogue::IDC_FULLSCREEN);
    // Without a real difference here the checks after Cancel would pass even if Cancel did
    // nothing.
    ASSERT_NE(dialogue.Settings().FileText(), stored);
    Command(KVLDialogue::IDC_CANCEL);
    EXPECT_EQ(dialogue.Settings().FileText(), stored);
    EXPECT_EQ(ReadWhole(SettingsFile()), stored);
}

TEST_F(LauncherSettings, AFailedSaveShowsTheReasonKeepsThePagesAndEditsAndTheOldFile) {
    KVLDialogue& dialogue = Start();
    Command(KVLDialogue::IDC_OPTIONS);
    Command(KVLDialogue::IDC_APPLY);
    const std::string stored = ReadWhole(SettingsFile());
    Command(KVLDialogue::IDC_OPTIONS);
    Command(KVLDialogue::IDC_FULLSCREEN);
    const std::string edited = dialogue.Settings().FileText();
    // The wrapper takes the current file system as its base, so it has to be built before the
    // scope below puts it in that one's place.
    FailingFileSystem failing(plat::fs::Current());
    plat::fs::ScopedCurrent scope(failing);
    // Both failures hit the same open page: the second round can only work if the first left the
    // controls and the edits alone.
    for (FailingFileSystem::Failure failure : {FailingFileSystem::Failure::Create, FailingFileSystem::Failure::DiskFull}) {
        failing.Fail(failure);
        const std::size_t boxes = Window().MessageBoxes().size();
        Command(KVLDialogue::IDC_APPLY);
        ASSERT_EQ(Window().MessageBoxes().size(), boxes + 1);
        // A position of 0 means the text begins with this sentence; the reason may follow it.
        EXPECT_EQ(Window().MessageBoxes().back().text.find(L"The settings could not be saved"), 0u);
        EXPECT_TRUE(Get<KVLDropDown>(KVLDialogue::IDC_RESOLUTION).IsWindowVisible());
        EXPECT_TRUE(Get<KVLButton>(KVLDialogue::IDC_APPLY).IsWindowVisible());
        EXPECT_EQ(dialogue.Settings().FileText(), edited);
        EXPECT_EQ(ReadWhole(SettingsFile()), stored);
    }
}

TEST_F(LauncherSettings, ASettingsFileBrokenAfterStartIsShownAndTheSettingsKept) {
    KVLDialogue& dialogue = Start();
    Command(KVLDialogue::IDC_OPTIONS);
    Command(KVLDialogue::IDC_FULLSCREEN);
    const std::string held = dialogue.Settings().FileText();
    // Two elements are opened and none is closed, so the reading that Cancel sets off fails.
    WriteWhole(SettingsFile(), "<Settings><Windowed>");
    Command(KVLDialogue::IDC_CANCEL);
    ASSERT_EQ(Window().MessageBoxes().size(), 1u);
    EXPECT_EQ(Window().MessageBoxes()[0].text.find(L"The settings file cannot be read"), 0u);
    // The held text includes the unsaved fullscreen click: with nothing readable to load, the
    // edits stay instead of falling back to defaults.
    EXPECT_EQ(dialogue.Settings().FileText(), held);
    EXPECT_FALSE(dialogue.Ended());
    EXPECT_TRUE(Get<KVLButton>(KVLDialogue::IDC_PLAY).IsWindowVisible());
}

TEST_F(LauncherSettings, ADropDownEntryEqualToTheCurrentOneChangesNothing) {
    KVLDialogue& dialogue = Start();
    Command(KVLDialogue::IDC_ADVANCED);
    for (uint16_t id : {KVLDialogue::IDC_TEXTURE, KVLDialogue::IDC_SHADOW, KVLDialogue::IDC_DETAIL,
                        KVLDialogue::IDC_RESOLUTION}) {
        KVLDropDown& list = Get<KVLDropDown>(id);
        const std::string before = dialogue.Settings().FileText();
        // Selects the entry that is already selected. As in Win32, setting the selection by
        // message does not notify the parent, so the next line sends the change itself.
        list.SendMessage(ui::CB_SETCURSEL, static_cast<uintptr_t>(list.SendMessage(ui::CB_GETCURSEL)));
        Command(id, ui::CBN_SELCHANGE);
        EXPECT_EQ(dialogue.Settings().FileText(), before) << id;
    }
}

TEST_F(LauncherSettings, AnOverallPresetMovesTheSixAdvancedListsAndAnUncombinedOneShowsCustom) {
    KVLDialogue& dialogue = Start();
    Command(KVLDialogue::IDC_OPTIONS);
    KVLDropDown& detail = Get<KVLDropDown>(KVLDialogue::IDC_DETAIL);
    for (uint32_t preset = 0; preset < 4; ++preset) {
        detail.SendMessage(ui::CB_SETCURSEL, preset);
        Command(KVLDialogue::IDC_DETAIL, ui::CBN_SELCHANGE);
        KVSettings& s = dialogue.Settings();
        ASSERT_EQ(s.GetDetailPreset(), static_cast<int32_t>(preset));
        // The expected indexes come from the settings and not from a fixed table, so the test
        // holds the lists to the settings without fixing what a preset contains.
        const std::pair<uint16_t, int32_t> expected[] = {
            {KVLDialogue::IDC_TEXTURE, s.GetTextureDetailPreset()}, {KVLDialogue::IDC_SHADOW, s.GetShadowPreset()},
            {KVLDialogue::IDC_WATER, s.GetWaterPreset()},           {KVLDialogue::IDC_GRASS, s.GetGroundCoverPreset()},
            {KVLDialogue::IDC_MODEL, s.GetModelDetailPreset()},     {KVLDialogue::IDC_SHADER, s.GetShaderPreset()}};
        for (const auto& [id, index] : expected) {
            // An index of -1 means that no preset fits the values, which must not happen right
            // after an overall preset was chosen.
            EXPECT_NE(index, -1);
            EXPECT_EQ(Get<KVLDropDown>(id).CommittedSelection(), index) << id << " preset " << preset;
        }
        EXPECT_EQ(detail.CommittedSelection(), static_cast<int32_t>(preset));
    }
    // High everything but low textures: no overall preset is that.
    Command(KVLDialogue::IDC_ADVANCED);
    // The loop ended with preset 3 in force, so moving this one list to entry 0 makes the mixture.
    KVLDropDown& texture = Get<KVLDropDown>(KVLDialogue::IDC_TEXTURE);
    texture.SendMessage(ui::CB_SETCURSEL, 0);
    Command(KVLDialogue::IDC_TEXTURE, ui::CBN_SELCHANGE);
    ASSERT_EQ(dialogue.Settings().GetDetailPreset(), -1);
    EXPECT_EQ(detail.CommittedSelection(), -1);
    EXPECT_EQ(detail.FaceText(), KVLDialogue::Text("Strings::PresetCustom"));
    // The literal is checked as well as the lookup, since a lookup that gave back a wrong text
    // would still equal itself.
    EXPECT_EQ(detail.FaceText(), L"Custom");
}

TEST_F(LauncherSettings, SliderPositionsAndDecibels) {
    struct Case {
        float   decibels;
        int32_t position;
    };
    // The scale is not a straight line: from -80 to 0 that would put -10 near 88, not at 50.
    // Values above 0 dB are held at 100, so 6 dB does not survive a trip through the slider.
    for (const Case& c : {Case{0.0f, 100}, Case{-10.0f, 50}, Case{-80.0f, 0}, Case{6.0f, 100}}) {
        EXPECT_EQ(KVLDialogue::VolumeToPosition(c.decibels), c.position) << c.decibels;
    }
    EXPECT_FLOAT_EQ(KVLDialogue::PositionToVolume(0), -80.0f);
    EXPECT_FLOAT_EQ(KVLDialogue::PositionToVolume(100), 0.0f);
    EXPECT_FLOAT_EQ(KVLDialogue::PositionToVolume(50), -10.0f);

    KVLDialogue& dialogue = Start();
    // Set before the sound page opens, so the slider has to take its position from the settings.
    dialogue.Settings().Volume(4) = -10.0f;  // music
    Command(KVLDialogue::IDC_SOUND_TAB);
    KVLSlider& music = Get<KVLSlider>(KVLDialogue::IDC_VOLUME_MUSIC);
    EXPECT_EQ(music.SendMessage(ui::TBM_GETPOS), 50);
    music.SetFocus();
    // Home moves the focused slider to position 0, which converts to -80 dB.
    Key(ui::VK_HOME);
    Pump();
    EXPECT_FLOAT_EQ(dialogue.Settings().Volume(4), -80.0f);
}

}  // namespace
}  // namespace launchertest
