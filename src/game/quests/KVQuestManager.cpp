/*
 * Holds the parts of the quest manager that work once the objectives are read: looking quests up
 * by dotted path, passing game events on to subtasks, keeping the hold list and running the frame.
 * Events find their subtasks through m_activeSubTasks, which LinkObjectives fills, so before
 * linking they reach none. The hold list and its cursor are shared by the add and remove methods,
 * which change them, and Update, which walks them. The registry, the hold list, the name map and
 * the static quest log state hold bare pointers into m_objectives, so both teardown paths empty
 * them together with it. Errors of a single subtask are caught here and reported, while failed
 * lookups are thrown to the caller.
 */
#include "game/quests/KVQuestManager.h"

#include <typeinfo>

#include "game/brigades/KVBrigade.h"
#include "game/quests/KVQuestObjective.h"
#include "game/quests/KVQuestSubTask.h"
#include "game/quests/KVQuestSubTaskCombat.h"
#include "game/quests/KVQuestSubTaskEconomy.h"
#include "game/quests/KVQuestSubTaskPlaces.h"
#include "game/quests/KVQuestTask.h"
#include "game/world/KVWorldContext.h"
#include "game/world/KVWorldEvents.h"
#include "game/world/KVWorldMessages.h"
#include "rv3/app/RV3App.h"
#include "rv3/core/RV3Base.h"
#include "rv3/core/RV3Exception.h"

namespace {

// The wide text of any error, the engine's own kept whole.
std::wstring QuestErrorText(const std::exception& error) {
    if (const auto* own = dynamic_cast<const RV3Exception*>(&error)) return own->WideMessage();
    return ToWide(error.what());
}

}  // namespace

KVQuestManager::QuestLogState& KVQuestManager::QuestLog() {
    static QuestLogState state;
    return state;
}

KVQuestManager::KVQuestManager(RV3App* app, KVWorldContext* world) : m_app(app), m_world(world) {
    // The state is static and outlives any one manager, so a selection left from an earlier game
    // must not be carried into this one.
    QuestLog() = {};
    m_holdCursor = m_holdList.end();
}

// The objectives go before the records their subtasks point at.
KVQuestManager::~KVQuestManager() {
    // The order is spelled out because the members' own destruction would reverse it:
    // m_subTaskData is declared after m_objectives and would go first, while subtasks still point
    // into it. The three containers of bare pointers are emptied before the objects they point at.
    m_activeSubTasks.clear();
    m_holdList.clear();
    m_objectivesByName.clear();
    m_objectives.Clear();
    m_subTaskData.Clear();
    QuestLog() = {};
}

// Follows the destructor's order, bare pointers first, then the objectives, then the objective and
// subtask records they point into. The manager stays usable afterwards, so the counters and the
// cursor go back to their starting values as well.
void KVQuestManager::Clear() {
    m_criticalCompleteScriptFile.clear();
    m_activeSubTasks.clear();
    m_holdList.clear();
    // Clearing a list invalidates iterators to its elements, so a cursor left on an entry would
    // dangle; end() makes the next Update start from the front.
    m_holdCursor = m_holdList.end();
    m_objectivesByName.clear();
    m_objectives.Clear();
    m_objectiveData.clear();
    m_subTaskData.Clear();
    m_criticalTaskCount = 0;
    m_completedCriticalCount = 0;
    QuestLog() = {};
}

// Without an application there is no console, and the error is dropped silently.
void KVQuestManager::ReportError(const std::wstring& questPath, const std::exception& error) const {
    const std::wstring line = L"Quest '" + questPath + L"': " + QuestErrorText(error);
    if (m_app)
        m_app->PrintConsoleLine(line);
}

// ---- Lookups ---------------------------------------------------------------

void KVQuestManager::FindObjective(const std::wstring& name, KVQuestObjective*& objective) const {
    // Nulled first, so a caller that catches the error finds null and not a stale pointer. The
    // list is searched instead of m_objectivesByName, which is filled only by linking or adding
    // and, for objectives linked under a duplicate name, keeps the last one, where this search
    // returns the first.
    objective = nullptr;
    for (const KVQuestObjective& candidate : m_objectives)
        if (candidate.name == name) {
            objective = const_cast<KVQuestObjective*>(&candidate);
            return;
        }
    RV3_THROW(RV3Exception, L"Couldn't find objective '" + name + L"'.", "KVQuestManager");
}

