// The orders that take a brigade into something or out of the game, worked off while pending:
// entering a city, building or ship of its own side, migrants settling in a city, going home man
// by man, and merging with a general or with other slaves.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <list>
#include <vector>

#include "game/brigades/KVBrigade.h"
#include "game/cities/KVCity.h"
#include "game/commands/KVEntityCommand.h"
#include "game/factions/KVEntityFaction.h"
#include "game/factions/KVFactionAI.h"
#include "game/factions/KVFactionTaskForce.h"
#include "game/units/KVEntityUnit.h"
#include "game/world/KVSelectionRefresh.h"
#include "game/world/KVWorldContext.h"
#include "game/world/KVWorldClock.h"
#include "game/world/KVWorldLists.h"
#include "game/world/KVWorldObjects.h"
#include "game/world/KVWorldSelection.h"
#include "rv3/core/RV3Exception.h"

namespace {

using Kind     = KVEntityCommandType::CommandKind;
using Var      = KVEntityCommandType::KVCommandVariableType;
using Subclass = KVBrigadeType::Subclass;

constexpr int32_t kEnterBusy       = KVEntityCommandType::kErrExitbusy;
constexpr int32_t kFadeNearPoint   = 4;  // fades out as the unit nears the point it walks to
constexpr int32_t kFadeOut         = 2;  // fades out at half its opacity a second
constexpr float   kEnterWaitDays   = 2.0f;
constexpr float   kDaysPerManHome  = 0.1f;

void AddToWork(KVEntityCommand& command, Var variable, float amount) {
    const KVEntityCommand::VariableData start{};
    command.AddToVariable(variable, amount, &start);
}

float WorkVariable(const KVEntityCommand& command, Var variable) {
    KVEntityCommand::VariableData value{};
    return command.GetVariable(variable, value) ? value.f : 0.0f;
}

// The share of a man's recruits a city gets back from a point: all of it at the city, a tenth
// from 900 away or further.
float ReturnShare(const KVCity& city, const RV3Vector& from) {
    const RV3Vector at = city.GetPosition();
    const float dx = at.x - from.x, dy = at.y - from.y;
    return std::max(0.0f, 900.0f - std::sqrt(dx * dx + dy * dy)) / 1000.0f + 0.1f;
}

float RecruitsPerMan(const KVBrigade& brigade) {
    const KVBrigadeType* type = brigade.GetBrigadeType();
    return type ? type->GetConstant(KVBrigadeType::kRecruitsPerMan) : 0.0f;
}

}  // namespace

KVCity* KVBrigade::GetRoutHome(RV3Vector& from) const {
    // The AI's rout goal names the brigade the beaten men broke from, whose home takes them back; a
    // brigade outside any task force, or run by another goal, has none.
    if (!m_taskForce.IsValid() || !m_taskForce.Get()) return nullptr;
    KVEntityFaction* faction = m_taskForce->GetFaction();
    KVWorldContext* world = GetWorld();
    if (!faction || !faction->GetAI() || !world) return nullptr;
    const uint32_t parentId = faction->GetAI()->GetRoutParent(*m_taskForce);
    if (parentId == 0) return nullptr;
    const KVCmdObject::Ref parentRef = world->Objects().FindCmdObject(parentId);
    const auto* parent = parentRef.IsValid() ? dynamic_cast<const KVBrigade*>(parentRef.Get()) : nullptr;
    if (!parent || !parent->m_home.IsValid() || !parent->m_home.Get()) return nullptr;
    auto* home = parent->m_home->IsKindOf(kTypeCity) ? dynamic_cast<KVCity*>(parent->m_home.Get()) : nullptr;
    if (home) from = parent->m_centre;
    return home;
}

// The last steps of entering: the units fade in at the entrance, a ship's one way in is claimed,
// and once all are in the brigade settles, goes home broken or is taken in.
struct KVBrigade::EnterOrder {
    // True when every unit is hidden inside.
    static bool FadeUnitsIn(KVBrigade& b, KVBrigade* ship);
    static void GoIn(KVBrigade& b, KVEntityCommand& pending, KVCmdObject* target, KVWorldContext* world);
};

