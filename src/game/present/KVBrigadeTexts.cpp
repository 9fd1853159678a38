// What the selection interface shows of a brigade besides its panel: the text of each status row,
// the detail tooltip of a row with its modifier lines, and the progress line of the order it
// carries out. Every text is a macro string of the game's table; the records are the shared ones
// of the commandable object, which the caller expands before it asks again. The brigade's
// operations of those names ask for them through the session's presenter.
#include "game/present/KVBrigadePresenter.h"


#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "game/brigades/KVBrigade.h"
#include "game/brigades/KVBrigadeType.h"
#include "game/commands/KVEntityCommand.h"
#include "game/commands/KVEntityCommandType.h"
#include "game/world/KVProgressInfo.h"
#include "game/world/KVSelectionPanel.h"
#include "game/world/KVSessionConstants.h"
#include "game/world/KVTuning.h"
#include "game/world/KVWorldContext.h"
#include "game/world/KVWorldFactions.h"
#include "game/world/KVWorldRules.h"
#include "game/cities/KVShownNumber.h"
#include "game/factions/KVEntityFaction.h"
#include "game/units/KVEntityUnit.h"
#include "rv3/app/RV3App.h"
#include "rv3/core/RV3Language.h"
#include "rv3/core/RV3StringUtils.h"
#include "rv3/types/RV3MacroString.h"

