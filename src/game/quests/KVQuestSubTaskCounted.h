#pragma once
// The family of subtasks that count events up to a total: accomplished once
// the record's "numcompleted" reaches "numtotal". Element: the base fields,
// then "numtotal" (left out at 1). The status line's elements of ids
// "completed" and "total" show the two numbers.

#include <cstdint>

#include "game/quests/KVQuestSubTask.h"

class KVQuestSubTaskCountedData;

class KVQuestSubTaskCounted : public KVQuestSubTask {
public:
    std::unique_ptr<RV3XMLTree> BuildStatusMarkup() override;
    std::unique_ptr<KVQuestSubTaskData> NewData() const override;
    bool AcceptsData(const KVQuestSubTaskData& data) const override;
    bool IsAccomplished() const override;
    float GetCompletionDate() const override;

    uint32_t numtotal = 1;  // "numtotal"

protected:
    // The attached record as the family's; null before linking.
    KVQuestSubTaskCountedData* Counts() const;
};

template <>
class RV3BoundSerializer<KVQuestSubTaskCounted> : public RV3BoundSerializerBase<KVQuestSubTaskCounted> {
public:
    using RV3BoundSerializerBase<KVQuestSubTaskCounted>::RV3BoundSerializerBase;
    void WriteXML(RV3XMLTree& tree) override;
    void ReadXML(const RV3XMLTree& tree) override;
};

extern template class RV3BoundSerializerBase<KVQuestSubTaskCounted>;
