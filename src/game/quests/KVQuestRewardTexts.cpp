// The texts the reward kinds show in the quest log and the completion
// message: each kind's default texts and what it fills into a text's
// placeholders (the elements of the text whose "id" names them), with the
// links the game follows when one is clicked ("gotopos", "gototag", "gotoid",
// "href", "questlog"). A placeholder the text lacks gets nothing.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <list>
#include <sstream>
#include <string>

#include "game/KVLanguageModule.h"
#include "game/cities/KVCity.h"
#include "game/cities/KVHabitation.h"
#include "game/factions/KVEntityFaction.h"
#include "game/factions/KVFactionAI.h"
#include "game/factions/KVFactionTable.h"
#include "game/map/KVMapRegion.h"
#include "game/quests/KVQuestManager.h"
#include "game/quests/KVQuestObjective.h"
#include "game/quests/KVQuestRewardKinds.h"
#include "game/quests/KVQuestRewardSupport.h"
#include "game/quests/KVQuestTask.h"
#include "game/world/KVCmdObject.h"
#include "game/world/KVWorldContext.h"
#include "game/world/KVWorldFactions.h"
#include "game/world/KVWorldGround.h"
#include "game/world/KVWorldMessages.h"
#include "game/world/KVWorldObjects.h"
#include "rv3/core/RV3Base.h"
#include "rv3/core/RV3Exception.h"
#include "rv3/core/RV3Language.h"
#include "rv3/core/RV3StringUtils.h"
#include "rv3/core/RV3Vector.h"
#include "rv3/xml/RV3XMLBasicType.h"
#include "rv3/xml/RV3XMLCData.h"
#include "rv3/xml/RV3XMLElement.h"
#include "rv3/xml/RV3XMLTree.h"

using kvquests::RewardWorld;

// Named, not anonymous: the unity build joins this file with others.
namespace kvrewardtexts {

RV3XMLTree* Placeholder(RV3XMLTree& text, const wchar_t* id) { return text.FindChildById(id, true); }

void AppendText(RV3XMLTree& text, const wchar_t* id, const std::wstring& value) {
    if (RV3XMLTree* at = Placeholder(text, id)) at->AddChild(new RV3XMLCData(value));
}

void AppendInt(RV3XMLTree& text, const wchar_t* id, int32_t value) {
    if (RV3XMLTree* at = Placeholder(text, id)) at->AddChild(new RV3XMLInt(value));
}

// A game text parsed as markup, appended to parent's content; nothing for
// text 0, which the table does not hold.
void AppendParsed(RV3XMLTree& parent, int32_t index) {
    if (index != 0)
        RV3XMLElement::Parse(parent, LanguageEntryText(GetLanguage(kLanguageKV).GetString(static_cast<uint32_t>(index))));
}

// A float as the default stream form writes it (six significant digits).
std::wstring FloatText(float value) {
    std::wostringstream out;
    out << value;
    return out.str();
}

std::wstring PositionText(const RV3Vector& point) { return FloatText(point.x) + L", " + FloatText(point.y); }

// A new link element "a" at the end of parent, leading to target; the caller
// fills its content.
RV3XMLTree& AppendLink(RV3XMLTree& parent, const wchar_t* attribute, const std::wstring& target) {
    auto* link = new RV3XMLTree(L"a");
    link->SetAttribute(attribute, new RV3XMLCData(target));
    parent.AddChild(link);
    return *link;
}

// An encyclopedia page exists for name when the table has its title text.
bool HasArticle(const std::string& name) {
    uint32_t index = 0;
    return !name.empty() && GetLanguage(kLanguageKV).TryGetIndex(name + "::ARTICLETITLE", index) && index != 0;
}

// "city" gets the city's name and "gotoanchor" its position; nothing
// without the city.
void FillCity(KVQuestTask& task, RV3XMLTree& text, const std::string& tag) {
    KVCity* city = RewardWorld(task).Objects().FindCityByName(tag);
    if (!city) return;
    AppendText(text, L"city", city->GetDisplayName());
    if (RV3XMLTree* anchor = Placeholder(text, L"gotoanchor"))
        anchor->SetAttribute(L"gotopos", new RV3XMLCData(PositionText(city->GetPosition())));
}

// The sign, then the size of the change in hundredths; the listed factions'
// names with ", " between them. An unknown faction raises as the award does.
void FillRelation(KVQuestTask& task, RV3XMLTree& text, const wchar_t* id, float change,
                  const std::list<std::string>& names, const char* kind) {
    if (RV3XMLTree* at = Placeholder(text, id)) {
        at->AddChild(new RV3XMLCData(change >= 0.0f ? L"+" : L"-"));
        at->AddChild(new RV3XMLCData(FloatText(std::fabs(change) * 100.0f)));
    }
    KVWorldContext& world = RewardWorld(task);
    RV3XMLTree* list = Placeholder(text, L"factions");
    bool first = true;
    for (const std::string& name : names) {
        KVEntityFaction* faction = world.Factions().GetFactionTable().FindFactionByName(name);
        if (!faction)
            RV3_THROW(RV3Exception, std::string("Error awarding ") + kind + " change. Faction now found: " + name,
                      "KVQuestReward");
        if (!list) continue;
        if (!first) list->AddChild(new RV3XMLCData(L", "));
        list->AddChild(new RV3XMLCData(faction->GetName()));
        first = false;
    }
}

}  // namespace kvrewardtexts