namespace {
namespace brigadetexts {

// Goes beside the text index in the SetStringRef and SetTextArgument calls, while TableText reads
// the table straight through kLanguageKV. Both have to name the same table, since the indices
// below are used with either.
const auto kTextModule = static_cast<int32_t>(kLanguageKV);

// Status rows.
constexpr int32_t kRowCargoText = 3647;
constexpr int32_t kRowUnitsText = 3649;
constexpr int32_t kRowMoraleText = 3650;
constexpr int32_t kRowStaminaText = 3653;
constexpr int32_t kRowFoodText = 3654;
constexpr int32_t kRowUnrestText = 3655;
constexpr int32_t kRowExperienceText = 3656;
constexpr int32_t kRowNoExperienceText = 3669;
constexpr int32_t kRowFoodAmountText = 3675;
constexpr int32_t kRowHealthText = 3677;

// Detail tooltips.
constexpr int32_t kDetailsFrame = 3583;
constexpr int32_t kDetailsMorale = 3614;
constexpr int32_t kDetailsSkill = 3639;
constexpr int32_t kDetailsFood = 3642;
constexpr int32_t kDetailsLine = 3643;
constexpr int32_t kDetailsBlock = 3644;
// Replaces the plain details frame while the brigade is below its maximum strength, because that
// text also takes %PROGRESS% and %RATE%.
constexpr int32_t kDetailsReinforcing = 3645;

// Tooltips: the frames, the lines of what the brigade does and the descriptions of captives.
constexpr int32_t kTooltipShort = 3583;
// The default frame. ChooseTooltipLines swaps it for the short one when the brigade is a rebel,
// surrendered or routing, and GetTooltip does so for a dummy in debug.
constexpr int32_t kTooltipFull = 3594;
constexpr int32_t kTooltipIdle = 2829;
constexpr int32_t kTooltipSelectForDetails = 2832;
constexpr int32_t kTooltipRouting = 2834;
constexpr int32_t kTooltipSurrendered = 2836;
constexpr int32_t kTooltipInSettlement = 2848;
constexpr int32_t kTooltipInMine = 2849;
constexpr int32_t kTooltipCarried = 2850;
constexpr int32_t kTooltipAboardShip = 2854;
constexpr int32_t kTooltipCapturedOwn = 4909;
constexpr int32_t kTooltipRebels = 4969;
// Stored as the tooltip's article in place of the brigade's own pedia index while it is held as a
// slave.
constexpr uint32_t kSlaveArticle = 1888;
constexpr uint32_t kRebelArticle = 1726;
// Second half of a pair key: an article's index together with this field finds the article's name.
// It serves for commands and for factions alike.
constexpr uint32_t kNameField = 2;

// Progress lines and the pair category of a command's progress name.
constexpr int32_t kProgressCargo = 3688;
constexpr int32_t kProgressExecute = 3691;
constexpr int32_t kProgressReturnHome = 3692;
// Pair field like kNameField, but for the name a command carries in a progress line.
constexpr uint32_t kProgressNameField = 275;

// Buffs the texts look at.
constexpr int32_t kBuffLogistics = 9;
constexpr int32_t kBuffMorale = 12;
constexpr int32_t kBuffRebellion = 26;

// Every rate the interface shows is per five days.
constexpr float kRateDisplayFactor = 5.0f;

using TextCommandKind = KVEntityCommandType;
using TextCommandVar = KVEntityCommandType;
using TextSubclass = KVBrigadeType::Subclass;

// Returns the entry as it stands in the table, with its placeholders still in it. FramedLines
// needs this raw form because it fills the nested texts itself before the result becomes one
// argument of a macro string.
std::wstring TableText(int32_t index) { return LanguageEntryText(GetLanguage(kLanguageKV).GetString(static_cast<uint32_t>(index))); }

// The search resumes behind the inserted value, so a value that contains the placeholder is not
// replaced again and the loop ends. The placeholder must not be empty, because an empty one
// matches at any position.
void ReplaceAll(std::wstring& text, const std::wstring& placeholder, const std::wstring& value) {
    for (std::size_t at = text.find(placeholder); at != std::wstring::npos; at = text.find(placeholder, at + value.size()))
        text.replace(at, placeholder.size(), value);
}

// One decimal when asked for exactly 1, none for any other count: 3.14 gives "3.1" with 1 and "3"
// with 0.
std::wstring Decimals(float value, int32_t decimals) {
    std::wstring text = FormatWString(decimals == 1 ? L"%.1f" : L"%.0f", static_cast<double>(value));
    return text;
}

// Whole numbers as the texts show them: non-negative values only.
uint32_t Unsigned(float value) { return value > 0.0f ? static_cast<uint32_t>(value) : 0u; }

// A modifier line: one of the buff texts with its placeholders filled, framed for the list.
struct ModifierLine {
    // Index of the raw text in the game's table, resolved when FramedLines runs.
    int32_t                                             text = 0;
    // Placeholder and value pairs, applied in this order to the same string. A value that itself
    // held a later placeholder would have that part replaced too.
    std::vector<std::pair<std::wstring, std::wstring>>  values;
};

// Nests three texts: the values go into the line's text, that into the line frame at %DETAIL%, and
// the joined frames into the block at %DETAILS%. No lines give an empty string rather than an
// empty block, so a brigade without modifiers shows no list at all.
std::wstring FramedLines(const std::vector<ModifierLine>& lines) {
    if (lines.empty()) return {};
    std::wstring joined;
    for (const ModifierLine& line : lines) {
        std::wstring text = TableText(line.text);
        for (const auto& [placeholder, value] : line.values) ReplaceAll(text, placeholder, value);
        std::wstring framed = TableText(kDetailsLine);
        ReplaceAll(framed, L"%DETAIL%", text);
        // Nothing is put between the lines here, so any line break or spacing has to come from the
        // line frame's own text.
        joined += framed;
    }
    std::wstring block = TableText(kDetailsBlock);
    ReplaceAll(block, L"%DETAILS%", joined);
    return block;
}

std::wstring Number(int32_t value) { return std::to_wstring(value); }

// 0 while the switch is off or the value not positive, else how full it is: 1 below a tenth, 2
// below three tenths, 3 below eight tenths, else 4.
int32_t ClassifyFill(float value, float scale, int32_t enable) {
    // The switch is tested before the division, so the scale does not matter while it is off. It
    // must not be zero otherwise.
    if (enable <= 0 || value <= 0.0f) return 0;
    const float q = value / scale;
    // The limits are exclusive, so a value on a limit belongs to the level above: with scale 1,
    // 0.25 gives 2 and 0.3 gives 3. A value beyond the scale still gives 4, which keeps the result
    // within 0 to 4 for use as an index.
    if (q < 0.1f) return 1;
    if (q < 0.3f) return 2;
    if (q < 0.8f) return 3;
    return 4;
}

// The status rows with more to them than a figure, each read off the brigade's queries.
void UnitsRowText(const KVBrigade& b, RV3MacroString& text) {
    const KVBrigadeType* type = b.GetBrigadeType();
    // Full health of one unit by the type's constant. Without a type it is 0, which the health
    // branch below checks before dividing.
    const float hitPoints = type ? type->GetConstant(KVBrigadeType::kHitPoints) : 0.0f;
    // The unit list is read only when it is not empty and its units are cached, and the reference
    // may still yield null. The branches below then show full health instead of reading a unit.
    const KVEntityUnit* first = !b.GetUnits().empty() && b.AreUnitsCached() ? b.GetUnits().front().unit.Get() : nullptr;
    // A trireme fills the units row with hit points instead of a head count: health 150.4 of 200
    // reads 150 of 200. This test precedes the single-unit one, so a trireme with a maximum of one
    // unit does not get the percentage row.
    if (b.IsOfSubclass(TextSubclass::Trireme)) {
        text.SetStringRef(kRowUnitsText, kTextModule);
        text.SetFloatArgument(L"%UNITS%", first ? std::round(first->health) : hitPoints, 0);
        text.SetFloatArgument(L"%MAXUNITS%", hitPoints, 0);
    } else if (b.GetMaxUnits() == 1) {
        text.SetStringRef(kRowHealthText, kTextModule);
        uint32_t health = 100;
        // Rounding up keeps a unit with a trace of health from showing 0: 0.5 of 80 is 0.625
        // percent and shows 1. The cap holds the figure at 100 should health exceed the type's
        // constant.
        if (first && hitPoints > 0.0f) health = std::min(Unsigned(std::ceil(100.0f * first->health / hitPoints)), 100u);
        text.SetArgument(L"%HEALTH%", health);
    } else {
        text.SetStringRef(kRowUnitsText, kTextModule);
        text.SetArgument(L"%UNITS%", b.GetUnitCount());
        text.SetArgument(L"%MAXUNITS%", b.GetMaxUnits());
    }
}

void MoraleRowText(const KVBrigade& b, RV3MacroString& text) {
    // Morale is a fraction. The row shows it as a percentage rounded to the nearest whole, so
    // 0.746 becomes 74.6 and then 75. The ceiling is rounded the same way, so equal values show
    // equal figures.
    const float morale = b.GetMorale();
    text.SetStringRef(kRowMoraleText, kTextModule);
    text.SetArgument(L"%MORALE%", Unsigned(std::floor(100.0f * morale + 0.5f)));
    text.SetArgument(L"%MAXMORALE%", Unsigned(std::floor(100.0f * b.GetMoraleCeiling() + 0.5f)));
    // Zero morale is tested first, so it stays red even while a blessing or a heroic general would
    // colour the row blue.
    const wchar_t* colour = morale <= 0.0f ? L"#f00"
                            : b.HasBuff(kBuffMorale) || b.GetGroupSkills()[KVSession::kSkillHeroics] > 0 ? L"#66f"
                                                                                                     : L"#fff";
    text.SetArgument(L"%CLR%", colour);
}

void FoodRowText(const KVBrigade& b, RV3MacroString& text, float supplies) {
    text.SetStringRef(kRowFoodText, kTextModule);
    // Rounded up, so a remainder such as 0.05 shows as 1 rather than 0. The colour below still
    // turns red for it, being chosen from the unrounded amount.
    text.SetArgument(L"%FOOD%", Unsigned(std::ceil(supplies)));
    text.SetArgument(L"%MAXFOOD%", Unsigned(std::ceil(b.GetSupplyCapacity())));
    // Blue marks outside help with food: being inside a container, the logistics buff, or a group
    // logistics skill above level 0.
    const bool helped = b.GetContainer().IsValid() || b.HasBuff(kBuffLogistics) ||
                        b.GetGroupSkills()[KVSession::kSkillLogistics] > 0;
    text.SetArgument(L"%CLR%", supplies < 0.1f ? L"#f00" : helped ? L"#66f" : L"#fff");
}

void UnrestRowText(const KVBrigade& b, RV3MacroString& text) {
    // The fourth level, past eight tenths of the way to rebellion, is shown as the last
    // warning before the brigade rises.
    static constexpr std::array<std::pair<const wchar_t*, const wchar_t*>, 5> kLevels = {
        {{L"None", L"#fff"}, {L"Low", L"#ff0"}, {L"Moderate", L"#fa0"}, {L"High", L"#f50"}, {L"Very high", L"#f00"}}};
    // Unrest is read from the morale value, and only under the rebellion buff. With the buff, 0.5
    // classifies as 3 and reads "High"; without it the switch is 0 and the row reads "None"
    // whatever the morale. The table above needs an entry for each level ClassifyFill can return.
    const auto& [words, colour] =
        kLevels[static_cast<std::size_t>(ClassifyFill(b.GetMorale(), 1.0f, b.HasBuff(kBuffRebellion) ? 1 : 0))];
    text.SetStringRef(kRowUnrestText, kTextModule);
    text.SetArgument(L"%UNREST%", words);
    text.SetArgument(L"%CLR%", colour);
}

void ExperienceRowText(const KVBrigade& b, RV3MacroString& text) {
    const std::vector<float>& thresholds = KVTuning::Of(b.GetWorld()).xpLevels;
    const int32_t level = b.GetLevel();
    // The number of thresholds bounds the levels that can still be earned: with four thresholds,
    // levels 0 to 3 show progress and level 4 does not. A brigade that serves a captor or is held
    // by an ally shows none either.
    if (!b.ServesCaptor() && !b.IsHeldByAlly() && level >= 0 && static_cast<std::size_t>(level) < thresholds.size()) {
        text.SetStringRef(kRowExperienceText, kTextModule);
        text.SetArgument(L"%XP%", static_cast<int32_t>(std::ceil(b.GetXPInLevel())));
        text.SetArgument(L"%MAXXP%", static_cast<int32_t>(std::ceil(b.GetXPLevelSpan())));
    } else {
        text.SetStringRef(kRowNoExperienceText, kTextModule);
        // The row's record is reused between calls, so the experience figures of an earlier call
        // are dropped along with the text that used them.
        text.ClearArguments();
    }
}

// What a tooltip shows besides the figures: its frame, the line of what the brigade does and its
// description.
struct TooltipLines {
    int32_t frame;
    // Text index for %COMMAND%; -1 shows an empty line.
    int32_t line;
    // Text index for %TOOLTIP%: the type's own tooltip unless the brigade's situation calls for
    // another.
    int32_t description;
};

// Covers the three states with a description of their own. Other states, a slave's among them,
// keep the caller's fallback.
int32_t CaptiveTooltip(KVBrigade::BrigadeCaptiveState state, int32_t otherwise) {
    using State = KVBrigade::BrigadeCaptiveState;
    switch (state) {
    case State::Rebel: return kTooltipRebels;
    case State::Surrendered: return kTooltipSurrendered;
    case State::Routing: return kTooltipRouting;
    default: return otherwise;
    }
}

// The order the brigade (or its group's leader) carries out, by its command's name text; -1 for
// none or a definition without a name text, which shows an empty line rather than stopping the frame.
int32_t OrderLine(const KVBrigade& b) {
    const KVBrigade* leader = b.GetGroupLeader(0);
    // A grouped brigade reports its leader's pending order in place of its own, even when the
    // leader has none and the brigade does.
    const KVEntityCommand* pending = (leader ? leader : &b)->GetPendingCommand();
    // Having no order, or one without a type, gives the idle line. The -1 below is left for a type
    // whose article lacks a name text.
    if (!pending || !pending->GetCommandType()) return kTooltipIdle;
    const uint32_t article = pending->GetCommandType()->GetArticle();
    const RV3Language& texts = GetLanguage(kLanguageKV);
    // The pair is checked before its index is asked for, because not every command's article need
    // have a name.
    return texts.HasPairString(article, kNameField) ? static_cast<int32_t>(texts.GetPairIndex(article, kNameField))
                                                   : -1;
}

// The first matching case wins, so the order of the tests is the order of importance: select
// first, captured, captive state, container, foreign owner, and finally the order being carried
// out. A case changes only what differs from the defaults set at the top.
TooltipLines ChooseTooltipLines(const KVBrigade& b, const KVSelectionPanel& panel, int32_t mode, int32_t ownTooltip) {
    using State = KVBrigade::BrigadeCaptiveState;
    const State state = b.GetCaptiveState();
    TooltipLines lines{kTooltipFull, kTooltipIdle, ownTooltip};
    const KVCmdObject* container = b.GetContainer().Get();
    // In mode 1 the full description is kept for brigades inside the object whose panel is open.
    // Any other gets the request to select it, even when it is routing or captured, because this
    // test comes first.
    if (mode == 1 && (!container || container->GetID() != panel.panelObjectId)) {
        lines.description = kTooltipSelectForDetails;
    } else if (b.IsCapturedLocalBrigade()) {
        lines.description = kTooltipCapturedOwn;
    } else if (state == State::Rebel || state == State::Surrendered || state == State::Routing) {
        lines.description = CaptiveTooltip(state, lines.description);
        // The short frame goes with these states; the command line stays at its idle default.
        lines.frame = kTooltipShort;
    } else if (container) {
        // The container may be another brigade or a place. The cast tells them apart, and a
        // carrying trireme is worded differently from other carriers.
        if (const auto* carrier = dynamic_cast<const KVBrigade*>(container))
            lines.line = carrier->IsOfSubclass(TextSubclass::Trireme) ? kTooltipAboardShip : kTooltipCarried;
        else
            lines.line = container->IsKindOf(KVWorldObject::kTypeMine) ? kTooltipInMine : kTooltipInSettlement;
    } else if (const KVWorldContext* world = b.GetWorld();
               !world || !world->Factions().IsPlayerFaction(b.GetFactionIndex())) {
        // What a brigade outside the player's faction is doing is not told. The same empty line
        // covers a missing world, where ownership cannot be checked.
        lines.line = -1;
    } else {
        lines.line = OrderLine(b);
    }
    return lines;
}

// A general, or of a type that earns experience.
bool IsSkilled(const KVBrigade& b) {
    const KVBrigadeType* type = b.GetBrigadeType();
    return type && (type->GetSubclass() == TextSubclass::General || type->GetBuildValues().earnsExperience);
}

// The figures of a full tooltip: strength, food, morale, skills, buffs and the owner's name (its
// ID in debug).
void FillTooltipFigures(const KVBrigade& b, RV3MacroString& tooltip, bool debug) {
    std::wstring skills = L"N/A";
    if (IsSkilled(b)) {
        const std::array<int32_t, KVBrigade::kSkillCount> own = b.GetSkillLevels();
        // Skill levels count from 0 but are shown from 1, so levels 0, 2, 1, 0 read "1/3/2/1".
        skills = FormatWString(L"%d/%d/%d/%d", own[0] + 1, own[1] + 1, own[2] + 1, own[3] + 1);
    }
    std::wstring buffs;
    b.BuildDetailsText(buffs);
    tooltip.SetArgument(L"%UNITS%", b.GetUnitCount());
    tooltip.SetArgument(L"%MAXUNITS%", b.GetMaxUnits());
    tooltip.SetArgument(L"%FOOD%", KVShownNumber(b.GetCargo(KVCmdObject::kCargoSupplies)));
    tooltip.SetArgument(L"%MORALE%", KVShownNumber(100.0f * b.GetMorale()));
    tooltip.SetArgument(L"%SKILLS%", skills);
    tooltip.SetArgument(L"%BUFFS%", buffs);
    if (debug) {
        tooltip.SetArgument(L"%FACTION%", std::to_wstring(b.GetID()));
        // In debug the faction slot already holds the ID, so the owner lookup below must not
        // overwrite it.
        return;
    }
    const KVEntityFaction* faction = b.GetFaction();
    uint32_t owner = 0;
    const RV3Language& texts = GetLanguage(kLanguageKV);
    // The checks depend on their order: TryGetIndex writes the owner index that HasPairString then
    // reads. If any of them fails, %FACTION% is filled with an empty text so that the slot still
    // has a value.
    if (faction && texts.TryGetIndex(faction->GetTypeName(), owner) && texts.HasPairString(owner, kNameField))
        tooltip.SetTextArgument(L"%FACTION%", static_cast<int32_t>(texts.GetPairIndex(owner, kNameField)), kTextModule);
    else
        tooltip.SetArgument(L"%FACTION%", L"");
}

}  // namespace brigadetexts
}  // namespace

