// The rout goal: construction, the state machine, the surrender rules, its goal operations, the
// saved form and the debug line.
#include "game/ai/KVAIGoalRout.h"
#include "game/ai/KVAIGoalTaskForceRun.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

#include "game/ai/KVAIConstants.h"
#include "game/ai/KVAIPlan.h"
#include "game/ai/KVAIPlanManager.h"
#include "game/ai/KVAIPointOfInterest.h"
#include "game/ai/KVAISession.h"
#include "game/brigades/KVBrigade.h"
#include "game/brigades/KVBrigadeType.h"
#include "game/commands/KVEntityCommand.h"
#include "game/commands/KVEntityCommandType.h"
#include "game/factions/KVEntityFaction.h"
#include "game/factions/KVFactionTaskForce.h"
#include "game/units/KVEntityUnit.h"
#include "game/world/KVCmdObject.h"
#include "game/world/KVFrameTime.h"
#include "game/world/KVSavedFields.h"
#include "game/world/KVTarget.h"
#include "game/world/KVTuning.h"
#include "game/world/KVUnitCellSpiral.h"
#include "game/world/KVWorldClock.h"
#include "game/world/KVWorldContext.h"
#include "game/world/KVWorldObject.h"
#include "game/world/KVWorldGround.h"
#include "game/world/KVWorldObjects.h"
#include "game/world/KVWorldPatch.h"
#include "rv3/app/RV3App.h"
#include "rv3/core/RV3Exception.h"
#include "rv3/types/RV3BoundSerializerBase.h"
#include "rv3/types/RV3BoundSerializerBool.h"
#include "rv3/types/RV3BoundSerializerVector.h"
#include "rv3/types/RV3BuiltInSerializer.h"
#include "rv3/xml/RV3XMLTree.h"

namespace {

using Captive = KVBrigade::BrigadeCaptiveState;

// Lengths of time here are in game days and are compared with differences of the world clock's
// day. This one is the stock CheckBrigade counts down, and the count starts once the first flight
// has been ordered, not when the goal is made.
constexpr float kInvulnerableDaysRG = 0.5f;
constexpr float kCaughtMeleeDaysRG = 0.1f;
// The Squared limits are compared with DistanceSquared, which saves a root: 100 means 10 units
// moved since the regions were last grown, 25 means 5 units from the target, and 1000 further down
// means about 31.6 units.
constexpr float kRegionMoveSquaredRG = 100.0f;
constexpr float kArrivedSquaredRG = 25.0f;
constexpr float kRestartDaysRG = 0.25f;
constexpr float kRescoreDaysRG = 0.2f;
constexpr float kReleaseCheckDaysRG = 1.0f;
constexpr float kReleaseMeleeDaysRG = 0.5f;
constexpr float kFreshMeleeDaysRG = 0.05f;
// In both pairs the smaller radius applies to an enemy that was in combat a moment ago. The
// release radii are twice the surrender radii, so a brigade that gave up to an enemy just under 4
// away is not freed again until that enemy is 8 away.
constexpr float kReleaseNearFreshRG = 4.0f, kReleaseNearRG = 8.0f;
constexpr float kSurrenderNearFreshRG = 2.0f, kSurrenderNearRG = 4.0f;
constexpr float kKeepDistanceSquaredRG = 1000.0f;
constexpr uint32_t kSpiralSideRG = 3;
constexpr uint32_t kDebugColourRG = 0xFF00FF;

bool IsLiveRG(const KVAIGoal::POIRef& poi) { return poi.IsValid() && poi.Get(); }
bool IsLiveRG(const KVAIGoal::CmdObjectRef& object) { return object.IsValid() && object.Get(); }
bool IsLiveRG(const KVAIGoal::BrigadeRef& brigade) { return brigade.IsValid() && brigade.Get(); }
bool IsLiveRG(const KVAIGoal::TaskForceRef& taskForce) { return taskForce.IsValid() && taskForce.Get(); }

bool InContainerRG(const KVCmdObject& object) { return object.GetContainer().IsValid() && object.GetContainer().Get(); }

// Surrendered counts as fleeing: CheckBrigade keeps the goal alive through a surrender, and a
// foreign brigade in either state is no threat to this one.
bool IsFleeingRG(const KVBrigade& brigade) {
    return brigade.GetCaptiveState() == Captive::Routing || brigade.GetCaptiveState() == Captive::Surrendered;
}

// Either attack value of the brigade's type above 0.
bool CanFightRG(const KVBrigade& brigade) {
    const KVBrigadeType* type = brigade.GetBrigadeType();
    return type && (type->GetMeleeAttack() > 0.0f || type->GetRangedAttack() > 0.0f);
}

// A city passes whatever its built stage. A fort needs a stage of at least 1.0, and one that
// reports no stage is read as 0 and refused. IsBuiltPlaceRP applies the same test when the plans
// are made, so the two have to change together.
bool IsBuiltPlaceRG(const KVCmdObject& object) {
    if (object.IsKindOf(KVWorldObject::kTypeCity)) return true;
    return object.IsKindOf(KVWorldObject::kTypeFort) && object.GetBuiltStage().value_or(0.0f) >= 1.0f;
}

// Objects are compared by id, and a dead reference matches nothing, so a lost home excludes no
// object.
bool SameObjectRG(const KVAIGoal::CmdObjectRef& ref, const KVCmdObject& object) {
    return IsLiveRG(ref) && ref->GetID() == object.GetID();
}

KVCmdObject::Ref ObjectRefRG(KVBrigade& brigade) { return KVCmdObject::Ref(brigade.GetSelfRef()); }

// The point of interest of a live object that stands in a region; none for one that does not (a
// trade route as a caravan guard's home, a fort not yet placed), which no plan can enter anyway.
KVAIGoal::POIRef PlacePOIRG(KVAIGoal& goal, const KVAIGoal::CmdObjectRef& object) {
    if (!IsLiveRG(object) || !KVAIPointOfInterest::RegionOf(*object)) return KVAIGoal::POIRef();
    return goal.AddObjectPOI(object, false);
}

}  // namespace

