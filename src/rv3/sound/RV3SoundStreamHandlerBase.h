#pragma once
// Feeds a sound handle's buffer a chunk at a time. The buffer holds two
// chunks and plays in a loop; once the write cursor has entered the chunk
// written last, the next chunk goes into the other half.

#include <cstdint>
#include <string>

#include "platform/audio/Audio.h"

class RV3SoundHandleBase;
class RV3SoundManager;

class RV3SoundStreamHandlerBase {
public:
    explicit RV3SoundStreamHandlerBase(uint32_t chunkSize);
    virtual ~RV3SoundStreamHandlerBase() = default;
    RV3SoundStreamHandlerBase(const RV3SoundStreamHandlerBase&) = delete;
    RV3SoundStreamHandlerBase& operator=(const RV3SoundStreamHandlerBase&) = delete;

    // Advances the played count and refills; 1 to go on, 0 to stop the handle.
    virtual int Think();
    virtual bool WriteNextChunk() = 0;
    virtual void GetName(std::string& name);
    virtual bool IsFinished() = 0;
    virtual float GetDuration() = 0;
    virtual bool SetPlayPosition(float seconds) = 0;
    virtual bool GetPlayPosition(float& seconds, uint32_t playCursor) = 0;
    virtual uint32_t GetLength() = 0;

    void SetHandle(RV3SoundHandleBase* owner) { handle = owner; }
    RV3SoundHandleBase* GetHandle() const { return handle; }
    const plat::audio::WaveFormat& GetFormat() const { return format; }
    uint32_t GetBufferSize() const { return bufferSize; }
    uint32_t GetChunkSize() const { return chunkSize; }
    uint32_t GetBytesWritten() const { return bytesWritten; }
    uint32_t GetBytesPlayed() const { return bytesPlayed; }
    bool IsStreamLooping() const { return looping; }
    void SetLooping(bool loop) { looping = loop; }
    bool HasDataEnded() const { return dataEnded; }

    static RV3SoundManager* manager;

protected:
    // Rounds the chunk down to whole sample blocks (multiples of 4 without a
    // block size) and sizes the buffer to two chunks.
    void SetChunkSize(uint32_t requested);
    // Moves the offsets past the chunk just written.
    void AdvanceChunk(uint32_t written);

    RV3SoundHandleBase*     handle = nullptr;  // not owned
    uint32_t                bytesWritten = 0;
    uint32_t                bytesPlayed = 0;
    uint32_t                lastPlayCursor = 0;
    uint32_t                bufferSize = 0;
    uint32_t                chunkSize = 0;
    uint32_t                writeOffset = 0;
    uint32_t                refillMark = 0;
    plat::audio::WaveFormat format{};
    bool                    looping = true;
    bool                    dataEnded = false;
};
