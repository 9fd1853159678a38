#pragma once
// What the goals that run one task force for its whole life (holding ground, the player's, an
// offense, a rout) share: the debugger's pause before they choose, the task force checked before
// the goal joins its faction, handed to the goal, given back when the goal goes, and the plan the
// goal carries out first, scored again as it runs.

#include <cstdint>
#include <list>
#include <string>

#include "game/ai/KVAIGoal.h"
#include "game/ai/KVAIPlan.h"
#include "game/ai/KVAISession.h"
#include "game/factions/KVFactionTaskForce.h"
#include "platform/DebugOutput.h"
#include "rv3/core/RV3Exception.h"

namespace kvaigoals {

// The AI debugger's pause as a goal comes to choose its plan: the goal under the debugger waits
// while paused, and a single step moves it on to afterStep and ends the choice; an "act" lets
// one choice through, the first goal's to come, and pauses again. False: choose nothing now.
template <class State, class Step>
bool MayChoose(const KVAIGoal& goal, State& state, Step afterStep) {
    const bool debugged = goal.IsDebugged();
    int32_t&   mode = goal.AI().pauseMode;
    if (debugged && mode == KVAIGoal::kPause) return false;
    if (debugged && mode == KVAIGoal::kStep) {
        mode = KVAIGoal::kPause;
        state = static_cast<State>(afterStep);
        return false;
    }
    if (mode == KVAIGoal::kAct) mode = KVAIGoal::kPause;
    return true;
}

// The task force is checked before the goal joins its faction's list: a goal that fails to
// construct must leave nothing registered there. Raises the message naming the source without one.
inline KVEntityFaction* CheckedFaction(KVEntityFaction* faction, const KVAIGoal::TaskForceRef& taskForce,
                                       const char* message, const char* source) {
    if (!taskForce.IsValid() || !taskForce.Get()) throw RV3Exception(std::string(message), source, __LINE__);
    return faction;
}

// Running the task force makes a point of interest of each brigade; one the goal cannot make (a
// brigade in no path region) leaves the task force as it was, and false tells the goal to end at
// once, so that its faction never holds a goal half made. The goal's name opens the debug line.
inline bool RunTaskForce(KVAIGoal::TaskForceRef& taskForce, const KVAIGoal::GoalRef& goal, const char* name) {
    try {
        taskForce->SetGoal(goal);
        return true;
    } catch (const RV3Exception& error) {
        plat::DebugOutput(std::string(name) + " cannot run its task force: " + error.what() + "\n");
        taskForce->SetGoal(KVAIGoal::GoalRef());
        taskForce.Reset();
        return false;
    }
}

// A goal that goes gives its task force back, when the task force is still its own.
inline void ReleaseTaskForce(KVAIGoal::TaskForceRef& taskForce, const KVAIGoal* goal) {
    if (taskForce.IsValid() && taskForce.Get() && taskForce->GetGoal().IsValid() && taskForce->GetGoal().Get() == goal)
        taskForce->ReleaseFromGoal();
    taskForce.Reset();
}

// A goal carrying out a plan scores it again: false while its score is still to come (answer 0);
// a plan that fails (answer 2) or scores below 0 is halted and the goal's plans are dropped. True
// when the goal goes on to decide whether to plan again.
template <class Goal>
bool RescoreRunningPlan(Goal& goal, const KVAIGoal::PlanRef& running) {
    if (!running.IsValid()) return true;
    const int32_t answer = Goal::ScorePlan(running.Get());
    if (answer == 0) return false;
    if (answer == 2 || running->score < 0.0f) {
        goal.HaltPlan(running.Get());
        goal.ReleaseActivePlans();
    }
    return true;
}

// The first of the plans carried out, when it lives.
inline KVAIGoal::PlanRef FirstLivePlan(const std::list<KVAIGoal::PlanRef>& plans) {
    if (plans.empty()) return KVAIGoal::PlanRef();
    const KVAIGoal::PlanRef& first = plans.front();
    return first.IsValid() && first.Get() ? first : KVAIGoal::PlanRef();
}

}  // namespace kvaigoals
