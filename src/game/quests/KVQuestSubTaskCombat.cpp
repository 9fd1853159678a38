/*
 * Decides when the steps about fighting and taking things are accomplished, and how far they have
 * come. For the kinds that watch places, Start turns the tags and faction names of the quest
 * element into targets and registers the step with them, and the destructors withdraw it again.
 * News then reaches a step through Evaluate, or through a call that carries the event itself, such
 * as AddDamage, OnSlavesCaptured or OnMerged. Progress goes into the record the quest manager
 * saves, so it must be attached before a check can count. The visitor structs at the end list the
 * element fields of the kinds.
 */
#include "game/quests/KVQuestSubTaskCombat.h"

#include <algorithm>
#include <cmath>
#include <typeinfo>

#include "game/brigades/KVBrigade.h"
#include "game/cities/KVCity.h"
#include "game/factions/KVEntityFaction.h"
#include "game/factions/KVFactionTable.h"
#include "game/quests/KVQuestManager.h"
#include "game/quests/KVQuestStatusMarkup.h"
#include "game/quests/KVQuestSubTaskData.h"
#include "game/quests/KVQuestSubTaskFields.h"
#include "game/quests/KVQuestSubTaskLookups.h"
#include "game/quests/KVQuestTask.h"
#include "game/routes/KVTradeRoute.h"
#include "game/world/KVWorldContext.h"
#include "game/world/KVWorldFactions.h"
#include "game/world/KVWorldObjects.h"
#include "rv3/types/RV3BoundSerializer.h"
#include "rv3/types/RV3SznContainer.h"
#include "rv3/xml/RV3XMLTree.h"

using kvquests::RaiseNamed;

namespace {

// A blockade judges a target on this many of its routes.
constexpr int32_t kBlockadeRoutes = 20;

// The object's chain of containers, followed upwards, reaches the ID.
bool IsMergedInto(const KVCmdObject& object, uint32_t containerId) {
    // Starts at the holder, not at the object itself: a brigade standing in no container is merged
    // into nothing.
    const KVCmdObject* holder = object.GetContainer().Get();
    // The depth limit ends the walk even if the chain of containers should loop.
    for (int depth = 0; holder && depth <= KVCmdObject::kMaxContainerDepth; ++depth) {
        if (holder->GetID() == containerId) return true;
        holder = holder->GetContainer().Get();
    }
    return false;
}

}  // namespace

// Kill.

void KVQuestSubTaskKill::Evaluate() {
    if (!IsLive()) return;
    // Counts() is tested because IsLive, unlike IsChecking, does not promise an attached record.
    if (completeifnotfound && !targettag.empty() && Counts()) {
        bool found = false;
        for (const KVBrigade* brigade : World().Objects().ListBrigades()) {
            const std::string& tag = brigade->GetScriptTag();
            // A brigade without a script tag can never be a target, so it does not keep the step
            // open.
            if (tag.empty()) continue;
            found = std::any_of(targettag.begin(), targettag.end(),
                                [&](const std::string& target) { return kvquests::EqualIgnoringCase(target, tag); });
            if (found) break;
        }
        // Fills the count instead of completing here; the family's Evaluate below then sees the
        // full number.
        if (!found) Counts()->numcompleted = numtotal;
    }
    KVQuestSubTaskCountedMultiMatch::Evaluate();
}

// Capture.

KVQuestSubTaskCapture::~KVQuestSubTaskCapture() {
    // AddTarget registers once per entry, so a target standing twice is withdrawn twice. Targets
    // that no longer exist are skipped.
    for (KVCmdObject::Ref& target : m_targets)
        if (target.IsValid()) kvquests::Withdraw(target->CaptureWatchers(), this);
}

std::unique_ptr<RV3XMLTree> KVQuestSubTaskCapture::BuildStatusMarkup() {
    std::unique_ptr<RV3XMLTree> markup = KVQuestSubTask::BuildStatusMarkup();
    KVQuestStatusMarkup::SetText(*markup, L"hitpoints", kvquests::FloatText(hitpoints));
    // Without a finite "hitpoints" there is no share to show, and the progress text is not set.
    if (std::isfinite(hitpoints)) {
        // With 200 hitpoints and 50 damage this gives 25%. Hitpoints of 0 or less count as fully
        // done, which also avoids the division.
        const float share = hitpoints > 0.0f ? Damage() / hitpoints * 100.0f : 100.0f;
        const int32_t percent = static_cast<int32_t>(std::min(100.0f, share));
        KVQuestStatusMarkup::SetText(*markup, L"progress", std::to_wstring(percent) + L"%");
    }
    KVQuestStatusMarkup::SetText(*markup, L"total", std::to_wstring(numtotal));
    KVQuestStatusMarkup::SetText(*markup, L"completed", std::to_wstring(m_captured));
    return markup;
}

