/*
 * Picks brigades one by one against a goal's needs and adds up their strength. Each pick goes
 * through Add, and the grown totals are taken off the needs before the next. Entries therefore
 * stand in order of choice, the first giving the position, until ApplyRoles hands the roles to the
 * brigades.
 */
#include "game/ai/KVAIForceSelection.h"

#include "game/brigades/KVBrigade.h"
#include "game/world/KVWorldContext.h"
#include "game/world/KVWorldRules.h"
#include "rv3/core/RV3Exception.h"

KVAIForceSelection::KVAIForceSelection(Candidates candidates, const KVAINeeds& needs, bool allowNone) {
    candidates.remove_if([](const BrigadeRef& b) { return !b.IsValid() || !b.Get(); });
    while (!candidates.empty()) {
        // Needs are measured afresh on each pass: a raider need of 10 met by brigades worth 6 goes
        // 10, 4, 0 and ends after two.
        const auto [role, pick] = needs.Remaining(totals).PickBrigade(candidates, allowNone);
        if ((role == 0 && !allowNone) || pick == candidates.end()) break;
        Add(role, *pick);
        // The list shrinks on every pass, so the loop ends even when picks add no strength.
        candidates.erase(pick);
    }
}

KVAIForceSelection::KVAIForceSelection(int32_t role, const std::list<BrigadeRef>& brigades) {
    for (const BrigadeRef& brigade : brigades) Add(role, brigade);
}

void KVAIForceSelection::Add(int32_t role, const BrigadeRef& brigade) {
    entries.emplace_back(role, brigade);
    // Dead brigades are counted too, though they add nothing to the totals.
    count = static_cast<uint32_t>(entries.size());
    if (!brigade.IsValid() || !brigade.Get() || !brigade->GetBrigadeType()) return;
    const KVWorldContext* world = brigade->GetWorld();
    totals.AddBrigadeType(*brigade->GetBrigadeType(), role,
                          world ? world->Rules().GetBrigadeThreatTable().data() : nullptr);
}

RV3Vector KVAIForceSelection::GetPosition() const {
    if (entries.empty() || !entries.front().second.IsValid() || !entries.front().second.Get())
        RV3_THROW(RV3Exception, "Error getting reinforcement pos. Brigade list is empty or invalid.",
                  "KVAIForceSelection");
    return entries.front().second->GetPosition();
}

void KVAIForceSelection::ApplyRoles() const {
    // The brigade keeps the task force it has; only the role comes from the entry.
    for (const auto& [role, brigade] : entries)
        if (brigade.IsValid() && brigade.Get()) brigade->SetTaskForce(brigade->GetTaskForce(), role);
}
