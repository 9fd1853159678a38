// The field lists of the reward kinds: the base's fields on the same element
// first, then the kind's own in element order.

#include <list>
#include <string>

#include "game/KVLanguageModule.h"
#include "game/quests/KVQuestRewardKinds.h"
#include "game/quests/KVQuestRewardSupport.h"
#include "game/world/KVSavedFields.h"
#include "rv3/core/RV3Base.h"
#include "rv3/core/RV3Exception.h"
#include "rv3/core/RV3Language.h"
#include "rv3/core/RV3StringUtils.h"
#include "rv3/types/RV3BoundSerializer.h"
#include "rv3/types/RV3BoundSerializerEnum.h"
#include "rv3/types/RV3BoundSerializerString.h"
#include "rv3/types/RV3SznContainer.h"
#include "rv3/xml/RV3XMLTree.h"

// Named, not anonymous: the unity build joins this file with others.
namespace kvrewardfields {

using kvquests::BindTextName;

// The kind's own fields, both ways: each bound field goes through one saved-fields pass.
template <class Kind, class Tree, class Fields>
void VisitOwnFields(Kind& reward, Tree& tree, Fields&& fields) {
    // Tree is deduced as const when reading and non-const when writing, and that alone decides
    // which way the fields travel. A field list therefore never asks for the direction.
    KVSavedFields saved(tree);
    // Every visit(key, serializer) in a field list lands here and takes effect at once, so a later
    // field can be bound using the value of an earlier one.
    fields(reward, [&](const wchar_t* key, auto&& field) { saved.Through(key, field); });
}

template <class Kind, class Fields>
void WriteReward(Kind& reward, RV3XMLTree& tree, Fields&& fields) {
    // Bound as a plain KVQuestReward, so the base's two text fields are written and not the kind's
    // own WriteXML, which would lead back here.
    RV3Serializer<KVQuestReward>().Bind(&reward).WriteXMLNotify(tree);
    VisitOwnFields(reward, tree, fields);
}

template <class Kind, class Fields>
void ReadReward(Kind& reward, const RV3XMLTree& tree, Fields&& fields) {
    // Same order as WriteReward: the base's fields are in place before the kind's own are read.
    RV3Serializer<KVQuestReward>().Bind(&reward).ReadXMLNotify(tree);
    VisitOwnFields(reward, tree, fields);
}

struct GoldFields {
    template <class Visit>
    void operator()(KVQuestRewardGold& reward, Visit&& visit) const {
        visit(L"gold", MakeBoundSerializer(&reward.gold));
    }
};

// The brigade's fields up to "pedia", and those after it; the reader checks
// the page between the two.
struct BrigadeFieldsBefore {
    template <class Visit>
    void operator()(KVQuestRewardBrigade& reward, Visit&& visit) const {
        visit(L"brigadetype", MakeBoundSerializer(&reward.brigadetype));
        // Travels as the names "none" and "general" from RV3_ENUM_NAMES; None is the default and
        // leaves no element.
        visit(L"specialtype", MakeBoundSerializer(&reward.specialtype, KVQuestRewardBrigade::BrigadeSpecialType::None));
        // A missing name reads as 0 without complaint here; it is Award that refuses to make a
        // brigade without one.
        visit(L"name", BindTextName(reward.name));
        visit(L"tooltip", BindTextName(reward.tooltip));
        // Must stay in this half: ReadXML checks reward.pedia as soon as this list has run.
        visit(L"pedia", BindTextName(reward.pedia));
    }
};

struct BrigadeFieldsAfter {
    template <class Visit>
    void operator()(KVQuestRewardBrigade& reward, Visit&& visit) const {
        visit(L"tag", MakeBoundSerializer(&reward.tag, std::string()));
        // Has to be visited before "container", whose default is copied from it. With home "fort"
        // and container "fort" no container is written, and reading fills in "fort" again. In the
        // other order an absent container would take the home from before the read, empty in a new
        // reward.
        visit(L"home", MakeBoundSerializer(&reward.home));
        // The home as it stands now, just read or about to be written: a
        // container equal to it is not written, and none reads as the home.
        visit(L"container", MakeBoundSerializer(&reward.container, std::string(reward.home)));
        // For the four skills 0 is a real level and is written; only -1 is left out, and Award
        // skips negatives. The order here differs from Award's skill array, which does no harm
        // because each key is bound to its own member.
        visit(L"initiative", MakeBoundSerializer(&reward.initiative, -1));
        visit(L"engineering", MakeBoundSerializer(&reward.engineering, -1));
        visit(L"heroics", MakeBoundSerializer(&reward.heroics, -1));
        visit(L"logistics", MakeBoundSerializer(&reward.logistics, -1));
    }
};

struct ExpandFields {
    template <class Visit>
    void operator()(KVQuestRewardExpand& reward, Visit&& visit) const {
        visit(L"tag", MakeBoundSerializer(&reward.tag));
        // The one text bound without a default: always written, 0 as an empty element.
        visit(L"name", BindTextName(reward.name, false));
    }
};

struct ObjectiveFields {
    template <class Visit>
    void operator()(KVQuestRewardObjective& reward, Visit&& visit) const {
        // Kept as one string, dot included; it is resolved through FindTask when the reward is
        // awarded, not while reading.
        visit(L"objective", MakeBoundSerializer(&reward.objective));
    }
};

struct CargoFields {
    template <class Visit>
    void operator()(KVQuestRewardCargo& reward, Visit&& visit) const {
        // Stays text because Award decides what it means: "17" is looked up as an ID, "depot" as a
        // script tag.
        visit(L"object", MakeBoundSerializer(&reward.object));
        visit(L"cargo", MakeBoundSerializer(&reward.cargo));
        // The default equals the member's initial value, so a reward read without "type" matches a
        // newly made one.
        visit(L"type", MakeBoundSerializer(&reward.type, KVCmdObject::kCargoSupplies));
    }
};

struct MigrantsFields {
    template <class Visit>
    void operator()(KVQuestRewardMigrants& reward, Visit&& visit) const {
        visit(L"spawnpoint", MakeBoundSerializer(&reward.spawnpoint));
        visit(L"size", MakeBoundSerializer(&reward.size, 1u));
    }
};

struct PopFields {
    template <class Visit>
    void operator()(KVQuestRewardPop& reward, Visit&& visit) const {
        visit(L"city", MakeBoundSerializer(&reward.city));
        // Signed, unlike the migrants' size: -300 on a city of 200 people leaves 0. A size of 0
        // differs from the default and is written, though Award then does nothing.
        visit(L"size", MakeBoundSerializer(&reward.size, 1));
    }
};

// Serves kinds that each declare their own city member; the base has none, hence the Kind
// parameter.
template <class Kind>
struct CityFields {
    template <class Visit>
    void operator()(Kind& reward, Visit&& visit) const {
        visit(L"city", MakeBoundSerializer(&reward.city));
    }
};

struct RecruitsFields {
    template <class Visit>
    void operator()(KVQuestRewardFillRecruits& reward, Visit&& visit) const {
        // The key is "citytag", so CityFields, which is tied to "city", cannot serve this kind.
        visit(L"citytag", MakeBoundSerializer(&reward.citytag));
    }
};

// One list for both relation rewards: Change selects the float member at compile time, while key
// gives its element name at run time.
template <class Kind, float Kind::*Change>
struct RelationFields {
    // Only the pointer is held, so it must outlive the list; the string literals passed below do.
    const wchar_t* key;
    template <class Visit>
    void operator()(Kind& reward, Visit&& visit) const {
        visit(key, MakeBoundSerializer(&(reward.*Change)));
        // The wrapper works on reward.factions through its address. It can be a local because the
        // visit is finished before it goes out of scope.
        RV3SznContainer factions(&reward.factions);
        visit(L"faction", MakeBoundSerializer(&factions));
    }
};

// The text whose name is the page's with "::ARTICLETITLE": its index, 0 when
// the table has none.
uint32_t ArticleTitle(const std::string& page) {
    // For page "FORT" the name sought is "FORT::ARTICLETITLE". A failed lookup returns a literal
    // 0, whatever was left in index.
    uint32_t index = 0;
    if (!GetLanguage(kLanguageKV).TryGetIndex(page + "::ARTICLETITLE", index)) return 0;
    return index;
}

}  // namespace kvrewardfields

