// The hold-ground goal's group upkeep (members, leader, dummy leader) and its assessment of the
// situation, which picks the goal's mode.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <list>
#include <utility>
#include <vector>

#include "game/ai/KVAIGoalHoldGround.h"
#include "game/ai/KVAIPointOfInterest.h"
#include "game/brigades/KVBrigade.h"
#include "game/brigades/KVBrigadeType.h"
#include "game/brigades/KVEntityArmyLayout.h"
#include "game/factions/KVEntityFaction.h"
#include "game/factions/KVEntityFactionRelation.h"
#include "game/factions/KVFactionTaskForce.h"
#include "game/world/KVCmdObject.h"
#include "game/world/KVWorldClock.h"
#include "game/world/KVWorldContext.h"
#include "game/world/KVWorldFactions.h"
#include "game/world/KVWorldLists.h"
#include "game/world/KVWorldObject.h"
#include "game/world/KVWorldRules.h"
#include "rv3/core/RV3Exception.h"
#include "rv3/core/RV3StringUtils.h"

namespace {

using Captive = KVBrigade::BrigadeCaptiveState;
using Subclass = KVBrigadeType::Subclass;
using BrigadeRef = KVFactionTaskForce::BrigadeRef;

// Starting value for the closest enemy. It stays this large when no hostile brigade counts, so the
// test for an enemy closer than 10 then fails.
constexpr float kFarHGG = 8999999488.0f;
constexpr float kNearRangeHGG = 20.0f, kCloseRangeHGG = 5.0f, kFalloffRangeHGG = 10.0f;
// A squared distance: 15 units.
constexpr float kJoinRangeSquaredHGG = 225.0f;
constexpr float kArrangeWidthHGG = 3.0f;

// A brigade carried by another brigade stays in the group, while one inside any other container,
// such as a building, leaves the task force. Routing, surrendered and empty brigades leave too.
bool StayingHGG(const BrigadeRef& ref) {
    if (!ref.IsValid() || !ref.Get()) return false;
    const KVBrigade& b = *ref;
    if (b.GetCaptiveState() == Captive::Routing || b.GetCaptiveState() == Captive::Surrendered) return false;
    if (b.GetUnitCount() == 0) return false;
    const KVCmdObject* container = b.GetContainer().IsValid() ? b.GetContainer().Get() : nullptr;
    return !container || dynamic_cast<const KVBrigade*>(container) != nullptr;
}

// Leaves its layer-0 group; adjusted when its group's leader stands without a path.
void DetachHGG(KVBrigade& b, bool adjust) {
    // Needed as an argument for the call; the value is not used afterwards.
    float shift = 0.0f;
    b.DetachFromGroup(shift, adjust, false);
}

// A missing group leader counts as one without a path.
bool LeaderHasNoPathHGG(const KVBrigade& b) {
    const KVBrigade* leader = b.GetGroupLeader(0);
    return !leader || !leader->GetPathSegment();
}

bool ArmedHGG(const KVBrigade& b) {
    const KVBrigadeType* type = b.GetBrigadeType();
    return type && (type->GetMeleeAttack() > 0.0f || type->GetRangedAttack() > 0.0f);
}

}  // namespace

