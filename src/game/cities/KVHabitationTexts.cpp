// What the side panel shows of a city or building: the rows of its supplies,
// stockpile target, consumption, trade and garrison, each a coloured text of
// the game's table with an icon, and the longer text a row's tooltip shows.
// The rows' windows are filled by the presentation (present/KVHabitationPresenter.cpp).

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <string>

#include "game/commands/KVEntityCommand.h"
#include "game/commands/KVEntityCommandType.h"
#include "game/routes/KVTradeRoute.h"
#include "game/cities/KVHabitation.h"
#include "game/world/KVPanelTexts.h"
#include "game/world/KVProgressInfo.h"
#include "game/world/KVSelectionPanel.h"
#include "game/world/KVWorldContext.h"
#include "game/world/KVWorldClock.h"
#include "rv3/core/RV3Language.h"
#include "rv3/entities/RV3EntityClassIds.h"
#include "rv3/types/RV3MacroString.h"

namespace {

const auto kRowModule = static_cast<int32_t>(kLanguageKV);

// The row kinds told apart by GetStatText, GetDetailsText and GetStatIcon. A kind they do not
// handle is passed on to KVCmdObject.
constexpr int32_t kStatSupplies = 4;
constexpr int32_t kStatStockpile = 5;
constexpr int32_t kStatConsumption = 6;
constexpr int32_t kStatTrade = 7;
constexpr int32_t kStatGarrison = 29;

constexpr int32_t kSuppliesText = 3664;
constexpr int32_t kStockpileText = 3663;
constexpr int32_t kRateText = 3684;
constexpr int32_t kGarrisonText = 3700;
constexpr int32_t kTooltipFrame = 3583;
constexpr int32_t kTooltipWithDetails = 3640;
constexpr int32_t kRowDetailLine = 3643;
constexpr int32_t kRowDetailBlock = 3644;
constexpr int32_t kSiegeProgressText = 3693;
constexpr uint32_t kSiegeCommandNameField = 275;
constexpr int32_t kUpkeepLine = 1941;
constexpr int32_t kSharedSupplyLine = 1942;
constexpr int32_t kTradeTitle = 5273;
constexpr int32_t kTradeTooltip = 5274;
// A trade route's line: cut by fighting, not in service, food coming in, nothing moving, food going
// out, closed by winter.
constexpr int32_t kRouteInterruptedLine = 1986;
constexpr int32_t kRouteNotInServiceLine = 1988;
constexpr int32_t kRouteInflowLine = 1991;
constexpr int32_t kRouteIdleLine = 1992;
constexpr int32_t kRouteOutflowLine = 1993;
constexpr int32_t kRouteWinterLine = 1994;

// Tooltips of the rows: title, text and the encyclopedia article.
struct RowTooltip {
    int32_t  kind;
    int32_t  title;
    int32_t  tooltip;
    uint32_t article;
};
constexpr std::array<RowTooltip, 2> kPlainTooltips = {{{kStatSupplies, 5333, 5330, 2083},
                                                       {kStatStockpile, 5327, 5328, 2012}}};
constexpr int32_t kGarrisonTitle = 5289;
constexpr int32_t kGarrisonTooltip = 5290;
constexpr uint32_t kGarrisonArticle = 897;
constexpr int32_t kConsumptionTitle = 5263;
constexpr int32_t kConsumptionTooltip = 5264;

// Indexed by m_stockpileLevel through at(), so a level above 3 throws instead of reading past the
// end.
constexpr std::array<float, 4> kStockpileShares = {0.25f, 0.5f, 0.75f, 1.0f};
// Rates are per day and shown for five days.
constexpr float kRateScale = 5.0f;
// Room for routes in both the trade row and its tooltip; routes beyond this number appear in
// neither.
constexpr int32_t kTradeFigureRoutes = 20;
// Measured on the real clock, not in game days.
constexpr double kTradeRefreshSeconds = 0.5;

constexpr int32_t kFirstStatRow = KVHabitation::kFirstStatRow;
constexpr int32_t kLastStatRow = KVHabitation::kLastStatRow;
constexpr uint32_t kStatRowCount = 6;

const wchar_t kRowRed[] = L"#f00";
const wchar_t kRowOrange[] = L"#f90";
const wchar_t kRowYellow[] = L"#ff4";
const wchar_t kRowGreen[] = L"#0f0";
const wchar_t kRowTradeOut[] = L"#ff0";
const wchar_t kRowWhite[] = L"#fff";

// Halves go away from zero, so 2.5 becomes 3 and -2.5 becomes -3. Trade flows can be negative,
// where adding a half and cutting down would give -2 instead.
int32_t NearestWhole(float value) { return static_cast<int32_t>(std::lround(value)); }

// Maps a panel row to its text. A row outside the range is clamped to the first or last one and so
// shares that row's text instead of throwing. The assertion ties the size of the array to the row
// count used here.
RV3MacroString& RowText(KVPanelTexts& texts, int32_t row) {
    static_assert(std::tuple_size_v<decltype(texts.placeRows)> == kStatRowCount);
    return texts.placeRows.at(static_cast<size_t>(std::clamp(row - kFirstStatRow, 0, kLastStatRow - kFirstStatRow)));
}

// The trade figure is summed over up to twenty routes, at most twice a
// second; it remembers whose it is, so that selecting another place within
// that time shows that place's figure and not the last one's.
struct TradeFigure {
    // With the time at minus infinity the first request finds the figure too old and sums the
    // routes, whatever the place's ID.
    uint32_t placeId = 0;
    double   time = -std::numeric_limits<double>::infinity();
    float    flow = 0.0f;
};
// One figure serves all places and lives as long as the program, so asking for two places in turn
// sums the routes anew each time.
TradeFigure& SharedTradeFigure() {
    static TradeFigure figure;
    return figure;
}

// The inner line is expanded first and goes into the frame as finished text, so its own arguments
// must be set before this call.
std::wstring DetailLine(const RV3MacroString& line) {
    RV3MacroString detail(L"", kRowDetailLine, kRowModule);
    detail.SetArgument(L"%DETAIL%", line.Expand());
    return detail.Expand();
}

// Builds a detail line with a single number in it, as the consumption tooltip needs for each of
// its two parts.
std::wstring DetailLineText(int32_t index, const wchar_t* argument, int32_t value) {
    RV3MacroString line(L"", index, kRowModule);
    line.SetArgument(argument, std::to_wstring(value));
    return DetailLine(line);
}

// A row's tooltip with its block of detail lines (nothing when there are none); no article.
void SetTooltipWithDetails(RV3MacroString& text, int32_t title, int32_t tooltip, const std::wstring& lines) {
    text.SetStringRef(kTooltipWithDetails, kRowModule);
    text.SetTextArgument(L"%TITLE%", title, kRowModule);
    text.SetTextArgument(L"%TOOLTIP%", tooltip, kRowModule);
    // Without lines the argument is still set, to an empty text, and the block that would frame
    // them is left out.
    if (lines.empty()) {
        text.SetArgument(L"%DETAILS%", L"");
    } else {
        RV3MacroString block(L"", kRowDetailBlock, kRowModule);
        block.SetArgument(L"%DETAILS%", lines);
        text.SetArgument(L"%DETAILS%", block.Expand());
    }
    text.SetTextArgument(L"%TIPCOMMAND%", -1, -1);
}

}  // namespace

