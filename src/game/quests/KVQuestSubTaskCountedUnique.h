#pragma once
// The family of subtasks that count each object once, by its object ID; the
// IDs are the record's. Adds no fields to the element.

#include "game/quests/KVQuestSubTaskCounted.h"

class KVWorldObject;

class KVQuestSubTaskCountedUnique : public KVQuestSubTaskCounted {
public:
    std::unique_ptr<KVQuestSubTaskData> NewData() const override;
    bool AcceptsData(const KVQuestSubTaskData& data) const override;
    // Rechecks a running hold while the task and its objective have started.
    void Evaluate() override;

    // Counts the object unless its ID was counted before, while the subtask
    // is live, its prerequisites are finished and the total is not reached.
    void CountObject(const KVWorldObject& object);
};

template <>
class RV3BoundSerializer<KVQuestSubTaskCountedUnique> : public RV3BoundSerializerBase<KVQuestSubTaskCountedUnique> {
public:
    using RV3BoundSerializerBase<KVQuestSubTaskCountedUnique>::RV3BoundSerializerBase;
    void WriteXML(RV3XMLTree& tree) override;
    void ReadXML(const RV3XMLTree& tree) override;
};

extern template class RV3BoundSerializerBase<KVQuestSubTaskCountedUnique>;