// The record hangs on the point of interest as user data under kRoutTag. A dead point gives null
// even with create, so a caller that dereferences the result has to check the point first, as
// Choose does.
KVAIGoalRout::POIRoutData* KVAIGoalRout::GetRoutData(const POIRef& poi, bool create) {
    if (!IsLiveRG(poi)) return nullptr;
    if (auto* found = dynamic_cast<POIRoutData*>(poi->GetUserData(kRoutTag))) return found;
    if (!create) return nullptr;
    auto made = std::make_unique<POIRoutData>(poi.Get());
    // The plain pointer is taken before ownership moves to the point, because made is empty
    // afterwards. It stays good only as long as the point keeps this user data.
    POIRoutData* data = made.get();
    poi->SetUserData(std::move(made));
    return data;
}

KVAIGoalRout::KVAIGoalRout(KVEntityFaction* faction, const GoalRef& parent, const BrigadeRef& brigade,
                           uint32_t parentBrigade, const CmdObjectRef& home, const CmdObjectRef& forceBase)
    : KVAIGoal(faction, parent),
      m_brigade(brigade),
      m_invulnerableDays(kInvulnerableDaysRG),
      m_parentBrigade(parentBrigade),
      m_home(home),
      m_forceBase(forceBase) {
    // A goal made without a live brigade is still a valid object: its first Update goes straight
    // to kFinished and sets m_finished.
    if (!IsBrigadeLive()) {
        m_state = kFinished;
        return;
    }
    KVBrigade& routing = *m_brigade;
    const RV3Vector at = routing.GetPosition();
    m_taskForce = m_faction->MakeTaskForceFromRefs(std::wstring(), {m_brigade}, at.x, at.y);
    // A brigade the goal cannot make a point of (one standing in no region) leaves the task force
    // as it was made: the goal ends on its first update instead of raising in the brigade's rout.
    if (!kvaigoals::RunTaskForce(m_taskForce, m_self, "Rout goal")) {
        // With the brigade reference dropped, CheckBrigade finds no live brigade on the first
        // update and the goal ends there.
        m_brigade.Reset();
        m_state = kFinished;
        return;
    }
    // IsValidTarget refuses every object while this point is dead, so the point has to exist
    // before GrowRegions runs.
    m_brigadePOI = AddObjectPOI(ObjectRefRG(routing), false);
    // The flag is set here already because CheckBrigade, which maintains it from then on, first
    // runs at the next update, and the brigade would be open to harm until then.
    routing.SetFlags(routing.GetFlags() | KVBrigade::kFlagInvulnerable);
    m_homePOI = PlacePOIRG(*this, m_home);
    m_forceBasePOI = PlacePOIRG(*this, m_forceBase);
    GrowRegions();
    // This is the place the regions were grown around. Run measures the brigade's drift from it
    // and grows them again after 10 units.
    m_regionPos = routing.GetPosition();
    m_lastCheckDay = Now();
}

