// The brigade's unit slots: adding and spawning units, handing out formation places, sheep
// milling and the morale effects of a lost unit.
#include <algorithm>
#include <set>
#include <vector>

#include "game/brigades/KVBrigade.h"
#include "game/brigades/KVFormations.h"
#include "game/factions/KVEntityFaction.h"
#include "game/nav/KVPathRegion.h"
#include "game/units/KVEntityUnit.h"
#include "game/units/KVEntityUnitType.h"
#include "game/world/KVSelectionRefresh.h"
#include "game/world/KVWorldContext.h"
#include "game/world/KVWorldClock.h"
#include "game/world/KVWorldGround.h"
#include "game/world/KVWorldSelection.h"
#include "platform/CrtRand.h"
#include "rv3/core/RV3Base.h"
#include "rv3/core/RV3Exception.h"
#include "rv3/core/RV3StringUtils.h"

namespace {

// Never returns, so code after a guard that calls this may rely on the guarded condition.
[[noreturn]] void RefuseSlots(const std::string& message) { RV3_THROW(RV3Exception, message, "KVBrigade"); }

// Attackers whose contact is younger than this share in a kill's morale.
constexpr float kKillShareContact = 0.1f;

// A unit and whether it is the brigade's general figure.
struct Placed {
    // Never null: entries whose unit does not resolve are left out when the list is built.
    KVEntityUnit* unit;
    bool          general;
};

// Ground the brigade cannot stand on: no region there, a closed one, or one of the other terrain.
bool IsBlockedGround(const KVBrigade& brigade, const RV3Vector& point) {
    // A brigade without a world gets no region, so all ground counts as blocked for it.
    const KVWorldContext* world = brigade.GetWorld();
    const KVPathRegion* region = world ? world->Ground().FindPathRegionAt(point) : nullptr;
    if (!region || region->IsBlocked()) return true;
    // The terrain class is a set of bits, so a region carrying both the water and the land bit is
    // open to either kind of brigade.
    const uint32_t wanted = brigade.IsWaterUnit() ? KVPathRegion::kWater : KVPathRegion::kLand;
    return (region->GetTerrainClass() & wanted) == 0;
}

// A unit moved to a spot takes the objects riding on it along.
void SeatUnit(KVEntityUnit& unit, const RV3Vector& spot) {
    unit.SetPosition(spot);
    // The riders get the very same spot, with no offset, and only this unit's direct links are
    // visited.
    for (KVEntityUnit::LinkedUnitEntry& linked : unit.linkedUnits)
        if (KVEntityUnit* child = linked.unit.Get()) child->SetPosition(spot);
}

// The formation the units stand in, or null when the brigade has none yet.
const KVEntityFormation* CurrentFormationOrNull(const KVBrigade& brigade) {
    // The links are probed first so that GetFormation is called only when at least one slot is
    // filled. The group target counts only while the brigade is grouped.
    const KVBrigadeGroupLinks& links = brigade.GetGroupLinks();
    const bool any = links.GetFormation(KVBrigade::FormationSlotCurrent) ||
                     links.GetFormation(KVBrigade::FormationSlotLocalTarget) ||
                     (brigade.IsGrouped(0) && links.GetFormation(KVBrigade::FormationSlotGroupTarget));
    return any ? brigade.GetFormation() : nullptr;
}

}  // namespace

// The entry goes in even when the reference resolves to no unit; its type is then null. The count
// is taken from the list's size rather than stepped, and must be right before SyncFacts runs. The
// returned reference points into m_units, so it is good only while that entry stays in the list.
KVBrigade::UnitEntry& KVBrigade::AddUnit(const UnitRef& unit, bool atFront) {
    KVEntityUnit* entity = unit.Get();
    auto added = m_units.insert(atFront ? m_units.begin() : m_units.end(),
                                UnitEntry{entity ? entity->GetUnitType() : nullptr, unit});
    m_unitCount = static_cast<uint32_t>(m_units.size());
    SyncFacts();
    if (entity) {
        entity->brigade = m_selfRef;
        if (AreUnitsCached()) entity->UpdateCell();
    }
    return *added;
}

// Appends a unit at the back of the ranks and hands a pointer to its entry out through the vector.
// Where the unit is put depends on the brigade: inside a container it shares the brigade's
// position and is hidden, in the open it starts behind the formation, and for sheep in the open no
// position is set here.
void KVBrigade::SpawnUnit(const KVBrigadeType::CompositionEntry& entry, std::vector<UnitEntry*>& out) {
    UnitEntry& added = AddUnitEntry(entry.unitType, false);
    KVEntityUnit* unit = added.unit.Get();
    const bool sheep = m_brigadeType && m_brigadeType->GetSubclass() == KVBrigadeType::Subclass::Sheep;
    if (unit && GetContainer().IsValid()) {
        // A recruit of a brigade inside a city or a building joins the men inside: there is no
        // ground under him to stand on (a city is no region of the map), and placing him would
        // ask for one. Leaving, the brigade places all its men at the exit.
        unit->position = m_pos;
        // The hidden bit is added to the flags already set, which all stay.
        unit->SetFlags(unit->GetFlags() | KVEntityUnit::kFlagHidden);
    } else if (unit && !sheep) {
        RV3Vector position, facing;
        GetPosition2D(position);
        GetDirection(facing);
        const KVEntityFormation* formation = CurrentFormationOrNull(*this);
        // One step behind the formation's rear. With a length of 6, a brigade at (10, 10) facing
        // (0, 1) puts the unit 7 behind, at (10, 3); with no formation yet it would be (10, 9).
        const float behind = (formation ? formation->GetLength() : 0.0f) + 1.0f;
        RV3Vector spot(position.x - facing.x * behind, position.y - facing.y * behind);
        // The brigade's own position is the fallback when the ground behind is closed or of the
        // wrong terrain.
        if (IsBlockedGround(*this, spot)) spot = position;
        unit->SetPosition(spot);
    }
    out.push_back(&added);
}