// Gathers targets from three sources: script tags, the cities the target faction holds at this
// moment, and the cities whose own faction is the native one. The list is not refreshed when
// cities change hands later. A city found by two sources stands twice and also counts twice
// towards numtotal. An unknown tag or native faction raises.
void KVQuestSubTaskCapture::Start() {
    KVQuestSubTaskSimple::Start();
    KVWorldContext& world = World();
    for (const std::string& tag : scripttag) {
        const KVCmdObject::Ref target = world.Objects().FindCmdObjectByName(tag);
        if (!target.IsValid()) RaiseNamed(kvquests::kObjectNotFoundText, tag);
        AddTarget(target);
    }
    if (!targetfaction.empty()) {
        KVEntityFaction& holder = kvquests::FactionNamed(world, targetfaction);
        for (const auto& city : holder.GetCities())
            if (city.IsValid()) AddTarget(world.Objects().FindCmdObject(city->GetID()));
    }
    if (!targetnativefaction.empty()) {
        uint32_t native = 0;
        if (!world.Factions().GetFactionTable().FindFactionIndex(targetnativefaction, native))
            RaiseNamed(kvquests::kFactionNotFoundText, targetnativefaction);
        for (KVCity* city : world.Objects().ListCities())
            if (city->GetOwnFactionIndex() == static_cast<int32_t>(native))
                AddTarget(world.Objects().FindCmdObject(city->GetID()));
    }
    // The captured count is not part of the fields, so it is worked out here for the status line
    // to be right before the first Evaluate.
    CountCaptured();
}

std::unique_ptr<KVQuestSubTaskData> KVQuestSubTaskCapture::NewData() const {
    return std::make_unique<KVQuestSubTaskCaptureData>();
}

// Demands the exact type, because AddDamage and Damage cast the record without a check.
bool KVQuestSubTaskCapture::AcceptsData(const KVQuestSubTaskData& record) const {
    return typeid(record) == typeid(KVQuestSubTaskCaptureData);
}

// Either way of winning is enough: the damage reaches hitpoints, or numtotal targets belong to the
// player. The flag is only ever set here, so losing a place again during a hold does not clear it.
void KVQuestSubTaskCapture::Evaluate() {
    if (!IsChecking()) return;
    if (std::isfinite(hitpoints) && Damage() >= hitpoints) {
        Flag()->accomplished = true;
    } else {
        CountCaptured();
        if (m_captured >= numtotal) Flag()->accomplished = true;
    }
    Complete();
    // Comes after Complete, so a task that this step has just finished is not activated again.
    if (IsAccomplished()) ActivateTask();
}

// Does not ask IsChecking, so damage done before the task starts is kept in the record. Evaluate
// ignores it until the task is live, and a later check finds it. Once hitpoints is reached,
// further damage is dropped.
void KVQuestSubTaskCapture::AddDamage(float amount) {
    auto* record = static_cast<KVQuestSubTaskCaptureData*>(data);
    if (!record || !std::isfinite(hitpoints) || record->damage >= hitpoints) return;
    const float before = record->damage;
    record->damage += amount;
    // Reports a change only when the whole number moves, to spare needless updates: 10.2 to 10.7
    // stays silent, 10.7 to 11.2 does not.
    if (std::floor(before) != std::floor(record->damage) && task && task->IsTracked()) Manager().MarkChanged();
    if (record->damage >= hitpoints) Evaluate();
}

void KVQuestSubTaskCapture::AddTarget(const KVCmdObject::Ref& target) {
    if (!target.IsValid()) return;
    m_targets.push_back(target);
    target->CaptureWatchers().push_back(this);
}

// Counts afresh on each call, so a lost place lowers the number. Targets that are gone do not
// count.
void KVQuestSubTaskCapture::CountCaptured() {
    const KVWorldContext& world = World();
    m_captured = static_cast<int32_t>(std::count_if(m_targets.begin(), m_targets.end(), [&](const KVCmdObject::Ref& t) {
        return t.IsValid() && kvquests::IsPlayerOwned(world, *t);
    }));
}

float KVQuestSubTaskCapture::Damage() const {
    return data ? static_cast<const KVQuestSubTaskCaptureData*>(data)->damage : 0.0f;
}

