/*
 * Reads and writes a task's definition through a single field list, so both directions agree on
 * names and defaults. VisitFields gets a KVSavedFields made for reading or for writing and follows
 * its direction, first through the plain fields, then through the subtasks and rewards. A standard
 * exception while reading becomes text 5423, while one raised in writing passes through unchanged.
 */
#include "game/quests/KVQuestTask.h"

#include <exception>
#include <string>

#include "game/KVLanguageModule.h"
#include "game/quests/KVQuestRewardSupport.h"
#include "game/quests/KVQuestTaskLists.h"
#include "game/world/KVSavedFields.h"
#include "rv3/core/RV3Language.h"
#include "rv3/core/RV3StringUtils.h"
#include "rv3/types/RV3BoundSerializer.h"
#include "rv3/xml/RV3XMLTree.h"

// The instantiation behind the header's extern template; without it the users of the base
// serializer would not link.
template class RV3BoundSerializerBase<KVQuestTask>;

// Named, not anonymous: the unity build joins this file with others.
namespace kvtaskdefinition {

constexpr uint32_t kTaskErrorText = 5423;

using kvquests::BindTextName;

[[noreturn]] void RaiseTaskError(const KVQuestTask& task, const std::exception& error) {
    std::wstring message = LanguageEntryText(GetLanguage(kLanguageKV).GetString(kTaskErrorText));
    // The name goes in before the error text, so a "%NAME%" inside the failure's own message is
    // left as it stands.
    ReplaceAll(message, L"%NAME%", task.name);
    ReplaceAll(message, L"%ERROR%", ToWide(error.what()));
    RV3_THROW(RV3Exception, message, "KVQuestTask");
}

void VisitFields(KVSavedFields& fields, KVQuestTask& task) {
    // Comes first so that a failure in any later field or item can be reported with the task's
    // name.
    fields.Always(L"name", task.name);
    fields.Through(L"title", BindTextName(task.title));
    // Written even for none, as the empty key, which reads back as none; without the element the
    // task has no description, like the other texts.
    if (fields.Reading()) task.description = 0;
    fields.Through(L"description", BindTextName(task.description, false));
    fields.Through(L"completemessage", BindTextName(task.completeMessage));
    fields.Always(L"scriptinit", task.scriptInit);
    fields.Always(L"scriptcompleted", task.scriptCompleted);
    fields.Field(L"critical", task.critical, false);
    fields.Field(L"minsubtaskstocomplete", task.minSubTasksToComplete, 0u);
    fields.Field(L"startundiscovered", task.startUndiscovered, false);
    if (fields.Writing())
        KVQuestTaskLists::Write(task, fields.Written());
    else
        KVQuestTaskLists::Read(task, fields.Element());
}

}  // namespace kvtaskdefinition

void RV3BoundSerializer<KVQuestTask>::WriteXML(RV3XMLTree& tree) {
    KVSavedFields fields(tree);
    kvtaskdefinition::VisitFields(fields, *m_value);
}

void RV3BoundSerializer<KVQuestTask>::ReadXML(const RV3XMLTree& tree) {
    // Nothing is rolled back on failure: what was read before it stays in the task.
    try {
        KVSavedFields fields(tree);
        kvtaskdefinition::VisitFields(fields, *m_value);
    } catch (const std::exception& error) {
        kvtaskdefinition::RaiseTaskError(*m_value, error);
    }
}
