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

// Takes the distance squared, which spares a square root. Without an app or sound manager nobody
// listens and the answer is false.
bool KVBrigade::IsListenerWithin(float distanceSquared) {
    RV3App* app = GetApp();
    const RV3SoundManager* sound = app ? app->GetSoundManager() : nullptr;
    if (!sound) return false;
    const RV3Vector3D at = GetPosition3D(0, 0);
    const RV3Vector3D ear = sound->GetListenerPosition();
    const float dx = at.x - ear.x, dy = at.y - ear.y, dz = at.z - ear.z;
    return dx * dx + dy * dy + dz * dz < distanceSquared;
}

// Needs a melee or missile damage above zero. Slaves, routing or surrendered brigades, ships and
// the four subclasses named below are refused even when armed.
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

// Changes the units and the brigade's own flag together: ChooseStance compares its wish with the
// brigade's flag alone, so units set apart from it would not be corrected.
void KVBrigade::SetStance(bool combat) {
    for (UnitEntry& entry : m_units)
        if (KVEntityUnit* unit = entry.unit.Get()) unit->stance.combatStance = combat;
    SetStanceDelays(m_group.formed);
    m_combat.combatStance = combat;
}

// Averages the positions of the units not hidden. With none visible, or units not cached, the
// brigade's own position serves, which also keeps the division from a zero count. Height and
// radius are left to MeasurePlace.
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

// One pass over the units: what it reads of the group's leader before it starts, and what it
// gathers unit by unit for the brigade's place, flags, stance and sounds once it has seen them all.
struct KVBrigade::UnitPass {
    UnitPass(KVBrigade& brigade, float dt);
    void AgeContactTimers();
    void ReckonPackDelta();
    // Thinks one unit and gathers it, or lets it go; moves the position past it either way.
    void VisitUnit(std::list<UnitEntry>::iterator& it);
    void MeasurePlace();
    void SetPassFlags();
    void ChooseStance();
    void EndIfNoUnits();

    KVBrigade&       b;
    const float      dt;
    // The unit count when the pass began. It stays put while units die or are erased, so the
    // shares taken of it keep one base.
    const uint32_t   n;
    // Must exist, since the constructor reads its command without a check. The command itself may
    // be null, which leaderKind shows as -1.
    KVBrigade*       leader;
    KVEntityCommand* leaderCommand;
    int32_t          leaderKind;
    // True only for an attack command that already carries the engaged-enemy variable, and
    // therefore also proof that leaderCommand is not null.
    bool             engagedAttack;
    bool             nearGoal;
    bool             cached   = false;
    // Packs still to hand out when positive, still to take off when negative. SwapPack works it
    // towards zero.
    int32_t          packDelta = 0;
    uint32_t visible = 0, turnedAway = 0, inMelee = 0, hit = 0, moving = 0, movingCharging = 0, charging = 0;
    // stillInside keeps the exit order alive for another pass. removed tells that this pass itself
    // took a unit out, which decides how an empty brigade ends.
    bool      engaged = false, stillInside = false, removed = false;
    RV3Vector sum{0.0f, 0.0f};
    float     heightSum = 0.0f;
    PassTally tally;

private:
    void GatherUnit(KVEntityUnit& unit, bool inside);
    // A unit inside the container it is leaving; true when it left the brigade with its entry.
    bool HandleInside(std::list<UnitEntry>::iterator& it, KVEntityUnit& unit);
    void CountContact(KVEntityUnit& unit);
    void SwapPack(KVEntityUnit& unit);
    void NoteEngagedEnemy(const KVEntityUnit& unit);
    void TallySounds(const KVEntityUnit& unit, int32_t now);
};

