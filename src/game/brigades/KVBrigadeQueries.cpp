/*
 * Answers questions about a brigade's state, such as its orders, containers, supplies, experience
 * and captivity, and makes the small state changes that go with them. Orders are read from the
 * layer-0 group leader through LeaderPendingKind, so a follower answers for its whole group.
 * Questions of place climb the container chain, either to the outermost object of any kind or only
 * as far as brigades reach. Combat timers are low just after fighting and grow with rest, which
 * the command, scheduling and rest queries rely on. Most queries accept a missing world, type or
 * home and fall back to a neutral answer.
 */
#include <algorithm>
#include <cmath>
#include <vector>

#include "game/brigades/KVBrigade.h"
#include "game/brigades/KVBrigadeType.h"
#include "game/brigades/KVFormations.h"
#include "game/commands/KVEntityCommand.h"
#include "game/factions/KVEntityFaction.h"
#include "game/nav/KVCollisionSystem.h"
#include "game/map/KVMapRegion.h"
#include "game/nav/KVPathRegion.h"
#include "game/units/KVEntityUnit.h"
#include "game/world/KVEntityBuff.h"
#include "game/world/KVTuning.h"
#include "game/world/KVWorldContext.h"
#include "game/world/KVWorldClock.h"
#include "game/world/KVWorldFactions.h"
#include "game/world/KVWorldGround.h"
#include "game/world/KVWorldMessages.h"
#include "game/world/KVWorldPatch.h"
#include "game/world/KVWorldRules.h"
#include "game/world/KVWorldEvents.h"
#include "game/world/KVWorldPatch.h"
#include "game/world/KVYearQuarterRamp.h"
#include "rv3/app/RV3App.h"
#include "rv3/app/RV3Game.h"

namespace {

using Subclass = KVBrigadeType::Subclass;
using Captive  = KVBrigade::BrigadeCaptiveState;
using Command  = KVEntityCommandType::KVCommand;

// Containers nest a few levels deep at most; a damaged chain must not loop.
constexpr int kQueryContainerDepth = 64;
// Passengers step off a ship over this width, the side of a hull.
constexpr float kShipExitWidth = 0.5f;

// An object in no container is its own outermost container, so the result is never null.
KVCmdObject* OutermostContainer(KVCmdObject& object) {
    KVCmdObject* top = &object;
    for (int depth = 0; depth < kQueryContainerDepth; ++depth) {
        KVCmdObject* next = top->GetContainer().Get();
        if (!next) break;
        top = next;
    }
    return top;
}

// The kind of the pending command of the brigade's layer-0 group leader; -1 without one.
int32_t LeaderPendingKind(const KVBrigade& brigade) {
    // The leader is used unchecked, so GetGroupLeader(0) must give a brigade for ungrouped ones
    // too.
    const KVEntityCommand* pending = brigade.GetGroupLeader(0)->GetPendingCommand();
    return pending ? pending->GetCommandKind() : -1;
}

}  // namespace

// Ends a running attack once the fighting has died down: all three timers must have reached 2.0.
// With timers of 3.0, 2.5 and 1.9 the attack goes on. The base update comes first, so the command
// tested is the one it leaves running.
void KVBrigade::UpdateCommand() {
    KVCmdObject::UpdateCommand();
    const KVEntityCommand* running = GetRunningCommand();
    if (running && running->GetCommandKind() == Command::kAttack && m_combat.meleeTimer >= 2.0f &&
        m_combat.brigadeHitTimer >= 2.0f && m_combat.otherHitTimer >= 2.0f)
        SetRunningCommand(nullptr);
}

bool KVBrigade::ConsumesSupplies() const {
    return m_brigadeType && m_brigadeType->GetDefinition().consumesupplies;
}

// Index 0 is melee, 1 is a hit by a brigade, and any other index reads the remaining timer.
// SetCombatTimer uses the same mapping, and the two must stay in step.
float KVBrigade::GetCombatTimer(int32_t index) const {
    switch (index) {
    case 0: return m_combat.meleeTimer;
    case 1: return m_combat.brigadeHitTimer;
    default: return m_combat.otherHitTimer;
    }
}

