// The two managed-goal pools every faction shares: requests for raids and the capture of cities,
// the goals started from them, and the level a request must reach to be started.
#include <cmath>
#include <cstdint>
#include <string>

#include "game/ai/KVAIGoalDefenseManager.h"
#include "game/ai/KVAIGoalOffense.h"
#include "game/ai/KVAIGoalRaid.h"
#include "game/ai/KVAIPointOfInterest.h"
#include "game/ai/KVAISession.h"
#include "game/cities/KVCity.h"
#include "game/factions/KVEntityFaction.h"
#include "game/factions/KVEntityFactionType.h"
#include "game/routes/KVRaidNode.h"
#include "game/world/KVCmdObject.h"
#include "game/world/KVWorldClock.h"
#include "game/world/KVWorldContext.h"
#include "game/world/KVWorldRules.h"
#include "platform/DebugOutput.h"
#include "rv3/core/RV3Exception.h"
#include "rv3/core/RV3StringUtils.h"

namespace {

using Manager = KVAIGoalDefenseManager;
using ManagedGoalPool = Manager::ManagedGoalPool;
using ManagedGoalAssignment = Manager::ManagedGoalAssignment;
using POIRef = Manager::POIRef;
using GoalRef = Manager::GoalRef;
using CmdObjectRef = Manager::CmdObjectRef;

// Days between two implementation passes.
constexpr float kImplementationSpacingDays = 10.0f;

// Tests both the link's own validity and the pointer behind it, because the pools hold links
// across frames and the objects they point to may be gone by the time they are used.
template <class Ref>
bool IsPoolLink(const Ref& ref) {
    return ref.IsValid() && ref.Get();
}

// Gives null for a null faction, for a dead link, or when the linked goal is not a defense
// manager. Callers then skip the start, though the request has already left its pool.
KVAIGoalDefenseManager* PoolManagerOf(const KVEntityFaction* faction) {
    if (!faction) return nullptr;
    const KVAIGoal::GoalRef& link = faction->GetDefenseManager();
    return IsPoolLink(link) ? dynamic_cast<KVAIGoalDefenseManager*>(link.Get()) : nullptr;
}

}  // namespace

// ---- One pool ------------------------------------------------------------------------------------

KVAIGoalDefenseManager::ManagedGoalAssignment* KVAIGoalDefenseManager::ManagedGoalPool::Find(uint32_t id) {
    const auto found = m_index.find(id);
    return found == m_index.end() ? nullptr : &found->second->second;
}

// Expects an id that is not in the pool yet. A second insert would redirect the index to the new
// entry and leave the old one in the ordered map, out of reach of Find and Remove. UpdateRequest
// calls Find first for this reason.
KVAIGoalDefenseManager::ManagedGoalAssignment& KVAIGoalDefenseManager::ManagedGoalPool::Insert(
    const ManagedGoalAssignment& request) {
    // A multimap puts a key after the equal ones already there.
    const auto placed = m_requests.emplace(request.priority, request);
    m_index[request.id] = placed;
    return placed->second;
}

// The id must be present, since the lookup result is used unchecked. A map key can't be changed in
// place, so the node is taken out, rekeyed and put back. The request isn't copied, so pointers to
// it stay valid. Even with an unchanged priority it moves behind the others of equal priority.
KVAIGoalDefenseManager::ManagedGoalAssignment& KVAIGoalDefenseManager::ManagedGoalPool::Reposition(uint32_t id,
                                                                                                  float priority) {
    const auto found = m_index.find(id);
    auto node = m_requests.extract(found->second);
    node.key() = priority;
    node.mapped().priority = priority;
    // The index must take the iterator returned here, as it is what Find and Remove follow to the
    // request.
    found->second = m_requests.insert(std::move(node));
    return found->second->second;
}

bool KVAIGoalDefenseManager::ManagedGoalPool::Remove(uint32_t id) {
    const auto found = m_index.find(id);
    if (found == m_index.end()) return false;
    // The request goes first because its iterator is stored in the index entry that the next line
    // destroys.
    m_requests.erase(found->second);
    m_index.erase(found);
    return true;
}

// Walks from the front, so the cost grows with n. The position holds only until the next insert,
// reposition or removal; past the end the result is null.
KVAIGoalDefenseManager::ManagedGoalAssignment* KVAIGoalDefenseManager::ManagedGoalPool::At(size_t n) {
    if (n >= m_requests.size()) return nullptr;
    auto it = m_requests.begin();
    std::advance(it, static_cast<std::ptrdiff_t>(n));
    return &it->second;
}

