/*
 * Shows the player's selection groups as a row of portrait buttons and turns clicks and keys into
 * selecting, filling or jumping to a group. The groups live in the game: the bar reads them
 * through GroupOf and changes them through the player controls. Init builds the row; afterwards
 * Think sets alpha and light of the buttons on every call but has UpdateGroup prune and examine
 * just one group, in turn. A group's alert, portrait and frame can therefore lag by one round,
 * except after AssignGroup, which calls UpdateGroup at once.
 */
#include "game/hud/KVSelectBar.h"

#include <cmath>
#include <functional>
#include <list>
#include <memory>
#include <string>

#include "game/KVLanguageModule.h"
#include "game/brigades/KVBrigade.h"
#include "game/commands/KVTooltipText.h"
#include "game/hud/KVHudPulse.h"
#include "game/scenes/KVEntityGameScene.h"
#include "game/session/KVGame.h"
#include "game/session/KVGameCamera.h"
#include "game/session/KVGameText.h"
#include "game/session/KVPlayerControls.h"
#include "game/session/KVSessionSound.h"
#include "game/world/KVCmdObject.h"
#include "game/present/KVWindowParams.h"
#include "rv3/app/RV3App.h"
#include "rv3/core/RV3Exception.h"
#include "rv3/core/RV3Language.h"
#include "rv3/entities/RV3EntityClassIds.h"
#include "rv3/entities/RV3EntityManager.h"
#include "rv3/gui/RV3EntityGUIButton.h"
#include "rv3/gui/RV3EntityGUISpriteGroup.h"
#include "rv3/gui/RV3GUIDialog.h"
#include "rv3/input/RV3CursorManager.h"
#include "rv3/input/RV3InputCallbackSpec.h"

namespace selectbar {

const int32_t kModule = static_cast<int32_t>(kLanguageKV);
constexpr int32_t kTextTooltip = 3624;     // %NUM%, %UNITS%, %COMMAND1% .. %COMMAND3%
constexpr int32_t kTextSelectKeys = 3633;  // %KEY1%, %KEY2%
constexpr int32_t kTextAssignKeys = 3634;
constexpr int32_t kTextJumpKeys = 3616;
constexpr uint32_t kTextLine = 3643;   // %DETAIL%
constexpr uint32_t kTextLines = 3644;  // %DETAILS%
constexpr uint32_t kTextMore = 1909;   // %NUM%
constexpr uint32_t kListedMembers = 8;

constexpr int32_t kSoundDefault = 0;  // "buttondefault"
constexpr float kDepth = 0.5f;
constexpr float kButton = 0.05f;
constexpr float kBarOffset = 0.1125f;
constexpr float kFadeCreated = 0.25f, kFadeFull = 0.8f, kFadeEmpty = 0.2f;
// The selection frame's and the digits' cells of the bar's atlas.
constexpr float kFrameU = 0.8125f, kFrameV = 0.3125f, kFrameWidth = 0.0625f, kFrameHeight = 0.03125f;
constexpr float kDigit = 0.0125f;
constexpr float kDigitTop = 0.0375f;
constexpr float kDigitWidth = 0.03125f, kDigitHeight = 0.015625f;
// Column and row in cells of 0.03125 by 0.015625, in the order of the groups. The digit of group 0
// starts at u = 13 x 0.03125 = 0.40625 and v = 20 x 0.015625 = 0.3125.
constexpr int kDigitCells[KVSelectBar::kGroupCount][2] = {{13, 20}, {14, 20}, {15, 20}, {12, 21}, {13, 21},
                                                          {14, 21}, {15, 21}, {12, 22}, {13, 22}, {14, 22}};
// The 8-column, 16-row portrait atlas.
constexpr uint32_t kPortraitColumns = 8;
constexpr float kPortraitWidth = 0.125f, kPortraitHeight = 0.0625f;
// Shown for a group whose members have different portraits.
constexpr uint32_t kMixedPortrait = 1;

// What raises a member's alert: attacked within that many days, or its first store at most that full.
constexpr float kBrigadeAttackDays = 0.05f;
constexpr float kCityAttackDays = 0.5f;
constexpr float kFortAttackDays = 0.1f;
constexpr float kLowSupplies = 0.45f;

// The game's text with every key replaced by the value.
std::wstring Replaced(uint32_t index, const std::wstring& key, const std::wstring& value) {
    std::wstring text = KVGameText(index);
    ReplaceAll(text, key, value);
    return text;
}

// Input names count from 1, groups from 0: group 0 gives "Select1", group 9 with "Jump" gives
// "Select10Jump". RegisterKeys and GetTooltip both build names here, so the tooltip shows the keys
// that are really bound.
std::wstring Key(uint32_t group, const wchar_t* suffix) { return L"Select" + std::to_wstring(group + 1) + suffix; }

bool IsDummyBrigade(const KVCmdObject& object) {
    const auto* brigade = dynamic_cast<const KVBrigade*>(&object);
    return brigade && brigade->IsDummy();
}

// The limit itself counts as low.
bool LowOnSupplies(const KVCmdObject& object) { return object.GetSupplies() <= kLowSupplies; }

// Whether the member needs attention; the first of its kinds that has a rule decides.
bool NeedsAttention(KVCmdObject& object) {
    // This branch returns on every path, so a brigade is never tried as a city or fort. Combat is
    // tested before the container, so an attacked brigade raises the alert even inside a host.
    if (object.IsKindOf(KVWorldObject::kTypeBrigade)) {
        const auto* brigade = dynamic_cast<const KVBrigade*>(&object);
        if (object.IsInCombat(kBrigadeAttackDays)) return true;
        if (brigade &&
            (brigade->GetCombatTimer(1) < kBrigadeAttackDays || brigade->GetCombatTimer(2) < kBrigadeAttackDays))
            return true;
        // Inside a container the brigade eats from its host's stores.
        if (object.GetContainer().IsValid() || !brigade || !brigade->ConsumesSupplies()) return false;
        return LowOnSupplies(object);
    }
    if (object.IsKindOf(KVWorldObject::kTypeCity)) return object.IsInCombat(kCityAttackDays) || LowOnSupplies(object);
    if (object.IsKindOf(KVWorldObject::kTypeFort)) return object.IsInCombat(kFortAttackDays) || LowOnSupplies(object);
    return false;
}

// The groups as the bar reads them; it changes them only through the game's operations.
const KVGame::SelectGroup& GroupOf(const KVGame& game, uint32_t slot) { return game.GetSelectGroup(slot); }

}  // namespace selectbar

