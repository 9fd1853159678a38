#include "game/brigades/KVBrigadeCombatState.h"

#include "game/world/KVSavedFields.h"

// The speed override and the charge tag's day are left out on purpose. The override only ever
// goes back to 0 (a ramming ship's hold), so a saved one would always be the default; the day
// only spaces the floating charge texts, and a loaded game at worst shows the next one early.
void KVBrigadeCombatState::VisitSavedFields(KVSavedFields& fields) {
    fields.Field(L"protected", markedProtected, false);
    fields.Field(L"separation", separation, true);
    fields.Field(L"spreadkind", spreadKind, 0);
}
