// The faction's think: its turn of bookkeeping, one phase a frame, and every
// frame its goals, a few idle brigades and one task force without a goal.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <list>
#include <vector>

#include "game/brigades/KVBrigade.h"
#include "game/brigades/KVBrigadeType.h"
#include "game/cities/KVCity.h"
#include "game/cities/KVEntityBuilding.h"
#include "game/factions/KVEntityFaction.h"
#include "game/factions/KVFactionAI.h"
#include "game/factions/KVFactionTable.h"
#include "game/factions/KVFactionTaskForce.h"
#include "game/world/KVTuning.h"
#include "game/world/KVWorldClock.h"
#include "game/world/KVWorldContext.h"
#include "game/world/KVWorldEvents.h"
#include "game/world/KVWorldFactions.h"
#include "game/world/KVWorldMessages.h"
#include "game/world/KVWorldRules.h"

namespace {

// Phases run from 0 to 4, so a faction's turn takes five frames. A new case in Think needs this
// raised as well.
constexpr int32_t kLastThinkPhase = 4;
// Brigades the think looks at per frame.
constexpr int32_t kIdleBrigadeSteps = 5;
// Days a truce outlives its first violation before it breaks, and the reason it breaks for.
constexpr float kTruceViolationDays = 15.0f;
constexpr int32_t kBreakForViolation = 2;
// The group layer of brigade groups.
constexpr int32_t kGroupLayer = 0;

// The outermost container of the object; null when it stands in none.
const KVCmdObject* OutermostContainer(const KVCmdObject& object) {
    const KVCmdObject* container = object.GetContainer().Get();
    while (container && container->GetContainer().IsValid()) container = container->GetContainer().Get();
    return container;
}

// Every live brigade of both lists stands in one outermost container (there is at least one).
bool AllInOneContainer(const KVFactionTaskForce& taskForce) {
    const KVCmdObject* shared = nullptr;
    for (int side : {KVFactionTaskForce::kLand, KVFactionTaskForce::kWater})
        for (const auto& ref : taskForce.GetBrigades(side)) {
            const KVBrigade* brigade = ref.Get();
            if (!brigade) continue;
            const KVCmdObject* container = OutermostContainer(*brigade);
            // A brigade standing in no container settles the answer at once. Dead references were
            // skipped above, so if nothing live is found, shared stays null and the result is
            // false.
            if (!container || (shared && shared != container)) return false;
            shared = container;
        }
    return shared != nullptr;
}

}  // namespace

// Without a world nothing runs, not even the goals. The phase switch waits for this faction's
// turn, but goals, idle brigades and the task force review go on each frame whoever's turn it is.
void KVEntityFaction::Think(float frameMs) {
    KVWorldContext* world = World();
    if (!world) return;
    // 1. The turn: one phase a frame while it is this faction's.
    if (world->Factions().GetFactionTable().GetTurnFactionIndex() == m_index) {
        switch (m_thinkPhase) {
            case 0: RecalculateHoldings(); break;
            case 1: CapSupplyStock(); break;
            // Must come before phase 3, which reads the threat stored here.
            case 2: UpdateMilitaryThreat(); break;
            case 3: UpdateIntimidation(); break;
            case 4: UpdatePlayerRelation(); break;
            default: break;
        }
        AdvanceThinkPhase();
    }
    // 2. The goals, each frame.
    if (m_ai) m_ai->UpdateGoals(*this, frameMs / 1000.0f);
    // 3 and 4: idle brigades into task forces, and one task force without a goal.
    AssignIdleBrigades();
    ReviewTaskForce();
}

// Moving on from phase 4 makes 5, which is past the last, so the phase returns to 0 and the turn
// passes on. With 6 factions, index 5 is followed by 0. The count check keeps the remainder from
// dividing by zero.
void KVEntityFaction::AdvanceThinkPhase() {
    if (++m_thinkPhase <= kLastThinkPhase) return;
    m_thinkPhase = 0;
    KVWorldContext* world = World();
    if (!world) return;
    KVFactionTable& table = world->Factions().GetFactionTable();
    const auto count = static_cast<int32_t>(table.GetFactions().size());
    if (count > 0) table.SetTurnFactionIndex((table.GetTurnFactionIndex() + 1) % count);
}