KVAIGoalRout::KVAIGoalRout(KVEntityFaction* faction, const GoalRef& parent) : KVAIGoal(faction, parent) {}

KVAIGoalRout::~KVAIGoalRout() {
    m_enemies.clear();
    m_lastTargetPOI.Reset();
    m_homePOI.Reset();
    m_forceBasePOI.Reset();
    m_brigadePOI.Reset();
    m_home.Reset();
    m_forceBase.Reset();
    m_brigade.Reset();
    m_taskForce.Reset();
}

// Without a world the day is 0, so with the stored days also at 0 no waiting time ever runs out.
float KVAIGoalRout::Now() const {
    const KVWorldContext* world = GetWorld();
    return world ? world->Clock().GetGameDay() : 0.0f;
}

bool KVAIGoalRout::IsBrigadeLive() const { return IsLiveRG(m_brigade); }

// This runs the whole search in one call, for construction. While the brigade is on the move the
// kRegions state does the same work one pass per update, which spreads the cost.
void KVAIGoalRout::GrowRegions() {
    if (!IsBrigadeLive()) return;
    if (KVPathRegion* region = m_brigade->GetPathRegion()) AddRegion(region);
    const float* constants = GetConstants();
    const float range = constants ? constants[kSearchRange] : 0.0f;
    // Each pass takes a bounded number of regions; the queue empties once the range is covered.
    while (!m_pendingRegions.empty()) UpdateRegions(range);
}

const float* KVAIGoalRout::GetConstants() const { return AI().constants.Constants(kGoalRout); }

const float* KVAIGoalRout::GetThreatTable(int) const { return AI().constants.ThreatTable(kGoalRout); }

// A brigade is judged by whether it could stand in the way, whatever its faction, while any other
// object has to be a refuge of the goal's own faction. The home and the force base are turned down
// because the constructor gives them points of their own.
bool KVAIGoalRout::IsValidTarget(KVCmdObject* object) {
    if (!object || !IsLiveRG(m_brigadePOI) || !m_brigadePOI->HasObject() || !IsBrigadeLive()) return false;
    if (auto* brigade = dynamic_cast<KVBrigade*>(object)) {
        if (brigade->GetID() == m_brigade->GetID() || InContainerRG(*brigade) || brigade->IsDummy()) return false;
        if (brigade->IsWaterUnit() || !brigade->IsCombatant()) return false;
        const Captive captive = brigade->GetCaptiveState();
        return captive != Captive::Routing && captive != Captive::Surrendered && captive != Captive::Slave;
    }
    if (object->GetFactionIndex() != m_faction->GetIndex()) return false;
    if (SameObjectRG(m_home, *object) || SameObjectRG(m_forceBase, *object)) return false;
    return IsBuiltPlaceRG(*object);
}

// Decides which points survive a clean-up. The home, the force base and the brigade itself stay
// however far off they are; the rest must still qualify and lie within about 31.6 units of the
// brigade's point.
bool KVAIGoalRout::KeepPOI(const POIRef& poi) {
    if (!IsLiveRG(poi)) return false;
    // A bare position, such as the end of a retreat, has no object to judge it by and lasts as
    // long as something uses it.
    if (!poi->HasObject()) return poi->useCount > 0;
    for (const POIRef* own : {&m_homePOI, &m_forceBasePOI, &m_brigadePOI})
        if (IsLiveRG(*own) && (*own)->id == poi->id) return true;
    KVCmdObject& object = *poi->object;
    if (InContainerRG(object)) return false;
    if (const KVBrigade* brigade = poi->GetBrigade())
        if (IsFleeingRG(*brigade) || !brigade->IsCombatant() || brigade->IsWaterUnit()) return false;
    // When the brigade's own point is dead there is nothing to measure from, so distance drops no
    // point.
    return !(IsLiveRG(m_brigadePOI) && poi->position.DistanceSquared(m_brigadePOI->position) > kKeepDistanceSquaredRG);
}

