// What each reward kind gives when its task completes. A reward that cannot be
// given raises before it changes anything; a missing city or cargo object
// gives nothing without a word.

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <limits>
#include <list>
#include <memory>
#include <string>
#include <vector>

#include <boost/lexical_cast.hpp>

#include "game/brigades/KVBrigade.h"
#include "game/brigades/KVBrigadeType.h"
#include "game/cities/KVCity.h"
#include "game/factions/KVEntityFaction.h"
#include "game/factions/KVEntityFactionRelation.h"
#include "game/factions/KVFactionAI.h"
#include "game/factions/KVFactionTable.h"
#include "game/quests/KVQuestManager.h"
#include "game/quests/KVQuestObjective.h"
#include "game/quests/KVQuestRewardKinds.h"
#include "game/quests/KVQuestRewardSupport.h"
#include "game/quests/KVQuestTask.h"
#include "game/world/KVCmdObject.h"
#include "game/world/KVWorldContext.h"
#include "game/world/KVWorldFactions.h"
#include "game/world/KVWorldLists.h"
#include "game/world/KVWorldMessages.h"
#include "game/world/KVWorldObject.h"
#include "game/world/KVWorldObjects.h"
#include "rv3/app/RV3App.h"
#include "rv3/core/RV3Base.h"
#include "rv3/core/RV3Exception.h"
#include "rv3/core/RV3StringUtils.h"
#include "rv3/entities/RV3EntityManager.h"

using kvquests::PlayerFaction;
using kvquests::RewardWorld;

// Named, not anonymous: the unity build joins this file with others.
namespace kvrewardawards {

[[noreturn]] void Fail(const std::string& message) { RV3_THROW(RV3Exception, message, "KVQuestReward"); }

KVQuestManager& Quests(KVWorldContext& world) {
    KVQuestManager* manager = world.Messages().GetQuestManager();
    if (!manager) Fail("The game has no quest manager.");
    return *manager;
}

// Every listed faction, found before any relation changes, so that a name
// that finds none changes nothing.
std::vector<KVEntityFaction*> ListedFactions(KVWorldContext& world, const std::list<std::string>& names,
                                             const char* change) {
    std::vector<KVEntityFaction*> found;
    for (const std::string& name : names) {
        KVEntityFaction* faction = world.Factions().GetFactionTable().FindFactionByName(name);
        if (!faction) Fail(std::string("Error awarding ") + change + " change. Faction now found: " + name);
        found.push_back(faction);
    }
    return found;
}

// The object of that script tag; none for the empty tag, which untagged
// objects would otherwise answer.
KVCmdObject::Ref FindTagged(KVWorldObjects& objects, const std::string& tag) {
    return tag.empty() ? KVCmdObject::Ref() : objects.FindCmdObjectByName(tag);
}

// old + change within low .. high; a result that is no number is low.
float Clamped(float value, float low, float high) {
    if (std::isnan(value)) return low;
    return std::clamp(value, low, high);
}

template <class Change>
void ChangeRelations(KVQuestTask& task, const std::list<std::string>& names, const char* change, Change&& apply) {
    KVWorldContext& world = RewardWorld(task);
    const int32_t player = world.Factions().GetPlayerFactionIndex();
    for (KVEntityFaction* faction : ListedFactions(world, names, change))
        apply(world.Factions().GetFactionRelation(static_cast<uint32_t>(faction->GetIndex()),
                                                  static_cast<uint32_t>(player)));
}

}  // namespace kvrewardawards

void KVQuestRewardGold::Award(KVQuestTask& task) {
    KVEntityFaction& player = PlayerFaction(RewardWorld(task));
    // Held at the income's largest value rather than wrapping round to a debt.
    const int64_t income = int64_t{player.GetBaseIncome()} + int64_t{gold};
    player.SetBaseIncome(static_cast<int32_t>(std::min<int64_t>(income, std::numeric_limits<int32_t>::max())));
    player.RecalculateHoldings();
}

