/*
 * Keeps a brigade's visible and counted state in step with its units and group: it places units in
 * formation, brings hidden ones out, counts contents for the markers and takes losses while an
 * execution runs. Unit work goes through the cached list m_units, whose references may be empty
 * and are tested before use. A dummy head stands for its group, so counting follows the follower
 * links and the scheduler test looks at the group's size. The two readiness tests change nothing;
 * they tell the caller when a brigade may be removed or collapsed.
 */
#include <array>
#include <cmath>
#include <numbers>

#include "game/brigades/KVBrigade.h"
#include "game/commands/KVEntityCommand.h"
#include "game/brigades/KVFormations.h"
#include "game/nav/KVNavigationHost.h"
#include "game/nav/KVPathMesh.h"
#include "game/units/KVEntityUnit.h"
#include "game/world/KVSelectionRefresh.h"
#include "game/world/KVTuning.h"
#include "game/world/KVWorldContext.h"
#include "game/world/KVWorldClock.h"
#include "game/world/KVYearQuarterRamp.h"
#include "platform/CrtRand.h"
#include "rv3/2d/RV3PathSegment.h"

namespace {

using Subclass = KVBrigadeType::Subclass;

constexpr float kHalfTurn = std::numbers::pi_v<float>;

// Which contents marker a brigade shows as: 0 a general (or a brigade with one), 1 a fighter, 2 any other.
size_t MarkerKind(const KVBrigade& brigade) {
    // The order of the tests matters: a fighting brigade with a general among it counts as a
    // general, not as a fighter.
    if (brigade.IsOfSubclass(Subclass::General) || brigade.ContainsGeneral()) return 0;
    return brigade.IsCombatant() ? 1 : 2;
}

}  // namespace

// Stops the brigade altogether: the pending order goes with the path, so a caller that wants to
// keep the order must not use this to drop a path.
void KVBrigade::ClearPath() {
    m_running = false;
    SetPendingCommand(nullptr);
    SetCurrentSpeed(0.0f);
    KVMobileObject::ClearPath();
    m_pathMesh.reset();
}

void KVBrigade::PlaceUnits() {
    if (!AreUnitsCached()) return;
    const KVNavigationHost* navigation = GetNavigation();
    const KVEntityFormation* formation = HasAnyFormation() ? GetFormation() : nullptr;
    const bool sheep = IsOfSubclass(Subclass::Sheep);
    for (UnitEntry& entry : m_units) {
        KVEntityUnit* unit = entry.unit.Get();
        if (!unit) continue;
        RV3Vector offset;
        unit->GetFormationOffset(offset);
        RV3Vector spot = GetFormationOffset(FormationSlotCurrent, unit->targets.formationIndex, offset.y, offset.x);
        // A spot that is blocked, or cannot be checked for want of navigation, is replaced by the
        // brigade's own position, so several units may end up on the same point.
        if (!navigation || navigation->IsPointBlocked(spot, m_region, GetMoverFlags())) spot = m_pos;
        unit->SetPosition(spot);
        RV3Vector facing;
        if (sheep) {
            // Sheep face at random, in steps of a thousandth of a full turn: a remainder of 250
            // gives a quarter turn.
            const float angle = 2.0f * kHalfTurn * static_cast<float>(plat::crt::rand() % 1000) / 1000.0f;
            facing = RV3Vector(std::cos(angle), std::sin(angle));
        } else {
            const RV3Vector forward = GetFormationDirection(FormationSlotCurrent, spot);
            const RV3Vector side(-forward.y, forward.x);
            // A negative index becomes a huge one here, so the range test below turns it away as
            // well and the unit faces forward.
            const auto index = static_cast<size_t>(unit->targets.formationIndex);
            const RV3Vector local = formation && index < formation->GetPositions().size()
                                        ? formation->GetPositions()[index].dir
                                        : RV3Vector(0.0f, 1.0f);
            // Turns the local direction into the world, y along forward and x along side. With
            // forward (1, 0) and side (0, 1), local (0, 1) gives (1, 0) and local (1, 0) gives (0,
            // 1).
            facing = RV3Vector(forward.x * local.y + side.x * local.x, forward.y * local.y + side.y * local.x);
        }
        unit->SetDirection(facing);
    }
}

// Picks the hidden unit with the greatest y in its formation spot, the first in the list among
// equals, and shows it at the given place. The result is empty when no unit is hidden.
KVBrigade::UnitRef KVBrigade::ReleaseUnitAt(const RV3Vector& position, const RV3Vector& facing) {
    UnitRef chosen;
    for (const UnitEntry& entry : m_units) {
        const KVEntityUnit* unit = entry.unit.Get();
        if (!unit || !(unit->GetFlags() & KVEntityUnit::kFlagHidden)) continue;
        if (!chosen.Get() || unit->targets.formationSpot.y > chosen->targets.formationSpot.y) chosen = entry.unit;
    }
    KVEntityUnit* unit = chosen.Get();
    if (!unit) return chosen;
    // Out of hiding first, so that the unit takes its cell as it is placed.
    unit->SetFlags(unit->GetFlags() & ~KVEntityUnit::kFlagHidden);
    unit->SetDirection(facing);
    // The earlier movement is wiped so that it does not carry over to the new place.
    unit->history.smoothedMove = RV3Vector(0.0f, 0.0f);
    unit->positionChanged = true;
    unit->fading.fade = 0.0f;
    unit->fading.fadeState = 3;
    unit->SetPosition(position);
    return chosen;
}

