// The defend goal: construction, the goal operations it overrides, the state machine, its plans,
// its targets, the link to the defense manager, the saved form and the debug text.
#include "game/ai/KVAIGoalDefend.h"
#include "game/ai/KVAIGoalTaskForceRun.h"

#include <algorithm>
#include <cmath>
#include <string>

#include <boost/math/special_functions/round.hpp>

#include "game/ai/KVAIConstants.h"
#include "game/ai/KVAIGoalCombat.h"
#include "game/ai/KVAIGoalDefenseManager.h"
#include "game/ai/KVAIPlan.h"
#include "game/ai/KVAIPlanManager.h"
#include "game/ai/KVAIPointOfInterest.h"
#include "game/ai/KVAISession.h"
#include "game/brigades/KVBrigade.h"
#include "game/brigades/KVBrigadeType.h"
#include "game/cities/KVCity.h"
#include "game/cities/KVEntityBuilding.h"
#include "game/cities/KVEntityFort.h"
#include "game/cities/KVEntityMine.h"
#include "game/factions/KVEntityFaction.h"
#include "game/factions/KVEntityFactionType.h"
#include "game/factions/KVFactionTaskForce.h"
#include "game/nav/KVPathRegion.h"
#include "game/world/KVCmdObject.h"
#include "game/world/KVSavedFields.h"
#include "game/world/KVWorldClock.h"
#include "game/world/KVWorldContext.h"
#include "game/world/KVWorldFactions.h"
#include "game/world/KVWorldObject.h"
#include "game/world/KVWorldRules.h"
#include "platform/DebugOutput.h"
#include "rv3/core/RV3Exception.h"
#include "rv3/core/RV3StringUtils.h"
#include "rv3/types/RV3BoundSerializerBase.h"
#include "rv3/types/RV3BoundSerializerBool.h"
#include "rv3/types/RV3BuiltInSerializer.h"
#include "rv3/types/RV3XMLChildIterator.h"
#include "rv3/xml/RV3XMLTree.h"

namespace {

constexpr const char* kSourceDFG = "KVAIGoalDefend";
constexpr float kModeCheckDaysDFG = 0.25f;
constexpr float kRequestDaysDFG = 3.0f, kLandThreatGrowthDFG = 40.0f, kShipGrowthDFG = 5.0f;
constexpr float kHoldSlackDFG = 5.0f;

bool IsLiveDFG(const KVAIGoal::POIRef& poi) { return poi.IsValid() && poi.Get(); }
bool IsLiveDFG(const KVAIGoal::GoalRef& goal) { return goal.IsValid() && goal.Get(); }
bool IsLiveDFG(const KVAIGoal::PlanRef& plan) { return plan.IsValid() && plan.Get(); }
bool IsLiveObjectDFG(const KVAIGoal::POIRef& poi) { return IsLiveDFG(poi) && poi->HasObject(); }

// The base must be live before the goal joins its faction: a goal that fails to construct
// leaves nothing registered there.
KVEntityFaction* CheckedBaseDFG(KVEntityFaction* faction, const KVAIGoal::CmdObjectRef& base) {
    if (!base.IsValid() || !base.Get())
        throw RV3Exception(std::string("Error creating defend goal. Force base is not valid."), kSourceDFG, __LINE__);
    return faction;
}

}  // namespace

// --- Construction ---

KVAIGoalDefend::KVAIGoalDefend(KVEntityFaction* faction, const GoalRef& parent) : KVAIGoal(faction, parent) {
    // Engagement is counted from the goal's creation, so GetDaysSinceEngaged starts near 0 rather
    // than at the whole age of the game.
    m_engageDay.fill(Now());
}

