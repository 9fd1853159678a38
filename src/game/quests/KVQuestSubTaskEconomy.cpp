/*
 * Runs the quest subtasks about building, unit creation, settling, trade routes, cargo, fires,
 * garrisons, containers and brigade homes. Kinds that watch one object find it by tag in Start,
 * register themselves with it and keep a reference; their destructors take the registration back.
 * Progress then arrives either through Evaluate, which reads the present state of the world, or
 * through an On... method that handles a single event. Both update the attached record, try to
 * complete the subtask and, where there was progress, activate the task. The field lists at the
 * end give the XML form of the kinds.
 */
#include "game/quests/KVQuestSubTaskEconomy.h"

#include <algorithm>
#include <cmath>

#include "game/brigades/KVBrigade.h"
#include "game/cities/KVCity.h"
#include "game/cities/KVEntityBuilding.h"
#include "game/cities/KVEntityMine.h"
#include "game/factions/KVEntityFaction.h"
#include "game/quests/KVQuestManager.h"
#include "game/quests/KVQuestSubTaskData.h"
#include "game/quests/KVQuestSubTaskFields.h"
#include "game/quests/KVQuestSubTaskLookups.h"
#include "game/quests/KVQuestTask.h"
#include "game/routes/KVTradeRoute.h"
#include "game/world/KVObjectWatcher.h"
#include "game/world/KVWorldContext.h"
#include "game/world/KVWorldObjectTypeNames.h"
#include "game/world/KVWorldObjects.h"
#include "rv3/core/RV3Base.h"
#include "rv3/core/RV3Exception.h"
#include "rv3/core/RV3StringUtils.h"
#include "rv3/types/RV3BoundSerializer.h"
#include "rv3/types/RV3BoundSerializerEnum.h"
#include "rv3/types/RV3SznContainer.h"
#include "rv3/xml/RV3XMLTree.h"

using kvquests::RaiseNamed;

namespace {

// The share of a brigade's supply capacity a getcargo step without an amount asks for.
constexpr float kBrigadeCargoShare = 0.95f;

// The object of that tag, or the error the kind raises for a tag that finds none.
KVCmdObject::Ref FindOrRaise(KVWorldContext& world, const std::string& tag, const std::string& missing) {
    // Raises with the kind's own message followed by the tag, so the message has to end ready for
    // it.
    KVCmdObject::Ref found = world.Objects().FindCmdObjectByName(tag);
    if (!found.IsValid()) RV3_THROW(RV3Exception, missing + tag, "KVQuestSubTask");
    return found;
}

// The same search as FindOrRaise, but the error is a shared game text that names the tag.
KVCmdObject::Ref FindTaggedOrRaise(KVWorldContext& world, const std::string& tag) {
    KVCmdObject::Ref found = world.Objects().FindCmdObjectByName(tag);
    if (!found.IsValid()) RaiseNamed(kvquests::kObjectNotFoundText, tag);
    return found;
}

}  // namespace

// Build.

KVQuestSubTaskBuild::~KVQuestSubTaskBuild() {
    // A target that is gone took its registration with it. Otherwise the slot is cleared only if
    // it still holds this subtask, so another one's registration survives.
    if (!m_target.IsValid()) return;
    if (auto* city = dynamic_cast<KVCity*>(m_target.Get())) {
        if (city->WallQuestTask() == this) city->WallQuestTask() = nullptr;
    } else if (auto* building = dynamic_cast<KVEntityBuilding*>(m_target.Get())) {
        if (building->GetBuildQuestSubTask() == this) building->SetBuildQuestSubTask(nullptr);
    }
}

