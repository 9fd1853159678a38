// The hostile orders a brigade works off while they are pending: attacks, disabling a catapult,
// capture, execution and siege. The fighting itself is the units'; these decide when an order is
// over, re-aim it, hand the target the command that counts the work, and set captive states.
#include <bit>
#include <cmath>
#include <cstdint>
#include <memory>

#include "game/brigades/KVBrigade.h"
#include "game/cities/KVCity.h"
#include "game/cities/KVEntityBuilding.h"
#include "game/commands/KVEntityCommand.h"
#include "game/factions/KVEntityFaction.h"
#include "game/cities/KVHabitation.h"
#include "game/world/KVWorldContext.h"
#include "game/world/KVWorldFactions.h"
#include "game/world/KVWorldRules.h"
#include "rv3/app/RV3App.h"
#include "rv3/entities/RV3EntityManager.h"

namespace {

using Kind     = KVEntityCommandType::CommandKind;
using Var      = KVEntityCommandType::KVCommandVariableType;
using Captive  = KVBrigade::BrigadeCaptiveState;
using Relation = KVEntityFaction::FactionRelation::Status;
using Subclass = KVBrigadeType::Subclass;

// Only x and y count, and no root is taken, so callers must compare the result with a squared
// limit: from (0, 0) to (3, 4) it gives 25, not 5.
float CombatDistance2(const RV3Vector& a, const RV3Vector& b) {
    const float dx = a.x - b.x, dy = a.y - b.y;
    return dx * dx + dy * dy;
}

// A brigade without a type matches no subclass, so callers need not test the type first.
bool CombatOfSubclass(const KVBrigade& brigade, Subclass subclass) {
    return brigade.GetBrigadeType() && brigade.GetBrigadeType()->GetSubclass() == subclass;
}

// Two sides at war: both have a faction, they differ, and their relation is hostile.
bool CombatFactionsAtWar(KVWorldContext* world, int32_t a, int32_t b) {
    // A negative index stands for no faction. A null world also answers false, which makes the
    // orders that ask here end instead of waiting.
    if (!world || a < 0 || b < 0 || a == b) return false;
    return world->Factions().GetFactionRelation(static_cast<uint32_t>(a), static_cast<uint32_t>(b)).status == Relation::Hostile;
}

void SetCombatPoint(KVEntityCommand& command, Var variable, float x, float y, float height) {
    KVEntityCommand::VariableData value{};
    value.point[0] = x;
    value.point[1] = y;
    value.words[2] = std::bit_cast<uint32_t>(height);  // the third word holds the height
    command.SetVariable(variable, value);
}

// Hands a new command of the definition to the brigade's own order handling.
void IssueCombatOrder(KVBrigade& brigade, const char* definition, const KVTarget& target) {
    RV3EntityManagerServices* entities = brigade.GetApp() ? brigade.GetApp()->GetEntityManager() : nullptr;
    if (!entities) return;
    // The command is owned here and destroyed on return, so the brigade is lent the pointer for
    // the length of the call. If none could be created, nothing is issued.
    std::unique_ptr<KVEntityCommand> command = KVEntityCommand::Create(*entities, definition, target);
    if (command) brigade.ExecuteCommand(command.get());
}

}  // namespace

bool KVBrigade::IsOrderTargetInRange(const KVEntityCommand& pending, const KVCmdObject* target) const {
    // The engage distance is compared as a squared value, so the reach is squared to match: a
    // reach of 3 accepts values up to and including 9.
    const float reach = pending.GetCommandType()->GetMinTargetDistance();
    return reach * reach >= GetEngageDistance(target, &pending);
}

// The two targets an attack order does more with than walk at: a habitation's walls, and the
// head of a group, which stands for its rows.
struct KVBrigade::AttackOrder {
    static void AimAtHabitation(KVBrigade& b, KVEntityCommand& pending, KVCmdObject* target, bool city);
    static void BesiegeHabitation(KVBrigade& b, KVEntityCommand& pending, KVCmdObject* target, int32_t kind);
    static void RetargetGroupHead(KVBrigade& b, KVEntityCommand& pending, KVBrigade* enemy);
};

