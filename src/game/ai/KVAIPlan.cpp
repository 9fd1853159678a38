#include "game/ai/KVAIPlan.h"

#include <algorithm>

namespace {

// Constructed on first use so that a plan made during static start-up finds it.
std::vector<KVAIPlan*>& PlanList() {
    static std::vector<KVAIPlan*> plans;
    return plans;
}

}  // namespace

KVAIPlan::KVAIPlan(const GoalRef& goal) : m_goal(goal) { PlanList().push_back(this); }

KVAIPlan::~KVAIPlan() {
    auto& plans = PlanList();
    plans.erase(std::find(plans.begin(), plans.end(), this));
}

const std::vector<KVAIPlan*>& KVAIPlan::All() { return PlanList(); }