// Members are initialised in the order they are declared, and the later ones read the earlier: the
// command comes from the leader, the kind from the command, engagedAttack from both. Keep the
// declarations in that order. A grouped brigade is near its goal by the leader's remaining path,
// under 5, and a lone one by its own, under 3.
KVBrigade::UnitPass::UnitPass(KVBrigade& brigade, float frameAge)
    : b(brigade), dt(frameAge), n(brigade.m_unitCount), leader(brigade.GetGroupLeader(0)),
      leaderCommand(leader->GetPendingCommand()), leaderKind(leaderCommand ? leaderCommand->GetCommandKind() : -1),
      engagedAttack(leaderKind == Command::kAttack && leaderCommand->HasVariable(KVEntityCommandType::kEngagedEnemy)),
      nearGoal(brigade.IsGrouped(0) ? leader->GetRemainingPathDistance() < 5.0f
                                    : brigade.GetRemainingPathDistance() < 3.0f) {}

// Must run before the units are visited. The brigade's timers grow by the frame's time up to 10,
// then GatherUnit pulls each down to the smallest among the units, so they hold the age of the
// latest contact even after the unit that had it is gone.
void KVBrigade::UnitPass::AgeContactTimers() {
    b.m_combat.hitFraction = 0.0f;
    b.m_combat.meleeTimer = std::min(b.m_combat.meleeTimer + dt, 10.0f);
    b.m_combat.brigadeHitTimer = std::min(b.m_combat.brigadeHitTimer + dt, 10.0f);
    b.m_combat.otherHitTimer = std::min(b.m_combat.otherHitTimer + dt, 10.0f);
}

void KVBrigade::UnitPass::ReckonPackDelta() {
    // Stored before the early return, because MeasurePlace needs it for brigades without cargo as
    // well.
    cached = b.AreUnitsCached();
    const KVBrigadeType* type = b.m_brigadeType;
    if (!cached || !type || !(type->CarriesCargo() || b.m_captiveState == BrigadeCaptiveState::Slave)) return;
    const float capacity = b.GetSupplyCapacity();
    int32_t wanted = 0;
    // Without capacity wanted stays 0, so packs still carried are taken off.
    if (capacity > 0.0f) {
        // Nearly half a unit's load is deducted before rounding up, so a small remainder earns no
        // pack. With 10 units of capacity 21 (210 in all) and a cargo of 50, the load is 40 and 10
        // * 40 / 210 = 1.9 asks for 2 packs. With no cargo the result is -0.48, which rounds up to
        // 0.
        const float load = b.GetCargo(kCargoSupplies) + b.GetCargo(kCargoOre) -
                           type->GetConstant(KVBrigadeType::kCargoCapacityPerUnit) / 2.1f;
        wanted = static_cast<int32_t>(std::ceil(static_cast<float>(n) * load / capacity));
    }
    packDelta = wanted - static_cast<int32_t>(b.CountPackUnits());
}

void KVBrigade::UnitPass::VisitUnit(std::list<UnitEntry>::iterator& it) {
    KVEntityUnit* unit = it->unit.Get();
    if (!unit) {
        ++it;
        return;
    }
    // The unit thinks first, so that its flags, position and actions are gathered as they stand
    // after this frame's thinking.
    unit->Think();
    unit->StampTime();
    const bool inside = (unit->GetFlags() & kPassInside) != 0;
    GatherUnit(*unit, inside);
    // When this returns true the entry is erased and the iterator already stands on the next one.
    // The unit must not be touched again.
    if (inside && HandleInside(it, *unit)) return;
    CountContact(*unit);
    SwapPack(*unit);
    NoteEngagedEnemy(*unit);
    const int32_t now = PassActionType(unit->currentAction), next = PassActionType(unit->nextAction);
    // A unit the action-debug filter picks is kept to be watched playing its death.
    if ((now == Action::Dying || now == Action::Dead || next == Action::Dead) && !unit->IsActionOverridden()) {
        // KillUnit returns the position to go on from. The dying unit has already counted for the
        // centre, melee and hit figures, which n still includes, but it adds nothing to the
        // sounds.
        it = b.KillUnit(it);
        removed = true;
        return;
    }
    TallySounds(*unit, now);
    ++it;
}

