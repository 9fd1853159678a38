// Who fights whom: the score of each own brigade against each enemy, the tasks the scores give,
// and the attack directions that spread melee attackers around an enemy.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <list>

#include "game/ai/KVAIGoalCombat.h"
#include "game/ai/KVAIGoalCombatSupport.h"
#include "game/ai/KVAIPointOfInterest.h"
#include "game/ai/KVPOIRoute.h"
#include "game/brigades/KVBrigade.h"
#include "game/brigades/KVBrigadeType.h"
#include "game/world/KVWorldContext.h"
#include "game/world/KVWorldRules.h"
#include "platform/CrtRand.h"

namespace cb = kvaicombat;

namespace {

using POIRef = KVAIGoal::POIRef;
using Captive = KVBrigade::BrigadeCaptiveState;

constexpr float kPi = 3.14159265358979f;
constexpr float kSpreadLimit = 0.5f;   // an attack direction keeps at least this dot with the request
constexpr float kCrowdingDot = 0.5f;   // within 60 degrees of another attacker is too close
constexpr float kAttackWidth = 2.0f;


// A logistic fall from about 1 at x = a to about 0 at x = b, unclamped.
float LogisticFall(float a, float b, float x) { return 1.0f / (1.0f + std::exp(10.0f * (x - a) / (b - a) - 5.0f)); }


// The heading on which the agent's land or water route arrives at the enemy. Both assigning passes
// use it as the requested attack direction, so a brigade turns from its natural approach only when
// others crowd it.
RV3Vector EndHeading(const POIRef& agent, const POIRef& enemy) {
    return agent->FindRoute(enemy, agent->IsWaterBrigade())->GetEndDirection();
}

}  // namespace

RV3Vector KVAIGoalCombat::POIEnemyCombatData::ChooseAttackDirection(const RV3Vector& requested, float limit) const {
    // Results 51 to 99 start with the positive turn, the rest with the negative one; the loop then
    // tries the opposite side if the first fails.
    const float side = plat::crt::rand() % 100 > 50 ? 1.0f : -1.0f;
    for (const float turn : {side, -side}) {
        RV3Vector candidate = requested;
        bool failed = false;
        for (const POIRef& attacker : attackers) {
            if (!cb::Live(attacker) || !attacker->HasObject()) continue;
            // Creating a missing record avoids a null here, and its default kHold mode makes the
            // next test skip it.
            const POIAgentCombatData* other = AgentData(attacker, true);
            if (other->mode != kAttack || !cb::IsUnit(other->direction)) continue;
            if (!(cb::Dot(candidate, other->direction) > kCrowdingDot)) continue;
            // The turn is measured from the other attacker, not from the request. With the request
            // at 0 degrees and an attacker at -20, the positive side gives 40 (dot 0.77, kept) and
            // the negative side -80 (dot 0.17, failed).
            const float angle = std::atan2(other->direction.y, other->direction.x) + turn * kPi / 3.0f;
            const RV3Vector turned(std::cos(angle), std::sin(angle));
            // Later attackers are compared with the turned candidate, but the limit stays tied to
            // the original request, so repeated turns cannot drift away from it.
            if (limit > cb::Dot(turned, requested)) {
                failed = true;
                break;
            }
            candidate = turned;
        }
        if (!failed) return candidate;
    }
    return RV3Vector();
}

int KVAIGoalCombat::ScorePair(const POIRef& agent, const POIRef& enemy) {
    KVBrigade* own = cb::BrigadeOf(agent);
    KVBrigade* foe = cb::BrigadeOf(enemy);
    if (!own || !foe) return 2;
    POIAgentCombatData* data = AgentData(agent, true);
    POIEnemyCombatData* enemyData = EnemyData(enemy, true);
    const KVPOIRoute* route = agent->FindRoute(enemy, agent->IsWaterBrigade());
    // An enemy with no entry counts as reachable, so missing routes must already be recorded as
    // blocked: the early return below then keeps the route cost from being read.
    const bool blocked = data->pathBlocked[foe->GetID()];

    float score = 0.0f;
    if (own->GetTargetContacts().count(foe->GetID())) {
        score = 10.0f;  // already fighting it: the way there no longer matters
    } else {
        if (cb::MeleeWithin(*own, cb::kEngagedDays) || blocked) return 2;
        // Cost 2 gives about 9.9 points, 8.5 gives 5 and 15 gives about 0.07.
        score = 10.0f * LogisticFall(2.0f, 15.0f, route->cost);
    }
    const float ownThreat = cb::ThreatOf(*own), foeThreat = cb::ThreatOf(*foe);
    // Weaker enemies score higher: a threat ratio of 0.5 adds nearly 4, 1.75 adds 2 and 3 almost
    // nothing. The floor of 1 prevents division by zero.
    score += 4.0f * LogisticFall(0.5f, 3.0f, foeThreat / (ownThreat > 1.0f ? ownThreat : 1.0f));
    if (m_armedEnemy && foeThreat <= 0.0f)
        score = -1.0f;  // while some enemy fights back, one that cannot is no target
    else if (own->CanMelee() && !own->IsAvailable())
        score += 2.0f;
    if (own->IsAvailable()) {
        const KVBrigadeType* type = foe->GetBrigadeType();
        // A missileDefence of 0.3 adds 7; a foe without a type counts as 0 and adds the full 10.
        score += (1.0f - (type ? type->GetBuildValues().missileDefence : 0.0f)) * 10.0f;
    }
    if (score > 0.0f) {
        // Both lists are multimaps, so scoring a pair twice without clearing them would list it
        // twice.
        InsertCandidate(data->candidates, score, enemy);
        InsertCandidate(enemyData->candidates, score, agent);
    }
    return 1;
}