// Stores the point to shoot at in the order, worked out anew from the brigade's present centre on
// each call. The city flag must match the target's real kind, because the cast to a city is
// unchecked.
void KVBrigade::AttackOrder::AimAtHabitation(KVBrigade& b, KVEntityCommand& pending, KVCmdObject* target, bool city) {
    if (city) {
        const RV3Vector3D wall = static_cast<KVCity*>(target)->GetNearestWallPoint(b.m_centre);
        SetCombatPoint(pending, Var::kMissileTarget, wall.x, wall.y, wall.z);
    } else {
        const auto* building = dynamic_cast<const KVEntityBuilding*>(target);
        const RV3Vector at = target->GetPosition();
        const RV3Vector toward = at.DirectionTo(b.m_centre);
        // The aim point is moved from the fort's position towards the brigade and raised above its
        // height. With the fort at (10, 10), a direction of (1, 0) and a height of 2, it is
        // (10.35, 10) at 2.6; a target that is no building counts as height 0.
        SetCombatPoint(pending, Var::kMissileTarget, at.x + 0.35f * toward.x, at.y + 0.35f * toward.y,
                  (building ? building->GetHeight() : 0.0f) + 0.6f);
    }
}

void KVBrigade::AttackOrder::BesiegeHabitation(KVBrigade& b, KVEntityCommand& pending, KVCmdObject* target,
                                               int32_t kind) {
    // Walls are left to catapults and group heads with a ranged attack order; for other brigades
    // or attack kinds the order ends here.
    if ((!b.m_dummy && !CombatOfSubclass(b, Subclass::Catapult)) || kind != Kind::kAttackRange ||
        target->GetFactionIndex() == b.GetFactionIndex()) {
        b.SetPendingCommand(nullptr);
        return;
    }
    // A catapult shoots at walls only once it has stopped in range and set up.
    b.SettleOnArrival();
    KVEntityCommand::VariableData aim{};
    // Needs the point AimAtHabitation stored earlier in the same pass. Until the brigade has
    // camped, the order stays pending and is tried again.
    if (!b.m_orders.camped || !pending.GetVariable(Var::kMissileTarget, aim)) return;
    const float range = b.m_brigadeType ? b.m_brigadeType->GetConstant(KVBrigadeType::kMissileRange) : 0.0f;
    // Measured to the wall point, not to the target's position. The limit is strict: a range of 10
    // reaches a point 9 away (100 > 81) but not one exactly 10 away, and a brigade without a type
    // has range 0 and reaches nothing.
    if (range * range > CombatDistance2(b.m_centre, RV3Vector(aim.point[0], aim.point[1]))) {
        target->BeginCommand(Kind::kSiege, "siege", &b, 0.0f);
        if (auto* place = dynamic_cast<KVHabitation*>(target)) place->SetDamageAge(0.0f);
    }
}

// The attack goes to the member of the group nearest on the field.
void KVBrigade::AttackOrder::RetargetGroupHead(KVBrigade& b, KVEntityCommand& pending, KVBrigade* enemy) {
    KVBrigade* nearest = nullptr;
    float best = 0.0f;
    int walked = 0;
    // The walk starts after the head and ends at a missing link, back at the head, or at
    // kMaxGroupWalk, so a broken chain can't loop forever. Members skipped below still count as
    // steps.
    for (KVBrigade* member = enemy->GetFollower(0); member && member != enemy && walked < kMaxGroupWalk;
         member = member->GetFollower(0), ++walked) {
        if (member->GetContainer().IsValid()) continue;
        const float d = CombatDistance2(member->m_centre, b.m_centre);
        // The first candidate is taken whatever its distance, so the starting 0 in best is not
        // compared. On a tie the earlier member stays.
        if (!nearest || d < best) nearest = member, best = d;
    }
    if (!nearest) {
        b.SetPendingCommand(nullptr);
        return;
    }
    KVCmdObject::Ref ref;
    nearest->GetTrackedSelf(ref);
    // The order itself is kept and only its target changes, so the next pass judges the chosen
    // member instead of the head.
    pending.SetTarget(KVTarget(ref));
}

