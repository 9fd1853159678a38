// The rout goal's plans: home, force base, safehouses and the retreat walk straight away from the
// enemy through the path regions, the enemies that rate the routes, and the scoring function.
#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "game/ai/KVAIGoalRout.h"
#include "game/ai/KVAIPlan.h"
#include "game/ai/KVAIPlanManager.h"
#include "game/ai/KVAIPointOfInterest.h"
#include "game/ai/KVPOIRoute.h"
#include "game/brigades/KVBrigade.h"
#include "game/commands/KVEntityCommand.h"
#include "game/factions/KVEntityFaction.h"
#include "game/nav/KVNavigationHost.h"
#include "game/nav/KVPathRegion.h"
#include "game/nav/KVPathRegionGraph.h"
#include "game/nav/KVPathSearch.h"
#include "game/world/KVCmdObject.h"
#include "game/world/KVTarget.h"
#include "game/world/KVWorldContext.h"
#include "game/world/KVWorldGround.h"
#include "game/world/KVWorldObject.h"
#include "platform/DebugOutput.h"
#include "rv3/2d/RV3PathSegment.h"
#include "rv3/app/RV3App.h"
#include "rv3/core/RV3StringUtils.h"

namespace {

using Captive = KVBrigade::BrigadeCaptiveState;
using POIRef = KVAIGoal::POIRef;

constexpr float kApproachRP = 12.0f;
constexpr float kFirstPlanClearRP = 2.0f;    // enemies this close block no route of the first flight
constexpr float kRetreatReachRP = 20.0f;     // how far the retreat walk goes
constexpr float kEdgeMarginRP = 1.0f;        // a crossing kept this far inside an edge's ends
constexpr float kAcrossRP = 0.1f;            // a crossing point moved this far into the next region
// Length of the ray that finds where the walk leaves a region. It has to reach across a region
// from any point inside it for the crossing to lie on the chosen edge.
constexpr float kRayRP = 100.0f;
constexpr float kDeadEndBackRP = 0.5f;
constexpr float kBlockClearanceRP = 3.0f;
constexpr float kNearTargetRP = 20.0f;
// A walk of many tiny steps (a crossing that hardly moves) ends here rather than never.
constexpr int kMaxWalkStepsRP = 1000;

bool IsLiveRP(const POIRef& poi) { return poi.IsValid() && poi.Get(); }
bool IsLiveRP(const KVAIGoal::CmdObjectRef& object) { return object.IsValid() && object.Get(); }

float DotRP(const RV3Vector& a, const RV3Vector& b) { return a.x * b.x + a.y * b.y; }

// The zero vector, which stands for no known direction, fails this test. The tolerance is on the
// squared length and allows lengths of about 0.99 to 1.01.
bool IsUnitRP(const RV3Vector& v) {
    const float length2 = DotRP(v, v);
    return length2 >= 0.98f && length2 <= 1.02f;
}

// Turns the edge's direction a quarter to its right: (0,1) becomes (1,0). The retreat walk relies
// on this pointing out of the region, since it moves crossing points along it to land in the
// neighbour.
RV3Vector NormalRP(const KVPathRegionEdge& edge) { return RV3Vector(edge.direction.y, -edge.direction.x); }

// The walk enters land only and keeps out of cities and blocked regions; an edge without a
// neighbour is a wall.
bool IsPassableRP(const KVPathRegionEdge& edge) {
    if (!edge.neighbour) return false;
    const uint32_t flags = edge.neighbour->GetFlags();
    return (flags & KVPathRegion::kLand) != 0 && (flags & (KVPathRegion::kCity | KVPathRegion::kBlocked)) == 0;
}

bool SameObjectRP(const KVAIGoal::CmdObjectRef& ref, const KVCmdObject& object) {
    return IsLiveRP(ref) && ref->GetID() == object.GetID();
}

bool IsBuiltPlaceRP(const KVCmdObject& object) {
    if (object.IsKindOf(KVWorldObject::kTypeCity)) return true;
    return object.IsKindOf(KVWorldObject::kTypeFort) && object.GetBuiltStage().value_or(0.0f) >= 1.0f;
}

// The reference may come back empty for an object that does not track itself; AddEnterPlan then
// makes no plan.
KVCmdObject::Ref TrackedRefRP(KVCmdObject& object) {
    if (auto* brigade = dynamic_cast<KVBrigade*>(&object)) return KVCmdObject::Ref(brigade->GetSelfRef());
    KVCmdObject::Ref ref;
    object.GetTrackedSelf(ref);
    return ref;
}

// Returns null when the application or its entity services are missing. AddRoutPlan does not
// refuse a null command, which is why Run tests the step's command before reading its kind.
std::unique_ptr<KVEntityCommand> MakeCommandRP(KVAIPlanManager* plans, const char* name, const KVTarget& target) {
    RV3App* app = plans ? plans->GetApp() : nullptr;
    RV3EntityManagerServices* entities = app ? app->GetEntityManager() : nullptr;
    return entities ? KVEntityCommand::Create(*entities, name, target) : nullptr;
}

// The found path's chain: the search's own while it holds one, else one built from its portals
// into built (which the caller keeps while it reads the chain).
const RV3PathSegment* FirstSegmentRP(const KVPOIRoute& route, std::unique_ptr<RV3PathSegment>& built) {
    if (!route.pathRequest || !route.pathRequest->Succeeded()) return nullptr;
    if (route.pathRequest->segments) return route.pathRequest->segments.get();
    built = route.pathRequest->BuildSegments();
    return built.get();
}

}  // namespace

