/*
 * Warns that the truce with another faction is violated, counting down the time left and
 * dismissing itself when the relation has no violators. Update and GetTooltip each fetch the
 * relation between the player's faction and m_otherFaction anew and pass its violationDay to
 * SecondsLeft. Without a world the text and tooltip are left as they are.
 */
#include "game/present/KVTruceViolationNewsTag.h"

#include <algorithm>
#include <cmath>

#include "game/factions/KVEntityFaction.h"
#include "game/present/KVNewsTexts.h"
#include "game/world/KVTuning.h"
#include "game/world/KVWorldContext.h"
#include "game/world/KVWorldClock.h"
#include "game/world/KVWorldFactions.h"
#include "game/world/KVWorldEvents.h"
#include "rv3/core/RV3StringUtils.h"

namespace {

// In game days. KVTruceCostNewsTag counts down through SecondsLeft too, so a change here moves
// both.
constexpr float kWindowDays = 15.0f;

}  // namespace

KVTruceViolationNewsTag::KVTruceViolationNewsTag(int32_t otherFaction, RV3EntityGUIWindow* parentWindow)
    : KVNewsTag(false, false, parentWindow), m_otherFaction(otherFaction) {
    SetPortraitCell(kvnews::kTruceCell);
    SetMaskCell(kvnews::kTruceCell);
    m_colour = kvnews::kTruceColour;
}

// With sinceDay 100 and gameDay 112, 3 days remain and are multiplied by the seconds in a game
// day; from day 115 on the result is 0. Rounding down drops a started second.
int32_t KVTruceViolationNewsTag::SecondsLeft(float gameDay, float sinceDay) {
    return static_cast<int32_t>(
        std::floor(std::max(0.0f, kWindowDays - (gameDay - sinceDay)) * KVTuning::kSecondsPerGameDay));
}

void KVTruceViolationNewsTag::Update(float frameMs) {
    using namespace kvnews;
    if (KVWorldContext* game = GetWorld()) {
        auto& relation = game->Factions().GetFactionRelation(static_cast<uint32_t>(game->Factions().GetPlayerFactionIndex()),
                                                  static_cast<uint32_t>(m_otherFaction));
        RV3MacroString time(L"", kViolationTitle, Module());
        time.SetArgument(L"%TIME%", SecondsLeft(game->Clock().GetGameDay(), relation.violationDay));
        EditText().SetStringRef(kNewsLine, Module());
        EditText().SetMacroArgument(L"%TEXT%", time);
        // Goes by the list being empty, not by whether its references are still valid. The base
        // update below still runs in the frame of the dismissal.
        if (relation.violators.empty()) Dismiss();
    }
    KVNewsTag::Update(frameMs);
}

KVTagTooltip& KVTruceViolationNewsTag::GetTooltip() {
    using namespace kvnews;
    KVTagTooltip& tooltip = NewsTooltip();
    KVWorldContext* game = GetWorld();
    if (!game) return tooltip;
    const int32_t player = game->Factions().GetPlayerFactionIndex();
    auto& relation = game->Factions().GetFactionRelation(static_cast<uint32_t>(player), static_cast<uint32_t>(m_otherFaction));
    RV3MacroString title(L"", kViolationTitle, Module());
    title.SetArgument(L"%TIME%", SecondsLeft(game->Clock().GetGameDay(), relation.violationDay));
    RV3MacroString text(L"", kViolationText, Module());
    const KVEntityFaction* other = game->Factions().GetFaction(m_otherFaction);
    text.SetArgument(L"%FACTION2%", other ? ToWide(other->GetTypeName()) : std::wstring());
    // The entries are expanded one by one and joined into a single string, since the macro takes
    // the whole list as one argument. Violators whose reference is no longer valid are skipped, so
    // the list can be empty between its tags.
    std::wstring units = L"<dl>";
    for (const KVCmdObject::Ref& violator : relation.violators)
        if (violator.IsValid()) {
            RV3MacroString entry(L"", kUnitEntry, Module());
            entry.SetArgument(L"%DETAIL%", violator->GetDisplayName());
            units += entry.Expand();
        }
    units += L"</dl>";
    text.SetArgument(L"%UNITLIST%", units);
    // The line names the primary key, but this class overrides only OnHide; the key's action is
    // the one inherited from KVNewsTag.
    SetCommandLine(tooltip.commandLines[0], kCommandLine, kViolationCommand, kPrimaryBinding, GetApp());
    SetCommandLine(tooltip.commandLines[1], kCommandLine, kViolationDiplomacyCommand, kHideBinding, GetApp());
    FrameTwoCommandTooltip(tooltip, title, text);
    return tooltip;
}

void KVTruceViolationNewsTag::OnHide() {
    if (KVWorldEvents* events = GetEvents()) events->OpenDialog(kvnews::kDiplomacyDialog);
}
