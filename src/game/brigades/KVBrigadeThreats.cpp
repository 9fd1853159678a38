// The looks a brigade takes round itself between orders: the threats near it, whether its line
// holds in melee, the quarter-day look at the trade routes, and the men it may give up.
#include <algorithm>
#include <memory>
#include <numeric>
#include <vector>

#include "game/brigades/KVBrigade.h"
#include "game/brigades/KVFormations.h"
#include "game/commands/KVEntityCommand.h"
#include "game/factions/KVEntityFaction.h"
#include "game/units/KVEntityUnit.h"
#include "game/world/KVTarget.h"
#include "game/world/KVWorldContext.h"
#include "game/world/KVWorldClock.h"
#include "game/world/KVWorldFactions.h"
#include "game/world/KVWorldPatch.h"
#include "platform/CrtRand.h"
#include "rv3/app/RV3App.h"
#include "rv3/core/RV3Exception.h"

namespace {

using Captive = KVBrigade::BrigadeCaptiveState;

// Men not needed for this long are given up; a computer's task force keeps its own longer, as
// its plans call on them again.
constexpr float kReleaseAfterDays = 3.0f, kTaskForceReleaseAfterDays = 5.0f;

bool ThreatsHostile(KVWorldContext& world, int32_t a, int32_t b) {
    if (a < 0 || b < 0 || a == b || !world.Factions().GetFaction(a) || !world.Factions().GetFaction(b)) return false;
    return world.Factions().GetFactionRelation(static_cast<uint32_t>(a), static_cast<uint32_t>(b)).status ==
           KVEntityFaction::FactionRelation::Status::Hostile;
}

}  // namespace

void KVBrigade::FindThreats() {
    KVWorldContext* world = GetWorld();
    if (!world) return;
    m_threatScanDay = world->Clock().GetGameDay();
    UpdateTruceViolation();

    // Only a brigade left to itself reacts: an order, a group, a container or the goal of its
    // task force speaks for it.
    if (m_dummy || m_unitCount == 0 || !IsCombatant() || GetPendingCommand() || GetContainer().IsValid() ||
        IsGrouped(0) || m_taskForce.IsValid() || m_captiveState == Captive::Routing || m_captiveState == Captive::Surrendered)
        return;
    // The reach the brigade watches for its enemy.
    const float reach = IsAvailable() && m_brigadeType ? m_brigadeType->GetMissileRange() + 3.0f : 7.0f;
    KVBrigade* threat = nullptr;
    float best = reach;
    for (const KVWorldPatch* patch : GetWorldPatches()) {
        if (!patch) continue;
        for (KVCmdObject* observer : patch->GetObservers()) {
            auto* other = observer && observer->IsKindOf(kTypeBrigade) ? dynamic_cast<KVBrigade*>(observer) : nullptr;
            // A threat is armed and stands its ground: a flock, a caravan or a rout is none.
            if (!other || other == this || other->m_dummy || other->m_unitCount == 0 || !other->IsCombatant() ||
                other->IsRoutingOrSurrendered() || other->GetContainer().IsValid() ||
                other->IsWaterUnit() != IsWaterUnit() || (other->IsHidden() && world->Factions().IsPlayerFaction(GetFactionIndex())) ||
                !ThreatsHostile(*world, GetFactionIndex(), other->GetFactionIndex()))
                continue;
            const float d = DistanceToBrigade(*other);
            if (d < best) {
                best = d;
                threat = other;
            }
        }
    }
    if (!threat) return;
    RV3App* app = GetApp();
    RV3EntityManagerServices* entities = app ? app->GetEntityManager() : nullptr;
    if (!entities) return;
    std::unique_ptr<KVEntityCommand> attack =
        KVEntityCommand::Create(*entities, "attack", KVTarget(KVCmdObject::Ref(threat->GetSelfRef())));
    if (attack) ExecuteCommand(attack.get());
}

void KVBrigade::CheckSwarm() {
    KVWorldContext* world = GetWorld();
    if (world) m_group.swarmCheckDay = world->Clock().GetGameDay();
    const bool inMelee = (GetFlags() & kFlagInMelee) != 0;
    m_group.keepFormation = !(IsCombatant() && inMelee && m_flankPenalty > 0.0f);
}

void KVBrigade::UpdateDailyChecks() {
    KVWorldContext* world = GetWorld();
    if (!world) return;
    InterruptHostileTradeRoutes();
    // The route look jitters its own stamp, which spreads the brigades' looks over the quarter day.
    m_moraleDay = m_routeCheckDay;
}

bool KVBrigade::MayReleaseUnits() const {
    const KVWorldContext* world = GetWorld();
    if (!world || m_dummy || !AreUnitsCached() || IsSelected() || GetDrawState() == 1 || GetDrawState() == 2) return false;
    // A merged general's man stands in his host's ranks and goes when theirs go: given up alone,
    // the two would disagree on whether he is there.
    if (GetMergedGeneralHost()) return false;
    const float idle = m_taskForce.IsValid() ? kTaskForceReleaseAfterDays : kReleaseAfterDays;
    return world->Clock().GetGameDay() - m_cachedDay > idle;
}

void KVBrigade::AssignSiegePositions() {
    if (!AreUnitsCached() || !HasAnyFormation()) return;
    const KVEntityFormation* formation = GetFormation();
    if (m_unitCount > formation->GetPositions().size())
        RV3_THROW(RV3Exception, std::string("Formation index exceeds formation size."), "KVBrigade");
    AssignFormationSlots(false);
    ShuffleRandomUnit();
}
