#pragma once
// What a brigade keeps of its orders beside the commandable object's pending,
// queued and running commands: the order it stands under between orders, its
// way out of the container it is leaving and the brigade waiting to leave
// after it, the brigade it is to merge with and the one it is bound to, and
// its camp (pitched, how far along, the prop that shows it). The brigade works
// on these through its pending, execute, container, work and camp files.
//
// None of these is in the brigade's saved form; the commands themselves are
// saved with the commandable object.

#include <memory>

#include "game/brigades/KVContainerExit.h"
#include "rv3/core/RV3PtrList.h"

class KVBrigade;
class KVEntityCommand;
class KVEntityTerrainProp;

struct KVBrigadeOrders {
    using BrigadeRef = RV3PtrListIterTypes::tracked_iterator<KVBrigade>;

    std::unique_ptr<KVEntityCommand> standingOrder;
    std::unique_ptr<KVContainerExit> containerExit;
    BrigadeRef                       exitFrom;
    BrigadeRef                       pendingMerge;
    BrigadeRef                       boundBrigade;
    bool                             camped       = false;
    float                            campProgress = 0.0f;
    RV3PtrListIterTypes::tracked_iterator<KVEntityTerrainProp> campProp;
};
