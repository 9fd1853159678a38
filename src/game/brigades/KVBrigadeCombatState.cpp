#include "game/brigades/KVBrigadeCombatState.h"

#include "game/world/KVSavedFields.h"

void KVBrigadeCombatState::VisitSavedFields(KVSavedFields& fields) {
    fields.Field(L"protected", markedProtected, false);
    fields.Field(L"separation", separation, true);
    fields.Field(L"spreadkind", spreadKind, 0);
}
