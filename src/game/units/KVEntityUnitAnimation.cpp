/*
 * Moves a unit's skeleton animation forward each frame and switches between actions at state
 * boundaries. UpdateAnimation first settles the partner, then adds time to animation.elapsed, and
 * then takes as many state steps as that time covers. Each step moves nextState into state and
 * chooses a new nextState, either within the action, from the action that follows, or from a
 * pending paired action. currentAction, nextAction and previousAction carry the switch between
 * these methods, and a set previousAction marks a crossing still under way. Steps also fire
 * sounds, waves and blood decals.
 */
#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

#include "game/brigades/KVBrigade.h"
#include "game/units/KVEntityUnit.h"
#include "game/units/KVUnitAction.h"
#include "game/world/KVEntityWaveParticles.h"
#include "game/world/KVSessionConstants.h"
#include "game/world/KVTuning.h"
#include "game/world/KVWorldContext.h"
#include "game/world/KVWorldClock.h"
#include "game/world/KVWorldGround.h"
#include "game/world/KVWorldLists.h"
#include "game/world/KVWorldPatch.h"
#include "platform/CrtRand.h"
#include "rv3/3d/RV3Camera.h"
#include "rv3/3d/mesh/RV3EntitySkeleton.h"
#include "rv3/3d/mesh/RV3EntitySkeletonType.h"
#include "rv3/app/RV3App.h"
#include "rv3/core/RV3Base.h"
#include "rv3/core/RV3Exception.h"
#include "rv3/core/RV3Profiler.h"
#include "rv3/core/RV3StringUtils.h"

namespace {

KVUnitActionDebugFilter g_actionDebugFilter;

bool AnimIsHidden(const KVWorldObject& object) { return (object.GetFlags() & KVEntityUnit::kFlagHidden) != 0; }

// The current action is not the one the sync record asks for.
bool AnimDiffersFromSync(const KVUnitAction& action, const KVEntityUnit::PendingSync& sync) {
    // Variants are not compared. A unit already playing the requested pair of types counts as
    // matching, so the request neither rushes it nor starts.
    return action.type != sync.actionType || action.nextType != sync.nextActionType;
}

bool AnimScriptCounting(const KVEntityUnit& unit) {
    // True without a script as well as during one. It turns false once a script's time has run
    // out, and that holds back reselection and pending paired actions until the script is
    // released.
    return !unit.scriptedAction || unit.scriptedAction->remaining > 0.0f;
}

}  // namespace

KVUnitActionDebugFilter& KVUnitActionDebugFilter::Get() { return g_actionDebugFilter; }

bool KVUnitActionDebugFilter::Passes(const KVEntityUnit& unit) const {
    const KVBrigade* owner = unit.brigade.Get();
    // An id of -1 matches everything. With a brigade id set, a unit without a brigade fails.
    return (unitId == -1 || static_cast<uint32_t>(unitId) == unit.GetID()) &&
           (brigadeId == -1 || (owner && static_cast<uint32_t>(brigadeId) == owner->GetID()));
}

float KVEntityUnit::GetStepDuration(uint32_t state) const {
    const auto* type = skeleton ? static_cast<const RV3EntitySkeletonType*>(skeleton->GetType()) : nullptr;
    if (!type) return 0.0f;
    const auto& states = type->GetStates();
    // Stored durations are in tenths: 2 becomes 0.2. A state past the end of the list gets 0.05
    // instead of failing, and a unit without a skeleton type gets 0.
    return (state < states.size() ? states[state]->duration : 0.5f) / 10.0f;
}

// Both the type left and the type entered are stamped, so a type's entry holds the last moment it
// began or ended. actionStartTime survives a change to another action of the same type. Negative
// types are skipped because the type is used as an index.
void KVEntityUnit::StampActionStart(const KVUnitAction* previous, const KVUnitAction& started) {
    const double now = RealClock();
    if (previous && previous->type >= 0) actionTypeStartTimes[static_cast<size_t>(previous->type)] = now;
    if (started.type >= 0) actionTypeStartTimes[static_cast<size_t>(started.type)] = now;
    if (!previous || previous->type != started.type) actionStartTime = now;
}

