#pragma once
// What the pressure plates ask of the game they are laid in as they are set
// up: the brigade a dynamic plate follows, by its script tag, the position of
// the city a static plate is centred on, and the path regions a plate lies
// over, by ID or by circle. The game implements it.

#include <cstdint>
#include <set>
#include <string>

#include "game/nav/KVPathRegion.h"

class KVPlateWalker;
class RV3Vector;

class KVPlateHost {
public:
    using PathRegionSet = std::set<KVPathRegion*, KVPathRegionOrder>;

    // The brigade of that script tag, or null.
    virtual KVPlateWalker* FindPlateWalker(const std::string& tag) = 0;
    // The position of the city of that name; false when there is none.
    virtual bool FindPlateCityPosition(const std::string& name, RV3Vector& position) = 0;
    // The region registered under the ID; null when none.
    virtual KVPathRegion* GetRegionById(int32_t id) const = 0;
    // Adds the region holding the centre and every region a circle of the radius reaches from it;
    // nothing when no region holds the centre.
    virtual void GetRegionsInRadius(const RV3Vector& centre, float radius, PathRegionSet& regions) const = 0;

protected:
    ~KVPlateHost() = default;
};
