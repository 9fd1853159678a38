/*
 * Moves a brigade across the map and keeps its path region, pressure plates and facing in step.
 * SetPosition tests the new point, lets the plate manager act while m_region still names the old
 * region, then writes m_pos and calls UpdateRegion, which works from that new m_pos. UpdateRegion
 * ends by passing m_pressurePlates to the plate manager. The remaining methods describe the
 * brigade as a plate walker, or answer queries about its condition and last ordered point.
 */
#include <algorithm>
#include <cmath>
#include <string>

#include "game/brigades/KVBrigade.h"
#include "game/commands/KVEntityCommand.h"
#include "game/nav/KVNavigationHost.h"
#include "game/nav/KVPathRegion.h"
#include "game/nav/KVPressurePlate.h"
#include "game/nav/KVPressurePlateManager.h"
#include "game/units/KVEntityUnit.h"
#include "game/world/KVTarget.h"
#include "game/world/KVWorldContext.h"
#include "game/world/KVWorldGround.h"
#include "rv3/core/RV3Base.h"
#include "rv3/core/RV3Exception.h"
#include "rv3/core/RV3StringUtils.h"

namespace {

// The region a container stands in: a moving one's own, any other the region under it.
KVPathRegion* RegionOfContainer(const KVCmdObject& container, const KVWorldContext* world) {
    // A mobile container's own region is final, even when null; the ground is searched just for
    // containers that cannot move.
    if (const auto* mover = dynamic_cast<const KVMobileObject*>(&container)) return mover->GetPathRegion();
    return world ? world->Ground().FindPathRegionAt(container.GetPosition()) : nullptr;
}

}  // namespace

void KVBrigade::UpdateRegion() {
    KVWorldContext* world = GetWorld();
    if (const KVCmdObject* container = GetContainer().Get()) {
        // While carried, the brigade takes its region from the container and m_pos is not
        // consulted, so m_region can become null here without the exception thrown below.
        KVPathRegion* carrier = RegionOfContainer(*container, world);
        if (m_region && m_region != carrier) m_region->RemoveBrigade(GetID());
        m_region = carrier;
    } else if (!m_region || !m_region->Contains(m_pos)) {
        // The new region is found before the old one lets go, so that a point in no region leaves
        // the brigade registered where it was rather than in no region's list.
        KVPathRegion* found = world ? world->Ground().FindPathRegionAt(m_pos) : nullptr;
        if (!found) {
            // Throwing here leaves m_region and its brigade list as they were, but SetPosition has
            // already written m_pos by then.
            RV3_THROW(RV3Exception,
                      FormatString("Error setting brigade region. Region not found at pos (%.2f, %.2f) (%d, %s)",
                                   static_cast<double>(m_pos.x), static_cast<double>(m_pos.y),
                                   static_cast<int32_t>(GetID()),
                                   m_brigadeType ? m_brigadeType->GetTypeName().c_str() : ""),
                      "KVBrigade");
        }
        // m_region must be switched before the status and neighbour updates, so that they run with
        // the brigade in its new region. A move within the same region skips all of this.
        if (m_region) m_region->RemoveBrigade(GetID());
        m_region = found;
        m_region->AddBrigade(KVPathRegion::ObjectRef(m_selfRef));
        UpdateStatus();
        UpdateRegionNeighbours();
    }
    LeavePressurePlates();
}

void KVBrigade::ForgetMap() {
    // Drops the map pointers without calling into the regions. With m_region null, the next
    // UpdateRegion outside a container has to search the ground again.
    m_region = nullptr;
    m_nearbyRegions.clear();
    m_worldPatch = nullptr;
}

void KVBrigade::LeavePressurePlates() { KVPressurePlateManager::LeavePlates(*this, m_pressurePlates); }

KVPlateWalker::WalkerRef KVBrigade::GetWalkerRef() {
    KVCmdObject::Ref self;
    GetTrackedSelf(self);
    return KVPlateWalker::WalkerRef(BrigadeRef(self));
}

std::string KVBrigade::GetWalkerTypeName() const { return m_brigadeType ? m_brigadeType->GetTypeName() : std::string(); }

bool KVBrigade::StepsOnPlates() const {
    // A brigade without a type still steps on plates; a dummy never does.
    return !IsDummy() && !(m_brigadeType && m_brigadeType->GetSubclass() == KVBrigadeType::Subclass::Caravan);
}

void KVBrigade::GetCarriedWalkers(std::vector<KVPlateWalker::WalkerRef>& out) const {
    // Looks one level deep: brigades carried by a passenger are not added, and contents that are
    // not brigades are skipped.
    for (const KVCmdObject::Ref& carried : GetContents())
        if (auto* passenger = dynamic_cast<KVBrigade*>(carried.Get())) out.push_back(passenger->GetWalkerRef());
}

