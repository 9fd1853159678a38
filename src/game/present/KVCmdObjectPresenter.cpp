// The selection panel as every commandable object fills it: the large
// portrait and the title line, the grid of small portraits and the entry rows,
// and the buff icons around a portrait. Positions are in the interface's
// screen units.

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <string>

#include "game/factions/KVEntityFaction.h"
#include "game/world/KVEntityBuff.h"
#include "game/world/KVEntityBuffType.h"
#include "game/present/KVCmdObjectPresenter.h"
#include "game/world/KVCmdObject.h"
#include "game/world/KVPanelTexts.h"
#include "game/world/KVSelectionPanel.h"
#include "game/world/KVSelectionRefresh.h"
#include "game/world/KVWorldContext.h"
#include "game/world/KVWorldFactions.h"
#include "game/world/KVWorldSelection.h"
#include "rv3/app/RV3App.h"
#include "rv3/core/RV3Language.h"
#include "rv3/entities/RV3EntityClassIds.h"
#include "rv3/gui/RV3EntityGUIElement.h"
#include "rv3/gui/RV3EntityGUISpriteGroup.h"
#include "rv3/gui/RV3EntityGUIWindow.h"
#include "rv3/gui/text/RV3EntityGUIPageLayout.h"
#include "rv3/types/RV3MacroString.h"

