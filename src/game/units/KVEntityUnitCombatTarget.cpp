/*
 * Keeps a unit's combat target up to date: an update first decides whether to drop, keep or
 * replace the target, then measures the one that is left. The search passes through gates in
 * order, from being unable to fight, through being out of contact, to a target or striker worth
 * keeping, and looks for a candidate only when a new search is due. Because measuring comes last,
 * the distance that the search tests stems from before this update. Candidate distances are
 * squared, while the stored distance is a plain contact gap.
 */
#include <algorithm>
#include <vector>

#include "game/brigades/KVBrigade.h"
#include "game/commands/KVEntityCommand.h"
#include "game/commands/KVEntityCommandType.h"
#include "game/factions/KVEntityFaction.h"
#include "game/nav/KVNavigationHost.h"
#include "game/nav/KVPathRegion.h"
#include "game/units/KVEntityUnit.h"
#include "game/units/KVUnitAction.h"
#include "game/world/KVWorldContext.h"
#include "game/world/KVWorldFactions.h"
#include "rv3/core/RV3Profiler.h"

namespace {

using Captive = KVBrigade::BrigadeCaptiveState;
using Subclass = KVBrigadeType::Subclass;

// Either attack value above 0, and the brigade normal or routing.
bool TargetCanFight(const KVBrigade& brigade) {
    const KVBrigadeType* type = brigade.GetBrigadeType();
    const Captive        state = brigade.GetCaptiveState();
    return type && (type->GetMeleeAttack() > 0.0f || type->GetRangedAttack() > 0.0f) &&
           (state == Captive::Normal || state == Captive::Routing);
}

bool TargetHasSubclass(const KVBrigade& brigade, Subclass subclass) {
    return brigade.GetBrigadeType() && brigade.GetBrigadeType()->GetSubclass() == subclass;
}

float TargetMissileRange(const KVBrigade& brigade) {
    return brigade.GetBrigadeType() ? brigade.GetBrigadeType()->GetMissileRange() : 0.0f;
}

bool TargetIsHidden(const KVWorldObject& object) { return (object.GetFlags() & KVEntityUnit::kFlagHidden) != 0; }

bool TargetIsDying(const KVEntityUnit& unit) {
    // The next action counts too, so a unit about to start dying is already given up as a target.
    auto dying = [](const KVUnitAction* action) {
        return action && (action->type == KVUnitAction::Dying || action->type == KVUnitAction::Dead);
    };
    return dying(unit.currentAction) || dying(unit.nextAction);
}

int32_t TargetCommandKind(const KVBrigade& brigade) {
    const KVEntityCommand* command = brigade.GetPendingCommand();
    // -1 stands for no pending command, so comparisons with the attack kinds fail without a null
    // check.
    return command ? command->GetCommandKind() : -1;
}

// Factions without a row in the game's relation table are never hostile.
bool TargetAreHostile(KVWorldContext* world, int32_t a, int32_t b) {
    // Negative indices must go before the casts to unsigned below, where they would turn into huge
    // row numbers.
    if (!world || a < 0 || b < 0) return false;
    const auto count = static_cast<int32_t>(world->Factions().GetFactions().size());
    if (a >= count || b >= count) return false;
    return world->Factions().GetFactionRelation(static_cast<uint32_t>(a), static_cast<uint32_t>(b)).status ==
           KVEntityFaction::FactionRelation::Status::Hostile;
}

}  // namespace

void KVEntityUnit::UpdateCombatTarget() {
    RV3ProfileScope section("unittargetsearch", __LINE__);
    KVBrigade* const owner = brigade.Get();
    if (!owner) return;
    // Time builds up on every update with a brigade, including those that end without a search,
    // and goes back to zero after a completed one.
    combatTarget.searchTimer += GetFrameAge();
    // Every branch ends at the keeping up of the distance to whatever target is left.
    SearchCombatTarget(*owner);

    KVEntityUnit* const target = combatTarget.unit.Get();
    if (!target) {
        // A distance of 0 also occurs when two units touch, so readers must test the target itself
        // and not the distance.
        combatTarget.distance = 0.0f;
        combatTarget.offset = RV3Vector(0, 0);
        return;
    }
    combatTarget.offset = position.DirectionTo(target->position);
    // Overlapping units could give a negative gap; clamping it keeps the reach comparisons simple.
    combatTarget.distance = std::max(0.0f, GetContactGap(1, position, direction, *target, 1));
    const KVNavigationHost* host = GetNavigation();
    const uint32_t kind = IsWaterUnit() ? KVPathRegion::kMoverShip : KVPathRegion::kMoverLand;
    combatTarget.wayBlocked = host && host->IsSegmentBlocked(position, target->position, pathRegion, kind);
}

