#pragma once
// A plan of an AI goal. Declared here are its goal and the two debug
// operations the world scene's AI-actions layer calls for the plans of the
// debug goal; the plans' kinds and scoring come with the AI.
//
// Every plan is on the program-wide list of plans (All) from its
// construction to its destruction, in construction order: the AI-actions
// layer walks it to find the debug goal's plans.

#include <cstdint>
#include <vector>

#include "game/world/KVDebugDraw.h"
#include "rv3/core/RV3PtrList.h"

class KVAIGoal;

class KVAIPlan {
public:
    using GoalRef = RV3PtrListIterTypes::tracked_iterator<KVAIGoal>;

    explicit KVAIPlan(const GoalRef& goal);
    KVAIPlan(const KVAIPlan&) = delete;
    KVAIPlan& operator=(const KVAIPlan&) = delete;
    virtual ~KVAIPlan();

    // Every plan that exists, oldest first.
    static const std::vector<KVAIPlan*>& All();

    // The goal the plan belongs to; not valid once the goal is gone.
    const GoalRef& GetGoal() const { return m_goal; }

    // Append within room at the cursors and advance them and the counts, as
    // the goal's debug operations do: the plan's labels, then its segments.
    virtual void GetDebugLabels(KVDebugLabel*& labels, uint32_t& labelCount, uint32_t room) = 0;
    virtual void DrawDebug(KVDebugLineVertex*& lines, uint32_t& segmentCount, uint32_t room) = 0;

private:
    GoalRef m_goal;
};