// stateOffset counts from the first state of currentAction, which must be set.
void KVEntityUnit::RunStateTriggers(uint32_t stateOffset) {
    for (const KVUnitActionParticleTrigger* trigger : currentAction->ParticleTriggersAt(*this, stateOffset)) {
        const int32_t count = KVUnitAction::ParticleCount(*trigger);
        using Kind = KVUnitActionParticleTrigger::Kind;
        if (trigger->kind == Kind::Blood) {
            LayBloodDecal(trigger->offset);
            continue;
        }
        if (trigger->kind != Kind::WaveRipple && trigger->kind != Kind::WaveWake) continue;
        const size_t which = trigger->kind == Kind::WaveRipple ? KVSession::kParticlesIdleWaves
                             : IsWaterUnit()                  ? KVSession::kParticlesShipMovementWaves
                                                              : KVSession::kParticlesMovementWaves;
        // An empty slot or a particle type of another class gives null here, and the trigger is
        // skipped.
        auto* waves = dynamic_cast<KVEntityWaveParticlesType*>(KVTuning::Of(GetWorld()).particleTypes[which]);
        if (!waves) continue;
        // Waves take y before x, and the direction below is swapped in the same way. Ripples get
        // no direction, while wakes follow the unit's facing.
        const float point[2] = {position.y + trigger->offset[1], position.x + trigger->offset[0]};
        const float atRest[3] = {0.0f, 0.0f, 0.0f};
        const float along[3] = {direction.y, 0.01f, direction.x};
        for (int32_t i = 0; i < count; ++i) waves->AddWave(point, trigger->kind == Kind::WaveRipple ? atRest : along);
    }
}

void KVEntityUnit::LayBloodDecal(const std::array<float, 3>& offset) {
    KVWorldContext* world = GetWorld();
    if (!world) return;
    auto decal = std::make_unique<KVBloodDecal>();
    decal->createdDay = world->Clock().GetGameDay();
    // The offset is added along the world axes and is not turned with the unit; only the square
    // itself is aligned to the facing.
    const RV3Vector centre(position.x + offset[0], position.y + offset[1]);
    const RV3Vector side(-direction.y, direction.x);
    const float     m = kBloodDecalHalfSide;
    // Corners in the order of the ground decals' quads: (-m, +m), (+m, +m), (-m, -m), (+m, -m) as
    // (across, along) the facing; the texture spans the square once.
    const float across[4] = {-m, m, -m, m};
    const float along[4] = {m, m, -m, -m};
    for (size_t i = 0; i < 4; ++i) {
        // With facing (1, 0), side is (0, 1), so the first corner lies at (+m, -m) from the centre
        // and has texture point (0, 0).
        decal->corners[i] = RV3Vector(centre.x + across[i] * side.x + along[i] * direction.x,
                                      centre.y + across[i] * side.y + along[i] * direction.y);
        decal->uvs[i] = RV3Vector(across[i] > 0.0f ? 1.0f : 0.0f, along[i] > 0.0f ? 0.0f : 1.0f);
    }
    // The corners are copied first because decal is empty once it has been moved into the world's
    // list.
    const std::array<RV3Vector, 4> corners = decal->corners;
    const auto                     added = world->Lists().AddBloodDecal(std::move(decal));
    std::vector<KVWorldPatch*>     listed;
    for (const RV3Vector& corner : corners) {
        uint32_t column = 0, row = 0;
        int32_t  cell = 0;
        world->Ground().GetPatchCell(corner.x, corner.y, column, row, cell, KVWorldPatch::kUnitCellsPerSide);
        KVWorldPatch* patch = world->Ground().GetWorldPatch(column, row);
        // Several corners often fall in one patch. The listed check enters the decal once per
        // patch, and a corner without a patch is passed over.
        if (!patch || std::find(listed.begin(), listed.end(), patch) != listed.end()) continue;
        listed.push_back(patch);
        patch->bloodDecals.push_back(added);
    }
}