void KVBrigade::UnitPass::GatherUnit(KVEntityUnit& unit, bool inside) {
    if (!inside) {
        ++visible;
        sum = RV3Vector(sum.x + unit.position.x, sum.y + unit.position.y);
        heightSum += unit.height;
    }
    // Hidden units count here too; only the centre and height leave them out.
    b.m_combat.meleeTimer = std::min(b.m_combat.meleeTimer, unit.contact.timer);
    b.m_combat.brigadeHitTimer = std::min(b.m_combat.brigadeHitTimer, unit.contact.hitAgeFromBrigades);
    b.m_combat.otherHitTimer = std::min(b.m_combat.otherHitTimer, unit.contact.hitAgeFromOthers);
    // Once one unit has settled this, the rest skip the test.
    if (!engaged)
        engaged = b.WasHitWithin(1.0f) || b.IsInCombat(1.0f) ||
                  (unit.combatTarget.unit.IsValid() && unit.combatTarget.distance < 9.0f);
    // A dot product under 0.707 means more than about 45 degrees off the brigade's direction,
    // given directions of unit length.
    if (nearGoal && unit.direction.x * b.m_dir.x + unit.direction.y * b.m_dir.y < 0.707f) ++turnedAway;
}

// Only a container that is gone, or belongs to another faction, forces the units out of it.
// Otherwise the unit simply stays inside and the exit order is kept. When forced, ordinary units
// are lost with their entries, while a general is put at the brigade's position and goes on.
bool KVBrigade::UnitPass::HandleInside(std::list<UnitEntry>::iterator& it, KVEntityUnit& unit) {
    const std::unique_ptr<KVContainerExit>& leaving = b.m_orders.containerExit;
    const KVCmdObject* exitContainer = leaving ? leaving->container.Get() : nullptr;
    const bool foreign = leaving && (!exitContainer || exitContainer->GetFactionIndex() != b.GetFactionIndex());
    if (!foreign) {
        stillInside = true;
        return false;
    }
    if (!it->type || !it->type->general) {
        it = b.m_units.erase(it);
        // The stored count must follow the list before SyncFacts runs. The pass keeps its own n
        // unchanged.
        b.m_unitCount = static_cast<uint32_t>(b.m_units.size());
        b.SyncFacts();
        removed = true;
        return true;
    }
    // He walked in faded out along a path to the gate: without a fresh start he would stand
    // unseen, still bound for it.
    unit.position = b.m_pos;
    unit.direction = b.m_dir;
    unit.ClearPath();
    unit.history.smoothedMove = RV3Vector(0.0f, 0.0f);
    unit.SetFlags(unit.GetFlags() & ~kPassInside);
    unit.fading.fadeState = 3;
    // The general goes through the rest of the pass like the others, though he was gathered as
    // hidden and so is missing from this pass's centre.
    return false;
}

// The timers are ages, so a small value means a recent contact. Charging units are counted apart
// by whether they move, because SetPassFlags judges a running brigade by its moving units alone.
void KVBrigade::UnitPass::CountContact(KVEntityUnit& unit) {
    if (unit.contact.timer < 0.1f) ++inMelee;
    if (unit.contact.hitAgeFromBrigades < 0.2f || unit.contact.hitAgeFromOthers < 0.2f) ++hit;
    const bool unitCharging = (unit.GetFlags() & kPassCharging) != 0;
    if (unit.IsMoving()) {
        ++moving;
        if (unitCharging) ++movingCharging;
    } else if (unitCharging) {
        ++charging;
    }
}

// Changes at most one pack per unit. With a delta of -3 the first three pack carriers met lose
// theirs and the delta ends at 0.
void KVBrigade::UnitPass::SwapPack(KVEntityUnit& unit) {
    if (packDelta > 0 && !(unit.GetFlags() & kPassPack)) {
        unit.SetFlags(unit.GetFlags() | kPassPack);
        --packDelta;
    } else if (packDelta < 0 && (unit.GetFlags() & kPassPack)) {
        unit.SetFlags(unit.GetFlags() & ~kPassPack);
        ++packDelta;
    }
}

// The flag is set on the leader's command, so a unit of a following brigade can report the contact
// for the whole group. The unit must be within 0.05 of the ordered target, and an invulnerable
// target does not count.
void KVBrigade::UnitPass::NoteEngagedEnemy(const KVEntityUnit& unit) {
    if (engagedAttack && unit.combatTarget.brigade.Get() == leaderCommand->GetTargetBrigade() &&
        !(leaderCommand->GetTargetBrigade()->GetFlags() & kFlagInvulnerable) && unit.combatTarget.distance < 0.05f) {
        KVEntityCommand::VariableData flag{};
        flag.i = 1;
        leaderCommand->SetVariable(KVEntityCommandType::kEngagedEnemy, flag);
    }
}