// The two numbers do different work: row picks which of the brigade's records is written, kind
// picks what goes in it. The returned pointer refers to that record, so a second request for the
// same row overwrites the first.
RV3MacroString* KVBrigadePresenter::GetStatText(KVBrigade& brigade, int32_t kind, int32_t row) {
    using namespace brigadetexts;
    RV3MacroString& text = brigade.StatText(row);
    const float supplies = brigade.GetCargo(KVCmdObject::kCargoSupplies);
    switch (kind) {
    case KVBrigade::kStatusUnits:
    case KVBrigade::kStatusSlaveUnits: UnitsRowText(brigade, text); break;
    case KVBrigade::kStatusMorale: MoraleRowText(brigade, text); break;
    case KVBrigade::kStatusStamina:
        text.SetStringRef(kRowStaminaText, kTextModule);
        text.SetArgument(L"%STAMINA%", Unsigned(std::floor(100.0f * brigade.GetStamina() + 0.5f)));
        break;
    case KVBrigade::kStatusFood: FoodRowText(brigade, text, supplies); break;
    case KVBrigade::kStatusUnrest: UnrestRowText(brigade, text); break;
    case KVBrigade::kStatusCargo:
        text.SetStringRef(kRowCargoText, kTextModule);
        // Total cargo is measured against the supply capacity, the same limit the food row shows.
        // Both are rounded up, so a small remainder stays visible.
        text.SetArgument(L"%CARGO%", Unsigned(std::ceil(brigade.GetCargoTotal())));
        text.SetArgument(L"%MAXCARGO%", Unsigned(std::ceil(brigade.GetSupplyCapacity())));
        break;
    case KVBrigade::kStatusExperience: ExperienceRowText(brigade, text); break;
    case KVBrigade::kStatusFoodAmount:
        text.SetStringRef(kRowFoodAmountText, kTextModule);
        text.SetArgument(L"%FOOD%", Unsigned(std::ceil(supplies)));
        break;
    // The qualified name calls the base version directly. A virtual call could lead back to the
    // brigade's own operation, which asks this presenter again.
    default: return brigade.KVCmdObject::GetStatText(kind, row);
    }
    return &text;
}

