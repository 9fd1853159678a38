// What a trade route says of itself: its tooltip (where it runs, what it
// carries, the gold it earns) and the status line of its side panel.
#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <utility>

#include "game/factions/KVEntityFaction.h"
#include "game/routes/KVTradeRoute.h"
#include "game/world/KVObjectPresenter.h"
#include "game/world/KVWorldClock.h"
#include "game/world/KVWorldContext.h"
#include "game/world/KVWorldDrawing.h"
#include "game/world/KVWorldFactions.h"
#include "game/world/KVWorldRules.h"
#include "game/world/KVYearQuarterRamp.h"
#include "rv3/app/RV3App.h"
#include "rv3/core/RV3Language.h"
#include "rv3/core/RV3StringUtils.h"
#include "rv3/types/RV3MacroString.h"

namespace {

// Cast once here because the macro string calls below take the language as a signed number, where
// -1 stands for no text.
const auto kKV = static_cast<int32_t>(kLanguageKV);

// Texts of the game's table.
constexpr int32_t kRouteNameText = 5460;           // CategoryTrade_Routes::NAME
constexpr int32_t kRouteDescriptionText = 5461;    // CategoryTrade_Routes::TOOLTIP
constexpr int32_t kTooltipText = 5462;             // Formatting::traderoutetooltip
constexpr int32_t kStormsText = 5463;              // Stat_Trade_Storms_Both
constexpr int32_t kBlockadedText = 5464;           // Stat_Trade_Blockaded_Both
constexpr int32_t kTransportingText = 5465;        // Stat_Trade_Transporting
constexpr int32_t kIdleText = 5466;                // Stat_Trade_Idle
constexpr int32_t kConstructingText = 5467;        // Stat_Trade_Constructing_Both
constexpr int32_t kStatusBuildText = 5469;         // Formatting::traderoutestatusbuild
constexpr int32_t kStatusBlockedText = 5470;       // Formatting::traderoutestatusblocked
constexpr int32_t kStatusAutoText = 5471;          // Formatting::traderoutestatusauto
constexpr uint32_t kFactionNameField = 2;

// A flow this small either way shows as idle.
constexpr float kIdleFlow = 0.1f;


// Looks the faction's type name up in the text table and expands the text in its name field. If
// the table has no entry or the entry has no such field, the bare type name is shown instead. A
// missing faction or type gives an empty string.
std::wstring FactionName(const KVEntityFaction* faction) {
    if (!faction || !faction->GetType()) return {};
    RV3Language& texts = GetLanguage(kLanguageKV);
    uint32_t index = 0;
    if (texts.TryGetIndex(faction->GetTypeName(), index) && texts.HasPairString(index, kFactionNameField))
        return RV3MacroString(L"", static_cast<int32_t>(texts.GetPairIndex(index, kFactionNameField)), kKV).Expand();
    return ToWide(faction->GetTypeName());
}

// The text with each placeholder replaced by its value, as plain text.
std::wstring Replaced(int32_t text, std::initializer_list<std::pair<const wchar_t*, std::wstring>> values) {
    std::wstring out = RV3MacroString(L"", text, kKV).Expand();
    for (const auto& [name, value] : values) {
        const std::wstring key(name);
        // The search goes on behind the value just put in, so a value that contains its own
        // placeholder cannot make the loop run forever.
        for (std::size_t at = out.find(key); at != std::wstring::npos; at = out.find(key, at + value.size()))
            out.replace(at, key.size(), value);
    }
    return out;
}

}  // namespace

int32_t KVTradeRoute::NearestWhole(float x) {
    return static_cast<int32_t>(x >= 0.0f ? std::floor(x + 0.5f) : std::ceil(x - 0.5f));
}