// Gives the units their place numbers in the formation they stand in; it moves nobody. By nearest,
// all numbers are dealt afresh, place by place. Otherwise valid numbers are kept and only units
// with a missing, out-of-range or duplicate number get a new one. An uncached brigade, or one
// without a formation, keeps its numbers untouched.
void KVBrigade::AssignFormationSlots(bool byNearest) {
    if (!AreUnitsCached()) return;
    const KVEntityFormation* current = CurrentFormationOrNull(*this);
    if (!current) return;
    const KVEntityFormation& formation = *current;
    const uint32_t places = static_cast<uint32_t>(formation.GetPositions().size());
    std::vector<Placed> units;
    for (const UnitEntry& entry : m_units)
        if (KVEntityUnit* unit = entry.unit.Get()) units.push_back({unit, entry.type && entry.type->general});
    // Tested before any number is written, so a refusal here leaves the old places in force. The
    // count covers all entries, including those whose unit does not resolve.
    if (places < m_unitCount) {
        const KVEntityFaction* faction = GetFaction();
        const KVCmdObject* outer = GetOutermostContainer();
        RefuseSlots(FormatString("Formation does not have enough positions for brigade. (%d/%d)\nID: %d Type: %s, "
                            "Faction: %s, Pos: (%.1f, %.1f), Container: %d ",
                            static_cast<int>(m_unitCount), static_cast<int>(places), static_cast<int>(GetID()),
                            m_brigadeType ? m_brigadeType->GetTypeName().c_str() : "",
                            faction ? faction->GetTypeName().c_str() : "", static_cast<double>(m_pos.x),
                            static_cast<double>(m_pos.y), static_cast<int>(outer->GetID())));
    }
    if (byNearest) {
        for (const Placed& placed : units) placed.unit->targets.formationIndex = 0;
        std::vector<Placed> waiting = units;
        for (uint32_t k = 0; k < places && !waiting.empty(); ++k) {
            const KVEntityFormation::FormationPos& place = formation.GetPosition(k);
            // The place's offset is passed y first, then x.
            const RV3Vector spot = GetFormationPosition(FormationSlotCurrent, 0, place.offset.y, place.offset.x);
            auto best = waiting.end();
            float bestDistance = 0.0f;
            for (auto it = waiting.begin(); it != waiting.end(); ++it) {
                const float d = it->unit->position.DistanceSquared(spot);
                // A general beats an ordinary unit whatever the distance, and distance decides
                // only between units of the same standing. If a soldier at squared distance 4 is
                // best so far, a general at 100 replaces him, and a later soldier at 1 does not
                // replace the general. On a tie the earlier unit stays. The end test must come
                // first, because best points at no unit until something has been chosen.
                const bool takes = best == waiting.end() || (it->general && !best->general) ||
                                   (it->general == best->general && d < bestDistance);
                if (!takes) continue;
                best = it;
                bestDistance = d;
                // An exact fit ends the search for this place, so units later in the list are not
                // compared.
                if (d == 0.0f) break;
            }
            // Must be written before the erase, which invalidates best.
            best->unit->targets.formationIndex = static_cast<int32_t>(k);
            waiting.erase(best);
        }
    } else {
        std::vector<bool> taken(places, false);
        std::vector<KVEntityUnit*> unassigned;
        for (const Placed& placed : units) {
            KVEntityUnit* unit = placed.unit;
            const int32_t index = unit->targets.formationIndex;
            // The tests run in this order so that a negative or too large number never indexes the
            // vector. With four places and the numbers 0, 2, 2 and -1, the first two units keep
            // theirs and the other two wait; they then get 1 and 3, the lowest places still free.
            if (index >= 0 && static_cast<uint32_t>(index) < places && !taken[static_cast<size_t>(index)])
                taken[static_cast<size_t>(index)] = true;
            else
                unassigned.push_back(unit);
        }
        // Never steps back: places are only ever taken in this pass, so all those below it stay
        // filled.
        uint32_t next = 0;
        for (KVEntityUnit* unit : unassigned) {
            while (next < places && taken[next]) ++next;
            if (next >= places) RefuseSlots("Not enough formations for unassigned units.");
            taken[next] = true;
            unit->targets.formationIndex = static_cast<int32_t>(next);
        }
    }
    for (const Placed& placed : units)
        if (placed.unit->targets.formationIndex < 0 || static_cast<uint32_t>(placed.unit->targets.formationIndex) >= places)
            RefuseSlots("Formation index exceeds formation size.");
}

