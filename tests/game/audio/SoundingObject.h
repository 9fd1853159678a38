#pragma once
// A world object that makes one amount of every object sound at one point: what the sound
// designer asks of the objects it serves, and nothing else.

#include <cstdint>

#include "game/world/KVWorldObject.h"
#include "rv3/core/RV3PtrList.h"
#include "rv3/core/RV3Vector3D.h"

namespace sounddesign {

class SoundingObject : public KVWorldObject {
public:
    explicit SoundingObject(RV3Vector3D point, float amount = 1.0f) : point(point), amount(amount) {}
    RV3PtrListIterTypes::tracked_iterator<KVWorldObject> GetTracked() override {
        return RV3PtrListIterTypes::tracked_iterator<KVWorldObject>(link);
    }
    float GetSoundAmount(int32_t) override { return amount; }
    RV3Vector3D GetSoundPosition(int32_t, KVSoundGroup*) override { return point; }

    RV3PtrList<KVWorldObject>::TrackedLink* link = nullptr;
    RV3Vector3D                             point;
    float                                   amount;
};

}  // namespace sounddesign