RV3MacroString* KVBrigadePresenter::GetTooltip(KVBrigade& brigade, const KVSelectionPanel& panel, int32_t mode) {
    using namespace brigadetexts;
    using State = KVBrigade::BrigadeCaptiveState;
    RV3MacroString& tooltip = brigade.TooltipText();
    // The record is every object's: nothing of the one asked before stays in it.
    tooltip.ClearArguments();
    const State state = brigade.GetCaptiveState();
    const bool dummy = brigade.IsDummy();
    // A slave or rebel gets the article of that condition before its type is considered. Otherwise
    // the article is the brigade's pedia index, or 0 for a dummy.
    brigade.TooltipArticle() = state == State::Slave ? kSlaveArticle
                               : state == State::Rebel ? kRebelArticle
                               : !dummy ? static_cast<uint32_t>(brigade.GetPediaIndex())
                                        : 0u;
    const bool debug = brigade.GetApp() && brigade.GetApp()->GetDebug() != 0;
    const std::wstring title = brigade.GetDisplayName();
    // A kind whose article has no tooltip text shows an empty line: text 0 names none, and
    // expanding it would stop the frame that hovers the brigade.
    const int32_t ownTooltip = brigade.GetTooltipIndex() != 0 ? brigade.GetTooltipIndex() : -1;
    // A dummy in debug gets just a title and a description in the short frame. The path returns
    // before the figures are filled, but still ends in BuildCommandTooltip like the normal one.
    if (debug && dummy) {
        tooltip.SetStringRef(kTooltipShort, kTextModule);
        tooltip.SetArgument(L"%TITLE%", title);
        tooltip.SetTextArgument(L"%TOOLTIP%", CaptiveTooltip(state, ownTooltip), kTextModule);
        return brigade.BuildCommandTooltip(panel, mode);
    }
    const TooltipLines lines = ChooseTooltipLines(brigade, panel, mode, ownTooltip);
    tooltip.SetStringRef(lines.frame, kTextModule);
    tooltip.SetArgument(L"%TITLE%", title);
    tooltip.SetTextArgument(L"%COMMAND%", lines.line, kTextModule);
    tooltip.SetTextArgument(L"%TOOLTIP%", lines.description, kTextModule);
    // The figures are set for the short frame as well. Debug mode changes one of them, showing the
    // brigade's ID in place of its owner.
    FillTooltipFigures(brigade, tooltip, debug);
    return brigade.BuildCommandTooltip(panel, mode);
}

