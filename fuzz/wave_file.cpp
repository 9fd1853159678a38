// A wave file as the sound engine reads it: the manager's wave reader with
// and without its samples, a sound cached from it and played on the null
// device, and the file streamed through a two-chunk buffer for a few frames.

#include <cstdlib>
#include <memory>
#include <string>

#include "FuzzEngine.h"
#include "FuzzTargets.h"
#include "platform/Clock.h"
#include "platform/null/ManualClock.h"
#include "rv3/app/RV3App.h"
#include "rv3/core/RV3Exception.h"
#include "rv3/sound/RV3Sound.h"
#include "rv3/sound/RV3SoundHandle2D.h"
#include "rv3/sound/RV3SoundManager.h"
#include "rv3/sound/RV3SoundStreamFileHandler.h"

namespace {

constexpr const char* kPath = "sounds/input.wav";

void PlayCached(RV3SoundManager& manager, plat::ManualClock& clock) {
    RV3Sound* sound = manager.GetSound(kPath, true, false);
    if (!sound->Cache()) return;
    if (RV3SoundHandle2D* handle = manager.CreateHandle2D(sound->GetIndex(), nullptr, nullptr, 0, L"")) {
        handle->PlayLooping();
        --handle->refCount;
    }
    for (int frame = 0; frame < 3; ++frame) {
        clock.Advance(40);
        manager.Think(40);
    }
}

void Stream(RV3SoundManager& manager, plat::ManualClock& clock) {
    // Small chunks, so a few frames wrap the ring and the file's loop.
    auto stream = std::make_unique<RV3SoundStreamFileHandler>(kPath, 4096);
    if (RV3SoundHandle2D* handle = manager.CreateStreamHandle2D(std::move(stream), nullptr, nullptr, 0, L"")) {
        handle->PlayLooping();
        --handle->refCount;
    }
    for (int frame = 0; frame < 4; ++frame) {
        clock.Advance(30);
        manager.Think(30);
    }
}

}  // namespace

int FuzzWaveFile(const uint8_t* data, std::size_t size) {
    setenv("KESTRION_BACKEND", "null", 1);
    fuzz::Session session;
    session.PutFile(kPath, std::string(reinterpret_cast<const char*>(data), size));
    plat::ManualClock clock;
    plat::Clock* previous = plat::SetClock(&clock);
    {
        RV3SoundManager manager;
        manager.Init(&session.App());
        plat::audio::WaveFormat format;
        uint32_t bytes = 0;
        std::unique_ptr<uint8_t[]> samples;
        try {
            manager.LoadSoundData(kPath, format, bytes, nullptr);
            if (manager.LoadSoundData(kPath, format, bytes, &samples) && bytes && !samples)
                fuzz::Fail("samples reported but none read");
        } catch (const RV3Exception&) {
        }
        try {
            PlayCached(manager, clock);
        } catch (const RV3Exception&) {
        }
        try {
            Stream(manager, clock);
        } catch (const RV3Exception&) {
        }
    }
    plat::SetClock(previous);
    return 0;
}

#ifdef KESTRION_LIBFUZZER
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) { return FuzzWaveFile(data, size); }
#endif
