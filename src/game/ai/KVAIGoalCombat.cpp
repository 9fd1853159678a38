// The combat goal's life: taking over its task force, its enemies, the state machine that spreads
// a re-plan over many updates, its saved form and its debug output.
#include "game/ai/KVAIGoalCombat.h"

#include <algorithm>
#include <cstdint>
#include <list>
#include <memory>
#include <string>

#include "game/ai/KVAIConstants.h"
#include "game/ai/KVAIGoalCombatSupport.h"
#include "game/ai/KVAIPointOfInterest.h"
#include "game/ai/KVAISession.h"
#include "game/ai/KVPOIRoute.h"
#include "game/brigades/KVBrigade.h"
#include "game/brigades/KVBrigadeType.h"
#include "game/brigades/KVFormations.h"
#include "game/factions/KVEntityFaction.h"
#include "game/factions/KVFactionTaskForce.h"
#include "game/nav/KVPathSearch.h"
#include "game/world/KVCmdObject.h"
#include "game/world/KVSavedFields.h"
#include "game/world/KVWorldClock.h"
#include "game/world/KVWorldContext.h"
#include "game/world/KVWorldDrawing.h"
#include "game/world/KVWorldGround.h"
#include "rv3/2d/RV3PathSegment.h"
#include "rv3/core/RV3Exception.h"
#include "rv3/core/RV3StringUtils.h"
#include "rv3/types/RV3BoundSerializerBase.h"
#include "rv3/types/RV3BuiltInSerializer.h"
#include "rv3/types/RV3XMLChildIterator.h"
#include "rv3/xml/RV3XMLTree.h"

namespace cb = kvaicombat;

namespace {

using POIRef = KVAIGoal::POIRef;

constexpr float kRouteSpacing = 2.0f;      // the clearance the routes to enemies are searched with
constexpr float kRouteRequestMelee = 0.1f;  // an agent in melee this recently asks for no routes


// The route can be followed: straight or over regions, or a path the search found.
bool IsRouteUsable(const KVPOIRoute& route) {
    if (route.state == KVPOIRoute::kStraight || route.state == KVPOIRoute::kRegionRoute) return true;
    return route.state == KVPOIRoute::kPathReady && route.pathRequest && route.pathRequest->Succeeded();
}

// Straight and region routes can be usable without a path request, so a null here does not mean
// the route failed. IsRouteUsable has to be asked for that.
const RV3PathSegment* FirstSegment(const KVPOIRoute& route) {
    return route.pathRequest && route.pathRequest->Succeeded() ? route.pathRequest->segments.get() : nullptr;
}

const char* ModeText(int32_t mode) {
    switch (mode) {
    case KVAIGoalCombat::kAttack: return "attack";
    case KVAIGoalCombat::kRange: return "range";
    case KVAIGoalCombat::kEvade: return "evade";
    case KVAIGoalCombat::kHold: return "hold";
    default: return "";
    }
}

// Raises before anything of the goal is made: a goal that raised in its own constructor would
// already sit in its faction's list, which would delete it a second time.
KVEntityFaction* RequireTaskForce(KVEntityFaction* faction, const KVAIGoal::TaskForceRef& taskForce) {
    if (!cb::Live(taskForce)) RV3_THROW(RV3Exception, "Error creating Combat goal. Taskforce is not valid.", "KVAIGoalCombat");
    return faction;
}

}  // namespace

// --- The records ---

void KVAIGoalCombat::InsertCandidate(Candidates& list, float score, const POIRef& poi) { list.emplace(score, poi); }

// The index holds plain pointers and does not follow the list by itself. Whoever changes m_enemies
// must call this afterwards, or IsCursorEnemyValid will skip new enemies and accept ones that were
// dropped.
void KVAIGoalCombat::IndexEnemies() {
    m_enemyIndex.clear();
    for (const POIRef& poi : m_enemies)
        if (cb::Live(poi)) m_enemyIndex.insert(poi.Get());
}

