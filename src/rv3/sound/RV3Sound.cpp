/*
 * Moves a sound between NotCached, Caching and Cached, with one atomic value deciding which thread
 * may fill in the format, size and samples. A caller either claims and loads through Cache, or
 * claims with TryBeginCaching and then finishes in CacheClaimed. The fields are filled before the
 * new state is stored with release order, so a thread that has read Cached also sees them
 * complete.
 */
#include "rv3/sound/RV3Sound.h"

#include <cmath>

#include "rv3/core/RV3Base.h"
#include "rv3/core/RV3Exception.h"
#include "rv3/sound/RV3SoundManager.h"

RV3SoundManager* RV3Sound::manager = nullptr;

RV3Sound::RV3Sound() = default;

RV3Sound::~RV3Sound() = default;

void RV3Sound::SetNames(const std::string& soundPath, const std::string& soundName, int soundIndex) {
    path = soundPath;
    name = soundName;
    index = soundIndex;
}

// Every state change must wake the waiters too: a plain store would leave a thread asleep in
// WaitWhileCaching.
void RV3Sound::SetState(RV3SoundCacheState state) {
    cacheState.store(state, std::memory_order_release);
    cacheState.notify_all();
}

bool RV3Sound::TryBeginCaching() {
    int32_t expected = NotCached;
    return cacheState.compare_exchange_strong(expected, Caching, std::memory_order_acq_rel);
}

bool RV3Sound::Cache() {
    // One compare-and-exchange decides which thread caches: a test followed
    // by a store would let this thread and a worker both read the file.
    if (!TryBeginCaching()) {
        if (GetCacheState() == Cached) return true;
        RV3_THROW(RV3Exception, "Error. Cannot cache sound twice. (" + path + ")", "Sound\\RV3Sound");
    }
    return CacheClaimed();
}

bool RV3Sound::CacheClaimed() {
    try {
        bool ok = true;
        if (!keepData) {
            ok = manager && manager->LoadSoundData(path, format, dataSize, nullptr);
        } else if (!data) {
            ok = manager && manager->LoadSoundData(path, format, dataSize, &data);
        }
        SetState(ok ? Cached : NotCached);
        return ok;
    } catch (...) {
        // Left at Caching after an error, the sound could never be claimed again and its waiters
        // would sleep on.
        SetState(NotCached);
        throw;
    }
}

void RV3Sound::Flush() {
    if (GetCacheState() == Caching)
        RV3_THROW(RV3Exception, "Error. Cannot flush sound while it's still caching (" + path + ").", "Sound\\RV3Sound");
    format = plat::audio::WaveFormat{};
    data.reset();
    dataSize = 0;
    SetState(NotCached);
}

void RV3Sound::WaitWhileCaching() const {
    for (int32_t state = cacheState.load(std::memory_order_acquire); state == Caching;
         state = cacheState.load(std::memory_order_acquire))
        cacheState.wait(Caching, std::memory_order_acquire);
}

// The wait comes first because Flush raises during caching. The flush drops a header-only result,
// so the next Cache reads the file again, this time with its samples.
void RV3Sound::RequireData(bool keep) {
    if (!keep || keepData) return;
    WaitWhileCaching();
    Flush();
    keepData = true;
}

int RV3Sound::BytesForSeconds(float seconds) const {
    return static_cast<int>(std::ceil(seconds * static_cast<float>(format.avgBytesPerSec)));
}

float RV3Sound::SecondsForBytes(uint32_t bytes) const {
    // The rate is 0 until a header has been read and again after Flush; the duration is then 0
    // instead of a division by zero.
    if (format.avgBytesPerSec == 0) return 0.0f;
    return static_cast<float>(bytes) / static_cast<float>(format.avgBytesPerSec);
}

float RV3Sound::GetDuration() const { return SecondsForBytes(dataSize); }
