/*
 * Gives goals with named spawn points the steps they need to read those points back and to fill
 * them. Reading a point checks its path region and raises an error that names the kind of point
 * and the cause. Props and brigades are made through the entity manager reached from the goal, and
 * get an ID of the space of play before they are handed out. Failures differ by maker: a missing
 * prop raises, while a missing brigade gives null, which the caller has to check. A brigade whose
 * set-up fails later is undone with Discard.
 */
#include "game/ai/KVAISpawnPoints.h"

#include <memory>
#include <string>

#include "game/ai/KVAIGoal.h"
#include "game/ai/KVAIPlanManager.h"
#include "game/brigades/KVBrigade.h"
#include "game/brigades/KVBrigadeType.h"
#include "game/factions/KVEntityFaction.h"
#include "game/factions/KVEntityFactionType.h"
#include "game/nav/KVPathRegion.h"
#include "game/world/KVEntityTerrainProp.h"
#include "game/world/KVEntityTerrainPropType.h"
#include "game/world/KVWorldContext.h"
#include "game/world/KVWorldFactions.h"
#include "game/world/KVWorldGround.h"
#include "game/world/KVWorldLists.h"
#include "game/world/KVWorldObject.h"
#include "game/world/KVWorldObjects.h"
#include "rv3/app/RV3App.h"
#include "rv3/core/RV3Exception.h"
#include "rv3/core/RV3StringUtils.h"
#include "rv3/entities/RV3EntityBase.h"
#include "rv3/entities/RV3EntityManagerServices.h"

namespace kvspawn {

namespace {

// The callers name their own class as the source: a literal, which the exception keeps.
[[noreturn]] void Raise(const std::string& message, const char* source) {
    throw RV3Exception(message, source, __LINE__);
}

// The application the goal's faction lives in: its plan manager's, else its type's (a faction read
// before it was given a plan manager).
const RV3App* AppOf(const KVAIGoal& goal) {
    // A plan manager that has no application yet falls through to the faction's type as well, and
    // null is left when neither way leads to one.
    if (KVAIPlanManager* plans = goal.GetPlanManager(); plans && plans->GetApp()) return plans->GetApp();
    const KVEntityFaction* faction = goal.GetFaction();
    const KVEntityFactionType* type = faction ? faction->GetType() : nullptr;
    return type ? dynamic_cast<const RV3App*>(type->GetApp()) : nullptr;
}

RV3EntityManagerServices* EntitiesOf(const KVAIGoal& goal) {
    const RV3App* app = AppOf(goal);
    return app ? app->GetEntityManager() : nullptr;
}

}  // namespace

KVWorldContext* FindWorld(const KVAIGoal& goal) { return goal.GetWorld(); }

KVWorldContext& WorldOf(const KVAIGoal& goal, const char* source) {
    KVWorldContext* world = FindWorld(goal);
    if (!world) Raise(std::string("The goal has no session to keep its spawn points in."), source);
    return *world;
}

KVPathRegion* ReadRegion(KVWorldContext& world, const RV3Vector& pos, uint32_t regionId, const char* what,
                         const char* source) {
    const std::string prefix = std::string("Error loading ") + what + " spawn point. ";
    // The saved id is only checked for existence and does not choose the region. If id 7 is on the
    // map but pos lies in region 9, region 9 is the one returned; id 0 skips the check.
    if (regionId != 0 && !world.Ground().GetRegionById(static_cast<int32_t>(regionId)))
        Raise(prefix + FormatString("Region not found. (%d)", static_cast<int32_t>(regionId)),
                  source);
    KVPathRegion* region = world.Ground().FindPathRegionAt(pos);
    if (!region)
        Raise(
                  prefix + FormatString("Region not found. (%.2f, %.2f)", static_cast<double>(pos.x),
                                        static_cast<double>(pos.y)),
                  source);
    // Flags 0x01 pass; 0x11 fail because 0x10 is refused, and 0x00 fail because the required bit
    // is missing.
    if (!IsOpenLand(region->GetFlags()))
        Raise(
                  prefix + FormatString("Region is blocked. (%.2f, %.2f)", static_cast<double>(pos.x),
                                        static_cast<double>(pos.y)),
                  source);
    return region;
}

PropRef MakeProp(KVAIGoal& goal, const std::string& typeName, const RV3Vector& at, float rotation,
                 const std::string& failure, const char* source) {
    KVWorldContext& world = WorldOf(goal, source);
    RV3EntityManagerServices* entities = EntitiesOf(goal);
    // Without an entity manager nothing is made, and the null ends in the same failure as a type
    // that cannot be created.
    std::unique_ptr<RV3EntityBase> made =
        entities ? entities->CreateEntity("terrainprop", typeName, KVEntityTerrainPropType::kClassId) : nullptr;
    auto* prop = dynamic_cast<KVEntityTerrainProp*>(made.get());
    // Raised while made still owns the entity, so one that is not a terrain prop is deleted as the
    // exception leaves.
    if (!prop) Raise(failure, source);
    made.release();
    // Ownership passes to a pointer of the prop's own type, which frees the prop if giving it an
    // ID or a place throws.
    std::unique_ptr<KVEntityTerrainProp> owned(prop);
    owned->AllocateID(KVWorldObject::kPlayIdAndMask, KVWorldObject::kPlayIdOrMask);
    owned->SetPlacement(at, owned->GetScale(), rotation, world.Ground().GetTerrainHeight(at.x, at.y));
    // The prop enters the list with its ID, position and terrain height already set; from here the
    // list owns it.
    return world.Lists().AddTerrainProp(owned.release());
}

KVBrigade* MakeBrigade(KVAIGoal& goal, const std::string& typeName) {
    RV3EntityManagerServices* entities = EntitiesOf(goal);
    std::unique_ptr<RV3EntityBase> made =
        entities ? entities->CreateEntity("brigade", typeName, KVBrigadeType::kClassId) : nullptr;
    auto* brigade = dynamic_cast<KVBrigade*>(made.get());
    // An entity of another class is still owned by made here and is deleted on return.
    if (!brigade) return nullptr;
    // The brigade joined the game's list, which owns it, as it was made.
    made.release();
    brigade->AllocateID(KVWorldObject::kPlayIdAndMask, KVWorldObject::kPlayIdOrMask);
    return brigade;
}

BrigadeRef FindBrigade(KVWorldContext& world, uint32_t id) {
    for (KVBrigade* brigade : world.Objects().ListBrigades())
        if (brigade && brigade->GetID() == id) return brigade->GetSelfRef();
    return {};
}

// Without a world only the faction's list is skipped; the brigade is still marked and filed for
// removal. The faction entry is found by the brigade's ID, so the brigade must still have the ID
// it was listed under.
void Discard(KVWorldContext* world, KVBrigade& brigade) {
    if (world)
        if (KVEntityFaction* faction = world->Factions().GetFaction(brigade.GetOwnFactionIndex()))
            faction->GetBrigades().erase(brigade.GetID());
    brigade.SetPendingRemoval();
    // The scheduler is where the game takes brigades marked for removal out.
    brigade.UpdateSchedulerPriority();
}

// The reference is tested before the brigade is asked anything, since a tracked reference can
// outlast its object.
bool IsLive(const BrigadeRef& brigade) { return brigade.IsValid() && brigade.Get() && !brigade->IsPendingRemoval(); }

}  // namespace kvspawn