// Fields is an expression pasted into both bodies, so each call builds a fresh list object. Use
// the macro at global scope, after the kind's KV_DECLARE_QUEST_REWARD_FIELDS, whose extern
// template it satisfies.
#define KV_DEFINE_QUEST_REWARD_FIELDS(Kind, Fields)                  \
    template class RV3BoundSerializerBase<Kind>;                     \
    void RV3BoundSerializer<Kind>::WriteXML(RV3XMLTree& tree) {      \
        kvrewardfields::WriteReward(*m_value, tree, Fields);                         \
    }                                                                \
    void RV3BoundSerializer<Kind>::ReadXML(const RV3XMLTree& tree) { \
        kvrewardfields::ReadReward(*m_value, tree, Fields);                          \
    }

// The brigade is not among these because its list comes in two halves. The relation kinds wrap
// their argument in parentheses, since the comma between the template arguments would otherwise
// split it into two macro arguments.
KV_DEFINE_QUEST_REWARD_FIELDS(KVQuestRewardGold, kvrewardfields::GoldFields())
KV_DEFINE_QUEST_REWARD_FIELDS(KVQuestRewardExpand, kvrewardfields::ExpandFields())
KV_DEFINE_QUEST_REWARD_FIELDS(KVQuestRewardObjective, kvrewardfields::ObjectiveFields())
KV_DEFINE_QUEST_REWARD_FIELDS(KVQuestRewardCargo, kvrewardfields::CargoFields())
KV_DEFINE_QUEST_REWARD_FIELDS(KVQuestRewardMigrants, kvrewardfields::MigrantsFields())
KV_DEFINE_QUEST_REWARD_FIELDS(KVQuestRewardPop, kvrewardfields::PopFields())
KV_DEFINE_QUEST_REWARD_FIELDS(KVQuestRewardPreventRebellion, kvrewardfields::CityFields<KVQuestRewardPreventRebellion>())
KV_DEFINE_QUEST_REWARD_FIELDS(KVQuestRewardCapture, kvrewardfields::CityFields<KVQuestRewardCapture>())
KV_DEFINE_QUEST_REWARD_FIELDS(KVQuestRewardFillRecruits, kvrewardfields::RecruitsFields())
KV_DEFINE_QUEST_REWARD_FIELDS(KVQuestRewardHostility,
                              (kvrewardfields::RelationFields<KVQuestRewardHostility, &KVQuestRewardHostility::hostility>{L"hostility"}))
