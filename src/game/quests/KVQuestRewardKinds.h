#pragma once
// The kinds of quest reward, each under the key its task element names it by
// (KVQuestTaskLists.h), with its own fields after the base's. Their awards
// are in KVQuestRewardAwards.cpp, their texts in KVQuestRewardTexts.cpp, their
// field lists in KVQuestRewardFields.cpp.
//
// A field with a default is written only when it differs from it and takes it
// when its element is absent; one without (gold, cargo, the relation changes,
// the expand reward's name) is always written and keeps its value when
// absent, which the constructors make 0. Text fields travel as the names of
// game texts.

#include <cstdint>
#include <list>
#include <string>

#include "game/quests/KVQuestReward.h"
#include "game/world/KVCmdObject.h"
#include "rv3/types/RV3BoundSerializerBase.h"
#include "rv3/types/RV3BoundSerializerEnum.h"

class KVCmdObject;
class KVEntityFaction;

// "rewardgold": gold for the player's faction. Money is a daily rate: the
// amount joins the faction's base income.
class KVQuestRewardGold : public KVQuestReward {
public:
    void Award(KVQuestTask& task) override;
    int32_t GetDefaultIncompleteTextId(KVQuestTask& task) const override;
    int32_t GetDefaultCompleteTextId(KVQuestTask& task) const override;
    std::unique_ptr<RV3XMLTree> FillText(KVQuestTask& task, std::unique_ptr<RV3XMLTree> text) override;

    uint32_t gold = 0;  // "gold"
};

// "rewardbrigade": a new brigade of the player's, made in a container.
class KVQuestRewardBrigade : public KVQuestReward {
public:
    enum class BrigadeSpecialType : int32_t { None = 0, General = 1 };

    void Award(KVQuestTask& task) override;
    int32_t GetDefaultIncompleteTextId(KVQuestTask& task) const override;
    int32_t GetDefaultCompleteTextId(KVQuestTask& task) const override;
    std::unique_ptr<RV3XMLTree> FillText(KVQuestTask& task, std::unique_ptr<RV3XMLTree> text) override;

    std::string brigadetype;   // the brigade entity type's name
    int32_t     pedia = 0;     // game texts: the encyclopedia page, the name (required), the tooltip
    int32_t     name = 0;
    int32_t     tooltip = 0;
    std::string tag;           // the new brigade's script tag
    std::string home;          // script tag of its home; empty: none
    std::string container;     // script tag of what takes it in; empty: the home
    int32_t     initiative = -1;  // skills; negative keeps the type's
    int32_t     logistics = -1;
    int32_t     heroics = -1;
    int32_t     engineering = -1;
    BrigadeSpecialType specialtype = BrigadeSpecialType::None;  // chooses the texts only
};

// "rewardexpand": one more reinforcement for a brigade.
class KVQuestRewardExpand : public KVQuestReward {
public:
    void Award(KVQuestTask& task) override;
    int32_t GetDefaultIncompleteTextId(KVQuestTask& task) const override;
    int32_t GetDefaultCompleteTextId(KVQuestTask& task) const override;
    std::unique_ptr<RV3XMLTree> FillText(KVQuestTask& task, std::unique_ptr<RV3XMLTree> text) override;

    std::string tag;   // the brigade's script tag
    int32_t     name = 0;  // game text shown as the brigade's name
};

// "rewardobjective": opens an objective, or one of its tasks.
class KVQuestRewardObjective : public KVQuestReward {
public:
    void Award(KVQuestTask& task) override;
    int32_t GetDefaultIncompleteTextId(KVQuestTask& task) const override;
    int32_t GetDefaultCompleteTextId(KVQuestTask& task) const override;
    std::unique_ptr<RV3XMLTree> FillText(KVQuestTask& task, std::unique_ptr<RV3XMLTree> text) override;

    std::wstring objective;  // "objective" or "objective.task"
};

// "rewardcargo": cargo into an object's store.
class KVQuestRewardCargo : public KVQuestReward {
public:
    void Award(KVQuestTask& task) override;
    int32_t GetDefaultIncompleteTextId(KVQuestTask& task) const override;
    int32_t GetDefaultCompleteTextId(KVQuestTask& task) const override;
    std::unique_ptr<RV3XMLTree> FillText(KVQuestTask& task, std::unique_ptr<RV3XMLTree> text) override;

    std::string            object;  // an object ID when it begins with a digit, else a script tag
    KVCmdObject::CargoType type = KVCmdObject::kCargoSupplies;
    float                  cargo = 0.0f;
};

// "rewardmigrants": migrants sent out from a spawn point of the migrant goal.
class KVQuestRewardMigrants : public KVQuestReward {
public:
    void Award(KVQuestTask& task) override;
    int32_t GetDefaultIncompleteTextId(KVQuestTask& task) const override;
    int32_t GetDefaultCompleteTextId(KVQuestTask& task) const override;
    std::unique_ptr<RV3XMLTree> FillText(KVQuestTask& task, std::unique_ptr<RV3XMLTree> text) override;

    std::wstring spawnpoint;  // the spawn point's script tag
    uint32_t     size = 1;    // how many
};

