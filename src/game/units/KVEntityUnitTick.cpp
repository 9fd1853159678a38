// The unit's think: one branch by its state (override, out of the world, riding, dead, alive), then
// what every unit keeps up each frame.

#include <algorithm>
#include <cmath>

#include "game/brigades/KVBrigade.h"
#include "game/commands/KVEntityCommand.h"
#include "game/nav/KVNavigationHost.h"
#include "game/nav/KVPathRegion.h"
#include "game/units/KVEntityUnit.h"
#include "game/units/KVUnitAction.h"
#include "game/units/KVUnitStates.h"
#include "game/world/KVPlayEventWatcher.h"
#include "game/world/KVSelectionRefresh.h"
#include "game/world/KVSessionConstants.h"
#include "game/world/KVTuning.h"
#include "game/world/KVWorldContext.h"
#include "game/world/KVWorldClock.h"
#include "game/world/KVWorldFactions.h"
#include "game/world/KVWorldMessages.h"
#include "game/world/KVWorldRules.h"
#include "game/world/KVWorldEvents.h"
#include "game/world/KVWorldPatch.h"
#include "rv3/app/RV3App.h"
#include "rv3/core/RV3Exception.h"
#include "rv3/core/RV3Language.h"
#include "rv3/core/RV3StringUtils.h"
#include "rv3/sound/RV3SoundManager.h"
#include "rv3/types/RV3MacroString.h"

namespace {

using A = KVUnitAction;
using kvunitstate::IsDyingOrDead;
using kvunitstate::kKilledOutright;
using kvunitstate::RoutsOrSurrenders;

// Full health for a unit whose brigade or brigade type is absent.
constexpr float    kHitPointsWithoutBrigade = 50.0f;
constexpr uint32_t kRefreshThreat = 1u << 8;
// In game days, as it is compared with differences of GameDay().
constexpr float    kChargeTagInterval = 0.25f;
constexpr float    kTerrainTypeSpacing = 0.36f;
// Compared with squared distances, so the listener counts as near within 10 units.
constexpr float    kListenerRangeSquared = 100.0f;
constexpr int32_t  kSoundMerchantIdle = 36, kSoundTriremeIdle = 32, kSoundTriremeRowing = 34;

float TickDot(const RV3Vector& a, const RV3Vector& b) { return a.x * b.x + a.y * b.y; }

bool IsWalkOrRun(int32_t t) {
    return t == A::Walk || t == A::WalkCombat || t == A::WalkDefend || t == A::Run || t == A::RunCombat ||
           t == A::RunAttackMelee;
}

// Never overshoots for a non-negative step: 0.2 towards 0 with a step of 0.5 ends at 0.
float MoveTowards(float value, float target, float step) {
    if (value < target) return std::min(target, value + step);
    return std::max(target, value - step);
}

}  // namespace

// A hit sets these ages back to 0 and they grow from there up to their caps. The readers only look
// for recent contact, under 0.05 for fatigue and 0.1 for recoil, so the caps lose nothing.
void KVEntityUnit::Contact::Age(float dt) {
    hitAgeFromBrigades = std::clamp(hitAgeFromBrigades + dt, 0.0f, 3.0f);
    hitAgeFromOthers = std::clamp(hitAgeFromOthers + dt, 0.0f, 3.0f);
    timer = std::min(5.0f, timer + dt);
}

// An action type of -1 means that no override is set.
bool KVEntityUnit::IsActionOverridden() const {
    const KVUnitActionDebugFilter& filter = KVUnitActionDebugFilter::Get();
    return filter.actionType != -1 && filter.Passes(*this);
}

// The credit is stored on the struck brigade under the striker's name. Nothing is recorded if
// either brigade is missing.
void KVEntityUnit::AddDamageCredit(KVBrigade* struck, float amount) {
    KVBrigade* own = brigade.Get();
    if (struck && own) struck->AddDamageCredit(own, amount, GameDay());
}