void KVQuestManager::FindTask(const std::wstring& name, KVQuestObjective*& objective, KVQuestTask*& task) {
    objective = nullptr;
    task = nullptr;
    // Splitting at the last full stop lets an objective's own name contain one: "a.b.c" asks for
    // task "c" of objective "a.b", and "a" or "a." for the objective alone.
    const std::size_t dot = name.rfind(L'.');
    FindObjective(dot == std::wstring::npos ? name : name.substr(0, dot), objective);
    if (dot == std::wstring::npos || dot + 1 == name.size()) return;
    const std::wstring taskName = name.substr(dot + 1);
    for (const auto& candidate : objective->tasks)
        if (candidate->name == taskName) {
            task = candidate.get();
            return;
        }
    // The message is spelled so; scripts and players have seen it.
    RV3_THROW(RV3Exception, L"Coundn't find task '" + name + L"'.", "KVQuestManager");
}

void KVQuestManager::FindSubTask(const std::wstring& path, KVQuestObjective*& objective, KVQuestTask*& task,
                                 KVQuestSubTask*& subtask) {
    objective = nullptr;
    task = nullptr;
    subtask = nullptr;
    // The first and last full stops decide the form. "A" and "A." give the objective, "A.B" has
    // both at index 1 and gives a task, and "A.B.C" has them at 1 and 3, so "A.B" goes to FindTask
    // and "C" is sought among its subtasks.
    const std::size_t first = path.find(L'.');
    if (first == std::wstring::npos || first + 1 == path.size()) {
        FindObjective(path.substr(0, first), objective);
        return;
    }
    const std::size_t last = path.rfind(L'.');
    // "objective.task": the task is what the path names.
    if (last == first) {
        FindTask(path, objective, task);
        return;
    }
    FindTask(path.substr(0, last), objective, task);
    // A path such as "A.B." ends here with the objective and task set and no subtask; "A.." ends
    // here too, as FindTask finds no task in "A.".
    if (!task || last + 1 == path.size()) return;
    const std::wstring subtaskName = path.substr(last + 1);
    for (KVQuestSubTask& candidate : task->subtasks)
        if (candidate.name == subtaskName) {
            subtask = &candidate;
            return;
        }
    RV3_THROW(RV3Exception, L"Couldn't find subtask '" + path + L"'.", "KVQuestManager");
}

// ---- Hold list -------------------------------------------------------------

void KVQuestManager::AddHeldSubTask(KVQuestSubTask& subtask) {
    // An entry already held is taken out first, because its completion date may have changed since
    // it was placed and the list must stay sorted without duplicates.
    for (auto entry = m_holdList.begin(); entry != m_holdList.end(); ++entry)
        if (*entry == &subtask) {
            // Erasing the entry under the cursor would leave it dangling. Moved to end(), it
            // restarts at the front on the next frame; erasing any other entry of a std::list
            // leaves it valid.
            if (m_holdCursor == entry) m_holdCursor = m_holdList.end();
            m_holdList.erase(entry);
            break;
        }
    const float date = subtask.GetCompletionDate();
    // Passes every entry with an equal or earlier date, so ties keep the order they were added in:
    // a new 20 put into 10, 20, 30 lands just before the 30. This relies on the list already being
    // sorted.
    auto place = m_holdList.begin();
    while (place != m_holdList.end() && (*place)->GetCompletionDate() <= date) ++place;
    m_holdList.insert(place, &subtask);
}

void KVQuestManager::RemoveHeldSubTask(KVQuestSubTask& subtask) {
    for (auto entry = m_holdList.begin(); entry != m_holdList.end(); ++entry) {
        // Only a subtask that is found on the list has its record touched; for any other the call
        // does nothing.
        if (*entry != &subtask) continue;
        // A done subtask keeps its completion date; one whose hold is broken off loses it, so a
        // later hold does not start from the old date.
        if (!subtask.IsDone()) {
            if (subtask.data) subtask.data->completiondate = 0.0f;
            if (subtask.task && subtask.task->IsTracked()) MarkChanged();
        }
        if (m_holdCursor == entry) m_holdCursor = m_holdList.end();
        m_holdList.erase(entry);
        return;
    }
}

