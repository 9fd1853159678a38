// How a goal gets the brigades it needs: chosen in a home, recruited there or taken from the
// faction's other forces, sent as reinforcement task forces and handed over on arrival; the
// ships that carry them; leaders merged into a group's agents; and the plan lists' upkeep.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <iterator>
#include <list>
#include <map>
#include <utility>
#include <vector>

#include "game/ai/KVAIForceDesc.h"
#include "game/ai/KVAIForceSelection.h"
#include "game/ai/KVAIGoal.h"
#include "game/ai/KVAIGoalOffense.h"
#include "game/ai/KVAIPlan.h"
#include "game/ai/KVAIPlanManager.h"
#include "game/ai/KVAIPointOfInterest.h"
#include "game/brigades/KVBrigade.h"
#include "game/brigades/KVBrigadeGroupLinks.h"
#include "game/brigades/KVBrigadeType.h"
#include "game/cities/KVCity.h"
#include "game/cities/KVEntityBuilding.h"
#include "game/commands/KVEntityCommandType.h"
#include "game/factions/KVEntityFaction.h"
#include "game/factions/KVFactionTaskForce.h"
#include "game/world/KVCmdObject.h"
#include "game/world/KVTuning.h"
#include "game/world/KVWorldClock.h"
#include "game/world/KVWorldContext.h"
#include "game/world/KVWorldRules.h"
#include "rv3/core/RV3Exception.h"

namespace {

using BrigadeRef = KVAIGoal::BrigadeRef;
using Subclass = KVBrigadeType::Subclass;

// A live brigade of the object's contents, else null.
KVBrigade* ContainedBrigade(const KVCmdObject::Ref& object) {
    if (!object.IsValid() || !object.Get() || !object->IsKindOf(KVWorldObject::kTypeBrigade)) return nullptr;
    return dynamic_cast<KVBrigade*>(object.Get());
}

bool HasLiveTaskForce(const KVBrigade& brigade) {
    return brigade.GetTaskForce().IsValid() && brigade.GetTaskForce().Get();
}

// Free to be given a task: in no task force, not a dummy, not held by a script.
bool IsFree(const KVBrigade& brigade) {
    return !HasLiveTaskForce(brigade) && !brigade.IsDummy() && !(brigade.GetFlags() & KVBrigade::kFlagScripted);
}

// Every role has reached the required value.
bool MeetsRequired(const KVAIForceDesc& totals, const KVAINeeds& needs) { return !totals.IsBelow(needs.required); }

// The goal, or one above it, is the goal of that id.
bool LeadsTo(const KVAIGoal::GoalRef& goal, int32_t id) {
    // Accepting child goals matters because a reinforcement handed to an escort belongs to the
    // escort's goal, yet still serves the goal above it.
    return goal.IsValid() && goal.Get() && goal->IsSameOrChildOf(id);
}

// The task force's goal when an offense goal, else the nearest offense goal it serves.
KVAIGoalOffense* OffenseOf(const KVAIGoal::GoalRef& goal) {
    for (KVAIGoal* g = goal.IsValid() ? goal.Get() : nullptr; g;
         g = g->parentGoal.IsValid() ? g->parentGoal.Get() : nullptr)
        if (g->GetGoalType() == KVAIGoal::kGoalOffense) return dynamic_cast<KVAIGoalOffense*>(g);
    return nullptr;
}

// The escort marching a reinforcement stands at the very object the reinforcement goes to. It
// marches to a city's approach point, which for a wide city lies farther from the city's own
// point than the reach of a handover, so without this the force would stand at the gate for good.
bool EscortArrived(const KVAIGoalOffense* escort, const KVAIPointOfInterest& target) {
    // A target that is a bare position has no object to compare, so its handover depends on
    // distance alone.
    if (!escort || !escort->IsReinforcement() || !escort->IsAtTarget() || !target.HasObject()) return false;
    const KVAIGoal::POIRef& aim = escort->GetTarget();
    return aim.IsValid() && aim.Get() && aim->HasObject() && aim->object.Get() == target.object.Get();
}

// The game's clock, 0 without a session.
float Now(const KVWorldContext* world) { return world ? world->Clock().GetGameDay() : 0.0f; }

}  // namespace

