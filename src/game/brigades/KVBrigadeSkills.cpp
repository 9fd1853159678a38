/*
 * Works out a brigade's derived figures from its current state, its skills and the world's tuning:
 * supply use, upkeep, siege damage, sight and the distance to a target. Upkeep multiplies the
 * per-unit supply rate by the unit count, while siege damage and sight go through the combined
 * skill total. The engage distance stands apart from the skills and calls itself for the followers
 * of a group's dummy. Without a world, supply use, upkeep and siege damage are 0, and sight keeps
 * only what the brigade type gives.
 */
#include <algorithm>
#include <cmath>

#include "game/brigades/KVBrigade.h"
#include "game/cities/KVCity.h"
#include "game/cities/KVEntityBuilding.h"
#include "game/commands/KVEntityCommand.h"
#include "game/commands/KVEntityCommandType.h"
#include "game/map/KVMapRegion.h"
#include "game/world/KVEntityBuffType.h"
#include "game/units/KVEntityUnit.h"
#include "game/world/KVWorldContext.h"
#include "game/world/KVWorldFactions.h"
#include "game/world/KVWorldRules.h"

namespace {

constexpr int32_t kLogisticsBuff = 9;
constexpr int32_t kForestBuff = 31;
constexpr int32_t kSkillInitiative = 0, kSkillLogistics = 1, kSkillEngineering = 3;
// What a distance between objects that cannot meet reads as.
constexpr float kNoEngagement = 8999999488.0f;
constexpr int   kMaxEngageNesting = 64;
constexpr int   kMaxFollowersEngaged = 100000;

// Climbs from container to container and returns the last one reached. An object in no container
// is its own outermost holder, and null gives null. The depth bound ends the climb if containers
// ever form a loop.
const KVCmdObject* OutermostHolder(const KVCmdObject* object) {
    for (int depth = 0; object && depth < kMaxEngageNesting; ++depth) {
        const KVCmdObject* container = object->GetContainer().Get();
        if (!container) break;
        object = container;
    }
    return object;
}

bool EntersOrSettles(const KVEntityCommand* command) {
    if (!command) return false;
    const int32_t kind = command->GetCommandKind();
    return kind == KVEntityCommandType::kEnter || kind == KVEntityCommandType::kSettle;
}

}  // namespace

float KVBrigade::GetSkillTotal(int32_t skill) const {
    // The order must match the kSkill indices, since the same index also picks the group's level.
    // A skill outside the array makes at() throw.
    const std::array<int32_t, kSkillCount> own{m_condition.initiative, m_condition.logistics, m_condition.heroics, m_condition.engineering};
    const auto index = static_cast<size_t>(skill);
    return KVBrigadeType::GetSkillValue(own.at(index)) + KVBrigadeType::GetSkillValue(m_condition.groupSkills.at(index));
}

// Bonuses add up in one divisor instead of multiplying: a container bonus of 0.5 and a logistics
// value of 0.5 give 2, so each unit uses half the base rate.
float KVBrigade::GetUnitSupplyConsumption(int32_t flags) const {
    const KVWorldContext* world = GetWorld();
    if (!world || !m_brigadeType || !m_brigadeType->GetDefinition().consumesupplies) return 0.0f;
    const bool  player = GetFactionIndex() == world->Factions().GetPlayerFactionIndex();
    const auto  firstPhase = player ? KVWorldRules::GamePhase::Prelude : KVWorldRules::GamePhase::Rurevuz;
    if (world->Rules().GetGamePhase() < firstPhase) return 0.0f;
    const KVTuning& tuning = world->Rules().GetTuning();
    float divisor = 1.0f;
    if ((flags & kSupplyLogisticsBuff) != 0 && (HasBuff(kLogisticsBuff) || OutermostHolder(this)->HasBuff(kLogisticsBuff)))
        divisor = tuning.shrineSupplyReduction + 1.0f;
    if ((flags & kSupplyContainer) != 0 && GetContainer().IsValid()) divisor += tuning.citySupplyReduction;
    divisor += KVBrigadeType::GetSkillValue(m_condition.logistics);
    if ((flags & kSupplyGeneralLogistics) != 0)
        divisor += KVBrigadeType::GetSkillValue(m_condition.groupSkills[static_cast<size_t>(kSkillLogistics)]);
    return tuning.unitSupplyConsumption / divisor;
}

float KVBrigade::GetUpkeep() const {
    const KVWorldContext* world = GetWorld();
    if (!world || world->Rules().GetGamePhase() < KVWorldRules::GamePhase::Prelude) return 0.0f;
    if (!m_brigadeType || !m_brigadeType->GetDefinition().consumesupplies) return 0.0f;
    // The base upkeep is added only past the checks above; a unit rate of 0 from here on still
    // leaves it in place.
    return KVCmdObject::GetUpkeep() + static_cast<float>(m_unitCount) * GetUnitSupplyConsumption(0xff);
}

