// The brigade's think: the one place its state advances with time. The scheduler's bin calls it.
#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

#include "game/brigades/KVBrigade.h"
#include "game/brigades/KVFormations.h"
#include "game/commands/KVEntityCommand.h"
#include "game/nav/KVCollisionSystem.h"
#include "game/nav/KVNavigationHost.h"
#include "game/nav/KVPathRegion.h"
#include "game/units/KVEntityUnit.h"
#include "game/units/KVUnitAction.h"
#include "game/world/KVEntityTerrainProp.h"
#include "game/world/KVSelectionRefresh.h"
#include "game/world/KVWorldContext.h"
#include "game/world/KVWorldClock.h"
#include "game/world/KVWorldFactions.h"
#include "game/world/KVWorldMessages.h"
#include "game/world/KVWorldEvents.h"
#include "platform/CrtRand.h"
#include "platform/DebugOutput.h"
#include "rv3/2d/RV3PathSegment.h"
#include "rv3/app/RV3App.h"
#include "rv3/core/RV3StringUtils.h"

namespace {

using Command = KVEntityCommandType::KVCommand;
using Subclass = KVBrigadeType::Subclass;

// The object sounds of a trireme on calm and on rough water.
constexpr int32_t kThinkSoundIdleRough = 32, kThinkSoundRowing = 33;
// How far beyond the path position the look-ahead starts.
constexpr float kThinkLookAheadStart = 20.0f;

// No command answers -1, so callers compare the kind without a null test of their own.
int32_t ThinkCommandKind(const KVEntityCommand* command) { return command ? command->GetCommandKind() : -1; }

// A live link in layer 0 in the direction or its opposite.
bool ThinkHasGroupLink(const KVBrigadeGroupLinks& links, int32_t direction) {
    // Adding 2 modulo 4 turns a direction to its opposite: 0 pairs with 2, and 1 with 3.
    return links.HasLink(direction, 0) || links.HasLink((direction + 2) % 4, 0);
}

// A point variable of the command, else the fallback.
RV3Vector ThinkPointVariable(const KVEntityCommand& command, KVEntityCommand::VariableType type, const RV3Vector& fallback) {
    // The data is zeroed first and read only when GetVariable succeeds, so a command without the
    // variable yields the fallback.
    KVEntityCommand::VariableData data{};
    return command.GetVariable(type, data) ? RV3Vector(data.point[0], data.point[1]) : fallback;
}

// Some member of the head's rows stands in a layout of the rows narrower than their own (a
// narrows the look-ahead fitted them to): it holds a formation of its own in its local slot.
bool ThinkRowsNarrowed(const KVBrigade& head) {
    // One count runs through both loops, so kMaxGroupWalk bounds the members visited over all rows
    // together, and links that ran in a circle could not hold the think up.
    int walked = 0;
    for (const KVBrigade* row = head.GetGroupLinks().GetLink(KVBrigade::GroupLinkBack, 0);
         row && walked < KVBrigade::kMaxGroupWalk; row = row->GetGroupLinks().GetLink(KVBrigade::GroupLinkBack, 0))
        for (const KVBrigade* member = row; member && walked < KVBrigade::kMaxGroupWalk;
             member = member->GetGroupLinks().GetLink(KVBrigade::GroupLinkNext, 0), ++walked)
            if (member->GetGroupLinks().GetFormation(KVBrigade::FormationSlotLocalTarget)) return true;
    return false;
}

}  // namespace

// The timers grow from the last hit, so a small value means a recent one: at 0.03 a question for
// 0.05 is true, at 0.2 it is false. A brigade in a container has them set to 10, which reads as
// long ago.
bool KVBrigade::WasHitWithin(float within) const { return within > m_combat.brigadeHitTimer || within > m_combat.otherHitTimer; }
bool KVBrigade::HitByBrigadeWithin(float within) const { return within > m_combat.brigadeHitTimer; }
bool KVBrigade::HitByOtherWithin(float within) const { return within > m_combat.otherHitTimer; }