// --- Finding brigades ---

BrigadeRef KVAIGoal::FindFreeBrigade(const CmdObjectRef& home, const std::list<BrigadeRef>& exclude,
                                     bool allowRecruit) {
    // Looks for a troop-carrying ship: first an idle one in the home, then, if allowed, a newly
    // recruited one. The result is an empty reference when neither is found, so callers have to
    // check it.
    if (!home.IsValid() || !home.Get()) return BrigadeRef();
    KVCmdObject& holder = *home;
    // Compares by id against ships the caller has already picked. A picked ship is not yet in a
    // task force and would otherwise still look free and be chosen twice.
    const auto excluded = [&](uint32_t id) {
        for (const BrigadeRef& b : exclude)
            if (b.IsValid() && b.Get() && b->GetID() == id) return true;
        return false;
    };
    // A copy: unloading a ship changes the home's contents.
    const std::list<KVCmdObject::Ref> contents = holder.GetContents();
    for (const KVCmdObject::Ref& object : contents) {
        KVBrigade* ship = ContainedBrigade(object);
        if (!ship || excluded(ship->GetID()) || !ship->IsWaterUnit() || !IsFree(*ship)) continue;
        const KVBrigadeType* type = ship->GetBrigadeType();
        if (!type || !type->CarriesTroops()) continue;
        if (ship->CountContainedUnits(false) == 0) return BrigadeRef(object);
        // The load stays aboard if a passenger's live task force has no goal or one with a
        // different id. Otherwise the brigades are moved into the home and the ship is returned
        // without them.
        bool othersAboard = false;
        for (const KVCmdObject::Ref& carried : ship->GetContents())
            if (const KVBrigade* aboard = ContainedBrigade(carried); aboard && HasLiveTaskForce(*aboard)) {
                const GoalRef& owner = aboard->GetTaskForce()->GetGoal();
                if (!owner.IsValid() || !owner.Get() || owner->GetId() != m_id) othersAboard = true;
            }
        if (othersAboard) return BrigadeRef(object);
        // A copy, because moving brigades out changes the ship's contents while the loop runs.
        const std::list<KVCmdObject::Ref> aboard = ship->GetContents();
        // Out of the ship and into the home: the home's contents take the brigade from the
        // container its link names, and the link then names the home.
        for (const KVCmdObject::Ref& carried : aboard)
            if (ContainedBrigade(carried)) holder.AddContained(carried);
        return BrigadeRef(object);
    }
    if (!allowRecruit || !holder.IsKindOf(KVWorldObject::kTypeCity)) return BrigadeRef();
    auto* city = dynamic_cast<KVCity*>(&holder);
    KVEntityFaction* owner = city ? city->GetOwnFaction() : nullptr;
    if (!owner) return BrigadeRef();
    // What is left of the income caps the running cost of a new ship: with income 500 and expenses
    // 420, a type costing 80 a day passes and one costing 81 does not.
    const int32_t net = m_faction->GetIncome() - m_faction->GetExpenses();
    // Recruits already asked for are subtracted first. A type with 2 recruits per man and 40 men
    // then needs at least 80 of the remainder.
    const float recruits = city->GetAvailableRecruits() - city->GetRecruitDemand();
    const std::vector<KVBrigadeType*>& types = owner->GetBrigadeTypes();
    for (size_t i = 0; i < types.size(); ++i) {
        const KVBrigadeType* type = types[i];
        if (!type || !type->IsWaterUnit() || !type->CarriesTroops() || type->GetDailyCost(false) > net) continue;
        if (recruits < type->GetConstant(KVBrigadeType::kRecruitsPerMan) * static_cast<float>(type->GetBaseUnitCount()))
            continue;
        // The index is the type's place in the owner's list, so the loop must not skip or reorder
        // it. The first affordable type is the one tried; if its creation fails, the search ends.
        KVBrigade* made = city->CreateBrigade(static_cast<uint32_t>(i));
        if (!made) return BrigadeRef();
        // Creation yields a plain pointer while callers hold references, so the matching reference
        // is looked up among the city's home brigades.
        for (const BrigadeRef& brigade : city->GetHomeBrigades())
            if (brigade.IsValid() && brigade.Get() == made) return brigade;
        return BrigadeRef();
    }
    return BrigadeRef();
}

