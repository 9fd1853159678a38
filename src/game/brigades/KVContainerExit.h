#pragma once
// The way a brigade's units come out of a container (ship, city, building):
// a line of exit spots, each taken by one unit at a time. A unit that has
// walked off its spot, died, or whose group leader sits in the exit's
// container on a siege path frees the spot for the next held-back unit. The
// brigade's container code makes and deletes it; the brigade's unit update
// calls Update every tick while it lives.
//
// The spots lie on the exit line: one at its middle, then pairs `spacing`
// apart either side of it, as many as fit the width, each on ground the
// brigade may stand on.

#include <vector>

#include "game/world/KVCmdObject.h"
#include "rv3/core/RV3PtrList.h"
#include "rv3/core/RV3Vector.h"

class KVBrigade;
class KVEntityUnit;

class KVContainerExit {
public:
    // An exit spot and the unit standing on it (empty while free).
    struct Spot {
        RV3Vector                                     position;
        RV3PtrListIterTypes::tracked_iterator<KVEntityUnit> unit;
    };

    KVContainerExit() = default;
    // The exit of the brigade out of the container, its spots laid along the line; throws when the
    // exit point lies on ground the brigade may not take. A spacing of 0 or less lays no spots.
    KVContainerExit(KVBrigade& leaving, KVCmdObject::Ref from, const RV3Vector& at, const RV3Vector& facing,
                    float lineWidth, float spacing);

    // Frees the spots whose units have gone, then brings a held-back unit out onto each free spot.
    void Update();

    KVBrigade*        brigade = nullptr;  // the brigade whose units come out; not owned
    KVCmdObject::Ref  container;          // the container being left
    RV3Vector         point;              // the middle of the exit line
    RV3Vector         direction;          // the way units face as they come out
    float             width = 0.0f;
    std::vector<Spot> spots;
};