void KVQuestSubTaskBuild::Start() {
    KVQuestSubTaskSimple::Start();
    KVWorldObjects& objects = World().Objects();
    // Cities are tried before buildings, so a city wins when both answer to the tag.
    if (KVCity* city = objects.FindCityByName(scripttag)) {
        // A city has a single slot for a watcher. A second subtask on it raises before the slot is
        // written, while a repeated Start of the same subtask passes.
        if (city->WallQuestTask() && city->WallQuestTask() != this) RaiseNamed(kvquests::kWatchedTwiceText, scripttag);
        city->WallQuestTask() = this;
        m_target = objects.FindCmdObject(city->GetID());
        return;
    }
    const KVCmdObject::Ref found = objects.FindBuildingByTag(scripttag);
    auto* building = found.IsValid() ? dynamic_cast<KVEntityBuilding*>(found.Get()) : nullptr;
    // building is used unchecked from here on, which relies on RaiseNamed throwing.
    if (!building) RaiseNamed(kvquests::kNoBuildTargetText, scripttag);
    if (building->GetBuildQuestSubTask() && building->GetBuildQuestSubTask() != this)
        RaiseNamed(kvquests::kWatchedTwiceText, scripttag);
    // Registered only after both checks, and m_target is set with it, so the destructor finds what
    // it has to undo.
    building->SetBuildQuestSubTask(this);
    m_target = found;
}

void KVQuestSubTaskBuild::Evaluate() {
    if (!IsChecking()) return;
    // A target that is gone leaves the flag as it was; a running hold goes on.
    if (!m_target.IsValid()) {
        Complete();
        return;
    }
    float value = 0.0f;
    if (const auto* city = dynamic_cast<const KVCity*>(m_target.Get()))
        value = city->GetWalls();
    else if (const auto* building = dynamic_cast<const KVEntityBuilding*>(m_target.Get()))
        value = building->GetConstructionStage();
    else
        RaiseNamed(kvquests::kNoBuildTargetText, scripttag);
    // While the target is not the player's, nothing changes: the flag stays and no completion is
    // tried.
    if (!kvquests::IsPlayerOwned(World(), *m_target)) return;
    // The stage itself counts in both directions. With stage 0.5, a value of 0.5 is reached
    // whether building or destroying, 0.6 only when building and 0.4 only when destroying.
    const bool reached = destroy ? value <= stage : value >= stage;
    // The flag is never cleared: once reached, later changes only complete again.
    if (reached != Flag()->accomplished) Conclude(true);
}

// Create unit.

void KVQuestSubTaskCreateUnit::OnUnitCreated(const std::string& creatorTag, const std::string& typeKey) {
    if (!IsChecking()) return;
    // An empty filter accepts anything; a filled one must match exactly, letter case included.
    if (!scripttag.empty() && scripttag != creatorTag) return;
    if (!type.empty() && type != typeKey) return;
    // Held at the total: with 3 of 3 counted, another unit gives min(4, 3) and the count stays 3.
    Counts()->numcompleted = std::min(Counts()->numcompleted + 1, numtotal);
    Complete();
    ActivateTask();
}

// Settle.

void KVQuestSubTaskSettle::Evaluate() {
    // Adds nothing to the count, which only OnSettled raises.
    if (IsLive()) Complete();
}

void KVQuestSubTaskSettle::OnSettled() {
    if (!IsChecking()) return;
    ++Counts()->numcompleted;
    Complete();
    ActivateTask();
}

// Create trade route.

KVQuestSubTaskCreateTradeRoute::~KVQuestSubTaskCreateTradeRoute() {
    // Either end may be missing: the start if Start never got that far, the end because its tag is
    // optional.
    if (m_start.IsValid()) kvquests::Withdraw(m_start->TradeRouteWatchers(), this);
    if (m_end.IsValid()) kvquests::Withdraw(m_end->TradeRouteWatchers(), this);
}

void KVQuestSubTaskCreateTradeRoute::Start() {
    KVQuestSubTaskIncremental::Start();
    KVWorldContext& world = World();
    // Stored and registered before the end is looked up. If that search raises, the destructor
    // still withdraws from the start.
    m_start = FindOrRaise(world, starttag, "Start object not found for create trade route subtask: ");
    m_start->TradeRouteWatchers().push_back(this);
    if (!endtag.empty()) {
        m_end = FindOrRaise(world, endtag, "End object not found for create trade route subtask: ");
        m_end->TradeRouteWatchers().push_back(this);
    }
}