// The tests run in order of precedence: low ground height wins over forest, and forest over the
// patch's terrain table. The kind indexes kGroundSoundEvents in PlayGroundSounds, so the two must
// stay in step.
int32_t KVEntityUnit::GetGroundSoundKind() const {
    if (height < 0.03f) return 5;
    if (height < 0.099f) return 4;
    if (pathRegion && (pathRegion->GetFlags() & KVPathRegion::kForest) != 0) return 3;
    if (!cellLink.patch || cellLink.patch->terrainTypes.empty()) return 1;
    const RV3Vector corner = cellLink.patch->GetCellOrigin(0, 1);
    const int32_t   n = static_cast<int32_t>(KVWorldPatch::kTerrainTypesPerSide);
    // An offset of 1.0 from the corner gives 1.0 / 0.36 = 2.77, so column 2. The clamp keeps a
    // unit on or just past the patch border inside the table.
    const int32_t   column = std::clamp(static_cast<int32_t>(std::floor((position.x - corner.x) / kTerrainTypeSpacing)), 0, n - 1);
    const int32_t   row = std::clamp(static_cast<int32_t>(std::floor((position.y - corner.y) / kTerrainTypeSpacing)), 0, n - 1);
    const size_t    index = static_cast<size_t>(row * n + column);
    // The table may hold fewer than n * n entries, so the index is checked against its real size.
    if (index >= cellLink.patch->terrainTypes.size()) return 1;
    switch (cellLink.patch->terrainTypes[index]) {
        case 5: return 2;
        case 0: case 1: case 3: return 0;
        default: return 1;
    }
}

// The order matters: the state branch may change health, UpdateHealth then compares against the
// value from before it, the action is chosen next, and linked units think only after that.
void KVEntityUnit::Think() {
    // A tick reads most of the unit: asking for all of it at once lets the misses of a large army,
    // which no longer fits the caches, overlap instead of coming one after another.
    const char* const bytes = reinterpret_cast<const char*>(this);
    for (size_t line = 0; line < sizeof(KVEntityUnit); line += 64) __builtin_prefetch(bytes + line);
    KVEntityUnitType* const  type = GetUnitType();
    KVBrigade* const         own = brigade.Get();
    const KVBrigadeType*     ownType = own ? own->GetBrigadeType() : nullptr;
    KVWorldContext* const    world = GetWorld();
    RV3App* const            app = GetApp();
    const float              dt = GetFrameAge();
    const KVUnitMode* const  current = GetCurrentMode();
    const float              maxHealth = ownType ? ownType->GetBuildValues().hitPoints : kHitPointsWithoutBrigade;
    if (app) lastThinkFrame = app->GetFrameCount();
    // Whatever the think changes, the partner searches of the units after it see.
    struct SyncNote {
        const KVEntityUnit& unit;
        // Runs on every way out of Think, including an exception thrown further down.
        ~SyncNote() { unit.NoteSyncState(); }
    } const syncNote{*this};
    NoteSyncState();

    const bool overridden = IsActionOverridden();
    KVEntityUnit* const parent = parentUnit.Get();
    // Taken before ThinkByState, so damage done there also counts as a change for the threat
    // panel.
    const float healthAtStart = health;
    ThinkByState(overridden, parent, dt);

    contact.Age(dt);
    if (!ownType || ownType->GetSubclass() != KVBrigadeType::Subclass::Sheep) UpdateHealth(own, maxHealth, healthAtStart, dt);
    KeepPendingSync(own, current, dt);

    // A rider takes its action from its parent inside ThinkByState, so it does not choose one of
    // its own.
    if (!overridden && !parent) ChooseAction();

    UpdateFade();
    // randomFactor shifts the moment of refresh from unit to unit. With a sample from day 10 and a
    // factor of 0.4, the light is taken anew after day 15.6.
    if (world && world->Clock().GetGameDay() + randomFactor - terrainLighting.sampleDay > 6.0f) RefreshTerrainLight(false);
    // Blending goes on each tick until BlendTerrainLight returns false.
    if (terrainLighting.blending) terrainLighting.blending = BlendTerrainLight(terrainLighting.previous, terrainLighting.current, false);

    // The parent has chosen its action by now, so a child reads this tick's choice. Effects and
    // place are handed over before the child's Think, which uses both.
    for (LinkedUnitEntry& entry : linkedUnits) {
        KVEntityUnit* child = entry.unit.Get();
        if (!child) continue;
        child->stateEffectsOn = stateEffectsOn;
        PlaceHingedUnit(entry, false);
        child->Think();
        child->StampTime();
    }

    UpdateAnimation();

    // A recoil ends once the last contact is 0.1 old; a unit without health keeps leaning.
    if (lean.recoilTarget != 0.0f && contact.timer >= 0.1f && health > 0.0f) lean.recoilTarget = 0.0f;
    // Leaning stands still while no game time passes. With dt = 0.1 the tilt moves by at most
    // 0.157 and the recoil by 0.314.
    if (world && world->Clock().GetFrameTime().gameMs > 0.0f) {
        const float tilt = MoveTowards(lean.tilt, lean.tiltTarget, 1.5707964f * dt);
        const float recoil = MoveTowards(lean.recoil, lean.recoilTarget, 3.1415927f * dt);
        // The position is flagged only on a real change, so an upright unit causes no extra
        // updates.
        if (tilt != lean.tilt || recoil != lean.recoil) positionChanged = true;
        lean.tilt = tilt;
        lean.recoil = recoil;
    }

    if (type && type->burnOnDestroy) UpdateBurning();

    PlayGroundSounds();
    // Vessels carried in a container stay silent. The others play one of three sounds: unable to
    // fight, fighting but at rest, or fighting and under way.
    if (IsWaterUnit() && !(own && own->GetContainer().IsValid())) {
        const KVUnitSoundNames* sounds = KVUnitSoundNames::Installed();
        if (sounds && (stateEffectsOn || IsNearListener())) {
            const int32_t sound = !CanFight() ? kSoundMerchantIdle
                                  : GetCurrentSpeed() <= 0.0f ? kSoundTriremeIdle
                                                              : kSoundTriremeRowing;
            sounds->PlayObjectSound(sound, *this, 1.0f);
        }
    }
}

