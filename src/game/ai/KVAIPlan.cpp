#include "game/ai/KVAIPlan.h"

#include <algorithm>

#include "game/ai/KVAIGoal.h"

namespace {

// Constructed on first use so that a plan made during static start-up finds it.
std::vector<KVAIPlan*>& PlanList() {
    static std::vector<KVAIPlan*> plans;
    return plans;
}

}  // namespace

KVAIPlan::KVAIPlan(ScoreFunction scoreFunction, const GoalRef& goal, std::string name, int32_t planType)
    : m_goal(goal), m_name(std::move(name)), m_planType(planType), m_scoreFunction(scoreFunction) {
    if (m_goal.IsValid()) m_number = m_goal->NextPlanNumber();
    PlanList().push_back(this);
}

KVAIPlan::~KVAIPlan() {
    auto& plans = PlanList();
    plans.erase(std::find(plans.begin(), plans.end(), this));
}

const std::vector<KVAIPlan*>& KVAIPlan::All() { return PlanList(); }