// True means the think leaves the brigade alone. The tests read state and change nothing, and one
// hit is enough.
bool KVEntityFaction::IsPassedOver(const KVBrigade& brigade) const {
    const KVWorldContext* world = World();
    const KVBrigadeType* type = brigade.GetBrigadeType();
    const KVBrigadeType::Subclass subclass = type ? type->GetSubclass() : KVBrigadeType::Subclass::None;
    const KVBrigade::BrigadeCaptiveState state = brigade.GetCaptiveState();
    if (brigade.GetTaskForce().IsValid() || brigade.GetContainer().IsValid()) return true;
    if (m_index == 0 && subclass == KVBrigadeType::Subclass::Sheep) return true;
    if (subclass == KVBrigadeType::Subclass::Migrant || subclass == KVBrigadeType::Subclass::Caravan) return true;
    // This rules out each brigade of the player's own faction, so the think forms no task forces
    // for it.
    if (world && world->Factions().GetPlayerFactionIndex() == m_index) return true;
    if (state == KVBrigade::BrigadeCaptiveState::Routing || state == KVBrigade::BrigadeCaptiveState::Surrendered)
        return true;
    // A brigade with a pending command is busy unless it is camping; a camping one may still be
    // taken.
    if (brigade.GetPendingCommand() && !brigade.IsCamping()) return true;
    if (brigade.IsPendingRemoval() || (brigade.GetFlags() & KVBrigade::kFlagScripted)) return true;
    // Grouped brigades are left alone, except where the group's leader leads a siege. A group
    // whose leader cannot be found is left alone too.
    if (brigade.GetGroupLinks().HasLink(0, kGroupLayer)) {
        const KVBrigade* leader = brigade.GetGroupLeader(kGroupLayer);
        if (!leader || !leader->LeadsSiege()) return true;
    }
    return false;
}

// Spreads the work over frames: the cursor keeps the key of the next brigade, and five steps are
// taken per call. At the end of the map it starts over, so with fewer than five brigades one can
// come up twice in a frame.
void KVEntityFaction::AssignIdleBrigades() {
    for (int32_t step = 0; step < kIdleBrigadeSteps; ++step) {
        // The cursor is a key and not an iterator, so it survives changes to the map between
        // frames. If that brigade has gone, the search fails and the walk restarts at the front.
        auto at = m_brigadeCursorSet ? m_brigades.find(m_brigadeCursor) : m_brigades.end();
        if (at == m_brigades.end()) {
            if (m_brigades.empty()) {
                m_brigadeCursorSet = false;
                return;
            }
            at = m_brigades.begin();
        }
        const auto next = std::next(at);
        const auto moveOn = [&] {
            m_brigadeCursorSet = next != m_brigades.end();
            m_brigadeCursor = m_brigadeCursorSet ? next->first : 0;
        };
        KVBrigade* brigade = at->second.Get();
        // Dead entries are cleaned out along the way. The cursor must move first, because erasing
        // invalidates this iterator; a cleaned entry still uses up a step.
        if (!brigade) {
            moveOn();
            m_brigades.erase(at);
            continue;
        }
        // The cursor moves before the brigade joins: a task force made now may change the map.
        moveOn();
        if (!m_ai || IsPassedOver(*brigade)) continue;
        const RV3Vector position = brigade->GetPosition();
        // A dummy stands for its group: the members collected from it form one task force
        // together, at the dummy's position. The group is skipped if it is empty or its first
        // member already has a task force.
        if (brigade->IsDummy()) {
            std::vector<KVBrigade*> group;
            brigade->CollectGroup(group, kGroupLayer, false);
            if (!group.empty() && !group.front()->GetTaskForce().IsValid())
                m_ai->FormTaskForce(*this, std::list<KVBrigade*>(group.begin(), group.end()), position.x, position.y);
        } else {
            m_ai->FormTaskForce(*this, {brigade}, position.x, position.y);
        }
    }
}

