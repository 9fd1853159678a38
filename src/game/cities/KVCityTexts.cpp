// What the interface shows of a city: its display name, its tooltip, the
// status rows of its panel with their detail tooltips and the progress line
// of wall work. Every text is a macro string of the game's table.

#include <cmath>
#include <string>

#include "game/cities/KVCity.h"
#include "game/cities/KVEntityBuilding.h"
#include "game/cities/KVEntityBuildingType.h"
#include "game/commands/KVEntityCommand.h"
#include "game/commands/KVEntityCommandType.h"
#include "game/factions/KVEntityFaction.h"
#include "game/world/KVProgressInfo.h"
#include "game/world/KVWorldContext.h"
#include "game/world/KVWorldFactions.h"
#include "rv3/core/RV3Language.h"
#include "rv3/core/RV3StringUtils.h"
#include "rv3/types/RV3MacroString.h"

namespace {

constexpr uint32_t kCityNameField = 2;
constexpr uint32_t kCityDescriptionField = 3;
constexpr uint32_t kCityFactionNameField = 2;
constexpr uint32_t kCityCommandNameField = 275;
constexpr uint32_t kCityArticleField = 7;
constexpr uint32_t kCityArticle = 435;

constexpr int32_t kCityDisplayNameText = 3598;
constexpr int32_t kCityTooltipFrameText = 3583;
constexpr int32_t kCityVisibleTooltipText = 3599;
constexpr int32_t kCityWallProgressText = 3686;
constexpr int32_t kCityRecruitsText = 3625;
constexpr int32_t kCityUnitsText = 3700;
constexpr int32_t kCityForeignIntimidationText = 3658;
constexpr int32_t kCityOwnIntimidationText = 3659;
constexpr int32_t kCityNotApplicableText = 3669;
constexpr int32_t kCityUnrestText = 3670;
constexpr int32_t kCityNoHitPointsText = 3665;
constexpr int32_t kCityHitPointsText = 3678;

// Status rows.
constexpr int32_t kCityRowRecruits = 18;
constexpr int32_t kCityRowPopulation = 19;
constexpr int32_t kCityRowIntimidation = 20;
constexpr int32_t kCityRowUnrest = 21;
constexpr int32_t kCityRowHitPoints = 28;
constexpr int32_t kCityRowGarrison = 29;

const auto kCityKV = static_cast<int32_t>(kLanguageKV);

RV3Language& CityTexts() { return GetLanguage(kLanguageKV); }
// Finds the string a table entry holds under a field number, as the signed index the macro strings
// take.
int32_t CityPairText(uint32_t owner, uint32_t field) { return static_cast<int32_t>(CityTexts().GetPairIndex(owner, field)); }

// Halves away from zero.
int32_t CityNearestWhole(float value) { return static_cast<int32_t>(std::lround(value)); }

// Prefers the faction's string from the language table and falls back on its bare type name.
// Without a faction or a type the text is empty.
std::wstring CityFactionName(const KVEntityFaction* faction) {
    if (!faction || !faction->GetType()) return {};
    uint32_t index = 0;
    // index is set by the first test, so the two must stay in this order.
    if (CityTexts().TryGetIndex(faction->GetTypeName(), index) && CityTexts().HasPairString(index, kCityFactionNameField))
        return RV3MacroString(L"", CityPairText(index, kCityFactionNameField), kCityKV).Expand();
    return ToWide(faction->GetTypeName());
}

// A command that does not carry the variable counts as 0, so the progress line shows 0 for a rate
// or bonus it lacks.
uint32_t CityVariable(const KVEntityCommand& command, KVEntityCommand::VariableType which) {
    KVEntityCommand::VariableData value{};
    return command.GetVariable(which, value) ? value.u : 0u;
}

}  // namespace

std::wstring KVCity::GetDisplayName() const {
    RV3MacroString name(L"", kCityDisplayNameText, kCityKV);
    name.SetTextArgument(L"%NAME%", CityPairText(static_cast<uint32_t>(m_nameIndex), kCityNameField), kCityKV);
    return name.Expand();
}