// The tick's one branch by the unit's state: the debug override, out of the world, riding on a
// parent, lying dead and decaying, or alive. The tick's parts run for every unit every frame: they
// are inlined into it, as they were when they were one function.
[[gnu::always_inline]] inline void KVEntityUnit::ThinkByState(bool overridden, KVEntityUnit* parent, float dt) {
    KVBrigade* const               own = brigade.Get();
    RV3App* const                  app = GetApp();
    const KVUnitActionDebugFilter& filter = KVUnitActionDebugFilter::Get();
    // The override needs debug mode and a matching action in the current mode; failing either, the
    // unit falls through to its ordinary state.
    KVUnitAction* const overrideAction =
        overridden && app && app->GetDebug() != 0
            ? FindAction(GetCurrentMode(), filter.actionType, filter.variant, filter.nextType, filter.nextVariant)
            : nullptr;
    if (overrideAction) {
        nextAction = overrideAction;
    } else if ((own && own->GetContainer().IsValid()) || (GetFlags() & kFlagHidden) != 0) {
        SetBlocked(false);
        // Out of the world a unit rests: with randomFactor 0.5 it recovers 0.6 a day, so a fatigue
        // of 0.3 is gone after half a day.
        fatigue = std::max(0.0f, fatigue - (0.5f + 0.2f * randomFactor) * dt);
        ClearCombatTarget();
        UpdateCell();
    } else if (parent) {
        const bool parentDown = parent->health < 0.0f || IsDyingOrDead(parent->currentAction) || IsDyingOrDead(parent->nextAction);
        if (parentDown) {
            // A rider dies at once only from idle or when already dying. Caught in another action
            // it is first sent to Idle and falls on a later tick.
            if (IsDyingOrDead(currentAction) || IsDyingOrDead(nextAction) ||
                (currentAction && A::IsIdleAction(currentAction->type)))
                SetDyingAction();
            else
                SetNextAction(A::Idle, "", false);
        } else {
            SetNextAction(parent->GetCurrentSpeed() > 0.05f ? A::Walk : A::Idle, "", false);
        }
    } else if (currentAction && currentAction->type == A::Dead) {
        KVWorldContext* const world = GetWorld();
        if ((GetFlags() & kFlagDecaying) == 0) {
            remains.deadTime += dt;
            const float untilDecay = world ? world->Rules().GetTuning().daysTillUnitDecay : 0.0f;
            // Decay starts once the body has lain long enough. Water units start at once, and so
            // does every unit without a world, as the wait is then 0.
            if (remains.deadTime >= untilDecay || IsWaterUnit()) SetFlags(GetFlags() | kFlagDecaying);
        }
        // Tested anew rather than as an else, so decay begins in the same tick that sets the flag.
        if ((GetFlags() & kFlagDecaying) != 0) {
            const float decayDays = world ? world->Rules().GetTuning().unitDecayDays : 0.0f;
            // With unitDecayDays of 2 and dt of 0.1, each tick adds 0.05 and the body is gone
            // after 20 ticks. A setting of 0 finishes it immediately and avoids the division.
            remains.decay = decayDays > 0.0f ? std::min(1.0f, remains.decay + dt / decayDays) : 1.0f;
            // The death is over once the body has sunk: the game's pass over its dying units then
            // deletes the unit.
            remains.deathProgress = remains.decay;
            positionChanged = true;
        }
    } else if (!(currentAction && (currentAction->type == A::Dying || currentAction->nextType == A::Dead))) {
        ThinkAlive(dt);
    }
}

