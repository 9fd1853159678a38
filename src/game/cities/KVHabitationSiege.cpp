// The garrison of a place and the siege laid to it: the besiegers standing in the place's siege
// rows wear its defence down a day at a time, every so much raw damage kills a man of the
// garrison, and a place whose defence is gone falls to the besiegers that struck it last.

#include <algorithm>
#include <cmath>
#include <vector>

#include "game/brigades/KVBrigade.h"
#include "game/brigades/KVBrigadeType.h"
#include "game/cities/KVEntityTurret.h"
#include "game/commands/KVEntityCommand.h"
#include "game/commands/KVEntityCommandType.h"
#include "game/nav/KVPathRegion.h"
#include "game/units/KVEntityUnit.h"
#include "game/units/KVUnitAction.h"
#include "game/cities/KVHabitation.h"
#include "game/world/KVObjectWatcher.h"
#include "game/world/KVSelectionRefresh.h"
#include "game/world/KVTuning.h"
#include "game/world/KVWorldContext.h"
#include "game/world/KVWorldClock.h"
#include "game/world/KVWorldFactions.h"
#include "game/world/KVWorldMessages.h"
#include "game/world/KVWorldRules.h"
#include "game/world/KVWorldEvents.h"
#include "platform/CrtRand.h"
#include "rv3/core/RV3Exception.h"
#include "rv3/core/RV3Language.h"
#include "rv3/core/RV3StringUtils.h"
#include "rv3/core/RV3Vector3D.h"
#include "rv3/types/RV3MacroString.h"

namespace {

using Phase = KVWorldRules::GamePhase;
using Var   = KVEntityCommandType::KVCommandVariableType;

// At or below this stock of supplies the garrison gives no defence and lost hit points do not grow
// back.
constexpr float   kSuppliedLevel      = 0.45f;
constexpr float   kMaxHitAgeDays      = 30.0f;
// Compared with the damage age after dt has been added, so a place hit in this very tick qualifies
// as long as the tick is shorter than this share of a day.
constexpr float   kCaptureWindow      = 0.01f;
constexpr float   kQuietDaysToRebuild = 3.0f;
constexpr float   kCombatWindow       = 0.05f;
constexpr int32_t kEngineeringSkill   = 3;
constexpr int32_t kDefenderFallsText  = 896;
constexpr float   kTagHeight          = 2.0f;

// Gives null both for an empty reference and for an object that is no brigade, so callers need a
// single test.
KVBrigade* AsBrigade(const KVCmdObject::Ref& entry) {
    return entry.IsValid() ? dynamic_cast<KVBrigade*>(entry.Get()) : nullptr;
}

// A brigade taken out of play counts as dead.
bool IsDead(const KVBrigade& brigade) { return brigade.IsPendingRemoval(); }

// A fighting brigade that stands on land and is no general, worker or other special kind.
bool CanGarrison(const KVBrigade& brigade) {
    return brigade.IsCombatant() && !brigade.IsWaterUnit() &&
           brigade.IsOfSubclass(KVBrigadeType::Subclass::None);
}

// Looks only at what the brigade carries directly. KillOneOfGarrison compares the result with the
// unit count to see whether anyone but generals is left.
uint32_t CountAttachedGenerals(const KVBrigade& brigade) {
    uint32_t generals = 0;
    for (const KVCmdObject::Ref& entry : brigade.GetContents())
        if (const KVBrigade* carried = AsBrigade(entry))
            if (carried->IsOfSubclass(KVBrigadeType::Subclass::General)) ++generals;
    return generals;
}

// The next action is tested as well, since a man already due to die must not be picked a second
// time. An entry without a unit object counts as not dying and can still be chosen.
bool IsDying(const KVBrigade::UnitEntry& entry) {
    const KVEntityUnit* unit = entry.unit.Get();
    if (!unit) return false;
    for (const KVUnitAction* action : {unit->currentAction, unit->nextAction})
        if (action && (action->type == KVUnitAction::Dying || action->type == KVUnitAction::Dead)) return true;
    return false;
}

// The brigades of the contents, and those they carry, that can lose a man of the garrison.
std::vector<KVBrigade*> GarrisonCandidates(const KVCmdObject& place) {
    // The search goes one level deep, into the place's contents and into what each of them
    // carries, and leaves out brigades with nobody fit to fight.
    std::vector<KVBrigade*> out;
    auto consider = [&out](KVBrigade* brigade) {
        if (brigade && CanGarrison(*brigade) && brigade->CountFightingUnits() > 0) out.push_back(brigade);
    };
    for (const KVCmdObject::Ref& entry : place.GetContents()) {
        consider(AsBrigade(entry));
        if (entry.IsValid())
            for (const KVCmdObject::Ref& inner : entry->GetContents()) consider(AsBrigade(inner));
    }
    return out;
}

// What one walk of a siege row gives.
struct RowWork {
    // Already multiplied by dt, so it is the damage of this tick and not of a day.
    float    damage      = 0.0f;
    uint32_t units       = 0;
    float    engineering = 0.0f;
    // Set by one living combatant in the row, even one still marching or caught in a fight.
    // Without it the leader loses its pending command.
    bool     manned      = false;
};

}  // namespace