RV3MacroString& KVCity::FillTooltip() {
    RV3MacroString& tooltip = TooltipText();
    // The record is every object's: nothing of the one asked before stays in it.
    tooltip.ClearArguments();
    const auto own = static_cast<uint32_t>(m_nameIndex);
    // A hidden city gives away only its name and description; leaving here keeps its faction,
    // garrison and supplies out of the text.
    if (IsHidden()) {
        tooltip.SetStringRef(kCityTooltipFrameText, kCityKV);
        tooltip.SetTextArgument(L"%TITLE%", CityPairText(own, kCityNameField), kCityKV);
        tooltip.SetTextArgument(L"%TOOLTIP%", CityPairText(own, kCityDescriptionField), kCityKV);
        return tooltip;
    }
    // Counts the trade nodes and, among them, those with a route, so the tooltip reads as routes
    // in use out of routes possible.
    uint32_t nodes = 0, routes = 0;
    for (const BuildingRef& part : m_buildings) {
        const KVEntityBuildingType* type = part.IsValid() ? part->GetBuildingType() : nullptr;
        if (!type || type->GetTradeNode() == KVEntityBuildingType::TradeNode::None) continue;
        ++nodes;
        if (part->GetTradeRoute().IsValid()) ++routes;
    }
    tooltip.SetStringRef(kCityVisibleTooltipText, kCityKV);
    tooltip.SetTextArgument(L"%TITLE%", CityPairText(own, kCityNameField), kCityKV);
    tooltip.SetArgument(L"%FACTION%", CityFactionName(GetFaction()));
    // Rounded down here but up in GetStatText, so 99.7 hit points read 99 in the tooltip and 100
    // in the panel.
    tooltip.SetArgument(L"%DEFENSE%", static_cast<int32_t>(std::floor(m_hitPoints)));
    tooltip.SetArgument(L"%MAXDEFENSE%", static_cast<int32_t>(std::floor(GetMaxHitPoints())));
    tooltip.SetArgument(L"%GARRISON%", m_garrison);
    tooltip.SetArgument(L"%MAXGARRISON%", GetGarrisonCapacity());
    tooltip.SetArgument(L"%FOOD%", static_cast<int32_t>(std::floor(GetCargo(kCargoSupplies))));
    tooltip.SetArgument(L"%RECRUITS%", static_cast<int32_t>(std::floor(m_availableRecruits)));
    tooltip.SetArgument(L"%ROUTES%", routes);
    tooltip.SetArgument(L"%MAXROUTES%", nodes);
    tooltip.SetTextArgument(L"%TOOLTIP%", CityPairText(own, kCityDescriptionField), kCityKV);
    std::wstring buffs;
    tooltip.SetArgument(L"%BUFFS%", BuildDetailsText(buffs));
    return tooltip;
}

RV3MacroString* KVCity::GetTooltip(const KVSelectionPanel& panel, int32_t mode) {
    FillTooltip();
    const auto own = static_cast<uint32_t>(m_nameIndex);
    // The city's own article is used if the table has one for it; otherwise the general one, 435,
    // stands in.
    TooltipArticle() = GetLanguage(kLanguageKV).HasPairString(own, kCityArticleField) ? own : kCityArticle;
    return BuildCommandTooltip(panel, mode);
}

// kind chooses what is shown, while row only picks the text record it is written into. Codes
// without a case here go to the habitation.
RV3MacroString* KVCity::GetStatText(int32_t kind, int32_t row) {
    const float supplies = GetCargo(kCargoSupplies);
    // A garrison without supplies counts for nothing, so the unrest and garrison rows show 0 for
    // it, while the tooltips show the true number.
    const uint32_t garrison = supplies > kOutOfSupply ? m_garrison : 0u;
    RV3MacroString& text = StatText(row);
    switch (kind) {
    case kCityRowRecruits:
        text.SetStringRef(kCityRecruitsText, kCityKV);
        text.SetArgument(L"%RECRUITS%", CityNearestWhole(m_availableRecruits));
        text.SetArgument(L"%MAXRECRUITS%", CityNearestWhole(m_nativePopulation * 10.0f));
        return &text;
    case kCityRowPopulation:
        text.SetStringRef(kCityUnitsText, kCityKV);
        text.SetArgument(L"%UNITS%", CityNearestWhole(m_nativePopulation));
        text.SetArgument(L"%MAXUNITS%", m_maxPopulation);
        return &text;
    case kCityRowIntimidation: {
        const KVWorldContext* world = GetWorld();
        // The player's own city gets a text without a figure. For others the siege balance is
        // shown as a percentage, 0.37 as 37; without a world the city counts as foreign.
        if (world && GetFactionIndex() == world->Factions().GetPlayerFactionIndex()) {
            text.SetStringRef(kCityOwnIntimidationText, kCityKV);
        } else {
            text.SetStringRef(kCityForeignIntimidationText, kCityKV);
            text.SetArgument(L"%INTIMIDATION%", CityNearestWhole(m_siegeBalance * 100.0f));
        }
        return &text;
    }
    case kCityRowUnrest: {
        if (!CanRebel()) {
            text.SetStringRef(kCityNotApplicableText, kCityKV);
            return &text;
        }
        std::wstring wording, colour;
        GetUnrestStatus(wording, colour);
        text.SetStringRef(kCityUnrestText, kCityKV);
        text.SetArgument(L"%UNREST%", wording);
        text.SetArgument(L"%CLR%", colour);
        text.SetArgument(L"%GAR%", garrison);
        text.SetArgument(L"%REBEL%", GetRequiredGarrison());
        return &text;
    }
    case kCityRowHitPoints: {
        const float most = GetMaxHitPoints();
        if (!(most > 0.0f)) {
            text.SetStringRef(kCityNoHitPointsText, kCityKV);
            return &text;
        }
        text.SetStringRef(kCityHitPointsText, kCityKV);
        // Rounding up keeps a city with 0.2 hit points left from reading 0.
        text.SetArgument(L"%HITPOINTS%", static_cast<int32_t>(std::ceil(m_hitPoints)));
        text.SetArgument(L"%MAXHITPOINTS%", static_cast<int32_t>(std::ceil(most)));
        return &text;
    }
    case kCityRowGarrison:
        // Partly built walls are enough for the figures; only with none does the row read as not
        // applicable.
        if (m_walls <= 0.0f) {
            text.SetStringRef(kCityNotApplicableText, kCityKV);
            return &text;
        }
        text.SetStringRef(kCityUnitsText, kCityKV);
        text.SetArgument(L"%UNITS%", garrison);
        text.SetArgument(L"%MAXUNITS%", GetGarrisonCapacity());
        return &text;
    default:
        return KVHabitation::GetStatText(kind, row);
    }
}

