#pragma once
// One sound file known to the sound manager: its names and index, its wave
// format and byte size once its header has been read, and its samples once
// it has been cached with data. Caching runs on the calling thread or on a
// worker the manager owns; the cache state is the one value the two share.

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/audio/Audio.h"

class RV3SoundManager;

enum RV3SoundCacheState : int32_t {
    NotCached = 0,
    Caching   = 1,
    Cached    = 2,
};

class RV3Sound {
public:
    RV3Sound();
    ~RV3Sound();
    RV3Sound(const RV3Sound&) = delete;
    RV3Sound& operator=(const RV3Sound&) = delete;

    // Set by the manager when it registers the sound.
    void SetNames(const std::string& path, const std::string& name, int index);

    // Makes the sound Cached (the header, and the samples when it keeps its
    // data); false when the file has no usable wave data. Raises when the
    // sound is being cached already, and passes on the wave reader's errors.
    bool Cache();
    // Takes the state from NotCached to Caching; false when it was not NotCached.
    bool TryBeginCaching();
    // Cache() for a sound whose state this thread already took to Caching.
    bool CacheClaimed();
    // Frees the data and forgets the header; raises while caching.
    void Flush();
    // From now on caching keeps the samples (keep true; never undone).
    void RequireData(bool keep);
    // Blocks until the sound is not being cached.
    void WaitWhileCaching() const;

    int BytesForSeconds(float seconds) const;
    float SecondsForBytes(uint32_t bytes) const;
    float GetDuration() const;

    RV3SoundCacheState GetCacheState() const { return static_cast<RV3SoundCacheState>(cacheState.load(std::memory_order_acquire)); }
    int GetIndex() const { return index; }
    const std::string& GetName() const { return name; }
    const std::string& GetPath() const { return path; }
    const uint8_t* GetData() const { return data.get(); }
    uint32_t GetDataSize() const { return dataSize; }
    const plat::audio::WaveFormat& GetFormat() const { return format; }
    bool KeepsData() const { return keepData; }

    // The manager every sound reads files through; set by its Init.
    static RV3SoundManager* manager;

private:
    void SetState(RV3SoundCacheState state);

    int                        index = 0;
    std::string                name;
    std::string                path;
    std::atomic<int32_t>       cacheState{NotCached};
    std::unique_ptr<uint8_t[]> data;
    uint32_t                   dataSize = 0;
    plat::audio::WaveFormat    format{};
    bool                       keepData = false;
};
