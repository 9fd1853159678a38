/*
 * Carries a quest subtask from its definition to its completion and binds the definition's fields
 * to XML. Start resolves the required paths and puts a saved hold back into the manager's list;
 * from then on Complete turns an accomplished subtask into a done one, at once or after its days
 * to hold, and has the task check itself. Progress lives in the separate data record, and the
 * status markup is built afresh from definition and progress on each call.
 */
#include "game/quests/KVQuestSubTask.h"

#include <cmath>
#include <string>

#include "game/KVLanguageModule.h"
#include "game/quests/KVQuestManager.h"
#include "game/quests/KVQuestObjective.h"
#include "game/quests/KVQuestStatusMarkup.h"
#include "game/quests/KVQuestSubTaskData.h"
#include "game/quests/KVQuestTask.h"
#include "game/world/KVSavedFields.h"
#include "game/world/KVWorldContext.h"
#include "game/world/KVWorldClock.h"
#include "game/world/KVWorldMessages.h"
#include "rv3/app/RV3App.h"
#include "rv3/core/RV3Base.h"
#include "rv3/core/RV3Exception.h"
#include "rv3/core/RV3Language.h"
#include "rv3/script/RV3ScriptManager.h"
#include "rv3/types/RV3BoundSerializer.h"
#include "rv3/types/RV3FactorySerializer.h"
#include "rv3/types/RV3SznContainer.h"
#include "rv3/xml/RV3XMLCData.h"
#include "rv3/xml/RV3XMLTree.h"

template class RV3BoundSerializerBase<KVQuestSubTask>;
template class RV3BoundSerializerBase<KVQuestSubTask::QuestLocation>;

namespace {

std::wstring GameText(int32_t index) {
    return LanguageEntryText(GetLanguage(kLanguageKV).GetString(static_cast<uint32_t>(index)));
}

std::wstring GameText(const std::string& key) {
    return LanguageEntryText(GetLanguage(kLanguageKV).GetStringByName(key));
}

// A count of days as the status line shows it: rounded half up in single precision.
std::wstring WholeDays(float days) { return std::to_wstring(static_cast<int64_t>(std::floor(days + 0.5f))); }

// The status text's index from its name; the empty name is none.
int32_t StatusIndex(const RV3Language& table, const std::string& key) {
    // The empty name is caught before the lookup, so the table is asked only for real names.
    return key.empty() ? 0 : static_cast<int32_t>(table.GetIndex(key));
}

const std::string& StatusName(const RV3Language& table, int32_t index) {
    return table.GetName(static_cast<uint32_t>(index));
}

}  // namespace

KVQuestSubTask::KVQuestSubTask() = default;

KVQuestSubTask::~KVQuestSubTask() = default;

// Raises both for a subtask without a task and for a task without a world, so callers use the
// reference unchecked.
KVWorldContext& KVQuestSubTask::World() const {
    KVWorldContext* world = task ? task->GetWorld() : nullptr;
    if (!world) RV3_THROW(RV3Exception, "The quest subtask '" + ToUTF8(name) + "' plays in no game.", "KVQuestSubTask");
    return *world;
}

KVQuestManager& KVQuestSubTask::Manager() const {
    KVQuestManager* manager = task ? task->Manager() : nullptr;
    if (!manager)
        RV3_THROW(RV3Exception, "The quest subtask '" + ToUTF8(name) + "' has no quest manager.", "KVQuestSubTask");
    return *manager;
}

