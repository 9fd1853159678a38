#include "game/quests/KVQuestState.h"

#include <list>
#include <string>

#include "game/quests/KVQuestManager.h"
#include "game/quests/KVQuestObjective.h"
#include "game/quests/KVQuestSubTaskData.h"
#include "game/world/KVSavedFields.h"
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

// Named, not anonymous: the unity build joins this file with others.
namespace kvqueststate {

void VisitFields(KVSavedFields& fields, KVQuestObjectiveData& record) {
    fields.Always(L"name", record.name);
    fields.Always(L"discovered", record.discovered);
}

// Both flags take their default, false, before their elements are looked for: a record without
// "discovered" is a task the player has not learnt of.
void VisitFields(KVSavedFields& fields, KVQuestTaskData& record) {
    fields.Always(L"name", record.name);
    fields.Field(L"tracked", record.tracked, false);
    fields.Field(L"discovered", record.discovered, false);
}

// The script file is always written; without one it is an empty element, which reads back as no
// file. The objectives and the progress records are lists of their own registered kinds.
void VisitFields(KVSavedFields& fields, KVQuestManager& manager) {
    std::wstring script = manager.GetCriticalCompleteScriptFile();
    if (fields.Writing()) {
        auto* scriptFile = new RV3XMLTree();
        scriptFile->SetName(L"CriticalCompleteScriptFile");
        fields.Written().AddChild(scriptFile);
        if (!script.empty()) MakeBoundSerializer(&script).WriteXMLNotify(*scriptFile);
    } else {
        fields.Always(L"CriticalCompleteScriptFile", script);
        manager.SetCriticalCompleteScriptFile(script);
    }
    {
        ObjectiveSerializer objectives;
        auto bound = MapObjectives(objectives, manager.GetApp()).Bind(&manager.GetObjectives());
        if (fields.Writing())
            bound.WriteXMLNotify(fields.Written());
        else
            bound.ReadXMLNotify(fields.Element());
    }
    RV3SznContainer objectiveRecords(&manager.GetObjectiveData());
    fields.Always(L"ObjectiveData", objectiveRecords);
    RV3SznContainer taskRecords(&manager.GetTaskData());
    fields.Always(L"TaskData", taskRecords);
    {
        ProgressSerializer progress;
        auto bound = MapProgressRecords(progress).Bind(&manager.GetSubTaskData());
        if (fields.Writing())
            bound.WriteXMLNotify(fields.Written());
        else
            bound.ReadXMLNotify(fields.Element());
    }
    if (fields.Reading()) manager.LinkObjectives();
}

template <class Record, class Tree>
void Visit(Record& record, Tree& tree) {
    KVSavedFields fields(tree);
    VisitFields(fields, record);
}

}  // namespace kvqueststate

void RV3BoundSerializer<KVQuestObjectiveData>::WriteXML(RV3XMLTree& tree) {
    kvqueststate::Visit(*m_value, tree);
}

void RV3BoundSerializer<KVQuestObjectiveData>::ReadXML(const RV3XMLTree& tree) {
    kvqueststate::Visit(*m_value, tree);
}

void RV3BoundSerializer<KVQuestTaskData>::WriteXML(RV3XMLTree& tree) {
    kvqueststate::Visit(*m_value, tree);
}

void RV3BoundSerializer<KVQuestTaskData>::ReadXML(const RV3XMLTree& tree) {
    kvqueststate::Visit(*m_value, tree);
}

void RV3BoundSerializer<KVQuestManager>::WriteXML(RV3XMLTree& tree) {
    kvqueststate::Visit(*m_value, tree);
}

void RV3BoundSerializer<KVQuestManager>::ReadXML(const RV3XMLTree& tree) {
    kvqueststate::Visit(*m_value, tree);
}