void KVQuestSubTaskCreateTradeRoute::Evaluate() {
    if (!IsChecking()) return;
    auto* record = static_cast<KVQuestSubTaskIncrementalData*>(data);
    // Kept to tell a rise from a fall once the routes are read again.
    const float before = record->progress;
    float progress = 0.0f;
    // A start object that is gone has no routes: the progress is 0.
    const bool fromCity = m_start.IsValid() && m_start->IsKindOf(KVWorldObject::kTypeCity);
    for (KVTradeRoute* route : StartRoutes()) {
        if (!Matches(*route)) continue;
        // A route under construction is worth its built fraction, an active one 1, and a disrupted
        // one its recovery fraction unless blocked routes are allowed. An upgradelevel of 0
        // accepts any level. Otherwise a route from a city needs at least that level and a route
        // from anything else exactly that level: with 2 asked for, level 3 will do from a city but
        // not from a fort.
        const uint32_t level = route->GetUpgradeLevel();
        if (upgradelevel != 0 && (fromCity ? level < upgradelevel : level != upgradelevel))
            progress = 0.0f;
        else if (route->GetState() != KVTradeRoute::RouteState::Active)
            progress = std::max(progress, route->GetBuild());
        else if (allowblocked || !route->IsDisrupted())
            progress = 1.0f;
        else
            progress = std::max(progress, route->GetRecoveryFraction());
    }
    record->progress = progress;
    Complete();
    // The record takes a lower value too, but only a rise activates the task.
    if (record->progress > before) ActivateTask();
}

std::vector<KVTradeRoute*> KVQuestSubTaskCreateTradeRoute::StartRoutes() const {
    std::vector<KVTradeRoute*> routes;
    if (!m_start.IsValid()) return routes;
    KVCmdObject& start = *m_start;
    if (start.IsKindOf(KVWorldObject::kTypeCity) || start.IsKindOf(KVWorldObject::kTypeFort)) {
        // ListRoutes fills a buffer the caller provides, so the list is first sized for the most
        // routes possible; a negative maximum counts as 0.
        routes.resize(static_cast<size_t>(std::max(start.GetMaxRoutes(), 0)));
        const int32_t count = routes.empty() ? 0 : start.ListRoutes(routes.data(), static_cast<int32_t>(routes.size()));
        // Cuts the buffer to what was filled: room for 4 routes and a count of 2 leaves 2. The
        // clamp keeps a count outside the buffer from growing the list or turning into a huge
        // size.
        routes.resize(static_cast<size_t>(std::clamp(count, 0, static_cast<int32_t>(routes.size()))));
    } else if (const auto* building = dynamic_cast<const KVEntityBuilding*>(&start)) {
        // A building has at most one route, where a city or fort lists several.
        if (building->GetTradeRoute().IsValid()) routes.push_back(building->GetTradeRoute().Get());
    }
    // Evaluate dereferences every entry, so null ones must not get through.
    routes.erase(std::remove(routes.begin(), routes.end(), nullptr), routes.end());
    return routes;
}

bool KVQuestSubTaskCreateTradeRoute::Matches(KVTradeRoute& route) const {
    const KVCmdObject::Ref& first = route.GetStartObject();
    const KVCmdObject::Ref& second = route.GetEndObject();
    // A route whose ends are gone, or that does not reach the start object, leads nowhere.
    if (!first.IsValid() || !second.IsValid()) return false;
    // Reads m_start unchecked. That holds because StartRoutes returns nothing for a start object
    // that is gone, so Evaluate does not get here.
    const uint32_t startId = m_start->GetID();
    if (first->GetID() != startId && second->GetID() != startId) return false;
    // Routes are taken in both directions: the start object may be either end, and the conditions
    // apply to the opposite one.
    const KVCmdObject* other = route.GetOtherEnd(startId);
    if (!other) return false;
    // A given end tag decides alone; endobjtype matters only without one.
    if (!endtag.empty()) return other->GetScriptTag() == endtag;
    return other->IsKindOf(static_cast<int>(endobjtype));
}

// Get cargo.

KVQuestSubTaskGetCargo::~KVQuestSubTaskGetCargo() {
    if (m_target.IsValid() && m_target->CargoWatcher() == this) m_target->CargoWatcher() = nullptr;
}