void KVEntityUnit::SearchCombatTarget(KVBrigade& owner) {
    const KVUnitMode* current = GetCurrentMode();
    const float       meleeRange = current ? current->meleeRange : 0.3f;
    const int32_t     command = TargetCommandKind(owner);
    const bool        canShoot = owner.IsAvailable();
    const float       range = TargetMissileRange(owner);
    const KVEntityCommand* pending = owner.GetPendingCommand();
    // A ranged attack order without a target brigade is aimed at something else, so the unit takes
    // no enemy unit as its target.
    const bool rangedAtObject = command == KVEntityCommandType::kAttackRange && pending && !pending->GetTargetBrigade();
    if (!TargetCanFight(owner) || rangedAtObject || mode == KVUnitMode::Routing || TargetIsHidden(owner) ||
        fading.fade < 1.0f || TargetIsHidden(*this) || IsWaterUnit()) {
        ClearCombatTarget();
        return;
    }
    KVBrigade* const engaged = owner.GetEngagedEnemy();
    // Both signs are needed: a contact timer of at least 0.1 and no push from neighbours. A unit
    // in the thick of a fight may therefore look for targets even when its brigade has no engaged
    // enemy.
    const bool       outOfContact = contact.timer >= 0.1f && pushes.separationStrength <= 0.0f;
    if (!engaged && outOfContact) {
        ClearCombatTarget();
        return;
    }
    if (engaged && outOfContact && (owner.GetFlags() & 4) == 0 && moveBehaviour != 2 && moveBehaviour != 3) {
        const float reach = canShoot ? range : 2.5f;
        // Measured to the edge of the enemy's footprint. A brigade 30 away with a radius of 8 is
        // 22 off, out of reach for a range of 20. Units that cannot shoot use 2.5 instead.
        if (reach < position.Distance(engaged->GetPosition()) - engaged->GetFootprintRadius()) {
            ClearCombatTarget();
            return;
        }
    }
    // Has to come before the target is read below, since it may clear it or force the search timer
    // up.
    DropLostCombatTarget(owner, command);

    KVEntityUnit* const target = combatTarget.unit.Get();
    // Two units already within reach that target each other stay paired, which keeps duels from
    // breaking up.
    if (target && combatTarget.distance < meleeRange + 0.1f && target->combatTarget.unit.Get() == this) return;

    // Next in line is the last attacker, taken at once and without waiting for the timer, provided
    // the contact is fresh and it still targets this unit.
    if (KVEntityUnit* striker = contact.lastAttacker.Get();
        contact.timer < 0.05f && striker && striker->brigade.Get() && striker->combatTarget.unit.Get() == this) {
        SetCombatTarget(striker, striker->brigade.Get());
        return;
    }
    // With a target, a shooter of range 20 and reach 0.3 searches only when it is at 19.5 or
    // beyond, or from 0.4 to 0.8. In between it keeps its mark, and below 0.4 nobody searches.
    // Without a target only the timer counts.
    const bool due = (!target || !canShoot || combatTarget.distance >= range - 0.5f || combatTarget.distance <= meleeRange + 0.5f) &&
                     (!target || combatTarget.distance >= meleeRange + 0.1f) && combatTarget.searchTimer > 0.15f;
    if (!due) return;

    float               best = 9e9f;
    KVEntityUnit* const candidate = FindTargetCandidate(owner, engaged, command, best);
    if (candidate && candidate->brigade.Get()) {
        KVBrigade* const candidates = candidate->brigade.Get();
        // The value is squared, so 2.0 means about 1.4 away. Beyond that a shooter picks its mark
        // by a separate query on the candidate's brigade and takes it only within missile range;
        // if none qualifies, the old target stays.
        if (canShoot && best > 2.0f && command != KVEntityCommandType::kAttack &&
            command != KVEntityCommandType::kSwarm) {
            float         distanceSquared = 0.0f;
            KVEntityUnit* volley = candidates->FindClosestUnit(position, direction, &distanceSquared, 3);
            if (volley && volley->brigade.Get() && distanceSquared < range * range)
                SetCombatTarget(volley, volley->brigade.Get());
        } else if (KVEntityUnit* now = combatTarget.unit.Get()) {
            if (0.9f * position.Distance(now->position) > best) SetCombatTarget(candidate, candidates);
        } else {
            SetCombatTarget(candidate, candidates);
        }
    }
    combatTarget.searchTimer = 0.0f;
}