KVAIGoalDefend::KVAIGoalDefend(KVEntityFaction* faction, const GoalRef& parent, const CmdObjectRef& forceBase)
    : KVAIGoal(CheckedBaseDFG(faction, forceBase), parent) {
    m_engageDay.fill(Now());
    m_forceBase = forceBase;
    m_forceBasePOI = AddObjectPOI(forceBase, false);
    const auto* type = m_faction->GetType();
    const auto* city = forceBase->IsKindOf(KVWorldObject::kTypeCity) ? dynamic_cast<const KVCity*>(forceBase.Get())
                                                                       : nullptr;
    // Water is defended only from a coastal city and by a faction type that can build triremes.
    // For any other base this is false, which keeps Run from asking for ships.
    m_defendWater = type && type->CanBuildTriremes() && city && city->IsCoastal();
    // One line per base taken up, so that a run's log tells which holdings the computer defends.
    plat::DebugOutput(FormatString("Goal: %d - Defend holds base %u of faction %d%s\n", m_id, forceBase->GetID(),
                                   m_faction->GetIndex(), m_defendWater ? " by land and sea" : ""));
}

KVAIGoalDefend::~KVAIGoalDefend() {
    for (TaskForceRef& force : m_taskForce) kvaigoals::ReleaseTaskForce(force, this);
    for (GoalRef& combat : m_combatGoal) {
        // Cancelled before the reference is let go, since afterwards this goal has no way left to
        // reach it.
        if (IsLiveDFG(combat)) combat->Cancel();
        combat.Reset();
    }
    for (auto& list : m_enemies) list.clear();
    m_targets.clear();
}

// --- Small reads ---

float KVAIGoalDefend::Now() const {
    const KVWorldContext* world = GetWorld();
    return world ? world->Clock().GetGameDay() : 0.0f;
}

bool KVAIGoalDefend::BaseLive() const { return m_forceBase.IsValid() && m_forceBase.Get(); }

bool KVAIGoalDefend::ForceLive(int medium) const {
    const TaskForceRef& force = m_taskForce[Medium(medium)];
    return force.IsValid() && force.Get();
}

std::size_t KVAIGoalDefend::ForceSize(int medium) const {
    if (!ForceLive(medium)) return 0;
    // Counts live references only, so brigades that are gone but still listed do not fill the
    // force up.
    std::size_t count = 0;
    for (const auto& brigade : m_taskForce[Medium(medium)]->GetBrigades(medium))
        if (brigade.IsValid() && brigade.Get()) ++count;
    return count;
}

int32_t KVAIGoalDefend::RoundedConstant(int32_t entry) const {
    const float* constants = GetConstants();
    // Without constants this gives 0. As the brigade limit, that means Run asks for forces only
    // while none is live.
    return constants ? boost::math::iround(constants[entry]) : 0;
}

const float* KVAIGoalDefend::GlobalThreatTable() const {
    const KVWorldContext* world = GetWorld();
    return world ? world->Rules().GetBrigadeThreatTable().data() : nullptr;
}

const float* KVAIGoalDefend::GetConstants() const { return AI().constants.Constants(kGoalDefend); }
const float* KVAIGoalDefend::GetThreatTable(int) const { return AI().constants.ThreatTable(kGoalDefend); }

void KVAIGoalDefend::ReleasePlan(PlanRef& plan) {
    if (IsLiveDFG(plan)) {
        // The plan leaves the list of implemented plans before it is deleted, or the list would
        // keep a reference to a dead one. The caller's reference is cleared below even if the plan
        // was already gone.
        m_implementedPlans.remove_if([&](const PlanRef& held) { return held.IsValid() && held.Get() == plan.Get(); });
        if (m_planManager) m_planManager->DeletePlan(plan);
    }
    plan.Reset();
}

// --- Goal operations ---

bool KVAIGoalDefend::AddBrigade(KVBrigade* brigade, int role) {
    if (!brigade) return false;
    // The brigade's own kind picks the force. A missing force is made for the first brigade to
    // arrive, placed at the base, or at the brigade if the base's point is gone, and tied to this
    // goal before it takes the brigade in.
    const int medium = brigade->IsWaterUnit() ? kWater : kLand;
    TaskForceRef& force = m_taskForce[Medium(medium)];
    if (!force.IsValid() || !force.Get()) {
        const RV3Vector at = IsLiveDFG(m_forceBasePOI) ? m_forceBasePOI->position : brigade->GetPosition();
        force = m_faction->MakeTaskForce(L"", at.x, at.y);
        force->SetGoal(m_self);
    }
    force->AddBrigade(brigade, role);
    return true;
}