bool KVAIGoalRout::IsUsableAgent(const POIRef& poi) {
    if (!IsLiveRG(poi) || !poi->HasObject() || !IsLiveRG(m_brigadePOI) || m_brigadePOI->id != poi->id) return false;
    if (const KVBrigade* brigade = poi->GetBrigade()) return IsFleeingRG(*brigade) && !InContainerRG(*brigade);
    return true;
}

// Other brigades' losses are ignored by id. The plans are released at once rather than at the next
// update, since they would order a brigade that is gone; m_finished follows when Update sees
// kFinished.
void KVAIGoalRout::OnBrigadeLost(KVBrigade* brigade) {
    if (!brigade || !IsBrigadeLive() || m_brigade->GetID() != brigade->GetID()) return;
    m_brigade.Reset();
    ReleaseActivePlans();
    ClearCandidatePlans();
    m_state = kFinished;
}

bool KVAIGoalRout::CheckBrigade() {
    // A brigade that has rallied is in neither fleeing state, and one that reached its refuge is
    // in a container, so both normal endings are caught here together with death and removal from
    // the task force.
    if (!IsBrigadeLive() || !IsFleeingRG(*m_brigade) || InContainerRG(*m_brigade) || !IsLiveRG(m_taskForce) ||
        !m_taskForce->ContainsBrigade(m_brigade->GetID())) {
        m_state = kFinished;
        return false;
    }
    // The brigade still being in the task force is not enough: another goal may have taken the
    // task force over, and two goals would then order the same brigade. That is treated as a
    // broken invariant and raises.
    const GoalRef& runner = m_taskForce->GetGoal();
    if (!runner.IsValid() || !runner.Get() || runner->GetId() != m_id)
        RV3_THROW(RV3Exception, "Rout AI lost control of brigade. This shouldn't happen ...", "KVAIGoalRout");
    KVBrigade& brigade = *m_brigade;
    if (brigade.GetCaptiveState() == Captive::Surrendered) {
        // This is set on each update while the brigade is surrendered, so it overrides whatever
        // step was under way. ReleaseCheck leaves the state by changing the captive state first.
        // Protection and first-plan privileges end here for good.
        m_state = kSurrendered;
        m_invulnerableDays = 0.0f;
        m_firstPlan = false;
    } else if (!m_firstPlan && m_invulnerableDays > 0.0f) {
        const KVWorldContext* world = GetWorld();
        const float msecInDay = KVTuning::Of(world).msecInDay;
        const float frameMs = world ? world->Clock().GetFrameTime().gameMs : 0.0f;
        // Converts the frame's game time into days. If a day had 60000 ms, a frame of 600 ms would
        // take off 0.01 and the stock of 0.5 would last about 50 updates. A day length of 0 takes
        // off nothing instead of dividing by zero.
        const float days = msecInDay > 0.0f ? frameMs / msecInDay : 0.0f;
        m_invulnerableDays = std::max(m_invulnerableDays - days, 0.0f);
    }
    const bool invulnerable = m_firstPlan || m_invulnerableDays > 0.0f;
    // The bit is written on each update and not just when it changes, so a value set elsewhere
    // lasts no longer than the next pass through here.
    brigade.SetFlags(invulnerable ? brigade.GetFlags() | KVBrigade::kFlagInvulnerable
                                  : brigade.GetFlags() & ~KVBrigade::kFlagInvulnerable);
    return true;
}

