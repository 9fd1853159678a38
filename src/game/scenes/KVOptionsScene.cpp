/*
 * Edits a copy of the settings on a page of tabs and hands it to the running game on "apply". A
 * click in the list finds its entry in kListControls, which changes the page's values, and
 * BuildPage then makes the whole list anew from them. If the resolution or the window mode differs
 * from the running one, "apply" first requests that mode and starts a countdown that Think carries
 * on: yes applies the settings, while no or running out of time requests the running mode again.
 * Difficulty, recruitment and food production are kept beside the settings and reach the game
 * through the player controls.
 */
#include "game/scenes/KVOptionsScene.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

#include "game/scenes/KVTitleSceneWindow.h"
#include "game/session/KVGame.h"
#include "game/session/KVPlayerControls.h"
#include "game/session/KVGameText.h"
#include "rv3/app/RV3App.h"
#include "rv3/app/RV3Display.h"
#include "rv3/core/RV3Exception.h"
#include "rv3/core/RV3StringUtils.h"
#include "rv3/gui/RV3EntityGUIMessageBox.h"
#include "rv3/gui/text/RV3EntityGUIPageLayoutType.h"
#include "rv3/input/RV3InputManager.h"
#include "rv3/sound/RV3SoundManager.h"
#include "rv3/xml/RV3XMLBasicType.h"
#include "rv3/xml/RV3XMLCData.h"

namespace {

constexpr float kOptionsFadeMs = 1000.0f;
constexpr uint32_t kTextHeader = 1283;
constexpr uint32_t kTextFooter = 1265;
constexpr uint32_t kTextGraphicsSimple = 1281;
constexpr uint32_t kTextGraphicsAdvanced = 1270;
constexpr uint32_t kTextSound = 1297;
constexpr uint32_t kTextGameplay = 1269;
constexpr uint32_t kTextControls = 1248;
constexpr uint32_t kTextNoMatch = 1250;
constexpr uint32_t kTextAutoSaveOff = 1245;
constexpr uint32_t kTextAutoSaveMinutes = 1246;
constexpr uint32_t kTextModeConfirm = 1292;
// Twenty steps lead from silence to full volume.
constexpr float kVolumeStep = 0.05f;

// The text placed into the element of that id.
struct InsertedText {
    const wchar_t* id;
    uint32_t       text;
};
const std::vector<InsertedText> kHeaderTexts = {
    {L"graphicstext", 1285}, {L"soundtext", 1287}, {L"gameplaytext", 1284}, {L"scenariotext", 1286}};
const std::vector<InsertedText> kFooterTexts = {{L"applytext", 1266}, {L"canceltext", 1267}, {L"detecttext", 1268}};
const std::vector<InsertedText> kGraphicsSimpleTexts = {
    {L"graphicsadvancedtext", 1271}, {L"badweiwarningtext", 1247}, {L"detailwarningtext", 1293},
    {L"graphicsdetailtext", 1272},   {L"fullscreentext", 1279},    {L"resolutiontext", 1280}};
const std::vector<InsertedText> kGraphicsAdvancedTexts = {
    {L"graphicssimpletext", 1282}, {L"badweiwarningtext", 1247}, {L"detailwarningtext", 1293},
    {L"detailmodeltext", 1274},    {L"detailgrasstext", 1273},   {L"detailwatertext", 1278},
    {L"detailshadowtext", 1276},   {L"detailshadertext", 1275},  {L"detailtexturetext", 1277}};
const std::vector<InsertedText> kSoundTexts = {
    {L"detailsoundtext", 1298},   {L"volumecutscenetext", 1300}, {L"volumeguitext", 1302},
    {L"volumeambienttext", 1299}, {L"volumeeffectstext", 1301},  {L"volumemusictext", 1304},
    {L"volumemastertext", 1303}};

// The game's text parsed as markup (KVTitleMenuPage::ParseText) with its texts inserted.
RV3XMLTree WithTexts(RV3XMLTree tree, const std::vector<InsertedText>& texts) {
    // An id the markup lacks is skipped without notice, so a text table may name more elements
    // than its page has.
    for (const InsertedText& entry : texts)
        if (RV3XMLTree* element = tree.FindChildById(entry.id, true))
            element->AddChild(new RV3XMLCData(KVGameText(entry.text)));
    return tree;
}

void AppendText(RV3XMLTree& tree, const wchar_t* id, const std::wstring& text) {
    if (RV3XMLTree* element = tree.FindChildById(id, true)) element->AddChild(new RV3XMLCData(text));
}
void AppendNumber(RV3XMLTree& tree, const wchar_t* id, int32_t number) {
    if (RV3XMLTree* element = tree.FindChildById(id, true)) element->AddChild(new RV3XMLInt(number));
}
void Rename(RV3XMLTree& tree, const wchar_t* id, const wchar_t* name) {
    if (RV3XMLTree* element = tree.FindChildById(id, true)) element->SetName(name);
}
// The markup holds an element for each state of a control, and the element's name decides which
// one is drawn as a picture. With Windowed false, "fullscreenchecked" becomes an img and
// "fullscreenunchecked" an img-placeholder.
void ShownWhen(RV3XMLTree& tree, const wchar_t* id, bool shown) {
    Rename(tree, id, shown ? L"img" : L"img-placeholder");
}
void SetVisibleAttribute(RV3XMLTree& tree, const wchar_t* id, bool visible) {
    if (RV3XMLTree* element = tree.FindChildById(id, true)) element->SetAttribute(L"visible", new RV3XMLBool(visible));
}

// Rounds instead of cutting off: a volume set to 65 % may read back as 0.6499, which must show as
// 65 and not 64.
int32_t Percent(float fraction) { return static_cast<int32_t>(std::lround(100.0f * fraction)); }

// The name of a preset index, or the no-match text.
std::wstring NameOrNoMatch(int32_t index, const std::wstring& name) {
    // A negative index means that the current values fit no preset. The name is an argument and so
    // has been fetched by then, even for a negative index.
    return index < 0 ? KVGameText(kTextNoMatch) : name;
}

// Compares the six single graphics groups; the overall detail, sound, resolution and window mode
// are left out. The parameters are not const because the preset getters are not.
bool SameGraphicsPresets(KVSettings& a, KVSettings& b) {
    return a.GetTextureDetailPreset() == b.GetTextureDetailPreset() && a.GetShaderPreset() == b.GetShaderPreset() &&
           a.GetShadowPreset() == b.GetShadowPreset() && a.GetWaterPreset() == b.GetWaterPreset() &&
           a.GetGroundCoverPreset() == b.GetGroundCoverPreset() &&
           a.GetModelDetailPreset() == b.GetModelDetailPreset();
}

// Moves an enumeration of the settings through its values.
template <class Enum>
void CycleEnum(Enum& value, int32_t count, bool next) {
    const int32_t current = static_cast<int32_t>(value);
    value = static_cast<Enum>(next ? KVOptionsScene::CycleNext(current, count)
                                   : KVOptionsScene::CyclePrevious(current, count));
}

}  // namespace