void KVBrigade::SetCombatTimer(int32_t index, float value) {
    switch (index) {
    case 0: m_combat.meleeTimer = value; break;
    case 1: m_combat.brigadeHitTimer = value; break;
    default: m_combat.otherHitTimer = value; break;
    }
}

int32_t KVBrigade::GetPortraitCount() const {
    if (IsOfSubclass(Subclass::General)) return 1;
    return KVCmdObject::GetPortraitCount();
}

// Kind 1 depends on the subclass and is settled before the table: 115 for a trireme, 4 for the
// others. Kinds 4 and 30 share cell 6, and a kind that is not listed gives -1.
int32_t KVBrigade::GetStatIcon(int32_t kind) const {
    struct Icon {
        int32_t kind;
        int32_t cell;
    };
    static constexpr Icon kIcons[] = {{2, 5},  {3, 19}, {4, 6},  {30, 6}, {8, 4},   {9, 43},  {10, 2},
                                      {11, 0}, {12, 3}, {13, 1}, {14, 63}, {15, 62}};
    if (kind == 1) return IsOfSubclass(Subclass::Trireme) ? 115 : 4;
    for (const Icon& icon : kIcons)
        if (icon.kind == kind) return icon.cell;
    return -1;
}

// A brigade of the player's faction whose home carries the kFlagCityDontRebel flag counts as held
// by an ally; otherwise the base rule decides.
bool KVBrigade::IsHeldByAlly() const {
    const KVCmdObject* home = m_home.Get();
    const KVWorldContext* world = GetWorld();
    if (home && (home->GetFlags() & kFlagCityDontRebel) && world &&
        GetFactionIndex() == world->Factions().GetPlayerFactionIndex())
        return true;
    return KVCmdObject::IsHeldByAlly();
}

// Only actions 10 to 13 and 15 open the level-up display; others do nothing, and the argument map
// is not read.
void KVBrigade::HandleGUIAction(int32_t action, const std::map<std::wstring, std::wstring>&) {
    const bool skills = (action >= 10 && action <= 13) || action == 15;
    KVWorldContext* world = GetWorld();
    if (KVWorldEvents* events = world ? world->Messages().GetWorldEvents() : nullptr; skills && events) events->ShowLevelUp(*this);
}

// The brigade's own order is asked first. Failing that, a follower counts its target as moving
// while its leader moves, but only if its target is set to follow the leader.
bool KVBrigade::IsTargetMoving() const {
    if (const KVEntityCommand* pending = GetPendingCommand(); pending && pending->IsTargetMoving()) return true;
    const bool follower = m_group.links.HasLink(GroupLinkFront, 0) || m_group.links.HasLink(GroupLinkPrev, 0);
    return follower && m_group.targetFollowsLeader && GetGroupLeader(0)->IsMoving();
}

// Stores above capacity give 0, not a negative need: a capacity of 100 with 70 aboard gives 30,
// with 120 aboard 0.
float KVBrigade::GetSupplyShortfall() const {
    return std::max(GetSupplyCapacity() - GetCargo(kCargoSupplies), 0.0f);
}

// Caravans belong to no faction, not even the one they carry, and sheep belong to whichever is
// asked about.
bool KVBrigade::BelongsToFaction(int32_t faction) const {
    if (IsOfSubclass(Subclass::Caravan)) return false;
    if (IsOfSubclass(Subclass::Sheep)) return true;
    return GetFactionIndex() == faction;
}

void KVBrigade::NotePlaced() {
    for (KVWorldPatch* patch : GetWorldPatches()) patch->OnObserverPlaced(this);
}

// Compares squares to spare the root. The test is strict, so a brigade at exactly the reach is
// still outside it.
bool KVBrigade::IsInReach(KVCmdObject* brigade) const {
    if (!brigade) return false;
    const float reach = GetFootprintRadius() + brigade->GetFootprintRadius() + kReachMargin;
    return reach * reach > GetPosition().DistanceSquared(brigade->GetPosition());
}

// Passengers leave at the brigade's own position and in the direction of its goal facing, whatever
// point the caller passes.
KVCmdObject::ExitPosition KVBrigade::GetExitPosition(const RV3Vector&, bool) {
    ExitPosition exit;
    exit.point = m_pos;
    exit.direction = m_goalFacing;
    exit.width = kShipExitWidth;
    exit.gate = 0;
    return exit;
}