// Builds a selection from one home in two stages: brigades already there, then recruits if
// kMayRecruit is set and the need is still open. The selection can fall short of the need, and it
// is empty when nothing is required or the home is gone.
KVAIForceSelection KVAIGoal::FindMostNeededRole(const CmdObjectRef& home, const KVAINeeds& needs, uint32_t maxCount,
                                                uint32_t flags) {
    KVAIForceSelection selection;
    if (needs.required.GetTotal() <= 0.0f || !home.IsValid() || !home.Get()) return selection;
    KVCmdObject& holder = *home;
    KVAINeeds::Candidates candidates;
    // Ships, brigades led by the player and those of the General subclass are left out. Ships come
    // in separately, through pairTransport.
    for (const KVCmdObject::Ref& object : holder.GetContents()) {
        KVBrigade* brigade = ContainedBrigade(object);
        if (!brigade || !IsFree(*brigade) || brigade->IsPlayerControlled() || brigade->IsWaterUnit() ||
            brigade->IsOfSubclass(Subclass::General))
            continue;
        candidates.push_back(BrigadeRef(object));
    }
    // Holds back whole brigades from the end of the list until the garrison is covered, so it can
    // keep more than asked: for a garrison of 100 and brigades of 60, two stay behind, 120 in
    // total.
    if (!(flags & kNoGarrison) && holder.IsKindOf(KVWorldObject::kTypeCity))
        if (const auto* city = dynamic_cast<const KVCity*>(&holder)) {
            const uint32_t garrison = city->GetRequiredGarrison();
            uint32_t kept = 0;
            while (!candidates.empty() && kept < garrison) {
                kept += candidates.back()->GetMaxUnits();
                candidates.pop_back();
            }
        }

    std::list<BrigadeRef> ships;
    // Finds one ship for one brigade and remembers it in ships, so the next search passes over it.
    // A false result ends the selecting loop that called it.
    const auto pairTransport = [&]() {
        const BrigadeRef ship = FindFreeBrigade(home, ships, (flags & kMayRecruit) != 0);
        if (!ship.IsValid() || !ship.Get()) return false;
        selection.Add(KVAIForceDesc::kTransport, ship);
        ships.push_back(ship);
        return true;
    };
    // Normally ends once the need is met or maxCount is reached. kTakeAllThatFit lifts both
    // limits, and picking then goes on until no candidate is left or none suits.
    while (((MeetsRequired(selection.totals, needs) ? false : selection.count < maxCount) || (flags & kTakeAllThatFit)) &&
           !candidates.empty()) {
        // The remaining need is worked out anew for each pick, so a role that was just filled
        // loses weight in the next choice. Role 0 means that no candidate suits.
        const auto [role, pick] = needs.Remaining(selection.totals).PickBrigade(candidates, false);
        if (role == 0 || pick == candidates.end()) break;
        // The ship is secured before the brigade is added, so the selection holds no brigade that
        // lacks its transport.
        if ((flags & kNeedsTransport) && !pairTransport()) break;
        selection.Add(role, *pick);
        candidates.erase(pick);
    }

    // With the need still unmet, a most needed role has to exist, which is why role 0 is an error
    // here but an ordinary end in the loop above.
    if ((flags & kMayRecruit) && !MeetsRequired(selection.totals, needs) && selection.count < maxCount) {
        int recruited = 0;
        for (;;) {
            const int32_t role = needs.Remaining(selection.totals).MostNeededRole();
            if (role == 0) RV3_THROW(RV3Exception, "Couldn't find most needed AI role ...", "KVAIGoal");
            const BrigadeRef made = SelectBrigadeForRole(home, role);
            // When nothing can be recruited, the brigades selected so far are still returned.
            if (!made.IsValid() || !made.Get()) break;
            if ((flags & kNeedsTransport) && !pairTransport()) break;
            selection.Add(role, made);
            // Counted before the limit is tested: after the first recruit 1 > 1 is false, after
            // the second 2 > 1 ends the loop, so kRecruitAtMostTwo allows exactly two.
            ++recruited;
            if (MeetsRequired(selection.totals, needs) || selection.count >= maxCount ||
                ((flags & kRecruitAtMostTwo) && recruited > 1))
                break;
        }
    }
    return selection;
}