// One clickable link of the list: the id of its anchor and what a click does. The function is a
// plain pointer, so the lambdas in the table capture nothing and get the page as their argument.
struct KVOptionsScene::ListControl {
    const wchar_t* id;
    void (*change)(KVOptionsScene& page);
};

namespace {

using Page = KVOptionsScene;

// A preset group of the settings: its index, its setter and its count.
template <int32_t (KVSettings::*Get)(), void (KVSettings::*Set)(uint32_t)>
void CyclePreset(Page& page, int32_t count, bool next) {
    KVSettings& s = page.GetSettings();
    // The index is -1 or another negative number when the values match no preset. Cycling then
    // enters the row at an end: with 4 presets, next gives 0 and previous gives 3.
    const int32_t current = (s.*Get)();
    (s.*Set)(static_cast<uint32_t>(next ? Page::CycleNext(current, count) : Page::CyclePrevious(current, count)));
}

void CycleResolution(Page& page, bool next) {
    KVSettings& s = page.GetSettings();
    // The list is built when first needed, here or in BuildPage, whichever comes first.
    if (s.GetResolutionList().empty()) s.BuildResolutionList();
    const auto count = static_cast<int32_t>(s.GetResolutionList().size());
    // With nothing to choose from, the cycling would still return an index (previous gives -1 for
    // a count of 0), and the cast would turn that into a huge one.
    if (count == 0) return;
    const int32_t current = s.GetResolutionIndex();
    s.SelectResolution(static_cast<uint32_t>(next ? Page::CycleNext(current, count) : Page::CyclePrevious(current, count)));
}

// Wraps at both ends: with a count of 3, next leads from 2 to 0 and previous from 0 to 2. A count
// of 2 makes both directions a toggle.
int32_t CycleGameOption(int32_t value, int32_t count, bool next) {
    return next ? (value + 1 >= count ? 0 : value + 1) : (value <= 0 ? count - 1 : value - 1);
}

}  // namespace

