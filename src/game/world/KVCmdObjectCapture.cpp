// What becomes of the brigades inside an object that changes hands.

#include "game/brigades/KVBrigade.h"
#include "game/brigades/KVBrigadeType.h"
#include "game/factions/KVEntityFaction.h"
#include "game/quests/KVQuestManager.h"
#include "game/world/KVCmdObject.h"
#include "game/world/KVSelectionRefresh.h"
#include "game/world/KVWorldContext.h"

namespace {

bool IsDisbandable(const KVBrigade& brigade) {
    const KVBrigadeType* type = brigade.GetBrigadeType();
    return type && type->GetDefinition().disbandable;
}

bool IsCapturable(const KVBrigade& brigade) {
    const KVBrigadeType* type = brigade.GetBrigadeType();
    return type && type->IsCapturable();
}

void ReportKilled(KVWorldContext* world, KVBrigade& brigade) {
    if (KVQuestManager* quests = world ? world->GetQuestManager() : nullptr) quests->NotifyKillSubTasks(brigade);
}

}  // namespace

void KVCmdObject::CaptureContents(uint32_t factionIndex, int32_t mode) {
    KVWorldContext* world = GetWorld();
    const auto faction = static_cast<int32_t>(factionIndex);
    KVEntityFaction* captor = world ? world->GetFaction(faction) : nullptr;
    // A quiet capture keeps the slaves and leaves the selection panel alone.
    const bool quiet = (world && faction == world->GetPlayerFactionIndex()) || mode == 3 ||
                       (IsKindOf(kTypeMine) && captor && captor->HasAITarget(GetID()));

    // The brigades handled leave the real list as this runs.
    const std::list<Ref> contents = m_contents;
    for (const Ref& entry : contents) {
        auto* brigade = entry.IsValid() ? dynamic_cast<KVBrigade*>(entry.Get()) : nullptr;
        if (!brigade) continue;
        if (mode == 3) {
            if (!IsDisbandable(*brigade)) ReportKilled(world, *brigade);
            brigade->Capture(faction, 3);
        } else if (brigade->HasSiegePath()) {
            // The siege lines stay with the place.
        } else if (brigade->IsDummy()) {
            brigade->SetPendingRemoval();
            std::vector<KVBrigade*> members;
            brigade->DisbandGroup(0, members, false);
            RemoveContained(brigade->GetID());
        } else if (brigade->GetCaptiveState() == KVBrigade::BrigadeCaptiveState::Slave && !quiet) {
            brigade->SetPendingRemoval();
            RemoveContained(brigade->GetID());
        } else if (IsCapturable(*brigade)) {
            ReportKilled(world, *brigade);
            brigade->Capture(faction, 0);
        } else if (brigade->GetFactionIndex() != faction || IsDisbandable(*brigade)) {
            Ref self;
            GetTrackedSelf(self);
            brigade->OnDefeated(1, self);
        } else {
            brigade->Capture(faction, 0);
        }
    }
    NotifyContainersLeft();
    if (!quiet) RefreshSelection(*this, KVSelectionRefresh::kRefreshAll);
}