// Overwrites the whole task but leaves the candidate list and the blocked-path record as they are,
// so a task can be given in the middle of a plan without losing its scores.
void KVAIGoalCombat::POIAgentCombatData::SetTask(int32_t newMode, const POIRef& newTarget, const RV3Vector& newPosition,
                                                 const RV3Vector& newDirection, float newWidth) {
    mode = newMode;
    target = newTarget;
    position = newPosition;
    direction = newDirection;
    width = newWidth;
}

// Used at the start of a plan, when the old scores must go along with the old task.
void KVAIGoalCombat::POIAgentCombatData::Reset() {
    candidates.clear();
    Idle();
}

// Drops the task but keeps the candidates, and leaves the position at its old value. The position
// therefore means something only while the mode is not kHold and the target is live.
void KVAIGoalCombat::POIAgentCombatData::Idle() {
    target.Reset();
    direction = RV3Vector();
    width = 0.0f;
    mode = kHold;
}

// Finds the record this goal keeps on an agent's point. Returns null for a dead point, and also
// when there is no record and create is false, so callers that pass false must test the result.
KVAIGoalCombat::POIAgentCombatData* KVAIGoalCombat::AgentData(const POIRef& poi, bool create) {
    if (!cb::Live(poi)) return nullptr;
    if (auto* data = dynamic_cast<POIAgentCombatData*>(poi->GetUserData(kAgentTag))) return data;
    if (!create) return nullptr;
    auto made = std::make_unique<POIAgentCombatData>();
    // The plain pointer is taken before the move, because the unique_ptr is empty once the point
    // has the record.
    POIAgentCombatData* data = made.get();
    poi->SetUserData(std::move(made));
    return data;
}

// The enemy's counterpart of AgentData, with the same rules for null. It uses a tag of its own, so
// one point can carry both kinds of record.
KVAIGoalCombat::POIEnemyCombatData* KVAIGoalCombat::EnemyData(const POIRef& poi, bool create) {
    if (!cb::Live(poi)) return nullptr;
    if (auto* data = dynamic_cast<POIEnemyCombatData*>(poi->GetUserData(kEnemyTag))) return data;
    if (!create) return nullptr;
    auto made = std::make_unique<POIEnemyCombatData>();
    POIEnemyCombatData* data = made.get();
    poi->SetUserData(std::move(made));
    return data;
}

// --- Construction ---

KVAIGoalCombat::KVAIGoalCombat(KVEntityFaction* faction, const GoalRef& parent, const TaskForceRef& taskForce,
                               const std::list<BrigadeRef>& enemies)
    : KVAIGoal(RequireTaskForce(faction, taskForce), parent), m_taskForce(taskForce) {
    // Marks this goal as the one running the task force. Update and the destructor both compare
    // against this mark to see whether another goal has taken the task force over.
    m_taskForce->SetGoal(m_self);
    for (const BrigadeRef& enemy : enemies) {
        if (!cb::Live(enemy)) continue;
        KVBrigade& brigade = *enemy;
        // One enemy able to fight is enough to set this. Replan works it out again from the
        // enemies' state at that time.
        if (brigade.IsCombatant() && !brigade.IsRoutingOrSurrendered()) m_armedEnemy = true;
        m_enemies.push_back(AddObjectPOI(KVCmdObject::Ref(brigade.GetSelfRef()), false));
    }
    IndexEnemies();
}

// Used by LoadChild. The goal has no task force and no enemies until Load fills them in.
KVAIGoalCombat::KVAIGoalCombat(KVEntityFaction* faction, const GoalRef& parent) : KVAIGoal(faction, parent) {}

// The task force is released only if it still names this goal as its runner. Without that test,
// deleting an old goal would take the task force away from its successor.
KVAIGoalCombat::~KVAIGoalCombat() {
    if (cb::Live(m_taskForce)) {
        const GoalRef& runner = m_taskForce->GetGoal();
        if (cb::Live(runner) && runner.Get() == this) m_taskForce->ReleaseFromGoal();
    }
}

