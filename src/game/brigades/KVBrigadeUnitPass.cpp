// The brigade's pass over its units: their think, the figures the brigade reads of them, packs,
// stance and sounds, and the end of a brigade with no units left.
#include <algorithm>
#include <cmath>
#include <string>

#include "game/brigades/KVBrigade.h"
#include "game/brigades/KVFormations.h"
#include "game/commands/KVEntityCommand.h"
#include "game/units/KVEntityUnit.h"
#include "game/units/KVEntityUnitType.h"
#include "game/units/KVUnitAction.h"
#include "game/world/KVWorldContext.h"
#include "rv3/app/RV3App.h"
#include "rv3/core/RV3Exception.h"
#include "rv3/sound/RV3SoundManager.h"
#include "rv3/core/RV3StringUtils.h"

namespace {

using Command = KVEntityCommandType::KVCommand;
using Action = KVUnitAction::ActionType;
using Style = KVBrigadeType::SoundStyle;

constexpr uint32_t kPassPack = KVEntityUnit::kFlagCargo;
constexpr uint32_t kPassInside = KVEntityUnit::kFlagHidden;
constexpr uint32_t kPassCharging = KVEntityUnit::kFlagEngaged;
// The buff a ship in rough water carries.
constexpr int32_t kPassBuffRoughWater = 22;

int32_t PassActionType(const KVUnitAction* action) { return action ? action->type : -1; }

// What the pass counts of the units for the sound levels.
struct PassTally {
    uint32_t run = 0, walk = 0, shuffle = 0, taunt = 0, work = 0, fresh = 0;
    uint32_t deep = 0, shallow = 0, ground1 = 0, ground2 = 0, ground3 = 0, groundOther = 0;
};

}  // namespace

bool KVBrigade::IsListenerWithin(float distanceSquared) {
    RV3App* app = GetApp();
    const RV3SoundManager* sound = app ? app->GetSoundManager() : nullptr;
    if (!sound) return false;
    const RV3Vector3D at = GetPosition3D(0, 0);
    const RV3Vector3D ear = sound->GetListenerPosition();
    const float dx = at.x - ear.x, dy = at.y - ear.y, dz = at.z - ear.z;
    return dx * dx + dy * dy + dz * dz < distanceSquared;
}

bool KVBrigade::MayTakeCombatStance() const {
    if (!m_brigadeType) return false;
    const bool armed = m_brigadeType->GetConstant(KVBrigadeType::kMeleeDamagePerDay) > 0.0f ||
                       m_brigadeType->GetConstant(KVBrigadeType::kMissileDamagePerThrow) > 0.0f;
    const bool captive = m_captiveState == BrigadeCaptiveState::Slave || IsRoutingOrSurrendered();
    const bool peaceful = IsOfSubclass(KVBrigadeType::Subclass::Caravan) || IsOfSubclass(KVBrigadeType::Subclass::Catapult) ||
                          IsOfSubclass(KVBrigadeType::Subclass::Sheep) || IsOfSubclass(KVBrigadeType::Subclass::Migrant) ||
                          IsWaterUnit();
    return armed && !captive && !peaceful;
}

void KVBrigade::SetStance(bool combat) {
    for (UnitEntry& entry : m_units)
        if (KVEntityUnit* unit = entry.unit.Get()) unit->stance.combatStance = combat;
    SetStanceDelays(m_group.formed);
    m_combat.combatStance = combat;
}

void KVBrigade::UpdateCentre() {
    RV3Vector sum(0.0f, 0.0f);
    uint32_t  visible = 0;
    if (AreUnitsCached())
        for (const UnitEntry& entry : m_units) {
            const KVEntityUnit* unit = entry.unit.Get();
            if (!unit || (unit->GetFlags() & kPassInside)) continue;
            ++visible;
            sum = RV3Vector(sum.x + unit->position.x, sum.y + unit->position.y);
        }
    m_centre = visible > 0 ? RV3Vector(sum.x / static_cast<float>(visible), sum.y / static_cast<float>(visible)) : m_pos;
    NotePlaced();
}

