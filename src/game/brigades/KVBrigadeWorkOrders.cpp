// The orders in which a brigade carries goods or works on an object, worked off while pending:
// picking cargo up and dropping it, burning or saving a pile or a farm's crops, camping, and
// building or pulling down. Goods move here, think by think; work on a target goes to the target's
// running command, which counts it.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "game/brigades/KVBrigade.h"
#include "game/cities/KVEntityBuilding.h"
#include "game/cities/KVEntityFarm.h"
#include "game/commands/KVEntityCommand.h"
#include "game/nav/KVPathRegion.h"
#include "game/world/KVEntityCargoPile.h"
#include "game/world/KVEntityCargoPileType.h"
#include "game/world/KVEntityTerrainProp.h"
#include "game/world/KVSelectionRefresh.h"
#include "game/world/KVTuning.h"
#include "game/world/KVWorldContext.h"
#include "game/world/KVWorldClock.h"
#include "game/world/KVWorldFactions.h"
#include "game/world/KVWorldGround.h"
#include "game/world/KVWorldLists.h"
#include "game/world/KVWorldMessages.h"
#include "game/world/KVWorldRules.h"
#include "game/world/KVWorldEvents.h"
#include "platform/DebugOutput.h"
#include "rv3/app/RV3App.h"
#include "rv3/core/RV3Exception.h"
#include "rv3/core/RV3StringUtils.h"
#include "rv3/entities/RV3EntityManager.h"

namespace {

using Kind = KVEntityCommandType::CommandKind;
using Var  = KVEntityCommandType::KVCommandVariableType;

// Loops over the stores run from 0 up to this, and a cargo type must lie in that range before it
// is used as a store.
constexpr int32_t kBrigadeCargoStores = 2;
constexpr int32_t kEngineeringSkill   = 3;
// How far, squared, workers may stand from a city's ground and still work on its walls.
constexpr float kWorkSiteEdgeSq = 1.0f;

// The distance stays squared, so limits must be squared too: the camp fire's 0.05 is about 0.22 in
// plain distance.
float WorkDistance2(const RV3Vector& a, const RV3Vector& b) {
    const float dx = a.x - b.x, dy = a.y - b.y;
    return dx * dx + dy * dy;
}

// Without a world the rate is 0, so orders stay pending but move no goods.
float CargoTransferRate(const KVWorldContext* world) { return world ? world->Rules().GetTuning().cargoTransferRate : 0.0f; }

// A variable the command does not hold reads as 0, so a running total can start without being set
// up.
float CargoFloatOr0(const KVEntityCommand& command, Var variable) {
    KVEntityCommand::VariableData value{};
    return command.GetVariable(variable, value) ? value.f : 0.0f;
}

void AddToCargoFloat(KVEntityCommand& command, Var variable, float amount) {
    const KVEntityCommand::VariableData start{};
    command.AddToVariable(variable, amount, &start);
}

void RefreshCargoPanel(const KVWorldObject& object, bool selected) {
    if (selected) RefreshSelection(object, KVSelectionRefresh::kRefreshStatusIcons);
}

void AlertWorkAttacked(KVWorldContext* world, KVCmdObject& target) {
    if (KVWorldEvents* events = world ? world->Messages().GetWorldEvents() : nullptr) events->UnitAttacked(target);
}

}  // namespace

