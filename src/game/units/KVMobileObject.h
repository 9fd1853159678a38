#pragma once
// A world object that moves: the base of units and brigades. Declared here
// is the water test the game's dummy brigades are chosen by; paths and
// movement come with the units.

#include "game/world/KVWorldObject.h"

class KVMobileObject : public virtual KVWorldObject {
public:
    explicit KVMobileObject(RV3App* app) : KVWorldObject(app) {}
    ~KVMobileObject() override = default;

    bool IsKindOf(int code) const override { return code == kTypeMobileObject || KVWorldObject::IsKindOf(code); }
    int GetObjectType() const override { return kTypeMobileObject; }

    // The object moves on water (a ship), not on land.
    virtual bool MovesOnWater() const = 0;
};