// Works in a fixed order: drop unfit brigades, check the lists against each other, settle the
// leader, then gather the members under it. Update releases the running plans on true, so true
// must mean a real change.
bool KVAIGoalHoldGround::UpdateGroup() {
    // Enemies are left to the combat goal in this mode, so the group has no leader. False keeps
    // Update from releasing plans or ending the goal over it.
    if (m_mode == kFight) {
        m_leader.Reset();
        return false;
    }
    if (!m_taskForce.IsValid() || !m_taskForce.Get()) {
        const bool had = m_leader.IsValid();
        m_leader.Reset();
        return had;
    }
    KVFactionTaskForce& force = *m_taskForce;
    bool changed = false;
    // One ship is enough to make the whole group a water group. This is measured before the
    // removals below, so when the last ship is dropped in this call the own list ends up empty and
    // the turn to land comes with the next call.
    m_water = force.GetBrigades(KVFactionTaskForce::kWater).empty() ? 0 : 1;

    for (int side : {KVFactionTaskForce::kLand, KVFactionTaskForce::kWater}) {
        std::list<BrigadeRef>& list = force.GetBrigades(side);
        for (auto it = list.begin(); it != list.end();) {
            if (StayingHGG(*it)) {
                KVBrigade& b = **it;
                // A land brigade aboard a ship of the same task force leaves its layer-0 group, as
                // the ship now carries it.
                if (side == KVFactionTaskForce::kLand && m_water == 1) {
                    const KVBrigade* top = b.GetTopContainer();
                    if (top && top != &b && top->IsWaterUnit() && force.ContainsBrigade(top->GetID()) &&
                        b.IsGrouped(0))
                        DetachHGG(b, false);
                }
                ++it;
                continue;
            }
            if (it->IsValid() && it->Get()) {
                KVBrigade& b = **it;
                // The agent goes together with the list entry, or the size check below would
                // raise. The brigade's link back is cleared only if it still points to this task
                // force, so one already given to another keeps its new owner.
                force.RemoveAgent(b.GetID());
                if (b.GetTaskForce().IsValid() && b.GetTaskForce().Get() == &force) b.SetTaskForce({}, 0);
            }
            it = list.erase(it);
            changed = true;
        }
    }

    std::list<BrigadeRef>& own = force.GetBrigades(m_water);
    std::list<POIRef>& agents = force.GetAgents(m_water);
    const auto mismatch = [&](int which) {
        RV3_THROW(RV3Exception,
                  FormatString("Error updating hold ground group. Taskforce brigade and poi list do not match (%d). "
                               "POI Size: %d, Brigade Size: %d",
                               which, static_cast<int>(agents.size()), static_cast<int>(own.size())),
                  "KVAIGoalHoldGround");
    };
    // The two lists must stay the same length because the code below takes the front agent as the
    // point of the front brigade. The number in the message tells whether they differed before or
    // after the pruning.
    if (agents.size() != own.size()) mismatch(1);
    force.PruneAgents();
    if (agents.size() != own.size()) mismatch(2);

    KVBrigade* leader = LeaderBrigade();
    // A leader of the wrong medium is dropped, for instance a land leader once the task force has
    // gained a ship.
    if (leader && leader->IsWaterUnit() != (m_water == 1)) {
        m_leader.Reset();
        leader = nullptr;
    } else if (leader) {
        std::vector<KVBrigade*> group;
        leader->CollectGroup(group, 0, false);
        // Brigades still grouped under the leader but no longer in the task force are let go here.
        // The dummy is skipped because it is not listed as a member.
        for (KVBrigade* member : group)
            if (member && !member->IsDummy() && !force.ContainsBrigade(member->GetID()) && member->IsGrouped(0)) {
                DetachHGG(*member, LeaderHasNoPathHGG(*member));
                changed = true;
            }
    }

    // With nobody left the leader is emptied and true returned, which makes Update set the goal to
    // done.
    if (force.GetBrigades(KVFactionTaskForce::kLand).empty() && force.GetBrigades(KVFactionTaskForce::kWater).empty()) {
        m_leader.Reset();
        return true;
    }
    // A single brigade leads itself through its own point. When a pair loses one member, the
    // survivor leaves the dummy's group here and takes over as leader; on later calls the early
    // return finds nothing to do.
    if (own.size() == 1) {
        KVBrigade& only = *own.front();
        if (leader && !leader->IsGrouped(0) && leader->GetID() == only.GetID()) return changed;
        if (only.IsGrouped(0)) DetachHGG(only, LeaderHasNoPathHGG(only));
        if (agents.size() != own.size())
            RV3_THROW(RV3Exception,
                      FormatString("Error updating hold ground group. Taskforce brigade and poi list do not match. "
                                   "POI Size: %d, Brigade Size: %d (%u), Leader: %u",
                                   static_cast<int>(agents.size()), static_cast<int>(own.size()), only.GetID(),
                                   leader ? leader->GetID() : 0u),
                      "KVAIGoalHoldGround");
        m_leader = agents.front();
        return true;
    }
    if (own.empty()) return changed;

    // Two or more brigades need a dummy leader. A brigade that led itself fails this test as soon
    // as a second one joins, and a dummy waiting for removal is replaced.
    if (!leader || !leader->IsDummy() || leader->IsPendingRemoval()) {
        KVWorldContext* world = GetWorld();
        KVBrigade* dummy = world ? world->Lists().CreateDummyBrigade(own.front().Get()) : nullptr;
        if (!dummy) RV3_THROW(RV3Exception, "Hold ground goal could not make a dummy leader.", "KVAIGoalHoldGround");
        // The dummy must stand at the task force's position before the members are arranged around
        // it below.
        dummy->PlaceAt(force.GetPosition(m_water));
        dummy->UpdateRegion();
        dummy->UpdateLeaderMesh();
        dummy->CountContents();
        dummy->UpdateGroupSpeeds();
        m_faction->AddBrigade(dummy->GetSelfRef());
        // From here on the dummy's point is the leader, and LeaderBrigade finds the dummy through
        // it on the next call.
        m_leader = AddObjectPOI(KVCmdObject::Ref(dummy->GetSelfRef()), false);
        leader = dummy;
        changed = true;
    }
    std::vector<KVBrigade*> joining;
    for (const BrigadeRef& ref : own) {
        if (!ref.IsValid() || !ref.Get()) continue;
        KVBrigade& b = *ref;
        // Members already under this leader keep their place and path; the others leave their old
        // group and drop their path before they join.
        if (b.GetGroupLeader(0) == leader) continue;
        if (b.IsGrouped(0)) DetachHGG(b, true);
        b.ClearPath();
        joining.push_back(&b);
    }
    if (!joining.empty()) {
        KVEntityArmyLayout::Arrange(leader, joining, false, kArrangeWidthHGG);
        changed = true;
    }
    return changed;
}