// Sheep count whoever owns them. Otherwise the object has to be a brigade of this faction or of
// the player's, not inside a container and not a dummy.
bool KVAIGoalDefend::IsValidTarget(KVCmdObject* object) {
    if (!object) return false;
    auto* brigade = dynamic_cast<KVBrigade*>(object);
    if (brigade && brigade->IsOfSubclass(KVBrigadeType::Subclass::Sheep)) return true;
    const KVWorldContext* world = GetWorld();
    const int32_t owner = object->GetFactionIndex();
    const bool ours = owner == m_faction->GetIndex();
    const bool player = world && owner == world->Factions().GetPlayerFactionIndex();
    if (!ours && !player) return false;
    if (!brigade) return false;
    return !(brigade->GetContainer().IsValid() && brigade->GetContainer().Get()) && !brigade->IsDummy();
}

// Asks whether the object belongs to one of the goal's own forces; no position or distance is
// looked at. KeepPOI relies on it to hold on to the points of the goal's brigades.
bool KVAIGoalDefend::IsPOIInArea(const POIRef& poi) const {
    if (!IsLiveObjectDFG(poi)) return false;
    const uint32_t id = poi->object->GetID();
    for (int m = kLand; m <= kWater; ++m)
        if (ForceLive(m) && m_taskForce[Medium(m)]->ContainsBrigade(id)) return true;
    return false;
}

// A point without an object stays while something uses it. One with an object stays if it is in
// the goal's forces, is the base or is a target; any other must be outside a container and in a
// region the goal watches.
bool KVAIGoalDefend::KeepPOI(const POIRef& poi) {
    if (!IsLiveDFG(poi)) return false;
    if (!poi->HasObject()) return poi->useCount > 0;
    const KVCmdObject& object = *poi->object;
    if (IsPOIInArea(poi)) return true;
    if (BaseLive() && m_forceBase->GetID() == object.GetID()) return true;
    for (const POIRef& target : m_targets)
        if (IsLiveDFG(target) && target->id == poi->id) return true;
    KVPathRegion* region = KVAIPointOfInterest::RegionOf(object);
    if (!region || (object.GetContainer().IsValid() && object.GetContainer().Get())) return false;
    return m_regions.contains(region);
}

// --- Targets ---

void KVAIGoalDefend::AddTarget(const CmdObjectRef& object) {
    if (!object.IsValid() || !object.Get()) return;
    // Targets are unique by object id. A repeated one returns before the changed flag is set, so
    // it does not cost a rebuild of the area.
    for (const POIRef& target : m_targets)
        if (IsLiveObjectDFG(target) && target->object->GetID() == object->GetID()) return;
    m_targets.push_back(AddObjectPOI(object, false));
    m_targetsChanged = true;
}

void KVAIGoalDefend::RemoveTarget(uint32_t objectId) {
    for (auto it = m_targets.begin(); it != m_targets.end(); ++it)
        if (IsLiveObjectDFG(*it) && (*it)->object->GetID() == objectId) {
            // The iterator is invalid after the erase, so the loop has to end here; with unique
            // ids there is nothing more to find.
            m_targets.erase(it);
            m_targetsChanged = true;
            return;
        }
}

float KVAIGoalDefend::GetDaysSinceEngaged() const {
    const float now = Now();
    // The smaller difference belongs to the later engagement of the two media, capped at 1000: on
    // day 50, with engagements on days 20 and 44, the result is 6.
    return std::min({1000.0f, now - m_engageDay[0], now - m_engageDay[1]});
}

// --- The state machine ---