// Merges the new list into the old one instead of replacing it, so an enemy that stays keeps its
// point and the record on it. Going from brigades 4 and 7 to 7 and 9, the agents attacking 4 are
// idled and its point leaves the list, 7 is untouched, and 9 gets a point.
void KVAIGoalCombat::SetEnemies(const std::list<BrigadeRef>& enemies) {
    const auto listed = [&](uint32_t id) {
        for (const BrigadeRef& brigade : enemies)
            if (cb::Live(brigade) && brigade->GetID() == id) return true;
        return false;
    };
    for (auto it = m_enemies.begin(); it != m_enemies.end();) {
        // A dead point, or one without an object, has no id to compare, so it is erased without
        // releasing agents.
        const bool alive = cb::Live(*it) && (*it)->HasObject();
        if (alive && listed((*it)->object->GetID())) {
            ++it;
            continue;
        }
        if (alive) ReleaseAgentsOf((*it)->object->GetID());
        it = m_enemies.erase(it);
    }
    for (const BrigadeRef& brigade : enemies) {
        if (!cb::Live(brigade)) continue;
        bool known = false;
        // The search also covers points added earlier in this loop, so a brigade listed twice is
        // added once.
        for (const POIRef& poi : m_enemies)
            if (cb::Live(poi) && poi->HasObject() && poi->object->GetID() == brigade->GetID()) known = true;
        if (!known) m_enemies.push_back(AddObjectPOI(KVCmdObject::Ref(brigade->GetSelfRef()), false));
    }
    IndexEnemies();
}

// Idles the agents whose target is this object. They are matched by object id, not by point, and
// keep their other candidates.
void KVAIGoalCombat::ReleaseAgentsOf(uint32_t objectId) {
    for (const POIRef& agent : AllAgents()) {
        POIAgentCombatData* data = AgentData(agent, false);
        if (data && cb::Live(data->target) && data->target->HasObject() && data->target->object->GetID() == objectId)
            data->Idle();
    }
}

// Returns a new list, land agents first and then water, so callers can walk it without depending
// on the task force's own lists. It is empty when there is no live task force.
std::list<POIRef> KVAIGoalCombat::AllAgents() const {
    std::list<POIRef> all;
    if (!cb::Live(m_taskForce)) return all;
    for (int side : {KVFactionTaskForce::kLand, KVFactionTaskForce::kWater})
        for (const POIRef& agent : m_taskForce->GetAgents(side)) all.push_back(agent);
    return all;
}

// The sweeps are copies, so a walk spread over many updates survives changes to the task force or
// to m_enemies. Its entries may go stale, which is why the cursor checks exist, and newcomers wait
// for the next rebuild. Both cursors end up at the end, and the caller must rewind those it needs.
void KVAIGoalCombat::RebuildSweeps() {
    m_agentSweep.clear();
    for (const POIRef& agent : AllAgents())
        if (cb::Live(agent)) m_agentSweep.push_back(agent);
    m_enemySweep = m_enemies;
    m_agentCursor = m_agentSweep.end();
    m_enemyCursor = m_enemySweep.end();
}

// The agent may have died or moved to another task force since the sweep was copied, so its
// brigade must still belong to this goal's task force.
bool KVAIGoalCombat::IsCursorAgentValid() const {
    if (m_agentCursor == m_agentSweep.end()) return false;
    const KVBrigade* brigade = cb::BrigadeOf(*m_agentCursor);
    return brigade && cb::Live(brigade->GetTaskForce()) && cb::Live(m_taskForce) &&
           brigade->GetTaskForce().Get() == m_taskForce.Get();
}

bool KVAIGoalCombat::IsCursorEnemyValid() const {
    // A live point of the list holds its brigade for this goal alone (one point per object),
    // so finding the point finds the brigade without walking the list each update.
    if (m_enemyCursor == m_enemySweep.end() || !cb::BrigadeOf(*m_enemyCursor)) return false;
    return m_enemyIndex.count(m_enemyCursor->Get()) != 0;
}