// Sums the group's own strength, walks the watched points to collect threats, havens and friendly
// groups, then moves the mode by at most one step. The results stay in members for the plans and
// the debug text.
void KVAIGoalHoldGround::AssessSituation() {
    if (!m_taskForce.IsValid() || !m_taskForce.Get()) return;
    KVFactionTaskForce& force = *m_taskForce;
    KVWorldContext* world = GetWorld();
    const float now = world ? world->Clock().GetGameDay() : 0.0f;
    const float* table = world ? world->Rules().GetBrigadeThreatTable().data() : nullptr;
    // Measured in brigades of the current medium, to be compared with other task forces on the
    // same medium.
    const std::size_t ownCount = force.GetBrigades(m_water).size();
    const RV3Vector at = force.GetPosition(m_water);

    m_supplyDays = force.GetLandSupplyDays(255);
    m_ownStrength = 0.0f;
    for (const BrigadeRef& b : force.GetBrigades(m_water))
        if (b.IsValid() && b.Get()) m_ownStrength += b->GetThreatFromTable(false, table);
    m_canMelee = force.HasLandMelee();
    m_canShoot = force.HasLandMissile();
    m_hasFieldTroops = force.HasLandFighterNotCatapult();
    m_enemyThreat = 0.0f;
    // Rebuilt from nothing on each assessment, so enemies that have left do not linger.
    m_nearbyEnemies.clear();

    float nearThreat = 0.0f, closest = kFarHGG;
    bool havenSeen = false, joinTarget = false;
    const int32_t own = m_faction->GetIndex();
    // Each point's object is a brigade or a building far from the others in memory, and the walk
    // reads a few of its lines: with thousands of points nearly every read missed the caches, one
    // after another. The goal's table of the points' objects names them in the list's order
    // without the list's links and points, so the walk asks for the lines of the objects some
    // points ahead, and the misses overlap.
    const std::vector<POIObject>& points = GetPOIObjects();
    // While point 0 is handled, the brigade of point 16 is asked for. The number affects speed and
    // not the result.
    constexpr std::size_t kAheadHGG = 16;
    for (std::size_t i = 0; i < points.size(); ++i) {
        if (i + kAheadHGG < points.size())
            if (const KVBrigade* ahead = points[i + kAheadHGG].brigade) {
                __builtin_prefetch(ahead);
                __builtin_prefetch(&ahead->GetTaskForce());
                __builtin_prefetch(ahead->GetBrigadeType());
            }
        if (!points[i].object) continue;
        const KVAIPointOfInterest& poi = *points[i].poi;
        KVCmdObject& object = *points[i].object;
        KVBrigade* brigade = points[i].brigade;
        const int32_t theirs = object.GetFactionIndex();
        // The index tests come before the relation lookup because it takes unsigned values, and a
        // negative index would turn into a huge one.
        const bool hostile = brigade && world && theirs >= 0 && own >= 0 && theirs != own &&
                             world->Factions().GetFactionRelation(static_cast<uint32_t>(own), static_cast<uint32_t>(theirs))
                                     .status == KVEntityFactionRelation::Status::Hostile;
        if (hostile) {
            const KVBrigadeType* type = brigade->GetBrigadeType();
            // Unarmed brigades, slaves, brigades without a type or threat class and the task
            // force's own members add no threat and do not count as near.
            if (!ArmedHGG(*brigade) || brigade->GetCaptiveState() == Captive::Slave || !type ||
                type->GetDefinition().threatclass == KVBrigadeType::ThreatClass::None || force.ContainsBrigade(brigade->GetID()))
                continue;
            const RV3Vector there = brigade->GetPosition();
            // Measured to the edge of the enemy's footprint, so it turns negative when the task
            // force stands inside it.
            const float d = std::sqrt(at.DistanceSquared(there)) - brigade->GetFootprintRadius();
            const float t = brigade->GetThreatFromTable(false, table);
            if (d < kNearRangeHGG) {
                m_nearbyEnemies.push_back(poi.self);
                m_lastEnemyNearDay = now;
            }
            // This total has no distance limit: each hostile brigade that passed the tests counts
            // in full, while nearThreat fades with distance.
            m_enemyThreat += t;
            closest = std::min(closest, d);
            if (d < kCloseRangeHGG) nearThreat += t;
            else if (d < kFalloffRangeHGG) nearThreat += t * (1.0f - (d - kCloseRangeHGG) / kCloseRangeHGG);
        } else if (theirs == own && !brigade &&
                   (object.IsKindOf(KVWorldObject::kTypeFort) || object.IsKindOf(KVWorldObject::kTypeCity))) {
            havenSeen = true;
        } else if (theirs == own && brigade && brigade->GetTaskForce().IsValid() && brigade->GetTaskForce().Get() &&
                   brigade->GetTaskForce().Get() != &force) {
            const std::size_t size = brigade->GetTaskForce()->GetBrigades(m_water).size();
            // Another task force of the faction is worth joining when it has at least as many
            // brigades on this medium and its point lies within 15 units. Equal sizes count.
            if (size >= ownCount && poi.position.DistanceSquared(at) < kJoinRangeSquaredHGG) joinTarget = true;
        }
    }

    // A strength of zero or less counts as threatened without a division. Otherwise a near threat
    // of 80 against a strength of 100 is over the limit, and 70 is not.
    const bool threatened = m_ownStrength <= 0.0f || nearThreat / m_ownStrength > 0.75f;
    const auto engaged = [&](float x) { return force.IsAnyBrigadeAboveFirstLevel(m_water, x); };
    const auto hurt = [&](float x) { return force.IsAnyBrigadeOutsideRange(m_water, x); };
    const int32_t phase = Phase();
    // A ratio over a strength of 0 is infinite for any threat and no number for none.
    const float ratio = m_enemyThreat / m_ownStrength;

    // The order of the tests is their priority: the first that matches settles the mode for this
    // assessment.
    switch (m_mode) {
    case kHold: {
        if (m_canMelee) {
            if (engaged(0.05f)) {
                m_mode = kFight;
                break;
            }
        } else if (!m_canShoot && havenSeen) {
            // A group that can neither fight hand to hand nor shoot withdraws as soon as a city or
            // fort of its own faction is among the points.
            m_mode = kWithdraw;
            break;
        }
        if (joinTarget) {
            m_mode = kJoin;
            break;
        }
        if (hurt(0.05f)) {
            // Before phase 5 the group simply fights. From then on each test assumes the ones
            // above it failed: with more than 5 days of supply and a strength of 100, a threat of
            // 120 is fought and one of 130 makes the group withdraw. A strength of 0 also ends in
            // withdrawal, since neither infinity nor a missing number is below 1.25.
            if (phase < 5) m_mode = kFight;
            else if (m_nearbyEnemies.empty()) m_mode = kWithdraw;
            else if (m_hasRebel) m_mode = kFight;
            else if (!m_canMelee && !m_canShoot) m_mode = kWithdraw;
            else if (m_supplyDays <= 5.0f) m_mode = kWithdraw;
            else if (m_ownStrength < 0.0f) m_mode = kWithdraw;
            else if (ratio < 1.25f) m_mode = kFight;
            else m_mode = kWithdraw;
            break;
        }
        // Attacks unprovoked when an enemy is closer than 10 units. From phase 5 the whole threat
        // must also be under half the group's strength: 40 against 100 passes, 60 does not.
        if (!m_nearbyEnemies.empty() && closest < 10.0f && (m_canMelee || m_canShoot) && m_supplyDays > 5.0f &&
            m_ownStrength >= 0.0f && (phase < 5 || ratio < 0.5f)) {
            m_mode = kFight;
            break;
        }
        // From phase 5 a group also withdraws after more than 12 days with no enemy near. Supplies
        // under 3 days have the same effect in any phase.
        if (phase >= 5 && threatened) m_mode = kWithdraw;
        else if (phase >= 5 && now - m_lastEnemyNearDay > 12.0f) m_mode = kWithdraw;
        else if (m_supplyDays < 3.0f) m_mode = kWithdraw;
        break;
    }
    case kJoin:
        // Fighting comes before the search for a partner. If the friendly group has gone, the goal
        // holds again.
        if (m_canMelee && engaged(0.05f)) m_mode = kFight;
        else if (!joinTarget) m_mode = kHold;
        break;
    case kWithdraw:
        // No branch here leads straight back to kHold; a withdrawing group gets there by way of
        // joining or fighting.
        if (m_canMelee && engaged(0.05f)) m_mode = kFight;
        else if (joinTarget) m_mode = kJoin;
        break;
    case kFight:
        // The limit for staying in the fight is 0.5, against 0.05 for entering it. Below it the
        // goal turns to a friendly group, or holds once no enemy is near; with enemies still near
        // and nobody to join it keeps fighting.
        if (engaged(0.5f)) break;
        if (joinTarget) m_mode = kJoin;
        else if (m_nearbyEnemies.empty()) m_mode = kHold;
        break;
    default:
        break;
    }
}
