// The order a goal's agents give against a target object.
#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

#include "game/ai/KVAIGoal.h"
#include "game/ai/KVAIPlanManager.h"
#include "game/brigades/KVBrigade.h"
#include "game/brigades/KVBrigadeType.h"
#include "game/cities/KVEntityBuilding.h"
#include "game/cities/KVEntityFarm.h"
#include "game/commands/KVEntityCommand.h"
#include "game/routes/KVTradeRoute.h"
#include "game/world/KVTarget.h"
#include "game/world/KVWorldContext.h"
#include "game/world/KVWorldFactions.h"
#include "rv3/2d/RV3PathSegment.h"
#include "rv3/app/RV3App.h"

namespace {

// A caravan this close to either end of its route is about to be home.
constexpr float kCaravanNearEnd = 15.0f;

// Averages the burnt value over the farm's plots: 1, 1, 1 and 0 give 0.75. A farm with no plots
// answers 0, which avoids dividing by zero and counts as unburnt.
float BurntShare(const KVEntityFarm& farm) {
    const auto& plots = farm.GetPlots();
    if (plots.empty()) return 0.0f;
    float burnt = 0.0f;
    for (const KVCropPlot& plot : plots) burnt += plot.burnt;
    return burnt / static_cast<float>(plots.size());
}

// The nearer of the route's two ends, from the point.
float DistanceToRouteEnd(const KVTradeRoute& route, const RV3Vector& at) {
    // Squared distances are compared so that a single root is taken: 400 to the start and 225 to
    // the end give 15. A route without a path answers 0, which the caller reads as close to an
    // end.
    const RV3PathSegment* path = route.GetPath();
    if (!path) return 0.0f;
    RV3Vector start, end;
    path->GetPointAtDistance(0.0f, start);
    path->GetEndPoint(end);
    return std::sqrt(std::min(at.DistanceSquared(start), at.DistanceSquared(end)));
}

// What a brigade's agents do to a brigade; empty for nothing.
const char* BrigadeOrder(const KVBrigade& brigade, uint32_t flags, int32_t player) {
    const int32_t owner = brigade.GetFactionIndex();
    // Brigades of the player's faction and of faction index 0 go on; those of any other owner get
    // no order.
    if (owner != player && owner != 0) return nullptr;
    if ((flags & KVAIGoal::kShips) && !brigade.IsWaterUnit()) return nullptr;
    if (flags & KVAIGoal::kNoLandFighters) return nullptr;
    const bool meleeFit = !(flags & KVAIGoal::kNotAllLandMelee);
    // Surrender is tested before subclass and morale, so a surrendered brigade is executed
    // whatever its kind, unless kNotAllLandMelee is set.
    if (brigade.GetCaptiveState() == KVBrigade::BrigadeCaptiveState::Surrendered && meleeFit) return "execute";
    const KVBrigadeType* type = brigade.GetBrigadeType();
    const auto subclass = type ? type->GetSubclass() : KVBrigadeType::Subclass::None;
    if (subclass == KVBrigadeType::Subclass::Sheep) return "capture";
    if (subclass != KVBrigadeType::Subclass::Caravan || !meleeFit) {
        // A combatant with morale 0.1 or more is left alone; one at 0.05, or a brigade that is no
        // combatant, is attacked. A caravan comes in here only when meleeFit is false, and so
        // leaves with no order.
        if ((brigade.IsCombatant() && brigade.GetMorale() >= 0.1f) || !meleeFit) return nullptr;
        return "attack";
    }
    const auto& route = brigade.GetTradeRoute();
    if (!route.IsValid() || !route.Get()) return nullptr;
    const float m = DistanceToRouteEnd(*route, brigade.GetPosition());
    // All three conditions must hold to spare a caravan. At 12 from an end of an open, undisturbed
    // route it is let go; at 40, or at 12 with the route blocked by winter, it is attacked.
    if (!route->IsWinterBlocked() && !route->IsRecentlyInterrupted() && m <= kCaravanNearEnd) return nullptr;
    return "attack";
}

}  // namespace

// Picks an order name from the target's type, its owner and the agents' flags, then builds the
// command from it. Null means there is nothing to do: the target is gone, the world or entity
// manager can't be reached, or no rule below fits, so callers must test the result.
std::unique_ptr<KVEntityCommand> KVAIGoal::MakeTargetCommand(const CmdObjectRef& target, uint32_t flags) const {
    if (!target.IsValid() || !target.Get()) return nullptr;
    const KVWorldContext* world = GetWorld();
    RV3App* app = m_planManager ? m_planManager->GetApp() : nullptr;
    RV3EntityManagerServices* entities = app ? app->GetEntityManager() : nullptr;
    if (!world || !entities) return nullptr;
    const int32_t player = world->Factions().GetPlayerFactionIndex();
    KVCmdObject& object = *target;
    const bool ships = flags & kShips, noFighters = flags & kNoLandFighters;
    const char* order = nullptr;
    KVTarget aim(target);
    switch (object.GetObjectType()) {
    case KVWorldObject::kTypeBrigade:
        order = BrigadeOrder(static_cast<const KVBrigade&>(object), flags, player);
        break;
    case KVWorldObject::kTypeFarm: {
        const auto* farm = dynamic_cast<const KVEntityFarm*>(&object);
        // The burnt limit is strict: a mean of 0.74 still passes and 0.75 does not. The farm's
        // owner plays no part here, unlike in the cases below.
        if (!ships && farm && !farm->IsBurning() && BurntShare(*farm) < 0.75f && (flags & kLowSupplies))
            order = "movesupplyrange";
        break;
    }
    case KVWorldObject::kTypeShrine:
    case KVWorldObject::kTypeMine:
        if (!ships && !noFighters && object.GetFactionIndex() == player) order = "capture";
        break;
    case KVWorldObject::kTypeOutpost: {
        const auto* outpost = dynamic_cast<const KVEntityBuilding*>(&object);
        // An outpost at construction stage 0 gets no order.
        if (!ships && !noFighters && outpost && outpost->GetConstructionStage() > 0.0f &&
            object.GetFactionIndex() == player)
            order = "destruct";
        break;
    }
    default:
        break;
    }
    if (!order) return nullptr;
    // A building is aimed at with its approach point; a brigade as itself.
    if (object.IsKindOf(KVWorldObject::kTypeBuilding))
        aim = KVTarget(target, object.GetApproachPoint(RV3Vector(), nullptr, false));
    return KVEntityCommand::Create(*entities, order, aim);
}