namespace {

// Turns one commandable object into panel contents, working from its refresh mask and the side
// panel mode. FillPortraitSlot sets the large portrait and, on a full refresh, the title from
// BuildTitleText with the buff icons after it. FillPortraitIcons lays a scrolled grid over the
// panel's fixed portrait slots and draws buffs, bars and the selection frame into a shared sprite
// group. These two clear their group, add sprites and then update its vertex buffer;
// FillPortraitBars and FillBuffSprites just add, so their caller must do the clearing and
// updating.
const auto kPanelModule = static_cast<int32_t>(kLanguageKV);

// Texts of the title line.
constexpr int32_t kTitleText = 3607;
constexpr int32_t kTitleCapturedByNeutral = 3595;
constexpr int32_t kTitleHeldByAlly = 3582;
constexpr int32_t kTitleLoyalToPlayer = 3611;
constexpr int32_t kTitleCaptured = 3596;
constexpr int32_t kMixedSelectionTitle = 5112;
constexpr uint32_t kFactionNameField = 2;
constexpr uint32_t kFactionSecondNameField = 425;
// A world-object flag ("setobjectflags"): the city does not rebel against its captor.
constexpr uint32_t kCityDontRebelFlag = 0x08;

// Brigade panel modes the brigade's side panel records.
constexpr int32_t kPanelOneBrigade = 0;
// In this mode a brigade's title names no single brigade, its title icons are left out, and its
// large portrait is cell 1 instead of its own.
constexpr int32_t kPanelMixedSelection = 1;

// The fixed parts of the panel's width.
constexpr float kPanelLeft = 0.41093746f;
constexpr float kRightPanel = 0.196875f;
constexpr float kFrameGap = 0.00625f;
constexpr float kStatColumn = 0.140625f + 0.014062501f;
constexpr float kBrigadeStatGap = 0.014062501f;

// Portrait atlas of 8 by 16 cells; icon atlas of 16 by 16; bar atlas of 32 by 64.
constexpr float kCellInset = 0.001953125f;
// An atlas cell of 0.0625 less the inset of 0.001953125 on both sides, so that sampling does not
// touch the neighbouring cell.
constexpr float kIconCellSize = 0.05859375f;
// Serves two measures that happen to be equal: the step between portraits on the screen and the
// step between cells in the 16 by 16 icon atlas. Changing it for the layout would also shift the
// texture coordinates in FillPortraitBars.
constexpr float kIconPitch = 0.0625f;
constexpr float kIconSize = 0.05f;
constexpr float kGridInset = 0.0125f;

constexpr float kWhiteColour[4] = {1.0f, 1.0f, 1.0f, 1.0f};

RV3Language& PanelTexts() { return GetLanguage(kLanguageKV); }

void AddWhiteSprite(RV3EntityGUISpriteGroup& group, float x, float y, float w, float h, float u, float v, float tw,
                    float th) {
    group.AddSprite(x, y, w, h, u, v, tw, th, 0.0f, kWhiteColour[0], kWhiteColour[1], kWhiteColour[2], kWhiteColour[3]);
}

// Writes a shader parameter of one window. A window that is not a GUI element is passed over
// silently.
void SetWindowVector(RV3EntityGUIWindow& window, const char* name, const std::array<float, 4>& value) {
    if (auto* element = dynamic_cast<RV3EntityGUIElement*>(&window))
        SetShaderVectorParam(name, value.data(), element->GetExtraShaderParams());
}

// Left, top, width and height of a portrait cell, counted row by row. Cell 10 is column 2 of row
// 1, which gives {0.25, 0.0625, 0.125, 0.0625}.
std::array<float, 4> PortraitRect(uint32_t cell) {
    return {static_cast<float>(cell % 8) * 0.125f, static_cast<float>(cell / 8) * 0.0625f, 0.125f, 0.0625f};
}

// The two name forms of a faction are texts keyed by its type's name.
void SetFactionName(RV3MacroString& text, const wchar_t* argument, const KVEntityFaction* faction, uint32_t field) {
    // A missing faction, or a type name the language table does not hold, gives an empty argument,
    // so the title still expands without a name.
    uint32_t owner = 0;
    if (!faction || !PanelTexts().TryGetIndex(faction->GetTypeName(), owner)) {
        text.SetArgument(argument, L"");
        return;
    }
    text.SetTextArgument(argument, static_cast<int32_t>(PanelTexts().GetPairIndex(owner, field)), kPanelModule);
}

// An object outside a world is treated as a single brigade's panel, so callers need no world check
// of their own.
int32_t SidePanelMode(const KVCmdObject& object) {
    const KVWorldContext* world = object.GetWorld();
    return world ? world->Selection().GetSidePanelMode() : kPanelOneBrigade;
}

bool DebugFlag(const KVCmdObject& object) { return object.GetApp() && object.GetApp()->GetDebug() != 0; }

RV3EntityGUIWindow* FindItems(const KVSelectionPanel& panel) {
    return panel.sceneWindow ? panel.sceneWindow->FindChild("Items", kRV3ClassUNKN, false) : nullptr;
}

// Gives null when there is no item container, no child of that name, or a child of another class,
// so callers test one pointer for all three.
template <class T>
T* FindItem(RV3EntityGUIWindow* items, const char* name) {
    return items ? dynamic_cast<T*>(items->FindChild(name, kRV3ClassUNKN, false)) : nullptr;
}

// Lays a page out at once when it asks for it.
void LayOutNow(RV3EntityGUIWindow& window) { window.Think(0.0f); }

const KVEntityBuffType::Rect& IconRect(const KVEntityBuffType& type) {
    return type.UsesSecondRect() ? type.GetTextureRect2() : type.GetTextureRect();
}

}  // namespace