// Each rout plan has a single step with the brigade's own point as its agent. The plan carries
// m_self, by which the static ScorePlan finds its way back to this goal. If either point is dead
// no plan is made and the command is destroyed.
void KVAIGoalRout::AddRoutPlan(const std::string& name, const POIRef& target, std::unique_ptr<KVEntityCommand> command) {
    if (!m_planManager || !IsLiveRP(m_brigadePOI) || !IsLiveRP(target)) return;
    auto* step = new KVAISubPlan(m_brigadePOI, target, std::move(command), false, kApproachRP);
    auto* plan = new KVAIPlan(&KVAIGoalRout::ScorePlan, m_self, name, 0);
    m_planManager->AddPlan(plan, true);
    plan->AddSubPlan(step);
}

void KVAIGoalRout::AddEnterPlan(const std::string& name, const CmdObjectRef& object, const POIRef& target,
                                const RV3Vector& from) {
    if (!IsLiveRP(object) || !IsBrigadeLive()) return;
    // The approach point depends on the side the brigade comes from, so it is worked out anew for
    // each round of plans instead of being kept with the object.
    const RV3Vector approach = object->GetApproachPoint(from, nullptr, m_brigade->IsWaterUnit());
    AddRoutPlan(name, target, MakeCommandRP(m_planManager, "enter", KVTarget(object, approach)));
}

// Collects the foreign brigades that ScorePlan measures routes against. The list is a snapshot, so
// it has to be rebuilt after positions change and before plans are scored.
void KVAIGoalRout::RebuildEnemies(bool firstPlanException) {
    m_enemies.clear();
    if (!IsBrigadeLive()) return;
    const KVBrigade& own = *m_brigade;
    for (auto it = m_pois.Begin(); it.IsValid(); ++it) {
        const KVBrigade* other = it->GetBrigade();
        if (!other || other->GetFactionIndex() == m_faction->GetIndex() || !other->IsCombatant()) continue;
        if ((other->GetContainer().IsValid() && other->GetContainer().Get()) || other->IsDummy()) continue;
        if (other->GetCaptiveState() == Captive::Routing || other->GetCaptiveState() == Captive::Surrendered) continue;
        // A brigade usually breaks with its enemies in contact. One at 1.5 would block nearly any
        // route at its very start and could fail every plan, so it is passed over for the first
        // flight and counted once that has been ordered.
        if (firstPlanException && m_firstPlan && own.DistanceToBrigade(*other, false) < kFirstPlanClearRP) continue;
        m_enemies.push_back(POIRef(it));
    }
}