// OnListLink compares an anchor's id with these ids, so they must match the markup. An entry just
// changes values of the page; BuildPage makes the change visible. The counts given to the cycling
// functions have to equal the number of presets or enumeration values. The volume indices are 0
// master, 1 ambient, 2 effects, 3 gui, 4 music and 5 cutscene, the same as in BuildPage's volume
// table, and both places must agree.
const KVOptionsScene::ListControl KVOptionsScene::kListControls[] = {
    {L"resolutionprev", [](Page& p) { CycleResolution(p, false); }},
    {L"resolutionnext", [](Page& p) { CycleResolution(p, true); }},
    {L"fullscreen", [](Page& p) { p.settings.Windowed = !p.settings.Windowed; }},
    {L"detailprev", [](Page& p) { CyclePreset<&KVSettings::GetDetailPreset, &KVSettings::SetDetailPreset>(p, 4, false); }},
    {L"detailnext", [](Page& p) { CyclePreset<&KVSettings::GetDetailPreset, &KVSettings::SetDetailPreset>(p, 4, true); }},
    {L"graphicsadvanced", [](Page& p) { p.advancedGraphics = true; }},
    {L"graphicsbasic", [](Page& p) { p.advancedGraphics = false; }},
    {L"textureprev",
     [](Page& p) { CyclePreset<&KVSettings::GetTextureDetailPreset, &KVSettings::SetTextureDetailPreset>(p, 3, false); }},
    {L"texturenext",
     [](Page& p) { CyclePreset<&KVSettings::GetTextureDetailPreset, &KVSettings::SetTextureDetailPreset>(p, 3, true); }},
    {L"shaderprev", [](Page& p) { CyclePreset<&KVSettings::GetShaderPreset, &KVSettings::SetShaderPreset>(p, 3, false); }},
    {L"shadernext", [](Page& p) { CyclePreset<&KVSettings::GetShaderPreset, &KVSettings::SetShaderPreset>(p, 3, true); }},
    {L"shadowprev", [](Page& p) { CyclePreset<&KVSettings::GetShadowPreset, &KVSettings::SetShadowPreset>(p, 4, false); }},
    {L"shadownext", [](Page& p) { CyclePreset<&KVSettings::GetShadowPreset, &KVSettings::SetShadowPreset>(p, 4, true); }},
    {L"waterprev", [](Page& p) { CyclePreset<&KVSettings::GetWaterPreset, &KVSettings::SetWaterPreset>(p, 4, false); }},
    {L"waternext", [](Page& p) { CyclePreset<&KVSettings::GetWaterPreset, &KVSettings::SetWaterPreset>(p, 4, true); }},
    {L"grassprev",
     [](Page& p) { CyclePreset<&KVSettings::GetGroundCoverPreset, &KVSettings::SetGroundCoverPreset>(p, 4, false); }},
    {L"grassnext",
     [](Page& p) { CyclePreset<&KVSettings::GetGroundCoverPreset, &KVSettings::SetGroundCoverPreset>(p, 4, true); }},
    {L"modelprev",
     [](Page& p) { CyclePreset<&KVSettings::GetModelDetailPreset, &KVSettings::SetModelDetailPreset>(p, 4, false); }},
    {L"modelnext",
     [](Page& p) { CyclePreset<&KVSettings::GetModelDetailPreset, &KVSettings::SetModelDetailPreset>(p, 4, true); }},
    {L"masterprev", [](Page& p) { p.StepVolumeDown(0); }},
    {L"masternext", [](Page& p) { p.StepVolumeUp(0); }},
    {L"musicprev", [](Page& p) { p.StepVolumeDown(4); }},
    {L"musicnext", [](Page& p) { p.StepVolumeUp(4); }},
    {L"effectsprev", [](Page& p) { p.StepVolumeDown(2); }},
    {L"effectsnext", [](Page& p) { p.StepVolumeUp(2); }},
    {L"ambientprev", [](Page& p) { p.StepVolumeDown(1); }},
    {L"ambientnext", [](Page& p) { p.StepVolumeUp(1); }},
    {L"guiprev", [](Page& p) { p.StepVolumeDown(3); }},
    {L"guinext", [](Page& p) { p.StepVolumeUp(3); }},
    {L"cutsceneprev", [](Page& p) { p.StepVolumeDown(5); }},
    {L"cutscenenext", [](Page& p) { p.StepVolumeUp(5); }},
    {L"soundprev", [](Page& p) { CyclePreset<&KVSettings::GetSoundPreset, &KVSettings::SetSoundPreset>(p, 4, false); }},
    {L"soundnext", [](Page& p) { CyclePreset<&KVSettings::GetSoundPreset, &KVSettings::SetSoundPreset>(p, 4, true); }},
    {L"quicksaveslotsprev",
     [](Page& p) {
         // Stops at 1 and does not wrap, so one quick save slot remains.
         if (p.settings.NumQuickSaveSlots > 1) --p.settings.NumQuickSaveSlots;
     }},
    {L"quicksaveslotsnext",
     [](Page& p) {
         if (p.settings.NumQuickSaveSlots < 100) ++p.settings.NumQuickSaveSlots;
     }},
    {L"autosaveslotsprev",
     [](Page& p) {
         // Unlike the quick save slots these may go down to 0, which BuildPage shows with the
         // "off" text instead of a number.
         if (p.settings.NumAutoSaveSlots != 0) --p.settings.NumAutoSaveSlots;
     }},
    {L"autosaveslotsnext",
     [](Page& p) {
         if (p.settings.NumAutoSaveSlots < 100) ++p.settings.NumAutoSaveSlots;
     }},
    {L"autosavefreqprev",
     [](Page& p) {
         uint32_t& minutes = p.settings.AutoSaveFrequencyMinutes;
         // The test comes before the subtraction because the value is unsigned and would wrap
         // below 0. From 7 the result is 2, from 5 or less it is 0, which is shown as off.
         minutes = minutes > 5 ? minutes - 5 : 0;
     }},
    {L"autosavefreqnext",
     [](Page& p) {
         uint32_t& minutes = p.settings.AutoSaveFrequencyMinutes;
         // Stops at 120: 110 becomes 115, and anything from 115 up becomes 120.
         minutes = minutes < 115 ? minutes + 5 : 120;
     }},
    {L"verbosemessages", [](Page& p) { p.settings.VerboseMessages = !p.settings.VerboseMessages; }},
    {L"showresourcechips", [](Page& p) { p.settings.ShowResourceChips = !p.settings.ShowResourceChips; }},
    {L"edgepanprev", [](Page& p) { CycleEnum(p.settings.EdgePanStyle, 3, false); }},
    {L"edgepannext", [](Page& p) { CycleEnum(p.settings.EdgePanStyle, 3, true); }},
    {L"mousepanprev", [](Page& p) { CycleEnum(p.settings.MousePanStyle, 2, false); }},
    {L"mousepannext", [](Page& p) { CycleEnum(p.settings.MousePanStyle, 2, true); }},
    {L"controls", [](Page& p) { p.tab = Controls; }},
    {L"doubleclickdelayprev",
     [](Page& p) {
         auto& delay = p.settings.msecDoubleClick;
         // Moves in steps of 50 between 50 and 1000. A value off the grid is clamped as well: 120
         // becomes 70, and 80 becomes 50.
         delay = delay > 100 ? delay - 50 : 50;
     }},
    {L"doubleclickdelaynext",
     [](Page& p) {
         auto& delay = p.settings.msecDoubleClick;
         // The upper end mirrors the lower one: 900 becomes 950, and 950 or more becomes 1000.
         delay = delay < 950 ? delay + 50 : 1000;
     }},
    {L"primaryselectionprev", [](Page& p) { CycleEnum(p.settings.primarySelectionStyle, 2, false); }},
    {L"primaryselectionnext", [](Page& p) { CycleEnum(p.settings.primarySelectionStyle, 2, true); }},
    {L"resupplymethodprev", [](Page& p) { CycleEnum(p.settings.ResupplyMethod, 2, false); }},
    {L"resupplymethodnext", [](Page& p) { CycleEnum(p.settings.ResupplyMethod, 2, true); }},
    {L"fontsizeprev",
     [](Page& p) {
         const float scale = p.settings.GUIFontScale - 0.05f;
         // At the end of the range the limit itself is stored, so rounding errors from repeated
         // steps cannot carry the scale below 0.8, or above 1.1 in the entry that follows.
         p.settings.GUIFontScale = scale <= 0.8f ? 0.8f : scale;
     }},
    {L"fontsizenext",
     [](Page& p) {
         const float scale = p.settings.GUIFontScale + 0.05f;
         p.settings.GUIFontScale = scale >= 1.1f ? 1.1f : scale;
     }},
    {L"difficultyprev",
     [](Page& p) {
         // While the game options are locked the click changes nothing; the page is still rebuilt
         // and the sound played. The recruitment and food production entries follow the same rule.
         if (p.AreGameOptionsEditable()) p.difficulty = CycleGameOption(p.difficulty, 3, false);
     }},
    {L"difficultynext",
     [](Page& p) {
         if (p.AreGameOptionsEditable()) p.difficulty = CycleGameOption(p.difficulty, 3, true);
     }},
    {L"recruitmentprev",
     [](Page& p) {
         if (p.AreGameOptionsEditable()) p.recruitment = CycleGameOption(p.recruitment, 3, false);
     }},
    {L"recruitmentnext",
     [](Page& p) {
         if (p.AreGameOptionsEditable()) p.recruitment = CycleGameOption(p.recruitment, 3, true);
     }},
    {L"foodproductionprev",
     [](Page& p) {
         if (p.AreGameOptionsEditable()) p.foodProduction = CycleGameOption(p.foodProduction, 2, false);
     }},
    {L"foodproductionnext",
     [](Page& p) {
         if (p.AreGameOptionsEditable()) p.foodProduction = CycleGameOption(p.foodProduction, 2, true);
     }},
};