// A city can rebel only if it has a captor, that captor is no ally and the flag against rebelling
// is not set. A captor number of 0 or below means not captured. GetDetailsText tells the same
// three reasons apart, so a change here needs one there.
bool KVCity::CanRebel() const {
    const int32_t captor = GetCaptorFaction();
    return captor > 0 && !GetDontRebel() && !IsHeldByAlly();
}

// Writes the tooltip for one status row: a title, a body that is the next text number unless the
// case picks another (recruits have 5313 and 5314), and the figures. It uses the same text record
// as FillTooltip, so each call writes over the other's text.
RV3MacroString* KVCity::GetDetailsText(int32_t kind) {
    struct Row {
        int32_t kind, title, article;
    };
    // Marks a row that sets no article and leaves the one already there.
    constexpr int32_t kKeep = -1;
    const Row rows[] = {{kCityRowRecruits, 5313, 802}, {kCityRowPopulation, 5311, kKeep}, {kCityRowIntimidation, 5270, 644},
                        {kCityRowUnrest, 5350, 1740},  {kCityRowHitPoints, 5266, 897}};
    const Row* row = nullptr;
    for (const Row& r : rows)
        if (r.kind == kind) row = &r;
    // The garrison row has no entry above, so the habitation answers for it, as for other codes
    // not listed.
    if (!row) return KVHabitation::GetDetailsText(kind);

    KVWorldContext* world = GetWorld();
    const KVEntityFaction* native = GetOwnFaction();
    const KVEntityFaction* controlling = GetFaction();
    RV3MacroString& text = TooltipText();
    text.SetStringRef(kCityTooltipFrameText, kCityKV);
    text.SetTextArgument(L"%TITLE%", row->title, kCityKV);
    int32_t body = row->title + 1;
    switch (kind) {
    case kCityRowRecruits:
        // The rate is per day, so this is the gain over five days, to one decimal: 2.46 a day
        // reads 12.3.
        text.SetFloatArgument(L"%RECRUITRATE%", GetRecruitRate() * 5.0f, 1);
        break;
    case kCityRowPopulation:
        text.SetArgument(L"%NATIVEFACTION%", CityFactionName(native));
        text.SetArgument(L"%CONTROLLINGFACTION%", CityFactionName(controlling));
        break;
    case kCityRowIntimidation: {
        const bool own = world && GetFactionIndex() == world->Factions().GetPlayerFactionIndex();
        body = own ? 5272 : 5271;
        float intimidation = 0.0f;
        // Both indexes are tested before the casts, since a negative one would turn into a huge
        // unsigned number.
        if (world && GetFactionIndex() >= 0 && world->Factions().GetPlayerFactionIndex() >= 0)
            intimidation = world->Factions().GetFactionRelation(static_cast<uint32_t>(GetFactionIndex()),
                                                     static_cast<uint32_t>(world->Factions().GetPlayerFactionIndex()))
                               .intimidation;
        text.SetArgument(L"%VALUE%", CityNearestWhole(GetNativeValue() * 100.0f));
        text.SetArgument(L"%INTIMIDATION%", CityNearestWhole(intimidation * 100.0f));
        break;
    }
    case kCityRowUnrest: {
        const int32_t captor = GetCaptorFaction();
        const bool captured = captor > 0;
        // The order matters: a city held by an ally and also flagged not to rebel gets the ally's
        // text. 5351 is left for the one case in which CanRebel is true.
        body = !captured ? 5354 : IsHeldByAlly() ? 5352 : GetDontRebel() ? 5353 : 5351;
        float hostility = 0.0f;
        if (captured && world && GetOwnFactionIndex() >= 0)
            hostility = world->Factions().GetFactionRelation(static_cast<uint32_t>(GetOwnFactionIndex()),
                                                  static_cast<uint32_t>(captor))
                            .hostility;
        text.SetArgument(L"%FACTION%", CityFactionName(native));
        text.SetArgument(L"%CONTROLLINGFACTION%", CityFactionName(controlling));
        text.SetArgument(L"%HOSTILITY%", CityNearestWhole(hostility * 100.0f));
        // Both garrisons are worked out, with walls and without, whatever state the walls are in
        // now.
        text.SetArgument(L"%WALLEDREBELLION%", ComputeRequiredGarrison(true));
        text.SetArgument(L"%UNWALLEDREBELLION%", ComputeRequiredGarrison(false));
        text.SetArgument(L"%GARRISON%", m_garrison);
        break;
    }
    case kCityRowHitPoints:
        // This goes by hit points and not by walls, so a walled city beaten down to 0 gets the
        // second text.
        body = m_hitPoints > 0.0f ? 5265 : 5267;
        text.SetFloatArgument(L"%DEFENSERATING%", m_wallsDefenseMult, 1);
        break;
    default:
        break;
    }
    // The body goes in after the switch because the cases may change it.
    text.SetTextArgument(L"%TOOLTIP%", body, kCityKV);
    if (row->article != kKeep) SetDetailsArticle(static_cast<uint32_t>(row->article));
    text.SetTextArgument(L"%TIPCOMMAND%", -1, -1);
    return &text;
}