// Acts as the outer half of a nested loop that is spread over updates; the caller steps the enemy
// cursor itself. With agents A, B and enemies X, Y the pairs run AX, AY, BX, BY. After BY both
// cursors are rewound for the next state and the result is true. An empty agent sweep gives true
// at once.
bool KVAIGoalCombat::AdvanceCursors() {
    if (m_enemyCursor == m_enemySweep.end() && m_agentCursor != m_agentSweep.end()) {
        ++m_agentCursor;
        m_enemyCursor = m_enemySweep.begin();
    }
    if (m_agentCursor != m_agentSweep.end()) return false;
    m_agentCursor = m_agentSweep.begin();
    m_enemyCursor = m_enemySweep.begin();
    return true;
}

// Without a world the day is 0.
float KVAIGoalCombat::GameDay() const {
    const KVWorldContext* world = GetWorld();
    return world ? world->Clock().GetGameDay() : 0.0f;
}

// --- The tables ---

const float* KVAIGoalCombat::GetConstants() const { return AI().constants.Constants(kGoalCombat); }

const float* KVAIGoalCombat::GetThreatTable(int) const { return AI().constants.ThreatTable(kGoalCombat); }

bool KVAIGoalCombat::AddBrigade(KVBrigade* brigade, int role) {
    if (!cb::Live(m_taskForce) || !brigade) return false;
    m_taskForce->AddBrigade(brigade, role);
    return true;
}

// --- The state machine ---

int KVAIGoalCombat::Update(float) {
    // Each update runs one state of the switch below, and the per-pair and per-agent states handle
    // one entry at a time. A plan thus passes through contacts, routes, path checks, scoring,
    // assignment and orders before it returns to kWatch.
    UpdateReinforcements();
    if (!cb::Live(parentGoal) && m_state != kComplete)
        RV3_THROW(RV3Exception, "Combat goal parent should always be valid.", "KVAIGoalCombat");
    // If another goal now runs the task force, only the reference is dropped. The task force
    // itself is left alone, since it is no longer this goal's to release.
    if (cb::Live(m_taskForce)) {
        const GoalRef& runner = m_taskForce->GetGoal();
        if (!cb::Live(runner) || runner->GetId() != m_id) m_taskForce.Reset();
    }
    // This comes before the switch so that no planning step starts without a task force or an
    // enemy. Watch then returns before its timers, so no new plan begins while either is missing.
    if (!cb::Live(m_taskForce) || m_enemies.empty()) {
        ReleaseActivePlans();
        ClearCandidatePlans();
        m_state = kWatch;
    }
    switch (m_state) {
    case kReplan: Replan(); break;
    case kContacts: FindContacts(); break;
    case kPause: m_state = kPairScoring; break;
    case kRouteRequests: RequestRoutes(); break;
    case kPathChecks: CheckNextPath(); break;
    case kPairScoring:
        // One pair is scored per update. A pair that has gone stale is skipped, but the cursor
        // still moves, so the sweep cannot get stuck on it.
        if (m_agentCursor != m_agentSweep.end() && m_enemyCursor != m_enemySweep.end()) {
            if (IsCursorAgentValid() && IsCursorEnemyValid()) ScorePair(*m_agentCursor, *m_enemyCursor);
            ++m_enemyCursor;
        }
        if (AdvanceCursors()) m_state = kAssignByEnemy;
        break;
    case kAssignByEnemy:
        AssignByEnemy();
        m_agentCursor = m_agentSweep.begin();
        m_state = kAssignRemaining;
        break;
    case kAssignRemaining:
        AssignRemaining();
        // The state is kept until the agent cursor reaches the end, so this step may take several
        // updates.
        if (m_agentCursor == m_agentSweep.end()) {
            m_agentCursor = m_agentSweep.begin();
            // The time is taken before the first order of the pass, so the wait for the next order
            // pass in Watch includes the updates this one needs.
            m_lastOrderDay = GameDay();
            m_state = kOrders;
        }
        break;
    case kOrders:
        if (m_agentCursor != m_agentSweep.end()) {
            // The orders read the agent's point and its target's; refreshing every point each
            // update would make an update's cost grow with the battle.
            if (cb::Live(*m_agentCursor) && (*m_agentCursor)->HasObject()) {
                (*m_agentCursor)->RefreshFromObject();
                const POIAgentCombatData* data = AgentData(*m_agentCursor, false);
                if (data && cb::Live(data->target) && data->target->HasObject()) data->target->RefreshFromObject();
            }
            if (IsCursorAgentValid()) ExecuteAgent(*m_agentCursor);
            ++m_agentCursor;
        }
        if (m_agentCursor == m_agentSweep.end()) m_state = kWatch;
        break;
    case kWatch: Watch(); break;
    case kComplete: m_finished = true; break;
    default: break;
    }
    return 1;
}

