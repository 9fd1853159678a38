// Disbanding: the brigade gives what it holds back to where it stands (carried brigades, supplies,
// men as recruits), leaves its home's list, its group, its faction and its task force, and is
// marked for removal; the scheduler deletes it later.
#include <algorithm>
#include <vector>

#include "game/brigades/KVBrigade.h"
#include "game/cities/KVCity.h"
#include "game/factions/KVEntityFaction.h"
#include "game/world/KVSelectionRefresh.h"
#include "game/world/KVWorldContext.h"
#include "game/world/KVWorldFactions.h"
#include "game/world/KVWorldSelection.h"

void KVBrigade::Disband() {
    KVCmdObject* container = GetContainer().Get();
    KVCmdObject* host = container ? container : this;
    if (auto* home = dynamic_cast<KVCity*>(m_home.Get())) {
        std::list<BrigadeRef>& listed = home->GetHomeBrigades();
        listed.remove_if([this](const BrigadeRef& ref) { return !ref.IsValid() || ref->GetID() == GetID(); });
    }
    if (IsGrouped(0)) {
        const KVBrigade* head = GetGroupLeader(0);
        float shift = 0.0f;
        DetachFromGroup(shift, head && head->GetPathSegment(), false);
    }
    std::vector<BrigadeRef> released;
    ReleaseContents(released);
    if (container)
        for (const BrigadeRef& ref : released)
            if (ref.IsValid()) container->AddContained(KVCmdObject::Ref(ref));
    // The container takes the supplies out of the brigade's store, so that they are not counted twice.
    if (container && (container->IsKindOf(kTypeCity) || container->IsKindOf(kTypeFort)))
        container->AddCargo(kCargoSupplies, RemoveCargo(kCargoSupplies, -1.0f));
    if (auto* city = host != this ? dynamic_cast<KVCity*>(host) : nullptr) {
        const float units = static_cast<float>(m_unitCount);
        if (m_captiveState == BrigadeCaptiveState::Slave) {
            city->AddRecruits(units * 0.25f);
        } else {
            const float perMan = m_brigadeType ? m_brigadeType->GetConstant(KVBrigadeType::kRecruitsPerMan) : 0.0f;
            const KVCmdObject* home = m_home.Get();
            const bool native = !home || ((home->GetFlags() ^ city->GetFlags()) & kFlagCityDontRebel) == 0;
            if (perMan > 0.0f && city->GetFactionIndex() == GetFactionIndex() && native)
                city->AddRecruits(units * perMan);
        }
    }
    KVWorldContext* world = GetWorld();
    if (IsSelected() && world) {
        KVCmdObject::Ref hostRef;
        host->GetTrackedSelf(hostRef);
        world->Selection().SelectOnly(hostRef);
        RefreshSelection(*this, KVSelectionRefresh::kRefreshAll);
    }
    if (container) container->RemoveContained(GetID());
    if (KVEntityFaction* faction = GetFaction()) {
        faction->GetBrigades().erase(GetID());
        faction->RecalculateHoldings();
    }
    UpdateSightPatches(m_pos.x, m_pos.y, world && GetFactionIndex() == world->Factions().GetPlayerFactionIndex());
    LeaveTaskForce();
    m_pendingRemoval = true;
}