// Picks the title's text and fills its arguments. The cases are tested from most to least special
// and the first match returns: mixed selection, debug, piles and ruins, uncaptured objects and
// brigades, a captor with index 0, and then the other captors. Moving a case up changes the titles
// of objects that match more than one.
void KVCmdObject::BuildTitleText(RV3MacroString& title) const {
    const bool brigade = IsKindOf(kTypeBrigade);
    const std::optional<float> builtStage = GetBuiltStage();
    const std::wstring name = GetDisplayName();
    if (brigade && SidePanelMode(*this) == kPanelMixedSelection) {
        title.SetStringRef(kTitleText, kPanelModule);
        title.SetTextArgument(L"%TITLE%", kMixedSelectionTitle, kPanelModule);
        SetFactionName(title, L"%FACTION%", GetFaction(), kFactionNameField);
        return;
    }
    if (DebugFlag(*this)) {
        title.SetStringRef(kTitleText, kPanelModule);
        title.SetArgument(L"%TITLE%", name);
        // In debug mode the entity's ID takes the faction's place in the line.
        title.SetArgument(L"%FACTION%", std::to_wstring(GetID()));
        return;
    }
    // A building counts here just when it reports a stage and that stage is exactly 0; one that
    // reports none falls through to the ordinary titles.
    if (IsKindOf(kTypeCargoPile) || (IsKindOf(kTypeBuilding) && builtStage && *builtStage == 0.0f)) {
        title.SetStringRef(kTitleText, kPanelModule);
        title.SetArgument(L"%TITLE%", name);
        title.SetArgument(L"%FACTION%", L"");
        return;
    }
    // Brigades stop here whatever their captor index, so the captured forms below are for other
    // kinds of object.
    if (GetCaptorFaction() == -1 || brigade) {
        title.SetStringRef(kTitleText, kPanelModule);
        title.SetArgument(L"%TITLE%", name);
        SetFactionName(title, L"%FACTION%", GetFaction(), kFactionNameField);
        return;
    }
    if (GetCaptorFaction() == 0) {
        title.SetStringRef(kTitleCapturedByNeutral, kPanelModule);
        title.SetArgument(L"%TITLE%", name);
        SetFactionName(title, L"%CAPTORFACTION%", GetOwnFaction(), kFactionNameField);
        return;
    }
    // Being held by an ally wins over the loyalty text, which needs both the flag and the player's
    // faction as current holder. Otherwise the plain captured text stands.
    int32_t text = kTitleCaptured;
    const KVWorldContext* world = GetWorld();
    if (IsHeldByAlly())
        text = kTitleHeldByAlly;
    else if ((GetFlags() & kCityDontRebelFlag) && world && GetFactionIndex() == world->Factions().GetPlayerFactionIndex())
        text = kTitleLoyalToPlayer;
    title.SetStringRef(text, kPanelModule);
    title.SetArgument(L"%TITLE%", name);
    // The present holder fills the captor argument and the object's own faction the other, each
    // with a different name form, because the sentence mentions both.
    SetFactionName(title, L"%CAPTORFACTION%", GetFaction(), kFactionNameField);
    SetFactionName(title, L"%FACTION%", GetOwnFaction(), kFactionSecondNameField);
}

