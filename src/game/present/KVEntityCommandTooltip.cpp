/*
 * Fills a command's tooltip by choosing a template from the game's string table and putting
 * titles, costs and key names into its placeholders. GetTooltip is the entry: it prepares the
 * tooltip the command keeps, leaves brigade builds and trade route changes to their own fillers,
 * and handles the other commands itself. After that it adds the key hint and lets the first
 * selected object adjust the result. The fillers work from the command's target and throw when it
 * does not suit the command. A cost that would lift a faction's expenses above its income is
 * marked red.
 */
#include <cmath>
#include <string>

#include "game/brigades/KVBrigadeType.h"
#include "game/cities/KVCity.h"
#include "game/commands/KVEntityCommand.h"
#include "game/commands/KVTooltipText.h"
#include "game/factions/KVEntityFaction.h"
#include "game/routes/KVTradeRoute.h"
#include "game/world/KVCmdObject.h"
#include "game/world/KVWorldContext.h"
#include "game/world/KVWorldFactions.h"
#include "game/world/KVWorldSelection.h"
#include "rv3/core/RV3Exception.h"
#include "rv3/core/RV3Language.h"
#include "rv3/core/RV3StringUtils.h"
#include "rv3/input/RV3InputManager.h"

namespace {

const auto kTextModule = static_cast<int32_t>(kLanguageKV);

// Second keys of the texts a definition's article names.
constexpr int32_t kTitleField = 2;
// The field is the second half of a key whose first half is the article. Brigade titles use one of
// the three city fields below instead of kTitleField.
constexpr int32_t kDescriptionField = 3;
constexpr int32_t kOwnCityTitleField = 170;
constexpr int32_t kAlliedCityTitleField = 168;
constexpr int32_t kForeignCityTitleField = 169;

constexpr int32_t kTooltipText = 3583;
constexpr int32_t kTooltipErrorText = 3606;
constexpr int32_t kBuildText = 3588;
constexpr int32_t kBuildErrorText = 3585;
constexpr int32_t kSkillsText = 3587;
constexpr int32_t kNoExperienceText = 3586;
// The first of a run of texts, one per level: the rounded skill is added to this index, so the
// texts must stay consecutive in the string table.
constexpr int32_t kSkillLevelText = 3741;
constexpr int32_t kCannotChangeText = 2678;
constexpr int32_t kKeyHintText = 3638;
constexpr int32_t kGridButtonText = 3635;
constexpr int32_t kContextOrderText = 3629;

constexpr uint32_t kRouteSubject = 460;
// A world-object flag of a held city that counts as allied with its captor.
constexpr uint32_t kAlliedHoldFlag = 8;

// Indexed by button slot, from 0 at the bottom left to 8 at the top right. The order must match
// the slot numbers, and GetTooltip's range check must match the length.
const wchar_t* const kGridBindings[] = {
    L"CommandBottomLeft", L"CommandBottomMiddle", L"CommandBottomRight",
    L"CommandMiddleLeft", L"CommandMiddle",       L"CommandMiddleRight",
    L"CommandTopLeft",    L"CommandTopMiddle",    L"CommandTopRight",
};

const wchar_t kRed[] = L"#f00";
const wchar_t kWhite[] = L"#fff";

// Being noreturn, it lets callers use a pointer right after the check that raises.
[[noreturn]] void RaiseTooltipError(const std::string& message) {
    RV3_THROW(RV3Exception, message, "KVEntityCommand");
}

// Halves away from zero; a value no 32-bit integer holds is refused.
int32_t Nearest(double value) {
    const double rounded = std::round(value);
    // Written as a negated range test so that NaN, which fails both comparisons, is refused as
    // well.
    if (!(rounded >= -2147483648.0 && rounded <= 2147483647.0))
        RaiseTooltipError(FormatString("Value %g cannot be rounded to an integer.", value));
    return static_cast<int32_t>(rounded);
}

// Differs from Nearest on negative halves: -2.5 gives -2 here and -3 there. There is no range
// check.
int32_t HalfUp(float value) { return static_cast<int32_t>(std::floor(value + 0.5f)); }

// The index of a text keyed by an article and a field.
int32_t PairText(uint32_t article, int32_t field) {
    return static_cast<int32_t>(GetLanguage(kLanguageKV).GetPairIndex(article, static_cast<uint32_t>(field)));
}

void SetPairArgument(RV3MacroString& text, const wchar_t* name, uint32_t article, int32_t field) {
    text.SetTextArgument(name, PairText(article, field), kTextModule);
}

// Descriptions are optional in the string files: without one the tooltip
// shows the title alone rather than failing every frame.
void SetDescriptionArgument(RV3MacroString& text, const wchar_t* name, uint32_t article) {
    const RV3Language& table = GetLanguage(kLanguageKV);
    if (table.HasPairString(article, kDescriptionField))
        SetPairArgument(text, name, article, kDescriptionField);
    else
        text.SetTextArgument(name, -1, -1);
}

// Gives null unless the target is of the object kind and its handle is still valid, so the handle
// is not followed before both tests pass.
KVCmdObject* LiveTargetObject(const KVTarget& target) {
    if ((target.GetKind() & KVTarget::kKindObject) == 0 || !target.GetObject().IsValid()) return nullptr;
    return &*target.GetObject();
}

// Finds the city that the object is or is in. Only the outermost container reached is tested, so a
// unit within an army within a city leads to the city. The depth limit ends the climb even if
// containers form a loop.
KVCity* CityOf(KVCmdObject& object) {
    if (object.GetObjectType() == KVWorldObject::kTypeCity) return dynamic_cast<KVCity*>(&object);
    KVCmdObject* top = nullptr;
    KVCmdObject* inside = &object;
    for (int depth = 0; inside->GetContainer().IsValid() && depth < KVCmdObject::kMaxContainerDepth; ++depth)
        top = inside = &*inside->GetContainer();
    if (top && top->GetObjectType() == KVWorldObject::kTypeCity) return dynamic_cast<KVCity*>(top);
    return nullptr;
}

// Raises when the city lacks the faction; the word passed as what goes into the message.
int32_t Faction(KVEntityFaction* faction, const char* what) {
    if (!faction) RaiseTooltipError(FormatString("City has no %s faction for brigade build command.", what));
    return faction->GetIndex();
}

// Builds the text for recruiting a brigade. The city's own faction and the one controlling it both
// matter: either may supply the type, but the cost is weighed against the controlling faction's
// budget.
void FillBrigadeBuild(const KVEntityCommand& command, KVTooltipText& tooltip) {
    KVCmdObject* target = LiveTargetObject(command.GetTarget());
    if (!target) RaiseTooltipError("Target object for brigade build command cannot be NULL.");
    KVCity* city = CityOf(*target);
    if (!city)
        RaiseTooltipError(FormatString(
            "Target object for brigade build command must be a city or inside a city. (ID: %d, Type: %d)",
            static_cast<int>(target->GetID()), target->GetObjectType()));
    KVEntityFaction* own = city->GetOwnFaction();
    KVEntityFaction* ctrl = city->GetFaction();
    // Called for the check alone, with the index unused. Both pointers are followed below, so
    // these calls must stay ahead of that.
    Faction(own, "own");
    Faction(ctrl, "controlling");

    KVEntityCommand::VariableData index{};
    if (!command.GetVariable(KVEntityCommandType::kBrigadeIndex, index))
        RaiseTooltipError("Brigade index not found for brigade build command.");
    // One index runs through the own faction's types and then the controlling faction's. With 4
    // own and 3 controlling types, 5 picks the controlling type at 1, and 7 is an error. The
    // subtraction cannot wrap, since that branch is reached only when chosen is at least ownCount.
    const auto chosen = static_cast<std::size_t>(index.words[0]);
    const std::size_t ownCount = own->GetBrigadeTypes().size();
    const std::size_t ctrlCount = ctrl->GetBrigadeTypes().size();
    KVBrigadeType* type = nullptr;
    if (chosen < ownCount)
        type = own->GetBrigadeTypes()[chosen];
    else if (chosen - ownCount < ctrlCount)
        type = ctrl->GetBrigadeTypes()[chosen - ownCount];
    else
        RaiseTooltipError("Brigade build index exceeds num controlling faction brigade types.");
    const KVBrigadeType::BuildValues& values = type->GetBuildValues();

    const bool held = city->GetCaptorFaction() != -1;
    const bool allied = held && (city->IsHeldByAlly() || (city->GetFlags() & kAlliedHoldFlag) != 0);
    // The doubled rate is asked for only in a held city whose captor is not allied, and only for
    // types not marked buildForCaptor.
    const bool doubled = held && !values.buildForCaptor && !allied;
    const int32_t gold = type->GetDailyCost(doubled);
    KVWorldContext* game = command.GetWorld();
    int32_t titleField = kForeignCityTitleField;
    // Tested before the alliance, so a city that belongs to the player gets the own-city title
    // even while an ally holds it.
    if (game && city->GetOwnFactionIndex() == game->Factions().GetPlayerFactionIndex())
        titleField = kOwnCityTitleField;
    else if (allied)
        titleField = kAlliedCityTitleField;
    // Summed in 64 bits so that large amounts cannot overflow. Expenses of 90 and a cost of 15
    // against an income of 100 give red; a cost of 10 just meets the income and stays white.
    const bool overspent = static_cast<int64_t>(ctrl->GetExpenses()) + gold > ctrl->GetIncome();
    const int32_t pop = Nearest(static_cast<double>(values.recruitsPerMan) * values.unitCount);

    RV3MacroString& text = tooltip.text;
    text.SetStringRef(command.HasError() ? kBuildErrorText : kBuildText, kTextModule);
    SetPairArgument(text, L"%TITLE%", values.article, titleField);
    text.SetArgument(L"%POP%", pop);
    text.SetArgument(L"%GOLD%", gold);
    text.SetArgument(L"%GOLDCLR%", overspent ? kRed : kWhite);
    // A command with an error shows its reason in place of the description and the skills.
    if (command.HasError()) {
        command.FormatError(text, 1);
    } else {
        SetDescriptionArgument(text, L"%TOOLTIP%", values.article);
        RV3MacroString skills;
        skills.SetStringRef(kSkillsText, kTextModule);
        skills.SetArgument(L"%SIZE%", static_cast<int32_t>(values.unitCount));
        skills.SetArgument(L"%MELEEATTACK%", Nearest(values.meleeDamagePerDay));
        skills.SetArgument(L"%MELEEDEFENSE%", Nearest(values.hitPoints));
        skills.SetArgument(L"%MISSILEATTACK%", Nearest(values.missileDamage));
        // The defence is held as a fraction and shown as a percentage: 0.25 becomes 25.
        skills.SetArgument(L"%MISSILEDEFENSE%", Nearest(100.0 * static_cast<double>(values.missileDefence)));
        const std::pair<const wchar_t*, float> levels[] = {
            {L"%INITIATIVE%", values.initiative},
            {L"%LOGISTICS%", values.logistics},
            {L"%HEROICS%", values.heroics},
            {L"%ENGINEERING%", values.engineering},
        };
        // A skill of 2.5 rounds up to 3 and picks text 3744. Types that earn no experience show
        // the same fixed text for all four skills.
        for (const auto& [name, skill] : levels)
            skills.SetTextArgument(name, values.earnsExperience ? kSkillLevelText + HalfUp(skill) : kNoExperienceText,
                                   kTextModule);
        text.SetMacroArgument(L"%SKILLS%", skills);
    }
    tooltip.subject = values.article;
}

// Shows a route's present cost and capacity beside those after the change. Throws unless the
// target is a trade route.
void FillRouteChange(const KVEntityCommand& command, uint32_t article, KVTooltipText& tooltip) {
    KVCmdObject* target = LiveTargetObject(command.GetTarget());
    auto* route = target && target->GetObjectType() == KVWorldObject::kTypeTradeRoute
                      ? dynamic_cast<KVTradeRoute*>(target)
                      : nullptr;
    if (!route) RaiseTooltipError("Target object for upgrade is not a valid trade route.");
    const int32_t cost = route->GetCurrentCost();
    const int32_t unitCost = route->GetUnitCost();
    // Capacity is shown as five times the trade rate, rounded: a rate of 2.5 gives 12.5, shown as
    // 13. The new capacities below use the same factor and must keep it to stay comparable.
    const int32_t cap = Nearest(5.0 * static_cast<double>(route->GetTradeRate()));

    RV3MacroString& text = tooltip.text;
    text.SetStringRef(command.HasError() ? kTooltipErrorText : kTooltipText, kTextModule);
    SetPairArgument(text, L"%TITLE%", article, kTitleField);
    SetDescriptionArgument(text, command.HasError() ? L"%ERROR%" : L"%TOOLTIP%", article);
    text.SetArgument(L"%CAP%", cap);
    text.SetArgument(L"%COST%", cost);
    const int32_t kind = command.GetCommandKind();
    // One step changes the cost by one unit cost: from 40 with a unit cost of 10, an upgrade shows
    // 50 and a downgrade 30. Only the upgrade can turn red, and a route without a faction stays
    // white.
    if (kind == KVEntityCommandType::kUpgradeTradeRoute && route->CanUpgrade()) {
        KVEntityFaction* payer = route->GetFaction();
        const bool overspent = payer && static_cast<int64_t>(payer->GetExpenses()) + unitCost > payer->GetIncome();
        text.SetArgument(L"%CLR%", overspent ? kRed : kWhite);
        text.SetArgument(L"%NEWCOST%", cost + unitCost);
        text.SetArgument(L"%NEWCAP%", Nearest(5.0 * static_cast<double>(route->GetTradeRateAfterUpgrade())));
    } else if (kind == KVEntityCommandType::kDowngradeTradeRoute && route->CanDowngrade()) {
        text.SetArgument(L"%CLR%", kWhite);
        text.SetArgument(L"%NEWCOST%", cost - unitCost);
        text.SetArgument(L"%NEWCAP%", Nearest(5.0 * static_cast<double>(route->GetTradeRateAfterDowngrade())));
    } else {
        // When the route cannot change in the wanted direction, a fixed text takes the place of
        // both new numbers.
        text.SetTextArgument(L"%NEWCAP%", kCannotChangeText, kTextModule);
        text.SetTextArgument(L"%NEWCOST%", kCannotChangeText, kTextModule);
        text.SetArgument(L"%CLR%", kWhite);
    }
    tooltip.subject = kRouteSubject;
}

}  // namespace