// Food per day gained or lost over the place's routes, positive when more comes in than goes out.
// Both the trade row's number and its colour rest on this one result.
float KVHabitation::GetNetTradeFlow() {
    TradeFigure& figure = SharedTradeFigure();
    const KVWorldContext* world = GetWorld();
    const double now = world ? world->Clock().GetRealClock() : 0.0;
    // The figure is reused only for the same place and within half a second: one taken at 10.0
    // still serves at 10.4 and is summed again at 10.5.
    if (figure.placeId == GetID() && now - figure.time < kTradeRefreshSeconds) return figure.flow;
    std::array<KVTradeRoute*, kTradeFigureRoutes> routes{};
    // Capped once more so that the loop stays inside the array even if more routes are reported
    // than fit.
    const int32_t count = std::min(ListRoutes(routes.data(), kTradeFigureRoutes), kTradeFigureRoutes);
    float flow = 0.0f;
    for (int32_t i = 0; i < count; ++i) {
        const KVTradeRoute* route = routes[static_cast<size_t>(i)];
        if (!route) continue;
        const KVCmdObject::Ref& start = route->GetStartObject();
        // A route's flow counts from its start to its other end, so it is a loss for the place it
        // starts from. A route starting here with a flow of 3 and one ending here with 5 give -3 +
        // 5 = 2.
        const bool fromHere = start.IsValid() && start->GetID() == GetID();
        flow += fromHere ? -route->GetFlow() : route->GetFlow();
    }
    figure = {GetID(), now, flow};
    return flow;
}

