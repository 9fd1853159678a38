// The buttons a city offers on the command panel's main and build pages.

#include <algorithm>

#include "game/brigades/KVBrigade.h"
#include "game/brigades/KVBrigadeType.h"
#include "game/cities/KVCity.h"
#include "game/commands/KVEntityCommandType.h"
#include "game/factions/KVEntityFaction.h"
#include "game/world/KVWorldContext.h"
#include "game/world/KVWorldSelection.h"

namespace {

using Cmd = KVEntityCommandType;

// The build page fills its slots in this order; the last is the back button's.
constexpr size_t kBuildSlotOrder[KVCity::kButtonSlots] = {6, 7, 8, 3, 4, 5, 0, 1, 2};
// This has to match the last entry of kBuildSlotOrder. FillBuildPage writes the back button here
// after its types, so with any other value it would cover a type that belongs on the page and
// leave the ninth showing.
constexpr size_t kBackSlot = 2;

}  // namespace

// Resets the output to kButtonSlots blank entries and lets the page's filler overwrite some of
// them. A page number that is neither of the two leaves the whole panel blank.
void KVCity::GetCommands(int32_t page, const KVBrigade* primary, uint32_t selected,
                         std::vector<CommandButton>& buttons) const {
    // The fillers index the vector by fixed slot numbers without a bounds check, so it must have
    // its full size before either of them runs.
    buttons.assign(kButtonSlots, CommandButton());
    if (page == kMainPage) FillMainPage(primary, selected, buttons);
    else if (page == kBuildPage) FillBuildPage(buttons);
}

// Gathers the selection from the world, has the other overload work out the buttons, then copies
// them into the panel's own format. Without a world it behaves as if nothing were selected.
void KVCity::GetCommands(KVCommandPanelButtons& buttons, int32_t page) const {
    KVWorldContext* world = GetWorld();
    KVWorldSelection* selection = world ? &world->Selection() : nullptr;
    // The cast gives null when the first selected object is not a brigade, so the fillers then see
    // no brigade even though the selected count may be above zero.
    const KVBrigade* primary = selection ? dynamic_cast<const KVBrigade*>(selection->GetFirstSelected()) : nullptr;
    std::vector<CommandButton> offered;
    GetCommands(page, primary, selection ? selection->CountSelected(0) : 0, offered);
    for (size_t slot = 0; slot < buttons.size() && slot < offered.size(); ++slot) {
        buttons[slot].name = offered[slot].key;
        buttons[slot].errorCode = offered[slot].code;
        // A negative typeIndex marks a button with no brigade type behind it; the variable is then
        // left as it was.
        if (offered[slot].typeIndex >= 0) buttons[slot].variables[Cmd::kBrigadeIndex].i = offered[slot].typeIndex;
    }
}