// --- Requests ---

bool KVAIGoal::RequestReinforcements(int forceType, const KVAINeeds& needs, uint32_t maxCount, const CmdObjectRef& home,
                                     uint32_t flags) {
    // Sources are tried in order of preference: brigades in the home, recruits from the home, then
    // other forces, cities and forts ranked by score. sum and queued track what has been gathered,
    // so later sources are asked for the remainder.
    KVAIForceDesc sum;
    uint32_t queued = 0;
    // Turns each accepted selection into a task force of its own, so one request may send several.
    const auto take = [&](const KVAIForceSelection& selection) {
        sum.Add(selection.totals);
        queued += selection.count;
        AddReinforcement(selection);
    };
    // Needs at least one queued brigade, so a requirement that is met from the outset does not
    // pass for a successful request.
    const auto done = [&] { return queued > 0 && (MeetsRequired(sum, needs) || queued >= maxCount); };
    const KVWorldContext* world = GetWorld();
    const bool haveHome = home.IsValid() && home.Get();
    if (haveHome) {
        KVCmdObject& holder = *home;
        // Estimates the home's daily supply use from the full strength of the brigades that
        // consume supplies. It feeds the stock test that decides on recruiting.
        float strength = 0.0f;
        for (const KVCmdObject::Ref& object : holder.GetContents())
            if (const KVBrigade* brigade = ContainedBrigade(object); brigade && brigade->ConsumesSupplies())
                strength += static_cast<float>(brigade->GetMaxUnits());
        const KVTuning* tuning = world ? &world->Rules().GetTuning() : nullptr;
        const float daily =
            tuning ? strength * tuning->unitSupplyConsumption / (tuning->citySupplyReduction + 1.0f) : 0.0f;
        // A city well short of revolt may give up its garrison: with cityRebelDays 20, unrest
        // below 12 sets the flag. It applies to the home, since offerHolder strips it for other
        // places.
        if (holder.IsKindOf(KVWorldObject::kTypeCity) && tuning)
            if (const auto* city = dynamic_cast<const KVCity*>(&holder);
                city && city->GetUnrest() < tuning->cityRebelDays - 8.0f)
                flags |= kNoGarrison;
        // The first pass leaves out recruiting, so brigades that already exist are used before new
        // ones are raised.
        const KVAIForceSelection first =
            FindMostNeededRole(home, needs.Remaining(sum), maxCount, flags & ~static_cast<uint32_t>(kMayRecruit));
        if (first.count > 0) take(first);
        if (done()) return true;
        // Recruiting needs ten days of supplies plus 50 in stock. For example, 200 men at 0.1 each
        // with a reduction of 1 use 200 * 0.1 / 2 = 10 a day, so the stock must exceed 150.
        if (holder.GetCargo(KVCmdObject::kCargoSupplies) > 10.0f * daily + 50.0f) {
            // The counts are unsigned, so the comparison keeps the subtraction from wrapping to a
            // huge number.
            const KVAIForceSelection second =
                FindMostNeededRole(home, needs.Remaining(sum), maxCount > queued ? maxCount - queued : 0, flags);
            // Any result from this pass ends the request, even if the need is not fully met; the
            // other sources are not asked then.
            if (second.count > 0) {
                take(second);
                return true;
            }
        }
    }
    if (flags & kHomeOnly) return queued > 0;
    if (done()) return true;

    const POIRef target = GetReinforcementTarget();
    const bool aimed = target.IsValid();
    // 2500 is a squared distance, so sources within 50 units of the target qualify. Without a
    // target there is nothing to measure against and distance rules nothing out.
    const auto nearTarget = [&](const RV3Vector& at) { return !aimed || at.DistanceSquared(target->position) <= 2500.0f; };
    // Lowest score first; equal scores in the order considered.
    std::multimap<float, KVAIForceSelection> sources;
    // sum does not change while sources are collected, so the scores are all measured against the
    // same remaining need and can be compared.
    const auto offer = [&](KVAIForceSelection&& selection) {
        const float score = GetThreatScale(selection, needs.Remaining(sum));
        // A score that is not a number would break the map's order.
        sources.emplace(std::isnan(score) ? 8999999488.0f : score, std::move(selection));
    };
    const int side = forceType == 0 ? KVFactionTaskForce::kLand : KVFactionTaskForce::kWater;
    const int other = forceType == 0 ? KVFactionTaskForce::kWater : KVFactionTaskForce::kLand;
    // Passes over forces already serving this goal, those that defend or fight, those whose parent
    // goal defends, and those whose goal refuses. A force without a goal is open to be considered.
    for (auto it = m_faction->GetTaskForces().Begin(); it.IsValid(); ++it) {
        KVFactionTaskForce& force = *it;
        const GoalRef& owner = force.GetGoal();
        if (owner.IsValid() && owner.Get()) {
            if (owner->GetId() == m_id) continue;
            if (owner->GetGoalType() == kGoalDefend || owner->GetGoalType() == kGoalCombat) continue;
            if (owner->parentGoal.IsValid() && owner->parentGoal->IsGoalType(kGoalDefend)) continue;
            if (!owner->CanTakeBrigadesFrom(this)) continue;
        }
        // The force must have brigades on the wanted side and none on the other, so a mixed force
        // is not split up.
        if (force.GetBrigades(side).empty() || !force.GetBrigades(other).empty()) continue;
        // Here distance counts only if the request names a home, whereas cities and forts are
        // checked against the target either way.
        if (haveHome && !nearTarget(force.GetPosition(side))) continue;
        offer(KVAIForceSelection(force.GetBrigades(side), needs.Remaining(sum), true));
    }
    // Other places give less freely than the home: they need 50 supplies in stock, do not recruit,
    // and hold back their garrison. The home is skipped because it was searched first.
    const auto offerHolder = [&](KVCmdObject& holder) {
        if (haveHome && &holder == home.Get()) return;
        if (!nearTarget(holder.GetPosition())) return;
        if (holder.GetCargo(KVCmdObject::kCargoSupplies) < 50.0f) return;
        KVCmdObject::Ref ref;
        holder.GetTrackedSelf(ref);
        KVAIForceSelection selection =
            FindMostNeededRole(ref, needs.Remaining(sum), maxCount > queued ? maxCount - queued : 0,
                               flags & ~static_cast<uint32_t>(kMayRecruit | kNoGarrison | kTakeAllThatFit));
        if (selection.count > 0) offer(std::move(selection));
    };
    for (const auto& city : m_faction->GetCities())
        if (city.IsValid() && city.Get()) offerHolder(*city);
    // Forts are asked for land forces only.
    if (forceType == 0)
        for (const auto& building : m_faction->GetBuildings())
            if (building.IsValid() && building.Get() && building->IsKindOf(KVWorldObject::kTypeFort))
                offerHolder(*building);
    for (const auto& [score, selection] : sources) {
        if ((queued > 0 && MeetsRequired(sum, needs)) || queued > maxCount) break;
        // A source's brigades may have gone to an earlier one.
        bool live = selection.count > 0;
        // One dead reference rules out the whole source, as its totals would no longer match the
        // brigades that are left.
        for (const auto& entry : selection.entries)
            if (!entry.second.IsValid() || !entry.second.Get()) live = false;
        if (live) take(selection);
    }
    return queued > 0;
}

