#include "game/ai/KVAIPlanManager.h"

#include <algorithm>
#include <cstddef>

#include "game/ai/KVAIGoal.h"

KVAIPlanManager::~KVAIPlanManager() {
    Clear();
    m_pending.clear();
}

bool KVAIPlanManager::Clear() {
    m_plans.Clear();
    CloseSlots();
    return true;
}

KVAIPlanManager::PlanRef KVAIPlanManager::AddPlan(KVAIPlan* plan, bool queue) {
    plan->m_serial = ++m_serialCounter;
    plan->m_manager = this;
    // Room first, so that the plan is never owned without a slot.
    if (m_table.size() == m_table.capacity()) m_table.reserve(std::max<std::size_t>(64, m_table.size() * 2));
    RV3PtrList<KVAIPlan>::TrackedLink* link = m_plans.PushBack(plan);
    plan->m_slot = static_cast<uint32_t>(m_table.size());
    m_table.push_back({plan, link});
    if (!plan->GetGoal().IsValid()) m_goalsGone = true;
    PlanRef ref(link);
    if (queue) RequeuePlan(ref);
    return ref;
}

std::vector<KVAIPlan*> KVAIPlanManager::Plans() const {
    std::vector<KVAIPlan*> plans;
    plans.reserve(m_plans.Size());
    for (const Slot& slot : m_table)
        if (slot.plan) plans.push_back(slot.plan);
    return plans;
}

void KVAIPlanManager::Forget(KVAIPlan& plan) {
    if (plan.m_queued == 1 && plan.m_queueSlot < m_pending.size() && m_pending[plan.m_queueSlot] == &plan) {
        m_pending[plan.m_queueSlot] = nullptr;
    } else if (plan.m_queued > 0) {
        for (KVAIPlan*& entry : m_pending)
            if (entry == &plan) entry = nullptr;
    }
    plan.m_queued = 0;
    if (plan.m_slot == KVAIPlan::kNoSlot) return;
    m_table[plan.m_slot] = {nullptr, nullptr};
    plan.m_slot = KVAIPlan::kNoSlot;
    ++m_emptySlots;
}

void KVAIPlanManager::CloseSlots() {
    if (m_walks || !m_emptySlots) return;
    std::size_t kept = 0;
    for (std::size_t next = 0; next < m_table.size(); ++next) {
        const Slot slot = m_table[next];
        if (!slot.plan) continue;
        if (kept != next) {
            m_table[kept] = slot;
            slot.plan->m_slot = static_cast<uint32_t>(kept);
        }
        ++kept;
    }
    m_table.resize(kept);
    m_emptySlots = 0;
}

// The table is walked by index and its size read at each step: deleting a
// plan only empties its slot, and a plan added meanwhile is appended.
template <class Test>
void KVAIPlanManager::DeleteWhere(const Test& test) {
    ++m_walks;
    try {
        for (std::size_t i = 0; i < m_table.size(); ++i) {
            const Slot slot = m_table[i];
            if (slot.plan && test(*slot.plan)) m_plans.Erase(PlanRef(slot.link));
        }
    } catch (...) {
        --m_walks;
        throw;
    }
    --m_walks;
    CloseSlots();
}

void KVAIPlanManager::RequeuePlan(const PlanRef& plan) {
    if (!plan.IsValid()) return;
    plan->m_state = KVAIPlan::Pending;
    if (plan->GetGoal().IsValid()) plan->GetGoal()->GetPendingPlans().push_back(plan);
    m_pending.push_back(plan.Get());
    plan->m_queueSlot = static_cast<uint32_t>(m_pending.size() - 1);
    ++plan->m_queued;
}

void KVAIPlanManager::DeletePlan(const PlanRef& plan) {
    if (plan.IsValid()) m_plans.Erase(plan);
}

void KVAIPlanManager::RemoveGoalPlans(KVAIGoal* goal) {
    DeleteWhere([goal](const KVAIPlan& plan) {
        const KVAIPlan::GoalRef& owner = plan.GetGoal();
        return !owner.IsValid() || owner.Get() == goal;
    });
    if (goal) goal->GetPendingPlans().clear();
}

// A scoring function may requeue or add plans: the waiting list is walked by
// index to its current end, and the plans still waiting are moved up over
// the answered ones as it goes, so their order stays.
bool KVAIPlanManager::Update(float) {
    if (m_goalsGone) {
        m_goalsGone = false;
        DeleteWhere([](const KVAIPlan& plan) { return !plan.GetGoal().IsValid(); });
    }
    std::size_t kept = 0;
    for (std::size_t next = 0; next < m_pending.size(); ++next) {
        KVAIPlan* plan = m_pending[next];
        if (!plan) continue;
        const int32_t answer = plan->m_scoreFunction ? plan->m_scoreFunction(plan) : 1;
        // The function may have deleted the plan, which emptied its entry.
        if (!m_pending[next]) continue;
        if (answer == 0) {
            if (kept != next) {
                m_pending[kept] = plan;
                m_pending[next] = nullptr;
            }
            plan->m_queueSlot = static_cast<uint32_t>(kept);
            ++kept;
            continue;
        }
        m_pending[next] = nullptr;
        --plan->m_queued;
        if (answer == 2) {
            plan->m_state = KVAIPlan::Failed;
            plan->score = KVAIPlan::kNoScore;
        } else {
            plan->m_state = KVAIPlan::Evaluated;
        }
    }
    m_pending.erase(m_pending.begin() + static_cast<std::ptrdiff_t>(kept), m_pending.end());
    return true;
}