// Offers all refuges at once and leaves the choice to the scores. Nothing is scored in here, so it
// does no harm that the enemies are gathered after the first two plans are made.
void KVAIGoalRout::MakePlans() {
    RefreshPOIPositions();
    if (!IsBrigadeLive() || !IsLiveRP(m_brigadePOI)) return;
    const int32_t faction = m_faction->GetIndex();
    const RV3Vector from = m_brigadePOI->position;
    // When the home and the force base are the same object, the test below keeps it from getting
    // two plans. A place that has passed to another faction gets none.
    const bool homeLive = IsLiveRP(m_home);
    if (homeLive && m_home->GetFactionIndex() == faction && IsLiveRP(m_homePOI))
        AddEnterPlan("home", m_home, m_homePOI, from);
    if (IsLiveRP(m_forceBase) && m_forceBase->GetFactionIndex() == faction && IsLiveRP(m_forceBasePOI) &&
        (!homeLive || m_home->GetID() != m_forceBase->GetID()))
        AddEnterPlan("forcebase", m_forceBase, m_forceBasePOI, from);

    RebuildEnemies(true);
    // The safehouses are found first: making their plans may add points to the list walked.
    std::vector<POIRef> safehouses;
    const int32_t brigadeFaction = m_brigade->GetFactionIndex();
    for (auto it = m_pois.Begin(); it.IsValid(); ++it) {
        if (!it->HasObject() || it->GetBrigade()) continue;
        KVCmdObject& object = *it->object;
        if (object.GetFactionIndex() != brigadeFaction || !IsBuiltPlaceRP(object)) continue;
        // Both already have plans of their own above, and a second one would only repeat the route
        // search.
        if (SameObjectRP(m_home, object) || SameObjectRP(m_forceBase, object)) continue;
        safehouses.push_back(POIRef(it));
    }
    const RV3Vector at = m_brigade->GetPosition();
    for (const POIRef& poi : safehouses)
        if (IsLiveRP(poi) && poi->HasObject()) AddEnterPlan("safehouse", TrackedRefRP(*poi->object), poi, at);

    // The retreat belongs to the first flight alone. Later rounds choose among places, and if none
    // will do, Choose falls back on surrender or the way home.
    if (m_firstPlan && IsUnitRP(m_initialRoutDir)) MakeRetreatPlan();
}