// A unit loses health on a penalised region, heals while its brigade is quiet, and a wounded
// general draws on its soldiers. The threat panel follows any change of the whole tick, a man
// crushed by the press as well as one who heals.
[[gnu::always_inline]] inline void KVEntityUnit::UpdateHealth(KVBrigade* own, float maxHealth, float healthAtStart,
                                                              float dt) {
    KVEntityUnitType* const type = GetUnitType();
    // The first matching case wins: a region penalty prevents healing, and a wounded general in a
    // quiet brigade heals instead of drawing on its soldiers.
    if (own && own->GetRegionPenalty() != 0.0f) {
        health = std::max(kKilledOutright, health - 200.0f * dt);
    } else if (health < maxHealth && own && own->IsQuiet()) {
        const KVWorldContext* world = GetWorld();
        const float rate = world ? world->Rules().GetTuning().unitHealRate : 0.0f;
        health = std::min(maxHealth, health + rate * dt);
    } else if (health < 10.0f && type && type->general && own) {
        DrawHealthFromSoldiers(*own);
    }
    if (own && own->IsSelected() && own->GetThreat() == 1.0f && health != healthAtStart)
        RefreshSelection(*this, kRefreshThreat);
}

// A pending paired action is dropped once started, when the unit flees or its partner is gone;
// until then the unit waits on its place as the delay runs down.
[[gnu::always_inline]] inline void KVEntityUnit::KeepPendingSync(KVBrigade* own, const KVUnitMode* current, float dt) {
    if (!pendingSync) return;
    // The pair counts as started only when both the action and its successor match and no previous
    // action remains.
    const bool started = currentAction && currentAction->type == pendingSync->actionType &&
                         currentAction->nextType == pendingSync->nextActionType && !previousAction;
    // Units already in routing mode and cavalry keep their pending action even if the brigade
    // flees.
    const bool fleeing = own && RoutsOrSurrenders(*own) && mode != KVUnitMode::Routing &&
                         !(current && current->moveStyle == KVUnitMode::StyleCavalry);
    // An action that ends in Dead can be played without the partner, so losing it does not cancel
    // that one.
    const bool partnerGone = !pendingSync->partner.Get() && pendingSync->nextActionType != A::Dead;
    if (started || fleeing || partnerGone) {
        pendingSync.reset();
    } else {
        const KVNavigationHost* host = GetNavigation();
        // A blocked point leaves the unit where it is, but the delay still runs. Without a
        // navigation host the place is taken unchecked.
        if (!host || !host->IsPointBlocked(pendingSync->position, pathRegion, GetMoverFlags()))
            SetPosition(pendingSync->position);
        pendingSync->delay = std::max(0.0f, pendingSync->delay - dt);
    }
}