void KVQuestRewardBrigade::Award(KVQuestTask& task) {
    KVWorldContext& world = RewardWorld(task);
    KVWorldObjects& objects = world.Objects();
    auto* entities = task.app ? dynamic_cast<RV3EntityManager*>(task.app->GetEntityManager()) : nullptr;
    // Everything the brigade needs is looked up before it is made: a reward
    // that cannot be given leaves nothing half made in the world.
    auto* type = entities ? dynamic_cast<KVBrigadeType*>(
                                entities->FindEntityType("brigade", brigadetype, KVBrigadeType::kClassId))
                          : nullptr;
    if (!type) kvrewardawards::Fail("Unrecognized brigade entity type: " + brigadetype);
    KVCmdObject::Ref homeRef;
    if (!home.empty()) {
        homeRef = kvrewardawards::FindTagged(objects, home);
        if (!homeRef.IsValid()) kvrewardawards::Fail("Unrecognized home: " + home);
    }
    if (name == 0) RV3_THROW(RV3Exception, std::wstring(L"Reward brigade name cannot be 0"), "KVQuestReward");
    const KVCmdObject::Ref holder = kvrewardawards::FindTagged(objects, container.empty() ? home : container);
    if (!holder.IsValid()) kvrewardawards::Fail("Brigade container " + container + " not found.");
    KVEntityFaction& playerFaction = PlayerFaction(world);
    const int32_t player = world.Factions().GetPlayerFactionIndex();

    std::unique_ptr<RV3EntityBase> made = RV3EntityManager::CreateEntityFromType(type);
    auto* brigade = dynamic_cast<KVBrigade*>(made.get());
    if (!brigade) kvrewardawards::Fail("Unrecognized brigade entity type: " + brigadetype);
    made.release();
    const KVBrigade::BrigadeRef self = world.Lists().AddBrigade(brigade);  // the game's list owns it from here
    brigade->AllocateID(KVWorldObject::kPlayIdAndMask, KVWorldObject::kPlayIdOrMask);
    brigade->SetScriptTag(tag);
    if (homeRef.IsValid()) {
        brigade->SetHome(homeRef);
        if (auto* city = homeRef->IsKindOf(KVWorldObject::kTypeCity) ? dynamic_cast<KVCity*>(homeRef.Get()) : nullptr) {
            if (type->GetDefinition().disbandable) brigade->SetHomeCityNumber(city->AssignBrigadeNumber(*brigade));
            city->AddBrigade(self);
            city->CountContents();
        }
    }
    brigade->SetNameIndex(name);
    if (tooltip != 0) brigade->SetTooltipIndex(tooltip);
    if (pedia != 0) brigade->SetPediaIndex(pedia);

    brigade->ReleaseUnits();
    brigade->SpawnUnits(type->GetBaseUnitCount());
    brigade->SetUnitsFade(0, 0.0f);
    brigade->UpdateSpeeds();

    // The sides are settled before the container takes the brigade in.
    brigade->SetOwnFaction(player);
    if (holder->GetFactionIndex() != player) brigade->SetCaptorFaction(holder->GetFactionIndex());
    holder->AddContained(KVCmdObject::Ref(self));

    const std::array<int32_t, KVBrigade::kSkillCount> skills = {initiative, logistics, heroics, engineering};
    for (int32_t skill = 0; skill < KVBrigade::kSkillCount; ++skill)
        if (skills[static_cast<std::size_t>(skill)] >= 0) brigade->SetSkillLevel(skill, skills[static_cast<std::size_t>(skill)]);
    brigade->UpdateGeneralSkills();

    RV3Vector exit;
    holder->GetExit(exit);
    brigade->SetPlacement(exit);
    brigade->UpdateRegion();
    brigade->SetFormationType(type->GetDefaultFormation());
    brigade->GetCaptiveState();
    if (KVEntityFaction* owner = world.Factions().GetFaction(brigade->GetFactionIndex()))
        owner->AddBrigade(self);
    else
        playerFaction.AddBrigade(self);
    brigade->UpdateBuffs(0.0f);
}

