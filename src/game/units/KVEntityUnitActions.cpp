/*
 * Records what a unit should do next and queues its impact sounds. A plain request ends in
 * nextAction and a paired one in pendingSync; neither switches currentAction, which the animation
 * update does when it steps. Actions are looked up in the unit's current mode, so the same request
 * can give a different result after a mode change. A missing plain action throws, while a missing
 * paired action is a quiet refusal.
 */
#include <cmath>

#include "game/brigades/KVBrigade.h"
#include "game/units/KVEntityUnit.h"
#include "game/units/KVUnitAction.h"
#include "game/world/KVWorldContext.h"
#include "platform/CrtRand.h"
#include "rv3/core/RV3Base.h"
#include "rv3/core/RV3Exception.h"
#include "rv3/core/RV3StringUtils.h"

// An unforced request without a variant keeps a next action that already has this type, so
// repeated calls do not pick again. With force, or with a variant named, the lookup runs even for
// the same type. The result is 1 on success; there is no failure value, because a failed lookup
// throws and leaves nextAction as it was.
int32_t KVEntityUnit::SetNextAction(int32_t type, const std::string& variant, bool force) {
    if (nextAction && !force && variant.empty() && nextAction->type == type) return 1;
    const KVUnitMode* current = GetCurrentMode();
    KVUnitAction*     action = variant.empty() ? PickAction(current, type) : FindAction(current, type, variant, -1, "");
    if (action) {
        nextAction = action;
        NoteSyncState();
        return 1;
    }
    const KVBrigade* owner = brigade.Get();
    RV3_THROW(RV3Exception,
              FormatString("New unit action does not exist.\nMode: %d, Action: %s, Unit Type: %s\nCur Action: %s, "
                           "Stance: %s, Brigade Stance: %s, Move: %d",
                           static_cast<int>(mode), KVUnitAction::ActionTypeToString(type),
                           GetUnitType() ? GetUnitType()->GetName().c_str() : "",
                           currentAction ? KVUnitAction::ActionTypeToString(currentAction->type) : "none",
                           stance.combatStance ? "C" : "NC", owner && owner->HasCombatStance() ? "C" : "NC",
                           static_cast<int>(moveBehaviour)),
              "KVEntityUnit");
}

// On entry time holds a lead the caller wants, and on success it holds the full delay stored in
// the record. A false return means that a request is already pending, that the action is missing,
// or that the current state lies outside the current action. A pending request is never replaced
// here.
bool KVEntityUnit::StartSyncedAction(KVEntityUnit* partner, int32_t type, const std::string& variant, int32_t nextType,
                                     const std::string& nextVariant, const RV3Vector& place, const RV3Vector& facing,
                                     float& time) {
    const KVUnitAction* action = FindAction(GetCurrentMode(), type, variant, nextType, nextVariant);
    if (pendingSync || !action) return false;
    float remaining = 0.0f;
    // A looping action can be left at any state, so it adds no wait.
    if (currentAction && !currentAction->looping) {
        // The 64-bit casts let a state before the first give a negative share instead of wrapping.
        // With states 10 to 19, state 15 and duration 8, done is 5 / 10 = 0.5, and the wait is 8 *
        // 0.5 * 1.25 / 10 = 0.5.
        const float done = static_cast<float>(static_cast<int64_t>(animation.state) - currentAction->firstState) /
                           static_cast<float>(static_cast<int64_t>(currentAction->lastState) - currentAction->firstState + 1);
        if (done < 0.0f || done > 1.0f) return false;
        remaining = currentAction->duration * (1.0f - done) * 1.25f / 10.0f;
    }
    // A distance of 15 gives 0.5; with 0.5 of remaining animation and a time of 0.2 the total is
    // 1.2, inside the limit of 2.
    const float total = position.Distance(place) / 30.0f + remaining + time;
    // Both refusals come before the record is made, so that a refused request leaves the unit
    // and the caller's time as they were.
    if (total > 2.0f) RV3_THROW(RV3Exception, "Error action sync time too long.", "KVEntityUnit");
    // The squared length is tested, so facing must be a unit vector to within about one percent.
    const float squared = facing.x * facing.x + facing.y * facing.y;
    if (squared < 0.98f || squared > 1.02f) RV3_THROW(RV3Exception, "Error action sync dir invalid.", "KVEntityUnit");

    auto record = std::make_unique<PendingSync>();
    if (partner) record->partner = partner->TrackSelf();
    record->actionType = type;
    record->variant = variant;
    record->nextActionType = nextType;
    record->nextVariant = nextVariant;
    record->position = place;
    record->direction = facing;
    record->delay = total;
    pendingSync = std::move(record);
    time = total;
    return true;
}

void KVEntityUnit::SetMoveBehaviour(int32_t kind) {
    // Leaving early keeps the start time and the recent moves and facings when the behaviour does
    // not change.
    if (kind == moveBehaviour) return;
    if (mode == KVUnitMode::Routing && (kind == 2 || kind == 3))
        RV3_THROW(RV3Exception, "Cannot switch to combat move behaviour when in routing mode.", "KVEntityUnit");
    moveBehaviour = kind;
    moveBehaviourTime = RealClock();
    ClearRecentMoves();
    ClearRecentFacings();
}

void KVEntityUnit::PlayImpactSounds(float delay) {
    const KVUnitMode*       current = GetCurrentMode();
    const KVUnitSoundNames* sounds = KVUnitSoundNames::Installed();
    if (!current) return;
    // The condition bits are taken once, so triggers and groups in this call are tested against
    // the same unit state.
    const uint32_t conditions = KVUnitAction::ConditionBits(*this);
    for (const auto& trigger : current->impactSoundTriggers) {
        if (!KVUnitAction::TriggerPasses(trigger->probability, trigger->flags, trigger->notFlags, conditions)) continue;
        if (!sounds) continue;
        for (KVSoundGroup* group : trigger->soundGroups) {
            if (!group) continue;
            float    probability = 1.0f;
            uint16_t flags = 0, notFlags = 0;
            sounds->GetGroupTests(*group, probability, flags, notFlags);
            // A group's chance must exceed the draw, where a trigger's need only reach it.
            if (probability < 1.0f && !(probability > static_cast<float>(plat::crt::rand() % 1000) / 1000.0f)) continue;
            // The group's chance was settled by the draw above, so 1.0 is passed and this call is
            // left to test the flags.
            if (!KVUnitAction::TriggerPasses(1.0f, flags, notFlags, conditions)) continue;
            // Only the trigger's own time loses its fraction: clock 1000, trigger time 12.7 and
            // delay 5 give 1017.
            const double at = sounds->GetSoundTimeMs() + std::trunc(trigger->time) + delay;
            sounds->QueueObjectSoundEvent(*this, trigger->soundEvent, at, group);
        }
    }
}

bool KVEntityUnit::HasAnimation(int32_t type) const {
    const KVUnitMode* current = GetCurrentMode();
    // The range test must come before the indexing, since type is signed and may be -1.
    return current && type >= 0 && type < KVUnitAction::kActionTypeCount &&
           !current->actions[static_cast<size_t>(type)].empty();
}

int32_t KVEntityUnit::SetDyingAction() {
    // The draw is made only when there is a choice.
    const bool dead = !HasAnimation(KVUnitAction::Dying) || plat::crt::rand() % 100 <= 75;
    // The draw gives 0 to 99 and the values 0 to 75 choose Dead, so a unit that has a Dying action
    // still goes straight to Dead 76 times in 100.
    return SetNextAction(dead ? KVUnitAction::Dead : KVUnitAction::Dying, "", false);
}
