// What the brigade answers its units, its plates, its group and the AI: the frame its formation
// spots are placed in, its engaged enemy and neighbours, the record values the units' steering,
// move behaviour and tick read, and the unit entities it makes.
#include <algorithm>
#include <vector>

#include "game/brigades/KVBrigade.h"
#include "game/commands/KVEntityCommand.h"
#include "game/factions/KVEntityFaction.h"
#include "game/factions/KVFactionAI.h"
#include "game/factions/KVFactionTaskForce.h"
#include "game/units/KVEntityUnit.h"
#include "game/units/KVEntityUnitType.h"
#include "game/world/KVWorldContext.h"
#include "game/world/KVWorldLists.h"
#include "game/world/KVWorldRules.h"
#include "game/world/KVWorldPatch.h"
#include "rv3/entities/RV3EntityManager.h"

namespace {

using Captive = KVBrigade::BrigadeCaptiveState;

}  // namespace

// Units pass their formation slot as the index and its place in the offsets; the spot is found
// through group layer 0 whatever the index, so a brigade of more men than there are layers
// stays inside the link table.
RV3Vector KVBrigade::GetFormationOffset(int32_t kind, int32_t, float forward, float lateral) const {
    return GetFormationPosition(kind, 0, forward, lateral);
}

// The facing at the slot's anchor: along a path that is the facing where the brigade stands on it.
RV3Vector KVBrigade::GetFormationDirection(int32_t kind, const RV3Vector&) const {
    return GetFormationFacing(kind, 0, 0.0f, 0.0f);
}

KVBrigade* KVBrigade::GetEngagedEnemy() const { return m_enemy.Get(); }

bool KVBrigade::IsProtected() const { return m_combat.markedProtected; }

// The brigades listed on the world patches the brigade watches, each once, itself left out.
void KVBrigade::GetNearbyBrigades(std::vector<KVBrigade*>& out) const {
    out.clear();
    for (const KVWorldPatch* patch : GetWorldPatches()) {
        if (!patch) continue;
        for (KVCmdObject* observer : patch->GetObservers()) {
            auto* other = observer && observer->IsKindOf(kTypeBrigade) ? dynamic_cast<KVBrigade*>(observer) : nullptr;
            if (!other || other == this) continue;
            if (std::find(out.begin(), out.end(), other) == out.end()) out.push_back(other);
        }
    }
}

// A target search makes the units of a brigade it looks at when they are not there yet.
void KVBrigade::SpawnUnits() {
    if (!AreUnitsCached()) SetCached();
}

bool KVBrigade::HasArrived() const { return m_group.arrived; }
bool KVBrigade::HasCombatStance() const { return m_combat.combatStance; }
bool KVBrigade::IsSprinting() const { return m_running; }
// The swarm check's answer: keeping the formation is fighting in the line.
bool KVBrigade::HasLineFight() const { return m_group.keepFormation; }
bool KVBrigade::UsesSeparation() const { return m_combat.separation; }
int32_t KVBrigade::GetSpreadKind() const { return m_combat.spreadKind; }
// The group target slot holds the formation the brigade takes as a member of its group.
bool KVBrigade::HasGroupFormation() const { return m_group.links.GetFormation(FormationSlotGroupTarget) != nullptr; }
RV3Vector KVBrigade::GetDestination() const { return m_goal; }
float KVBrigade::GetSpeedOverride() const { return m_combat.speedOverride; }
void KVBrigade::SetSpeedOverride(float speed) { m_combat.speedOverride = speed; }
float KVBrigade::GetLastFightAge() const { return GetCombatTimer(0); }

// Free when nothing stands in front of the brigade in its group, or only the group's head does.
bool KVBrigade::IsGroupSlotFree() const {
    const KVBrigade* front = m_group.links.GetLink(GroupLinkFront, 0);
    return !front || front == GetGroupLeader(0);
}

float KVBrigade::GetChargeBonus() const { return m_combat.chargeValue; }

