#pragma once
// Stops the handle at its time (up to one frame early).

#include "rv3/sound/RV3SoundActionBase.h"

class RV3SoundActionStop : public RV3SoundActionBase {
public:
    RV3SoundActionStop(RV3SoundHandleBase* handle, uint32_t time) : RV3SoundActionBase(KindStop, handle, time) {}

    int Think(float frameMs) override;
};
