#pragma once
// The family of subtasks that progress in steps: the record's "progress",
// the fraction done, finishes them at 1. Adds no fields to the element; the
// status line's element of id "progress" shows the percentage in tens.

#include "game/quests/KVQuestSubTask.h"

class KVQuestSubTaskIncremental : public KVQuestSubTask {
public:
    std::unique_ptr<RV3XMLTree> BuildStatusMarkup() override;
    std::unique_ptr<KVQuestSubTaskData> NewData() const override;
    bool AcceptsData(const KVQuestSubTaskData& data) const override;
    bool IsAccomplished() const override;
    float GetCompletionDate() const override;
};

template <>
class RV3BoundSerializer<KVQuestSubTaskIncremental> : public RV3BoundSerializerBase<KVQuestSubTaskIncremental> {
public:
    using RV3BoundSerializerBase<KVQuestSubTaskIncremental>::RV3BoundSerializerBase;
    void WriteXML(RV3XMLTree& tree) override;
    void ReadXML(const RV3XMLTree& tree) override;
};

extern template class RV3BoundSerializerBase<KVQuestSubTaskIncremental>;