// Acts only when the brigade comes out of hiding; going into hiding returns at once.
void KVBrigade::OnHiddenChanged() {
    if (IsHidden()) return;
    KVWorldContext* world = GetWorld();
    if (!world) return;
    const RV3Game* game = GetApp() ? GetApp()->GetGame() : nullptr;
    KVEntityFaction* faction = GetFaction();
    const int32_t index = GetFactionIndex();
    // First contact is made by combatants alone, and only while a game scene exists. The player's
    // own faction and faction 0 are never met this way.
    if (game && const_cast<RV3Game*>(game)->GetGameScene() && faction && !faction->IsDiscovered() && IsCombatant() &&
        index != world->Factions().GetPlayerFactionIndex() && index != 0)
        faction->Meet();
    // A migrant that appears is captured for the player's faction, and a camp order it was resting
    // under is dropped.
    if (IsOfSubclass(Subclass::Migrant)) {
        Capture(world->Factions().GetPlayerFactionIndex(), 0);
        if (IsCamping()) SetPendingCommand(nullptr);
    }
}

// The camp order alone is not enough: the leader must have arrived, and this brigade's own type
// must have a camp formation. On the march to the camp the answer is still false.
bool KVBrigade::IsCamping() const {
    const KVBrigade* leader = GetGroupLeader(0);
    return LeaderPendingKind(*this) == Command::kCamp && leader->m_group.arrived && m_brigadeType &&
           m_brigadeType->GetFormationType(FormationKind::Camp) != nullptr;
}

bool KVBrigade::HasCaptureCommand() const { return LeaderPendingKind(*this) == Command::kCapture; }

bool KVBrigade::IsGroupSieging() const { return LeaderPendingKind(*this) == Command::kSiege; }

// A swarm order counts as an attack too; the ranged order does not and has its own query.
bool KVBrigade::HasAttackCommand() const {
    const int32_t kind = LeaderPendingKind(*this);
    return kind == Command::kAttack || kind == Command::kSwarm;
}

bool KVBrigade::HasAttackRangeCommand() const { return LeaderPendingKind(*this) == Command::kAttackRange; }

// The healing buff is looked for on the outermost container, which is the brigade itself when it
// stands free. A home route that is not empty counts as supply as well. The cast only serves the
// shared helper, which changes nothing.
bool KVBrigade::IsSupplied() const {
    const KVCmdObject* top = OutermostContainer(const_cast<KVBrigade&>(*this));
    return top->HasBuff(KVEntityBuff::kHealingBuff) || !m_homeRoute.empty();
}

// Only the direct container counts: a brigade carried by another brigade inside its home city is
// not at home by this test.
bool KVBrigade::IsAtHome() const {
    const KVCmdObject* container = GetContainer().Get();
    const KVCmdObject* home = m_home.Get();
    return container && home && container->GetID() == home->GetID();
}

// Looks past intermediate carriers, so a brigade inside a land brigade aboard a ship counts as
// well. One inside a city is its own top brigade and gives false. Ships never count as carried.
bool KVBrigade::IsCarriedByShip() const {
    if (!GetContainer().Get() || IsWaterUnit()) return false;
    const KVBrigade* top = const_cast<KVBrigade*>(this)->GetTopBrigade();
    return top != this && top->IsWaterUnit();
}

// Stops at the first container that is not a brigade, so a brigade in a city gives itself here,
// where OutermostContainer would give the city.
KVBrigade* KVBrigade::GetTopBrigade() {
    KVBrigade* top = this;
    for (int depth = 0; depth < kQueryContainerDepth; ++depth) {
        auto* carrier = dynamic_cast<KVBrigade*>(top->GetContainer().Get());
        if (!carrier) break;
        top = carrier;
    }
    return top;
}

// Combatants and caravans count their units as they are; other brigades count a fifth more,
// rounded down, so 12 become 14 and 4 stay 4. Preview formations are sized by this number, not by
// m_unitCount.
uint32_t KVBrigade::GetEffectiveUnitCount() const {
    if (IsCombatant() || IsOfSubclass(Subclass::Caravan)) return m_unitCount;
    return static_cast<uint32_t>(std::floor(1.2 * static_cast<double>(m_unitCount)));
}