// Handles one task force per call, resuming at the id kept in m_taskForceCursor. An id of 0, or
// one no longer found, starts again at the front.
void KVEntityFaction::ReviewTaskForce() {
    if (m_taskForces.Empty()) return;
    TaskForceRef at = m_taskForceCursor != 0 ? FindTaskForceById(m_taskForceCursor) : TaskForceRef();
    if (!at.IsValid()) at = m_taskForces.Begin();
    TaskForceRef next = at;
    ++next;
    // The next id is stored before anything below can erase the current task force.
    m_taskForceCursor = next != m_taskForces.End() ? next->GetId() : 0;
    KVFactionTaskForce& taskForce = *at;
    if (taskForce.GetGoal().IsValid()) return;
    const bool empty = taskForce.GetBrigades(KVFactionTaskForce::kLand).empty() &&
                       taskForce.GetBrigades(KVFactionTaskForce::kWater).empty();
    // A task force without a goal is dropped when both lists are empty or its live brigades all
    // stand in one outermost container.
    if (empty || AllInOneContainer(taskForce)) {
        m_taskForces.Erase(at);
        return;
    }
    // A task force the AI has no goal for yet waits its next turn as it is.
    if (m_ai) m_ai->GiveGoal(*this, taskForce);
}

// Totals the supplies in cities and buildings, then trims what exceeds an allowance that shrinks
// as the harvest nears.
void KVEntityFaction::CapSupplyStock() {
    KVWorldContext* world = World();
    std::vector<KVCmdObject*> stores;
    for (const CityRef& city : m_cities)
        if (city.IsValid()) stores.push_back(city.Get());
    for (const BuildingRef& building : m_buildings)
        if (building.IsValid()) stores.push_back(building.Get());
    double stored = 0.0;
    for (const KVCmdObject* store : stores) stored += store->GetSupplies();
    m_storedSupplies = static_cast<float>(stored);
    // The total above is refreshed for all factions, but faction 0 and the player's faction are
    // never trimmed.
    if (!world || m_index == 0 || world->Factions().GetPlayerFactionIndex() == m_index) return;
    const KVTuning& tuning = KVTuning::Of(world);
    const float daysInYear = tuning.daysInYear > 0.0f ? tuning.daysInYear : 360.0f;
    const float population = static_cast<float>(m_ownCityPopulation) + static_cast<float>(m_heldCityPopulation);
    const float need = population * 10.0f * tuning.unitSupplyConsumption * daysInYear;
    // A citySupplyReduction of 0 gives a factor of 1.5, and 1 gives 1.0.
    const float factor = 1.0f / (1.0f + tuning.citySupplyReduction) + 0.5f;
    const float dayOfYear = std::fmod(world->Clock().GetGameDay(), daysInYear);
    // Days until the next harvest, wrapping over the year's end. With harvest on day 200 of 360,
    // day 50 leaves 150 days and day 300 leaves 260.
    const float toHarvest = tuning.harvestDate >= dayOfYear ? tuning.harvestDate - dayOfYear
                                                            : tuning.harvestDate + daysInYear - dayOfYear;
    // On harvest day the allowance is a quarter of the yearly need; a full year ahead it would be
    // need times factor. With a factor of 1.5, half a year ahead allows 0.875 of the need.
    const float allowance = need * (toHarvest / daysInYear * (factor - 0.25f) + 0.25f);
    if (!(m_storedSupplies > allowance) || stored <= 0.0) return;
    const double excess = stored - allowance;
    for (KVCmdObject* store : stores) {
        const float stock = store->GetSupplies();
        // Each store gives up its share of the excess. With 400 stored and 300 allowed, a store
        // holding 100 loses 25. The minimum keeps a store from losing more than it holds.
        const auto share = static_cast<float>(std::min<double>(stock / stored * excess, stock));
        store->AddCargo(KVCmdObject::kCargoSupplies, -share);
    }
}

void KVEntityFaction::UpdateMilitaryThreat() {
    const KVWorldContext* world = World();
    if (!world) return;
    const std::array<float, 10>& table = world->Rules().GetBrigadeThreatTable();
    double threat = 0.0;
    for (const auto& [id, ref] : m_brigades)
        if (const KVBrigade* brigade = ref.Get()) threat += brigade->GetThreatFromTable(false, table.data());
    m_militaryThreat = static_cast<float>(threat);
}