namespace {
namespace brigadetexts {

std::wstring PercentText(float x) {
    std::wstring text;
    KVBrigade::FormatBonusPercent(text, x);
    return text;
}

// The lines of one skill, the brigade's own level and then its generals', each while it is above 0.
void AddSkillLines(std::vector<ModifierLine>& lines, const KVTuning& tuning, std::size_t skill, int32_t ownLevel,
                   int32_t groupLevel, int32_t ownText, int32_t groupText) {
    // Own level first, then the group's, each paired with its text, so one loop yields at most two
    // lines in that order.
    const std::array<std::pair<int32_t, int32_t>, 2> levels = {{{ownLevel, ownText}, {groupLevel, groupText}}};
    for (const auto& [level, line] : levels) {
        if (level <= 0) continue;
        // The bonus is computed from the level counted from 0, while the points shown add 1: level
        // 2 is worth GetSkillValue(2) and reads as 3 points. Level 0, shown elsewhere as 1, has
        // already been skipped and adds no line.
        const float value = KVBrigadeType::GetSkillValue(level);
        const std::wstring points = Number(level + 1);
        switch (skill) {
        // Initiative is the one skill here whose line carries two bonuses, for running and for
        // view range, so its text needs both placeholders filled.
        case KVSession::kSkillInitiative:
            lines.push_back({line,
                             {{L"%RUN%", Decimals(10.0f * value, 1)},
                              {L"%VIEW%", Decimals(value * tuning.initiativeViewRange, 1)},
                              {L"%POINTS%", points}}});
            break;
        case KVSession::kSkillLogistics:
            lines.push_back({line, {{L"%BUFF%", PercentText(value)}, {L"%POINTS%", points}}});
            break;
        // Heroics is scaled by the tuning's morale buff before it becomes a percentage: a value of
        // 0.5 with a buff of 0.3 shows 15.
        case KVSession::kSkillHeroics:
            lines.push_back(
                {line,
                 {{L"%BUFF%", Number(static_cast<int32_t>(std::floor(100.0f * value * tuning.moraleHeroicsBuff + 0.5f)))},
                  {L"%POINTS%", points}}});
            break;
        // Engineering comes through here: its value is shown as a plain percentage, so 0.25 reads
        // 25.
        default:
            lines.push_back({line,
                             {{L"%BUFF%", Number(static_cast<int32_t>(std::floor(100.0f * value + 0.5f)))},
                              {L"%POINTS%", points}}});
            break;
        }
    }
}

void AddBrigadeSkillLines(std::vector<ModifierLine>& lines, const KVBrigade& b, const KVTuning& tuning,
                          std::size_t skill, int32_t ownText, int32_t groupText) {
    // One skill number indexes both the brigade's own levels and the group's, so it must be a
    // valid index for the two.
    AddSkillLines(lines, tuning, skill, b.GetSkillLevels()[skill], b.GetGroupSkills()[skill], ownText, groupText);
}

// Title and body are passed as text references rather than finished strings. Callers that show
// more, such as a modifier list, add those arguments afterwards.
void SetDetailsFrame(RV3MacroString& text, int32_t index, int32_t title, int32_t body) {
    text.SetStringRef(index, kTextModule);
    text.SetTextArgument(L"%TITLE%", title, kTextModule);
    text.SetTextArgument(L"%TOOLTIP%", body, kTextModule);
}

void UnitsDetails(const KVBrigade& b, RV3MacroString& text) {
    // A brigade at or above its maximum has no recruits on the way, so it gets the plain frame and
    // skips the progress figures.
    if (!(b.GetUnitCount() < b.GetMaxUnits())) {
        SetDetailsFrame(text, kDetailsFrame, 5348, 5349);
        return;
    }
    SetDetailsFrame(text, kDetailsReinforcing, 5348, 5349);
    const float perUnit = b.GetRecruitsPerMan();
    // Progress towards the next man as a share of the recruits he takes: 3 of 12 shows 25.
    // Rounding down keeps 11.9 of 12 at 99, so 100 does not appear early.
    text.SetArgument(L"%PROGRESS%", Unsigned(std::floor(100.0f * b.GetRecruitProgress() / perUnit)));
    text.SetFloatArgument(L"%RATE%", kRateDisplayFactor * b.GetRecruitRate(), 1);
}

// The morale's modifiers: serving a captor or held by an ally, a shrine's blessing, heroics.
void MoraleDetails(const KVBrigade& b, RV3MacroString& text, const KVTuning& tuning) {
    std::vector<ModifierLine> lines;
    // The captor's and the ally's penalty exclude each other, the captor's going first. The line
    // shows the size without its sign: a tuning value of -0.25 reads 25.
    if (b.ServesCaptor())
        lines.push_back({1925, {{L"%DEBUFF%", Number(std::abs(static_cast<int32_t>(100.0f * tuning.moraleMercenaryBuff)))}}});
    else if (b.IsHeldByAlly())
        lines.push_back({1922, {{L"%DEBUFF%", Number(std::abs(static_cast<int32_t>(100.0f * tuning.moraleAllyBuff)))}}});
    if (b.HasBuff(kBuffMorale))
        lines.push_back({1926, {{L"%BUFF%", Number(static_cast<int32_t>(std::floor(100.0f * tuning.moraleShrineBuff + 0.5f)))}}});
    AddBrigadeSkillLines(lines, b, tuning, KVSession::kSkillHeroics, 1923, 1924);
    SetDetailsFrame(text, kDetailsMorale, 5305, 5306);
    // Set even when no modifier applies. FramedLines then returns an empty string, which replaces
    // whatever list the shared record held before.
    text.SetArgument(L"%BUFFS%", FramedLines(lines));
}

// The food's use per five days and how long it lasts, with the modifiers: foraging in camp, a
// shrine's blessing, logistics.
void FoodDetails(const KVBrigade& b, RV3MacroString& text, const KVTuning& tuning, float campProgress) {
    std::vector<ModifierLine> lines;
    // Use per unit with the buff, the generals and the container taken into account, times the
    // units, times five. The modifier lines below explain this figure and do not change it.
    const float use = b.GetUnitSupplyConsumption(KVBrigade::kSupplyLogisticsBuff | KVBrigade::kSupplyGeneralLogistics |
                                                 KVBrigade::kSupplyContainer) *
                      static_cast<float>(b.GetUnitCount()) * kRateDisplayFactor;
    // Foraging is listed once the camp is complete, at progress 1; a camp still being set up adds
    // no line.
    if (campProgress >= 1.0f)
        lines.push_back({1916,
                         {{L"%BUFF%", Decimals(0.5f * tuning.unitSupplyConsumption * static_cast<float>(b.GetUnitCount()), 1)}}});
    if (b.HasBuff(kBuffLogistics)) lines.push_back({1911, {{L"%BUFF%", PercentText(tuning.shrineSupplyReduction)}}});
    AddBrigadeSkillLines(lines, b, tuning, KVSession::kSkillLogistics, 1912, 1913);
    SetDetailsFrame(text, kDetailsFood, 5333, 5329);
    text.SetFloatArgument(L"%CONSUMPTION%", use, 1);
    // Supplies divided by the use per five days: 30 with a use of 4 gives 7.5. A use below 1
    // counts as 1, which also avoids dividing by zero for a brigade that eats nothing.
    text.SetFloatArgument(L"%WEEKS%", b.GetCargo(KVCmdObject::kCargoSupplies) / std::max(use, 1.0f), 1);
    text.SetArgument(L"%BUFFS%", FramedLines(lines));
}

void SkillDetails(const KVBrigade& b, RV3MacroString& text, const KVTuning& tuning, int32_t kind) {
    // Columns: status kind, skill index, title text, body text, and the line text for the
    // brigade's own level. A new row must keep this order, because the loop reads it by position.
    static constexpr std::array<std::array<int32_t, 5>, 4> kSkillRows = {{
        {KVBrigade::kStatusLogistics, static_cast<int32_t>(KVSession::kSkillLogistics), 5296, 5297, 1912},
        {KVBrigade::kStatusInitiative, static_cast<int32_t>(KVSession::kSkillInitiative), 5294, 5295, 1920},
        {KVBrigade::kStatusEngineering, static_cast<int32_t>(KVSession::kSkillEngineering), 5278, 5279, 1914},
        {KVBrigade::kStatusHeroics, static_cast<int32_t>(KVSession::kSkillHeroics), 5292, 5293, 1918},
    }};
    std::vector<ModifierLine> lines;
    for (const auto& row : kSkillRows) {
        if (row[0] != kind) continue;
        // The line for the generals' level is taken to be the text right after the own one, as
        // with 1912 and 1913 for logistics. A new skill needs its two texts side by side in the
        // table.
        AddBrigadeSkillLines(lines, b, tuning, static_cast<std::size_t>(row[1]), row[4], row[4] + 1);
        SetDetailsFrame(text, kDetailsSkill, row[2], row[3]);
        text.SetArgument(L"%BUFFS%", FramedLines(lines));
    }
}

}  // namespace brigadetexts
}  // namespace

