/*
 * Builds a reward's display text and carries its two text indexes to and from XML. Both public
 * builders pick an index, the reward's own or else the virtual default, and pass it to BuildText,
 * which parses that entry and sends the tree through the virtual FillText. Reading and writing
 * share the field list in VisitFields, so they cannot drift apart. The kvquests helpers hand the
 * reward kinds their world, factions and text binding as references or values, raising when a
 * pointer behind them is null.
 */
#include "game/quests/KVQuestReward.h"

#include <string>

#include "game/KVLanguageModule.h"
#include "game/factions/KVEntityFaction.h"
#include "game/quests/KVQuestRewardSupport.h"
#include "game/quests/KVQuestTask.h"
#include "game/world/KVSavedFields.h"
#include "game/world/KVWorldContext.h"
#include "game/world/KVWorldFactions.h"
#include "rv3/core/RV3Base.h"
#include "rv3/core/RV3Exception.h"
#include "rv3/core/RV3Language.h"
#include "rv3/core/RV3StringUtils.h"
#include "rv3/types/RV3BoundSerializer.h"
#include "rv3/types/RV3FactorySerializer.h"
#include "rv3/xml/RV3XMLElement.h"
#include "rv3/xml/RV3XMLTree.h"

template class RV3BoundSerializerBase<KVQuestReward>;

namespace kvquests {
namespace {

// The empty name becomes 0 without a table lookup, so the empty default set in BindTextName comes
// back as "no text".
int32_t TextIndex(const RV3Language& table, const std::string& key) {
    return key.empty() ? 0 : static_cast<int32_t>(table.GetIndex(key));
}

const std::string& TextName(const RV3Language& table, int32_t index) {
    return table.GetName(static_cast<uint32_t>(index));
}

}  // namespace

RV3BoundSerializer<std::string> BindTextName(int32_t& index, bool withDefault) {
    const RV3Language& table = GetLanguage(kLanguageKV);
    RV3Serializer<std::string> serializer;
    if (withDefault) serializer.SetDefault(std::make_unique<std::string>());
    // The factory is given the address of index, so the reward that holds it must outlive the
    // returned serializer.
    return serializer.BindProperty(MakeFactorySerializer<std::string>(&table, &TextName, &TextIndex, &index));
}

KVWorldContext& RewardWorld(const KVQuestTask& task) {
    KVWorldContext* world = task.GetWorld();
    if (!world) RV3_THROW(RV3Exception, "The quest task '" + ToUTF8(task.name) + "' plays in no game.", "KVQuestReward");
    return *world;
}

KVEntityFaction& PlayerFaction(KVWorldContext& world) {
    KVWorldFactions& factions = world.Factions();
    KVEntityFaction* player = factions.GetFaction(factions.GetPlayerFactionIndex());
    if (!player) RV3_THROW(RV3Exception, std::string("The game has no player's faction."), "KVQuestReward");
    return *player;
}

KVEntityFaction& MigrantFaction(KVWorldContext& world) {
    // Fixed at index 0, whichever faction the player has, unlike PlayerFaction, which asks for the
    // index.
    KVEntityFaction* independents = world.Factions().GetFaction(0);
    if (!independents) RV3_THROW(RV3Exception, std::string("Migrant faction not found."), "KVQuestReward");
    return *independents;
}

}  // namespace kvquests

KVQuestReward::~KVQuestReward() = default;

void KVQuestReward::Award(KVQuestTask&) {}

std::unique_ptr<RV3XMLTree> KVQuestReward::BuildIncompleteText(KVQuestTask& task) {
    // With stringincomplete 0 and a kind's default of 12, entry 12 is parsed; if both are 0,
    // BuildText returns an empty tree.
    return BuildText(task, stringincomplete != 0 ? stringincomplete : GetDefaultIncompleteTextId(task));
}

std::unique_ptr<RV3XMLTree> KVQuestReward::BuildCompleteText(KVQuestTask& task) {
    return BuildText(task, stringcomplete != 0 ? stringcomplete : GetDefaultCompleteTextId(task));
}

int32_t KVQuestReward::GetDefaultIncompleteTextId(KVQuestTask&) const { return 0; }

int32_t KVQuestReward::GetDefaultCompleteTextId(KVQuestTask&) const { return 0; }

std::unique_ptr<RV3XMLTree> KVQuestReward::FillText(KVQuestTask&, std::unique_ptr<RV3XMLTree> text) { return text; }

// The table has no entry 0: a reward that names no text shows nothing, and
// nothing is filled into nothing.
std::unique_ptr<RV3XMLTree> KVQuestReward::BuildText(KVQuestTask& task, int32_t id) {
    auto text = std::make_unique<RV3XMLTree>();
    if (id == 0) return text;
    RV3XMLElement::Parse(*text, LanguageEntryText(GetLanguage(kLanguageKV).GetString(static_cast<uint32_t>(id))));
    // Ownership passes into FillText and back, so an override must return a tree, the same or
    // another.
    return FillText(task, std::move(text));
}

// Named, not anonymous: the unity build joins this file with others.
namespace kvquestreward {

void VisitFields(KVSavedFields& fields, KVQuestReward& reward) {
    fields.Through(L"stringincomplete", kvquests::BindTextName(reward.stringincomplete));
    fields.Through(L"stringcomplete", kvquests::BindTextName(reward.stringcomplete));
}

}  // namespace kvquestreward

void RV3BoundSerializer<KVQuestReward>::WriteXML(RV3XMLTree& tree) {
    // Write and read differ only in the constness of tree, which is what sets the direction of
    // KVSavedFields.
    KVSavedFields fields(tree);
    kvquestreward::VisitFields(fields, *m_value);
}

void RV3BoundSerializer<KVQuestReward>::ReadXML(const RV3XMLTree& tree) {
    KVSavedFields fields(tree);
    kvquestreward::VisitFields(fields, *m_value);
}