void KVCmdObjectPresenter::FillPortraitSlot(KVCmdObject& object, KVSelectionPanel& panel) {
    RV3EntityGUIWindow* items = FindItems(panel);
    const float sceneWidth = panel.sceneWindow ? panel.sceneWindow->GetSize().x : 0.0f;
    const int32_t panelMode = SidePanelMode(object);
    const bool brigade = object.IsKindOf(KVWorldObject::kTypeBrigade);
    // The title gets what the fixed parts leave over. In a scene 1.5 wide that is about 0.886, and
    // a city, fort or farm gives up a further 0.155 for its column of figures, leaving about
    // 0.731.
    float titleWidth = sceneWidth - kRightPanel - kFrameGap - kPanelLeft;
    if (object.IsKindOf(KVWorldObject::kTypeCity) || object.IsKindOf(KVWorldObject::kTypeFort) ||
        object.IsKindOf(KVWorldObject::kTypeFarm))
        titleWidth -= kStatColumn;
    if (brigade && panelMode != kPanelMixedSelection) titleWidth -= kBrigadeStatGap;

    if (RV3EntityGUIWindow* portrait = panel.largePortrait) {
        portrait->SetVisible(true);
        portrait->SetDisabled(true);
        const uint32_t cell = brigade && panelMode != kPanelOneBrigade ? 1u : object.GetPortraitIndex();
        SetWindowVector(*portrait, "PortraitSlot", PortraitRect(cell));
        SetWindowVector(*portrait, "PortraitDisable", {0.0f, 0.0f, 0.0f, 0.0f});
        SetWindowVector(*portrait, "PortraitFade", {-1.0f, 0.0f, 1.0f, 2.0f});
    }

    // The portrait above is refreshed on every call, but the title and its icons are rebuilt on a
    // full refresh alone.
    if (SelectionRefreshMask(object) != KVSelectionRefresh::kRefreshAll) return;
    auto* title = FindItem<RV3EntityGUIPageLayout>(items, "DetailsTitle");
    auto* icons = FindItem<RV3EntityGUISpriteGroup>(items, "GUITitleIcons");
    if (!title || !icons) return;
    title->SetVisible(panel.IsShown());
    title->SetRect(kPanelLeft, 0.8140625f, titleWidth, 0.05f);

    RV3MacroString& text = object.PanelTexts().title;
    object.BuildTitleText(text);
    // The cache holds the unexpanded macro, so an unchanged title costs a comparison and skips the
    // expansion and the text change.
    if (!text.Equals(panel.titleCache)) {
        title->SetText(text.Expand());
        panel.titleCache.Assign(text);
    }
    // The icons below are placed from the rectangle of an anchor within the title, so the page has
    // to be laid out before that rectangle is read.
    LayOutNow(*title);

    icons->SetVisible(panel.IsShown());
    icons->SetDisabled(false);
    icons->ClearSprites();
    panel.titleIcons.clear();
    if (!(brigade && panelMode == kPanelMixedSelection)) {
        const RV3VRect link = title->GetAnchorRect(L"dummylink");
        const float size = link.bottom - link.top;
        float x = link.right + 0.00625f;
        for (const auto& [buffType, buff] : object.GetBuffs()) {
            const KVEntityBuffType* type = buff ? buff->GetBuffType() : nullptr;
            if (!type || !type->ShowsTitle()) continue;
            const KVEntityBuffType::Rect& rect = IconRect(*type);
            AddWhiteSprite(*icons, x, link.top, size, size, rect.left, rect.top, rect.right - rect.left,
                           rect.bottom - rect.top);
            // Keeps the drawn rectangle with the buff type as left, top, right and bottom. It has
            // to match the sprite above, and the list is cleared together with the sprites.
            panel.titleIcons.push_back({type->GetBuffType(), {x, link.top, x + size, link.top + size}});
            x += 1.2f * size;
        }
    }
    icons->UpdateVertexBuffer();
}

