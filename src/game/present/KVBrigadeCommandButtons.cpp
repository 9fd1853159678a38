// The command panel of a selection led by the player's brigade: what the selected brigades can do
// together, as the buttons of the page the interface shows, which the brigade's GetCommands asks
// for through the session's presenter.
#include "game/present/KVBrigadePresenter.h"

#include <initializer_list>
#include <string>

#include "game/brigades/KVBrigade.h"
#include "game/commands/KVEntityCommand.h"
#include "game/commands/KVEntityCommandType.h"
#include "game/nav/KVPathRegion.h"
#include "game/world/KVEntityBuff.h"
#include "game/world/KVWorldContext.h"
#include "game/world/KVWorldSelection.h"

namespace {
namespace panel {

using Cmd = KVEntityCommandType;
using Captive = KVBrigade::BrigadeCaptiveState;

constexpr int32_t kUnknown = Cmd::kErrUnknown;

int32_t FirstOf(std::initializer_list<int32_t> codes) {
    // Zero means no objection, so the order of the list is the order of importance: {0, 5, 7}
    // gives 5.
    for (int32_t code : codes)
        if (code != 0) return code;
    return 0;
}

int32_t Unless(bool allowed, int32_t code) { return allowed ? 0 : code; }

// What the panel needs of the whole selection.
struct PanelSummary {
    // The all flags start true and the any flags false, so that Count can narrow or widen them
    // brigade by brigade. When no brigade is counted, the all flags stay true.
    bool             allPlayerControlled = true;
    bool             allBeaten = true;
    bool             allSprinting = true;
    bool             allCamped = true;
    bool             anyCanSprint = false;
    bool             anyCanCamp = false;
    bool             anyCanChangeFormation = false;
    bool             anyCanDeboard = false;
    bool             anyPending = false;
    // Starts out refusing; Count clears it for the first brigade that is not locked in combat, so
    // one free brigade is enough to lift the refusal.
    int32_t          combatCode = Cmd::kErrIncombat;
    KVCmdObject::Ref commonHome;
    const KVBrigade* commonHead = nullptr;
    size_t           selectedCount = 0;
};

bool IsCamped(const KVBrigade& brigade, bool canCamp) {
    // A brigade that cannot camp must not hold back the others. MainPage tests anyCanCamp as well,
    // so a selection of nothing but such brigades does not read as camped.
    if (!canCamp) return true;
    const KVBrigade* head = brigade.GetGroupLeader(0);
    const KVEntityCommand* pending = head->GetPendingCommand();
    // The leader's order counts, and it must have arrived: a group still marching to its camp is
    // not camped.
    return pending && pending->GetCommandKind() == Cmd::kCamp && head->HasArrived();
}

bool CarriesAnything(const KVBrigade& b) {
    // Invalid references are skipped, so a list that is not empty may still count as nothing
    // carried.
    for (const KVCmdObject::Ref& content : b.GetContents())
        if (content.IsValid()) return true;
    return false;
}

void Count(PanelSummary& s, const KVBrigade& b) {
    const KVCmdObject::Ref& home = b.GetHome();
    // Once reset, the home stays unset, as the test needs a valid one. Homes A, none, A keep A; A,
    // B, A end with none.
    if (s.commonHome.IsValid() && home.IsValid() && s.commonHome->GetID() != home->GetID()) s.commonHome.Reset();
    if (s.commonHead && b.GetGroupLeader(0) != s.commonHead) s.commonHead = nullptr;
    s.anyPending = s.anyPending || b.GetPendingCommand() != nullptr;
    s.allPlayerControlled = s.allPlayerControlled && b.IsPlayerControlled();
    s.allBeaten = s.allBeaten && b.IsRoutingOrSurrendered();
    s.allSprinting = s.allSprinting && b.IsSprinting();

    const KVBrigadeType* type = b.GetBrigadeType();
    const bool canCamp = type && type->GetFormationType(FormationKind::Camp) != nullptr;
    s.anyCanSprint = s.anyCanSprint || (type && type->GetDefinition().cansprint && b.GetStamina() > 0.1f);
    s.allCamped = s.allCamped && IsCamped(b, canCamp);
    s.anyCanCamp = s.anyCanCamp || canCamp;
    s.anyCanChangeFormation = s.anyCanChangeFormation || (type && type->GetDefinition().canchangeformation);
    const KVPathRegion* region = b.GetPathRegion();
    // Deboarding needs one single brigade that meets every condition: a trireme with something
    // aboard in a region flagged as land.
    s.anyCanDeboard = s.anyCanDeboard || (b.IsOfSubclass(KVBrigadeType::Subclass::Trireme) && CarriesAnything(b) &&
                                          region && (region->GetFlags() & KVPathRegion::kLand));
    if (!b.HasBuff(KVEntityBuff::kLockedInCombat)) s.combatCode = 0;
}

PanelSummary Summarise(KVWorldContext& world) {
    PanelSummary s;
    const auto& selection = world.Selection().GetSelectedObjects();
    // Counts each valid object, brigade or not, unlike the loop below.
    for (const KVCmdObject::Ref& entry : selection) s.selectedCount += entry.IsValid() ? 1 : 0;
    // The first entry seeds the shared home and leader, because Count can just clear them. If that
    // entry is not a brigade, both stay empty for the whole selection.
    if (!selection.empty() && selection.front().IsValid()) {
        if (const auto* first = dynamic_cast<const KVBrigade*>(selection.front().Get())) {
            s.commonHome = first->GetHome();
            s.commonHead = first->GetGroupLeader(0);
        }
    }
    for (const KVCmdObject::Ref& entry : selection) {
        const auto* brigade = entry.IsValid() ? dynamic_cast<const KVBrigade*>(entry.Get()) : nullptr;
        if (brigade && !brigade->IsDummy()) Count(s, *brigade);
    }
    return s;
}

struct Button {
    size_t      entry;
    std::string name;
    int32_t     code;
};

void Fill(KVCommandPanelButtons& buttons, std::initializer_list<Button> list) {
    // Entries not in the list keep what the caller had in them.
    for (const Button& button : list) {
        buttons[button.entry].name = button.name;
        buttons[button.entry].errorCode = button.code;
    }
}

void MainPage(const PanelSummary& s, KVCommandPanelButtons& buttons) {
    const int32_t base = s.allPlayerControlled && !s.allBeaten ? 0 : kUnknown;
    const int32_t combat = s.combatCode;
    const bool headWaits = s.commonHead && !s.commonHead->GetPendingCommand() && s.commonHead->IsSelected();
    // This reason applies only when nothing is pending and one idle, selected leader heads the
    // whole selection; brigades under different leaders do not trigger it.
    const int32_t stop = !s.anyPending && headWaits ? kUnknown : 0;
    const bool walk = s.allSprinting && s.anyCanSprint;
    const bool breakCamp = s.allCamped && s.anyCanCamp;
    const int32_t form = s.allPlayerControlled && !s.allBeaten && s.anyCanChangeFormation ? 0 : kUnknown;
    const bool homeShown = s.allPlayerControlled && s.commonHome.IsValid();
    // The button's own reason comes first in the run and camp lists: if no brigade can sprint, run
    // shows kErrUnknown, even when all are locked in combat.
    Fill(buttons, {
        {6, "stop", FirstOf({base, stop, combat})},
        {7, walk ? "walk" : "run",
         walk ? FirstOf({base, combat}) : FirstOf({Unless(s.anyCanSprint, kUnknown), base, combat})},
        {8, breakCamp ? "campbreak" : "camp",
         breakCamp ? FirstOf({base, combat}) : FirstOf({Unless(s.anyCanCamp, Cmd::kErrNotsupported), base, combat})},
        {3, "formationmenu", FirstOf({form, combat})},
        {5, "deboardunits", Unless(s.anyCanDeboard, kUnknown)},
        {0, "centercameraselect", Unless(s.selectedCount == 1, kUnknown)},
        {1, "lockcameraselect", 0},
        {2, "selecthomecity", Unless(homeShown, kUnknown)},
    });
}

void FormationPage(const PanelSummary& s, KVCommandPanelButtons& buttons) {
    // Control and combat are not weighed here; MainPage does so for the button named
    // formationmenu.
    const int32_t form = Unless(s.anyCanChangeFormation, kUnknown);
    Fill(buttons, {
        {6, "formationcolumn", form}, {7, "formationline", form},   {8, "formationopen", form},
        {3, "formationwedge", form},  {4, "formationchevron", form}, {5, "formationcircle", form},
        {0, "formationring", form},   {1, "formationadvanced", 0},   {2, "formationback", 0},
    });
}

void FurtherFormationPage(const PanelSummary& s, KVCommandPanelButtons& buttons) {
    const int32_t form = Unless(s.anyCanChangeFormation, kUnknown);
    Fill(buttons, {
        {6, "formationconcave", form}, {7, "formationconvex", form}, {1, "formationmenu", 0}, {2, "formationback", 0},
    });
}

}  // namespace panel
}  // namespace

void KVBrigadePresenter::GetCommands(const KVBrigade& brigade, KVCommandPanelButtons& buttons, int32_t page) {
    using namespace panel;
    // The brigade serves just to reach the world; the panel describes the selection. A page
    // outside 1 to 3 leaves the buttons untouched.
    KVWorldContext* world = brigade.GetWorld();
    if (!world || page < 1 || page > 3) return;
    const PanelSummary summary = Summarise(*world);
    if (page == 1) MainPage(summary, buttons);
    else if (page == 2) FormationPage(summary, buttons);
    else FurtherFormationPage(summary, buttons);
}