// Takes from a pile, a farm or any other holder of cargo, a share per think, until the brigade is
// full or, except at a farm, the source is empty. Each path clears the pending command only after
// its last use of `pending`; keep that order when adding steps.
void KVBrigade::ProcessPickupOrder(KVEntityCommand& pending) {
    KVCmdObject* target = pending.GetTarget().GetObject().Get();
    if (!target) {
        SetPendingCommand(nullptr);
        return;
    }
    // Out of range the order just stays pending and is tried again on a later think.
    if (!IsOrderTargetInRange(pending, target)) return;
    KVWorldContext* world = GetWorld();
    pending.SetLastProgressDay(world ? world->Clock().GetGameDay() : 0.0f);
    const float c0 = CargoFloatOr0(pending, Var::kCargoAmount);
    // Slaves may carry even if their type does not; anyone else needs a type that carries cargo.
    if (!(m_brigadeType && m_brigadeType->GetDefinition().carrycargo) && m_captiveState != BrigadeCaptiveState::Slave) {
        SetPendingCommand(nullptr);
        return;
    }
    const float age = GetFrameAge();
    const float rate = CargoTransferRate(world);
    const float free = GetSupplyCapacity() - GetCargoTotal();
    if (auto* pile = target->IsKindOf(kTypeCargoPile) ? dynamic_cast<KVEntityCargoPile*>(target) : nullptr) {
        const int32_t type = pile->GetCargoType();
        // Piles come from saved games: a cargo type the brigade keeps no store for cannot be carried.
        if (type < 0 || type >= kBrigadeCargoStores) {
            plat::DebugOutput("A cargo pile holds a cargo type no brigade can carry.\n");
            SetPendingCommand(nullptr);
            return;
        }
        // `take` is the most that can still change hands, `u` below is this think's part of it.
        // With 10 in the pile, room for 3, rate 4 and age 0.5, take is 3 and u is 2; the next such
        // think finds take 1, moves 1 and ends the order.
        const float take = std::min(pile->GetAmount(), free);
        if (take <= 0.0f) {
            SetPendingCommand(nullptr);
            return;
        }
        const float u = std::min(rate * age, take);
        AddCargo(type, u);
        pile->TakeAmount(u);
        // The total was read before the transfer, so it is written back as old amount plus this
        // share.
        pending.SetFloatVariable(Var::kCargoAmount, c0 + u);
        if (u > 0.0f) RefreshCargoPanel(*this, pile->IsSelected() || IsSelected());
        if (u >= take) SetPendingCommand(nullptr);
        return;
    }
    if (target->IsKindOf(kTypeFarm)) {
        if (free <= 0.0f) {
            SetPendingCommand(nullptr);
            return;
        }
        // At a farm the brigade enters itself as an attacker and reads back below what it is
        // granted. The rate is cut so that one think cannot overfill it: with room for 1 and age
        // 0.5 it asks for at most 2. The age test also keeps the division from dividing by zero.
        if (age > 0.0f) target->RecordAttacker(KVCmdObject::Ref(m_selfRef), std::min(rate, free / age), 0.0f);
        const float h = std::min(target->GetAttackerAmount(GetID()) * age, free);
        if (h > 0.0f) {
            AddCargo(kCargoSupplies, h);
            target->RemoveCargo(kCargoSupplies, h);
            AddToCargoFloat(pending, Var::kCargoAmount, h);
            RefreshCargoPanel(*this, target->IsSelected() || IsSelected());
            // Only a full brigade ends the order here; a farm that yields nothing leaves it
            // pending.
            if (h >= free) SetPendingCommand(nullptr);
        }
        return;
    }
    const float held = target->GetCargo(kCargoSupplies) + target->GetCargo(kCargoOre);
    const float take = std::min(free, held);
    if (take <= 0.0f) {
        SetPendingCommand(nullptr);
        return;
    }
    const float u = std::min(rate * age, take);
    // Both stores give the same fraction, which keeps their proportion: 6 supplies and 2 ore with
    // u = 4 make q = 0.5, so 3 and 1 move. `held` cannot be 0 here, since take would then have
    // ended the order above.
    const float q = u / held;
    for (int32_t store = 0; store < kBrigadeCargoStores; ++store) {
        const float a = target->GetCargo(store) * q;
        AddCargo(store, a);
        target->RemoveCargo(store, a);
        AddToCargoFloat(pending, Var::kCargoAmount, a);
    }
    if (u > 0.0f) RefreshCargoPanel(*this, target->IsSelected() || IsSelected());
    if (u >= take) SetPendingCommand(nullptr);
}

