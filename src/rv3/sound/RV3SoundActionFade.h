#pragma once
// Moves the handle's volume along a straight line in dB between two times,
// from its volume when the fade first runs to the target.

#include "rv3/sound/RV3SoundActionBase.h"

class RV3SoundActionFade : public RV3SoundActionBase {
public:
    RV3SoundActionFade(RV3SoundHandleBase* handle, float targetVolume, uint32_t startTime, uint32_t endTime)
        : RV3SoundActionBase(KindFade, handle, startTime), endTime(endTime), targetVolume(targetVolume) {}

    int Think(float frameMs) override;

    uint32_t GetEndTime() const { return endTime; }
    float GetTargetVolume() const { return targetVolume; }

private:
    uint32_t endTime;
    float    startVolume = 1.0f;  // above 0: take the handle's volume when the fade first runs
    float    targetVolume;
};