// Counts a man as fighting while his contact timer is below 0.075, so 4 such men among 40 give
// 0.1. With the men not cached the answer is 0, the same as for a brigade out of melee.
float KVBrigade::GetMeleeShare() const {
    if (!AreUnitsCached() || m_units.empty()) return 0.0f;
    uint32_t inMelee = 0, counted = 0;
    for (const UnitEntry& entry : m_units)
        if (const KVEntityUnit* unit = entry.unit.Get()) {
            // Entries whose unit is gone count on neither side of the share, so stale references
            // do not dilute it.
            ++counted;
            if (unit->contact.timer < 0.075f) ++inMelee;
        }
    return counted ? static_cast<float>(inMelee) / static_cast<float>(counted) : 0.0f;
}

// A brigade without navigation counts as not paused.
bool KVBrigade::IsThinkPaused() const {
    const KVNavigationHost* navigation = GetNavigation();
    return navigation && navigation->IsNavigationPaused();
}

// Runs the steps in an order they depend on: links and position first, then stamina, camp and
// checks, then the men, and last what is shown of the brigade. A navigation pause does not stop
// the think; it holds back the checks, the turning, the choice of width, the stamina and the men,
// while camp progress, alerts and markers go on.
void KVBrigade::Think() {
    const float dt = GetFrameAge();
    const float age = GetAge();
    KVWorldContext* world = GetWorld();
    const bool paused = IsThinkPaused();

    // Settled before the other steps, because position, stamina and camp all go by the group
    // leader. Only a group head refreshes its leader here; any other brigade just clears the mark.
    if (m_group.links.HaveLinksChanged()) {
        if (m_dummy) RefreshGroupLeader();
        m_group.links.SetLinksChanged(false);
    }
    // The hover highlight its men are drawn with follows the pointer.
    UpdateVisuals();
    KVCmdObject::Think();
    UpdateMoveTarget();
    UpdateArrived();

    ThinkPosition(paused);

    // Only a brigade on the field that has no region yet looks one up here. One held in a
    // container has its region updated in ThinkPosition.
    if (!GetPathRegion() && !GetContainer().IsValid()) UpdateRegion();
    ReleaseCollisionSystem();

    ThinkFlock(dt);
    ThinkTrireme();
    ThinkStamina(dt, paused);
    ThinkCamp(dt);
    // A group head has no checks of its own: morale, upkeep, supplies and threats are worked out
    // by its member brigades.
    if (!paused && !m_dummy) ThinkChecks(dt);
    if (world && world->Clock().GetGameDay() - m_statusDay > 0.05f) UpdateStatus();

    // Buffs are kept current where the player may look at them: on a discovered brigade, or on one
    // inside a selected container, however deeply nested.
    const KVCmdObject* outermost = GetOutermostContainer();
    if (IsDiscovered() || (outermost && outermost->IsSelected())) UpdateBuffs(age * 1000.0f);

    ThinkUnits(dt, paused);
    UpdateRegionAndVisibility();
    // The mark is tested after the checks and the men have run and again before the markers, so a
    // brigade found marked for removal by then raises no alert and recounts no markers.
    if (!m_pendingRemoval) ThinkAlerts();
    if (!m_pendingRemoval) ThinkMarkers();
    // Comes after ThinkUnits, which is the last step here that works on the men.
    if (MayReleaseUnits()) ClearCached();
    UpdateSchedulerPriority();
    // A hidden brigade keeps the place where it was last in view. The centre is taken after
    // ThinkUnits, which sets it anew for group heads and contained brigades.
    if (!IsHidden()) m_lastKnownPos = m_centre;
}

// The steps of a think on the field, after the mover's own: fitting the formation to the narrows
// ahead, turning along the way, keeping the formation filled and keeping its place in the group.
struct KVBrigade::PositionThink {
    static void FitNarrows(KVBrigade& b, bool paused);
    static void TurnAlongWay(KVBrigade& b);
    static void KeepFormationFilled(KVBrigade& b);
    static void KeepPlace(KVBrigade& b, KVBrigade* leader);
};