void KVBrigade::ProcessAttackOrder(KVEntityCommand& pending) {
    const int32_t kind = pending.GetCommandKind();
    // Lost morale ends an attack unless it is a ranged one, while a bound brigade ends either
    // kind.
    if ((m_condition.morale <= 0.0f && kind != Kind::kAttackRange) || HasBoundBrigade()) {
        SetPendingCommand(nullptr);
        return;
    }
    KVCmdObject* target = pending.GetTarget().GetObject().Get();
    KVWorldContext* world = GetWorld();
    // Checked on every pass, so an attack also ends when its target disappears or the two sides
    // stop being at war.
    if (!target || !CombatFactionsAtWar(world, GetFactionIndex(), target->GetFactionIndex())) {
        SetPendingCommand(nullptr);
        return;
    }
    const bool city = target->IsKindOf(kTypeCity);
    const bool fort = !city && target->IsKindOf(kTypeFort);
    if (city || fort) {
        // Aiming must come first, because the siege step reads the point it stores.
        AttackOrder::AimAtHabitation(*this, pending, target, city);
        AttackOrder::BesiegeHabitation(*this, pending, target, kind);
        return;
    }
    KVBrigade* enemy = target->IsKindOf(kTypeBrigade) ? pending.GetTargetBrigade() : nullptr;
    if (!enemy) {
        SetPendingCommand(nullptr);
        return;
    }
    if (pending.HasVariable(Var::kEngagedEnemy)) m_running = false;
    if (enemy->IsDummy()) {
        AttackOrder::RetargetGroupHead(*this, pending, enemy);
        return;
    }
    const Captive state = enemy->GetCaptiveState();
    // An enemy that has gone into a container counts as beaten too, since it is off the field. A
    // routing one counts only if the order carries kStopOnTargetRout; otherwise the pursuit goes
    // on.
    const bool beaten = enemy->GetUnitCount() == 0 || enemy->GetContainer().IsValid() || state == Captive::Surrendered ||
                        (pending.HasVariable(Var::kStopOnTargetRout) && state == Captive::Routing);
    if (beaten) {
        const bool player = world && GetFactionIndex() == world->Factions().GetPlayerFactionIndex();
        // The limit is a squared distance, about 7.07 in length: a brigade 8 from its goal (64)
        // walks back, one 7 away (49) just drops the order, as does one whose goal is blocked.
        if (player && CombatDistance2(m_pos, m_goal) > 50.0f && !IsPointBlockedFor(m_goal, nullptr)) {
            // The player's brigade that chased its target down walks back to where it was sent.
            IssueCombatOrder(*this, "move", KVTarget(m_goal));
        } else {
            SetPendingCommand(nullptr);
        }
        return;
    }
    // Reached by a routing enemy only when the order doesn't stop at a rout. Catching it within a
    // distance of 1 makes it surrender, unless it is invulnerable.
    if (state == Captive::Routing && !enemy->IsInvulnerable() && DistanceToBrigade(*enemy) < 1.0f)
        IssueCombatOrder(*enemy, "surrender", KVTarget());
}

void KVBrigade::ProcessDisableOrder(KVEntityCommand& pending) {
    KVCmdObject* target = pending.GetTarget().GetObject().Get();
    KVBrigade* catapult = target && target->IsKindOf(kTypeBrigade) ? pending.GetTargetBrigade() : nullptr;
    // Unlike an attack, this asks for no war: a catapult of any faction index but the brigade's
    // own will do, as long as it has not surrendered yet.
    if (!catapult || !CombatOfSubclass(*catapult, Subclass::Catapult) ||
        catapult->GetCaptiveState() == Captive::Surrendered || catapult->GetFactionIndex() == GetFactionIndex()) {
        SetPendingCommand(nullptr);
        return;
    }
    if (!IsOrderTargetInRange(pending, catapult)) return;
    catapult->SetCaptiveState(Captive::Surrendered);
    SetPendingCommand(nullptr);
}