// Runs the fight first, then the crush test, and fatigue after both, so a contact made here
// already tires the unit this tick.
void KVEntityUnit::ThinkAlive(float dt) {
    KVBrigade* const        own = brigade.Get();
    const KVBrigadeType*    ownType = own ? own->GetBrigadeType() : nullptr;
    const KVUnitMode* const current = GetCurrentMode();
    KVEntityUnit* const     target = combatTarget.unit.Get();
    const bool              fights = CanFight();
    const float             maxHealth = ownType ? ownType->GetBuildValues().hitPoints : kHitPointsWithoutBrigade;

    bool meleeReach = false;
    // A ramming unit deals crush damage in place of melee blows.
    if (fights && moveBehaviour == kRamming) {
        ApplyCrushDamage();
    } else {
        meleeReach = fights && own && target && current && combatTarget.distance < current->meleeRange;
        if (meleeReach) {
            const KVBrigade* theirs = target->brigade.Get();
            // A held blow still leaves meleeReach true, which exempts the unit from the crush test
            // below. meleeAngle is compared with a dot product, not an angle, so a larger value
            // demands a target further to the front.
            const bool held = (theirs && theirs->IsInvulnerable()) || health <= 0.0f ||
                              TickDot(combatTarget.offset, direction) <= current->meleeAngle;
            if (!held) StrikeInMelee(*target, dt);
        }
    }
    // Kills a unit that cannot fight, or is routing, when the press drives it nearly straight
    // backwards. Strength tops out at 1.1, so 0.9 takes an enemy at over four fifths of full
    // weight.
    if (!meleeReach && (!fights || mode == KVUnitMode::Routing) && pushes.separationStrength > 0.9f &&
        TickDot(pushes.separation, direction) < -0.707f && !(own && own->IsInvulnerable())) {
        health = kKilledOutright;
        contact.timer = 0.0f;
    }

    const KVEntityUnitType* type = GetUnitType();
    if (type && type->burnOnDestroy) {
        fatigue = 0.0f;
    } else if (contact.timer < 0.05f || contact.hitAgeFromBrigades < 0.05f || contact.hitAgeFromOthers < 0.05f) {
        fatigue = std::min(1.0f, fatigue + (0.5f + 0.2f * randomFactor) * dt);
        // Wounds set a floor under the fatigue of a unit in contact: with randomFactor 0.6 and
        // health 20 of 100 it is at least 0.8 - 0.2 = 0.6.
        if (own) fatigue = std::max(fatigue, 0.5f + 0.5f * randomFactor - health / maxHealth);
    } else if (own && own->IsCamping()) {
        fatigue = std::max(0.0f, fatigue - (0.5f + 0.2f * randomFactor + 1.0f - health / maxHealth) * dt);
    } else if (fatigue > 0.1f && own && !own->GetPendingCommand() && own->IsQuiet()) {
        fatigue = std::max(0.1f, fatigue - (0.05f + 0.02f * randomFactor) * dt);
    }

    if (stateEffectsOn && height < 0.11f && GetCurrentSpeed() > 1.0f && currentAction && IsWalkOrRun(currentAction->type))
        LeaveTrail();

    const KVWorldContext* world = GetWorld();
    if (own && world && world->Clock().GetFrameTime().gameMs > 0.0f) {
        // The delay counts real seconds, but only while game time passes. The brigade's stance is
        // not copied until it has run out.
        stance.stanceDelay = std::max(0.0f, stance.stanceDelay - world->Clock().GetFrameTime().realMs / 1000.0f);
        if (stance.stanceDelay <= 0.0f) stance.combatStance = own->HasCombatStance();
        // Fails here, with the type's name, rather than letting a unit enter a stance it has no
        // idle animation for.
        if (stance.combatStance && !HasAnimation(A::IdleCombat))
            RV3_THROW(RV3Exception,
                      FormatString("Error setting unit combat stance. Unit does not have a combat idle defined. %s",
                                   type ? type->GetName().c_str() : ""),
                      "KVEntityUnit");
    }
}