// Drops only the links to started goals and doesn't end the goals themselves. Both maps must be
// emptied together, or the index would keep iterators to erased requests.
void KVAIGoalDefenseManager::ManagedGoalPool::Clear() {
    m_requests.clear();
    m_index.clear();
    goals.clear();
    level = kInitialLevel;
}

// ---- Requests ------------------------------------------------------------------------------------

uint32_t KVAIGoalDefenseManager::GetAssignmentId(KVEntityFaction* faction, const POIRef& target) {
    if (!faction)
        RV3_THROW(RV3Exception, "Error updating goal assignment id. Faction cannot be null.", "KVAIGoalDefenseManager");
    if (!IsPoolLink(target) || !target->HasObject())
        RV3_THROW(RV3Exception, "Error updating goal assignment id. Target POI must be a valid object.",
                  "KVAIGoalDefenseManager");
    // The object's id fills the upper 24 bits and the faction's index the low 8: object 5 with
    // faction 3 gives 5 * 256 + 3 = 1283. One faction thus has one id per target, whatever the
    // task, and ids stay distinct only while both values fit their share.
    return target->object->GetID() << 8 | (static_cast<uint32_t>(faction->GetIndex()) & 0xFFu);
}

// An id may be set once, with 0 meaning not yet set. The pool's index uses it as key, so changing
// it later would cut the request off from its entry.
void KVAIGoalDefenseManager::ManagedGoalAssignment::AssignId(KVEntityFaction* requester, const POIRef& targetPOI) {
    if (id != 0)
        RV3_THROW(RV3Exception, "Error updating goal assignment id. ID already defined.", "KVAIGoalDefenseManager");
    id = GetAssignmentId(requester, targetPOI);
}

// Adds a request or refreshes the one this faction already has for the target. A null faction or
// dead target throws before either pool is touched. Any pool value other than kPoolPlayer means
// kPoolOthers.
void KVAIManagedPools::UpdateRequest(int pool, KVEntityFaction* faction, const POIRef& target,
                                     Manager::ManagedTask task, const CmdObjectRef& base, float priority) {
    using enum KVAIGoalDefenseManager::PoolIndex;
    if (!IsPoolLink(target) || !target->HasObject())
        RV3_THROW(RV3Exception, "Error updating managed goal assignment. Target POI is invalid.",
                  "KVAIGoalDefenseManager");
    const uint32_t id = Manager::GetAssignmentId(faction, target);
    const int other = pool == kPoolPlayer ? kPoolOthers : kPoolPlayer;
    // Keeps an id in one pool at most, so a request that changes pools can't be started from both.
    // It runs before the priority check, so a non-finite priority withdraws the request from both
    // pools.
    pools[other].Remove(id);
    ManagedGoalPool& into = pools[pool == kPoolPlayer ? kPoolPlayer : kPoolOthers];
    // A priority that is no number has no place in the order: the request is withdrawn instead.
    if (!std::isfinite(priority)) {
        into.Remove(id);
        plat::DebugOutput(FormatString("Managed goal request withdrawn. Priority is not a finite number. (%u, %s)\n",
                                       id, Manager::TaskKey(task)));
        return;
    }
    if (ManagedGoalAssignment* known = into.Find(id)) {
        // Faction and target are left alone because the id was built from them; only task, base
        // and priority can differ.
        known->task = task;
        known->base = base;
        into.Reposition(id, priority);
        return;
    }
    ManagedGoalAssignment request;
    request.priority = priority;
    request.AssignId(faction, target);
    request.faction = faction;
    request.target = target;
    request.task = task;
    request.base = base;
    into.Insert(request);
}

// Unlike UpdateRequest, this ignores a null faction or dead target quietly. No id can be built
// from a target without an object, so a request for it stays queued until it is picked and
// refused.
void KVAIManagedPools::WithdrawRequests(int which, KVEntityFaction* faction, const POIRef& target) {
    using enum KVAIGoalDefenseManager::PoolIndex;
    if (!faction || !IsPoolLink(target) || !target->HasObject()) return;
    const uint32_t id = Manager::GetAssignmentId(faction, target);
    if (which == kPoolPlayer || which == kPoolBoth) pools[kPoolPlayer].Remove(id);
    if (which == kPoolOthers || which == kPoolBoth) pools[kPoolOthers].Remove(id);
}