// Collects the starting values in layers: the game options from the game, then all settings from
// the running ones, then the start presets and the sound preset from the stored file or, failing
// that, from detection. The order matters, since the copy of the running settings overwrites
// everything set before it.
KVOptionsScene::KVOptionsScene(RV3EntityBaseType* type) : KVTitleMenuPage(type) {
    if (const KVGame* game = Game()) {
        difficulty = static_cast<int32_t>(game->GetDifficulty());
        recruitment = static_cast<int32_t>(game->GetRecruitmentRate());
        foodProduction = static_cast<int32_t>(game->GetFoodProduction());
    }
    if (KVSettings* running = RunningSettings()) settings = *running;
    RV3App* app = App();
    // Without an app or its file manager nothing can be read or detected, and the page keeps the
    // running values.
    if (!app || !app->GetFileManager()) return;
    // The page shows what the next start will use: the stored file's graphics and sound presets.
    std::optional<KVSettings> stored = KVSettings::ReadStored(*app);
    // Nothing stored could be read, so detection has to supply the presets.
    if (!stored) {
        KVSettings detected;
        try {
            detected.AutoDetect(*app);
            // Reached only if the detection did not throw, so a half-filled result is not taken
            // over.
            stored = detected;
        } catch (const RV3Exception&) {
            // Nothing detected: the running values stand.
        }
    }
    if (stored) {
        // Takes the presets alone: volumes, save slots and the other options keep the values of
        // the running game.
        settings.AdoptStartPresets(*stored);
        settings.SetSoundPreset(static_cast<uint32_t>(stored->GetSoundPreset()));
    }
}

