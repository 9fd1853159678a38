// An object that changes hands tells each object inside it; what becomes of a brigade is the
// brigade's to decide (KVBrigade::OnContainerCaptured).

#include "game/world/KVCmdObject.h"
#include "game/world/KVFactionSide.h"
#include "game/world/KVSelectionRefresh.h"
#include "game/world/KVWorldContext.h"
#include "game/world/KVWorldFactions.h"

void KVCmdObject::CaptureContents(uint32_t factionIndex, int32_t mode) {
    KVWorldContext* world = GetWorld();
    const auto faction = static_cast<int32_t>(factionIndex);
    const KVFactionSide* captor = world ? world->Factions().GetFactionSide(faction) : nullptr;
    // A quiet capture keeps the slaves and leaves the selection panel alone.
    const bool quiet = (world && faction == world->Factions().GetPlayerFactionIndex()) || mode == 3 ||
                       (IsKindOf(kTypeMine) && captor && captor->IsDefenseTarget(GetID()));

    // The objects handled leave the real list as this runs.
    const std::list<Ref> contents = m_contents;
    for (const Ref& entry : contents)
        if (KVCmdObject* object = entry.Get()) object->OnContainerCaptured(*this, faction, mode, quiet);
    NotifyContainersLeft();
    if (!quiet) RefreshSelection(*this, KVSelectionRefresh::kRefreshAll);
}