// The threat per unit of its type's class, from the game's table, times its unit count; nothing
// for a dummy, a brigade without units or one that routs or has surrendered.
float KVBrigade::GetThreat() const {
    if (m_dummy || !m_brigadeType || m_unitCount == 0 || IsRoutingOrSurrendered()) return 0.0f;
    const KVWorldContext* world = GetWorld();
    if (!world) return 0.0f;
    const auto index = static_cast<std::size_t>(m_brigadeType->GetDefinition().threatclass);
    const std::array<float, 10>& table = world->Rules().GetBrigadeThreatTable();
    if (index >= table.size()) return 0.0f;
    return table[index] * static_cast<float>(m_unitCount);
}

float KVBrigade::GetChargeTagDay() const { return m_combat.chargeTagDay; }
void KVBrigade::SetChargeTagDay(float day) { m_combat.chargeTagDay = day; }

// The men of the carried brigades that can fight; 0 for a ship that carries none.
float KVBrigade::GetCarriedTroopStrength() const {
    float strength = 0.0f;
    for (const KVCmdObject::Ref& ref : GetContents()) {
        const auto* carried = dynamic_cast<const KVBrigade*>(ref.Get());
        if (carried && carried->IsCombatant()) strength += static_cast<float>(carried->GetUnitCount());
    }
    return strength;
}

void KVBrigade::AddDynamicPressurePlate(KVPressurePlateDynamic* plate) {
    if (plate && std::find(m_dynamicPlates.begin(), m_dynamicPlates.end(), plate) == m_dynamicPlates.end())
        m_dynamicPlates.push_back(plate);
}

// The entity comes from the type's own maker, so a type of another unit class makes its own kind.
KVBrigade::UnitRef KVBrigade::CreateUnitEntity(KVEntityUnitType* type) {
    KVWorldContext* world = GetWorld();
    if (!type || !world) return {};
    std::unique_ptr<RV3EntityBase> entity = RV3EntityManager::CreateEntityFromType(type);
    auto* made = dynamic_cast<KVEntityUnit*>(entity.get());
    if (!made) return {};
    std::unique_ptr<KVEntityUnit> unit(made);
    entity.release();
    unit->SetBrigade(this);
    if (IsHidden() && unit->HasAnimation(6)) unit->SetNextAction(6, std::string(), true);
    const bool cavalry = GetMoveStyle() == KVBrigadeType::kMoveStyleCavalry;
    if (cavalry && type->GetMode(KVUnitMode::Horseback))
        unit->SetMode(KVUnitMode::Horseback, 0);
    else if (m_captiveState == Captive::Surrendered && !cavalry)
        unit->SetMode(KVUnitMode::Routing, 19);
    return world->Lists().AddUnit(std::move(unit));
}

void KVBrigade::LeaveTaskForce() {
    if (m_taskForce.IsValid()) {
        m_taskForce->RemoveBrigade(GetID());
        m_taskForce.Reset();
    }
    m_taskForceRole = 0;
}
// The goals are the AI's, which the faction reaches for the brigade; a faction without an AI (a
// tool's, a test's) gives its routing brigades no goal.
void KVBrigade::MakeRoutGoal(const BrigadeRef& routing, const KVCmdObject::Ref& rally) {
    KVBrigade* fleeing = routing.IsValid() ? routing.Get() : nullptr;
    KVEntityFaction* faction = fleeing ? fleeing->GetFaction() : nullptr;
    if (!faction || !faction->GetAI()) return;
    faction->GetAI()->MakeRoutGoal(*faction, *fleeing, GetID(), m_home, rally);
}
KVCmdObject::Ref KVBrigade::GetRallyObject() const {
    if (!m_taskForce.IsValid() || !m_taskForce.Get()) return {};
    KVEntityFaction* faction = m_taskForce->GetFaction();
    return faction && faction->GetAI() ? faction->GetAI()->GetRallyObject(*m_taskForce) : KVCmdObject::Ref();
}
KVAIGoal* KVBrigade::GetTaskForceGoal() const {
    if (!m_taskForce.IsValid()) return nullptr;
    const RV3PtrListIterTypes::tracked_iterator<KVAIGoal>& goal = m_taskForce->GetGoal();
    return goal.IsValid() ? goal.Get() : nullptr;
}
