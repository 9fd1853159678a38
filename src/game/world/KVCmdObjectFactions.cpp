/*
 * Answers whose an object is and what follows from that: its faction and colours, who may capture
 * it and who holds its bases. Two indices run through the code: m_faction is the object's own,
 * while GetFactionIndex gives the effective one that player control and capture go by. Factions
 * and their sides are looked up through the world on each call, so without a world the lookups
 * give null. Reach and rebellion level are worked out from distances and ratios instead.
 */
#include <memory>

#include "game/world/KVCmdObject.h"
#include "game/world/KVFactionSide.h"
#include "game/world/KVWorldContext.h"
#include "game/world/KVWorldFactions.h"

namespace {

RV3Color InterfaceColourOf(const KVFactionSide* faction) {
    return faction ? faction->GetInterfaceColour() : RV3Color(1.0f, 1.0f, 1.0f, 0.0f);
}

KVFactionSide* SideOf(const KVWorldContext* game, int32_t index) {
    return game ? game->Factions().GetFactionSide(index) : nullptr;
}

float Square(float value) { return value * value; }

}  // namespace

KVEntityFaction* KVCmdObject::GetFaction() const {
    const KVWorldContext* game = GetWorld();
    return game ? game->Factions().GetFaction(GetFactionIndex()) : nullptr;
}

KVEntityFaction* KVCmdObject::GetOwnFaction() const {
    const KVWorldContext* game = GetWorld();
    return game ? game->Factions().GetFaction(m_faction) : nullptr;
}

bool KVCmdObject::IsPlayerControlled() const {
    const KVWorldContext* game = GetWorld();
    return game && game->Factions().IsPlayerFaction(GetFactionIndex());
}

// An object of no faction (-1) is discovered like any other, so either
// faction may be missing.
void KVCmdObject::MeetFactions() {
    KVFactionSide* own = SideOf(GetWorld(), m_faction);
    KVFactionSide* effective = SideOf(GetWorld(), GetFactionIndex());
    if (own && !own->IsDiscovered()) own->Meet();
    if (effective && effective != own && !effective->IsDiscovered()) effective->Meet();
}

RV3Color KVCmdObject::GetOwnFactionColours() const { return InterfaceColourOf(SideOf(GetWorld(), m_faction)); }

RV3Color KVCmdObject::GetFactionColours() const {
    return InterfaceColourOf(SideOf(GetWorld(), GetFactionIndex()));
}

bool KVCmdObject::IsHeldByAlly() const {
    KVWorldContext* game = GetWorld();
    // -1 stands for no captor and must be ruled out before the cast, which would turn it into a
    // huge unsigned index.
    if (m_captorFaction == -1 || !game) return false;
    return game->Factions().AreAllied(static_cast<uint32_t>(m_faction), static_cast<uint32_t>(m_captorFaction));
}

bool KVCmdObject::CanCapture(KVCmdObject* target) const {
    if (target->GetFactionIndex() == GetFactionIndex()) return false;
    return target->IsOpenToCapture();
}

// A city-kind object is only open once its defence is gone, which the
// habitations answer; any other that claims to be a city is not.
bool KVCmdObject::IsOpenToCapture() const {
    // Tested first, so a farm or mine is open even if it is of the city kind too.
    if (IsKindOf(kTypeFarm) || IsKindOf(kTypeMine)) return true;
    return !IsKindOf(kTypeCity);
}

bool KVCmdObject::IsInReach(KVCmdObject* brigade) const {
    const RV3Vector here = GetPosition();
    const RV3Vector there = brigade->GetPosition();
    const float distanceSq = Square(here.y - there.y) + Square(here.x - there.x);
    const float reach = GetInteractionRadius() + GetFootprintRadius();
    // Centres are compared first, then the formation, with distances squared to avoid roots. With
    // radii 3 and 2 and a brigade footprint of 1, centres up to 6 apart pass, and then the
    // formation must come within 5.
    if (Square(reach + brigade->GetFootprintRadius()) < distanceSq) return false;
    return Square(reach) >= brigade->GetFormationDistanceSq(here);
}

bool KVCmdObject::HasBaseOfFaction(int32_t faction) const {
    for (const auto& [id, record] : m_bases) {
        const KVCmdObject* base = record.base.Get();
        if (base && base->IsKindOf(kTypeCity) && base->GetFactionIndex() == faction) return true;
    }
    return false;
}

bool KVCmdObject::AreAllBasesOfFaction(int32_t faction) const {
    for (const auto& [id, record] : m_bases) {
        const KVCmdObject* base = record.base.Get();
        if (base && base->IsKindOf(kTypeCity) && base->GetFactionIndex() != faction) return false;
    }
    // An object with no bases answers false, where the loop alone would let it through.
    return !m_bases.empty();
}

int32_t KVCmdObject::GetRebellionLevel(float progress, float full, float enabled) {
    if (enabled <= 0.0f || progress <= 0.0f) return 0;
    // A ratio on a border belongs to the higher level: 5 of 20 (0.25) gives 2, 10 of 20 gives 3,
    // and 16 of 20 (0.8) already gives 4. The full value must not be zero.
    const float ratio = progress / full;
    if (ratio < 0.1f) return 1;
    if (ratio < 0.3f) return 2;
    if (ratio < 0.8f) return 3;
    return 4;
}