KVSelectBar::KVSelectBar(KVEntityGameScene* scene) : scene(scene) {}

KVSelectBar::~KVSelectBar() = default;

const KVGame* KVSelectBar::Game() const { return scene ? scene->GetSession() : nullptr; }

KVPlayerControls* KVSelectBar::Controls() const { return scene ? scene->Controls() : nullptr; }

// Widths are counted in scene heights. Ten buttons of 0.05 take 0.5, so the row ends 0.1125 left
// of the middle: 1600 x 900 gives an aspect of 1.778 and a left edge of 0.889 - 0.1125 - 0.5 =
// 0.276. A height of 0 gives an aspect of 0 instead of a division by zero.
float KVSelectBar::LeftEdge() const {
    const float height = scene->GetSize().y;
    const float aspect = height > 0.0f ? scene->GetSize().x / height : 0.0f;
    return 0.5f * aspect - selectbar::kBarOffset - 0.5f;
}

// The session and its sound designer may both be absent; the click is then silent.
void KVSelectBar::PlayClick() const {
    const KVGame* game = Game();
    if (KVSessionSound* sounds = game ? game->GetSoundDesigner() : nullptr)
        sounds->PlayGUISound(selectbar::kSoundDefault);
}

// ---- Init and layout ----------------------------------------------------------------------------