int KVAIGoalRout::Update(float) {
    // Both calls come before the switch so that a surrender or an ending found by CheckBrigade
    // acts in this same update. A normal cycle then takes one update per step: restart, direction
    // if needed, plans, scores, choice, run.
    UpdateReinforcements();
    CheckBrigade();
    switch (m_state) {
    case kRestart: {
        ClearPlan();
        // A squared length near 1 means a direction was found earlier or loaded from a save, and
        // it is kept. The zero vector means none is known, so it is looked for again at each
        // restart.
        const float length2 = m_initialRoutDir.x * m_initialRoutDir.x + m_initialRoutDir.y * m_initialRoutDir.y;
        m_state = length2 >= 0.98f && length2 <= 1.02f ? kMakePlans : kInitialDirection;
        break;
    }
    case kMakePlans:
        MakePlans();
        m_state = kWaitForScores;
        break;
    case kWaitForScores:
        // A true answer means some plans are still waiting for a score, and the state stays as it
        // is until they are done.
        if (!RankPendingPlans()) m_state = kChoose;
        break;
    case kChoose:
        Choose();
        break;
    case kRun:
        Run();
        break;
    case kSurrendered:
        // The day is counted from m_lastCheckDay, not from the surrender. Run also writes that
        // field when the regions are renewed, so the first check may come sooner than a day after
        // giving up.
        if (Now() - m_lastCheckDay > kReleaseCheckDaysRG) {
            ReleaseCheck();
            m_lastCheckDay = Now();
        }
        break;
    case kFinished:
        m_finished = true;
        break;
    // One pass per update. The plan in progress is left alone, so the brigade keeps running while
    // the regions around it are renewed.
    case kRegions: {
        const float* constants = GetConstants();
        UpdateRegions(constants ? constants[kSearchRange] : 0.0f);
        if (m_pendingRegions.empty()) m_state = kRun;
        break;
    }
    case kInitialDirection:
        ComputeInitialDirection();
        m_state = kMakePlans;
        break;
    case kRescore:
        Rescore();
        break;
    default:
        break;
    }
    return 1;
}

// Takes the best scored plan, orders it and remembers its target. When no plan has a usable score
// the brigade surrenders or heads home, and in either case the goal goes on to kRun.
void KVAIGoalRout::Choose() {
    if (!kvaigoals::MayChoose(*this, m_state, kRun)) return;
    // The old plan has to go before a new one is implemented, because Run raises when it finds
    // more than one.
    ReleaseActivePlans();
    if (!m_scoredPlans.empty()) {
        const auto best = m_scoredPlans.begin();
        // The reference is copied because the entry it comes from is erased below while the plan
        // is still being read.
        const PlanRef plan = best->second;
        if (plan.IsValid() && plan.Get() && plan->score > KVAIPlan::kNoScore) {
            // If the order could not be given, m_firstPlan stays true, so the brigade stays
            // protected. Run then finds no live plan and leads back to a restart.
            if (ImplementPlan(plan) != 1) {
                m_state = kRun;
                return;
            }
            // The entry is looked up again by its plan instead of through best, which holds even
            // if ImplementPlan has changed the container.
            for (auto it = m_scoredPlans.begin(); it != m_scoredPlans.end(); ++it)
                if (it->second.Get() == plan.Get()) {
                    m_scoredPlans.erase(it);
                    break;
                }
            auto first = plan->GetSubPlans().Begin();
            const POIRef target = first.IsValid() ? first->target : POIRef();
            // A target the goal turns away from is marked used, and ScorePlan then fails plans
            // towards it. If the brigade heads for home and later picks the force base, home is
            // ruled out from then on, which stops it running back and forth. Choosing the same
            // target again marks nothing.
            if (IsLiveRG(m_lastTargetPOI) && (!IsLiveRG(target) || target->id != m_lastTargetPOI->id))
                GetRoutData(m_lastTargetPOI, true)->used = true;
            m_lastTargetPOI = target;
            // From here the invulnerability counts down, no new retreat is planned, and routes are
            // no longer held to the initial direction.
            m_firstPlan = false;
            m_state = kRun;
            return;
        }
    }
    SurrenderOrReturn();
    m_state = kRun;
}