// Every test of the brigade or its type fails while none is selected: its code stands.
void KVCity::FillMainPage(const KVBrigade* brigade, uint32_t selected, std::vector<CommandButton>& buttons) const {
    const KVBrigadeType* type = brigade ? brigade->GetBrigadeType() : nullptr;
    const bool hasUnits  = brigade && brigade->GetUnitCount() > 0;
    const bool carries   = type && type->GetDefinition().carrycargo;
    // Passed first to FirstNonZeroArg, so an empty selection is reported ahead of the more
    // specific reasons.
    const int  none      = selected == 0 ? Cmd::kErrUnknown : 0;
    const int  notSingle = brigade && selected == 1 ? 0 : Cmd::kErrToomanyselected;

    buttons[0] = {"centercameraselect", 0};
    // The tests look at the first selected brigade alone, so with two or more selected they are
    // skipped and the code is 0. With one, the order of the arguments decides which failure is
    // shown: a brigade that can neither carry cargo nor has units reports kErrCantcarrycargo.
    buttons[3] = {"loadfood", selected >= 2 ? 0
                                            : FirstNonZeroArg(none, carries ? 0 : int{Cmd::kErrCantcarrycargo},
                                                              hasUnits ? 0 : int{Cmd::kErrNounits},
                                                              GetSupplies() > 0.0f ? 0 : int{Cmd::kErrNosupply})};
    // Sheep and cargo carriers pass even with empty stores; other brigades need supplies of their
    // own.
    const bool canUnload = brigade && (brigade->IsOfSubclass(KVBrigadeType::Subclass::Sheep) || carries ||
                                       brigade->GetSupplies() > 0.0f);
    buttons[4] = {"unloadfood", selected >= 2 ? 0
                                              : FirstNonZeroArg(none, hasUnits ? 0 : int{Cmd::kErrNounits},
                                                                canUnload ? 0 : int{Cmd::kErrNosupply})};
    // Slot 5 has two uses: a trireme gets the button for its contents, and anything else,
    // including no brigade at all, gets the one for generals.
    if (brigade && brigade->IsOfSubclass(KVBrigadeType::Subclass::Trireme))
        buttons[5] = {"deboardunits", brigade->GetContents().empty() ? int{Cmd::kErrUnknown} : 0};
    else
        buttons[5] = {"detachgenerals", selected == 1 && brigade && brigade->ContainsGeneral() ? 0 : int{Cmd::kErrUnknown}};
    buttons[6] = {"buildmenu", 0};

    const auto* home = brigade ? dynamic_cast<const KVCity*>(brigade->GetHome().Get()) : nullptr;
    const bool  native    = brigade && brigade->GetOwnFactionIndex() == GetOwnFactionIndex();
    // A brigade whose home is missing or is not a city leaves home null, which counts as neither
    // the other side nor already at home.
    const bool  otherSide = home && home != this && home->GetDontRebel() != GetDontRebel();
    const bool  canChange = type && type->GetDefinition().canchangehome;
    const bool  atHome    = !brigade || home == this;
    buttons[7] = {"changehome", FirstNonZeroArg(none, notSingle, native ? 0 : int{Cmd::kErrNotnative},
                                                otherSide ? int{Cmd::kErrNotally} : 0,
                                                canChange ? 0 : int{Cmd::kErrCantchangehome},
                                                atHome ? int{Cmd::kErrAlreadyhome} : 0)};
    const bool disbandable = type && type->GetDefinition().disbandable;
    buttons[8] = {"disband", FirstNonZeroArg(none, notSingle, disbandable ? 0 : int{Cmd::kErrNotdisbandable})};
}

// The natives' types first, then, in a captor's hands, the captor's types it builds for itself;
// past eight the back button takes the last slot.
void KVCity::FillBuildPage(std::vector<CommandButton>& buttons) const {
    // If either faction is missing the function returns before anything is written, so the page
    // then lacks its back button too.
    KVEntityFaction* own       = GetOwnFaction();
    KVEntityFaction* effective = GetFaction();
    if (!own || !effective) return;
    const bool captured = GetCaptorFaction() != -1;
    std::vector<std::pair<KVBrigadeType*, int32_t>> offered;
    const std::vector<KVBrigadeType*>& ownTypes = own->GetBrigadeTypes();
    // The stored index is the type's place in the full list, with skipped types counted, so it
    // does not shift when a type is withheld.
    for (size_t k = 0; k < ownTypes.size(); ++k)
        if (ownTypes[k] && (!captured || !ownTypes[k]->GetBuildValues().buildForCaptor))
            offered.emplace_back(ownTypes[k], static_cast<int32_t>(k));
    if (captured) {
        const std::vector<KVBrigadeType*>& captorTypes = effective->GetBrigadeTypes();
        // Captor types are numbered after the whole of the native list: with 10 native types, the
        // captor's type 3 is stored as 13. Anything that reads the index back must use the same
        // two lists in the same order.
        for (size_t k = 0; k < captorTypes.size(); ++k)
            if (captorTypes[k] && captorTypes[k]->GetBuildValues().buildForCaptor)
                offered.emplace_back(captorTypes[k], static_cast<int32_t>(ownTypes.size() + k));
    }
    const size_t shown = std::min(offered.size(), kButtonSlots);
    for (size_t k = 0; k < shown; ++k) {
        KVBrigadeType& type = *offered[k].first;
        // The effective faction, not the native one, is asked whether it can build, even for
        // native types. A type that cannot be built still gets its button, with the code saying
        // why.
        buttons[kBuildSlotOrder[k]] = {type.GetDefinition().buildcommandent, effective->CanBuildBrigade(type, const_cast<KVCity&>(*this)),
                                       offered[k].second};
    }
    buttons[kBackSlot] = {"buildmenuback", 0};
}