void KVSelectBar::Init() {
    RV3EntityGUIWindow* items = scene ? scene->FindChild("Items", kRV3ClassUNKN, false) : nullptr;
    iconGroup =
        items ? dynamic_cast<RV3EntityGUISpriteGroup*>(items->FindChild("SelectIcons", kRV3ClassGSPG, false)) : nullptr;
    // A missing scene or "Items" window also ends here, so *items below is never a null
    // dereference.
    if (!iconGroup) RV3_THROW(RV3Exception, std::string("Select icons sprite group is missing."), "KVSelectBar");
    const KVGame*     game = Game();
    KVPlayerControls* controls = Controls();
    for (uint32_t group = 0; group < kGroupCount; ++group) {
        // Starts the group without an alert and keeps its stored selection mark; UpdateGroup later
        // works out both anew.
        if (game) controls->MarkSelectGroup(group, false, selectbar::GroupOf(*game, group).allSelected);
        // The button comes before RegisterKeys, which ties two of the group's inputs to it.
        MakeButton(*items, group);
        RegisterKeys(group);
    }
    Layout();
}

void KVSelectBar::MakeButton(RV3EntityGUIWindow& items, uint32_t group) {
    // When the type or the entity cannot be had, the slot stays without a button. The group still
    // answers to its Select keys, and Layout, Think and FindGroupUnderCursor pass over the gap.
    RV3App* app = scene->GetApp();
    auto* entities = app ? dynamic_cast<RV3EntityManager*>(app->GetEntityManager()) : nullptr;
    if (!entities || !entities->FindEntityType("guibutton", "brigadeselportrait", kRV3ClassGBTN)) return;
    std::unique_ptr<RV3EntityBase> made = entities->CreateEntity("guibutton", "brigadeselportrait", kRV3ClassGBTN);
    auto* button = dynamic_cast<RV3EntityGUIButton*>(made.get());
    if (!button) return;
    // button keeps the address while ownership moves to the pointer given to AddChild below.
    made.release();
    button->SetAlpha(selectbar::kFadeCreated);
    button->SetVisible(true);
    button->SetClickCallback(
        [this, group](const RV3EntityGUIButton&) { Select(static_cast<int32_t>(group), false, false); });
    // An empty cell until UpdateGroup first works out the portrait.
    SetWindowVector(button, "PortraitSlot", 0.0f, 0.0f, 0.0f, 0.0f);
    items.AddChild(std::unique_ptr<RV3EntityGUIWindow>(button), "SelPortrait", selectbar::kDepth);
    buttons[group] = button;
}

void KVSelectBar::RegisterKeys(uint32_t group) {
    RV3App* app = scene->GetApp();
    if (!app) return;
    const int32_t g = static_cast<int32_t>(group);
    struct Row {
        std::wstring name;
        RV3EntityGUIWindow* owner;
        bool windowPhase;
        std::function<void()> action;
    };
    RV3EntityGUIWindow* button = buttons[group];
    // The first four inputs belong to the scene and carry the group's number in their names. The
    // last two have the same names for every group and are told apart by the button that owns
    // them.
    const Row rows[] = {
        {selectbar::Key(group, L""), scene, false, [this, g] { Select(g, false, false); }},
        {selectbar::Key(group, L"Toggle"), scene, false, [this, g] { Select(g, true, false); }},
        {selectbar::Key(group, L"Jump"), scene, false, [this, g] { Select(g, false, true); }},
        {selectbar::Key(group, L"Set"), scene, false, [this, g] { AssignGroup(g); }},
        {L"QuickSelectJump", button, true, [this, g] { Select(g, false, true); }},
        {L"QuickSelectAssign", button, true, [this, g] { AssignGroup(g); }},
    };
    uint32_t slot = group * kBindingsPerGroup;
    for (const Row& row : rows) {
        // The slot advances before the owner test, so a missing button leaves its two handles
        // unused without shifting those of the other rows.
        RV3InputCallbackHandle& handle = registrations[slot++];
        // A button's own keys need the button: without one they would all land on the global layer.
        if (!row.owner) continue;
        RV3InputCallbackSpec spec(row.owner);
        spec.cursorDriven = row.windowPhase;
        // The action is copied into the handler because rows ends with this method, while the
        // registration lives on.
        spec.SetHandler2([action = row.action](const RV3InputCallbackBinding&, RV3InputCallbackSpec&) { action(); });
        handle.Register(&app->GetInputManager(), row.name, spec);
    }
}

