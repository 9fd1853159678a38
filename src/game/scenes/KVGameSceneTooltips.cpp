// The one tooltip of the game scene: its sources in order, its text and its
// place, and the placement of the world objects' rollover windows.

#include <algorithm>
#include <cmath>
#include <optional>

#include "game/KVLanguageModule.h"
#include "game/brigades/KVBrigade.h"
#include "game/commands/KVEntityCommand.h"
#include "game/commands/KVEntityCommandType.h"
#include "game/commands/KVTooltipText.h"
#include "game/hud/KVCommandSlot.h"
#include "game/hud/KVContextWheel.h"
#include "game/hud/KVResourceBar.h"
#include "game/hud/KVSelectBar.h"
#include "rv3/gui/RV3EntityGUIButton.h"
#include "game/scenes/KVEntityGameScene.h"
#include "game/session/KVGame.h"
#include "game/quests/KVQuestObjective.h"
#include "game/world/KVEntityBuffType.h"
#include "game/present/KVObjectTag.h"
#include "rv3/app/RV3App.h"
#include "rv3/core/RV3Language.h"
#include "rv3/core/RV3StringUtils.h"
#include "rv3/entities/RV3EntityClassIds.h"
#include "rv3/gui/RV3EntityGUIElement.h"
#include "rv3/gui/text/RV3EntityGUIPageLayout.h"
#include "rv3/input/RV3CursorManager.h"
#include "rv3/input/RV3InputManager.h"

