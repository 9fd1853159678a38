#include "game/brigades/KVBrigadeCombatState.h"

#include "game/world/KVSavedFields.h"

// The speed override and the charge tag's day are left out on purpose. The override only ever
// goes back to 0 (a ramming ship's hold), so a saved one would always be the default; the day
// only spaces the floating charge texts, and a loaded game at worst shows the next one early.
// The charge, the hit share and the combat stance are remade by the first frames of the fight
// they belong to. The three timers are saved: a brigade that fought just before the save would
// otherwise recruit, rally and be judged out of the fight at once after loading.
void KVBrigadeCombatState::VisitSavedFields(KVSavedFields& fields) {
    fields.Field(L"protected", markedProtected, false);
    fields.Field(L"separation", separation, true);
    fields.Field(L"spreadkind", spreadKind, 0);
    fields.Field(L"meleetimer", meleeTimer, 10.0f);
    fields.Field(L"brigadehittimer", brigadeHitTimer, 10.0f);
    fields.Field(L"otherhittimer", otherHitTimer, 10.0f);
}