// A running command that shows progress comes first; a pending one is shown only if it has
// progressed lately. With neither, progress is left as the caller passed it.
void KVCity::GetProgressInfo(KVProgressInfo& progress) {
    const KVEntityCommand* running = GetRunningCommand();
    const KVEntityCommand* pending = GetPendingCommand();
    const KVEntityCommand* shown = nullptr;
    if (running && running->GetCommandType()->ShowsRunningProgress())
        shown = running;
    else if (pending && pending->GetCommandType()->ShowsPendingProgress() && pending->IsRecentlyProgressed())
        shown = pending;
    if (!shown) return;
    progress.kind = static_cast<int32_t>(GetPortraitIndex());
    const int32_t kind = shown->GetCommandKind();
    if (kind != KVEntityCommandType::kConstruct && kind != KVEntityCommandType::kDestruct) {
        KVHabitation::GetProgressInfo(progress);
        return;
    }
    const float within = m_walls - std::floor(m_walls);
    // The fraction is that of the work and not of the walls: at 0.6 building is 0.6 done, while
    // pulling down has 1 - 0.6 = 0.4 behind it.
    const float done = kind == KVEntityCommandType::kConstruct ? within : 1.0f - within;
    progress.SetFraction(done);
    RV3MacroString& line = progress.text;
    line.SetStringRef(kCityWallProgressText, kCityKV);
    line.SetTextArgument(L"%COMMAND%", CityPairText(shown->GetCommandType()->GetArticle(), kCityCommandNameField), kCityKV);
    line.SetArgument(L"%RATE%", CityVariable(*shown, KVEntityCommandType::kWorkRate));
    line.SetArgument(L"%BONUS%", CityVariable(*shown, KVEntityCommandType::kWorkBonus));
    // A hair over the product keeps 1 - 0.6 from showing 39.
    line.SetArgument(L"%PROGRESS%", std::min(100, static_cast<int32_t>(std::floor(done * 100.0f + 1e-3f))));
}

// The intimidation tooltip shows this as a percentage, 0.25 as 25; a city without an own faction
// is worth 0.
float KVCity::GetNativeValue() const {
    const KVEntityFaction* native = GetOwnFaction();
    return native ? native->GetCityValue(*this) : 0.0f;
}
