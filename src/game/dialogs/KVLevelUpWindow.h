#pragma once
// The level-up window: a brigade's skills and the points it may spend on
// them. Declared here is what the dialog manager calls; the page comes with
// the window itself.

#include "game/dialogs/KVDialogBase.h"

class KVBrigade;

class KVLevelUpWindow : public KVDialogBase {
public:
    explicit KVLevelUpWindow(RV3EntityBaseType* type) : KVDialogBase(type) {}

    // Shows that brigade (the window keeps a tracked reference) and makes it the only one selected.
    virtual void SetBrigade(KVBrigade& brigade) = 0;
};
