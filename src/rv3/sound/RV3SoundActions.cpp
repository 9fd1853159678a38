/*
 * Carries out timed play, stop and fade steps on a sound handle; each Think compares the action's
 * time with the manager's clock and answers whether the action is done. Stop and fade add the
 * frame length to the clock and so may act slightly early, while play waits for its full time.
 * Without a handle or a manager they answer 1, so the action ends without effect.
 */
#include <cstdio>

#include "rv3/core/RV3Profiler.h"
#include "rv3/sound/RV3SoundActionFade.h"
#include "rv3/sound/RV3SoundActionPlay.h"
#include "rv3/sound/RV3SoundActionStop.h"
#include "rv3/sound/RV3SoundHandleBase.h"
#include "rv3/sound/RV3SoundManager.h"

RV3SoundManager* RV3SoundActionBase::manager = nullptr;

bool RV3SoundActionBase::CanRun() const { return handle && manager; }

uint32_t RV3SoundActionBase::Now() { return manager ? manager->GetCurrentTime() : 0; }

int RV3SoundActionPlay::Think(float) {
    if (!CanRun()) return 1;
    const uint32_t now = Now();
    // With time 1000 and window 200, a play still starts at 1200 and counts as missed from 1201.
    if (time != 0 && now > time + window) {
        RV3SoundManager::DebugLine("Play Time Missed: Action Time: " + std::to_string(time) +
                                   ", Time: " + std::to_string(now) + "\n");
        return 4;
    }
    if (time != 0 && now < time) return 0;
    RV3ProfileScope section("RV3SoundActionPlay::Think", __LINE__);
    if (RV3Profiler::Instance().IsRecording()) {
        std::string name;
        handle->GetName(name);
        RV3Profiler::Instance().TagFrame(name);
    }
    // A start at 1150 for time 1000 seeks to 0.15 seconds. The seek must precede the play, since a
    // streaming 2D handle refuses to seek once its start is requested.
    if (time != 0 && seek) handle->SetPlayPosition(static_cast<float>(now - time) / 1000.0f);
    if (loop)
        handle->PlayLooping();
    else
        handle->Play();
    return 1;
}

int RV3SoundActionStop::Think(float frameMs) {
    if (!CanRun()) return 1;
    const auto lookAhead = static_cast<uint32_t>(frameMs);
    if (time != 0 && Now() + lookAhead < time) return 0;
    handle->Stop();
    return 1;
}

int RV3SoundActionFade::Think(float frameMs) {
    if (!CanRun()) return 1;
    const uint32_t now = Now();
    const auto lookAhead = static_cast<uint32_t>(frameMs);
    if (time != 0 && now + lookAhead < time) return 0;
    // Once a volume of 0 dB or less is stored, this test fails, and later frames keep the same
    // starting point.
    if (startVolume > 0) startVolume = handle->GetVolume();
    // Run early inside the look-ahead, the fade has not begun yet: fraction 0.
    float fraction = 0.0f;
    if (now >= time) {
        const uint32_t duration = endTime - time;
        // From 0 to -20 dB between 1000 and 3000, the clock at 1500 gives fraction 0.25 and a
        // volume of -5 dB.
        fraction = duration == 0 ? 1.0f : static_cast<float>(now - time) / static_cast<float>(duration);
        if (!(fraction < 1.0f)) fraction = 1.0f;
    }
    handle->SetVolume(startVolume + (targetVolume - startVolume) * fraction);
    return now < endTime ? 0 : 1;
}