KVOptionsScene::~KVOptionsScene() = default;

// Locked in the title menu's start-up mode, and also when no title menu owns the page.
bool KVOptionsScene::AreGameOptionsEditable() const { return ownerTitle && !ownerTitle->IsStartUpMode(); }

// May be null, without a game or when the game has no settings, so callers test it.
KVSettings* KVOptionsScene::RunningSettings() const {
    const KVGame* game = Game();
    return game ? game->GetSettings() : nullptr;
}

// Fails when the dialog itself refuses. A missing header, footer or list is tolerated, and that
// part is simply left without content and clicks.
bool KVOptionsScene::Init() {
    if (!RV3GUIDialog::Init()) return false;
    closing = false;
    if (RV3EntityGUIPageLayout* header = FindPage("Header")) {
        header->SetXML(WithTexts(ParseText(kTextHeader), kHeaderTexts), true);
        header->anchorCallback = [this](const RV3EntityGUIPageLayout::AnchorCallbackStruct& a) { OnHeaderLink(a); };
    }
    if (RV3EntityGUIPageLayout* footer = FindPage("Footer")) {
        footer->SetXML(WithTexts(ParseText(kTextFooter), kFooterTexts), true);
        footer->anchorCallback = [this](const RV3EntityGUIPageLayout::AnchorCallbackStruct& a) { OnFooterLink(a); };
    }
    if (RV3EntityGUIPageLayout* list = FindPage("OptionsList")) {
        // A first content for the list, which BuildPage replaces below with the current tab and
        // its values.
        RV3XMLTree first = WithTexts(ParseText(kTextGraphicsSimple), kGraphicsSimpleTexts);
        list->TakeXML(first, true);
        list->anchorCallback = [this](const RV3EntityGUIPageLayout::AnchorCallbackStruct& a) { OnListLink(a); };
    }
    // Made fully transparent first, so the fade has the whole way to go.
    SetAlpha(0.0f);
    FadeIn(kOptionsFadeMs);
    BuildPage();
    return true;
}

