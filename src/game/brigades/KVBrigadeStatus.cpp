/*
 * Turns a brigade's state into the buffs shown on it and keeps its crowding and front state.
 * UpdateStatus runs the StatusRules passes in a fixed order, with the recruiting buffs between the
 * last two, and decides them afresh from current values, so a buff goes when its condition ends.
 * UpdateCrowding and UpdateFrontHeld are separate passes that note the game day they ran on. The
 * small queries between them, such as IsLockedInCombat and CanLevelUp, feed the rules.
 */
#include <algorithm>
#include <cmath>

#include "game/brigades/KVBrigade.h"
#include "game/brigades/KVFormations.h"
#include "game/commands/KVEntityCommand.h"
#include "game/factions/KVEntityFaction.h"
#include "game/nav/KVPathRegion.h"
#include "game/routes/KVTradeRoute.h"
#include "game/world/KVEntityBuff.h"
#include "game/world/KVEntityBuffType.h"
#include "game/units/KVEntityUnit.h"
#include "game/world/KVWorldContext.h"
#include "game/world/KVWorldClock.h"
#include "game/world/KVWorldFactions.h"

namespace {

using Subclass = KVBrigadeType::Subclass;
using Captive  = KVBrigade::BrigadeCaptiveState;
using Buff     = KVEntityBuff::BuffType;

// The heaviest share of a circle of radius r that another of radius other, d away, covers across
// the line of their centres.
float Overlap(float r, float other, float d) { return std::min(r, d + other) - std::max(d - other, -r); }

}  // namespace

// The status buffs the data defines no type for are left out.
void KVBrigade::ShowBuff(int32_t buff, float strength, float duration) {
    if (KVEntityBuffType::Find(buff)) AddBuff(buff, strength, duration);
}

// The rules of UpdateStatus in three runs, in the order the buffs are shown: how it moves and
// fights, where it stands with its faction and home, and what holds it where it is.
struct KVBrigade::StatusRules {
    explicit StatusRules(KVBrigade& brigade);
    void ShowMovement() const;
    void ShowStanding() const;
    void ShowHolds() const;

    // Sets the buff at strength 1 for the type's period, or clears it.
    void Toggle(int32_t buff, bool on) const {
        if (on) b.ShowBuff(buff, 1.0f, -1.0f);
        else b.RemoveBuff(buff);
    }

    KVBrigade&                       b;
    KVWorldContext*                  world;
    const KVBrigadeType*             type;
    // Stands in for a brigade without a type, so the rules can read definition without a null
    // check. It must stay declared above definition, since members are initialised in that order.
    const KVBrigadeType::Definition  defaults;
    const KVBrigadeType::Definition& definition;
    const bool                       normal;
    const bool                       beaten;
    const bool                       contained;
    const bool                       general;
    const uint32_t                   flags;
    const uint32_t                   region;
    // Null during ShowMovement, which doesn't read it; UpdateStatus fills it in before the later
    // runs.
    const KVEntityFaction*           faction = nullptr;
};

// Flags, region and captive state are read once here, so a change made while the rules run shows
// up only at the next update.
KVBrigade::StatusRules::StatusRules(KVBrigade& brigade)
    : b(brigade), world(brigade.GetWorld()), type(brigade.m_brigadeType),
      definition(type ? type->GetDefinition() : defaults), normal(brigade.m_captiveState == Captive::Normal),
      beaten(brigade.IsRoutingOrSurrendered()), contained(brigade.GetContainer().Get() != nullptr),
      general(brigade.IsOfSubclass(Subclass::General)), flags(brigade.GetFlags()),
      region(brigade.m_region ? brigade.m_region->GetFlags() : 0) {}