// The tooltip is made on the first call and reused, so the returned reference belongs to the
// command and its content changes with the next call. Source 1 is a button of the command grid,
// with its slot; source 2 is an order given through the IssueOrder binding, where the slot is
// ignored.
KVTooltipText& KVEntityCommand::GetTooltip(const RV3InputManager& input, int32_t source, int32_t slot) const {
    if (!m_tooltip) m_tooltip = std::make_unique<KVTooltipText>();
    KVTooltipText& tooltip = *m_tooltip;
    KVEntityCommandType* definition = GetCommandType();
    const uint32_t article = definition->GetArticle();
    if (article == 0)
        RaiseTooltipError(FormatString("String index undefined for command: %s", definition->GetKey().typeName.c_str()));
    // Reset on each call, because the object still carries the values of the previous one.
    tooltip.subject = 0;
    tooltip.layoutFlag = false;

    RV3MacroString& text = tooltip.text;
    const int32_t kind = GetCommandKind();
    // The special kinds come before the general error branch because they choose their own error
    // templates.
    if (kind == KVEntityCommandType::kBuildBrigade) {
        FillBrigadeBuild(*this, tooltip);
    } else if (kind == KVEntityCommandType::kUpgradeTradeRoute || kind == KVEntityCommandType::kDowngradeTradeRoute) {
        FillRouteChange(*this, article, tooltip);
    } else if (HasError()) {
        text.SetStringRef(kTooltipErrorText, kTextModule);
        SetPairArgument(text, L"%TITLE%", article, kTitleField);
        FormatError(text, 1);
    } else {
        text.SetStringRef(kTooltipText, kTextModule);
        SetPairArgument(text, L"%TITLE%", article, kTitleField);
        SetDescriptionArgument(text, L"%TOOLTIP%", article);
    }

    // No key hint for a command in error or an unknown source. The slot test also guards the index
    // into kGridBindings below.
    if (HasError() || (source != 1 && source != 2) || (source == 1 && (slot < 0 || slot > 8))) {
        text.SetTextArgument(L"%TIPCOMMAND%", -1, -1);
    } else if (source == 1) {
        text.SetTextArgument(L"%TIPCOMMAND%", kKeyHintText, kTextModule);
        text.SetTextArgument(L"%COMMAND1%", kGridButtonText, kTextModule);
        text.SetArgument(L"%KEY%", input.FormatBindingText(kGridBindings[slot], 0, false));
    } else {
        text.SetTextArgument(L"%TIPCOMMAND%", kKeyHintText, kTextModule);
        text.SetTextArgument(L"%COMMAND1%", kContextOrderText, kTextModule);
        text.SetArgument(L"%KEY%", input.FormatBindingText(L"IssueOrder", 0, false));
        SetPairArgument(text, L"%COMMAND%", article, kTitleField);
    }
    // Runs last so that the selected object sees the finished text and can still change it.
    if (KVWorldContext* world = GetWorld())
        if (const KVCmdObject* selected = world->Selection().GetFirstSelected()) selected->OnCommandTooltip(*this, tooltip);
    return tooltip;
}