// An empty selection is an error rather than a no-op, so callers check the count before coming
// here.
void KVAIGoal::AddReinforcement(const KVAIForceSelection& selection) {
    if (selection.entries.empty())
        RV3_THROW(RV3Exception, "Error adding reinforcement. Brigade list is empty.", "KVAIGoal");
    const TaskForceRef force = m_faction->MakeReinforcementTaskForce(L"", selection);
    if (!force.IsValid()) return;
    // Makes the new force belong to this goal, which UpdateReinforcements tests before it waits
    // for, escorts or delivers it.
    force->SetGoal(m_self);
    m_reinforcements.push_back(force);
}

// --- On the way and on arrival ---

int KVAIGoal::UpdateReinforcements() {
    // Old plans are pruned only while none is pending, and at most once per 0.2 game days, which
    // is 4.8 hours of game time.
    const float now = Now(GetWorld());
    if (m_pendingPlans.empty() && now - m_lastPlanPruneTime > 0.2f) PruneImplementedPlans();
    // Follows the pruning, so plans dropped just now no longer refresh the time.
    if (!m_implementedPlans.empty()) m_lastImplementedTime = now;
    for (auto entry = m_reinforcements.begin(); entry != m_reinforcements.end();) {
        // A copy of the reference, because the force is still used after its list entry has been
        // erased.
        const TaskForceRef force = *entry;
        if (!force.IsValid() || !force.Get()) {
            entry = m_reinforcements.erase(entry);
            continue;
        }
        // A force in state 0 waits untouched and one in state 1 is delivered or escorted. In
        // another state, or if it is empty, has no target or serves a different goal, it leaves
        // the list.
        const int state = force->GetReinforcementState();
        const POIRef target = GetReinforcementTarget();
        const bool ours = LeadsTo(force->GetGoal(), m_id);
        const bool holds = !force->GetBrigades(KVFactionTaskForce::kLand).empty() ||
                           !force->GetBrigades(KVFactionTaskForce::kWater).empty();
        if (ours && holds && target.IsValid() && state == 0) {
            ++entry;
            continue;
        }
        if (ours && holds && target.IsValid() && state == 1) {
            KVAIGoalOffense* escort = OffenseOf(force->GetGoal());
            // This goal may itself be an offense goal, and a force without an escort still points
            // at it. Treating it as the escort would retarget the goal instead of sending one.
            if (escort == this) escort = nullptr;
            // The distance is squared, so a force hands over once it is closer than 10 units.
            if (force->GetNearestDistanceSq(target->position, KVFactionTaskForce::kBoth) < 100.0f ||
                EscortArrived(escort, *target)) {
                DeliverReinforcement(force);
                entry = m_reinforcements.erase(entry);
                continue;
            }
            if (escort) {
                if (!escort->IsReinforcement())
                    RV3_THROW(RV3Exception, "Reinforcement's offense goal is not flagged as a reinforcement.",
                              "KVAIGoal");
                // The target is passed on again with each update, so the escort follows if the
                // goal's target changes.
                if (target->HasObject()) escort->SetReinforcementTarget(target->object);
                else escort->SetReinforcementPosition(target->position);
            } else {
                // An escort serving this goal marches the reinforcement to it; it takes the task
                // force over, and the entry waits for it to come within reach.
                KVAIGoalOffense* made =
                    target->HasObject()
                        ? new KVAIGoalOffense(m_faction, m_self, force, KVEntityCommandType::kMove, target->object)
                        : new KVAIGoalOffense(m_faction, m_self, force, KVEntityCommandType::kMove, target->position);
                // SetReinforcement(true) is essential: on the next update an escort without that
                // flag raises the exception above, and EscortArrived would not accept it.
                made->SetDontReinforce(true);
                made->SetReinforcement(true);
            }
            ++entry;
            continue;
        }
        // Erasing gives the next entry, so this path must not advance the iterator again. The
        // force is released only if it still leads to this goal; one that has passed to another
        // goal keeps its task.
        entry = m_reinforcements.erase(entry);
        if (LeadsTo(force->GetGoal(), m_id)) force->ReleaseFromGoal();
    }
    return 1;
}

