#pragma once
// The family of subtasks that are done or not: the record's "accomplished"
// flag is the condition. Adds no fields to the element.

#include "game/quests/KVQuestSubTask.h"

class KVQuestSubTaskSimpleData;

class KVQuestSubTaskSimple : public KVQuestSubTask {
public:
    std::unique_ptr<KVQuestSubTaskData> NewData() const override;
    bool AcceptsData(const KVQuestSubTaskData& data) const override;
    bool IsAccomplished() const override;
    float GetCompletionDate() const override;

protected:
    // The attached record as the family's; null before linking.
    KVQuestSubTaskSimpleData* Flag() const;
    // Sets the flag, completes, then activates the task when the flag is set
    // and the task is not complete.
    void Conclude(bool accomplished);
};

template <>
class RV3BoundSerializer<KVQuestSubTaskSimple> : public RV3BoundSerializerBase<KVQuestSubTaskSimple> {
public:
    using RV3BoundSerializerBase<KVQuestSubTaskSimple>::RV3BoundSerializerBase;
    void WriteXML(RV3XMLTree& tree) override;
    void ReadXML(const RV3XMLTree& tree) override;
};

extern template class RV3BoundSerializerBase<KVQuestSubTaskSimple>;