// Works in two stages when there is no target: LayDownPile places a pile and makes it the order's
// target, and later thinks come through here and move the goods onto it.
void KVBrigade::ProcessDropOrder(KVEntityCommand& pending) {
    KVEntityCommand::VariableData kind{};
    int32_t k = pending.GetVariable(Var::kCargoType, kind) ? kind.i : 0;
    const float d0 = CargoFloatOr0(pending, Var::kCargoAmount);
    KVCmdObject* target = pending.GetTarget().GetObject().Get();
    // The brigade as its own target means the same as no target: drop the goods on the ground.
    if (!target || target == this) {
        LayDownPile(pending, k);
        return;
    }
    if (!IsOrderTargetInRange(pending, target)) return;
    KVWorldContext* world = GetWorld();
    pending.SetLastProgressDay(world ? world->Clock().GetGameDay() : 0.0f);
    // Dropping goes five times as fast as picking up.
    float budget = GetFrameAge() * 5.0f * CargoTransferRate(world);
    auto* pile = target->IsKindOf(kTypeCargoPile) ? dynamic_cast<KVEntityCargoPile*>(target) : nullptr;
    for (int32_t store = 0; store < kBrigadeCargoStores; ++store) {
        // kCargoNone stands for every store; otherwise only the store named by the order is
        // touched.
        if (k != kCargoNone && store != k) continue;
        const float a = std::min(budget, GetCargo(store));
        if (pile && pile->GetCargoType() == store) {
            pile->SetAmount(pile->GetAmount() + a);
            RefreshCargoPanel(*this, pile->IsSelected());
        } else if (store == kCargoSupplies) {
            target->AddCargo(kCargoSupplies, a);
        } else {
            continue;  // the second kind goes only onto a pile of its own
        }
        pending.SetFloatVariable(Var::kCargoAmount, d0 + a);
        // The stores share one budget: out of 5, a first store holding 3 leaves 2 for the second.
        budget = std::max(0.0f, budget - a);
        RemoveCargo(store, a);
    }
    // Budget left over means that what this target accepts has run out. At a pile the target is
    // cleared, so the next think goes to LayDownPile, which either starts on remaining goods or
    // ends the order. If the goods used up the budget exactly, the order stays for one more think.
    if (budget > 0.0f) {
        if (pile) {
            pending.SetTarget(KVTarget());
        } else {
            SetPendingCommand(nullptr);
            return;
        }
    }
    RefreshCargoPanel(*this, IsSelected());
}

// Places the pile and retargets the order to it, but moves no cargo; ProcessDropOrder does that
// from the next think on.
void KVBrigade::LayDownPile(KVEntityCommand& pending, int32_t k) {
    if (k == kCargoNone) {
        // The search stops at the first store that holds something, because k then no longer
        // equals kCargoNone.
        for (int32_t store = 0; store < kBrigadeCargoStores && k == kCargoNone; ++store)
            if (GetCargo(store) > 0.0f) k = store;
    }
    // The range is tested before k is used to read a store.
    if (k < 0 || k >= kBrigadeCargoStores || GetCargo(k) <= 0.0f) {
        SetPendingCommand(nullptr);
        return;
    }
    if (k != kCargoSupplies) {
        // Only supplies come in bags: ore with nowhere to go cannot be dropped, and the order is
        // over rather than raised out of the think on every think.
        plat::DebugOutput("Cargo type beng dropped does not have a bag pile.\n");
        SetPendingCommand(nullptr);
        return;
    }
    RV3EntityManagerServices* entities = GetApp() ? GetApp()->GetEntityManager() : nullptr;
    // Without an entity manager this stays null and ends in the exception below, like an entity
    // that was not found or is of another class.
    std::unique_ptr<RV3EntityBase> made =
        entities ? entities->CreateEntity("cargopile", "supplybagpile", KVEntityCargoPileType::kClassId) : nullptr;
    auto* pile = dynamic_cast<KVEntityCargoPile*>(made.get());
    if (!pile)
        RV3_THROW(RV3Exception, FormatString("Pile entity not found: %s, %s", "cargopile", "supplybagpile"), "KVBrigade");
    if (pile->GetCargoType() != kCargoSupplies)
        RV3_THROW(RV3Exception,
                  FormatString("New pile (%s - %s) cargo type (%d) does not match cargo type being dropped (%d).",
                               "cargopile", "supplybagpile", pile->GetCargoType(), kCargoSupplies),
                  "KVBrigade");
    // Given up only after both checks, so that a throw above still frees the entity. From here on
    // the raw pointer has to be handed to the world or deleted.
    made.release();
    KVWorldContext* world = GetWorld();
    const RV3Vector ahead(m_pos.x + 0.5f * m_dir.x, m_pos.y + 0.5f * m_dir.y);
    const RV3Vector side(-m_dir.y, m_dir.x);
    // Half a unit ahead is tried first, then half a unit to either side of that. Standing at (10,
    // 10) and facing (1, 0), the spots are (10.5, 10), (10.5, 10.5) and (10.5, 9.5).
    const std::vector<RV3Vector> candidates{ahead, RV3Vector(ahead.x + 0.5f * side.x, ahead.y + 0.5f * side.y),
                                            RV3Vector(ahead.x - 0.5f * side.x, ahead.y - 0.5f * side.y)};
    const RV3Vector at = world ? KVEntityCargoPile::FindSafePosition(*world, candidates, &m_pos) : m_pos;
    pile->SetPlacement(at, world ? world->Ground().GetTerrainHeight(at.x, at.y) : 0.0f);
    pile->SetHeading(0.0f);
    pile->SetOwnFaction(GetFactionIndex());
    // No world means no list to take the pile over, so it is deleted by hand and the order ends.
    if (!world) {
        delete pile;
        SetPendingCommand(nullptr);
        return;
    }
    world->Lists().AddCargoPile(pile);  // which gives it its ID
    KVCmdObject::Ref ref;
    pile->GetTrackedSelf(ref);
    // With the pile as target, the next think no longer comes here but transfers goods to it.
    pending.SetTarget(KVTarget(ref));
    if (KVPathRegion* region = world->Ground().FindPathRegionAt(at)) {
        pile->SetPathRegion(region);
        region->AddCargoPile(ref);
    }
}