void KVBrigade::StatusRules::ShowMovement() const {
    const float minimum1  = b.m_combat.meleeTimer;
    // A timer under 0.05 counts as fresh fighting; any one of the three is enough.
    const bool anyFresh   = b.m_combat.meleeTimer < 0.05f || b.m_combat.brigadeHitTimer < 0.05f ||
                          b.m_combat.otherHitTimer < 0.05f;
    // Running shows the stamina with a duration of 1, a rest below full stamina shows it with 0,
    // and a rested brigade at full stamina loses the buff.
    if (b.m_running) b.ShowBuff(Buff::kSprinting, b.m_stamina, 1.0f);
    else if (b.m_stamina < 1.0f) b.ShowBuff(Buff::kSprinting, b.m_stamina, 0.0f);
    else b.RemoveBuff(Buff::kSprinting);

    // Only the first unit's health is read. Without cached units, or with zero full hitpoints,
    // health stays 1, which avoids a division by zero and hides the ship buff. A trireme whose
    // first unit has 30 of 120 shows 0.25.
    const KVEntityUnit* first = b.AreUnitsCached() && !b.m_units.empty() ? b.m_units.front().unit.Get() : nullptr;
    const float full = b.GetUnitHitpoints();
    const float health = first && full > 0.0f ? first->health / full : 1.0f;
    if (b.IsOfSubclass(Subclass::Trireme) && health < 1.0f)
        b.ShowBuff(Buff::kShipHealth, health, anyFresh ? 1.0f : 0.0f);
    else b.RemoveBuff(Buff::kShipHealth);

    Toggle(Buff::kAIControl, (flags & kFlagAIControl) != 0);

    // The charge bonus needs all three at once: running, the cavalry move style and an attack
    // command.
    if (b.m_running && b.GetMoveStyle() == KVBrigadeType::kMoveStyleCavalry && b.HasAttackCommand())
        b.ShowBuff(Buff::kImpactBonusCharging, b.GetChargeBonus(), minimum1 < 0.05f ? 0.5f : 0.0f);
    else b.RemoveBuff(Buff::kImpactBonusCharging);

    if (const float flanking = b.GetFlankingValue(); flanking > 0.0f)
        b.ShowBuff(Buff::kFlankingPenalty, flanking, -1.0f);
    else b.RemoveBuff(Buff::kFlankingPenalty);
    if (b.m_orders.campProgress > 0.0f) b.ShowBuff(Buff::kCamping, b.m_orders.campProgress, -1.0f);
    else b.RemoveBuff(Buff::kCamping);
}

void KVBrigade::StatusRules::ShowStanding() const {
    // A type that costs nothing per day is not marked unpaid, however much its faction owes.
    Toggle(Buff::kUnpaid, faction && faction->GetUnpaidUpkeep() > 0.0f && normal && type &&
                              type->GetConstant(KVBrigadeType::kCostPerDay) > 0.0f);
    Toggle(Buff::kSurrender, b.m_captiveState == Captive::Surrendered);
    Toggle(Buff::kRouting, b.m_captiveState == Captive::Routing);
    Toggle(Buff::kForest, (region & KVPathRegion::kForest) != 0);

    const KVCmdObject* home = b.m_home.Get();
    const bool players = world && b.GetFactionIndex() == world->Factions().GetPlayerFactionIndex();
    // Homeless means the home still exists but belongs to another faction; a null home doesn't
    // count. A general is marked only when he is the player's, and an escort not at all.
    Toggle(Buff::kHomeless, home && home->GetFactionIndex() != b.GetFactionIndex() &&
                                !b.IsOfSubclass(Subclass::Escort) && (!general || players));
    if (definition.waterunit) Toggle(Buff::kShipBeached, (region & KVPathRegion::kLand) && !contained);
    Toggle(Buff::kHasGeneral, !general && b.ContainsGeneral());
    if (definition.carrytroops) {
        // A general alone on board doesn't count as troops; he has his own buff above.
        const bool carries = std::any_of(b.GetContents().begin(), b.GetContents().end(), [](const Ref& entry) {
            const auto* brigade = dynamic_cast<const KVBrigade*>(entry.Get());
            return brigade && !brigade->IsOfSubclass(Subclass::General);
        });
        Toggle(Buff::kUnitsOnBoard, carries);
    }
    if (definition.consumesupplies)
        Toggle(Buff::kNoSupply, !beaten && !contained && b.GetCargo(kCargoSupplies) < 0.1f);

    // Clamped so that a negative morale is shown as strength 0. Exactly 0.5 no longer counts as
    // low.
    const float morale = std::max(b.m_condition.morale, 0.0f);
    if (morale < 0.5f && normal && definition.usemorale && !contained) b.ShowBuff(Buff::kLowMorale, morale, -1.0f);
    else b.RemoveBuff(Buff::kLowMorale);
    Toggle(Buff::kDefenseBonus, (flags & kFlagHalfDamage) != 0);
    Toggle(Buff::kAtHome, b.IsAtHome());
}

void KVBrigade::StatusRules::ShowHolds() const {
    Toggle(Buff::kCantLeave, contained && b.m_unitCount == 0);
    Toggle(Buff::kRoughWater, b.GetRegionPenalty() > 0.0f);
    const KVBrigade* leader = b.GetGroupLeader(0);
    // A brigade inside a container is waiting when its group leader has a command pending or is
    // already outside.
    Toggle(Buff::kWaitingToExit, contained && (leader->GetPendingCommand() || !leader->GetContainer().Get()));
    Toggle(Buff::kLockedInCombat, b.IsLockedInCombat());
    Toggle(Buff::kLevelUp, b.CanLevelUp());

    bool truce = false;
    // Truce stays false without a world, a faction or a player faction, so the relation is looked
    // up only between two factions that exist.
    if (world && faction && world->Factions().GetFaction(world->Factions().GetPlayerFactionIndex()))
        truce = world->Factions().GetFactionRelation(static_cast<uint32_t>(faction->GetIndex()),
                                          static_cast<uint32_t>(world->Factions().GetPlayerFactionIndex()))
                    .status == KVEntityFaction::FactionRelation::Status::Truce;
    Toggle(Buff::kTruce, truce);
    // A caravan's home is the route it runs: winter or a raid holds its trade up.
    if (b.IsOfSubclass(Subclass::Caravan)) {
        const auto* route = dynamic_cast<const KVTradeRoute*>(b.m_home.Get());
        Toggle(Buff::kTradeRouteBlocked, route && route->IsDisrupted());
    }
}

