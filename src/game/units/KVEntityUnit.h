#pragma once
// One soldier, ship or worker of a brigade. Declared here are its kind and
// its links in the ring of units of its world-patch cell; its actions, modes
// and drawing come with the units.

#include <cstdint>

#include "game/units/KVMobileObject.h"
#include "rv3/core/RV3PtrList.h"

class KVUnitAction;
class KVWorldPatch;

class KVEntityUnit : public KVMobileObject {
public:
    explicit KVEntityUnit(RV3App* app) : KVWorldObject(app), KVMobileObject(app) {}
    // Leaves the ring of its unit cell, so that the cell's neighbours and
    // head never point at a unit that is gone.
    ~KVEntityUnit() override;

    bool IsKindOf(int code) const override { return code == kTypeUnit || KVMobileObject::IsKindOf(code); }
    int GetObjectType() const override { return kTypeUnit; }

    // The unit's neighbours in the ring of units of its unit cell, and the
    // patch and cell of that ring; the world patch links and unlinks them.
    // Null while the unit stands in no cell.
    KVEntityUnit* cellNext = nullptr;
    KVEntityUnit* cellPrev = nullptr;
    KVWorldPatch* cellPatch = nullptr;
    uint32_t      cellIndex = 0;

    // The world-object flag of a unit the brigade has hidden.
    static constexpr uint32_t kFlagHidden = 2;

    // The unit's entry in the game's list of units, which owns it; empty outside a list.
    const RV3PtrListIterTypes::tracked_iterator<KVEntityUnit>& TrackSelf() const { return gameListEntry; }
    RV3PtrListIterTypes::tracked_iterator<KVEntityUnit> gameListEntry;

    // Animation state: the application frame of the last think, the action being left while a
    // transition blends, the action played and the one requested next, and the skeleton state
    // blended towards.
    int32_t       lastThinkFrame = -1;
    KVUnitAction* previousAction = nullptr;
    KVUnitAction* currentAction = nullptr;
    KVUnitAction* nextAction = nullptr;
    uint32_t      skeletonState = 0;
    uint32_t      nextSkeletonState = 0;
};
