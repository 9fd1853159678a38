#pragma once
// Starts the handle at its time, looping or once; with seek, at the point the
// sound would have reached had it started on time. Later than the window it
// is missed.

#include "rv3/sound/RV3SoundActionBase.h"

class RV3SoundActionPlay : public RV3SoundActionBase {
public:
    RV3SoundActionPlay(RV3SoundHandleBase* handle, bool loop, uint32_t time, uint32_t window, bool seek)
        : RV3SoundActionBase(KindPlay, handle, time, window), loop(loop), seek(seek) {}

    int Think(float frameMs) override;

private:
    bool loop;
    bool seek;
};