void KVBrigade::UpdateUnits() {
    const float dt = GetFrameAge();
    StampTime();
    const uint32_t n = m_unitCount;
    KVBrigade* leader = GetGroupLeader(0);
    KVEntityCommand* leaderCommand = leader->GetPendingCommand();
    const int32_t leaderKind = leaderCommand ? leaderCommand->GetCommandKind() : -1;
    const bool engagedAttack =
        leaderKind == Command::kAttack && leaderCommand->HasVariable(KVEntityCommandType::kEngagedEnemy);
    const bool nearGoal = IsGrouped(0) ? leader->GetRemainingPathDistance() < 5.0f : GetRemainingPathDistance() < 3.0f;

    m_combat.hitFraction = 0.0f;
    m_combat.meleeTimer = std::min(m_combat.meleeTimer + dt, 10.0f);
    m_combat.brigadeHitTimer = std::min(m_combat.brigadeHitTimer + dt, 10.0f);
    m_combat.otherHitTimer = std::min(m_combat.otherHitTimer + dt, 10.0f);
    m_soundBits = 0;

    int32_t packDelta = 0;
    const bool cached = AreUnitsCached();
    if (cached && m_brigadeType && (m_brigadeType->CarriesCargo() || m_captiveState == BrigadeCaptiveState::Slave)) {
        const float capacity = GetSupplyCapacity();
        int32_t wanted = 0;
        if (capacity > 0.0f) {
            const float load = GetCargo(kCargoSupplies) + GetCargo(kCargoOre) -
                               m_brigadeType->GetConstant(KVBrigadeType::kCargoCapacityPerUnit) / 2.1f;
            wanted = static_cast<int32_t>(std::ceil(static_cast<float>(n) * load / capacity));
        }
        packDelta = wanted - static_cast<int32_t>(CountPackUnits());
    }
    if (m_orders.containerExit) m_orders.containerExit->Update();

    uint32_t visible = 0, turnedAway = 0, inMelee = 0, hit = 0, moving = 0, movingCharging = 0, charging = 0;
    bool engaged = false, stillInside = false, removed = false;
    RV3Vector sum(0.0f, 0.0f);
    float heightSum = 0.0f;
    PassTally tally;
    for (auto it = m_units.begin(); it != m_units.end();) {
        KVEntityUnit* unit = it->unit.Get();
        if (!unit) {
            ++it;
            continue;
        }
        unit->Think();
        unit->StampTime();
        const bool inside = (unit->GetFlags() & kPassInside) != 0;
        if (!inside) {
            ++visible;
            sum = RV3Vector(sum.x + unit->position.x, sum.y + unit->position.y);
            heightSum += unit->height;
        }
        m_combat.meleeTimer = std::min(m_combat.meleeTimer, unit->contact.timer);
        m_combat.brigadeHitTimer = std::min(m_combat.brigadeHitTimer, unit->contact.hitAgeFromBrigades);
        m_combat.otherHitTimer = std::min(m_combat.otherHitTimer, unit->contact.hitAgeFromOthers);
        if (!engaged)
            engaged = WasHitWithin(1.0f) || IsInCombat(1.0f) || (unit->combatTarget.unit.IsValid() && unit->combatTarget.distance < 9.0f);
        if (nearGoal && unit->direction.x * m_dir.x + unit->direction.y * m_dir.y < 0.707f) ++turnedAway;
        if (inside) {
            const KVCmdObject* exitContainer = m_orders.containerExit ? m_orders.containerExit->container.Get() : nullptr;
            const bool foreign = m_orders.containerExit && (!exitContainer || exitContainer->GetFactionIndex() != GetFactionIndex());
            if (foreign) {
                if (!it->type || !it->type->general) {
                    it = m_units.erase(it);
                    m_unitCount = static_cast<uint32_t>(m_units.size());
                    SyncFacts();
                    removed = true;
                    continue;
                }
                unit->position = m_pos;
                unit->direction = m_dir;
                unit->SetFlags(unit->GetFlags() & ~kPassInside);
            } else {
                stillInside = true;
            }
        }
        if (unit->contact.timer < 0.1f) ++inMelee;
        if (unit->contact.hitAgeFromBrigades < 0.2f || unit->contact.hitAgeFromOthers < 0.2f) ++hit;
        const bool unitCharging = (unit->GetFlags() & kPassCharging) != 0;
        if (unit->IsMoving()) {
            ++moving;
            if (unitCharging) ++movingCharging;
        } else if (unitCharging) {
            ++charging;
        }
        if (packDelta > 0 && !(unit->GetFlags() & kPassPack)) {
            unit->SetFlags(unit->GetFlags() | kPassPack);
            --packDelta;
        } else if (packDelta < 0 && (unit->GetFlags() & kPassPack)) {
            unit->SetFlags(unit->GetFlags() & ~kPassPack);
            ++packDelta;
        }
        if (engagedAttack && unit->combatTarget.brigade.Get() == leaderCommand->GetTargetBrigade() &&
            !(leaderCommand->GetTargetBrigade()->GetFlags() & kFlagInvulnerable) && unit->combatTarget.distance < 0.05f) {
            KVEntityCommand::VariableData flag{};
            flag.i = 1;
            leaderCommand->SetVariable(KVEntityCommandType::kEngagedEnemy, flag);
        }
        const int32_t now = PassActionType(unit->currentAction), next = PassActionType(unit->nextAction);
        // A unit the action-debug filter picks is kept to be watched playing its death.
        if ((now == Action::Dying || now == Action::Dead || next == Action::Dead) && !unit->IsActionOverridden()) {
            it = KillUnit(it);
            removed = true;
            continue;
        }
        switch (now) {
        case Action::Run: case Action::RunCombat: case Action::RunAttackMelee: ++tally.run; break;
        case Action::Walk: case Action::WalkCombat: case Action::WalkDefend: ++tally.walk; break;
        case Action::Shuffle: case Action::ShuffleCombat: ++tally.shuffle; break;
        case Action::Taunt: ++tally.taunt; break;
        case Action::Work: ++tally.work; break;
        default: break;
        }
        if (unit->contact.timer < 0.05f) ++tally.fresh;
        if (!IsWaterUnit()) {
            switch (unit->groundSoundKind) {
            case 1: ++tally.ground1; break;
            case 2: ++tally.ground2; break;
            case 3: ++tally.ground3; break;
            case 4: ++tally.shallow; break;
            case 5: ++tally.deep; break;
            default: ++tally.groundOther; break;
            }
        }
        ++it;
    }

    m_radius = 0.0f;
    if (cached && visible > 0) {
        m_centre = RV3Vector(sum.x / static_cast<float>(visible), sum.y / static_cast<float>(visible));
        m_height = heightSum / static_cast<float>(visible);
        m_combat.hitFraction = n ? static_cast<float>(hit) / static_cast<float>(n) : 0.0f;
        for (const UnitEntry& entry : m_units) {
            const KVEntityUnit* unit = entry.unit.Get();
            if (!unit || (unit->GetFlags() & kPassInside)) continue;
            const float s = unit->animation.elapsed;
            const float x = ((0.5f - s) / -2.5f) * 10.0f - 5.0f;
            m_radius = std::max(m_radius, m_centre.Distance(unit->position) / (1.0f + std::exp(x)));
        }
    } else {
        m_centre = m_pos;
        m_height = 0.0f;
        if (HasAnyFormation()) {
            const KVEntityFormation* formation = GetFormation();
            m_radius = std::sqrt(formation->GetWidth() * formation->GetWidth() / 4.0f +
                                 formation->GetLength() * formation->GetLength() / 4.0f);
        }
    }
    NotePlaced();

    const bool turning = n > 0 && nearGoal && GetMoveStyle() != kStyleShip &&
                         (leaderKind == -1 || leaderKind == Command::kMove) &&
                         static_cast<float>(turnedAway) / static_cast<float>(n) > 0.2f;
    SetFlags(turning ? GetFlags() | kFlagTurning : GetFlags() & ~kFlagTurning);
    if (turning && m_orders.camped && IsGrouped(0) && !leader->m_orders.camped) leader->SetFacing(leader->m_side, false, false);
    if (!stillInside) m_orders.containerExit.reset();
    const bool melee = n > 0 && static_cast<float>(inMelee) / static_cast<float>(n) > 0.2f;
    SetFlags(melee ? GetFlags() | kFlagInMelee : GetFlags() & ~kFlagInMelee);
    const bool charge = m_running ? moving > 0 && static_cast<float>(movingCharging) / static_cast<float>(moving) > 0.2f
                                  : movingCharging + charging > 0;
    SetFlags(charge ? GetFlags() | kFlagUnitsCharging : GetFlags() & ~kFlagUnitsCharging);

    if (MayTakeCombatStance()) {
        const bool siegeWork = (leaderKind == Command::kSiege || leaderKind == Command::kCapture) && m_orders.camped;
        bool wish = m_enemy.IsValid() || engaged || leaderKind == Command::kAttack || leaderKind == Command::kSwarm ||
                    leaderKind == Command::kAttackRange || siegeWork || WasHitWithin(0.5f) || IsInCombat(0.5f);
        if (s_stanceOverride == 1) wish = true;
        if (s_stanceOverride == 2) wish = false;
        if (wish != m_combat.combatStance) SetStance(wish);
    } else if (m_combat.combatStance) {
        SetStance(false);
    }

    UpdateSoundLevels(tally.run, tally.walk, tally.shuffle, tally.taunt, tally.work, tally.fresh, tally.deep,
                      tally.shallow, tally.ground1, tally.ground2, tally.ground3, tally.groundOther, n);

    if (!m_dummy && m_units.empty()) {
        const bool keep = IsOfSubclass(KVBrigadeType::Subclass::Caravan)
                              ? !removed
                              : !removed && GetContainer().IsValid() && GetContainer()->IsKindOf(kTypeHabitation);
        if (!keep) {
            int32_t kind = 0;
            if (IsWaterUnit()) kind = HasBuff(kPassBuffRoughWater) && !IsInCombat(0.05f) ? 3 : 2;
            OnDefeated(kind, {});
        }
    }
}