// Needs the pairs scored first. Enemies choose in list order, and each task set here takes its
// agent out of kHold, so a later enemy cannot claim it again.
void KVAIGoalCombat::AssignByEnemy() {
    for (const POIRef& enemy : m_enemies) {
        POIEnemyCombatData* enemyData = EnemyData(enemy, false);
        KVBrigade* foe = cb::BrigadeOf(enemy);
        if (!foe || !enemyData || enemyData->candidates.empty() || !enemyData->attackers.empty()) continue;
        if (m_armedEnemy && !(foe->IsCombatant() && !foe->IsRoutingOrSurrendered())) continue;
        for (const auto& [score, candidate] : enemyData->candidates) {
            KVBrigade* own = cb::BrigadeOf(candidate);
            POIAgentCombatData* data = AgentData(candidate, false);
            if (!own || !data || data->mode != kHold) continue;
            // Ends the search for this enemy, whereas a failed attack direction below moves on to
            // the next candidate.
            if (cb::IsGeneral(*own)) break;
            // A shooter takes an enemy that cannot shoot back, unless it is far the stronger.
            if (own->IsAvailable() && !foe->IsAvailable() && !foe->IsSheep() &&
                foe->GetCaptiveState() != Captive::Surrendered && cb::ThreatOf(*foe) * 1.5f > cb::ThreatOf(*own)) {
                // With a foe threat of 10, an own threat of 12 shoots (15 > 12), while 15 or more
                // falls through to melee. A shooter is not added to the attackers, so it takes up
                // no direction around the enemy.
                data->SetTask(kRange, enemy, own->GetPosition(), RV3Vector(), 0.0f);
                break;
            }
            if (!own->CanMelee()) break;
            const RV3Vector direction = enemyData->ChooseAttackDirection(EndHeading(candidate, enemy), kSpreadLimit);
            if (cb::IsUnit(direction)) {
                data->SetTask(kAttack, enemy, foe->GetPosition(), direction, kAttackWidth);
                enemyData->attackers.push_back(candidate);
                break;
            }
        }
    }
}

void KVAIGoalCombat::AssignRemaining() {
    while (m_agentCursor != m_agentSweep.end()) {
        const POIRef agent = *m_agentCursor;
        POIAgentCombatData* data = IsCursorAgentValid() ? AgentData(agent, false) : nullptr;
        KVBrigade* own = cb::BrigadeOf(agent);
        if (data && own && data->mode == kHold && IsBrigadeRunByGoal(*own)) {
            if (cb::IsGeneral(*own)) {
                data->SetTask(kMerge, agent, own->GetPosition(), RV3Vector(), 0.0f);
            } else if (!data->candidates.empty() && (own->IsAvailable() || own->CanMelee())) {
                // Only the best candidate is tried; if no direction is free, the agent stays on
                // hold.
                const POIRef enemy = data->candidates.begin()->second;
                if (KVBrigade* foe = cb::BrigadeOf(enemy)) {
                    if (own->IsAvailable()) {
                        data->SetTask(kRange, enemy, own->GetPosition(), RV3Vector(), 0.0f);
                    } else {
                        POIEnemyCombatData* enemyData = EnemyData(enemy, true);
                        const RV3Vector direction =
                            enemyData->ChooseAttackDirection(EndHeading(agent, enemy), kSpreadLimit);
                        if (cb::IsUnit(direction)) {
                            data->SetTask(kAttack, enemy, foe->GetPosition(), direction, kAttackWidth);
                            enemyData->attackers.push_back(agent);
                        }
                        // Step on before returning, or an agent that found no direction would be
                        // tried again on every update.
                        ++m_agentCursor;
                        return;  // one melee direction attempt per update
                    }
                }
            }
        }
        ++m_agentCursor;
    }
}

float KVAIGoalCombat::POIEnemyCombatData::GetSmallestAttackerAngle(const RV3Vector& direction,
                                                                   const KVBrigade& agent) const {
    // Results are in radians and at most about 4.7, so 20 can only mean that nobody is near.
    float smallest = 20.0f;
    for (const POIRef& attacker : attackers) {
        // The agent may already be listed, and its own direction would give an angle of zero.
        if (!cb::Live(attacker) || !attacker->HasObject() || attacker->object.Get() == &agent) continue;
        const POIAgentCombatData* other = AgentData(attacker, true);
        if (other->mode != kAttack || !cb::IsUnit(other->direction)) continue;
        const float dot = cb::Dot(direction, other->direction);
        // Attackers more than about 135 degrees away come from the far side and do not limit the
        // front.
        if (dot < -0.707f) continue;
        // Rounding can push the dot just past 1, where acos gives NaN and std::min would silently
        // ignore the closest attacker. An angle of 30 degrees yields about 1.05.
        smallest = std::min(smallest, 2.0f * std::acos(std::clamp(dot, -1.0f, 1.0f)));
    }
    return smallest;
}