namespace {

const int32_t kModule = static_cast<int32_t>(kLanguageKV);
constexpr int32_t kTextCommand = 3583;        // %TITLE%, %TOOLTIP%, %TIPCOMMAND%
constexpr int32_t kTextOneKey = 3638;         // %COMMAND1%
constexpr int32_t kTextKeyLine = 3635;        // %KEY%
constexpr int32_t kTextMoreInfo = 3615;       // %MOREINFOKEY%
constexpr int32_t kTextCommandError = 3606;   // %TITLE%, %ERROR%
constexpr int32_t kTextMarker = 3620;         // %CRITICAL%, %TITLE%, %STATUS%, %TOOLTIP%, %TIPCOMMAND%
constexpr int32_t kTextMarkerHint = 5401;
constexpr int32_t kTextKeyCommand = 3621;     // %KEY%: %COMMAND%
// How far an objective has come, its completed and total placeholders; a done one shows its
// full count too, since 4564 is the quest log's heading of an objective that must be won.
constexpr int32_t kTextObjectiveProgress = 4565;
constexpr int32_t kTextObjectiveCritical = 4563;
// What a click on a marker does: the objectives' window opens at it.
constexpr uint32_t kQuestLogText = 1698;
constexpr uint32_t kTitleField = 2;
// The sources a command's tooltip is asked for: its grid button, its wheel order.
constexpr int32_t kGridSource = 1;
constexpr int32_t kWheelSource = 2;
constexpr uint32_t kTooltipField = 3;
constexpr uint32_t kBuffNameField = 181;

// The page's size before it is laid out, its margins and where compact ones go.
constexpr float kPageWidth = 0.375f;
constexpr float kPageHeight = 0.45f;
constexpr float kCompactMargin = 0.00625f;
constexpr float kMargin = 0.0125f;
constexpr float kFollowDistance = 0.0125f;
constexpr float kBelowCursor = 0.05f;
constexpr float kBottomPanel = 0.2f;
// The HUD bar's top and the edges of its three panels.
constexpr float kHudTop = 0.8f;
constexpr float kLeftPanelRight = 0.44375f;
constexpr float kRightPanelWidth = 0.196875f;

// One HUD button's tooltip: its element, its text pair, its hotkey (a key
// line; no button has a second), its encyclopedia article and whether it is compact.
struct HudTooltip {
    const char*    element;
    uint32_t       text;  // 0: no tooltip
    const wchar_t* key;
    int32_t        article;
    bool           compact;
};
constexpr HudTooltip kHudTooltips[] = {
    {"ScrollPortraitsUp", 1822, nullptr, 0, false},
    {"ScrollPortraitsDown", 1823, nullptr, 0, false},
    {"IncreaseStockpile", 1015, nullptr, 0, false},
    {"DecreaseStockpile", 614, nullptr, 0, false},
    {"CamNorth", 981, L"CamNorth", 0, true},
    {"ZoomAll", 2188, L"CamZoomAll", 0, true},
    {"SelectKing", 1841, L"SelectKing", 0, true},
    {"SelectCapital", 1837, L"SelectCapital", 0, true},
    {"HistoryBack", 1420, L"HistoryBack", 0, true},
    {"HistoryForward", 1419, L"HistoryForward", 0, true},
    {"TradeRouteStartText", 0, nullptr, 0, false},
    {"TradeRouteEndText", 0, nullptr, 0, false},
    {"TradeRouteStatusText", 0, nullptr, 0, false},
    {"EscMenu", 1308, L"CancelAndMenu", 0, true},
    {"Pause", 1567, L"Pause", 0, true},
    {"Pedia", 1571, L"Pedia", 0, true},
    {"QuestLog", 1698, L"QuestLog", 0, true},
    {"GeneralPool", 0, L"Generals", 0, true},
    {"Skills", 1884, L"Skills", 0, true},
    {"Diplomacy", 641, L"Diplomacy", 439, true},
    {"Assets", 260, L"Assets", 0, true},
    {"Graphs", 0, nullptr, 0, true},
    {"ResourceSummary", 915, nullptr, 445, true},
};

// The text of a container's kind for a brigade inside it: its title; the
// index before it is the tooltip.
struct ContainerText {
    int     kind;
    int32_t title;
};
constexpr ContainerText kContainerTexts[] = {
    {KVWorldObject::kTypeMine, 2845},
    {KVWorldObject::kTypeBuilding, 2841},
    {KVWorldObject::kTypeCity, 2843},
};

int32_t Pair(uint32_t first, uint32_t second) {
    return static_cast<int32_t>(GetLanguage(kLanguageKV).GetPairIndex(first, second));
}

RV3EntityGUIWindow* FindItem(RV3EntityGUIWindow& scene, RV3EntityGUIWindow* items, const char* name, uint32_t tag) {
    RV3EntityGUIWindow* found = items ? items->FindChild(name, tag, false) : nullptr;
    return found ? found : scene.FindChild(name, tag, false);
}

// A rectangle the panel recorded (an empty one holds nothing), edges included.
bool Inside(const RV3Vector& point, const RV3VRect& rect) {
    return rect.right > rect.left && point.x >= rect.left && point.x <= rect.right && point.y >= rect.top &&
           point.y <= rect.bottom;
}

// A buff of the title line whose kind explains itself: its name and its description.
bool FillBuffTooltip(KVTooltipText& out, const KVEntityBuffType& type) {
    const uint32_t text = type.GetTextNumber();
    const RV3Language& texts = GetLanguage(kLanguageKV);
    if (!type.ShowsTooltip() || text == 0 || !texts.HasPairString(text, kBuffNameField)) return false;
    out.text.ClearArguments();
    out.text.SetStringRef(kTextCommand, kModule);
    out.text.SetTextArgument(L"%TITLE%", Pair(text, kBuffNameField), kModule);
    if (texts.HasPairString(text, kTooltipField))
        out.text.SetTextArgument(L"%TOOLTIP%", Pair(text, kTooltipField), kModule);
    else
        out.text.SetArgument(L"%TOOLTIP%", L"");
    out.text.SetArgument(L"%TIPCOMMAND%", L"");
    out.subject = 0;
    out.layoutFlag = false;
    return true;
}

std::wstring GameText(int32_t index) { return RV3MacroString(L"", index, kModule).Expand(); }

// A quest objective's marker on the map: its title, how far it has come, the
// note that it holds tasks that must be done to win, and the click that opens it.
void FillMarkerTooltip(KVTooltipText& out, const KVQuestObjective& objective, const RV3InputManager& input) {
    const uint32_t completed = objective.CountCompletedTasks();
    const auto total = static_cast<uint32_t>(objective.tasks.size());
    std::wstring status = GameText(kTextObjectiveProgress);
    ReplaceAll(status, L"<placeholder id=\"completed\"/>", std::to_wstring(completed));
    ReplaceAll(status, L"<placeholder id=\"total\"/>", std::to_wstring(total));
    RV3MacroString click(L"", kTextKeyCommand, kModule);
    click.SetArgument(L"%KEY%", input.FormatBindingText(L"SelectionPrimary", 0, false));
    click.SetTextArgument(L"%COMMAND%", Pair(kQuestLogText, kTitleField), kModule);
    RV3MacroString hint(L"", kTextOneKey, kModule);
    hint.SetMacroArgument(L"%COMMAND1%", click);

    out.text.ClearArguments();
    out.text.SetStringRef(kTextMarker, kModule);
    out.text.SetArgument(L"%CRITICAL%",
                         objective.hasCriticalTask ? L"<br/>" + GameText(kTextObjectiveCritical) : std::wstring());
    out.text.SetArgument(L"%TITLE%", objective.title != 0 ? GameText(objective.title) : std::wstring());
    out.text.SetArgument(L"%STATUS%", status);
    out.text.SetTextArgument(L"%TOOLTIP%", kTextMarkerHint, kModule);
    out.text.SetMacroArgument(L"%TIPCOMMAND%", hint);
    out.subject = 0;
    out.layoutFlag = false;
}

// An order beyond the edge of the land explains itself by the error's own texts, when the
// error has any: its title and its tooltip (an entry without a tooltip shows the title alone).
bool FillOutOfBoundsTooltip(KVTooltipText& out, const KVGame& game) {
    constexpr int32_t code = KVEntityCommandType::kErrOutofbounds;
    uint32_t entry = KVEntityCommandType::GetErrorTextIndex(code);
    game.FindCommandErrorOverride(static_cast<uint32_t>(code), entry);
    if (entry == 0) return false;
    const RV3Language& texts = GetLanguage(kLanguageKV);
    const auto field = [&](uint32_t second, const wchar_t* name) {
        if (texts.HasPairString(entry, second))
            out.text.SetTextArgument(name, Pair(entry, second), kModule);
        else
            out.text.SetArgument(name, L"");
    };
    out.text.ClearArguments();
    out.text.SetStringRef(kTextCommandError, kModule);
    field(kTitleField, L"%TITLE%");
    field(kTooltipField, L"%ERROR%");
    out.text.SetArgument(L"%TIPCOMMAND%", L"");
    out.subject = 0;
    out.layoutFlag = false;
    return true;
}

}  // namespace