void KVBrigade::ProcessPileWorkOrder(KVEntityCommand& pending) {
    KVCmdObject* target = pending.GetTarget().GetObject().Get();
    auto* pile = target && target->IsKindOf(kTypeCargoPile) ? dynamic_cast<KVEntityCargoPile*>(target) : nullptr;
    const bool destroy = pending.GetCommandKind() == Kind::kDestroyCargo;
    // Destroying goes on while the fire is below 1, saving while it is above 0; a pile burning
    // fully ends the first, one that is out ends the second.
    if (!pile || (destroy ? !(pile->GetFire() < 1.0f) : !(pile->GetFire() > 0.0f))) {
        SetPendingCommand(nullptr);
        return;
    }
    // Kept only for comparison: the walk stops as soon as this order is no longer the pending one,
    // which working on the target may bring about.
    KVEntityCommand* const order = &pending;
    int walked = 0;
    // Followers may form a ring, so the walk ends at a null follower, on coming back to this
    // brigade, or at the kMaxGroupWalk limit.
    for (KVBrigade* member = this; member && GetPendingCommand() == order && walked < kMaxGroupWalk;
         member = member->GetFollower(0), ++walked) {
        // Work is men times frame age, so 20 units over 0.1 give 2. Both this brigade and the
        // member must have camped, and the work is entered under this brigade for all members.
        if (!member->m_dummy && m_orders.camped && member->m_orders.camped)
            pile->BeginCommand(order, this, static_cast<float>(member->m_unitCount) * GetFrameAge());
        if (member->GetFollower(0) == this) break;
    }
}

void KVBrigade::ProcessFarmWorkOrder(KVEntityCommand& pending) {
    KVCmdObject* target = pending.GetTarget().GetObject().Get();
    auto* farm = target && target->IsKindOf(kTypeFarm) ? dynamic_cast<KVEntityFarm*>(target) : nullptr;
    const bool burn = pending.GetCommandKind() == Kind::kBurnCrops;
    // Burning needs crops that can be harvested, saving needs a farm on fire; otherwise the order
    // is over.
    if (!farm || (burn ? !farm->CanHarvest() : !farm->IsBurning())) {
        SetPendingCommand(nullptr);
        return;
    }
    bool worked = false;
    KVEntityCommand* const order = &pending;
    int walked = 0;
    for (KVBrigade* member = this; member && GetPendingCommand() == order && walked < kMaxGroupWalk;
         member = member->GetFollower(0), ++walked) {
        if (!member->m_dummy && m_orders.camped && member->m_orders.camped) {
            const float amount = static_cast<float>(member->m_unitCount) * GetFrameAge();
            farm->BeginCommand(order, this, amount);
            // Stays false if the frame has no age or the members have no units, so such a think
            // raises no alert.
            worked = worked || amount > 0.0f;
        }
        if (member->GetFollower(0) == this) break;
    }
    KVWorldContext* world = GetWorld();
    if (worked && world && GetApp() && GetApp()->GetGameScene()) {
        const int32_t player = world->Factions().GetPlayerFactionIndex();
        // The player is alerted only for a farm of their own worked on by another faction's
        // brigade.
        if (farm->GetFactionIndex() == player && GetFactionIndex() != player) AlertWorkAttacked(world, *farm);
    }
}