RV3MacroString* KVBrigadePresenter::GetDetailsText(KVBrigade& brigade, int32_t kind) {
    using namespace brigadetexts;
    // This is the same record GetTooltip writes, so asking for details replaces the brigade's
    // tooltip and the earlier one must be expanded first.
    RV3MacroString& text = brigade.TooltipText();
    const KVWorldContext* world = brigade.GetWorld();
    // A copy, because without a world there is nothing to refer to. Default tuning values then
    // serve for the figures.
    const KVTuning tuning = world ? world->Rules().GetTuning() : KVTuning{};
    switch (kind) {
    case KVBrigade::kStatusUnits: UnitsDetails(brigade, text); break;
    case KVBrigade::kStatusMorale: MoraleDetails(brigade, text, tuning); break;
    case KVBrigade::kStatusFood: FoodDetails(brigade, text, tuning, brigade.GetCampProgress()); break;
    case KVBrigade::kStatusSlaveUnits: SetDetailsFrame(text, kDetailsFrame, 5324, 5325); break;
    case KVBrigade::kStatusUnrest: SetDetailsFrame(text, kDetailsFrame, 5322, 5323); break;
    case KVBrigade::kStatusLogistics:
    case KVBrigade::kStatusInitiative:
    case KVBrigade::kStatusEngineering:
    case KVBrigade::kStatusHeroics:
        SkillDetails(brigade, text, tuning, kind);
        // The skill rows keep the command hint as it was.
        return &text;
    case KVBrigade::kStatusCargo: SetDetailsFrame(text, kDetailsFrame, 5261, 5262); break;
    case KVBrigade::kStatusExperience: {
        const int32_t level = brigade.GetLevel();
        // Same level test as in ExperienceRowText, without its captor and ally conditions. It
        // chooses between the body for a brigade that can still rise and the one for a brigade
        // past the last threshold.
        const bool levelsLeft =
            level >= 0 && static_cast<std::size_t>(level) < KVTuning::Of(brigade.GetWorld()).xpLevels.size();
        SetDetailsFrame(text, kDetailsFrame, 5357, levelsLeft ? 5358 : 5359);
        break;
    }
    case KVBrigade::kStatusFoodAmount: SetDetailsFrame(text, kDetailsFrame, 5317, 5318); break;
    default:
        // The base's return value is not used; the record taken above is returned for these kinds
        // as well.
        brigade.KVCmdObject::GetDetailsText(kind);
        break;
    }
    // Index -1 empties the command hint, so one left in the shared record by an earlier tooltip
    // does not appear under the details.
    text.SetTextArgument(L"%TIPCOMMAND%", -1, -1);
    return &text;
}