// Walks from region to region, starting away from the enemy, until about 20 units are covered or
// the way ends. In open ground it takes the edge that best faces the current direction; in a
// passage it follows the bends. The outputs are written only on success.
bool KVAIGoalRout::FindRetreatPoint(RV3Vector& point, KVPathRegion*& endRegion) const {
    if (!IsBrigadeLive()) return false;
    const KVBrigade& brigade = *m_brigade;
    KVWorldContext* world = GetWorld();
    if (!world) return false;
    RV3Vector p = brigade.GetPosition();
    KVPathRegion* region = brigade.GetPathRegion();
    RV3Vector dir = m_initialRoutDir;
    // The edge leading back to the region just left. It is null on the first step and keeps the
    // walk from turning round.
    const KVPathRegionEdge* back = nullptr;
    float walked = 0.0f;
    bool deadEnd = region == nullptr;
    for (int step = 0; region && step < kMaxWalkStepsRP; ++step) {
        const uint32_t count = region->GetCount();
        if (count == 0) {
            deadEnd = true;
            break;
        }
        uint32_t passable = 0;
        KVPathRegionEdge* wayOn = nullptr;
        KVPathRegionEdge* best = nullptr;
        float bestFacing = 0.0f;
        for (uint32_t i = 0; i < count; ++i) {
            KVPathRegionEdge* edge = region->GetEdge(i);
            if (!edge || !IsPassableRP(*edge)) continue;
            ++passable;
            // With two passable edges, one of them the way in, this ends up as the other one,
            // which is the way on through a passage.
            if (edge != back) wayOn = edge;
            // This grows as the edge faces the direction more squarely. Starting from 0 rules out
            // edges that lie sideways or behind.
            const float facing = DotRP(NormalRP(*edge), dir);
            if (facing > bestFacing) {
                bestFacing = facing;
                best = edge;
            }
        }
        if (passable == 0 || !wayOn) {
            deadEnd = true;
            break;
        }
        KVPathRegionEdge* used = nullptr;
        RV3Vector q;
        // Two ways or fewer after the first step mean a passage with no real choice, so it is
        // followed even where it bends away from dir. The first step always uses the direction,
        // because no way in is known yet.
        if (passable <= 2 && back) {
            const RV3Vector normal = NormalRP(*wayOn);
            const RV3Vector c = wayOn->GetClosestPoint(p, kEdgeMarginRP);
            q = RV3Vector(c.x + kAcrossRP * normal.x, c.y + kAcrossRP * normal.y);
            // The heading turns with the passage, so where the ground opens up again the walk goes
            // on the way the passage led.
            dir = p.DirectionTo(q);
            used = wayOn;
        } else {
            // No edge faces the heading. This is not marked as a dead end, so the point stays
            // where the walk has come to.
            if (!best) break;
            const RV3Vector normal = NormalRP(*best);
            const RV3Vector far(p.x + kRayRP * dir.x, p.y + kRayRP * dir.y);
            const RV3Vector c = best->GetSegmentCrossing(p, far, kEdgeMarginRP);
            // The small push over the edge puts the point inside the neighbour; right on the edge
            // it could be taken for part of either region.
            q = RV3Vector(c.x + kAcrossRP * normal.x, c.y + kAcrossRP * normal.y);
            used = best;
        }
        // Steps of 8, 7 and 6 bring the total to 8, 15 and 21, so the walk ends after the third.
        // It stops at a crossing and may therefore overshoot 20 a little.
        walked += std::sqrt(p.DistanceSquared(q));
        p = q;
        KVPathRegion* next = used->neighbour;
        back = next->FindEdgeTo(region);
        region = next;
        if (!(walked < kRetreatReachRP)) break;
    }
    // At a dead end the remaining ground of the region is used: the point moves on to where the
    // ray leaves it, less half a unit. With the exit 6 ahead it lands 5.5 ahead, short of the
    // wall.
    if (deadEnd && region) {
        RV3Vector x;
        if (region->FindRayExit(p, dir, &x)) p = RV3Vector(x.x - kDeadEndBackRP * dir.x, x.y - kDeadEndBackRP * dir.y);
    }
    // Clamping and the small pushes can leave the point outside the region the walk believes it is
    // in, so the region is checked and, if need be, looked up by position.
    KVPathRegion* end = region && region->Contains(p) ? region : world->Ground().FindPathRegionAt(p);
    if (!end) return false;
    KVPathRegionGraph* graph = world->Ground().GetPathRegionGraph();
    const KVNavigationHost* navigation = graph ? graph->GetHost() : nullptr;
    const uint32_t mover = brigade.IsWaterUnit() ? KVPathRegion::kMoverShip : KVPathRegion::kMoverLand;
    // A point that this kind of mover cannot stand on gives no retreat. Without a navigation host
    // the question cannot be asked and the point is accepted.
    if (navigation && navigation->IsPointBlocked(p, end, mover)) return false;
    point = p;
    endRegion = end;
    return true;
}

void KVAIGoalRout::MakeRetreatPlan() {
    RV3Vector p;
    KVPathRegion* region = nullptr;
    if (!FindRetreatPoint(p, region)) return;
    AddRoutPlan("retreat", AddPositionPOI(p, region, true), MakeCommandRP(m_planManager, "move", KVTarget(p)));
}