// Fills the text of the given row and returns a pointer into the panel's texts, not a new object.
// The next call for the same row overwrites it, so a caller that needs the words longer must copy
// them.
RV3MacroString* KVHabitation::GetStatText(int32_t kind, int32_t row) {
    const float supplies = GetCargo(kCargoSupplies);
    const float capacity = GetSupplyCapacity();
    const float target = m_supplyTarget;
    // A little short of the target does not count as short: with a target of 100, supplies of 89
    // pass and 88 do not.
    const bool belowTarget = supplies < target - 11.0f;
    RV3MacroString& text = RowText(PanelTexts(), row);
    switch (kind) {
    case kStatSupplies:
        text.SetStringRef(kSuppliesText, kRowModule);
        // Supplies above the capacity are shown as the capacity, so 120 in a place for 100 reads
        // 100. Raising the capacity to at least zero keeps a negative one from turning the number
        // negative.
        text.SetArgument(L"%FOOD%", std::to_wstring(NearestWhole(std::min(supplies, std::max(capacity, 0.0f)))));
        text.SetArgument(L"%MAXFOOD%", std::to_wstring(NearestWhole(capacity)));
        // The test for red comes first, so an almost empty place is red and not orange. A farm is
        // exempt from red and can only be orange or white.
        text.SetArgument(L"%CLR%", supplies < 0.1f && !IsKindOf(kTypeFarm) ? kRowRed : belowTarget ? kRowOrange : kRowWhite);
        return &text;
    case kStatStockpile:
        text.SetStringRef(kStockpileText, kRowModule);
        text.SetArgument(L"%FOODPERCENT%",
                         std::to_wstring(NearestWhole(kStockpileShares.at(m_stockpileLevel) * 100.0f)));
        text.SetArgument(L"%FOODTARGET%", std::to_wstring(NearestWhole(target)));
        text.SetArgument(L"%CLR%", belowTarget ? kRowOrange : kRowWhite);
        return &text;
    case kStatConsumption: {
        // Adds the two parts that the tooltip lists on separate lines.
        const float rate = m_upkeepRate + m_sharedSupplyRate;
        text.SetStringRef(kRateText, kRowModule);
        // The number is scaled to five days but the colour goes by the daily rate: 1.5 a day is
        // shown as 7.5 rounded to 8.
        text.SetArgument(L"%FOODRATE%", std::to_wstring(NearestWhole(kRateScale * rate)));
        text.SetArgument(L"%CLR%", rate >= 0.1f ? kRowYellow : kRowWhite);
        return &text;
    }
    case kStatTrade: {
        const float flow = GetNetTradeFlow();
        text.SetStringRef(kRateText, kRowModule);
        text.SetArgument(L"%FOODRATE%", std::to_wstring(NearestWhole(kRateScale * flow)));
        // The colour changes about where the number leaves zero: 0.1 a day becomes 0.5 over five
        // days and is shown as 1, while 0.05 is shown as 0 in white.
        text.SetArgument(L"%CLR%", flow >= 0.1f ? kRowGreen : flow <= -0.1f ? kRowTradeOut : kRowWhite);
        return &text;
    }
    case kStatGarrison:
        text.SetStringRef(kGarrisonText, kRowModule);
        // Without supplies the garrison is shown as 0 even if men are present, in line with
        // GetDefenceFactor, which gives no defence at the same level.
        text.SetArgument(L"%UNITS%", std::to_wstring(supplies > 0.45f ? m_garrison : 0u));
        text.SetArgument(L"%MAXUNITS%", std::to_wstring(GetMaxGarrison()));
        return &text;
    default:
        return KVCmdObject::GetStatText(kind, row);
    }
}

