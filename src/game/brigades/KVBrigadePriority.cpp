// The brigade's place in the game's update scheduler.
#include "game/brigades/KVBrigade.h"
#include "game/world/KVEntityBuffType.h"
#include "game/world/KVWorldContext.h"
#include "game/world/KVWorldLists.h"

namespace {

// The update levels: every frame, every third frame, every 0.1, 0.5 and 1.0 day of the real clock.
constexpr int32_t kEveryFrame = 0, kEveryThirdFrame = 1, kTenthDay = 2, kHalfDay = 3, kDaily = 4;

// A brigade that fought or was hit this recently is treated as in combat.
constexpr float kCombatWithin = 0.1f;

}  // namespace

void KVBrigade::UpdateSchedulerPriority() {
    int32_t level = kHalfDay;
    const KVCmdObject* container = GetContainer().Get();
    if (IsDrawn(kAnyDetail)) {
        level = kEveryFrame;
    } else if (IsSelected()) {
        level = kEveryThirdFrame;
    } else if (container) {
        const bool carriedAtLarge = container->IsKindOf(kTypeBrigade) && !container->GetContainer().IsValid();
        const bool reinforcing = GetUnitCount() < GetMaxUnits() && IsSupplied();
        level = carriedAtLarge || GetPendingCommand() || reinforcing ? kHalfDay : kDaily;
    } else if (GetCombatTimer(0) < kCombatWithin || GetCombatTimer(1) < kCombatWithin ||
               GetCombatTimer(2) < kCombatWithin) {
        level = kEveryThirdFrame;
    } else if (GetPendingCommand()) {
        level = kTenthDay;
    }
    if (level == m_schedulerBin) return;
    // Only brigades of the game's list are scheduled: one made outside it has no entry to hand over.
    KVWorldContext* world = GetWorld();
    if (!world || !m_selfRef.IsValid()) return;
    KVObjectScheduler<KVBrigade>& scheduler = world->Lists().GetBrigadeScheduler();
    if (m_schedulerBin != -1) scheduler.Remove(m_schedulerBin, GetID());
    m_schedulerBin = level;
    scheduler.Add(level, m_selfRef);
}

template <>
bool KVSchedulerTraits<KVBrigade>::IsFinished(const KVBrigade& brigade) {
    return brigade.IsDoneForScheduler();
}