// Shows a window of the listed objects that starts at the scrolled row. Mode 1 dims objects that
// are not directly inside the panel's object. Without the sprite group or the portrait refresh
// bit, nothing is touched, the slots included.
void KVCmdObject::FillPortraitIcons(KVSelectionPanel& panel, const float position[2], float width, int32_t rows,
                                    const std::list<Ref>& objects, int32_t mode) {
    auto* group = FindItem<RV3EntityGUISpriteGroup>(FindItems(panel), "GUIPortraitIcons");
    if (!group || !(SelectionRefreshMask(*this) & KVSelectionRefresh::kRefreshPortraits)) return;
    group->SetVisible(panel.IsShown());
    group->SetDisabled(true);
    group->ClearSprites();

    // Filtering comes first so that counts, rows and scrolling ignore unlisted objects. The
    // pointers lead into the caller's list, which must stay unchanged until the slots are filled.
    std::vector<const Ref*> listed;
    for (const Ref& object : objects)
        if (IsPortraitListed(object)) listed.push_back(&object);
    const auto n = static_cast<int32_t>(listed.size());

    const float inner = width - kGridInset;
    // A panel narrower than 0.1125 would have no column at all, and every
    // division by the column count below would divide by zero.
    const int32_t columns = std::max(1, static_cast<int32_t>(std::floor((inner - 0.025f) * 16.0f)));
    // The scroll position splits into whole rows skipped and a fraction that shifts the grid up.
    // At 1.5 with one row of 7 columns, the start is entry 7, the grid moves up by 0.03125, and 14
    // slots are in use because two rows are partly in view.
    const float scrollRows = std::floor(panel.portraitScroll);
    const float frac = panel.portraitScroll - scrollRows;
    const int32_t visible = columns * (frac > 0.0f ? rows + 1 : rows);
    const int32_t limit = std::min(static_cast<int32_t>(panel.portraitSlots.size()), visible);
    const int32_t start = static_cast<int32_t>(scrollRows) * columns;
    panel.portraitScrollTarget = std::min(panel.portraitScrollTarget, static_cast<float>(n / columns));

    // Centres a row by the number of icons it will hold. With an inner width of 0.4875, a full row
    // of 7 starts 0.025 after the inset and a last row of 3 starts 0.15 after it.
    auto rowStartX = [&](int32_t remaining) {
        return position[0] + kGridInset +
               (inner - static_cast<float>(std::min(remaining, columns)) * kIconPitch) * 0.5f;
    };
    float x = rowStartX(n - start);
    float y = position[1] - frac * kIconPitch;
    const float height = static_cast<float>(rows - 1) * 0.0125f + static_cast<float>(rows) * kIconSize;

    // The list may have shrunk since the panel was scrolled, so the start is held within 0 to n
    // before it becomes an unsigned index.
    size_t next = static_cast<size_t>(std::clamp(start, 0, n));
    int32_t column = 0;
    for (int32_t k = 0; k < static_cast<int32_t>(panel.portraitSlots.size()); ++k) {
        KVSelectionPanel::PortraitSlot& slot = panel.portraitSlots[static_cast<size_t>(k)];
        slot.rollover.reset();
        if (k >= std::min(n, limit)) {
            if (slot.window) slot.window->SetVisible(false);
            slot.object = Ref();
            continue;
        }
        const float xi = x + static_cast<float>(column) * kIconPitch;
        // The slot test above compares with the whole count, not with what is left after the
        // start. With 9 entries, 7 columns and a start of 7, slots 0 and 1 get entries 7 and 8,
        // and slots 2 to 6 get null here and are hidden below.
        const Ref* object = next < listed.size() ? listed[next] : nullptr;
        if (slot.window) {
            slot.window->SetRect(xi, y, kIconSize, kIconSize);
            slot.window->SetVisible(true);
            slot.window->SetDisabled(false);
        }
        if (object && object->IsValid()) {
            slot.object = *object;
            KVCmdObject& shown = **object;
            const Ref& container = shown.GetContainer();
            // An object with no valid container, or with a container other than the panel's
            // object, is dimmed in mode 1. Its bars are then asked for with mode 4 instead.
            const bool dimmed =
                mode == 1 && (!container.IsValid() || container->GetID() != panel.panelObjectId);
            if (slot.window) {
                SetWindowVector(*slot.window, "PortraitSlot", PortraitRect(shown.GetPortraitIndex()));
                SetWindowVector(*slot.window, "PortraitDisable", {dimmed ? 1.0f : 0.0f, 0.0f, 0.0f, 0.0f});
                // Four heights: the fade's outer top, the grid's top, the grid's bottom and the
                // outer bottom. One row at 0.925 gives 0.9125, 0.925, 0.975 and 0.9875, so a
                // shifted portrait can fade at the edges.
                SetWindowVector(*slot.window, "PortraitFade",
                                {position[1] - 0.0125f, position[1], position[1] + height,
                                 position[1] + height + 0.0125f});
            }
            // Buffs, bars and the selection frame are sprites of the group and get no fade
            // heights, so they are drawn just when the grid rests on a whole row.
            if (frac == 0.0f) {
                shown.FillBuffSprites(*group, xi, y);
                std::array<int32_t, 3> cells{-1, -1, -1};
                std::array<float, 3> values{};
                const int32_t bars = shown.GetPortraitBars(cells, values, dimmed ? 4 : mode);
                if (shown.IsSelected())
                    AddWhiteSprite(*group, xi - 0.009375f, y - 0.009375f, 0.06875f, 0.06875f, 0.814453125f,
                                   0.3134765625f, 0.05859375f, 0.029296875f);
                if (bars > 0) {
                    AddWhiteSprite(*group, xi, y + kIconSize, kIconSize, 0.009375f, 0.595703125f, 0.3447265625f,
                                   0.02734375f, 0.013671875f);
                    // The bars share one height of 0.00625, so two bars are 0.003125 high each.
                    // The loop stops at three, the size of the arrays.
                    const float barHeight = 0.00625f / static_cast<float>(bars);
                    for (int32_t i = 0; i < bars && i < 3; ++i) {
                        const float value = values[static_cast<size_t>(i)];
                        if (value <= 0.0f) continue;
                        const int32_t cell = cells[static_cast<size_t>(i)];
                        AddWhiteSprite(*group, xi + 0.0015625f,
                                       y + kIconSize + 0.0015625f + static_cast<float>(i) * barHeight,
                                       value * 0.046875f, barHeight,
                                       static_cast<float>(cell % 32) * 0.03125f + kCellInset,
                                       static_cast<float>(cell / 32) * 0.015625f + 0.0009765625f, 0.02734375f,
                                       0.013671875f);
                    }
                }
            }
        } else {
            slot.object = Ref();
            if (slot.window) slot.window->SetVisible(false);
        }
        if (slot.window) slot.window->Think(0.0f);
        ++next;
        // The next row is centred by what is still to come: with 9 entries, 7 columns and no
        // scrolling, the row after slot 6 is centred for 2 icons.
        if (++column == columns) {
            column = 0;
            y += kIconPitch;
            x = rowStartX(n - (k + start + 1));
        }
    }
    group->UpdateVertexBuffer();

    const float buttonX = width + kPanelLeft - 0.025f;
    const bool scrollable = panel.IsShown() && n >= columns;
    // Rounds up to whole rows and takes the index of the last one: 15 entries in 7 columns fill
    // three rows, so this is 2 and the down button is disabled once the target reaches it.
    const int32_t lastRow = (n + columns - 1) / columns - 1;
    if (RV3EntityGUIWindow* up = panel.scrollUpButton) {
        up->SetPos(buttonX, position[1]);
        up->SetVisible(scrollable);
        up->SetDisabled(panel.portraitScrollTarget <= 0.0f);
    }
    if (RV3EntityGUIWindow* down = panel.scrollDownButton) {
        down->SetPos(buttonX, position[1] + height - 0.025f);
        down->SetVisible(scrollable);
        down->SetDisabled(panel.portraitScrollTarget >= static_cast<float>(lastRow));
    }
}