// The result is always above zero, so it can serve as a divisor. CanTakeBuff reads the raw
// constant instead, because there a zero means that the type cannot be healed.
float KVBrigade::GetRecruitsPerMan() const {
    const float perMan = m_brigadeType ? m_brigadeType->GetConstant(KVBrigadeType::kRecruitsPerMan) : 0.0f;
    return perMan > 0.0f ? perMan : 1.0f;
}

float KVBrigade::GetUnitHitpoints() const {
    return m_brigadeType ? m_brigadeType->GetConstant(KVBrigadeType::kHitPoints) : 0.0f;
}

// Walks the slots by number, so the slots from Current to Preview must stay consecutive; empty
// slots are passed over.
void KVBrigade::TurnFormationsAround() {
    for (int32_t slot = FormationSlotCurrent; slot <= FormationSlotPreview; ++slot)
        if (KVEntityFormation* formation = m_group.links.GetFormation(slot)) formation->Reverse();
}

// Runs from no penalty at 0 upward and concerns water units only. The order of the flag tests
// matters: land outranks restricted, and restricted outranks water, where the penalty follows the
// day of the year.
float KVBrigade::GetRegionPenalty() const {
    if (!IsWaterUnit() || !m_region) return 0.0f;
    const uint32_t flags = m_region->GetFlags();
    if (flags & KVPathRegion::kLand) return 0.0f;
    if (flags & KVPathRegion::kRestricted) return 1.0f;
    if (flags & KVPathRegion::kWater) {
        const KVWorldContext* world = GetWorld();
        return world ? YearQuarterRamp(world->Clock().GetGameDay(), world->Rules().GetTuning().daysInYear) : 0.0f;
    }
    return 0.0f;
}

// Gives the share of the current level already gained. With thresholds of 100 and 300, level 1
// runs from 100 to 300, so 150 points give 50 / 200 = 0.25.
float KVBrigade::GetLevelProgress() const {
    const std::vector<float>& thresholds = KVTuning::Of(GetWorld()).xpLevels;
    if (m_condition.level < 0) return 0.0f;
    const auto level = static_cast<size_t>(m_condition.level);
    // Past the last level nothing is left to gain; a step of no width is taken at once.
    if (level >= thresholds.size()) return 1.0f;
    const float lower = level == 0 ? 0.0f : thresholds[level - 1];
    const float width = thresholds[level] - lower;
    // Written as a negation so that a NaN width is caught as well as a zero or negative one,
    // before the division.
    if (!(width > 0.0f)) return 1.0f;
    return std::min((m_condition.xp - lower) / width, 1.0f);
}

namespace {

// The experience level i of the table begins at; the first begins at 0.
float XpLevelStart(const std::vector<float>& thresholds, size_t level) {
    return level == 0 ? 0.0f : thresholds[level - 1];
}

}  // namespace

// Counts points from the start of the current level, the companion of GetXPLevelSpan: with
// thresholds of 100 and 300, level 1 and 150 points give 50 out of 200.
float KVBrigade::GetXPInLevel() const {
    const std::vector<float>& thresholds = KVTuning::Of(GetWorld()).xpLevels;
    if (m_condition.level < 0 || thresholds.empty()) return 0.0f;
    const auto level = static_cast<size_t>(m_condition.level);
    // Past the table the bar reads full rather than reading beyond it.
    if (level >= thresholds.size()) return GetXPLevelSpan();
    return m_condition.xp - XpLevelStart(thresholds, level);
}

// A level past the table takes the last level's span, which GetXPInLevel returns as well, so the
// bar is full. The empty table must be refused first, since size() - 1 would wrap around.
float KVBrigade::GetXPLevelSpan() const {
    const std::vector<float>& thresholds = KVTuning::Of(GetWorld()).xpLevels;
    if (m_condition.level < 0 || thresholds.empty()) return 0.0f;
    const size_t level = std::min(static_cast<size_t>(m_condition.level), thresholds.size() - 1);
    return thresholds[level] - XpLevelStart(thresholds, level);
}

bool KVBrigade::IsSheep() const { return IsOfSubclass(KVBrigadeType::Subclass::Sheep); }

