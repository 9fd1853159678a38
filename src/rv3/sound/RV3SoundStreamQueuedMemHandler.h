#pragma once
// Mixes cached 16-bit sounds queued for given start times on the manager's
// clock into one continuous stream. Its users play it looping; it never ends.

#include <cstdint>
#include <list>

#include "rv3/sound/RV3SoundStreamHandlerBase.h"

class RV3Sound;

class RV3SoundStreamQueuedMemHandler : public RV3SoundStreamHandlerBase {
public:
    struct QueuedSoundEntry {
        uint64_t  startTime = 0;
        uint64_t  durationMs = 0;
        bool      started = false;
        uint64_t  startByte = 0;
        uint64_t  size = 0;
        uint64_t  skip = 0;  // bytes of the data before the stream began
        RV3Sound* sound = nullptr;  // not owned; the caller keeps it cached
    };

    // Raises "Queued Sounds Streams only support 16 bit sounds buffers."
    // unless the format has 16-bit samples.
    RV3SoundStreamQueuedMemHandler(const plat::audio::WaveFormat& format, uint32_t chunkSize);
    ~RV3SoundStreamQueuedMemHandler() override;

    // Queues a sound (cached now when it is not) in start-time order: false
    // when it cannot be cached. A sound whose rate, channel count or sample
    // size is not the stream's raises, naming the sound.
    bool Enqueue(uint64_t startTime, RV3Sound* sound);
    bool WriteNextChunk() override;
    void GetName(std::string& name) override;
    bool IsFinished() override { return false; }
    float GetDuration() override { return 0; }
    bool SetPlayPosition(float) override { return false; }
    bool GetPlayPosition(float&, uint32_t) override { return false; }
    uint32_t GetLength() override { return 0; }

    // Mixes one chunk of size bytes at out, starting at the stream's current
    // position and the given clock time; the stream moves on by size.
    void MixChunk(int16_t* out, uint32_t size, uint64_t chunkStartTime);
    size_t QueuedCount() const { return queue.size(); }

private:
    std::list<QueuedSoundEntry> queue;
    int                         entryCount = 0;
    uint64_t                    streamPosition = 0;
};