void KVAIManagedPools::AddGoal(int pool, const GoalRef& goal) {
    using enum KVAIGoalDefenseManager::PoolIndex;
    pools[pool == kPoolPlayer ? kPoolPlayer : kPoolOthers].goals.push_back(goal);
}

// ---- Starting the requested goals -----------------------------------------------------------------

int KVAIGoalDefenseManager::ImplementRequest(int pool, const ManagedGoalAssignment& request) {
    if (!IsPoolLink(request.target) || !request.target->HasObject()) return 2;
    // The target's record must still name the same task and have no live goal; the second test
    // prevents two goals for one target.
    POITargetData* record = request.target->GetTargetData(false);
    if (!record || record->task != request.task || IsPoolLink(record->assignedGoal) ||
        !IsPooledTask(request.target->object.Get(), request.task))
        return 2;
    // The base may have been lost or changed hands since the request was made, so it must still
    // belong to this manager's faction.
    const bool baseUsable = IsPoolLink(request.base) && request.base->GetFactionIndex() == m_faction->GetIndex();
    switch (request.task) {
        case kTaskRaid: {
            if (!baseUsable) return 2;
            const auto* node = dynamic_cast<const KVRaidNode*>(request.target->object.Get());
            const auto* city = dynamic_cast<const KVCity*>(request.base.Get());
            const KVEntityFactionType* type = m_faction->GetType();
            // A raid goes by sea only if all conditions hold: the faction can build triremes, the
            // node has a landing point and the base is a coastal city. If one fails, the raid
            // still starts, with the flag false.
            const bool amphibious = type && type->CanBuildTriremes() && node && node->HasLandingPoint() && city &&
                                    city->IsCoastal();
            if (!node) return 2;
            auto* goal = new KVAIGoalRaid(m_faction, m_self, request.target->object, request.base, amphibious);
            // The new goal is entered in three places: this map from goal id to target, the
            // target's record, which blocks a second start, and the pool, where its priority
            // counts towards the level.
            m_managedGoals[static_cast<uint32_t>(goal->GetId())] = request.target;
            record->assignedGoal = goal->GetSelf();
            record->assignment = 0;
            AI().Pools().AddGoal(pool, goal->GetSelf());
            return 1;
        }
        case kTaskCapture: {
            if (!baseUsable) return 2;
            if (record->task != kTaskCapture)
                RV3_THROW(RV3Exception, "Cannot create ai goal. Unrecognized task.", "KVAIGoalDefenseManager");
            KVAIGoal* goal = MakeOffenseGoal(request.base, kCommandCapture, request.target->object);
            if (!goal) return 2;
            m_managedGoals[static_cast<uint32_t>(goal->GetId())] = request.target;
            record->assignedGoal = goal->GetSelf();
            record->assignment = 0;
            if (const KVWorldContext* world = GetWorld()) record->offenseConfirmDay = world->Clock().GetGameDay();
            AI().Pools().AddGoal(pool, goal->GetSelf());
            return 1;
        }
        default:
            RV3_THROW(RV3Exception, "Error implementing managed goal assignment. Task Unknown",
                      "KVAIGoalDefenseManager");
    }
}

// Starts the nth request at once, without regard to the pool's level or the spacing between
// passes.
void KVAIManagedPools::ImplementRequestAt(int pool, size_t n) {
    using enum KVAIGoalDefenseManager::PoolIndex;
    ManagedGoalPool& from = pools[pool == kPoolPlayer ? kPoolPlayer : kPoolOthers];
    const ManagedGoalAssignment* found = from.At(n);
    if (!found) return;
    // A copy is needed because Remove destroys the entry that the pointer refers to.
    const ManagedGoalAssignment request = *found;
    from.Remove(request.id);
    if (KVAIGoalDefenseManager* manager = PoolManagerOf(request.faction)) manager->ImplementRequest(pool, request);
}