// Measures the clearance ahead and narrows the formation to suit. It needs a path, no search
// pending, actual movement and a formation. While paused the clearance is still measured but no
// new width is chosen.
void KVBrigade::PositionThink::FitNarrows(KVBrigade& b, bool paused) {
    // Look ahead along the path for narrows the formation must fit.
    const bool singleOrCamped =
        !b.m_dummy &&
        (b.m_unitCount <= 1 || (ThinkHasGroupLink(b.m_group.links, 0) && b.m_group.arrived && b.m_orders.camped));
    if (!(b.GetPath() && b.GetPendingSearches().empty() && b.IsMoving() && !singleOrCamped && b.HasAnyFormation()))
        return;
    float length = 0.0f, width = 0.0f;
    // A group head measures the whole group: a front of 10 and a back of -6 make a length of 16. A
    // single brigade pairs the length of its target formation with the width of the one it holds
    // now.
    if (b.m_dummy) {
        const KVGroupExtent extent = b.GetGroupExtent(0, 0, false);
        length = extent.front - extent.back;
        width = extent.right - extent.left;
    } else {
        length = b.GetTargetFormation()->GetLength();
        width = b.GetFormation()->GetWidth();
    }
    // Speeds up to 3 count as 1, so a slow brigade is not treated as less than normal; a speed of
    // 4.5 gives 1.5.
    const float speedFactor = std::max(b.GetCurrentSpeed() / 3.0f, 1.0f);
    // Water brigades use bit 1 and the others bit 2. A group head on water adds 0x10 when its
    // region lacks flag 0x40, making 0x11.
    uint32_t mode = b.IsWaterUnit() ? 1u : 2u;
    if (b.m_dummy && b.IsWaterUnit() && b.GetPathRegion() && !(b.GetPathRegion()->GetFlags() & 0x40u)) mode |= 0x10u;
    // The profile reaches past the path position by the fixed start and the formation's length: at
    // position 50 with length 16 it extends to 86.
    b.ExtendClearanceProfile(b.GetPath(), b.GetPathPosition() + kThinkLookAheadStart + length, width, mode);
    float narrower = 0.0f;
    if (!paused && b.ChooseWidth(width, width, 2.0f, 12.0f, speedFactor, narrower)) b.UpdateFormation(narrower);
}

// Picks the facing in order of precedence: the one held at the goal, the direction of the path, or
// a turn about on a straight walk. When none applies the present facing stays.
void KVBrigade::PositionThink::TurnAlongWay(KVBrigade& b) {
    RV3Vector facing = b.m_dir;
    // The squared 0.1 is a distance of about 0.32. The path must be walked out as well, so a way
    // that passes close by the goal before its end does not count as arrival.
    const bool atGoal = b.m_pos.DistanceSquared(b.m_goal) < 0.1f &&
                        (!b.GetPath() || b.GetPathLength() <= b.GetPathPosition());
    if (atGoal) {
        facing = b.m_side;
    } else if (b.GetPath()) {
        RV3Vector ahead;
        // Steers by a point slightly ahead on the path. If there is none, or it lies on the
        // brigade itself, the facing stays, which also avoids a division by zero.
        if (b.GetPointAhead(ahead, 0.5f, 0.0f)) {
            const RV3Vector step(ahead.x - b.m_pos.x, ahead.y - b.m_pos.y);
            const float length = std::sqrt(step.x * step.x + step.y * step.y);
            if (length > 1e-6f) facing = RV3Vector(step.x / length, step.y / length);
        }
    } else if (b.GetCurrentSpeed() > 0.0f && b.GetPendingSearches().empty()) {
        // With the straight way free the brigade holds no path and walks the line to its goal,
        // keeping its facing. Walking back the way it faces (a rout fleeing the enemy it
        // fought) it would leave its men behind: each man's place, ahead of him along the
        // facing, lies behind the point he steers to, and he holds. Such a brigade turns about
        // along its line.
        const RV3Vector step(b.m_goal.x - b.m_pos.x, b.m_goal.y - b.m_pos.y);
        const float length = std::sqrt(step.x * step.x + step.y * step.y);
        // A negative dot product means the goal lies more than a quarter turn off the facing.
        // Facing (1, 0) with a step of (-10, 0) gives -10 and turns to (-1, 0); a step of (3, 10)
        // gives 3 and keeps the facing.
        if (length > 1e-6f && step.x * b.m_dir.x + step.y * b.m_dir.y < 0.0f)
            facing = RV3Vector(step.x / length, step.y / length);
    }
    if (facing.x != 0.0f || facing.y != 0.0f) b.SetFacing(facing, false, false);
}