// ---- Critical tasks --------------------------------------------------------

void KVQuestManager::CheckCriticalComplete() {
    // Counted afresh on each call instead of incremented, so repeated calls cannot count a task
    // twice.
    m_completedCriticalCount = 0;
    for (const KVQuestObjective& objective : m_objectives)
        for (const auto& task : objective.tasks)
            if (task->critical && task->IsComplete()) ++m_completedCriticalCount;
    // The count is kept for its getter even when no script is set. With three critical tasks, a
    // count of two returns here and three goes on to load the file.
    if (m_criticalCompleteScriptFile.empty() || m_completedCriticalCount < m_criticalTaskCount || !m_app) return;
    m_app->GetScriptManager().LoadNamedScriptFile(m_criticalCompleteScriptFile, RV3CommandOrigin::SavedGame);
}

// ---- Events ----------------------------------------------------------------

namespace {

// Hands the event to every registered subtask of exactly the kind; an error of one is reported
// and the rest still hear it.
template <class Kind, class Handler>
void NotifyKind(const KVQuestManager& manager, const KVQuestManager::ActiveSubTasks& active, Handler&& handler) {
    // The key is the exact dynamic type that LinkObjectives took with typeid, which is what makes
    // the static_cast below valid. It also means that a class derived from Kind is not reached: it
    // needs a notification of its own. Handlers must leave the registry's entries in place, as the
    // loop holds iterators into it.
    const auto [first, last] = active.equal_range(std::type_index(typeid(Kind)));
    for (auto entry = first; entry != last; ++entry) {
        auto& subtask = static_cast<Kind&>(*entry->second);
        try {
            handler(subtask);
        } catch (const std::exception& error) {
            manager.ReportError(subtask.GetFullName(), error);
        }
    }
}

}  // namespace

void KVQuestManager::EvaluateActiveSubTasks() {
    // Kinds come in std::type_index order, which the language leaves to the implementation, so no
    // subtask may count on another kind being evaluated before it.
    for (const auto& [kind, subtask] : m_activeSubTasks) {
        const KVQuestTask* task = subtask->task;
        // The null checks come before the calls they guard, so a subtask without a task, or a task
        // without an objective, is passed over.
        if (!task || !task->IsDiscovered() || !task->objective || !task->objective->IsDiscovered() ||
            subtask->IsDone())
            continue;
        try {
            subtask->Evaluate();
        } catch (const std::exception& error) {
            ReportError(subtask->GetFullName(), error);
        }
    }
}

void KVQuestManager::NotifyKillSubTasks(KVBrigade& brigade) {
    // One lookup of each faction name for every kill subtask that weighs the brigade.
    KVQuestFactionLookup factions;
    NotifyKind<KVQuestSubTaskKill>(*this, m_activeSubTasks,
                                   [&](KVQuestSubTaskKill& s) { s.ConsiderBrigade(brigade, factions); });
}

void KVQuestManager::NotifyEngageSubTasks(KVBrigade& brigade) {
    NotifyKind<KVQuestSubTaskEngage>(*this, m_activeSubTasks,
                                     [&](KVQuestSubTaskEngage& s) { s.ConsiderObject(brigade); });
}

void KVQuestManager::NotifySettleSubTasks() {
    NotifyKind<KVQuestSubTaskSettle>(*this, m_activeSubTasks, [](KVQuestSubTaskSettle& s) { s.OnSettled(); });
}

void KVQuestManager::NotifyCaptureAllCitiesSubTasks() {
    NotifyKind<KVQuestSubTaskCaptureAllCities>(*this, m_activeSubTasks,
                                               [](KVQuestSubTaskCaptureAllCities& s) { s.Evaluate(); });
}

void KVQuestManager::NotifyDiscoverSubTasks(const std::string& regionName) {
    if (regionName.empty()) return;
    NotifyKind<KVQuestSubTaskDiscover>(*this, m_activeSubTasks,
                                       [&](KVQuestSubTaskDiscover& s) { s.OnRegionDiscovered(regionName); });
}

