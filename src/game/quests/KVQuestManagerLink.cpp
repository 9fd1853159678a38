// Linking the objectives read from the quest state to their records, regions and the registry.

#include <deque>
#include <exception>
#include <string>
#include <typeindex>
#include <unordered_map>
#include <unordered_set>

#include "game/KVLanguageModule.h"
#include "game/map/KVMapRegion.h"
#include "game/quests/KVQuestManager.h"
#include "game/quests/KVQuestObjective.h"
#include "game/quests/KVQuestSubTask.h"
#include "game/quests/KVQuestTask.h"
#include "game/world/KVWorldContext.h"
#include "game/world/KVWorldGround.h"
#include "rv3/core/RV3Base.h"
#include "rv3/core/RV3Exception.h"
#include "rv3/core/RV3Language.h"
#include "rv3/core/RV3StringUtils.h"

namespace {

// The game text of the index with its placeholders filled, each pair a placeholder and its value.
std::wstring LinkErrorText(uint32_t index, std::initializer_list<std::pair<const wchar_t*, std::wstring>> values) {
    std::wstring text = LanguageEntryText(GetLanguage(kLanguageKV).GetString(index));
    for (const auto& [placeholder, value] : values) ReplaceAll(text, placeholder, value);
    return text;
}

constexpr uint32_t kTextObjectiveLinkFailed = 5399;
constexpr uint32_t kTextSubTaskLinkFailed = 5420;
constexpr uint32_t kTextTaskLinkFailed = 5422;

}  // namespace

void KVQuestManager::LinkObjectives() {
    m_criticalTaskCount = 0;
    // The saved records by name, looked up once each: a search of the lists per task would make
    // a file of many tasks take minutes. A record bound in this link is offered to no other
    // subtask: two subtasks of one path would otherwise share it, and one of another family
    // would delete it under the first.
    std::unordered_map<std::wstring, KVQuestObjectiveData*> objectiveRecords;
    for (KVQuestObjectiveData& record : m_objectiveData) objectiveRecords.try_emplace(record.name, &record);
    std::unordered_map<std::wstring, KVQuestTaskData*> taskRecords;
    for (KVQuestTaskData& record : m_taskData) taskRecords.try_emplace(record.name, &record);
    std::unordered_map<std::wstring, std::deque<KVQuestSubTaskData*>> subTaskRecords;
    for (auto record = m_subTaskData.Begin(); record != m_subTaskData.End(); ++record)
        subTaskRecords[record->name].push_back(&*record);
    // The records of another family go once the link ends, however it ends.
    std::unordered_set<const KVQuestSubTaskData*> rejected;
    struct EraseRejected {
        SubTaskDataList&                               list;
        std::unordered_set<const KVQuestSubTaskData*>& rejected;
        ~EraseRejected() {
            if (rejected.empty()) return;
            for (auto record = list.Begin(); record != list.End();) {
                if (rejected.count(&*record))
                    record = list.Erase(record);
                else
                    ++record;
            }
        }
    } eraseRejected{m_subTaskData, rejected};
    for (KVQuestObjective& objective : m_objectives) {
        try {
            objective.manager = this;
            m_objectivesByName[objective.name] = &objective;
            objective.SetPosition(objective.position);
            for (const std::string& regionName : objective.discoverRegions) {
                KVMapRegion* region = m_world ? m_world->Ground().FindMapRegionByName(regionName) : nullptr;
                if (!region)
                    RV3_THROW(RV3Exception, "Couldn't find map region '" + regionName + "'.", "KVQuestManager");
                region->m_objectives.push_back(&objective);
            }
            const auto [found, made] = objectiveRecords.try_emplace(objective.name, nullptr);
            if (made) {
                KVQuestObjectiveData& record = m_objectiveData.emplace_back();
                record.name = objective.name;
                found->second = &record;
            }
            objective.data = found->second;
        } catch (const std::exception&) {
            RV3_THROW(RV3Exception, LinkErrorText(kTextObjectiveLinkFailed, {{L"%OBJ%", objective.name}}),
                      "KVQuestManager");
        }
        for (const auto& owned : objective.tasks) {
            KVQuestTask& task = *owned;
            try {
                objective.tasksByName[task.name] = &task;
                task.objective = &objective;
                if (m_app) task.app = m_app;
                objective.hasCriticalTask = objective.hasCriticalTask || task.critical;
                if (task.critical) ++m_criticalTaskCount;
                const auto [found, made] = taskRecords.try_emplace(task.name, nullptr);
                if (made) {
                    KVQuestTaskData& record = m_taskData.emplace_back();
                    record.name = task.name;
                    if (task.startUndiscovered) record.discovered = false;
                    found->second = &record;
                }
                task.data = found->second;
            } catch (const std::exception&) {
                RV3_THROW(RV3Exception,
                          LinkErrorText(kTextTaskLinkFailed, {{L"%OBJ%", objective.name}, {L"%TASK%", task.name}}),
                          "KVQuestManager");
            }
            for (KVQuestSubTask& subtask : task.subtasks) {
                try {
                    task.subtasksByName[subtask.name] = &subtask;
                    subtask.task = &task;
                    if (m_app) subtask.app = m_app;
                    subtask.data = nullptr;
                    const std::wstring path = objective.name + L"." + task.name + L"." + subtask.name;
                    // The first saved record of the path not yet taken is this subtask's, or
                    // goes when it is of another family; either way no later subtask meets it.
                    if (auto waiting = subTaskRecords.find(path);
                        waiting != subTaskRecords.end() && !waiting->second.empty()) {
                        KVQuestSubTaskData* record = waiting->second.front();
                        waiting->second.pop_front();
                        if (subtask.AcceptsData(*record))
                            subtask.data = record;
                        else
                            rejected.insert(record);
                    }
                    if (!subtask.data) {
                        std::unique_ptr<KVQuestSubTaskData> made = subtask.NewData();
                        made->name = path;
                        subtask.data = made.get();
                        m_subTaskData.PushBack(made.release());
                    }
                    m_activeSubTasks.emplace(std::type_index(typeid(subtask)), &subtask);
                    subtask.Start();
                } catch (const RV3Exception& error) {
                    RV3_THROW(RV3Exception,
                              LinkErrorText(kTextSubTaskLinkFailed, {{L"%OBJ%", objective.name},
                                                                     {L"%TASK%", task.name},
                                                                     {L"%SUBTASK%", subtask.name},
                                                                     {L"%MSG%", error.WideMessage()}}),
                              "KVQuestManager");
                }
            }
        }
        if (objective.data->discovered == KVQuestObjectiveData::OnLoad) {
            objective.RunInitScripts();
            objective.data->discovered = KVQuestObjectiveData::Discovered;
        }
    }
}