// Levels 0 to 3 can be raised. A negative level turns into a huge unsigned number and is refused,
// and at() throws on an unknown skill.
bool KVBrigade::CanUpgradeSkill(int32_t skill) const {
    return static_cast<uint32_t>(GetSkillLevels().at(static_cast<size_t>(skill))) < 4u;
}

// Costs are looked up by the present level, so going from 0 to 1 reads entry 0. A finished skill
// returns 0, which means that there is nothing to buy, not that it is free; callers must ask
// CanUpgradeSkill too.
int32_t KVBrigade::GetSkillUpgradeCost(int32_t skill) const {
    const auto level = static_cast<uint32_t>(GetSkillLevels().at(static_cast<size_t>(skill)));
    if (level >= 4u) return 0;
    return KVTuning::Of(GetWorld()).skillCosts.at(static_cast<size_t>(skill))[level];
}

// The numbering must match the order of GetSkillLevels, because BuySkillLevel reads a level there
// by index and writes it back here plus one.
void KVBrigade::SetSkillLevel(int32_t skill, int32_t level) {
    switch (skill) {
    case 0: m_condition.initiative = level; break;
    case 1: m_condition.logistics = level; break;
    case 2: m_condition.heroics = level; break;
    case 3: m_condition.engineering = level; break;
    default: break;
    }
}

bool KVBrigade::BuySkillLevel(int32_t skill) {
    const int32_t cost = GetSkillUpgradeCost(skill);
    // The cost test alone would let a finished skill through, as its cost is 0.
    const bool bought = CanUpgradeSkill(skill) && cost <= m_condition.skillpoints;
    if (bought) {
        m_condition.skillpoints -= cost;
        SetSkillLevel(skill, GetSkillLevels()[static_cast<size_t>(skill)] + 1);
    }
    // Runs whether or not anything was bought, and after the new level is stored; a carrying
    // brigade is refreshed next.
    UpdateGeneralSkills();
    if (auto* carrier = dynamic_cast<KVBrigade*>(GetContainer().Get())) carrier->UpdateGeneralSkills();
    return bought;
}

// AddCargo takes a difference, so the loss is passed as a negative amount: a fraction of 0.25 on
// 80 keeps 60 and adds -20. Fractions beyond 0 to 1 are clamped, so a store cannot grow or fall
// below empty.
void KVBrigade::LoseCargoFraction(float f) {
    const float keep = 1.0f - std::clamp(f, 0.0f, 1.0f);
    for (int32_t store : {kCargoSupplies, kCargoOre}) AddCargo(store, GetCargo(store) * keep - GetCargo(store));
}

// Compares the own faction index, not GetFactionIndex, because the question is whose brigade it is
// apart from its captor.
bool KVBrigade::IsCapturedLocalBrigade() const {
    const KVWorldContext* world = GetWorld();
    return GetCaptorFaction() != -1 && world && GetOwnFactionIndex() == world->Factions().GetPlayerFactionIndex() &&
           m_brigadeType && !m_brigadeType->GetDefinition().disbandable;
}

// Decides by exclusion, and the order counts. A missing home or type, permadeath, or a general
// that is not the player's means removal; the player's general still goes through the tests below.
bool KVBrigade::IsRemovedOnRout() const {
    const KVCmdObject* home = m_home.Get();
    if (!home || !m_brigadeType) return true;
    if (m_brigadeType->GetDefinition().permadeath) return true;
    const KVWorldContext* world = GetWorld();
    if (IsOfSubclass(Subclass::General) && (!world || GetFactionIndex() != world->Factions().GetPlayerFactionIndex()))
        return true;
    // A type that cannot be disbanded stays whoever holds its home; a disbandable one stays only
    // while its home is of the brigade's faction.
    if (!m_brigadeType->GetDefinition().disbandable) return false;
    if (home->GetFactionIndex() == GetFactionIndex()) return false;
    return true;
}