// Parses the markup of the current tab and fills in the current values. One pass serves all tabs:
// the helpers skip ids that the tree lacks, so the volumes, for example, have no effect on the
// graphics tab. A new option therefore needs its value here and its links in kListControls.
void KVOptionsScene::BuildPage() {
    RV3EntityGUIPageLayout* list = FindPage("OptionsList");
    if (!list) return;
    RV3XMLTree tree;
    switch (tab) {
    case Graphics:
        // The graphics tab has two markups with different ids, so each comes with its own table of
        // texts.
        tree = advancedGraphics ? WithTexts(ParseText(kTextGraphicsAdvanced), kGraphicsAdvancedTexts)
                                : WithTexts(ParseText(kTextGraphicsSimple), kGraphicsSimpleTexts);
        break;
    case Sound: tree = WithTexts(ParseText(kTextSound), kSoundTexts); break;
    case Gameplay: tree = ParseText(kTextGameplay); break;
    case Controls: tree = ParseText(kTextControls); break;
    }
    if (RV3EntityGUIPageLayoutType* type = list->GetPageType()) {
        // Lines wrap on every tab but the controls. The setting belongs to the page type and
        // outlives the markup, so it is compared each time, and the layout is thrown away only
        // when it changes.
        const bool wrap = tab != Controls;
        if (type->GetWrap() != wrap) {
            type->SetWrap(wrap);
            list->InvalidateLayout();
        }
    }

    KVSettings& s = settings;
    if (s.GetResolutionList().empty()) s.BuildResolutionList();
    const int32_t mode = s.GetResolutionIndex();
    // The index is tested before it is used on the list: a negative one means the current
    // resolution is not in it.
    AppendText(tree, L"resolution", mode < 0 ? KVGameText(kTextNoMatch) : s.GetResolutionList()[static_cast<std::size_t>(mode)].name);
    ShownWhen(tree, L"fullscreenchecked", !s.Windowed);
    ShownWhen(tree, L"fullscreenunchecked", s.Windowed);
    AppendText(tree, L"detail", NameOrNoMatch(s.GetDetailPreset(), s.GetDetailPresetName()));
    AppendText(tree, L"texture", NameOrNoMatch(s.GetTextureDetailPreset(), s.GetTextureDetailPresetName()));
    AppendText(tree, L"shader", NameOrNoMatch(s.GetShaderPreset(), s.GetShaderPresetName()));
    AppendText(tree, L"shadow", NameOrNoMatch(s.GetShadowPreset(), s.GetShadowPresetName()));
    AppendText(tree, L"water", NameOrNoMatch(s.GetWaterPreset(), s.GetWaterPresetName()));
    AppendText(tree, L"grass", NameOrNoMatch(s.GetGroundCoverPreset(), s.GetGroundCoverPresetName()));
    AppendText(tree, L"model", NameOrNoMatch(s.GetModelDetailPreset(), s.GetModelDetailPresetName()));
    KVSettings* running = RunningSettings();
    // Shows the warning as soon as one chosen graphics preset differs from the running one, since
    // Apply leaves the running start presets as they are. Without running settings there is
    // nothing to compare and the warning stays hidden.
    SetVisibleAttribute(tree, L"graphicsdetailwarning", running && !SameGraphicsPresets(s, *running));
    SetVisibleAttribute(tree, L"badweiwarning", running && running->QueryWinSATGraphicsIds());
    // The numbers are the volume indices used by StepVolumeUp and StepVolumeDown, not a running
    // count.
    const struct {
        const wchar_t* id;
        uint32_t       volume;
    } volumes[] = {{L"master", 0}, {L"music", 4}, {L"effects", 2}, {L"ambient", 1}, {L"gui", 3}, {L"cutscene", 5}};
    for (const auto& v : volumes) AppendNumber(tree, v.id, Percent(s.GetVolumeFraction(v.volume)));
    AppendText(tree, L"sound", NameOrNoMatch(s.GetSoundPreset(), s.GetSoundPresetName()));
    AppendNumber(tree, L"quicksaveslots", static_cast<int32_t>(s.NumQuickSaveSlots));
    if (s.NumAutoSaveSlots == 0)
        AppendText(tree, L"autosaveslots", KVGameText(kTextAutoSaveOff));
    else
        AppendNumber(tree, L"autosaveslots", static_cast<int32_t>(s.NumAutoSaveSlots));
    if (s.AutoSaveFrequencyMinutes == 0) {
        AppendText(tree, L"autosavefreq", KVGameText(kTextAutoSaveOff));
    } else {
        std::wstring minutes = KVGameText(kTextAutoSaveMinutes);
        // The language's text carries the placeholder, so the number can stand anywhere in the
        // sentence; 15 takes the place of %MINUTES%.
        ReplaceAll(minutes, L"%MINUTES%", std::to_wstring(s.AutoSaveFrequencyMinutes));
        AppendText(tree, L"autosavefreq", minutes);
    }
    ShownWhen(tree, L"verbosemessageschecked", s.VerboseMessages);
    ShownWhen(tree, L"verbosemessagesunchecked", !s.VerboseMessages);
    ShownWhen(tree, L"showresourcechipschecked", s.ShowResourceChips);
    ShownWhen(tree, L"showresourcechipsunchecked", !s.ShowResourceChips);
    AppendText(tree, L"edgepan", s.GetEdgePanStyleText());
    AppendText(tree, L"mousepan", s.GetMousePanStyleText());
    AppendNumber(tree, L"doubleclickdelay", static_cast<int32_t>(s.msecDoubleClick));
    AppendText(tree, L"primaryselection", s.GetSelectionStyleText());
    AppendNumber(tree, L"fontsize", Percent(s.GUIFontScale));
    AppendText(tree, L"resupplymethod", s.GetResupplyMethodText());

    // Works on the finished tree and so has to run before the list takes it over below.
    if (RV3App* app = App()) app->GetInputManager().FillKeyPlaceholders(tree);

    const bool editable = AreGameOptionsEditable();
    const struct {
        const wchar_t* id;
        std::wstring   value;
    } options[] = {
        {L"difficulty", KVGame::GetDifficultyText(static_cast<KVGame::Difficulty>(difficulty))},
        {L"recruitment", KVGame::GetRecruitmentRateText(static_cast<KVGame::RecruitmentRate>(recruitment))},
        {L"foodproduction", KVGame::GetFoodProductionText(static_cast<KVGame::FoodProduction>(foodProduction))},
    };
    // The ids of an option's parts are formed from its own id: "difficulty" leads to
    // "difficultycolour", "difficultyleftnormal", "difficultyleftdisabled" and so on. A locked
    // option gets the colour element and the disabled arrows, an editable one the placeholder and
    // the normal arrows.
    for (const auto& o : options) {
        const std::wstring id = o.id;
        AppendText(tree, o.id, o.value);
        Rename(tree, (id + L"colour").c_str(), editable ? L"colour-placeholder" : L"colour");
        ShownWhen(tree, (id + L"leftnormal").c_str(), editable);
        ShownWhen(tree, (id + L"rightnormal").c_str(), editable);
        ShownWhen(tree, (id + L"leftdisabled").c_str(), !editable);
        ShownWhen(tree, (id + L"rightdisabled").c_str(), !editable);
    }
    list->TakeXML(tree, true);
}