void KVAIGoal::DeliverReinforcement(const TaskForceRef& taskForce) {
    // A force that is gone or now serves another goal is left alone without an error.
    if (!taskForce.IsValid() || !taskForce.Get() || !LeadsTo(taskForce->GetGoal(), m_id)) return;
    for (const int side : {KVFactionTaskForce::kLand, KVFactionTaskForce::kWater}) {
        std::list<BrigadeRef>& list = taskForce->GetBrigades(side);
        while (!list.empty()) {
            // Copied before the pop, which destroys the list's own reference. Popping first also
            // shortens the list on each pass, dead references included.
            const BrigadeRef brigade = list.front();
            list.pop_front();
            if (!brigade.IsValid() || !brigade.Get()) continue;
            const auto& link = brigade->GetTaskForce();
            // The brigade must still name this force as its own, or it would be pulled out of
            // another force that holds it by now.
            if (!link.IsValid() || link.Get() != taskForce.Get())
                RV3_THROW(RV3Exception, "Brigade taskforce doesn't match when delivering reinforcements.", "KVAIGoal");
            // The role is read from the brigade, so it keeps the one it had in the reinforcement.
            AddBrigade(brigade.Get(), brigade->GetTaskForceRole());
        }
    }
    taskForce->ReleaseFromGoal();
}

