#pragma once
// What the goals that keep brigades at named spawn points share: the check a
// saved point's path region must pass, the terrain props that mark a point,
// the brigades a saved goal names, and the undoing of a spawn that failed
// half way.

#include <cstdint>
#include <string>

#include "rv3/core/RV3PtrList.h"
#include "rv3/core/RV3Vector.h"

class KVAIGoal;
class KVBrigade;
class KVEntityTerrainProp;
class KVPathRegion;
class KVWorldContext;
class RV3EntityBase;

namespace kvspawn {

using BrigadeRef = RV3PtrListIterTypes::tracked_iterator<KVBrigade>;
using PropRef = RV3PtrListIterTypes::tracked_iterator<KVEntityTerrainProp>;

// A spawn point stands on open land: land, no water, no city, not blocked.
constexpr uint32_t kRequiredRegionFlags = 0x01;
constexpr uint32_t kRefusedRegionFlags = 0x02 | 0x10 | 0x80;
constexpr bool IsOpenLand(uint32_t flags) {
    return (flags & kRequiredRegionFlags) != 0 && (flags & kRefusedRegionFlags) == 0;
}

// The region under a saved point at pos. A region id other than 0 must name a region of the map
// ("Error loading <what> spawn point. Region not found. (id)"); then, whatever the id gave, the
// region under pos is taken ("... Region not found. (x, z)" for none), which must be open land
// ("... Region is blocked. (x, z)"). Raised with source.
KVPathRegion* ReadRegion(KVWorldContext& world, const RV3Vector& pos, uint32_t regionId, const char* what,
                         const char* source);

// A new terrain prop of that type at the ground point, turned by rotation about the vertical axis,
// in the game's terrain props, which own it. Raises failure (with source) when no prop comes back.
PropRef MakeProp(KVAIGoal& goal, const std::string& typeName, const RV3Vector& at, float rotation,
                 const std::string& failure, const char* source);

// A new brigade of the type, with an ID of the space of play; null when no brigade comes back.
KVBrigade* MakeBrigade(KVAIGoal& goal, const std::string& typeName);

// The first brigade of the game's list with that object ID; empty for none.
BrigadeRef FindBrigade(KVWorldContext& world, uint32_t id);

// A brigade whose set-up failed leaves its faction's lists and is marked for removal (and filed
// in the scheduler, which takes it out), so that a failed spawn leaves nothing on the map.
void Discard(KVWorldContext* world, KVBrigade& brigade);

// Live and not on its way out of the game.
bool IsLive(const BrigadeRef& brigade);

// The session of the goal, as its game handed it to its AI; null for none.
KVWorldContext* FindWorld(const KVAIGoal& goal);
// The same; raises with source when there is none.
KVWorldContext& WorldOf(const KVAIGoal& goal, const char* source);

}  // namespace kvspawn