void KVBrigade::ClearBoundExit() {
    KVBrigade* bound = m_orders.boundBrigade.Get();
    // Only the container reference is cleared; the bound brigade keeps the rest of its exit
    // record.
    if (bound && bound->m_orders.containerExit) bound->m_orders.containerExit->container.Reset();
}

void KVBrigade::UpdateRegionNeighbours() {
    // Cleared before the test, so a caravan or a brigade outside any region ends with an empty
    // list and not with its old neighbours.
    m_nearbyRegions.clear();
    if (!m_region || IsOfSubclass(Subclass::Caravan)) return;
    QueryObjectsInSquare(m_radius + 12.0f, m_centre, m_nearbyRegions);
}

void KVBrigade::CountContents() {
    std::array<uint32_t, 3> counts{};
    // A dummy counts its followers but not itself. A group of one general and two fighting
    // brigades gives 1, 2, 0.
    if (m_dummy) {
        int walked = 0;
        for (const KVBrigade* member = GetFollower(0); member && walked < kMaxGroupWalk;
             member = member->GetFollower(0), ++walked)
            ++counts[MarkerKind(*member)];
    } else {
        ++counts[MarkerKind(*this)];
    }
    SetContentCounts(counts);
}

// Outside an execution the base class does the work. During one, sheep pay with supplies, 5 for
// each unit of amount, and other brigades lose health unit by unit.
void KVBrigade::AddCommandProgress(float amount, KVCmdObject* actor) {
    KVEntityCommand* running = GetRunningCommand();
    if (!running) return;
    if (running->GetCommandKind() != KVEntityCommandType::kExecute) {
        KVCmdObject::AddCommandProgress(amount, actor);
        return;
    }
    if (IsOfSubclass(Subclass::Sheep)) {
        RemoveCargo(kCargoSupplies, 5.0f * amount);
        RefreshSelectionIf(IsSelected(), KVSelectionRefresh::kRefreshStatusIcons);
        return;
    }
    constexpr auto kProgress = KVEntityCommandType::kWorkDone;
    const KVEntityCommand::VariableData zero{};
    // An amount of 1 is worth half a unit's hitpoints. With 100 hitpoints and an amount of 3 the
    // damage is 150: the first unit dies and adds 100 to the progress, the second loses 50 and
    // adds 50.
    float damage = GetUnitHitpoints() * amount * 0.5f;
    for (UnitEntry& entry : m_units) {
        KVEntityUnit* unit = entry.unit.Get();
        if (!unit || !(unit->health > 0.0f)) continue;
        if (damage < unit->health) {
            running->AddToVariable(kProgress, damage, &zero);
            unit->health -= damage;
            break;
        }
        running->AddToVariable(kProgress, unit->health, &zero);
        damage -= unit->health;
        // Below zero, the unit fails the health test above and is passed over in later calls.
        unit->health = -50.0f;
    }
}

bool KVBrigade::IsDoneForScheduler() const {
    // A pending removal comes first and holds even for a brigade that leads a siege.
    if (m_pendingRemoval) return true;
    if (LeadsSiege()) return false;
    return m_dummy && !m_dragPath && CountGroupMembers(0, false) < 2 && CountGroupMembers(1, false) < 2;
}

bool KVBrigade::IsReadyToCollapse() const {
    const KVWorldContext* world = GetWorld();
    const float today = world ? world->Clock().GetGameDay() : 0.0f;
    const KVCmdObject* container = GetContainer().Get();
    // A brigade last seen on day 10 can collapse from day 13 in the open, but from day 15 in a
    // container.
    if (today - m_lastSeenDay < (container ? 5.0f : 3.0f)) return false;
    if (m_orders.pendingMerge.Get()) return false;
    if (!container) {
        // Selection and drawing matter only in the open; inside a container they are not asked.
        const int32_t view = GetDrawState();
        if (IsSelected() || view == 1 || view == 2 || GetProgressTag().Get()) return false;
    }
    if (GetRunningCommand() || dynamic_cast<const KVBrigade*>(container)) return false;
    if (IsOfSubclass(Subclass::Trireme) && YearQuarterRamp(today, KVTuning::Of(world).daysInYear) != 0.0f) return false;
    // A lone unit must be present in the list and at full hitpoints; a wounded one keeps the
    // brigade expanded.
    if (m_unitCount == 1) {
        const KVEntityUnit* unit = m_units.empty() ? nullptr : m_units.front().unit.Get();
        if (!unit || unit->health < GetUnitHitpoints()) return false;
    }
    return !m_group.keepExpanded;
}

// Adapts the member test to a plain callback; without a brigade nothing counts as blocked, and the
// last argument is ignored.
bool KVBrigade::PathCallback(const KVBrigade* brigade, const KVBrigade* other, void*) {
    return brigade && brigade->IsPathBlockedBy(other);
}