// Adds a term for enemies near the route to a term for the target. An answer of 2 rules the plan
// out; an answer of 0 means the function is called again later and starts from the beginning.
int32_t KVAIGoalRout::ScorePlan(KVAIPlan* plan) {
    if (!plan) return 2;
    KVAIGoal* owner = plan->GetGoal().IsValid() ? plan->GetGoal().Get() : nullptr;
    auto* goal = owner && owner->GetGoalType() == kGoalRout ? dynamic_cast<KVAIGoalRout*>(owner) : nullptr;
    if (!goal || !IsLiveRP(goal->m_brigadePOI)) {
        plan->score = KVAIPlan::kNoScore;
        return 2;
    }
    if (!goal->IsBrigadeLive()) return 2;
    const float* constants = goal->GetConstants();
    KVWorldContext* world = goal->GetWorld();
    if (!constants || !world) return 2;
    KVBrigade& brigade = *goal->m_brigade;
    const bool debugged = goal && goal->IsDebugged();
    if (debugged) plat::DebugOutput(FormatString("Plan: %d %s\n", plan->GetNumber(), plan->GetName().c_str()));

    // Set back to 0 on each call, or the terms of a call that broke off to wait for a route would
    // be counted twice.
    plan->score = 0.0f;
    for (auto it = plan->GetSubPlans().Begin(); it.IsValid(); ++it) {
        KVAISubPlan& step = *it;
        if (!IsLiveRP(step.target) || !IsLiveRP(step.front)) {
            plan->score = KVAIPlan::kNoScore;
            return 2;
        }
        if (const POIRoutData* data = GetRoutData(step.target, false); data && data->used) return 2;
        KVPOIRoute* route = step.front->FindRoute(step.target, brigade.IsWaterUnit());
        if (!route) return 2;
        // Anything but a finished route is passed straight on, so a search still running returns 0
        // and a failed one gives its own answer.
        if (const int r = route->CalcMovePath(*world, step.spacing); r != 1) return r;
        std::unique_ptr<RV3PathSegment> built;
        if (const RV3PathSegment* path = FirstSegmentRP(*route, built)) {
            if (goal->m_firstPlan && IsUnitRP(goal->m_initialRoutDir)) {
                // On the first flight the route must set out roughly away from the enemy. With a
                // rout direction of (1,0), a start along (0.6,0.8) gives 0.6 and one straight back
                // gives -1; values under kInitialDirDot fail the plan.
                const float dot = DotRP(route->startDirection, goal->m_initialRoutDir);
                if (dot < constants[kInitialDirDot]) {
                    if (debugged) plat::DebugOutput(FormatString("\tFailed (Init Dir Dot: %.2f)\n", static_cast<double>(dot)));
                    return 2;
                }
            }
            // The starting value of -1 means no contact, and the block term is then left out
            // altogether.
            float block = -1.0f;
            goal->FindPathContact(block, path, kBlockClearanceRP, goal->m_enemies, POIRef());
            if (block > 0.0f) {
                const float least = constants[kMinBlockDist];
                if (block < least) {
                    if (debugged) plat::DebugOutput(FormatString("\tFailed (Block Pos: %.2f)\n", static_cast<double>(block)));
                    return 2;
                }
                // Grows with the distance to the contact. With limits of 5 and 25 and a
                // kBlockPenalty of 10, a contact at 15 gives 0.5 times 10, or 5. It is not capped
                // beyond the upper limit, and the two limits must differ because their difference
                // divides.
                const float term = (block - least) / (constants[kMaxBlockDist] - least) * constants[kBlockPenalty];
                if (debugged)
                    plat::DebugOutput(FormatString("\t%.2f (Block Pos: %.2f)\n", static_cast<double>(term),
                                                   static_cast<double>(block)));
                plan->score += term;
            }
        }
        // The straight distance from where the brigade stands now, not the length of the route.
        const float d = std::sqrt(brigade.GetPosition().DistanceSquared(step.target->position));
        float term = 0.0f;
        if (step.target->HasObject()) {
            const KVCmdObject& object = *step.target->object;
            // The force base is tested before the home, so a place that is both gets kBaseRank,
            // and a city serving as either is not ranked as a city.
            float rank = 0.0f;
            if (IsLiveRP(goal->m_forceBasePOI) && goal->m_forceBasePOI->id == step.target->id) rank = constants[kBaseRank];
            else if (IsLiveRP(goal->m_homePOI) && goal->m_homePOI->id == step.target->id) rank = constants[kHomeRank];
            else if (object.IsKindOf(KVWorldObject::kTypeCity)) rank = constants[kCityRank];
            else if (object.IsKindOf(KVWorldObject::kTypeFort)) rank = constants[kFortRank];
            // Closeness adds up to 10 points: 7.5 at a distance of 5, and nothing from 20
            // outwards.
            term = rank + 10.0f * std::max(kNearTargetRP - d, 0.0f) / kNearTargetRP;
        } else {
            // A bare point is worth more the farther it lies: half of kMoveRank at 15 and all of
            // it from 25 on. Under 5 the factor is negative, so a retreat that hardly leaves the
            // spot counts against itself.
            term = std::min((d - 5.0f) / 20.0f, 1.0f) * constants[kMoveRank];
        }
        if (debugged) plat::DebugOutput(FormatString("\t%.2f (Target)\n", static_cast<double>(term)));
        plan->score += term;
    }
    return 1;
}