// Status 0 gives an empty tree, never null. Otherwise the text is parsed first and its elements
// are then filled by id.
std::unique_ptr<RV3XMLTree> KVQuestSubTask::BuildStatusMarkup() {
    auto markup = std::make_unique<RV3XMLTree>();
    if (status == 0) return markup;
    RV3XMLElement::Parse(*markup, GameText(status));
    if (RV3XMLTree* done = KVQuestStatusMarkup::Empty(*markup, L"done")) {
        const char* line = nullptr;
        // An accomplished subtask that is not done yet, such as one whose hold still runs, leaves
        // the line empty.
        if (IsAccomplished())
            line = IsDone() ? "Strings::QuestDone" : nullptr;
        else if (!scripthelp.empty())
            line = optional ? "Strings::QuestOptionalHelp" : "Strings::QuestHelp";
        else if (optional)
            line = "Strings::QuestOptional";
        if (line) RV3XMLElement::Parse(*done, GameText(std::string(line)));
    }
    // Whether or not the text has a done line: the help link works on its own.
    if (!scripthelp.empty()) {
        if (RV3XMLTree* script = markup->FindChildById(L"script", true)) {
            script->SetAttribute(L"script", new RV3XMLCData(scripthelp));
            // The id is replaced last: it is the key the element was just found by.
            script->SetAttribute(L"id", new RV3XMLCData(L"tutorial"));
        }
    }
    // The days held are the total less the days still to run: with 10 days to hold, a completion
    // date of 105 and game day 98, 7 remain and 3 are shown. Before a hold starts the count is 0,
    // and once done it is the full total.
    if (daystohold > 0.0f) {
        float held = 0.0f;
        if (IsDone())
            held = daystohold;
        else if (GetCompletionDate() > 0.0f)
            held = daystohold - (GetCompletionDate() - World().Clock().GetGameDay());
        KVQuestStatusMarkup::SetMarkup(*markup, L"days", WholeDays(held));
        KVQuestStatusMarkup::SetMarkup(*markup, L"totaldays", WholeDays(daystohold));
    }
    return markup;
}

void KVQuestSubTask::Start() {
    // RequirementsMet reads the pointers resolved here and does not look at the path again.
    for (QuestLocation& location : requirements)
        Manager().FindSubTask(location.path, location.objective, location.task, location.subtask);
    // Only a date above 0 is a hold that ran when the game was saved: a fresh
    // record (date 0) that is accomplished starts its hold at its first
    // Complete, which enters it in the hold list then.
    if (daystohold > 0.0f && data && data->completiondate > 0.0f && !data->complete && IsAccomplished())
        Manager().AddHeldSubTask(*this);
}

int32_t KVQuestSubTask::GetDefaultTextId() const { return 0; }

void KVQuestSubTask::Evaluate() {}

// Safe to repeat while a hold runs: the first accomplished call sets the date, and later calls
// pass only once the clock has reached it.
void KVQuestSubTask::Complete() {
    if (IsDone()) return;
    if (IsAccomplished()) {
        // With 5 days to hold on day 40 the date becomes 45, so the next test fails now and
        // succeeds from day 45 on. Without a hold it succeeds at once.
        if (daystohold > 0.0f && data->completiondate <= 0.0f) StartHold();
        if (daystohold <= 0.0f || data->completiondate <= World().Clock().GetGameDay()) {
            // A repeatable subtask resets its record instead of being marked, so it can be
            // accomplished again and run its script each time.
            if (repeatable)
                data->Reset();
            else
                data->complete = true;
            Manager().RemoveHeldSubTask(*this);
            if (!scriptcompleted.empty())
                app->GetScriptManager().CreateScript(ExpandMacros(scriptcompleted), GetFullName() + L"@complete");
            // Comes after the record is updated, so the task's check sees this subtask's new
            // state.
            if (task) task->CheckComplete();
        }
    }
    // Reached also when nothing was completed, so a tracked task's display follows partial
    // progress.
    if (task && task->IsTracked()) Manager().MarkChanged();
}

// A completed task makes its subtasks done whatever their own records say, even without a record.
bool KVQuestSubTask::IsDone() const { return (data && data->complete) || (task && task->IsComplete()); }

std::wstring KVQuestSubTask::ExpandMacros(const std::wstring& text) const { return text; }

// Each location is judged by the most specific thing its path resolved to: the subtask, else the
// task, else the objective. An empty list is met.
bool KVQuestSubTask::RequirementsMet() const {
    for (const QuestLocation& location : requirements) {
        if (location.subtask) {
            if (!location.subtask->IsDone()) return false;
        } else if (location.task) {
            if (!location.task->IsComplete()) return false;
        } else if (location.objective) {
            if (!location.objective->IsComplete()) return false;
        }
    }
    return true;
}

void KVQuestSubTask::StartHold() {
    // The record keeps the absolute game day on which the hold ends, not a remaining count, so
    // nothing has to be updated as days pass.
    data->completiondate = World().Clock().GetGameDay() + daystohold;
    Manager().AddHeldSubTask(*this);
}