// Recounts from the contents and tells the watchers only when the number differs. Negative counts
// are raised to zero before the cast, because -1 as an unsigned number would be over four billion.
void KVHabitation::RecountGarrison() {
    uint32_t garrison = 0;
    for (const Ref& entry : GetContents())
        if (const KVBrigade* brigade = AsBrigade(entry))
            garrison += static_cast<uint32_t>(std::max(0, brigade->CountFightingUnits()));
    const bool changed = garrison != m_garrison;
    m_garrison = garrison;
    if (changed) EvaluateGarrisonWatchers();
}

// The share of siege damage the garrison holds off, growing ever more slowly as the place fills. A
// quarter of the largest garrison gives 1.35 * (1 - 1/1.5) = 0.45, half gives 0.675 and a full one
// 0.9. Strength is capped at 1, so some damage gets through even at full strength.
float KVHabitation::GetDefenceFactor() const {
    if (m_garrison == 0 || GetCargo(kCargoSupplies) <= kSuppliedLevel) return 0.0f;
    const uint32_t largest = GetMaxGarrison();
    // A place with no largest garrison counts as fully manned, which also avoids dividing by zero.
    const float strength =
        largest == 0 ? 1.0f : std::min(1.0f, static_cast<float>(m_garrison) / static_cast<float>(largest));
    return 1.35f * (1.0f - 1.0f / (2.0f * strength + 1.0f));
}

// Keeps two accounts: hit points lose the damage left after the defence, while the raw damage adds
// up towards killing men. With a defence of 0.9, a hit of 10 takes 1 hit point but adds 10 to
// m_siegeDamage.
void KVHabitation::TakeSiegeDamage(float damage, bool ignoreDefence) {
    const float defence = ignoreDefence ? 0.0f : GetDefenceFactor();
    const float effective = (1.0f - defence) * damage;
    m_hitPoints = std::max(0.0f, m_hitPoints - effective);
    // Watchers hear the reduced damage in full, even when fewer hit points than that were left.
    for (KVObjectWatcher* watcher : CaptureWatchers())
        watcher->OnSiegeDamage(effective);
    m_siegeDamage += damage;
    // An age of zero is how UpdateSiege recognises a fresh hit.
    m_damageAge = 0.0f;

    KVWorldContext* world = GetWorld();
    const float perUnit = world ? world->Rules().GetTuning().garrisonUnitHitPoints : 0.0f;
    // What is left over waits for the next hit. If a man cost 10, a total of 25 would kill two and
    // keep 5, while a total of exactly 10 would kill nobody yet.
    while (m_garrison > 0 && m_siegeDamage > perUnit) {
        KillOneOfGarrison();
        m_siegeDamage -= perUnit;
        // The loop runs on m_garrison, so the count must be renewed after each death.
        RecountGarrison();
    }
}