// --- Plan lists ---

void KVAIGoal::PruneImplementedPlans() {
    // Keeps plans that are still underway. The others leave the list first and are then halted and
    // deleted; the local reference still names the plan after the erase.
    for (auto it = m_implementedPlans.begin(); it != m_implementedPlans.end();) {
        const PlanRef plan = *it;
        if (plan.IsValid() && plan.Get() && IsPlanUnderway(plan)) {
            ++it;
            continue;
        }
        it = m_implementedPlans.erase(it);
        if (!plan.IsValid() || !plan.Get()) continue;
        // Halting uses the plan, so it has to come before the deletion.
        HaltPlan(plan.Get());
        if (m_planManager) m_planManager->DeletePlan(plan);
    }
    // Restarts the interval that UpdateReinforcements waits between prunings.
    m_lastPlanPruneTime = Now(GetWorld());
}

// Moves plans that are no longer pending into the list ordered by score and drops dead references.
// Returns true while at least one plan is still pending, so a caller can tell when ranking is
// complete.
bool KVAIGoal::RankPendingPlans() {
    for (auto it = m_pendingPlans.begin(); it != m_pendingPlans.end();) {
        const PlanRef plan = *it;
        if (plan.IsValid() && plan.Get() && plan->GetState() == KVAIPlan::Pending) {
            ++it;
            continue;
        }
        it = m_pendingPlans.erase(it);
        if (!plan.IsValid() || !plan.Get()) continue;
        // A score that is not a number has no place in the order: the plan ranks as failed.
        if (std::isnan(plan->score)) plan->RankAsFailed();
        m_scoredPlans.emplace(plan->score, plan);
    }
    return !m_pendingPlans.empty();
}