// Settles the group's members, lights or puts out their fires and switches their formations. The
// order has no end of its own: it stays pending until fighting, routing or surrender, or the lack
// of any camp formation, clears it.
void KVBrigade::ProcessCampOrder(KVEntityCommand& pending) {
    (void)pending;
    if (IsRoutingOrSurrendered() || m_combat.brigadeHitTimer < 0.05f || m_combat.otherHitTimer < 0.05f || IsInCombat(0.05f)) {
        SetPendingCommand(nullptr);
        return;
    }
    KVWorldContext* world = GetWorld();
    // A brigade pitches camp once it stands where the order was given (any later order clears
    // the flag again); without this nothing would ever count as camped, and no camp would be
    // laid out or lit.
    if (m_group.arrived) m_orders.camped = true;
    bool campable = false;
    int walked = 0;
    for (KVBrigade* member = this; member && walked < kMaxGroupWalk; member = member->GetFollower(0), ++walked) {
        if (!member->m_dummy) {
            // Each member settles on its own arrival, so stragglers join the camp on later thinks.
            if (member->m_group.arrived) member->m_orders.camped = true;
            KVBrigadeType* type = member->m_brigadeType;
            KVEntityFormationType* campFormation = type ? type->GetFormationType(FormationKind::Camp) : nullptr;
            campable = campable || campFormation;
            // The target formation as GetTargetFormation finds it, none where it would raise.
            const KVEntityFormation* target = member->m_group.links.GetFormation(FormationSlotLocalTarget);
            if (!target && member->IsGrouped(0)) target = member->m_group.links.GetFormation(FormationSlotGroupTarget);
            const bool inCamp = target && target->GetFormationType() == campFormation;
            // Under a real leader a member's camped flag is enough; under a placeholder the member
            // must itself still count as arrived.
            if (m_orders.camped && member->m_orders.camped && (member->m_group.arrived || !m_dummy) && campFormation) {
                // A fire the member has moved away from is faded out and let go, and the emptied
                // reference makes the next step light a new one where it stands now.
                if (member->m_orders.campProp.IsValid() && WorkDistance2(member->m_orders.campProp->GetPosition(), member->m_pos) > 0.05f) {
                    member->m_orders.campProp->SetFadeState(KVEntityTerrainProp::kFadingOutHidden);
                    member->m_orders.campProp.Reset();
                }
                if (!member->m_orders.campProp.IsValid() && world) member->m_orders.campProp = world->Lists().LightCampFire(member->m_pos);
                // Under a real leader members take up the camp formation; under a placeholder
                // those already in it go back to their default.
                if (!m_dummy && !inCamp)
                    member->SetFormationType(FormationKind::Camp);
                else if (m_dummy && inCamp)
                    member->SetFormationType(type->GetDefaultFormation());
            } else {
                if (member->m_orders.campProp.IsValid()) {
                    member->m_orders.campProp->SetFadeState(KVEntityTerrainProp::kFadingOutHidden);
                    member->m_orders.campProp.Reset();
                }
                // The type is checked here because this branch is also reached by members that
                // have none.
                if (inCamp && type) member->SetFormationType(type->GetDefaultFormation());
            }
        }
        if (member->GetFollower(0) == this) break;
    }
    // One real member whose type has a camp formation is enough to keep the order going.
    if (!campable) SetPendingCommand(nullptr);
}

