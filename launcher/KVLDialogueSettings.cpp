// The settings pages of the launcher's dialog: their controls, the page
// switches, and the handlers that edit the settings and write them.

#include <functional>

#include "KVLDialogue.h"
#include "rv3/core/RV3StringUtils.h"

namespace {

constexpr const wchar_t* kPageFace = L"Times New Roman";
// The picture behind all settings pages. ShowSettingsFooter loads it on each page switch, so every
// page that ends there gets the same one.
constexpr uint32_t kSettingsBackground = 1037;

// Collects the address of each entry's name, not a copy. The result is good only while the list
// passed in lives and keeps its entries in place, so use it up before anything changes the
// settings.
template <class List>
std::vector<const std::wstring*> NamesOf(const List& list) {
    std::vector<const std::wstring*> names;
    for (const auto& entry : list) names.push_back(&entry.name);
    return names;
}

// The volume a slider edits, as KVSettings::Volume numbers them.
struct VolumeSlider {
    // The command id the slider is created with; OnVolume finds its row by it.
    uint16_t    id;
    const char* label;
    // The top of both the label and the slider, which is 20 high.
    int32_t     y;
    // The index handed to KVSettings::Volume. It differs from the row's own index: music is row 1
    // but volume 4.
    uint32_t    volume;
};
// A row's index is also the index of its slider in m_volumes and of its label in m_soundLabels, so
// moving a row here moves all three together. kRefreshOrder holds row indices too and must then be
// changed to match.
constexpr VolumeSlider kVolumeSliders[6] = {
    {KVLDialogue::IDC_VOLUME_MASTER, "MenuOptionsSoundVolumeMaster", 100, 0},
    {KVLDialogue::IDC_VOLUME_MUSIC, "MenuOptionsSoundVolumeMusic", 160, 4},
    {KVLDialogue::IDC_VOLUME_EFFECTS, "MenuOptionsSoundVolumeEffects", 200, 2},
    {KVLDialogue::IDC_VOLUME_AMBIENT, "MenuOptionsSoundVolumeAmbient", 240, 1},
    {KVLDialogue::IDC_VOLUME_GUI, "MenuOptionsSoundVolumeGui", 280, 3},
    {KVLDialogue::IDC_VOLUME_CUTSCENE, "MenuOptionsSoundVolumeCutscene", 320, 5},
};
// The order in which the sliders are set from the settings: master,
// ambient, effects, interface, music, cut-scenes.
constexpr std::size_t kRefreshOrder[6] = {0, 3, 2, 4, 1, 5};

}  // namespace

// A drop-down's list of the settings: its entry texts, the entry the
// settings match (-1 for none) and applying an entry.
struct KVLDialogue::PresetList {
    uint16_t id;
    // The texts are pointers into the lists of the settings passed in, in the order that current
    // and apply count them.
    std::function<std::vector<const std::wstring*>(KVSettings&)> names;
    std::function<int32_t(KVSettings&)>                           current;
    // Takes a position in names; -1 must be kept out by the caller, as the unsigned parameter
    // would turn it into a huge index.
    std::function<void(KVSettings&, uint32_t)>                    apply;
};

// Ties each drop-down's id to the settings calls behind it, so that filling and selecting need no
// code per control. A new preset drop-down needs a row here, its creation, a place in DropDownById
// and a fill call in RefreshSettingsControls.
const std::vector<KVLDialogue::PresetList>& KVLDialogue::PresetLists() {
    // Built at the first call and then shared. The lambdas capture nothing and get the settings as
    // an argument, so the table stays valid when OnDefaults replaces the settings.
    static const std::vector<PresetList> lists = {
        {IDC_RESOLUTION, [](KVSettings& s) { return NamesOf(s.GetResolutionList()); },
         [](KVSettings& s) { return s.GetResolutionIndex(); }, [](KVSettings& s, uint32_t i) { s.SelectResolution(i); }},
        {IDC_TEXTURE, [](KVSettings& s) { return NamesOf(s.TextureDetailPresets()); },
         [](KVSettings& s) { return s.GetTextureDetailPreset(); },
         [](KVSettings& s, uint32_t i) { s.SetTextureDetailPreset(i); }},
        {IDC_SHADOW, [](KVSettings& s) { return NamesOf(s.ShadowPresets()); },
         [](KVSettings& s) { return s.GetShadowPreset(); }, [](KVSettings& s, uint32_t i) { s.SetShadowPreset(i); }},
        {IDC_WATER, [](KVSettings& s) { return NamesOf(s.WaterPresets()); },
         [](KVSettings& s) { return s.GetWaterPreset(); }, [](KVSettings& s, uint32_t i) { s.SetWaterPreset(i); }},
        {IDC_GRASS, [](KVSettings& s) { return NamesOf(s.GroundCoverPresets()); },
         [](KVSettings& s) { return s.GetGroundCoverPreset(); },
         [](KVSettings& s, uint32_t i) { s.SetGroundCoverPreset(i); }},
        {IDC_MODEL, [](KVSettings& s) { return NamesOf(s.ModelDetailPresets()); },
         [](KVSettings& s) { return s.GetModelDetailPreset(); },
         [](KVSettings& s, uint32_t i) { s.SetModelDetailPreset(i); }},
        {IDC_SHADER, [](KVSettings& s) { return NamesOf(s.ShaderPresets()); },
         [](KVSettings& s) { return s.GetShaderPreset(); }, [](KVSettings& s, uint32_t i) { s.SetShaderPreset(i); }},
        {IDC_SOUND_DETAIL, [](KVSettings& s) { return NamesOf(s.SoundPresets()); },
         [](KVSettings& s) { return s.GetSoundPreset(); }, [](KVSettings& s, uint32_t i) { s.SetSoundPreset(i); }},
        {IDC_DETAIL, [](KVSettings& s) { return NamesOf(s.DetailPresets()); },
         [](KVSettings& s) { return s.GetDetailPreset(); }, [](KVSettings& s, uint32_t i) { s.SetDetailPreset(i); }},
    };
    return lists;
}