// If the plan manager, the application or its entity services are missing, no order is given and
// the caller is not told. The command belongs to this function and is destroyed when it returns.
void KVAIGoalRout::OrderSelf(const char* name) {
    if (!IsBrigadeLive() || !m_planManager || !m_planManager->GetApp()) return;
    RV3EntityManagerServices* entities = m_planManager->GetApp()->GetEntityManager();
    if (!entities) return;
    KVBrigade& brigade = *m_brigade;
    std::unique_ptr<KVEntityCommand> command = KVEntityCommand::Create(*entities, name, KVTarget(ObjectRefRG(brigade)));
    if (command) brigade.ExecuteCommand(command.get());
}

// The first foreign brigade that is able to fight, free and close enough decides for surrender. If
// the whole list has none, the brigade is sent home.
void KVAIGoalRout::SurrenderOrReturn() {
    if (!IsBrigadeLive()) return;
    KVBrigade& brigade = *m_brigade;
    for (auto it = m_pois.Begin(); it.IsValid(); ++it) {
        if (IsLiveRG(m_brigadePOI) && it->id == m_brigadePOI->id) continue;
        const KVBrigade* other = it->GetBrigade();
        if (!other || other->GetFactionIndex() == brigade.GetFactionIndex() || !CanFightRG(*other)) continue;
        const Captive captive = other->GetCaptiveState();
        if (captive == Captive::Slave || captive == Captive::Routing || captive == Captive::Surrendered) continue;
        if (InContainerRG(*other)) continue;
        // An enemy 3.0 away forces a surrender if it has been out of combat for a while, as 3.0 is
        // under 4.0, but not if it fought within the last 0.05 day, when the limit is 2.0.
        const float near = other->IsInCombat(kFreshMeleeDaysRG) ? kSurrenderNearFreshRG : kSurrenderNearRG;
        if (!(brigade.DistanceToBrigade(*other, true) < near)) continue;
        if (brigade.GetCaptiveState() != Captive::Surrendered) OrderSelf("surrender");
        return;
    }
    // A return already under way is not ordered again, since this is reached anew after each round
    // of planning that finds nothing.
    const KVEntityCommand* pending = brigade.GetPendingCommand();
    if (!pending || pending->GetCommandKind() != KVEntityCommandType::kReturnHome) OrderSelf("returnhome");
}

// The tests run by urgency: capture, then renewing the regions, then arrival, then a fresh score
// for the running plan, and last the search for a new plan when none runs. The first three end the
// update when they apply.
void KVAIGoalRout::Run() {
    if (m_implementedPlans.size() > 1)
        RV3_THROW(RV3Exception, "There should not be more than one active rout plan for any unit.", "KVAIGoalRout");
    if (!IsBrigadeLive()) return;
    KVBrigade& brigade = *m_brigade;
    const PlanRef running = kvaigoals::FirstLivePlan(m_implementedPlans);
    // Recent combat ends the flight only when the protection is gone; without that condition a
    // brigade breaking in melee would surrender before it could run.
    if (brigade.IsInCombat(kCaughtMeleeDaysRG) && !brigade.IsInvulnerable()) {
        OrderSelf("surrender");
        m_state = kSurrendered;
        return;
    }
    const float now = Now();
    const RV3Vector centre = brigade.GetPosition();
    // The place is stored before the regions are renewed, so the next renewal needs another 10
    // units. Arrival and scoring wait until kRegions hands back to kRun.
    if (centre.DistanceSquared(m_regionPos) >= kRegionMoveSquaredRG) {
        m_regionPos = centre;
        m_lastCheckDay = now;
        ClearRegionLinks();
        if (KVPathRegion* region = brigade.GetPathRegion()) AddRegion(region);
        m_state = kRegions;
        return;
    }
    if (running.IsValid()) {
        auto first = running->GetSubPlans().Begin();
        // Arrival within 5 units matters for the retreat, which is a move to a bare point, and
        // leads to new plans. Enter plans need no such test, because CheckBrigade finishes the
        // goal once the brigade is inside. The quarter-day gap keeps restarts from following one
        // another at once.
        if (first.IsValid() && first->command && first->command->GetCommandKind() == KVEntityCommandType::kMove &&
            IsLiveRG(first->target) && centre.DistanceSquared(first->target->position) < kArrivedSquaredRG &&
            now - m_lastRestartDay > kRestartDaysRG) {
            m_state = kRestart;
            m_lastRestartDay = now;
            return;
        }
        if (now - m_lastEvalDay > kRescoreDaysRG) {
            // Positions come first because the score depends on them. The list is built without
            // the first-flight exception, so enemies right beside the brigade now count as
            // blocking, and the old score is cleared before Rescore asks for a new one.
            RefreshPOIPositions();
            RebuildEnemies(false);
            running->ResetScore();
            m_state = kRescore;
            m_lastEvalDay = now;
        }
        return;
    }
    if (now - m_lastRestartDay > kRestartDaysRG) {
        m_state = kRestart;
        return;
    }
    // In the debugger's step mode one step buys one restart without the wait, and the mode drops
    // back to pause so that the next restart needs another step.
    const bool debugged = IsDebugged();
    if (debugged && AI().pauseMode == kStep) {
        m_state = kRestart;
        AI().pauseMode = kPause;
    }
}