void KVEntityUnit::UpdateAnimation() {
    RV3ProfileScope section("unitanimation", __LINE__);
    const float dt = GetFrameAge();
    // Without elapsed time nothing runs, not even the mesh updates at the end.
    if (dt <= 0.0f) return;
    KVUnitMode* const current = GetCurrentMode();
    RV3App* const     app = GetApp();

    if (current && currentAction && nextAction) {
        // The partner is settled before time is added, because AdvanceStateTime paces the unit
        // against it. The script countdown also comes first, so a script that ends in this frame
        // already affects the steps below.
        KeepSyncPartner(app ? app->GetFrameCount() : 0);
        if (scriptedAction) scriptedAction->remaining = std::max(0.0f, scriptedAction->remaining - dt);
        const bool rushed = AdvanceStateTime(dt);
        // The crossing is over once the state shown belongs to the current action.
        if (previousAction && animation.state >= currentAction->firstState && animation.state <= currentAction->lastState)
            previousAction = nullptr;
        RunStateSteps(current, rushed);
        // The blend is the share of the step already covered: 0.05 of 0.2 gives 0.25. It is set
        // after the steps so that it matches the state they leave behind.
        animation.blend = animation.duration > 0.0f ? std::min(1.0f, animation.elapsed / animation.duration) : 0.0f;
    }

    NoteSyncState();
    const float ms = KVTuning::Of(GetWorld()).msecInDay * dt;
    if (skeleton) skeleton->Think(ms);
    if (appearance.lodMesh) appearance.lodMesh->Think(ms);
    if (appearance.farMesh) appearance.farMesh->Think(ms);
}

void KVEntityUnit::KeepSyncPartner(int32_t frame) {
    if (KVEntityUnit* partner = syncPartner.Get()) {
        // The partner's next state is tested, so a partner just entering the action already counts
        // as in step.
        const bool inStep = partner->animation.nextState >= currentAction->firstState &&
                            partner->animation.nextState <= currentAction->lastState;
        // A partner is kept only while it plays the same action, has thought in this frame, is
        // visible and is not crossing between actions. Differing next actions are tolerated for an
        // action that does not loop, as long as the partner is still inside it.
        const bool keep = !pendingSync && partner->currentAction == currentAction &&
                          partner->lastThinkFrame == frame && !AnimIsHidden(*partner) && !partner->previousAction &&
                          (partner->nextAction == nextAction || (!currentAction->looping && inStep));
        if (!keep) syncPartner.Reset();
    }
    if (!syncPartner.Get() && currentAction->performers.size() > 1)
        syncPartner = currentAction->FindSyncPartner(*this);
}