// Runs each frame to update both levels, but starts goals only when more than
// kImplementationSpacingDays have passed, and then at most one per pool.
void KVAIManagedPools::Think(KVWorldContext& world, float frameMs) {
    const KVTuning& tuning = world.Rules().GetTuning();
    const float dropPerDay = world.Rules().GetAIDifficulty().managedGoalThresholdDropPerDay;
    // Converts the frame time to game days; a day length of zero or less counts as no time passed,
    // which avoids a division by zero.
    const float elapsedDays = tuning.msecInDay > 0.0f ? frameMs / tuning.msecInDay : 0.0f;
    for (ManagedGoalPool& pool : pools) {
        float sum = 0.0f;
        for (auto it = pool.goals.begin(); it != pool.goals.end();) {
            // Goals that are gone or can't be interrupted leave the list, so their priority no
            // longer holds the level up.
            if (!IsPoolLink(*it) || !(*it)->IsInterruptible()) {
                it = pool.goals.erase(it);
                continue;
            }
            sum += (*it)->GetPriority();
            ++it;
        }
        // The level jumps up to the sum of running priorities at once but sinks only gradually,
        // never below that sum. With level 50, sum 30, a drop of 2 per day and half a day elapsed
        // it becomes 49; with sum 60 it becomes 60.
        if (pool.level >= sum) pool.level = std::max(sum, pool.level - elapsedDays * dropPerDay);
        else pool.level = sum;
    }
    const float today = world.Clock().GetGameDay();
    if (!(today - lastImplementationDay > kImplementationSpacingDays)) return;
    for (int index = 0; index < Manager::kPoolCount; ++index) {
        ManagedGoalPool& pool = pools[index];
        const ManagedGoalAssignment* best = pool.Best();
        // A priority equal to the level is enough. A weaker best request stays queued for a later
        // pass.
        if (!best || best->priority < pool.level) continue;
        const ManagedGoalAssignment request = *best;
        pool.Remove(request.id);
        if (KVAIGoalDefenseManager* manager = PoolManagerOf(request.faction)) manager->ImplementRequest(index, request);
    }
    // Set even when nothing was started, so a pass without a suitable request also costs the full
    // wait.
    lastImplementationDay = today;
}

// With the last pass set to day 0, the next one comes once the game day exceeds 10.
void KVAIManagedPools::Reset() {
    for (ManagedGoalPool& pool : pools) pool.Clear();
    lastImplementationDay = 0.0f;
}

void KVAIManagedPools::DescribeTasks(std::string& out, const KVWorldContext& world) const {
    using enum KVAIGoalDefenseManager::PoolIndex;
    const int shown = debugList == kPoolPlayer ? kPoolPlayer : kPoolOthers;
    const ManagedGoalPool& pool = pools[shown];
    const float today = world.Clock().GetGameDay();
    // Prints the level and the days left until the next pass: on day 47 after a pass on day 40,
    // that is 3.0.
    out += FormatString("Offense Goals: %.2f, %.1f\n", static_cast<double>(pool.level),
                        static_cast<double>(kImplementationSpacingDays - (today - lastImplementationDay)));
    for (const GoalRef& goal : pool.goals) {
        if (!IsPoolLink(goal)) continue;
        const KVEntityFactionType* type = goal->GetFaction() ? goal->GetFaction()->GetType() : nullptr;
        const CmdObjectRef base = goal->GetForceBase();
        out += FormatString("%d %s %s %s\n", goal->GetId(), type ? type->GetTypeName().c_str() : "",
                            KVAIGoal::GoalTypeKey(goal->GetGoalType()),
                            IsPoolLink(base) ? ToUTF8(base->GetDisplayName()).c_str() : "");
    }
    // Numbering starts at 0, as do the positions that ImplementRequestAt takes.
    int index = 0;
    for (const auto& [priority, request] : pool.GetRequests()) {
        const bool baseLive = IsPoolLink(request.base);
        const bool targetLive = IsPoolLink(request.target) && request.target->HasObject();
        // The type's name: a faction's shown name comes from the texts and raises without them.
        const std::string faction = request.faction ? request.faction->GetTypeName() : std::string("Unknown");
        const std::string baseName = baseLive ? ToUTF8(request.base->GetDisplayName()) : std::string("Unknown");
        const std::string targetName =
            targetLive ? ToUTF8(request.target->object->GetDisplayName()) : std::string("Unknown");
        const RV3Vector at = IsPoolLink(request.target) ? request.target->position : RV3Vector();
        out += FormatString("%d %.2f %s, %s(%d) -> %s(%d, %.2f, %.2f), %s\n", index++, static_cast<double>(priority),
                            faction.c_str(), baseName.c_str(),
                            baseLive ? static_cast<int32_t>(request.base->GetID()) : 0, targetName.c_str(),
                            targetLive ? static_cast<int32_t>(request.target->object->GetID()) : 0,
                            static_cast<double>(at.x), static_cast<double>(at.y), Manager::TaskKey(request.task));
    }
}