void KVQuestManager::NotifyMergeSubTasks(const std::string& absorbed, const std::string& absorbing) {
    NotifyKind<KVQuestSubTaskMerge>(*this, m_activeSubTasks,
                                    [&](KVQuestSubTaskMerge& s) { s.OnMerged(absorbed, absorbing); });
}

void KVQuestManager::NotifyCreateUnitSubTasks(const std::string& containerTag, const std::string& typeName) {
    NotifyKind<KVQuestSubTaskCreateUnit>(*this, m_activeSubTasks,
                                         [&](KVQuestSubTaskCreateUnit& s) { s.OnUnitCreated(containerTag, typeName); });
}

void KVQuestManager::NotifyCaptureSlavesSubTasks(KVBrigade& brigade) {
    NotifyKind<KVQuestSubTaskCaptureSlaves>(*this, m_activeSubTasks,
                                            [&](KVQuestSubTaskCaptureSlaves& s) { s.OnSlavesCaptured(brigade); });
}

void KVQuestManager::NotifyExtinguishSubTasks(KVCmdObject& object) {
    NotifyKind<KVQuestSubTaskExtinguish>(*this, m_activeSubTasks,
                                         [&](KVQuestSubTaskExtinguish& s) { s.OnFireOut(object); });
}

void KVQuestManager::NotifyCavalryChargeSubTasks(const KVWorldObject& target) {
    NotifyKind<KVQuestSubTaskCavalryCharge>(*this, m_activeSubTasks,
                                            [&](KVQuestSubTaskCavalryCharge& s) { s.CountObject(target); });
}

void KVQuestManager::NotifyFlankingPenaltySubTasks(KVBrigade& brigade) {
    NotifyKind<KVQuestSubTaskFlankingPenalty>(*this, m_activeSubTasks,
                                              [&](KVQuestSubTaskFlankingPenalty& s) { s.CountObject(brigade); });
}

void KVQuestManager::NotifyChangeHomeSubTasks(KVCmdObject& home, KVBrigade& brigade) {
    NotifyKind<KVQuestSubTaskChangeHome>(*this, m_activeSubTasks, [&](KVQuestSubTaskChangeHome& s) {
        // Subtasks of this kind get the two script tags, not the objects.
        s.OnHomeChanged(home.GetScriptTag(), brigade.GetScriptTag());
    });
}

void KVQuestManager::NotifyCreateRelationSubTasks(KVEntityFaction::FactionRelation& relation) {
    NotifyKind<KVQuestSubTaskCreateRelation>(*this, m_activeSubTasks,
                                             [&](KVQuestSubTaskCreateRelation& s) { s.OnRelationChanged(relation); });
}

void KVQuestManager::NotifyCompleteSubTasks(KVQuestTask& task) {
    NotifyKind<KVQuestSubTaskComplete>(*this, m_activeSubTasks,
                                       [&](KVQuestSubTaskComplete& s) { s.OnTaskCompleted(task); });
}

// ---- The frame -------------------------------------------------------------

void KVQuestManager::Update(float frameMs) {
    // Without a world or a game scene the whole frame is skipped: holds are not examined, the
    // cursor stays put and m_changed is kept for a later frame.
    KVWorldEvents* events = m_world ? m_world->Messages().GetWorldEvents() : nullptr;
    if (!events || !events->HasGameScene()) return;
    // One held subtask a frame; the cursor moves on before the subtask runs, as completing or
    // giving up takes it off the list.
    if (m_holdCursor == m_holdList.end()) m_holdCursor = m_holdList.begin();
    // Still at end() only when the list is empty. Otherwise entries are taken in turn, so with
    // three held subtasks and no changes to the list each is examined every third frame.
    if (m_holdCursor != m_holdList.end()) {
        KVQuestSubTask& held = **m_holdCursor;
        ++m_holdCursor;
        try {
            if (held.IsAccomplished())
                held.Complete();
            else
                held.CancelHold();
        } catch (const std::exception& error) {
            ReportError(held.GetFullName(), error);
        }
    }
    // Done after the hold step, so a change that step marks, as RemoveHeldSubTask does for a
    // tracked task, reaches the tracker in the same frame.
    if (m_changed) RebuildTracker();
    UpdateTrackerFrame(frameMs);
}
