/*
 * Keeps a done-or-not subtask's condition in its attached record and leaves all XML fields to the
 * base serializer.
 */
#include "game/quests/KVQuestSubTaskSimple.h"

#include <typeinfo>

#include "game/quests/KVQuestSubTaskData.h"
#include "rv3/types/RV3BoundSerializer.h"

template class RV3BoundSerializerBase<KVQuestSubTaskSimple>;

std::unique_ptr<KVQuestSubTaskData> KVQuestSubTaskSimple::NewData() const {
    return std::make_unique<KVQuestSubTaskSimpleData>();
}

bool KVQuestSubTaskSimple::AcceptsData(const KVQuestSubTaskData& record) const {
    // Compares the exact type, so a record class derived from this one is refused too; the
    // unchecked casts in IsAccomplished and Flag count on this.
    return typeid(record) == typeid(KVQuestSubTaskSimpleData);
}

bool KVQuestSubTaskSimple::IsAccomplished() const {
    return data && static_cast<const KVQuestSubTaskSimpleData*>(data)->accomplished;
}

float KVQuestSubTaskSimple::GetCompletionDate() const { return data ? data->completiondate : 0.0f; }

KVQuestSubTaskSimpleData* KVQuestSubTaskSimple::Flag() const { return static_cast<KVQuestSubTaskSimpleData*>(data); }

void KVQuestSubTaskSimple::Conclude(bool accomplished) {
    // Needs an attached record, as Flag() is null before linking. Set before Complete(), so
    // whatever that runs already sees the new state.
    Flag()->accomplished = accomplished;
    Complete();
    if (accomplished) ActivateTask();
}

void RV3BoundSerializer<KVQuestSubTaskSimple>::WriteXML(RV3XMLTree& tree) {
    RV3Serializer<KVQuestSubTask>().Bind(m_value).WriteXMLNotify(tree);
}

void RV3BoundSerializer<KVQuestSubTaskSimple>::ReadXML(const RV3XMLTree& tree) {
    RV3Serializer<KVQuestSubTask>().Bind(m_value).ReadXMLNotify(tree);
}