// Routing or surrendered brigades take none of the three buffs named here, while other kinds are
// accepted without a test. A trireme takes the morale buff on behalf of its passengers, so an
// empty one needs a type that uses morale itself.
bool KVBrigade::CanTakeBuff(int32_t kind) const {
    const bool beaten = IsRoutingOrSurrendered();
    switch (kind) {
    case KVEntityBuff::kLogisticsBuff:
        return m_brigadeType && m_brigadeType->GetDefinition().consumesupplies && !beaten;
    case KVEntityBuff::kMoraleBuff: {
        const bool trireme = IsOfSubclass(Subclass::Trireme);
        const bool usesMorale = m_brigadeType && m_brigadeType->GetDefinition().usemorale;
        return (usesMorale || (trireme && !GetContents().empty())) && !beaten;
    }
    case KVEntityBuff::kHealingBuff:
        return !beaten && m_captiveState != Captive::Slave && !IsOfSubclass(Subclass::Trireme) &&
               m_brigadeType && m_brigadeType->GetConstant(KVBrigadeType::kRecruitsPerMan) > 0.0f;
    default:
        return true;
    }
}

bool KVBrigade::IsExitingFrom(uint32_t id) const {
    const KVCmdObject* container = m_orders.containerExit ? m_orders.containerExit->container.Get() : nullptr;
    return container && container->GetID() == id;
}

// Id 0 is refused outright, so that a command with a target id of 0 cannot match it.
bool KVBrigade::IsHeadingTo(uint32_t id) const {
    const KVEntityCommand* pending = GetPendingCommand();
    return (GetFlags() & kFlagHeadingToTarget) && pending && id != 0 && pending->GetTargetId() == id;
}

// The bond holds only while the other brigade is leaving this one or heading for it. Once neither
// is true the reference is dropped, so this question can change state and is not const.
bool KVBrigade::HasBoundBrigade() {
    const KVBrigade* bound = m_orders.boundBrigade.Get();
    if (!bound) return false;
    if (bound->IsExitingFrom(GetID()) || bound->IsHeadingTo(GetID())) return true;
    m_orders.boundBrigade.Reset();
    return false;
}

// Melee outweighs being hit: a melee timer below 0.1 gives 0, whatever the others say. With melee
// at 5.0 and a hit timer at 0.05 the factor is 0.15, and full rest needs all three at 0.1 or more.
float KVBrigade::GetCombatRestFactor() const {
    if (m_combat.meleeTimer < 0.1f) return 0.0f;
    if (m_combat.brigadeHitTimer < 0.1f || m_combat.otherHitTimer < 0.1f) return 0.15f;
    return 1.0f;
}

void KVBrigade::UpdateRegionAndVisibility() {
    if (GetContainer().Get()) return;
    KVWorldContext* world = GetWorld();
    if (!world) return;
    uint32_t column = 0, row = 0;
    int32_t  cell = 0;
    world->Ground().GetPatchCell(m_pos.x, m_pos.y, column, row, cell, 8);
    KVWorldPatch* patch = world->Ground().GetWorldPatch(column, row);
    // What follows runs only on entering another patch or cell, which keeps frequent calls cheap.
    if (patch == m_worldPatch && cell == m_regionCell) return;
    m_worldPatch = patch;
    m_regionCell = cell;
    MarkVisibilityDirty();
    const bool players = GetFactionIndex() == world->Factions().GetPlayerFactionIndex();
    UpdateSightPatches(m_pos.x, m_pos.y, players);
    // Regions are discovered by the player's fighting brigades alone; dummies, non-combatants and
    // beaten brigades update their sight but discover nothing.
    if (!players || m_dummy || !IsCombatant() || IsRoutingOrSurrendered()) return;
    KVMapRegion* region = world->Ground().FindMapRegionAt(m_pos);
    if (region && !region->m_discovered) world->Ground().DiscoverRegion(region);
}

// The state is written before the reference is dropped, because the system cannot be reached from
// here afterwards.
void KVBrigade::ReleaseCollisionSystem() {
    if (KVCollisionSystem* system = m_collisionSystem.Get()) system->state = KVCollisionSystem::kReleased;
    m_collisionSystem.Reset();
}

// Grows in whole steps of 20 units and never falls below one step: 50 units give 2 steps and 2.4,
// while 10 units or none give 1.2.
float KVBrigade::GetSiegeWidth() const { return static_cast<float>(std::max(m_unitCount / 20u, 1u)) * 1.2f; }

// Use this rather than writing the field directly, since the facts and status items are rebuilt
// from here.
void KVBrigade::SetCaptiveState(BrigadeCaptiveState state) {
    m_captiveState = state;
    SyncFacts();
    RebuildStatusItems();
}