// Each rule either sets a buff (strength 1, the type's period), shows a value, or clears it.
void KVBrigade::UpdateStatus() {
    StatusRules rules(*this);
    m_statusDay = rules.world ? rules.world->Clock().GetGameDay() : 0.0f;
    rules.ShowMovement();
    // Must come before ShowStanding and ShowHolds, which take a null faction as neither unpaid nor
    // in truce.
    rules.faction = GetFaction();
    rules.ShowStanding();
    UpdateRecruitingStatus();
    rules.ShowHolds();
}

void KVBrigade::UpdateRecruitingStatus() {
    const bool slave = m_captiveState == Captive::Slave;
    // Recruits are wanted only below full strength, in the normal state, and once all three combat
    // timers have reached 0.5, so fighting holds recruiting up for a while.
    const bool needs = m_unitCount < GetMaxUnits() && m_combat.meleeTimer >= 0.5f && m_combat.brigadeHitTimer >= 0.5f &&
                       m_combat.otherHitTimer >= 0.5f && !slave && !IsOfSubclass(Subclass::Sheep) &&
                       m_captiveState == Captive::Normal;
    const bool source = IsSupplied();
    const bool perMan = m_brigadeType && m_brigadeType->GetConstant(KVBrigadeType::kRecruitsPerMan) > 0.0f;
    const bool pending = (GetFlags() & kFlagRecruitsPending) != 0;
    const auto toggle = [this](int32_t buff, bool on) {
        if (on) ShowBuff(buff, 1.0f, -1.0f);
        else RemoveBuff(buff);
    };
    // At most one of the three buffs is on. A supplied brigade that needs men shows recruits
    // pending if its type has a cost per man and the pending flag is set, and recruiting
    // otherwise; an unsupplied one can only show blocked.
    toggle(Buff::kRecruiting, needs && source && (!perMan || !pending));
    toggle(Buff::kRecruitsPending, needs && source && perMan && pending);
    toggle(Buff::kRecruitsBlocked, needs && !source && (GetFlags() & kFlagHomeInReach));
}

bool KVBrigade::IsLockedInCombat() const {
    const bool slave = m_captiveState == Captive::Slave;
    // Herds, migrants and slaves count as locked while their capture command has made recent
    // progress, even without a melee. Otherwise the rules below still apply.
    if (IsOfSubclass(Subclass::Sheep) || IsOfSubclass(Subclass::Migrant) || slave) {
        const KVEntityCommand* running = GetRunningCommand();
        if (running && running->GetCommandKind() == KVEntityCommandType::kCapture && running->IsRecentlyProgressed())
            return true;
    }
    const bool melee = (GetFlags() & kFlagInMelee) != 0;
    if (IsOfSubclass(Subclass::Trireme)) {
        if (!melee) return false;
        const KVWorldContext* world = GetWorld();
        const float today = world ? world->Clock().GetGameDay() : 0.0f;
        // A ship is locked only by another trireme whose attack entry is under 0.05 days old: one
        // noted on day 12.00 holds it at 12.03 but not at 12.06.
        return std::any_of(m_attackers.begin(), m_attackers.end(), [today](const auto& entry) {
            const auto* ship = dynamic_cast<const KVBrigade*>(entry.second.object.Get());
            return ship && ship->IsOfSubclass(Subclass::Trireme) && today - entry.second.day < 0.05f;
        });
    }
    // Brigades with the cavalry move style are not locked by melee, nor are routing or surrendered
    // ones.
    return melee && GetMoveStyle() != KVBrigadeType::kMoveStyleCavalry && !IsRoutingOrSurrendered();
}

bool KVBrigade::HasAnyFormation() const {
    // The group target's formation counts only while the brigade is grouped on layer 0.
    return m_group.links.GetFormation(FormationSlotCurrent) || m_group.links.GetFormation(FormationSlotLocalTarget) ||
           (IsGrouped(0) && m_group.links.GetFormation(FormationSlotGroupTarget));
}