// Sends one random unit to a random empty place of the target formation. When the units fill all
// the places, nothing moves.
void KVBrigade::ShuffleRandomUnit() {
    if (!AreUnitsCached() || m_units.empty()) return;
    KVEntityUnit* chosen = GetRandomUnit();
    const KVEntityFormation& formation = *GetTargetFormation();
    const uint32_t places = static_cast<uint32_t>(formation.GetPositions().size());
    std::set<uint32_t> free;
    for (uint32_t k = 0; k < places; ++k) free.insert(k);
    // The chosen unit's own place is struck out as well, so the draw cannot give him the place he
    // already has.
    for (const UnitEntry& entry : m_units)
        if (const KVEntityUnit* unit = entry.unit.Get()) free.erase(static_cast<uint32_t>(unit->targets.formationIndex));
    if (chosen && !free.empty()) {
        auto picked = free.begin();
        // A set has no random access, so the iterator is walked forward. With 3, 5 and 8 free, a
        // draw of 7 gives 7 % 3 = 1 and picks place 5.
        std::advance(picked, plat::crt::rand() % static_cast<int>(free.size()));
        // Recorded before the ground is tested: on blocked ground the unit takes the new number
        // but is not moved here.
        chosen->targets.formationIndex = static_cast<int32_t>(*picked);
        const KVEntityFormation::FormationPos& place = formation.GetPosition(*picked);
        const RV3Vector spot =
            GetFormationPosition(GetActualPosType(FormationSlotLocalTarget), 0, place.offset.y, place.offset.x);
        if (!IsBlockedGround(*this, spot)) SeatUnit(*chosen, spot);
    }
    for (const UnitEntry& entry : m_units)
        if (const KVEntityUnit* unit = entry.unit.Get())
            if (unit->targets.formationIndex < 0 || static_cast<uint32_t>(unit->targets.formationIndex) >= places)
                RefuseSlots("Formation index exceeds formation size.");
}

// Lowers the morale of the brigade that lost the unit, raises that of its recent attackers, then
// lets the ranks close up. The dead unit's formation index must still be the place he held, since
// the gap is found from it.
void KVBrigade::OnUnitDeath(KVEntityUnit& unit) {
    const float loss = GetCasualtyMoraleFactor();
    KVWorldContext* world = GetWorld();
    const auto feels = [](const KVBrigade& brigade) {
        return brigade.m_brigadeType && brigade.m_brigadeType->GetDefinition().usemorale &&
               !brigade.IsRoutingOrSurrendered();
    };
    const auto refreshIfShown = [world](const KVBrigade& brigade) {
        if (world && world->Selection().GetFirstSelected() == &brigade) RefreshSelection(brigade, KVSelectionRefresh::kRefreshAll);
    };
    if (feels(*this) && m_condition.morale > 0.0f) {
        m_condition.morale = std::max(0.0f, m_condition.morale - loss);
        SyncFacts();
        refreshIfShown(*this);
    }
    const float day = world ? world->Clock().GetGameDay() : 0.0f;
    for (const auto& [id, contact] : m_attackers) {
        // Contact at day 12.2 still shares on day 12.25, as 0.05 is under the limit; contact at
        // 12.1 is 0.15 old and is passed over.
        if (!(day - contact.day < kKillShareContact)) continue;
        KVCmdObject* object = contact.object.Get();
        auto* attacker = object && object->IsKindOf(kTypeBrigade) ? dynamic_cast<KVBrigade*>(object) : nullptr;
        if (!attacker || !feels(*attacker)) continue;
        const float ceiling = attacker->GetMoraleCeiling();
        // Without this test the min below would pull a morale already above its ceiling down to
        // it.
        if (!(attacker->m_condition.morale < ceiling)) continue;
        // Each attacker gains a full third of the loss; it is not split between them. With a loss
        // of 6, each gains 2, but one at 49 under a ceiling of 50 stops at 50.
        attacker->m_condition.morale = std::min(ceiling, attacker->m_condition.morale + loss / 3.0f);
        attacker->SyncFacts();
        refreshIfShown(*attacker);
    }
    // Without a formation there is no gap to close.
    for (int32_t slot = FormationSlotCurrent; slot < FormationSlotPreview; ++slot)
        if (m_group.links.GetFormation(slot)) {
            // Only the first slot that has a formation is closed up, because the place numbers are
            // held by the units and not per slot; a second pass would shift them again. The
            // direction (0, 1) lets units move up only towards higher y in the place offsets. A
            // negative index is treated as place 0.
            ReinforceFormationPos(slot, static_cast<uint32_t>(std::max(0, unit.targets.formationIndex)), RV3Vector(0.0f, 1.0f));
            break;
        }
}