// Clears what the last plan left before FindContacts writes new tasks and attackers. Agents that
// IsPOIRunByGoal does not accept keep their records.
void KVAIGoalCombat::Replan() {
    ClearPlan();
    DropUnkeptPOIs();
    RefreshPOIPositions();
    if (cb::Live(m_taskForce)) {
        m_taskForce->GetFront(KVFactionTaskForce::kLand).Reset();
        m_taskForce->GetFront(KVFactionTaskForce::kWater).Reset();
        for (const POIRef& agent : AllAgents())
            if (cb::Live(agent) && IsPOIRunByGoal(agent))
                if (POIAgentCombatData* data = AgentData(agent, false)) data->Reset();
    }
    // Worked out afresh for each plan. Brigades that are routing, have surrendered or sit inside a
    // container do not count, so if all enemies are like that the flag stays false.
    m_armedEnemy = false;
    for (const POIRef& enemy : m_enemies) {
        if (!cb::Live(enemy)) continue;
        const KVBrigade* brigade = enemy->GetBrigade();
        if (brigade && brigade->IsCombatant() && !brigade->IsRoutingOrSurrendered() && !cb::Live(brigade->GetContainer()))
            m_armedEnemy = true;
        if (POIEnemyCombatData* data = EnemyData(enemy, false)) data->Reset();
    }
    m_state = kContacts;
}

// Brigades already touching an enemy get their attack task here, ahead of any scoring, and
// RequestRoutes then passes them over.
void KVAIGoalCombat::FindContacts() {
    for (const POIRef& agent : AllAgents()) {
        KVBrigade* own = cb::BrigadeOf(agent);
        if (!own) continue;
        // The record is made before the melee test, so agents that cannot fight hand to hand have
        // one too.
        POIAgentCombatData* data = AgentData(agent, true);
        if (!own->CanMelee()) continue;
        for (const auto& [id, contact] : own->GetTargetContacts()) {
            if (!cb::Live(contact.object) || cb::Live(contact.object->GetContainer())) continue;
            const auto* enemy = dynamic_cast<const KVBrigade*>(contact.object.Get());
            if (!enemy || enemy->IsWaterUnit() != own->IsWaterUnit()) continue;
            // A contact counts only if this goal already has a point for it; strangers are
            // ignored.
            const POIRef target = FindPOI(id);
            if (!cb::Live(target)) continue;
            RV3Vector heading;
            own->GetDirection(heading);
            // The agent keeps its present heading and its own frontage, with the enemy's position
            // as its goal. The first contact that fits wins, so an agent gets one target and is
            // listed once among that enemy's attackers.
            data->SetTask(kAttack, target, enemy->GetPosition(), heading, cb::FrontageOf(*own));
            EnemyData(target, true)->attackers.push_back(agent);
            break;
        }
    }
    m_state = kRouteRequests;
}

