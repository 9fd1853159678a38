/*
 * Announces a coming change in the cost of a truce, counts down the time left and lets the player
 * accept it. The tag keeps just the other faction's index; Update, CanBearCost and GetTooltip look
 * up the relation with the player's faction afresh, so they follow its current state. CanBearCost
 * decides both how the tooltip presents the offer and whether the primary key acts. The countdown
 * comes from KVTruceViolationNewsTag::SecondsLeft, so both kinds of news share one time window.
 */
#include "game/present/KVTruceCostNewsTag.h"

#include <cstdlib>

#include "game/commands/KVEntityCommand.h"
#include "game/commands/KVEntityCommandType.h"
#include "game/factions/KVEntityFaction.h"
#include "game/present/KVNewsTexts.h"
#include "game/present/KVTruceViolationNewsTag.h"
#include "game/world/KVWorldContext.h"
#include "game/world/KVWorldClock.h"
#include "game/world/KVWorldFactions.h"
#include "game/world/KVWorldEvents.h"
#include "rv3/core/RV3StringUtils.h"

namespace {


// A cost is shown as what it does to the treasury: "-" for one paid.
const wchar_t* SignOf(int32_t cost) { return cost > 0 ? L"-" : L"+"; }

}  // namespace

KVTruceCostNewsTag::KVTruceCostNewsTag(int32_t otherFaction, RV3EntityGUIWindow* parentWindow)
    : KVNewsTag(false, false, parentWindow), m_otherFaction(otherFaction) {
    SetPortraitCell(kvnews::kTruceCell);
    SetMaskCell(kvnews::kTruceCell);
    m_colour = kvnews::kTruceColour;
}

void KVTruceCostNewsTag::Update(float frameMs) {
    using namespace kvnews;
    if (KVWorldContext* game = GetWorld()) {
        auto& relation = game->Factions().GetFactionRelation(static_cast<uint32_t>(game->Factions().GetPlayerFactionIndex()),
                                                  static_cast<uint32_t>(m_otherFaction));
        // Two macros are nested: the title with its time filled in becomes the %TEXT% of the
        // general news line.
        RV3MacroString time(L"", kCostTitle, Module());
        time.SetArgument(L"%TIME%", KVTruceViolationNewsTag::SecondsLeft(game->Clock().GetGameDay(), relation.costChangeDay));
        EditText().SetStringRef(kNewsLine, Module());
        EditText().SetMacroArgument(L"%TEXT%", time);
    }
    // The base update runs even without a world; the text then stays as last set.
    KVNewsTag::Update(frameMs);
}

bool KVTruceCostNewsTag::CanBearCost() const {
    KVWorldContext* game = GetWorld();
    if (!game) return false;
    const int32_t player = game->Factions().GetPlayerFactionIndex();
    const KVEntityFaction* faction = game->Factions().GetFaction(player);
    if (!faction) return false;
    auto& relation = game->Factions().GetFactionRelation(static_cast<uint32_t>(player), static_cast<uint32_t>(m_otherFaction));
    // In 64 bits: saved costs may be any 32-bit value.
    const int64_t net = static_cast<int64_t>(faction->GetIncome()) - faction->GetExpenses();
    // Only the change counts, not the whole new cost. With income 500 and expenses 450 the net is
    // 50: going from 100 to 140 asks for 40 and passes, going to 160 asks for 60 and fails. A drop
    // from 100 to 60 gives -40, which even a net of -30 bears.
    return net >= static_cast<int64_t>(relation.GetCost(player)) - relation.activeCost;
}

void KVTruceCostNewsTag::OnPrimary() {
    KVWorldContext* game = GetWorld();
    // Tested again at the key press, because income may have changed since the tooltip was built;
    // a cost that cannot be borne makes the key do nothing.
    if (!game || !CanBearCost()) return;
    game->Factions().AcceptTruceCost(static_cast<uint32_t>(game->Factions().GetPlayerFactionIndex()), static_cast<uint32_t>(m_otherFaction));
}

void KVTruceCostNewsTag::OnHide() {
    if (KVWorldEvents* events = GetEvents()) events->OpenDialog(kvnews::kDiplomacyDialog);
}

KVTagTooltip& KVTruceCostNewsTag::GetTooltip() {
    using namespace kvnews;
    KVTagTooltip& tooltip = NewsTooltip();
    KVWorldContext* game = GetWorld();
    if (!game) return tooltip;
    // Without a world the shared tooltip has already gone back unfilled, so the lines from here on
    // may rely on one.
    const int32_t player = game->Factions().GetPlayerFactionIndex();
    auto& relation = game->Factions().GetFactionRelation(static_cast<uint32_t>(player), static_cast<uint32_t>(m_otherFaction));
    // Taken once so that the text colour, the command line's form and the error text agree within
    // one tooltip.
    const bool bearable = CanBearCost();
    const int32_t active = relation.activeCost;
    const int32_t cost = relation.GetCost(player);

    RV3MacroString title(L"", kCostTitle, Module());
    title.SetArgument(L"%TIME%", KVTruceViolationNewsTag::SecondsLeft(game->Clock().GetGameDay(), relation.costChangeDay));
    RV3MacroString text(L"", kCostText, Module());
    const KVEntityFaction* other = game->Factions().GetFaction(m_otherFaction);
    text.SetArgument(L"%FACTION%", other ? ToWide(other->GetTypeName()) : std::wstring());
    // Sign and amount are separate arguments, hence the absolute values: a cost of 40 reads as "-"
    // and 40, one of -25 as "+" and 25, and 0 takes "+".
    text.SetArgument(L"%CURSIGN%", SignOf(active));
    text.SetArgument(L"%ACTIVECOST%", static_cast<int32_t>(std::llabs(active)));
    text.SetArgument(L"%NEWSIGN%", SignOf(cost));
    text.SetArgument(L"%NEWCOST%", static_cast<int32_t>(std::llabs(cost)));
    text.SetArgument(L"%CLR%", bearable ? L"#fff" : L"#f00");

    SetCommandLine(tooltip.commandLines[0], bearable ? kCommandLine : kCommandLineRefused, kAcceptCostCommand,
                   kPrimaryBinding, GetApp());
    // The reason for the refusal goes to the same command line, after SetCommandLine has set it
    // up.
    if (!bearable)
        FormatCommandErrorText(game, KVEntityCommandType::kErrInsufficientgold, tooltip.commandLines[0], 0);
    SetCommandLine(tooltip.commandLines[1], kCommandLine, kCostDiplomacyCommand, kHideBinding, GetApp());
    FrameTwoCommandTooltip(tooltip, title, text);
    return tooltip;
}