// Exactly one rule applies: rushing into a pending paired action, keeping pace with the partner,
// hurrying out of idling, holding a one-state action, or the plain step at the animation speed.
bool KVEntityUnit::AdvanceStateTime(float dt) {
    if (AnimScriptCounting(*this) && pendingSync && AnimDiffersFromSync(*currentAction, *pendingSync)) {
        const float remaining = animation.duration - animation.elapsed;
        // With duration 0.3, elapsed 0.1 and delay 0.15, the remaining 0.2 is too long, so elapsed
        // jumps to the end of the step. RunStateSteps then steps in this same frame, and the true
        // result lets the paired action start at once.
        if (pendingSync->delay < remaining) {
            animation.elapsed += std::max(remaining, dt);
            return true;
        }
    }
    if (KVEntityUnit* const partner = syncPartner.Get(); !previousAction && partner) {
        // State plus blend gives one comparable position: state 12 at blend 0.5 is 12.5. In an
        // action that does not loop, a unit ahead of its partner adds no time and waits.
        const bool behind = static_cast<float>(partner->animation.state) + partner->animation.blend <
                            static_cast<float>(animation.state) + animation.blend;
        if (currentAction->looping || !behind) {
            // The gap is the time needed to reach the partner going forward. From state 12 at 0.05
            // to state 14 at 0.02, with steps of 0.1, it is -0.03 + 0.1 + 0.1 = 0.17. In a loop
            // the walk wraps, so a partner one state back counts as almost a lap ahead.
            float    gap = partner->animation.elapsed - animation.elapsed;
            uint32_t state = animation.state;
            // At most one lap of the action's states.
            for (uint32_t steps = 0; state != partner->animation.state && steps <= currentAction->lastState; ++steps) {
                gap += GetStepDuration(state);
                state = state >= currentAction->lastState ? currentAction->firstState : state + 1;
            }
            // Catching up runs at no more than double speed and never passes the partner's
            // position. A negative gap adds nothing, which lets the partner come level.
            if (gap > 0.0f) animation.elapsed += std::min(animation.speed * 2.0f * dt, gap);
        }
        return false;
    }
    // An action with its own follow-up is not hurried, even when it is idle.
    if (nextAction != currentAction && currentAction->nextType == -1 && KVUnitAction::IsIdleAction(currentAction->type) &&
        !KVUnitAction::IsIdleAction(nextAction->type)) {
        animation.elapsed += animation.speed * dt * 3.0f;
        return false;
    }
    if (currentAction->firstState == currentAction->lastState && nextAction == currentAction &&
        animation.state == currentAction->firstState) {
        // Zero elapsed time keeps the step loop from running, so the single state is held until
        // nextAction changes.
        animation.elapsed = 0.0f;
        return false;
    }
    animation.elapsed += animation.speed * dt;
    return false;
}

// One long frame can take several steps: 0.25 elapsed over steps of 0.1 takes two and leaves 0.05.
// The order inside a step matters, because StepWithinAction may set previousAction, which decides
// the duration, and StartPendingSync may then replace both the action and the duration.
void KVEntityUnit::RunStateSteps(KVUnitMode* current, bool rushed) {
    RV3App* const                  app = GetApp();
    const KVUnitActionDebugFilter& filter = KVUnitActionDebugFilter::Get();
    const bool debugOn = app && app->GetDebug() != 0 && filter.actionType != -1 && filter.Passes(*this);
    while (animation.elapsed > 0.0f && animation.elapsed >= animation.duration) {
        if (debugOn && currentAction->type == filter.actionType && animation.nextState == currentAction->lastState) {
            // The filtered action lingers before its last state until more than 0.3 has built up,
            // and the surplus is then dropped.
            if (animation.elapsed <= 0.3f) break;
            animation.elapsed = 0.0f;
        } else {
            // A step without duration uses up all the time, so the loop cannot spin on it.
            animation.elapsed = animation.duration > 0.0f ? animation.elapsed - animation.duration : 0.0f;
        }
        animation.state = animation.nextState;
        previousAction = nullptr;
        bool reachedEnd = StepWithinAction(current);
        CheckMorphStates();
        // Right after a change of action the step lasts only 0.01, so the old pose passes almost
        // at once into the new action's first state.
        animation.duration = previousAction && previousAction->type != -1 ? 0.01f : GetStepDuration(animation.state);
        if (StartPendingSync(current, rushed)) reachedEnd = true;

        // After a change currentAction is already the new action, so its sounds are the ones
        // fired. A set debug filter silences units that do not match.
        if (reachedEnd && !currentAction->soundTriggers.empty() && filter.Passes(*this)) {
            const RV3Camera* camera = app ? app->GetGameCamera() : nullptr;
            if (camera) {
                const RV3Vector3D at = GetPosition3D(0, 0);
                const auto&       eye = camera->GetPosition();
                const float dx = at.x - eye.x, dy = at.y - eye.y, dz = at.z - eye.z;
                // The limit is a distance of 15, compared as a square. Offsets of 9, 12 and 0 give
                // exactly 225 and stay silent.
                if (dx * dx + dy * dy + dz * dz < 225.0f)
                    currentAction->FireSoundTriggers(*this, app->GetFrameTimer().GetCurrentSeconds() * 1000.0);
            }
        }
        // After a change the state may still belong to the old action. The test keeps the unsigned
        // offset from wrapping when that state lies before the new action's first.
        if (!currentAction->particleTriggers.empty() && stateEffectsOn && animation.state >= currentAction->firstState)
            RunStateTriggers(animation.state - currentAction->firstState);
    }
}