int KVAIGoalDefend::Update(float) {
    UpdateReinforcements();
    // Checked ahead of the switch on each call, so losing the base, its changing hands or running
    // out of targets ends the goal from any state. The states below can therefore start from a
    // live base and at least one target.
    if (!BaseLive() || m_targets.empty() || m_forceBase->GetFactionIndex() != m_faction->GetIndex())
        m_state = kFinished;
    // One state is handled per call. A round of planning goes through kRestart, kPlan, kCollect
    // and kCarryOut to kRun, which leaves for kRegions or kModeCheck; the first comes back to
    // kRun, the second may start the round again.
    switch (m_state) {
        case kRestart:
            ClearPlan();
            PruneVolatilePOIs();
            DropUnkeptPOIs();
            m_state = kPlan;
            break;
        case kPlan: Plan(); break;
        case kCollect:
            if (!RankPendingPlans()) m_state = kCarryOut;
            break;
        case kCarryOut: CarryOut(); break;
        case kRun: Run(); break;
        case kFinished: m_finished = true; break;
        case kModeCheck: ModeCheck(); break;
        case kRegions: {
            const float* constants = GetConstants();
            // The search is spread over calls: the goal stays in this state until no region is
            // pending.
            UpdateRegions(constants ? constants[kSearchRange] : 0.0f);
            if (m_pendingRegions.empty()) m_state = kRun;
            break;
        }
        default: break;
    }
    return 1;
}

void KVAIGoalDefend::Plan() {
    RefreshPOIPositions();
    UpdateModes();
    for (int m = 0; m < MediaCount(); ++m) {
        // Called in any mode, with a flag telling whether this medium is engaged. Only a
        // retreating medium gets a plan in this step.
        CreateCombatGoals(m_combatGoal[m], m_mode[m] == kEngage, m_taskForce[m], m_enemies[m]);
        if (m_mode[m] != kRetreat) continue;
        try {
            MakeDefendPlan(m);
        } catch (const RV3Exception& error) {
            RV3_THROW(RV3Exception,
                      FormatString("Error making defend plan. Faction: %d, Base: %u\n%s", m_faction->GetIndex(),
                                   BaseLive() ? m_forceBase->GetID() : 0u, error.what()),
                      "KVAIGoalDefend");
        }
    }
    m_state = kCollect;
}

void KVAIGoalDefend::CarryOut() {
    for (int m = 0; m < MediaCount(); ++m) {
        PlanRef& candidate = m_candidatePlan[m];
        if (!IsLiveDFG(candidate)) continue;
        // A candidate needs a score below zero, and ImplementPlan is not even tried otherwise. The
        // old plan is halted and released only once the new one has been implemented, so a failed
        // candidate leaves it running.
        if (candidate->score < 0.0f && ImplementPlan(candidate) == 1) {
            if (IsLiveDFG(m_currentPlan[m])) {
                HaltPlan(m_currentPlan[m].Get());
                ReleasePlan(m_currentPlan[m]);
            }
            m_currentPlan[m] = candidate;
            candidate.Reset();
        } else {
            ReleasePlan(candidate);
        }
    }
    m_state = kRun;
}

void KVAIGoalDefend::Run() {
    const float now = Now();
    // Forces are asked for when there are land enemies and the force is missing or below its
    // limit, but within 3 days of the last request only if the threat has grown by more than 40:
    // with m_landRequestThreat at 60, a threat of 101 is enough and 100 is not.
    if (!m_enemies[0].empty() && (!ForceLive(kLand) || ForceSize(kLand) < static_cast<std::size_t>(std::max(
                                                                              0, RoundedConstant(kMaxBrigades)))) &&
        (now - m_landRequestDay > kRequestDaysDFG || m_threat[0] - m_landRequestThreat > kLandThreatGrowthDFG))
        RequestLandForces();
    // The enemy's growth since the last ship request is measured in ships, as that request counts them.
    if (m_defendWater && !m_enemies[1].empty() &&
        (!ForceLive(kWater) ||
         ForceSize(kWater) < static_cast<std::size_t>(std::max(0, RoundedConstant(kMaxBrigades)))) &&
        (now - m_waterRequestDay > kRequestDaysDFG ||
         static_cast<float>(m_enemies[1].size()) - m_waterRequestCount > kShipGrowthDFG))
        RequestShips();
    ManageGarrison();
    // A change of targets goes before the mode check, which keeps its old day and so is still due
    // once the regions are done.
    if (m_targetsChanged) {
        RebuildTargetArea();
        m_state = kRegions;
    } else if (now - m_modeCheckDay > kModeCheckDaysDFG) {
        m_state = kModeCheck;
        m_modeCheckDay = now;
    }
}