bool KVBrigade::EnterOrder::FadeUnitsIn(KVBrigade& b, KVBrigade* ship) {
    bool allIn = true;
    b.SetFlags(b.GetFlags() | kFlagUnitsEntering);
    if (ship) {
        KVBrigade* other = ship->m_orders.exitFrom.Get();
        if (other && other != &b) {
            if (other->IsExitingFrom(ship->GetID()) || other->IsHeadingTo(ship->GetID()))
                RV3_THROW(RV3Exception, std::string("Error boarding ship. Another brigade is already entering/exiting."),
                          "KVBrigade");
            ship->m_orders.exitFrom = b.m_selfRef;
        } else if (!other) {
            ship->m_orders.exitFrom = b.m_selfRef;
        }
    }
    for (UnitEntry& entry : b.m_units) {
        KVEntityUnit* unit = entry.unit.Get();
        if (!unit || (unit->GetFlags() & KVEntityUnit::kFlagHidden) != 0) continue;
        unit->fading.fadeState = kFadeNearPoint;
        if (unit->fading.fade <= 0.2f)
            unit->SetFlags(unit->GetFlags() | KVEntityUnit::kFlagHidden);
        else
            allIn = false;
    }
    return allIn;
}

void KVBrigade::EnterOrder::GoIn(KVBrigade& b, KVEntityCommand& pending, KVCmdObject* target, KVWorldContext* world) {
    auto* city = target->IsKindOf(kTypeCity) ? static_cast<KVCity*>(target) : nullptr;
    if (pending.GetCommandKind() == Kind::kSettle && city && b.m_brigadeType &&
        b.m_brigadeType->GetSubclass() == Subclass::Migrant) {
        city->SettleMigrants(b);
    } else if (b.IsRoutingOrSurrendered()) {
        RV3Vector from;
        if (KVCity* home = b.GetRoutHome(from); home && b.m_unitCount > 0)
            home->AddRecruits(static_cast<float>(b.m_unitCount) * RecruitsPerMan(b) * ReturnShare(*home, from));
        b.m_pendingRemoval = true;
        if (b.IsSelected() && world) world->Selection().ForgetSelected(b.GetID());
        RefreshSelection(b, KVSelectionRefresh::kRefreshAll);
    } else {
        // Taking the brigade in tells the quest watchers of the container and of those around it.
        target->AddContained(Ref(b.m_selfRef));
        b.UpdateRegion();
        // Units aboard a carrier follow its region; inside a building or a city they stand in no
        // region of the map, and the unit's own update refuses them one.
        if (b.AreUnitsCached() && dynamic_cast<const KVMobileObject*>(target))
            for (UnitEntry& entry : b.m_units)
                if (KVEntityUnit* unit = entry.unit.Get()) {
                    unit->UpdateRegion();
                    unit->UpdateCell();
                }
        RefreshSelection(b, KVSelectionRefresh::kRefreshAll);
    }
}

void KVBrigade::ProcessEnterOrder(KVEntityCommand& pending) {
    KVCmdObject* target = pending.GetTarget().GetObject().Get();
    if (!target || target->GetFactionIndex() != GetFactionIndex()) {
        SetPendingCommand(nullptr);
        return;
    }
    if (!IsOrderTargetInRange(pending, target)) return;
    KVWorldContext* world = GetWorld();
    if (m_dummy) {
        // A group head does not go in itself: each member takes the order on its own.
        std::vector<KVBrigade*> members;
        DisbandGroup(0, members, true);
        if (IsSelected() && world) {
            KVCmdObject::Ref ref;
            target->GetTrackedSelf(ref);
            world->Selection().SelectOnly(ref);
            RefreshSelection(*this, KVSelectionRefresh::kRefreshAll);
        }
        return;
    }
    std::list<Ref> entering{Ref(m_selfRef)};
    auto* ship = target->IsKindOf(kTypeBrigade) ? dynamic_cast<KVBrigade*>(target) : nullptr;
    const int32_t code = ship ? ship->GetBoardingError(entering) : target->CanBeEnteredBy(entering);
    if (code == kEnterBusy) return;
    if (code != 0) {
        SetPendingCommand(nullptr);
        return;
    }
    const bool allIn = !AreUnitsCached() || EnterOrder::FadeUnitsIn(*this, ship);
    AddToWork(pending, Var::kWorkDone, GetFrameAge());
    if (WorkVariable(pending, Var::kWorkDone) < kEnterWaitDays && !allIn) return;
    SetFlags(GetFlags() & ~kFlagUnitsEntering);
    m_orders.containerExit.reset();
    EnterOrder::GoIn(*this, pending, target, world);
    SetPendingCommand(nullptr);
}