// Chooses nextState, or hands over to EnterFollowingAction when the action is finished or may be
// cut short. The result is true at the end of a repeat and on every change of action.
bool KVEntityUnit::StepWithinAction(KVUnitMode* current) {
    KVUnitAction* const action = currentAction;
    const bool scriptDone = scriptedAction && scriptedAction->remaining <= 0.0f;
    bool reachedEnd = false;
    bool change = false;
    if (AnimScriptCounting(*this) && action->nextType == -1 && nextAction == action) {
        if (animation.state <= action->firstState) {
            // Without force this returns at once, because the next action already has this type.
            // With force another action of the type may be picked; this run still plays on, and
            // the change comes at its last state.
            SetNextAction(nextAction->type, "", KVUnitAction::IsReselectType(nextAction->type));
        } else if (animation.state >= action->lastState) {
            reachedEnd = true;
        }
        animation.nextState = animation.state >= action->lastState ? action->firstState : animation.state + 1;
    } else if (scriptDone && scriptedAction->action == action) {
        animation.nextState = animation.state + 1;
        // A finished script is released only as its own action nears the last state, so that
        // action is played through.
        if (animation.nextState >= action->lastState) scriptedAction.reset();
    } else if (action->looping && action->nextType == -1 && (scriptedAction || nextAction->type != action->type)) {
        // A loop without a fixed follow-up is left from whatever state it is in, once another type
        // is wanted or a script is present.
        change = true;
    } else if (animation.state != action->lastState) {
        animation.nextState = animation.state > action->lastState ? action->firstState : animation.state + 1;
    } else {
        change = true;
    }
    if (!change) return reachedEnd;
    EnterFollowingAction(current, action, scriptDone);
    return true;
}

void KVEntityUnit::EnterFollowingAction(KVUnitMode* current, KVUnitAction* action, bool scriptDone) {
    // An action's own follow-up takes precedence over this target. A transition is sought only
    // without one, and taking it leaves nextAction unchanged.
    KVUnitAction* const target = scriptDone ? scriptedAction->action : nextAction;
    KVUnitAction* const transition = action->nextType == -1 ? FindTransition(current, action, target) : nullptr;
    previousAction = action;
    if (action->nextType != -1) {
        KVUnitAction* const following = FindAction(current, action->nextType, action->nextVariant, -1, "");
        if (!following)
            RV3_THROW(RV3Exception,
                      FormatString("Unit transition target action does not exist. %s, Mode: %s, Action: %s "
                                   "(%s), Next Action: %s (%s)",
                                   GetUnitType()->GetName().c_str(), KVUnitMode::NameOf(mode),
                                   KVUnitAction::ActionTypeToString(action->type), action->variant.c_str(),
                                   KVUnitAction::ActionTypeToString(action->nextType), action->nextVariant.c_str()),
                      "KVEntityUnit");
        // Both pointers are set, so the follow-up repeats until something else is requested.
        nextAction = currentAction = following;
    } else {
        currentAction = transition ? transition : target;
    }
    // An action that follows itself is not reported as left.
    if (currentAction != action) action->NoteLeft(GetID());
    StampActionStart(previousAction, *currentAction);
    currentAction->AddPerformer(*this);
    const uint32_t first = currentAction->firstState;
    // A run whose last state lies before its first (a definition with no states) counts as one state.
    const uint32_t span = currentAction->lastState >= first ? currentAction->lastState - first + 1 : 1;
    // A loop of a new type starts at a random state, so units entering it together do not move in
    // lockstep. With states 20 to 27 and a draw of 13, 13 % 8 = 5 gives state 25. A change within
    // the same type starts at the first state.
    if (currentAction->looping && currentAction->nextType == -1 && currentAction->type != previousAction->type)
        animation.nextState = first + static_cast<uint32_t>(plat::crt::rand()) % span;
    else
        animation.nextState = first;
}