// The first case that fits wins: winter on water, then disruption, then the trade itself, then the
// building progress. The first two are tested before the state, so they also hide the progress of
// a route still being built. An end that is gone leaves its name empty.
std::wstring KVTradeRoute::GetDescription() const {
    const KVCmdObject* start = m_startObject.Get();
    const KVCmdObject* end = m_endObject.Get();
    const std::wstring from = start ? start->GetDisplayName() : std::wstring();
    const std::wstring to = end ? end->GetDisplayName() : std::wstring();
    const KVWorldContext* world = GetWorld();
    // Without a world the ramp counts as zero, which rules out the storm text.
    const float winter = world ? YearQuarterRamp(world->Clock().GetGameDay(), world->Rules().GetTuning().daysInYear) : 0.0f;
    if (m_water && winter > 0.0f)
        return Replaced(kStormsText, {{L"%CONNECTION1%", from}, {L"%CONNECTION2%", to}});
    if (IsDisrupted()) return Replaced(kBlockadedText, {{L"%CONNECTION1%", from}, {L"%CONNECTION2%", to}});
    if (GetState() == RouteState::Active) {
        if (m_flow > kIdleFlow)
            return Replaced(kTransportingText, {{L"%CONNECTION1%", from},
                                                {L"%CONNECTION2%", to},
                                                {L"%TRADERATE%", std::to_wstring(NearestWhole(m_flow * kShownRatePeriod))}});
        // A negative flow runs from the end to the start, so the names change places and the rate
        // is negated. A flow of -3 thus reads as a positive rate from the end object to the start
        // object.
        if (m_flow < -kIdleFlow)
            return Replaced(kTransportingText, {{L"%CONNECTION1%", to},
                                                {L"%CONNECTION2%", from},
                                                {L"%TRADERATE%", std::to_wstring(NearestWhole(-m_flow * kShownRatePeriod))}});
        return Replaced(kIdleText, {{L"%CONNECTION1%", from}, {L"%CONNECTION2%", to}});
    }
    // Progress is rounded down, so a build of 0.996 reads 99 and 100 appears only for a finished
    // one.
    return Replaced(kConstructingText,
                    {{L"%CONNECTION1%", from},
                     {L"%CONNECTION2%", to},
                     {L"%PROGRESS%", std::to_wstring(static_cast<int32_t>(std::floor(m_build * 100.0f)))}});
}

// Clears the shared tooltip before anything else, so callers that get null can hand out
// TooltipText() as an empty text, not the one from the last call. Null means the route is being
// deleted or has lost an end.
RV3MacroString* KVTradeRoute::FillTooltip() {
    RV3MacroString& tooltip = TooltipText();
    tooltip.SetStringRef(-1, -1);
    tooltip.ClearArguments();
    TooltipArticle() = 0;
    TooltipWidth() = 0.0f;
    if (GetState() == RouteState::Delete || !m_startObject.IsValid() || !m_endObject.IsValid()) return nullptr;
    const bool active = GetState() == RouteState::Active;
    const KVWorldContext* world = GetWorld();
    const float income = world ? world->Rules().GetTuning().tradeRouteIncomePerDay : 0.0f;
    const bool earning = active && !IsDisrupted();
    tooltip.SetStringRef(kTooltipText, kKV);
    tooltip.SetArgument(L"%MAXFOOD%", NearestWhole(GetTradeRate() * kShownRatePeriod));
    // Disruption is tested first, so a disrupted route shows red even while it is unfinished.
    // Otherwise an active route is green and one not yet active is white.
    tooltip.SetArgument(L"%GOLDCLR%", IsDisrupted() ? L"#f44" : active ? L"#4f4" : L"#fff");
    tooltip.SetArgument(L"%GOLDDIR%", earning ? L"+" : L"");
    // A route that is not earning shows a plain 0, and the sign before it is left out as well.
    tooltip.SetArgument(L"%GOLDRATE%", earning ? NearestWhole(income) : 0);
    tooltip.SetTextArgument(L"%TITLE%", kRouteNameText, kKV);
    tooltip.SetTextArgument(L"%TOOLTIP%", kRouteDescriptionText, kKV);
    tooltip.SetArgument(L"%ROUTEDESC%", GetDescription());
    const RV3App* app = GetApp();
    // With debugging on, the faction's place in the text shows the route's ID.
    if (app && app->GetDebug() != 0)
        tooltip.SetArgument(L"%FACTION%", static_cast<int32_t>(GetID()));
    else
        tooltip.SetArgument(L"%FACTION%", FactionName(GetOwnFaction()));
    TooltipWidth() = kTooltipWidth;
    return &tooltip;
}