// "rewardpop": people more or fewer in a city, within 0 and its maximum.
class KVQuestRewardPop : public KVQuestReward {
public:
    void Award(KVQuestTask& task) override;
    int32_t GetDefaultIncompleteTextId(KVQuestTask& task) const override;
    int32_t GetDefaultCompleteTextId(KVQuestTask& task) const override;
    std::unique_ptr<RV3XMLTree> FillText(KVQuestTask& task, std::unique_ptr<RV3XMLTree> text) override;

    int32_t     size = 1;
    std::string city;  // script tag
};

// "rewardpreventrebellion": a city that never rebels.
class KVQuestRewardPreventRebellion : public KVQuestReward {
public:
    void Award(KVQuestTask& task) override;
    int32_t GetDefaultIncompleteTextId(KVQuestTask& task) const override;
    int32_t GetDefaultCompleteTextId(KVQuestTask& task) const override;
    std::unique_ptr<RV3XMLTree> FillText(KVQuestTask& task, std::unique_ptr<RV3XMLTree> text) override;

    std::string city;  // script tag
};

// "rewardcapture": a city taken for the player.
class KVQuestRewardCapture : public KVQuestReward {
public:
    void Award(KVQuestTask& task) override;
    int32_t GetDefaultIncompleteTextId(KVQuestTask& task) const override;
    int32_t GetDefaultCompleteTextId(KVQuestTask& task) const override;
    std::unique_ptr<RV3XMLTree> FillText(KVQuestTask& task, std::unique_ptr<RV3XMLTree> text) override;

    std::string city;  // script tag
};

// "rewardfillrecruits": a city of the player's with all the recruits it can hold.
class KVQuestRewardFillRecruits : public KVQuestReward {
public:
    void Award(KVQuestTask& task) override;
    int32_t GetDefaultIncompleteTextId(KVQuestTask& task) const override;
    int32_t GetDefaultCompleteTextId(KVQuestTask& task) const override;
    std::unique_ptr<RV3XMLTree> FillText(KVQuestTask& task, std::unique_ptr<RV3XMLTree> text) override;

    std::string citytag;  // script tag
};

// "rewardhostility": the hostility of factions towards the player changes.
class KVQuestRewardHostility : public KVQuestReward {
public:
    void Award(KVQuestTask& task) override;
    int32_t GetDefaultIncompleteTextId(KVQuestTask& task) const override;
    int32_t GetDefaultCompleteTextId(KVQuestTask& task) const override;
    std::unique_ptr<RV3XMLTree> FillText(KVQuestTask& task, std::unique_ptr<RV3XMLTree> text) override;

    float                  hostility = 0.0f;  // added, the result held within 0 .. 1
    std::list<std::string> factions;          // "faction", one element each
};

// "rewardintimidation": the player's intimidation of factions changes.
class KVQuestRewardIntimidation : public KVQuestReward {
public:
    void Award(KVQuestTask& task) override;
    int32_t GetDefaultIncompleteTextId(KVQuestTask& task) const override;
    int32_t GetDefaultCompleteTextId(KVQuestTask& task) const override;
    std::unique_ptr<RV3XMLTree> FillText(KVQuestTask& task, std::unique_ptr<RV3XMLTree> text) override;

    float                  intimidation = 0.0f;  // added, the result held within -1 .. 1
    std::list<std::string> factions;             // "faction", one element each
};

RV3_ENUM_NAMES(KVQuestRewardBrigade::BrigadeSpecialType, {"none", KVQuestRewardBrigade::BrigadeSpecialType::None},
               {"general", KVQuestRewardBrigade::BrigadeSpecialType::General});

// Declares a reward kind's field list, compiled once with the kinds.
#define KV_DECLARE_QUEST_REWARD_FIELDS(Kind)                                    \
    template <>                                                                 \
    class RV3BoundSerializer<Kind> : public RV3BoundSerializerBase<Kind> {      \
    public:                                                                     \
        using RV3BoundSerializerBase<Kind>::RV3BoundSerializerBase;             \
        void WriteXML(RV3XMLTree& tree) override;                               \
        void ReadXML(const RV3XMLTree& tree) override;                          \
    };                                                                          \
    extern template class RV3BoundSerializerBase<Kind>

KV_DECLARE_QUEST_REWARD_FIELDS(KVQuestRewardGold);
// Reading raises when "pedia" names a text whose encyclopedia page has no title.
KV_DECLARE_QUEST_REWARD_FIELDS(KVQuestRewardBrigade);
KV_DECLARE_QUEST_REWARD_FIELDS(KVQuestRewardExpand);
KV_DECLARE_QUEST_REWARD_FIELDS(KVQuestRewardObjective);
KV_DECLARE_QUEST_REWARD_FIELDS(KVQuestRewardCargo);
KV_DECLARE_QUEST_REWARD_FIELDS(KVQuestRewardMigrants);
KV_DECLARE_QUEST_REWARD_FIELDS(KVQuestRewardPop);
KV_DECLARE_QUEST_REWARD_FIELDS(KVQuestRewardPreventRebellion);
KV_DECLARE_QUEST_REWARD_FIELDS(KVQuestRewardCapture);
KV_DECLARE_QUEST_REWARD_FIELDS(KVQuestRewardFillRecruits);
KV_DECLARE_QUEST_REWARD_FIELDS(KVQuestRewardHostility);
KV_DECLARE_QUEST_REWARD_FIELDS(KVQuestRewardIntimidation);
