#include "game/quests/KVQuestState.h"

#include <list>
#include <string>

#include "game/quests/KVQuestManager.h"
#include "game/quests/KVQuestObjective.h"
#include "game/quests/KVQuestSubTaskData.h"
#include "rv3/core/RV3PtrList.h"
#include "rv3/types/RV3BoundSerializer.h"
#include "rv3/types/RV3BoundSerializerPtrList.h"
#include "rv3/types/RV3BoundSerializerString.h"
#include "rv3/types/RV3SznContainer.h"
#include "rv3/xml/RV3XMLTree.h"

template class RV3BoundSerializerBase<KVQuestObjectiveData>;
template class RV3BoundSerializerBase<KVQuestTaskData>;
template class RV3BoundSerializerBase<KVQuestManager>;

namespace {

using ObjectiveSerializer = RV3Serializer<RV3PtrList<KVQuestObjective>>;
using ProgressSerializer = RV3Serializer<RV3PtrList<KVQuestSubTaskData>>;

// The objectives' one registration: each objective's element carries its file, read through the
// application the objectives play in.
ObjectiveSerializer& MapObjectives(ObjectiveSerializer& serializer, RV3App* app) {
    return serializer.Map(RV3Serializer<KVQuestObjective>(app), L"ObjectiveFile");
}

// The progress records, each kind under its name; a record of a class not listed here cannot be
// written.
ProgressSerializer& MapProgressRecords(ProgressSerializer& serializer) {
    return serializer.Map(RV3Serializer<KVQuestSubTaskData>(), L"SubTaskData")
        .Map(RV3Serializer<KVQuestSubTaskSimpleData>(), L"SubTaskSimpleData")
        .Map(RV3Serializer<KVQuestSubTaskCountedData>(), L"SubTaskCountedData")
        .Map(RV3Serializer<KVQuestSubTaskIncrementalData>(), L"SubTaskIncrementalData")
        .Map(RV3Serializer<KVQuestSubTaskCountedUniqueData>(), L"SubTaskCountedUniqueData")
        .Map(RV3Serializer<KVQuestSubTaskCaptureData>(), L"SubTaskCaptureData");
}

}  // namespace

void RV3BoundSerializer<KVQuestObjectiveData>::WriteXML(RV3XMLTree& tree) {
    KVQuestObjectiveData& record = *m_value;
    MakeBoundSerializer(&record.name).WriteElementNotify(L"name", tree);
    MakeBoundSerializer(&record.discovered).WriteElementNotify(L"discovered", tree);
}

void RV3BoundSerializer<KVQuestObjectiveData>::ReadXML(const RV3XMLTree& tree) {
    KVQuestObjectiveData& record = *m_value;
    MakeBoundSerializer(&record.name).ReadElementNotify(L"name", tree);
    MakeBoundSerializer(&record.discovered).ReadElementNotify(L"discovered", tree);
}

void RV3BoundSerializer<KVQuestTaskData>::WriteXML(RV3XMLTree& tree) {
    KVQuestTaskData& record = *m_value;
    MakeBoundSerializer(&record.name).WriteElementNotify(L"name", tree);
    MakeBoundSerializer(&record.tracked, false).WriteElementNotify(L"tracked", tree);
    MakeBoundSerializer(&record.discovered, false).WriteElementNotify(L"discovered", tree);
}

// Both flags take their default, false, before their elements are looked for: a record without
// "discovered" is a task the player has not learnt of.
void RV3BoundSerializer<KVQuestTaskData>::ReadXML(const RV3XMLTree& tree) {
    KVQuestTaskData& record = *m_value;
    MakeBoundSerializer(&record.name).ReadElementNotify(L"name", tree);
    MakeBoundSerializer(&record.tracked, false).ReadElementNotify(L"tracked", tree);
    MakeBoundSerializer(&record.discovered, false).ReadElementNotify(L"discovered", tree);
}

void RV3BoundSerializer<KVQuestManager>::WriteXML(RV3XMLTree& tree) {
    KVQuestManager& manager = *m_value;
    // Always written; without a file it is an empty element, which reads back as no file.
    std::wstring script = manager.GetCriticalCompleteScriptFile();
    auto* scriptFile = new RV3XMLTree();
    scriptFile->SetName(L"CriticalCompleteScriptFile");
    tree.AddChild(scriptFile);
    if (!script.empty()) MakeBoundSerializer(&script).WriteXMLNotify(*scriptFile);
    {
        ObjectiveSerializer objectives;
        MapObjectives(objectives, manager.GetApp()).Bind(&manager.GetObjectives()).WriteXMLNotify(tree);
    }
    RV3SznContainer objectiveRecords(&manager.GetObjectiveData());
    MakeBoundSerializer(&objectiveRecords).WriteElementNotify(L"ObjectiveData", tree);
    RV3SznContainer taskRecords(&manager.GetTaskData());
    MakeBoundSerializer(&taskRecords).WriteElementNotify(L"TaskData", tree);
    ProgressSerializer progress;
    MapProgressRecords(progress).Bind(&manager.GetSubTaskData()).WriteXMLNotify(tree);
}

void RV3BoundSerializer<KVQuestManager>::ReadXML(const RV3XMLTree& tree) {
    KVQuestManager& manager = *m_value;
    std::wstring script = manager.GetCriticalCompleteScriptFile();
    MakeBoundSerializer(&script).ReadElementNotify(L"CriticalCompleteScriptFile", tree);
    manager.SetCriticalCompleteScriptFile(script);
    {
        ObjectiveSerializer objectives;
        MapObjectives(objectives, manager.GetApp()).Bind(&manager.GetObjectives()).ReadXMLNotify(tree);
    }
    RV3SznContainer objectiveRecords(&manager.GetObjectiveData());
    MakeBoundSerializer(&objectiveRecords).ReadElementNotify(L"ObjectiveData", tree);
    RV3SznContainer taskRecords(&manager.GetTaskData());
    MakeBoundSerializer(&taskRecords).ReadElementNotify(L"TaskData", tree);
    {
        ProgressSerializer progress;
        MapProgressRecords(progress).Bind(&manager.GetSubTaskData()).ReadXMLNotify(tree);
    }
    manager.LinkObjectives();
}