void KVAIGoalDefend::RebuildTargetArea() {
    ClearRegionLinks();
    RV3Vector centre(0.0f, 0.0f);
    for (const POIRef& target : m_targets) {
        // A dead target is an error and not skipped, because the sums are divided by the full
        // number of targets.
        if (!IsLiveDFG(target)) RV3_THROW(RV3Exception, "Defense goal defend target is not valid.", "KVAIGoalDefend");
        centre.x += target->position.x;
        centre.y += target->position.y;
        target->SeedRegions(*this);
    }
    const float count = static_cast<float>(m_targets.size());
    // The centre is the mean position and the radius reaches the farthest target: (0, 0), (10, 0)
    // and (20, 0) give (10, 0) and 10. The division needs at least one target, which the check in
    // Update provides.
    m_targetCentre = RV3Vector(centre.x / count, centre.y / count);
    m_targetRadius = 0.0f;
    for (const POIRef& target : m_targets)
        m_targetRadius = std::max(m_targetRadius, std::sqrt(target->position.DistanceSquared(m_targetCentre)));
    m_targetsChanged = false;
}

void KVAIGoalDefend::ModeCheck() {
    bool replan = false;
    // The order matters: positions are brought up to date before the modes, and the modes before
    // the plans are checked, as CheckPlan reads m_mode.
    RefreshPOIPositions();
    UpdateModes();
    for (int m = 0; m < MediaCount(); ++m) {
        if (IsLiveDFG(m_currentPlan[m]) && CheckPlan(m_currentPlan[m].Get()) != 1) {
            HaltPlan(m_currentPlan[m].Get());
            ReleasePlan(m_currentPlan[m]);
        }
        CreateCombatGoals(m_combatGoal[m], m_mode[m] == kEngage, m_taskForce[m], m_enemies[m]);
        // A medium whose plan still holds is left to it; only one without a plan can call for a
        // new round.
        if (IsLiveDFG(m_currentPlan[m]) || !ForceLive(m) || !BaseLive()) continue;
        const KVFactionTaskForce& force = *m_taskForce[m];
        if (m_mode[m] == kHold) {
            float far = 0.0f;
            const RV3Vector base = m_forceBase->GetPosition();
            for (const auto& brigade : force.GetBrigades(m))
                if (brigade.IsValid() && brigade.Get())
                    far = std::max(far, brigade->GetPosition().DistanceSquared(base));
            // Compared as squares: a base radius of 10 gives a reach of 15, so one brigade more
            // than 15 from the base's centre, a squared distance above 225, is enough to replan.
            const float reach = m_forceBase->GetFootprintRadius() + kHoldSlackDFG;
            if (reach * reach < far) replan = true;
        } else if (m_mode[m] == kRetreat) {
            if (!force.AreAllInOneContainer(m_forceBase.Get(), m)) replan = true;
        }
    }
    m_state = replan ? kRestart : kRun;
}

// --- Plans ---

void KVAIGoalDefend::MakeDefendPlan(int medium) {
    const std::size_t m = Medium(medium);
    if (!ForceLive(medium) || !IsLiveDFG(m_forceBasePOI) || !BaseLive()) return;
    KVFactionTaskForce& force = *m_taskForce[m];
    if (force.GetBrigades(kLand).empty() && force.GetBrigades(kWater).empty()) return;
    if (force.GetAgents(medium).empty() || force.AreAllInOneContainer(m_forceBase.Get(), medium)) return;
    // CarryOut takes over or releases each candidate before another kPlan step can come. One still
    // held here means that order was broken, and overwriting it would lose a plan without
    // releasing it.
    if (IsLiveDFG(m_candidatePlan[m]))
        RV3_THROW(RV3Exception, "We shouldn't be overwriting defend plans.", "KVAIGoalDefend");
    MakeEnterPlan(m_candidatePlan[m], m_taskForce[m], m_forceBasePOI, medium == kWater ? kPlanWater : 0u, &CheckPlan,
                  kRetreatPlan);
}