void KVQuestSubTaskGetCargo::Start() {
    KVQuestSubTaskCounted::Start();
    // Kept in a local until the slot is known to be free, so a refused subtask holds no target.
    const KVCmdObject::Ref target = FindOrRaise(World(), scripttag, "Object not found for getcargo subtask: ");
    if (target->CargoWatcher() && target->CargoWatcher() != this)
        RV3_THROW(RV3Exception, "Object for getcargo subtask already has callback defined: " + scripttag,
                  "KVQuestSubTask");
    m_target = target;
    m_target->CargoWatcher() = this;
    // An amount of zero or less means "nearly full", which only a brigade can answer through its
    // supply capacity. A capacity of 50 gives 47.5, and the floor below makes the total 47.
    if (cargoamount <= 0.0f) {
        if (!m_target->IsKindOf(KVWorldObject::kTypeBrigade))
            RV3_THROW(RV3Exception,
                      std::string("Cargo amount for getcargo must be greater than zero unless targetting a brigade."),
                      "KVQuestSubTask");
        // The derived amount replaces the field, so a later Start or a write uses it as if it had
        // been given.
        cargoamount = m_target->GetSupplyCapacity() * kBrigadeCargoShare;
    }
    numtotal = static_cast<uint32_t>(std::floor(cargoamount));
}

void KVQuestSubTaskGetCargo::Evaluate() {
    if (!IsChecking() || !m_target.IsValid()) return;
    // Only whole units count, in line with the floored total, and a negative amount becomes 0.
    const float stored = std::max(0.0f, std::floor(m_target->GetCargo(cargoType)));
    // The bound is the largest float below 2 to the 32nd. Converting a greater float to uint32_t
    // would be undefined behavior.
    const uint32_t amount = static_cast<uint32_t>(std::min(stored, 4294967040.0f));
    const bool changed = amount != Counts()->numcompleted;
    if (changed) {
        // Follows the cargo down as well as up, so goods taken away lower the count.
        Counts()->numcompleted = amount;
        Manager().MarkChanged();
    }
    if (IsAccomplished()) {
        // Shows no more than was asked for: with 60 stored and a total of 47, the record ends at
        // 47.
        Counts()->numcompleted = numtotal;
        Complete();
    }
    // Any change of the amount activates the task, a fall included.
    if (changed) ActivateTask();
}

// Extinguish.

void KVQuestSubTaskExtinguish::OnFireOut(KVCmdObject& farm) {
    // Farms are told apart by tag alone, and nothing happens before a record is linked.
    if (!data || farm.GetScriptTag() != farmtag) return;
    // A farm with supplies left when the fire ends always counts; one with none left counts only
    // with completeifdestroyed.
    if (farm.GetCargo(KVCmdObject::kCargoSupplies) > 0.0f || completeifdestroyed) Conclude(true);
}

// Garrison.

KVQuestSubTaskGarrison::~KVQuestSubTaskGarrison() {
    // The object keeps a list of garrison watchers, so several subtasks may share it and only this
    // one is taken out.
    if (m_target.IsValid()) kvquests::Withdraw(m_target->GarrisonWatchers(), this);
}

void KVQuestSubTaskGarrison::Start() {
    KVQuestSubTaskCounted::Start();
    m_target = FindTaggedOrRaise(World(), scripttag);
    m_target->GarrisonWatchers().push_back(this);
}

void KVQuestSubTaskGarrison::Evaluate() {
    if (!IsChecking()) return;
    // Starts from 0 on each call, so losing the target or its ownership takes the count back to 0.
    uint32_t count = 0;
    // A target that is gone holds no garrison.
    if (m_target.IsValid() && kvquests::IsPlayerOwned(World(), *m_target)) {
        uint32_t garrison = 0;
        // Mines are asked first, as they count miners. Cities and forts are both read as
        // KVHabitation, so a kind added to that condition must derive from it or the cast is
        // invalid.
        if (const auto* mine = dynamic_cast<const KVEntityMine*>(m_target.Get()))
            garrison = mine->GetMiners();
        else if (m_target->IsKindOf(KVWorldObject::kTypeCity) || m_target->IsKindOf(KVWorldObject::kTypeFort))
            garrison = static_cast<const KVHabitation&>(*m_target).GetGarrison();
        else
            RV3_THROW(RV3Exception, "Garrison subtask target does not support garrisons. " + std::to_string(m_target->GetID()),
                      "KVQuestSubTask");
        // Capped at the total: 12 in the garrison with 10 asked for gives 10.
        count = std::min(numtotal, garrison);
    }
    Counts()->numcompleted = count;
    Complete();
    // Asks for a count above 0, not for a rise, so an unchanged garrison activates the task again.
    if (count != 0) ActivateTask();
}