// Refits the formation when the men no longer match its places. It waits while 5 percent or more
// of them are in melee, so that ranks are not reshuffled in a fight, and while a return home is
// pending.
void KVBrigade::PositionThink::KeepFormationFilled(KVBrigade& b) {
    const bool returningHome = ThinkCommandKind(b.GetPendingCommand()) == Command::kReturnHome;
    if (!b.HasAnyFormation() || !(b.GetMeleeShare() < 0.05f) || returningHome) return;
    const KVEntityFormation* formation = b.GetFormation();
    const uint32_t places = formation->GetCount();
    const bool combatant = b.IsCombatant();
    // Combatants refit on any difference, larger or smaller. Others wait until under 80 percent of
    // the places are taken: 39 men for 50 places refit, 40 do not. Testing places first keeps the
    // division from zero.
    if ((combatant && b.GetEffectiveUnitCount() != places) ||
        (!combatant && places > 0 && static_cast<float>(b.m_unitCount) / static_cast<float>(places) < 0.8f))
        b.RefitFormation(false);
}

// Separates a brigade linked in front or behind from one standing alone. Camped members give up
// formations of their own in favour of the group's, while a lone brigade settles into its
// formation at the goal.
void KVBrigade::PositionThink::KeepPlace(KVBrigade& b, KVBrigade* leader) {
    if (ThinkHasGroupLink(b.m_group.links, 0)) {
        if (b.m_orders.camped) {
            b.m_group.links.SetFormation(FormationSlotCurrent, nullptr);
            // The local target is dropped only when the leader is camped too and its group flag is
            // clear; otherwise the member's local place is kept.
            if (leader->m_orders.camped && !leader->m_group.links.GetGroupFlag()) {
                b.m_group.links.SetFormation(FormationSlotLocalTarget, nullptr);
                b.m_group.links.SetSlotOffset(FormationSlotLocalTarget, RV3Vector(0.0f, 0.0f));
            }
            // A member's path goes only once the leader stands still with neither a path nor a
            // search pending. The qualified call runs the mobile object's own ClearPath, not one
            // of KVBrigade's.
            if (!leader->IsMoving() && !leader->GetPath() && leader->GetPendingSearches().empty())
                b.KVMobileObject::ClearPath();
        } else if (b.m_dummy && b.m_pos.DistanceSquared(b.m_goal) < 0.0025f && ThinkRowsNarrowed(b)) {
            // A group head at its goal lays its rows out at their own width again, as a lone
            // brigade takes its own formation there: the narrows they were fitted to lie behind.
            b.UpdateFormation(-1.0f);
        }
    } else if (b.m_pos.DistanceSquared(b.m_goal) < 0.0025f) {
        b.KVMobileObject::ClearPath();
        if (b.HasAnyFormation()) b.UpdateFormation(-1.0f);
        // Arrival serves a waiting threat request of any size, without the 0.25 that ThinkChecks
        // asks for. Zeroing it keeps ThinkChecks from serving the same request again later in this
        // think.
        if (b.m_threatRequest > 0.0f) {
            b.UpdateCrowding();
            b.FindThreats();
            b.m_threatRequest = 0.0f;
        }
    }
}

