// An objective while the game runs: its start, start-up scripts and completion.

#include <algorithm>
#include <limits>
#include <string>

#include "game/factions/KVEntityFaction.h"
#include "game/quests/KVQuestManager.h"
#include "game/quests/KVQuestObjective.h"
#include "game/quests/KVQuestObjectiveData.h"
#include "game/quests/KVQuestRewardSupport.h"
#include "game/quests/KVQuestSubTask.h"
#include "game/quests/KVQuestTask.h"
#include "game/world/KVWorldContext.h"
#include "game/world/KVWorldEvents.h"
#include "game/world/KVWorldMessages.h"
#include "rv3/app/RV3App.h"
#include "rv3/script/RV3ScriptManager.h"

// OnLoad counts as discovered too; an objective without a record does not.
bool KVQuestObjective::IsDiscovered() const { return data && data->discovered != KVQuestObjectiveData::Undiscovered; }

RV3App* KVQuestObjective::App() const { return app ? app : manager ? manager->GetApp() : nullptr; }

KVWorldContext* KVQuestObjective::GetWorld() const { return manager ? manager->GetWorld() : nullptr; }

// The suffix keeps an objective's two scripts apart: one named "Ford" gets "Ford@init" and
// "Ford@complete".
void KVQuestObjective::CreateScript(const std::wstring& text, const std::wstring& suffix) const {
    RV3App* app = App();
    if (text.empty() || !app) return;
    app->GetScriptManager().CreateScript(text, name + suffix);
}

void KVQuestObjective::Start() {
    if (!data || data->discovered != KVQuestObjectiveData::Undiscovered) return;
    // Marked before the scripts run, so that a call back into Start from them or from a subtask's
    // check stops at the guard above.
    data->discovered = KVQuestObjectiveData::Discovered;
    RunInitScripts();
    // Goes through the map, so the order is that of the task names, not of the definition.
    for (const auto& [taskName, task] : tasksByName)
        for (KVQuestSubTask& subtask : task->subtasks) subtask.Evaluate();
}

void KVQuestObjective::RunInitScripts() {
    KVWorldContext* world = GetWorld();
    if (KVWorldEvents* events = world ? world->Messages().GetWorldEvents() : nullptr) events->ShowQuest(this, nullptr, false);
    CreateScript(scriptInit, L"@init");
    for (const auto& [taskName, task] : tasksByName) task->RunInitScript();
    initialised = true;
}

// Also refreshes the record's share, so it is more than a query: 3 of 4 complete tasks store 0.75.
// The casts to float prevent an integer division, which would give 0.
bool KVQuestObjective::IsComplete() {
    const uint32_t complete = CountCompletedTasks();
    // An objective without tasks counts as complete; its share is whole.
    if (data) data->completedFraction = tasks.empty() ? 1.0f : static_cast<float>(complete) / static_cast<float>(tasks.size());
    return complete == tasks.size();
}

// Keeps no note of having run: each call while all tasks are complete runs the script, pays and
// posts again, so call it only when a task has just completed.
void KVQuestObjective::CheckComplete() {
    if (!IsComplete()) return;
    CreateScript(scriptCompleted, L"@complete");
    // The award is added to the faction's base income; zero or a negative amount changes nothing.
    if (awardGold > 0) {
        if (KVWorldContext* world = GetWorld()) {
            KVEntityFaction& player = kvquests::PlayerFaction(*world);
            // Held at the income's largest value rather than wrapping round to a debt.
            const int64_t income = int64_t{player.GetBaseIncome()} + int64_t{awardGold};
            // The sum is made in 64 bits because it can pass the 32-bit range: 2147483600 plus 100
            // is held at 2147483647.
            player.SetBaseIncome(static_cast<int32_t>(std::min<int64_t>(income, std::numeric_limits<int32_t>::max())));
            player.RecalculateHoldings();
        }
    }
    if (completeMessage != 0 && manager) manager->PostCompleteMessage(*this, nullptr);
}

// The new task counts at once in IsComplete, so an open one makes a finished objective unfinished
// again.
KVQuestTask* KVQuestObjective::AddTask(const std::wstring& taskName, int32_t taskTitle, int32_t taskDescription,
                                       int32_t taskCompleteMessage, bool isCritical) {
    auto task = std::make_unique<KVQuestTask>();
    task->name = taskName;
    task->title = taskTitle;
    task->description = taskDescription;
    task->completeMessage = taskCompleteMessage;
    task->critical = isCritical;
    task->objective = this;
    task->app = App();
    if (isCritical && manager) manager->CountCriticalTask();
    // Taken before the move, which leaves task null.
    KVQuestTask* added = task.get();
    tasks.push_back(std::move(task));
    // A repeated name points the map at the newer task; the earlier one stays in tasks and still
    // counts towards completion.
    tasksByName[taskName] = added;
    return added;
}