void KVBrigade::UnitPass::TallySounds(const KVEntityUnit& unit, int32_t now) {
    switch (now) {
    case Action::Run: case Action::RunCombat: case Action::RunAttackMelee: ++tally.run; break;
    case Action::Walk: case Action::WalkCombat: case Action::WalkDefend: ++tally.walk; break;
    case Action::Shuffle: case Action::ShuffleCombat: ++tally.shuffle; break;
    case Action::Taunt: ++tally.taunt; break;
    case Action::Work: ++tally.work; break;
    default: break;
    }
    // Independent of the action, so a unit may count as running and as fresh at once.
    if (unit.contact.timer < 0.05f) ++tally.fresh;
    // Ships add nothing to the ground and wading counts.
    if (b.IsWaterUnit()) return;
    switch (unit.groundSoundKind) {
    case 1: ++tally.ground1; break;
    case 2: ++tally.ground2; break;
    case 3: ++tally.ground3; break;
    case 4: ++tally.shallow; break;
    case 5: ++tally.deep; break;
    default: ++tally.groundOther; break;
    }
}

void KVBrigade::UnitPass::MeasurePlace() {
    b.m_radius = 0.0f;
    if (cached && visible > 0) {
        // The sums still include units that died in this pass, while the radius loop below sees
        // only those left in the list.
        b.m_centre = RV3Vector(sum.x / static_cast<float>(visible), sum.y / static_cast<float>(visible));
        b.m_height = heightSum / static_cast<float>(visible);
        b.m_combat.hitFraction = n ? static_cast<float>(hit) / static_cast<float>(n) : 0.0f;
        for (const UnitEntry& entry : b.m_units) {
            const KVEntityUnit* unit = entry.unit.Get();
            if (!unit || (unit->GetFlags() & kPassInside)) continue;
            const float s = unit->animation.elapsed;
            // Works out as 4s - 7, the input of a falling S-curve that weights the unit's
            // distance: about 1 at s = 0, one half at 1.75 and under 0.01 at 3. Units long in
            // their animation thus hardly widen the radius, and it changes smoothly.
            const float x = ((0.5f - s) / -2.5f) * 10.0f - 5.0f;
            b.m_radius = std::max(b.m_radius, b.m_centre.Distance(unit->position) / (1.0f + std::exp(x)));
        }
    } else {
        b.m_centre = b.m_pos;
        b.m_height = 0.0f;
        if (b.HasAnyFormation()) {
            const KVEntityFormation* formation = b.GetFormation();
            // Half the diagonal of the formation: width 6 and length 8 give 5.
            b.m_radius = std::sqrt(formation->GetWidth() * formation->GetWidth() / 4.0f +
                                   formation->GetLength() * formation->GetLength() / 4.0f);
        }
    }
    b.NotePlaced();
}

void KVBrigade::UnitPass::SetPassFlags() {
    // Needs more than a fifth of the units turned away: three of ten set the flag, two of ten do
    // not. A leader with any command other than a move rules it out.
    const bool turning = n > 0 && nearGoal && b.GetMoveStyle() != kStyleShip &&
                         (leaderKind == -1 || leaderKind == Command::kMove) &&
                         static_cast<float>(turnedAway) / static_cast<float>(n) > 0.2f;
    b.SetFlags(turning ? b.GetFlags() | kFlagTurning : b.GetFlags() & ~kFlagTurning);
    if (turning && b.m_orders.camped && b.IsGrouped(0) && !leader->m_orders.camped)
        leader->SetFacing(leader->m_side, false, false);
    // Can be decided only after all units were visited, since one still inside is enough to keep
    // the order.
    if (!stillInside) b.m_orders.containerExit.reset();
    const bool melee = n > 0 && static_cast<float>(inMelee) / static_cast<float>(n) > 0.2f;
    b.SetFlags(melee ? b.GetFlags() | kFlagInMelee : b.GetFlags() & ~kFlagInMelee);
    // On the run, more than a fifth of the moving units must charge: 5 of 20 do, 4 of 20 do not.
    // When not running, a single charging unit is enough, moving or standing.
    const bool charge = b.m_running ? moving > 0 && static_cast<float>(movingCharging) / static_cast<float>(moving) > 0.2f
                                    : movingCharging + charging > 0;
    b.SetFlags(charge ? b.GetFlags() | kFlagUnitsCharging : b.GetFlags() & ~kFlagUnitsCharging);
}