void KVBrigade::UpdateSoundLevels(uint32_t run, uint32_t walk, uint32_t shuffle, uint32_t taunt, uint32_t work,
                                  uint32_t fresh, uint32_t deep, uint32_t shallow, uint32_t g1, uint32_t g2, uint32_t g3,
                                  uint32_t g0, uint32_t unitsAtStart) {
    m_soundLevels.fill(0.0f);
    const KVUnitSoundNames* sounds = KVUnitSoundNames::Installed();
    if (!sounds || GetContainer().IsValid() || m_units.empty() || !m_brigadeType) return;
    if (!IsListenerWithin(900.0f)) return;
    const Style style = m_brigadeType->GetDefinition().soundstyle;
    int32_t runClass = 1, walkClass = 2, shuffleClass = 3;
    if (style == Style::Cavalry) runClass = 9, walkClass = 8, shuffleClass = 10;
    if (style == Style::Sheep) runClass = 12, walkClass = 11, shuffleClass = 13;
    if (style == Style::Cart) runClass = 4, walkClass = 4, shuffleClass = 5;
    if (style == Style::Catapult) runClass = walkClass = shuffleClass = 6;
    const auto sub = [](uint32_t a, uint32_t b) { return a > b ? static_cast<float>(a - b) : 0.0f; };
    const float runValue = sub(run, deep + shallow);
    m_soundLevels[static_cast<size_t>(runClass)] = runValue;
    m_soundLevels[static_cast<size_t>(walkClass)] = sub(walk, deep + shallow);
    m_soundLevels[static_cast<size_t>(shuffleClass)] =
        static_cast<float>(shuffle) + std::fabs(runValue - m_soundLevels[static_cast<size_t>(runClass)]);
    if (style == Style::Cart || style == Style::Catapult) deep = shallow = 0;
    const uint32_t busy = run + walk + shuffle + fresh;
    const uint32_t idle = unitsAtStart > busy ? unitsAtStart - busy : 0;
    const auto threshold = static_cast<uint32_t>(std::ceil(0.66f * static_cast<float>(m_units.size())));
    m_soundLevels[0] = threshold < idle ? static_cast<float>(idle) : 0.0f;
    m_soundLevels[23] = style == Style::Infantry || style == Style::Cavalry ? static_cast<float>(fresh) : 0.0f;
    m_soundLevels[27] = static_cast<float>(taunt);
    m_soundLevels[28] = static_cast<float>(work);
    m_soundLevels[18] = static_cast<float>(std::min(deep, walk));
    m_soundLevels[19] = static_cast<float>(deep);
    m_soundLevels[22] = static_cast<float>(shallow);
    m_soundLevels[21] = deep >= 5 ? 0.0f : static_cast<float>(std::min(shallow, walk));
    m_soundLevels[20] = deep >= 5 ? 0.0f : static_cast<float>(std::min(shallow, run));
    if (g3 + g1 < 2 * g2)
        m_soundBits |= 0x80;
    else if (g1 < 2 * g3)
        m_soundBits |= 0x100;
    else if (g0 < 2 * g1)
        m_soundBits |= 0x40;
    for (int32_t soundClass = 0; soundClass < kSoundClassCount; ++soundClass)
        if (m_soundLevels[static_cast<size_t>(soundClass)] > 0.0f)
            sounds->PlayObjectSound(soundClass, *this, m_soundLevels[static_cast<size_t>(soundClass)]);
}