// Asks for the routes of all chosen pairs in one update, so the searches are under way before
// CheckNextPath looks at them one by one. Pairs passed over here are not lost: CheckNextPath asks
// for the route of every valid pair itself.
void KVAIGoalCombat::RequestRoutes() {
    KVWorldContext* world = GetWorld();
    if (cb::Live(m_taskForce) && world) {
        for (int side : {KVFactionTaskForce::kLand, KVFactionTaskForce::kWater}) {
            for (const POIRef& agent : m_taskForce->GetAgents(side)) {
                const KVBrigade* own = cb::BrigadeOf(agent);
                if (!own || !IsPOIRunByGoal(agent)) continue;
                const POIAgentCombatData* data = AgentData(agent, false);
                // An agent without a record counts as holding. One that FindContacts gave a task,
                // or that was in melee a moment ago, needs no route to choose a target.
                if ((data && data->mode != kHold) || cb::MeleeWithin(*own, kRouteRequestMelee)) continue;
                for (const POIRef& enemy : m_enemies) {
                    const KVBrigade* foe = cb::BrigadeOf(enemy);
                    if (!foe || (side == KVFactionTaskForce::kWater && !foe->IsWaterUnit())) continue;
                    agent->FindRoute(enemy, agent->IsWaterBrigade())->CalcMovePath(*world, kRouteSpacing);
                }
            }
        }
    }
    // The copies made here serve the path checks, scoring, assignment and first order pass, so all
    // of them work on the same agents and enemies.
    RebuildSweeps();
    m_agentCursor = m_agentSweep.begin();
    m_enemyCursor = m_enemySweep.begin();
    m_state = kPathChecks;
}

// Settles one pair per update and notes whether the agent's way to that enemy is blocked. An
// unfinished search holds up the pairs behind it, because the cursor stays where it is.
void KVAIGoalCombat::CheckNextPath() {
    if (m_agentCursor != m_agentSweep.end() && m_enemyCursor != m_enemySweep.end()) {
        if (!IsCursorAgentValid() || !IsCursorEnemyValid()) {
            ++m_enemyCursor;
        } else {
            const POIRef agent = *m_agentCursor, enemy = *m_enemyCursor;
            POIAgentCombatData* data = AgentData(agent, true);
            if (!data) RV3_THROW(RV3Exception, "Error checking enemy paths. Agent data is NULL.", "KVAIGoalCombat");
            KVPOIRoute* route = agent->FindRoute(enemy, agent->IsWaterBrigade());
            KVWorldContext* world = GetWorld();
            // A result of 0 means the search is still running and 1 that it ended with a route to
            // examine. Anything else, such as the 2 used when there is no world, counts as
            // blocked.
            const int result = world ? route->CalcMovePath(*world, kRouteSpacing) : 2;
            if (result == 0) return;  // still searched: the same pair next update
            if (!enemy->HasObject())
                RV3_THROW(RV3Exception, "Error checking enemy paths. Enemy POI object not valid.", "KVAIGoalCombat");
            const uint32_t enemyId = enemy->object->GetID();
            if (result == 1 && IsRouteUsable(*route)) {
                // A negative distance means nothing was met on the way. If it is still -1 after
                // the call the path is open, while 0 or 3.5 marks it as blocked.
                float distance = -1.0f;
                FindPathContact(distance, FirstSegment(*route), agent->GetBrigade()->GetFootprintRadius(), m_enemies,
                                enemy);
                data->pathBlocked[enemyId] = distance >= 0.0f;
            } else {
                data->pathBlocked[enemyId] = true;
            }
            ++m_enemyCursor;
        }
    }
    if (AdvanceCursors()) m_state = kPause;
}

// Keeps the task force's positions current, using the first agent of each side, and starts the
// next pass when its time has come. A due plan goes before a due order pass, since the plan ends
// in orders anyway.
void KVAIGoalCombat::Watch() {
    if (cb::Live(m_taskForce)) {
        for (int side : {KVFactionTaskForce::kLand, KVFactionTaskForce::kWater}) {
            const std::list<POIRef>& agents = m_taskForce->GetAgents(side);
            if (!agents.empty() && cb::Live(agents.front())) m_taskForce->SetPosition(side, agents.front()->position);
        }
    }
    if (!cb::Live(m_taskForce) || m_enemies.empty()) return;
    const float day = GameDay();
    if (day - m_lastPlanDay > kReplanDays) {
        m_lastPlanDay = day;
        m_state = kReplan;
    } else if (day - m_lastOrderDay > kOrderDays) {
        m_lastOrderDay = day;
        // Agents may have joined or left since the last copy. The enemy cursor can stay at the
        // end, as the order pass does not use it.
        RebuildSweeps();
        m_agentCursor = m_agentSweep.begin();
        m_state = kOrders;
    }
}