// Handles three cases: leaving a container, resting in one, and standing on the field. Only the
// last goes on to formation and facing; the first two return early with speed and charge at zero.
void KVBrigade::ThinkPosition(bool paused) {
    KVCmdObject* container = GetContainer().Get();
    KVEntityCommand* pending = GetPendingCommand();
    if (container && pending && !m_pathSegment) {
        // On its way out: it stands at the exit while its path forms.
        m_pos = ThinkPointVariable(*pending, KVEntityCommandType::kExitPt, container->GetPosition());
        m_dir = ThinkPointVariable(*pending, KVEntityCommandType::kExitDir, RV3Vector(1.0f, 0.0f));
        SetCurrentSpeed(0.0f);
        m_combat.chargeValue = 0.0f;
        KVMobileObject::Think();
        return;
    }
    // Reached with no command pending, or with a path segment already held. The brigade is pinned
    // to the container's exit, and its region is updated here because Think skips that for
    // contained brigades.
    if (container) {
        KVMobileObject::ClearPath();
        container->GetExit(m_pos);
        m_dir = m_side;
        SetCurrentSpeed(0.0f);
        m_combat.chargeValue = 0.0f;
        UpdateRegion();
        return;
    }
    // The leader is used below without a null test, also for a brigade without links, so
    // GetGroupLeader has to answer a brigade in those cases too.
    KVBrigade* leader = GetGroupLeader(0);
    KVMobileObject::Think();

    PositionThink::FitNarrows(*this, paused);
    if (!paused) PositionThink::TurnAlongWay(*this);
    // A camped member leaves its formation alone while its leader has a path segment, so it is not
    // refitted on the march.
    if (!m_dummy && (!leader->m_pathSegment || !m_orders.camped)) PositionThink::KeepFormationFilled(*this);
    PositionThink::KeepPlace(*this, leader);
}

void KVBrigade::ThinkFlock(float dt) {
    // A flock mills about its camp only where the player can see it close up.
    if (!IsOfSubclass(Subclass::Sheep) || !m_orders.camped || !IsDiscovered() || GetDrawState() != 1 ||
        GetDetailLevel() != 1 || !AreUnitsCached())
        return;
    // The timer runs down only while all the conditions above hold, so a flock out of view resumes
    // its old wait when seen again.
    m_shuffleTimer -= dt;
    if (m_shuffleTimer > 0.0f) return;
    AssignSiegePositions();
    // The next wait is random between 0 and just under 1.5: a remainder of 500 gives 0.75. Flocks
    // therefore do not shuffle in step.
    m_shuffleTimer = static_cast<float>(plat::crt::rand() % 1000) / 1000.0f * 1.5f;
}

// A trireme on the field in a region without penalty only plays its sound. Under a penalty its men
// are cached and, for the player's faction, an attack is reported on every such think.
void KVBrigade::ThinkTrireme() {
    if (!IsOfSubclass(Subclass::Trireme) || GetContainer().IsValid()) return;
    const KVUnitSoundNames* sounds = KVUnitSoundNames::Installed();
    if (GetRegionPenalty() == 0.0f) {
        if (sounds) sounds->PlayObjectSound(kThinkSoundIdleRough, *this, 1.0f);
        return;
    }
    SetCached();
    KVWorldContext* world = GetWorld();
    if (world && GetFactionIndex() == world->Factions().GetPlayerFactionIndex())
        if (KVWorldEvents* events = world->Messages().GetWorldEvents()) events->UnitAttacked(*this);
    if (sounds) sounds->PlayObjectSound(kThinkSoundRowing, *this, 1.0f);
}