// Blockade.

KVQuestSubTaskBlockade::~KVQuestSubTaskBlockade() {
    if (m_target.IsValid()) kvquests::Withdraw(m_target->BlockadeWatchers(), this);
}

// Registers with the main target alone, and only after both tags have resolved. An empty secondary
// tag leaves m_secondary unset, which makes Evaluate look at the target's routes in general.
void KVQuestSubTaskBlockade::Start() {
    KVQuestSubTaskSimple::Start();
    KVWorldObjects& objects = World().Objects();
    m_target = objects.FindCmdObjectByName(targettag);
    if (!m_target.IsValid()) RaiseNamed(kvquests::kObjectNotFoundText, targettag);
    if (!secondarytargettag.empty()) {
        m_secondary = objects.FindCmdObjectByName(secondarytargettag);
        if (!m_secondary.IsValid()) RaiseNamed(kvquests::kObjectNotFoundText, secondarytargettag);
    }
    m_target->BlockadeWatchers().push_back(this);
}

void KVQuestSubTaskBlockade::Evaluate() {
    if (!IsChecking()) return;
    // A target that is gone leaves the flag as it was; a running hold goes on.
    if (!m_target.IsValid()) {
        // Still called, so that a hold whose time is up can finish without the target.
        Complete();
        return;
    }
    bool cut = true;
    if (m_secondary.IsValid()) {
        RV3PtrListIterTypes::tracked_iterator<KVTradeRoute> route;
        m_target->GetRoute(route, static_cast<int32_t>(m_secondary->GetID()));
        // No route between the two counts as cut, just like a disrupted one.
        cut = !route.IsValid() || route->IsDisrupted();
    } else {
        KVTradeRoute* routes[kBlockadeRoutes] = {};
        // The clamp keeps the loop inside the array whatever count comes back. With no routes at
        // all, cut stays true.
        const int32_t count = std::clamp(m_target->ListRoutes(routes, kBlockadeRoutes), 0, kBlockadeRoutes);
        for (int32_t i = 0; i < count && cut; ++i)
            if (routes[i] && !routes[i]->IsDisrupted()) cut = false;
    }
    Conclude(cut);
}

// Capture all cities.

void KVQuestSubTaskCaptureAllCities::Start() {
    KVQuestSubTaskSimple::Start();
    uint32_t index = 0;
    if (!World().Factions().GetFactionTable().FindFactionIndex(faction, index))
        RaiseNamed(kvquests::kFactionNotFoundText, faction);
    // Stays -1 until the name has resolved, and Evaluate does nothing while it is negative.
    m_faction = static_cast<int32_t>(index);
}

void KVQuestSubTaskCaptureAllCities::Evaluate() {
    if (!IsChecking() || m_faction < 0) return;
    KVEntityFaction* holder = World().Factions().GetFaction(m_faction);
    // A faction that no longer exists holds no city, so it satisfies the step too.
    Conclude(!holder || holder->GetCities().empty());
}

// Capture slaves.

void KVQuestSubTaskCaptureSlaves::OnSlavesCaptured(KVBrigade& brigade) {
    if (!IsChecking()) return;
    // The name must match exactly, including case, unlike the brigade tags in OnMerged.
    if (!faction.empty() && kvquests::FactionName(brigade) != faction) return;
    // Adds in 64 bits so the sum cannot wrap, then caps it: 90 counted plus 40 units with a
    // numtotal of 100 gives 100.
    const uint64_t total = static_cast<uint64_t>(Counts()->numcompleted) + brigade.GetUnitCount();
    Counts()->numcompleted = static_cast<uint32_t>(std::min<uint64_t>(total, numtotal));
    Complete();
    // Any slaves that count activate the task, even when the total is not reached yet.
    ActivateTask();
}

// Merge.

void KVQuestSubTaskMerge::Start() {}

// Looks both brigades up at each check, since Start stores nothing. If either is missing the flag
// stays as it is, and false is never passed on, so brigades that part again do not undo the step.
void KVQuestSubTaskMerge::Evaluate() {
    if (!IsChecking()) return;
    KVWorldObjects& objects = World().Objects();
    const KVCmdObject::Ref first = objects.FindCmdObjectByName(brigadetag1);
    const KVCmdObject::Ref second = objects.FindCmdObjectByName(brigadetag2);
    if (!first.IsValid() || !second.IsValid()) return;
    if (IsMergedInto(*first, second->GetID()) || IsMergedInto(*second, first->GetID())) Conclude(true);
}