// Both states must index the skeleton's list. Without a skeleton type the count is 0, so any step
// throws.
void KVEntityUnit::CheckMorphStates() const {
    const auto* skeletonType = skeleton ? static_cast<const RV3EntitySkeletonType*>(skeleton->GetType()) : nullptr;
    const auto  count = skeletonType ? static_cast<uint32_t>(skeletonType->GetStates().size()) : 0u;
    if (animation.state < count && animation.nextState < count) return;
    RV3_THROW(RV3Exception,
              FormatString("Error setting morph states. States exceed max. (%s, %s, Mode: %d, Cur: %d, "
                           "Next: %d, Num: %d\nAction: %s, Next: %s, Last: %s)",
                           GetUnitType()->GetName().c_str(), skeletonType ? skeletonType->GetTypeName().c_str() : "",
                           static_cast<int>(mode), static_cast<int>(animation.state),
                           static_cast<int>(animation.nextState), static_cast<int>(count),
                           KVUnitAction::GetDescription(currentAction).c_str(),
                           KVUnitAction::GetDescription(nextAction).c_str(),
                           KVUnitAction::GetDescription(previousAction).c_str()),
              "KVEntityUnit");
}

// A pending paired action whose place and time have come takes over from the action just stepped.
bool KVEntityUnit::StartPendingSync(KVUnitMode* current, bool rushed) {
    // Unless rushed, the request waits for a state whose step is longer than its delay by over
    // 0.1: a delay of 0.15 starts on a step of 0.3 but not on one of 0.2.
    if (!AnimScriptCounting(*this) || !pendingSync || !AnimDiffersFromSync(*currentAction, *pendingSync) ||
        !(rushed || pendingSync->delay + 0.1f < GetStepDuration(animation.state)))
        return false;
    previousAction = currentAction;
    // The unit must leave the old action's performers before currentAction is overwritten, since
    // that pointer is how the list is reached.
    currentAction->RemovePerformer(GetID());
    KVUnitAction* const synced = FindAction(current, pendingSync->actionType, pendingSync->variant,
                                            pendingSync->nextActionType, pendingSync->nextVariant);
    if (!synced)
        RV3_THROW(RV3Exception,
                  FormatString("Sync action does not exist for unit type (%s) in mode (%s): %s - %s, %s - %s ",
                               GetUnitType()->GetName().c_str(), KVUnitMode::NameOf(mode),
                               KVUnitAction::ActionTypeToString(pendingSync->actionType), pendingSync->variant.c_str(),
                               KVUnitAction::ActionTypeToString(pendingSync->nextActionType),
                               pendingSync->nextVariant.c_str()),
                  "KVEntityUnit");
    nextAction = currentAction = synced;
    synced->AddPerformer(*this);
    StampActionStart(previousAction, *synced);
    animation.nextState = synced->firstState;
    // The move into the first paired state takes the whole delay, replacing the duration set by
    // the step loop. The request is not cleared here, and StartSyncedAction refuses another while
    // it is set.
    animation.duration = pendingSync->delay;
    return true;
}
