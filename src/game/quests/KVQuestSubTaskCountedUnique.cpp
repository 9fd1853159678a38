/*
 * Counts distinct objects by keeping their IDs in the attached record, whose set of IDs gives the
 * count.
 */
#include "game/quests/KVQuestSubTaskCountedUnique.h"

#include <typeinfo>

#include "game/quests/KVQuestSubTaskData.h"
#include "game/quests/KVQuestTask.h"
#include "game/world/KVWorldObject.h"
#include "rv3/types/RV3BoundSerializer.h"

template class RV3BoundSerializerBase<KVQuestSubTaskCountedUnique>;

std::unique_ptr<KVQuestSubTaskData> KVQuestSubTaskCountedUnique::NewData() const {
    return std::make_unique<KVQuestSubTaskCountedUniqueData>();
}

bool KVQuestSubTaskCountedUnique::AcceptsData(const KVQuestSubTaskData& record) const {
    // Compares the exact type, so a plain counted record is refused; CountObject casts to this
    // kind without a check.
    return typeid(record) == typeid(KVQuestSubTaskCountedUniqueData);
}

void KVQuestSubTaskCountedUnique::Evaluate() {
    if (IsLive()) Complete();
}

void KVQuestSubTaskCountedUnique::CountObject(const KVWorldObject& object) {
    auto* record = static_cast<KVQuestSubTaskCountedUniqueData*>(data);
    if (!record || !IsLive() || !RequirementsMet()) return;
    // Tested before the ID is stored, so an object arriving after the total is reached leaves no
    // ID behind.
    if (record->numcompleted >= numtotal) return;
    // emplace reports false for an ID already present, which ends the call with the count
    // untouched.
    if (!record->idscounted.emplace(object.GetID(), true).second) return;
    record->numcompleted = static_cast<uint32_t>(record->idscounted.size());
    Complete();
    if (!task->IsComplete()) task->Activate(true);
}

void RV3BoundSerializer<KVQuestSubTaskCountedUnique>::WriteXML(RV3XMLTree& tree) {
    RV3Serializer<KVQuestSubTaskCounted>().Bind(m_value).WriteXMLNotify(tree);
}

void RV3BoundSerializer<KVQuestSubTaskCountedUnique>::ReadXML(const RV3XMLTree& tree) {
    RV3Serializer<KVQuestSubTaskCounted>().Bind(m_value).ReadXMLNotify(tree);
}