void KVBrigade::ProcessConstructionOrder(KVEntityCommand& pending) {
    KVCmdObject* target = pending.GetTarget().GetObject().Get();
    const bool construct = pending.GetCommandKind() == Kind::kConstruct;
    // Both queries answer 0 when the work is allowed; any other value ends the order.
    if (!target || (construct ? target->CanConstructDefences() : target->CanDismantleDefences()) != 0) {
        SetPendingCommand(nullptr);
        return;
    }
    const bool outpostOrMine = target->IsKindOf(kTypeOutpost) || target->IsKindOf(kTypeMine);
    auto* building = target->IsKindOf(kTypeBuilding) ? dynamic_cast<KVEntityBuilding*>(target) : nullptr;
    if (target->GetFactionIndex() != GetFactionIndex()) {
        // Another faction's building may be worked on only up to this stage. At stage 0.4 an
        // outpost or mine passes, since 1 is not below 0.4, while any other building fails, since
        // 0 is. Foreign ground for construction is limited to outposts.
        const float r = outpostOrMine ? 1.0f : 0.0f;
        if (!building || (construct && !target->IsKindOf(kTypeOutpost)) || r < building->GetConstructionStage()) {
            SetPendingCommand(nullptr);
            return;
        }
    }
    if (IsInCombat(0.05f)) {
        SetPendingCommand(nullptr);
        return;
    }
    // Workers settle at the site as a camp does once they stand where they were sent; nothing
    // else marks them settled, and without it no work would ever be done. Arrival alone is not
    // enough: in the frame an order is given the brigade still counts as arrived at the goal of
    // the order before, and workers settled there would raise the new site from afar. At the
    // site means within its reach or, for a city, at the edge of its ground, where the path to
    // its walls ends.
    // A group's placeholder has no place of its own: it settles with the group, whose members
    // each work only once they stand at the site.
    const auto atSite = [&](KVBrigade& member) {
        if (!member.m_group.arrived) return false;
        if (member.m_dummy) return true;
        return target->IsInReach(&member) || member.GetEngageDistance(target, &pending) <= kWorkSiteEdgeSq;
    };
    if (atSite(*this)) m_orders.camped = true;
    {
        // All members are settled before the work loop starts, since that loop reads the camped
        // flags of both this brigade and the member.
        int settled = 0;
        for (KVBrigade* member = GetFollower(0); member && member != this && settled < kMaxGroupWalk;
             member = member->GetFollower(0), ++settled)
            if (atSite(*member)) member->m_orders.camped = true;
    }
    int32_t workers = 0;
    float engineering = 0.0f;
    bool worked = false;
    KVEntityCommand* const order = &pending;
    int walked = 0;
    for (KVBrigade* member = this; member && GetPendingCommand() == order && walked < kMaxGroupWalk;
         member = member->GetFollower(0), ++walked) {
        if (!member->m_dummy && m_orders.camped && member->m_orders.camped) {
            // The capture comes before the work is entered, so building on a foreign outpost first
            // takes it over; once the factions match, further members skip it.
            if (construct && building && building->GetFactionIndex() != GetFactionIndex())
                building->Capture(GetFactionIndex(), 0);
            const float men = static_cast<float>(member->m_unitCount);
            const float skill = member->GetSkillTotal(kEngineeringSkill);
            workers += static_cast<int32_t>(member->m_unitCount);
            engineering += men * skill;
            // The added 1 lets unskilled men work too: 30 men with skill 0.5 over 0.1 give 1.5 *
            // 30 * 0.1 = 4.5, and with skill 0 they give 3.
            const float amount = (skill + 1.0f) * men * GetFrameAge();
            target->BeginCommand(pending.GetCommandKind(), pending.GetCommandType()->GetTypeName(), this, amount);
            worked = worked || amount > 0.0f;
        }
        if (member->GetFollower(0) == this) break;
    }
    if (target->IsSelected()) RefreshSelection(*this, KVSelectionRefresh::kRefreshStatusIcons);
    // Fetched after the loop, because the members' work may have started or changed the running
    // command.
    if (KVEntityCommand* running = target->GetRunningCommand()) {
        running->SetIntVariable(Var::kWorkRate, workers);
        // Adding a half before the floor rounds to the nearest whole: 10 men with skill 0.25 make
        // 2.5, which is stored as 3.
        running->SetIntVariable(Var::kWorkBonus, static_cast<int32_t>(std::floor(engineering + 0.5f)));
    }
    KVWorldContext* world = GetWorld();
    // Only pulling down raises the alert, and only when the player's property is worked on by
    // another faction.
    if (worked && !construct && world) {
        const int32_t player = world->Factions().GetPlayerFactionIndex();
        if (target->GetFactionIndex() == player && GetFactionIndex() != player) AlertWorkAttacked(world, *target);
    }
}
