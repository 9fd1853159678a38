#pragma once
// One soldier, ship or worker of a brigade. Declared here is its kind; its
// actions, modes and drawing come with the units.

#include "game/units/KVMobileObject.h"

class KVEntityUnit : public KVMobileObject {
public:
    explicit KVEntityUnit(RV3App* app) : KVWorldObject(app), KVMobileObject(app) {}
    ~KVEntityUnit() override = default;

    bool IsKindOf(int code) const override { return code == kTypeUnit || KVMobileObject::IsKindOf(code); }
    int GetObjectType() const override { return kTypeUnit; }
};
