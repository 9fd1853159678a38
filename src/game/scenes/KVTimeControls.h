#pragma once
// The frame loop's time modes as the game scene's keys drive them, declared
// here so that the interface never names the program's application: the
// three toggles and the handles the keys are registered into, which the
// application owns. The program's application implements it; the scene finds
// it behind its application and, without one, binds no time keys.

#include <cstdint>

class RV3InputCallbackHandle;

class KVTimeControls {
public:
    // Slow when it was anything else, else normal: the new mode.
    virtual int32_t ToggleSlowTime() = 0;
    // Paused when it was anything else, else normal: the new mode.
    virtual int32_t TogglePause() = 0;
    // Pauses and lets exactly one frame pass.
    virtual void StepTime() = 0;
    virtual RV3InputCallbackHandle& GetSlowTimeHandle() = 0;
    virtual RV3InputCallbackHandle& GetPauseTimeHandle() = 0;
    virtual RV3InputCallbackHandle& GetStepTimeHandle() = 0;

protected:
    KVTimeControls() = default;
    KVTimeControls(const KVTimeControls&) = delete;
    KVTimeControls& operator=(const KVTimeControls&) = delete;
    virtual ~KVTimeControls() = default;
};
