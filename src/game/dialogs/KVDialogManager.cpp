#include "game/dialogs/KVDialogManager.h"

#include "rv3/gui/RV3EntityGUIWindow.h"

KVDialogManager::KVDialogManager() {
    for (uint32_t slot = 0; slot < kSlotCount; ++slot) {
        defs[slot].manager = this;
        defs[slot].slot = slot;
    }
}

bool KVDialogManager::DialogDef::IsOpen() const { return dialog && !dialog->IsClosing(); }

void KVDialogManager::DialogDef::Close() {
    if (dialog) dialog->Close();
}

void KVDialogManager::DialogDef::Toggle() {
    if (dialog)
        Close();
    else if (manager)
        manager->OpenDialog(*this, kKeepNone);
}