// Works from the tags alone, so neither brigade has to be found in the world any more.
void KVQuestSubTaskMerge::OnMerged(const std::string& tag1, const std::string& tag2) {
    if (!IsChecking()) return;
    using kvquests::EqualIgnoringCase;
    if ((EqualIgnoringCase(tag1, brigadetag1) && EqualIgnoringCase(tag2, brigadetag2)) ||
        (EqualIgnoringCase(tag2, brigadetag1) && EqualIgnoringCase(tag1, brigadetag2)))
        Conclude(true);
}

// Field lists.

namespace {

struct KillFields {
    template <class Visit>
    void operator()(KVQuestSubTaskKill& s, Visit&& visit) const {
        visit(L"completeifnotfound", MakeBoundSerializer(&s.completeifnotfound, false));
    }
};

// Infinity as the default of "hitpoints" means an element without it can be completed by ownership
// only, since the damage checks ask for a finite value.
struct CaptureFields {
    template <class Visit>
    void operator()(KVQuestSubTaskCapture& s, Visit&& visit) const {
        // A wrapper around the step's own vector; it lives only for this call, so the visitor must
        // be done with it before returning.
        RV3SznContainer tags(&s.scripttag);
        visit(L"scripttag", MakeBoundSerializer(&tags));
        visit(L"hitpoints", MakeBoundSerializer(&s.hitpoints, std::numeric_limits<float>::infinity()));
        visit(L"targetfaction", MakeBoundSerializer(&s.targetfaction, std::string()));
        visit(L"targetnativefaction", MakeBoundSerializer(&s.targetnativefaction, std::string()));
        visit(L"numtotal", MakeBoundSerializer(&s.numtotal, 1));
    }
};

// Neither tag has a default, so an empty secondary tag is written as well.
struct BlockadeFields {
    template <class Visit>
    void operator()(KVQuestSubTaskBlockade& s, Visit&& visit) const {
        visit(L"targettag", MakeBoundSerializer(&s.targettag));
        visit(L"secondarytargettag", MakeBoundSerializer(&s.secondarytargettag));
    }
};

struct CaptureAllCitiesFields {
    template <class Visit>
    void operator()(KVQuestSubTaskCaptureAllCities& s, Visit&& visit) const {
        visit(L"faction", MakeBoundSerializer(&s.faction));
    }
};

struct CaptureSlavesFields {
    template <class Visit>
    void operator()(KVQuestSubTaskCaptureSlaves& s, Visit&& visit) const {
        visit(L"faction", MakeBoundSerializer(&s.faction));
    }
};

struct MergeFields {
    template <class Visit>
    void operator()(KVQuestSubTaskMerge& s, Visit&& visit) const {
        visit(L"brigadetag1", MakeBoundSerializer(&s.brigadetag1));
        visit(L"brigadetag2", MakeBoundSerializer(&s.brigadetag2));
    }
};

}  // namespace

// The second argument must be the kind's direct family, whose fields come before its own; NoFields
// serves kinds that add none.
KV_DEFINE_QUEST_SUBTASK_FIELDS(KVQuestSubTaskKill, KVQuestSubTaskCountedMultiMatch, KillFields)
KV_DEFINE_QUEST_SUBTASK_FIELDS(KVQuestSubTaskEngage, KVQuestSubTaskCountedMultiMatch, kvquests::NoFields)
KV_DEFINE_QUEST_SUBTASK_FIELDS(KVQuestSubTaskCapture, KVQuestSubTaskSimple, CaptureFields)
KV_DEFINE_QUEST_SUBTASK_FIELDS(KVQuestSubTaskBlockade, KVQuestSubTaskSimple, BlockadeFields)
KV_DEFINE_QUEST_SUBTASK_FIELDS(KVQuestSubTaskCaptureAllCities, KVQuestSubTaskSimple, CaptureAllCitiesFields)
KV_DEFINE_QUEST_SUBTASK_FIELDS(KVQuestSubTaskCaptureSlaves, KVQuestSubTaskCounted, CaptureSlavesFields)
KV_DEFINE_QUEST_SUBTASK_FIELDS(KVQuestSubTaskCavalryCharge, KVQuestSubTaskCountedUnique, kvquests::NoFields)
KV_DEFINE_QUEST_SUBTASK_FIELDS(KVQuestSubTaskFlankingPenalty, KVQuestSubTaskCountedUnique, kvquests::NoFields)
KV_DEFINE_QUEST_SUBTASK_FIELDS(KVQuestSubTaskMerge, KVQuestSubTaskSimple, MergeFields)