void KVBrigade::UnitPass::ChooseStance() {
    // Checked before the override, so a brigade barred from the stance can not be forced into it
    // and is taken out if it still holds it.
    if (!b.MayTakeCombatStance()) {
        if (b.m_combat.combatStance) b.SetStance(false);
        return;
    }
    const bool siegeWork = (leaderKind == Command::kSiege || leaderKind == Command::kCapture) && b.m_orders.camped;
    bool wish = b.m_enemy.IsValid() || engaged || leaderKind == Command::kAttack || leaderKind == Command::kSwarm ||
                leaderKind == Command::kAttackRange || siegeWork || b.WasHitWithin(0.5f) || b.IsInCombat(0.5f);
    if (s_stanceOverride == 1) wish = true;
    if (s_stanceOverride == 2) wish = false;
    // Applied only on a change, so the stance delays are not set anew on every pass.
    if (wish != b.m_combat.combatStance) b.SetStance(wish);
}

// A caravan that was already empty before this pass lives on; other brigades must also be in a
// habitation for that. Losing the last unit in this pass ends either kind.
void KVBrigade::UnitPass::EndIfNoUnits() {
    if (b.m_dummy || !b.m_units.empty()) return;
    const bool keep = b.IsOfSubclass(KVBrigadeType::Subclass::Caravan)
                          ? !removed
                          : !removed && b.GetContainer().IsValid() && b.GetContainer()->IsKindOf(kTypeHabitation);
    if (keep) return;
    int32_t kind = 0;
    // A ship with the rough-water buff ends with kind 3 unless it was in combat within the last
    // 0.05; other ships end with kind 2.
    if (b.IsWaterUnit()) kind = b.HasBuff(kPassBuffRoughWater) && !b.IsInCombat(0.05f) ? 3 : 2;
    b.OnDefeated(kind, {});
}

// The order matters: timers age and the pack delta is reckoned before the visits, while place,
// flags and stance are drawn from the finished counts. The end check comes last, as it may defeat
// the brigade and nothing here uses the brigade after it.
void KVBrigade::UpdateUnits() {
    const float dt = GetFrameAge();
    StampTime();
    UnitPass pass(*this, dt);
    pass.AgeContactTimers();
    // Cleared here because UpdateSoundLevels only adds bits and may return before it reaches them.
    m_soundBits = 0;
    pass.ReckonPackDelta();
    if (m_orders.containerExit) m_orders.containerExit->Update();
    // The loop has no step of its own: VisitUnit moves the iterator, also when it erases the
    // entry.
    for (auto it = m_units.begin(); it != m_units.end();) pass.VisitUnit(it);
    pass.MeasurePlace();
    pass.SetPassFlags();
    pass.ChooseStance();
    const PassTally& t = pass.tally;
    UpdateSoundLevels(t.run, t.walk, t.shuffle, t.taunt, t.work, t.fresh, t.deep, t.shallow, t.ground1, t.ground2,
                      t.ground3, t.groundOther, pass.n);
    pass.EndIfNoUnits();
}

