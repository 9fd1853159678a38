// The goal's plans at work: whether their orders are under way, who can
// still act on them, halting them, and their debug drawing.
#include <cstdint>

#include "game/ai/KVAIGoal.h"
#include "game/ai/KVAIPlan.h"
#include "game/ai/KVAIPointOfInterest.h"
#include "game/brigades/KVBrigade.h"
#include "game/commands/KVEntityCommand.h"
#include "game/factions/KVFactionTaskForce.h"
#include "game/world/KVTarget.h"

namespace {

// The step's order and the one the brigade carries out aim at the same thing.
bool SameAim(const KVTarget& planned, const KVTarget& pending) {
    // If either side aims at an object, points are not compared at all. Both must then hold a live
    // object, and it must be the same one, so an order to a city never matches an order to the
    // ground beside it.
    const bool plannedObject = planned.GetKind() & KVTarget::kKindObject;
    const bool pendingObject = pending.GetKind() & KVTarget::kKindObject;
    if (plannedObject || pendingObject) {
        const auto planObject = planned.GetObject(), pendObject = pending.GetObject();
        if (!planObject.IsValid() || !pendObject.IsValid() || !planObject.Get() || !pendObject.Get()) return false;
        return planObject.Get() == pendObject.Get();
    }
    // Exactly 0.1 apart still counts as the same point.
    return planned.GetPoint().DistanceSquared(pending.GetPoint()) <= 0.1f * 0.1f + 1e-7f;
}

}  // namespace

// Objects that are not brigades are usable as they are. A brigade is ruled out while routing or
// surrendered, or when it has no units left.
bool KVAIGoal::IsUsableAgent(const POIRef& poi) {
    if (!poi.IsValid() || !poi->HasObject()) return false;
    const KVBrigade* brigade = poi->GetBrigade();
    if (!brigade) return true;
    const auto captive = brigade->GetCaptiveState();
    if (captive == KVBrigade::BrigadeCaptiveState::Routing || captive == KVBrigade::BrigadeCaptiveState::Surrendered)
        return false;
    return brigade->GetUnitCount() > 0;
}

// One matching step is enough. The front brigade's pending command must have the step's command
// type and the same aim. Steps lacking a command, target or front are passed over, so a plan made
// only of those is not under way.
bool KVAIGoal::IsPlanUnderway(const PlanRef& plan) {
    if (!plan.IsValid()) return false;
    for (const KVAISubPlan& step : plan->GetSubPlans()) {
        if (!step.command || !step.target.IsValid() || !step.front.IsValid()) continue;
        const KVBrigade* brigade = step.GetFrontBrigade();
        const KVEntityCommand* pending = brigade ? brigade->GetPendingCommand() : nullptr;
        if (!pending || pending->GetCommandType() != step.command->GetCommandType()) continue;
        if (SameAim(step.command->GetTarget(), pending->GetTarget())) return true;
    }
    return false;
}

void KVAIGoal::HaltPlan(KVAIPlan* plan) {
    if (!plan) return;
    for (const KVAISubPlan& step : plan->GetSubPlans()) {
        if (!step.command || !step.target.IsValid()) continue;
        KVBrigade* brigade = step.GetFrontBrigade();
        if (!brigade) continue;
        const auto& taskForce = brigade->GetTaskForce();
        // The brigade may have moved to another goal's task force since the plan was made. Its
        // orders then belong to that goal and are left alone.
        if (!taskForce.IsValid() || !taskForce->GetGoal().IsValid() || taskForce->GetGoal()->GetId() != m_id) continue;
        // The pending command is cleared whatever it is, without comparing it with the step's own.
        // The path goes too, so that the brigade does not keep the route of a cancelled order.
        brigade->SetPendingCommand(nullptr);
        brigade->ClearPath();
    }
}

void KVAIGoal::DrawPlansDebug(KVDebugLabel*& labels, uint32_t& labelCount, KVDebugLineVertex*& lines,
                              uint32_t& segmentCount, KVDebugRoom room) {
    // The room is one budget for all plans: with 10 labels allowed and 4 written by the first
    // plan, the next may write 6. What was used is read from the change in the running counts.
    uint32_t labelsLeft = room.labels, segmentsLeft = room.segments;
    const auto draw = [&](const PlanRef& plan) {
        if (!plan.IsValid()) return;
        const uint32_t labelsBefore = labelCount, segmentsBefore = segmentCount;
        plan->GetDebugLabels(labels, labelCount, labelsLeft);
        plan->DrawDebug(lines, segmentCount, segmentsLeft);
        labelsLeft -= labelCount - labelsBefore;
        segmentsLeft -= segmentCount - segmentsBefore;
    };
    // Plans being carried out are drawn first, so the scored ones get only the room that is left.
    for (const PlanRef& plan : m_implementedPlans) draw(plan);
    for (const auto& [score, plan] : m_scoredPlans) draw(plan);
}