// Container.

KVQuestSubTaskContainer::~KVQuestSubTaskContainer() {
    if (m_container.IsValid()) kvquests::Withdraw(m_container->ContainerWatchers(), this);
}

void KVQuestSubTaskContainer::Start() {
    KVQuestSubTaskCounted::Start();
    KVWorldContext& world = World();
    m_container = FindTaggedOrRaise(world, containertag);
    m_container->ContainerWatchers().push_back(this);
    // The faction name is resolved once here, and an index of -1 stands for any faction.
    m_nativeFaction = nativefaction.empty() ? -1 : kvquests::FactionNamed(world, nativefaction).GetIndex();
}

void KVQuestSubTaskContainer::Evaluate() {
    // Without atonce the count is a running sum kept by OnBrigadeEntered, and a recount here would
    // overwrite it.
    if (!IsChecking() || !atonce) return;
    const uint32_t before = Counts()->numcompleted;
    // A container that is gone holds nothing.
    const bool held = m_container.IsValid() && kvquests::IsPlayerOwned(World(), *m_container);
    // Counted afresh, so brigades that left drop out. The container itself is tested along with
    // its contents.
    Counts()->numcompleted = held ? MatchCount(*m_container) : 0;
    Complete();
    if (Counts()->numcompleted > before) ActivateTask();
}

void KVQuestSubTaskContainer::OnBrigadeEntered(KVCmdObject& brigade) {
    if (!data) return;
    // With atonce the arrival is only a signal to recount; the brigade passed in is not looked at.
    if (atonce) {
        Evaluate();
        return;
    }
    const uint32_t before = Counts()->numcompleted;
    // Adds the arriving brigade and, with checkcontents, what it carries. Nothing is subtracted on
    // leaving, so a brigade that enters twice is counted twice.
    Counts()->numcompleted += MatchCount(brigade);
    Complete();
    if (Counts()->numcompleted > before) ActivateTask();
}

uint32_t KVQuestSubTaskContainer::MatchCount(const KVCmdObject& object) const { return MatchCount(object, 0); }

uint32_t KVQuestSubTaskContainer::MatchCount(const KVCmdObject& object, int depth) const {
    // Contents nest a few deep; the bound keeps a looped chain from recursing for ever.
    if (depth > KVCmdObject::kMaxContainerDepth) return 0;
    uint32_t count = 0;
    const bool brigade = object.IsKindOf(KVWorldObject::kTypeBrigade);
    // Tags take precedence over the type, and the type over combatonly, though ReadXML admits only
    // one of the three. The tag clause asks neither for a brigade nor for the native faction.
    if (!brigadetag.empty()) {
        count = std::find(brigadetag.begin(), brigadetag.end(), object.GetScriptTag()) != brigadetag.end() ? 1 : 0;
    } else if (!brigadetype.empty()) {
        const auto* troops = brigade ? dynamic_cast<const KVBrigade*>(&object) : nullptr;
        count = troops && troops->GetTypeKey() == brigadetype && IsNative(object) ? 1 : 0;
    } else if (combatonly) {
        const auto* troops = brigade ? dynamic_cast<const KVBrigade*>(&object) : nullptr;
        count = troops && troops->IsCombatant() && IsNative(object) ? 1 : 0;
    } else {
        // With no clause set nothing can match, so the contents are not searched either.
        return 0;
    }
    // Contents are searched whether or not the object itself matched: a matching brigade that
    // carries two matching ones gives 3.
    if (checkcontents)
        for (const KVCmdObject::Ref& content : object.GetContents())
            if (content.IsValid()) count += MatchCount(*content, depth + 1);
    return count;
}

bool KVQuestSubTaskContainer::IsNative(const KVCmdObject& brigade) const {
    // Compares the brigade's own faction, not the one controlling it, so capture makes no
    // difference.
    return m_nativeFaction == -1 || m_nativeFaction == brigade.GetOwnFactionIndex();
}

