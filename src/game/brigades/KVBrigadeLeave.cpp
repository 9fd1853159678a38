// Leaving a container: the brigade comes out at an exit point, fitted to the gate, facing out,
// topped up with supplies from the container and taken out of its contents.
#include <algorithm>
#include <memory>
#include <string>
#include <utility>

#include "game/brigades/KVBrigade.h"
#include "game/commands/KVEntityCommand.h"
#include "game/nav/KVNavigationHost.h"
#include "game/units/KVEntityUnit.h"
#include "game/world/KVWorldContext.h"
#include "game/world/KVWorldFactions.h"
#include "game/world/KVWorldGround.h"
#include "rv3/core/RV3Exception.h"
#include "rv3/core/RV3StringUtils.h"

namespace {

using Var = KVEntityCommandType::KVCommandVariableType;

// The share of its own capacity a leaving brigade fills up to; the game knows no partial share.
constexpr float kOwnSupplyShare = 1.0f;
// How far apart the men stand as they come out of a container.
constexpr float kExitSpotSpacing = 0.2f;

std::string NarrowName(const KVBrigade& brigade) {
    std::string name;
    ConvertWideToUTF8(brigade.GetDisplayName(), name);
    return name;
}

}  // namespace

void KVBrigade::ExitContainer(const RV3Vector& point, const RV3Vector& direction, float width, int32_t gate) {
    KVCmdObject* container = GetContainer().Get();
    if (!container)
        RV3_THROW(RV3Exception, std::string("Exit container called on brigade that is not in a container."),
                  "KVBrigade");
    auto* host = dynamic_cast<KVBrigade*>(container);
    if (IsOfSubclass(KVBrigadeType::Subclass::General) && host &&
        !(host->GetBrigadeType() && host->GetBrigadeType()->CarriesTroops())) {
        host->RemoveContained(GetID());
        return;
    }
    if (container->IsExitBusy(static_cast<uint32_t>(gate))) return;
    // The region is found before anything moves, so that a point in no region leaves the brigade
    // inside, as it was.
    KVWorldContext* world = GetWorld();
    if (!world || !world->Ground().FindPathRegionAt(point))
        RV3_THROW(RV3Exception,
                  FormatString("Error brigade (%d, %s) exiting container (%d, %s). No region found at %.2f, %.2f.",
                               static_cast<int32_t>(GetID()), NarrowName(*this).c_str(),
                               static_cast<int32_t>(container->GetID()), container->GetTypeKey().c_str(),
                               static_cast<double>(point.x), static_cast<double>(point.y)),
                  "KVBrigade");

    const KVNavigationHost* navigation = GetNavigation();
    const float clearance =
        navigation ? navigation->GetClearance(point, nullptr, direction, 20.0f, GetMoverFlags()) : width;
    if (m_dummy) {
        int walked = 0;
        for (KVBrigade* b = GetFollower(0); b && b != this && walked < kMaxGroupWalk; b = b->GetFollower(0), ++walked) {
            b->RefitFormation(false);
            b->ForEachCarried([](KVBrigade& carried) { carried.RefitFormation(false); });
        }
        UpdateFormation(clearance);
        UpdateGroupSpeeds();
    } else {
        RefitFormation(false);
        UpdateFormation(clearance);
        ForEachCarried([](KVBrigade& carried) { carried.RefitFormation(false); });
        UpdateSpeeds();
        // The men come out one by one onto spots along the exit line; without spots none would,
        // and the brigade would walk off with its men still counted inside.
        auto exit = std::make_unique<ContainerExit>(*this, GetContainer(), point, direction, width, kExitSpotSpacing);
        container->SetExit(gate, m_selfRef);
        m_orders.containerExit = std::move(exit);
        m_group.arrived = false;
    }
    m_orders.camped = false;
    m_pos = point;
    m_side = direction;
    m_dir = direction;
    SetCached();
    if (AreUnitsCached()) {
        const float hitPoints = m_brigadeType ? m_brigadeType->GetConstant(KVBrigadeType::kHitPoints) : 0.0f;
        for (UnitEntry& entry : m_units) {
            KVEntityUnit* unit = entry.unit.Get();
            if (!unit) continue;
            unit->SetFlags(unit->GetFlags() | KVEntityUnit::kFlagHidden);
            unit->health = hitPoints;
            unit->StampTime();
        }
    }
    TakeSuppliesFrom(*container);
    container->RemoveContained(GetID());
    UpdateRegion();
    UpdateSightPatches(m_pos.x, m_pos.y, world->Factions().GetPlayerFactionIndex() == GetFactionIndex());
}

void KVBrigade::ForEachCarried(const std::function<void(KVBrigade&)>& visit) {
    const std::list<KVCmdObject::Ref> contents = GetContents();
    for (const KVCmdObject::Ref& ref : contents)
        if (auto* carried = dynamic_cast<KVBrigade*>(ref.Get())) visit(*carried);
}

void KVBrigade::TakeSuppliesFrom(KVCmdObject& container) {
    const float capacity = GetSupplyCapacity();
    const float supplies = GetCargo(kCargoSupplies);
    float need = ConsumesSupplies() ? std::max(capacity * kOwnSupplyShare - supplies, 0.0f) : 0.0f;
    ForEachCarried([&need](KVBrigade& carried) {
        if (carried.ConsumesSupplies()) need += carried.GetSupplyCapacity() - carried.GetCargo(kCargoSupplies);
    });
    const float held = container.GetCargo(kCargoSupplies);
    if (need <= 0.0f || held <= 0.0f) return;
    const float amount = std::min({need, held, capacity - supplies});
    if (amount > 0.0f) AddCargo(kCargoSupplies, container.RemoveCargo(kCargoSupplies, amount));
}

void KVBrigade::LeaveContainer(const RV3Vector& toward) {
    KVCmdObject* container = GetContainer().Get();
    if (!container)
        RV3_THROW(RV3Exception, std::string("Exit container called on brigade that is not in a container."),
                  "KVBrigade");
    const ExitPosition exit = container->GetExitPosition(toward, IsWaterUnit());
    ExitContainer(exit.point, exit.direction, exit.width, exit.gate);
}

void KVBrigade::ExitContainerByCommand(const KVEntityCommand* command) {
    if (!command) RV3_THROW(RV3Exception, std::string("Exiting a container requires an active command."), "KVBrigade");
    auto point = [command](Var variable) {
        KVEntityCommand::VariableData value{};
        command->GetVariable(variable, value);
        return RV3Vector(value.point[0], value.point[1]);
    };
    KVEntityCommand::VariableData width{}, gate{};
    command->GetVariable(Var::kExitWidth, width);
    command->GetVariable(Var::kExitGate, gate);
    ExitContainer(point(Var::kExitPt), point(Var::kExitDir), width.f, gate.i);
}
