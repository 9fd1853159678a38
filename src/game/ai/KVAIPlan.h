#pragma once
// A plan of an AI goal: one candidate course of action that a scoring
// function weighs, perhaps over several frames. The application's plan
// manager owns every plan from the moment it is added; the goal holds
// tracked references to its plans, which read as not valid once the manager
// deletes them (it deletes the plans of a goal that is gone on its next
// update).
//
// Every plan is on the program-wide list of plans (All) from its
// construction to its destruction, in construction order: the AI-actions
// layer walks it to find the debug goal's plans. It is one list for the
// process because the layer has no other way to a goal's plans than the
// goal, and a plan outlives its goal until the manager's next update.

#include <cstdint>
#include <string>
#include <vector>

#include "game/world/KVDebugDraw.h"
#include "rv3/core/RV3PtrList.h"

class KVAIGoal;
class KVAIPlanManager;

class KVAIPlan {
public:
    using GoalRef = RV3PtrListIterTypes::tracked_iterator<KVAIGoal>;
    // The scoring function's answer: 0 not decided yet (ask again next
    // frame), 2 the plan cannot work, anything else scored.
    using ScoreFunction = int32_t (*)(KVAIPlan* plan);

    enum PlanState : int32_t { Pending = 0, Failed = 1, Evaluated = 2 };
    // The score of a plan not yet scored or that cannot work (-9e9 as a float).
    static constexpr float kNoScore = -9e9f;

    // A pending plan of the goal; the goal numbers it (1 for its first since
    // its construction or its last ClearPlan). A goal that is gone gives it 0.
    KVAIPlan(ScoreFunction scoreFunction, const GoalRef& goal, std::string name, int32_t planType);
    KVAIPlan(const KVAIPlan&) = delete;
    KVAIPlan& operator=(const KVAIPlan&) = delete;
    virtual ~KVAIPlan();

    // Every plan that exists, oldest first.
    static const std::vector<KVAIPlan*>& All();

    // The goal the plan belongs to; not valid once the goal is gone.
    const GoalRef& GetGoal() const { return m_goal; }
    KVAIPlanManager* GetManager() const { return m_manager; }
    const std::string& GetName() const { return m_name; }
    int32_t GetPlanType() const { return m_planType; }
    // The manager's count when it took the plan (1 for its first); 0 before.
    int32_t GetSerial() const { return m_serial; }
    int32_t GetNumber() const { return m_number; }
    PlanState GetState() const { return m_state; }
    ScoreFunction GetScoreFunction() const { return m_scoreFunction; }

    virtual void ResetScore() { score = kNoScore; }

    // Append within room at the cursors and advance them and the counts, as
    // the goal's debug operations do: the plan's labels, then its segments.
    virtual void GetDebugLabels(KVDebugLabel*& labels, uint32_t& labelCount, uint32_t room) = 0;
    virtual void DrawDebug(KVDebugLineVertex*& lines, uint32_t& segmentCount, uint32_t room) = 0;

    // What the scoring function writes.
    float score = kNoScore;

private:
    friend class KVAIPlanManager;

    KVAIPlanManager* m_manager = nullptr;  // not owned; null until added
    GoalRef          m_goal;
    std::string      m_name;
    int32_t          m_planType;
    int32_t          m_serial = 0;
    int32_t          m_number = 0;
    PlanState        m_state = Pending;
    ScoreFunction    m_scoreFunction;
};
