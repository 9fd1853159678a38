/*
 * Measures a step by a number that grows in its saved record until it reaches numtotal. NewData
 * creates that record, AcceptsData vets a loaded one, and the other methods read it through
 * Counts, which is null until a record is attached.
 */
#include "game/quests/KVQuestSubTaskCounted.h"

#include <string>
#include <typeinfo>

#include "game/quests/KVQuestStatusMarkup.h"
#include "game/quests/KVQuestSubTaskData.h"
#include "game/world/KVSavedFields.h"
#include "rv3/types/RV3BoundSerializer.h"
#include "rv3/xml/RV3XMLTree.h"

template class RV3BoundSerializerBase<KVQuestSubTaskCounted>;

std::unique_ptr<RV3XMLTree> KVQuestSubTaskCounted::BuildStatusMarkup() {
    std::unique_ptr<RV3XMLTree> markup = KVQuestSubTask::BuildStatusMarkup();
    const KVQuestSubTaskCountedData* counts = Counts();
    KVQuestStatusMarkup::SetText(*markup, L"completed", std::to_wstring(counts ? counts->numcompleted : 0u));
    KVQuestStatusMarkup::SetText(*markup, L"total", std::to_wstring(numtotal));
    return markup;
}

std::unique_ptr<KVQuestSubTaskData> KVQuestSubTaskCounted::NewData() const {
    return std::make_unique<KVQuestSubTaskCountedData>();
}

// Refuses derived record types too; the cast in Counts relies on this match.
bool KVQuestSubTaskCounted::AcceptsData(const KVQuestSubTaskData& record) const {
    return typeid(record) == typeid(KVQuestSubTaskCountedData);
}

// Without a record nothing is accomplished. A numtotal of 0 is met as soon as one is attached, as
// 0 >= 0.
bool KVQuestSubTaskCounted::IsAccomplished() const {
    const KVQuestSubTaskCountedData* counts = Counts();
    return counts && counts->numcompleted >= numtotal;
}

float KVQuestSubTaskCounted::GetCompletionDate() const { return data ? data->completiondate : 0.0f; }

KVQuestSubTaskCountedData* KVQuestSubTaskCounted::Counts() const {
    return static_cast<KVQuestSubTaskCountedData*>(data);
}

// The counted kind adds one field to the subtask's.
void RV3BoundSerializer<KVQuestSubTaskCounted>::WriteXML(RV3XMLTree& tree) {
    RV3Serializer<KVQuestSubTask>().Bind(m_value).WriteXMLNotify(tree);
    KVSavedFields fields(tree);
    fields.Field(L"numtotal", m_value->numtotal, 1u);
}

// Mirrors WriteXML: the base fields first, then "numtotal" with the same default of 1. An empty
// name raises before the number is read.
void RV3BoundSerializer<KVQuestSubTaskCounted>::ReadXML(const RV3XMLTree& tree) {
    RV3Serializer<KVQuestSubTask>().Bind(m_value).ReadXMLNotify(tree);
    KVSavedFields fields(tree);
    fields.Field(L"numtotal", m_value->numtotal, 1u);
}
