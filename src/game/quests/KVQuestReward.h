#pragma once
// What completing a quest task gives. A task awards its rewards in list order
// when it completes; the quest log and the completion message list each
// reward by the text it builds for that task. This base is itself a kind
// ("reward"): it gives nothing and shows only its own texts. The kinds are
// declared in KVQuestRewardKinds.h.
//
// Element layout (the kind's key names it, no attributes): "stringincomplete"
// and "stringcomplete", the names of game texts, written unless 0; then the
// kind's own fields.

#include <cstdint>
#include <memory>

#include "rv3/types/RV3BoundSerializerBase.h"

class KVQuestTask;
class RV3XMLTree;

class KVQuestReward {
public:
    KVQuestReward() = default;
    KVQuestReward(const KVQuestReward&) = delete;
    KVQuestReward& operator=(const KVQuestReward&) = delete;
    virtual ~KVQuestReward();

    // Applies the reward to the task's game; the base gives nothing.
    virtual void Award(KVQuestTask& task);
    // The reward's text while the task is incomplete; the caller owns it.
    // Its own text, else the kind's default, filled by FillText; an empty
    // element when neither names a text.
    virtual std::unique_ptr<RV3XMLTree> BuildIncompleteText(KVQuestTask& task);
    // The reward's text once the task is complete; the caller owns it.
    virtual std::unique_ptr<RV3XMLTree> BuildCompleteText(KVQuestTask& task);
    // The kind's texts when the element names none; 0 for none.
    virtual int32_t GetDefaultIncompleteTextId(KVQuestTask& task) const;
    virtual int32_t GetDefaultCompleteTextId(KVQuestTask& task) const;
    // Fills the reward's values and links into the parsed text and hands it
    // back; the base leaves it as it is.
    virtual std::unique_ptr<RV3XMLTree> FillText(KVQuestTask& task, std::unique_ptr<RV3XMLTree> text);

    int32_t stringincomplete = 0;  // game text indexes; 0: the kind's default
    int32_t stringcomplete = 0;

private:
    std::unique_ptr<RV3XMLTree> BuildText(KVQuestTask& task, int32_t id);
};

template <>
class RV3BoundSerializer<KVQuestReward> : public RV3BoundSerializerBase<KVQuestReward> {
public:
    using RV3BoundSerializerBase<KVQuestReward>::RV3BoundSerializerBase;
    void WriteXML(RV3XMLTree& tree) override;
    void ReadXML(const RV3XMLTree& tree) override;
};

// Compiled once, in game/quests/KVQuestReward.cpp (see RV3BoundSerializerBase.h).
extern template class RV3BoundSerializerBase<KVQuestReward>;