// Picks a brigade at random and kills its first man who is not yet dying. Large and small brigades
// are equally likely to be hit. It throws when no brigade or no such man is found, so call it only
// while there is a garrison.
void KVHabitation::KillOneOfGarrison() {
    const std::vector<KVBrigade*> candidates = GarrisonCandidates(*this);
    if (candidates.empty())
        RV3_THROW(RV3Exception,
                  FormatString("Error trying to kill garrison unit. Brigade list is empty. (ID: %d, Num Contents: %d, "
                               "Num Garrison: %d",
                               static_cast<int>(GetID()), static_cast<int>(GetContents().size()),
                               static_cast<int>(m_garrison)),
                  "KVHabitation");
    KVBrigade* victim = candidates[static_cast<std::size_t>(plat::crt::rand()) % candidates.size()];
    std::list<KVBrigade::UnitEntry>& units = victim->GetUnits();
    auto unit = std::find_if(units.begin(), units.end(), [](const KVBrigade::UnitEntry& e) { return !IsDying(e); });
    if (unit == units.end())
        RV3_THROW(RV3Exception,
                  FormatString("Error trying to kill garrison unit. Unit not found. (ID: %d, Num Units: %d, Num "
                               "Garrison: %d)",
                               static_cast<int>(victim->GetID()), static_cast<int>(victim->GetUnitCount()),
                               static_cast<int>(m_garrison)),
                  "KVHabitation");
    victim->KillUnit(unit);
    // With one general attached the brigade is defeated once its unit count is down to one; with
    // none, once it reaches zero.
    if (CountAttachedGenerals(*victim) >= victim->GetUnitCount()) {
        Ref self;
        GetTrackedSelf(self);
        victim->OnDefeated(1, self);
    }
    KVWorldContext* world = GetWorld();
    KVWorldEvents*  events = world ? world->Messages().GetWorldEvents() : nullptr;
    // The death stands either way; this decides only whether the floating text is shown.
    const bool inView = (GetDrawState() == 1 || GetDrawState() == 2) && GetDetailLevel() == 1;
    if (events && inView) {
        RV3MacroString text;
        text.SetStringRef(kDefenderFallsText, static_cast<int32_t>(kLanguageKV));
        const RV3Vector at = GetPosition();
        // The map point (p, q) stands at (q, height, p): the drift (0, 0.707, 0.707) along the
        // second map axis and upwards is (0.707, 0.707, 0) here.
        events->AddFloatingTag(text, RV3Vector3D(at.y, kTagHeight, at.x), RV3Vector3D(0.707f, 0.707f, 0.0f));
    }
}

// Works in a fixed order: garrison count, siege rows, capture, turret, healing. A capture returns
// at once, so a place that has just fallen neither fires nor heals in that tick. The caller keeps
// lastShotDay between calls.
void KVHabitation::UpdateSiege(float dt, float& lastShotDay) {
    KVWorldContext* world = GetWorld();
    KVWorldEvents*  events = world ? world->Messages().GetWorldEvents() : nullptr;
    const Phase     phase = world ? world->Rules().GetGamePhase() : Phase::Intro;
    // Must come before the rows, as the defence factor used for their damage depends on
    // m_garrison.
    RecountGarrison();
    const float full = GetMaxHitPoints();
    // Stays -1 if nobody works at the siege in this tick; otherwise the last brigade to do so
    // names the new owner.
    int32_t besieger = -1;
    // Without any maximum the rows are not walked and besieger stays -1, so such a place cannot be
    // captured here.
    if (full <= 0.0f) {
        m_hitPoints = 0.0f;
    } else {
        // A copy: a capture or a kill may change the contents.
        const std::list<Ref> contents = GetContents();
        for (const Ref& entry : contents) {
            KVBrigade* leader = AsBrigade(entry);
            if (!leader || !leader->HasSiegePath() || !leader->IsGroupSieging()) continue;
            RowWork work;
            int steps = 0;
            // The step limit ends the walk even if the chain of followers should run in a circle.
            for (KVBrigade* b = leader; b && steps < KVBrigade::kMaxGroupWalk; b = b->GetFollower(0), ++steps) {
                const bool able = !IsDead(*b) && b->IsCombatant();
                work.manned = work.manned || able;
                if (IsDead(*b) || !b->HasArrived()) continue;
                // Comes before the combat test, so a brigade that has arrived but is fighting
                // still begins the siege command while adding no damage.
                BeginCommand(KVEntityCommandType::kSiege, "siege", b, dt);
                if (!able || b->IsInCombat(kCombatWindow)) continue;
                if (phase >= Phase::Rurevuz) work.damage += b->GetSiegeDamagePerDay() * dt;
                // events is set only when there is a world, so world needs no test of its own.
                if (events && world->Factions().GetPlayerFactionIndex() == b->GetFactionIndex()) events->UnitAttacked(*b);
                besieger = b->GetFactionIndex();
                work.units += b->GetUnitCount();
                // The skill is weighted by size: a total of 2 in a brigade of 6 units adds 12.
                work.engineering += b->GetSkillTotal(kEngineeringSkill) * static_cast<float>(b->GetUnitCount());
            }
            if (work.damage > 0.0f) TakeSiegeDamage(work.damage, false);
            // GetProgressInfo later shows these two values as the rate and the bonus of the siege.
            if (KVEntityCommand* running = GetRunningCommand()) {
                running->SetIntVariable(Var::kWorkRate, static_cast<int32_t>(work.units));
                running->SetIntVariable(Var::kWorkBonus, static_cast<int32_t>(std::floor(work.engineering + 0.5f)));
            }
            if (!work.manned) leader->SetPendingCommand(nullptr);
        }
    }
    // Has to be asked before dt is added below, or a fresh hit would no longer show as zero.
    if (m_damageAge <= 0.0f) {
        RefreshSelectionIf(IsSelected(), KVSelectionRefresh::kRefreshStatusIcons);
        if (events && world->Factions().GetPlayerFactionIndex() == GetFactionIndex()) events->UnitAttacked(*this);
    }
    m_damageAge = std::min(m_damageAge + dt, kMaxHitAgeDays);
    // The maximum is read anew each tick and may have dropped below the current hit points.
    m_hitPoints = std::min(m_hitPoints, full);
    // Empty hit points are not enough: the hit must be fresh and a foreign brigade must have
    // worked at the siege in this tick.
    if (m_damageAge < kCaptureWindow && m_hitPoints <= 0.0f) {
        if (besieger != -1 && besieger != GetFactionIndex()) {
            Capture(besieger, 0);
            return;
        }
    }
    FireTurret(lastShotDay);
    // With dt at zero nothing could heal, and the selection would be refreshed for nothing.
    if (GetCargo(kCargoSupplies) > kSuppliedLevel && m_damageAge > kQuietDaysToRebuild && full > m_hitPoints &&
        dt != 0.0f) {
        const float heal = world ? world->Rules().GetTuning().siegeHealPerDay : 0.0f;
        m_hitPoints = std::min(full, m_hitPoints + dt * heal);
        RefreshSelectionIf(IsSelected(), KVSelectionRefresh::kRefreshStatusIcons);
    }
}