#define KV_DEFAULT_REWARD_TEXTS(Kind, incomplete, complete)                                  \
    int32_t Kind::GetDefaultIncompleteTextId(KVQuestTask&) const { return incomplete; }      \
    int32_t Kind::GetDefaultCompleteTextId(KVQuestTask&) const { return complete; }

KV_DEFAULT_REWARD_TEXTS(KVQuestRewardGold, 1752, 1751)
KV_DEFAULT_REWARD_TEXTS(KVQuestRewardExpand, 1748, 1747)
KV_DEFAULT_REWARD_TEXTS(KVQuestRewardObjective, 1760, 1759)
KV_DEFAULT_REWARD_TEXTS(KVQuestRewardMigrants, 1758, 1757)
KV_DEFAULT_REWARD_TEXTS(KVQuestRewardPop, 1762, 1761)
KV_DEFAULT_REWARD_TEXTS(KVQuestRewardPreventRebellion, 1764, 1763)
KV_DEFAULT_REWARD_TEXTS(KVQuestRewardCapture, 1742, 1741)
KV_DEFAULT_REWARD_TEXTS(KVQuestRewardFillRecruits, 1768, 1767)
KV_DEFAULT_REWARD_TEXTS(KVQuestRewardHostility, 1754, 1753)
KV_DEFAULT_REWARD_TEXTS(KVQuestRewardIntimidation, 1756, 1755)

int32_t KVQuestRewardBrigade::GetDefaultIncompleteTextId(KVQuestTask&) const {
    return specialtype == BrigadeSpecialType::General ? 1750 : 1746;
}
int32_t KVQuestRewardBrigade::GetDefaultCompleteTextId(KVQuestTask&) const {
    return specialtype == BrigadeSpecialType::General ? 1749 : 1745;
}

// Only supplies have texts of their own.
int32_t KVQuestRewardCargo::GetDefaultIncompleteTextId(KVQuestTask&) const {
    return type == KVCmdObject::kCargoSupplies ? 1744 : 0;
}
int32_t KVQuestRewardCargo::GetDefaultCompleteTextId(KVQuestTask&) const {
    return type == KVCmdObject::kCargoSupplies ? 1743 : 0;
}

std::unique_ptr<RV3XMLTree> KVQuestRewardGold::FillText(KVQuestTask&, std::unique_ptr<RV3XMLTree> text) {
    kvrewardtexts::AppendInt(*text, L"gold", static_cast<int32_t>(std::min<uint32_t>(gold, std::numeric_limits<int32_t>::max())));
    return text;
}

std::unique_ptr<RV3XMLTree> KVQuestRewardBrigade::FillText(KVQuestTask& task, std::unique_ptr<RV3XMLTree> text) {
    const RV3Language& table = GetLanguage(kLanguageKV);
    if (RV3XMLTree* at = kvrewardtexts::Placeholder(*text, L"brigade")) {
        if (pedia != 0)
            kvrewardtexts::AppendParsed(
                kvrewardtexts::AppendLink(*at, L"href", ToWide(table.GetName(static_cast<uint32_t>(pedia)))), name);
        else
            kvrewardtexts::AppendParsed(*at, name);
    }
    const KVCmdObject::Ref holder =
        container.empty() ? KVCmdObject::Ref() : RewardWorld(task).Objects().FindCmdObjectByName(container);
    if (!holder.IsValid())
        RV3_THROW(RV3Exception, "Brigade reward container " + container + " not found.", "KVQuestReward");
    if (RV3XMLTree* at = kvrewardtexts::Placeholder(*text, L"container")) {
        RV3XMLTree& shown = kvrewardtexts::HasArticle(container)
                                ? kvrewardtexts::AppendLink(*at, L"href", ToWide(container))
                                : *at;
        shown.AddChild(new RV3XMLCData(holder->GetDisplayName()));
    }
    if (RV3XMLTree* anchor = kvrewardtexts::Placeholder(*text, L"gotobrigadeanchor"))
        anchor->SetAttribute(L"gototag", new RV3XMLCData(ToWide(tag)));
    if (RV3XMLTree* anchor = kvrewardtexts::Placeholder(*text, L"gotocontaineranchor"))
        anchor->SetAttribute(L"gotoid", new RV3XMLInt(static_cast<int32_t>(holder->GetID())));
    return text;
}

std::unique_ptr<RV3XMLTree> KVQuestRewardExpand::FillText(KVQuestTask&, std::unique_ptr<RV3XMLTree> text) {
    if (RV3XMLTree* at = kvrewardtexts::Placeholder(*text, L"name")) kvrewardtexts::AppendParsed(*at, name);
    return text;
}