// --- The saved form ---

void KVAIGoalCombat::Save(RV3XMLTree& element) const {
    // One visitor serves both directions, hence the cast. When writing it must not change the
    // goal, so its assignments to members stay behind the reading checks.
    KVSavedFields fields(element);
    const_cast<KVAIGoalCombat&>(*this).VisitSavedFields(fields, nullptr);
}

// Writes no element if the reference is empty or the goal is not a combat goal; LoadChild then
// finds none and leaves its reference unchanged.
void KVAIGoalCombat::SaveChild(const GoalRef& combat, RV3XMLTree& parentElement, const wchar_t* key) {
    if (!combat.IsValid() || !combat.Get()) return;
    const auto* goal = dynamic_cast<const KVAIGoalCombat*>(combat.Get());
    if (!goal) return;
    auto* child = new RV3XMLTree(key);
    parentElement.AddChild(child);
    goal->Save(*child);
}

void KVAIGoalCombat::LoadChild(KVAIGoal& parent, const RV3XMLTree& parentElement, const wchar_t* key,
                               const KVAISavedLookups& lookups, GoalRef& into) {
    for (RV3XMLChildIterator it(key, parentElement); !it.AtEnd(); it.Next()) {
        const RV3XMLTree* child = it.Current().AsTree();
        if (!child) continue;
        auto* combat = new KVAIGoalCombat(parent.GetFaction(), parent.GetSelf());
        // The caller's reference is set before loading, so it already points to the goal if Load
        // raises. Only the first matching element is read.
        into = combat->GetSelf();
        combat->Load(*child, lookups);
        return;
    }
}

void KVAIGoalCombat::Load(const RV3XMLTree& element, const KVAISavedLookups& lookups) {
    KVSavedFields fields(element);
    VisitSavedFields(fields, &lookups);
}

void KVAIGoalCombat::VisitSavedFields(KVSavedFields& fields, const KVAISavedLookups* lookups) {
    // The base comes first because the enemy ids are looked up among the goal's points further
    // down, and nothing in between adds any.
    VisitSavedBase(fields, lookups);
    // Id 0 stands for no task force, in the saved form and when reading it back.
    uint32_t taskForceId = cb::Live(m_taskForce) ? m_taskForce->GetId() : 0u;
    fields.Always(L"taskforceid", taskForceId);
    if (fields.Reading()) {
        m_taskForce = taskForceId != 0 ? m_faction->FindTaskForceById(taskForceId) : TaskForceRef();
        // Takes the task force over as the main constructor does; otherwise the first Update would
        // find another runner, or none, and drop it.
        if (cb::Live(m_taskForce)) m_taskForce->SetGoal(m_self);
    }
    std::vector<uint32_t> enemies;
    if (fields.Writing())
        for (const POIRef& enemy : m_enemies) {
            if (!cb::Live(enemy) || !enemy->HasObject()) continue;
            // A brigade that the save leaves out must not be listed here, because an id that
            // cannot be found makes the load raise.
            if (const KVBrigade* brigade = enemy->GetBrigade(); brigade && !brigade->IsKeptBySave()) continue;
            enemies.push_back(enemy->object->GetID());
        }
    fields.Each(L"enemy", enemies);
    if (fields.Writing()) return;
    for (uint32_t id : enemies) {
        const POIRef poi = FindPOI(id);
        if (!cb::Live(poi) || !poi->HoldsBrigade())
            RV3_THROW(RV3Exception,
                      FormatString("Error loading combat goal enemy. ID %d was not found or is not a brigade.",
                                   static_cast<int>(id)),
                      "KVAIGoalCombat");
        m_enemies.push_back(poi);
    }
    IndexEnemies();
    // The save keeps the orders of the fight but not the plan they came from, nor what each brigade
    // has attacked: a plan made at once would see brigades in melee with nobody they know of and
    // stand them down. So the load counts as the last plan and order pass: the saved orders stand
    // while the fight renews the brigades' contacts, and the next plan comes at the usual pace.
    m_lastPlanDay = m_lastOrderDay = GameDay();
}

