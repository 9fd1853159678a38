#pragma once
// The diplomacy window: every known faction with the player's relation to it
// and the actions that change it. Declared here is what the dialog manager
// calls; the page comes with the window itself.

#include "game/dialogs/KVDialogBase.h"

class KVEntityDiplomacyWindow : public KVDialogBase {
public:
    explicit KVEntityDiplomacyWindow(RV3EntityBaseType* type) : KVDialogBase(type) {}

    // Rebuilds the page from the factions' current relations.
    virtual void BuildPage() = 0;
};
