#pragma once
// The family of subtasks that are done or not: the record's "accomplished"
// flag is the condition. Adds no fields to the element.

#include "game/quests/KVQuestSubTask.h"

class KVQuestSubTaskSimple : public KVQuestSubTask {
public:
    std::unique_ptr<KVQuestSubTaskData> NewData() const override;
    bool AcceptsData(const KVQuestSubTaskData& data) const override;
    bool IsAccomplished() const override;
    float GetCompletionDate() const override;
};

template <>
class RV3BoundSerializer<KVQuestSubTaskSimple> : public RV3BoundSerializerBase<KVQuestSubTaskSimple> {
public:
    using RV3BoundSerializerBase<KVQuestSubTaskSimple>::RV3BoundSerializerBase;
    void WriteXML(RV3XMLTree& tree) override;
    void ReadXML(const RV3XMLTree& tree) override;
};

extern template class RV3BoundSerializerBase<KVQuestSubTaskSimple>;