// --- Debug output ---

std::string KVAIGoalCombat::GetDebugText() const {
    // Gives one line per agent that has a brigade. Point 12 with brigade 340 of type "spear",
    // attacking point 15 with object 71 while facing (0, 1), reads "12 (340, spear) - attack: 15
    // (71), (0.00, 1.00)".
    std::string text = FormatString("%d - Combat (Parent: %d)\n\n", static_cast<int>(m_id),
                                    cb::Live(parentGoal) ? static_cast<int>(parentGoal->GetId()) : 0);
    for (const POIRef& agent : AllAgents()) {
        const KVBrigade* brigade = cb::BrigadeOf(agent);
        if (!brigade) continue;
        // This creates a missing record, so asking for the text can attach one to an agent.
        const POIAgentCombatData* data = AgentData(agent, true);
        const bool target = cb::Live(data->target);
        text += FormatString("\t%d (%d, %s) - %s: %d (%d), (%.2f, %.2f)\n", static_cast<int>(agent->id),
                             static_cast<int>(brigade->GetID()),
                             brigade->GetBrigadeType() ? brigade->GetBrigadeType()->GetTypeName().c_str() : "",
                             ModeText(data->mode), target ? static_cast<int>(data->target->id) : 0,
                             target && data->target->HasObject() ? static_cast<int>(data->target->object->GetID()) : 0,
                             data->direction.x, data->direction.y);
    }
    return text;
}

void KVAIGoalCombat::GetDebugLabels(KVDebugLabel*& labels, uint32_t& labelCount, KVDebugLineVertex*& lines,
                                    uint32_t& segmentCount, KVDebugRoom room) {
    const uint32_t segmentsBefore = segmentCount;
    KVAIGoal::GetDebugLabels(labels, labelCount, lines, segmentCount, room);
    // The base class draws first from the same room. With room for 100 segments and 30 used, 70
    // are left; with 120 used, the min makes it 0 where the unsigned subtraction would wrap round
    // to a huge number.
    uint32_t left = room.segments - std::min(room.segments, segmentCount - segmentsBefore);
    const KVWorldContext* world = GetWorld();
    if (!world || !world->Drawing().GetWorldView()) return;
    const KVWorldGround& ground = world->Ground();
    // Each segment takes two vertices but counts as one, so lines moves on by two. Once the room
    // is used up, further segments are silently dropped.
    const auto line = [&](const RV3Vector& from, const RV3Vector& to, uint32_t colour) {
        if (left == 0) return;
        --left;
        // Map y first and map x last, as the debug drawing's frame has it; 0.1 above the ground.
        *lines++ = {from.y, ground.GetTerrainHeight(from.x, from.y) + 0.1f, from.x, colour};
        *lines++ = {to.y, ground.GetTerrainHeight(to.x, to.y) + 0.1f, to.x, colour};
        ++segmentCount;
    };
    // Walks all the goal's points, and the agent record picks out those that have a task to show.
    for (auto it = m_pois.Begin(); it.IsValid(); ++it) {
        const POIAgentCombatData* data = dynamic_cast<const POIAgentCombatData*>(it->GetUserData(kAgentTag));
        if (!data || data->mode == kHold || !cb::Live(data->target)) continue;
        line(it->position, data->position, 0xff00ffu);
        line(data->position, data->target->position, 0xff00ffu);
        // Draws a short stroke showing the side the attack comes from: with the target at (10, 5)
        // and direction (0, 1) it runs from there back to (10, 3).
        const RV3Vector& at = data->target->position;
        line(at, RV3Vector(at.x - data->direction.x * 2.0f, at.y - data->direction.y * 2.0f), 0x0000ffffu);
    }
}