// Drains stamina while running and restores it otherwise, keeping it between 0 and 1. A running
// group head spends none itself; it only watches whether its followers can keep up.
void KVBrigade::ThinkStamina(float dt, bool paused) {
    if (GetContainer().IsValid() || (!GetPendingCommand() && m_orders.camped)) m_running = false;
    if (m_dummy && m_running) {
        int walked = 0;
        for (KVBrigade* follower = GetFollower(0); follower && walked < kMaxGroupWalk;
             follower = follower->GetFollower(0), ++walked) {
            const bool sprints = follower->m_brigadeType && follower->m_brigadeType->GetDefinition().cansprint;
            // One follower is enough to stop the whole group's run: either its stamina is spent,
            // or it has arrived in its place and its type cannot sprint.
            if (follower->m_stamina <= 0.0f || (follower->m_group.arrived && !sprints)) {
                m_running = false;
                RefreshSelection(*this, 0x9);
                break;
            }
        }
        return;
    }
    // A camped member copies the leader's running state before the pause test, so the two agree
    // even while paused.
    if (ThinkHasGroupLink(m_group.links, 0) && m_orders.camped) m_running = GetGroupLeader(0)->m_running;
    if (paused) return;
    if (m_running) {
        if (IsOfSubclass(Subclass::Trireme)) {
            // A running trireme tires at a fixed rate whatever its speed, emptying a full stamina
            // of 1 in 0.75.
            m_stamina -= dt / 0.75f;
        } else if (m_walkSpeed < GetCurrentSpeed()) {
            // The cost grows with the part of the span between walking and running. With walk 2,
            // run 6 and speed 4 the part is 0.5; a skill total of 1 halves that to 0.25 per unit
            // of time. Without a span the full cost applies, and at walking speed or below nothing
            // is spent.
            const float span = m_runSpeed - m_walkSpeed;
            const float f = span > 0.0f ? std::min(1.0f, (GetCurrentSpeed() - m_walkSpeed) / span) : 1.0f;
            m_stamina -= f * dt / (GetSkillTotal(0) + 1.0f);
        }
        m_stamina = std::max(0.0f, m_stamina);
        if (!(m_stamina > 0.0f)) m_running = false;
    } else if (m_stamina < 1.0f) {
        // From empty, a full recovery takes 2 at rest but 10 while moving or fighting.
        const float rate = IsMoving() || IsInCombat(0.05f) ? 0.1f : 0.5f;
        m_stamina = std::min(1.0f, m_stamina + rate * dt);
    }
}

// Camping is judged by the leader's command and state, so a group makes and breaks camp together.
// Progress rises from 0 to 1 in 0.2 and falls back in 2, and the sight patches are refreshed with
// each change.
void KVBrigade::ThinkCamp(float dt) {
    const KVBrigade* leader = GetGroupLeader(0);
    const bool camping = m_brigadeType && m_brigadeType->GetFormationType(FormationKind::Camp) &&
                         ThinkCommandKind(leader->GetPendingCommand()) == Command::kCamp && leader->m_orders.camped;
    if (camping) {
        if (m_orders.campProgress < 1.0f) {
            // The clamp lets progress land exactly on 1, the value that foraging in
            // SupplySharing::TakeIn waits for.
            m_orders.campProgress = std::min(1.0f, m_orders.campProgress + dt / 0.2f);
            UpdateSightPatches(m_pos.x, m_pos.y, false);
        }
    } else if (m_orders.campProgress > 0.0f) {
        m_orders.campProgress = std::max(0.0f, m_orders.campProgress - 0.5f * dt);
        UpdateSightPatches(m_pos.x, m_pos.y, false);
    }
    // The prop starts to fade as soon as camping ends, without waiting for progress to run down.
    // Dropping the reference at once means the fade is ordered only once.
    if (!camping && m_orders.campProp.IsValid()) {
        m_orders.campProp->SetFadeState(KVEntityTerrainProp::kFadingOutHidden);
        m_orders.campProp.Reset();
    }
}

// Needs a cause, contact with the enemy and at least one man. A brigade already routing or
// surrendered answers false, so the command is not given again on later thinks.
bool KVBrigade::ShouldRout() const {
    if (m_captiveState == BrigadeCaptiveState::Routing || m_captiveState == BrigadeCaptiveState::Surrendered) return false;
    if (GetContainer().IsValid()) return false;
    // Slaves, workers and migrants count as broken whatever their morale, so any contact sets them
    // running; others must first fall to 0. Sheep and rebels are ruled out below.
    const bool broken = m_condition.morale <= 0.0f || m_captiveState == BrigadeCaptiveState::Slave ||
                        IsOfSubclass(Subclass::Worker) || IsOfSubclass(Subclass::Migrant);
    const bool inContact = IsInCombat(0.05f) || WasHitWithin(0.05f);
    return broken && m_unitCount > 0 && inContact && !(GetFlags() & (kFlagUnitsEntering | 0x40u)) &&
           !IsOfSubclass(Subclass::Sheep) && m_captiveState != BrigadeCaptiveState::Rebel;
}