// Change home.

void KVQuestSubTaskChangeHome::Evaluate() {
    if (!IsChecking()) return;
    // Looks at the present state, which catches a brigade that already had the wanted home before
    // any event came.
    const KVBrigade* brigade = World().Objects().FindBrigadeByTag(brigadetag);
    if (brigade && brigade->GetHome().IsValid() && brigade->GetHome()->GetScriptTag() == hometag) Conclude(true);
}

// Works from the tags of the event alone, without searching the world for the brigade.
void KVQuestSubTaskChangeHome::OnHomeChanged(const std::string& homeTag, const std::string& brigadeTag) {
    if (!IsChecking()) return;
    if (homeTag == hometag && brigadeTag == brigadetag) Conclude(true);
}

// Field lists.

namespace {

// The lists below name a kind's fields in element order and serve both writing and reading. A
// second argument to MakeBoundSerializer gives the default of an optional field.
struct BuildFields {
    template <class Visit>
    void operator()(KVQuestSubTaskBuild& s, Visit&& visit) const {
        visit(L"scripttag", MakeBoundSerializer(&s.scripttag));
        visit(L"stage", MakeBoundSerializer(&s.stage));
        visit(L"destroy", MakeBoundSerializer(&s.destroy, false));
    }
};

struct CreateUnitFields {
    template <class Visit>
    void operator()(KVQuestSubTaskCreateUnit& s, Visit&& visit) const {
        visit(L"scripttag", MakeBoundSerializer(&s.scripttag));
        visit(L"type", MakeBoundSerializer(&s.type));
    }
};

struct CreateTradeRouteFields {
    template <class Visit>
    void operator()(KVQuestSubTaskCreateTradeRoute& s, Visit&& visit) const {
        visit(L"starttag", MakeBoundSerializer(&s.starttag));
        visit(L"endtag", MakeBoundSerializer(&s.endtag, std::string()));
        // Has an effect only while "endtag" is empty, as Matches prefers the tag.
        visit(L"endobjtype", MakeBoundSerializer(&s.endobjtype, KVWorldObject::WorldObjectType::WorldObj));
        visit(L"allowblocked", MakeBoundSerializer(&s.allowblocked, false));
        visit(L"upgradelevel", MakeBoundSerializer(&s.upgradelevel, 0u));
    }
};

struct GetCargoFields {
    template <class Visit>
    void operator()(KVQuestSubTaskGetCargo& s, Visit&& visit) const {
        visit(L"scripttag", MakeBoundSerializer(&s.scripttag));
        visit(L"cargoamount", MakeBoundSerializer(&s.cargoamount));
    }
};

struct ExtinguishFields {
    template <class Visit>
    void operator()(KVQuestSubTaskExtinguish& s, Visit&& visit) const {
        // Defaults to true, so an element that leaves it out also accepts a farm without supplies.
        visit(L"completeifdestroyed", MakeBoundSerializer(&s.completeifdestroyed, true));
        visit(L"farmtag", MakeBoundSerializer(&s.farmtag));
    }
};

struct GarrisonFields {
    template <class Visit>
    void operator()(KVQuestSubTaskGarrison& s, Visit&& visit) const {
        visit(L"scripttag", MakeBoundSerializer(&s.scripttag));
    }
};

struct ContainerFields {
    template <class Visit>
    void operator()(KVQuestSubTaskContainer& s, Visit&& visit) const {
        visit(L"containertag", MakeBoundSerializer(&s.containertag));
        visit(L"minbrigades", MakeBoundSerializer(&s.minbrigades, 0u));
        visit(L"combatonly", MakeBoundSerializer(&s.combatonly, false));
        visit(L"brigadetype", MakeBoundSerializer(&s.brigadetype, std::string()));
        visit(L"nativefaction", MakeBoundSerializer(&s.nativefaction, std::string()));
        visit(L"atonce", MakeBoundSerializer(&s.atonce, true));
        visit(L"checkcontents", MakeBoundSerializer(&s.checkcontents, true));
        // Declared before the visit that uses it, since the bound field points at this wrapper and
        // the wrapper at the list.
        RV3SznContainer tags(&s.brigadetag);
        visit(L"brigadetag", MakeBoundSerializer(&tags));
    }
};

struct ChangeHomeFields {
    template <class Visit>
    void operator()(KVQuestSubTaskChangeHome& s, Visit&& visit) const {
        visit(L"hometag", MakeBoundSerializer(&s.hometag));
        visit(L"brigadetag", MakeBoundSerializer(&s.brigadetag));
    }
};

}  // namespace