float KVBrigade::GetSiegeDamagePerDay() const {
    const KVWorldContext* world = GetWorld();
    const float perUnit = world ? world->Rules().GetTuning().siegeDamagePerDay : 0.0f;
    // With 100 units, 0.5 damage per unit and a skill total of 0.2, this gives 100 * 0.5 * 1.2 =
    // 60.
    return static_cast<float>(m_unitCount) * perUnit * (1.0f + GetSkillTotal(kSkillEngineering));
}

float KVBrigade::GetSightRadius() const {
    if (m_pendingRemoval) return 0.0f;
    const KVWorldContext* world = GetWorld();
    const float forest = KVEntityBuffType::Find(kForestBuff) && HasBuff(kForestBuff) ? 0.5f : 1.0f;
    const float typeRange = m_brigadeType ? m_brigadeType->GetConstant(KVBrigadeType::kViewRange) : 0.0f;
    const float perInitiative = world ? world->Rules().GetTuning().initiativeViewRange : 0.0f;
    const float open = (typeRange + (GetSkillTotal(kSkillInitiative) + 1.0f) * perInitiative) * forest;
    const float camped = std::min(open, m_radius + 1.0f);
    // Slides from open to camped sight as the camp goes up: open 20 and radius 7 make camped 8, so
    // half progress gives 14. The minimum above keeps a camp from widening the sight.
    return open + (camped - open) * m_orders.campProgress;
}

// The result is a squared distance, so compare it with squared ranges. A brigade inside a
// container engages only what shares its outermost holder, at distance 0; that includes the holder
// itself.
float KVBrigade::GetEngageDistance(const KVCmdObject* target, const KVEntityCommand* command) const {
    if (!target) return 0.0f;
    if (const KVCmdObject* container = GetContainer().Get()) {
        const KVCmdObject* targetContainer = target->GetContainer().Get();
        return OutermostHolder(container) == OutermostHolder(targetContainer ? targetContainer : target) ? 0.0f : kNoEngagement;
    }

    RV3Vector pos;
    GetPosition2D(pos);
    float result = kNoEngagement;
    // Farms, forts, mines and the other kinds of building carry type codes of their own: each is
    // measured as the building it is, or no order could ever reach one.
    switch (target->IsKindOf(kTypeBuilding) ? kTypeBuilding : target->GetObjectType()) {
    case kTypeBrigade: {
        const auto* other = dynamic_cast<const KVBrigade*>(target);
        if (!other) break;
        RV3Vector theirs;
        other->GetPosition2D(theirs);
        const float between = pos.DistanceSquared(theirs);
        float d = 0.0f;
        if (AreUnitsCached() && other->AreUnitsCached()) {
            float nearest = kNoEngagement;
            // The search changes nothing; it is not const only because units answer it.
            if (!const_cast<KVBrigade*>(other)->FindClosestUnit(pos, RV3Vector(), &nearest, 0)) nearest = kNoEngagement;
            // The unit search yields a squared distance, so both values are rooted here and d is
            // squared again below.
            d = std::min(std::sqrt(nearest), std::sqrt(between));
        } else {
            d = DistanceToBrigade(*other);
        }
        result = std::min(d * d, between);
        break;
    }
    case kTypeCity: {
        // An order to enter or settle is measured to the point it heads for, any other to the
        // region's outline.
        if (EntersOrSettles(command)) {
            result = pos.DistanceSquared(command->GetTarget().GetPosition());
        } else if (const auto* city = dynamic_cast<const KVCity*>(target); city && city->GetMapRegion()) {
            const float d = city->GetMapRegion()->m_outline.DistanceTo(pos, nullptr);
            result = d * d;
        }
        break;
    }
    case kTypeBuilding: {
        const auto* building = dynamic_cast<const KVEntityBuilding*>(target);
        if (!building) break;
        if (EntersOrSettles(command)) {
            result = pos.DistanceSquared(building->GetEntrancePoint());
        } else {
            const RV3Vector at = building->GetPosition();
            float m = std::min(pos.Distance(at), m_centre.Distance(at)) - building->GetTypeRadius();
            // Without the clamp, a brigade 3 from the centre of a building of radius 5 would get
            // -2, which squares to 4 instead of 0.
            m = std::max(0.0f, m);
            result = m * m;
        }
        break;
    }
    case kTypeCargoPile: result = pos.DistanceSquared(target->GetPosition()); break;
    default: break;
    }

    if (!m_dummy) return result;
    // A group's placeholder is as near as its nearest follower, and nearer only once one has arrived.
    float best = kNoEngagement;
    bool  anyArrived = false;
    int   walked = 0;
    for (const KVBrigade* f = GetFollower(0); f && f != this && walked < kMaxFollowersEngaged; f = f->GetFollower(0), ++walked) {
        best = std::min(best, f->GetEngageDistance(target, command));
        anyArrived = anyArrived || f->m_group.arrived;
    }
    // With the dummy at 4 and followers at 25 and 36, the answer is 25 until a follower arrives,
    // then 4. A dummy without followers stays at kNoEngagement, however near it stands.
    return anyArrived ? std::min(result, best) : best;
}