void KVBrigadePresenter::GetProgressInfo(KVBrigade& brigade, KVProgressInfo& progress) {
    using namespace brigadetexts;
    const KVEntityCommand* running = brigade.GetRunningCommand();
    const KVEntityCommand* pending = brigade.GetPendingCommand();
    const KVEntityCommand* command = nullptr;
    // A running command that shows progress comes first. A pending one stands in only if its type
    // allows it and it has progressed recently, so a stalled order shows no bar. Both branches
    // require a command type, which the code below uses without checking again.
    if (running && running->GetCommandType() && running->GetCommandType()->ShowsRunningProgress())
        command = running;
    else if (pending && pending->GetCommandType() && pending->GetCommandType()->ShowsPendingProgress() &&
             pending->IsRecentlyProgressed())
        command = pending;
    // Nothing to show leaves the caller's record as it was, flags and kind included.
    if (!command) return;
    progress.flags = 0;
    progress.kind = static_cast<int32_t>(brigade.GetPortraitIndex());

    RV3MacroString& text = progress.text;
    const auto setCommand = [&] {
        const uint32_t article = command->GetCommandType()->GetArticle();
        text.SetTextArgument(L"%COMMAND%",
                             static_cast<int32_t>(GetLanguage(kLanguageKV).GetPairIndex(article, kProgressNameField)),
                             kTextModule);
    };
    // A variable the command does not carry reads as 0, so a command that has not stored its
    // figures yet shows no work done or cargo moved.
    const auto variable = [&](KVEntityCommand::VariableType which) {
        return command->HasVariable(which) ? command->GetFloatVariable(which) : 0.0f;
    };
    switch (command->GetCommandKind()) {
    case TextCommandKind::kPickupCargo:
    case TextCommandKind::kDropCargo: {
        // A brigade without units carries nothing and has no capacity: no share to show.
        const float capacity = brigade.GetSupplyCapacity();
        progress.SetFraction(capacity > 0.0f ? brigade.GetCargoTotal() / capacity : 0.0f);
        text.SetStringRef(kProgressCargo, kTextModule);
        setCommand();
        // The bar shows how full the brigade is, while this figure is the amount stored with the
        // command, so the two need not agree.
        text.SetArgument(L"%CARGO%", Unsigned(std::floor(variable(TextCommandVar::kCargoAmount))));
        break;
    }
    case TextCommandKind::kExecute: {
        // Stands when there is nothing to measure, such as no capacity or no hit points and no
        // work done: the job then counts as finished.
        float fraction = 1.0f;
        if (brigade.IsOfSubclass(TextSubclass::Sheep)) {
            const KVBrigadeType* type = brigade.GetBrigadeType();
            const float full = static_cast<float>(brigade.GetMaxUnits()) *
                               (type ? type->GetConstant(KVBrigadeType::kCargoCapacityPerUnit) : 0.0f);
            // For sheep the progress is the supplies already gone from a full load: with 200 as
            // full and 50 left it is 0.75. The full load is reckoned from the maximum units, so it
            // does not shrink as units are lost.
            if (full > 0.0f) fraction = 1.0f - brigade.GetCargo(KVCmdObject::kCargoSupplies) / full;
        } else {
            const float done = variable(TextCommandVar::kWorkDone);
            const float left = brigade.GetTotalHitpoints();
            // The whole is work done plus hit points left, so no starting total has to be stored:
            // 30 done and 90 left give 0.25.
            if (done + left > 0.0f) fraction = 1.0f - left / (done + left);
        }
        progress.SetFraction(fraction);
        text.SetStringRef(kProgressExecute, kTextModule);
        // The fraction turns negative if the supplies exceed the full load, so the figure is held
        // between 0 and 100. The bar gets the unclamped value through SetFraction.
        text.SetArgument(L"%PROGRESS%", std::min(Unsigned(std::floor(100.0f * std::max(fraction, 0.0f))), 100u));
        setCommand();
        break;
    }
    case TextCommandKind::kReturnHome: {
        const float carried = variable(TextCommandVar::kCargoAmount);
        // Those carried are counted together with the units still present: 30 carried and 10
        // remaining make a total of 40 and a bar at 0.75. An empty total shows 0 instead of
        // dividing by zero.
        const float total = static_cast<float>(brigade.GetUnitCount()) + carried;
        progress.SetFraction(total > 0.0f ? std::min(carried / total, 1.0f) : 0.0f);
        text.SetStringRef(kProgressReturnHome, kTextModule);
        setCommand();
        text.SetArgument(L"%PROGRESS1%", static_cast<int32_t>(std::lround(carried)));
        text.SetArgument(L"%PROGRESS2%", static_cast<int32_t>(std::lround(total)));
        break;
    }
    // Other commands take the base's progress text. The flags and the portrait kind set above are
    // already in the record when it runs.
    default: brigade.KVCmdObject::GetProgressInfo(progress); break;
    }
}
