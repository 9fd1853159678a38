/*
 * Gives a unit its place and looks from the brigade it belongs to. The two formation queries share
 * one helper, which adds the offset and jitter stored for the unit's formation index and differs
 * only in which formation it asks the brigade for. Assigning a brigade resets health, picks shield
 * and face, then blends the team colour. A single random factor drives these picks, and linked
 * units take over the brigade and the colour.
 */
#include <cmath>
#include <utility>

#include "game/brigades/KVBrigade.h"
#include "game/brigades/KVFormations.h"
#include "game/factions/KVEntityFaction.h"
#include "game/factions/KVEntityFactionType.h"
#include "game/units/KVEntityUnit.h"
#include "rv3/core/RV3Base.h"
#include "rv3/core/RV3Exception.h"
#include "rv3/core/RV3StringUtils.h"

namespace {

// The slot of a range (first, last) that a unit's random factor picks.
int32_t PickSlot(float randomFactor, int32_t first, int32_t last) {
    // Maps a factor of -1 to 1 onto 0 to 1, then rounds to the nearest slot, both ends included.
    // With slots 2 to 5, a factor of 0 gives t = 0.5, floor(1.5 + 0.5) = 2 and so slot 4.
    const float t = (randomFactor + 1.0f) * 0.5f;
    return first + static_cast<int32_t>(std::floor(t * static_cast<float>(last - first) + 0.5f));
}

const KVEntityFactionType* TypeOf(const KVEntityFaction* faction) { return faction ? faction->GetType() : nullptr; }

using FormationOf = KVEntityFormation* (KVBrigade::*)() const;

void FormationOffset(const KVEntityUnit& unit, FormationOf which, RV3Vector& out) {
    KVBrigade* owner = unit.brigade.Get();
    // Cleared first, so a unit without a brigade, or a brigade without that formation, yields a
    // zero offset.
    out = RV3Vector(0, 0);
    if (!owner) return;
    try {
        if (const KVEntityFormation* formation = (owner->*which)()) {
            const KVEntityFormation::FormationPos& place =
                formation->GetPosition(static_cast<uint32_t>(unit.targets.formationIndex));
            out = RV3Vector(place.offset.x + place.jitter.x, place.offset.y + place.jitter.y);
        }
    } catch (const RV3Exception& error) {
        const KVEntityUnitType* unitType = unit.GetUnitType();
        const KVBrigadeType*    brigadeType = owner->GetBrigadeType();
        // The new exception appends the inner message to the IDs and type names; a missing type
        // prints as an empty name.
        RV3_THROW(RV3Exception,
                  FormatString("Error getting current formation offset. Unit: %d, %s Brigade: %d, %s\n%s",
                               static_cast<int>(unit.GetID()), unitType ? unitType->GetName().c_str() : "",
                               static_cast<int>(owner->GetID()),
                               brigadeType ? brigadeType->GetTypeName().c_str() : "", error.NarrowMessage().c_str()),
                  "KVEntityUnit");
    }
}

}  // namespace

void KVEntityUnit::GetFormationOffset(RV3Vector& out) const { FormationOffset(*this, &KVBrigade::GetFormation, out); }

void KVEntityUnit::GetTargetFormationOffset(RV3Vector& out) const {
    FormationOffset(*this, &KVBrigade::GetTargetFormation, out);
}

bool KVEntityUnit::IsInFrontRow() const {
    KVBrigade* owner = brigade.Get();
    if (!owner) return false;
    const KVEntityFormation* formation = owner->GetFormation();
    return formation && formation->GetPosition(static_cast<uint32_t>(targets.formationIndex)).row == 0;
}

void KVEntityUnit::SetBrigade(KVBrigade* newBrigade) {
    if (!newBrigade) RV3_THROW(RV3Exception, std::string("Cannot set unit brigade to NULL."), "KVEntityUnit");
    KVCmdObject::Ref tracked;
    newBrigade->GetTrackedSelf(tracked);
    brigade = BrigadeRef(tracked);
    if (KVBrigade* owner = brigade.Get()) {
        const KVBrigadeType* type = owner->GetBrigadeType();
        // Assignment sets health to the type's hit points, so a wounded unit handed to another
        // brigade loses its damage.
        if (type) health = type->GetBuildValues().hitPoints;
        if (type && type->GetSubclass() == KVBrigadeType::Subclass::Caravan) {
            appearance.shieldIndex = 8;
        } else if (const KVEntityFactionType* factionType = TypeOf(owner->GetOwnFaction())) {
            const KVUnitMode* current = GetCurrentMode();
            const auto [first, last] = factionType->GetUnitShields(current ? current->shieldType : 0);
            appearance.shieldIndex = PickSlot(randomFactor, first, last);
        }
        if (type) appearance.faceIndex = PickSlot(randomFactor, type->GetFaceSlots()[0], type->GetFaceSlots()[1]);
        UpdateTeamColour();
    }
    // Linked units receive the same reference but keep their own health, shield and face.
    for (LinkedUnitEntry& linked : linkedUnits)
        if (KVEntityUnit* unit = linked.unit.Get()) unit->brigade = brigade;
}

void KVEntityUnit::UpdateTeamColour() {
    KVBrigade* owner = brigade.Get();
    if (!owner) return;
    const KVBrigadeType*       type = owner->GetBrigadeType();
    const KVEntityFactionType* factionType =
        TypeOf(type && type->KeepsNativeColour() ? owner->GetOwnFaction() : owner->GetFaction());
    if (!factionType) return;
    const auto& [a, b] = factionType->GetUnitColours();
    // A factor of 0.5 gives t = 0.75, so red running from 0.2 to 0.6 becomes 0.5.
    const float t = (randomFactor + 1.0f) * 0.5f;
    appearance.teamColour = RV3Color(a.red + t * (b.red - a.red), a.green + t * (b.green - a.green),
                          a.blue + t * (b.blue - a.blue), a.alpha + t * (b.alpha - a.alpha));
    for (LinkedUnitEntry& linked : linkedUnits)
        if (KVEntityUnit* unit = linked.unit.Get()) unit->appearance.teamColour = appearance.teamColour;
}
