#pragma once
// A blood decal that fighting units leave on the ground: a quad of four map corners with their
// texture coordinates, stamped with the calendar day it was made. The game's list of decals owns
// them; the world patches under them keep tracked references, and the game scene deletes a decal
// once it is 8 days old.
//
// A unit lays one as its action's blood trigger fires, and the patches under it list it
// (KVWorldPatch::bloodDecals). The game's list is emptied when the session is reset to the map.

#include <array>

#include "rv3/core/RV3Vector.h"

class KVBloodDecal {
public:
    KVBloodDecal() = default;
    KVBloodDecal(const KVBloodDecal&) = delete;
    KVBloodDecal& operator=(const KVBloodDecal&) = delete;
    virtual ~KVBloodDecal() = default;

    float                    createdDay = 0.0f;
    std::array<RV3Vector, 4> corners{};  // map points, in quad order
    std::array<RV3Vector, 4> uvs{};      // texture coordinates of the corners
};
