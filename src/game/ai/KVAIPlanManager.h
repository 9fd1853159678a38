#pragma once
// The one AI plan manager of the application: it owns every plan the goals
// make and, once a frame, asks each waiting plan's scoring function for its
// verdict. The application makes it after the game and keeps it to
// shutdown; plans reach the session only through the world context of the
// manager's application.

#include <cstdint>
#include <vector>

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
    // Every plan the manager holds, in the order it took them (which is the
    // order the goals made them: a goal hands each plan over before it makes
    // the next). A copy, so that a walk may delete plans as it goes.
    std::vector<KVAIPlan*> Plans() const;
    // The plans waiting to be asked, in the order they will be; null for a
    // plan deleted since the last update.
    const std::vector<KVAIPlan*>& GetPending() const { return m_pending; }

    bool GetAIEnabled() const { return m_aiEnabled; }
    void SetAIEnabled(bool enabled) { m_aiEnabled = enabled; }
    RV3App* GetApp() const { return m_app; }

private:
    friend class KVAIPlan;

    // A plan in the table, with the list link that owns it.
    struct Slot {
        KVAIPlan*                         plan;
        RV3PtrList<KVAIPlan>::TrackedLink* link;
    };

    // The plan is being deleted: its slot and its entries of the waiting list are left empty.
    void Forget(KVAIPlan& plan);
    // Deletes the plans the test picks, oldest first.
    template <class Test>
    void DeleteWhere(const Test& test);
    // Closes the table's empty slots, keeping its order, unless a walk over it is under way.
    void CloseSlots();

    RV3App*              m_app;  // not owned
    int32_t              m_serialCounter = 0;
    // Owns the plans and tracks the references to them.
    RV3PtrList<KVAIPlan> m_plans;
    // The same plans in the same order, in one array: the walks over every
    // plan load them side by side instead of one link after another, which
    // with tens of thousands of plans was a cache miss after a cache miss.
    // A deleted plan leaves its slot empty until the next walk closes it.
    std::vector<Slot>    m_table;
    uint32_t             m_emptySlots = 0;
    uint32_t             m_walks = 0;
    // A goal of a plan has gone (or a plan came without one) since the last look for them.
    bool                 m_goalsGone = false;
    // Plain pointers rather than tracked references, which the list's closing
    // up would detach from and attach to every plan's link: a plan empties
    // its own entries when it is deleted (KVAIPlan::m_queueSlot finds the
    // only one, a plan queued twice is looked for).
    std::vector<KVAIPlan*> m_pending;
    bool                 m_aiEnabled = true;
};
