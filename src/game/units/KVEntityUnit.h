#pragma once
// One soldier, ship or worker of a brigade. Declared here are its kind and
// its links in the ring of units of its world-patch cell; its actions, modes
// and drawing come with the units.

#include <cstdint>

#include "game/units/KVMobileObject.h"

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
};
