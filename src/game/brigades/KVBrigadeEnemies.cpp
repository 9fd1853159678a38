// The enemy a brigade faces, the contacts it remembers and its route home.
#include <cmath>
#include <vector>

#include "game/brigades/KVBrigade.h"
#include "game/commands/KVEntityCommand.h"
#include "game/factions/KVEntityFaction.h"
#include "game/units/KVEntityBuff.h"
#include "game/world/KVWorldContext.h"
#include "game/world/KVWorldPatch.h"
#include "rv3/core/RV3Exception.h"
#include "rv3/core/RV3StringUtils.h"

namespace {

using Captive  = KVBrigade::BrigadeCaptiveState;
using Relation = KVEntityFaction::FactionRelation::Status;

constexpr int32_t kMoveStylePhalangite = 3;
constexpr float   kSearchInterval = 0.1f;
constexpr float   kAttackerMemoryDays = 1.0f;
constexpr float   kTargetMemoryDays = 0.5f;

bool AreHostile(KVWorldContext& world, int32_t a, int32_t b) {
    if (a < 0 || b < 0 || a == b) return false;
    return world.GetFactionRelation(static_cast<uint32_t>(a), static_cast<uint32_t>(b)).status == Relation::Hostile;
}

bool CanFight(const KVBrigade& brigade) {
    return brigade.GetBrigadeType() && brigade.IsCombatant();
}

void AgeOut(std::map<uint32_t, KVBrigade::TrackedTarget>& contacts, float today, float days) {
    for (auto it = contacts.begin(); it != contacts.end();) {
        const KVCmdObject* object = it->second.object.Get();
        if (!object || object->GetContainer().IsValid() || today - it->second.day > days)
            it = contacts.erase(it);
        else
            ++it;
    }
}

RV3Vector UnitDirection(const RV3Vector& from, const RV3Vector& to) {
    const float dx = to.x - from.x, dy = to.y - from.y;
    const float d = std::sqrt(dx * dx + dy * dy);
    return d > 0.0f ? RV3Vector(dx / d, dy / d) : RV3Vector();
}

}  // namespace

void KVBrigade::UpdateEnemy() {
    const float dt = GetFrameAge();
    if (GetContainer().IsValid() || !CanFight(*this) || m_captiveState == Captive::Slave) {
        m_enemy.Reset();
        m_enemyDir = RV3Vector();
        m_attackers.clear();
        m_targets.clear();
        m_enemyNear = false;
        return;
    }
    KVWorldContext* world = GetWorld();
    if (!world) return;
    const float reach = IsAvailable() && m_brigadeType ? m_brigadeType->GetMissileRange() + 3.0f : 7.0f;
    const float keep = reach + 5.0f;
    const bool  players = GetFactionIndex() == world->GetPlayerFactionIndex();
    if (const KVBrigade* enemy = m_enemy.Get()) {
        if ((enemy->IsHidden() && players) || enemy->m_captiveState == Captive::Surrendered ||
            !AreHostile(*world, GetFactionIndex(), enemy->GetFactionIndex()) || DistanceToBrigade(*enemy) > keep)
            m_enemy.Reset();
    }
    if (!m_enemy.IsValid()) m_enemyDir = RV3Vector();

    m_enemySearchTimer += dt;
    if (m_enemySearchTimer > kSearchInterval) {
        const float today = world->GetGameDay();
        AgeOut(m_attackers, today, kAttackerMemoryDays);
        AgeOut(m_targets, today, kTargetMemoryDays);
        KVBrigade* nearest = FindNearestHostile(reach);
        const float best = nearest ? DistanceToBrigade(*nearest) : reach;
        m_enemyNear = (nearest && best < 3.3f) || IsInCombat(0.2f);
        if (m_enemyNear) {
            SetCached();
            if (nearest) nearest->SetCached();
        }
        KVBrigade* ordered = nullptr;
        if (const KVBrigade* leader = GetGroupLeader(0))
            if (const KVEntityCommand* pending = leader->GetPendingCommand()) ordered = pending->GetTargetBrigade();
        if (ordered && ordered->GetFactionIndex() != GetFactionIndex()) {
            if (ordered->m_dummy)
                RV3_THROW(RV3Exception,
                          FormatString("Error setting enemy brigade. Target brigade is a dummy brigade. (%d %s -> %d %s)",
                                       static_cast<int32_t>(GetID()), GetTypeKey().c_str(),
                                       static_cast<int32_t>(ordered->GetID()), ordered->GetTypeKey().c_str()),
                          "KVBrigade");
            m_enemy = ordered->m_selfRef;
        } else {
            const KVBrigade* enemy = m_enemy.Get();
            if (!enemy || enemy->IsRoutingOrSurrendered() || (GetFlags() & kFlagInMelee) == 0)
                m_enemy = nearest ? nearest->m_selfRef : BrigadeRef();
        }
        m_enemySearchTimer = 0.0f;
    }
    TurnToEnemy();
}

KVBrigade* KVBrigade::FindNearestHostile(float reach) const {
    KVWorldContext* world = GetWorld();
    KVBrigade*      nearest = nullptr;
    float           best = reach;
    for (const KVWorldPatch* patch : GetWorldPatches()) {
        for (KVCmdObject* observer : patch->GetObservers()) {
            auto* other = observer && observer->IsKindOf(kTypeBrigade) ? dynamic_cast<KVBrigade*>(observer) : nullptr;
            if (!other || other == this || other->m_dummy || other->m_captiveState == Captive::Surrendered ||
                other->GetContainer().IsValid() || other->IsWaterUnit() != IsWaterUnit() || other->IsHidden() ||
                !AreHostile(*world, GetFactionIndex(), other->GetFactionIndex()))
                continue;
            const float d = DistanceToBrigade(*other);
            if (d < best) {
                best = d;
                nearest = other;
            }
        }
    }
    return nearest;
}

void KVBrigade::TurnToEnemy() {
    const KVBrigade* enemy = m_enemy.Get();
    if (!enemy) return;
    const KVEntityCommand* pending = GetPendingCommand();
    const bool targeted = pending && pending->GetTargetBrigade() == enemy;
    if (!(CanFight(*enemy) || targeted)) return;
    const RV3Vector d = UnitDirection(m_centre, enemy->m_centre);
    if (GetMoveStyle() == kMoveStylePhalangite) {
        const float cone = enemy->IsMoving() ? 0.86f : 0.965f;
        if (m_dir.x * d.x + m_dir.y * d.y >= cone) return;
    }
    m_enemyDir = d;
}

void KVBrigade::UpdateHomeRoute() {
    KVWorldContext* world = GetWorld();
    if (world) m_homeRouteDay = world->GetGameDay();
    auto dropRoute = [this] {
        m_homeRoute.clear();
        m_homeRouteLength = -1.0f;
    };
    const bool healing = HasBuff(KVEntityBuff::kHealingBuff) || GetOutermostContainer()->HasBuff(KVEntityBuff::kHealingBuff);
    if (healing) dropRoute();
    if (!m_homeRoute.empty()) {
        KVCmdObject* first = m_homeRoute.front().Get();
        if (first && !first->IsInReach(this)) dropRoute();
    }
    for (const KVCmdObject::Ref& step : m_homeRoute) {
        if (!step.IsValid() || !step->IsFaction(GetFactionIndex())) {
            dropRoute();
            break;
        }
    }
    if (!healing && m_homeRoute.empty()) CreatePathHome();
}