void KVBrigade::ProcessSettleOrder(KVEntityCommand& pending) {
    KVCmdObject* target = pending.GetTarget().GetObject().Get();
    if (!target) {
        SetPendingCommand(nullptr);
        return;
    }
    if (!target->IsKindOf(kTypeCity))
        RV3_THROW(RV3Exception, std::string("Cannot not settle into a non-city object."), "KVBrigade");
    if (static_cast<KVCity*>(target)->CanTakeSettlers())
        ProcessEnterOrder(pending);
    else
        SetPendingCommand(nullptr);
}

void KVBrigade::ProcessReturnHomeOrder(KVEntityCommand& pending) {
    KVWorldContext* world = GetWorld();
    pending.SetLastProgressDay(world ? world->Clock().GetGameDay() : 0.0f);
    AddToWork(pending, Var::kWorkDone, GetFrameAge());
    if (WorkVariable(pending, Var::kWorkDone) > kDaysPerManHome) {
        if (!m_units.empty()) {
            bool gone = true;
            if (AreUnitsCached()) {
                if (KVEntityUnit* unit = m_units.front().unit.Get()) {
                    unit->fading.fadeState = kFadeOut;
                    // The man fades out before he leaves; the time is spent all the same.
                    if (unit->fading.fade > 0.0f)
                        gone = false;
                    else if (world)
                        world->Lists().EraseUnit(*unit);
                }
            }
            if (gone) {
                m_units.pop_front();
                m_unitCount = static_cast<uint32_t>(m_units.size());
                SyncFacts();
                RV3Vector from;
                if (KVCity* home = GetRoutHome(from)) home->AddRecruits(RecruitsPerMan(*this) * ReturnShare(*home, from));
                if (IsSelected()) RefreshSelection(*this, KVSelectionRefresh::kRefreshAll);
                AddToWork(pending, Var::kCargoAmount, 1.0f);
            }
        }
        AddToWork(pending, Var::kWorkDone, -kDaysPerManHome);
    }
    if (!m_units.empty()) return;
    if (IsGrouped(0)) {
        const KVBrigade* leader = GetGroupLeader(0);
        float shift = 0.0f;
        DetachFromGroup(shift, leader && leader->m_pathSegment, false);
    }
    m_pendingRemoval = true;
}

void KVBrigade::ProcessMergeOrder(KVEntityCommand& pending) {
    KVCmdObject* object = pending.GetTarget().GetObject().Get();
    KVBrigade* target = object && object->IsKindOf(kTypeBrigade) ? pending.GetTargetBrigade() : nullptr;
    if (!target || !CanMergeWith(target)) {
        SetPendingCommand(nullptr);
        return;
    }
    if (const KVCmdObject* holder = target->GetContainer().Get()) {
        const KVCmdObject* own = GetContainer().Get();
        if (!own || own->GetID() != holder->GetID()) {
            SetPendingCommand(nullptr);
            return;
        }
    }
    if (m_orders.containerExit) return;
    const float reach = pending.GetCommandType()->GetMinTargetDistance();
    if (reach * reach < GetEngageDistance(target, nullptr)) return;
    KVWorldContext* world = GetWorld();
    const auto selectOnly = [&](KVBrigade& brigade) {
        if (world) world->Selection().SelectOnly(KVCmdObject::Ref(brigade.m_selfRef));
    };
    if (m_captiveState == BrigadeCaptiveState::Slave) {
        const bool selected = IsSelected() && !target->IsSelected();
        target->AbsorbSlaves(*this);
        if (selected) selectOnly(*target);
    } else if (m_brigadeType && m_brigadeType->GetSubclass() == Subclass::General) {
        // Taking him in hands his selection to the target.
        target->AddContained(Ref(m_selfRef));
        target->RefitFormation(true);
    } else {
        const bool selected = IsSelected();
        AddContained(Ref(target->m_selfRef));
        target->RefitFormation(true);
        if (selected) selectOnly(*this);
    }
    target->CountContents();
    CountContents();
    RefreshSelection(*this, KVSelectionRefresh::kRefreshAll);
    SetPendingCommand(nullptr);
}