void KVSelectBar::Layout() {
    if (!scene) return;
    // A slot without a button still takes its 0.05, which keeps the others in line with the frames
    // and digits that DrawIcons places by the same step.
    float x = LeftEdge();
    for (RV3EntityGUIButton* button : buttons) {
        if (button) button->SetRect(x, 0.0f, selectbar::kButton, selectbar::kButton);
        x += selectbar::kButton;
    }
    DrawIcons();
}

void KVSelectBar::DrawIcons() {
    const KVGame* game = Game();
    if (!iconGroup || !game) return;
    float x = LeftEdge();
    // All sprites are rebuilt from the game's records, so a change to one group redraws the whole
    // row.
    iconGroup->ClearSprites();
    const uint32_t selected = static_cast<uint32_t>(game->GetSelection().GetEntries().size());
    for (uint32_t group = 0; group < kGroupCount; ++group) {
        const KVGame::SelectGroup& record = selectbar::GroupOf(*game, group);
        if (record.allSelected) {
            // All members are selected here, so equal counts mean the selection is this group and
            // nothing else. A group of 3 within a selection of 5 gets a frame greyed to 0.75 at
            // half alpha.
            const bool exact = record.members.size() == selected;
            const float shade = exact ? 1.0f : 0.75f, alpha = exact ? 1.0f : 0.5f;
            iconGroup->AddSprite(x, 0.0f, selectbar::kButton, selectbar::kButton, selectbar::kFrameU,
                                 selectbar::kFrameV, selectbar::kFrameWidth, selectbar::kFrameHeight, 0.0f, shade,
                                 shade, shade, alpha);
        }
        x += selectbar::kButton;
        // x is already at the button's right edge. Going back 0.0125, with a top of 0.0375, puts
        // the digit into the bottom right corner, as 0.0375 + 0.0125 is the button's 0.05.
        iconGroup->AddSprite(x - selectbar::kDigit, selectbar::kDigitTop, selectbar::kDigit, selectbar::kDigit,
                             static_cast<float>(selectbar::kDigitCells[group][0]) * selectbar::kDigitWidth,
                             static_cast<float>(selectbar::kDigitCells[group][1]) * selectbar::kDigitHeight,
                             selectbar::kDigitWidth, selectbar::kDigitHeight, 0.0f, 1.0f, 1.0f, 1.0f, 1.0f);
    }
}

// ---- Keys and clicks ----------------------------------------------------------------------------

void KVSelectBar::Select(int32_t group, bool add, bool jump) {
    const KVGame* game = Game();
    if (!game || group < 0 || group >= static_cast<int32_t>(kGroupCount)) return;
    const KVGame::SelectGroup& record = selectbar::GroupOf(*game, static_cast<uint32_t>(group));
    // A group with members is selected, with add passed on. An empty one is filled from the
    // current selection instead, so the first press on a free number stores the selection there.
    if (!record.members.empty())
        Controls()->GetSelection().SetSelection(record.members, add, false);
    else
        AssignGroup(group);
    // The first valid member is the target, and the camera keeps its zoom and angle. A member may
    // have died since the group was last pruned, hence the test; with none valid the camera stays
    // where it is.
    if (jump)
        if (KVGameCamera* camera = game->GetCameraLogic())
            for (const KVGame::CmdObjectRef& member : record.members)
                if (member.IsValid()) {
                    camera->MoveTo(scene, member->GetPosition(), true, camera->GetZoom(), camera->GetAngle(), 1.0f);
                    break;
                }
    PlayClick();
}

void KVSelectBar::AssignGroup(int32_t group) {
    const KVGame* game = Game();
    if (!game || group < 0 || group >= static_cast<int32_t>(kGroupCount)) return;
    // The selection is handed on as it is, even when empty.
    const std::list<KVGame::CmdObjectRef>& selection = game->GetSelection().GetEntries();
    Controls()->AssignSelectGroup(static_cast<uint32_t>(group), selection);
    // Brings the portrait and the marks up to date now, without waiting for the group's turn in
    // Think.
    UpdateGroup(group);
    PlayClick();
}

// ---- The per-frame check ------------------------------------------------------------------------