bool KVEntityGameScene::UpdateHUDButtonTooltip(KVTooltipText& out) {
    RV3EntityGUIWindow* items = FindChild("Items", kRV3ClassUNKN, false);
    if (!items || items->GetAlpha() < 1.0f || !GetApp()) return false;
    const RV3Vector clip = GetApp()->GetCursorManager().GetClipPosition();
    const RV3InputManager& input = GetApp()->GetInputManager();
    for (const HudTooltip& row : kHudTooltips) {
        if (row.text == 0) continue;
        RV3EntityGUIWindow* button = items->FindChild(row.element, kRV3ClassUNKN, false);
        if (!button || button->GetAlpha() < 1.0f || !button->IsVisible() || !button->ContainsScreenPoint(clip)) continue;
        out.text.ClearArguments();
        out.text.SetStringRef(kTextCommand, kModule);
        out.text.SetTextArgument(L"%TITLE%", Pair(row.text, kTitleField), kModule);
        out.text.SetTextArgument(L"%TOOLTIP%", Pair(row.text, kTooltipField), kModule);
        if (row.key) {
            RV3MacroString line(L"", kTextKeyLine, kModule);
            line.SetArgument(L"%KEY%", input.FormatBindingText(row.key, 0, false));
            RV3MacroString command(L"", kTextOneKey, kModule);
            command.SetMacroArgument(L"%COMMAND1%", line);
            out.text.SetMacroArgument(L"%TIPCOMMAND%", command);
        } else {
            out.text.SetArgument(L"%TIPCOMMAND%", L"");
        }
        out.subject = static_cast<uint32_t>(row.article);
        out.layoutFlag = row.compact;
        return true;
    }
    return false;
}