void KVQuestSubTask::CancelHold() { Manager().RemoveHeldSubTask(*this); }

// Joins objective, task and subtask names with dots; a missing owner leaves its part empty but
// keeps the dot.
std::wstring KVQuestSubTask::GetFullName() const {
    const std::wstring taskName = task ? task->name : std::wstring();
    const std::wstring objectiveName = task && task->objective ? task->objective->name : std::wstring();
    return objectiveName + L"." + taskName + L"." + name;
}

bool KVQuestSubTask::IsChecking() const { return data && IsLive() && !IsDone(); }

void KVQuestSubTask::ActivateTask() {
    if (task && !task->IsComplete()) task->Activate(true);
}

// Both levels must be discovered: a discovered task under an undiscovered objective is not live.
bool KVQuestSubTask::IsLive() const {
    return task && task->IsDiscovered() && task->objective && task->objective->IsDiscovered();
}

namespace {

// Calls visit(key, bound field) for the base fields but "status", in element order.
template <class Visit>
void ForEachBaseField(KVQuestSubTask& subtask, RV3SznContainer<std::list<KVQuestSubTask::QuestLocation>>& requirements,
                      Visit&& visit) {
    visit(L"name", MakeBoundSerializer(&subtask.name));
    visit(L"scriptcompleted", MakeBoundSerializer(&subtask.scriptcompleted));
    visit(L"scripthelp", MakeBoundSerializer(&subtask.scripthelp));
    visit(L"daystohold", MakeBoundSerializer(&subtask.daystohold));
    visit(L"optional", MakeBoundSerializer(&subtask.optional, false));
    visit(L"repeatable", MakeBoundSerializer(&subtask.repeatable, false));
    visit(L"hidden", MakeBoundSerializer(&subtask.hidden, false));
    visit(L"requires", MakeBoundSerializer(&requirements));
}

// The status text's binding: the index travels as the entry's name.
RV3BoundSerializer<std::string> BindStatus(int32_t& status) {
    // The factory binding converts through StatusName when writing and StatusIndex when reading,
    // so files do not depend on the table's numbering.
    const RV3Language& table = GetLanguage(kLanguageKV);
    return RV3Serializer<std::string>().BindProperty(
        MakeFactorySerializer<std::string>(&table, &StatusName, &StatusIndex, &status));
}

}  // namespace

namespace {

// The status is written only when set; absent and empty both read 0, the kind's own text then.
void VisitSubTaskFields(KVSavedFields& fields, KVQuestSubTask& subtask) {
    // Wraps the subtask's own list by pointer, so what is read lands there directly; it must
    // outlive the visit below.
    RV3SznContainer requirements(&subtask.requirements);
    ForEachBaseField(subtask, requirements, [&](const wchar_t* key, auto&& field) { fields.Through(key, field); });
    if (fields.Reading()) subtask.status = 0;
    if (fields.Reading() || subtask.status != 0) fields.Through(L"status", BindStatus(subtask.status));
    if (fields.Writing()) return;
    // Filled in only after reading, so a later write puts out the kind's own text by name as if it
    // had been set.
    if (subtask.status == 0) subtask.status = subtask.GetDefaultTextId();
    // Checked on reading only, since writing has returned above; the fields read before it keep
    // their values.
    if (subtask.name.empty()) RV3_THROW(RV3Exception, std::wstring(L"Subtasks must have a name."), "KVQuestSubTask");
}

}  // namespace

void RV3BoundSerializer<KVQuestSubTask>::WriteXML(RV3XMLTree& tree) {
    KVSavedFields fields(tree);
    VisitSubTaskFields(fields, *m_value);
}

void RV3BoundSerializer<KVQuestSubTask>::ReadXML(const RV3XMLTree& tree) {
    KVSavedFields fields(tree);
    VisitSubTaskFields(fields, *m_value);
}

void RV3BoundSerializer<KVQuestSubTask::QuestLocation>::WriteXML(RV3XMLTree& tree) {
    // Only the path is stored; the resolved pointers are found again by Start.
    MakeBoundSerializer(&m_value->path).WriteXML(tree);
}

void RV3BoundSerializer<KVQuestSubTask::QuestLocation>::ReadXML(const RV3XMLTree& tree) {
    MakeBoundSerializer(&m_value->path).ReadXML(tree);
}