void KVBrigade::ProcessCaptureOrder(KVEntityCommand& pending) {
    KVCmdObject* target = pending.GetTarget().GetObject().Get();
    if (!target) {
        SetPendingCommand(nullptr);
        return;
    }
    // An order without a direction gets one from the end of the path towards the target, so the
    // brigade faces it on arrival. Without a path, nothing is set and a later pass can still do
    // it.
    if (!HasUnitDirection(pending)) {
        if (const RV3PathSegment* path = GetPath()) {
            const RV3Vector end = path->GetLast()->GetEnd();
            const RV3Vector toward = end.DirectionTo(target->GetPosition());
            KVEntityCommand::VariableData dir{};
            dir.point[0] = toward.x;
            dir.point[1] = toward.y;
            pending.SetVariable(Var::kDir, dir);
        }
    }
    KVWorldContext* world = GetWorld();
    // An unowned place is there for the taking; an owned one only from a side at war with it.
    if (target->GetFactionIndex() >= 0 && !CombatFactionsAtWar(world, GetFactionIndex(), target->GetFactionIndex())) {
        SetPendingCommand(nullptr);
        return;
    }
    if (!IsOrderTargetInRange(pending, target)) return;
    const KVEntityCommand* running = target->GetRunningCommand();
    // A target busy with another kind of command refuses the capture, unless the order may
    // interrupt.
    if (running && running->GetCommandKind() != pending.GetCommandKind() && !pending.HasVariable(Var::kInterrupt)) {
        SetPendingCommand(nullptr);
        return;
    }
    if (auto* captive = target->IsKindOf(kTypeBrigade) ? pending.GetTargetBrigade() : nullptr)
        if (captive->GetCaptiveState() != Captive::Surrendered && !CombatOfSubclass(*captive, Subclass::Sheep) &&
            !CombatOfSubclass(*captive, Subclass::Migrant)) {
            captive->SetCaptiveState(Captive::Surrendered);
        }
    // The right to interrupt is spent on the first pass that gets this far. If a different kind of
    // command runs on the target later, the check above ends this order.
    pending.GetVariables().erase(Var::kInterrupt);
    SettleOnArrival();
    // Work grows with the time passed and is four times as fast up to difficulty level 2: with a
    // rest factor of 1 and a frame age of 0.01, a member adds 0.04, or 0.01 from level 3 on.
    const float rate = GetCombatRestFactor() * GetFrameAge() * (world && world->Rules().GetDifficultyLevel() > 2 ? 1.0f : 4.0f);
    KVEntityCommand* const order = &pending;
    int walked = 0;
    // Each member adds its own share of work. The pending order is compared again before each one,
    // because a share may finish the capture and replace the order; the saved pointer is compared
    // before the order is used again.
    for (KVBrigade* member = this; member && GetPendingCommand() == order && walked < kMaxGroupWalk;
         member = member->GetFollower(0), ++walked) {
        if (!member->m_dummy && m_orders.camped && member->m_orders.camped) target->BeginCommand(order, member, rate);
        // In a closed ring the walk stops before coming round to this brigade, which would
        // otherwise add its share twice.
        if (member->GetFollower(0) == this) break;
    }
}

void KVBrigade::ProcessExecuteOrder(KVEntityCommand& pending) {
    KVCmdObject* target = pending.GetTarget().GetObject().Get();
    KVBrigade* captive = target && target->IsKindOf(kTypeBrigade) ? pending.GetTargetBrigade() : nullptr;
    if (!captive || !IsCaptureTarget(captive)) {
        SetPendingCommand(nullptr);
        return;
    }
    if (!IsOrderTargetInRange(pending, captive)) return;
    const KVEntityCommand* running = captive->GetRunningCommand();
    if (running && running->GetCommandKind() != pending.GetCommandKind() && !pending.HasVariable(Var::kInterrupt)) {
        SetPendingCommand(nullptr);
        return;
    }
    captive->SetCached();
    // A captive of the brigade's own faction keeps its state, as do sheep.
    if (captive->GetCaptiveState() != Captive::Surrendered && !CombatOfSubclass(*captive, Subclass::Sheep) &&
        captive->GetFactionIndex() != GetFactionIndex()) {
        captive->SetCaptiveState(Captive::Surrendered);
    }
    pending.GetVariables().erase(Var::kInterrupt);
    // Small brigades work as if they had 10 men: with a rest factor of 1 and a frame age of 0.01,
    // 4 men add 0.1 and 60 men add 0.6.
    const float men = std::max(static_cast<float>(m_unitCount), 10.0f);
    captive->BeginCommand(&pending, this, men * GetCombatRestFactor() * GetFrameAge());
}

void KVBrigade::ProcessSiegeOrder(KVEntityCommand& pending) {
    KVCmdObject* target = pending.GetTarget().GetObject().Get();
    if (!target || !CombatFactionsAtWar(GetWorld(), GetFactionIndex(), target->GetFactionIndex())) {
        SetPendingCommand(nullptr);
        return;
    }
    const bool city = target->IsKindOf(kTypeCity);
    const auto* building = !city && target->IsKindOf(kTypeBuilding) ? dynamic_cast<const KVEntityBuilding*>(target) : nullptr;
    // The siege is over once a city's walls are down to 0 or a building's construction stage is
    // exactly 0.
    if ((city && static_cast<KVCity*>(target)->GetWalls() <= 0.0f) || (building && building->GetConstructionStage() == 0.0f)) {
        SetPendingCommand(nullptr);
        return;
    }
    // Besiegers at their places settle there, which is what brings them to the combat stance.
    SettleOnArrival();
}

void KVBrigade::LandSiegeShot(KVCmdObject* place, float damage) {
    if (auto* habitation = dynamic_cast<KVHabitation*>(place)) habitation->KillGarrisonUnit(damage);
}