void KVAIGoalRout::Rescore() {
    const PlanRef running = kvaigoals::FirstLivePlan(m_implementedPlans);
    if (!running.IsValid()) {
        m_state = kRun;
        return;
    }
    // An answer of 0 means the route is still being searched, so the state stays kRescore and the
    // question is asked again next update. On 2, or a score no better than kNoScore, the plan is
    // stopped and released, and Run goes looking for another.
    const int32_t answer = ScorePlan(running.Get());
    if (answer == 0) return;
    if (answer == 2 || running->score <= KVAIPlan::kNoScore) {
        HaltPlan(running.Get());
        ReleaseActivePlans();
    }
    m_state = kRun;
}

void KVAIGoalRout::ReleaseCheck() {
    if (!IsBrigadeLive()) return;
    KVBrigade& brigade = *m_brigade;
    // Half a day without combat is required before distances are looked at, so a brigade still
    // being struck stays surrendered.
    if (brigade.IsInCombat(kReleaseMeleeDaysRG)) return;
    for (auto it = m_pois.Begin(); it.IsValid(); ++it) {
        if (IsLiveRG(m_brigadePOI) && it->id == m_brigadePOI->id) continue;
        const KVBrigade* other = it->GetBrigade();
        if (!other || other->GetFactionIndex() == brigade.GetFactionIndex() || !other->IsCombatant()) continue;
        if (IsFleeingRG(*other) || InContainerRG(*other)) continue;
        const float near = other->IsInCombat(kFreshMeleeDaysRG) ? kReleaseNearFreshRG : kReleaseNearRG;
        // One free enemy in range is enough to hold the brigade. At a distance of 5 it does so
        // under the usual limit of 8, but not just after it has been in combat, when the limit is
        // 4.
        if (brigade.DistanceToBrigade(*other, true) < near) return;
    }
    // The captive state has to change along with m_state, or CheckBrigade would put the goal back
    // to kSurrendered at the next update. The flight resumes without protection, since the
    // surrender used it up.
    brigade.SetCaptiveState(Captive::Routing);
    brigade.UpdateContextOrderCodes();
    m_state = kRun;
}

// Adds up the directions from nearby foreign units to the brigade's own units and scales the sum
// to length 1. The result stays zero when the units are not cached or no foreign unit is near, and
// then no retreat is planned.
void KVAIGoalRout::ComputeInitialDirection() {
    m_initialRoutDir = RV3Vector(0.0f, 0.0f);
    if (!IsBrigadeLive()) return;
    KVBrigade& brigade = *m_brigade;
    if (!brigade.AreUnitsCached()) return;
    const int32_t own = brigade.GetFactionIndex();
    RV3Vector sum(0.0f, 0.0f);
    for (const auto& entry : brigade.GetUnits()) {
        const KVEntityUnit* unit = entry.unit.Get();
        if (!unit) continue;
        KVUnitCellSpiral spiral(unit->cellLink.patch, unit->cellLink.index, KVWorldPatch::kUnitCellsPerSide);
        spiral.ForEachUnit(kSpiralSideRG, [&](KVEntityUnit* other) {
            const KVBrigade* theirs = other->brigade.Get();
            if (!theirs || theirs->GetFactionIndex() == own) return false;
            // The vector points from the foreign unit to the own one: a foe at (0,0) and a soldier
            // at (3,0) push towards positive x. A foe reached from several soldiers counts once
            // for each, so the side under most pressure weighs most.
            const RV3Vector away = other->position.DirectionTo(unit->position);
            sum.x += away.x;
            sum.y += away.y;
            return false;
        });
    }
    const float length = std::sqrt(sum.x * sum.x + sum.y * sum.y);
    // A sum of (3,4) has length 5 and gives (0.6,0.8). Foes evenly placed on two sides can cancel
    // out to length 0, which is left as no direction instead of being divided by.
    if (length > 0.0f) m_initialRoutDir = RV3Vector(sum.x / length, sum.y / length);
}

