#include "game/ai/KVAIPlanManager.h"

#include "game/ai/KVAIGoal.h"

KVAIPlanManager::~KVAIPlanManager() {
    Clear();
    m_pending.clear();
}

bool KVAIPlanManager::Clear() {
    m_plans.Clear();
    return true;
}

KVAIPlanManager::PlanRef KVAIPlanManager::AddPlan(KVAIPlan* plan, bool queue) {
    plan->m_serial = ++m_serialCounter;
    plan->m_manager = this;
    PlanRef ref(m_plans.PushBack(plan));
    if (queue) RequeuePlan(ref);
    return ref;
}

void KVAIPlanManager::RequeuePlan(const PlanRef& plan) {
    if (!plan.IsValid()) return;
    plan->m_state = KVAIPlan::Pending;
    if (plan->GetGoal().IsValid()) plan->GetGoal()->GetPendingPlans().push_back(plan);
    m_pending.push_back(plan);
}

void KVAIPlanManager::DeletePlan(const PlanRef& plan) {
    if (plan.IsValid()) m_plans.Erase(plan);
}

void KVAIPlanManager::RemoveGoalPlans(KVAIGoal* goal) {
    for (auto it = m_plans.Begin(); it != m_plans.End();) {
        const KVAIPlan::GoalRef& owner = it->GetGoal();
        if (!owner.IsValid() || owner.Get() == goal)
            it = m_plans.Erase(it);
        else
            ++it;
    }
    if (goal) goal->GetPendingPlans().clear();
}

bool KVAIPlanManager::Update(float) {
    for (auto it = m_plans.Begin(); it != m_plans.End();) {
        if (!it->GetGoal().IsValid())
            it = m_plans.Erase(it);
        else
            ++it;
    }
    for (auto it = m_pending.begin(); it != m_pending.end();) {
        KVAIPlan* plan = it->Get();
        if (!it->IsValid() || !plan) {
            it = m_pending.erase(it);
            continue;
        }
        const int32_t answer = plan->m_scoreFunction ? plan->m_scoreFunction(plan) : 1;
        if (answer == 0) {
            ++it;
            continue;
        }
        if (answer == 2) {
            plan->m_state = KVAIPlan::Failed;
            plan->score = KVAIPlan::kNoScore;
        } else {
            plan->m_state = KVAIPlan::Evaluated;
        }
        it = m_pending.erase(it);
    }
    return true;
}
