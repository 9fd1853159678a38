// A task while the game runs: its start, tracking and completion.

#include <string>

#include "game/KVLanguageModule.h"
#include "game/quests/KVQuestManager.h"
#include "game/quests/KVQuestObjective.h"
#include "game/quests/KVQuestReward.h"
#include "game/quests/KVQuestSubTask.h"
#include "game/quests/KVQuestSubTaskData.h"
#include "game/quests/KVQuestTask.h"
#include "game/quests/KVQuestTaskData.h"
#include "game/world/KVWorldContext.h"
#include "game/world/KVWorldEvents.h"
#include "game/world/KVWorldMessages.h"
#include "rv3/app/RV3App.h"
#include "rv3/core/RV3Language.h"
#include "rv3/core/RV3StringUtils.h"
#include "rv3/script/RV3Script.h"
#include "rv3/script/RV3ScriptManager.h"
#include "rv3/xml/RV3XMLCData.h"
#include "rv3/xml/RV3XMLTree.h"

namespace {

constexpr float    kAnnouncementSeconds = 8.0f;
constexpr uint32_t kTextCriticalLogEntry = 1332;
constexpr int32_t  kCriticalLogSound = 6;
constexpr int32_t  kCriticalTip = 19;

// The markup of the text with the counts written into its "completed" and "total" elements.
std::unique_ptr<RV3XMLTree> CountedMarkup(const RV3LanguageEntry* entry, uint32_t completed, uint32_t total) {
    // Parsed anew on each call, so the counts go into a private tree and the language entry keeps
    // its text unchanged.
    auto markup = std::make_unique<RV3XMLTree>();
    RV3XMLElement::Parse(*markup, LanguageEntryText(entry));
    // A text that lacks one of the two ids just shows no such count.
    const auto fill = [&](const wchar_t* id, uint32_t count) {
        if (RV3XMLTree* element = markup->FindChildById(id, true))
            element->AddChild(new RV3XMLCData(std::to_wstring(count)));
    };
    fill(L"completed", completed);
    fill(L"total", total);
    return markup;
}

}  // namespace

// Optional subtasks count towards the minimum but never hold the task open. With one optional and
// one required subtask complete and another required one open, a minimum of 2 is met (2 >= 2),
// while a minimum of 0 is not, because a required one is open. A subtask without a record counts
// as open. A task without subtasks is complete at minimum 0.
bool KVQuestTask::IsComplete() const {
    uint32_t complete = 0;
    bool     requiredOpen = false;
    for (const KVQuestSubTask& subtask : subtasks) {
        if (subtask.data && subtask.data->complete)
            ++complete;
        else if (!subtask.optional)
            requiredOpen = true;
    }
    if (minSubTasksToComplete != 0) return complete >= minSubTasksToComplete;
    return !requiredOpen;
}

bool KVQuestTask::IsTracked() const { return data && data->tracked; }

bool KVQuestTask::IsDiscovered() const { return data && data->discovered; }

KVQuestManager* KVQuestTask::Manager() const { return objective ? objective->manager : nullptr; }

KVWorldContext* KVQuestTask::GetWorld() const { return objective ? objective->GetWorld() : nullptr; }

void KVQuestTask::CreateScript(const std::wstring& text, const std::wstring& suffix, bool runNow) const {
    // Objective "war", task "siege" and suffix "@init" give the script name "war.siege@init";
    // without an objective the name starts with the dot.
    if (text.empty() || !app) return;
    RV3Script* script = app->GetScriptManager().CreateScript(text, (objective ? objective->name : std::wstring()) +
                                                                        L"." + name + suffix);
    if (runNow && script) script->Run(0.0f, 0.0f);
}

void KVQuestTask::RunInitScript() {
    if (IsDiscovered()) CreateScript(scriptInit, L"@init", true);
}

void KVQuestTask::Start() {
    // The discovered flag doubles as the mark of having started, so a task whose record is already
    // discovered gets neither its init script nor an evaluation from here.
    if (!data || data->discovered) return;
    // Has to be set first: RunInitScript does nothing for an undiscovered task, and a nested call
    // to Start now returns at once.
    data->discovered = true;
    RunInitScript();
    for (KVQuestSubTask& subtask : subtasks) subtask.Evaluate();
}

void KVQuestTask::Activate(bool track) {
    if (data) data->tracked = track;
    if (KVQuestManager* manager = Manager()) manager->MarkChanged();
    // The objective goes first, and the task's own flag is read only afterwards, so a task already
    // started by then is not started again.
    if (objective && !objective->IsDiscovered()) objective->Start();
    if (!IsDiscovered()) Start();
}

void KVQuestTask::CheckComplete() {
    if (!IsComplete()) return;
    KVQuestManager* manager = Manager();
    // Untracks the task, but also starts it if it was still undiscovered, so its init script comes
    // before the message and the rewards.
    Activate(false);
    if (completeMessage != 0 && manager && objective) manager->PostCompleteMessage(*objective, this);
    // A reward that fails is reported and the others are still given: the task completes only
    // once, so one that stopped here would leave the objective open for good.
    for (const auto& reward : rewards) {
        try {
            reward->Award(*this);
        } catch (const std::exception& error) {
            if (manager) manager->ReportError((objective ? objective->name : std::wstring()) + L"." + name, error);
        }
    }
    // Only created here, not run, so the steps below cannot count on its effects.
    CreateScript(scriptCompleted, L"@complete", false);
    if (critical && manager) {
        // Runs before the two counts are read, so the caption and the log entry show the same
        // numbers, taken after the update. Without a world the count is still checked but nothing
        // is shown.
        manager->CheckCriticalComplete();
        const uint32_t completed = manager->GetCompletedCriticalCount(), total = manager->GetCriticalTaskCount();
        KVWorldContext* world = manager->GetWorld();
        const RV3Language& texts = GetLanguage(kLanguageKV);
        // Without world events just the caption is dropped; the log entry and the tip still
        // follow. The caption's markup is a temporary that lives only until the call ends, whereas
        // the log is handed ownership of its own.
        if (KVWorldEvents* events = world ? world->Messages().GetWorldEvents() : nullptr)
            events->QueueCaption(*CountedMarkup(texts.GetStringByName("Kestrion_Objective_Complete"), completed, total),
                                 kAnnouncementSeconds);
        if (world) {
            world->Messages().AddLogMessage(CountedMarkup(texts.GetString(kTextCriticalLogEntry), completed, total),
                                            kCriticalLogSound, 0);
            world->Messages().ShowTip(kCriticalTip);
        }
    }
    // Comes before the objective's check, so that subtasks waiting for this task are told of it by
    // the time the objective looks at its state.
    if (manager) manager->NotifyCompleteSubTasks(*this);
    if (objective) objective->CheckComplete();
}