void KVAIGoalRout::DrawDebug(KVDebugLabel*&, uint32_t&, KVDebugLineVertex*& lines, uint32_t& segmentCount,
                             KVDebugRoom room) {
    if (!IsBrigadeLive() || room.segments == 0) return;
    const RV3Vector at = m_brigade->GetPosition();
    const KVWorldContext* world = GetWorld();
    const float height = (world ? world->Ground().GetTerrainHeight(at.x, at.y) : 0.0f) + 0.1f;
    // The line is 2 units long and has no length when no direction is known. The vertices below
    // take y, then height, then x, so the two ground axes swap places in the debug geometry.
    const RV3Vector to(at.x + 2.0f * m_initialRoutDir.x, at.y + 2.0f * m_initialRoutDir.y);
    *lines++ = KVDebugLineVertex{at.y, height, at.x, kDebugColourRG};
    *lines++ = KVDebugLineVertex{to.y, height, to.x, kDebugColourRG};
    ++segmentCount;
}

void KVAIGoalRout::SaveFields(RV3XMLTree& element) const {
    KVSavedFields fields(element);
    // One visitor serves saving and loading, so the const is cast away here. The branches that
    // rebuild references run only when reading.
    const_cast<KVAIGoalRout&>(*this).VisitSavedFields(fields);
}

void KVAIGoalRout::LoadFields(const RV3XMLTree& element) {
    KVSavedFields fields(element);
    VisitSavedFields(fields);
}

void KVAIGoalRout::VisitSavedFields(KVSavedFields& fields) {
    // Id 0 stands for no task force, and the home below follows the same convention.
    uint32_t taskForce = IsLiveRG(m_taskForce) ? m_taskForce->GetId() : 0;
    fields.Always(L"taskforceid", taskForce, 0u);
    if (fields.Reading() && taskForce != 0) {
        m_taskForce = m_faction->FindTaskForceById(taskForce);
        if (IsLiveRG(m_taskForce) && !m_taskForce->GetBrigades(KVFactionTaskForce::kLand).empty()) {
            // The brigade itself is not saved: it is recovered as the first land brigade of the
            // task force, which holds because the goal keeps a task force for this one brigade.
            const BrigadeRef first = m_taskForce->GetBrigades(KVFactionTaskForce::kLand).front();
            // A task force the goal cannot run (a brigade in no region) is left as it was read;
            // the goal, without a brigade, finishes on its first update.
            if (IsLiveRG(first) && kvaigoals::RunTaskForce(m_taskForce, m_self, "Rout goal")) {
                m_brigade = first;
                m_brigadePOI = AddObjectPOI(ObjectRefRG(*m_brigade), false);
            }
        }
    }
    // The state, the timers and the last target are not among these fields. They start from their
    // defaults, so a loaded goal plans afresh, while these values keep a first flight, its
    // protection and its direction as they were.
    fields.Always(L"firstplan", m_firstPlan);
    fields.Always(L"invulnerabledays", m_invulnerableDays);
    fields.Always(L"initialroutdir", m_initialRoutDir);
    fields.Always(L"parentbrigade", m_parentBrigade);
    uint32_t home = IsLiveRG(m_home) ? m_home->GetID() : 0;
    fields.Always(L"home", home, 0u);
    // The world is left null when writing, which keeps the lookup below from replacing the home
    // during a save.
    KVWorldContext* world = fields.Reading() ? GetWorld() : nullptr;
    if (home != 0 && world) {
        m_home = world->Objects().FindCmdObject(home);
        m_homePOI = PlacePOIRG(*this, m_home);
    }
}