// Fills the first count text rows with an entry's text, icon, gauge and stars, and hides the
// others. The rectangles are shared through KVSelectionPanel, so unused ones are reset as well and
// keep no place from an earlier object.
void KVCmdObject::FillPortraitBars(KVSelectionPanel& panel, RV3EntityGUISpriteGroup& group, uint32_t count,
                                   float width) {
    constexpr float kRowPitch = 0.15625f;
    constexpr float kRowLeft = 0.41718745f;
    const int32_t perLine = GetPortraitCount();
    float x = (width - static_cast<float>(perLine) * kRowPitch) * 0.5f + kRowLeft;
    float y = 0.85625f;
    auto& rects = KVSelectionPanel::RowRects();
    for (int32_t i = 0; i < static_cast<int32_t>(KVSelectionPanel::kRowCount); ++i) {
        const auto row = static_cast<size_t>(i);
        if (RV3EntityGUIPageLayout* window = panel.unitTexts[row]) {
            if (static_cast<uint32_t>(i) < count) {
                window->SetVisible(true);
                window->SetRect(x + 0.03125f, y - 0.00625f, 0.11875f, 0.03125f);
                rects[row] = {x, y - 0.00625f, x + 0.15f, y - 0.00625f + 0.03125f};
                const int32_t entry = GetPanelEntry(i);
                const RV3MacroString* text = GetStatText(entry, i);
                // The text is set again just when its macro differs from the one last shown in
                // this row. The layout test below is separate, since a row can need laying out
                // with its text unchanged.
                if (text && !text->Equals(panel.unitTextMacros[row])) {
                    window->SetText(text->Expand());
                    panel.unitTextMacros[row].Assign(*text);
                }
                if (window->IsLayoutDirty()) LayOutNow(*window);
                const int32_t icon = GetStatIcon(entry);
                int32_t barCell = -1;
                // GetStatGauge also sets the bar's atlas cell. The cap at 1 keeps the bar within
                // 0.10625; a gauge of 0.5 draws 0.053125.
                const float gauge = std::min(GetStatGauge(entry, barCell), 1.0f);
                if (icon != -1)
                    AddWhiteSprite(group, x, y, 0.025f, 0.025f,
                                   static_cast<float>(icon % 16) * kIconPitch + kCellInset,
                                   static_cast<float>(icon / 16) * kIconPitch + kCellInset, kIconCellSize,
                                   kIconCellSize);
                if (gauge > 0.0f)
                    AddWhiteSprite(group, x + 0.03125f, y + 0.025f - 0.003125f, gauge * 0.10625f, 0.003125f,
                                   static_cast<float>(barCell % 16) * kIconPitch + kCellInset,
                                   static_cast<float>(barCell / 16) * kIconPitch + kCellInset, kIconCellSize,
                                   kIconCellSize);
                FillSkillStars(entry, group, x, y);
            } else {
                window->SetVisible(false);
                rects[row] = {};
            }
        }
        x += kRowPitch;
        // Starts the second line, centred by the rows that remain: with 4 to a line and a count of
        // 6, the 2 left over are centred. The test matches once, so any further rows stay on that
        // second line.
        if (i + 1 == perLine) {
            y += 0.03125f;
            x = (width - static_cast<float>(static_cast<int32_t>(count) - i - 1) * kRowPitch) * 0.5f + kRowLeft;
        }
    }
}