// Handed to MakeEnterPlan as the plan's check and also called by ModeCheck. 1 lets the plan go on
// and 2 ends it. A plan holds only while its type matches the medium's mode, so it fails once the
// medium engages.
int32_t KVAIGoalDefend::CheckPlan(KVAIPlan* plan) {
    if (!plan) return 2;
    const GoalRef& owner = plan->GetGoal();
    auto* goal = IsLiveDFG(owner) && owner->GetGoalType() == kGoalDefend ? dynamic_cast<KVAIGoalDefend*>(owner.Get())
                                                                        : nullptr;
    if (!goal) {
        plan->score = KVAIPlan::kNoScore;
        return 2;
    }
    if (plan->GetSubPlans().Size() == 0) return 2;
    const KVAISubPlan& first = *plan->GetSubPlans().Begin();
    if (!IsLiveDFG(first.front)) return 2;
    // The route of the first sub-plan decides for the whole plan whether the land or the water
    // mode applies.
    const int32_t mode = goal->m_mode[first.waterRoute ? 1 : 0];
    if (mode == kHold) return plan->GetPlanType() == kHoldPlan ? 1 : 2;
    if (mode == kRetreat) return plan->GetPlanType() == kRetreatPlan ? 1 : 2;
    return 2;
}

// --- The defense manager ---

void KVAIGoalDefend::LinkToDefenseManager() {
    KVAIGoalDefenseManager& manager = DefenseManagerToLink();
    for (const POIRef& target : m_targets) {
        if (!IsLiveObjectDFG(target)) continue;
        const POIRef poi = manager.FindPOI(target->object->GetID());
        if (!IsLiveObjectDFG(poi)) return;
        TakeTargetRecord(manager, poi, "defend");
    }
}

// --- Saved form ---

void KVAIGoalDefend::SaveFields(RV3XMLTree& element) const {
    KVSavedFields fields(element);
    // One visitor serves both directions, so the keys for saving and loading cannot drift apart;
    // it is not const, hence the cast. The lookups can be null here because writing returns before
    // they are used.
    const_cast<KVAIGoalDefend&>(*this).VisitSavedFields(fields, nullptr);
}

void KVAIGoalDefend::LoadFields(const RV3XMLTree& element, const KVAISavedLookups& lookups) {
    KVSavedFields fields(element);
    VisitSavedFields(fields, &lookups);
}