void KVSelectBar::UpdateGroup(int32_t group) {
    const KVGame* game = Game();
    if (!game || group < 0 || group >= static_cast<int32_t>(kGroupCount)) return;
    KVPlayerControls& controls = *Controls();
    const auto        slot = static_cast<uint32_t>(group);
    // Has to come first: the loop below dereferences the members without a validity test.
    controls.PruneSelectGroup(slot, game->GetPlayerFactionIndex());
    const KVGame::SelectGroup& record = selectbar::GroupOf(*game, slot);
    bool alert = false;
    bool allSelected = true;
    // 0 also means that no portrait has been met yet.
    uint32_t portrait = 0;
    for (const KVGame::CmdObjectRef& ref : record.members) {
        KVCmdObject& member = *ref;
        allSelected = allSelected && member.IsSelected();
        // Dummy brigades have no say in the portrait but still count for the selection and the
        // alert. Portraits 5 and 5 give 5, while 5 and 9 give 1, and from then on the result stays
        // 1.
        if (!selectbar::IsDummyBrigade(member)) {
            const uint32_t own = member.GetPortraitIndex();
            if (portrait == 0)
                portrait = own;
            else if (own != portrait)
                portrait = selectbar::kMixedPortrait;
        }
        // One member in need is enough, so the others are not examined after it.
        if (!alert) alert = selectbar::NeedsAttention(member);
    }
    // The flag started as true, so without this an empty group would count as fully selected.
    allSelected = allSelected && !record.members.empty();
    // Compared before MarkSelectGroup, because record refers to the game's own group, whose mark
    // that call replaces. DrawIcons has to come after it, since it reads the new mark.
    const bool redraw = allSelected != record.allSelected;
    controls.MarkSelectGroup(slot, alert, allSelected);
    if (redraw) DrawIcons();
    // Portrait 13 is column 5, row 1 of the atlas: u = 5 x 0.125 = 0.625 and v = 1 x 0.0625.
    SetWindowVector(buttons[static_cast<uint32_t>(group)], "PortraitSlot",
                    static_cast<float>(portrait % selectbar::kPortraitColumns) * selectbar::kPortraitWidth,
                    static_cast<float>(portrait / selectbar::kPortraitColumns) * selectbar::kPortraitHeight,
                    selectbar::kPortraitWidth, selectbar::kPortraitHeight);
}

void KVSelectBar::Think() {
    const KVGame* game = Game();
    if (!game) return;
    const double clock = game->GetGameTime().GetRealClock();
    for (uint32_t group = 0; group < kGroupCount; ++group) {
        // Runs before the record is read below, so this group's button already shows the new state
        // in the same call.
        if (static_cast<int32_t>(group) == updateIndex) UpdateGroup(updateIndex);
        const KVGame::SelectGroup& record = selectbar::GroupOf(*game, group);
        RV3EntityGUIButton* button = buttons[group];
        if (!button) continue;
        // Replaces the 0.25 a button is created with.
        button->SetAlpha(record.members.empty() ? selectbar::kFadeEmpty : selectbar::kFadeFull);
        // White is the resting light. It is sent without an alert too, which clears the tint once
        // an alert has ended.
        float light[4] = {1.0f, 1.0f, 1.0f, 1.0f};
        if (record.alert) {
            // A pulse of 0 gives red 1 and the other two 0.375, a pulse of 1 gives 2 and 1.125, so
            // red stays the strongest.
            const float t = KVHudPulse(clock) + 0.5f;
            light[0] = t + 0.5f;
            light[1] = light[2] = 0.75f * t;
        }
        SetWindowVector(button, "AlertLight", light[0], light[1], light[2], light[3]);
    }
    // Wraps from the last group to the first. Without a session the method has already returned
    // and the index stays.
    updateIndex = (updateIndex + 1) % static_cast<int32_t>(kGroupCount);
}

// ---- Tooltip ------------------------------------------------------------------------------------

int32_t KVSelectBar::FindGroupUnderCursor() const {
    RV3App* app = scene ? scene->GetApp() : nullptr;
    if (!app) return -1;
    const RV3Vector clip = app->GetCursorManager().GetClipPosition();
    for (uint32_t group = 0; group < kGroupCount; ++group) {
        const RV3EntityGUIButton* button = buttons[group];
        // Hidden buttons do not count. The button takes the clip position as it is, so nothing is
        // converted to scene units here.
        if (button && button->IsVisible() && button->ContainsScreenPoint(clip)) return static_cast<int32_t>(group);
    }
    // GetTooltip accepts -1 as well and then leaves its text alone.
    return -1;
}