bool KVBrigade::CanCamp() const {
    return m_brigadeType && m_brigadeType->GetFormationType(FormationKind::Camp) != nullptr;
}

void KVBrigade::SetUnitsFade(int32_t mode, float alpha) {
    if (!(GetFlags() & kFlagUnitsCached)) return;
    for (UnitEntry& entry : m_units)
        if (KVEntityUnit* unit = entry.unit.Get()) unit->SetFade(mode, alpha);
}

bool KVBrigade::IsAttachedGeneral() const { return GetMergedGeneralHost() != nullptr; }

// Looks one step up only, unlike GetTopBrigade, and gives null when the container is not a
// brigade.
KVBrigade* KVBrigade::GetContainerBrigade() const {
    KVCmdObject* container = GetContainer().Get();
    return container && container->IsKindOf(kTypeBrigade) ? dynamic_cast<KVBrigade*>(container) : nullptr;
}

bool KVBrigade::IsInHabitation() const {
    const KVCmdObject* container = GetContainer().IsValid() ? GetContainer().Get() : nullptr;
    return container && container->IsKindOf(kTypeHabitation);
}

bool KVBrigade::TypeCarriesTroops() const { return m_brigadeType && m_brigadeType->CarriesTroops(); }

// The position is set first, so that region, units and buffs are then brought up to date for the
// new place.
void KVBrigade::PlaceAt(const RV3Vector& point) {
    SetPlacement(point);
    UpdateRegion();
    PlaceUnits();
    UpdateBuffs(0.0f);
}

// The flag overrules the rest. Ordinary brigades are kept; a dummy is kept if its id has no play
// bits, or if it still heads a group made in play.
bool KVBrigade::IsKeptBySave() const {
    if (GetFlags() & kFlagNotSaved) return false;
    return !m_dummy || (GetID() & kPlayIdOrMask) == 0 || IsHeadMadeInPlay();
}

// A dummy made in play that has a siege path, or has lost its group, does not qualify and so is
// left out of the save.
bool KVBrigade::IsHeadMadeInPlay() const {
    return m_dummy && (GetID() & kPlayIdOrMask) != 0 && !HasSiegePath() && IsGrouped(0);
}

bool KVBrigade::CanBuild() const { return m_brigadeType && m_brigadeType->CanBuild(); }

// An ungrouped brigade has no links at all and is therefore no head; it takes a link on side 2 or
// 3 and none on 0 or 1.
bool KVBrigade::IsGroupHead(int32_t layer) const {
    const KVBrigadeGroupLinks& links = GetGroupLinks();
    if (!links.HasLink(2, layer) && !links.HasLink(3, layer)) return false;
    return !links.HasLink(0, layer) && !links.HasLink(1, layer);
}

bool KVBrigade::ServesCaptor() const {
    return GetCaptorFaction() >= 0 && m_brigadeType && !m_brigadeType->GetBuildValues().buildForCaptor &&
           !IsHeldByAlly();
}

std::optional<KVBrigadeListing> KVBrigade::GetBrigadeListing() const {
    using Line = KVBrigadeListing::Line;
    using Subclass = KVBrigadeType::Subclass;
    KVBrigadeListing listing;
    listing.grouped = IsGrouped(0);
    listing.groupLeader = GetGroupLeader(0);
    const Subclass subclass = m_brigadeType ? m_brigadeType->GetSubclass() : Subclass::None;
    // The first match wins, so the order sets the listing: a general held as a slave is still
    // listed as a general, while an enslaved worker goes under slaves. Only generals have their
    // skill levels filled in, and a brigade matching no case keeps the listing's default line.
    if (subclass == Subclass::General) {
        listing.line = Line::General;
        listing.skillLevels = GetSkillLevels();
    } else if (GetCaptiveState() == BrigadeCaptiveState::Slave) {
        listing.line = Line::Slave;
    } else if (subclass == Subclass::Worker) {
        listing.line = Line::Worker;
    } else if (subclass == Subclass::Catapult) {
        listing.line = Line::Catapult;
    } else if (subclass == Subclass::Trireme) {
        listing.line = Line::Trireme;
    } else if (IsDummy()) {
        listing.line = Line::Dummy;
    }
    return listing;
}
