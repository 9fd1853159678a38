/*
 * Walks a command table in order, calling each live row's registration with its name.
 */
#include "game/scripts/KVScriptCommandRow.h"

void KVRegisterScriptCommandRows(RV3ScriptManager& scripts, std::span<const KVScriptCommandRow> rows) {
    for (const KVScriptCommandRow& row : rows)
        if (row.IsLive()) row.registration(scripts, std::wstring(row.name));
}