// Fills and returns the bar's own tooltip, so the next call overwrites what the caller was given.
// For a group out of range, or without a session or app, it comes back as the last call left it.
KVTooltipText& KVSelectBar::GetTooltip(int32_t group) {
    KVTooltipText& tip = tooltip;
    const KVGame* game = Game();
    RV3App* app = scene ? scene->GetApp() : nullptr;
    if (!game || !app || group < 0 || group >= static_cast<int32_t>(kGroupCount)) return tip;
    const uint32_t g = static_cast<uint32_t>(group);
    const RV3InputManager& input = app->GetInputManager();
    const auto keyText = [&input](const std::wstring& name) { return input.FormatBindingText(name, 0, false); };
    const auto keys = [&keyText](RV3MacroString& line, int32_t entry, const std::wstring& first,
                                 const std::wstring& second) {
        // The entry is set before its keys, because a switch of entry drops the arguments.
        line.SetStringRef(entry, selectbar::kModule);
        line.SetArgument(L"%KEY1%", keyText(first));
        line.SetArgument(L"%KEY2%", keyText(second));
    };

    tip.text.SetStringRef(selectbar::kTextTooltip, selectbar::kModule);
    // The tenth group shows as 0, since (9 + 1) % 10 = 0, although its input names say 10.
    tip.text.SetArgument(L"%NUM%", static_cast<int>((g + 1) % 10));
    const KVGame::SelectGroup& record = selectbar::GroupOf(*game, g);
    if (record.members.empty()) {
        tip.text.SetTextArgument(L"%UNITS%", -1, -1);
        keys(commandTexts[0], selectbar::kTextAssignKeys, L"QuickSelectAssign", selectbar::Key(g, L"Set"));
        // The lines outlive the call and may still hold the keys of the group shown before, so the
        // two that an empty group does not use are reset.
        commandTexts[1].SetStringRef(-1, -1);
        commandTexts[2].SetStringRef(-1, -1);
    } else {
        std::wstring lines;
        uint32_t listed = 0, more = 0;
        for (const KVGame::CmdObjectRef& member : record.members) {
            // UpdateGroup prunes a group only in its turn, so a dead member can still be listed
            // here. Skipped members do not enter the count of further ones either.
            if (!member.IsValid() || selectbar::IsDummyBrigade(*member)) continue;
            // With eleven members to list, eight names appear and a last line carries the number
            // 3.
            if (listed == selectbar::kListedMembers) {
                ++more;
                continue;
            }
            // Names are the player's or the map's: shown as written, never read as markup.
            lines += selectbar::Replaced(selectbar::kTextLine, L"%DETAIL%",
                                         RV3GUIDialog::EscapeMarkup(member->GetDisplayName()));
            ++listed;
        }
        if (more > 0)
            lines += selectbar::Replaced(selectbar::kTextLine, L"%DETAIL%",
                                         selectbar::Replaced(selectbar::kTextMore, L"%NUM%", std::to_wstring(more)));
        tip.text.SetArgument(L"%UNITS%",
                             selectbar::Replaced(selectbar::kTextLines, L"%DETAILS%", lines));
        keys(commandTexts[0], selectbar::kTextSelectKeys, L"GUI", selectbar::Key(g, L""));
        keys(commandTexts[1], selectbar::kTextAssignKeys, L"QuickSelectAssign", selectbar::Key(g, L"Set"));
        keys(commandTexts[2], selectbar::kTextJumpKeys, L"QuickSelectJump", selectbar::Key(g, L"Jump"));
    }
    // Comes after both branches, when each line has been either filled or reset for this group.
    tip.text.SetMacroArgument(L"%COMMAND1%", commandTexts[0]);
    tip.text.SetMacroArgument(L"%COMMAND2%", commandTexts[1]);
    tip.text.SetMacroArgument(L"%COMMAND3%", commandTexts[2]);
    tip.subject = 0;
    tip.layoutFlag = true;
    return tip;
}