bool KVBrigade::CanLevelUp() const {
    if (m_condition.skillpoints <= 0) return false;
    // One affordable skill is enough: with 3 points and open skills costing 4 and 3, the answer is
    // true.
    for (int32_t skill = 0; skill < kSkillCount; ++skill)
        if (CanUpgradeSkill(skill) && GetSkillUpgradeCost(skill) <= m_condition.skillpoints) return true;
    return false;
}

void KVBrigade::UpdateCrowding() {
    const KVWorldContext* world = GetWorld();
    // Cleared before the early exit below, so a brigade that no longer qualifies doesn't keep an
    // old value.
    m_crowding = 0.0f;
    m_crowdingCheckDay = world ? world->Clock().GetGameDay() : 0.0f;
    const bool players = world && GetFactionIndex() == world->Factions().GetPlayerFactionIndex();
    if (!IsCombatant() || IsRoutingOrSurrendered() || !players || GetContainer().Get() || IsWaterUnit()) {
        RemoveBuff(KVEntityBuff::kCrowded);
        return;
    }
    const RV3Vector centre = GetPosition();
    const float     r = m_radius;
    const KVBrigade* leader = GetGroupLeader(0);
    for (const KVPathRegion* region : m_nearbyRegions) {
        for (const KVPathRegion::ObjectRef& entry : region->GetBrigades()) {
            const auto* other = dynamic_cast<const KVBrigade*>(entry.Get());
            if (!other || other == this || other->GetFactionIndex() != GetFactionIndex()) continue;
            // Brigades under the same leader are meant to stand close and don't crowd each other.
            if (other->GetGroupLeader(0) == leader) continue;
            const float rOther = other->GetFootprintRadius();
            const float d2 = centre.DistanceSquared(other->GetPosition());
            if (d2 > (r + rOther) * (r + rOther)) continue;
            // A zero radius would divide by zero below, so each touching brigade counts as a full
            // 1.
            if (r * r == 0.0f) {
                m_crowding += 1.0f;
                continue;
            }
            // The overlap is squared relative to the own radius. With both radii 10, a distance of
            // 12 gives 8 and 0.64, which is ignored; a distance of 4 gives 16 and 2.56, which
            // counts as 1.
            const float overlap = Overlap(r, rOther, std::sqrt(d2));
            const float c = overlap * overlap / (r * r);
            if (c > 0.75f) m_crowding += std::min(c, 1.0f);
        }
    }
    // Each counted neighbour adds more than 0.75, so a single one is enough.
    if (m_crowding > 0.5f) ShowBuff(KVEntityBuff::kCrowded, 1.0f, -1.0f);
    else RemoveBuff(KVEntityBuff::kCrowded);
}

void KVBrigade::UpdateFrontHeld() {
    const KVWorldContext* world = GetWorld();
    m_group.frontCheckDay = world ? world->Clock().GetGameDay() : 0.0f;
    // Out of combat the front is reset to held. This is where a front lost earlier is restored.
    if (!IsCombatant() || IsRoutingOrSurrendered() || GetContainer().Get() || !(m_combat.meleeTimer < 1.0f) ||
        !AreUnitsCached()) {
        m_group.frontHeld = true;
        return;
    }
    // With the timer from 0.05 up to 1 the last answer stands, so the front doesn't flicker
    // between blows.
    if (!(m_combat.meleeTimer < 0.05f)) return;
    // Low morale or a type that swarms gives the front up at once; failing that, a formation whose
    // footprint is blocked here does. HasAnyFormation is tested before GetFormation is used.
    if (m_condition.morale < 0.25f || (m_brigadeType && m_brigadeType->AlwaysSwarms())) m_group.frontHeld = false;
    else if (HasAnyFormation() && GetNavigation() && GetFormation()->IsFootprintBlocked(*GetNavigation(), m_pos, m_dir))
        m_group.frontHeld = false;
    if (!m_group.frontHeld) return;
    // At least 1, so the ratio below can't divide by zero.
    const float own = std::max(GetThreat(), 1.0f);
    for (const auto& [id, contact] : m_attackers) {
        const auto* enemy = dynamic_cast<const KVBrigade*>(contact.object.Get());
        // Enemies under half the own threat can't break the front: against 40, an enemy of 15 is
        // passed over and one of 25 counts.
        if (!enemy || enemy->GetThreat() / own < 0.5f) continue;
        RV3Vector toward(enemy->GetPosition().x - m_pos.x, enemy->GetPosition().y - m_pos.y);
        const float length = std::sqrt(toward.x * toward.x + toward.y * toward.y);
        if (length > 0.0f) toward = RV3Vector(toward.x / length, toward.y / length);
        // 0.707 is about the cosine of 45 degrees, so a strong enough enemy further than that off
        // the facing breaks the front. One at the very same point gives 0 and breaks it too.
        if (toward.x * m_dir.x + toward.y * m_dir.y < 0.707f) {
            m_group.frontHeld = false;
            return;
        }
    }
}