void KVBrigade::AddPressurePlate(KVPressurePlate* plate) {
    // Keeps the list free of duplicates, so stepping on the same plate twice records it once.
    if (FindPressurePlate(plate) == m_pressurePlates.end()) m_pressurePlates.push_back(plate);
}

std::vector<KVPressurePlate*>::const_iterator KVBrigade::FindPressurePlate(const KVPressurePlate* plate) const {
    return std::find(m_pressurePlates.begin(), m_pressurePlates.end(), plate);
}

bool KVBrigade::SetPosition(const RV3Vector& point) {
    KVNavigationHost* navigation = GetNavigation();
    // A refused move returns before anything has changed, so the caller may try another point.
    if (!navigation || navigation->IsPointBlocked(point, m_region, GetMoverFlags())) return false;
    // The plates are found through the region it still stands in; a brigade not yet in a region
    // stands on none (the manager would refuse it) and finds its region below.
    if ((point.x != m_pos.x || point.y != m_pos.y) && m_region) {
        if (KVWorldContext* world = GetWorld()) world->Ground().GetPressurePlateManager().StepOnPlates(*this);
    }
    const RV3Vector step(point.x - m_pos.x, point.y - m_pos.y);
    const float     s2  = step.x * step.x + step.y * step.y;
    const float     age = GetFrameAge();
    if (GetMoveStyle() == KVBrigadeType::kMoveStyleCavalry && m_combat.charging && m_combat.chargeLevel < 1.0f && s2 > 0.0f &&
        age > 0.0f) {
        const float s = std::sqrt(s2);
        // With m_dir of unit length this is the cosine between step and facing. Cubing it makes
        // slanted movement count for little, and a backward step adds nothing. From level 0.2, a
        // step of 0.4 straight ahead adds 0.4 * 1 * 0.5 and gives 0.4; at 60 degrees it adds just
        // 0.025.
        const float ahead = (step.x * m_dir.x + step.y * m_dir.y) / s;
        const float c = ahead * ahead * ahead;
        m_combat.chargeLevel = std::min(1.0f, m_combat.chargeLevel + s * std::max(c, 0.0f) * 0.5f);
    }
    m_stepTotal += s2;
    m_pos = point;
    UpdateRegion();
    return true;
}

void KVBrigade::SetFacing(const RV3Vector& direction, bool setTargetFacing, bool placeUnits) {
    if (direction.x != m_dir.x || direction.y != m_dir.y) {
        // A negative dot product means a turn of more than 90 degrees. The test needs the old
        // m_dir, so it comes before the assignment.
        if (!placeUnits && !m_dummy && direction.x * m_dir.x + direction.y * m_dir.y < 0.0f) TurnFormationsAround();
        m_dir = direction;
        if (placeUnits) PlaceUnits();
    }
    if (setTargetFacing) m_goalFacing = m_dir;
}

float KVBrigade::GetConditionValue(int code) {
    if (GetContainer().Get()) return 0.0f;
    switch (code) {
    case '#': {
        const KVEntityUnit* first = m_units.empty() ? nullptr : m_units.front().unit.Get();
        const float full = GetUnitHitpoints();
        // Judged by the first unit alone: health 70 of 100 gives 1, while 75 of 100 gives 0. The
        // test of full comes first to keep the division from a zero.
        return m_unitCount != 0 && AreUnitsCached() && first && full > 0.0f && first->health / full < 0.75f ? 1.0f
                                                                                                          : 0.0f;
    }
    case ' ': return GetRegionPenalty() == 0.0f ? 1.0f : 0.0f;
    case '!': return GetRegionPenalty() != 0.0f ? 1.0f : 0.0f;
    default:
        if (code >= 0 && code < kSoundClassCount) return m_soundLevels[static_cast<size_t>(code)];
        return 0.0f;
    }
}

RV3Vector KVBrigade::GetLastOrderPoint() const {
    // The cast is needed because GetQueuedCommands is not const; the queue is just read. The
    // newest queued order wins, then the pending one, then the place where the brigade stands.
    std::list<std::unique_ptr<KVEntityCommand>>& queue = const_cast<KVBrigade*>(this)->GetQueuedCommands();
    if (!queue.empty() && queue.back()) return queue.back()->GetTarget().GetPosition();
    if (const KVEntityCommand* pending = GetPendingCommand()) return pending->GetTarget().GetPosition();
    return m_pos;
}