// An unknown id keeps the tab but still rebuilds the page. The controls tab has no case here, as
// it is opened by the "controls" link in the list.
void KVOptionsScene::OnHeaderLink(const RV3EntityGUIPageLayout::AnchorCallbackStruct& anchor) {
    const std::wstring id = AnchorId(anchor);
    if (id.empty()) return;
    if (id == L"graphics")
        tab = Graphics;
    else if (id == L"sound")
        tab = Sound;
    else if (id == L"gameplay")
        tab = Gameplay;
    BuildPage();
    PlayGUISound(0);
}

void KVOptionsScene::OnFooterLink(const RV3EntityGUIPageLayout::AnchorCallbackStruct& anchor) {
    const std::wstring id = AnchorId(anchor);
    if (id.empty()) return;
    if (id == L"cancel") {
        StartClosing();
    } else if (id == L"detect") {
        // Detection works on the page's copy, so the running game sees nothing of it until
        // "apply". If it throws, the error is shown and the page is rebuilt all the same.
        if (RV3App* app = App()) {
            try {
                settings.AutoDetect(*app);
            } catch (const RV3Exception& error) {
                // The message is put inside markup, so characters such as < must be escaped or
                // they would be read as tags.
                ShowMessageBox(L"<p align='left'>" + EscapeMarkup(error.WideMessage()) + L"</p>", L"",
                               MsgBox{MsgBox::kOK | MsgBox::kAutoClose | MsgBox::kModal});
            }
        }
        BuildPage();
    } else if (id == L"apply") {
        KVSettings* running = RunningSettings();
        // Without running settings this is false, and the mode then goes through the confirmation.
        const bool sameMode = running && settings.Resolution == running->Resolution &&
                              settings.Windowed == running->Windowed;
        if (sameMode) {
            Apply();
        } else {
            // Merely starts the countdown; the next Think sees the positive time and opens the
            // box. Apply is not called here but after a yes.
            modeConfirmTime = kModeConfirmMs;
            // The last argument asks for full screen and is therefore the opposite of Windowed.
            if (RV3Display* display = App() ? App()->GetDisplay() : nullptr)
                display->RequestModeChange(settings.Resolution.x, settings.Resolution.y, settings.WindowPos.x,
                                           settings.WindowPos.y, !settings.Windowed);
        }
    }
    PlayGUISound(0);
}

// Links without an id are not options and go to the player controls, with no rebuild and no sound.
// Links with an id rebuild the page even if the table does not know them.
void KVOptionsScene::OnListLink(const RV3EntityGUIPageLayout::AnchorCallbackStruct& anchor) {
    const std::wstring id = AnchorId(anchor);
    if (id.empty()) {
        if (KVPlayerControls* game = PlayerControls()) game->OnAnchorClicked(anchor);
        return;
    }
    for (const ListControl& control : kListControls) {
        if (id == control.id) {
            control.change(*this);
            break;
        }
    }
    BuildPage();
    PlayGUISound(1);
}

void KVOptionsScene::StepVolumeUp(uint32_t index) {
    // A small allowance keeps a volume that sits on a step (65 %, read back
    // as 64.99 %) from stepping to where it already is, or two steps down.
    const float steps = std::floor(settings.GetVolumeFraction(index) / kVolumeStep + 1e-3f);
    // Goes to the next step above: 0.67 is 13 whole steps and becomes 0.70.
    float gain = steps * kVolumeStep + kVolumeStep;
    // From full volume the next step would be 1.05, so it wraps to silence. The allowance keeps a
    // sum that lands just above 1 through rounding from wrapping too early; the min below then
    // cuts it to 1.
    if (gain > 1.0f + 1e-4f) gain = 0.0f;
    settings.Volume(index) = GainToVolume(std::min(gain, 1.0f));
}

void KVOptionsScene::StepVolumeDown(uint32_t index) {
    const float steps = std::floor(settings.GetVolumeFraction(index) / kVolumeStep + 1e-3f);
    float gain = steps * kVolumeStep - kVolumeStep;
    // Stepping down from silence gives -0.05 and wraps to full volume. A result a hair below 0, as
    // rounding may leave it on the way from 0.05, counts as silence and is raised to 0 by the max
    // below.
    if (gain < -1e-4f) gain = 1.0f;
    settings.Volume(index) = GainToVolume(std::max(gain, 0.0f));
}