// Adds the small buff icons around one portrait whose top left corner is x, y. The offsets suit a
// portrait 0.05 wide: the right column ends at 0.0375 + 0.01875 = 0.05625, which overhangs by the
// same 0.00625 as the left column.
void KVCmdObjectPresenter::FillBuffSprites(const KVCmdObject& object, RV3EntityGUISpriteGroup& group, float x,
                                           float y) {
    // The eight squares around a portrait, by the type's "portraitpos".
    static constexpr std::array<std::array<float, 2>, 8> kOffsets = {{{-0.00625f, -0.00625f},
                                                                      {0.015625f, -0.00625f},
                                                                      {0.0375f, -0.00625f},
                                                                      {-0.00625f, 0.015625f},
                                                                      {0.0375f, 0.015625f},
                                                                      {-0.00625f, 0.0375f},
                                                                      {0.015625f, 0.0375f},
                                                                      {0.0375f, 0.0375f}}};
    constexpr float kIconSize = 0.01875f;
    for (const auto& [buffType, buff] : object.GetBuffs()) {
        const KVEntityBuffType* type = buff ? buff->GetBuffType() : nullptr;
        if (!type || !type->ShowsPortrait()) continue;
        // The cast turns a negative position into a very large number, so the single range test
        // below rejects both ends.
        const auto position = static_cast<uint32_t>(type->GetPortraitPos());
        if (position >= kOffsets.size()) continue;
        // Buffs in any state other than Init or Active get no icon here, though the title line
        // does not look at the state.
        const KVEntityBuff::State state = buff->GetState();
        if (state != KVEntityBuff::State::Init && state != KVEntityBuff::State::Active) continue;
        const KVEntityBuffType::Rect& rect = type->UsesSecondRect() ? type->GetTextureRect2() : type->GetTextureRect();
        group.AddSprite(x + kOffsets[position][0], y + kOffsets[position][1], kIconSize, kIconSize, rect.left,
                        rect.top, rect.right - rect.left, rect.bottom - rect.top, 0.0f, 1.0f, 1.0f, 1.0f, 1.0f);
    }
}