// A dying target makes the search due; a target gone, far, friendly, enslaved, faded, hidden or
// dying is dropped, and so is one other than the brigade's attack order's while out of contact.
void KVEntityUnit::DropLostCombatTarget(const KVBrigade& owner, int32_t command) {
    if (KVEntityUnit* target = combatTarget.unit.Get(); target && TargetIsDying(*target)) combatTarget.searchTimer = 1.0f;
    KVEntityUnit* const target = combatTarget.unit.Get();
    KVBrigade* const    targetOwner = combatTarget.brigade.Get();
    const KVBrigade*    targetsOwn = target ? target->brigade.Get() : nullptr;
    bool drop = !target || !targetOwner || !targetsOwn || combatTarget.distance > 10.0f ||
                !TargetAreHostile(GetWorld(), owner.GetFactionIndex(), targetOwner->GetFactionIndex()) ||
                targetOwner->GetCaptiveState() == Captive::Slave || target->fading.fade < 1.0f || TargetIsHidden(*target) ||
                TargetIsDying(*target);
    // Applies only away from the melee, so a unit caught in contact may fight someone other than
    // the ordered enemy. The pending command is used without a null check because the attack kind
    // was itself read from it.
    if (!drop && contact.timer >= 0.05f && pushes.separationStrength < 0.1f &&
        (command == KVEntityCommandType::kAttack || command == KVEntityCommandType::kAttackRange))
        drop = targetOwner->GetID() != owner.GetPendingCommand()->GetTargetId();
    if (drop) ClearCombatTarget();
}

// The nearest enemy: of the engaged brigade under an attack order while out of contact, else of the
// nearby hostile brigades within 10; best holds its squared distance.
KVEntityUnit* KVEntityUnit::FindTargetCandidate(KVBrigade& owner, KVBrigade* engaged, int32_t command, float& best) {
    KVEntityUnit* candidate = nullptr;
    const bool    attacking = command == KVEntityCommandType::kAttack || command == KVEntityCommandType::kSwarm ||
                           command == KVEntityCommandType::kAttackRange;
    // An ordered unit out of contact considers the engaged brigade alone. If nothing is found
    // there it returns empty-handed and does not fall back on other brigades nearby.
    if (attacking && engaged && contact.timer >= 0.05f && pushes.separationStrength <= 0.1f) {
        engaged->SpawnUnits();
        if (!engaged->IsDummy()) {
            if (command == KVEntityCommandType::kAttackRange) {
                candidate = engaged->FindClosestUnit(position, direction, &best, 3);
            } else if (moveBehaviour == 3) {
                candidate = engaged->FindClosestUnit(position, direction, &best, 1);
            } else {
                RV3Vector facing;
                owner.GetDirection(facing);
                candidate = engaged->FindClosestEnemyToLine(position, facing, &best);
            }
            // The query writes through this pointer, so after a miss the value is put back to the
            // large starting distance.
            if (!candidate) best = 9e9f;
        }
        return candidate;
    }
    KVWorldContext* const world = GetWorld();
    const int32_t faction = owner.GetFactionIndex();
    const bool    player = world && world->Factions().IsPlayerFaction(faction);
    const bool    catapult = TargetHasSubclass(owner, Subclass::Catapult);
    std::vector<KVBrigade*> nearby;
    owner.GetNearbyBrigades(nearby);
    for (KVBrigade* other : nearby) {
        if (!other || other->IsDummy() || other->GetUnitCount() == 0) continue;
        if (other->GetCaptiveState() == Captive::Slave) continue;
        // Only catapults may pick units of a water brigade.
        if (other->IsWaterUnit() && !catapult) continue;
        if (TargetHasSubclass(*other, Subclass::Catapult) || TargetHasSubclass(*other, Subclass::Sheep)) continue;
        if (other->GetFactionIndex() == faction) continue;
        if (player && other->IsProtected()) continue;
        other->SpawnUnits();
        float         distanceSquared = 0.0f;
        KVEntityUnit* nearest = other->FindClosestUnit(position, direction, &distanceSquared, 1);
        // 100 is the square of 10. Of two brigades whose nearest units are 8 and 7 away, 64 is
        // stored first and then beaten by 49; on a tie the earlier brigade keeps its place.
        if (nearest && distanceSquared < 100.0f && distanceSquared < best) {
            candidate = nearest;
            best = distanceSquared;
        }
    }
    return candidate;
}