// Zero and negative indices both lead to the last entry: with a count of 4, 2 gives 1, while 0 and
// -1 give 3.
int32_t KVOptionsScene::CyclePrevious(int32_t current, int32_t count) { return (current > 0 ? current : count) - 1; }

// The last entry leads back to 0, and so does -1, the mark of no match, because one is added to
// it.
int32_t KVOptionsScene::CycleNext(int32_t current, int32_t count) { return current < count - 1 ? current + 1 : 0; }

// Saves the page's settings to the file in full, while the running game takes over all but the
// start presets, which wait for the next start. Also called from ThinkModeConfirmation once a new
// mode is confirmed.
void KVOptionsScene::Apply() {
    RV3App* app = App();
    if (app) settings.Save(*app);
    if (KVSettings* running = RunningSettings()) {
        // Copied before the assignment overwrites it, so that the running start presets can be put
        // back afterwards.
        KVSettings kept = *running;
        *running = settings;
        running->AdoptStartPresets(kept);
    }
    // The input manager has its own double-click time and must be told separately.
    if (app) app->GetInputManager().SetDoubleClickTime(settings.msecDoubleClick);
    if (KVPlayerControls* game = PlayerControls()) {
        // Set without asking whether they are editable: the list controls leave locked options
        // untouched, so no change made on this page can slip through.
        game->SetDifficulty(static_cast<KVGame::Difficulty>(difficulty));
        game->SetRecruitmentRate(static_cast<KVGame::RecruitmentRate>(recruitment));
        game->SetFoodProduction(static_cast<KVGame::FoodProduction>(foodProduction));
    }
    StartClosing();
}

void KVOptionsScene::Think(float frameMs) {
    // Goes first, so that an answer which applies the settings and starts the closing is already
    // seen by the page's own think in this frame.
    ThinkModeConfirmation(frameMs);
    KVTitleMenuPage::Think(frameMs);
}

// First handles an answer, then runs the countdown. modeConfirmTime above 0 means that a mode
// awaits its confirmation, and -1 means that none does. The box exists only during that wait.
void KVOptionsScene::ThinkModeConfirmation(float frameMs) {
    if (modeConfirmBox) {
        const uint16_t answer = modeConfirmBox->GetResult();
        if (answer == MsgBox::kYes) {
            // Ends the wait before anything else, so the test below returns and no second box
            // opens. The same holds for the answer no.
            modeConfirmTime = -1.0f;
            CloseModeConfirmation();
            Apply();
        } else if (answer == MsgBox::kNo) {
            modeConfirmTime = -1.0f;
            CloseModeConfirmation();
            RequestRunningMode();
        }
    }
    if (modeConfirmTime <= 0.0f) return;
    auto message = [](float ms) {
        std::wstring text = KVGameText(kTextModeConfirm);
        // Cuts off to whole seconds: 4900 ms left reads as 4.
        ReplaceAll(text, L"%SECONDS%", std::to_wstring(static_cast<int32_t>(ms / 1000.0f)));
        return text;
    };
    // The first think after "apply" opens the box with the full time, and later ones only refresh
    // it.
    if (!modeConfirmBox) {
        modeConfirmBox = ShowMessageBox(message(modeConfirmTime), L"", MsgBox{kModeConfirmFlags});
    } else if (std::trunc((modeConfirmTime - frameMs) / 1000.0f) < std::trunc(modeConfirmTime / 1000.0f)) {
        const std::wstring text = message(modeConfirmTime - frameMs);
        modeConfirmBox->SetMessage(text);
        modeConfirmBox->SetMessageText(text);
    }
    modeConfirmTime -= frameMs;
    // Silence counts as no: if the new mode leaves the screen unreadable and nobody can answer,
    // the running mode comes back by itself.
    if (modeConfirmTime <= 0.0f) {
        modeConfirmTime = -1.0f;
        CloseModeConfirmation();
        RequestRunningMode();
    }
}

void KVOptionsScene::CloseModeConfirmation() {
    if (modeConfirmBox) modeConfirmBox->Close();
    // Cleared so that a later "apply" opens a new box and the old one's answer is not read again.
    modeConfirmBox = nullptr;
}

// The running settings still hold the former mode here, because Apply has not copied the page's
// values over them. The page stays open and keeps the rejected choice in its own copy.
void KVOptionsScene::RequestRunningMode() {
    KVSettings* running = RunningSettings();
    RV3Display* display = App() ? App()->GetDisplay() : nullptr;
    if (running && display)
        display->RequestModeChange(running->Resolution.x, running->Resolution.y, running->WindowPos.x,
                                   running->WindowPos.y, !running->Windowed);
}

std::unique_ptr<RV3EntityBase> KVOptionsSceneType::CreateInstance() {
    return std::make_unique<KVOptionsScene>(this);
}