std::unique_ptr<RV3XMLTree> KVQuestRewardObjective::FillText(KVQuestTask& task, std::unique_ptr<RV3XMLTree> text) {
    RV3XMLTree* at = kvrewardtexts::Placeholder(*text, L"objectivelink");
    if (!at) return text;
    KVQuestManager* manager = RewardWorld(task).Messages().GetQuestManager();
    if (!manager) RV3_THROW(RV3Exception, std::string("The game has no quest manager."), "KVQuestReward");
    KVQuestObjective* target = nullptr;
    KVQuestTask*      targetTask = nullptr;
    manager->FindTask(objective, target, targetTask);
    const int32_t title = targetTask ? targetTask->title : target ? target->title : 0;
    kvrewardtexts::AppendParsed(kvrewardtexts::AppendLink(*at, L"questlog", objective), title);
    return text;
}

std::unique_ptr<RV3XMLTree> KVQuestRewardCargo::FillText(KVQuestTask& task, std::unique_ptr<RV3XMLTree> text) {
    // Truncated toward zero, within the integer's range (a float beyond it has no integer).
    const float whole = std::isnan(cargo) ? 0.0f : std::trunc(cargo);
    const float bound = static_cast<float>(std::numeric_limits<int32_t>::max());
    kvrewardtexts::AppendInt(*text, L"val", whole >= bound ? std::numeric_limits<int32_t>::max()
                                            : whole <= -bound ? std::numeric_limits<int32_t>::min()
                                                              : static_cast<int32_t>(whole));
    // The text finds its object by tag only: an object given by ID shows no name.
    const KVCmdObject::Ref found =
        object.empty() ? KVCmdObject::Ref() : RewardWorld(task).Objects().FindCmdObjectByName(object);
    if (found.IsValid() && dynamic_cast<KVHabitation*>(found.Get()))
        kvrewardtexts::AppendText(*text, L"object", found->GetDisplayName());
    return text;
}

// The spawn point is the migrant goal's, which the AI keeps: "gotoanchor" (its position) and
// "region" (the named map region there); the text stays unfilled for a point the goal does not
// have, and the goal's refusals are the award's.
std::unique_ptr<RV3XMLTree> KVQuestRewardMigrants::FillText(KVQuestTask& task, std::unique_ptr<RV3XMLTree> text) {
    KVWorldContext& world = RewardWorld(task);
    KVEntityFaction& independents = kvquests::MigrantFaction(world);
    KVFactionAI* ai = independents.GetAI();
    if (!ai) RV3_THROW(RV3Exception, std::string("Spawn migrant goal not found in faction."), "KVQuestReward");
    RV3Vector pos;
    if (!ai->FindMigrantSpawnPoint(independents, spawnpoint, pos)) return text;
    if (RV3XMLTree* anchor = kvrewardtexts::Placeholder(*text, L"gotoanchor"))
        anchor->SetAttribute(L"gotopos", new RV3XMLCData(kvrewardtexts::PositionText(pos)));
    if (const KVMapRegion* region = world.Ground().FindMapRegionAt(pos); region && region->m_titleText)
        kvrewardtexts::AppendText(*text, L"region", region->m_titleText->text);
    return text;
}

std::unique_ptr<RV3XMLTree> KVQuestRewardPop::FillText(KVQuestTask& task, std::unique_ptr<RV3XMLTree> text) {
    if (!RewardWorld(task).Objects().FindCityByName(city)) return text;
    kvrewardtexts::FillCity(task, *text, city);
    kvrewardtexts::AppendInt(*text, L"size", size);
    return text;
}

std::unique_ptr<RV3XMLTree> KVQuestRewardPreventRebellion::FillText(KVQuestTask& task,
                                                                    std::unique_ptr<RV3XMLTree> text) {
    kvrewardtexts::FillCity(task, *text, city);
    return text;
}

std::unique_ptr<RV3XMLTree> KVQuestRewardCapture::FillText(KVQuestTask& task, std::unique_ptr<RV3XMLTree> text) {
    kvrewardtexts::FillCity(task, *text, city);
    return text;
}

std::unique_ptr<RV3XMLTree> KVQuestRewardFillRecruits::FillText(KVQuestTask& task, std::unique_ptr<RV3XMLTree> text) {
    kvrewardtexts::FillCity(task, *text, citytag);
    return text;
}

std::unique_ptr<RV3XMLTree> KVQuestRewardHostility::FillText(KVQuestTask& task, std::unique_ptr<RV3XMLTree> text) {
    kvrewardtexts::FillRelation(task, *text, L"hostility", hostility, factions, "hostility");
    return text;
}

std::unique_ptr<RV3XMLTree> KVQuestRewardIntimidation::FillText(KVQuestTask& task,
                                                                std::unique_ptr<RV3XMLTree> text) {
    kvrewardtexts::FillRelation(task, *text, L"intimidation", intimidation, factions, "intimidation");
    return text;
}