void KVAIGoalDefend::VisitSavedFields(KVSavedFields& fields, const KVAISavedLookups* lookups) {
    uint32_t baseId = IsLiveObjectDFG(m_forceBasePOI) ? m_forceBasePOI->object->GetID() : 0u;
    fields.Always(L"forcebase", baseId, 0u);
    if (fields.Reading()) {
        // Looked up among the goal's own points of interest, so those must be in place before
        // these fields are read.
        m_forceBasePOI = FindPOI(baseId);
        if (!IsLiveObjectDFG(m_forceBasePOI))
            RV3_THROW(RV3Exception, "Error loading defend goal. Force base not found.", "KVAIGoalDefend");
        m_forceBase = m_forceBasePOI->object;
    }
    const wchar_t* const forceKeys[] = {L"taskforceid", L"watertaskforceid"};
    for (int m = kLand; m <= kWater; ++m) {
        // Id 0 stands for no force and is skipped on reading, while any other id that finds no
        // force is an error.
        uint32_t forceId = ForceLive(m) ? m_taskForce[m]->GetId() : 0u;
        fields.Always(forceKeys[m], forceId, 0u);
        if (fields.Writing() || forceId == 0) continue;
        m_taskForce[m] = m_faction->FindTaskForceById(forceId);
        if (!ForceLive(m)) RV3_THROW(RV3Exception, "Error loading defend goal. Task force not found.", "KVAIGoalDefend");
        kvaigoals::RunTaskForce(m_taskForce[m], m_self, "Defend goal");
    }
    fields.Field(L"defendwater", m_defendWater, false);
    std::vector<uint32_t> targets;
    if (fields.Writing())
        for (const POIRef& target : m_targets)
            targets.push_back(IsLiveObjectDFG(target) ? target->object->GetID() : 0u);
    fields.Each(L"defendtarget", targets);
    const wchar_t* const combatKeys[] = {L"combatgoal", L"watercombatgoal"};
    if (fields.Writing()) {
        for (int m = kLand; m <= kWater; ++m)
            KVAIGoalCombat::SaveChild(m_combatGoal[m], fields.Written(), combatKeys[m]);
        return;
    }
    for (uint32_t key : targets) {
        const POIRef poi = FindPOI(key);
        if (!IsLiveDFG(poi))
            RV3_THROW(RV3Exception, "Error loading defend goal. Defend target poi not found.", "KVAIGoalDefend");
        m_targets.push_back(poi);
    }
    // The centre and radius of the target area are not saved; the flag makes the first kRun step
    // work them out from the targets just read.
    m_targetsChanged = true;
    LinkToDefenseManager();
    for (int m = kLand; m <= kWater; ++m)
        KVAIGoalCombat::LoadChild(*this, fields.Element(), combatKeys[m], *lookups, m_combatGoal[m]);
}

// --- Debug text ---

std::string KVAIGoalDefend::GetDebugText() const {
    std::string text = FormatString("%d - Defend\n", m_id);
    if (BaseLive())
        text += FormatString("Base: %u - %s\n", m_forceBase->GetID(), ToUTF8(m_forceBase->GetDisplayName()).c_str());
    // The forces' threat below is reckoned with the game-wide table, not with the one from the
    // goal's GetThreatTable.
    const float* table = GlobalThreatTable();
    const char* const words[] = {"land", "water"};
    for (int m = kLand; m <= kWater; ++m) {
        text += FormatString("%s threat: %.2f, num enemies: %d\n", words[m], static_cast<double>(m_threat[m]),
                             static_cast<int>(m_enemies[m].size()));
        text += FormatString("%s mode: %d (combat goal: %d)\n", words[m], m_mode[m],
                             IsLiveDFG(m_combatGoal[m]) ? m_combatGoal[m]->GetId() : 0);
        if (ForceLive(m))
            text += FormatString("Taskforce: %d, %.2f\n", static_cast<int>(m_taskForce[m]->GetBrigades(m).size()),
                                 static_cast<double>(m_taskForce[m]->GetThreat(table, m)));
        text += "\n";
    }
    return text;
}

// --- A building's room, which the defense manager and the offense goal read ---

uint32_t KVEntityBuilding::GetFreePlaces() const {
    // A building below stage 2 offers no room, and neither does one that is not a mine or a fort,
    // as its capacity stays 0.
    if (GetConstructionStage() < 2.0f) return 0;
    const KVEntityBuildingType* type = GetBuildingType();
    int32_t capacity = 0;
    if (const auto* mine = dynamic_cast<const KVEntityMineType*>(type)) capacity = mine->GetUnitCapacity();
    else if (const auto* fort = dynamic_cast<const KVEntityFortType*>(type)) capacity = fort->GetUnitCapacity();
    const uint32_t inside = CountContainedUnits(false);
    // The comparison guards the unsigned subtraction, which would otherwise wrap: a capacity of 40
    // with 45 inside gives 0, and with 30 inside it gives 10.
    return capacity > 0 && inside < static_cast<uint32_t>(capacity) ? static_cast<uint32_t>(capacity) - inside : 0u;
}
