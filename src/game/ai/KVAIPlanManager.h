#pragma once
// The one AI plan manager of the application: it owns every plan the goals
// make and, once a frame, asks each waiting plan's scoring function for its
// verdict. The application makes it after the game and keeps it to
// shutdown; plans reach the session only through the world context of the
// manager's application.

#include <cstdint>
#include <list>

#include "game/ai/KVAIPlan.h"
#include "rv3/core/RV3PtrList.h"

class KVAIGoal;
class RV3App;

class KVAIPlanManager {
public:
    using PlanRef = RV3PtrListIterTypes::tracked_iterator<KVAIPlan>;

    // An empty manager of the application (not owned).
    explicit KVAIPlanManager(RV3App* app) : m_app(app) {}
    KVAIPlanManager(const KVAIPlanManager&) = delete;
    KVAIPlanManager& operator=(const KVAIPlanManager&) = delete;
    ~KVAIPlanManager();

    // 1: nothing can fail.
    int Initialize() { return 1; }
    // Deletes every plan; the manager is deleted next.
    void CleanUp() { Clear(); }
    // Deletes every plan, oldest first: true.
    bool Clear();

    // Takes the plan (owned from now on), gives it the next serial and, with
    // queue, puts it in the waiting list and in its goal's pending plans.
    PlanRef AddPlan(KVAIPlan* plan, bool queue);
    // The plan waits to be scored again.
    void RequeuePlan(const PlanRef& plan);
    // Deletes the plan; a reference that is not valid is nothing to delete.
    void DeletePlan(const PlanRef& plan);
    // Deletes every plan of the goal and of goals that are gone, and empties
    // the goal's pending plans.
    void RemoveGoalPlans(KVAIGoal* goal);
    // Deletes the plans of goals that are gone, then asks each waiting plan's
    // function once: true. The frame time is not used.
    bool Update(float frameMs = 0.0f);

    uint32_t CountPlans() const { return m_plans.Size(); }
    const std::list<PlanRef>& GetPending() const { return m_pending; }

    bool GetAIEnabled() const { return m_aiEnabled; }
    void SetAIEnabled(bool enabled) { m_aiEnabled = enabled; }
    RV3App* GetApp() const { return m_app; }

private:
    RV3App*              m_app;  // not owned
    int32_t              m_serialCounter = 0;
    RV3PtrList<KVAIPlan> m_plans;
    std::list<PlanRef>   m_pending;  // tracked: an entry outlives its plan
    bool                 m_aiEnabled = true;
};