// Each line ties a subtask to its parent kind and its own field list. Cargo and container subtasks
// are written out below instead, because their reading does more than fill fields.
KV_DEFINE_QUEST_SUBTASK_FIELDS(KVQuestSubTaskBuild, KVQuestSubTaskSimple, BuildFields)
KV_DEFINE_QUEST_SUBTASK_FIELDS(KVQuestSubTaskCreateUnit, KVQuestSubTaskCounted, CreateUnitFields)
KV_DEFINE_QUEST_SUBTASK_FIELDS(KVQuestSubTaskSettle, KVQuestSubTaskCounted, kvquests::NoFields)
KV_DEFINE_QUEST_SUBTASK_FIELDS(KVQuestSubTaskCreateTradeRoute, KVQuestSubTaskIncremental, CreateTradeRouteFields)
KV_DEFINE_QUEST_SUBTASK_FIELDS(KVQuestSubTaskExtinguish, KVQuestSubTaskSimple, ExtinguishFields)
KV_DEFINE_QUEST_SUBTASK_FIELDS(KVQuestSubTaskGarrison, KVQuestSubTaskCounted, GarrisonFields)
KV_DEFINE_QUEST_SUBTASK_FIELDS(KVQuestSubTaskChangeHome, KVQuestSubTaskSimple, ChangeHomeFields)

// Reading sets the cargo type: the field list counts supplies.
template class RV3BoundSerializerBase<KVQuestSubTaskGetCargo>;
void RV3BoundSerializer<KVQuestSubTaskGetCargo>::WriteXML(RV3XMLTree& tree) {
    kvquests::WriteFields<KVQuestSubTaskCounted>(*m_value, tree, GetCargoFields());
}
void RV3BoundSerializer<KVQuestSubTaskGetCargo>::ReadXML(const RV3XMLTree& tree) {
    kvquests::ReadFields<KVQuestSubTaskCounted>(*m_value, tree, GetCargoFields());
    // The type has no field in the element, so it must be set on each read before Evaluate asks
    // for the cargo.
    m_value->cargoType = KVCmdObject::kCargoSupplies;
}

// Reading checks the clauses and derives the total from the tags and "minbrigades".
template class RV3BoundSerializerBase<KVQuestSubTaskContainer>;
void RV3BoundSerializer<KVQuestSubTaskContainer>::WriteXML(RV3XMLTree& tree) {
    kvquests::WriteFields<KVQuestSubTaskCounted>(*m_value, tree, ContainerFields());
}
void RV3BoundSerializer<KVQuestSubTaskContainer>::ReadXML(const RV3XMLTree& tree) {
    KVQuestSubTaskContainer& subtask = *m_value;
    kvquests::ReadFields<KVQuestSubTaskCounted>(subtask, tree, ContainerFields());
    // Counts the clauses in use, and exactly one must be: "brigadetype" with "combatonly" gives 2
    // and raises, as does an element with none.
    const int clauses = (subtask.brigadetag.empty() ? 0 : 1) + (subtask.brigadetype.empty() ? 0 : 1) +
                        (subtask.combatonly ? 1 : 0);
    if (clauses != 1)
        RV3_THROW(RV3ScriptException,
                  std::string("Container quest has incorrect number of clauses. Subtask can only use one of the "
                              "following clauses: brigadetype, combatonly or brigadetag"),
                  "KVQuestSubTask");
    // Replaces any total read with the counted part. Three tags with "minbrigades" 2 give 3, while
    // a type clause relies on "minbrigades" alone and raises below if that is 0.
    subtask.numtotal = std::max(static_cast<uint32_t>(subtask.brigadetag.size()), subtask.minbrigades);
    if (subtask.numtotal == 0)
        RV3_THROW(RV3ScriptException, std::string("Container sub task requires at least 1 brigade."), "KVQuestSubTask");
}
