/*
 * Answers questions about a brigade's live unit entities: which one stands nearest to a point or
 * line, how far two brigades are apart, whether a spot or line is obstructed, and what share of
 * the units is blocked. The methods walk m_units and read the entity behind an entry, which can be
 * null. The entities exist only while the brigade is cached, so a query on an uncached brigade
 * throws instead of returning a misleading "nothing there". Distances are mostly compared squared,
 * with a root taken only for the final answer.
 */
#include <algorithm>
#include <cmath>

#include "game/brigades/KVBrigade.h"
#include "game/brigades/KVFormations.h"
#include "game/units/KVEntityUnit.h"
#include "game/units/KVUnitAction.h"
#include "platform/CrtRand.h"
#include "rv3/2d/RV3Geometry2D.h"
#include "rv3/core/RV3Base.h"
#include "rv3/core/RV3Exception.h"

namespace {

// Starting value of the minimum searches: a cost must be below it to be taken. As a squared
// distance it stands for about 3e10.
constexpr float kNoUnit = 9e20f;

void RequireCachedUnits(const KVBrigade& brigade, const char* message) {
    if (!brigade.AreUnitsCached()) RV3_THROW(RV3Exception, std::string(message), "KVBrigade");
}

// The queued action counts too, so a unit whose death has not begun yet is already treated as
// lost.
bool IsUnitDyingOrDead(const KVEntityUnit& unit) {
    for (const KVUnitAction* action : {unit.currentAction, unit.nextAction})
        if (action && (action->type == KVUnitAction::Dying || action->type == KVUnitAction::Dead)) return true;
    return false;
}

// Shown in full and placed: the nearest-unit searches look at no other.
bool IsSearchable(const KVEntityUnit& unit) {
    return (unit.GetFlags() & KVEntityUnit::kFlagHidden) == 0 && unit.fading.fade >= 1.0f;
}

// Accepts lengths of roughly 0.99 to 1.01. A zero vector fails, which lets a caller switch the
// facing term off.
bool IsDirectionNormalized(const RV3Vector& v) {
    const float squared = v.x * v.x + v.y * v.y;
    return squared >= 0.98f && squared <= 1.02f;
}

// Where a unit stands from the start of a line: its distance off the line plus its distance along it.
float LineOfAdvanceCost(const RV3Vector& point, const RV3Vector& direction, const RV3Vector& at) {
    const RV3Vector v(at.x - point.x, at.y - point.y);
    // The direction must have unit length, since the projection is not divided by it. From (0,0)
    // along (1,0), a unit at (3,4) has t = 3 and lies 4 off the line, so it costs 7.
    const float     t = v.x * direction.x + v.y * direction.y;
    const RV3Vector off(v.x - t * direction.x, v.y - t * direction.y);
    return std::sqrt(off.x * off.x + off.y * off.y) + t;
}

}  // namespace

KVEntityUnit* KVBrigade::FindClosestUnit(const RV3Vector& point, const RV3Vector& direction, float* distanceSquared,
                                         int32_t flags) {
    RequireCachedUnits(*this, "Cannot find closest unit when brigade is not cached");
    const bool    facing = IsDirectionNormalized(direction);
    float         best = kNoUnit;
    KVEntityUnit* found = nullptr;
    for (const UnitEntry& entry : m_units) {
        KVEntityUnit* unit = entry.unit.Get();
        if (!unit) continue;
        // Bit 1 of the flags leaves out units that are dying, dead or below -50 health; without it
        // they can be returned.
        if ((flags & 1) != 0 && (IsUnitDyingOrDead(*unit) || unit->health < -50.0f)) continue;
        if (!IsSearchable(*unit)) continue;
        const float squared = point.DistanceSquared(unit->position);
        float       cost = squared;
        if ((flags & 2) != 0) {
            // Units that draw one to four attackers already are taken first, those with five or more last.
            const float n = static_cast<float>(unit->combatTarget.attackers.size());
            // Four attackers take 0.4 off the squared distance and five add 0.5, so this decides
            // only between units at nearly the same distance.
            cost += n < 5.0f ? -0.1f * n : 0.1f * n;
        }
        if (squared < 1.5f && facing) {
            const RV3Vector to = point.DirectionTo(unit->position);
            const float     c = to.x * direction.x + to.y * direction.y;
            // The cosine is clamped at 0.707, about 45 degrees, so the penalty runs from 0
            // straight ahead to 1 at 45 degrees or more. A cosine of 0.85 gives 0.15 / 0.293,
            // about 0.51.
            cost += (1.0f - std::max(c, 0.707f)) / 0.293f;
        }
        if (cost < best) {
            best = cost;
            found = unit;
        }
        // Linked units are reached only through a unit that passed the filters, and compete by
        // bare squared distance without the adjustments above.
        for (const KVEntityUnit::LinkedUnitEntry& linked : unit->linkedUnits) {
            KVEntityUnit* other = linked.unit.Get();
            if (!other) continue;
            const float d = point.DistanceSquared(other->position);
            if (d < best) {
                best = d;
                found = other;
            }
        }
    }
    // Measured again because best may hold the attacker and facing adjustments. The output is left
    // untouched when nothing is found.
    if (found && distanceSquared) *distanceSquared = point.DistanceSquared(found->position);
    return found;
}