// The damage multiplier comes from the brigades' flanking values and the charge; the mount of the
// struck unit is brought down to the struck unit's own health, never below what it had.
void KVEntityUnit::StrikeInMelee(KVEntityUnit& target, float dt) {
    KVBrigade* const      own = brigade.Get();
    KVBrigade* const      theirs = target.brigade.Get();
    KVWorldContext* const world = GetWorld();
    const float           day = GameDay();
    const bool            player = world && own && world->Factions().IsPlayerFaction(own->GetFactionIndex());
    KVEntityUnit* const   mount = target.parentUnit.Get();

    if (theirs) theirs->RecordTarget(own, day);
    // A target that cannot fight back falls to one blow, and the player is credited with the
    // health it had left.
    if (!target.CanFight() || target.mode == KVUnitMode::Routing) {
        if (target.health > 0.0f && player) AddDamageCredit(theirs, target.health);
        target.health = kKilledOutright;
        if (mount) mount->health = kKilledOutright;
    } else {
        float       m = 1.0f;
        // A flanked attacker is weakened, 0.5 giving 1 - 0.25 = 0.75, and gets neither the
        // flanking nor the charge bonus. Otherwise the target's flanking value helps: 0.5 gives 1
        // + 2 = 3.
        const float flanked = own->GetFlankingValue();
        if (flanked > 0.0f) {
            m = 1.0f - flanked * flanked;
        } else {
            m = theirs ? 1.0f + 4.0f * theirs->GetFlankingValue() : 1.0f;
            const float charge = own->GetChargeBonus();
            const KVEntityCommand* order = own->GetPendingCommand();
            // The charge counts only against the brigade the pending order names, not against
            // others met on the way.
            if (charge > 0.0f && theirs && order && order->GetTargetId() == theirs->GetID()) {
                const bool blocked = theirs->GetBrigadeType() && theirs->GetBrigadeType()->BlocksImpact();
                // A charge of 0.2 adds 4 + 5 = 9, so with a multiplier of 3 from flanking the
                // total is 12.
                if (!blocked) m += 20.0f * charge + 5.0f;
                if (player) {
                    ShowChargeTag(*own, charge, blocked);
                    if (KVPlayEventWatcher* events = world->Messages().GetPlayEventWatcher())
                        events->NotifyCavalryChargeSubTasks(*theirs);
                }
            }
        }
        // Applied last, so it halves the charge bonus as well.
        if (theirs && theirs->HasHalfDamage()) m *= 0.5f;
        const float perDay = own->GetBrigadeType() ? own->GetBrigadeType()->GetBuildValues().meleeDamagePerDay : 0.0f;
        // Crowding spreads the damage: 100 a day, dt 0.01, m 3 and crowding 1 give 1.5.
        const float damage = perDay * dt * m / (own->GetCrowding() + 1.0f);
        if (target.health > 0.0f && player) AddDamageCredit(theirs, damage);
        target.health -= damage;
        // min can only lower the mount: with the target at 20 a mount of 30 drops to 20, with the
        // target at 40 it stays at 30.
        if (mount) mount->health = std::min(mount->health, target.health);
    }
    // The blow lands outside the target's own Think, whose before-and-after comparison would miss
    // it, so the panel is refreshed here.
    if (theirs && theirs->IsSelected() && theirs->GetThreat() == 1.0f) RefreshSelection(*this, kRefreshThreat);
    target.contact.timer = 0.0f;
    target.contact.lastAttacker = TrackSelf();
}

