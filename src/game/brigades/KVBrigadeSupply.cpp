/*
 * Passes the supply record through one visitor, so the same calls in the same order both save and
 * load it.
 */
#include "game/brigades/KVBrigadeSupply.h"

#include <algorithm>

#include "game/world/KVSavedFields.h"

uint32_t KVBrigadeSupply::VisitSavedFields(KVSavedFields& fields) {
    uint32_t number = static_cast<uint32_t>(std::max(0, homecitynumber));
    fields.Field(L"homecitynumber", number, 0u);
    // Copied back on reading alone, so saving leaves a negative number in memory untouched.
    if (fields.Reading()) homecitynumber = static_cast<int32_t>(number);
    uint32_t reinforcements = static_cast<uint32_t>(std::max(0, numreinforcements));
    fields.Field(L"numreinforcements", reinforcements, 0u);
    if (fields.Reading()) numreinforcements = static_cast<int32_t>(reinforcements);
    fields.Field(L"recruitprogress", recruitprogress, 0.0f);
    return reinforcements;
}