// Sets how far the player intimidates this faction, from -1 to 1, by comparing threat and cities.
// The target is reached at once when rising and gradually when falling.
void KVEntityFaction::UpdateIntimidation() {
    KVWorldContext* world = World();
    if (!world) return;
    const int32_t playerIndex = world->Factions().GetPlayerFactionIndex();
    KVEntityFaction* player = world->Factions().GetFaction(playerIndex);
    if (!player || player == this) return;
    // A negative threat on either side ends the pass before the relation or the last day is
    // touched.
    if (m_militaryThreat < 0.0f || player->GetMilitaryThreat() < 0.0f) return;
    const auto playerCities = static_cast<float>(player->GetCities().size());
    const auto ownCities = static_cast<float>(m_cities.size());
    float strength = 0.0f;
    // The player's side is tested first, so when both lack cities or threat the strength is 0.
    // These two branches also keep zeros out of the divisions below.
    if (playerCities == 0.0f || !(player->GetMilitaryThreat() > 0.0f)) {
        strength = 0.0f;
    } else if (ownCities == 0.0f || !(m_militaryThreat > 0.0f)) {
        strength = 1.0f;
    } else {
        // Threat weighs nine parts and cities one, with this faction's threat doubled. A player
        // with threat 200 against 100, and equal cities, gives (9 + 1) / 10 = 1.
        const float x =
            (player->GetMilitaryThreat() / (2.0f * m_militaryThreat) * 9.0f + playerCities / ownCities) / 10.0f;
        // Strength lies above 0.5 when x is over 1 and below it otherwise. It reaches 1 at x = 10
        // and 0 at x = 0.1, and the minimum holds it there beyond.
        if (x > 1.0f) strength = 0.5f + 0.5f * std::min(std::pow(x / 10.0f, 1.5f), 1.0f);
        else strength = 0.5f - 0.5f * std::min(std::pow(1.0f / x / 10.0f, 1.5f), 1.0f);
    }
    const float cityTerm = m_ai ? std::min(m_ai->GetManagedCityValue(*this), 1.0f) : 0.0f;
    // The larger of the two terms decides, stretched from 0..1 to -1..1: 0.75 becomes 0.5.
    const float target = std::clamp(std::max(2.0f * cityTerm, 2.0f * strength) - 1.0f, -1.0f, 1.0f);
    FactionRelation& relation =
        world->Factions().GetFactionRelation(static_cast<uint32_t>(m_index), static_cast<uint32_t>(playerIndex));
    const float today = world->Clock().GetGameDay();
    if (std::fabs(target - relation.intimidation) > 0.01f) {
        if (relation.intimidation <= target) {
            relation.intimidation = target;
        } else {
            const KVTuning& tuning = KVTuning::Of(world);
            const float daysInYear = tuning.daysInYear > 0.0f ? tuning.daysInYear : 360.0f;
            // Falls by 1 per year and stops at the target. From 0.5 towards 0, 36 days of a
            // 360-day year bring it to 0.4.
            relation.intimidation =
                std::max(relation.intimidation - (today - m_lastIntimidationDay) / daysInYear, target);
        }
        if (KVWorldEvents* events = world->Messages().GetWorldEvents(); events && events->HasGameScene())
            events->RefreshOpenDialog();
    }
    // Updated even when the value did not change, so a later fall counts only the days since this
    // pass.
    m_lastIntimidationDay = today;
}

// Does nothing for the player's own faction or when there is no player faction.
void KVEntityFaction::UpdatePlayerRelation() {
    KVWorldContext* world = World();
    if (!world) return;
    const int32_t playerIndex = world->Factions().GetPlayerFactionIndex();
    if (playerIndex == m_index || !world->Factions().GetFaction(playerIndex)) return;
    const auto self = static_cast<uint32_t>(m_index);
    const auto player = static_cast<uint32_t>(playerIndex);
    FactionRelation& relation = world->Factions().GetFactionRelation(self, player);
    relation.ReviewCost();
    // The truce needs a recorded violator and strictly more than 15 days since the violation. A
    // violation on day 100 leaves it standing on day 115 and breaks it after that.
    if (relation.status == FactionRelation::Status::Truce && !relation.violators.empty() &&
        world->Clock().GetGameDay() - relation.violationDay > kTruceViolationDays)
        world->Factions().GetFactionTable().BreakRelation(self, player, kBreakForViolation);
}
