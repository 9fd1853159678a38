#include "game/quests/KVQuestSubTaskData.h"

#include <string>
#include <unordered_map>

#include "rv3/core/RV3Base.h"
#include "rv3/core/RV3Exception.h"
#include "rv3/types/RV3BoundSerializer.h"
#include "rv3/types/RV3SznMap.h"

template class RV3BoundSerializerBase<KVQuestSubTaskData>;
template class RV3BoundSerializerBase<KVQuestSubTaskSimpleData>;
template class RV3BoundSerializerBase<KVQuestSubTaskCaptureData>;
template class RV3BoundSerializerBase<KVQuestSubTaskCountedData>;
template class RV3BoundSerializerBase<KVQuestSubTaskCountedUniqueData>;
template class RV3BoundSerializerBase<KVQuestSubTaskIncrementalData>;

KVQuestSubTaskData::~KVQuestSubTaskData() = default;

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

namespace {

// The part of record that its parent kind P reads and writes.
template <class P>
RV3BoundSerializer<P> BindParent(P& record) {
    return RV3Serializer<P>().Bind(&record);
}

}  // namespace

void RV3BoundSerializer<KVQuestSubTaskData>::WriteXML(RV3XMLTree& tree) {
    KVQuestSubTaskData& record = *m_value;
    MakeBoundSerializer(&record.name).WriteElementNotify(L"name", tree);
    MakeBoundSerializer(&record.complete, false).WriteElementNotify(L"complete", tree);
    MakeBoundSerializer(&record.completiondate, 0.0f).WriteElementNotify(L"completiondate", tree);
}

void RV3BoundSerializer<KVQuestSubTaskData>::ReadXML(const RV3XMLTree& tree) {
    KVQuestSubTaskData& record = *m_value;
    MakeBoundSerializer(&record.name).ReadElementNotify(L"name", tree);
    if (record.name.empty()) RV3_THROW(RV3Exception, std::wstring(L"Subtask data must have a name."), "KVQuestSubTask");
    MakeBoundSerializer(&record.complete, false).ReadElementNotify(L"complete", tree);
    MakeBoundSerializer(&record.completiondate, 0.0f).ReadElementNotify(L"completiondate", tree);
}

void RV3BoundSerializer<KVQuestSubTaskSimpleData>::WriteXML(RV3XMLTree& tree) {
    BindParent<KVQuestSubTaskData>(*m_value).WriteXMLNotify(tree);
    MakeBoundSerializer(&m_value->accomplished).WriteElementNotify(L"accomplished", tree);
}

void RV3BoundSerializer<KVQuestSubTaskSimpleData>::ReadXML(const RV3XMLTree& tree) {
    BindParent<KVQuestSubTaskData>(*m_value).ReadXMLNotify(tree);
    MakeBoundSerializer(&m_value->accomplished).ReadElementNotify(L"accomplished", tree);
}

void RV3BoundSerializer<KVQuestSubTaskCaptureData>::WriteXML(RV3XMLTree& tree) {
    BindParent<KVQuestSubTaskSimpleData>(*m_value).WriteXMLNotify(tree);
    MakeBoundSerializer(&m_value->damage).WriteElementNotify(L"damage", tree);
}

void RV3BoundSerializer<KVQuestSubTaskCaptureData>::ReadXML(const RV3XMLTree& tree) {
    BindParent<KVQuestSubTaskSimpleData>(*m_value).ReadXMLNotify(tree);
    MakeBoundSerializer(&m_value->damage).ReadElementNotify(L"damage", tree);
}

void RV3BoundSerializer<KVQuestSubTaskCountedData>::WriteXML(RV3XMLTree& tree) {
    BindParent<KVQuestSubTaskData>(*m_value).WriteXMLNotify(tree);
    MakeBoundSerializer(&m_value->numcompleted).WriteElementNotify(L"numcompleted", tree);
}

void RV3BoundSerializer<KVQuestSubTaskCountedData>::ReadXML(const RV3XMLTree& tree) {
    BindParent<KVQuestSubTaskData>(*m_value).ReadXMLNotify(tree);
    MakeBoundSerializer(&m_value->numcompleted).ReadElementNotify(L"numcompleted", tree);
}

void RV3BoundSerializer<KVQuestSubTaskCountedUniqueData>::WriteXML(RV3XMLTree& tree) {
    BindParent<KVQuestSubTaskCountedData>(*m_value).WriteXMLNotify(tree);
    RV3SznMap ids(&m_value->idscounted, L"id");
    MakeBoundSerializer(&ids).WriteElementNotify(L"idscounted", tree);
}

void RV3BoundSerializer<KVQuestSubTaskCountedUniqueData>::ReadXML(const RV3XMLTree& tree) {
    BindParent<KVQuestSubTaskCountedData>(*m_value).ReadXMLNotify(tree);
    RV3SznMap ids(&m_value->idscounted, L"id");
    MakeBoundSerializer(&ids).ReadElementNotify(L"idscounted", tree);
}

void RV3BoundSerializer<KVQuestSubTaskIncrementalData>::WriteXML(RV3XMLTree& tree) {
    BindParent<KVQuestSubTaskData>(*m_value).WriteXMLNotify(tree);
    MakeBoundSerializer(&m_value->progress).WriteElementNotify(L"progress", tree);
}

void RV3BoundSerializer<KVQuestSubTaskIncrementalData>::ReadXML(const RV3XMLTree& tree) {
    BindParent<KVQuestSubTaskData>(*m_value).ReadXMLNotify(tree);
    MakeBoundSerializer(&m_value->progress).ReadElementNotify(L"progress", tree);
}