// --- Leaders ---

void KVAIGoal::MergeIntoAgents(std::list<BrigadeRef>& agents, std::list<BrigadeRef>& candidates) {
    // Without agents the candidates take that place as they are, and are not merged with one
    // another.
    if (agents.empty()) {
        agents = candidates;
        candidates.clear();
        return;
    }
    // A candidate either joins the agent it helps most or becomes an agent itself, so the order of
    // the list affects the outcome.
    while (!candidates.empty()) {
        const BrigadeRef b = candidates.front();
        candidates.pop_front();
        if (!b.IsValid() || !b.Get()) continue;
        KVBrigade& general = *b;
        if (general.IsOfSubclass(Subclass::General)) {
            // Looks at who carries the leader now. On a troop carrier he stays aboard while being
            // considered; with a brigade that is already an agent he is in place and is skipped;
            // from another brigade he is taken out first.
            KVBrigade* holder = ContainedBrigade(general.GetContainer());
            if (holder && !(holder->GetBrigadeType() && holder->GetBrigadeType()->CarriesTroops())) {
                bool onAgent = false;
                for (const BrigadeRef& a : agents)
                    if (a.IsValid() && a.Get() == holder) onAgent = true;
                if (onAgent) continue;
                holder->RemoveContained(general.GetID());
            }
        }
        const std::array<int32_t, 4> own = general.GetSkillLevels();
        RV3Vector at;
        general.GetGroupPosition(at);
        KVBrigade* best = nullptr;
        float bestScore = 0.0f;
        for (const BrigadeRef& a : agents) {
            if (!a.IsValid() || !a.Get() || !a->CanMergeWith(&general)) continue;
            const std::array<int32_t, 4>& leads = a->GetGroupSkills();
            // Counts only what the leader adds beyond the group's present skill: a value of 5
            // against 3 gains 2, while 3 against 5 gains 0 rather than a penalty.
            const auto gain = [&](int skill) {
                const float g = KVBrigadeType::GetSkillValue(own[skill]) - KVBrigadeType::GetSkillValue(leads[skill]);
                return g > 0.0f ? g : 0.0f;
            };
            // Skill 2 counts more the closer this slot lies to the group's origin: an offset of 2
            // gives (4 - 2) * 0.25 = 0.5, and from 4 on it gives nothing.
            const RV3Vector offset = a->GetGroupLinks().GetSlotOffset(2);
            const float offsetLength = std::sqrt(offset.x * offset.x + offset.y * offset.y);
            const KVBrigadeType* type = a->GetBrigadeType();
            const float view = type ? type->GetConstant(KVBrigadeType::kViewRange) : 0.0f;
            // The other weights are capped at 1: skill 0 counts fully from a view range of 8,
            // skills 1 and 3 from 40 units. A group of 20 units thus counts half for those two.
            float score = std::max(4.0f - offsetLength, 0.0f) * 0.25f * gain(2) + std::min(view * 0.125f, 1.0f) * gain(0) +
                          std::min(static_cast<float>(a->GetUnitCount()) / 40.0f, 1.0f) * (gain(3) + gain(1));
            RV3Vector there;
            a->GetGroupPosition(there);
            const float dx = at.x - there.x, dy = at.y - there.y;
            // Nearby groups are strongly preferred: at a distance of 10 the score is divided by
            // 100. The floor of 3 avoids a division by zero when both stand on the same spot.
            score /= std::max(dx * dx + dy * dy, 3.0f);
            // The first agent able to merge is taken even at score 0, so a leader who improves
            // nothing still joins a group. On equal scores the earlier agent stays.
            if (!best || score > bestScore) {
                best = a.Get();
                bestScore = score;
            }
        }
        // With no agent able to take him, the leader becomes one, and candidates later in the list
        // can merge with him.
        if (best) best->AddContained(KVCmdObject::Ref(b));
        else agents.push_back(b);
    }
}