KV_DEFINE_QUEST_REWARD_FIELDS(KVQuestRewardIntimidation,
                              (kvrewardfields::RelationFields<KVQuestRewardIntimidation, &KVQuestRewardIntimidation::intimidation>{
                                  L"intimidation"}))

template class RV3BoundSerializerBase<KVQuestRewardBrigade>;

void RV3BoundSerializer<KVQuestRewardBrigade>::WriteXML(RV3XMLTree& tree) {
    // Writes the base's fields and the first half; the second half follows on the same tree,
    // giving the order that ReadXML goes through.
    kvrewardfields::WriteReward(*m_value, tree, kvrewardfields::BrigadeFieldsBefore());
    kvrewardfields::VisitOwnFields(*m_value, tree, kvrewardfields::BrigadeFieldsAfter());
}

void RV3BoundSerializer<KVQuestRewardBrigade>::ReadXML(const RV3XMLTree& tree) {
    KVQuestRewardBrigade& reward = *m_value;
    // Fills reward.pedia, which the check below depends on.
    kvrewardfields::ReadReward(reward, tree, kvrewardfields::BrigadeFieldsBefore());
    // An index of 0 means no page was named, so there is no title to look for.
    if (reward.pedia != 0) {
        // The field holds an index by now, so the page's name is fetched back from the table to
        // build the title's name.
        const std::string& page = GetLanguage(kLanguageKV).GetName(static_cast<uint32_t>(reward.pedia));
        if (kvrewardfields::ArticleTitle(page) == 0)
            RV3_THROW(RV3Exception,
                      "Error loading brigade reward. Given brigade pedia page (" + page +
                          ") does not exist (Missing Article Title).",
                      "KVQuestReward");
    }
    // Reached only when the page check passes; after a raise the base's fields and the first half
    // are already set, while tag, home, container and skills keep their old values.
    kvrewardfields::VisitOwnFields(reward, tree, kvrewardfields::BrigadeFieldsAfter());
}