RV3MacroString* KVHabitation::GetDetailsText(int32_t kind) {
    // One text serves every row: the last row's arguments (a siege's fire
    // rate, say) must not ride along into this one's.
    RV3MacroString& text = PanelTexts().placeDetails;
    text.ClearArguments();
    // Supplies and stockpile need no computed values, so their tooltips come straight from the
    // table. The other kinds are built one by one below.
    for (const RowTooltip& row : kPlainTooltips) {
        if (row.kind != kind) continue;
        text.SetStringRef(kTooltipFrame, kRowModule);
        text.SetTextArgument(L"%TITLE%", row.title, kRowModule);
        text.SetTextArgument(L"%TOOLTIP%", row.tooltip, kRowModule);
        text.SetTextArgument(L"%TIPCOMMAND%", -1, -1);
        // Each way out of this method sets the article, as GetDetailsArticle would otherwise still
        // return the one left by an earlier row.
        TooltipArticle() = row.article;
        return &text;
    }
    if (kind == kStatConsumption) {
        std::wstring lines;
        // A part of 0.1 or less gets no line, though the row's own number still includes it.
        if (m_upkeepRate > 0.1f)
            lines += DetailLineText(kUpkeepLine, L"%CONSUMPTION%", static_cast<int32_t>(std::floor(m_upkeepRate * kRateScale + 0.5f)));
        if (m_sharedSupplyRate > 0.1f)
            lines += DetailLineText(kSharedSupplyLine, L"%CONSUMPTION%",
                          static_cast<int32_t>(std::floor(m_sharedSupplyRate * kRateScale + 0.5f)));
        SetTooltipWithDetails(text, kConsumptionTitle, kConsumptionTooltip, lines);
        TooltipArticle() = 0;
        return &text;
    }
    if (kind == kStatTrade) {
        std::array<KVTradeRoute*, kTradeFigureRoutes> routes{};
        const int32_t count = std::min(ListRoutes(routes.data(), kTradeFigureRoutes), kTradeFigureRoutes);
        std::wstring lines;
        for (int32_t i = 0; i < count; ++i) {
            KVTradeRoute* route = routes[static_cast<size_t>(i)];
            if (!route) continue;
            float rate = -1.0f;  // the food a day the line shows; none below 0
            int32_t index = kRouteIdleLine;
            // The first match wins, so a route out of service is shown as that even in winter, and
            // flows are looked at only on a route that is open and undisturbed. A route with a
            // mine or villa end gets a line only when one of the first three cases applies. If
            // neither flow exceeds 0.1, the idle line stays.
            if (route->GetState() != KVTradeRoute::RouteState::Active) index = kRouteNotInServiceLine;
            else if (route->IsWinterBlocked()) index = kRouteWinterLine;
            else if (route->IsRecentlyInterrupted()) index = kRouteInterruptedLine;
            else if (route->HasMineOrVillaEnd()) continue;
            else if (const float in = route->GetInflow(GetID()); in > 0.1f) index = kRouteInflowLine, rate = in;
            else if (const float out = route->GetOutflow(GetID()); out > 0.1f) index = kRouteOutflowLine, rate = out;
            RV3MacroString line(L"", index, kRowModule);
            const KVCmdObject* other = route->GetOtherEnd(GetID());
            // A route whose other end is gone still gets its line, with an empty name.
            line.SetArgument(L"%CONNECTION%", other ? other->GetDisplayName() : std::wstring());
            // Only the inflow and outflow lines set a rate; the others keep -1 and get no numbers.
            if (rate >= 0.0f) {
                line.SetArgument(L"%TRADERATE%", std::to_wstring(NearestWhole(kRateScale * rate)));
                line.SetArgument(L"%CAPACITY%", std::to_wstring(NearestWhole(kRateScale * route->GetTradeRate())));
            }
            lines += DetailLine(line);
        }
        SetTooltipWithDetails(text, kTradeTitle, kTradeTooltip, lines);
        TooltipArticle() = 0;
        return &text;
    }
    if (kind == kStatGarrison) {
        text.SetStringRef(kTooltipFrame, kRowModule);
        text.SetTextArgument(L"%TITLE%", kGarrisonTitle, kRowModule);
        text.SetTextArgument(L"%TOOLTIP%", kGarrisonTooltip, kRowModule);
        // Rounded to the nearest percent here, whereas GetProgressInfo cuts the same factor down.
        text.SetArgument(L"%SIEGEDEFENSE%", std::to_wstring(NearestWhole(GetDefenceFactor() * 100.0f)));
        // Shots over five days with one decimal: a rate of 0.5 a day reads 2.5.
        text.SetFloatArgument(L"%FIRERATE%", GetFiringRate() * kRateScale, 1);
        text.SetTextArgument(L"%TIPCOMMAND%", -1, -1);
        TooltipArticle() = kGarrisonArticle;
        return &text;
    }
    TooltipArticle() = 0;
    return KVCmdObject::GetDetailsText(kind);
}

