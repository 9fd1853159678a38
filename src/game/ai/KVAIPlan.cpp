/*
 * Builds and compares the steps of a goal's plans and draws them for the debugger. A step counts
 * as a user of its front and target points from construction to destruction, and each change of
 * front must keep that count balanced. A plan is tied both to its goal, through a watched
 * reference, and to the manager that holds it, and it tells the manager when either the goal or
 * the plan itself goes. The debug methods write through the caller's cursors and stay within the
 * room given.
 */
#include "game/ai/KVAIPlan.h"

#include "game/ai/KVAIGoal.h"
#include "game/ai/KVAIPlanManager.h"
#include "game/ai/KVAIPointOfInterest.h"
#include "game/commands/KVEntityCommand.h"
#include "game/commands/KVEntityCommandType.h"
#include "game/world/KVWorldContext.h"
#include "game/world/KVWorldGround.h"
#include "rv3/core/RV3StringUtils.h"

KVAIPlan::KVAIPlan(ScoreFunction scoreFunction, const GoalRef& goal, std::string name, int32_t planType)
    : m_scoreFunction(scoreFunction), m_goal(*this, goal), m_planType(planType), m_name(std::move(name)) {
    // The number comes from the goal, so it is taken only while the goal is live; otherwise it
    // stays 0.
    if (m_goal.IsValid()) m_number = m_goal->NextPlanNumber();
}

KVAIPlan::~KVAIPlan() {
    // The manager's lists name this plan, so it is taken out of them while its members are still
    // whole. A plan never added has no manager to tell.
    if (m_manager) m_manager->Forget(*this);
}

// Runs when the goal goes. It only raises a flag for the manager to act on later: deleting the
// plan here would destroy the very reference being invalidated.
void KVAIPlan::WatchedGoalRef::Invalidate() {
    GoalRef::Invalidate();
    if (m_plan.m_manager) m_plan.m_manager->m_goalsGone = true;
}

namespace {

// A point that is already gone is skipped, since there is no count left to change.
void AddUse(const KVAISubPlan::POIRef& poi, int32_t delta) {
    if (poi.IsValid()) poi->useCount += delta;
}

// The height the debug layers lift a map point to.
float TerrainHeight(const KVAIPlanManager* manager, const RV3Vector& at) {
    const KVWorldContext* world = manager ? KVWorldContext::Of(manager->GetApp()) : nullptr;
    return world ? world->Ground().GetTerrainHeight(at.x, at.y) : 0.0f;
}

}  // namespace

// Delegates with an empty agent list, so the uses are taken in one place and only once.
KVAISubPlan::KVAISubPlan(const POIRef& front, const POIRef& target, std::unique_ptr<KVEntityCommand> command,
                         bool waterRoute, float spacing)
    : KVAISubPlan(front, {}, target, std::move(command), waterRoute, spacing) {}

KVAISubPlan::KVAISubPlan(const POIRef& front, const std::list<POIRef>& agents, const POIRef& target,
                         std::unique_ptr<KVEntityCommand> command, bool waterRoute, float spacing)
    : front(front), agents(agents), spacing(spacing), target(target), command(std::move(command)), waterRoute(waterRoute) {
    // The members are counted, as the destructor gives back through them. Agents' points get no
    // use from the step; one point serving as both front and target gets two.
    AddUse(this->target, 1);
    AddUse(this->front, 1);
}

KVAISubPlan::~KVAISubPlan() {
    AddUse(target, -1);
    AddUse(front, -1);
}

bool KVAISubPlan::IsAgent(uint32_t objectId) const {
    // A point without an object matches no ID.
    const auto names = [objectId](const POIRef& poi) {
        return poi.IsValid() && poi->HasObject() && poi->object->GetID() == objectId;
    };
    if (names(front)) return true;
    for (const POIRef& agent : agents)
        if (names(agent)) return true;
    return false;
}

KVBrigade* KVAISubPlan::GetFrontBrigade() const { return front.IsValid() ? front->GetBrigade() : nullptr; }

void KVAISubPlan::SetFront(const POIRef& poi) {
    // The old front gives back its use before it is overwritten, as afterwards it could not be
    // reached. Setting the same point again lowers and raises its count, leaving it unchanged.
    AddUse(front, -1);
    front = poi;
    AddUse(front, 1);
}