void KVEntityGameScene::UpdateTooltip() {
    RV3EntityGUIWindow* items = FindChild("Items", kRV3ClassUNKN, false);
    auto* page = dynamic_cast<RV3EntityGUIPageLayout*>(FindItem(*this, items, "Tooltip", kRV3ClassGPLO));
    auto* background = dynamic_cast<RV3EntityGUIElement*>(FindItem(*this, items, "TooltipBackground", kRV3ClassUNKN));
    const KVGame* game = GetSession();
    if (!page || !background || !game || !GetApp()) return;
    const RV3Vector clip = GetApp()->GetCursorManager().GetClipPosition();
    RV3Vector cursor;
    ScreenToLocal(cursor, clip);
    const bool itemsShown = items && items->GetAlpha() >= 1.0f;
    const uint32_t hud = KVEntityWorldScene::panelFlags;

    // The scene's record, kept between frames: the sources fill it in place.
    KVTooltipText& tooltip = m_tooltip;
    const auto fromText = [&](const RV3MacroString* text, bool compact) {
        if (!text) return false;
        tooltip.text.Assign(*text);
        tooltip.subject = 0;
        tooltip.layoutFlag = compact;
        return true;
    };
    const auto fromRecord = [&](const KVTooltipText& record) {
        tooltip = record;
        return true;
    };
    KVCmdObject* primary = Controls()->GetSelection().GetPrimarySelection(0);
    const KVContextWheel& wheel = GetContextWheel();
    const KVEntityCommand* wheelCommand = wheel.GetCurrentCommand();
    const RV3InputManager& input = GetApp()->GetInputManager();

    // The open or locked wheel's order.
    bool found = wheelCommand && (wheel.state == KVContextWheel::Open || wheel.state == KVContextWheel::Locked) &&
                 fromRecord(wheelCommand->GetTooltip(input, kWheelSource, wheel.selected));
    // The portrait under the cursor.
    if (!found && itemsShown && (hud & kPanelDetails))
        for (const PortraitSlot& slot : portraitSlots)
            if (slot.object.IsValid() && slot.window && slot.window->IsVisible() &&
                slot.window->ContainsScreenPoint(clip)) {
                found = fromText(slot.rollover ? &*slot.rollover : slot.object->GetTooltip(*this, 1), false);
                break;
            }
    // The quick-select button under the cursor.
    if (!found && itemsShown)
        if (const int32_t group = GetSelectBar().FindGroupUnderCursor(); group >= 0)
            found = fromRecord(GetSelectBar().GetTooltip(group));
    // An open dialog under the cursor.
    if (!found && GetDialogManager()) found = GetDialogManager()->GetTooltip(this, tooltip);
    if (!found) found = UpdateHUDButtonTooltip(tooltip);
    // The treasury's breakdown; the buttons in the corner keep their own tooltips.
    if (!found && itemsShown) found = GetResourceBar().GetTooltip(tooltip);
    // The twelve unit icons of the details panel.
    if (!found && primary && (hud & kPanelDetails)) {
        KVCmdObject* outer = primary;
        for (int depth = 0; outer->GetContainer().IsValid() && depth < KVCmdObject::kMaxContainerDepth; ++depth)
            outer = outer->GetContainer().Get();
        for (int32_t i = 0; i < static_cast<int32_t>(kRowCount) && !found; ++i)
            if (Inside(cursor, RowRects()[static_cast<size_t>(i)])) found = fromText(outer->GetDetailsText(i), false);
        // The buff icons of the title line.
        for (const TitleIcon& icon : titleIcons)
            if (!found && Inside(cursor, icon.rect)) {
                if (const KVEntityBuffType* type = KVEntityBuffType::Find(icon.buffType))
                    found = FillBuffTooltip(tooltip, *type);
                break;
            }
    }
    // The grid button under the cursor.
    for (uint32_t i = 0; !found && (hud & kPanelCommands) && i < kCommandSlotCount; ++i) {
        const KVCommandSlot& slot = GetCommandSlot(i);
        if (slot.command && slot.ContainsPoint(clip))
            found = fromRecord(slot.command->GetTooltip(input, kGridSource, static_cast<int32_t>(i)));
    }
    // The tags: the first object tag under the cursor with a tooltip.
    for (auto it = tags.Begin(); !found && it.IsValid(); ++it) {
        auto* tag = dynamic_cast<KVObjectTag*>(it.Get());
        if (!tag || !tag->HitTest(cursor)) continue;
        KVTagTooltip& answer = tag->GetTooltip();
        if (answer.text.Expand().empty()) continue;
        found = fromText(&answer.text, answer.flag != 0);
        tag->SetHoverMode(0);
    }
    // A wheel order that cannot be given: beyond the edge of the land whatever is under the
    // cursor, any other error while nothing is highlighted.
    if (!found && wheelCommand && wheelCommand->HasError()) {
        if (wheelCommand->GetErrorCode() == KVEntityCommandType::kErrOutofbounds)
            found = FillOutOfBoundsTooltip(tooltip, *game);
        if (!found && Controls()->GetSelection().CountHighlighted(0) == 0)
            found = fromRecord(wheelCommand->GetTooltip(input, kWheelSource, wheel.selected));
    }
    // The first highlighted object.
    if (!found && itemsShown)
        if (KVCmdObject* highlighted = Roles()->Selection().GetFirstHighlighted(0)) found = fromText(highlighted->GetTooltip(*this, 0), false);
    // A brigade inside a mine, building or city names where it is.
    if (!found && primary && mouseOverWorld)
        if (auto* brigade = dynamic_cast<KVBrigade*>(primary); brigade && brigade->GetUnitCount() > 0)
            if (KVCmdObject* container = brigade->GetContainer().Get())
                for (const ContainerText& kind : kContainerTexts)
                    if (container->GetObjectType() == kind.kind) {
                        tooltip.text.ClearArguments();
                        tooltip.text.SetStringRef(kTextCommand, kModule);
                        tooltip.text.SetTextArgument(L"%TITLE%", kind.title, kModule);
                        tooltip.text.SetTextArgument(L"%TOOLTIP%", kind.title - 1, kModule);
                        tooltip.text.SetArgument(L"%TIPCOMMAND%", L"");
                        tooltip.subject = 0;
                        tooltip.layoutFlag = false;
                        found = true;
                        break;
                    }
    // The quest marker under the cursor on the map.
    if (!found)
        if (const KVQuestObjective* marker = GetHighlightedObjective()) {
            FillMarkerTooltip(tooltip, *marker, input);
            found = true;
        }
    if (!found) {
        page->SetVisible(false);
        background->SetVisible(false);
        return;
    }

    if (tooltip.subject != 0) {
        RV3MacroString more(L"", kTextMoreInfo, kModule);
        more.SetArgument(L"%MOREINFOKEY%", GetApp()->GetInputManager().FormatBindingText(L"Pedia", 0, false));
        tooltip.text.SetMacroArgument(L"%MOREINFO%", more);
    } else {
        tooltip.text.SetArgument(L"%MOREINFO%", L"");
    }

    const bool compact = tooltip.layoutFlag;
    const float margin = compact ? kCompactMargin : kMargin;
    const auto article = static_cast<int32_t>(tooltip.subject);
    // The "Pedia" key opens the article of the tooltip shown last.
    tooltipArticle = article;
    const std::wstring text = tooltip.text.Expand();
    const bool wasHidden = !page->IsVisible();
    if (article != m_tooltipArticle || compact != m_tooltipCompact || text != m_tooltipText) {
        page->SetSize(kPageWidth, kPageHeight);
        page->SetText(text);
        m_tooltipArticle = article;
        m_tooltipCompact = compact;
        m_tooltipText = text;
    }
    page->UpdateLayout();
    const RV3Vector measured = page->GetScreenScale(page->contentSize.width, page->contentSize.height);
    const float pageWidth = std::min(measured.x, kPageWidth), pageHeight = std::min(measured.y, kPageHeight);

    float x = page->GetPos().x, y = page->GetPos().y;
    if (compact) {
        const float moved = std::hypot(cursor.x - m_tooltipAnchor[0], cursor.y - m_tooltipAnchor[1]);
        if (wasHidden || moved > kFollowDistance) {
            y = cursor.y + kBelowCursor;
            if (y > GetHeight() - pageHeight) y = cursor.y - pageHeight;
            x = std::min(cursor.x, GetWidth() - pageWidth - 2.0f * margin);
            m_tooltipAnchor = {cursor.x, cursor.y};
        }
        const float alpha = std::min(page->GetAlpha() + game->GetGameTime().GetRealFrameTime() / 1000.0f * 2.0f, 1.0f);
        page->SetVisible(true);
        background->SetVisible(true);
        page->SetAlpha(wasHidden ? std::min(game->GetGameTime().GetRealFrameTime() / 1000.0f * 2.0f, 1.0f) : alpha);
        background->SetAlpha(page->GetAlpha());
    } else {
        x = GetWidth() - kPageWidth - 2.0f * margin;
        y = GetHeight() - pageHeight - 2.0f * margin - ((hud & (kPanelDetails | kPanelCommands)) ? kBottomPanel : 0.0f);
        page->SetVisible(true);
        background->SetVisible(true);
        page->SetAlpha(1.0f);
        background->SetAlpha(1.0f);
    }
    // The page keeps the width it was laid out at: narrowed to the text's own width it would lay
    // the text out again next frame, a little narrower each time, until it wrapped every word.
    page->SetRect(x, y, kPageWidth, pageHeight);
    background->SetRect(x - margin, y - margin, pageWidth + 2.0f * margin, pageHeight + 2.0f * margin);
    const float colour[4] = {0.0f, 0.0f, 0.0f, compact ? 0.9f : 0.7f};
    SetShaderVectorParam("WindowColour", colour, background->GetExtraShaderParams());
}

std::array<float, 2> KVEntityGameScene::ShowTooltip(float x, float y, float width, float height) const {
    x = std::clamp(x, 0.0f, std::max(GetWidth() - width, 0.0f));
    y = std::max(y, 0.0f);
    RV3EntityGUIWindow* items = FindChild("Items", kRV3ClassUNKN, false);
    const RV3EntityGUIWindow* background =
        FindItem(const_cast<KVEntityGameScene&>(*this), items, "TooltipBackground", kRV3ClassUNKN);
    const uint32_t hud = KVEntityWorldScene::panelFlags;
    if (background && background->IsVisible() && x + width > background->GetPos().x &&
        y + height > background->GetPos().y) {
        y = background->GetPos().y - height;
    } else if (y > kHudTop - height) {
        const float rightPanel = GetWidth() - kRightPanelWidth;
        const bool overLeft = x < kLeftPanelRight && (hud & kPanelMiniMap);
        const bool overMiddle = x >= kLeftPanelRight - width && x <= rightPanel && (hud & kPanelDetails);
        const bool overRight = x > rightPanel - width && (hud & kPanelCommands);
        y = (overLeft || overMiddle || overRight) ? kHudTop - height : std::min(y, GetHeight() - height);
    }
    return {x, y};
}
