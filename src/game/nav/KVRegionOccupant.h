#pragma once
// What navigation knows of an object of the world that stands in a path
// region (a brigade, a cargo pile, a building, the region's city) or whose
// collision system it draws: the object ID it is known by. Navigation holds
// such objects through tracked references, so one that is destroyed reads as
// gone; the world's objects implement it.

#include <cstdint>

class KVRegionOccupant {
public:
    // The object ID in the game's object-ID map.
    virtual uint32_t GetOccupantId() const = 0;

protected:
    ~KVRegionOccupant() = default;
};