bool KVAISubPlan::operator!=(const KVAISubPlan& other) const {
    // Validity is compared first because the IDs can be read only when both points are live; two
    // steps whose targets are both gone count as alike here.
    if (target.IsValid() != other.target.IsValid()) return true;
    if (target.IsValid() && target->id != other.target->id) return true;
    if (command && other.command && command->GetCommandKind() != other.command->GetCommandKind()) return true;
    if (front.IsValid() != other.front.IsValid()) return true;
    if (front.IsValid() && front->id != other.front->id) return true;
    if (spacing != other.spacing) return true;
    return agents.size() != other.agents.size();
}

bool KVAIPlan::operator==(const KVAIPlan& other) const {
    // Equal sizes let the second iterator advance in step with the first without running past its
    // end.
    if (m_subPlans.Size() != other.m_subPlans.Size()) return false;
    auto theirs = other.m_subPlans.begin();
    for (const KVAISubPlan& mine : m_subPlans) {
        if (mine != *theirs) return false;
        ++theirs;
    }
    return true;
}

void KVAIPlan::GetDebugLabels(KVDebugLabel*& labels, uint32_t& labelCount, uint32_t room) {
    if (room == 0) return;
    // The label stands at the first live target; a plan without one writes nothing and leaves the
    // cursor and count as they were.
    const KVAISubPlan* first = nullptr;
    for (const KVAISubPlan& step : m_subPlans)
        if (step.target.IsValid()) {
            first = &step;
            break;
        }
    if (!first) return;
    std::string text = FormatString("%d %s (%.3f)", m_number, m_name.c_str(), static_cast<double>(score));
    for (const KVAISubPlan& step : m_subPlans) {
        if (!step.target.IsValid()) continue;
        const std::string command =
            KVEntityCommandType::GetCommandName(step.command ? step.command->GetCommandKind() : KVEntityCommandType::kUnknown);
        const KVAIPointOfInterest& target = *step.target;
        if (target.HasObject())
            text += FormatString("\n    %s %d", command.c_str(), static_cast<int32_t>(target.object->GetID()));
        else
            text += FormatString("\n    %s (%.2f, %.2f)", command.c_str(), static_cast<double>(target.position.x),
                                 static_cast<double>(target.position.y));
    }
    const RV3Vector at = first->target->position;
    KVDebugLabel& label = *labels;
    label = KVDebugLabel{};
    // Map x and y go to the label's z and x, with the terrain height as its y.
    label.position = {at.y, TerrainHeight(m_manager, at), at.x};
    label.text = std::move(text);
    ++labels;
    ++labelCount;
}

void KVAIPlan::DrawDebug(KVDebugLineVertex*& lines, uint32_t& segmentCount, uint32_t room) {
    uint32_t used = 0;
    for (const KVAISubPlan& step : m_subPlans) {
        if (!step.target.IsValid() || !step.command) continue;
        // Room is counted in segments and each step drawn takes two, so a room of 5 holds two
        // steps. Stopping before the first vertex keeps a step from being half drawn.
        if (used + 2 > room) return;
        const KVEntityCommand::VariableData none{};
        const KVEntityCommand::VariableData dir = step.command->GetVariableOrThrow(KVEntityCommandType::kDir, &none);
        const float dx = dir.point[0], dy = dir.point[1];
        const float squared = dx * dx + dy * dy;
        // Only a direction of about unit length is drawn: (0.6, 0.8) squares to 1 and passes, (0,
        // 0) does not. Put as a negated range, the test also turns away NaN.
        if (!(squared >= 0.98f && squared <= 1.02f)) continue;
        const RV3Vector p = step.target->position;
        const float h = TerrainHeight(m_manager, p) + 0.1f;
        const auto vertex = [&](float x, float y) {
            KVDebugLineVertex v;
            v.x = y;
            v.y = h;
            v.z = x;
            v.colour = 0xFFFFFFFFu;
            *lines++ = v;
        };
        vertex(p.x, p.y);
        vertex(p.x + 0.2f * dx, p.y + 0.2f * dy);
        // (dy, -dx) is the direction turned a quarter, so the bar lies across it. At (10, 10)
        // facing (1, 0), the tick ends at (10.2, 10) and the bar runs from (10, 8) to (10, 12).
        vertex(p.x + 2.0f * dy, p.y - 2.0f * dx);
        vertex(p.x - 2.0f * dy, p.y + 2.0f * dx);
        used += 2;
        segmentCount += 2;
    }
}