// The rate is in shots per game day, so a rate of 4 asks for more than a quarter of a day between
// shots. A rate of zero or less leaves before the division. The day is noted only when the turret
// really fires, so a failed try is repeated on the next call.
void KVHabitation::FireTurret(float& lastShotDay) {
    KVWorldContext* world = GetWorld();
    if (!world || world->Rules().GetGamePhase() < Phase::Prelude) return;
    const float rate = GetFiringRate();
    if (rate <= 0.0f) return;
    const float day = world->Clock().GetGameDay();
    if (day - lastShotDay <= 1.0f / rate) return;
    if (KVEntityTurret* turret = GetTurret(); turret && turret->Fire()) lastShotDay = day;
}

// An estimate per day before any defence is taken off. It changes nothing, and unlike UpdateSiege
// it also counts brigades that are in combat.
float KVHabitation::GetIncomingSiegeDamage() const {
    float damage = 0.0f;
    for (const Ref& entry : GetContents()) {
        const KVBrigade* leader = AsBrigade(entry);
        if (!leader || !leader->HasSiegePath()) continue;
        int steps = 0;
        for (const KVBrigade* b = leader; b && steps < KVBrigade::kMaxGroupWalk; b = b->GetFollower(0), ++steps)
            if (!IsDead(*b) && b->HasArrived() && b->IsCombatant()) damage += b->GetSiegeDamagePerDay();
    }
    const KVWorldContext* world = GetWorld();
    const float perCatapult = world ? world->Rules().GetTuning().catapultSiegeDamage : 0.0f;
    const RV3Vector at = GetPosition();
    for (const KVPathRegion* region : GetNearbyRegions()) {
        for (const KVPathRegion::ObjectRef& listed : region->GetBrigades()) {
            const auto* catapult = listed.IsValid() ? dynamic_cast<const KVBrigade*>(listed.Get()) : nullptr;
            // IsOfSubclass answers false for a brigade without a type.
            if (!catapult || !catapult->IsOfSubclass(KVBrigadeType::Subclass::Catapult)) continue;
            // Catapults held inside another object and those of the place's own faction do no harm
            // here.
            if (catapult->GetContainer().IsValid() || catapult->GetFactionIndex() == GetFactionIndex()) continue;
            const RV3Vector from = catapult->GetPosition();
            const float dx = from.x - at.x, dy = from.y - at.y;
            const float reach = catapult->GetBrigadeType()->GetMissileRange() + 3.0f;
            // Comparing squares saves the root. A range of 10 gives a reach of 13, so a catapult 5
            // and 12 away on the two axes, 169 against 169, still counts.
            if (dx * dx + dy * dy <= reach * reach)
                damage += perCatapult * static_cast<float>(catapult->GetUnitCount()) / 0.2f;
        }
    }
    return damage;
}