KVEntityUnit* KVBrigade::FindClosestEnemyToLine(const RV3Vector& point, const RV3Vector& direction, float* distance) {
    RequireCachedUnits(*this, "Cannot find closest enemy to line when brigade is not cached");
    float         best = kNoUnit;
    KVEntityUnit* found = nullptr;
    for (const UnitEntry& entry : m_units) {
        KVEntityUnit* unit = entry.unit.Get();
        if (!unit || !IsSearchable(*unit) || IsUnitDyingOrDead(*unit)) continue;
        const float cost = LineOfAdvanceCost(point, direction, unit->position);
        if (cost < best) {
            best = cost;
            found = unit;
        }
        for (const KVEntityUnit::LinkedUnitEntry& linked : unit->linkedUnits) {
            const KVEntityUnit* other = linked.unit.Get();
            if (!other) continue;
            const float linkedCost = LineOfAdvanceCost(point, direction, other->position);
            if (linkedCost < best) {
                best = linkedCost;
                // A linked unit's place counts for the unit that carries it, so the carrier is
                // returned.
                found = unit;
            }
        }
    }
    // This is the plain distance from the start point to the returned unit, not the cost that
    // chose it.
    if (found && distance) *distance = point.Distance(found->position);
    return found;
}

KVEntityUnit* KVBrigade::GetRandomUnit() const {
    if (m_unitCount == 0) return nullptr;
    RequireCachedUnits(*this, "Cannot get random unit when brigade is not cached.");
    if (m_units.empty()) return nullptr;
    uint32_t steps = static_cast<uint32_t>(plat::crt::rand()) % m_unitCount;
    // The list has no random access, so the entry is reached step by step, stopping at the last
    // one. The result is null if that entry has no entity.
    auto     at = m_units.begin();
    while (steps-- > 0 && std::next(at) != m_units.end()) ++at;
    return at->unit.Get();
}

float KVBrigade::GetUnitDistanceToBrigade(const KVBrigade& other) const {
    if (!AreUnitsCached() || !other.AreUnitsCached())
        RV3_THROW(RV3Exception, std::string("Cannot calculate distance between brigades when not cached."), "KVBrigade");
    float best = kNoUnit;
    for (const UnitEntry& mine : m_units) {
        const KVEntityUnit* a = mine.unit.Get();
        if (!a) continue;
        for (const UnitEntry& theirs : other.m_units)
            if (const KVEntityUnit* b = theirs.unit.Get()) best = std::min(best, a->position.DistanceSquared(b->position));
    }
    // If either brigade has no live unit, best is still kNoUnit and the result is about 3e10,
    // which reads as very far away.
    return std::sqrt(best);
}

bool KVBrigade::IntersectsLine(const RV3Vector& a, const RV3Vector& b) const {
    RequireCachedUnits(*this, "Can't calculate brigade line intersect when units aren't cached.");
    const KVEntityFormation* formation = GetFormation();
    // The tighter of the two formation spacings decides how near the segment a unit must stand to
    // count as crossed.
    const float              r = std::min(formation->GetColSpace(), formation->GetRowSpace());
    for (const UnitEntry& entry : m_units)
        if (const KVEntityUnit* unit = entry.unit.Get())
            if (DistanceToSegment(unit->position, a, b, nullptr) < r) return true;
    return false;
}

bool KVBrigade::IsUnitSpaceBlocked(const RV3Vector& point, float radius, const KVEntityUnit* excluded,
                                   KVEntityUnit** found) const {
    RequireCachedUnits(*this, "Can't calculate if unit space is blocked when units aren't cached.");
    // A radius of 0.5 gives 0.65 squared, 0.4225: a unit 0.6 away blocks and one 0.7 away does
    // not. The first match in list order is reported, not the nearest.
    const float reach = (radius + 0.15f) * (radius + 0.15f);
    for (const UnitEntry& entry : m_units) {
        KVEntityUnit* unit = entry.unit.Get();
        if (!unit || unit == excluded) continue;
        if (reach > point.DistanceSquared(unit->position)) {
            if (found) *found = unit;
            return true;
        }
    }
    return false;
}

float KVBrigade::GetFrontUnitsBlockedRatio() const {
    RequireCachedUnits(*this, "Can't determine percent of front units blocked when brigade is not cached.");
    const KVEntityFormation* formation = GetFormation();
    uint32_t front = 0, blocked = 0;
    for (const UnitEntry& entry : m_units) {
        const KVEntityUnit* unit = entry.unit.Get();
        if (!unit || !unit->brigade.IsValid() || unit->targets.formationIndex < 0) continue;
        const auto index = static_cast<uint32_t>(unit->targets.formationIndex);
        // The index is checked against the formation's size before it is used, as the formation
        // may have fewer positions than the unit's index asks for. Row 0 is the front.
        if (index >= formation->GetPositions().size() || formation->GetPosition(index).row != 0) continue;
        ++front;
        if (unit->blocking.blocked) ++blocked;
    }
    return front == 0 ? 0.0f : static_cast<float>(blocked) / static_cast<float>(front);
}

float KVBrigade::GetUnitsBlockedRatio() const {
    if (m_unitCount == 0) return 0.0f;
    RequireCachedUnits(*this, "Can't determine percent of units blocked when brigade is not cached.");
    uint32_t blocked = 0;
    for (const UnitEntry& entry : m_units)
        if (const KVEntityUnit* unit = entry.unit.Get(); unit && unit->blocking.blocked) ++blocked;
    // Divides by all entries, so one without an entity counts as not blocked: 4 blocked of 20
    // gives 0.2.
    return static_cast<float>(blocked) / static_cast<float>(m_unitCount);
}

uint32_t KVBrigade::CountPackUnits() const {
    RequireCachedUnits(*this, "Can't calculate the number of pack units when brigade is not cached.");
    uint32_t packs = 0;
    for (const UnitEntry& entry : m_units)
        if (const KVEntityUnit* unit = entry.unit.Get(); unit && (unit->GetFlags() & KVEntityUnit::kFlagCargo) != 0)
            ++packs;
    return packs;
}
