// What a brigade answers the place that holds it: the commandable object
// counts, lists, resets and besieges its contents by these answers alone.

#include <memory>
#include <optional>

#include "game/brigades/KVBrigade.h"
#include "game/brigades/KVBrigadeType.h"
#include "rv3/2d/RV3StaticPoly.h"

static_assert(KVCmdObject::kDummyBrigadeClassId == KVBrigadeType::kClassId,
              "places make their siege dummies of the brigade class");

// A brigade without a special subclass, or with none at all, falls through to Ordinary.
KVCmdObject::TroopRole KVBrigade::GetTroopRole() const {
    if (IsOfSubclass(KVBrigadeType::Subclass::General)) return TroopRole::General;
    if (IsOfSubclass(KVBrigadeType::Subclass::Escort)) return TroopRole::Escort;
    return TroopRole::Ordinary;
}

uint32_t KVBrigade::GetContainerOrder() const { return m_brigadeType ? m_brigadeType->GetContainerOrder() : 0u; }

KVCmdObject* KVBrigade::GetGroupLeaderObject() const { return GetGroupLeader(0); }

KVBrigade* KVBrigade::AsSiegeLineHolder(int32_t side) {
    // Side 0 takes land brigades and any other value takes water ones; without a siege path
    // neither side gets this brigade.
    return HasSiegePath() && IsWaterUnit() == (side != 0) ? this : nullptr;
}

std::optional<int32_t> KVBrigade::GetSiegeRowFaction() const {
    if (!HasSiegePath()) return std::nullopt;
    // The faction comes from the brigade one link back in the group, not from this one. An empty
    // answer means there is no such row, which differs from a negative faction index.
    const KVBrigade* first = GetGroupLinks().GetLink(GroupLinkBack, 0);
    if (!first) return std::nullopt;
    return first->GetFactionIndex();
}

bool KVBrigade::IsAlwaysSeenByOwner() const {
    return m_captiveState != BrigadeCaptiveState::Routing && m_captiveState != BrigadeCaptiveState::Surrendered;
}

bool KVBrigade::LeavesOnContainerReset() { return IsKindOf(kTypeBrigade) && !HasSiegePath(); }

bool KVBrigade::IsOpenToCapture() const {
    // Either condition is enough, so a surrendered brigade can be taken even if its type is not
    // capturable.
    return (m_brigadeType && m_brigadeType->IsCapturable()) || m_captiveState == BrigadeCaptiveState::Surrendered;
}

void KVBrigade::BecomeSiegeDummy(const RV3Vector& at, KVPathRegion* region, int32_t faction,
                                 const RV3PathSegment* path) {
    MakeSiegeDummy(at, region, faction, path);
}

float KVBrigade::GetFormationDistanceSq(const RV3Vector& point) const {
    const std::unique_ptr<RV3StaticPoly> formation = GetFormationPolygon(0, 0.0f);
    // Without a polygon the answer is a huge squared distance, equal to 100000 in length, so a
    // search for the nearest brigade ranks this one behind those with a formation nearby.
    return formation ? formation->MinDistanceSqToPoint(point) : 1e10f;
}