// Returns what the last GetDetailsText or SetDetailsArticle left behind, so the text has to be
// asked for first.
uint32_t KVHabitation::GetDetailsArticle() { return TooltipArticle(); }
void KVHabitation::SetDetailsArticle(uint32_t article) { TooltipArticle() = article; }

int32_t KVHabitation::GetStatIcon(int32_t kind) const {
    static constexpr std::array<std::pair<int32_t, int32_t>, 6> kIcons = {
        {{kStatSupplies, 6}, {kStatStockpile, 71}, {kStatConsumption, 4}, {kStatTrade, 26}, {28, 48},
         {kStatGarrison, 49}}};
    for (const auto& [stat, cell] : kIcons)
        if (stat == kind) return cell;
    return KVCmdObject::GetStatIcon(kind);
}

// Describes the command being worked on for the progress display. A siege gets its own text and
// bar, other commands go to KVCmdObject, and with nothing to show progress is left as it was.
void KVHabitation::GetProgressInfo(KVProgressInfo& progress) {
    const KVEntityCommand* running = GetRunningCommand();
    const KVEntityCommand* pending = GetPendingCommand();
    const KVWorldContext* world = GetWorld();
    const KVEntityCommand* shown = nullptr;
    // A running command comes first. One that shows no progress does not hide a pending one, which
    // must itself have moved on recently and needs the world's clock to tell.
    if (running && running->GetCommandType()->ShowsRunningProgress())
        shown = running;
    else if (pending && pending->GetCommandType()->ShowsPendingProgress() && world &&
             pending->IsRecentlyProgressed(world->Clock().GetGameDay()))
        shown = pending;
    if (!shown) return;
    if (shown->GetCommandKind() != KVEntityCommandType::kSiege) {
        KVCmdObject::GetProgressInfo(progress);
        return;
    }
    progress.kind = static_cast<int32_t>(GetPortraitIndex());
    progress.flags = 0;
    const float most = GetMaxHitPoints();
    // The bar shows the defence still standing, so 300 of 400 fills it to 0.75. A place without a
    // maximum gets a full bar instead of a division by zero.
    progress.SetFraction(most > 0.0f ? std::min(1.0f, GetSiegeDefence() / most) : 1.0f);
    // A variable the command does not hold reads as 0, which covers a siege that has not had its
    // rate and bonus set yet.
    auto whole = [](const KVEntityCommand& command, KVEntityCommand::VariableType which) {
        KVEntityCommand::VariableData value{};
        return command.GetVariable(which, value) ? value.u : 0u;
    };
    RV3MacroString& text = progress.text;
    text.SetStringRef(kSiegeProgressText, kRowModule);
    text.SetTextArgument(L"%COMMAND%",
                         static_cast<int32_t>(GetLanguage(kLanguageKV).GetPairIndex(
                             shown->GetCommandType()->GetArticle(), kSiegeCommandNameField)),
                         kRowModule);
    text.SetArgument(L"%RATE%", whole(*shown, KVEntityCommandType::kWorkRate));
    text.SetArgument(L"%BONUS%", whole(*shown, KVEntityCommandType::kWorkBonus));
    // Cut down, not rounded, so 99.7 reads 99. A place with 0.4 left reads 0 although its defence
    // is not quite gone.
    text.SetArgument(L"%PROGRESS1%", static_cast<int32_t>(std::floor(GetSiegeDefence())));
    text.SetArgument(L"%PROGRESS2%", static_cast<int32_t>(std::floor(most)));
    text.SetArgument(L"%DEFENSE%", static_cast<int32_t>(std::floor(GetDefenceFactor() * 100.0f)));
}
