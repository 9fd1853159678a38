#include "game/quests/KVQuestTask.h"

#include <exception>
#include <string>

#include "game/KVLanguageModule.h"
#include "game/quests/KVQuestRewardSupport.h"
#include "game/quests/KVQuestTaskLists.h"
#include "rv3/core/RV3Language.h"
#include "rv3/core/RV3StringUtils.h"
#include "rv3/types/RV3BoundSerializer.h"
#include "rv3/xml/RV3XMLTree.h"

template class RV3BoundSerializerBase<KVQuestTask>;

// Named, not anonymous: the unity build joins this file with others.
namespace kvtaskdefinition {

constexpr uint32_t kTaskErrorText = 5423;

using kvquests::BindTextName;

[[noreturn]] void RaiseTaskError(const KVQuestTask& task, const std::exception& error) {
    std::wstring message = LanguageEntryText(GetLanguage(kLanguageKV).GetString(kTaskErrorText));
    ReplaceAll(message, L"%NAME%", task.name);
    ReplaceAll(message, L"%ERROR%", ToWide(error.what()));
    RV3_THROW(RV3Exception, message, "KVQuestTask");
}

}  // namespace kvtaskdefinition

void RV3BoundSerializer<KVQuestTask>::WriteXML(RV3XMLTree& tree) {
    using kvtaskdefinition::BindTextName;
    KVQuestTask& task = *m_value;
    MakeBoundSerializer(&task.name).WriteElementNotify(L"name", tree);
    BindTextName(task.title).WriteElementNotify(L"title", tree);
    // Written even for none, as the empty key, which reads back as none.
    BindTextName(task.description, false).WriteElementNotify(L"description", tree);
    BindTextName(task.completeMessage).WriteElementNotify(L"completemessage", tree);
    MakeBoundSerializer(&task.scriptInit).WriteElementNotify(L"scriptinit", tree);
    MakeBoundSerializer(&task.scriptCompleted).WriteElementNotify(L"scriptcompleted", tree);
    MakeBoundSerializer(&task.critical, false).WriteElementNotify(L"critical", tree);
    MakeBoundSerializer(&task.minSubTasksToComplete, 0u).WriteElementNotify(L"minsubtaskstocomplete", tree);
    MakeBoundSerializer(&task.startUndiscovered, false).WriteElementNotify(L"startundiscovered", tree);
    KVQuestTaskLists::Write(task, tree);
}

void RV3BoundSerializer<KVQuestTask>::ReadXML(const RV3XMLTree& tree) {
    using kvtaskdefinition::BindTextName;
    KVQuestTask& task = *m_value;
    try {
        MakeBoundSerializer(&task.name).ReadElementNotify(L"name", tree);
        BindTextName(task.title).ReadElementNotify(L"title", tree);
        // Without the element the task has no description, like the other texts.
        task.description = 0;
        BindTextName(task.description, false).ReadElementNotify(L"description", tree);
        BindTextName(task.completeMessage).ReadElementNotify(L"completemessage", tree);
        MakeBoundSerializer(&task.scriptInit).ReadElementNotify(L"scriptinit", tree);
        MakeBoundSerializer(&task.scriptCompleted).ReadElementNotify(L"scriptcompleted", tree);
        MakeBoundSerializer(&task.critical, false).ReadElementNotify(L"critical", tree);
        MakeBoundSerializer(&task.minSubTasksToComplete, 0u).ReadElementNotify(L"minsubtaskstocomplete", tree);
        MakeBoundSerializer(&task.startUndiscovered, false).ReadElementNotify(L"startundiscovered", tree);
        KVQuestTaskLists::Read(task, tree);
    } catch (const std::exception& error) {
        kvtaskdefinition::RaiseTaskError(task, error);
    }
}