// Makes the controls of all the settings pages once; the page switches afterwards only show and
// hide them. Labels take IDC_NONE, as no command comes from them.
void KVLDialogue::CreateSettingsControls() {
    m_graphicsLabels[0].Create(Text("MenuOptionsGraphicsResolution"), 50, 100, *this, 20, ui::DT_LEFT, kPageFace, IDC_NONE);
    // The rectangles of the drop-downs overlap: this one runs from 100 to 400, across the detail
    // list that starts at 170. The rows are set by the tops, not by the heights.
    m_resolution.Create({320, 100, 620, 400}, *this, IDC_RESOLUTION);
    m_graphicsLabels[1].Create(Text("MenuOptionsGraphicsFullscreen"), 50, 140, *this, 20, ui::DT_LEFT, kPageFace, IDC_NONE);
    m_fullScreen.Create(Text("MenuOptionsGraphicsFullscreen"), 320, 140, *this, IDC_FULLSCREEN);
    m_graphicsLabels[2].Create(Text("MenuOptionsGraphicsDetail"), 50, 175, *this, 20, ui::DT_LEFT, kPageFace, IDC_NONE);
    m_detail.Create({320, 170, 620, 470}, *this, IDC_DETAIL);
    // A static control reports clicks to its parent only with SS_NOTIFY; without it the link would
    // be plain text.
    m_link.Create(Text("MenuOptionsBadWeiLauncher"), {20, 350, 620, 390}, *this, 20, ui::DT_CENTER, kPageFace,
                  IDC_PERFORMANCE, ui::SS_NOTIFY);
    m_link.SetTextColour(0xFF8000);
    m_advanced.Create(Text("MenuOptionsGraphicsAdvancedButton"), 270, 220, *this, IDC_ADVANCED);

    struct Row {
        const char*  label;
        int32_t      labelY;
        KVLDropDown* dropDown;
        ui::Rect     rect;
        uint16_t     id;
    };
    // The order must stay that of the array in ShowAdvancedPage, which pairs label i with its own
    // drop-down i.
    const Row rows[6] = {
        {"MenuOptionsGraphicsDetailTexture", 105, &m_texture, {320, 100, 620, 400}, IDC_TEXTURE},
        {"MenuOptionsGraphicsDetailShader", 145, &m_shader, {320, 140, 620, 550}, IDC_SHADER},
        {"MenuOptionsGraphicsDetailShadow", 185, &m_shadow, {320, 180, 620, 470}, IDC_SHADOW},
        {"MenuOptionsGraphicsDetailWater", 225, &m_water, {320, 220, 620, 510}, IDC_WATER},
        {"MenuOptionsGraphicsDetailGrass", 265, &m_grass, {320, 260, 620, 550}, IDC_GRASS},
        {"MenuOptionsGraphicsDetailModel", 305, &m_model, {320, 300, 620, 550}, IDC_MODEL},
    };
    for (std::size_t i = 0; i < 6; ++i) {
        m_advancedLabels[i].Create(Text(rows[i].label), 50, rows[i].labelY, *this, 20, ui::DT_LEFT, kPageFace, IDC_NONE);
        rows[i].dropDown->Create(rows[i].rect, *this, rows[i].id);
    }
    m_simple.Create(Text("MenuOptionsGraphicsSimpleButton"), 270, 350, *this, IDC_SIMPLE);

    for (std::size_t i = 0; i < 6; ++i) {
        const VolumeSlider& slider = kVolumeSliders[i];
        m_soundLabels[i].Create(Text(slider.label), 20, slider.y, *this, 20, ui::DT_LEFT, kPageFace, IDC_NONE);
        m_volumes[i].Create({150, slider.y, 620, slider.y + 20}, *this, slider.id);
    }
    // The seventh label, after the six of the sliders, belongs to the sound detail list.
    m_soundLabels[6].Create(Text("MenuOptionsSoundDetail"), 20, 360, *this, 20, ui::DT_LEFT, kPageFace, IDC_NONE);
    m_soundDetail.Create({320, 360, 620, 580}, *this, IDC_SOUND_DETAIL);
}