void KVEntityUnit::ShowChargeTag(KVBrigade& own, float charge, bool blocked) const {
    const float day = GameDay();
    // One tag per brigade in a quarter of a day; a negative day means that none has been shown
    // yet.
    if (own.GetChargeTagDay() >= 0.0f && day - own.GetChargeTagDay() < kChargeTagInterval) return;
    // Stamped before the lookups, so a failed one also waits out the interval.
    own.SetChargeTagDay(day);
    KVWorldContext* world = GetWorld();
    KVWorldEvents*  events = world ? world->Messages().GetWorldEvents() : nullptr;
    uint32_t        index = 0;
    if (!events || !GetLanguage(kLanguageKV).TryGetIndex(blocked ? "Charge_Blocked" : "Charge_Bonus", index)) return;
    RV3MacroString text(L"", static_cast<int32_t>(index), static_cast<int32_t>(kLanguageKV));
    // A charge of 0.2 shows as 25, and the figure is capped at 100.
    if (!blocked)
        text.SetArgument(L"%BONUS%", static_cast<int32_t>(std::min(100L, std::lround((charge + 0.05f) * 100.0f))));
    // In 3D, ground y becomes x, ground x becomes z, and height is the middle axis.
    events->AddFloatingTag(text, RV3Vector3D(position.y, height + 2.0f, position.x),
                           RV3Vector3D(0.0f, 1.0f, 0.0f));  // the text rises straight up
}

// Takes health from the nearest living soldiers (no generals) until the general has 10 again, never
// more than brings it to 50 from one soldier.
void KVEntityUnit::DrawHealthFromSoldiers(KVBrigade& own) {
    std::vector<KVEntityUnit*> members;
    own.GetUnits(members);
    // Each pass either lifts the general to 50 or empties a soldier, who is then skipped, so the
    // loop ends. From 4, a soldier with 3 gives all and makes 7; the next, with 60, gives 43 and
    // keeps 17.
    while (health < 10.0f) {
        KVEntityUnit* nearest = nullptr;
        float         best = 0.0f;
        for (KVEntityUnit* unit : members) {
            if (!unit || unit == this || unit->health <= 0.0f) continue;
            if (unit->GetUnitType() && unit->GetUnitType()->general) continue;
            const float d = position.DistanceSquared(unit->position);
            if (!nearest || d < best) {
                nearest = unit;
                best = d;
            }
        }
        if (!nearest) return;
        const float taken = std::min(nearest->health, 50.0f - health);
        nearest->health -= taken;
        health += taken;
    }
}

// Without a sound manager nobody listens, so the answer is false.
bool KVEntityUnit::IsNearListener() const {
    RV3App* app = GetApp();
    const RV3SoundManager* sound = app ? app->GetSoundManager() : nullptr;
    if (!sound) return false;
    const RV3Vector3D at = const_cast<KVEntityUnit*>(this)->GetPosition3D(0, 0);
    const RV3Vector3D ear = sound->GetListenerPosition();
    const float dx = at.x - ear.x, dy = at.y - ear.y, dz = at.z - ear.z;
    return dx * dx + dy * dy + dz * dz < kListenerRangeSquared;
}

void KVEntityUnit::PlayGroundSounds() {
    const KVBrigade* own = brigade.Get();
    if (!own || !cellLink.patch) return;
    const int32_t view = own->GetDrawState();
    // Leaving here keeps the old kind, so a change made while out of these draw states is noticed
    // on the next visible tick.
    if (view != 1 && view != 2) return;
    const int32_t kind = GetGroundSoundKind();
    if (kind != groundSoundKind && (stateEffectsOn || IsNearListener())) {
        // Going from kind 5 to kind 4 makes no sound; the opposite change may.
        const bool wadingOut = kind == 4 && groundSoundKind == 5;
        const int32_t event = kGroundSoundEvents[kind];
        const KVUnitSoundNames* sounds = KVUnitSoundNames::Installed();
        if (event >= 0 && !wadingOut && sounds) sounds->QueueObjectSoundEvent(*this, event, sounds->GetSoundTimeMs(), nullptr);
    }
    // Stored even when nothing was played, so a listener arriving later does not hear an old
    // change.
    groundSoundKind = kind;
}