void KVQuestRewardExpand::Award(KVQuestTask& task) {
    // A tag that names no brigade gives nothing.
    if (KVBrigade* brigade = RewardWorld(task).Objects().FindBrigadeByTag(tag))
        brigade->SetNumReinforcements(brigade->GetNumReinforcements() + 1);
}

void KVQuestRewardObjective::Award(KVQuestTask& task) {
    KVQuestObjective* target = nullptr;
    KVQuestTask*      targetTask = nullptr;
    kvrewardawards::Quests(RewardWorld(task)).FindTask(objective, target, targetTask);
    if (target && !target->IsDiscovered()) target->Start();
    if (targetTask) targetTask->Start();
}

void KVQuestRewardCargo::Award(KVQuestTask& task) {
    // No store holds cargo of no type.
    if (type == KVCmdObject::kCargoNone) return;
    KVWorldObjects& objects = RewardWorld(task).Objects();
    KVCmdObject::Ref receiver;
    if (!object.empty() && std::isdigit(static_cast<unsigned char>(object.front()))) {
        uint32_t id = 0;
        try {
            id = boost::lexical_cast<uint32_t>(object);
        } catch (const boost::bad_lexical_cast&) {
            kvrewardawards::Fail("Bad lexical cast.");
        }
        receiver = objects.FindCmdObject(id);
    } else {
        receiver = kvrewardawards::FindTagged(objects, object);
    }
    if (receiver.IsValid()) receiver->AddCargo(type, cargo);
}

void KVQuestRewardPop::Award(KVQuestTask& task) {
    KVCity* city = RewardWorld(task).Objects().FindCityByName(this->city);
    if (!city || size == 0) return;
    const float people = city->GetNativePopulation();
    if (size > 0)
        city->SetNativePopulation(std::min(people + static_cast<float>(size), static_cast<float>(city->GetMaxPopulation())));
    else
        city->SetNativePopulation(std::max(people + static_cast<float>(size), 0.0f));
}

void KVQuestRewardPreventRebellion::Award(KVQuestTask& task) {
    if (KVCity* found = RewardWorld(task).Objects().FindCityByName(city)) found->SetDontRebel(true);
}

void KVQuestRewardCapture::Award(KVQuestTask& task) {
    KVWorldContext& world = RewardWorld(task);
    KVCity* found = world.Objects().FindCityByName(city);
    const int32_t player = world.Factions().GetPlayerFactionIndex();
    if (found && found->GetFactionIndex() != player) found->Capture(player, 0);
}

void KVQuestRewardFillRecruits::Award(KVQuestTask& task) {
    KVWorldContext& world = RewardWorld(task);
    KVCity* found = world.Objects().FindCityByName(citytag);
    if (found && found->GetFactionIndex() == world.Factions().GetPlayerFactionIndex())
        found->AddRecruits(10.0f * found->GetNativePopulation());
}

void KVQuestRewardHostility::Award(KVQuestTask& task) {
    kvrewardawards::ChangeRelations(task, factions, "hostility", [&](KVWorldFactions::FactionRelation& relation) {
        relation.hostility = kvrewardawards::Clamped(relation.hostility + hostility, 0.0f, 1.0f);
    });
}

void KVQuestRewardIntimidation::Award(KVQuestTask& task) {
    kvrewardawards::ChangeRelations(task, factions, "intimidation", [&](KVWorldFactions::FactionRelation& relation) {
        relation.intimidation = kvrewardawards::Clamped(relation.intimidation + intimidation, -1.0f, 1.0f);
    });
}

// The migrants come from the migrant goal of the game's first faction, which the AI keeps and the
// faction reaches through its AI: without that faction "Migrant faction not found.", then the AI's
// own refusals (no migrant goal, a goal of another kind, a tag no spawn point has).
void KVQuestRewardMigrants::Award(KVQuestTask& task) {
    KVEntityFaction& independents = kvquests::MigrantFaction(RewardWorld(task));
    KVFactionAI* ai = independents.GetAI();
    if (!ai) kvrewardawards::Fail("Spawn migrant goal not found in faction.");
    ai->AddMigrants(independents, spawnpoint, size);
}
