#pragma once
// Brigades chosen for a goal's needs, each under the force role it was chosen
// for, with the strength they add up to. A goal builds one against its needs
// and makes a reinforcement task force of it
// (KVEntityFaction::MakeReinforcementTaskForce), which then gives each
// brigade its role.

#include <cstdint>
#include <list>
#include <utility>

#include "game/ai/KVAIForceDesc.h"
#include "rv3/core/RV3PtrList.h"
#include "rv3/core/RV3Vector.h"

class KVBrigade;

struct KVAIForceSelection {
    using BrigadeRef = RV3PtrListIterTypes::tracked_iterator<KVBrigade>;
    using Candidates = std::list<BrigadeRef>;

    KVAIForceSelection() = default;
    // Chosen from the live candidates, one at a time, for the role the needs left want most;
    // ends when none is left, or when nothing is needed and allowNone is false.
    KVAIForceSelection(Candidates candidates, const KVAINeeds& needs, bool allowNone);
    // Every brigade under the one role.
    KVAIForceSelection(int32_t role, const Candidates& brigades);

    // The brigade joins under the role; its type's full strength against the global threat
    // table (of the brigade's session; nothing without one) is added to the totals.
    void Add(int32_t role, const BrigadeRef& brigade);
    // Where the first entry's brigade stands; "Error getting reinforcement pos. Brigade list is
    // empty or invalid." when there is none or it is dead.
    RV3Vector GetPosition() const;
    // Each live brigade takes the role of its entry.
    void ApplyRoles() const;

    std::list<std::pair<int32_t, BrigadeRef>> entries;
    uint32_t                                  count = 0;
    KVAIForceDesc                             totals;
};