// Order matters here: morale is updated before the rout is decided, so a brigade that breaks can
// flee in the same think. Most of the later steps are spaced out by game day, which reads 0
// without a world.
void KVBrigade::ThinkChecks(float dt) {
    KVWorldContext* world = GetWorld();
    const float day = world ? world->Clock().GetGameDay() : 0.0f;
    if (m_captiveState == BrigadeCaptiveState::Slave)
        UpdateRebellion();
    else if (m_captiveState != BrigadeCaptiveState::Surrendered)
        UpdateMorale();
    UpdateFlanking();

    if (ShouldRout()) {
        RV3App* app = GetApp();
        if (RV3EntityManagerServices* entities = app ? app->GetEntityManager() : nullptr) {
            std::unique_ptr<KVEntityCommand> rout = KVEntityCommand::Create(*entities, "rout");
            // The command is owned by this block and destroyed at its end, so the pointer passed
            // is good for the length of the call only.
            ExecuteCommand(rout.get());
        }
    }
    // The record of who did damage is dropped once melee and both kinds of hit all lie at least 3
    // back; one recent hit keeps it.
    if (m_combat.meleeTimer >= 3.0f && m_combat.brigadeHitTimer >= 3.0f && m_combat.otherHitTimer >= 3.0f) m_damageContributors.clear();

    if (m_unitCount < GetMaxUnits() && day - m_homeRouteDay > 0.1f) UpdateHomeRoute();
    UpdateUnitUpkeep(dt);
    UpdateSharedSuppliers();
    UpdateEnemy();
    m_combat.chargeValue = std::max(0.0f, m_combat.chargeValue - GetFrameAge() / 0.2f);
    // A strong request brings the scan forward, with neighbours and crowding brought up to date
    // before it. A weaker one stays for the timed scan below or for arrival in KeepPlace.
    if (m_threatRequest > 0.25f) {
        m_threatRequestDay = day;
        UpdateRegionNeighbours();
        UpdateCrowding();
        FindThreats();
        m_threatRequest = 0.0f;
    }
    if (day - m_threatScanDay > 0.1f) FindThreats();
    // The region must also have been visited since the last check. Checked on day 5.0 and visited
    // at 5.08, it runs again at 5.12; with the visit at 4.9 it does not.
    if (day - m_crowdingCheckDay > 0.1f && GetPathRegion() && m_crowdingCheckDay < GetPathRegion()->GetVisitTime())
        UpdateCrowding();
    if (day - m_group.swarmCheckDay > 0.1f) CheckSwarm();
    if (!GetContainer().IsValid() && day - m_moraleDay > 0.25f && IsCombatant() && !IsRoutingOrSurrendered())
        UpdateDailyChecks();
}