void KVBrigade::UpdateSoundLevels(uint32_t run, uint32_t walk, uint32_t shuffle, uint32_t taunt, uint32_t work,
                                  uint32_t fresh, uint32_t deep, uint32_t shallow, uint32_t g1, uint32_t g2, uint32_t g3,
                                  uint32_t g0, uint32_t unitsAtStart) {
    // Cleared before the early returns, so a brigade that is hidden, housed or out of earshot
    // keeps no old levels.
    m_soundLevels.fill(0.0f);
    const KVUnitSoundNames* sounds = KVUnitSoundNames::Installed();
    // A brigade the fog hides is not heard either: its sound would give it away.
    if (!sounds || GetContainer().IsValid() || IsHidden() || m_units.empty() || !m_brigadeType) return;
    // The limit is squared: 900 is a distance of 30.
    if (!IsListenerWithin(900.0f)) return;
    const Style style = m_brigadeType->GetDefinition().soundstyle;
    int32_t runClass = 1, walkClass = 2, shuffleClass = 3;
    if (style == Style::Cavalry) runClass = 9, walkClass = 8, shuffleClass = 10;
    if (style == Style::Sheep) runClass = 12, walkClass = 11, shuffleClass = 13;
    if (style == Style::Cart) runClass = 4, walkClass = 4, shuffleClass = 5;
    if (style == Style::Catapult) runClass = walkClass = shuffleClass = 6;
    // The counts are unsigned, so a plain subtraction below zero would wrap to a huge level.
    const auto sub = [](uint32_t a, uint32_t b) { return a > b ? static_cast<float>(a - b) : 0.0f; };
    // Units in water are taken off: 10 running with 2 deep and 3 shallow leave 5.
    const float runValue = sub(run, deep + shallow);
    m_soundLevels[static_cast<size_t>(runClass)] = runValue;
    m_soundLevels[static_cast<size_t>(walkClass)] = sub(walk, deep + shallow);
    // With separate slots the difference is 0 and only the shuffling count remains. Carts and
    // catapults share one slot for run and walk, where the walk value has just replaced the run
    // value, so the gap between the two is added here.
    m_soundLevels[static_cast<size_t>(shuffleClass)] =
        static_cast<float>(shuffle) + std::fabs(runValue - m_soundLevels[static_cast<size_t>(runClass)]);
    // Comes after the subtractions above, which still need the real counts; from here on these two
    // styles make no wading sounds.
    if (style == Style::Cart || style == Style::Catapult) deep = shallow = 0;
    const uint32_t busy = run + walk + shuffle + fresh;
    const uint32_t idle = unitsAtStart > busy ? unitsAtStart - busy : 0;
    const auto threshold = static_cast<uint32_t>(std::ceil(0.66f * static_cast<float>(m_units.size())));
    // Heard only when idle units exceed about two thirds: of 12 units the threshold is 8, so 9
    // idle give level 9 and 8 give silence.
    m_soundLevels[0] = threshold < idle ? static_cast<float>(idle) : 0.0f;
    m_soundLevels[23] = style == Style::Infantry || style == Style::Cavalry ? static_cast<float>(fresh) : 0.0f;
    m_soundLevels[27] = static_cast<float>(taunt);
    m_soundLevels[28] = static_cast<float>(work);
    m_soundLevels[18] = static_cast<float>(std::min(deep, walk));
    m_soundLevels[19] = static_cast<float>(deep);
    m_soundLevels[22] = static_cast<float>(shallow);
    // Five or more units in deep water silence both shallow mixes.
    m_soundLevels[21] = deep >= 5 ? 0.0f : static_cast<float>(std::min(shallow, walk));
    m_soundLevels[20] = deep >= 5 ? 0.0f : static_cast<float>(std::min(shallow, run));
    // Picks at most one bit. Counts g1 = 4, g2 = 2, g3 = 3 fail the first test (7 < 4) and pass
    // the second (4 < 6), giving 0x100. With all counts zero no test holds and no bit is set.
    if (g3 + g1 < 2 * g2)
        m_soundBits |= 0x80;
    else if (g1 < 2 * g3)
        m_soundBits |= 0x100;
    else if (g0 < 2 * g1)
        m_soundBits |= 0x40;
    // Runs after all slots are final, since later lines overwrite slots that styles share.
    for (int32_t soundClass = 0; soundClass < kSoundClassCount; ++soundClass)
        if (m_soundLevels[static_cast<size_t>(soundClass)] > 0.0f)
            sounds->PlayObjectSound(soundClass, *this, m_soundLevels[static_cast<size_t>(soundClass)]);
}