// Finds a drop-down on any page, shown or not, once its window exists. The callers here use the
// result unchecked, so they must pass the id of a created drop-down.
KVLDropDown* KVLDialogue::DropDownById(uint16_t id) {
    KVLDropDown* all[] = {&m_resolution, &m_detail, &m_texture, &m_shader,     &m_shadow,
                          &m_water,      &m_grass,  &m_model,   &m_soundDetail};
    for (KVLDropDown* dropDown : all)
        if (dropDown->GetDlgCtrlID() == id && dropDown->HasWindow()) return dropDown;
    return nullptr;
}

KVLSlider* KVLDialogue::SliderById(uint16_t id) {
    for (KVLSlider& slider : m_volumes)
        if (slider.GetDlgCtrlID() == id && slider.HasWindow()) return &slider;
    return nullptr;
}

// Every settings page calls this last, after HidePage and its own controls, so the footer's
// controls come at the end of the shown order.
void KVLDialogue::ShowSettingsFooter() {
    ShowControl(m_graphicsTab);
    ShowControl(m_soundTab);
    ShowControl(m_apply);
    ShowControl(m_cancel);
    ShowControl(m_detect);
    RefreshSettingsControls();
    m_background.Load(kSettingsBackground, false, "IMAGE", this);
    // With 1 as the last argument the message takes the control to focus, not a direction to step
    // in.
    SendMessage(ui::WM_NEXTDLGCTL, reinterpret_cast<uintptr_t>(&m_focusSink), 1);
    Invalidate(true);
}

void KVLDialogue::ShowGraphicsPage() {
    HidePage();
    ShowControl(m_graphicsLabels[0]);
    ShowControl(m_resolution);
    ShowControl(m_graphicsLabels[1]);
    ShowControl(m_fullScreen);
    ShowControl(m_graphicsLabels[2]);
    ShowControl(m_detail);
    ShowControl(m_advanced);
    // The link offers the system's assessment tool, which this platform does not have.
    if (!m_settings.QueryWinSATGraphicsIds()) ShowControl(m_link);
    ShowSettingsFooter();
}

void KVLDialogue::ShowAdvancedPage() {
    HidePage();
    KVLDropDown* dropDowns[6] = {&m_texture, &m_shader, &m_shadow, &m_water, &m_grass, &m_model};
    for (std::size_t i = 0; i < 6; ++i) {
        ShowControl(m_advancedLabels[i]);
        ShowControl(*dropDowns[i]);
    }
    ShowControl(m_simple);
    ShowSettingsFooter();
}

// Works like the other pages but ends with the focus on the master slider.
void KVLDialogue::ShowSoundPage() {
    HidePage();
    for (std::size_t i = 0; i < 6; ++i) {
        ShowControl(m_soundLabels[i]);
        ShowControl(m_volumes[i]);
    }
    ShowControl(m_soundLabels[6]);
    ShowControl(m_soundDetail);
    ShowSettingsFooter();
    // Must follow ShowSettingsFooter, which puts the focus on the sink and would take it away from
    // the slider again.
    SendMessage(ui::WM_NEXTDLGCTL, reinterpret_cast<uintptr_t>(&m_volumes[0]), 1);
}

void KVLDialogue::ShowFooterPage() {
    HidePage();
    ShowSettingsFooter();
}

// Replaces the whole content of the list. Without the reset each refresh would add the names a
// second time. The message carries the address of a std::wstring, not of its characters, and a
// current of -1 leaves no entry selected.
void KVLDialogue::FillDropDown(KVLDropDown& dropDown, const std::vector<const std::wstring*>& names, int32_t current) {
    dropDown.SendMessage(ui::CB_RESETCONTENT);
    for (const std::wstring* name : names) dropDown.SendMessage(ui::CB_ADDSTRING, 0, reinterpret_cast<intptr_t>(name));
    dropDown.SendMessage(ui::CB_SETCURSEL, static_cast<uintptr_t>(static_cast<intptr_t>(current)));
}