// Only a filled tooltip is passed on to BuildCommandTooltip; otherwise the cleared text is
// returned.
RV3MacroString* KVTradeRoute::GetTooltip(const KVSelectionPanel& panel, int32_t mode) {
    if (!FillTooltip()) return &TooltipText();
    return BuildCommandTooltip(panel, mode);
}

RV3MacroString* KVTradeRoute::GetDetailsText(int32_t) {
    RV3MacroString* details = FillTooltip();
    if (!details) return &TooltipText();
    // There is no command to describe here, so its placeholder is given an empty text.
    details->SetArgument(L"%TIPCOMMAND%", std::wstring());
    return details;
}

// Rewrites the member text on each call and returns a reference to it, so the next call changes
// what an earlier caller still holds. The cost is set after the branches because all of them share
// it.
const RV3MacroString& KVTradeRoute::GetStatusLine() {
    RV3MacroString& status = m_statusLine;
    if (GetState() != RouteState::Active) {
        status.SetStringRef(kStatusBuildText, kKV);
        // Progress moves in steps of five: a build of 0.37 gives floor(7.4) = 7 and shows 35. The
        // placeholder is the one the blocked text uses for its percentage.
        status.SetArgument(L"%BLOCKED%", 5 * static_cast<int32_t>(std::floor(m_build * 20.0f)));
    } else if (IsRecentlyInterrupted()) {
        status.SetStringRef(kStatusBlockedText, kKV);
        // Shows the part of the block still to run, so a recovery fraction of 0.25 reads 75.
        status.SetArgument(L"%BLOCKED%", static_cast<int32_t>(std::floor((1.0f - GetRecoveryFraction()) * 100.0f)));
    } else if (IsWinterBlocked()) {
        status.SetStringRef(kStatusBlockedText, kKV);
        status.SetArgument(L"%BLOCKED%", 100);
    } else {
        status.SetStringRef(kStatusAutoText, kKV);
        status.SetArgument(L"%MAX%", NearestWhole(GetTradeRate() * kShownRatePeriod));
        // Unlike the description, this keeps the sign, so a flow from end to start shows as
        // negative.
        status.SetArgument(L"%RATE%", NearestWhole(m_flow * kShownRatePeriod));
    }
    status.SetArgument(L"%COST%", -GetCurrentCost());
    return status;
}

// The panels are the presentation's: the session's presenter fills them.
void KVTradeRoute::FillSidePanel(KVSelectionPanel& panel) {
    const KVWorldContext* world = GetWorld();
    // Without a world or a presenter the panel is left as it was.
    if (KVObjectPresenter* presenter = world ? world->Drawing().GetObjectPresenter() : nullptr)
        presenter->FillSidePanel(*this, panel);
}

void KVTradeRoute::FillPortraitSlot(KVSelectionPanel& panel) {
    const KVWorldContext* world = GetWorld();
    if (KVObjectPresenter* presenter = world ? world->Drawing().GetObjectPresenter() : nullptr)
        presenter->FillPortraitSlot(*this, panel);
}

void KVTradeRoute::FillRolloverWindow(RV3EntityGUIWindow* sceneWindow) {
    const KVWorldContext* world = GetWorld();
    if (KVObjectPresenter* presenter = world ? world->Drawing().GetObjectPresenter() : nullptr)
        presenter->FillRolloverWindow(*this, sceneWindow);
}