// Treats contained brigades, group heads and ordinary brigades apart. Only the last kind updates
// men; a head instead gathers its timers and flags from its followers.
void KVBrigade::ThinkUnits(float dt, bool paused) {
    const bool inContainer = GetContainer().IsValid();
    if (inContainer && !m_dummy) {
        m_centre = m_pos;
        m_height = m_radius = m_combat.hitFraction = 0.0f;
        NotePlaced();
        // Ten is also the cap used for group heads below, so a brigade in a container reads as
        // long out of any fight.
        m_combat.meleeTimer = m_combat.brigadeHitTimer = m_combat.otherHitTimer = 10.0f;
        SetFlags(GetFlags() & ~(kFlagUnitsEntering | kFlagInMelee | kFlagUnitsCharging));
        // The exit is kept while a command is pending, since the brigade may be on its way out.
        if (!GetPendingCommand()) m_orders.containerExit.reset();
        m_soundLevels.fill(0.0f);
        return;
    }
    if (m_dummy) {
        m_centre = m_pos;
        NotePlaced();
        m_combat.meleeTimer = std::min(m_combat.meleeTimer + dt, 10.0f);
        m_combat.brigadeHitTimer = std::min(m_combat.brigadeHitTimer + dt, 10.0f);
        m_combat.otherHitTimer = std::min(m_combat.otherHitTimer + dt, 10.0f);
        if (m_pathSegment) return;
        bool melee = false, charging = false;
        KVBrigade* follower = GetFollower(0);
        int walked = 0;
        while (follower && walked++ < kMaxGroupWalk) {
            // Fetched before the body, because detaching a follower changes the links the walk
            // goes by.
            KVBrigade* next = follower->GetFollower(0);
            if (follower->GetFactionIndex() != GetFactionIndex()) {
                // A follower that changed hands without leaving the group leaves it now.
                plat::DebugOutput(FormatString(
                    "Group member (%d, %d, %s) is not controlled by the same faction as leader (%d, %d).\n",
                    static_cast<int>(follower->GetID()), static_cast<int>(follower->GetFactionIndex()),
                    follower->m_brigadeType ? follower->m_brigadeType->GetTypeName().c_str() : "",
                    static_cast<int>(GetID()), static_cast<int>(GetFactionIndex())));
                // Finds where to go on before the links are cut: the next member in the row, else
                // the row behind. A follower that would lead to itself ends the walk.
                next = follower->GetGroupLinks().GetLink(GroupLinkNext, 0);
                if (!next) next = follower->GetRowHead(0)->GetGroupLinks().GetLink(GroupLinkBack, 0);
                if (next == follower) next = nullptr;
                float shift = 0.0f;
                follower->DetachFromGroup(shift, false, false);
                follower = next;
                continue;
            }
            // The smallest timer is the most recent event, so followers at 4, 0.02 and 10 give the
            // head 0.02, and the hit tests on the head answer for the whole group.
            m_combat.meleeTimer = std::min(m_combat.meleeTimer, follower->m_combat.meleeTimer);
            m_combat.brigadeHitTimer = std::min(m_combat.brigadeHitTimer, follower->m_combat.brigadeHitTimer);
            m_combat.otherHitTimer = std::min(m_combat.otherHitTimer, follower->m_combat.otherHitTimer);
            melee = melee || (follower->GetFlags() & kFlagInMelee);
            charging = charging || (follower->GetFlags() & kFlagUnitsCharging);
            follower = next;
        }
        // Both flags are set or cleared afresh from this walk, so none lingers after the last
        // follower leaves the fight.
        SetFlags(melee ? GetFlags() | kFlagInMelee : GetFlags() & ~kFlagInMelee);
        SetFlags(charging ? GetFlags() | kFlagUnitsCharging : GetFlags() & ~kFlagUnitsCharging);
        return;
    }
    if (!paused) UpdateUnits();
}

void KVBrigade::ThinkAlerts() {
    KVWorldContext* world = GetWorld();
    KVWorldEvents* events = world ? world->Messages().GetWorldEvents() : nullptr;
    if (!events) return;
    // The world is used unchecked from here on, since events can only be non-null when there is
    // one.
    const bool own = GetFactionIndex() == world->Factions().GetPlayerFactionIndex();
    const bool contained = GetContainer().IsValid();
    // The two alerts exclude each other by faction. An enemy group head may be sighted, but the
    // player's own head reports no attack, as its members do so themselves.
    if (!IsHidden() && !own && !contained && IsCombatant() && !IsRoutingOrSurrendered())
        events->EnemySighted(*this);
    else if (!m_dummy && own && !contained && (IsInCombat(0.1f) || WasHitWithin(0.1f)) && !IsRoutingOrSurrendered())
        events->UnitAttacked(*this);
}

void KVBrigade::ThinkMarkers() {
    // The markers over it on the map follow what it is and holds now (a fighter made a slave, a
    // general gone), but only while the player can see them.
    KVWorldContext* world = GetWorld();
    const KVWorldEvents* events = world ? world->Messages().GetWorldEvents() : nullptr;
    // Being discovered is not enough: the game scene must exist and the brigade be drawn in one of
    // the two ways asked about, which spares the recount for those off screen.
    if (events && events->HasGameScene() && IsDiscovered() && (IsDrawn(1) || IsDrawn(2))) CountContents();
}