// Sets every settings control from the settings, also those of hidden pages, so all of them must
// have been created. It refills everything because one change can alter what other lists match.
void KVLDialogue::RefreshSettingsControls() {
    auto fill = [this](uint16_t id) {
        for (const PresetList& list : PresetLists())
            if (list.id == id) {
                const std::vector<const std::wstring*> names = list.names(m_settings);
                FillDropDown(*DropDownById(id), names, list.current(m_settings));
            }
    };
    fill(IDC_RESOLUTION);
    // The box says full screen while the setting says windowed, hence the negation here and in
    // OnFullScreen.
    m_fullScreen.SetChecked(!m_settings.Windowed);
    for (uint16_t id : {IDC_TEXTURE, IDC_SHADOW, IDC_WATER, IDC_GRASS, IDC_MODEL, IDC_SHADER}) fill(id);
    // The order visits rows 0, 3, 2, 4, 1, 5, which are volumes 0 to 5 in turn. The 1 in the
    // message asks the slider to redraw.
    for (std::size_t i : kRefreshOrder)
        m_volumes[i].SendMessage(ui::TBM_SETPOS, 1, VolumeToPosition(m_settings.Volume(kVolumeSliders[i].volume)));
    fill(IDC_SOUND_DETAIL);
    fill(IDC_DETAIL);
    InvalidatePage();
}

// Applies the chosen entry to the settings, then refreshes all controls from them.
void KVLDialogue::OnSelectionChanged(uint16_t id) {
    KVLDropDown* dropDown = DropDownById(id);
    const intptr_t selection = dropDown->SendMessage(ui::CB_GETCURSEL);
    for (const PresetList& list : PresetLists()) {
        if (list.id != id) continue;
        // Picking the entry already in force changes nothing. When the settings match no preset,
        // current is -1 and any real choice goes through.
        if (selection == ui::CB_ERR || selection == list.current(m_settings)) return;
        list.apply(m_settings, static_cast<uint32_t>(selection));
        RefreshSettingsControls();
        return;
    }
}

// Flips the setting itself and sets the box from it, so the two cannot drift apart.
void KVLDialogue::OnFullScreen() {
    m_settings.Windowed = !m_settings.Windowed;
    m_fullScreen.SetChecked(!m_settings.Windowed);
    RefreshSettingsControls();
}

// Writes the slider's position back as decibels. For IDC_VOLUME_MUSIC, row 1 matches: m_volumes[1]
// is read and Volume(4) is set. No refresh is needed, as the slider already stands there.
void KVLDialogue::OnVolume(uint16_t id) {
    for (std::size_t i = 0; i < 6; ++i) {
        if (kVolumeSliders[i].id != id) continue;
        const int32_t position = static_cast<int32_t>(m_volumes[i].SendMessage(ui::TBM_GETPOS));
        m_settings.Volume(kVolumeSliders[i].volume) = PositionToVolume(position);
    }
}

// Reloading first drops edits left in memory by an earlier visit that was not saved.
void KVLDialogue::OnOptions() {
    ReloadSettingsShowingErrors();
    ShowGraphicsPage();
}

// Leaves for the main page only when the save succeeded.
void KVLDialogue::OnSaveSettings() {
    std::string reason;
    if (!m_settings.TrySave(m_app, reason)) {
        // The pages stay, with the edits, so the user can try again.
        std::wstring text = Text("LauncherErrorSaveSettings");
        ReplaceAll(text, L"%REASON%", ToWide(reason));
        MessageBox(text, Text("LauncherTitle"), plat::MB_OK | plat::MB_ICONERROR);
        return;
    }
    ShowMainPage();
}

// Edits only the settings in memory; OnSaveSettings writes them. The refresh runs after a failure
// too, which OnDefaults relies on to show its new values.
void KVLDialogue::OnDetect() {
    try {
        m_settings.AutoDetect(m_app);
    } catch (const std::exception& error) {
        // The settings are as they were; the rules file is the game's data.
        MessageBox(L"The settings could not be detected:\n" + ToWide(error.what()), Text("LauncherTitle"),
                   plat::MB_OK | plat::MB_ICONERROR);
    }
    RefreshSettingsControls();
}

void KVLDialogue::OnDefaults() {
    // Drops every edit, the volumes included. If the detection then fails, these plain defaults
    // are what stays, not the former settings.
    m_settings = KVSettings();
    OnDetect();
}
