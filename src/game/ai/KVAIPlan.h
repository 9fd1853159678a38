#pragma once
// A plan of an AI goal: one candidate course of action that a scoring
// function weighs, perhaps over several frames. The application's plan
// manager owns every plan from the moment it is added; the goal holds
// tracked references to its plans, which read as not valid once the manager
// deletes them (it deletes the plans of a goal that is gone on its next
// update).

#include <cstdint>
#include <list>
#include <memory>
#include <string>

#include "game/world/KVDebugDraw.h"
#include "rv3/core/RV3PtrList.h"

class KVAIGoal;
class KVAIPlanManager;
class KVAIPointOfInterest;
class KVBrigade;
class KVEntityCommand;

// One step of a plan: a group of the goal's agents, led by its front, sent
// to a target point with one command. While it exists the step holds one
// use of its front's and its target's point each, so neither is pruned as
// volatile.
struct KVAISubPlan {
    using POIRef = RV3PtrListIterTypes::tracked_iterator<KVAIPointOfInterest>;

    // Both points must be live; the step owns the command.
    KVAISubPlan(const POIRef& front, const POIRef& target, std::unique_ptr<KVEntityCommand> command, bool waterRoute,
                float spacing);
    KVAISubPlan(const POIRef& front, const std::list<POIRef>& agents, const POIRef& target,
                std::unique_ptr<KVEntityCommand> command, bool waterRoute, float spacing);
    KVAISubPlan(const KVAISubPlan&) = delete;
    KVAISubPlan& operator=(const KVAISubPlan&) = delete;
    // Gives back the uses of the points still live.
    ~KVAISubPlan();

    // The object of that ID is the live object of the front or of an agent.
    bool IsAgent(uint32_t objectId) const;
    // The front's live brigade, else null.
    KVBrigade* GetFrontBrigade() const;
    // The group's supplies, supply capacity and daily need, summed over the front and the agents
    // that are not the front's point; daysLeft the supplies over the need, 1000 when nobody eats.
    void GetSupplyState(float& supplies, float& capacity, float& dailyNeed, float& daysLeft) const;
    // The members' threat against the global threat table, their followers left out.
    float GetThreat() const;
    // Whether the front's brigade or an agent's lies outside the range level (KVBrigade::IsOutsideRange).
    bool AnyOutsideRange(float level) const;
    // Whether the front's brigade or an agent's fought in melee less than days ago.
    bool AnyAgentEngagedWithin(float days) const;
    // Whether members' morale (0 at least) reaches level: any one of them, or with requireAll
    // every one. A dummy front is not a member.
    bool MoraleTest(float level, bool requireAll) const;
    // Moves the front, and its use, to another point.
    void SetFront(const POIRef& poi);
    // Steps differ in target, command kind, front, spacing or group size; who
    // the agents are is not compared.
    bool operator!=(const KVAISubPlan& other) const;
    bool operator==(const KVAISubPlan& other) const { return !(*this != other); }

    POIRef                           front;
    std::list<POIRef>                agents;
    float                            spacing;
    POIRef                           target;
    std::unique_ptr<KVEntityCommand> command;
    bool                             waterRoute;
};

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
    // The plan cannot work after all: Failed, without a score.
    void RankAsFailed() {
        m_state = Failed;
        score = kNoScore;
    }

    // Append within room at the cursors and advance them and the counts, as
    // the goal's debug operations do. One label at the first step's live
    // target: "<number> <name> (<score>)", then a line for each step with a
    // live target, its command's name and the target's object ID or position.
    virtual void GetDebugLabels(KVDebugLabel*& labels, uint32_t& labelCount, uint32_t room);
    // Two white segments at each live target whose command faces a unit
    // direction ("dir"): a short tick along it and a bar across it.
    virtual void DrawDebug(KVDebugLineVertex*& lines, uint32_t& segmentCount, uint32_t room);

    // Appends a step; the plan owns it.
    void AddSubPlan(KVAISubPlan* subPlan) { m_subPlans.PushBack(subPlan); }
    RV3PtrList<KVAISubPlan>& GetSubPlans() { return m_subPlans; }
    const RV3PtrList<KVAISubPlan>& GetSubPlans() const { return m_subPlans; }
    // As many steps, pairwise equal in order.
    bool operator==(const KVAIPlan& other) const;
    bool operator!=(const KVAIPlan& other) const { return !(*this == other); }

    // What the scoring function writes.
    float score = kNoScore;

private:
    friend class KVAIPlanManager;
    static constexpr uint32_t kNoSlot = ~0u;

    // The reference to the plan's goal, which tells the plan's manager when
    // the goal is gone: the manager looks for the plans of goals that are
    // gone only after one went.
    class WatchedGoalRef : public GoalRef {
    public:
        WatchedGoalRef(KVAIPlan& plan, const GoalRef& goal) : GoalRef(goal), m_plan(plan) {}
        void Invalidate() override;

    private:
        KVAIPlan& m_plan;
    };

    // What the manager's walks read of every plan (the scoring function, the
    // state, the places in its lists, the goal's reference) comes first.
    KVAIPlanManager* m_manager = nullptr;  // not owned; null until added
    ScoreFunction    m_scoreFunction;
    PlanState        m_state = Pending;
    // The plan's place in its manager's table of plans, kNoSlot while in none.
    uint32_t         m_slot = kNoSlot;
    // How many entries of the manager's waiting list name the plan, and where
    // the last one placed is.
    uint32_t         m_queued = 0;
    uint32_t         m_queueSlot = kNoSlot;
    WatchedGoalRef   m_goal;
    int32_t          m_serial = 0;
    int32_t          m_number = 0;
    int32_t          m_planType;
    RV3PtrList<KVAISubPlan> m_subPlans;
    std::string      m_name;
};
