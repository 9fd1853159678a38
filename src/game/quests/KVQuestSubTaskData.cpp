/*
 * Resets the progress records of quest subtasks and moves them to and from XML. Each record kind
 * has a VisitFields overload that runs its parent's first and then adds its own fields. Visit
 * picks the overload from the record's static type, and the WriteXML and ReadXML pairs all end
 * there, so a kind's saved form is described in one place for both directions.
 */
#include "game/quests/KVQuestSubTaskData.h"

#include <string>
#include <unordered_map>

#include "game/world/KVSavedFields.h"
#include "rv3/core/RV3Base.h"
#include "rv3/core/RV3Exception.h"
#include "rv3/types/RV3BoundSerializer.h"
#include "rv3/types/RV3SznMap.h"

// Matches the extern template declarations in the header; a new record kind needs a line in both
// places.
template class RV3BoundSerializerBase<KVQuestSubTaskData>;
template class RV3BoundSerializerBase<KVQuestSubTaskSimpleData>;
template class RV3BoundSerializerBase<KVQuestSubTaskCaptureData>;
template class RV3BoundSerializerBase<KVQuestSubTaskCountedData>;
template class RV3BoundSerializerBase<KVQuestSubTaskCountedUniqueData>;
template class RV3BoundSerializerBase<KVQuestSubTaskIncrementalData>;

KVQuestSubTaskData::~KVQuestSubTaskData() = default;

// Leaves the name alone, since it is what ties the record to its subtask. The overrides below call
// their parent's Reset before clearing their own field.
void KVQuestSubTaskData::Reset() {
    complete = false;
    completiondate = 0.0f;
}

void KVQuestSubTaskSimpleData::Reset() {
    KVQuestSubTaskData::Reset();
    accomplished = false;
}

void KVQuestSubTaskCaptureData::Reset() {
    KVQuestSubTaskSimpleData::Reset();
    damage = 0.0f;
}

void KVQuestSubTaskCountedData::Reset() {
    KVQuestSubTaskData::Reset();
    numcompleted = 0;
}

void KVQuestSubTaskIncrementalData::Reset() {
    KVQuestSubTaskData::Reset();
    progress = 0.0f;
}

// Named, not anonymous: the unity build joins this file with others.
namespace kvsubtaskdata {

// Each kind's fields follow its parent kind's.
void VisitFields(KVSavedFields& fields, KVQuestSubTaskData& record) {
    fields.Always(L"name", record.name);
    // Only reading insists on a name, and it does so before any later field is read.
    if (fields.Reading() && record.name.empty())
        RV3_THROW(RV3Exception, std::wstring(L"Subtask data must have a name."), "KVQuestSubTask");
    // The last argument is the value at which the field is left out of the element.
    fields.Field(L"complete", record.complete, false);
    fields.Field(L"completiondate", record.completiondate, 0.0f);
}

void VisitFields(KVSavedFields& fields, KVQuestSubTaskSimpleData& record) {
    // The cast selects the parent's overload. Without it the call would resolve to this same
    // function and recurse without end.
    VisitFields(fields, static_cast<KVQuestSubTaskData&>(record));
    fields.Always(L"accomplished", record.accomplished);
}

void VisitFields(KVSavedFields& fields, KVQuestSubTaskCaptureData& record) {
    VisitFields(fields, static_cast<KVQuestSubTaskSimpleData&>(record));
    fields.Always(L"damage", record.damage);
}

void VisitFields(KVSavedFields& fields, KVQuestSubTaskCountedData& record) {
    VisitFields(fields, static_cast<KVQuestSubTaskData&>(record));
    fields.Always(L"numcompleted", record.numcompleted);
}

void VisitFields(KVSavedFields& fields, KVQuestSubTaskCountedUniqueData& record) {
    VisitFields(fields, static_cast<KVQuestSubTaskCountedData&>(record));
    // Wraps the record's map for this call only; "id" names the attribute that holds the key.
    RV3SznMap ids(&record.idscounted, L"id");
    fields.Always(L"idscounted", ids);
}

void VisitFields(KVSavedFields& fields, KVQuestSubTaskIncrementalData& record) {
    VisitFields(fields, static_cast<KVQuestSubTaskData&>(record));
    fields.Always(L"progress", record.progress);
}

// Writing and reading both run the one list; the tree's constness tells which.
template <class Record, class Tree>
void Visit(Record& record, Tree& tree) {
    // An overload for a new kind has to stand above this template. The record types are global, so
    // argument-dependent lookup does not search this namespace, and a kind whose overload came
    // later would silently be handled as its parent.
    KVSavedFields fields(tree);
    VisitFields(fields, record);
}

}  // namespace kvsubtaskdata

// The tree is not const here and const in ReadXML, which is the only difference between the two
// calls.
void RV3BoundSerializer<KVQuestSubTaskData>::WriteXML(RV3XMLTree& tree) {
    kvsubtaskdata::Visit(*m_value, tree);
}

void RV3BoundSerializer<KVQuestSubTaskData>::ReadXML(const RV3XMLTree& tree) {
    kvsubtaskdata::Visit(*m_value, tree);
}

void RV3BoundSerializer<KVQuestSubTaskSimpleData>::WriteXML(RV3XMLTree& tree) {
    kvsubtaskdata::Visit(*m_value, tree);
}

void RV3BoundSerializer<KVQuestSubTaskSimpleData>::ReadXML(const RV3XMLTree& tree) {
    kvsubtaskdata::Visit(*m_value, tree);
}

void RV3BoundSerializer<KVQuestSubTaskCaptureData>::WriteXML(RV3XMLTree& tree) {
    kvsubtaskdata::Visit(*m_value, tree);
}

void RV3BoundSerializer<KVQuestSubTaskCaptureData>::ReadXML(const RV3XMLTree& tree) {
    kvsubtaskdata::Visit(*m_value, tree);
}

void RV3BoundSerializer<KVQuestSubTaskCountedData>::WriteXML(RV3XMLTree& tree) {
    kvsubtaskdata::Visit(*m_value, tree);
}

void RV3BoundSerializer<KVQuestSubTaskCountedData>::ReadXML(const RV3XMLTree& tree) {
    kvsubtaskdata::Visit(*m_value, tree);
}

void RV3BoundSerializer<KVQuestSubTaskCountedUniqueData>::WriteXML(RV3XMLTree& tree) {
    kvsubtaskdata::Visit(*m_value, tree);
}

void RV3BoundSerializer<KVQuestSubTaskCountedUniqueData>::ReadXML(const RV3XMLTree& tree) {
    kvsubtaskdata::Visit(*m_value, tree);
}

void RV3BoundSerializer<KVQuestSubTaskIncrementalData>::WriteXML(RV3XMLTree& tree) {
    kvsubtaskdata::Visit(*m_value, tree);
}

void RV3BoundSerializer<KVQuestSubTaskIncrementalData>::ReadXML(const RV3XMLTree& tree) {
    kvsubtaskdata::Visit(*m_value, tree);
}
